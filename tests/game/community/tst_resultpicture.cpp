// The shareable picture on the real multiplayer result: one composer per result, told the outcome
// the result settles, asked for the picture by the save button, gone with the result.

#include "tests/game/gameplay/MatchFixture.h"

#include "engine/display/Button.h"
#include "game/ui/gameover/GameOverScreen.h"
#include "game/ui/gameover/SharableImage.h"

#include <QtTest>

using gameover::GameOverScreen;

// Opens a real multiplayer result, once won and once lost, and follows its shareable picture from
// the tap on save to the end of the result. The room's variables settle the outcome when the game
// over pop-up opens, and the composer found through SharableImage::ofResult() must name the same
// winner. Saving is caught by a hook that keeps the image in m_saved, so size and count can be
// checked in memory.
class TestResultPicture : public QObject {
    Q_OBJECT
    QList<QImage> m_saved;

private slots:
    void initTestCase() { QVERIFY(MatchFixture::store()); }
    void init() {
        // Joined again before each case, because cleanup empties the static hooks between the
        // result and the composer.
        SharableImage::joinResult();
        m_saved.clear();
        SharableImage::saveImage = [this](const QImage& image) {
            m_saved << image;
            return QStringLiteral("saved");
        };
    }
    void cleanup() {
        GameOverScreen::initSharableImage = {};
        GameOverScreen::loadSharableImage = {};
        SharableImage::picturesBase = {};
        SharableImage::saveImage = {};
    }

    // The first coin count is the player's: 9 to 4 makes "Me" the winner, 4 to 9 makes it "Rival".
    void theSaveButtonKeepsTheResultsPicture_data() {
        QTest::addColumn<QList<int>>("coins");
        QTest::addColumn<QString>("left");
        QTest::newRow("won") << QList<int>{9, 4} << "Me";
        QTest::newRow("lost") << QList<int>{4, 9} << "Rival";
    }
    void theSaveButtonKeepsTheResultsPicture() {
        QFETCH(QList<int>, coins);
        QFETCH(QString, left);
        MatchFixture f(0, 1);
        f.build();
        // Both variables go into the room before the pop-up opens, since the result is settled
        // from them.
        f.room.variables.insert(
            QStringLiteral("rpc"),
            {QStringLiteral("rpc"), kf::proto::DataValue::fromIntArray({coins[0], coins[1]}), true});
        f.room.variables.insert(QStringLiteral("rpd"),
                                {QStringLiteral("rpd"), kf::proto::DataValue::fromIntArray({1, 2}), true});
        GameData::oppDisplayName = QStringLiteral("Rival");
        PopUpManager::initPopUp(PopUps::GAME_OVER_POPUP);
        PopUpManager::showPopUp(PopUps::GAME_OVER_POPUP);
        auto* result = qobject_cast<GameOverScreen*>(PopUpManager::popUp(PopUps::GAME_OVER_POPUP));
        QVERIFY(result);
        // A guarded pointer turns null when the composer is deleted, which the last check needs.
        QPointer<SharableImage> image = SharableImage::ofResult();
        QVERIFY(image);
        QCOMPARE(image->parent(), result);
        QCOMPARE(image->winner().name, left);
        // The player's tank 0 against the opponent's tank 1.
        QCOMPARE(*image->winner().tank, left == QLatin1String("Me") ? 0u : 1u);

        const QPointF at = result->saveButton()->bounds(nullptr).center();
        f.stage.injectTouch(0, kf::TouchPhase::Began, at);
        f.stage.injectTouch(0, kf::TouchPhase::Ended, at);
        // The picture is made over several turns of the event loop, so the case waits up to ten
        // seconds. The pointer is tested first in case the composer goes away meanwhile.
        QVERIFY(QTest::qWaitFor([&] { return image && image->isSaved(); }, 10000));
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved.first().size(), QSize(1000, 520));
        // Its comic picture from the result's own folder.
        QVERIFY(image->sourceOf(QStringLiteral("pic")).isEmpty() ||
                image->sourceOf(QStringLiteral("pic")).startsWith(GameOverScreen::picturesBase()));
        // The composer goes with the result.
        PopUpManager::destroyPopUp(PopUps::GAME_OVER_POPUP);
        // Deletion is deferred and the test does not return to an event loop here, so the pending
        // deletes are run by hand. The composer is the result's child and goes with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!image);
    }
};

QTEST_MAIN(TestResultPicture)
#include "tst_resultpicture.moc"
