// The multiplayer result: the outcome rule (the end flags, the coin pair, the named winner), the
// bonus and the booking, the cards and set-ups, the picture list, the activity panel, the close
// back to the lobby; and pictures of a won, a lost and a drawn result.

#include "MatchFixture.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/gameover/GameOverScreen.h"
#include "game/ui/gameover/ScoreCard.h"
#include "game/ui/gameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"

#include <QtTest>

using gameover::GameOverScreen;

namespace {
// Creates and shows the result pop-up through the manager, as the game would. The outcome is
// worked out on the way, so room variables, end flags and winner must be in place before the call.
// Returns null when the manager holds no such screen.
GameOverScreen* showResult() {
    PopUpManager::initPopUp(PopUps::GAME_OVER_POPUP);
    PopUpManager::showPopUp(PopUps::GAME_OVER_POPUP);
    return qobject_cast<GameOverScreen*>(PopUpManager::popUp(PopUps::GAME_OVER_POPUP));
}

// The profile's record for one match type. It is a reference, so a test that compares before and
// after a booking takes a copy.
const MatchData& record(qint64 type) {
    return GameData::playerProfile->matchesData().at(GameData::playerProfile->getMatchDataIndex(type));
}

} // namespace

// The result screen has two static hooks, random and initSharableImage. They outlive a screen and
// a test, so whatever a test puts there has to be taken out again.
class TestMatchResult : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(MatchFixture::store()); }
    // Runs after each test function and each data row, so a fixed random number does not leak into
    // the next one.
    void cleanup() { GameOverScreen::random = {}; }

    void outcomeRule_data();
    void outcomeRule();
    void cardsShowBothPlayers();
    void pictureListPicksAPictureAndALine_data();
    void pictureListPicksAPictureAndALine();
    void activityAnswerFillsTwoRows();
    void backToLobbyClosesTheResult();
    void resultPictures_data();
    void resultPictures();
};

// slot, type, end flags, the room's pairs [player 1, player 2], the winner -> outcome and booking.
void TestMatchResult::outcomeRule_data() {
    // The rows show the order in which the rule decides. An end flag comes first, then the coin
    // pair in a coins match, and the named winner in the other types. A win adds 150 coins to the
    // own ones, a draw 75, a loss or a win by leaving nothing. The streak starts at 2 and becomes
    // 3 on a win, 0 on a loss, and stays on a draw.
    QTest::addColumn<quint32>("slot");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("iLeft");
    QTest::addColumn<bool>("oppLeft");
    QTest::addColumn<QList<int>>("coins");
    QTest::addColumn<QList<int>>("deaths");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<bool>("won");
    QTest::addColumn<bool>("draw");
    QTest::addColumn<quint32>("bookedCoins");
    QTest::addColumn<quint32>("streak"); // achID_3 from 2
    QTest::addColumn<QString>("ribbon");

    // 9 against 4 wins without a named winner, and 9 + 150 = 159 are booked.
    QTest::newRow("coins ahead") << 1u << 0 << false << false << QList<int>{9, 4} << QList<int>{1, 2} << ""
                                 << true << false << 159u << 3u << "YOU WON !!";
    // The winner's name says "me", but in a coins match the pair decides, so 4 against 9 is lost
    // and just the 4 coins are booked.
    QTest::newRow("coins behind") << 1u << 0 << false << false << QList<int>{4, 9} << QList<int>{0, 0} << "me"
                                  << false << false << 4u << 0u << "YOU LOSE !!";
    // A draw reports won and draw together and books 12 + 75 = 87.
    QTest::newRow("coins level") << 1u << 0 << false << false << QList<int>{12, 12} << QList<int>{0, 0}
                                 << "me" << true << true << 87u << 2u << "";
    // The same 9 against 4 seen from slot 2, where the own value is the second of the pair.
    QTest::newRow("coins ahead as player 2")
        << 2u << 0 << false << false << QList<int>{4, 9} << QList<int>{2, 1} << "" << true << false << 159u
        << 3u << "YOU WON !!";
    // The opponent's leaving wins the match even at 1 against 8, but without the bonus: the 1 coin
    // is all that is booked.
    QTest::newRow("opponent left while ahead")
        << 1u << 0 << false << true << QList<int>{1, 8} << QList<int>{0, 0} << "" << true << false << 1u << 3u
        << "YOU WON !!";
    // Leaving loses the match although the room names this player the winner.
    QTest::newRow("the player left") << 1u << 1 << true << false << QList<int>{5, 0} << QList<int>{0, 0}
                                     << "me" << false << false << 5u << 0u << "YOU LOSE !!";
    // Outside a coins match the name decides, and 3 + 150 = 153 are booked.
    QTest::newRow("trophy won") << 1u << 1 << false << false << QList<int>{3, 0} << QList<int>{0, 1} << "me"
                                << true << false << 153u << 3u << "YOU WON !!";
    // In slot 2 the own coins are the second value, so the loss books 3 and not 0.
    QTest::newRow("trophy lost") << 2u << 1 << false << false << QList<int>{0, 3} << QList<int>{0, 1} << "opp"
                                 << false << false << 3u << 0u << "YOU LOSE !!";
    QTest::newRow("one on one won") << 1u << 5 << false << false << QList<int>{0, 0} << QList<int>{1, 3}
                                    << "me" << true << false << 150u << 3u << "YOU WON !!";
    // Without a named winner a one-on-one match counts as lost, even with deaths level at 3; it is
    // not a draw.
    QTest::newRow("one on one, winner unknown")
        << 1u << 5 << false << false << QList<int>{0, 0} << QList<int>{3, 3} << "" << false << false << 0u
        << 0u << "YOU LOSE !!";
}

