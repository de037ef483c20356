/*
 * Folds two independent inputs, the application state and the state of one watched window, into a
 * single awake flag. Each handler updates its own sleep flag and then calls reevaluate(), which
 * announces a change only when the combined result differs from m_active. The quit writers live in
 * the same object and run from aboutToQuit. The clock is separate static state, usable without an
 * instance.
 */
#include "engine/runtime/Application.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace kf {

namespace {
std::function<qint64()>& injectedClock() {
    static std::function<qint64()> clock;
    return clock;
}
} // namespace

Application* Application::instance() {
    // The instance is a child of the core application and is deleted with it; QPointer then reads
    // null, so a later call builds a new one instead of returning a dangling pointer.
    static QPointer<Application> app;
    if (!app)
        app = new Application();
    return app;
}

Application::Application() : QObject(QCoreApplication::instance()) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::applyApplicationState);
        // The starting state is taken over without a signal, as no receiver can be connected
        // during construction.
        const Qt::ApplicationState state = QGuiApplication::applicationState();
        m_appAsleep = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
        m_active = !m_appAsleep;
    }
    if (auto* core = QCoreApplication::instance())
        connect(core, &QCoreApplication::aboutToQuit, this, &Application::runQuitWriters);
}

qint64 Application::millis() {
    if (const auto& clock = injectedClock())
        return clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void Application::setClock(std::function<qint64()> clock) {
    injectedClock() = std::move(clock);
}

void Application::applyApplicationState(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        m_appAsleep = false;
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        m_appAsleep = true;
        break;
    case Qt::ApplicationInactive:
        // Another window took the focus: the game is still on screen and keeps running.
        return;
    }
    reevaluate();
}

void Application::watchWindow(QWindow* window) {
    for (const auto& c : std::as_const(m_windowConnections))
        disconnect(c);
    m_windowConnections.clear();
    m_window = window;
    m_windowShown = false;
    m_windowAsleep = false;
    if (window) {
        m_windowConnections << connect(window, &QWindow::visibleChanged, this,
                                       [this] { updateWindowState(); });
        m_windowConnections << connect(window, &QWindow::windowStateChanged, this,
                                       [this] { updateWindowState(); });
        // QPointer is already null when destroyed is emitted, so updateWindowState() would return
        // early; the flag is cleared here directly.
        m_windowConnections << connect(window, &QObject::destroyed, this, [this] {
            m_windowAsleep = false;
            reevaluate();
        });
        updateWindowState();
    } else {
        reevaluate();
    }
}

void Application::updateWindowState() {
    if (!m_window)
        return;
    const bool visible = m_window->isVisible();
    // Before the first show, visible and m_windowShown are both false, which counts as awake.
    // After a show and a hide, m_windowShown is true and visible false, which counts as asleep.
    if (visible)
        m_windowShown = true;
    const bool minimised = m_window->windowStates().testFlag(Qt::WindowMinimized);
    // A window that was never shown yet is not "hidden": the game is still starting up.
    m_windowAsleep = minimised || (m_windowShown && !visible);
    reevaluate();
}

void Application::reevaluate() {
    const bool active = !m_appAsleep && !m_windowAsleep;
    if (active == m_active)
        return;
    // Stored before announcing, so receivers that ask isActive() see the new value.
    m_active = active;
    if (active) {
        emit activated();
        dispatchEventWith(QString::fromLatin1(ActivateEvent));
    } else {
        emit deactivated();
        dispatchEventWith(QString::fromLatin1(DeactivateEvent));
    }
}

Application::WriterId Application::registerQuitWriter(std::function<void()> writer, QObject* owner) {
    const WriterId id = m_nextWriter++;
    m_writers.append({id, std::move(writer), owner, owner != nullptr});
    return id;
}

void Application::unregisterQuitWriter(WriterId id) {
    m_writers.removeIf([id](const Writer& w) { return w.id == id; });
}

void Application::runQuitWriters() {
    // A writer may register or unregister others: walk a copy, skip the ones removed meanwhile.
    const QVector<Writer> copy = m_writers;
    for (const auto& w : copy) {
        const bool still =
            std::any_of(m_writers.cbegin(), m_writers.cend(), [&](const Writer& x) { return x.id == w.id; });
        // A destroyed owner and an owner never given both read as null; hasOwner tells them apart.
        if (!still || (w.hasOwner && !w.owner))
            continue;
        w.fn();
    }
    // Writers without an owner, or with a living one, stay registered and run again on another
    // call.
    m_writers.removeIf([](const Writer& w) { return w.hasOwner && !w.owner; });
}

} // namespace kf
