/*
 * Lays out a whole bar once in the constructor and afterwards changes nothing but the visibility
 * of the upper row of boxes. The bar keeps no value of its own, so filledBoxes() reads its answer
 * back from what is shown.
 */
#include "game/ui/uistates/garage/TankStat.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/uistates/garage/GarageLook.h"

#include <algorithm>

TankStat::TankStat(const QString& statName, QObject* parent) : kf::Sprite(parent) {
    m_name = GarageLook::text(10, 10, statName, 18);
    m_name->setAutoSize(kf::TextField::AutoSize::Both);
    addChild(m_name);

    const kf::Texture empty = GarageLook::garage(QStringLiteral("Box_01"));
    const kf::Texture full = GarageLook::garage(QStringLiteral("Box_02"));
    // Measured after the auto-sized name has its text, so the rows start right under it.
    const double top = m_name->height();
    for (int i = 0; i < BOXES; ++i) {
        kf::Image* box = GarageLook::image(empty);
        box->setPosition(i * (box->width() + BOX_GAP), top);
        addChild(box);
    }
    for (int i = 0; i < BOXES; ++i) {
        kf::Image* box = GarageLook::image(full);
        box->setName(QString::number(i));
        // Steps by the wider of the two pictures: with both 20 wide, box 3 sits at 3 * 22 = 66.
        box->setPosition(i * (std::max(box->width(), empty.width()) + BOX_GAP), top);
        addChild(box);
        m_filled.append(box);
    }
}

void TankStat::setStatValue(quint32 value) {
    for (int i = 0; i < m_filled.size(); ++i)
        m_filled[i]->setVisible(value > quint32(i));
}

int TankStat::filledBoxes() const {
    return int(std::count_if(m_filled.begin(), m_filled.end(), [](const kf::Image* b) { return b->visible(); }));
}
