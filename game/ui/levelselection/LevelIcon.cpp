/*
 * Shows one level as a button with three stars and turns a press into a choice of that level. The
 * button's enabled flag is the one record of whether the level is unlocked: setLevelValue() writes
 * it, and the other methods read it through isUnlocked(). The number is kept apart in m_levelNum,
 * so it survives while the button shows a lock. A press first stores the level in GameData and
 * then sends the event, so a listener can read the choice from there.
 */
#include "game/ui/levelselection/LevelIcon.h"
#include "game/utils/Pictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/ui/levelselection/LevelStar.h"

#include <algorithm>

namespace {
kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

constexpr double kLabelDrop = 15;
// The three stars' offsets below the button: a shallow arc, the middle one lower.
constexpr double kStarGap = 6;
constexpr double kStarRise = 8;
} // namespace

LevelIcon::LevelIcon(QObject* parent) : kf::Sprite(parent) {
    const kf::Texture normal = texture(QStringLiteral("levelselection/Level_Normal"));
    m_button = new kf::Button(normal);
    kf::TextField* label = m_button->textField();
    label->setFontName(Constants::TEXT_FONT);
    label->setFontSize(22);
    label->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    label->setY(label->y() + kLabelDrop);
    m_button->setEnabled(false);
    addChild(m_button);
    m_button->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { press(); }, this);

    // A texture without width counts as 1 wide here. The value serves just to centre the stars.
    const double buttonW = std::max(1.0, normal.width());
    const double buttonH = normal.height();
    for (int i = 0; i < 3; ++i) {
        auto* star = new LevelStar;
        m_stars.append(star);
        addChild(star);
    }
    const double starW = m_stars[0]->width();
    // Three stars and the two gaps between them. With stars 20 wide the row is 72, so under a
    // button 100 wide they start at 14, 40 and 66, leaving 14 free on both sides.
    const double rowW = 3 * starW + 2 * kStarGap;
    for (int i = 0; i < 3; ++i)
        m_stars[i]->setPosition((buttonW - rowW) / 2 + i * (starW + kStarGap),
                                buttonH + 4 + (i == 1 ? kStarRise : 0));
    // A new icon starts locked, with no number and no lit star, until setLevelValue() says
    // otherwise.
    setLevelValue(false, 0);
}

void LevelIcon::setLevelNum(quint32 level) {
    m_levelNum = level;
    // On a locked icon the number is just stored; setLevelValue() writes it on the button when the
    // level is unlocked.
    if (isUnlocked())
        m_button->setText(QString::number(level));
}

bool LevelIcon::isUnlocked() const {
    return m_button->enabled();
}

void LevelIcon::setLevelValue(bool unlocked, quint32 stars) {
    if (unlocked) {
        m_button->setUpState(texture(QStringLiteral("levelselection/Level_Normal")));
        m_button->setText(QString::number(m_levelNum));
        m_button->setEnabled(true);
        // Index i is lit while i < stars: 2 stars light the first two, and a value above 3 lights
        // all three.
        for (int i = 0; i < m_stars.size(); ++i)
            m_stars[i]->setIsEnabled(quint32(i) < stars);
    } else {
        m_button->setUpState(texture(QStringLiteral("levelselection/Level_Lock")));
        m_button->setText(QString());
        m_button->setEnabled(false);
        for (LevelStar* star : std::as_const(m_stars))
            star->setIsEnabled(false);
    }
}

int LevelIcon::litStars() const {
    return int(std::count_if(m_stars.begin(), m_stars.end(), [](const LevelStar* s) { return s->isEnabled(); }));
}

void LevelIcon::press() {
    // The lock is checked again because press() is public and can be called without the button.
    if (!isUnlocked() || (m_pressFilter && !m_pressFilter()))
        return;
    // This must come before dispatchEvent(): the level selection hides in answer to the event and
    // takes a number above 0 as a choice made.
    GameData::currentMapNumber = m_levelNum;
    if (Root* root = Root::root())
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logEvent(QStringLiteral("LevelSelected"),
                                {{QStringLiteral("levelNumber"), QString::number(m_levelNum)}});
    GamePlayEvent event(LEVEL_SELECTED);
    dispatchEvent(event);
}