void TestMatchResult::outcomeRule() {
    QFETCH(quint32, slot);
    QFETCH(int, type);
    QFETCH(bool, iLeft);
    QFETCH(bool, oppLeft);
    QFETCH(QList<int>, coins);
    QFETCH(QList<int>, deaths);
    QFETCH(QString, winner);
    QFETCH(bool, won);
    QFETCH(bool, draw);
    QFETCH(quint32, bookedCoins);
    QFETCH(quint32, streak);
    QFETCH(QString, ribbon);

    MatchFixture f(type, slot);
    f.build();
    // The pairs are written straight into the room's variables with no update event, so the result
    // has to read them from the room itself when it is shown.
    f.room.variables.insert(
        QStringLiteral("rpc"),
        {QStringLiteral("rpc"), kf::proto::DataValue::fromIntArray({coins[0], coins[1]}), true});
    f.room.variables.insert(
        QStringLiteral("rpd"),
        {QStringLiteral("rpd"), kf::proto::DataValue::fromIntArray({deaths[0], deaths[1]}), true});
    GameData::iLeftTheGame = iLeft;
    GameData::oppLeftTheGame = oppLeft;
    // An empty name in the row means that no winner was announced, which the game sees as an
    // invalid QVariant and not as an empty user.
    GameData::winner =
        winner.isEmpty() ? QVariant() : MatchRoomLink::toVariant(MatchRoomLink::userByName(winner));
    // From 2, a win, a loss and a draw give three different streaks (3, 0 and 2), so none can be
    // mistaken for another.
    GameData::playerProfile->setAchID_3(2);
    // Balance and record are copied before the result is shown, because showing it is what books
    // the match.
    const quint32 balance = GameData::playerProfile->coins();
    const MatchData before = record(type);
    int sharedOutcome = -1;
    // -1 means the hook was not called. It writes to a local by reference and is therefore removed
    // again at the end of the test.
    GameOverScreen::initSharableImage = [&sharedOutcome](bool w) { sharedOutcome = w ? 1 : 0; };

    GameOverScreen* r = showResult();
    QVERIFY(r);
    QCOMPARE(r->won(), won);
    QCOMPARE(r->draw(), draw);
    // myCoins already includes the bonus here, so the profile's balance grows by exactly this
    // value.
    QCOMPARE(GameData::myCoins, bookedCoins);
    QCOMPARE(GameData::playerProfile->coins(), balance + bookedCoins);
    QCOMPARE(GameData::playerProfile->achID_3(), streak);
    QCOMPARE(sharedOutcome, won ? 1 : 0);
    const MatchData after = record(type);
    QCOMPARE(after.matchesPlayed(), before.matchesPlayed() + 1);
    // A draw has won set, so it also raises the number of matches won.
    QCOMPARE(after.matchesWon(), before.matchesWon() + (won ? 1 : 0));
    // Kills are not counted separately: they are the opponent's deaths.
    QCOMPARE(after.kills(), before.kills() + GameData::oppDeaths);
    QCOMPARE(after.deaths(), before.deaths() + GameData::myDeaths);
    // A draw has neither a ribbon nor a speech bubble, so their text and direction are checked for
    // the other outcomes alone.
    QCOMPARE(r->ribbon()->visible(), !draw);
    QCOMPARE(r->bubble()->visible(), !draw);
    if (!draw) {
        QCOMPARE(r->ribbonText()->text(), ribbon);
        // A scale of -1 mirrors the bubble, so that after a loss it points to the other side.
        QCOMPARE(r->bubble()->scaleX(), won ? 1.0 : -1.0);
    }
    // Shown again, the result books nothing more.
    r->show();
    QCOMPARE(record(type).matchesPlayed(), before.matchesPlayed() + 1);
    // Emptied before sharedOutcome goes out of scope, since a later result would otherwise call
    // into a dead local.
    GameOverScreen::initSharableImage = {};
}

