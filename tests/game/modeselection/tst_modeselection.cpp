// The match-type chooser in both kinds: its cards from the data file, one pick per show, the
// backdrop, the tutorial's lock, the room name and the map turn of a challenge, and the invitation
// of a multiplayer pick reaching the opponent through the real server on run-time ports.

#include "tests/game/MenuMapFixture.h"
#include "tests/game/TestServer.h"

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/data/Constants.h"
#include "game/events/CustomSFXEvent.h"
#include "game/events/MatchSelectionEvent.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"

#include <QtTest>

#include <memory>

namespace {
// A client of the test server in the lobby, its invitations recorded.
struct Player {
    // The listener registered in the constructor captures this, so a Player has to stay at the
    // address where it was built. Moving one would leave the client calling back into the old
    // object.
    std::unique_ptr<kf::ServerClient> client = std::make_unique<kf::ServerClient>();
    int invitations = 0;
    // Meaningful only once invitations is above 0. It is a copy, so it can still be read after the
    // dispatch that brought it has ended.
    kf::NetEvent lastInvitation{QString()};
    Player() {
        client->addEventListener(kf::NetEvent::INVITATION, [this](kf::Event& e) {
            if (auto* n = dynamic_cast<kf::NetEvent*>(&e)) {
                ++invitations;
                lastInvitation = *n;
            }
        });
    }
};
} // namespace

// Each test builds its own chooser with make() and usually brings it on screen with open(), all on
// the one stage of the fixture. GameData, PracticeManager and PopUpManager keep static state that
// outlives a test, so a test first sets the values its checks depend on.
class TestModeSelection : public QObject {
    Q_OBJECT
    MenuMapFixture f;

    ModeSelectionBox* make(const QString& kind) {
        const QString id = kind == ModeSelectionBox::MULTIPLAYER ? PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER
                                                                 : PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER;
        // A chooser left by an earlier test still carries that test's listeners, which point at
        // locals that are gone. Destroying it first gives every caller a new box without them.
        PopUpManager::destroyPopUp(id);
        // The asset store is cast to QObject* before it is wrapped, because a QVariant remembers
        // the static pointer type it was given.
        PopUpManager::initPopUp(
            id, {{QStringLiteral("am"), QVariant::fromValue(static_cast<QObject*>(Root::assets()))},
                 {QStringLiteral("gameCat"), kind}});
        return qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(id));
    }
    // A new box is hidden with alpha 0. Showing it and then running the stage for 0.3 gives it
    // time to appear before a test taps it or takes its picture.
    void open(ModeSelectionBox* box) {
        const QString id = box->kind() == ModeSelectionBox::MULTIPLAYER
                               ? PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER
                               : PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER;
        PopUpManager::showPopUp(id);
        f.run(0.3);
    }
    // Gives null when no card has the type, and callers use the result unchecked. So ask only for
    // types of the box's own kind: 2, 4 and 3 in single player, 5, 1 and 0 in multiplayer.
    static MatchBox* card(ModeSelectionBox* box, quint32 type) {
        for (MatchBox* c : box->cards())
            if (c->matchType() == type)
                return c;
        return nullptr;
    }

