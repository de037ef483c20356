#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

#include <QPointF>
#include <QString>

namespace kf {
class Image;
class TextField;
} // namespace kf

// One entry of the credits: a picture with a role and a name, each at its own place in the entry.
// The heading entry (no role) draws its picture at half its size and centres its name in a field
// 250 points wide; other names are sized to their text. The alignments of the data file are
// accepted and have no effect.
//
// An entry starts dim (alpha 0.2); checkPos(), once a frame while the list scrolls, brightens it
// over 0.5 s once its origin has risen to a stage y of 480 or less, and dims it again over 0.5 s
// once it is at 50 or less.
class CreditPic : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double DimAlpha = 0.2;
    static constexpr double FadeSeconds = 0.5;
    static constexpr double BrightBelow = 480;
    static constexpr double DimAbove = 50;
    static constexpr double NameWidth = 250;

    CreditPic(const kf::Texture& imgTexture, const QPointF& imgPoint, const QString& designation,
              const QPointF& desPoint, const QString& desAlign, const QString& personName,
              const QPointF& namePos, const QString& nameAlign, QObject* parent = nullptr);

    void checkPos();
    bool isBright() const { return m_bright; }
    bool isHeading() const { return m_heading; }

    kf::Image* picture() const { return m_picture; }
    kf::TextField* designationField() const { return m_designation; }
    kf::TextField* nameField() const { return m_name; }

private:
    kf::Image* m_picture = nullptr;
    kf::TextField* m_designation = nullptr;
    kf::TextField* m_name = nullptr;
    bool m_heading = false;
    bool m_bright = false;
};
