/*
 * Tracks the keys that are down as a set and emits changed() when that set really changes. Keys
 * arrive through press() and release(), called directly or by the event filter that attachTo()
 * installs on a source.
 */
#include "engine/input/KeyboardState.h"

#include <QEvent>
#include <QKeyEvent>

namespace kf {

KeyboardState& KeyboardState::shared() {
    static KeyboardState state;
    return state;
}

void KeyboardState::press(int key) {
    if (!m_down.contains(key)) {
        m_down.insert(key);
        emit changed();
    }
}

void KeyboardState::release(int key) {
    if (m_down.remove(key))
        emit changed();
}

void KeyboardState::releaseAll() {
    if (!m_down.isEmpty()) {
        // Cleared before the signal, so a slot that reads isDown() sees no key; one signal covers
        // them all.
        m_down.clear();
        emit changed();
    }
}

void KeyboardState::attachTo(QObject* source) {
    if (source)
        source->installEventFilter(this);
}

void KeyboardState::detachFrom(QObject* source) {
    if (source)
        source->removeEventFilter(this);
}

bool KeyboardState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                press(key->key());
            else
                release(key->key());
        }
        break;
    }
    // The release of a held key may go to another window after this, so the set is emptied now.
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate:
    case QEvent::Hide:
        releaseAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event); // never swallows the event
}

} // namespace kf
