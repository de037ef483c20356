/*
 * Shows the achievements as a scrolling list on a panel that slides in over a dark backdrop. The
 * factory registered with the pop-up manager creates it; the constructor builds the contents with
 * backdrop and panel transparent, show() refills the list and runs the entrance, and hide(),
 * reached from the close button or a tap on the backdrop, runs the exit. The request to close is
 * sent when the panel's exit tween completes, so the pop-up outlives its own animation. The list
 * holds achievement ids, and its renderer factory turns an id into a filled row.
 */
#include "game/ui/achievements/AchievementsPopup.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/ScrollList.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/achievements/AchievementBox.h"
#include "game/utils/Pictures.h"

namespace {
constexpr double kBackdropSeconds = 0.2;
constexpr double kPanelDelay = 0.2;
constexpr double kPanelSeconds = 0.4;
} // namespace

// The factory ignores the parameter map, as the contents come from AchievementsManager.
void AchievementsPopup::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::ACHIEVEMENTS_POPUP,
                                [](const QVariantMap&) -> PopUp* { return new AchievementsPopup; });
}

AchievementsPopup::AchievementsPopup(QObject* parent) : PopUp(parent) {
    addBlackBG(200);
    _blackBG->addEventListener(kf::TouchEvent::TOUCH, this, &AchievementsPopup::onBackdropTouch);

    m_panel = new kf::Sprite;
    // The background is centred on the panel's origin, so the other children are placed from the
    // middle: the left edge is -panelW / 2 and the top edge -panelH / 2.
    m_panel->setPosition(xPos, yPos);
    addChild(m_panel);
    kf::Image* bg = Pictures::centred(Pictures::texture(Root::assets(), QStringLiteral("Leaderboard/Bg")));
    bg->setTouchable(true); // a tap on the panel does not reach the backdrop
    m_panel->addChild(bg);
    const double panelW = bg->width() > 0 ? bg->width() : 860;
    const double panelH = bg->height() > 0 ? bg->height() : 620;

    kf::Image* ribbon =
        Pictures::centred(Pictures::texture(Root::assets(), QStringLiteral("Leaderboard/HeadingRibbon")));
    const double ribbonH = ribbon->height() > 0 ? ribbon->height() : 100;
    // Puts the ribbon's top edge 28 units above the panel's. With the fallback sizes, y is -310 +
    // 50 - 28 = -288, and the top lies at -338 against the panel's -310.
    ribbon->setPosition(0, -panelH / 2 + ribbonH / 2 - 28);
    m_heading = new kf::TextField(ribbon->width() > 0 ? ribbon->width() - 80 : 440, 44,
                                  QStringLiteral("ACHIEVEMENTS"));
    m_heading->setFontName(Constants::TEXT_FONT_BOLD);
    m_heading->setBold(true);
    m_heading->setFontSize(25);
    m_heading->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    m_heading->setHAlign(Qt::AlignHCenter);
    m_heading->setVAlign(Qt::AlignVCenter);
    m_heading->setTouchable(false);
    // The field is 44 high, so 22 brings its middle onto the ribbon's centre line and the further
    // 6 lifts it slightly above.
    m_heading->setPosition(-m_heading->size().width() / 2, ribbon->y() - 22 - 6);

    m_list = new kf::ScrollList(LIST_WIDTH, LIST_HEIGHT);
    m_list->setName(QStringLiteral("achievementRows"));
    m_list->setGap(ROW_GAP);
    m_list->setEstimatedItemHeight(AchievementBox::HEIGHT);
    // The last value is half of what the list is wider than a row, which centres the rows.
    m_list->setPadding(LIST_TOP_INSET, 0, 10, (LIST_WIDTH - AchievementBox::WIDTH) / 2);
    // Below the heading, its end kept inside the panel's frame.
    m_list->setPosition(-LIST_WIDTH / 2,
                        std::min(ribbon->y() + ribbonH / 2 - 10, panelH / 2 - LIST_HEIGHT - 32));
    // An id without an achievement still yields a row, left with its "-/-" progress, so the list
    // gets an object for each item. The current value is read at the moment the row is made; a
    // finished row does not follow later changes by itself.
    m_list->setRendererFactory([](const QVariant& item, int) -> kf::DisplayObject* {
        auto* box = new AchievementBox;
        if (const Achievement* a = AchievementsManager::getAchievement(item.toInt()))
            box->setValues(a->mainImgEnabled, a->mainImgDisabled, a->title, a->desc, a->currentValue(),
                           a->mileStones);
        return box;
    });
    m_panel->addChild(m_list);
    // The ribbon and its heading over the top of the list.
    m_panel->addChild(ribbon);
    m_panel->addChild(m_heading);

    m_close = new kf::Button(Pictures::texture(Root::assets(), QStringLiteral("Settings/Close_btn")));
    m_close->setName(QStringLiteral("closeButton"));
    m_close->setPivot(m_close->width() / 2, m_close->height() / 2);
    m_close->setPosition(panelW / 2 - 30, -panelH / 2 + 30);
    m_close->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event&) { hide(); }, this);
    m_panel->addChild(m_close);

    // Made transparent, in a pop-up that is itself opaque.
    setAlpha(1);
    _blackBG->setAlpha(0);
    m_panel->setAlpha(0);
    rebuildRows();
}

