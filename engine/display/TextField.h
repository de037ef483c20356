#pragma once

#include "engine/display/DisplayObject.h"

#include <QColor>
#include <QFont>

namespace kf {

// A box of plain text (never rich text: markup shows as typed). Font family, pixel size, colour
// and weight; horizontal and vertical alignment inside the box; word wrap; auto-size grows or
// shrinks the box to fit the text.
//
// Auto-scale (shrink to fit) keeps the box and fits the text into it instead: the text is drawn at
// the largest whole pixel size, from the font size down to the minimum font size, at which it
// fits the box's width and height (wrapped at the box width when word wrap is on, on one line
// otherwise). A text that does not fit even at the minimum is drawn at the minimum, clipped to the
// box. Auto-scale applies to a fixed box only: with an auto-size mode set the box follows the text.
class TextField : public DisplayObject {
    Q_OBJECT
public:
    enum class AutoSize { None, Horizontal, Vertical, Both };

    TextField(double width, double height, const QString& text = {}, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QString fontName() const { return m_fontName; }
    void setFontName(const QString& family);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double pixels);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool bold() const { return m_bold; }
    void setBold(bool bold);
    Qt::Alignment hAlign() const { return m_hAlign; }
    void setHAlign(Qt::Alignment align); // Qt::AlignLeft, AlignHCenter or AlignRight
    Qt::Alignment vAlign() const { return m_vAlign; }
    void setVAlign(Qt::Alignment align); // Qt::AlignTop, AlignVCenter or AlignBottom
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    AutoSize autoSize() const { return m_autoSize; }
    void setAutoSize(AutoSize mode);
    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool shrinkToFit);
    // The floor of auto-scale, in pixels (8 unless set).
    double minFontSize() const { return m_minFontSize; }
    void setMinFontSize(double pixels);
    // The pixel size the text is drawn at: the font size, or less where auto-scale shrank it.
    double fittedFontSize() const { return m_fittedSize; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);
    // The size the text itself takes at the fitted font size (wrapped at the box width when
    // wrapping).
    QSizeF textSize() const;
    // The font the text is drawn with (at the fitted size).
    QFont font() const;

protected:
    QRectF contentRect() const override { return {QPointF(), m_size}; }
    void drawContent(QPainter& painter) const override;

private:
    void relayout();
    int flags() const;
    QFont fontAt(int pixels) const;
    QSizeF textSizeAt(int pixels) const;
    double fitFontSize() const;

    QString m_text;
    QString m_fontName = QStringLiteral("sans-serif");
    double m_fontSize = 12;
    QColor m_color = Qt::black;
    bool m_bold = false;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    Qt::Alignment m_vAlign = Qt::AlignVCenter;
    bool m_wordWrap = true;
    AutoSize m_autoSize = AutoSize::None;
    bool m_autoScale = false;
    double m_minFontSize = 8;
    double m_fittedSize = 12;
    QSizeF m_size;
};

} // namespace kf
