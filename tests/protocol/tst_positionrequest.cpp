/*
 * Compares PositionRequest::parse, which takes one fixed shape of request, with the general
 * Message decoder. Whatever parse accepts has to give the same values as Message::decode, and
 * other shapes it has to turn down, even those the decoder would read. Most rows start from one
 * ordinary encoded request and change a single thing; two are made at byte level, for forms the
 * encoder does not write.
 */
#include "protocol/CborWriter.h"
#include "protocol/Codec.h"
#include "protocol/DataType.h"
#include "protocol/Message.h"
#include "protocol/PositionRequest.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kf::proto;

namespace {

// "sc" and "t" are ints and can be left out together, while the five doubles are required.
// putDouble stores -200, 60 and 0 as doubles too, and the type matters: the same field sent as an
// int is refused.
DataObject numbers() {
    DataObject u;
    u.putDouble("x", 100.25);
    u.putDouble("y", -200);
    u.putDouble("xv", 60);
    u.putDouble("yv", 0);
    u.putDouble("tr", 0.5);
    u.putInt("sc", 7);
    u.putInt("t", 123456);
    return u;
}

// The keys "x" and "p" occur on two levels: in the outer object they hold the command and the
// parameters, and inside the parameters "x" is a number.
QByteArray request(const QString& command, int rid, const DataObject& params) {
    DataObject p;
    p.putUtf("x", command);
    p.putInt("rid", rid);
    p.putObject("p", params);
    return Message{QStringLiteral("xt"), p}.encode();
}

} // namespace

class TstPositionRequest : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheDecoder_data();
    void agreesWithTheDecoder();
    void refusesEveryTruncationAndTrailingByte();
};

void TstPositionRequest::agreesWithTheDecoder_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("taken");
    const DataObject u = numbers();
    DataObject fiveOnly = u;
    fiveOnly.remove("sc");
    fiveOnly.remove("t");
    DataObject missing = u;
    missing.remove("tr");
    DataObject intNumber = u;
    intNumber.putInt("x", 3);
    DataObject extraKey = u;
    extraKey.putUtf("name", "a");
    DataObject longStamp = u;
    longStamp.putLong("t", 5);
    DataObject nan = u;
    nan.putDouble("x", std::numeric_limits<double>::quiet_NaN());
    DataObject infinite = u;
    infinite.putDouble("yv", -std::numeric_limits<double>::infinity());
    QTest::newRow("the bot's request") << request("U", 3, u) << true;
    QTest::newRow("the five numbers alone") << request("U", 3, fiveOnly) << true;
    // 70000 takes a longer CBOR head than 3, and -1 in the next row is of CBOR's negative kind, so
    // the room id is read in each of these forms.
    QTest::newRow("a large room id") << request("U", 70000, u) << true;
    QTest::newRow("a negative room id") << request("U", -1, u) << true;
    QTest::newRow("not a number is read, the room drops it") << request("U", 3, nan) << true;
    QTest::newRow("an infinity is read, the room drops it") << request("U", 3, infinite) << true;
    QTest::newRow("a missing number") << request("U", 3, missing) << false;
    QTest::newRow("a number sent as int") << request("U", 3, intNumber) << false;
    QTest::newRow("another key") << request("U", 3, extraKey) << false;
    QTest::newRow("a long stamp") << request("U", 3, longStamp) << false;
    QTest::newRow("another command") << request("GU.cc", 3, u) << false;
    QTest::newRow("empty params") << request("U", 3, {}) << false;
    QTest::newRow("another message") << Message{QStringLiteral("ping"), {}}.encode() << false;
    // a key twice cannot come from the encoder; such a request is left to the decoder
    QByteArray twice;
    // Written in the sorted key order of the encoder, with six entries for five different names,
    // so that the repeated "x" is the only departure from the accepted shape.
    CborWriter w(twice);
    w.map(2);
    w.latin1("c");
    w.typed(int(DataType::Utf));
    w.latin1("xt");
    w.latin1("p");
    w.typed(int(DataType::Object));
    w.map(3);
    w.latin1("p");
    w.typed(int(DataType::Object));
    w.map(6);
    for (const char* key : {"tr", "x", "x", "xv", "y", "yv"}) {
        w.latin1(key);
        w.typed(int(DataType::Double));
        w.real(1);
    }
    w.latin1("rid");
    w.typed(int(DataType::Int));
    w.integer(3);
    w.latin1("x");
    w.typed(int(DataType::Utf));
    w.latin1("U");
    // Shows that the general decoder does take the repeated key, so the refusal expected below is
    // parse's own stricter rule.
    QVERIFY(Message::decode(twice));
    QTest::newRow("a key twice") << twice << false;
    // 32-bit float for "tr" (0.5): valid for the decoder, not the fixed shape
    QByteArray half = request("U", 3, fiveOnly);
    // The key "tr", the array of two, type 5, and 0.5 as a 64-bit float.
    const QByteArray tr = QByteArray::fromHex("6274728205fb3fe0000000000000");
    const qsizetype trAt = half.indexOf(tr);
    QVERIFY(trAt > 0);
    // The same 0.5 as a 32-bit float is four bytes shorter. Nothing else needs adjusting, since
    // CBOR maps count entries and not bytes.
    half.replace(trAt, tr.size(), QByteArray::fromHex("6274728205fa3f000000"));
    QTest::newRow("a 32-bit float") << half << false;
}

void TstPositionRequest::agreesWithTheDecoder() {
    QFETCH(QByteArray, payload);
    QFETCH(bool, taken);
    const auto fast = PositionRequest::parse(payload);
    QCOMPARE(fast.has_value(), taken);
    if (!fast)
        return;
    const auto m = Message::decode(payload);
    QVERIFY(m);
    QCOMPARE(m->command, QStringLiteral("xt"));
    QCOMPARE(m->params.getUtf("x"), QStringLiteral("U"));
    // The fallback -2 is not a room id of any accepted row, so a failed read cannot match by
    // chance.
    QCOMPARE(fast->rid, m->params.getInt("rid", -2));
    const DataObject p = m->params.getObject("p");
    const std::pair<const char*, double> read[] = {
        {"x", fast->x}, {"y", fast->y}, {"xv", fast->xv}, {"yv", fast->yv}, {"tr", fast->tr}};
    for (const auto& [key, value] : read) {
        const double want = p.getDouble(key);
        // NaN is not equal to itself, so it gets a check of its own.
        if (std::isnan(want))
            QVERIFY(std::isnan(value));
        else
            QCOMPARE(value, want);
    }
}

// The whole request has to parse first, or the refusals would mean nothing. The added zero byte
// shows that parse must end exactly at the end of the payload.
void TstPositionRequest::refusesEveryTruncationAndTrailingByte() {
    const QByteArray whole = request("U", 3, numbers());
    QVERIFY(PositionRequest::parse(whole));
    for (qsizetype n = 0; n < whole.size(); ++n)
        QVERIFY2(!PositionRequest::parse(whole.left(n)), qPrintable(QString::number(n)));
    QVERIFY(!PositionRequest::parse(whole + char(0)));
}

QTEST_APPLESS_MAIN(TstPositionRequest)
#include "tst_positionrequest.moc"
