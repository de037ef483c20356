#pragma once

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Stage.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/services/RecordingAnalyticsClient.h"
#include "engine/sound/SoundManager.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/menu/MenuSection.h"
#include "tests/game/LocalServices.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// The smallest difference of two angles in radians.
inline double angleBetween(double a, double b) {
    double d = std::fmod(a - b, 2 * M_PI);
    if (d > M_PI)
        d -= 2 * M_PI;
    if (d < -M_PI)
        d += 2 * M_PI;
    return std::abs(d);
}

// A stand-in for a pop-up of a later part (login screen, guest entry, rate offer): it counts how
// often it was shown and hidden, and can hold named buttons.
class StandInPopUp : public PopUp {
public:
    explicit StandInPopUp(const QString& id) : id(id) {}
    void show() override {
        ++shown;
        PopUp::show();
    }
    void hide() override {
        ++hidden;
        PopUp::hide();
    }
    kf::Button* addNamedButton(const QString& name) {
        QPixmap face(120, 40);
        face.fill(Qt::gray);
        auto* button = new kf::Button(kf::Texture(face));
        button->setName(name);
        _holder->addChild(button);
        return button;
    }
    QString id;
    int shown = 0;
    int hidden = 0;
};

// The game's start-up with the real shared store and the real UI, on a manual frame clock and a
// manual millisecond clock, once per test process; helpers to drive frames, tap objects, look at
// the menu map and put the map back to a fresh start between cases.
class MenuMapFixture {
public:
    static constexpr double Frame = 1.0 / 60;

    QTemporaryDir data;
    qint64 ms = 0;
    kf::Stage* stage = nullptr;
    kf::FrameClock* clock = nullptr;
    Root* root = nullptr;
    std::unique_ptr<kf::AssetManager> store;
    kf::RecordingAnalyticsClient* analytics = nullptr;
    QHash<QString, QPointer<StandInPopUp>> standIns;

    // Ids of pop-ups that get a stand-in maker once start-up has registered the real ones.
    void start(QObject* owner,
               const QStringList& standInIds = {PopUps::RATE_APP_POPUP, PopUps::FEEDBACK_POPUP}) {
        kf::LocalStore::setFolder(data.path());
        localservices::write(localservices::offline());
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        kf::Application::setClock([this] { return ms; });
        kf::NetworkInfo::setForcedAnswer(true);
        auto* sounds = new kf::SoundManager(owner, kf::SoundManager::Output::Null);
        sounds->setClock([this] { return ms; });
        SoundsManager::setSoundManager(sounds);
        SoundsManager::setRandom([] { return 0.25; });
        stage = new kf::Stage(owner);
        clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, owner);
        QObject::connect(clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
        store = std::make_unique<kf::AssetManager>();
        for (const char* folder : {"sounds", "data", "fonts", "permcontent", "mapcontent"})
            store->enqueue(QString::fromLatin1(folder));
        QSignalSpy loaded(store.get(), &kf::AssetManager::completed);
        store->loadQueue();
        if (loaded.isEmpty())
            loaded.wait(20000);
        root = new Root;
        stage->addChild(root);
        root->setFrameClock(clock);
        root->start(store.get());
        for (const QString& id : standInIds)
            PopUpManager::registerPopUp(id, [this, id](const QVariantMap&) {
                auto* popup = new StandInPopUp(id);
                standIns.insert(id, popup);
                return popup;
            });
        analytics = new kf::RecordingAnalyticsClient;
        GATracker tracker(analytics);
        m_udpReady = ServiceHooks::isUdpReady;
        m_ownUserObject = ServiceHooks::ownUserObject;
        m_sendUserObject = ServiceHooks::sendUserObject;
    }

    void frame() {
        ms += qint64(std::llround(Frame * 1000));
        clock->advance(Frame);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += Frame)
            frame();
    }

    UIManager* ui() const { return root->uiManager(); }
    MenuSection* menu() const { return ui()->menuSection(); }
    GameUI* map() const { return root->gameUI(); }
    ButtonsLayer* layer() const { return map() ? map()->buttonsLayer() : nullptr; }
    QString state() const { return ui()->uiMachine().current; }
    QPointF tankPos() const { return {map()->playerTank->x(), map()->playerTank->y()}; }

    void tapAt(const QPointF& at) {
        stage->injectTouch(0, kf::TouchPhase::Began, at);
        stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    void tap(const kf::DisplayObject* object) { tapAt(object->bounds(nullptr).center()); }
    void tapButton(const QString& name) { tap(layer()->getButton(name)); }

    QImage save(const QString& name) {
        const QImage frame = stage->renderToImage();
        const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
        QDir().mkpath(QFileInfo(path).path());
        frame.save(path);
        return frame;
    }

    // Loads the map's folder into the shared store again (a destroy released its textures).
    bool reloadMap() {
        QSignalSpy loaded(Root::assets(), &kf::AssetManager::completed);
        Root::assets()->enqueue(QStringLiteral("assets/mapcontent"));
        Root::assets()->loadQueue();
        return !loaded.isEmpty() || loaded.wait(10000);
    }

    // A newly built map in the menu section, its tank at rest at the start (not spawned), nothing
    // connected or logged in, the onboarding done; the reports recorded so far forgotten.
    void freshMenu() {
        StateMachine& machine = ui()->uiMachine();
        if (machine.current != UIStates::GARAGE_SECTION_STATE) {
            if (machine.current != UIStates::MENU_SECTION_STATE &&
                machine.current != UIStates::LOBBY_SECTION_STATE)
                machine.setState(UIStates::MENU_SECTION_STATE);
            machine.setState(UIStates::GARAGE_SECTION_STATE);
        }
        for (const QString& id : PopUpManager::allPopups().keys())
            PopUpManager::destroyPopUp(id);
        ui()->hideUIMap(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reloadMap();
        ui()->showUIMap(true);
        GameData::fbIsLoggedIn = GameData::isGuestLoggedIn = false;
        GameData::isGameStarted = true;
        GameData::showNotifications = true;
        GameData::challengeStack.clear();
        ServiceHooks::isUdpReady = m_udpReady;
        ServiceHooks::ownUserObject = m_ownUserObject;
        ServiceHooks::sendUserObject = m_sendUserObject;
        Root::clientConnected = {};
        ConnectionManager::setIsConnectionInProgress(false);
        kf::NetworkInfo::setForcedAnswer(true);
        PracticeManager::setCurrentObjective(PracticeManager::TOTAL_OBJECTIVES);
        machine.setState(UIStates::MENU_SECTION_STATE);
        run(0.5);
        // Bubbles of the case before have gone, so that the repeat rule hides none of this one's.
        for (int i = 0; i < 400 && !bubble().isEmpty(); ++i)
            frame();
        analytics->reports.clear();
    }

    // Counts the recorded button taps with this label.
    int taps(const QString& label) const {
        int n = 0;
        for (const auto& r : analytics->reports)
            n += !r.pageView && r.label == label;
        return n;
    }
    QString bubble() const { return root->notificationManager()->activeSubType(); }
    StandInPopUp* standIn(const QString& id) const { return standIns.value(id).data(); }

private:
    // The hooks start-up installed, put back before each case.
    std::function<bool()> m_udpReady;
    std::function<std::optional<QVariantMap>()> m_ownUserObject;
    std::function<void(const QVariantMap&)> m_sendUserObject;
};
