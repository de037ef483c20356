/*
 * Places a picture and two text fields where the caller says and fades them together through the
 * alpha of the whole entry. checkPos() compares the entry's height on the stage with two limits
 * and starts a fade when m_bright has to change, so calling it every frame does not restart a fade
 * that is under way.
 */
#include "game/ui/credits/CreditPic.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/popup/PopUpParts.h"

CreditPic::CreditPic(const kf::Texture& imgTexture, const QPointF& imgPoint, const QString& designation,
                     const QPointF& desPoint, const QString&, const QString& personName,
                     const QPointF& namePos, const QString&, QObject* parent)
    : kf::Sprite(parent), m_heading(designation.isEmpty()) {
    m_picture = new kf::Image(imgTexture);
    m_picture->setPosition(imgPoint.x(), imgPoint.y());
    if (m_heading)
        m_picture->setScale(0.5);
    addChild(m_picture);

    m_designation = PopUpParts::label(designation, 20, true, Qt::black);
    m_designation->setPosition(desPoint.x(), desPoint.y());
    addChild(m_designation);

    if (m_heading) {
        m_name = PopUpParts::text(NameWidth, 40, personName, 30);
    } else {
        m_name = PopUpParts::label(personName, 30);
        m_name->setHAlign(Qt::AlignLeft);
    }
    m_name->setPosition(namePos.x(), namePos.y());
    addChild(m_name);

    setTouchable(false);
    setAlpha(DimAlpha);
}

void CreditPic::checkPos() {
    // The list moves and the entry's own y stays the same, so the height has to be taken through
    // the parent. In a list at stage y 30 an entry at y 500 lies at 530 and stays dim.
    const double stageY = parent() ? parent()->localToGlobal(QPointF(x(), y())).y() : y();
    kf::Juggler& juggler = kf::Juggler::main();
    if (stageY <= DimAbove) {
        if (m_bright) {
            m_bright = false;
            juggler.removeTweens(this);
            juggler.tween(this, FadeSeconds)->animate("alpha", DimAlpha);
        }
    } else if (stageY <= BrightBelow && !m_bright) {
        m_bright = true;
        // A dimming still running would pull alpha the other way, so it is dropped before the new
        // fade starts from the present alpha.
        juggler.removeTweens(this);
        juggler.tween(this, FadeSeconds)->animate("alpha", 1);
    }
}
