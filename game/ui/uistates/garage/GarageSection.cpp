/*
 * Runs the garage from entry to exit as one UI state. Entry prepares the map and loads the
 * garage's store; when the load reports completion, the panel and the counter badges are built. A
 * back button or a lost connection starts one of two ways out, a drive to the menu or a jump to
 * the lobby, and the end of that animation sets the next UI state. The phase guards each step, so
 * late load reports, repeated taps and late animation ends are dropped.
 */
#include "game/ui/uistates/garage/GarageSection.h"

#include "engine/anim/CurvePath.h"
#include "engine/anim/CurveTween.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Pop.h"
#include "engine/anim/Tween.h"
#include "engine/camera/Camera.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/data/PopUps.h"
#include "game/data/UIData.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/menumap/OptionsFan.h"
#include "game/ui/uistates/garage/BuyButtons.h"
#include "game/ui/uistates/garage/GarageTanks.h"
#include "game/utils/Log.h"

#include <QVariantMap>

#include <algorithm>

namespace {
// Null when the popup does not exist or is of another type, so callers test the result.
AssetsLoadingPopUp* loader() {
    return qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
}
} // namespace

GarageSection::GarageSection(UIManager* uiManager, QObject* parent) : QObject(parent), m_ui(uiManager) {}

// A section destroyed while in use still goes through exit(), which takes its listeners off the
// map and clears the static garageAssets pointer.
GarageSection::~GarageSection() {
    if (m_phase != Phase::Idle)
        exit();
}

GameUI* GarageSection::gameUI() const {
    return m_ui ? m_ui->gameUI() : nullptr;
}

GarageTanks* GarageSection::panel() const {
    return m_panel;
}

kf::Sprite* GarageSection::countersRow() const {
    return m_counters;
}

// Works from m_gameUI, which is set by enter() and cleared by exit(), so outside a visit the
// result is null.
kf::Button* GarageSection::backButton() const {
    GameUI* ui = m_gameUI;
    if (!ui || !ui->buttonsLayer())
        return nullptr;
    return ui->buttonsLayer()->getButton(m_fromLobby ? Constants::BTN_GARAGE_TO_LOBBY : Constants::BTN_GARAGE_TO_START);
}

// --- entering

void GarageSection::enter() {
    log(this, "Entering Garage Section");
    GameUI* ui = gameUI();
    m_gameUI = ui;
    // Without a map the phase stays Idle, so nothing is loaded and startLeaving() refuses.
    if (!ui) {
        log(this, "no menu map to enter");
        return;
    }
    ButtonsLayer* layer = ui->buttonsLayer();
    // Fixed for the whole visit: it selects the back button, the way out, and whether a lost
    // connection matters.
    m_fromLobby = m_ui->uiMachine().previous == UIStates::LOBBY_SECTION_STATE;

    // 1. The view stays where the arriving drive left it; the map's tank hides behind the panel.
    m_ui->setStopUIUpdate(true);
    layer->enableLayer();
    if (OptionsFan* options = layer->gameOptions()) {
        options->setPositionTo(UIStates::GARAGE_SECTION_STATE);
        options->show();
    }
    if (ui->playerTank)
        ui->playerTank->setVisible(false);

    // 2. One back button, by where the player came from.
    if (kf::Button* other =
            layer->getButton(m_fromLobby ? Constants::BTN_GARAGE_TO_START : Constants::BTN_GARAGE_TO_LOBBY))
        other->setVisible(false);
    // A pop-out from an earlier visit may still be running on this button; its tweens go first so
    // the two do not work against each other.
    if (kf::Button* back = backButton()) {
        kf::Juggler::main().removeTweens(back);
        kf::Pop::in(back, BACK_POP_IN_SECONDS);
    }

    // 3. Taps and the lost connection.
    ui->addEventListener(kf::Button::TRIGGERED, this, &GarageSection::onGarageBtnTriggered);
    ui->addEventListener(CustomSFXEvent::CONNECTION_LOST, this, &GarageSection::onConnectionLost);

    // 4. The garage's own store behind the loading overlay.
    m_phase = Phase::Loading;
    PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP);
    PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
    Root* root = Root::root();
    m_store = std::make_unique<kf::AssetManager>(root ? root->scaleFactor() : 1.0);
    // The static pointer has to be set before the panel is built, because GarageLook fetches the
    // panel's pictures through it.
    garageAssets = m_store.get();
    connect(m_store.get(), &kf::AssetManager::progress, this, &GarageSection::onProgress);
    m_store->enqueue(GARAGE_FOLDER);
    // Starts only after the phase is Loading and the signal is connected, since onProgress()
    // ignores a report that arrives in another phase.
    m_store->loadQueue();

    // 5.
    GATracker::trackPageView(GATracker::VIEW_GARAGE_SECTION);
}

