// The achievements list and the unlocked pop-up on the started game: the rows as a table of
// achievements and values, the stars' labels, the list's showing and closing through the
// registry, and the unlocked pop-up held by the menu map working off a queue one pop-up at a time,
// with its share offer. Pictures of both go to build/screens/.

#include "tests/game/LocalServices.h"
#include "tests/game/connection/GameOnServer.h"

#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"
#include "engine/runtime/LinkOpener.h"
#include "engine/runtime/LocalStore.h"
#include "engine/ui/ScrollList.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/achievements/AchievementBox.h"
#include "game/ui/achievements/AchievementsPopup.h"
#include "game/ui/achievements/Star.h"
#include "game/ui/unlocked/UnlockedPopUp.h"
#include "game/utils/Utils.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// One GameOnServer serves the whole class. It is prepared once, and each test then gets its own
// started game between init and cleanup. The views are reached through the pop-up registry or the
// menu map, touched through the stage, and their animations stepped with GameOnServer::advance.
class TstAchievementViews : public QObject {
    Q_OBJECT
    GameOnServer g;

    // Sends a press and a release at one point. Without a point the object's centre is used; with
    // one the object is not read at all, and the position alone decides what is hit. A null
    // QPointF is (0, 0), so that exact corner cannot be asked for. The backdrops are tapped at
    // {20, 20}, away from the panel in front of them.
    void tap(const kf::DisplayObject* object, QPointF at = {}) {
        if (at.isNull())
            at = object->bounds(nullptr).center();
        g.stage->injectTouch(0, kf::TouchPhase::Began, at);
        g.stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    // The pop-up stays with the registry, and closing it destroys it, so the returned pointer must
    // not be used after that.
    AchievementsPopup* openList() {
        PopUpManager::initPopUp(PopUps::ACHIEVEMENTS_POPUP);
        PopUpManager::showPopUp(PopUps::ACHIEVEMENTS_POPUP);
        return qobject_cast<AchievementsPopup*>(PopUpManager::popUp(PopUps::ACHIEVEMENTS_POPUP));
    }
    // Null when the root, its UI or the pop-up does not exist, or when the pop-up is of another
    // class.
    UnlockedPopUp* unlocked() const {
        return g.root && g.root->gameUI() ? qobject_cast<UnlockedPopUp*>(g.root->gameUI()->unlockedPopUp())
                                          : nullptr;
    }
    void save(const QString& name) {
        const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
        QDir().mkpath(QFileInfo(path).path());
        // QImage::save returns false for a null image too, so this one check covers a failed
        // rendering as well as a failed write.
        QVERIFY(g.stage->renderToImage().save(path));
    }
    // Writes the value straight into the achievement, without a played match. The conversion to
    // double is exact for the whole numbers used here.
    void setValue(int id, qint64 value) {
        Achievement* a = AchievementsManager::getAchievement(id);
        QVERIFY(a);
        a->setCurrentValue(double(value));
    }

private slots:
    void initTestCase() {
        // When this fails, Qt Test skips the test functions instead of running them without a
        // server.
        QVERIFY(g.initOnce());
        kf::LinkOpener::setRecording(true);
    }
    void init() {
        // a social network that answers nowhere, with the shipped share links
        localservices::write(localservices::at(1));
        // Done before startGame, so that the game finds no saved profile. A missing file only
        // makes remove return false, which is fine on a first run.
        QFile::remove(kf::LocalStore(Utils::STORE_NAME).filePath()); // a fresh profile, nothing announced yet
        g.startGame();
        GameData::isGameStarted = true;
        // Taken away so that no login screen lies in front of the pop-ups the tests touch.
        PopUpManager::destroyPopUp(PopUps::LOGIN_SCREEN);
        kf::LinkOpener::clearRecorded();
        // Starting the game may already have queued achievements. The loop ends because
        // checkAchievementsStack takes ids off the stack, and the tests then start with an empty
        // one.
        while (!AchievementsManager::achievementsStack().isEmpty())
            AchievementsManager::checkAchievementsStack();
    }
    // Qt Test calls init and cleanup around each row of a data test, so each row has a game of its
    // own.
    void cleanup() { g.stopGame(); }

    void aStarsLabel_data() {
        QTest::addColumn<qint64>("milestone");
        QTest::addColumn<QString>("label");
        // Below 1000 the number stands as it is. From 1000 on it is divided by 1000 and gets a k,
        // with no trailing zeros: 1250 gives 1.25k, 20000 gives 20k.
        for (const auto& [m, l] : QList<std::pair<qint64, QString>>{{1, "1"},
                                                                    {25, "25"},
                                                                    {999, "999"},
                                                                    {1000, "1k"},
                                                                    {5000, "5k"},
                                                                    {20000, "20k"},
                                                                    {50000, "50k"},
                                                                    {2500, "2.5k"},
                                                                    {1250, "1.25k"}})
            QTest::newRow(qPrintable(QString::number(m))) << m << l;
    }
    void aStarsLabel() {
        QFETCH(qint64, milestone);
        QFETCH(QString, label);
        QCOMPARE(Star::milestoneLabel(milestone), label);
    }

    // One row of the list for an achievement at a value.
    void aRow_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QStringList>("stars"); // left to right: the label, "" hidden; "*" lit
        QTest::addColumn<bool>("achieved");
        QTest::newRow("Streak Wins at 0")
            << 3 << qint64(0) << "0/25" << QStringList{"5", "15", "25"} << false;
        // Reaching a milestone exactly is enough to light its star: 15 lights both 5 and 15.
        QTest::newRow("Streak Wins at 15")
            << 3 << qint64(15) << "15/25" << QStringList{"5*", "15*", "25"} << true;
        // 7000 has passed 5000 but not 20000. The labels are shortened, while the progress text
        // keeps the full numbers.
        QTest::newRow("Treasure Collector at 7000")
            << 8 << qint64(7000) << "7000/50000" << QStringList{"5k*", "20k", "50k"} << true;
        // A single milestone takes the middle star, and the outer two are hidden.
        QTest::newRow("1st Blood at 0") << 1 << qint64(0) << "0/1" << QStringList{"", "1", ""} << false;
        QTest::newRow("1st Blood won") << 1 << qint64(1) << "1/1" << QStringList{"", "1*", ""} << true;
        // Two milestones take the middle and the right star. 6 has passed the 5, and one milestone
        // is enough for the row to count as achieved.
        QTest::newRow("..and Counting! at 6")
            << 7 << qint64(6) << "6/10" << QStringList{"", "5*", "10"} << true;
        // The progress stops at the last milestone, so 95 reads 80/80.
        QTest::newRow("God Like past the last")
            << 9 << qint64(95) << "80/80" << QStringList{"20*", "50*", "80*"} << true;
    }
    void aRow() {
        QFETCH(int, id);
        QFETCH(qint64, value);
        QFETCH(QString, progress);
        QFETCH(QStringList, stars);
        QFETCH(bool, achieved);
        const Achievement* a = AchievementsManager::getAchievement(id);
        QVERIFY(a);
        // The box is filled by hand and needs no list or stage. The value goes in as an argument,
        // so the registered achievement stays unchanged.
        AchievementBox box;
        QCOMPARE(box.progressText(), QStringLiteral("-/-"));
        box.setValues(a->mainImgEnabled, a->mainImgDisabled, a->title, a->desc, value, a->mileStones);
        QCOMPARE(box.title(), a->title);
        QCOMPARE(box.progressText(), progress);
        for (int i = 0; i < 3; ++i) {
            const QString want = stars[i];
            QCOMPARE(box.star(i)->visible(), !want.isEmpty());
            if (want.isEmpty())
                continue;
            // QString::remove changes the string in place, so it works on a copy: "15*" leaves
            // "15" for the label, and the star at the end is read as lit.
            QCOMPARE(box.star(i)->label(), QString(want).remove(u'*'));
            QCOMPARE(box.star(i)->isLit(), want.endsWith(u'*'));
        }
        QCOMPARE(box.isAchieved(), achieved);
        // One milestone reached switches both the background and the icon, here and in the check
        // below.
        QCOMPARE(box.backgroundName(), achieved ? QStringLiteral("Leaderboard/ListBox_02")
                                                : QStringLiteral("Leaderboard/ListBox_01"));
        QCOMPARE(box.iconName(), achieved ? a->mainImgEnabled : a->mainImgDisabled);
    }

