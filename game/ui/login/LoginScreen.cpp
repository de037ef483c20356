/*
 * Runs the login window, where the player signs in through the social interface or enters as a
 * guest, and then starts the game server connection. show() first looks for an existing social
 * login and, if there is one, waits for its result without showing the form. A social success, a
 * guest entry and a failure with no form on screen all lead to hide(), whose last tween calls
 * finish(). m_subscribed, m_formShown and m_hiding record how far the screen has come and keep
 * these steps from running twice.
 */
#include "game/ui/login/LoginScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/ui/TextInput.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/ui/login/GuestLogin.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"
#include "game/utils/Pictures.h"
#include "game/utils/Utils.h"

namespace {
constexpr double LabelRaise = 5;
// Margin by which the backdrop reaches past each edge of the stage.
constexpr double Overhang = 100;

// Null while there is no root object, so callers test the result before using it.
NotificationManager* notifications() {
    return Root::root() ? Root::root()->notificationManager() : nullptr;
}

kf::Image* picture(const QString& name) {
    return Pictures::centred(Pictures::texture(Root::assets(), name));
}

// Makes a wrapped text whose height grows from 10 to fit its words. The width stays fixed, so
// centredText() can read the final height and centre the field.
kf::TextField* text(const QString& words, double size, double width, bool bold = false,
                    quint32 colour = Constants::TEXT_COLOR) {
    auto* field = new kf::TextField(width, 10, words);
    field->setFontName(bold ? Constants::TEXT_FONT_BOLD : Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setColor(QColor::fromRgb(colour));
    field->setWordWrap(true);
    field->setAutoSize(kf::TextField::AutoSize::Vertical);
    field->setTouchable(false);
    return field;
}

// A text centred on (x, y).
kf::TextField* centredText(const QString& words, double size, double width, double x, double y, bool bold = false,
                           quint32 colour = Constants::TEXT_COLOR) {
    kf::TextField* field = text(words, size, width, bold, colour);
    field->setPosition(x - width / 2, y - field->size().height() / 2);
    return field;
}

// labelLeft keeps the label clear of the plate's left part. With 70 on a button 300 wide, the
// label's box runs from 70 to 300 and the words are placed within those 230. With 0 the label
// keeps its usual box.
kf::Button* button(const QString& picture, const QString& label, double size, double labelLeft = 0) {
    auto* b = new kf::Button(Pictures::texture(Root::assets(), picture), label);
    kf::TextField* field = b->textField();
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    // the plate stands above its shadow: the label sits on the plate
    field->setY(field->y() - LabelRaise);
    if (labelLeft > 0) {
        field->setX(labelLeft);
        field->setSize(QSizeF(b->width() - labelLeft, field->size().height()));
    }
    // The pivot in the middle makes setPosition() place the button by its centre, which the layout
    // in build() counts on.
    b->setPivot(b->width() / 2, b->height() / 2);
    return b;
}

// Without a notification manager the message is dropped and the caller carries on.
void bubble(const QString& kind, const QStringList& codes) {
    if (NotificationManager* n = notifications())
        n->connectionBubble(kind, codes);
}
} // namespace

// An interface passed in takes precedence over the root object's. The result can be null, and the
// methods that use it test for that.
LoginScreen::LoginScreen(SocialInterface* social, QObject* parent)
    : PopUp(parent), m_socialInterface(social ? social : (Root::root() ? Root::root()->socialInterface() : nullptr)) {
    build();
    // The buttons stay off until show() knows that the form is needed; they have to be built
    // before this call can reach them.
    setButtonsEnabled(false);
}

// Registers the guest warning as well as the login screen, so one call makes both available by
// name.
void LoginScreen::registerPopUps() {
    PopUpManager::registerPopUp(PopUps::LOGIN_SCREEN, [](const QVariantMap&) -> PopUp* { return new LoginScreen; });
    PopUpManager::registerPopUp(PopUps::GUEST_LOGIN_SCREEN, [](const QVariantMap&) -> PopUp* { return new GuestLogin; });
}

void LoginScreen::build() {
    // The backdrop keeps taps from what lies below and does nothing with them.
    m_backdrop = new kf::Quad(kf::Stage::Width + 2 * Overhang, kf::Stage::Height + 2 * Overhang, Qt::black);
    m_backdrop->setPosition(-Overhang, -Overhang);
    // The backdrop and the form start transparent and are faded in by show(). If an existing login
    // is found, they stay unseen.
    m_backdrop->setAlpha(0);
    addChild(m_backdrop);

    // Everything except the backdrop goes into this sprite, so a single tween moves and fades the
    // whole form while the backdrop stays in place.
    m_form = new kf::Sprite;
    m_form->setAlpha(0);
    addChild(m_form);

    const double cx = xPos;
    kf::Image* panel = picture(QStringLiteral("login_popup/Bg"));
    panel->setPosition(cx, yPos);
    m_form->addChild(panel);
    // The panel's upper edge. The rows below are placed at fixed distances from it, so they move
    // along if the panel's picture changes height.
    const double top = yPos - panel->height() / 2;

    kf::Image* ribbon = picture(QStringLiteral("login_popup/HeadingRibbon"));
    ribbon->setPosition(cx, top + 8);
    m_form->addChild(ribbon);
    // the ribbon's label sits in its upper part
    const double ribbonLabelY = ribbon->y() - ribbon->height() / 2 + ribbon->height() * 0.4;
    // The label's middle lies at 40 % of the ribbon's height: 40 below the upper edge for a ribbon
    // 100 high.
    m_form->addChild(centredText(QStringLiteral("LOGIN"), 26, 300, cx, ribbonLabelY, true));

    m_social = button(QStringLiteral("Fb_Login"), QStringLiteral("LOGIN"), 25, 70);
    m_social->setPosition(cx, top + 112);
    m_social->addEventListener(kf::Button::TRIGGERED, this, &LoginScreen::onSocialTap);
    m_form->addChild(m_social);

    m_form->addChild(centredText(
        QStringLiteral("ALLOWS YOU TO SAVE PROFILE, SHARE HIGH SCORE & GET RANK ON THE LEADERBOARD !!"), 18, 700, cx,
        top + 188));

    kf::Image* line = picture(QStringLiteral("login_popup/CenterLine"));
    line->setPosition(cx, top + 240);
    m_form->addChild(line);
    m_form->addChild(centredText(QStringLiteral("OR"), 18, 60, cx, line->y(), true));

    kf::Image* fieldBg = picture(QStringLiteral("login_popup/EnterPlayerName"));
    fieldBg->setScaleY(1.2);
    fieldBg->setPosition(cx, top + 300);
    m_form->addChild(fieldBg);
    m_name = new kf::TextInput(NAME_FIELD_WIDTH, NAME_FIELD_HEIGHT);
    m_name->setFontName(Constants::TEXT_FONT);
    m_name->setFontSize(20);
    m_name->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    m_name->setHAlign(Qt::AlignHCenter);
    // The input is placed by its upper left corner, unlike the pictures around it, so half its
    // size is taken off to centre it on the field's background.
    m_name->setPosition(cx - NAME_FIELD_WIDTH / 2, fieldBg->y() - NAME_FIELD_HEIGHT / 2);
    // Without a profile the field starts with the default display name, the same fallback that
    // checkName() uses.
    m_name->setText(GameData::playerProfile ? GameData::playerProfile->displayName() : UserProfile::DEFAULT_DISPLAY_NAME);
    m_name->addEventListener(kf::TextInput::FOCUS_OUT, this, &LoginScreen::onNameFocusOut);
    m_form->addChild(m_name);

    m_enter = button(QStringLiteral("login_popup/Start_btn"), QStringLiteral("ENTER"), 20);
    m_enter->setPosition(cx, top + 378);
    m_enter->addEventListener(kf::Button::TRIGGERED, this, &LoginScreen::onEnterTap);
    m_form->addChild(m_enter);

    m_form->addChild(centredText(QStringLiteral("NO PROFILE WOULD BE SAVED !!"), 18, 500, cx, top + 440, false,
                                 Constants::TEXT_COLOR_RED));
}

void LoginScreen::setButtonsEnabled(bool enabled) {
    // The buttons are null after dispose(), and the tests make a late call harmless.
    if (m_social)
        m_social->setEnabled(enabled);
    if (m_enter)
        m_enter->setEnabled(enabled);
}

void LoginScreen::subscribe(bool on) {
    SocialInterface* social = m_socialInterface;
    // m_subscribed makes the calls idempotent: hide() and dispose() can both unsubscribe, and the
    // listeners are removed once. Without a social interface the flag stays false.
    if (!social || on == m_subscribed)
        return;
    m_subscribed = on;
    if (on) {
        social->addEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &LoginScreen::onLoggedIn);
        social->addEventListener(CustomSFXEvent::FB_LOGGED_FAILED, this, &LoginScreen::onLoginFailed);
    } else {
        social->removeEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &LoginScreen::onLoggedIn);
        social->removeEventListener(CustomSFXEvent::FB_LOGGED_FAILED, this, &LoginScreen::onLoginFailed);
    }
}

