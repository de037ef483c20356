// The pieces of the lobby's challenge list and message line: the received-challenge row with its
// answer bar, the count badge, and the message line with a friend's achievement.

#include "tests/game/PopUpStage.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/net/NetInvitation.h"
#include "engine/ui/ImageLoader.h"
#include "game/data/Constants.h"
#include "game/ui/uistates/lobby/ChallengeBox.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/ui/uistates/lobby/lobbynotification/LobbyNotification.h"
#include "game/ui/uistates/lobby/lobbynotification/NotifyIcon.h"

#include <QtTest>

namespace {
// A received challenge wrapped in a QVariant, the form in which ChallengeBox takes it. The
// inviter's account name differs from the sender name in the parameters, so the message tests show
// which of the two is used. Room and map number are the same for all the tests.
QVariant invitation(int matchType, int seconds = 20, const QString& sender = QStringLiteral("Ace")) {
    kf::NetInvitation inv;
    inv.id = 7;
    inv.inviter.id = 3;
    inv.inviter.name = QStringLiteral("Guest#3");
    inv.secondsForAnswer = seconds;
    inv.params.putUtf(Constants::CHALLENGE_ROOM_NAME, QStringLiteral("GR_30.125"));
    inv.params.putUtf(Constants::CHALLENGE_SENDER_NAME, sender);
    inv.params.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(matchType));
    inv.params.putByte(Constants::CHALLENGE_MAP_NUM, 1);
    return QVariant::fromValue(inv);
}
} // namespace

// Each test puts one piece on a new stage and moves time on with PopUpStage::advance, in seconds.
// The pieces take their textures from the static LobbySection::lobbyAssets, so it is set in init
// before any of them is made and cleared again in cleanup.
class TestChallengeBox : public QObject {
    Q_OBJECT
    PopUpStage m_s;

private slots:
    void initTestCase() {
        QVERIFY(m_s.load(
            {QStringLiteral("fonts"), QStringLiteral("permcontent"), QStringLiteral("lobbycontent")}));
    }
    void init() {
        m_s.setUp(this);
        LobbySection::lobbyAssets = m_s.store.get();
    }
    void cleanup() {
        m_s.tearDown();
        LobbySection::lobbyAssets = nullptr;
    }

