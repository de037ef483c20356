/*
 * Builds a challenge row from an invitation and runs down its answer time. The constructor unpacks
 * the invitation, settles the number of seconds, lays out the parts and starts a repeating call.
 * From then on onTick() is the only thing that moves: it widens the clip over the red fill,
 * carries the glow along its edge and reports the end at the last tick. The time runs from
 * construction, whether or not the row is on screen.
 */
#include "game/ui/uistates/lobby/ChallengeBox.h"

#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/ui/ImageLoader.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/ui/onlineusers/OnlineUser.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/uistates/lobby/LobbySection.h"

#include <algorithm>
#include <cmath>

ChallengeBox::ChallengeBox(const QVariant& invite, QObject* parent)
    : kf::Sprite(parent), m_inviteVariant(invite) {
    // Anything but an invitation leaves m_invite at its defaults, and the row is still built.
    if (invite.metaType() == QMetaType::fromType<kf::NetInvitation>())
        m_invite = invite.value<kf::NetInvitation>();
    // Seconds outside the range, such as 0 or 61, are replaced by the game's own answer time
    // instead of being clamped.
    m_seconds = m_invite.secondsForAnswer >= 1 && m_invite.secondsForAnswer <= MAX_ANSWER_SECONDS
                    ? m_invite.secondsForAnswer
                    : int(Constants::INVITATION_TIME);
    const kf::AssetManager* store = LobbySection::lobbyAssets;

    addChild(LobbyLook::image(store, QStringLiteral("ListBox")));
    m_picture = new kf::ImageLoader(LobbyLook::texture(store, QStringLiteral("Profile_pic")));
    m_picture->setPosition(80, 38);
    addChild(m_picture);
    OnlineUser::read(m_invite.inviter).loadPicture(m_picture);

    const qint64 type = m_invite.params.getByte(Constants::CHALLENGE_MATCH_TYPE, 255);
    const QString sender = OnlineUser::plainName(m_invite.params.getUtf(Constants::CHALLENGE_SENDER_NAME));
    m_message = LobbyLook::text(427, 112, messageFor(type, sender), 20, Qt::AlignLeft);
    m_message->setVAlign(Qt::AlignVCenter);
    m_message->setPosition(174, 19);
    addChild(m_message);
    if (type == Constants::MATCH_COINS)
        m_icon = LobbyLook::centredImage(store, QStringLiteral("CoinMode"), {44.5, 79.4});
    else if (type == Constants::MATCH_TROPHY)
        m_icon = LobbyLook::centredImage(store, QStringLiteral("TrophyMode"), {42.9, 79.9});
    else if (type == Constants::MATCH_ONE_ON_ONE)
        m_icon = LobbyLook::centredImage(
            Root::assets(), QStringLiteral("one on one/OneOnOne_Icon_Notification"), {42.9, 79.9});
    // A match type outside the three above has no icon, and its message is empty.
    if (m_icon)
        addChild(m_icon);

    m_accept = LobbyLook::button(store, QStringLiteral("Accept_btn"));
    m_accept->setName(ACCEPT_BUTTON);
    // Placed by centre: a button 80 wide starts at 657 - 40 = 617.
    m_accept->setPosition(657 - m_accept->width() / 2, 79 - m_accept->height() / 2);
    addChild(m_accept);
    m_decline = LobbyLook::button(store, QStringLiteral("Decline_btn"));
    m_decline->setName(DECLINE_BUTTON);
    m_decline->setPosition(749 - m_decline->width() / 2, 76.95 - m_decline->height() / 2);
    addChild(m_decline);

    m_barHolder = new kf::Sprite;
    m_barHolder->setPosition(6, 134);
    m_fill = LobbyLook::image(store, QStringLiteral("anims/Notification_Timer/FillRed"));
    m_barHolder->addChild(m_fill);
    // Clipping the holder to width 0 hides the fill at first. Later ticks widen the clip, so the
    // picture is uncovered, not stretched.
    m_barHolder->setClipRect(QRectF(0, 0, 0, m_fill->size().height()));
    addChild(m_barHolder);
    m_glow = LobbyLook::image(store, QStringLiteral("anims/Notification_Timer/RedbarEdge_Glow"));
    m_glow->setPosition(1, 134);
    addChild(m_glow);

    // Twenty seconds give 20 * 1000 / 50 = 400 calls.
    m_timer = kf::Juggler::main().delayedCall(
        TICK_MS / 1000.0, [this] { onTick(); }, this, repeatCount());
}

double ChallengeBox::fillWidth() const {
    return m_fill ? m_fill->size().width() : 0;
}

QString ChallengeBox::messageFor(qint64 matchType, const QString& senderName) {
    switch (matchType) {
    case Constants::MATCH_COINS:
        return senderName +
               QStringLiteral(" has send you a challenge for 'COINS COLLECTION CRUSADE' match !!");
    case Constants::MATCH_TROPHY:
        return senderName + QStringLiteral(" has send you a challenge for 'CAPTURE THE TROPHY' match !!");
    case Constants::MATCH_ONE_ON_ONE:
        return senderName + QStringLiteral(" has send you a challenge for 'ONE ON ONE' match !!");
    default:
        return {};
    }
}

void ChallengeBox::onTick() {
    ++m_ticks;
    const double fraction = double(m_ticks) * TICK_MS / (m_seconds * 1000.0);
    const double w = fillWidth();
    // Whole points only, never past the picture: at tick 100 of a 20 s row with a fill 600 wide,
    // 0.25 * 600 = 150.
    m_barWidth = std::min(w, std::floor(fraction * w));
    m_barHolder->setClipRect(QRectF(0, 0, m_barWidth, m_fill->size().height()));
    // The glow lies outside the clipped holder, so the clip does not cut it. The holder starts at
    // x 6, which puts the glow 10 left of the fill's edge.
    m_glow->setX(m_barWidth - 4);
    if (m_ticks >= repeatCount()) {
        m_timer = nullptr;
        // Must stay the last step, since a listener may dispose the row while it handles the
        // event, as the lobby section does.
        dispatchEvent(m_timeUp);
    }
}
