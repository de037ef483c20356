/*
 * Puts notice bubbles and the profile badge on the stage, on request from the game or in answer to
 * two server events. Bubbles are made by addBubble and then started by the calling method, either
 * with a timed exit or to stay until hidden. GameData::showNotifications holds back connection,
 * progress and trophy bubbles, but not the badge or the notices raised by server events.
 */
#include "game/ui/notifications/NotificationManager.h"

#include "engine/display/Stage.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/ProfileBadge.h"

namespace {
// A display name from the network is shown as plain text, no longer than a name may be.
QString cutName(const QString& name) {
    return name.left(Constants::MAX_NAME_LENGTH);
}
} // namespace

NotificationManager::NotificationManager(kf::ServerClient* client, kf::Stage* stage, QObject* parent)
    : QObject(parent), m_client(client), m_stage(stage) {
    // Without a client the manager still serves direct calls; it just hears no server events.
    if (client) {
        client->addEventListener(kf::NetEvent::USER_ENTER_ROOM, this, &NotificationManager::onUserEnterRoom);
        client->addEventListener(kf::NetEvent::INVITATION, this, &NotificationManager::onInvitation);
    }
}

// The stage given at construction wins over the root's; with neither the result is null.
kf::Stage* NotificationManager::stage() const {
    if (m_stage)
        return m_stage;
    return Root::root() ? Root::root()->stage() : nullptr;
}

// Returns the bubble not yet started, and off the display list when there is no stage.
BubbleNotifications* NotificationManager::addBubble(const QString& subType, const QStringList& params) {
    auto* bubble = new BubbleNotifications(BubbleNotifications::BUBBLE_NOTIFICATION, subType, params);
    if (kf::Stage* s = stage())
        s->addChild(bubble);
    return bubble;
}

// A sub-type equal to m_activeSubType is dropped, so a loss reported twice in quick succession
// gives one bubble.
void NotificationManager::connectionBubble(const QString& subType, const QStringList& params) {
    if (!GameData::showNotifications || subType == m_activeSubType)
        return;
    BubbleNotifications* bubble = addBubble(subType, params);
    bubble->show();
    bubble->addEventListener(BubbleNotifications::COMPLETE, [this](kf::Event&) { m_activeSubType.clear(); }, this);
    m_activeSubType = subType;
}

void NotificationManager::showProgressBubble(const QString& subType) {
    if (!GameData::showNotifications)
        return;
    BubbleNotifications* bubble = addBubble(subType, {});
    // enterOnly() does not set the start point as show() does, so it is set here.
    bubble->setPosition(BubbleNotifications::START_X, BubbleNotifications::START_Y);
    bubble->enterOnly();
    m_progress = bubble;
}

void NotificationManager::setProgressMsg(const QString& msg) {
    if (GameData::showNotifications && m_progress)
        m_progress->setProgressMsg(msg);
}

// Does not ask showNotifications, so a bubble shown earlier can still be sent away after notices
// are switched off.
void NotificationManager::hideProgressBubble() {
    if (m_progress && !m_progress->isLeaving() && !m_progress->isGone())
        m_progress->hide(true);
}

void NotificationManager::showTrophyBubble() {
    if (GameData::showNotifications)
        addBubble(BubbleNotifications::TROPHY_BUBBLE, {})->show();
}

// With no maker, or one that returns null, nothing is shown and no tap is reported.
void NotificationManager::showProfileBubble() {
    if (!ProfileBadge::maker)
        return;
    ProfileBadge* badge = ProfileBadge::maker();
    if (!badge)
        return;
    if (kf::Stage* s = stage())
        s->addChild(badge);
    badge->show();
    m_badge = badge;
    GATracker::trackButtonTaps(QStringLiteral("catProfileView"), QStringLiteral("eventBtnTap"),
                               QStringLiteral("USER_PROFILE_BTN"));
}

void NotificationManager::hideProfileBubble() {
    if (m_badge && !m_badge->isHidden())
        m_badge->hide();
}

// Announces a newcomer under narrow conditions: not the player, recognised by flag or by id; not
// while the last joined room is a game; and with a user object to take the name from. The user
// list must hold exactly one entry, so with none, or with two or more, no bubble appears.
void NotificationManager::onUserEnterRoom(kf::Event& event) {
    auto* e = dynamic_cast<kf::NetEvent*>(&event);
    if (!e || e->user.isItMe || !m_client)
        return;
    if (m_client->mySelf().isValid() && e->user.id == m_client->mySelf().id)
        return;
    if (m_client->lastJoinedRoom().isGame)
        return;
    bool ok = false;
    const kf::proto::DataObject uo = e->user.variables.getObject(Constants::USER_OBJECT, &ok);
    if (!ok)
        return;
    // Counted before the lobby state adds the newcomer.
    if (GameData::currentUserList.size() != 1)
        return;
    addBubble(BubbleNotifications::USER_ONLINE, {cutName(uo.getUtf(Constants::USER_DISPLAY_NAME))})->show();
}

void NotificationManager::onInvitation(kf::Event& event) {
    auto* e = dynamic_cast<kf::NetEvent*>(&event);
    if (!e)
        return;
    const kf::proto::DataObject& params = e->invitation.params;
    bool ok = false;
    // A missing type is passed on as an empty string, not as 0, so the bubble shows no icon
    // instead of that of type 0. The order, type then name, is what BubbleNotifications reads.
    const int matchType = params.getByte(Constants::CHALLENGE_MATCH_TYPE, 0, &ok);
    addBubble(BubbleNotifications::CHALLENGE_INCOMING,
              {ok ? QString::number(matchType) : QString(), cutName(params.getUtf(Constants::CHALLENGE_SENDER_NAME))})
        ->show();
}