// The rows follow the order of achievementsData().
void AchievementsPopup::rebuildRows() {
    QVariantList ids;
    for (const Achievement& a : AchievementsManager::achievementsData())
        ids << a.id;
    m_list->setItems(ids);
}

// Null when what the list returns for the index is not an AchievementBox.
AchievementBox* AchievementsPopup::row(int index) const {
    return qobject_cast<AchievementBox*>(m_list->makeRenderer(index));
}

// The list is refilled at each showing, so it matches the manager's present data. The backdrop
// darkens from 0 to 0.2 s and the panel follows from 0.2 to 0.6 s.
void AchievementsPopup::show() {
    m_hiding = false;
    rebuildRows();
    setVisible(true);
    kf::Juggler& juggler = kf::Juggler::main();
    // Tweens still running on either object go first; otherwise two of them would pull at the same
    // alpha or y.
    juggler.removeTweens(_blackBG);
    juggler.removeTweens(m_panel);
    juggler.tween(_blackBG, kBackdropSeconds, this)->animate("alpha", Constants::BLACK_BG_ALPHA);
    m_panel->setY(yPos - SLIDE);
    juggler.tween(m_panel, kPanelSeconds, this)
        ->delay(kPanelDelay)
        ->animate("y", yPos)
        ->animate("alpha", 1)
        ->ease(kf::Ease::BackOut);
}

void AchievementsPopup::hide() {
    // A second tap during the exit would otherwise restart the animation and put off the close
    // request.
    if (m_hiding)
        return;
    m_hiding = true;
    m_close->setEnabled(false);
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.removeTweens(_blackBG);
    juggler.removeTweens(m_panel);
    juggler.tween(m_panel, kPanelSeconds, this)
        ->animate("y", yPos + SLIDE)
        ->animate("alpha", 0)
        ->ease(kf::Ease::BackIn)
        ->onComplete([this] { sendClose(PopUps::ACHIEVEMENTS_POPUP); });
    // The delay of 0.2 s plus 0.2 s of fading ends at 0.4 s, together with the panel's tween, so
    // the backdrop is gone when the close request is sent.
    juggler.tween(_blackBG, kBackdropSeconds, this)->delay(kBackdropSeconds)->animate("alpha", 0);
}

// The cast holds because this listener is registered for TOUCH events alone. Just the end of a
// touch counts, so pressing down on the backdrop does not close the pop-up yet.
void AchievementsPopup::onBackdropTouch(kf::Event& e) {
    auto& touch = static_cast<kf::TouchEvent&>(e);
    if (touch.getTouch(_blackBG, kf::TouchPhase::Ended))
        hide();
}

void AchievementsPopup::dispose() {
    // Cancels the tweens first, because their targets are about to go and the completion callback
    // of hide() captures this object. Afterwards show(), hide() and row() must not be called, as
    // they use the cleared pointers without a check.
    kf::Juggler::main().removeByOwner(this);
    m_list = nullptr;
    m_panel = nullptr;
    m_close = nullptr;
    m_heading = nullptr;
    PopUp::dispose();
}
