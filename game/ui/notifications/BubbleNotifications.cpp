/*
 * Draws one notice bubble and runs it from entry to removal. The sub-type and its parameters are
 * turned into an icon, a text and a stay time by lookup functions; the constructor lays these out,
 * and nothing moves until show() or enterOnly(). Motion runs on the main Juggler, while m_entered,
 * m_leaving and m_gone are set once and never cleared, so each stage happens at most once.
 * NotificationManager::numOfTopNotifications is shared by the bubbles: enterOnly() raises it to
 * claim a row and gone() lowers it.
 */
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/utils/Pictures.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/ui/notifications/NotificationManager.h"

#include <QHash>

namespace {
const QString kFolder = QStringLiteral("floating notification/");

kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

// An empty name means no icon; the constructor then creates no image.
struct IconSpec {
    QString name;
    double scale = 1.0;
};

// Types other than these three get no icon.
IconSpec iconByMatchType(int matchType) {
    switch (matchType) {
    case 0:
        return {kFolder + QStringLiteral("CoinMode_2")};
    case 1:
        return {kFolder + QStringLiteral("TrophyMode_2")};
    case 5:
        return {kFolder + QStringLiteral("OneOnOne_Icon_Notification")};
    default:
        return {};
    }
}

// Two sub-types depend on a match type, which comes from the parameters for an incoming challenge
// and from GameData for an accepted one. The rest have a fixed picture.
IconSpec iconFor(const QString& subType, const QStringList& params) {
    using B = BubbleNotifications;
    if (subType == B::CHALLENGE_INCOMING) {
        // The flag tells a real type 0 from a missing or unreadable one. Without it toInt's
        // fallback of 0 would show the icon of type 0 for an invitation that names no type.
        bool ok = false;
        const int type = params.value(0).toInt(&ok);
        return ok ? iconByMatchType(type) : IconSpec{};
    }
    if (subType == B::CHALLENGE_ACCEPTED)
        return iconByMatchType(GameData::CURRENT_MATCH_TYPE);
    static const QHash<QString, IconSpec> fixed = {
        {B::CONNECTION_ON, {kFolder + QStringLiteral("Connected"), 0.8}},
        {B::CONNECTION_LOST, {kFolder + QStringLiteral("NotConnected"), 0.8}},
        {B::CONNECTION_ERROR, {kFolder + QStringLiteral("Error_icon")}},
        {B::USER_ONLINE, {kFolder + QStringLiteral("DefaultProfilePic")}},
        {B::FB_SUCCESS, {kFolder + QStringLiteral("Fb_icon")}},
        {B::FB_PROGRESS, {kFolder + QStringLiteral("Fb_icon")}},
        {B::FB_LOGOUT, {kFolder + QStringLiteral("Fb_icon")}},
        {B::COMING_SOON, {kFolder + QStringLiteral("ComingSoon_icon")}},
        {B::CONNECTING_PROGRESS, {kFolder + QStringLiteral("Connecting_icon"), 0.7}},
        {B::TROPHY_BUBBLE, {kFolder + QStringLiteral("TrophyMode_2")}},
        {B::DISPLAY_NAME_ERROR, {kFolder + QStringLiteral("Error_icon")}},
        {B::FEEBACK_SENT, {QStringLiteral("feedback_icon"), 0.7}},
    };
    // A sub-type not in the table gives a default IconSpec, that is, no icon.
    return fixed.value(subType);
}

// Expects the error code first and, for fbError, a ready message second. An empty list is read as
// an empty code and ends in the general text.
QString errorText(const QStringList& params) {
    using B = BubbleNotifications;
    const QString code = params.value(0);
    if (code == B::FB_ERROR)
        return params.size() > 1 ? params.at(1) : QStringLiteral("FaceBook is not supported !!");
    static const QHash<QString, QString> texts = {
        {B::LOGIN_ERROR, QStringLiteral("Login error occurred !!")},
        {B::UDP_ERROR, QStringLiteral("UDP initialization error occurred !!")},
        {B::CONFIG_LOAD_ERROR, QStringLiteral("Configuration load error !!")},
        {B::ROOM_JOIN_ERROR, QStringLiteral("Lobby (room) joining error !!")},
        {B::TWITTER_ERROR, QStringLiteral("Twitter App required !!")},
        {B::CHALLENGE_REPLY_ERROR, QStringLiteral("Challenge reply error !!")},
        {B::WIFI_ERROR, QStringLiteral("No internet connection !!")},
        {B::LEADER_BOARD_NOT_AVAILABLE, QStringLiteral("Please connect to the server !!")},
        {B::GENERIC_SHARE_ERROR, QStringLiteral("Generic Share is not supported !!")},
        {B::NOT_ENOUGH_COINS_ERROR, QStringLiteral("Not enough coins to buy this item !!")},
        {B::NOT_ENOUGH_CHIPS_ERROR, QStringLiteral("Not enough chips to buy this item !!")},
        {B::NOT_UNLOCKED_ERROR, QStringLiteral("Item not unlocked yet !!")},
    };
    return texts.value(code, QStringLiteral("Some error occurred !!"));
}
} // namespace

