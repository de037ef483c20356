/*
 * Lays out a player's profile panel once, then refills its texts from the shared game data
 * whenever it slides in. The constructor gives names to the texts that change, and fill() and
 * fillMatchBar() find them again through field(), so the names in both places must agree. show()
 * and hide() are guarded by m_hidden and slide and fade the panel on the main juggler. The two
 * buttons lead out of it: one opens the achievements, the other logs in or asks before logging
 * out. When they go ahead they send CLOSE to whoever owns the panel.
 */
#include "game/ui/profile/ProfileBox.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/runtime/NetworkInfo.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/info/InfoScreen.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Log.h"

namespace {
// The layout of the panel, in its own space (the background's top-left corner at the origin). The
// background's top stays clear for the badge's picture, which stands over it.
constexpr double Top = 44;
// Labels are right-aligned to end at 262 and values start at 272, which leaves a gap of 10 between
// the columns.
constexpr double LabelEnd = 262;
constexpr double ValueX = 272;
// With Top at 44 the four rows start at y 234, 268, 302 and 336, and the achievements row is
// placed from 370.
constexpr double RowTop = Top + 190;
constexpr double RowStep = 34;
constexpr double BarX = 72;
constexpr double BarY = Top + 428;
constexpr double BarHeight = 26;
constexpr double SocialScale = 0.8;
constexpr double CaptionShift = 25;

// The picture takes no touches, so it does not catch taps meant for the buttons. Its size can be
// read at once, which the constructor uses to place things beside it.
kf::Image* picture(kf::Sprite* parent, const QString& name, double x, double y) {
    auto* image = new kf::Image(PopUpParts::texture(name));
    image->setPosition(x, y);
    image->setTouchable(false);
    parent->addChild(image);
    return image;
}

void logProfileButton(const QString& which) {
    PopUpParts::logEvent(AnalyticsManager::PROFILE_BUTTON, {{QStringLiteral("ProfileButton"), which}});
}
} // namespace

