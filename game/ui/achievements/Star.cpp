/*
 * Shows a milestone as a star picture with a caption below it, and changes the picture when a
 * value is measured against the milestone. setValue() writes the caption and then calls show() or
 * hide(), which swap the texture and the lit flag and leave the caption as it is.
 */
#include "game/ui/achievements/Star.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/utils/Pictures.h"

#include <QLocale>

#include <algorithm>

namespace {
const QString kLit = QStringLiteral("Achievements/Star_01");
const QString kUnlit = QStringLiteral("Achievements/Star_02");
} // namespace

Star::Star(QObject* parent) : kf::Sprite(parent) {
    m_star = new kf::Image(Pictures::texture(Root::assets(), kUnlit));
    m_star->setTouchable(false);
    addChild(m_star);
    const double w = m_star->width();
    // At least 44 points wide, so a caption may be wider than its star. The placing below then
    // gives a negative x: a star 30 wide puts the field at (30 - 44) / 2 = -7, still centred.
    m_label = new kf::TextField(std::max(w, 44.0), LABEL_HEIGHT, QStringLiteral("-"));
    m_label->setFontName(Constants::TEXT_FONT);
    m_label->setFontSize(15);
    m_label->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    m_label->setHAlign(Qt::AlignHCenter);
    m_label->setAutoScale(true);
    m_label->setTouchable(false);
    // just under the star's points, over its shadow: clear of the corner marks of a row's background
    m_label->setPosition((w - m_label->size().width()) / 2, m_star->height() - 8);
    addChild(m_label);
}

QString Star::milestoneLabel(qint64 milestone) {
    if (milestone <= 999)
        return QString::number(milestone);
    // The shortest form drops trailing zeros but rounds nothing away: 1000 gives "1k", 1234 gives
    // "1.234k".
    return QString::number(double(milestone) / 1000.0, 'f', QLocale::FloatingPointShortest) + u'k';
}

void Star::setValue(qint64 currentValue, qint64 totalValue) {
    m_label->setText(milestoneLabel(totalValue));
    // Equality counts as reached: 10 of 10 is lit, 9 of 10 is not.
    if (currentValue >= totalValue)
        show();
    else
        hide();
}

void Star::show() {
    m_lit = true;
    m_star->setTexture(Pictures::texture(Root::assets(), kLit));
}

void Star::hide() {
    m_lit = false;
    m_star->setTexture(Pictures::texture(Root::assets(), kUnlit));
}

QString Star::label() const {
    return m_label->text();
}
