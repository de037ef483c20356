#pragma once

#include "engine/anim/DelayedCall.h"
#include "engine/display/Sprite.h"
#include "engine/net/NetInvitation.h"
#include "game/events/CustomSFXEvent.h"

#include <QPointer>
#include <QVariant>

namespace kf {
class Button;
class Image;
class ImageLoader;
class TextField;
} // namespace kf

// One received challenge in the lobby's list: the challenger's picture (their public profile
// picture when they are logged in socially), "<name> has send you a challenge for '<type>'
// match !!" with the match type's icon, the accept ("greenBtn") and decline ("redBtn") buttons
// (their "triggered" bubbles on to the row's listeners), and a red bar that fills from the left
// over the invitation's answer time, one step every 50 ms. When the bar is full the row sends
// "challengeTimeUp". Disposing the row stops its timer. Pictures from the lobby store.
class ChallengeBox : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString ACCEPT_BUTTON = QStringLiteral("greenBtn");
    static inline const QString DECLINE_BUTTON = QStringLiteral("redBtn");
    static constexpr int TICK_MS = 50;
    // The answer time used when the invitation's own is not 1 to 60 s.
    static constexpr int MAX_ANSWER_SECONDS = 60;

    // `invite` holds a kf::NetInvitation.
    explicit ChallengeBox(const QVariant& invite, QObject* parent = nullptr);

    const QVariant& invite() const { return m_inviteVariant; }
    const kf::NetInvitation& invitation() const { return m_invite; }
    int answerSeconds() const { return m_seconds; }
    int ticks() const { return m_ticks; }
    int repeatCount() const { return m_seconds * 1000 / TICK_MS; }
    // The fill's width shown now, and the fill picture's whole width.
    double barWidth() const { return m_barWidth; }
    double fillWidth() const;

    // The message of a match type for a challenger's name; empty for a type that has none.
    static QString messageFor(qint64 matchType, const QString& senderName);

    kf::TextField* message() const { return m_message; }
    kf::Image* icon() const { return m_icon; }
    kf::ImageLoader* picture() const { return m_picture; }
    kf::Button* acceptButton() const { return m_accept; }
    kf::Button* declineButton() const { return m_decline; }
    kf::Sprite* barHolder() const { return m_barHolder; }
    kf::Image* glow() const { return m_glow; }

private:
    void onTick();

    QVariant m_inviteVariant;
    kf::NetInvitation m_invite;
    int m_seconds = 20;
    int m_ticks = 0;
    double m_barWidth = 0;
    QPointer<kf::DelayedCall> m_timer;
    kf::ImageLoader* m_picture = nullptr;
    kf::TextField* m_message = nullptr;
    kf::Image* m_icon = nullptr;
    kf::Button* m_accept = nullptr;
    kf::Button* m_decline = nullptr;
    kf::Sprite* m_barHolder = nullptr;
    kf::Image* m_fill = nullptr;
    kf::Image* m_glow = nullptr;
    CustomSFXEvent m_timeUp{CustomSFXEvent::CHALLENGE_TIME_UP};
};
