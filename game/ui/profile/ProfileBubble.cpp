/*
 * Builds and animates the badge as a stack of children: the touch catcher at the bottom, then the
 * clipped name strip, the picture base and the panel, with a player picture added above the base.
 * Taps and the panel's close event change only m_state, and apply() turns that state into tweens,
 * touch settings and the panel's showing or hiding. show() and hide() move the whole badge in and
 * out apart from that state. hide() is final: it ends by disposing of the badge, and m_hiding is
 * never cleared.
 */
#include "game/ui/profile/ProfileBubble.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/TextInput.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/ui/profile/ProfileBox.h"
#include "game/utils/Pictures.h"
#include "game/utils/Utils.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// How far the touch catcher reaches past the stage on each of its four sides.
constexpr double Overhang = 100;
constexpr double DropSeconds = 0.4;
constexpr double RaiseSeconds = 0.3;
constexpr double StripOpenSeconds = 0.2;
constexpr double StripCloseSeconds = 0.3;
constexpr double CatcherSeconds = 0.2;
constexpr double CatcherDelay = 0.2;
const QPointF PanelPlace{-14, ProfileBox::PlaceY};

// Null while there is no Root, so callers check the result before adding or removing listeners.
SocialInterface* social() {
    return Root::root() ? Root::root()->socialInterface() : nullptr;
}
} // namespace

// Sets a factory rather than an instance, so each call of the maker gives a fresh badge without a
// parent.
void ProfileBubble::install() {
    ProfileBadge::maker = [] { return new ProfileBubble; };
}

ProfileBubble::ProfileBubble(QObject* parent) : ProfileBadge(parent) {
    setName(QStringLiteral("profileBubble"));
    setPosition(BadgeX, HiddenY);

    // Under the badge's own parts, over the stage: a tap anywhere else closes the open badge.
    m_catcher =
        new kf::Quad(kf::Stage::Width + 2 * Overhang, kf::Stage::Height + 2 * Overhang, QColor(0, 0, 0, 0));
    // The catcher is a child of the badge, so its place has to undo the badge's own. With the
    // badge at rest at (20, 10), the offset (-120, -110) puts its corner at (-100, -100) in the
    // parent's space. While the badge is still sliding, the catcher is shifted along with it.
    m_catcher->setPosition(-BadgeX - Overhang, -ShownY - Overhang);
    m_catcher->setAlpha(0);
    m_catcher->setVisible(false);
    m_catcher->setTouchable(false);
    m_catcher->addEventListener(kf::TouchEvent::TOUCH, this, &ProfileBubble::onCatcherTouch);
    addChild(m_catcher);

    m_window = new kf::Sprite;
    // The clip shows only x 40 to 400 of the badge's space, which is what makes the strip seem to
    // come out from behind the picture. Closed at x -500, the strip is out of sight as long as it
    // is narrower than 540.
    m_window->setClipRect(QRectF(WindowX, 0, WindowWidth, WindowHeight));
    addChild(m_window);
    m_strip = new kf::Sprite;
    m_strip->setPosition(StripClosedX, StripY);
    m_window->addChild(m_strip);
    auto* stripBg = new kf::Image(PopUpParts::texture(QStringLiteral("profile/ProfileName_bg")));
    stripBg->setTouchable(false);
    m_strip->addChild(stripBg);
    m_name = new kf::TextInput(240, 50);
    m_name->setFontName(Constants::TEXT_FONT);
    m_name->setFontSize(20);
    m_name->setColor(PopUpParts::ink());
    m_name->setHAlign(Qt::AlignLeft);
    m_name->setMaxChars(Constants::MAX_NAME_LENGTH);
    m_name->setText(UserProfile::DEFAULT_DISPLAY_NAME);
    m_name->setPosition(40, 10);
    m_strip->addChild(m_name);
    kf::Image* edit = Pictures::centred(PopUpParts::texture(QStringLiteral("profile/Edit_btn")));
    edit->setPosition(stripBg->size().width() - 30, 26);
    m_strip->addChild(edit);

    m_base = new kf::Button(PopUpParts::texture(QStringLiteral("profile/ProfilePic_bg")));
    PopUpParts::onTap(m_base, [this] { togglePicture(); });
    addChild(m_base);

    m_panel = new ProfileBox;
    m_panel->setPosition(PanelPlace.x(), PanelPlace.y());
    m_panel->addEventListener(
        ProfileBox::CLOSE, [this](kf::Event&) { close(); }, this);
    addChild(m_panel);

    if (GameData::fbIsLoggedIn && !GameData::fbProfilePic.isNull())
        addSocialPicture();
    else
        addGuestPicture();

    // The picture can load, or the player can log out, while the badge exists. Both handlers clear
    // the old picture first, because the add methods overwrite the pointers without removing what
    // they pointed to.
    if (SocialInterface* s = social()) {
        s->addEventListener(
            CustomSFXEvent::FB_PIC_LOADED,
            [this](kf::Event&) {
                removePictures();
                addSocialPicture();
            },
            this);
        s->addEventListener(
            CustomSFXEvent::FB_LOG_OUT,
            [this](kf::Event&) {
                removePictures();
                addGuestPicture();
            },
            this);
    }
}

// Covers a badge destroyed without its hide() having run to the end; the listeners capture this
// and must not outlive it.
ProfileBubble::~ProfileBubble() {
    if (SocialInterface* s = social())
        s->removeListenersOwnedBy(this);
}

// The width sets the diameter and the height is centred on it: a 100 by 140 picture is drawn at y
// -20 and loses 20 rows at top and bottom, while a 100 by 60 one gets 20 clear rows at each. The
// picture must not be null.
QImage ProfileBubble::circular(const QImage& picture) {
    const int side = picture.width();
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the corners outside the circle must be cleared.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    painter.drawImage(QPointF(0, (side - picture.height()) / 2.0), picture);
    return out;
}

