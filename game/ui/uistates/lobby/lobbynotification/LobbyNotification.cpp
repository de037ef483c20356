/*
 * Shows one line of text in the lobby: either a welcome that fades in or, at once, news of a
 * friend's achievement beside its icon. Both messages share one text field and one image, so each
 * call first drops the tweens the previous one left on the text. Labels and pictures come from the
 * unlocked pop-up's entries.
 */
#include "game/ui/uistates/lobby/lobbynotification/LobbyNotification.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/managers/DBManager.h"
#include "game/ui/onlineusers/OnlineUser.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/unlocked/UnlockedPopUp.h"
#include "game/utils/Log.h"

#include <algorithm>

LobbyNotification::LobbyNotification(QObject* parent) : kf::Sprite(parent) {
    m_text = LobbyLook::text(TEXT_WIDTH, TEXT_HEIGHT, WELCOME_TEXT, 25);
    m_text->setAlpha(0);
    m_text->setVisible(false);
    centreText(0);
    addChild(m_text);
    // Entry 1 only gives the image something to be built with; setAchievementMessage puts in the
    // right texture before it shows the icon.
    m_icon =
        LobbyLook::centredImage(Root::assets(), QLatin1String(UnlockedPopUp::entry(1)->picture), {ICON_X, 0});
    m_icon->setVisible(false);
    addChild(m_icon);
}

QString LobbyNotification::achievementLabel(int achID) {
    // The same pieces and pictures as the unlocked pop-up's.
    const UnlockedPopUp::Entry* e = UnlockedPopUp::entry(achID);
    return e ? QString::fromLatin1(e->piece) : QString();
}

QString LobbyNotification::achievementIcon(int achID) {
    const UnlockedPopUp::Entry* e = UnlockedPopUp::entry(achID);
    return e ? QString::fromLatin1(e->picture) : QString();
}

void LobbyNotification::centreText(double centreX) {
    m_text->setPosition(centreX - m_text->size().width() / 2, -m_text->size().height() / 2);
}

void LobbyNotification::setMessage(quint32 msgID) {
    if (msgID != WELCOME_MSG)
        return;
    kf::Juggler& j = kf::Juggler::main();
    j.removeTweens(m_text);
    j.tween(m_text, 0.3, this)->animate("alpha", 0);
    // Text and icon change in onStart, 0.3 s in, when the old message has faded out. The full box
    // size is set again because an achievement message narrows it.
    j.tween(m_text, 0.4, this)->animate("alpha", 1)->ease(kf::Ease::BackOut)->delay(0.3)->onStart([this] {
        m_text->setText(WELCOME_TEXT);
        m_text->setSize({TEXT_WIDTH, TEXT_HEIGHT});
        m_text->setVisible(true);
        centreText(0);
        m_icon->setVisible(false);
    });
}

void LobbyNotification::setAchievementMessage(int achID, const QString& displayName) {
    if (achievementLabel(achID).isEmpty()) {
        log(this, "no achievement of this id", achID);
        return;
    }
    kf::Juggler::main().removeTweens(m_text);
    m_text->setText(OnlineUser::plainName(displayName) + QStringLiteral(" has unlocked ") +
                    achievementLabel(achID));
    m_text->setAlpha(1);
    m_text->setVisible(true);
    m_icon->setTexture(LobbyLook::texture(Root::assets(), achievementIcon(achID)));
    m_icon->readjustSize();
    m_icon->setPivot(m_icon->size().width() / 2, m_icon->size().height() / 2);
    m_icon->setVisible(true);
    // With an icon 60 wide and text 300 wide, the centre is -280 + 30 + 150 + 10 = -90 and the box
    // is 304 wide, so its left edge is at -242, 8 to the right of the icon's edge at -250.
    const double textWidth = std::min(TEXT_WIDTH, m_text->textSize().width());
    m_text->setSize({textWidth + 4, TEXT_HEIGHT});
    centreText(m_icon->x() + m_icon->size().width() / 2 + textWidth / 2 + 10);
}

void LobbyNotification::getFriendsAchievementsData() {
    DBManager::getFriendsAchievementData();
}
