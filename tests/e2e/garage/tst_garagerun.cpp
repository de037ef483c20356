// The garage end to end as a player uses it, the game's whole start-up on a manual frame clock: a
// returning player with 36 stars, 30000 coins and 100 chips passes the login screen, drives to the
// garage, finds the balances, RUST owned, RAVEN for sale, STING locked and the coming-soon
// models, buys RAVEN and ONE SHOT (and is told when something is out of reach), drives back and
// into the practice run with the new tank and weapon. Then the game is started again, in a process
// of its own (the game's statics are the process's), on the same local store: the purchases and
// the choice are still there.

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/TextInput.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/uistates/garage/BuyButtons.h"
#include "game/ui/uistates/garage/GarageSection.h"
#include "game/ui/uistates/garage/GarageTanks.h"
#include "game/ui/uistates/garage/UpgradeItem.h"
#include "game/ui/uistates/menu/MenuSection.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"
#include "game/utils/Utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Set in the second process: the data folder of the first run.
const char* const kRestartVariable = "KF_GARAGE_RESTART_DATA";
} // namespace

class TestGarageRun : public QObject {
    Q_OBJECT

    static constexpr double Frame = 0.016;

    QTemporaryDir m_data;
    QString m_folder;
    bool m_restarted = false;
    qint64 m_ms = 0;
    kf::Stage* m_stage = nullptr;
    kf::FrameClock* m_clock = nullptr;
    KestrelField* m_game = nullptr;