void TestMatchResult::cardsShowBothPlayers() {
    MatchFixture f(0, 2);
    f.build();
    f.room.variables.insert(QStringLiteral("rpc"),
                            {QStringLiteral("rpc"), kf::proto::DataValue::fromIntArray({4, 9}), true});
    f.room.variables.insert(QStringLiteral("rpd"),
                            {QStringLiteral("rpd"), kf::proto::DataValue::fromIntArray({2, 1}), true});
    GameOverScreen* r = showResult();
    QCOMPARE(r->myCard()->nameText()->text(), QStringLiteral("Me"));
    // In slot 2 the own values are the second ones: 9 coins plus the 150 bonus, and 1 death. The
    // kills are the opponent's 2 deaths.
    QCOMPARE(r->myCard()->scoreText()->text(), QStringLiteral("COINS : 159\nKILLS : 2\nDEATHS : 1"));
    QCOMPARE(r->oppCard()->nameText()->text(), QStringLiteral("Rival"));
    // The opponent's card mirrors kills and deaths and shows the plain 4 coins; the bonus is added
    // on the winner's own side only.
    QCOMPARE(r->oppCard()->scoreText()->text(), QStringLiteral("COINS : 4\nKILLS : 1\nDEATHS : 2"));
}

void TestMatchResult::pictureListPicksAPictureAndALine_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("list");
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    // The list names two lines and a picture count per match type; the one-on-one count is 0 on
    // purpose, for the row that needs it.
    const QString five =
        QStringLiteral("<L><msg text=\"first line\"/><msg text=\"second line\"/><coins num=\"5\"/>"
                       "<trophy num=\"2\"/><oneonone num=\"0\"/></L>");
    QTest::newRow("coins, low") << 0 << 0.0 << five << 1u << "coin_pic_1.png"
                                << "first line";
    // The upper end: int(0.99 * 5) = 4 gives picture 5, the last one, and int(1.98) = 1 the second
    // line, so neither pick runs past its list.
    QTest::newRow("coins, high") << 0 << 0.99 << five << 5u << "coin_pic_5.png"
                                 << "second line";
    // int(0.6 * 2) = 1 gives picture 2, counted from the trophy entry and not from the 5 coin
    // pictures.
    QTest::newRow("trophy") << 1 << 0.6 << five << 2u << "trophy_pic_2.png"
                            << "second line";
    // A count of 0 still asks for picture 1, while the line is picked as usual.
    QTest::newRow("one on one of none") << 5 << 0.7 << five << 1u << "one_on_one_pic_1.png"
                                        << "second line";
    // An empty list is a valid answer too: picture 1, and no line.
    QTest::newRow("no lines, no counts") << 0 << 0.5 << "<L/>" << 1u << "coin_pic_1.png"
                                         << "";
}

void TestMatchResult::pictureListPicksAPictureAndALine() {
    QFETCH(int, type);
    QFETCH(double, ratio);
    QFETCH(QString, list);
    QFETCH(quint32, number);
    QFETCH(QString, file);
    QFETCH(QString, line);
    MatchFixture f(type);
    f.build();
    f.room.variables.insert(QStringLiteral("rpc"),
                            {QStringLiteral("rpc"), kf::proto::DataValue::fromIntArray({3, 1}), true});
    f.room.variables.insert(QStringLiteral("rpd"),
                            {QStringLiteral("rpd"), kf::proto::DataValue::fromIntArray({0, 0}), true});
    GameData::winner = MatchRoomLink::toVariant(MatchRoomLink::userByName(QStringLiteral("me")));
    // The same number answers both draws, the picture and the line.
    GameOverScreen::random = [ratio] { return ratio; };
    GameOverScreen* r = showResult();
    // The list is handed over directly as bytes, so the test does not wait for a download.
    r->onPictureList(list.toUtf8());
    QCOMPARE(r->pictureNumber(), number);
    QCOMPARE(r->teaseLine(), line);
    QVERIFY(r->pictureSource().endsWith(QStringLiteral("/") + file));
    // The bubble shows its text in capitals, and the default one when the list gave no line.
    QCOMPARE(r->bubbleText()->text(),
             line.isEmpty() ? GameOverScreen::DEFAULT_TEASE.toUpper() : line.toUpper());
}