// Leaves both pointers null, so guestPicture() and socialPicture() return null until a picture is
// added again.
void ProfileBubble::removePictures() {
    for (kf::DisplayObject* picture : std::initializer_list<kf::DisplayObject*>{m_guest, m_social})
        if (picture)
            picture->removeFromParent(true);
    m_guest = nullptr;
    m_social = nullptr;
}

// The guest picture covers part of the base and is a button itself, so it needs its own tap
// handler. It goes directly above the base and therefore stays under the panel.
void ProfileBubble::addGuestPicture() {
    m_guest = new kf::Button(PopUpParts::texture(QStringLiteral("floating notification/DefaultProfilePic")));
    m_guest->setPosition((m_base->width() - m_guest->width()) / 2,
                         (m_base->height() - m_guest->height()) / 2);
    PopUpParts::onTap(m_guest, [this] { togglePicture(); });
    addChildAt(m_guest, getChildIndex(m_base) + 1);
}

void ProfileBubble::addSocialPicture() {
    if (GameData::fbProfilePic.isNull())
        return addGuestPicture();
    m_social = new kf::Image(QPixmap::fromImage(circular(GameData::fbProfilePic)));
    m_social->setPosition((m_base->width() - m_social->width()) / 2,
                          (m_base->height() - m_social->height()) / 2);
    // It takes no taps: they reach the picture base below.
    m_social->setTouchable(false);
    addChild(m_social);
}

// May be called again: m_validating keeps the focus listener from being added twice, and the slide
// starts over from HiddenY.
void ProfileBubble::show() {
    if (GameData::playerProfile)
        m_name->setText(GameData::playerProfile->displayName());
    if (!m_validating) {
        m_validating = true;
        m_name->addEventListener(
            kf::TextInput::FOCUS_OUT, [this](kf::Event&) { validateName(); }, this);
    }
    kf::Juggler::main().removeTweens(this);
    setY(HiddenY);
    kf::Juggler::main().tween(this, DropSeconds)->animate("y", ShownY);
}

void ProfileBubble::hide() {
    if (m_hiding)
        return;
    m_hiding = true;
    // The listener goes before the focus does; otherwise taking the focus away would run a name
    // check on a badge that is leaving.
    if (m_validating) {
        m_validating = false;
        m_name->removeListenersOwnedBy(this);
    }
    m_name->setFocus(false);
    setTouchable(false);
    // Stops a drop still in progress, so that two tweens don't both drive y.
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, RaiseSeconds)->animate("y", HiddenY)->onComplete([this] {
        // Nothing of the social network reaches the badge once it goes.
        if (SocialInterface* s = social())
            s->removeListenersOwnedBy(this);
        removeFromParent();
        dispose();
    });
}

// Either outcome ends with the field showing the profile's name. Without a profile the typed text
// is left as it is.
void ProfileBubble::validateName() {
    if (!m_validating || !GameData::playerProfile)
        return;
    if (!Utils::isDisplayNameValid(m_name->text())) {
        m_name->setText(GameData::playerProfile->displayName());
        // Without a notification manager the name is still put back, only without a bubble.
        if (Root* root = Root::root(); root && root->notificationManager())
            root->notificationManager()->connectionBubble(BubbleNotifications::DISPLAY_NAME_ERROR,
                                                          {BubbleNotifications::DISPLAY_NAME_ERROR});
        return;
    }
    m_name->setText(GameData::playerProfile->displayName());
    Utils::setUserDisplayNameOnServer();
}

// Steps 0 to 1 and 1 back to 0.
void ProfileBubble::togglePicture() {
    m_state = (m_state + 1) % 2;
    apply();
}

void ProfileBubble::close() {
    m_state = 0;
    apply();
}

void ProfileBubble::onCatcherTouch(kf::TouchEvent& event) {
    if (PopUpParts::endsOn(event, m_catcher))
        close();
}

// Can be called in either state, even twice in a row. Old tweens go first: a closing fade takes
// 0.4 seconds with its delay, and if the badge were reopened within that time its completion would
// hide the catcher of an open badge.
void ProfileBubble::apply() {
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.removeTweens(m_strip);
    juggler.removeTweens(m_catcher);
    if (m_state == 1) {
        if (GameData::playerProfile)
            m_name->setText(GameData::playerProfile->displayName());
        juggler.tween(m_strip, StripOpenSeconds, this)->animate("x", StripOpenX)->ease(kf::Ease::StrongOut);
        m_catcher->setVisible(true);
        juggler.tween(m_catcher, CatcherSeconds, this)->delay(CatcherDelay)->animate("alpha", 1);
        m_panel->show();
        // Touches count at once, without waiting for the delayed fade.
        m_catcher->setTouchable(true);
        PopUpParts::logEvent(AnalyticsManager::PROFILE_BUTTON,
                             {{QStringLiteral("ProfileButton"), QStringLiteral("ProfileBoxOpen")}});
        return;
    }
    // If the name was being edited, losing the focus here runs validateName(), so closing the
    // badge also settles the name.
    m_name->setFocus(false);
    juggler.tween(m_strip, StripCloseSeconds, this)->animate("x", StripClosedX)->ease(kf::Ease::StrongIn);
    // The catcher stays visible until the fade ends, but it stops taking touches right away below.
    juggler.tween(m_catcher, CatcherSeconds, this)
        ->delay(CatcherDelay)
        ->animate("alpha", 0)
        ->onComplete([this] { m_catcher->setVisible(false); });
    m_panel->hide();
    m_catcher->setTouchable(false);
}
