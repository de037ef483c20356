/*
 * Builds the level selection window, fills its paged grid with level icons and reports the chosen
 * level when it closes. The choice travels through GameData::currentMapNumber: show() resets it to
 * 0, a LevelIcon sets it on a press, and hide() reads it to decide whether to tell the root
 * object. The close button, the backdrop and a choice all end in hide(), where m_hiding lets the
 * first call through. The page indicator and the list drive each other through their change and
 * scroll events. dispose() drops the tweens and the pointers before the base class cleans up.
 */
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/utils/Pictures.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/PageIndicator.h"
#include "engine/ui/PagedList.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/levelselection/LevelIcon.h"

namespace {
kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

// Distance of the panel's slide, used both for coming in from above and for leaving downwards.
constexpr double kSlide = 100;
constexpr double kIndicatorBelowList = 50;

// The number of infiltration levels of the match data, 0 without an infiltration record.
quint32 totalLevels() {
    // Infiltration is the match type with id 4, and the first such record decides. A result of 0
    // gives an empty grid.
    for (const MatchType& type : std::as_const(GameData::singlePlayerMatches))
        if (type.id == 4)
            return type.totalLevels;
    return 0;
}
} // namespace

LevelSelectionPopUp::LevelSelectionPopUp() {
    addBlackBG(200);
    // The backdrop and the panel start fully transparent, and the tweens in show() bring them in.
    _blackBG->setAlpha(0);
    _blackBG->addEventListener(
        kf::TouchEvent::TOUCH,
        [this](kf::Event& e) {
            if (static_cast<kf::TouchEvent&>(e).getTouch(_blackBG, kf::TouchPhase::Ended))
                hide();
        },
        this);

    // With the holder moved to (xPos, yPos), the panel's own origin is the middle of the window,
    // which is why pictures are placed at minus half their size.
    _holder->setPosition(xPos, yPos);
    m_panel = new kf::Sprite;
    m_panel->setAlpha(0);
    _holder->addChild(m_panel);

    auto* bg = new kf::Image(texture(QStringLiteral("Leaderboard/Bg")));
    bg->setPosition(-bg->size().width() / 2, -bg->size().height() / 2);
    m_panel->addChild(bg);
    // The background's upper edge in panel coordinates, a negative number. The ribbon and the
    // close button are placed from it.
    const double top = bg->y();

    auto* ribbon = new kf::Image(texture(QStringLiteral("Leaderboard/HeadingRibbon")));
    ribbon->setPosition(-ribbon->size().width() / 2, top - ribbon->size().height() / 3);
    m_panel->addChild(ribbon);
    auto* title = new kf::TextField(ribbon->size().width(), ribbon->size().height() * 0.8,
                                    QStringLiteral("LEVEL SELECTION"));
    title->setFontName(Constants::TEXT_FONT);
    title->setFontSize(24);
    title->setBold(true);
    title->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    title->setTouchable(false);
    title->setPosition(ribbon->x(), ribbon->y());
    m_panel->addChild(title);

    m_close = new kf::Button(texture(QStringLiteral("Settings/Close_btn")));
    // -bg->x() is the background's right edge. With a background 800 wide and a button 60 wide, x
    // = 400 - 45 = 355, so the button reaches 15 past the edge. A quarter of its height stands
    // above the top.
    m_close->setPosition(-bg->x() - m_close->width() * 0.75, top - m_close->height() * 0.25);
    m_close->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { hide(); }, this);
    m_panel->addChild(m_close);

    buildList();
}

void LevelSelectionPopUp::buildList() {
    m_list = new kf::PagedList(ListWidth, ListHeight);
    m_list->setGap(TileGap, TileGap);
    m_list->setPadding(0);
    // Makes the icon for one list item; the item is the level number, counted from 1.
    m_list->setRendererFactory([this](const QVariant& item, int) -> kf::DisplayObject* {
        const quint32 level = item.toUInt();
        // The conditional yields a temporary list, which this const reference keeps alive to the
        // end of the function. Without a profile it is empty and every level is locked.
        const QList<quint32>& best =
            GameData::playerProfile ? GameData::playerProfile->singlePlayerLevels() : QList<quint32>();
        auto* icon = new LevelIcon;
        icon->addEventListener(LevelIcon::LEVEL_SELECTED, [this](kf::Event&) { onLevelSelected(); }, this);
        icon->setLevelNum(level);
        // The profile holds one entry per unlocked level. With 3 entries, levels 1 to 3 are open
        // and level 4 is locked. The same test guards best[level - 1] below against reading past
        // the end.
        const bool unlocked = quint32(best.size()) >= level;
        // The number must already be set here, since unlocking writes it on the button. Stars are
        // capped at the three that an icon has.
        icon->setLevelValue(unlocked, unlocked ? qMin<quint32>(best[level - 1], 3) : 0);
        // A swipe across the grid, or a press while closing, chooses nothing.
        icon->setPressFilter([this] { return !m_hiding && !(m_list && m_list->isTouchScrolling()); });
        m_icons.append(icon);
        return icon;
    });
    QVariantList levels;
    // Levels start at 1 because 0 in currentMapNumber means that nothing is chosen, and because
    // the factory reads best[level - 1].
    for (quint32 i = 1, n = totalLevels(); i <= n; ++i)
        levels << i;
    m_list->setItems(levels);
    m_list->validate();
    m_list->setPosition(-ListWidth / 2, -ListHeight / 2);
    m_panel->addChild(m_list);

    m_indicator = new kf::PageIndicator(texture(QStringLiteral("levelselection/pagination_1")),
                                        texture(QStringLiteral("levelselection/pagination_2")));
    m_indicator->setDirection(kf::PageIndicator::Direction::Horizontal);
    m_indicator->setGap(20);
    m_indicator->setPadding(10);
    // The page count comes from the list, so the items are set and validated before this point.
    m_indicator->setPageCount(m_list->horizontalPageCount());
    m_indicator->setVisible(false);
    m_panel->addChild(m_indicator);
    // A change on the indicator scrolls the list, and a scroll of the list updates the indicator
    // in onListScroll().
    m_indicator->addEventListener(
        kf::PageIndicator::CHANGE, [this](kf::Event&) { m_list->scrollToPage(m_indicator->selectedIndex()); }, this);
    m_list->addEventListener(kf::PagedList::SCROLL, [this](kf::Event&) { onListScroll(); }, this);
    // The first "scroll" places the indicator; the list has none of its own before it moves.
    onListScroll();
}

