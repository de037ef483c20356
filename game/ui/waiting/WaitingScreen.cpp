/*
 * Runs a one-second countdown for either of two waits and ends it in one of two ways. show() and
 * showPausedScreen() both go through showWith() and startCount(); onTick() then rewrites the
 * message each second. An answer, a timeout or the end of a pause leads to hide(), which fades out
 * and closes or turns to the busy message, where the OK button closes. m_hidden and m_closed are
 * set once and not reset here, so one object serves one wait.
 */
#include "game/ui/waiting/WaitingScreen.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/utils/Log.h"

#include <QVariantMap>

#include <cmath>

namespace {
const QString WAITING_TEXT = QStringLiteral("Waiting for the opponent to accept your challenge...");
const QString PAUSED_TEXT = QStringLiteral("Opponent has minimized the game !! Waiting...");
const QString PAUSED_COUNT_TEXT = QStringLiteral("Opponent has minimized the game !! \nWaiting...");
const QString SEC_LEFT = QStringLiteral(" sec left !!");
const QString BUSY_TEXT = QStringLiteral("Opponent is busy \ntry again later !!");
constexpr double WAIT_SIZE = 30;
constexpr double PAUSED_SIZE = 27;
constexpr double OK_X = -53;
constexpr double OK_Y = 25;
constexpr double BUSY_Y = -40;

// Gives an empty string while there is no root or UI manager, which the constructor below treats
// as the challenge wait.
QString currentUiState() {
    Root* root = Root::root();
    return root && root->uiManager() ? root->uiManager()->uiMachine().current : QString();
}
} // namespace

WaitingScreen::WaitingScreen(QObject* parent)
    : WaitingScreen(currentUiState() == UIStates::GAME_STATE ? PopUps::PAUSED_SCREEN : PopUps::WAITING_SCREEN,
                    parent) {}

WaitingScreen::WaitingScreen(const QString& use, QObject* parent) : PopUp(parent) {
    // Any name other than the paused one becomes the waiting one, so close() reports one of the
    // two registered names.
    const bool paused = use == PopUps::PAUSED_SCREEN;
    m_use = paused ? PopUps::PAUSED_SCREEN : PopUps::WAITING_SCREEN;
    m_store = paused ? Root::currentAssets()
                     : (LobbySection::lobbyAssets ? LobbySection::lobbyAssets.data() : Root::assets());

    setPosition(xPos, yPos);
    addBlackBG(200, QPointF(xPos, yPos));
    m_panel = LobbyLook::centredImage(m_store, QStringLiteral("Popup_Bg"), {0, 0});
    _holder->addChild(m_panel);
    // The text is centred on this holder (offset -270, -85), so moving the message later means
    // animating the holder's y alone, with 0 as the middle.
    m_messageHolder = new kf::Sprite;
    m_message = LobbyLook::text(MESSAGE_WIDTH, MESSAGE_HEIGHT, WAITING_TEXT, WAIT_SIZE);
    m_message->setPosition(-MESSAGE_WIDTH / 2, -MESSAGE_HEIGHT / 2);
    m_messageHolder->addChild(m_message);
    _holder->addChild(m_messageHolder);
    m_ok = LobbyLook::button(m_store, QStringLiteral("YesNoOK_btn"), QStringLiteral("OK"), 24);
    m_ok->textField()->setY(-5);
    m_ok->setPosition(OK_X, OK_Y);
    m_ok->setVisible(false);
    m_ok->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event&) { close(); }, this);
    _holder->addChild(m_ok);
}

void WaitingScreen::registerPopUps() {
    PopUpManager::registerPopUp(PopUps::WAITING_SCREEN, [](const QVariantMap&) { return new WaitingScreen; });
    PopUpManager::registerPopUp(PopUps::PAUSED_SCREEN, [](const QVariantMap& data) {
        // The constructor without a name reads the UI state, so the use comes from that state and
        // not from the name the maker is registered under; the same holds for the maker above.
        auto* screen = new WaitingScreen;
        screen->setDuration(data.value(QStringLiteral("pausedDuration"), DEFAULT_PAUSED_DURATION).toDouble());
        return screen;
    });
}

void WaitingScreen::setDuration(double pausedDuration) {
    // NaN would pass through std::clamp unchanged and has no valid conversion to quint32. Infinity
    // is caught here too, so it gives the default and not the maximum.
    if (!std::isfinite(pausedDuration)) {
        log(this, "a paused duration that is no number; the default is used");
        pausedDuration = DEFAULT_PAUSED_DURATION;
    }
    // Examples: 0.4 becomes 1, 7.9 becomes 7 and 1000 becomes 600.
    m_pausedDuration = std::floor(std::clamp(pausedDuration, 1.0, MAX_PAUSED_DURATION));
}

void WaitingScreen::showWith(const QString& text) {
    m_message->setText(text);
    kf::Juggler::main().removeTweens(m_messageHolder);
    kf::Juggler::main().tween(m_messageHolder, 0.1, this)->animate("y", 0);
    kf::Juggler::main().removeTweens(m_ok);
    m_ok->setVisible(false);
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    kf::Juggler::main().tween(this, SHOW_SECONDS)->animate("alpha", 1)->ease(kf::Ease::BackOut);
}