// Texts that contain a parameter are built first, the fixed ones come from the table. For an
// incoming challenge the name is the second parameter, since the first is the match type: {"5",
// "Ann"} gives "Ann has sent you a challenge !!".
QString BubbleNotifications::textFor(const QString& subType, const QStringList& params) {
    if (subType == CHALLENGE_INCOMING)
        return params.value(1) + QStringLiteral(" has sent you a challenge !!");
    if (subType == CONNECTION_ERROR)
        return errorText(params);
    if (subType == USER_ONLINE)
        return params.value(0) + QStringLiteral(" has entered the Lobby !!");
    if (subType == FB_SUCCESS)
        return QStringLiteral("Welcome ") + params.value(0) + QStringLiteral(" !!");
    static const QHash<QString, QString> fixed = {
        {CHALLENGE_ACCEPTED, QStringLiteral("Challenge accepted !!")},
        {CONNECTION_ON, QStringLiteral("Successfully connected to the server !!")},
        {CONNECTION_LOST, QStringLiteral("Disconnected from the server !!")},
        {FB_PROGRESS, QStringLiteral("Checking Facebook login status...")},
        {FB_LOGOUT, QStringLiteral("Successfully logged out !!")},
        {COMING_SOON, QStringLiteral("Coming Soon !!")},
        {CONNECTING_PROGRESS, QStringLiteral("Connecting to the server..")},
        {TROPHY_BUBBLE, QStringLiteral("Opponent has captured the trophy !!")},
        {DISPLAY_NAME_ERROR, QStringLiteral("Display name field is invalid !!")},
        {FEEBACK_SENT, QStringLiteral("Thank you for your feedback !!")},
    };
    // An unknown sub-type gives an empty text.
    return fixed.value(subType);
}

// Seconds of standing still, without the time of the entry, which hide() adds.
quint32 BubbleNotifications::stayFor(const QString& subType) {
    static const QStringList shortStay = {CONNECTION_ON, CONNECTION_ERROR, COMING_SOON, DISPLAY_NAME_ERROR,
                                          FEEBACK_SENT};
    return shortStay.contains(subType) ? 1 : 3;
}

BubbleNotifications::BubbleNotifications(const QString& type, const QString& subType, const QStringList& params,
                                         QObject* parent)
    : kf::Sprite(parent), m_type(type), m_subType(subType), m_stay(stayFor(subType)) {
    // A separate owner for the scheduled exit lets hide() cancel that call without stopping the
    // entry's tweens.
    m_timedExit = new QObject(this);

    m_clip = new kf::Sprite;
    // Shows the panel between x 30 and 632 only, so it seems to come out from under the frame as
    // it slides in from the left.
    m_clip->setClipRect(QRectF(30, -9, 602, 108));
    m_panel = new kf::Button(texture(kFolder + QStringLiteral("Bg")), textFor(subType, params));
    kf::TextField* label = m_panel->textField();
    label->setFontName(QStringLiteral("Segoe Print"));
    label->setFontSize(20);
    label->setColor(QColor(0x2437AA));
    m_panel->setPosition(PANEL_OUT_X, 5);
    m_clip->addChild(m_panel);
    addChild(m_clip);

    m_frame = new kf::Button(texture(kFolder + QStringLiteral("ProfilePic_bg")));
    m_frame->setPosition(0, 4);
    addChild(m_frame);
    // One line in the part of the panel that the frame leaves free, shrunk to fit when it is long
    // (a name, or a message of the social network).
    const double textLeft = m_frame->x() + m_frame->width() - PANEL_IN_X + TEXT_GAP;
    // Both edges are in the panel's own coordinates, hence the subtraction of its resting x. The
    // right edge is 632 - 36 - 12 = 584; a frame 100 wide would put the left edge at 100 - 36 + 6
    // = 70, leaving 514 for the text.
    const double textRight = m_clip->clipRect()->right() - PANEL_IN_X - TEXT_GAP * 2;
    label->setX(textLeft);
    // The lower bound keeps the width positive even if a wide frame leaves no room.
    label->setSize(QSizeF(std::max(1.0, textRight - textLeft), label->size().height()));
    label->setWordWrap(false);
    label->setMinFontSize(11);
    label->setAutoScale(true);

    const IconSpec spec = iconFor(subType, params);
    if (!spec.name.isEmpty()) {
        m_icon = new kf::Image(texture(spec.name));
        m_icon->setScale(spec.scale);
        m_icon->setTouchable(false);
        const QRectF frame(m_frame->x(), m_frame->y(), m_frame->width(), m_frame->height());
        m_icon->setPosition(frame.center().x() - m_icon->width() / 2, frame.center().y() - m_icon->height() / 2);
        addChild(m_icon);
    }

    m_panel->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { hide(true); }, this);
}