void LevelSelectionPopUp::onListScroll() {
    m_indicator->setPageCount(m_list->horizontalPageCount());
    // The indicator follows the page the list is heading for, so it can switch before the movement
    // has ended.
    m_indicator->setSelectedIndex(m_list->targetPage());
    if (!m_indicatorPlaced) {
        // Placed once, after the page count is set and the indicator's size can be read. The
        // list's top is at -200, so the indicator's middle lies at -200 + 400 + 50 = 250 below the
        // panel's origin.
        m_indicator->setPosition(-m_indicator->size().width() / 2, m_list->y() + ListHeight + kIndicatorBelowList -
                                                                       m_indicator->size().height() / 2);
        m_indicator->setVisible(true);
        m_indicatorPlaced = true;
    }
}

void LevelSelectionPopUp::show() {
    PopUp::show();
    // Clears a choice left from an earlier visit; otherwise closing without a choice would be
    // reported by hide() as a chosen level.
    GameData::currentMapNumber = 0;
    m_hiding = false;
    kf::Juggler& juggler = kf::Juggler::main();
    // The backdrop fades in during the first 0.3 s. The panel waits 0.4 s and then needs 0.2 s, so
    // the window stands complete after 0.6 s.
    juggler.tween(_blackBG, 0.3, this)->animate("alpha", 0.4);
    m_panel->setY(-kSlide);
    juggler.tween(m_panel, 0.2, this)->animate("y", 0)->animate("alpha", 1)->delay(0.4);
}

void LevelSelectionPopUp::onLevelSelected() {
    // The icon has already stored its level by now, so hide() finds it.
    m_panel->setTouchable(false);
    hide();
}

void LevelSelectionPopUp::hide() {
    if (m_hiding || isDisposed() || !_holder)
        return;
    // Set before the event below goes out, so a listener that calls hide() again returns at once.
    // The icons' press filter reads it too, which stops further choices during the fade.
    m_hiding = true;
    m_panel->setTouchable(false);
    _blackBG->setTouchable(false);
    // The choice is announced at the start of the closing animation, while "close" follows at its
    // end. Listeners must expect the window to be still on the stage.
    if (GameData::currentMapNumber > 0 && Root::root()) {
        GamePlayEvent event(GamePlayEvent::LEVEL_SELECTED);
        Root::root()->dispatchEvent(event);
    }
    kf::Juggler& juggler = kf::Juggler::main();
    // Tweens from show() may still be running and would pull against the closing ones.
    juggler.removeTweens(m_panel);
    juggler.removeTweens(_blackBG);
    // The slide starts from the panel's present position: at rest it goes from 0 to 100, and if
    // caught halfway in at -50 it goes to 50.
    juggler.tween(m_panel, 0.2, this)->animate("y", m_panel->y() + kSlide)->animate("alpha", 0);
    // The backdrop waits for the panel's 0.2 s and then fades for 0.3 s, so "close" is sent about
    // half a second after hide().
    juggler.tween(_blackBG, 0.3, this)->animate("alpha", 0)->delay(0.2)->onComplete([this] {
        sendClose(PopUps::LEVEL_SELECTION_POPUP);
    });
}

void LevelSelectionPopUp::dispose() {
    // The tweens were started with this object as owner. They go first, because their targets and
    // the completion callback belong to the pop-up being taken down.
    kf::Juggler::main().removeByOwner(this);
    m_icons.clear();
    // The press filter tests m_list for null, so an icon asked after this point does not reach
    // into the list.
    m_list = nullptr;
    m_indicator = nullptr;
    m_panel = nullptr;
    m_close = nullptr;
    PopUp::dispose();
}

void LevelSelectionPopUp::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::LEVEL_SELECTION_POPUP,
                                [](const QVariantMap&) -> PopUp* { return new LevelSelectionPopUp; });
}

void LevelSelectionPopUp::open() {
    // The maker has to be registered before initPopUp() asks for the pop-up by name, and it must
    // be created before it is shown.
    registerPopUp();
    PopUpManager::initPopUp(PopUps::LEVEL_SELECTION_POPUP);
    PopUpManager::showPopUp(PopUps::LEVEL_SELECTION_POPUP);
}
