#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "engine/event/Lifetime.h"

#include <QPointer>

namespace kf {

class Button;
class Quad;
class ScrollList;
class TouchEvent;

// A button that opens a list in a callout. A tap on the button opens the callout on the stage,
// above everything, anchored to the button: below it when there is room, else above it, centred
// on it and kept inside the stage. A touch that ends outside the callout, or another tap on the
// button, closes it. "open" is sent when the callout opens and "close" when it closes. A disabled
// picker takes no taps (its button keeps its look). Disposing the picker disposes the callout
// with everything in it.
//
// The callout holds, back to front, an optional background (setBackground), the list (a
// ScrollList placed at listPosition()) and whatever the caller adds to calloutContent(). Its size
// is the background's, or the list's when there is none.
class PickerList : public Sprite {
    Q_OBJECT
public:
    static inline const QString OPEN = QStringLiteral("open");
    static inline const QString CLOSE = QStringLiteral("close");
    // The room kept between the callout and the edges of the stage and the button.
    static constexpr double Margin = 4;

    PickerList(const Texture& buttonTexture, double listWidth, double listHeight, QObject* parent = nullptr);
    ~PickerList() override;

    Button* button() const { return m_button; }
    ScrollList* list() const { return m_list; }
    // The callout's container (not on the stage while closed).
    Sprite* callout() const { return m_callout; }
    // Children added here show in front of the list.
    Sprite* calloutContent() const { return m_front; }
    void setBackground(DisplayObject* background);
    void setListPosition(double x, double y);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool isOpen() const { return m_open; }
    void openList();
    void closeList();

private:
    void onButtonTriggered();
    void onBlockerTouch(TouchEvent& event);
    void placeCallout();
    void removeCallout(bool dispose);

    Button* m_button;
    QPointer<Sprite> m_callout;
    QPointer<Quad> m_blocker;
    Sprite* m_back;
    Sprite* m_front;
    ScrollList* m_list;
    bool m_enabled = true;
    bool m_open = false;
    Lifetime::Token m_lifetime = 0;
};

} // namespace kf
