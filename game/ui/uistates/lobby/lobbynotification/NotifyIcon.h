#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class TextField;
}

// The badge on the lobby's challenge button: the root store's "Notification_Mark" with the
// number of pending challenges in white ("-" before the first count). It takes no touches and
// starts shrunk and hidden; show(n) grows it in, hide() shrinks it out, 0.2 s each.
class NotifyIcon : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double SIZE = 40;
    static constexpr double SECONDS = 0.2;

    explicit NotifyIcon(QObject* parent = nullptr);

    // A count of 0 hides it.
    void show(quint32 count);
    void hide();
    // Puts its top-left corner (at full size) on a point.
    void placeAt(double x, double y);

    kf::TextField* countText() const { return m_count; }

private:
    kf::TextField* m_count;
};
