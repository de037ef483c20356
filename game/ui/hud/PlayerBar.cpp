/*
 * Draws a player's bar in one of several looks and keeps its texts, coin fill and life icons up to
 * date. setPlayerBarType() reads the match type, resets the parts and lays them out; updateData()
 * then goes by the stored type, so the look has to be chosen first. Until then the type is -1 and
 * an update changes just the name and score texts. The coin fill is shown in part through a clip
 * rectangle, which a tween moves.
 */
#include "game/ui/hud/PlayerBar.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/hud/TankLife.h"

#include <algorithm>
#include <cmath>

namespace {
// Without a store this gives an empty texture, so the bar can still be built.
kf::Texture texture(kf::AssetManager* assets, const char* name) {
    return assets ? assets->getTexture(QString::fromLatin1(name)) : kf::Texture();
}

constexpr qint32 CoinCollection = qint32(Constants::MATCH_COINS);
constexpr qint32 Infiltration = qint32(Constants::MATCH_INFILTRATE);

void placeBox(kf::TextField* field, double x, double y, double w, double h, Qt::Alignment hAlign,
              Qt::Alignment vAlign) {
    field->setPosition(x, y);
    field->setSize({w, h});
    field->setHAlign(hAlign);
    field->setVAlign(vAlign);
}
} // namespace

PlayerBar::PlayerBar(kf::AssetManager* assets, QObject* parent) : kf::Sprite(parent), m_assets(assets) {
    m_base = new kf::Image(texture(assets, "Hud/PlayerBar"));
    addChild(m_base);
    m_fill = new kf::Image(texture(assets, "Hud/CoinProgressBar_fill"));
    m_fill->setPosition(FillX, FillY);
    m_fill->setVisible(false);
    addChild(m_fill);
    m_name = HudText::make(268, 28, QStringLiteral("Player Name"), 18, Qt::white);
    m_score = HudText::make(268, 26, QStringLiteral("0000"), 18, Qt::white);
    placeBox(m_name, 16, 8, 268, 28, Qt::AlignLeft, Qt::AlignTop);
    placeBox(m_score, 16, 38, 268, 26, Qt::AlignLeft, Qt::AlignTop);
    addChild(m_name);
    addChild(m_score);
    setFillRatio(1.0);
    setTouchable(false);
}

// Everything a look may have changed is first put back to the plain name and score layout, so the
// bar can go from one match type to another. Life icons and the level field are removed here and
// made again when the new look needs them.
void PlayerBar::setPlayerBarType() {
    m_type = GameData::CURRENT_MATCH_TYPE;
    m_fill->setVisible(false);
    m_score->setVisible(true);
    m_score->setColor(Qt::white);
    placeBox(m_name, 16, 8, 268, 28, Qt::AlignLeft, Qt::AlignTop);
    placeBox(m_score, 16, 38, 268, 26, Qt::AlignLeft, Qt::AlignTop);
    clearLives();
    if (m_level) {
        m_level->removeFromParent(true);
        m_level = nullptr;
    }

    switch (m_type) {
    case CoinCollection: {
        m_base->setTexture(texture(m_assets, "Hud/CoinProgressBar_bg"));
        m_base->readjustSize();
        // The width is read after the new picture is set and the image readjusted, because the
        // name is centred across this picture and not the previous one.
        const double w = m_base->width();
        placeBox(m_name, 0, 6, w, 30, Qt::AlignHCenter, Qt::AlignVCenter);
        // The score lies over the part of the fill that the clip can show: it starts 5 lower, at y
        // 51, and is 5 less high than the fill picture.
        placeBox(m_score, FillX, FillY + FillMaskDrop, m_fill->size().width(), m_fill->size().height() - FillMaskDrop,
                 Qt::AlignHCenter, Qt::AlignVCenter);
        m_score->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
        m_fill->setVisible(true);
        setFillRatio(1.0);
        break;
    }
    case Infiltration: {
        m_base->setTexture(texture(m_assets, "Hud/LevelProgressBar_bg"));
        m_base->readjustSize();
        const double w = m_base->width();
        placeBox(m_name, 76, 4, w - 76, 30, Qt::AlignHCenter, Qt::AlignVCenter);
        m_score->setVisible(false);
        m_level = HudText::make(76, m_base->height(), QStringLiteral("-"), 25,
                                QColor::fromRgb(Constants::TEXT_COLOR_RED));
        addChild(m_level);
        const double lives = GameData::totalSinglePlayerLives;
        // A total that is NaN, infinite or not above zero gives no icons, and a fraction is cut,
        // so 2.7 gives 2. The cap of 1000 bounds the number of sprites and keeps the conversion to
        // int in range.
        const int count = std::isfinite(lives) && lives > 0 ? int(std::min(lives, 1000.0)) : 0;
        for (int i = 0; i < count; ++i) {
            auto* life = new TankLife();
            // The icons stand at x 130, 210, 290 and so on.
            life->setPosition(FirstLifeX + LifeSpacing * i, LifeY);
            addChild(life);
            m_lives.append(life);
        }
        break;
    }
    case 5:
        m_base->setTexture(texture(m_assets, "Hud/PlayerBar_01"));
        m_base->readjustSize();
        m_score->setVisible(false);
        break;
    default:
        m_base->setTexture(texture(m_assets, "Hud/PlayerBar"));
        m_base->readjustSize();
        break;
    }
}