void WaitingScreen::show() {
    if (m_hidden)
        return;
    m_message->setFontSize(WAIT_SIZE);
    showWith(WAITING_TEXT);
    startCount(Constants::INVITATION_TIME, false);
}

void WaitingScreen::showPausedScreen() {
    if (m_hidden)
        return;
    // The field starts at 0 and setDuration() stores at least 1, so a value below 1 means that no
    // duration was set.
    if (m_pausedDuration < 1)
        setDuration(DEFAULT_PAUSED_DURATION);
    showWith(PAUSED_TEXT);
    startCount(quint32(m_pausedDuration), true);
}

void WaitingScreen::startCount(quint32 count, bool paused) {
    stopCount();
    m_timeLeft = count;
    m_ticksLeft = count;
    // The first tick comes after a full second, so the text shows without a number until then. A
    // count of 5 shows 5 after one second and 1 after five.
    m_tick = kf::Juggler::main().delayedCall(
        1, [this, paused] { onTick(paused); }, this, int(count));
}

void WaitingScreen::stopCount() {
    if (m_tick)
        kf::Juggler::main().remove(m_tick);
    // The grace call belongs to the count as well: an answer that comes during the grace must also
    // stop the timeout.
    if (m_grace)
        kf::Juggler::main().remove(m_grace);
    m_tick = nullptr;
    m_grace = nullptr;
}

void WaitingScreen::onTick(bool paused) {
    if (paused) {
        m_message->setFontSize(PAUSED_SIZE);
        m_message->setText(PAUSED_COUNT_TEXT + QString::number(m_timeLeft) + SEC_LEFT);
    } else {
        m_message->setFontSize(WAIT_SIZE);
        m_message->setText(WAITING_TEXT + u'\n' + QString::number(m_timeLeft) + SEC_LEFT);
    }
    // Lowered after the text is written, so timeLeft() is one less than the number on screen.
    if (m_timeLeft > 0)
        --m_timeLeft;
    if (m_ticksLeft > 0)
        --m_ticksLeft;
    if (m_ticksLeft > 0)
        return;
    // The last repeat has run; from here isCounting() is false, even while the grace call is
    // pending.
    m_tick = nullptr;
    if (paused) {
        log(this, "Paused time ended !!");
        GamePlayEvent left(GamePlayEvent::OPPONENT_LEFT);
        if (Root* root = Root::root())
            root->dispatchEvent(left);
        // Does nothing if a listener of the event has already hidden the pop-up. Otherwise
        // m_result is still empty, so hide() takes the fading branch.
        hide();
    } else {
        m_grace = kf::Juggler::main().delayedCall(
            WAIT_GRACE_SECONDS, [this] { onWaitTimeOut(); }, this);
    }
}

void WaitingScreen::onWaitTimeOut() {
    m_grace = nullptr;
    log(this, "no answer to the challenge; the wait ends");
    dispatchEventWith(WAIT_TIMED_OUT);
    // A listener of the timeout may have set its own result already; that one stands.
    if (!m_hidden)
        setChallengeResult(RESULT_REJECTED);
}

void WaitingScreen::setChallengeResult(const QString& challengeResult) {
    if (m_hidden)
        return;
    // Stored before hide(), which picks its ending by it. Any text other than "accepted" or an
    // empty one leads to the busy message.
    m_result = challengeResult;
    hide();
}

void WaitingScreen::hide() {
    if (m_hidden)
        return;
    m_hidden = true;
    stopCount();
    if (m_result.isEmpty() || m_result == RESULT_ACCEPTED) {
        kf::Juggler::main().removeTweens(this);
        kf::Juggler::main()
            .tween(this, HIDE_SECONDS)
            ->animate("alpha", 0)
            ->ease(kf::Ease::BackIn)
            ->onComplete([this] {
                setVisible(false);
                close();
            });
        return;
    }
    m_message->setText(BUSY_TEXT);
    kf::Juggler::main().removeTweens(m_messageHolder);
    // Moves the text up by 40 to make room for the OK button; the pop-up then stays open until
    // that button is tapped.
    kf::Juggler::main().tween(m_messageHolder, 0.1, this)->animate("y", BUSY_Y);
    m_ok->setY(OK_Y);
    m_ok->setAlpha(0);
    m_ok->setVisible(true);
    kf::Juggler::main().tween(m_ok, 0.3, this)->animate("alpha", 1);
}

void WaitingScreen::close() {
    if (m_closed)
        return;
    // Set before sending, so repeated taps on OK or a nested call send "close" only once.
    m_closed = true;
    sendClose(m_use);
}

void WaitingScreen::dispose() {
    // Timers and owned tweens go first, as their callbacks use the children; the raw pointers are
    // then cleared, so accessors such as message() give null.
    stopCount();
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    m_panel = nullptr;
    m_messageHolder = nullptr;
    m_message = nullptr;
    m_ok = nullptr;
}