// Empty once gone() has dropped the panel.
QString BubbleNotifications::text() const {
    return m_panel ? m_panel->text() : QString();
}

// Changes the text alone; the icon and the stay time remain those of the sub-type.
void BubbleNotifications::setProgressMsg(const QString& msg) {
    if (m_panel)
        m_panel->setText(msg);
}

// The exit is scheduled in the same moment as the entry starts, so its delay has to cover the
// entry too.
void BubbleNotifications::show() {
    setPosition(START_X, START_Y);
    enterOnly();
    hide(false);
}

void BubbleNotifications::enterOnly() {
    if (m_entered || m_leaving || m_gone)
        return;
    m_entered = true;
    // The row is the count before this bubble joins: with two standing, y becomes 50 + 80 * 2 =
    // 210. It is fixed here, so the bubble does not move up when an earlier one leaves.
    const quint32 n = NotificationManager::numOfTopNotifications;
    NotificationManager::numOfTopNotifications = n + 1;
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.tween(this, 0.8)->animate("y", FIRST_Y + ROW_HEIGHT * n)->ease(kf::Ease::ElasticOut);
    juggler.tween(this, 0.4)->delay(0.8)->animate("x", STOP_X)->ease(kf::Ease::StrongOut);
    // The panel is the target but the bubble is the owner, which ties this tween to the bubble.
    juggler.tween(m_panel, 0.4, this)->delay(0.8)->animate("x", PANEL_IN_X)->ease(kf::Ease::StrongOut);
}

void BubbleNotifications::hide(bool instantly) {
    if (m_leaving || m_gone)
        return;
    kf::Juggler& juggler = kf::Juggler::main();
    if (!instantly) {
        juggler.removeByOwner(m_timedExit);
        // 1.2 s is the entry (0.8 falling, 0.4 sliding), so a stay of 3 starts the exit after 4.2
        // s. Any earlier schedule was removed above, so calling again restarts the wait.
        juggler.delayedCall(1.2 + m_stay, [this] { startExit(); }, m_timedExit);
        return;
    }
    // The immediate exit replaces the timed one and whatever of the entry is still running.
    juggler.removeByOwner(m_timedExit);
    juggler.removeByOwner(this);
    juggler.removeTweens(this);
    juggler.removeTweens(m_panel);
    startExit();
}

// Reached from the timer and from an immediate hide; whichever comes first sets m_leaving and the
// other does nothing.
void BubbleNotifications::startExit() {
    if (m_leaving || m_gone)
        return;
    m_leaving = true;
    kf::Juggler& juggler = kf::Juggler::main();
    // Entry tweens still running would pull x and y against the exit.
    juggler.removeTweens(this);
    juggler.removeTweens(m_panel);
    juggler.tween(this, 0.4)->animate("x", START_X)->ease(kf::Ease::StrongIn);
    juggler.tween(m_panel, 0.4, this)->animate("x", PANEL_OUT_X)->ease(kf::Ease::StrongIn);
    // Waits for the slide back to end at 0.4 s, so the whole exit takes 1.2 s before gone() runs.
    juggler.tween(this, 0.8)->delay(0.4)->animate("y", GONE_Y)->ease(kf::Ease::ElasticIn)->onComplete([this] {
        gone();
    });
}

void BubbleNotifications::gone() {
    if (m_gone)
        return;
    m_gone = true;
    // The check keeps the count from falling below zero.
    if (NotificationManager::numOfTopNotifications > 0)
        --NotificationManager::numOfTopNotifications;
    // Sent while the children still exist, so a listener can still read text().
    dispatchEventWith(COMPLETE);
    removeChildren(true);
    // The accessors and setProgressMsg can be called after this point; null tells them that the
    // children are gone.
    m_panel = nullptr;
    m_frame = nullptr;
    m_icon = nullptr;
    m_clip = nullptr;
    dispose();
}
