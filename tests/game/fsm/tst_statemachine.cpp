/*
 * Tests the state machine's rules for moves, the order of its calls and the names it shows while
 * making them. Recording states write each enter, update and exit to a shared journal together
 * with the machine's current and previous names at that moment. A test registers its states
 * through add(), makes moves, and then compares the names, the journal or both. Before each test
 * the journal, machine and states are renewed, so no move depends on an earlier test.
 */
#include "game/fsm/StateMachine.h"

#include <QtTest>

namespace {

// Records every call with the machine's names as the state saw them.
struct Journal {
    QStringList lines;
};

// Keeps references to the machine and the journal, so both must outlive it and stay at the same
// address.
class RecordingState : public IState {
public:
    RecordingState(QString name, StateMachine& machine, Journal& journal)
        : m_name(std::move(name)), m_machine(machine), m_journal(journal) {}

    void enter() override {
        // By now the machine has already switched: cur is this state and prev the one just left. A
        // null name prints as nothing, which gives "prev=" at the end of the line for the first
        // state.
        m_journal.lines
            << QStringLiteral("enter %1 cur=%2 prev=%3").arg(m_name, m_machine.current, m_machine.previous);
        // Runs after the line is written, so the lines of a move made inside the hook follow this
        // state's own enter line.
        if (onEnter)
            onEnter();
    }
    void update(double elapsed) override {
        m_journal.lines << QStringLiteral("update %1 %2").arg(m_name).arg(elapsed);
    }
    void exit() override {
        // The machine has not switched yet: cur is still this state, and prev is the one before
        // it, not the one coming next.
        m_journal.lines
            << QStringLiteral("exit %1 cur=%2 prev=%3").arg(m_name, m_machine.current, m_machine.previous);
    }

    std::function<void()> onEnter;

private:
    QString m_name;
    StateMachine& m_machine;
    Journal& m_journal;
};

} // namespace

class TestStateMachine : public QObject {
    Q_OBJECT

    Journal journal;
    // Is given raw pointers; the objects themselves are owned by the states vector.
    StateMachine machine;
    std::vector<std::unique_ptr<RecordingState>> states;

    // The UI machine's table.
    void addUiStates() {
        // The list holds the states from which this one may be entered, not those it leads to. So
        // lobby to game is allowed because gameState lists lobbySectionState.
        add("menuSectionState",
            {"singlePlayerSectionState", "garageSectionState", "lobbySectionState", "gameState"});
        add("singlePlayerSectionState", {"menuSectionState"});
        add("garageSectionState", {"menuSectionState", "lobbySectionState"});
        add("lobbySectionState", {"menuSectionState", "garageSectionState", "gameState"});
        add("gameState", {"lobbySectionState"});
    }
    // The returned pointer stays valid until the next init(): the vector may grow, but the objects
    // it owns do not move. Adding a name twice keeps the first object alive as well.
    RecordingState* add(const QString& name, const QStringList& from) {
        states.push_back(std::make_unique<RecordingState>(name, machine, journal));
        machine.addState(name, states.back().get(), from);
        return states.back().get();
    }

private slots:
    void init() {
        journal.lines.clear();
        // Assigned in place and before the states are cleared. The machine thus drops its pointers
        // while their targets still exist, and its address stays the same for the references in
        // new states.
        machine = StateMachine();
        states.clear();
    }

    void startsWithNullNames() {
        QVERIFY(machine.current.isNull());
        QVERIFY(machine.previous.isNull());
    }

    void firstStateEntersWithoutCheck() {
        add("standAndSeekState", {});
        add("demolishState", {"standAndSeekState"});
        // Accepted although its list is empty, because with no current state there is nothing to
        // check the list against.
        machine.setState("standAndSeekState");
        QCOMPARE(machine.current, QString("standAndSeekState"));
        QVERIFY(machine.previous.isNull());
        QCOMPARE(journal.lines, QStringList{"enter standAndSeekState cur=standAndSeekState prev="});
    }

    void emptyFromListIsRefusedLater() {
        add("standAndSeekState", {});
        add("demolishState", {"standAndSeekState"});
        machine.setState("standAndSeekState");
        machine.setState("demolishState");
        journal.lines.clear();
        // The expectation must be set before the call that logs, and the test also fails if the
        // message never comes. This proves that the move was refused for the stated reason.
        QTest::ignoreMessage(
            QtInfoMsg,
            "[StateMachine] state standAndSeekState cannot be used while in the demolishState state.");
        machine.setState("standAndSeekState");
        QCOMPARE(machine.current, QString("demolishState"));
        QCOMPARE(machine.previous, QString("standAndSeekState"));
        QVERIFY(journal.lines.isEmpty());
    }

