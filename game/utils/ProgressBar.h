#pragma once

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

// A fill bar between a minimum and a maximum, as the health bar above every tank and bot: a base
// picture, and above it a container holding the fill picture, clipped to
// (0, 0, minimum + value * full width / maximum, full height) of the full-fill rectangle.
class ProgressBar : public kf::Sprite {
    Q_OBJECT
public:
    // A new bar shows its whole fill: both rectangles start at (0, 0, fill width, fill height).
    ProgressBar(const kf::Texture& base, const kf::Texture& fill, QObject* parent = nullptr);

    qint32 value() const { return m_value; }
    // Cuts the fraction, clamps into [minimum, maximum], stores and re-clips.
    void setValue(double value);
    qint32 minimum() const { return m_minimum; }
    void setMinimum(qint32 v) { m_minimum = v; } // takes effect at the next value store
    qint32 maximum() const { return m_maximum; }
    void setMaximum(qint32 v) { m_maximum = v; } // takes effect at the next value store

    QRectF baseMaskRect() const { return m_baseMaskRect; }
    // Replaces the full-fill rectangle and re-applies the current value.
    void setBaseMaskRect(const QRectF& rect);
    // The clip now applied to the fill. While maximum is 0 there is no fraction to show: the fill
    // is hidden (width 0).
    QRectF clipRect() const { return m_clipRect; }

    double fillXOffset() const { return m_fillXOffset; }
    double fillYOffset() const { return m_fillYOffset; }
    // Each store adds the number to the fill picture's position (storing 2 twice moves it by 4);
    // the clip does not move with it.
    void setFillXOffset(double v);
    void setFillYOffset(double v);
    // The fill picture's position inside the fill container.
    QPointF fillPosition() const { return {m_fillImg->x(), m_fillImg->y()}; }

    kf::Image* fillImg() const { return m_fillImg; }
    kf::Image* baseImg() const { return m_baseImg; }

private:
    void applyValue(double value);

    kf::Image* m_baseImg = nullptr;
    kf::Sprite* m_fillContainer = nullptr;
    kf::Image* m_fillImg = nullptr;
    qint32 m_minimum = 0;
    qint32 m_maximum = 0;
    qint32 m_value = 0;
    QRectF m_baseMaskRect;
    QRectF m_clipRect;
    double m_fillXOffset = 0;
    double m_fillYOffset = 0;
};