ProfileBox::ProfileBox(QObject* parent) : kf::Sprite(parent) {
    kf::Image* bg = picture(this, QStringLiteral("profile/BG"), 0, 0);
    // The background's width is the panel's width for all later placing, so a different picture
    // shifts the right-hand and centred parts with it.
    const double width = bg->size().width();

    kf::Image* plate = picture(this, QStringLiteral("profile/RankName_bg"), 0, Top + 16);
    // Right of the badge's picture, which stands over the panel's top left.
    plate->setX(width - plate->size().width() - 24);
    // The plate's bounds are read after it was moved to the right, so the rank text lands on its
    // final place.
    kf::TextField* rank =
        addField(QStringLiteral("fieldRank"), plate->bounds(this), QStringLiteral("-"), 20, Qt::AlignHCenter);
    rank->setFontName(Constants::TEXT_FONT_BOLD);
    rank->setBold(true);
    rank->setColor(Qt::white);
    rank->setAutoScale(true);

    kf::Image* star = picture(this, QStringLiteral("profile/star"), 36, Top + 88);
    // The box hangs under the star and is 10 wider on each side, which gives longer numbers room
    // while they stay centred.
    addField(QStringLiteral("fieldStars"),
             QRectF(star->x() - 10, star->y() + star->size().height(), star->size().width() + 20, 30),
             QStringLiteral("0"), 20, Qt::AlignHCenter);
    kf::Image* coin = picture(this, QStringLiteral("profile/Coin"), 128, Top + 98);
    addField(QStringLiteral("fieldCoins"), QRectF(coin->x() + coin->size().width() + 6, coin->y(), 96, 44),
             QStringLiteral("0"), 21);
    kf::Image* chips = picture(this, QStringLiteral("profile/Chips"), 272, Top + 98);
    addField(QStringLiteral("fieldAi"), QRectF(chips->x() + chips->size().width() + 6, chips->y(), 90, 44),
             QStringLiteral("0"), 21);

    const struct {
        const char* label;
        const char* field;
        double size;
    } rows[] = {{"GLOBAL RANK :", "fieldGlobalRank", 20},
                {"RANK AMONG FRIENDS :", "fieldFriendsRank", 18},
                {"TOTAL KILLS :", "fieldKills", 20},
                {"TOTAL DEATHS :", "fieldDeaths", 20}};
    double y = RowTop;
    // Labels get an empty name because they are not rewritten; the values are named so that fill()
    // can find them.
    for (const auto& row : rows) {
        addField({}, QRectF(0, y, LabelEnd, RowStep), QString::fromLatin1(row.label), row.size,
                 Qt::AlignRight);
        addField(QString::fromLatin1(row.field), QRectF(ValueX, y, width - ValueX - 16, RowStep),
                 QStringLiteral("-"), 20);
        y += RowStep;
    }
    addField({}, QRectF(0, y + 8, LabelEnd, RowStep + 10), QStringLiteral("ACHIEVEMENTS"), 20,
             Qt::AlignRight);
    m_achievements = new kf::Button(PopUpParts::texture(QStringLiteral("profile/Achievement")));
    m_achievements->setPosition(ValueX, y + 6);
    PopUpParts::onTap(m_achievements, [this] { onAchievements(); });
    addChild(m_achievements);

    addField(QStringLiteral("fieldTotalMatches"), QRectF(0, BarY - 40, width, 34),
             QStringLiteral("TOTAL MATCHES : 0"), 18, Qt::AlignHCenter);
    addField({}, QRectF(0, BarY - 4, BarX - 6, BarHeight + 8), QStringLiteral("WON"), 18, Qt::AlignRight);
    addField({}, QRectF(BarX + BarLength + 6, BarY - 4, width - BarX - BarLength - 6, BarHeight + 8),
             QStringLiteral("LOST"), 18);
    // The three bars lie on the same spot, added from back to front: empty, lost, won.
    // fillMatchBar() clips the upper two, so the empty bar shows where neither reaches.
    m_emptyBar = picture(this, QStringLiteral("profile/TotalMatchBar"), BarX, BarY);
    m_lostBar = picture(this, QStringLiteral("profile/Lost_RedBar"), BarX, BarY);
    m_wonBar = picture(this, QStringLiteral("profile/Win_GreenBar"), BarX, BarY);
    // These two start with no width and no text; fillMatchBar() stretches each over its part of
    // the bar.
    for (const char* name : {"fieldTotalWons", "fieldTotalLost"}) {
        kf::TextField* number =
            addField(QString::fromLatin1(name), QRectF(BarX, BarY, 0, BarHeight), {}, 18, Qt::AlignHCenter);
        number->setColor(Qt::black);
        number->setWordWrap(false);
    }

    m_social = new kf::Button(PopUpParts::texture(QStringLiteral("Fb_Login")), QStringLiteral("LOGIN"));
    kf::TextField* caption = m_social->textField();
    caption->setFontName(Constants::TEXT_FONT);
    caption->setFontSize(25);
    caption->setColor(PopUpParts::ink());
    caption->setWordWrap(false);
    // The caption box starts 25 in and is 25 narrower, so it still ends at the button's right
    // edge. It is measured before the button is scaled.
    caption->setPosition(CaptionShift, 0);
    caption->setSize(QSizeF(m_social->width() - CaptionShift, m_social->height()));
    m_social->setScale(SocialScale);
    // Worked out after the scaling, to centre the button and keep it 16 above the background's
    // lower edge.
    m_social->setPosition((width - m_social->width()) / 2, bg->size().height() - m_social->height() - 16);
    PopUpParts::onTap(m_social, [this] { onSocial(); });
    addChild(m_social);

    // Invisible and transparent until show() brings it in.
    setVisible(false);
    setAlpha(0);
}

kf::TextField* ProfileBox::addField(const QString& name, const QRectF& box, const QString& text, double size,
                                    Qt::Alignment align) {
    // The shared helper gives wrapped, centred text; the settings below turn that into one aligned
    // line that shrinks when it is too long for its box.
    kf::TextField* field = PopUpParts::text(box.width(), box.height(), text, size);
    field->setName(name);
    field->setHAlign(align);
    field->setWordWrap(false);
    field->setAutoScale(true);
    field->setPosition(box.x(), box.y());
    addChild(field);
    return field;
}