// Accepts reports from the current store alone, during Loading. The report that reaches 1 leads to
// onLoaded(), which sets Ready, so a second full report cannot build a second panel.
void GarageSection::onProgress(double ratio) {
    if (m_phase != Phase::Loading || sender() != m_store.get())
        return;
    if (AssetsLoadingPopUp* popup = loader())
        popup->setProgress(ratio);
    if (ratio >= 1)
        onLoaded();
}

void GarageSection::onLoaded() {
    GameUI* ui = m_gameUI;
    if (!ui)
        return;
    m_phase = Phase::Ready;
    ui->buttonsLayer()->enableLayer();

    m_panel = new GarageTanks(ui);
    m_panel->setPosition(PANEL_PLACE.x(), PANEL_PLACE.y());
    ui->buttonsLayer()->addChild(m_panel);
    // A purchase in the panel dispatches this event, and the badges are then rewritten from the
    // profile.
    m_panel->addEventListener(GarageTanks::BALANCES_CHANGED, [this](kf::Event&) { refreshCounters(); }, this);

    m_counters = new kf::Sprite;
    m_counters->setName(QStringLiteral("garageCounters"));
    m_counters->setPosition(COUNTERS_PLACE.x(), COUNTERS_PLACE.y());
    m_counterBadges.clear();
    double x = 0;
    for (const QString& kind : {BuyButtons::BUY_COINS, BuyButtons::BUY_CHIPS, BuyButtons::STARS}) {
        auto* badge = new BuyButtons(kind);
        badge->setX(x);
        // Each badge starts where the last one ended plus the gap: badges 150 wide would stand at
        // 0, 170 and 340. The widths are taken before the labels are filled and the row is not
        // laid out again later.
        x += badge->width() + COUNTER_GAP;
        m_counters->addChild(badge);
        m_counterBadges.append(badge);
    }
    // The row hangs on the root and not beside the panel in the buttons layer, so leaving has to
    // remove it separately.
    if (Root* root = Root::root())
        root->addChild(m_counters);
    refreshCounters();
    m_panel->show();
}

// The indexes follow the order of the loop in onLoaded(): coins, chips, stars. A change to one
// needs the same change to the other.
void GarageSection::refreshCounters() {
    const UserProfile* p = GameData::playerProfile.get();
    if (!p || m_counterBadges.size() < 3)
        return;
    m_counterBadges[0]->setLabel(QString::number(p->coins()));
    m_counterBadges[1]->setLabel(QString::number(p->aiChips()));
    m_counterBadges[2]->setLabel(QString::number(p->getTotalStars()));
}

// The signals are cut before the store is disposed, so no progress report can arrive from a load
// being given up. The store object itself stays in m_store until exit() hands it over for
// deletion.
void GarageSection::cancelLoad() {
    if (m_store) {
        disconnect(m_store.get(), nullptr, this, nullptr);
        m_store->dispose();
    }
    PopUpManager::destroyPopUp(PopUps::ASSETS_LOADING_POPUP);
}

// --- taps and the lost connection

void GarageSection::onGarageBtnTriggered(kf::Event& event) {
    SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
    auto* target = dynamic_cast<kf::DisplayObject*>(event.target());
    if (!target)
        return;
    const QString& name = target->name();
    // The button must match the way the player came in; a tap on the other one does nothing beyond
    // the click sound.
    if (name == Constants::BTN_GARAGE_TO_START && !m_fromLobby) {
        if (startLeaving())
            driveHome(true);
    } else if (name == Constants::BTN_GARAGE_TO_LOBBY && m_fromLobby) {
        if (startLeaving())
            jumpToLobby();
    }
}

void GarageSection::onConnectionLost(kf::Event&) {
    // After an entry from the menu the garage does not depend on the connection.
    if (!m_fromLobby)
        return;
    const bool loading = m_phase == Phase::Loading;
    if (loading) {
        // Nothing is built from a load that will not be used.
        cancelLoad();
        // startLeaving() accepts Ready and no other phase, so the cancelled load is marked Ready
        // although neither panel nor counters exist. The leaving steps test for both.
        m_phase = Phase::Ready;
    }
    if (!startLeaving())
        return;
    if (GameUI* ui = m_gameUI; ui && ui->playerTank)
        ui->playerTank->setRotation(0);
    // The camera's target stays at the garage: the view stays and turns to the tank on arrival.
    driveHome(false);
}

