#pragma once

#include "engine/event/EventDispatcher.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWindow>

#include <functional>

namespace kf {

// The application runtime: whether the game is awake, a millisecond clock, and work to do on quit.
//
// Activation. The game is asleep ("deactivate") while the application is hidden or suspended, or
// while the watched top-level window is minimised or hidden after it has been shown; it is awake
// ("activate") otherwise. A mere loss of focus (Qt::ApplicationInactive) changes nothing. Each
// change is announced once, both as the Qt signals activated() / deactivated() and as the events
// "activate" / "deactivate" on this dispatcher (signal receivers first, then event listeners).
// Within each kind listeners run in the order they were registered, so the entry object, which
// listens first, runs before the root and the root before a match.
//
// Clock. millis() counts milliseconds from the first call, never backwards; tests replace it with
// setClock().
//
// Quit. registerQuitWriter() queues work (writing a store) to run once when the application is
// about to quit, in registration order; a writer whose owner is gone is skipped.
class Application : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    static constexpr const char* ActivateEvent = "activate";
    static constexpr const char* DeactivateEvent = "deactivate";

    // The one instance, created on first use (a QGuiApplication must exist by then).
    static Application* instance();

    bool isActive() const { return m_active; }

    // Follows this window's minimise / hide / show / restore as well; one window at a time
    // (the game's top-level view). Null stops watching.
    void watchWindow(QWindow* window);
    QWindow* watchedWindow() const { return m_window; }

    // Milliseconds since start, monotonic.
    static qint64 millis();
    // Replaces the clock (tests); an empty function restores the real one.
    static void setClock(std::function<qint64()> clock);

    using WriterId = int;
    // `owner` is optional; once it is destroyed the writer is dropped.
    WriterId registerQuitWriter(std::function<void()> writer, QObject* owner = nullptr);
    void unregisterQuitWriter(WriterId id);

public slots:
    // Fed by QGuiApplication::applicationStateChanged; callable directly.
    void applyApplicationState(Qt::ApplicationState state);
    // Fed by QCoreApplication::aboutToQuit; callable directly. Each writer runs once per call.
    void runQuitWriters();

signals:
    void activated();
    void deactivated();

private:
    Application();
    void updateWindowState();
    void reevaluate();

    struct Writer {
        WriterId id;
        std::function<void()> fn;
        QPointer<QObject> owner;
        bool hasOwner;
    };

    bool m_active = true;
    bool m_appAsleep = false;
    bool m_windowAsleep = false;
    bool m_windowShown = false;
    QPointer<QWindow> m_window;
    QVector<QMetaObject::Connection> m_windowConnections;
    QVector<Writer> m_writers;
    WriterId m_nextWriter = 1;
};

} // namespace kf