private slots:
    void initTestCase() {
        f.start(this);
        f.freshMenu();
        // Out of the menu, so that its own chooser does not answer the picks here.
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
    }

    // The order within a row matters: it is the expected order of the cards from left to right,
    // which is not the order of the type numbers.
    void cardsFollowTheMatchData_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<quint32>>("types");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("single player") << ModeSelectionBox::SINGLEPLAYER << QList<quint32>{2, 4, 3}
                                       << QStringList{"PRACTICE", "INFILTRATION", "DEFEND YOUR BASE"};
        QTest::newRow("multiplayer") << ModeSelectionBox::MULTIPLAYER << QList<quint32>{5, 1, 0}
                                     << QStringList{"One on One", "Capture The Trophy", "Coin Collection"};
    }
    void cardsFollowTheMatchData() {
        QFETCH(QString, kind);
        QFETCH(QList<quint32>, types);
        QFETCH(QStringList, titles);
        ModeSelectionBox* box = make(kind);
        QVERIFY(box);
        QVERIFY(!box->visible());
        QCOMPARE(box->alpha(), 0.0);
        // A failed QCOMPARE leaves the function, so the loop below can index cards() by the
        // expected types without running past its end.
        QCOMPARE(box->cards().size(), types.size());
        double lastX = -1;
        for (int i = 0; i < types.size(); ++i) {
            MatchBox* c = box->cards().at(i);
            QCOMPARE(c->matchType(), types.at(i));
            QCOMPARE(c->title()->text(), titles.at(i));
            QVERIFY(!c->description()->text().isEmpty());
            QVERIFY(c->icon() && !c->icon()->texture().isNull());
            QVERIFY(c->preview() && !c->preview()->texture().isNull());
            // The description fits its box, its font shrunk where needed.
            QVERIFY(c->description()->fittedFontSize() <= MatchBox::DESC_SIZE);
            QVERIFY(c->description()->textSize().height() <= MatchBox::DESC_HEIGHT + 0.5);
            // Side by side, 5 apart, inside the 1180-wide list at (70, 135).
            const QRectF b = c->bounds(nullptr);
            // lastX holds the right edge of the card before, so this rules out both an overlap and
            // a wrong order. The start value -1 lets the first card through.
            QVERIFY(b.left() > lastX);
            QVERIFY(b.left() >= 70 && b.right() <= 1250);
            QVERIFY(b.top() >= 135);
            lastX = b.right();
        }
        if (kind == ModeSelectionBox::MULTIPLAYER)
            QCOMPARE(card(box, 5)->description()->text(),
                     QStringLiteral("Kill your opponent 3 times to win the match !!"));
        open(box);
        f.save(kind == ModeSelectionBox::MULTIPLAYER ? QStringLiteral("chooser_multiplayer.png")
                                                     : QStringLiteral("chooser_singleplayer.png"));
    }

    void onePickPerShow() {
        ModeSelectionBox* box = make(ModeSelectionBox::SINGLEPLAYER);
        QList<qint32> picks;
        box->addEventListener(MatchSelectionEvent::SINGLEPLAYER_MATCH_SELECTED, [&picks](kf::Event& e) {
            picks.append(static_cast<MatchSelectionEvent&>(e).matchTypeID);
        });
        open(box);
        // Two quick taps on two cards: one pick.
        QTest::ignoreMessage(QtInfoMsg, "[ModeSelectionBox] Returning");
        // The events are dispatched straight on the cards, past the stage's touch handling. That
        // way the refusal of the second pick is shown to come from the box itself and not merely
        // from its being untouchable.
        card(box, 2)->dispatchEventWith(MatchBox::TRIGGERED);
        card(box, 4)->dispatchEventWith(MatchBox::TRIGGERED);
        QCOMPARE(picks, QList<qint32>{2});
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 2);
        QVERIFY(!box->touchable());
        f.run(0.3);
        QVERIFY(!box->visible());
        // The same object must still be registered, since the listener added above has to hear the
        // second round as well.
        QCOMPARE(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER), box); // hidden, not ended
        // Shown again, it takes one pick again: this time by a tap through the stage.
        open(box);
        QVERIFY(box->touchable());
        f.tap(card(box, 3));
        QCOMPARE(picks, (QList<qint32>{2, 3}));
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 3);
    }

    void backdropHidesWithoutAPick() {
        ModeSelectionBox* box = make(ModeSelectionBox::SINGLEPLAYER);
        int picks = 0;
        box->addEventListener(MatchSelectionEvent::SINGLEPLAYER_MATCH_SELECTED,
                              [&picks](kf::Event&) { ++picks; });
        open(box);
        // Type 1 has no card in single player, so a pick of any card there would change this value
        // and be noticed below.
        GameData::CURRENT_MATCH_TYPE = 1;
        // The list of cards starts at x = 70, so x = 30 lies beside it and the tap lands on the
        // backdrop.
        f.tapAt({30, 700});
        f.run(0.3);
        QVERIFY(!box->visible());
        QCOMPARE(picks, 0);
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 1);
    }

    void tutorialLocksAllButPractice_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint32>("step");
        // Two kinds times three steps give six rows.
        for (const QString& kind : {ModeSelectionBox::SINGLEPLAYER, ModeSelectionBox::MULTIPLAYER})
            for (quint32 step : {0u, 1u, 3u})
                QTest::addRow("%s, step %u", qPrintable(kind), step) << kind << step;
    }
    void tutorialLocksAllButPractice() {
        QFETCH(QString, kind);
        QFETCH(quint32, step);
        PracticeManager::setCurrentObjective(step);
        ModeSelectionBox* box = make(kind);
        open(box);
        for (MatchBox* c : box->cards()) {
            // At the locking step a multiplayer chooser has every card locked, since none of its
            // types 5, 1 and 0 is 2.
            const bool locked = step == PracticeManager::OBJECTIVE_EXIT_PRACTICE && c->matchType() != 2;
            QCOMPARE(c->touchable(), !locked);
            QCOMPARE(c->isGrey(), locked);
        }
        // The same box is opened again rather than rebuilt, which shows that the lock is worked
        // out on showing and not on construction. It also leaves the later tests with unlocked
        // cards.
        PracticeManager::setCurrentObjective(PracticeManager::TOTAL_OBJECTIVES);
        // The next show follows the step of that moment.
        open(box);
        for (MatchBox* c : box->cards())
            QVERIFY(!c->isGrey() && c->touchable());
    }

    // A challenge takes lastMapNumber as its map and then moves that number on, wrapping after
    // totalMaps. Starting from 1 of 2, the first challenge plays 1 and leaves 2, the second plays
    // 2 and leaves 1, the third plays 1 and leaves 2.
    void challengeRoomAndMapTurn() {
        ModeSelectionBox* box = make(ModeSelectionBox::MULTIPLAYER);
        GameData::myUserID = QStringLiteral("17");
        GameData::lastMapNumber = 1;
        GameData::totalMaps = 2;
        // A fixed number makes the room name predictable: "GR_", the user id 17, then 0.5321 to
        // three decimals, giving GR_170.532. The hook is static, so it is emptied again at the end
        // of the test.
        ModeSelectionBox::random = [] { return 0.5321; };
        QList<quint32> maps;
        for (int i = 0; i < 3; ++i) {
            box->sendChallengeTo(QStringLiteral("rival"));
            maps.append(GameData::currentMapNumber);
            // Backed out of on the backdrop: the turn taken is not given back.
            open(box);
            f.tapAt({30, 700});
            f.run(0.3);
        }
        QCOMPARE(box->roomName(), QStringLiteral("GR_170.532"));
        QCOMPARE(maps, (QList<quint32>{1, 2, 1}));
        QCOMPARE(GameData::lastMapNumber, 2u);
        QCOMPARE(GameData::oppUser.toString(), QStringLiteral("rival"));
        ModeSelectionBox::random = {};
    }

    void multiplayerPickInvitesTheOpponent() {
        const std::unique_ptr<GameServer> server = startTestServer();
        QVERIFY(server);
        // Declared after the server, so both clients are destroyed before it.
        Player me, rival;
        QVERIFY(signIn(*me.client, server->tcpPort(), true));
        QVERIFY(signIn(*rival.client, server->tcpPort(), true));
        // The test's own client stands in as Root's client for the pick and dies with this
        // function, so the former one is remembered here and put back at the end.
        QPointer<kf::ServerClient> ownClient = Root::sfx();
        Root::setSfx(me.client.get());

        GameData::myUserID = QString::number(me.client->mySelf().id);
        // With the turn at 2 of 2, the challenge takes map 2, which is the number the invitation
        // must carry below.
        GameData::lastMapNumber = 2;
        GameData::totalMaps = 2;
        GameData::currentTankNum = 3;
        QString joined;
        f.root->addEventListener(
            CustomSFXEvent::CHALLENGE_SENT,
            [&joined](kf::Event& e) { joined = static_cast<CustomSFXEvent&>(e).roomNameToJoin; }, this);
        ModeSelectionBox* box = make(ModeSelectionBox::MULTIPLAYER);
        // The opponent is looked up through the inviter's client, so the rival has to be signed in
        // before this line.
        const kf::NetUser opponent = me.client->userById(rival.client->mySelf().id);
        QVERIFY(opponent.isValid());
        box->sendChallengeTo(QVariant::fromValue(opponent));
        open(box);
        // Drops what was reported up to now, so that the search below can only match a report made
        // by the tap.
        f.analytics->reports.clear();
        f.tap(card(box, Constants::MATCH_COINS));

        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 0);
        // The room to join is already known when the tap returns, whereas the invitation has to
        // travel through the server and is waited for.
        QCOMPARE(joined, box->roomName());
        QVERIFY(joined.startsWith(QStringLiteral("GR_") + GameData::myUserID));
        QVERIFY(QTest::qWaitFor([&] { return rival.invitations > 0; }, 5000));
        const kf::NetEvent invitation = rival.lastInvitation;
        QCOMPARE(invitation.invitation.inviter.id, me.client->mySelf().id);
        QCOMPARE(invitation.invitation.secondsForAnswer, 20);
        const kf::proto::DataObject& p = invitation.invitation.params;
        QCOMPARE(p.getUtf(QStringLiteral("crm")), joined);
        QCOMPARE(p.getUtf(QStringLiteral("csn")), GameData::playerProfile->displayName());
        QCOMPARE(p.typeOf(QStringLiteral("cmt")), kf::proto::DataType::Byte);
        QCOMPARE(p.getByte(QStringLiteral("cmt")), quint8(0));
        QCOMPARE(p.getByte(QStringLiteral("ctt")), quint8(3));
        QCOMPARE(p.getByte(QStringLiteral("cmn")), quint8(2)); // the map the opponent will load
        // The tap is reported with the picked type as its value.
        QVERIFY(std::any_of(f.analytics->reports.begin(), f.analytics->reports.end(), [](const auto& r) {
            return r.category == QStringLiteral("catMatchSelection") &&
                   r.label == QStringLiteral("CHALLENGE_SEND_FOR_MATCH") && r.value == 0;
        }));
        // A second tap before the next show sends nothing more.
        f.tap(card(box, Constants::MATCH_TROPHY));
        // Gives a wrongly sent second invitation time to arrive, without which the count would
        // prove nothing.
        QTest::qWait(200);
        QCOMPARE(rival.invitations, 1);

        // The listener writes to the local joined, so it must be gone from the root before this
        // function returns.
        f.root->removeListenersOwnedBy(this);
        Root::setSfx(ownClient);
        GameData::currentTankNum = 0;
    }

    void cleanupTestCase() {
        // Both overrides are static, so they are cleared once all tests have run.
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }
};

QTEST_MAIN(TestModeSelection)
#include "tst_modeselection.moc"
