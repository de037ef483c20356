// The shareable result picture: its composition for a win, a loss and a draw, the pictures it
// asks for, a failed download, a save cancelled and tried again, a tank that names no picture, and
// the PNG a winner keeps.

#include "CommunityFixture.h"

#include "engine/net/NetUser.h"
#include "engine/runtime/SaveDialog.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/gameover/SharableImage.h"

#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

// Tests run between init() and cleanup(), which point the two static hooks of SharableImage at
// this object. picturesBase names the folder of comic pictures, and saveImage records what it is
// offered and answers with m_answer, so no dialog opens unless a test empties the hook.
class TestSharableImage : public QObject {
    Q_OBJECT
    CommunityFixture f;
    QTemporaryDir m_pictures;
    // Holds each picture offered to the save hook, cancelled saves included, so its size counts
    // offers and not successful saves.
    QList<QImage> m_saved;
    // The save hook's reply: a filled text makes the picture count as saved, an empty one as a
    // cancelled save.
    QString m_answer = QStringLiteral("saved");

    // The tank type goes into a nested object under USER_OBJECT and counts from zero: 0 leads to
    // vehicle_01.png. The name shown on the picture comes from oppDisplayName, so theComposition
    // expects "Mara" and not "opp".
    static void opponent(int tank, const QString& name) {
        kf::NetUser user;
        user.id = 7;
        user.name = QStringLiteral("opp");
        kf::proto::DataObject uo;
        uo.putByte(Constants::USER_TANK_TYPE, quint8(tank));
        user.variables.putObject(Constants::USER_OBJECT, uo);
        GameData::oppUser = QVariant::fromValue(user);
        GameData::oppDisplayName = name;
    }
    // A coin match of 159 coins (with the bonus) to 4, two kills to one.
    static void coinMatch() {
        GameData::CURRENT_MATCH_TYPE = qint32(Constants::MATCH_COINS);
        GameData::currentTankNum = 2;
        GameData::playerProfile->setDisplayName(QStringLiteral("Rex"));
        GameData::myCoins = 159;
        GameData::oppCoins = 4;
        // Kills are not stored: a player's kills are the other one's deaths. With 2 here and 1
        // below, Rex gets 2 kills and 1 death, Mara 1 kill and 2 deaths.
        GameData::oppDeaths = 2;
        GameData::myDeaths = 1;
        opponent(0, QStringLiteral("Mara"));
    }
    // Loading finishes through the event loop, which qWaitFor keeps running; it gives up and
    // returns false after 10 seconds.
    bool composed(SharableImage& image) {
        return QTest::qWaitFor([&] { return image.isComposed(); }, 10000);
    }
    // Writes the last recorded picture to the build folder for viewing, and does nothing if none
    // was recorded. A failing QVERIFY marks the test as failed but returns from this helper alone,
    // so the calling test goes on.
    void keep(const QString& name) const {
        if (m_saved.isEmpty())
            return;
        const QString path =
            QStringLiteral(KF_BINARY_DIR "/screens/community/") + name + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(m_saved.last().save(path));
    }

private slots:
    void initTestCase() {
        QVERIFY(f.initOnce());
        // The result pictures' folder: one comic picture of each match type.
        for (const char* file :
             {"coin_pic_1.png", "coin_pic_2.png", "trophy_pic_1.png", "one_on_one_pic_3.png"}) {
            QImage comic(760, 330, QImage::Format_RGB32);
            comic.fill(QColor(0xCFD39A));
            QPainter p(&comic);
            p.setPen(QPen(QColor(0x2437AA), 6));
            // The pen is 6 wide and centred on the line, so an inset of 3 keeps the whole frame
            // inside the 760 x 330 picture.
            p.drawRect(comic.rect().adjusted(3, 3, -3, -3));
            p.drawText(comic.rect(), Qt::AlignCenter, QString::fromLatin1(file));
            p.end();
            // A failure here ends initTestCase(), and Qt Test then runs none of the tests, which
            // rely on these files.
            QVERIFY(comic.save(m_pictures.filePath(QString::fromLatin1(file))));
        }
    }
    void init() {
        f.start();
        m_saved.clear();
        m_answer = QStringLiteral("saved");
        // QTemporaryDir::path() ends without a slash, so one is added; the base in the failed
        // download test ends with one too.
        SharableImage::picturesBase = [this] { return m_pictures.path() + u'/'; };
        SharableImage::saveImage = [this](const QImage& image) {
            m_saved << image;
            return m_answer;
        };
    }
    // The hooks capture this object and the opponent is static, so both are emptied before the
    // next test or data row starts.
    void cleanup() {
        SharableImage::picturesBase = {};
        SharableImage::saveImage = {};
        GameData::oppUser = QVariant();
        f.stop();
    }

