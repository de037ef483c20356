#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

namespace kf {

class Image;
class TouchEvent;

// A switch of two states drawn as a track with a thumb on it: the thumb stands at the track's
// left end while the switch is off and at its right end while it is on, both centred on the
// track's height. A tap (a touch that begins on the switch and ends on it) flips it and then sends
// "change"; setSelected() moves it without an event. The thumb glides to its end over
// SlideSeconds on a tap and jumps there on setSelected().
//
// A disabled switch takes no touches (it still covers what lies under it) and is drawn at
// AlphaWhenDisabled, still showing its state.
class ToggleSwitch : public Sprite {
    Q_OBJECT
public:
    static inline const QString CHANGE = QStringLiteral("change");
    static constexpr double SlideSeconds = 0.15;
    static constexpr double AlphaWhenDisabled = 0.5;

    ToggleSwitch(const Texture& track, const Texture& thumb, QObject* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    Image* track() const { return m_track; }
    Image* thumb() const { return m_thumb; }
    // Where the thumb stands for a state.
    double thumbX(bool on) const;

protected:
    DisplayObject* hitTestLocal(const QPointF& local) override;

private:
    void onTouch(TouchEvent& event);
    void placeThumb(bool animate);

    Image* m_track;
    Image* m_thumb;
    bool m_selected = false;
    bool m_enabled = true;
};

} // namespace kf
