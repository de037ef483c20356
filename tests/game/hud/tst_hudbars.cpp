/*
 * Checks the match HUD bars one by one: the countdown clock, the score, the player bar in its
 * several looks and the power-up bar. Each test gets a fresh fixture, whose store gives the
 * textures and whose root carries the bars that need a place on the display list. The clock runs
 * only as far as a test advances its ticker, in milliseconds, while the animated fills are moved
 * on by HudFixture::advance in seconds. The bars read match type, lives, deaths and map number
 * from static GameData fields, so a test sets those before the call that makes the bar read them.
 */
#include "HudFixture.h"

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/hud/PlayerBar.h"
#include "game/ui/hud/PowerUpBar.h"
#include "game/ui/hud/ScoreBar.h"
#include "game/ui/hud/TankLife.h"
#include "game/ui/hud/TimerBar.h"

#include <limits>

// QtTest runs the private slots. A slot ending in _data fills the table for the slot with the same
// name, which then runs once per row and reads its columns with QFETCH.
class TestHudBars : public QObject {
    Q_OBJECT
    std::unique_ptr<HudFixture> f;

    // A clock together with the sprite that holds it, so that a test can listen on both and tell
    // whether an event bubbles.
    struct Clock {
        kf::Sprite* parent;
        TimerBar* bar;
        int timeOvers = 0;
        int heardAbove = 0;
    };
    // Hangs the clock under its own parent below the fixture's root. No total time is set and
    // nothing is started, so each test begins with a clock at 00:00.
    Clock makeClock(HudFixture& fx) {
        Clock c{new kf::Sprite(), nullptr};
        fx.root->addChild(c.parent);
        c.bar = new TimerBar(fx.store.get());
        c.parent->addChild(c.bar);
        return c;
    }

private slots:
    // Runs before each test and each data row, so no row sees bars left by the one before it.
    void init() { f = std::make_unique<HudFixture>(); }
    void cleanup() { f.reset(); }

    void formatsMinutesAndSeconds_data() {
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << "00:00";
        QTest::newRow("59") << 59u << "00:59";
        // 65 is 1 x 60 + 5, and both parts are padded to two digits.
        QTest::newRow("65") << 65u << "01:05";
        QTest::newRow("180") << 180u << "03:00";
        // Minutes do not roll over into hours: 6000 / 60 = 100, so the first part simply grows to
        // three digits.
        QTest::newRow("6000") << 6000u << "100:00";
    }
    void formatsMinutesAndSeconds() {
        QFETCH(quint32, seconds);
        QFETCH(QString, text);
        QCOMPARE(TimerBar::formatTime(seconds), text);
    }

    // Walks a 180 s clock to its end: 1 s, then 178 s, then the last second. TIME_OVER has to come
    // once, at second 180, and be heard on the parent as well as on the clock.
    void countsDownAndReportsTimeOverOnceBubbling() {
        Clock c = makeClock(*f);
        int onClock = 0, above = 0;
        c.bar->addEventListener(GamePlayEvent::TIME_OVER, [&](kf::Event&) { ++onClock; });
        c.parent->addEventListener(GamePlayEvent::TIME_OVER, [&](kf::Event&) { ++above; });
        QCOMPARE(c.bar->text(), QStringLiteral("00:00"));
        QCOMPARE(GameData::currentGameTime, 0u);
        c.bar->setTotalTime(180);
        c.bar->startTimer();
        QCOMPARE(c.bar->text(), QStringLiteral("03:00"));
        // One millisecond short of a whole second leaves the text alone. The next millisecond
        // completes it, and 180 - 1 = 179 s reads 02:59.
        c.bar->ticker()->advance(999);
        QCOMPARE(c.bar->text(), QStringLiteral("03:00"));
        c.bar->ticker()->advance(1);
        QCOMPARE(c.bar->text(), QStringLiteral("02:59"));
        // Now 1 + 178 = 179 seconds are gone and one is left, so the event must still be missing.
        c.bar->ticker()->advance(178 * 1000);
        QCOMPARE(onClock, 0);
        c.bar->ticker()->advance(1000);
        QCOMPARE(c.bar->text(), QStringLiteral("00:00"));
        QCOMPARE(onClock, 1);
        QCOMPARE(above, 1);
        QCOMPARE(c.bar->getCurrentGameTime(), 180u);
        QCOMPARE(GameData::currentGameTime, 180u);
        // A finished clock stays finished: neither more time nor a resume may count to 181 or send
        // TIME_OVER again.
        c.bar->ticker()->advance(10000);
        c.bar->resumeTimer();
        c.bar->ticker()->advance(10000);
        QCOMPARE(onClock, 1);
        QCOMPARE(c.bar->getCurrentGameTime(), 180u);
        QCOMPARE(c.bar->text(), QStringLiteral("00:00"));
    }

