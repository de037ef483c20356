#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace kf {
class DisplayObject;
class TouchEvent;
} // namespace kf

// A press on a part of the garage that is not a plain button (an upgrade card, its buy button,
// the carousel tank): while a touch that began on `area` stays on it, `scaled` is drawn at
// `scale` (around its pivot); lifting the finger on the area calls `released`. Presses are taken
// only while `enabled` says so (always when unset). Lives as long as the area.
class GaragePress : public QObject {
    Q_OBJECT
public:
    GaragePress(kf::DisplayObject* area, kf::DisplayObject* scaled, double scale, std::function<void()> released);

    std::function<bool()> enabled;
    bool isDown() const { return m_down; }
    // The object drawn smaller while pressed (it may change, as the carousel's tank does).
    void setScaled(kf::DisplayObject* scaled);

private:
    void onTouch(kf::TouchEvent& event);
    void setDown(bool down);

    QPointer<kf::DisplayObject> m_area;
    QPointer<kf::DisplayObject> m_scaled;
    double m_scale;
    std::function<void()> m_released;
    bool m_tracking = false;
    bool m_down = false;
};
