/*
 * Checks who may change which variable of a match room and what is then stored, one table row per
 * case. A row gives the attempted write (name, value and writer) and the expected outcome, and Qt
 * Test runs the check once per row. The check builds the room's variables anew for every row, so
 * rows do not affect each other and their order does not matter. It calls the rules directly, with
 * no server or connection.
 */
#include "server/MatchRoomRules.h"

#include <QtTest>

using kf::proto::DataValue;

// Lets DataValue be a test column: addColumn and QFETCH look the type up by its metatype, so this
// must come before their first use with it.
Q_DECLARE_METATYPE(kf::proto::DataValue)

// Player 1 is "alice" (the creator); player 2 is "bob" once rp2 names him. The room holds
// rpc [5, 2], rpt [1, 1], rp2s false.
class TstMatchRoomRules : public QObject {
    Q_OBJECT
private slots:
    void write_data();
    void write();
};

void TstMatchRoomRules::write_data() {
    QTest::addColumn<bool>("bobJoined");
    QTest::addColumn<QString>("name");
    QTest::addColumn<DataValue>("value");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<DataValue>("stored");
    const auto pair = [](int a, int b) { return DataValue::fromIntArray({a, b}); };
    // Fills the last column of refused rows, where write() does not compare the stored value.
    const DataValue none;
    // two-slot merge: only the writer's slot changes
    QTest::newRow("p1 rpc keeps p2 slot") << true << "rpc" << pair(7, 99) << "alice" << true << pair(7, 2);
    // Bob sends [99, 3] over the held [5, 2]: his 3 goes into the second slot, his 99 is dropped
    // and alice's 5 stays.
    QTest::newRow("p2 rpc keeps p1 slot") << true << "rpc" << pair(99, 3) << "bob" << true << pair(5, 3);
    // Unlike rpc, the other slot is cleared: [1, 1] is both held and sent, so keeping the old slot
    // or taking the writer's would give [1, 1] and fail here.
    QTest::newRow("p1 rpt zeroes other") << true << "rpt" << pair(1, 1) << "alice" << true << pair(1, 0);
    QTest::newRow("p2 rpt zeroes other") << true << "rpt" << pair(1, 1) << "bob" << true << pair(0, 1);
    QTest::newRow("p2 rpd") << true << "rpd" << pair(0, 1) << "bob" << true << pair(0, 1);
    QTest::newRow("p1 rpts") << true << "rpts" << pair(2, 0) << "alice" << true << pair(2, 0);
    QTest::newRow("pair of three refused") << true << "rpc" << DataValue::fromIntArray({1, 2, 3}) << "alice" << false << none;
    QTest::newRow("pair as int refused") << true << "rpc" << DataValue::fromInt(4) << "alice" << false << none;
    QTest::newRow("outsider rpc refused") << true << "rpc" << pair(1, 1) << "mallory" << false << none;
    QTest::newRow("joiner without slot rpc refused") << false << "rpc" << pair(1, 1) << "bob" << false << none;
    // read-only variables
    for (const char* ro : {"rp1", "rmt", "rmn", "rptr", "rpk", "rph"})
        QTest::newRow(qPrintable(QString("%1 read-only").arg(ro)))
            << true << ro << DataValue::fromUtf("x") << "alice" << false << none;
    QTest::newRow("rph pair read-only") << true << "rph" << pair(1, 1) << "bob" << false << none;
    // rp2: once, by the joiner, always its own name
    QTest::newRow("joiner writes rp2") << false << "rp2" << DataValue::fromUtf("bob") << "bob" << true
                                       << DataValue::fromUtf("bob");
    // A wrong name is replaced, not refused: bob sends alice and bob is stored.
    QTest::newRow("rp2 forced to writer") << false << "rp2" << DataValue::fromUtf("alice") << "bob" << true
                                          << DataValue::fromUtf("bob");
    QTest::newRow("rp2 second write") << true << "rp2" << DataValue::fromUtf("eve") << "bob" << false << none;
    QTest::newRow("creator writes rp2") << false << "rp2" << DataValue::fromUtf("alice") << "alice" << false << none;
    // ready flags
    QTest::newRow("p1 ready") << true << "rp1s" << DataValue::fromBool(true) << "alice" << true
                              << DataValue::fromBool(true);
    QTest::newRow("p2 sets p1 ready") << true << "rp1s" << DataValue::fromBool(true) << "bob" << false << none;
    QTest::newRow("p1 sets p2 ready") << true << "rp2s" << DataValue::fromBool(true) << "alice" << false << none;
    QTest::newRow("p2 ready") << true << "rp2s" << DataValue::fromBool(true) << "bob" << true
                              << DataValue::fromBool(true);
    // Bob may write rp2s, as the row above shows, so only the value's type can cause this refusal.
    QTest::newRow("ready as int") << true << "rp2s" << DataValue::fromInt(1) << "bob" << false << none;
    QTest::newRow("unknown variable") << true << "zz" << DataValue::fromInt(1) << "alice" << false << none;
}

void TstMatchRoomRules::write() {
    QFETCH(bool, bobJoined);
    QFETCH(QString, name);
    QFETCH(DataValue, value);
    QFETCH(QString, writer);
    QFETCH(bool, accepted);
    QFETCH(DataValue, stored);
    auto vars = MatchRoomRules::initialVariables("alice", 1);
    vars["rpc"].value = DataValue::fromIntArray({5, 2});
    vars["rpt"].value = DataValue::fromIntArray({1, 1});
    // Without this, rp2 does not name bob yet: his pair writes are refused and his write of rp2 is
    // accepted.
    if (bobJoined)
        vars["rp2"].value = DataValue::fromUtf("bob");
    const auto out = MatchRoomRules::write(vars, name, value, writer);
    QCOMPARE(out.accepted, accepted);
    // A refusal must carry a reason, and an acceptance must carry none.
    QCOMPARE(out.reason.isEmpty(), accepted);
    if (accepted)
        QVERIFY2(out.stored == stored, qPrintable(out.stored.debugString()));
}

QTEST_GUILESS_MAIN(TstMatchRoomRules)
#include "tst_matchroomrules.moc"
