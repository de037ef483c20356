// Every text of the pop-ups and screens of single play stays inside its panel and inside its own
// box, with the longest texts the game really shows: the star labels of all twenty levels, every
// objective message, every bubble, names as long as a name may be, the largest counts. Each case
// is also drawn to build/screens/textfit_*.png.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/tmx/TmxReader.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/GameRulesManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/hud/PlayerBar.h"
#include "game/ui/hud/ScoreBar.h"
#include "game/ui/hud/TimerBar.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/objectives/ObjectiveIcon.h"
#include "game/ui/objectives/ObjectivesPopUp.h"
#include "game/ui/singleplayergameover/GameOverScreen.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "game/ui/tutorial/TutorialPopUp.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"
#include "tests/game/PopUpStage.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Builds a file name from the running test and its data row, turning each run of other characters
// into one underscore: row "level 7" of objectivesPopUp gives "objectivesPopUp_level_7". A test
// without rows has no tag and uses its function name alone. Rows that differ only in punctuation
// would overwrite each other's picture.
QString shotName() {
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag());
    return name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
}

QString png(const QString& name) {
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(KF_BINARY_DIR "/screens"));
    return QStringLiteral(KF_BINARY_DIR "/screens/textfit_") + name + QStringLiteral(".png");
}

// Walks the tree depth first, a parent before its children and siblings in child order;
// objectivesPopUp relies on that order for its rows. A hidden or fully transparent object ends the
// walk for its whole subtree, since nothing below it shows. The pointers in the list are borrowed
// and last only as long as the tree.
void collectFields(const kf::DisplayObject* object, QList<const kf::TextField*>& out) {
    if (!object->visible() || object->alpha() <= 0)
        return;
    if (const auto* field = qobject_cast<const kf::TextField*>(object))
        out.append(field);
    for (const kf::DisplayObject* child : object->children())
        collectFields(child, out);
}

// Where the text itself is drawn inside its box, in the box's space.
QRectF inkRect(const kf::TextField* field) {
    const QSizeF box = field->size();
    const QSizeF ink = field->textSize();
    // Zero stands for left and top, so only the other alignments move the text. In a box 200 wide,
    // a text 80 wide starts at 60 when centred and at 120 when right aligned. A text wider than
    // its box gets a negative start, so its overflow on the left is measured too.
    double x = 0, y = 0;
    if (field->hAlign() & Qt::AlignHCenter)
        x = (box.width() - ink.width()) / 2;
    else if (field->hAlign() & Qt::AlignRight)
        x = box.width() - ink.width();
    if (field->vAlign() & Qt::AlignVCenter)
        y = (box.height() - ink.height()) / 2;
    else if (field->vAlign() & Qt::AlignBottom)
        y = box.height() - ink.height();
    return QRectF(QPointF(x, y), ink);
}

// Every shown text under `root` that is cut by its own box or whose text crosses `panel` (both in
// stage space, with a point of slack), described for the failure message.
QStringList textsOutside(const kf::DisplayObject* root, const QRectF& panel, int* checked = nullptr) {
    QList<const kf::TextField*> fields;
    collectFields(root, fields);
    QStringList problems;
    for (const kf::TextField* field : std::as_const(fields)) {
        // Blank fields draw nothing, so they neither fail nor count as checked.
        if (field->text().trimmed().isEmpty())
            continue;
        const QSizeF box = field->size();
        const QSizeF ink = field->textSize();
        // Compared in the field's own units, before any scaling on the stage. This test comes
        // ahead of the clipping test, so a text on a scrolled-away page must still fit its own
        // box. A field that fails here goes on to the panel test and may be listed twice.
        if (ink.width() > box.width() + 1 || ink.height() > box.height() + 1)
            problems << QStringLiteral("'%1' (%2 x %3) is cut by its box of %4 x %5")
                            .arg(field->text())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(box.width())
                            .arg(box.height());
        const QRectF onStage = field->transformationMatrix(nullptr).mapRect(inkRect(field));
        // A text that a clipping container keeps wholly out of sight (a scrolled list's other
        // pages) is not on show; one that is partly in sight must fit whole.
        QRectF inSight = onStage;
        // Every clipping ancestor narrows the visible part, each clip rectangle being mapped from
        // that ancestor's own space to the stage. The result only decides whether the text is on
        // show; the panel test below uses the whole text. A text 20 high with 5 showing is
        // therefore tested at its full 20.
        for (const kf::DisplayObject* up = field->parent(); up; up = up->parent())
            if (up->clipRect())
                inSight &= up->transformationMatrix(nullptr).mapRect(*up->clipRect());
        if (inSight.isEmpty())
            continue;
        // Counted before the panel test, so a text that fails it still proves that something was
        // on show.
        if (checked)
            ++*checked;
        // Widening the panel by one on each side gives the slack: a panel from 0 to 100 accepts a
        // text from -1 to 101.
        if (!panel.adjusted(-1, -1, 1, 1).contains(onStage))
            problems << QStringLiteral("'%1' at (%2, %3, %4 x %5) crosses its panel (%6, %7, %8 x %9)")
                            .arg(field->text())
                            .arg(onStage.x())
                            .arg(onStage.y())
                            .arg(onStage.width())
                            .arg(onStage.height())
                            .arg(panel.x())
                            .arg(panel.y())
                            .arg(panel.width())
                            .arg(panel.height());
    }
    return problems;
}