    void theListComesDownAndGoesThroughTheRegistry() {
        // The values are set before the list is opened, because its rows are built from the values
        // of that moment.
        setValue(1, 1);
        setValue(8, 7000);
        setValue(3, 15);
        AchievementsPopup* list = openList();
        QVERIFY(list);
        // The pop-up itself is opaque from the start; only its backdrop and its panel are
        // animated.
        QCOMPARE(list->alpha(), 1.0);
        QCOMPARE(list->list()->numItems(), 10);
        for (int i = 0; i < 10; ++i) {
            // The rows keep the order of achievementsData, item by item.
            QCOMPARE(list->list()->itemAt(i).toInt(), AchievementsManager::achievementsData()[size_t(i)].id);
            QCOMPARE(list->row(i)->title(), AchievementsManager::achievementsData()[size_t(i)].title);
        }
        QCOMPARE(list->row(8)->progressText(), QStringLiteral("7000/50000"));
        // the backdrop in 0.2 s, the panel from 100 points above after 0.2 s, in 0.4 s
        QCOMPARE(list->panel()->y(), 360.0 - AchievementsPopup::SLIDE);
        // After 0.2 seconds the backdrop has reached its final 0.4 and the panel is still
        // invisible; 0.4 seconds more bring the panel into place.
        GameOnServer::advance(0.2);
        QCOMPARE(list->backdrop()->alpha(), 0.4);
        QCOMPARE(list->panel()->alpha(), 0.0);
        GameOnServer::advance(0.4);
        QCOMPARE(list->panel()->y(), 360.0);
        QCOMPARE(list->panel()->alpha(), 1.0);
        save(QStringLiteral("achievements_list.png"));
        list->list()->setVerticalScrollPosition(list->list()->maxVerticalScrollPosition());
        save(QStringLiteral("achievements_list_end.png"));
        // The indexes run from 0 to 9, so the last row is in view once the list is scrolled to its
        // end.
        QVERIFY(list->list()->visibleRange().second == 9);
        // every row lies inside the panel picture, one below the other
        for (int i = 0; i + 1 < list->list()->numItems(); ++i)
            QVERIFY(list->list()->rowTop(i) + list->list()->rowHeight(i) <= list->list()->rowTop(i + 1));

        // the close button: the panel goes 100 points down, then "close" destroys it
        QPointer<AchievementsPopup> gone = list;
        tap(list->closeButton());
        // Hiding begins with the tap, but the pop-up still exists while its panel slides out, so
        // list may be read here.
        QVERIFY(list->isHiding());
        GameOnServer::advance(0.45);
        // The pop-up may already be deleted or may only have left the registry; either will do at
        // this point.
        QVERIFY(gone.isNull() || !PopUpManager::popUp(PopUps::ACHIEVEMENTS_POPUP));
        // Sends the deletions that are waiting for the event loop, so that the next opening starts
        // without the old pop-up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!PopUpManager::popUp(PopUps::ACHIEVEMENTS_POPUP));

        // opened again: built anew from the values of now
        setValue(8, 60000);
        list = openList();
        QCOMPARE(list->row(8)->progressText(), QStringLiteral("50000/50000"));
        // The opening takes 0.6 seconds, so the touch comes after the panel has settled.
        GameOnServer::advance(0.7);
        tap(list->backdrop(), {20, 20}); // a touch that ends on the backdrop
        QVERIFY(list->isHiding());
        GameOnServer::advance(0.45);
        QVERIFY(!PopUpManager::popUp(PopUps::ACHIEVEMENTS_POPUP));
    }