    void frame() {
        m_ms += qint64(std::llround(Frame * 1000));
        m_clock->advance(Frame);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += Frame)
            frame();
    }
    void tap(const kf::DisplayObject* o) {
        const QPointF at = o->bounds(nullptr).center();
        m_stage->injectTouch(0, kf::TouchPhase::Began, at);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    void save(const QString& name) {
        const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(m_stage->renderToImage().save(path));
    }
    UIManager* ui() const { return m_game->root()->uiManager(); }
    ButtonsLayer* layer() const { return ui()->gameUI()->buttonsLayer(); }
    QString uiState() const { return ui()->uiMachine().current; }
    GarageSection* garage() const {
        return dynamic_cast<GarageSection*>(ui()->state(UIStates::GARAGE_SECTION_STATE));
    }
    GarageTanks* panel() const { return garage()->panel(); }
    QString bubble() const { return m_game->root()->notificationManager()->activeSubType(); }
    void waitForBubbles() {
        for (int i = 0; i < 400 && !bubble().isEmpty(); ++i)
            frame();
    }
    UpgradeItem* card(qint32 id) const {
        for (int row = 0; row < panel()->cardCount(); ++row)
            if (UpgradeItem* c = panel()->card(row); c && c->id() == id) {
                panel()->list()->scrollToIndex(row);
                return c;
            }
        return nullptr;
    }

    // The garage gate, the drive and the garage's own store.
    void driveToTheGarage() {
        QVERIFY(ui()->menuSection()->isAtRest());
        tap(layer()->getButton(Constants::BTN_GARAGE_CLOSED));
        run(MenuSection::TO_GARAGE + 0.1);
        QCOMPARE(uiState(), UIStates::GARAGE_SECTION_STATE);
        QTRY_VERIFY_WITH_TIMEOUT(garage()->phase() == GarageSection::Phase::Ready, 20000);
        run(0.5);
    }
    void driveHome() {
        tap(layer()->getButton(Constants::BTN_GARAGE_TO_START));
        run(GarageSection::HOME_DRIVE_SECONDS + 0.2);
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE);
    }

    // Offline, a name and "ENTER", as a returning player passes the first-start screen.
    void passTheLoginScreen() {
        auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QVERIFY(login && login->visible());
        kf::NetworkInfo::setForcedAnswer(false);
        login->nameField()->setText(QStringLiteral("Tester"));
        tap(login->enterButton());
        run(1.5);
        QVERIFY(!PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        run(3.5); // the bubble goes
        kf::NetworkInfo::setForcedAnswer(true);
    }

    // A returning player's store: the onboarding done, 36 stars, 30000 coins, 100 chips.
    void writeReturningPlayer() {
        UserProfile profile;
        profile.singlePlayerLevels().clear();
        for (int level = 0; level < 12; ++level)
            profile.singlePlayerLevels().append(3);
        profile.setCoins(30000);
        profile.setAiChips(100);
        profile.setIsPlayerNew(false);
        QJsonObject store{{"practiceObjective", 3}, {"playerProfile", profile.getString()}};
        QFile file(QDir(m_folder).filePath(QStringLiteral("kestrelObject.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(store).toJson());
    }

private slots:
    void initTestCase() {
        const QByteArray restart = qgetenv(kRestartVariable);
        m_restarted = !restart.isEmpty();
        m_folder = m_restarted ? QString::fromLocal8Bit(restart) : m_data.path();
        kf::LocalStore::setFolder(m_folder);
        if (!m_restarted)
            writeReturningPlayer();
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        kf::Application::setClock([this] { return m_ms; });
        kf::NetworkInfo::setForcedAnswer(true);
        auto* sounds = new kf::SoundManager(this, kf::SoundManager::Output::Null);
        sounds->setClock([this] { return m_ms; });
        SoundsManager::setSoundManager(sounds);
        SoundsManager::setRandom([] { return 0.25; });
        SinglePlayerSection::random = [] { return 0.5; };
        m_stage = new kf::Stage(this);
        m_clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, this);
        connect(m_clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
        m_game = new KestrelField(m_stage, m_clock, this);
        run(4.2); // the splash; loading starts
        QTRY_VERIFY_WITH_TIMEOUT(m_game->root()->isStarted(), 20000);
        run(2.5); // the map comes in, the tank spawns at the start, the login screen comes
        passTheLoginScreen();
    }

    void buyChooseAndDriveIntoPractice() {
        if (m_restarted)
            QSKIP("the first run only");
        driveToTheGarage();
        // The balances, RUST owned, a tank for sale, a locked one and the coming-soon ones.
        QCOMPARE(garage()->counter(0)->label(), QStringLiteral("30000"));
        QCOMPARE(garage()->counter(1)->label(), QStringLiteral("100"));
        QCOMPARE(garage()->counter(2)->label(), QStringLiteral("36"));
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("RUST"));
        QCOMPARE(panel()->shownCard(), GarageRules::TankCard::Owned);
        save(QStringLiteral("e2e_garage_rust.png"));
        const QList<GarageRules::TankCard> cards{GarageRules::TankCard::ForSale, GarageRules::TankCard::Locked,
                                                 GarageRules::TankCard::ComingSoon, GarageRules::TankCard::ComingSoon};
        for (int i = 1; i <= 4; ++i) {
            tap(panel()->rightArrow());
            run(0.4);
            QCOMPARE(panel()->shownCard(), cards[i - 1]);
        }
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("HORNET"));
        for (int i = 0; i < 2; ++i)
            tap(panel()->leftArrow()), run(0.4);
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("STING"));
        QCOMPARE(panel()->stateField()->text(), QStringLiteral("REQUIRE\n56 STARS"));
        tap(panel()->leftArrow());
        run(0.4);

        // RAVEN for 20000 coins.
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("RAVEN"));
        QCOMPARE(panel()->stateField()->text(), QStringLiteral("TAP TO BUY"));
        save(QStringLiteral("e2e_garage_raven_for_sale.png"));
        tap(panel()->tankTapArea());
        QCOMPARE(panel()->shownCard(), GarageRules::TankCard::Owned);
        QCOMPARE(garage()->counter(0)->label(), QStringLiteral("10000"));

        // 3 SHOT is out of reach at 36 stars; ONE SHOT takes the rest of the coins and the chips.
        tap(panel()->slotButton(0));
        run(0.6);
        tap(card(2)->buyButton());
        QCOMPARE(bubble(), QStringLiteral("connectionError"));
        waitForBubbles();
        tap(card(1)->buyButton());
        QCOMPARE(garage()->counter(0)->label(), QStringLiteral("0"));
        QCOMPARE(garage()->counter(1)->label(), QStringLiteral("0"));
        QVERIFY(card(1)->isSelected());
        run(0.2);
        save(QStringLiteral("e2e_garage_one_shot.png"));
        // A touch on the backdrop closes the list.
        m_stage->injectTouch(0, kf::TouchPhase::Began, QPointF(1200, 650));
        m_stage->injectTouch(0, kf::TouchPhase::Ended, QPointF(1200, 650));
        run(0.4);
        QVERIFY(!panel()->isListOpen());

        // The chosen tank drives out of the garage and into practice.
        driveHome();
        Tank* mapTank = ui()->gameUI()->playerTank;
        QCOMPARE(mapTank->tankType(), 1u);
        QCOMPARE(mapTank->primaryWeaponID, 1);
        run(1);
        tap(layer()->getButton(QStringLiteral("btnSinglePlayerClosed")));
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER));
        QVERIFY(chooser);
        run(0.3);
        for (MatchBox* box : chooser->cards())
            if (box->matchType() == 2u) {
                tap(box);
                break;
            }
        run(MenuSection::TO_SINGLE_PLAYER + 0.1);
        QCOMPARE(uiState(), UIStates::SINGLEPLAYER_SECTION_STATE);
        auto* section = static_cast<SinglePlayerSection*>(ui()->state(UIStates::SINGLEPLAYER_SECTION_STATE));
        QTRY_VERIFY_WITH_TIMEOUT(section->screen() != nullptr, 20000);
        for (int i = 0; i < 300 && !section->isGameScreenLoaded(); ++i)
            frame();
        QVERIFY(section->isGameScreenLoaded());
        run(1.5);
        Tank* playTank = section->screen()->tank;
        QCOMPARE(playTank->tankType(), 1u);
        QCOMPARE(playTank->primaryWeaponID, 1);
        save(QStringLiteral("e2e_garage_raven_in_practice.png"));

        // Quit, and start the game again on the same store in a process of its own.
        QProcess again;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRestartVariable), m_folder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QCoreApplication::applicationFilePath(), {QStringLiteral("restartKeepsThePurchasesAndTheChoice")});
        QVERIFY(again.waitForStarted(10000));
        QVERIFY(again.waitForFinished(180000));
        const QString out = QString::fromUtf8(again.readAll());
        QVERIFY2(again.exitCode() == 0, qPrintable(out.right(3000)));
        QVERIFY2(out.contains(QStringLiteral("PASS   : TestGarageRun::restartKeepsThePurchasesAndTheChoice()")),
                 qPrintable(out.right(3000)));
    }

    void restartKeepsThePurchasesAndTheChoice() {
        if (!m_restarted)
            QSKIP("run by the first run in a process of its own");
        const UserProfile& profile = *GameData::playerProfile;
        QVERIFY(profile.boughtTanks().contains(1u));
        QVERIFY(profile.boughtUpgradeIDs().contains(1u));
        QCOMPARE(profile.coins(), 0u);
        QCOMPARE(profile.aiChips(), 0u);
        QCOMPARE(GameData::currentTankNum, 1u);
        QCOMPARE(GameData::primaryWeaponID, 1);
        QCOMPARE(ui()->gameUI()->playerTank->tankType(), 1u);
        driveToTheGarage();
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("RAVEN"));
        QCOMPARE(panel()->shownCard(), GarageRules::TankCard::Owned);
        tap(panel()->slotButton(0));
        run(0.6);
        QVERIFY(card(1)->isBought() && card(1)->isSelected());
        QVERIFY(!card(0)->isSelected());
    }

    void cleanupTestCase() {
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }
};

QTEST_MAIN(TestGarageRun)
#include "tst_garagerun.moc"