// The star labels of a shipped level's rule box.
QVariantMap levelLabels(int n) {
    const kf::TmxReadResult read =
        kf::TmxReader::readFile(QStringLiteral(KF_SOURCE_DIR "/assets/maps/singleplayer_map_%1.tmx").arg(n));
    // Inserting replaces an earlier value, so with several rule boxes the last one wins. A map
    // without a rule box gives an empty result, which the row count in objectivesPopUp then
    // reports.
    QVariantMap labels;
    for (const kf::TmxObjectGroup& group : read.map.objectGroups)
        for (const kf::TmxObject& o : group.objects)
            if (o.type == QLatin1String("rulebox"))
                for (const char* key : {"label1star", "label2star", "label3star"})
                    labels.insert(QString::fromLatin1(key), o.properties.string(QString::fromLatin1(key)));
    return labels;
}

// W is among the widest letters, so this asks for more room than ordinary names of the same
// length.
const QString kLongestName = QStringLiteral("WWWWWWWWWWWW"); // a display name at its 12 characters

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT
    PopUpStage m_ui;

    // Draws the stage to build/screens/textfit_<test>_<row>.png and checks the texts under `root`.
    void expectInside(const kf::DisplayObject* root, const kf::DisplayObject* panel) {
        // The panel is measured at the moment of the call, so let its opening tweens finish first.
        expectInside(root, panel->bounds(nullptr));
    }
    void expectInside(const kf::DisplayObject* root, const QRectF& panel) {
        // A failing check in here returns from this helper only; the calling test carries on with
        // its next line.
        const QString name = shotName();
        // The picture is saved before the texts are judged, so a failing case leaves one to look
        // at.
        QVERIFY(m_ui.stage->renderToImage().save(png(name)));
        int checked = 0;
        const QStringList problems = textsOutside(root, panel, &checked);
        // Without this, a scene that shows no text at all would pass for want of anything to
        // complain about.
        QVERIFY2(checked > 0, qPrintable(name + QStringLiteral(": no text on show")));
        QVERIFY2(problems.isEmpty(),
                 qPrintable(name + QStringLiteral(":\n") + problems.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_ui.load({QStringLiteral("fonts"), QStringLiteral("permcontent"),
                           QStringLiteral("singleplayercontent"), QStringLiteral("game_effects_layers")}));
        MatchTicker::defaultMode = MatchTicker::Mode::Manual;
    }
    void init() {
        // The stage set-up comes first, as the tests draw on what it prepares. The values below
        // are defaults that a test may override before it builds its UI.
        m_ui.setUp(this);
        // A borrowed pointer: m_ui keeps the store, and cleanup clears this one before the
        // tear-down.
        SinglePlayerSection::singlePlayerAssets = m_ui.store.get();
        // A new profile for each case keeps display names and level results from leaking into the
        // next.
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 1;
        GameData::fbIsLoggedIn = false;
        GameData::showNotifications = true;
        NotificationManager::numOfTopNotifications = 0;
    }
    void cleanup() {
        SinglePlayerSection::singlePlayerAssets = nullptr;
        // hudTexts installs a handler in HudLinks, so the links are reset after each case.
        HudLinks::reset();
        m_ui.tearDown();
    }

    void objectivesPopUp_data() {
        QTest::addColumn<int>("level");
        for (int n = 1; n <= 20; ++n)
            QTest::newRow(qPrintable(QStringLiteral("level %1").arg(n))) << n;
    }
    void objectivesPopUp() {
        QFETCH(int, level);
        // The level number and labels are in place, and the maker is registered, before the pop-up
        // is asked for.
        GameData::currentMapNumber = quint32(level);
        GameData::singlePlayerObjectives = {{QStringLiteral("labels"), levelLabels(level)}};
        ObjectivesPopUp::registerMaker();
        PopUpManager::initPopUp(PopUps::OBJECTIVES_POPUP);
        PopUpManager::showPopUp(PopUps::OBJECTIVES_POPUP);
        PopUpStage::advance(1);
        PopUp* popup = PopUpManager::popUp(PopUps::OBJECTIVES_POPUP);
        QVERIFY(popup);
        // The pop-up's last child is taken as the holder, and the holder's first child as the
        // panel. Adding a child on top of the holder, or below the panel's background, changes
        // what is measured here and in the other pop-up tests that use the same path.
        const kf::DisplayObject* holder = popup->getChildAt(popup->numChildren() - 1);
        expectInside(popup, holder->getChildAt(0));
        // The three labels keep to their own rows.
        QList<const kf::TextField*> fields;
        // Label fields are found by their exact text. A label that is altered on the way to the
        // screen is missed, and one shown twice is counted twice; either way the count is no
        // longer three.
        collectFields(popup, fields);
        QList<QRectF> rows;
        for (const kf::TextField* f : std::as_const(fields))
            if (levelLabels(level).values().contains(f->text()))
                rows << f->transformationMatrix(nullptr).mapRect(inkRect(f));
        QCOMPARE(rows.size(), 3);
        // Only neighbours are compared, so the labels must stand in the tree in the order of their
        // rows.
        QVERIFY(!rows[0].intersects(rows[1]) && !rows[1].intersects(rows[2]));
    }

    // Every objective message, opened, inside its message back; the practice turret message with
    // both stick settings, the timed one with the longest time a level gives.
    void objectiveMessages_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("matchType");
        QTest::addColumn<bool>("tapShooting");
        for (const char* id : {"1", "2", "3", "4", "5", "a", "6", "7", "8", "9", "0", "b"})
            QTest::newRow(id) << QString::fromLatin1(id) << 4 << false;
        QTest::newRow("unknown id") << QStringLiteral("?") << 4 << false;
        QTest::newRow("5, practice, aim stick") << QStringLiteral("5") << 2 << false;
        QTest::newRow("5, practice, tap shooting") << QStringLiteral("5") << 2 << true;
    }
    void objectiveMessages() {
        QFETCH(QString, id);
        QFETCH(int, matchType);
        QFETCH(bool, tapShooting);
        // Both settings are made before the icon is built, so that they hold from its constructor
        // on.
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameData::isTapShooting = tapShooting;
        auto* icon = new ObjectiveIcon(id);
        if (id == QLatin1String("b"))
            icon->setCustomMsg(QStringLiteral("Complete primary objective in 150 seconds"));
        icon->setPosition(110, 200); // where the layer's column stands
        m_ui.root->addChild(icon);
        icon->expand(30);
        // The message gets 0.6 s to open, so that its back is measured open rather than on the
        // way.
        PopUpStage::advance(0.6);
        expectInside(icon, icon->messageBack());
        // init does not set this flag, so the test puts it back for the cases that follow. The
        // line is reached even when expectInside fails, because that failure returns from the
        // helper alone.
        GameData::isTapShooting = false;
    }

    // The result with each status, the largest counts and two player rows with long names.
    void resultPopUp_data() {
        QTest::addColumn<int>("matchType");
        QTest::addColumn<int>("stars");
        QTest::newRow("practice over") << 2 << 3;
        QTest::newRow("level 20") << 4 << 3;
        QTest::newRow("you lose") << 4 << 0;
    }
    void resultPopUp() {
        QFETCH(int, matchType);
        QFETCH(int, stars);
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameData::currentMapNumber = 20;
        // The largest unsigned 32-bit value, ten digits long, is the widest count such a number
        // can give.
        GameData::myCoins = 4294967295u;
        GameData::myKills = 4294967295u;
        GameData::myChips = 4294967295u;
        GameOverScreen::registerPopUp();
        // The star count goes in with the call that makes the pop-up; the player rows are filled
        // in afterwards through their own objects.
        PopUpManager::initPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP,
                                {{QStringLiteral("numOfStars"), stars}});
        PopUpManager::showPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
        auto* result =
            static_cast<GameOverScreen*>(PopUpManager::popUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP));
        // Casting a null pointer gives null, so checking after the cast still catches a missing
        // pop-up.
        QVERIFY(result);
        // 2147483647 is the largest signed 32-bit value, so both numbers in the row take ten
        // digits beside the longest name.
        result->playerActivity()->leftPlayerData()->updateData({}, kLongestName, 2147483647, 2147483647);
        result->playerActivity()->rightPlayerData()->updateData({}, kLongestName, 2147483647, 2147483647);
        // This pop-up gets six seconds, where the others get one or less, before anything is
        // measured.
        PopUpStage::advance(6);
        const kf::DisplayObject* holder = result->getChildAt(result->numChildren() - 1);
        expectInside(result, holder->getChildAt(0));
        // The player rows are held to a second, tighter limit: the first child of the activity
        // view, not just the panel of the whole pop-up.
        const kf::DisplayObject* list = result->playerActivity()->getChildAt(0);
        const QStringList rows = textsOutside(result->playerActivity(), list->bounds(nullptr));
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join(QLatin1Char('\n'))));
        // init leaves these counts alone, so they are cleared here for later cases.
        GameData::myCoins = GameData::myKills = GameData::myChips = 0;
    }

    void levelSelection() {
        MatchType infiltration;
        infiltration.id = 4;
        infiltration.totalLevels = 20;
        GameData::singlePlayerMatches = {infiltration};
        // The match has twenty levels and the profile gets twenty entries of 3, one per level.
        // Both must be set before open builds the list.
        GameData::playerProfile->setSinglePlayerLevels(QList<quint32>(20, 3));
        LevelSelectionPopUp::open();
        PopUp* popup = PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP);
        QVERIFY(popup);
        PopUpStage::advance(1);
        const kf::DisplayObject* holder = popup->getChildAt(popup->numChildren() - 1);
        expectInside(popup, holder->getChildAt(0));
    }

    void tutorialPages_data() {
        QTest::addColumn<quint32>("step");
        QTest::newRow("practice") << 1u;
        QTest::newRow("share") << 2u;
    }
    void tutorialPages() {
        QFETCH(quint32, step);
        // The page is chosen when the pop-up is constructed, so the step has to be set first.
        PracticeManager::setCurrentObjective(step);
        auto* popup = new TutorialPopUp;
        m_ui.stage->addChild(popup);
        popup->show();
        PopUpStage::advance(1);
        expectInside(popup, popup->panel()->getChildAt(0));
        // This pop-up was put on the stage directly, not through PopUpManager, so the test
        // disposes of it itself.
        popup->dispose();
    }

    void loadingPopUp() {
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP,
                                {{QStringLiteral("type"), AssetsLoadingPopUp::BASIC_LOADER}});
        auto* popup = static_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
        // Just short of 1, so the loader is drawn close to its end but not complete.
        popup->setProgress(0.999);
        PopUpStage::advance(0.3);
        const kf::DisplayObject* holder = popup->getChildAt(popup->numChildren() - 1);
        expectInside(popup, holder->getChildAt(0));
    }

    // Every bubble's text inside the bubble, names and messages as long as they come.
    void bubbles_data() {
        using B = BubbleNotifications;
        QTest::addColumn<QString>("subType");
        QTest::addColumn<QStringList>("params");
        const QString longSocialName = QStringLiteral("Maximiliana Wolkenstein-Rautenberg");
        // The order of the parameters matters: the name is the second entry here, but the first in
        // the next two rows.
        QTest::newRow("challenge") << B::CHALLENGE_INCOMING << QStringList{QStringLiteral("0"), kLongestName};
        QTest::newRow("user online") << B::USER_ONLINE << QStringList{kLongestName};
        QTest::newRow("welcome") << B::FB_SUCCESS << QStringList{longSocialName};
        // A connection error takes its code first and may carry a message after it. The rows below
        // use the same sub-type with the code alone, FB_ERROR among them, so that code is tried
        // both with and without a message.
        QTest::newRow("social network message")
            << B::CONNECTION_ERROR
            << QStringList{B::FB_ERROR,
                           QStringLiteral(
                               "(#200) The user hasn't authorized the application to perform this action")};
        for (const QString& code :
             {B::LOGIN_ERROR, B::UDP_ERROR, B::CONFIG_LOAD_ERROR, B::ROOM_JOIN_ERROR, B::FB_ERROR,
              B::TWITTER_ERROR, B::CHALLENGE_REPLY_ERROR, B::WIFI_ERROR, B::LEADER_BOARD_NOT_AVAILABLE,
              B::GENERIC_SHARE_ERROR, B::NOT_ENOUGH_COINS_ERROR, B::NOT_ENOUGH_CHIPS_ERROR,
              B::NOT_UNLOCKED_ERROR})
            QTest::newRow(qPrintable(QStringLiteral("error ") + code))
                << B::CONNECTION_ERROR << QStringList{code};
        // These sub-types are built with an empty parameter list.
        for (const QString& sub : {B::CHALLENGE_ACCEPTED, B::CONNECTION_ON, B::CONNECTION_LOST,
                                   B::FB_PROGRESS, B::FB_LOGOUT, B::COMING_SOON, B::CONNECTING_PROGRESS,
                                   B::TROPHY_BUBBLE, B::DISPLAY_NAME_ERROR, B::FEEBACK_SENT})
            QTest::newRow(qPrintable(sub)) << sub << QStringList();
    }
    void bubbles() {
        QFETCH(QString, subType);
        QFETCH(QStringList, params);
        auto* bubble = new BubbleNotifications(BubbleNotifications::BUBBLE_NOTIFICATION, subType, params);
        m_ui.stage->addChild(bubble);
        bubble->show();
        PopUpStage::advance(1.3); // in, and not yet leaving
        // The text has the panel inside its clip window, right of the icon's frame.
        const kf::DisplayObject* clip = bubble->panel()->parent();
        QRectF open =
            bubble->panel()->bounds(nullptr) & clip->transformationMatrix(nullptr).mapRect(*clip->clipRect());
        // Moving the left edge keeps the right one in place: an open area from 100 to 500 with a
        // frame ending at 180 leaves 180 to 500 for the text.
        open.setLeft(bubble->frame()->bounds(nullptr).right());
        expectInside(bubble, open);
    }

    // The HUD's texts with the longest name and the largest counts.
    void hudTexts_data() {
        QTest::addColumn<int>("matchType");
        QTest::newRow("practice") << 2;
        QTest::newRow("infiltration") << 4;
        QTest::newRow("coins match") << 0;
    }
    void hudTexts() {
        QFETCH(int, matchType);
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameData::currentMapNumber = 20;
        GameData::playerProfile->setDisplayName(kLongestName);
        GameData::oppDisplayName = kLongestName;
        GameData::myCoins = GameData::oppCoins = GameData::totalCoins = 999;
        GameData::I_AM_PLAYER = 1;
        // Names the UI state for whoever asks through HudLinks; it is installed before the HUD is
        // built.
        HudLinks::currentUIState = [] { return QStringLiteral("singlePlayerSectionState"); };
        auto* hud = new GameHud();
        m_ui.root->addChild(hud);
        hud->showHud();
        hud->setTimerAndStart(5999);
        hud->updateHud();
        PopUpStage::advance(1.5);
        QVERIFY(m_ui.stage->renderToImage().save(png(shotName())));
        QStringList problems;
        // Each bar is checked against its own first child, since the HUD has no single panel
        // around all its texts; that is why expectInside is not used. A bar that is null, hidden
        // or not attached is passed over. The casts give the list one common pointer type.
        for (const kf::DisplayObject* bar : {static_cast<const kf::DisplayObject*>(hud->leftBar()),
                                             static_cast<const kf::DisplayObject*>(hud->rightBar()),
                                             static_cast<const kf::DisplayObject*>(hud->timerBar()),
                                             static_cast<const kf::DisplayObject*>(hud->scoreBar())})
            if (bar && bar->visible() && bar->parent())
                problems += textsOutside(bar, bar->getChildAt(0)->bounds(nullptr));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Shared values that init does not touch, put back for the next case.
        GameData::myCoins = GameData::oppCoins = GameData::totalCoins = 0;
        GameData::oppDisplayName.clear();
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