void LoginScreen::show() {
    // Shown or waiting for the social interface already: nothing more (a second progress bubble
    // would never be hidden).
    if (m_hiding || m_subscribed)
        return;
    // The listeners are added before the login status is asked for, so a result raised during the
    // checks below is not missed.
    subscribe(true);
    NotificationManager* n = notifications();
    if (n)
        n->showProgressBubble(BubbleNotifications::FB_PROGRESS);
    SocialInterface* social = m_socialInterface;
    // A social login exists already: the form stays hidden and the function ends here. The outcome
    // then comes through onLoggedIn() or onLoginFailed(), and the progress bubble stays up until
    // one of them takes it down.
    if (social && social->checkFBLoginStatus()) {
        social->checkPermissions();
        // A login kept from the last run may have been taken over before the screen came: its
        // "fbLoggedIn" has been raised already.
        if (GameData::fbIsLoggedIn) {
            // The handler is called directly with a local event, so this path ends in the same way
            // as a login that is reported later.
            CustomSFXEvent loggedIn(CustomSFXEvent::FB_LOGGED_IN);
            onLoggedIn(loggedIn);
        }
        return;
    }
    setButtonsEnabled(true);
    PopUp::show();
    // onLoginFailed() reads this to choose between letting the player try again and ending the
    // screen.
    m_formShown = true;
    kf::Juggler& juggler = kf::Juggler::main();
    // Old tweens are removed before the start values are set, or they could overwrite them.
    juggler.removeTweens(m_backdrop);
    juggler.removeTweens(m_form);
    m_backdrop->setAlpha(0);
    juggler.tween(m_backdrop, BACKDROP_SECONDS, this)->delay(BACKDROP_DELAY)->animate("alpha", Constants::BLACK_BG_ALPHA);
    m_form->setAlpha(0);
    // The form begins SLIDE above its place and comes down to y = 0 as it fades in.
    m_form->setY(-SLIDE);
    juggler.tween(m_form, FORM_SECONDS, this)->delay(FORM_DELAY)->animate("y", 0)->animate("alpha", 1);
    // No social login is pending on this path, so the bubble raised at the top is taken down once
    // the form is on its way.
    if (n)
        n->hideProgressBubble();
    GATracker::trackPageView(GATracker::VIEW_LOGIN_SCREEN);
}