    // The 700 ms run before the pause are dropped, so the first second after the resume takes a
    // full 999 + 1 ms. Were they kept, that second would end after 300 ms and the check at 999 ms
    // would fail.
    void pauseLosesThePartOfASecond() {
        Clock c = makeClock(*f);
        c.bar->setTotalTime(60);
        c.bar->startTimer();
        c.bar->ticker()->advance(700);
        c.bar->pauseTimer();
        c.bar->ticker()->advance(5000); // asleep: nothing runs
        QCOMPARE(c.bar->getCurrentGameTime(), 0u);
        c.bar->resumeTimer();
        c.bar->ticker()->advance(999);
        QCOMPARE(c.bar->getCurrentGameTime(), 0u);
        c.bar->ticker()->advance(1);
        QCOMPARE(c.bar->getCurrentGameTime(), 1u);
        QCOMPARE(c.bar->text(), QStringLiteral("00:59"));
    }

    // Resume must not work as a start: without startTimer before it the clock stays unstarted.
    void pauseAndResumeBeforeStartDoNothing() {
        Clock c = makeClock(*f);
        c.bar->pauseTimer();
        c.bar->resumeTimer();
        QVERIFY(!c.bar->isStarted());
        QCOMPARE(c.bar->getCurrentGameTime(), 0u);
        QCOMPARE(c.bar->text(), QStringLiteral("00:00"));
    }

    // Totals that give no usable time. The clock must show 00:00 and send no TIME_OVER, yet go on
    // counting the seconds played, here 300 000 ms as 300.
    void clockWithoutTimeNeverEnds_data() {
        QTest::addColumn<double>("total");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -5.0;
        // NaN compares false with any number, so a test such as total <= 0 alone would not catch
        // it.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void clockWithoutTimeNeverEnds() {
        QFETCH(double, total);
        Clock c = makeClock(*f);
        int overs = 0;
        c.bar->addEventListener(GamePlayEvent::TIME_OVER, [&](kf::Event&) { ++overs; });
        c.bar->setTotalTime(total);
        c.bar->startTimer();
        c.bar->ticker()->advance(300 * 1000);
        QCOMPARE(overs, 0);
        QCOMPARE(c.bar->remaining(), 0u);
        QCOMPARE(c.bar->text(), QStringLiteral("00:00"));
        QCOMPARE(c.bar->getCurrentGameTime(), 300u);
    }

    void disposedClockStopsTicking() {
        Clock c = makeClock(*f);
        c.bar->setTotalTime(10);
        c.bar->startTimer();
        // Taken before dispose so that the ticker can still be asked afterwards. The test
        // therefore needs the ticker to outlive the dispose call.
        MatchTicker* ticker = c.bar->ticker();
        c.bar->dispose();
        QVERIFY(!ticker->isRunning());
        // Twice the total time, which would run the clock to its end if the ticker still counted.
        ticker->advance(20000);
        QCOMPARE(ticker->currentCount(), 0);
    }

    // Until the first updateScore the text is a placeholder. Then the opponent's deaths stand
    // first, as the player's kills, and the player's own deaths second: 2 and 1 give "2 / 1".
    void scoreBarShowsKillsOverDeaths() {
        ScoreBar bar(f->store.get());
        QCOMPARE(bar.text(), QStringLiteral("-/-"));
        GameData::oppDeaths = 2;
        GameData::myDeaths = 1;
        bar.updateScore();
        QCOMPARE(bar.text(), QStringLiteral("2 / 1"));
    }