kf::TextField* ProfileBox::field(const QString& name) const {
    // Searches the direct children only and gives the first text of that name, or null. The fill
    // methods use the result unchecked, so a renamed field must be renamed there too.
    for (kf::DisplayObject* child : children())
        if (child->name() == name)
            if (auto* text = qobject_cast<kf::TextField*>(child))
                return text;
    return nullptr;
}

QRectF ProfileBox::shownPart(const kf::Image* bar) {
    // A bar without a clip is shown whole, so its full size stands in for the missing rectangle.
    return bar->clipRect().value_or(QRectF(QPointF(), bar->size()));
}

void ProfileBox::show() {
    // Repeated calls while the panel is shown neither restart the slide nor refresh the texts; new
    // data appears at the next show() after a hide().
    if (!m_hidden)
        return;
    m_hidden = false;
    // Filled before it becomes visible, so old numbers do not flash up.
    fill();
    kf::Juggler& juggler = kf::Juggler::main();
    // Drops a hide() still running, whose completion would make the panel invisible again.
    juggler.removeTweens(this);
    setVisible(true);
    setTouchable(true);
    setAlpha(0);
    // Each entrance starts from the same offset, even when it cuts a hide() short, and ends
    // exactly at PlaceY.
    setY(PlaceY + SlideDistance);
    juggler.tween(this, SlideSeconds)->animate("y", PlaceY)->animate("alpha", 1);
}

void ProfileBox::hide() {
    if (m_hidden)
        return;
    m_hidden = true;
    // Touches stop at once, so the buttons cannot be tapped during the slide out.
    setTouchable(false);
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.removeTweens(this);
    // The target is relative to the present y, so a panel hidden halfway through its entrance
    // moves on from there without a jump.
    juggler.tween(this, SlideSeconds)
        ->animate("y", y() + SlideDistance)
        ->animate("alpha", 0)
        ->onComplete([this] { setVisible(false); });
}

void ProfileBox::fill() {
    const UserProfile* profile = GameData::playerProfile.get();
    // Without a profile everything keeps its last text, including the login button's caption.
    if (!profile)
        return;
    const quint32 stars = profile->getTotalStars();
    field(QStringLiteral("fieldStars"))->setText(QString::number(stars));
    field(QStringLiteral("fieldCoins"))->setText(QString::number(profile->coins()));
    field(QStringLiteral("fieldAi"))->setText(QString::number(profile->aiChips()));
    field(QStringLiteral("fieldGlobalRank"))->setText(QStringLiteral("-"));
    field(QStringLiteral("fieldFriendsRank"))->setText(QStringLiteral("-"));
    field(QStringLiteral("fieldKills"))->setText(QString::number(profile->getTotalKills()));
    field(QStringLiteral("fieldDeaths"))->setText(QString::number(profile->getTotalDeaths()));
    fillMatchBar();
    // The highest rank reached; with none, the field keeps what it showed.
    const QList<PlayerRankData>& ranks = GameData::playerRanks;
    // Walking back from the end finds the highest rank first, provided the list is in rising order
    // of starsRequired. With 0, 10 and 25 required and 18 stars, 25 is passed over and the rank at
    // 10 is taken.
    for (qsizetype i = ranks.size() - 1; i >= 0; --i) {
        if (ranks[i].starsRequired <= stars) {
            field(QStringLiteral("fieldRank"))->setText(ranks[i].rankName.trimmed());
            break;
        }
    }
    // The caption is renewed only here, so a login or logout shows at the next fill.
    m_social->setText(GameData::fbIsLoggedIn ? QStringLiteral("LOGOUT") : QStringLiteral("LOGIN"));
    m_social->setEnabled(true);
}