void LoginScreen::hide() {
    if (m_hiding)
        return;
    // Set before the focus is taken from the name field below: if that raises a focus-out event,
    // onNameFocusOut() sees the flag and skips the name check.
    m_hiding = true;
    setButtonsEnabled(false);
    // From here on a login result is no longer listened for, so one that arrives during the fade
    // cannot change the login flags through this screen.
    subscribe(false);
    // Set as soon as the screen starts to close, ahead of the connection that finish() starts.
    GameData::isGameStarted = true;
    if (m_name)
        m_name->setFocus(false);
    kf::Juggler& juggler = kf::Juggler::main();
    // Stops whatever show() still has running, so that the fade-out starts from the present
    // position and alpha.
    juggler.removeTweens(this);
    juggler.removeTweens(m_backdrop);
    juggler.removeTweens(m_form);
    juggler.tween(m_form, FORM_SECONDS, this)->animate("y", m_form->y() + SLIDE)->animate("alpha", 0);
    // The backdrop's tween carries the step to finish(). It runs even if the form was never shown,
    // so closing unseen still leads to the connection and the close.
    juggler.tween(m_backdrop, BACKDROP_SECONDS, this)
        ->delay(BACKDROP_OUT_DELAY)
        ->animate("alpha", 0)
        ->onComplete([this] { finish(); });
}

void LoginScreen::finish() {
    // A connection that the player started meanwhile, or one that is up, is not started again.
    kf::ServerClient* client = Root::sfx();
    if (ConnectionManager::isConnectionInProgress() || (client && client->isConnected()))
        log(this, "a connection is up or in progress: none started");
    else
        ConnectionManager::connectToSfxServer();
    // The calls after this one are static and use no member of the screen, so they do not depend
    // on what the close handler does with it.
    sendClose(PopUps::LOGIN_SCREEN);
    PracticeManager::checkForPracticeCheckpoint();
    // currentObjective() is read after the checkpoint call has run, so the objective that is
    // current at that moment is the one marked completed.
    PracticeManager::setCompletedObjective(PracticeManager::currentObjective());
}

