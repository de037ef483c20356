/*
 * Draws a star from two stacked pictures and switches it by showing or hiding the upper, lit one.
 */
#include "game/ui/levelselection/LevelStar.h"
#include "game/utils/Pictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "game/core/Root.h"

namespace {
kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}
} // namespace

LevelStar::LevelStar(QObject* parent) : kf::Sprite(parent) {
    setTouchable(false);
    m_gray = new kf::Image(texture(QStringLiteral("levelselection/star_gray")));
    m_lit = new kf::Image(texture(QStringLiteral("levelselection/star")));
    m_lit->setVisible(false);
    // The grey star goes in first so that the lit one covers it.
    addChild(m_gray);
    addChild(m_lit);
}

bool LevelStar::isEnabled() const {
    // The lit picture's visibility is the whole state; there is no separate flag to keep in step.
    return m_lit->visible();
}

void LevelStar::setIsEnabled(bool enabled) {
    m_lit->setVisible(enabled);
}