    // One flag per life from left to right. Lost lives go dark from the right: 5 lives with 2
    // deaths leave 3 lit and then 2 dark.
    void infiltrationBarShowsLivesAndLevel_data() {
        QTest::addColumn<double>("lives");
        QTest::addColumn<quint32>("deaths");
        QTest::addColumn<QList<bool>>("lit");
        QTest::newRow("3 lives, 1 death") << 3.0 << 1u << QList<bool>{true, true, false};
        QTest::newRow("3 lives, none lost") << 3.0 << 0u << QList<bool>{true, true, true};
        // 2 - 5 is below zero, so the lit count has to stop at none while both life icons stay in
        // the row.
        QTest::newRow("more deaths than lives") << 2.0 << 5u << QList<bool>{false, false};
        QTest::newRow("level of 5 lives") << 5.0 << 2u << QList<bool>{true, true, true, false, false};
    }
    void infiltrationBarShowsLivesAndLevel() {
        QFETCH(double, lives);
        QFETCH(quint32, deaths);
        QFETCH(QList<bool>, lit);
        // Type 4 is the look with lives and a level number. It is set before setPlayerBarType,
        // which takes no argument and so has to find the type in GameData.
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::totalSinglePlayerLives = lives;
        GameData::myDeaths = deaths;
        GameData::currentMapNumber = 7;
        PlayerBar bar(f->store.get());
        bar.setPlayerBarType();
        bar.updateData(QStringLiteral("Ana"), QStringLiteral("0/0"));
        QCOMPARE(bar.lives().size(), lit.size());
        for (int i = 0; i < lit.size(); ++i) {
            QCOMPARE(bar.lives().at(i)->isLive(), lit.at(i));
            // The icons stand 80 points apart, so the third is at FirstLifeX + 160.
            QCOMPARE(bar.lives().at(i)->x(), PlayerBar::FirstLifeX + 80 * i);
        }
        QCOMPARE(bar.levelText(), QStringLiteral("7"));
        // updateData was given "0/0", but this look shows the level in place of a score.
        QVERIFY(!bar.isScoreShown());
    }

