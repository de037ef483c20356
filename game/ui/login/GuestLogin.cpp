/*
 * Builds a warning with two named buttons and fades it out when told to. The window itself does
 * not act on a tap; the work behind PROCEED is in the static enterAsGuest(), which needs no
 * instance and can be called by whoever handles the button. Once hide() has started, m_hiding
 * stays set, so the same object is not shown again and closes just once. enterAsGuest() checks all
 * it needs first and changes the login flags after that.
 */
#include "game/ui/login/GuestLogin.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/utils/Log.h"
#include "game/utils/Pictures.h"

namespace {
constexpr double LabelRaise = 5;
// How far the backdrop reaches past each edge of the stage.
constexpr double Overhang = 100;
constexpr double TextWidth = 540;

kf::Button* labelled(const QString& name, const QString& label) {
    auto* b = new kf::Button(Pictures::texture(Root::assets(), QStringLiteral("PlayWithMe_btn")), label);
    // The name is how a listener tells the two buttons apart, as both send the same event.
    b->setName(name);
    kf::TextField* field = b->textField();
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(23);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    // the plate stands above its shadow: the label sits on the plate
    field->setY(field->y() - LabelRaise);
    // With the pivot in the middle, the positions given in the constructor are the buttons'
    // centres.
    b->setPivot(b->width() / 2, b->height() / 2);
    return b;
}
} // namespace

GuestLogin::GuestLogin(QObject* parent) : PopUp(parent) {
    // The backdrop starts at -100 and is 200 larger than the stage, so it overlaps by 100 on all
    // four sides.
    auto* backdrop = new kf::Quad(kf::Stage::Width + 2 * Overhang, kf::Stage::Height + 2 * Overhang, Qt::black);
    backdrop->setAlpha(Constants::BLACK_BG_ALPHA);
    backdrop->setPosition(-Overhang, -Overhang);
    addChild(backdrop);

    kf::Image* panel = Pictures::centred(Pictures::texture(Root::assets(), QStringLiteral("Popup_Bg")));
    panel->setPosition(xPos, yPos);
    addChild(panel);

    // The height of 10 is just a start: vertical auto-size fits the field to the wrapped text.
    auto* message = new kf::TextField(
        TextWidth, 10,
        QStringLiteral("If you enter as a 'Guest' your progress won't be saved. Login with facebook to save your game "
                       "progress !!"));
    message->setFontName(Constants::TEXT_FONT);
    message->setFontSize(22);
    message->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    message->setWordWrap(true);
    message->setAutoSize(kf::TextField::AutoSize::Vertical);
    message->setTouchable(false);
    // The height is read after the font, wrapping and auto-size are set. The text's middle then
    // lies 40 above the window's centre, however many lines it takes.
    message->setPosition(xPos - TextWidth / 2, yPos - 40 - message->size().height() / 2);
    addChild(message);

    m_proceed = labelled(OK_GUEST_LOGIN, QStringLiteral("PROCEED"));
    // The buttons' centres lie 125 to either side of the middle, 250 apart.
    m_proceed->setPosition(xPos - 125, yPos + 95);
    addChild(m_proceed);
    m_cancel = labelled(CANCEL_GUEST_LOGIN, QStringLiteral("CANCEL"));
    m_cancel->setPosition(xPos + 125, yPos + 95);
    addChild(m_cancel);
}

void GuestLogin::show() {
    if (!m_hiding)
        PopUp::show();
}

void GuestLogin::hide() {
    if (m_hiding)
        return;
    m_hiding = true;
    // The buttons are switched off for the length of the fade, so a second tap cannot trigger
    // them.
    m_proceed->setEnabled(false);
    m_cancel->setEnabled(false);
    // Ends a fade-in that is still running, which would otherwise work against the fade-out on the
    // same alpha.
    kf::Juggler::main().removeTweens(this);
    // The close is sent when the fade ends, not when hide() is called.
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        sendClose(PopUps::GUEST_LOGIN_SCREEN);
    });
}

void GuestLogin::dispose() {
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    m_proceed = nullptr;
    m_cancel = nullptr;
}

bool GuestLogin::enterAsGuest() {
    kf::ServerClient* client = Root::sfx();
    // The conditions are tested from left to right, and the hook is called when there is a
    // connected client and the hook is set. In the other cases the result is empty.
    const std::optional<QVariantMap> own =
        client && client->isConnected() && ServiceHooks::ownUserObject ? ServiceHooks::ownUserObject() : std::nullopt;
    if (!own || !ServiceHooks::sendUserObject) {
        log("GuestLogin", "not connected, or no user variable yet: the guest entry changes nothing");
        return false;
    }
    // The flags change after the checks above, so a failed attempt leaves the earlier login state
    // as it was.
    GameData::fbIsLoggedIn = false;
    GameData::isGuestLoggedIn = true;
    // Works on a copy of the player's object: the login profile is replaced and the other entries
    // are sent back unchanged.
    QVariantMap uo = *own;
    uo.insert(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_GUEST);
    ServiceHooks::sendUserObject(uo);
    // True means that the object was passed to the send hook; it does not tell whether the server
    // took it.
    return true;
}
