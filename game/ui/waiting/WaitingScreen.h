#pragma once

#include "engine/anim/DelayedCall.h"
#include "engine/assets/AssetManager.h"
#include "game/ui/popup/PopUp.h"

#include <QPointer>
#include <QString>

namespace kf {
class Button;
class Image;
class TextField;
} // namespace kf

// One pop-up for two waits, fixed by the UI state current when it is made:
// - "waitingScreen" (in the lobby): the challenger waits for the answer to its challenge. show()
//   counts the invitation's 20 s down once a second ("... 20 sec left !!" to "... 1 sec left !!")
//   and then keeps the last count up. setChallengeResult() ends the wait: "accepted" or "" fade it
//   out and close it, "rejected" or "error" turn it into "Opponent is busy" with an OK button that
//   closes it. If no result has come WAIT_GRACE_SECONDS after the count, the wait ends by itself
//   as a refusal and WAIT_TIMED_OUT is sent first, so that the lobby can take the player back.
// - "pausedScreen" (in a match): the opponent's game is in the background. showPausedScreen()
//   counts the paused duration down; at its end "opponentLeft" is raised on the root object and
//   the pop-up fades out and closes.
//
// Its pictures come from the lobby's store for the challenge wait and from the match store for
// the pause. hide() acts once: it stops the count (no further tick, no "opponentLeft") and then
// closes or shows the busy message; later calls change nothing. A new count stops the old one.
// Closing sends "close" with {popupName: its use}.
class WaitingScreen : public PopUp {
    Q_OBJECT
public:
    static inline const QString WAIT_TIMED_OUT = QStringLiteral("waitTimedOut");
    static constexpr double DEFAULT_PAUSED_DURATION = 5;
    // The longest count of a pause; a longer one is cut to it.
    static constexpr double MAX_PAUSED_DURATION = 600;
    // How long after the last count the challenge wait ends by itself.
    static constexpr double WAIT_GRACE_SECONDS = 5;
    static constexpr double MESSAGE_WIDTH = 540;
    static constexpr double MESSAGE_HEIGHT = 170;

    static inline const QString RESULT_ACCEPTED = QStringLiteral("accepted");
    static inline const QString RESULT_REJECTED = QStringLiteral("rejected");
    static inline const QString RESULT_ERROR = QStringLiteral("error");

    // The use taken from the UI state current now.
    explicit WaitingScreen(QObject* parent = nullptr);
    // The use given ("waitingScreen" or "pausedScreen").
    explicit WaitingScreen(const QString& use, QObject* parent = nullptr);

    // The makers of "waitingScreen" and "pausedScreen" (the latter with {pausedDuration}).
    static void registerPopUps();

    void show() override;
    void showPausedScreen() override;
    void setChallengeResult(const QString& challengeResult = {});
    void hide() override;
    // The length of the paused count in whole seconds, at least 1.
    void setDuration(double pausedDuration = DEFAULT_PAUSED_DURATION);
    void dispose() override;

    const QString& use() const { return m_use; }
    const QString& challengeResult() const { return m_result; }
    double pausedDuration() const { return m_pausedDuration; }
    quint32 timeLeft() const { return m_timeLeft; }
    bool isCounting() const { return bool(m_tick); }
    bool isHidden() const { return m_hidden; }
    kf::AssetManager* store() const { return m_store; }
    kf::TextField* message() const { return m_message; }
    kf::Sprite* messageHolder() const { return m_messageHolder; }
    kf::Button* okButton() const { return m_ok; }
    kf::Image* panel() const { return m_panel; }

private:
    void showWith(const QString& text);
    void startCount(quint32 count, bool paused);
    void stopCount();
    void onTick(bool paused);
    void onWaitTimeOut();
    void close();

    QString m_use;
    QPointer<kf::AssetManager> m_store;
    QString m_result;
    double m_pausedDuration = 0;
    quint32 m_timeLeft = 0;
    quint32 m_ticksLeft = 0;
    QPointer<kf::DelayedCall> m_tick;
    QPointer<kf::DelayedCall> m_grace;
    bool m_hidden = false;
    bool m_closed = false;
    kf::Image* m_panel = nullptr;
    kf::Sprite* m_messageHolder = nullptr;
    kf::TextField* m_message = nullptr;
    kf::Button* m_ok = nullptr;
};