    // "left" and "tank1" belong to the winner's side, "right" and "tank2" to the loser's. When the
    // match is lost the player moves to the right, and his figures and tank move with him.
    void theComposition_data() {
        QTest::addColumn<bool>("won");
        QTest::addColumn<bool>("draw");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("tank1");
        QTest::addColumn<QString>("tank2");
        QTest::addColumn<QList<quint32>>("leftFigures"); // coins, kills, deaths
        QTest::addColumn<QList<quint32>>("rightFigures");
        QTest::newRow("won") << true << false << "Rex"
                             << "Mara"
                             << "vehicle_03.png"
                             << "vehicle_01.png" << QList<quint32>{159, 2, 1} << QList<quint32>{4, 1, 2};
        QTest::newRow("lost") << false << false << "Mara"
                              << "Rex"
                              << "vehicle_01.png"
                              << "vehicle_03.png" << QList<quint32>{4, 1, 2} << QList<quint32>{159, 2, 1};
        // Both players stand at 9 coins before the bonus. The win's 159 is 9 + 150, so half the
        // bonus makes 9 + 75 = 84. Since init() is passed true, the player takes the left side.
        QTest::newRow("draw, passed as won")
            << true << true << "Rex"
            << "Mara"
            << "vehicle_03.png"
            << "vehicle_01.png" << QList<quint32>{84, 2, 1} << QList<quint32>{9, 1, 2};
    }
    // Follows one picture through its life: init() fills both sides, loadImage() queues the parts
    // and raises the overlay, and the finished composition goes to the save hook once.
    void theComposition() {
        QFETCH(bool, won);
        QFETCH(bool, draw);
        coinMatch();
        if (draw) {
            GameData::myCoins = 84; // 9 and half the bonus
            GameData::oppCoins = 9;
        }
        SharableImage image;
        image.init(won);
        QCOMPARE(image.matchType(), Constants::MATCH_COINS);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QList<quint32>, leftFigures);
        QFETCH(QList<quint32>, rightFigures);
        auto figures = [](const SharableImage::Side& s) {
            return QList<quint32>{s.coins, s.kills, s.deaths};
        };
        QCOMPARE(image.winner().name, left);
        QCOMPARE(image.loser().name, right);
        QCOMPARE(figures(image.winner()), leftFigures);
        QCOMPARE(figures(image.loser()), rightFigures);