void ProfileBox::fillMatchBar() {
    // Precondition: a profile exists. fill() has checked that before it calls this method.
    const UserProfile* profile = GameData::playerProfile.get();
    const quint32 played = profile->getTotalMatchesPlayed();
    const quint32 won = profile->getTotalMatchesWon();
    const quint32 lost = profile->getTotalMatchesLost();
    field(QStringLiteral("fieldTotalMatches"))
        ->setText(QStringLiteral("TOTAL MATCHES : ") + QString::number(played));
    kf::TextField* wonField = field(QStringLiteral("fieldTotalWons"));
    kf::TextField* lostField = field(QStringLiteral("fieldTotalLost"));
    // With no match played the coloured parts and their numbers are hidden, and the return below
    // keeps the divisions from meeting a zero.
    const bool any = played > 0;
    for (kf::DisplayObject* part :
         std::initializer_list<kf::DisplayObject*>{m_wonBar, m_lostBar, wonField, lostField})
        part->setVisible(any);
    if (!any)
        return;
    // Of 10 matches, 6 won and 3 lost give 0.6 and 0.3 of BarLength, and the last tenth stays
    // empty. The caps keep the two parts within the bar: won takes at most all of it, lost at most
    // what won leaves.
    const double wonLength = std::min(BarLength, BarLength * double(won) / double(played));
    const double lostLength = std::min(BarLength - wonLength, BarLength * double(lost) / double(played));
    m_wonBar->setClipRect(QRectF(0, 0, wonLength, m_wonBar->size().height()));
    // The red bar is not moved; its clip begins where the green part ends, so the two meet without
    // overlapping.
    m_lostBar->setClipRect(QRectF(wonLength, 0, lostLength, m_lostBar->size().height()));
    wonField->setText(QString::number(won));
    // Each number is as wide as its part and is centred in it. Auto-scaling shrinks the number
    // when that part is narrow.
    wonField->setSize(QSizeF(wonLength, BarHeight));
    wonField->setPosition(BarX, BarY);
    lostField->setText(QString::number(lost));
    lostField->setSize(QSizeF(lostLength, BarHeight));
    lostField->setPosition(BarX + wonLength, BarY);
}

void ProfileBox::onAchievements() {
    // The panel asks to be closed before the achievements are opened.
    dispatchEventWith(CLOSE);
    logProfileButton(QStringLiteral("AchievementButton"));
    PopUpManager::initPopUp(PopUps::ACHIEVEMENTS_POPUP);
    PopUpManager::showPopUp(PopUps::ACHIEVEMENTS_POPUP);
}

void ProfileBox::onSocial() {
    logProfileButton(QStringLiteral("FacebookLogin"));
    SocialInterface* social = Root::root() ? Root::root()->socialInterface() : nullptr;
    // When logged out, the network is checked first and then the support for the social login.
    // Each refusal shows its own bubble and leaves the panel open; only a login that has started
    // closes it.
    if (!GameData::fbIsLoggedIn) {
        if (!kf::NetworkInfo::isAvailable()) {
            log(this, "[ NOT CONNECTED ]");
            PopUpParts::errorBubble(BubbleNotifications::WIFI_ERROR);
            return;
        }
        if (!social || !social->isFBSupported()) {
            PopUpParts::errorBubble(BubbleNotifications::FB_ERROR);
            return;
        }
        social->loginWithFB();
        dispatchEventWith(CLOSE);
        return;
    }
    UIManager* ui = Root::root() ? Root::root()->uiManager() : nullptr;
    GameUI* map = ui ? ui->gameUI() : nullptr;
    InfoScreen* box = map ? qobject_cast<InfoScreen*>(map->infoScreen()) : nullptr;
    // Logging out needs the map's confirmation box. Without one the tap ends here, the user stays
    // logged in and the panel stays open.
    if (!box) {
        log(this, "no confirmation box on the map: the logout is not offered");
        return;
    }
    // The handlers can run long after this method, so they hold a guarded pointer that turns null
    // if the box is destroyed. They capture nothing of this panel, which may be gone by then.
    QPointer<InfoScreen> guard(box);
    box->setInfoField(LOGOUT_MESSAGE, 0, -40, 23);
    box->setYesButton(QStringLiteral("Yes"), -110, 50, [guard](kf::Event&) {
        // The root and its interface are looked up at the moment of the answer instead of being
        // kept from the first tap.
        if (Root* root = Root::root(); root && root->socialInterface())
            root->socialInterface()->logoutFromFB();
        if (guard)
            guard->hide();
    });
    // Declining only hides the box; the login state is left as it was.
    box->setNoButton(QStringLiteral("No"), 110, 50, [guard](kf::Event&) {
        if (guard)
            guard->hide();
    });
    // The box is shown before the panel asks to be closed, so the question stays up by itself.
    box->show();
    dispatchEventWith(CLOSE);
}