    // The ratio is the first number over the second, kept within 0 to 1: 5/20 is 0.25, and 30/20
    // would be 1.5 but stops at 1. A zero total or text that is no number has to give 0 and not a
    // failed division.
    void coinBarFillsItsFraction_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<double>("ratio");
        QTest::newRow("5 of 20") << "5/20" << 0.25;
        QTest::newRow("all") << "20/20" << 1.0;
        QTest::newRow("no coins on the map") << "0/0" << 0.0;
        QTest::newRow("more than the total") << "30/20" << 1.0;
        QTest::newRow("not numbers") << "x/y" << 0.0;
    }
    void coinBarFillsItsFraction() {
        QFETCH(QString, score);
        QFETCH(double, ratio);
        GameData::CURRENT_MATCH_TYPE = 0;
        auto* bar = new PlayerBar(f->store.get());
        f->root->addChild(bar);
        bar->setPlayerBarType();
        QVERIFY(bar->isFillShown());
        bar->updateData(QStringLiteral("Ana"), score);
        HudFixture::advance(0.1);
        // Partway through the animation the fill must not be below its target. A full target is
        // let off, since the fill may still be on its way up to it.
        QVERIFY(bar->fillRatio() > ratio - 1e-9 || ratio == 1.0);
        HudFixture::advance(0.15);
        // QCOMPARE allows doubles a small relative difference, which shrinks to nothing at zero,
        // so the rows with ratio 0 need the fill to arrive exactly.
        QCOMPARE(bar->fillRatio(), ratio);
        // The fill is drawn from its left end over that fraction of its length.
        QCOMPARE(bar->fill()->clipRect()->width(), bar->fill()->size().width() * ratio);
        QCOMPARE(bar->fill()->clipRect()->left(), 0.0);
        QCOMPARE(bar->scoreText(), score);
    }

    // Of these four match types only coins has a fill, and one on one shows no score either. None
    // of them has life icons.
    void otherLooksHideWhatTheyLack_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("score");
        QTest::addColumn<bool>("fill");
        QTest::newRow("trophy") << 1 << true << false;
        QTest::newRow("practice") << 2 << true << false;
        QTest::newRow("one on one") << 5 << false << false;
        QTest::newRow("coins") << 0 << true << true;
    }
    void otherLooksHideWhatTheyLack() {
        QFETCH(int, type);
        QFETCH(bool, score);
        QFETCH(bool, fill);
        GameData::CURRENT_MATCH_TYPE = type;
        PlayerBar bar(f->store.get());
        bar.setPlayerBarType();
        QCOMPARE(bar.isScoreShown(), score);
        QCOMPARE(bar.isFillShown(), fill);
        QVERIFY(bar.lives().isEmpty());
        // A width above zero shows that a background picture was found for this look.
        QVERIFY(bar.base()->width() > 0);
    }

    // Names are cut to twelve characters. Markup is counted and shown as typed: "<b>bold</b>" is
    // 11 characters, so only the x of "xyz" still fits.
    void namesArePlainAndCut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "Ana" << "Ana";
        QTest::newRow("twelve") << "abcdefghijkl" << "abcdefghijkl";
        QTest::newRow("too long") << "abcdefghijklmnop" << "abcdefghijkl";
        QTest::newRow("markup stays text") << "<b>bold</b>xyz" << "<b>bold</b>x";
        // Eleven letters and one emoji make twelve characters but 13 QChars, as the emoji takes a
        // surrogate pair. A cut at 12 QChars would leave half of the pair behind.
        QTest::newRow("no split pair") << QString(11, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "b"
                                       << QString(11, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    }
    void namesArePlainAndCut() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        PlayerBar bar(f->store.get());
        bar.setPlayerBarType();
        bar.updateData(name, QStringLiteral("1/2"));
        QCOMPARE(bar.nameText(), shown);
    }

    // Runs a 10 s bar to its end and beyond. COMPLETE has to come once, even when onOver is called
    // again after the end.
    void powerUpBarEmptiesAndCompletesOnce() {
        auto* bar = new PowerUpBar(f->store.get(), PowerUpBar::SHIELD_BUBBLE, 10);
        f->root->addChild(bar);
        int completes = 0;
        bar->addEventListener(PowerUpBar::COMPLETE, [&](kf::Event&) { ++completes; });
        QVERIFY(!bar->touchable());
        HudFixture::advance(5);
        // The default ease empties it fast first: past the halfway mark at half time.
        QVERIFY(bar->fillRatio() < 0.3);
        QVERIFY(bar->fillRatio() > 0);
        // Relies on the fill being the second child of the bar. The cast is unchecked, so a new
        // order of children in PowerUpBar has to be followed here.
        auto* fill = static_cast<kf::Image*>(bar->getChildAt(1));
        QCOMPARE(fill->clipRect()->width(), fill->size().width() * bar->fillRatio());
        QCOMPARE(completes, 0);
        // 5 + 5.05 s is just past the 10 s, so rounding of the steps cannot leave the bar short of
        // its end.
        HudFixture::advance(5.05);
        QCOMPARE(bar->fillRatio(), 0.0);
        QCOMPARE(completes, 1);
        HudFixture::advance(5);
        bar->onOver();
        QCOMPARE(completes, 1);
    }

    // The trophy kind has no icon name. The other four need a name that leads to a texture in the
    // store, and a failure prints the kind concerned.
    void powerUpKindsWithIcons() {
        QVERIFY(PowerUpBar::iconName(PowerUpBar::TROPHY_BUBBLE).isEmpty());
        for (const QString& kind : {PowerUpBar::FREEZE_BUBBLE, PowerUpBar::SHIELD_BUBBLE,
                                    PowerUpBar::TANK_SPEED_BUBBLE, PowerUpBar::BULLET_DAMAGE_BUBBLE})
            QVERIFY2(!f->store->getTexture(PowerUpBar::iconName(kind)).isNull(), qPrintable(kind));
    }
};

// QTEST_MAIN writes the main function. The class with Q_OBJECT stands in a .cpp, so its moc output
// has to be included below it or the program does not link.
QTEST_MAIN(TestHudBars)
#include "tst_hudbars.moc"