    void theUnlockedPopUpsTable() {
        // The expected texts are written out in full, so a change of wording in the pop-up's table
        // has to be made here too.
        QCOMPARE(UnlockedPopUp::messageFor(7),
                 QStringLiteral("You have unlocked 'and Counting!' achievement. Would you like to share it "
                                "with your friends ?"));
        QCOMPARE(UnlockedPopUp::messageFor(8),
                 QStringLiteral("You have unlocked 'Tressure Collector' achievement. Would you like to share "
                                "it with your friends ?"));
        QCOMPARE(QString::fromLatin1(UnlockedPopUp::entry(4)->picture),
                 QStringLiteral("Achievements/icons/Accept10 ChallengesRequestToPlay"));
        // An id past either end of the table gives null, which a caller has to check before
        // reading the entry.
        QVERIFY(!UnlockedPopUp::entry(10));
        QVERIFY(!UnlockedPopUp::entry(-1));
    }

    // Three queued achievements: three pop-ups, newest first, each closed another way; the next
    // comes when the last has hidden.
    void aQueueIsWorkedOffOnePopUpAtATime() {
        // The same pop-up object shows all three achievements one after the other, so this pointer
        // serves the whole test.
        UnlockedPopUp* popup = unlocked();
        QVERIFY(popup);
        QVERIFY(!popup->visible());
        // The message and the icon the pop-up holds before it has shown anything.
        QCOMPARE(popup->message(), QStringLiteral("-"));
        QCOMPARE(popup->iconName(), QStringLiteral("Achievements/icons/MaxTrophySnatcher"));
        GameData::playerProfile->setCoins(6000);
        GameData::playerProfile->setMatchData(Constants::MATCH_ONE_ON_ONE, true, 3, 1);
        // Each call queues an id whose first milestone has just been reached: 6000 coins are past
        // the 5000 of id 8, one win is the 1 of id 1, and a streak of 5 is the 5 of id 3.
        AchievementsManager::trackAchievements(8);
        AchievementsManager::trackAchievements(1);
        GameData::playerProfile->setAchID_3(5);
        AchievementsManager::trackAchievements(3, 5);
        QCOMPARE(AchievementsManager::achievementsStack(), (QList<int>{8, 1, 3}));

        // Takes the last id of the stack, so 8, 1, 3 are shown as 3, 1, 8. This is the only call
        // the test makes; the later ones follow from the closing.
        AchievementsManager::checkAchievementsStack();
        QVERIFY(popup->isShowing());
        QCOMPARE(popup->shownID(), 3);
        QCOMPARE(popup->iconName(), QStringLiteral("Achievements/icons/FiveConsecutiveWinsInMultiplayer"));
        GameOnServer::advance(0.8);
        QCOMPARE(popup->alpha(), 1.0);
        save(QStringLiteral("unlocked_popup.png"));

        tap(popup->notNowButton());
        GameOnServer::advance(0.1);
        QCOMPARE(popup->shownID(), 3); // still fading
        // 0.25 seconds after the tap the old achievement has faded out and the next one is already
        // showing.
        GameOnServer::advance(0.15);
        QVERIFY(popup->isShowing());
        QCOMPARE(popup->shownID(), 1);

        GameOnServer::advance(0.8);
        // A touch on the backdrop closes the pop-up just as the button does, and the queue goes
        // on.
        tap(popup->backdrop(), {20, 20});
        GameOnServer::advance(0.25);
        QCOMPARE(popup->shownID(), 8);

        GameOnServer::advance(0.8);
        tap(popup->notNowButton());
        GameOnServer::advance(0.25);
        // With nothing left in the queue the pop-up stays hidden.
        QVERIFY(!popup->visible());
        QVERIFY(AchievementsManager::achievementsStack().isEmpty());
    }