    void moveToCurrentStateIsRefused() {
        addUiStates();
        machine.setState("menuSectionState");
        journal.lines.clear();
        // The state does not list itself either, so the list check would refuse this move too. The
        // different message shows that the same-state check comes first.
        QTest::ignoreMessage(QtInfoMsg,
                             "[StateMachine] this object is already in the menuSectionState state.");
        machine.setState("menuSectionState");
        QVERIFY(journal.lines.isEmpty());
        QCOMPARE(machine.current, QString("menuSectionState"));
        QVERIFY(machine.previous.isNull());
    }

    void exitRunsBeforeEnterWithNamesAsSeen() {
        addUiStates();
        machine.setState("menuSectionState");
        machine.setState("lobbySectionState");
        // Both names change between the two calls: exit still sees menu with no previous, enter
        // already sees lobby with menu as previous.
        QCOMPARE(journal.lines, (QStringList{
                                    "enter menuSectionState cur=menuSectionState prev=",
                                    "exit menuSectionState cur=menuSectionState prev=",
                                    "enter lobbySectionState cur=lobbySectionState prev=menuSectionState",
                                }));
    }

    void refusedMoveLeavesPreviousUnchanged() {
        addUiStates();
        machine.setState("menuSectionState");
        machine.setState("garageSectionState");
        QTest::ignoreMessage(
            QtInfoMsg,
            "[StateMachine] state gameState cannot be used while in the garageSectionState state.");
        // gameState accepts only lobbySectionState, so the names stay as the menu to garage move
        // left them.
        machine.setState("gameState");
        QCOMPARE(machine.current, QString("garageSectionState"));
        QCOMPARE(machine.previous, QString("menuSectionState"));
    }

    void uiMachineMoves_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("expectedCurrent");
        QTest::newRow("menu to single player")
            << QStringList{"menuSectionState", "singlePlayerSectionState"} << "singlePlayerSectionState";
        // The garage accepts menu and lobby only, so the third step is refused and the second
        // stays current.
        QTest::newRow("single player to garage refused")
            << QStringList{"menuSectionState", "singlePlayerSectionState", "garageSectionState"}
            << "singlePlayerSectionState";
        QTest::newRow("menu to match refused")
            << QStringList{"menuSectionState", "gameState"} << "menuSectionState";
        QTest::newRow("lobby to match and back to lobby")
            << QStringList{"menuSectionState", "lobbySectionState", "gameState", "lobbySectionState"}
            << "lobbySectionState";
        QTest::newRow("match to garage refused")
            << QStringList{"menuSectionState", "lobbySectionState", "gameState", "garageSectionState"}
            << "gameState";
    }
    void uiMachineMoves() {
        QFETCH(QStringList, path);
        QFETCH(QString, expectedCurrent);
        addUiStates();
        // A refused step only logs and the walk goes on from the unchanged state, so a row can end
        // with a refused move and name the state before it.
        for (const QString& s : path)
            machine.setState(s);
        QCOMPARE(machine.current, expectedCurrent);
    }

    void updateForwardsToCurrent() {
        addUiStates();
        machine.update(0.5); // no current state: nothing
        machine.setState("menuSectionState");
        machine.update(0.06);
        QCOMPARE(journal.lines.last(), QString("update menuSectionState 0.06"));
    }

    void nestedSetStateFromEnterFollowsSameRules() {
        add("a", {});
        RecordingState* b = add("b", {"a"});
        add("c", {"b"});
        // The move to c happens while setState("b") is still running. It passes the check because
        // b is already current when its enter runs, and the outer call must not put b back when it
        // returns.
        b->onEnter = [this] { machine.setState("c"); };
        machine.setState("a");
        machine.setState("b");
        QCOMPARE(machine.current, QString("c"));
        QCOMPARE(machine.previous, QString("b"));
        // mid(1) drops the line for entering a. The rest shows b fully entered before it is
        // exited, with a still its previous name.
        QCOMPARE(journal.lines.mid(1), (QStringList{"exit a cur=a prev=", "enter b cur=b prev=a",
                                                    "exit b cur=b prev=a", "enter c cur=c prev=b"}));
    }

    void getStateAndReplacement() {
        RecordingState* first = add("x", {});
        QCOMPARE(machine.getState("x"), first);
        // Registering a name again replaces the entry. The first object is still alive in the
        // vector, so the two addresses are sure to differ.
        RecordingState* second = add("x", {"y"});
        QCOMPARE(machine.getState("x"), second);
        QCOMPARE(machine.getState("nothing"), nullptr);
    }

    void unknownNameIsRefused() {
        addUiStates();
        machine.setState("menuSectionState");
        QTest::ignoreMessage(QtInfoMsg, "[StateMachine] no state is registered as nowhere.");
        machine.setState("nowhere");
        QCOMPARE(machine.current, QString("menuSectionState"));
    }
};

QTEST_GUILESS_MAIN(TestStateMachine)
#include "tst_statemachine.moc"
