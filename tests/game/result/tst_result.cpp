// The single-player result: the reward arithmetic, best stars, unlocking, the buttons, the
// player-activity panel and its pictures.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/runtime/LocalStore.h"
#include "engine/ui/ImageLoader.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/ui/singleplayergameover/GameOverScreen.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "protocol/DataObject.h"
#include "tests/game/PopUpStage.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Levels = QList<quint32>;

// A test describes the finished match with setLevel(), then open() builds the result, which books
// the rewards at once, so the order of the two matters. Animations move only through advance() and
// deferred deletions happen in flush(), which lets a test look at the states in between. The
// GameOverLinks hooks and two root events are caught in the counters below.
class TestResult : public QObject {
    Q_OBJECT
    PopUpStage m_ui;
    // Holds both the local store and the pictures served to the image loaders. It is removed
    // together with the test object.
    QTemporaryDir m_dir;
    int m_reloads = 0;
    int m_nexts = 0;
    int m_activityRequests = 0;
    QList<quint32> m_objectives;

    static void flush() { PopUpStage::flush(); }
    static void advance(double seconds) { PopUpStage::advance(seconds); }
    // Stars is the outcome of the match, with 0 for a loss. The result is returned without a type
    // check, and the pop-up has already been shown, though its fade and its counting have not
    // advanced yet.
    GameOverScreen* open(quint32 stars) {
        GameOverScreen::registerPopUp();
        PopUpManager::initPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, {{QStringLiteral("numOfStars"), stars}});
        PopUpManager::showPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
        return static_cast<GameOverScreen*>(PopUpManager::popUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP));
    }
    // Entry n - 1 of levels is the best star count of level n, and the length of the list tells
    // how many levels are open. So {3, 0} means three stars on level 1 and level 2 open but not
    // yet won.
    void setLevel(qint32 type, quint32 n, const Levels& levels, quint32 coins = 0, quint32 chips = 0,
                  quint32 kills = 0) {
        GameData::CURRENT_MATCH_TYPE = type;
        GameData::currentMapNumber = n;
        GameData::playerProfile->setSinglePlayerLevels(levels);
        GameData::myCoins = coins;
        GameData::myChips = chips;
        GameData::myKills = kills;
        GameData::myDeaths = 1;
    }
    void tap(const kf::DisplayObject* object) { m_ui.tap(object); }
    static kf::proto::DataObject row(const QString& id, const QString& name, int won, int kills) {
        kf::proto::DataObject r;
        r.putUtf(QStringLiteral("social_id"), id);
        r.putUtf(QStringLiteral("display_name"), name);
        r.putInt(QStringLiteral("total_matches_won"), won);
        r.putInt(QStringLiteral("total_kills"), kills);
        return r;
    }
    // The default id 3 is the one the result accepts. Another id makes a well-formed answer that
    // has to be ignored.
    static kf::proto::DataObject activity(const QVector<kf::proto::DataObject>& rows, int id = 3) {
        kf::proto::DataObject params;
        params.putInt(QStringLiteral("id"), id);
        params.putObjectArray(QStringLiteral("pa"), rows);
        return params;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Set before any profile is created, so that what the tests book goes into the temporary
        // folder.
        kf::LocalStore::setFolder(m_dir.path());
        QVERIFY(m_ui.load({QStringLiteral("fonts"), QStringLiteral("singleplayercontent")}));
        QVERIFY(!m_ui.store->getTexture(QStringLiteral("gameover/star_gray")).isNull());
    }
    // Qt runs this before every data row as well as before every plain test, so no row sees the
    // balance, the levels or the counters of another.
    void init() {
        GameOverLinks::reset();
        m_ui.setUp(this);
        GameData::totalMatchTypes = 6;
        // A new profile has DEFAULT_COINS, no chips and an update number of 0, which the booking
        // checks take as their starting point.
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::fbIsLoggedIn = false;
        MatchType practice;
        practice.id = 2;
        MatchType infiltration;
        infiltration.id = 4;
        infiltration.totalLevels = 20;
        infiltration.completionCoinsBaseValue = 50;
        infiltration.completionCoinsOffset = 5;
        infiltration.completionChips = 4;
        infiltration.starBonus = 10;
        GameData::singlePlayerMatches = {practice, infiltration};
        // Each rank gives the total of stars it needs, then the coins and the chips paid on
        // reaching it. Private therefore comes at 4 stars with 110 coins and 2 chips.
        GameData::playerRanks = {{QStringLiteral("Newbie"), 0, 0, 0},
                                 {QStringLiteral("Private"), 4, 110, 2},
                                 {QStringLiteral("General"), 58, 500, 10}};
        m_reloads = m_nexts = m_activityRequests = 0;
        m_objectives.clear();
        m_ui.root->addEventListener(GamePlayEvent::RELOAD_MATCH, [this](kf::Event&) { ++m_reloads; }, this);
        m_ui.root->addEventListener(GamePlayEvent::NEXT_MATCH, [this](kf::Event&) { ++m_nexts; }, this);
        GameOverLinks::getPlayerActivity = [this] { ++m_activityRequests; };
        // The objectives are kept as a list and not as a count, so that both a wrong number and a
        // repeated call show up.
        GameOverLinks::setCompletedObjective = [this](quint32 o) { m_objectives << o; };
    }
    void cleanup() {
        // The stage goes first, while the hooks are still in place. They capture this, so they are
        // then dropped as well.
        m_ui.tearDown();
        GameOverLinks::reset();
    }

    void rewardsAndBooking_data() {
        QTest::addColumn<qint32>("type");
        QTest::addColumn<quint32>("level");
        QTest::addColumn<Levels>("before");
        QTest::addColumn<quint32>("stars");
        QTest::addColumn<quint32>("collectedCoins");
        QTest::addColumn<quint32>("collectedChips");
        QTest::addColumn<Levels>("after");
        QTest::addColumn<quint32>("coins");  // GameData::myCoins after the result
        QTest::addColumn<quint32>("chips");  // GameData::myChips after the result
        QTest::addColumn<bool>("saved");     // booked into the balances and the won matches
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("status");

        // Nineteen levels with 3 stars make 57, and the one star won on level 20 brings the total
        // to the 58 that General needs.
        Levels twenty(20, 3);
        twenty[19] = 0;
        Levels twentyAfter = twenty;
        twentyAfter[19] = 1;
        // 50 + 5 x (n - 1) + 10 x (k - 1) for two or three stars, 4 chips; rank-ups on top.
        QTest::newRow("first completion of level 1, 3 stars") << 4 << 1u << Levels{0} << 3u << 12u << 0u
            << Levels{3, 0} << 12u + 70 << 4u << true << true << "LEVEL 1";
        // The reward follows the stars of this match and not the stored best: 50 + 5 = 55 coins
        // with no star bonus, and 2 + 4 = 6 chips.
        QTest::newRow("replay of level 2 with fewer stars keeps the best") << 4 << 2u << Levels{3, 2, 0} << 1u << 0u << 2u
            << Levels{3, 2, 0} << 55u << 6u << true << true << "LEVEL 2";
        // The total rises from 4 to 5 stars. Private was already reached at 4, so only the level
        // pays: 50 + 10 = 60 coins.
        QTest::newRow("more stars than before replace the best") << 4 << 1u << Levels{1, 3, 0} << 2u << 0u << 1u
            << Levels{2, 3, 0} << 60u << 5u << true << true << "LEVEL 1";
        QTest::newRow("stars 3 -> 4 pay the Private reward") << 4 << 2u << Levels{3, 0} << 1u << 5u << 1u
            << Levels{3, 1, 0} << 5u + 55 + 110 << 1u + 4 + 2 << true << true << "LEVEL 2";
        // The level pays 50 + 5 x 19 = 145 coins. Level 20 is the last one, so the list does not
        // grow and there is nothing for the next button to lead to.
        QTest::newRow("level 20 unlocks nothing, top rank reward") << 4 << 20u << twenty << 1u << 0u << 1u
            << twentyAfter << 145u + 500 << 1u + 4 + 10 << true << false << "LEVEL 20";
        // The collected 9 coins and 3 chips are still shown but not booked. Level 3 was never
        // opened, so the next button stays disabled.
        QTest::newRow("0 stars on the newest level") << 4 << 2u << Levels{3, 0} << 0u << 9u << 3u
            << Levels{3, 0} << 9u << 3u << false << false << "YOU LOSE !!";
        // Losing does not close what is already open: level 2 is in the list, so the next button
        // works in spite of the loss.
        QTest::newRow("0 stars on an older level") << 4 << 1u << Levels{3, 2, 0} << 0u << 0u << 0u
            << Levels{3, 2, 0} << 0u << 0u << false << true << "YOU LOSE !!";
        // Practice still counts as a won match and books the 7 collected coins, but its stars do
        // not reach the list, which belongs to the levels of the other type.
        QTest::newRow("practice with stars: no reward, no stars stored") << 2 << 3u << Levels{0} << 3u << 7u << 0u
            << Levels{0} << 7u << 0u << true << false << "PRACTICE OVER";
    }
    void rewardsAndBooking() {
        QFETCH(qint32, type);
        QFETCH(quint32, level);
        QFETCH(Levels, before);
        QFETCH(quint32, stars);
        QFETCH(quint32, collectedCoins);
        QFETCH(quint32, collectedChips);
        setLevel(type, level, before, collectedCoins, collectedChips, 4);
        UserProfile* profile = GameData::playerProfile.get();
        const int typeIndex = profile->getMatchDataIndex(type);
        // Looked up apart from typeIndex because the practice row must also leave the lost matches
        // of infiltration at 0.
        const int infiltrationIndex = profile->getMatchDataIndex(4);

        GameOverScreen* result = open(stars);
        QVERIFY(result);
        QCOMPARE(m_activityRequests, 1);
        QTEST(result->statusText()->text(), "status");
        QTEST(profile->singlePlayerLevels(), "after");
        QTEST(GameData::myCoins, "coins");
        QTEST(GameData::myChips, "chips");
        QTEST(result->nextButton()->enabled(), "next");

        QFETCH(bool, saved);
        QFETCH(quint32, coins);
        QFETCH(quint32, chips);
        // Coins is the whole sum of collected and earned, so a won match adds it once to the
        // default balance. A loss leaves the profile as it was created.
        QCOMPARE(profile->coins(), saved ? UserProfile::DEFAULT_COINS + coins : UserProfile::DEFAULT_COINS);
        QCOMPARE(profile->aiChips(), saved ? chips : 0u);
        // One update for the whole result: coins, chips and the won match are booked together and
        // not one by one.
        QCOMPARE(profile->updateNum(), saved ? 1.0 : 0.0);
        QCOMPARE(profile->matchesData()[typeIndex].matchesWon(), saved ? 1u : 0u);
        // A lost infiltration level is one lost match, kept in memory only.
        QCOMPARE(profile->matchesData()[infiltrationIndex].matchesLost(), stars == 0 && type == 4 ? 1u : 0u);
        QCOMPARE(m_objectives, type == 2 ? QList<quint32>{1} : QList<quint32>{});

        // The stars fade in one after another from 1 s; the counts reach their totals.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(!result->star(i)->visible());
        // Just past 1 s only the first star may have begun. At 2.05 s every star that was won must
        // be fully opaque, and those not won must still have alpha 0.
        advance(1.05);
        QCOMPARE(result->star(1)->visible(), stars >= 1);
        QVERIFY(!result->star(2)->visible());
        advance(1.0);
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(result->star(i)->visible(), quint32(i) <= stars);
            QCOMPARE(result->star(i)->alpha(), quint32(i) <= stars ? 1.0 : 0.0);
        }
        // The texts end on the full sum, reward included, and not on what was collected during the
        // match.
        QCOMPARE(result->coinText()->text(), QString::number(coins));
        QCOMPARE(result->killText()->text(), QStringLiteral("4"));
        QCOMPARE(result->chipText()->text(), QString::number(chips));
        // Without chips collected the chip count is hidden and its icon dimmed, reward or not.
        QCOMPARE(result->chipText()->visible(), collectedChips > 0);
        QCOMPARE(result->chipIcon()->alpha(), collectedChips > 0 ? 1.0 : 0.5);
    }

    void buttonsActOnce_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<int>("nexts");
        QTest::addColumn<bool>("toMenu");
        QTest::newRow("home") << "home" << 0 << 0 << true;
        QTest::newRow("retry") << "retry" << 1 << 0 << false;
        QTest::newRow("next") << "next" << 0 << 1 << false;
        QTest::newRow("login") << "login" << 0 << 0 << true;
    }
    // The first button tapped decides the outcome, and everything after it must change nothing.
    // Level 2 is open in the list given here, so the next button is enabled and its row really
    // tests a tap.
    void buttonsActOnce() {
        QFETCH(QString, first);
        setLevel(4, 1, {3, 0}, 0, 0);
        GameOverScreen* result = open(2);
        QPointer<GameOverScreen> guard(result);
        advance(0.4);
        // Kept in the same order as names below, since the position of a name picks the button.
        kf::Button* buttons[] = {result->homeButton(), result->retryButton(), result->nextButton(),
                                 result->playerActivity()->loginButton()};
        const QStringList names = {"home", "retry", "next", "login"};
        tap(buttons[names.indexOf(first)]);
        QVERIFY(result->isClosing());
        // Everything tapped again, fast, while it fades out.
        for (kf::Button* b : buttons)
            tap(b);
        // Called directly, these get past any blocking of touches, so the handlers themselves have
        // to refuse while the result is closing.
        result->onRetry();
        result->onNext();
        result->onHome();
        QTEST(m_reloads, "reloads");
        QTEST(m_nexts, "nexts");
        // Has to be read before the fade is run out, because the result no longer exists after the
        // flush below.
        QTEST(result->goToMenu(), "toMenu");
        advance(0.25);
        // The pop-up manager lets go of the result when the fade ends, but the object itself is
        // deleted only in flush(), which is why the guard is checked after that.
        QVERIFY(!PopUpManager::popUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP));
        flush();
        QVERIFY(!guard);
        // The counts were already complete before the fade. Checked again, they show that closing
        // and deleting the result raise no second event.
        QTEST(m_reloads, "reloads");
        QTEST(m_nexts, "nexts");
    }

    void shareOnlyWithSocialLogin() {
        setLevel(4, 1, {0}, 0, 0);
        GameOverScreen* result = open(1);
        QVERIFY(!result->shareButton()->visible());
        QVERIFY(!result->tweetButton()->visible());
        QVERIFY(result->playerActivity()->loginButton()->visible());
        QCOMPARE(result->playerActivity()->infoText()->text(), QStringLiteral("LOGIN TO SEE YOUR FRIEND'S RANK !!"));
        // The login state is changed between two results, not under an open one, so the second has
        // to be built anew to pick it up.
        PopUpManager::destroyPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
        GameData::fbIsLoggedIn = true;
        result = open(1);
        QVERIFY(result->shareButton()->visible());
        QVERIFY(result->tweetButton()->visible());
        QVERIFY(!result->playerActivity()->loginButton()->visible());
        QVERIFY(!result->playerActivity()->infoText()->visible());
    }

    void playerActivityRows() {
        setLevel(4, 1, {0}, 0, 0);
        GameOverScreen* result = open(0);
        PlayerData* left = result->playerActivity()->leftPlayerData();
        // The rows are taken in order, the first to the left and the second to the right.
        PlayerData* right = result->playerActivity()->rightPlayerData();
        // One row, another command or another id leave the placeholders.
        result->onExtensionResponse(QStringLiteral("dbr"), activity({row("1", "Ann", 3, 4)}));
        result->onExtensionResponse(QStringLiteral("dbx"), activity({row("1", "Ann", 3, 4), row("2", "Bo", 1, 2)}));
        result->onExtensionResponse(QStringLiteral("dbr"), activity({row("1", "Ann", 3, 4), row("2", "Bo", 1, 2)}, 4));
        for (PlayerData* data : {left, right}) {
            QCOMPARE(data->nameText()->text(), QStringLiteral("PLAYER NAME: -"));
            QCOMPARE(data->wonText()->text(), QStringLiteral("MATCHES WON: -"));
            QCOMPARE(data->killsText()->text(), QStringLiteral("TOTAL KILLS: -"));
        }
        // A third row is ignored. The ids are empty here because only the texts are of interest.
        result->onExtensionResponse(
            QStringLiteral("dbr"),
            activity({row("", "Ann", 3, 40), row("", "<b>Bo</b> the very long name", 1, 2), row("", "Cy", 9, 9)}));
        QCOMPARE(left->nameText()->text(), QStringLiteral("Ann"));
        QCOMPARE(left->wonText()->text(), QStringLiteral("MATCHES WON: 3"));
        QCOMPARE(left->killsText()->text(), QStringLiteral("TOTAL KILLS: 40"));
        // Names are cut to 12 characters and shown as plain text: the tags count, so "<b>Bo</b>"
        // uses 9 and leaves room for a space and "th".
        QCOMPARE(right->nameText()->text(), QStringLiteral("<b>Bo</b> th"));
        // After the result has begun to close, answers are ignored.
        result->onHome();
        result->onExtensionResponse(QStringLiteral("dbr"), activity({row("", "Zed", 0, 0), row("", "Zoe", 0, 0)}));
        QCOMPARE(left->nameText()->text(), QStringLiteral("Ann"));
    }

    void profilePictures_data() {
        QTest::addColumn<QString>("socialId");
        QTest::addColumn<bool>("loads");
        // Only 1234.png is written, so this is the one row that can load. The row 999 is a
        // well-formed id without a file, while the two before it are not made of digits alone.
        QTest::newRow("plain digits") << "1234" << true;
        QTest::newRow("path in the id") << "../1234" << false;
        QTest::newRow("letters") << "12ab" << false;
        QTest::newRow("unknown id") << "999" << false;
    }
    void profilePictures() {
        QFETCH(QString, socialId);
        QFETCH(bool, loads);
        QImage picture(40, 40, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("1234.png"))));
        // A local file address keeps the test off the network. The id of the row takes the place
        // of {id}.
        GameOverLinks::profilePictureAddress = QUrl::fromLocalFile(m_dir.path()).toString() + QStringLiteral("/{id}.png");
        setLevel(4, 1, {0}, 0, 0);
        GameOverScreen* result = open(0);
        kf::ImageLoader* pic = result->playerActivity()->leftPlayerData()->picture();
        // Taken before the answer arrives, so that a changed key proves the placeholder was
        // replaced and an equal one that it stayed.
        const qint64 placeholder = pic->image()->texture().cacheKey();
        int done = 0;
        // Both endings raise the same counter, so the wait below finishes for rows that load and
        // for rows that do not. The listeners must be in place before the answer starts the load.
        pic->addEventListener(kf::ImageLoader::COMPLETE, [&](kf::Event&) { ++done; });
        pic->addEventListener(kf::ImageLoader::IO_ERROR, [&](kf::Event&) { ++done; });
        // An answer with fewer than two rows is ignored, so a second player is needed even though
        // only the left picture is examined.
        result->onExtensionResponse(QStringLiteral("dbr"), activity({row(socialId, "Ann", 1, 1), row("", "Bo", 1, 1)}));
        QTRY_COMPARE(done, 1);
        QCOMPARE(pic->isLoaded(), loads);
        QCOMPARE(pic->image()->texture().cacheKey() != placeholder, loads);
    }

    // Between the answer and the destruction of the result no events are processed, so the
    // pictures cannot arrive earlier. Only afterwards does the event loop get a turn, and no
    // listener may then be called.
    void latePictureAfterTheResultIsGone() {
        QImage picture(40, 40, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("77.png"))));
        GameOverLinks::profilePictureAddress = QUrl::fromLocalFile(m_dir.path()).toString() + QStringLiteral("/{id}.png");
        setLevel(4, 1, {0}, 0, 0);
        GameOverScreen* result = open(0);
        QPointer<kf::ImageLoader> pic = result->playerActivity()->leftPlayerData()->picture();
        int arrived = 0;
        pic->addEventListener(kf::ImageLoader::COMPLETE, [&](kf::Event&) { ++arrived; });
        result->onExtensionResponse(QStringLiteral("dbr"), activity({row("77", "Ann", 1, 1), row("77", "Bo", 1, 1)}));
        QPointer<GameOverScreen> guard(result);
        // The section ends while the pictures are on their way.
        PopUpManager::destroyPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
        flush();
        QVERIFY(!guard);
        QCoreApplication::processEvents();
        // A second round, for deletions that were only queued while the events were being
        // processed.
        flush();
        QCOMPARE(arrived, 0);
        QVERIFY(!pic);
    }

    void renderShots_data() {
        QTest::addColumn<quint32>("stars");
        QTest::newRow("0") << 0u;
        QTest::newRow("3") << 3u;
    }
    void renderShots() {
        QFETCH(quint32, stars);
        // The lost match has no chips, so its picture shows the dimmed icon. With three stars the
        // reward is 50 + 10 + 20 = 80, so the coins count up to 115 and the chips to 6.
        setLevel(4, 3, {3, 2, 0}, 35, stars ? 2 : 0, 6);
        GameOverScreen* result = open(stars);
        // Long enough for the fade, the three stars and the counts to finish, so the picture shows
        // the final state.
        advance(2.5);
        QCOMPARE(result->alpha(), 1.0);
        // Saving an image does not create missing folders.
        QDir().mkpath(QStringLiteral(KF_BINARY_DIR "/screens"));
        QVERIFY(m_ui.stage->renderToImage().save(QStringLiteral(KF_BINARY_DIR "/screens/result_%1stars.png").arg(stars)));
    }
};

QTEST_MAIN(TestResult)
#include "tst_result.moc"
