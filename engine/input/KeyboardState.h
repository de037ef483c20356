#pragma once

#include <QObject>
#include <QSet>

namespace kf {

// Which keys are down now. A window feeds it through attachTo() (its key presses and releases;
// auto-repeats are ignored; every key counts as released when the window loses focus or the
// application goes to the background, so no key sticks); tests press and release keys directly.
// Keys are Qt::Key values, so W is the same key with or without shift.
//
// shared() is the process-wide state that joysticks read unless given another one.
class KeyboardState : public QObject {
    Q_OBJECT
public:
    explicit KeyboardState(QObject* parent = nullptr) : QObject(parent) {}

    static KeyboardState& shared();

    void press(int key);
    void release(int key);
    void releaseAll();
    bool isDown(int key) const { return m_down.contains(key); }
    bool anyDown() const { return !m_down.isEmpty(); }

    // Watches the key and focus events of `source` (a widget, a window or the application).
    void attachTo(QObject* source);
    void detachFrom(QObject* source);

signals:
    // A key went down or up.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> m_down;
};

} // namespace kf
