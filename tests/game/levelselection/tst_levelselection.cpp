// The level selection: locks and stars from the profile over the pages, choosing, closing.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/ui/PageIndicator.h"
#include "engine/ui/PagedList.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/levelselection/LevelIcon.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/ui/levelselection/LevelStar.h"
#include "tests/game/PopUpStage.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

// Opens the popup over a new stage for each test and works it with taps and advanced time. The
// popup takes its levels and results from GameData, so a test that wants other results calls
// setLevels before open. A choice is seen in two places: the map number in GameData and the count
// of LEVEL_SELECTED events.
class TestLevelSelection : public QObject {
    Q_OBJECT
    PopUpStage m_ui;
    // LEVEL_SELECTED events heard at the root, set back to 0 before each test.
    int m_levelSelected = 0;

    static void flush() { PopUpStage::flush(); }
    static void advance(double seconds) { PopUpStage::advance(seconds); }
    // One best result per level, from level 1 on. The length of the list also says how many levels
    // are open.
    void setLevels(const QList<quint32>& levels) { GameData::playerProfile->setSinglePlayerLevels(levels); }
    // The static open hands nothing back, so the popup is fetched from the manager by its name.
    LevelSelectionPopUp* open() {
        LevelSelectionPopUp::open();
        return static_cast<LevelSelectionPopUp*>(PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
    }
    void tap(const QPointF& at) { m_ui.tapAt(at); }
    // Bounds against a null target are in the coordinates that the taps use.
    static QPointF centreOf(const kf::DisplayObject* object) { return object->bounds(nullptr).center(); }

private slots:
    void initTestCase() {
        QVERIFY(m_ui.load({QStringLiteral("fonts"), QStringLiteral("permcontent")}));
        // Without this picture the icons would have nothing to show, so its absence is reported
        // here rather than in a later test.
        QVERIFY(!m_ui.store->getTexture(QStringLiteral("levelselection/Level_Normal")).isNull());
    }
    void init() {
        m_ui.setUp(this);
        GameData::totalMatchTypes = 6;
        GameData::playerProfile = std::make_unique<UserProfile>();
        MatchType infiltration;
        infiltration.id = 4;
        infiltration.totalLevels = 20;
        MatchType practice;
        practice.id = 2;
        // Infiltration stands after practice, so the popup cannot succeed by just taking the first
        // record. withoutInfiltrationRecordTheListIsEmpty relies on this order when it removes the
        // last one.
        GameData::singlePlayerMatches = {practice, infiltration};
        // Deliberately not 0, so that the tests can see the popup setting it back to 0 when it
        // opens.
        GameData::currentMapNumber = 7;
        m_levelSelected = 0;
        m_ui.root->addEventListener(GamePlayEvent::LEVEL_SELECTED, [this](kf::Event&) { ++m_levelSelected; }, this);
    }
    void cleanup() {
        m_ui.tearDown();
    }

    // "best" is what the profile holds and "lit" what the icons have to show. Each row starts with
    // all twenty levels locked at -1 and then fills in the open ones.
    void locksAndStarsOverPages_data() {
        QTest::addColumn<QList<quint32>>("best");
        QTest::addColumn<QList<int>>("lit"); // per level, -1 for locked
        QList<int> fresh(20, -1);
        // A result of 0 still opens the level, with no star lit. That is a different state from
        // -1, which is locked.
        fresh[0] = 0;
        QTest::newRow("new profile") << QList<quint32>{0} << fresh;
        QList<int> three(20, -1);
        three[0] = 3, three[1] = 2, three[2] = 0;
        QTest::newRow("3, 2, 0") << QList<quint32>{3, 2, 0} << three;
        QList<quint32> tenBest;
        QList<int> ten(20, -1);
        // i % 4 runs 0, 1, 2, 3, 0 and so on. A page holds eight levels, so levels 9 and 10 carry
        // the run over to the second page.
        for (int i = 0; i < 10; ++i)
            tenBest << quint32(i % 4), ten[i] = i % 4;
        QTest::newRow("ten levels across the first page break") << tenBest << ten;
        QList<quint32> allBest(20, 1);
        allBest[19] = 9; // out of range: never more than three
        QList<int> all(20, 1);
        all[19] = 3;
        QTest::newRow("all twenty, last one bad") << allBest << all;
    }
    void locksAndStarsOverPages() {
        QFETCH(QList<quint32>, best);
        QFETCH(QList<int>, lit);
        setLevels(best);
        LevelSelectionPopUp* popup = open();
        QVERIFY(popup);
        QCOMPARE(popup->icons().size(), 20);
        for (int i = 0; i < 20; ++i) {
            LevelIcon* icon = popup->icons()[i];
            QCOMPARE(icon->levelNum(), quint32(i + 1));
            // Zero stars count as unlocked; only -1 is locked.
            const bool unlocked = lit[i] >= 0;
            QCOMPARE(icon->isUnlocked(), unlocked);
            QCOMPARE(icon->button()->enabled(), unlocked);
            // A locked level shows no number at all.
            QCOMPARE(icon->button()->text(), unlocked ? QString::number(i + 1) : QString());
            // Turns the -1 of a locked level into 0 lit stars.
            QCOMPARE(icon->litStars(), qMax(0, lit[i]));
            // Lit stars come from the left.
            for (int s = 0; s < 3; ++s)
                QCOMPARE(icon->stars()[s]->isEnabled(), s < lit[i]);
        }
        // Twenty icons with 30-point gaps: 4 x 2 a page, three pages, as many symbols.
        kf::PagedList* list = popup->list();
        // Eight to a page splits twenty levels into 8 + 8 + 4. Pages count from 0, so item 8, the
        // ninth level, is the first one on page 1.
        QCOMPARE(list->itemsPerPage(), 8);
        QCOMPARE(list->horizontalPageCount(), 3);
        QCOMPARE(list->pageOf(8), 1);
        QCOMPARE(popup->pageIndicator()->pageCount(), 3);
        QVERIFY(popup->isPageIndicatorPlaced());
    }

    // A choice has to be final: the tap on level 5 sets the map number and sends one event, and
    // whatever is pressed while the popup hides changes neither.
    void pressingAnUnlockedLevelChoosesItOnce() {
        setLevels({3, 3, 2, 1, 0});
        LevelSelectionPopUp* popup = open();
        // init left 7 here, so the 0 comes from opening the popup.
        QCOMPARE(GameData::currentMapNumber, 0u);
        // Gives the popup time to come in before the icon's place is taken for the tap.
        advance(0.7);
        // Becomes null when the popup is deleted, which tells real deletion from mere removal from
        // the manager.
        QPointer<LevelSelectionPopUp> guard(popup);
        // Index 4 is level 5, whose best result is 0, so a level without stars can be chosen too.
        tap(centreOf(popup->icons()[4]->button()));
        QCOMPARE(GameData::currentMapNumber, 5u);
        QCOMPARE(m_levelSelected, 1);
        QVERIFY(popup->isHiding());
        QVERIFY(!popup->panel()->touchable());
        // Taps while it hides: another level, the close button, the backdrop.
        popup->icons()[1]->press();
        popup->hide();
        tap({5, 5});
        QCOMPARE(GameData::currentMapNumber, 5u);
        QCOMPARE(m_levelSelected, 1);
        // After 0.45 s the popup is still registered and after 0.55 s it is gone, so hiding ends
        // between the two.
        advance(0.45);
        QVERIFY(PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        advance(0.1);
        QVERIFY(!PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        // The guard is checked only after the flush, since an object can be taken from the manager
        // before it is deleted.
        flush();
        QVERIFY(!guard);
        QCOMPARE(m_levelSelected, 1);
    }

    void closingWithoutAChoiceSendsNothing_data() {
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("close button") << false;
        QTest::newRow("backdrop") << true;
    }
    // Closes the popup by its button or by the backdrop. Either way no event may be sent, and the
    // map number stays at the 0 set on opening.
    void closingWithoutAChoiceSendsNothing() {
        QFETCH(bool, backdrop);
        LevelSelectionPopUp* popup = open();
        advance(0.7);
        // (20, 20) is near the stage's corner and hits the backdrop, not the panel.
        tap(backdrop ? QPointF(20, 20) : centreOf(popup->closeButton()));
        QVERIFY(popup->isHiding());
        // A locked level, and a second close, do nothing more.
        popup->icons()[3]->press();
        tap(QPointF(20, 20));
        // Longer than the hiding takes, so the popup has to be out of the manager by now.
        advance(0.6);
        QVERIFY(!PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        QCOMPARE(m_levelSelected, 0);
        QCOMPARE(GameData::currentMapNumber, 0u);
    }

    // setLevels is not called, and with a new profile level 2 is locked. A tap on it must leave
    // the popup open and choose nothing.
    void lockedLevelTakesNoPress() {
        LevelSelectionPopUp* popup = open();
        advance(0.7);
        tap(centreOf(popup->icons()[1]->button()));
        QVERIFY(!popup->isHiding());
        QCOMPARE(GameData::currentMapNumber, 0u);
        QCOMPARE(m_levelSelected, 0);
    }

    // A touch that begins on a level's button but moves away must turn the page and not press the
    // button.
    void swipeTurnsThePageWithoutChoosing() {
        setLevels(QList<quint32>(20, 2));
        LevelSelectionPopUp* popup = open();
        advance(0.7);
        // Starts on the button of level 3, which is open, so a swipe mistaken for a tap would show
        // up as map number 3.
        const QPointF from = centreOf(popup->icons()[2]->button());
        m_ui.stage->injectTouch(0, kf::TouchPhase::Began, from);
        for (int i = 1; i <= 5; ++i)
            m_ui.stage->injectTouch(0, kf::TouchPhase::Moved, from - QPointF(60 * i, 0));
        // Five moves of 60 points bring the finger 300 points to the left, where it is lifted.
        m_ui.stage->injectTouch(0, kf::TouchPhase::Ended, from - QPointF(300, 0));
        QVERIFY(!popup->isHiding());
        QCOMPARE(GameData::currentMapNumber, 0u);
        // Time for the list to settle on the next page; list and indicator then have to agree on
        // it.
        advance(0.6);
        QCOMPARE(popup->list()->horizontalPageIndex(), 1);
        QCOMPARE(popup->pageIndicator()->selectedIndex(), 1);
        // The indicator's third symbol goes to the last page.
        tap(centreOf(popup->pageIndicator()->symbol(2)));
        advance(0.6);
        QCOMPARE(popup->list()->horizontalPageIndex(), 2);
        QCOMPARE(popup->pageIndicator()->selectedIndex(), 2);
        // The indicator sits centred, 50 points below the list.
        const kf::PageIndicator* indicator = popup->pageIndicator();
        // The panel's origin is in its middle, so a centred indicator has its own middle at x = 0.
        QCOMPARE(indicator->x() + indicator->size().width() / 2, 0.0);
        // The list is 400 points high, and the 50 are measured from its lower edge to the middle
        // of the indicator.
        QCOMPARE(indicator->y() + indicator->size().height() / 2, popup->list()->y() + 400 + 50);
    }

    // Taking out the last record leaves only practice. The popup still opens, with an empty list
    // that counts as one page.
    void withoutInfiltrationRecordTheListIsEmpty() {
        GameData::singlePlayerMatches.removeLast();
        LevelSelectionPopUp* popup = open();
        QCOMPARE(popup->icons().size(), 0);
        QCOMPARE(popup->list()->numItems(), 0);
        QCOMPARE(popup->pageIndicator()->pageCount(), 1);
    }

    void renderShot() {
        setLevels({3, 2, 1, 3, 0});
        LevelSelectionPopUp* popup = open();
        advance(1.0);
        // After 1 s the panel has to be fully opaque and at its resting place, or the picture
        // would catch it while it is still moving.
        QCOMPARE(popup->panel()->alpha(), 1.0);
        QCOMPARE(popup->panel()->y(), 0.0);
        QDir().mkpath(QStringLiteral(KF_BINARY_DIR "/screens"));
        QVERIFY(m_ui.stage->renderToImage().save(QStringLiteral(KF_BINARY_DIR "/screens/levelselection.png")));
        // Pages count from 0, so 2 is the third. A duration of 0 jumps there, and the next picture
        // needs no advanced time.
        popup->list()->scrollToPage(2, 0);
        QVERIFY(m_ui.stage->renderToImage().save(QStringLiteral(KF_BINARY_DIR "/screens/levelselection_page3.png")));
    }
};

QTEST_MAIN(TestLevelSelection)
#include "tst_levelselection.moc"