// The single gate to every way out. A true result also guarantees that m_gameUI is set, which
// driveHome() and jumpToLobby() use without testing it again.
bool GarageSection::startLeaving() {
    // Taps during the load wait for it; a second leave while leaving changes nothing.
    if (m_phase != Phase::Ready || !m_gameUI)
        return false;
    m_phase = Phase::Leaving;
    m_gameUI->buttonsLayer()->disableMenuSection();
    return true;
}

// Leads to the menu. The leaving steps run first, so the map's tank is visible and carries the
// chosen model when it sets off; the curve starts at the tank's present place. Without a tank
// there is nothing to wait for and the arrival follows at once.
void GarageSection::driveHome(bool moveCamera) {
    GameUI* ui = m_gameUI;
    Tank* tank = ui->playerTank;
    if (moveCamera && ui->dummyCamera)
        kf::Juggler::main().tween(ui->dummyCamera, HOME_DRIVE_SECONDS, ui->dummyCamera)->animate("x", HOME_CAMERA_X);
    onExitGarageStart();
    if (!tank) {
        onReachedMenu();
        return;
    }
    tank->setTankGlowType(Tank::DUMMY);
    // The juggler may finish the drive after this section is destroyed, so the callback holds a
    // guarded pointer and not a bare `this`.
    QPointer<GarageSection> self(this);
    kf::Juggler::main()
        .curveTween(tank, kf::CurvePath::from(QPointF(tank->x(), tank->y()), UIData::garageToStart),
                    HOME_DRIVE_SECONDS, tank)
        ->onComplete([self] {
            if (self)
                self->onReachedMenu();
        });
}

// Leads to the lobby on a timeline: the tank fades out from 0 to 0.2 s, moves with the camera from
// 0.2 to 0.7 s while transparent, then fades in until 0.9 s, when the arrival is reported.
// LOBBY_FADE_IN_AT has to remain the sum of the fade and jump times, or the tank would appear
// while still moving.
void GarageSection::jumpToLobby() {
    GameUI* ui = m_gameUI;
    Tank* tank = ui->playerTank;
    if (!tank) {
        onExitGarageStart();
        onReachedLobby();
        return;
    }
    tank->setTankGlowType(Tank::DUMMY);
    kf::Juggler& juggler = kf::Juggler::main();
    // Clears whatever still animates the tank; it must come before the new tweens, which it would
    // otherwise remove too.
    juggler.removeTweens(tank);
    juggler.tween(tank, LOBBY_FADE_SECONDS, tank)->animate("alpha", 0);
    onExitGarageStart();
    juggler.tween(tank, LOBBY_JUMP_SECONDS, tank)
        ->delay(LOBBY_FADE_SECONDS)
        ->animate("x", LOBBY_SPOT.x())
        ->animate("y", LOBBY_SPOT.y());
    if (ui->dummyCamera)
        juggler.tween(ui->dummyCamera, LOBBY_JUMP_SECONDS, ui->dummyCamera)
            ->delay(LOBBY_FADE_SECONDS)
            ->animate("x", LOBBY_SPOT.x())
            ->animate("y", LOBBY_SPOT.y());
    QPointer<GarageSection> self(this);
    QPointer<Tank> guard(tank);
    juggler.delayedCall(
        LOBBY_FADE_IN_AT,
        [self, guard] {
            if (!guard)
                return;
            guard->setRotation(0);
            kf::Juggler::main().tween(guard, LOBBY_FADE_SECONDS, guard)->animate("alpha", 1)->onComplete([self] {
                if (self)
                    self->onReachedLobby();
            });
        },
        tank);
}

// The leaving steps, once, when the way out starts.
void GarageSection::onExitGarageStart() {
    GameUI* ui = m_gameUI;
    // The chosen tank, owned, on the map's tank before anything is published.
    if (m_panel)
        m_panel->settleChoice();
    else if (ui && ui->playerTank)
        ui->playerTank->setTankGlowType(Tank::DUMMY); // left before the panel was built: the tank is as it came
    // Reads GameData's tank and primary weapon, so it has to follow settleChoice(), which may have
    // replaced a tank that is not owned.
    setUserVariable();
    if (ui) {
        if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
            options->hide();
        if (ui->playerTank)
            ui->playerTank->setVisible(true);
    }
    if (m_panel) {
        m_panel->hideUpgrades();
        m_panel->hide();
    }
    // Detached now so the badges vanish as the way out starts; exit() disposes them.
    if (m_counters)
        m_counters->removeFromParent();
    if (m_ui)
        m_ui->setStopUIUpdate(false);
    if (kf::Button* back = backButton()) {
        kf::Juggler::main().removeTweens(back);
        kf::Pop::out(back, BACK_POP_OUT_SECONDS);
    }
}