void TestMatchResult::activityAnswerFillsTwoRows() {
    MatchFixture f(1);
    f.build();
    GameOverScreen* r = showResult();
    auto row = [](const char* id, const char* name, int won, int kills) {
        kf::proto::DataObject o;
        o.putUtf(QStringLiteral("social_id"), QString::fromLatin1(id));
        o.putUtf(QStringLiteral("display_name"), QString::fromLatin1(name));
        o.putInt(QStringLiteral("total_matches_won"), won);
        o.putInt(QStringLiteral("total_kills"), kills);
        return o;
    };
    kf::proto::DataObject answer;
    answer.putInt(QStringLiteral("id"), 3);
    // A single row is too few for the two sides, so the panel leaves both on their dashes and does
    // not fill the left one alone.
    answer.putObjectArray(QStringLiteral("pa"), {row("", "Solo", 1, 2)});
    r->onExtensionResponse(QStringLiteral("dbr"), answer);
    PlayerData* left = r->playerActivity()->leftPlayerData();
    PlayerData* right = r->playerActivity()->rightPlayerData();
    QCOMPARE(left->nameText()->text(), QStringLiteral("PLAYER NAME: -"));
    QCOMPARE(right->wonText()->text(), QStringLiteral("MATCHES WON: -"));
    // With three rows the first goes left and the second right; the third is not shown.
    answer.putObjectArray(QStringLiteral("pa"),
                          {row("", "Ann", 4, 9), row("", "Bob", 2, 30), row("", "Cy", 0, 0)});
    r->onExtensionResponse(QStringLiteral("dbr"), answer);
    QCOMPARE(left->nameText()->text(), QStringLiteral("Ann"));
    QCOMPARE(left->wonText()->text(), QStringLiteral("MATCHES WON: 4"));
    QCOMPARE(right->nameText()->text(), QStringLiteral("Bob"));
    QCOMPARE(right->killsText()->text(), QStringLiteral("TOTAL KILLS: 30"));
    // The prompt shows while the player is not logged in socially.
    QVERIFY(r->playerActivity()->loginButton()->visible());
}

void TestMatchResult::backToLobbyClosesTheResult() {
    MatchFixture f(0);
    f.build();
    GameOverScreen* r = showResult();
    // The QPointer turns null when the screen is deleted, so the end of the object can be checked
    // without touching it.
    QPointer<GameOverScreen> guard(r);
    r->onBackToLobby();
    QVERIFY(PopUpManager::popUp(PopUps::GAME_OVER_POPUP)); // fading out
    advance(0.3);
    QVERIFY(!PopUpManager::popUp(PopUps::GAME_OVER_POPUP));
    // The manager lets go of the screen before the object itself is gone. QTRY_VERIFY runs the
    // event loop until the deletion has happened.
    QTRY_VERIFY(!guard);
}

void TestMatchResult::resultPictures_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("coins");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<QString>("name");
    // Each outcome comes from a different type: one on one and trophy by the named winner, the
    // draw by 6 to 6 coins, where "me" as the winner has no effect.
    QTest::newRow("won") << 5 << QList<int>{3, 1} << "me"
                         << "match_result_won.png";
    QTest::newRow("lost") << 1 << QList<int>{2, 4} << "opp"
                          << "match_result_lost.png";
    QTest::newRow("draw") << 0 << QList<int>{6, 6} << "me"
                          << "match_result_draw.png";
}

void TestMatchResult::resultPictures() {
    QFETCH(int, type);
    QFETCH(QList<int>, coins);
    QFETCH(QString, winner);
    QFETCH(QString, name);
    MatchFixture f(type);
    f.start();
    f.run(1.0);
    // Written after the match has run, so the figures of the row replace whatever the second of
    // play left in the room.
    f.room.variables.insert(
        QStringLiteral("rpc"),
        {QStringLiteral("rpc"), kf::proto::DataValue::fromIntArray({coins[0], coins[1]}), true});
    f.room.variables.insert(QStringLiteral("rpd"),
                            {QStringLiteral("rpd"), kf::proto::DataValue::fromIntArray({1, 3}), true});
    GameData::winner = MatchRoomLink::toVariant(MatchRoomLink::userByName(winner));
    // A fixed number keeps the choice of picture and line the same from run to run.
    GameOverScreen::random = [] { return 0.3; };
    GameOverScreen* r = showResult();
    // The picture loads in the background. The loading text disappearing is the sign to go on,
    // with up to ten seconds allowed for it.
    QTRY_VERIFY_WITH_TIMEOUT(!r->loadingText()->visible(), 10000);
    advance(0.5);
    // A width above 100 shows that a real picture has been put in place, which the hidden loading
    // text alone would not prove.
    QVERIFY(r->picture()->width() > 100);
    if (QByteArray(QTest::currentDataTag()) == "draw")
        QVERIFY(!r->bubble()->visible());
    save(f.stage, name);
}

QTEST_MAIN(TestMatchResult)
#include "tst_matchresult.moc"