void LoginScreen::dispose() {
    // Does nothing if hide() has unsubscribed already. It matters when the screen is disposed
    // without having been hidden, as the social interface would otherwise keep calling it.
    subscribe(false);
    // Tweens owned by the screen go before their targets do. If the fade-out is still running,
    // finish() goes with it and no connection is started from here.
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    m_backdrop = nullptr;
    m_form = nullptr;
    m_social = nullptr;
    m_enter = nullptr;
    m_name = nullptr;
}

bool LoginScreen::checkName() {
    // The field is gone after dispose(), and that counts as an invalid name.
    if (!m_name)
        return false;
    UserProfile* profile = GameData::playerProfile.get();
    // The typed text is judged before the setText() below replaces it; in the other order the
    // check would apply to the replacement.
    const bool valid = Utils::isDisplayNameValid(m_name->text());
    m_name->setText(profile ? profile->displayName() : UserProfile::DEFAULT_DISPLAY_NAME);
    if (!valid)
        bubble(BubbleNotifications::DISPLAY_NAME_ERROR, {BubbleNotifications::DISPLAY_NAME_ERROR});
    return valid;
}

void LoginScreen::onSocialTap(kf::Event&) {
    GATracker::trackButtonTaps(GATracker::CAT_LOGIN_SCREEN, GATracker::EVENT_BTN_TAP, QStringLiteral("FB_BTN"));
    // The network is tested before the platform's login support, so a player who lacks both is
    // told about the network first. Either failure leaves the form open and its buttons active.
    if (!ConnectionManager::isWifiConnected()) {
        bubble(BubbleNotifications::CONNECTION_ERROR, {BubbleNotifications::WIFI_ERROR});
        return;
    }
    SocialInterface* social = m_socialInterface;
    if (!social || !social->isFBSupported()) {
        bubble(BubbleNotifications::CONNECTION_ERROR, {BubbleNotifications::FB_ERROR});
        return;
    }
    // The result is not known here; it arrives as one of the two events handled by onLoggedIn()
    // and onLoginFailed().
    social->loginWithFB();
}

void LoginScreen::onEnterTap(kf::Event&) {
    // A tap that comes in after closing has begun must not alter the login flags or log a second
    // entry.
    if (m_hiding)
        return;
    GATracker::trackButtonTaps(GATracker::CAT_LOGIN_SCREEN, GATracker::EVENT_BTN_TAP, QStringLiteral("EMTER_BTN"));
    // A refused name keeps the form open. checkName() has already told the player why.
    if (!checkName())
        return;
    // The two flags are set as a pair here, with the opposite values in onLoggedIn(), so a player
    // is either a social user or a guest. They are set before hide() starts the way to the server
    // connection.
    GameData::fbIsLoggedIn = false;
    GameData::isGuestLoggedIn = true;
    if (AnalyticsManager* analytics = Root::root() ? Root::root()->analyticsManager() : nullptr)
        analytics->logEvent(AnalyticsManager::USER_LOGGED_IN, {{QStringLiteral("userAs"), QStringLiteral("guest")}});
    hide();
}

void LoginScreen::onNameFocusOut(kf::Event&) {
    // During closing the field loses its focus without the player having finished a name, so no
    // check is made and no error bubble appears.
    if (!m_hiding)
        checkName();
}

void LoginScreen::onLoggedIn(kf::Event&) {
    // Takes down the bubble that show() raised for a login found at the start.
    if (NotificationManager* n = notifications())
        n->hideProgressBubble();
    // Both flags are written, so a social login also ends an earlier guest state.
    GameData::fbIsLoggedIn = true;
    GameData::isGuestLoggedIn = false;
    // Unsubscribes the screen and starts the fade; the bubble after it belongs to the notification
    // manager and does not depend on this window.
    hide();
    bubble(BubbleNotifications::FB_SUCCESS, {GameData::fbUserName});
}

void LoginScreen::onLoginFailed(kf::Event&) {
    // Lets the player try again or enter as a guest while the form is up. If the form was never
    // shown, the hide() at the end switches the buttons off again.
    setButtonsEnabled(true);
    if (NotificationManager* n = notifications())
        n->hideProgressBubble();
    bubble(BubbleNotifications::CONNECTION_ERROR,
           {BubbleNotifications::FB_ERROR, QStringLiteral("Some error occured during fb login !!")});
    // A login that existed when the screen came has failed: the form never showed, so the screen
    // ends rather than stay on the stage unseen.
    if (!m_formShown)
        hide();
}
