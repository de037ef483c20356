/*
 * Builds a fixed row of star picture and label, with no state to update afterwards beyond the text
 * field that label() hands out.
 */
#include "game/ui/objectives/StarObjective.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

StarObjective::StarObjective(const QString& objString, QObject* parent) : kf::Sprite(parent) {
    kf::AssetManager* store = SinglePlayerSection::assets();
    auto* star = new kf::Image(store ? store->getTexture(QStringLiteral("star")) : kf::Texture());
    addChild(star);
    m_label = new kf::TextField(375, 40, objString);
    m_label->setFontName(QStringLiteral("Segoe Print"));
    m_label->setFontSize(22);
    m_label->setColor(QColor(0x2437AA));
    m_label->setHAlign(Qt::AlignLeft);
    // The box stays 375 by 40 beside the star: a long label wraps and shrinks inside it.
    m_label->setWordWrap(true);
    // The font may shrink from 22 down to 11, no further.
    m_label->setMinFontSize(11);
    m_label->setAutoScale(true);
    m_label->setPosition(87, 16);
    addChild(m_label);
    // Touches pass through the row, as they do through the card that holds it.
    setTouchable(false);
}