        image.loadImage(2, QStringLiteral("Better luck next time"));
        // No event loop has run since loadImage(), so the loading state and the overlay must be
        // there as soon as it returns. They have to be checked before composed() lets the load
        // finish.
        QVERIFY(image.isLoading());
        QVERIFY(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QCOMPARE(image.queuedNames(), (QStringList{"pic", "bg", "speechbubble", "tank1", "tank2"}));
        // A draw shows the coin picture of its number, not the draw picture.
        QCOMPARE(QFileInfo(image.sourceOf(QStringLiteral("pic"))).fileName(),
                 QStringLiteral("coin_pic_2.png"));
        QFETCH(QString, tank1);
        QFETCH(QString, tank2);
        QCOMPARE(QFileInfo(image.sourceOf(QStringLiteral("tank1"))).fileName(), tank1);
        QCOMPARE(QFileInfo(image.sourceOf(QStringLiteral("tank2"))).fileName(), tank2);
        QVERIFY(composed(image));
        QVERIFY(image.isSaved());
        QCOMPARE(m_saved.size(), 1);
        const QImage& picture = m_saved.first();
        // As large as the background, opaque.
        QCOMPARE(picture.size(), QSize(1000, 520));
        QVERIFY(!picture.hasAlphaChannel());
        // The overlay reached its end and went.
        f.advance(0.3);
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        // The file name takes the row's tag up to the first comma: "draw, passed as won" gives
        // sharable_draw.png.
        keep(QStringLiteral("sharable_") + QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0));
        // Once saved, a second tap does nothing: no download, no overlay, no dialog.
        image.loadImage(2, QStringLiteral("again"));
        QVERIFY(!image.isLoading());
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QCOMPARE(m_saved.size(), 1);
    }

    // The match type picks the start of the file name and the number its end: one on one with 3
    // gives one_on_one_pic_3.png. The rows use files painted in initTestCase().
    void eachMatchTypesPicture_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("coins") << int(Constants::MATCH_COINS) << 1u << "coin_pic_1.png";
        QTest::newRow("trophy") << int(Constants::MATCH_TROPHY) << 1u << "trophy_pic_1.png";
        QTest::newRow("one on one") << int(Constants::MATCH_ONE_ON_ONE) << 3u << "one_on_one_pic_3.png";
    }
    void eachMatchTypesPicture() {
        QFETCH(int, type);
        QFETCH(quint32, number);
        QFETCH(QString, file);
        coinMatch();
        // Set after coinMatch(), which would put the type back to coins, and before init().
        GameData::CURRENT_MATCH_TYPE = type;
        SharableImage image;
        image.init(true);
        image.loadImage(number, QStringLiteral("Tease"));
        QCOMPARE(QFileInfo(image.sourceOf(QStringLiteral("pic"))).fileName(), file);
        QVERIFY(composed(image));
    }

    void aFailedDownloadIsLeftOut() {
        coinMatch();
        SharableImage::picturesBase = [] { return QStringLiteral("http://127.0.0.1:1/dev/kestrel_field/"); };
        SharableImage image;
        image.init(true);
        // Qt Test fails the test if the announced message never comes, so this also checks that
        // the failure is logged under the name "pic".
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(QStringLiteral("^\\[SharableImage\\] error occured with,pic,")));
        image.loadImage(1, QStringLiteral("No picture today"));
        QVERIFY(composed(image));
        QVERIFY(image.isSaved());
        QCOMPARE(m_saved.first().size(), QSize(1000, 520));
        f.advance(0.3);
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        keep(QStringLiteral("sharable_without_picture"));
    }

    // The composed picture outlives a cancelled save: the later calls offer it again without
    // loading, until an answer marks it as saved. The fourth call then adds nothing, and the count
    // stays at 3.
    void aCancelledSaveKeepsThePicture() {
        coinMatch();
        SharableImage image;
        image.init(true);
        m_answer.clear();
        image.loadImage(1, QStringLiteral("Tease"));
        QVERIFY(composed(image));
        QVERIFY(!image.isSaved());
        QCOMPARE(m_saved.size(), 1);
        // Again: the same picture offered again, nothing downloaded.
        image.loadImage(1, QStringLiteral("Tease"));
        QVERIFY(!image.isLoading());
        QCOMPARE(m_saved.size(), 2);
        QCOMPARE(m_saved[1], m_saved[0]);
        m_answer = QStringLiteral("saved");
        image.loadImage(1, QStringLiteral("Tease"));
        QVERIFY(image.isSaved());
        QCOMPARE(m_saved.size(), 3);
        image.loadImage(1, QStringLiteral("Tease"));
        QCOMPARE(m_saved.size(), 3);
    }

    // Number 0 drops "pic" from the queue and tank 9 drops "tank2". The speech bubble is queued
    // even though the line is empty, and the rest is still composed and saved.
    void noNumberNoLineAndABadTank() {
        coinMatch();
        opponent(9, QStringLiteral("Mara"));
        SharableImage image;
        QTest::ignoreMessage(QtInfoMsg,
                             "[SharableImage] the opponent's tank names no vehicle picture: left out");
        image.init(true);
        QVERIFY(!image.loser().tank);
        image.loadImage(0, QString());
        QCOMPARE(image.queuedNames(), (QStringList{"bg", "speechbubble", "tank1"}));
        QVERIFY(composed(image));
        QVERIFY(image.isSaved());
        keep(QStringLiteral("sharable_no_number"));
    }

    void aWinnerKeepsAPng() {
        QTemporaryDir folder;
        kf::SaveDialog::setTargetFolder(folder.path());
        // init() has already set both hooks, so they are emptied here to let the default saving
        // and the default picture folder run.
        SharableImage::saveImage = {};
        // The result pictures shipped with the game.
        SharableImage::picturesBase = {};
        coinMatch();
        SharableImage image;
        image.init(true);
        image.loadImage(1, QStringLiteral("Is that all you've got?"));
        QVERIFY(composed(image));
        QVERIFY(image.isSaved());
        // The target folder is a static setting that would outlive this test, while the temporary
        // folder is deleted at its end.
        kf::SaveDialog::setTargetFolder({});
        QImageReader reader(folder.filePath(SharableImage::FILE_NAME));
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(1000, 520));
        // With the shipped comic picture, to look at.
        m_saved << reader.read();
        // The save hook was empty in this test, so m_saved holds nothing but the picture just read
        // back; without it keep() would write no file.
        keep(QStringLiteral("sharable_shipped"));
    }
};

QTEST_MAIN(TestSharableImage)
#include "tst_sharableimage.moc"