    // SHARE opens the share dialog; the share completing reaches "Boast!", announced at once.
    void aShareFromThePopUpAnnouncesBoast() {
        UnlockedPopUp* popup = unlocked();
        GameData::playerProfile->setMatchData(Constants::MATCH_ONE_ON_ONE, true, 0, 0);
        AchievementsManager::trackAchievements(1);
        AchievementsManager::checkAchievementsStack();
        QCOMPARE(popup->shownID(), 1);
        GameOnServer::advance(0.8);
        // Read before the tap, so the test depends on the increase and not on the starting count.
        const quint32 shares = GameData::playerProfile->achID_5();
        tap(popup->shareButton());
        QCOMPARE(kf::LinkOpener::recorded().size(), 1);
        QVERIFY(g.analyticsReports().contains(
            QStringLiteral("catShareBtn eventBtnTap FB_ACHIEVEMENT_SHARE_BTN")));
        // The completed share arrives through the event loop, hence the waiting compare.
        QTRY_COMPARE(GameData::playerProfile->achID_5(), shares + 1);
        QVERIFY(popup->isShowing());
        // The test neither tracks nor checks anything after the tap: the share itself brings id 5
        // into the same pop-up.
        QCOMPARE(popup->shownID(), 5);
        GameOnServer::advance(0.8);
        QCOMPARE(popup->alpha(), 1.0);
        tap(popup->notNowButton());
        GameOnServer::advance(0.25);
        QVERIFY(!popup->visible());
    }

    // The pop-up lives with the menu map: a map made anew makes a new one.
    void theMapMakesItsOwn() {
        QPointer<UnlockedPopUp> first = unlocked();
        QVERIFY(first);
        // The stage is the parent, not the map. The cast gives both sides of QCOMPARE the same
        // type.
        QCOMPARE(first->parent(), static_cast<kf::DisplayObject*>(g.stage));
        QCOMPARE(QPointF(first->x(), first->y()), QPointF(640, 360));
        g.root->gameUI()->disposeOverlays();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Either the pop-up is deleted or it is off the stage. The null test has to come first,
        // since the second half dereferences the pointer.
        QVERIFY(first.isNull() || !first->parent());
    }
};

QTEST_MAIN(TstAchievementViews)
#include "tst_achievementviews.moc"