// Sends a changed copy of the user's own object, so its other entries are kept. An unset hook is
// treated like a missing object: it is reported and nothing is sent.
void GarageSection::setUserVariable() {
    if (!GameUI::isUdpReady())
        return;
    const std::optional<QVariantMap> own = ServiceHooks::ownUserObject ? ServiceHooks::ownUserObject() : std::nullopt;
    if (!own) {
        // Reported, and the way out goes on.
        log(this, "no user variable to publish the tank in");
        if (Root* root = Root::root())
            if (AnalyticsManager* analytics = root->analyticsManager())
                analytics->logLog({{QStringLiteral("message"), QStringLiteral("the own user variable \"uo\" is missing")}},
                                  PUBLISH_ERROR);
        return;
    }
    QVariantMap uo = *own;
    // The value is limited before it is narrowed to one byte: -1 is sent as 0 and 300 as 255,
    // where a bare cast would wrap them to 255 and 44.
    uo.insert(Constants::USER_TANK_PRIMARY_WEAPON, quint8(std::clamp(GameData::primaryWeaponID, 0, 255)));
    uo.insert(Constants::USER_TANK_TYPE, quint8(std::min<quint32>(GameData::currentTankNum, 255)));
    if (GameData::playerProfile)
        uo.insert(Constants::USER_DISPLAY_NAME, GameData::playerProfile->displayName());
    if (ServiceHooks::sendUserObject)
        ServiceHooks::sendUserObject(uo);
}

void GarageSection::onReachedMenu() {
    arrive(UIStates::MENU_SECTION_STATE);
}

void GarageSection::onReachedLobby() {
    arrive(UIStates::LOBBY_SECTION_STATE);
}

// Ignores an animation that ends after exit() has already set Idle. The camera is pointed at the
// tank before the state is set, because exit() clears m_gameUI.
void GarageSection::arrive(const QString& state) {
    if (m_phase != Phase::Leaving)
        return;
    if (GameUI* ui = m_gameUI; ui && m_ui && m_ui->uiCamera())
        m_ui->uiCamera()->setFocusTarget(ui->playerTank);
    if (m_ui)
        m_ui->uiMachine().setState(state);
}

// --- every frame and the exit

void GarageSection::update(double) {
    if (GameUI* ui = m_gameUI; ui && ui->playerTank)
        ui->playerTank->updateTank();
}

// Undoes the visit from whatever phase it is in; each part is tested first, so a second call finds
// nothing left to release. The panel and counters go before the store that supplied their
// pictures.
void GarageSection::exit() {
    log(this, "Exiting Garage Section");
    if (m_phase == Phase::Loading)
        cancelLoad();
    m_phase = Phase::Idle;
    if (m_panel)
        m_panel->disposePanel();
    m_panel = nullptr;
    if (m_counters)
        m_counters->dispose();
    m_counters = nullptr;
    m_counterBadges.clear();
    if (m_store) {
        disconnect(m_store.get(), nullptr, this, nullptr);
        m_store->dispose();
        m_store->deleteLater();
        // deleteLater() has taken over the deletion, so the unique_ptr must let go or the store
        // would be deleted twice.
        m_store.release();
    }
    garageAssets = nullptr;
    if (GameUI* ui = m_gameUI) {
        ButtonsLayer* layer = ui->buttonsLayer();
        // Puts the garage on the map back to its closed look: the closed button shown, the open
        // picture hidden.
        if (kf::Button* closed = layer->getButton(Constants::BTN_GARAGE_CLOSED))
            closed->setVisible(true);
        if (kf::Image* open = layer->getImage(Constants::BTN_GARAGE_OPEN))
            open->setVisible(false);
        layer->disableLayer();
        ui->removeEventListener(kf::Button::TRIGGERED, this, &GarageSection::onGarageBtnTriggered);
        ui->removeEventListener(CustomSFXEvent::CONNECTION_LOST, this, &GarageSection::onConnectionLost);
    }
    m_gameUI = nullptr;
}
