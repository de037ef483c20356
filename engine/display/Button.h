#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

namespace kf {

class Image;
class Sprite;
class TextField;
class TouchEvent;

// A pressable picture with optional text. While a finger that began on it is on it, it shows the
// down texture (or the up one) and its contents shrink a little around their centre; moving off
// the button brings the up look back, moving on again the down look. Lifting the finger on the
// button dispatches "triggered" (bubbling); lifting it elsewhere does nothing. A disabled button is
// drawn half transparent and ignores touches (it still covers what lies under it). The button is
// one touch target as a whole, the size of its up texture.
class Button : public DisplayObject {
    Q_OBJECT
public:
    static inline const QString TRIGGERED = QStringLiteral("triggered");
    static constexpr double ScaleWhenDown = 0.9;
    static constexpr double AlphaWhenDisabled = 0.5;

    explicit Button(const Texture& upState, const QString& text = {}, const Texture& downState = {},
                    QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // How this button looks disabled and pressed (AlphaWhenDisabled and ScaleWhenDown unless set).
    double alphaWhenDisabled() const { return m_alphaWhenDisabled; }
    void setAlphaWhenDisabled(double alpha);
    double scaleWhenDown() const { return m_scaleWhenDown; }
    void setScaleWhenDown(double scale) { m_scaleWhenDown = scale; }
    bool isDown() const { return m_down; }
    QString text() const;
    void setText(const QString& text);
    // The text field (made on first use), for font and colour.
    TextField* textField();
    void setUpState(const Texture& texture);
    void setDownState(const Texture& texture);

protected:
    DisplayObject* hitTestLocal(const QPointF& local) override;

private:
    void onTouch(TouchEvent& event);
    void setDown(bool down);
    QRectF area() const;

    Sprite* m_contents;
    Image* m_image;
    TextField* m_text = nullptr;
    Texture m_up;
    Texture m_downTexture;
    double m_alphaWhenDisabled = AlphaWhenDisabled;
    double m_scaleWhenDown = ScaleWhenDown;
    bool m_enabled = true;
    bool m_down = false;
    bool m_tracking = false; // a touch began on the button and has not ended
};

} // namespace kf