void PlayerBar::updateData(const QString& name, const QString& score) {
    m_name->setText(HudText::displayName(name));
    m_score->setText(score);
    if (m_type == CoinCollection) {
        const QStringList parts = score.split(QLatin1Char('/'));
        const quint32 collected = parts.value(0).trimmed().toUInt();
        // "3/12" gives a target of 0.25 and "15/12" is held at 1. A text without a slash has a
        // total of 0, and a part that is not an unsigned number also reads as 0.
        const quint32 total = parts.size() > 1 ? parts.value(1).trimmed().toUInt() : 0;
        // No coins on the map: nothing to fill.
        const double target = total == 0 ? 0.0 : std::min(1.0, double(collected) / double(total));
        // The running tween goes first, or two of them would set the fill at the same time. The
        // new one starts from the ratio now shown, so an update in mid-movement does not make the
        // fill jump.
        kf::Juggler::main().removeTweens(m_fill);
        kf::Juggler::main()
            .tween(m_fill, 0.2, this)
            ->animate([this](double v) { setFillRatio(v); }, m_fillRatio, target)
            ->ease(kf::Ease::Linear);
    } else if (m_type == Infiltration) {
        const double lives = GameData::totalSinglePlayerLives;
        const double left = std::isfinite(lives) ? lives - double(GameData::myDeaths) : 0.0;
        // With 3 lives in total and 1 death, 2 icons stay lit. More deaths than lives give 0, and
        // the upper bound keeps the conversion to quint32 in range.
        setLives(left > 0 ? quint32(std::min(left, 4294967295.0)) : 0);
        if (m_level)
            m_level->setText(QString::number(GameData::currentMapNumber));
    }
}

void PlayerBar::setLives(quint32 remaining) {
    // Icon i stands for life i + 1, so 2 remaining lights the icons 0 and 1. A number above the
    // count of icons lights them all.
    for (int i = 0; i < m_lives.size(); ++i)
        m_lives.at(i)->setIsLive(quint32(i) + 1 <= remaining);
}

QString PlayerBar::nameText() const {
    return m_name->text();
}

QString PlayerBar::scoreText() const {
    return m_score->text();
}

QString PlayerBar::levelText() const {
    // The level field exists just in the infiltration look; the other looks give an empty text.
    return m_level ? m_level->text() : QString();
}

bool PlayerBar::isScoreShown() const {
    return m_score->visible();
}

bool PlayerBar::isFillShown() const {
    return m_fill->visible();
}

void PlayerBar::setFillRatio(double ratio) {
    m_fillRatio = std::clamp(ratio, 0.0, 1.0);
    // The clip starts 5 below the top of the picture and keeps the left part: a ratio of 0.25 on a
    // fill 200 wide shows 50.
    m_fill->setClipRect(QRectF(0, FillMaskDrop, m_fill->size().width() * m_fillRatio, m_fill->size().height()));
}

void PlayerBar::clearLives() {
    for (TankLife* life : std::as_const(m_lives))
        life->removeFromParent(true);
    m_lives.clear();
}
