#pragma once

#include "engine/display/Sprite.h"

#include <QPointer>
#include <QStringList>

namespace kf {
class Button;
class Image;
} // namespace kf

// One floating notice: a round frame with an icon and a text panel that slides out from under it.
// It drops in from above the top edge to the height the number of standing bubbles gives, stands
// for its stay time and slides away; a tap on the panel sends it away at once. When it has gone it
// counts itself out, sends "complete" once, and removes and disposes itself.
//
// Entry (n = NotificationManager::numOfTopNotifications when it starts): fall from y -200 to
// 50 + 80 n over 0.8 s (elastic out); then x 640 -> 415 and the panel -600 -> 36 over 0.4 s (strong
// out). Timed exit: at 1.2 s + stay the moves back over 0.4 s (strong in), then the rise to y -120
// over 0.8 s (elastic in). Immediate exit: the same at once. Textures come from the root store.
class BubbleNotifications : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString BUBBLE_NOTIFICATION = QStringLiteral("bubbleNotification");
    static inline const QString COMPLETE = QStringLiteral("complete");

    // Sub-types.
    static inline const QString CHALLENGE_INCOMING = QStringLiteral("challengeIncoming");
    static inline const QString CHALLENGE_ACCEPTED = QStringLiteral("challengeAccepted");
    static inline const QString CONNECTION_ON = QStringLiteral("connectionOn");
    static inline const QString CONNECTION_LOST = QStringLiteral("connectionLost");
    static inline const QString CONNECTION_ERROR = QStringLiteral("connectionError");
    static inline const QString USER_ONLINE = QStringLiteral("userOnline");
    static inline const QString FB_SUCCESS = QStringLiteral("fbSuccess");
    static inline const QString FB_PROGRESS = QStringLiteral("fbProgress");
    static inline const QString FB_LOGOUT = QStringLiteral("fbLogout");
    static inline const QString COMING_SOON = QStringLiteral("comingSoon");
    static inline const QString CONNECTING_PROGRESS = QStringLiteral("connectingProgress");
    static inline const QString TROPHY_BUBBLE = QStringLiteral("trophyBubble");
    static inline const QString DISPLAY_NAME_ERROR = QStringLiteral("displayNameError");
    static inline const QString FEEBACK_SENT = QStringLiteral("feedbackSent");

    // Codes of "connectionError" (its first parameter).
    static inline const QString LOGIN_ERROR = QStringLiteral("loginError");
    static inline const QString UDP_ERROR = QStringLiteral("udpError");
    static inline const QString CONFIG_LOAD_ERROR = QStringLiteral("configLoadError");
    static inline const QString ROOM_JOIN_ERROR = QStringLiteral("roomJoinError");
    static inline const QString FB_ERROR = QStringLiteral("fbError");
    static inline const QString TWITTER_ERROR = QStringLiteral("twitterError");
    static inline const QString CHALLENGE_REPLY_ERROR = QStringLiteral("challengeReplyError");
    static inline const QString WIFI_ERROR = QStringLiteral("wifiError");
    static inline const QString LEADER_BOARD_NOT_AVAILABLE = QStringLiteral("noLeaderBoard");
    static inline const QString GENERIC_SHARE_ERROR = QStringLiteral("genericShareError");
    static inline const QString NOT_ENOUGH_COINS_ERROR = QStringLiteral("notEnoughCoinsError");
    static inline const QString NOT_ENOUGH_CHIPS_ERROR = QStringLiteral("notEnoughChipsError");
    static inline const QString NOT_UNLOCKED_ERROR = QStringLiteral("notUnlockedError");

    static constexpr double START_X = 640;
    static constexpr double START_Y = -200;
    static constexpr double STOP_X = 415;
    static constexpr double FIRST_Y = 50;
    static constexpr double ROW_HEIGHT = 80;
    static constexpr double GONE_Y = -120;
    static constexpr double PANEL_IN_X = 36;
    static constexpr double PANEL_OUT_X = -600;
    // Space between the text and the frame, and twice that at the clip window's right end.
    static constexpr double TEXT_GAP = 6;

    BubbleNotifications(const QString& type, const QString& subType, const QStringList& params = {},
                        QObject* parent = nullptr);

    const QString& bubbleType() const { return m_type; }
    const QString& bubbleSubType() const { return m_subType; }
    // Seconds it stands: 1 or 3.
    quint32 stayTime() const { return m_stay; }
    QString text() const;
    void setProgressMsg(const QString& msg);

    // Places it at (640, -200), starts the entry and schedules the timed exit.
    void show();
    // The entry alone (bubbles that stay until hidden).
    void enterOnly();
    // The exit after the stay time, or at once. A bubble leaves only once.
    void hide(bool instantly = false);

    bool isLeaving() const { return m_leaving; }
    bool isGone() const { return m_gone; }

    kf::Button* panel() const { return m_panel; }
    kf::Image* icon() const { return m_icon; }
    // The round frame of the icon, over the panel's left end.
    kf::Button* frame() const { return m_frame; }

    // The text and stay of a sub-type with its parameters (also for tests of the table).
    static QString textFor(const QString& subType, const QStringList& params);
    static quint32 stayFor(const QString& subType);

private:
    void startExit();
    void gone();

    QString m_type;
    QString m_subType;
    quint32 m_stay = 3;
    kf::Sprite* m_clip = nullptr;
    kf::Button* m_panel = nullptr;
    kf::Button* m_frame = nullptr;
    kf::Image* m_icon = nullptr;
    QObject* m_timedExit = nullptr; // owner of the scheduled exit
    bool m_entered = false;
    bool m_leaving = false;
    bool m_gone = false;
};