    void messageAndIconByMatchType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QPointF>("iconAt");
        QTest::newRow("coins") << 0 << "Ace has send you a challenge for 'COINS COLLECTION CRUSADE' match !!"
                               << QPointF(44.5, 79.4);
        QTest::newRow("trophy") << 1 << "Ace has send you a challenge for 'CAPTURE THE TROPHY' match !!"
                                << QPointF(42.9, 79.9);
        QTest::newRow("one on one") << 5 << "Ace has send you a challenge for 'ONE ON ONE' match !!"
                                    << QPointF(42.9, 79.9);
        // A type without a challenge text gives an empty message and no icon; the default QPointF
        // stands for "no icon" in the check.
        QTest::newRow("other") << 3 << "" << QPointF();
    }
    void messageAndIconByMatchType() {
        QFETCH(int, type);
        QFETCH(QPointF, iconAt);
        auto* row = new ChallengeBox(invitation(type));
        m_s.root->addChild(row);
        // QTEST compares with the column of that name in the current data row, so the message
        // needs no QFETCH.
        QTEST(row->message()->text(), "message");
        QCOMPARE(QPointF(row->message()->x(), row->message()->y()), QPointF(174, 19));
        // A default QPointF is (0, 0) and counts as null. A real icon could therefore not be
        // expected at exactly that point.
        if (iconAt.isNull()) {
            QVERIFY(!row->icon());
        } else {
            QVERIFY(row->icon());
            QVERIFY(!row->icon()->texture().isNull());
            QCOMPARE(QPointF(row->icon()->x(), row->icon()->y()), iconAt);
        }
        // The placeholder picture, the buttons by name centred on their places.
        QVERIFY(!row->picture()->image()->texture().isNull());
        QCOMPARE(row->acceptButton()->name(), QStringLiteral("greenBtn"));
        QCOMPARE(row->declineButton()->name(), QStringLiteral("redBtn"));
        // Measured in the row's own coordinates, so the check does not depend on where the row
        // stands on the stage.
        QCOMPARE(row->acceptButton()->bounds(row).center(), QPointF(657, 79));
        QCOMPARE(row->declineButton()->bounds(row).center(), QPointF(749, 76.95));
    }

    // With 20 s the bar gains 1/400 of its width every 50 ms and is full after 20 s, when the row
    // says its time is up, once.
    void answerBarFillsOverTheAnswerTime() {
        auto* row = new ChallengeBox(invitation(1, 20));
        m_s.root->addChild(row);
        int timeUps = 0;
        row->addEventListener(CustomSFXEvent::CHALLENGE_TIME_UP, [&timeUps](kf::Event&) { ++timeUps; });
        const double w = row->fillWidth();
        QCOMPARE(w, 788.0);
        // 20 s in steps of 50 ms are 20 x 20 = 400 ticks.
        QCOMPARE(row->repeatCount(), 400);
        QCOMPARE(row->barHolder()->clipRect()->width(), 0.0);
        PopUpStage::advance(0.05);
        // The width is rounded down to whole points: 788 / 400 = 1.97 shows as 1.
        QCOMPARE(row->barWidth(), std::floor(w / 400));
        // 0.05 + 9.95 = 10 s, which is 200 ticks and half the width, 394 points.
        PopUpStage::advance(9.95);
        QCOMPARE(row->ticks(), 200);
        QCOMPARE(row->barWidth(), std::floor(w / 2));
        QCOMPARE(row->barHolder()->clipRect()->width(), row->barWidth());
        // The glow starts 4 points before the end of the bar, here at 394 - 4 = 390.
        QCOMPARE(row->glow()->x(), row->barWidth() - 4);
        QCOMPARE(timeUps, 0);
        // 19.95 s are 399 ticks, one short of the end, so the time must not be up yet.
        PopUpStage::advance(9.95);
        QCOMPARE(timeUps, 0);
        PopUpStage::advance(0.05);
        QCOMPARE(row->barWidth(), w);
        QCOMPARE(timeUps, 1);
        // Time past the end must add neither ticks nor a second event.
        PopUpStage::advance(5);
        QCOMPARE(timeUps, 1);
        QCOMPARE(row->ticks(), 400);

        const QString shot = QStringLiteral(KF_BINARY_DIR "/screens/lobby/challenge_row_full.png");
        QDir().mkpath(QFileInfo(shot).path());
        QVERIFY(m_s.stage->renderToImage().save(shot));
    }

    // The invitation's own answer time drives the bar; one outside 1 to 60 s gives 20 s.
    void answerTimeFromTheInvitation_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("used");
        QTest::newRow("10 s") << 10 << 10;
        QTest::newRow("60 s") << 60 << 60;
        QTest::newRow("none") << 0 << 20;
        QTest::newRow("negative") << -5 << 20;
        QTest::newRow("too long") << 3600 << 20;
    }
    void answerTimeFromTheInvitation() {
        QFETCH(int, given);
        auto* row = new ChallengeBox(invitation(0, given));
        m_s.root->addChild(row);
        QTEST(row->answerSeconds(), "used");
        // The tick stays at 50 ms whatever the time, so the number of ticks changes instead: 10 s
        // give 200 and 60 s give 1200.
        QCOMPARE(row->repeatCount(), row->answerSeconds() * 20);
    }

    // A disposed row's timer stops: no time-up afterwards.
    void disposedRowStopsItsTimer() {
        auto* row = new ChallengeBox(invitation(5));
        m_s.root->addChild(row);
        int timeUps = 0;
        row->addEventListener(CustomSFXEvent::CHALLENGE_TIME_UP, [&timeUps](kf::Event&) { ++timeUps; });
        // A quarter of the 20 s has run, so the timer is at work when the row is disposed.
        PopUpStage::advance(5);
        row->dispose();
        // Well past the 15 s that were left, so a timer still running would have sent its event.
        PopUpStage::advance(30);
        QCOMPARE(timeUps, 0);
        PopUpStage::flush();
    }

    // The challenger's name is one line of plain text, cut to the name length.
    void senderNameIsPlainAndShort() {
        auto* row = new ChallengeBox(invitation(0, 20, QStringLiteral("<b>Very\nLong Name Indeed</b>")));
        m_s.root->addChild(row);
        QVERIFY(row->message()->text().startsWith(QStringLiteral("<b>Very Long has send")));
    }

    // A challenger's public profile picture is fetched only when it is logged in socially with a
    // social id of ASCII digits, and only from the picture host that is set.
    void profilePictureOnlyForDigitIds_data() {
        QTest::addColumn<QString>("loginKind");
        QTest::addColumn<QString>("socialId");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("source");
        const QString host = QStringLiteral("http://127.0.0.1:9");
        // The one row that gives a picture address: the host, the id and the fixed ending. In the
        // rows below, a single changed value has to leave the source empty.
        QTest::newRow("social, digits") << "LPFb"
                                        << "1234567" << host << host + "/1234567/picture?type=square";
        QTest::newRow("guest") << "LPG"
                               << "1234567" << host << "";
        QTest::newRow("letters") << "LPFb"
                                 << "12ab" << host << "";
        // The id becomes part of the path, so a slash, dots or a question mark in it would change
        // which address is asked for.
        QTest::newRow("a path") << "LPFb"
                                << "../1" << host << "";
        QTest::newRow("a query") << "LPFb"
                                 << "1?x=2" << host << "";
        // Digits alone are not enough, as the length of the id is limited too.
        QTest::newRow("too long") << "LPFb" << QString(40, u'7') << host << "";
        QTest::newRow("no host set") << "LPFb"
                                     << "1234567"
                                     << ""
                                     << "";
    }
    void profilePictureOnlyForDigitIds() {
        QFETCH(QString, loginKind);
        QFETCH(QString, socialId);
        QFETCH(QString, host);
        Constants::socialPictureHost = host;
        QVariant invite = invitation(0);
        // value() returns a copy, so the changed invitation has to be wrapped in a new QVariant
        // for the row.
        auto inv = invite.value<kf::NetInvitation>();
        kf::proto::DataObject uo;
        uo.putUtf(Constants::LOGIN_PROFILE, loginKind);
        uo.putUtf(Constants::USER_FB_ID, socialId);
        // Login kind and social id are looked up in the inviter's own user variables, not in the
        // parameters of the challenge.
        inv.inviter.variables.putObject(Constants::USER_OBJECT, uo);
        auto* row = new ChallengeBox(QVariant::fromValue(inv));
        m_s.root->addChild(row);
        QTEST(row->picture()->source(), "source");
        // The host is a static setting shared by all rows, so it is emptied again for the tests
        // that follow.
        Constants::socialPictureHost.clear();
    }

    // The badge starts hidden at scale 0, grows when it is given a count and shrinks away again at
    // 0.
    void badgeGrowsAndShrinks() {
        auto* badge = new NotifyIcon;
        m_s.root->addChild(badge);
        QVERIFY(!badge->visible());
        QCOMPARE(badge->scaleX(), 0.0);
        QCOMPARE(badge->countText()->text(), QStringLiteral("-"));
        QVERIFY(!badge->touchable());
        badge->show(3);
        QCOMPARE(badge->countText()->text(), QStringLiteral("3"));
        PopUpStage::advance(0.1);
        QVERIFY(badge->visible());
        // Half the size after 0.1 s and full opacity after 0.2 s put the whole growth at 0.2 s.
        QCOMPARE(badge->scaleX(), 0.5);
        PopUpStage::advance(0.1);
        QCOMPARE(badge->alpha(), 1.0);
        QCOMPARE(badge->countText()->color(), QColor(Qt::white));
        badge->show(0);
        PopUpStage::advance(0.2);
        QCOMPARE(badge->scaleX(), 0.0);
        QVERIFY(!badge->visible());
        // The count is not changed to 0, so the badge shows its last number while it shrinks.
        QCOMPARE(badge->countText()->text(), QStringLiteral("3"));
    }

    // The welcome text comes in 0.3 s after it is set; a friend's achievement replaces it at once,
    // right of its icon; an unknown achievement changes nothing.
    void messageLine() {
        auto* line = new LobbyNotification;
        line->setPosition(603, 500);
        m_s.root->addChild(line);
        QVERIFY(!line->text()->visible());
        QVERIFY(!line->icon()->visible());
        line->setMessage(LobbyNotification::WELCOME_MSG);
        // Still inside the 0.3 s delay. The text may already be switched on, as long as it is
        // fully transparent.
        PopUpStage::advance(0.25);
        QVERIFY(!line->text()->visible() || line->text()->alpha() == 0);
        // 0.35 s in all, just past the delay, so the text has to be visible, though not yet fully
        // opaque.
        PopUpStage::advance(0.1);
        QVERIFY(line->text()->visible());
        QCOMPARE(line->text()->text(), QStringLiteral("Welcome to the Lobby !!"));
        PopUpStage::advance(0.4);
        QCOMPARE(line->text()->alpha(), 1.0);
        // Without an icon the text is centred on the line's own origin.
        QCOMPARE(line->text()->bounds(line).center(), QPointF(0, 0));

        line->setAchievementMessage(4, QStringLiteral("Zed"));
        QCOMPARE(line->text()->text(), QStringLiteral("Zed has unlocked 'Challenger!' achievement."));
        QVERIFY(line->icon()->visible());
        QCOMPARE(line->icon()->texture().size(),
                 m_s.store->getTexture(QStringLiteral("Achievements/icons/Accept10 ChallengesRequestToPlay"))
                     .size());
        const double textCentre = line->text()->bounds(line).center().x();
        // The text begins 8 points after -280 plus half the icon's width. With an icon 40 wide and
        // a text 200 wide its centre would be at -280 + 20 + 100 + 8 = -152.
        QCOMPARE(textCentre, -280 + line->icon()->size().width() / 2 + line->text()->size().width() / 2 + 8);
        QVERIFY(line->text()->bounds(line).left() > line->icon()->bounds(line).right());
        const QString shot = QStringLiteral(KF_BINARY_DIR "/screens/lobby/message_line.png");
        QDir().mkpath(QFileInfo(shot).path());
        QVERIFY(m_s.stage->renderToImage().save(shot));

        // The ids run from 0 to 9, so 10 is the first unknown one and the earlier message has to
        // stay.
        line->setAchievementMessage(10, QStringLiteral("Zed"));
        QCOMPARE(line->text()->text(), QStringLiteral("Zed has unlocked 'Challenger!' achievement."));
        line->setMessage(LobbyNotification::WELCOME_MSG);
        // Covers the 0.3 s delay and the fade. The icon has to go, and the text has to move back
        // from beside it to the middle.
        PopUpStage::advance(0.8);
        QCOMPARE(line->text()->text(), QStringLiteral("Welcome to the Lobby !!"));
        QVERIFY(!line->icon()->visible());
        QCOMPARE(line->text()->bounds(line).center(), QPointF(0, 0));
    }

    // Checks the table behind the achievement messages. Each id from 0 to 9 needs an icon name
    // that leads to a loaded texture, and an id below the range gives an empty label.
    void achievementTable() {
        QCOMPARE(LobbyNotification::achievementLabel(8), QStringLiteral("'Tressure Collector' achievement."));
        QCOMPARE(LobbyNotification::achievementIcon(0),
                 QStringLiteral("Achievements/icons/MaxTrophySnatcher"));
        for (int id = 0; id < 10; ++id)
            QVERIFY2(!m_s.store->getTexture(LobbyNotification::achievementIcon(id)).isNull(),
                     qPrintable(QString::number(id)));
        QVERIFY(LobbyNotification::achievementLabel(-1).isEmpty());
    }
};

QTEST_MAIN(TestChallengeBox)
#include "tst_challengebox.moc"
