/*
 * Pins down the wire codec: values survive encoding and decoding, the bytes match fixed hex, the
 * typed getters widen or refuse, and malformed or oversized payloads are refused with an error
 * text. Most tests build a DataObject, encode it and decode the result, while the malformed
 * payloads are written out as CBOR bytes. The data-driven tests get their rows from the slot of
 * the same name ending in _data. Further tests cut frames, each a 4-byte big-endian length and a
 * payload, out of a byte stream, and check the message envelope on top.
 */
#include "protocol/Codec.h"
#include "protocol/DataArray.h"
#include "protocol/FrameReader.h"
#include "protocol/Message.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kf::proto;

// Needed for test columns of these types, since QFETCH gets its values through the meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(kf::proto::DataValue)
Q_DECLARE_METATYPE(kf::proto::CodecLimits)
Q_DECLARE_METATYPE(kf::proto::DataObject)

namespace {

// Wraps a leaf object depth times, so nested(2) is {"n": {"n": {"leaf": 2}}}, three objects in
// all. The depth limit counts the wrappings: with maxDepth 4, nested(4) passes although it holds
// five objects.
DataObject nested(int depth) {
    DataObject o;
    o.putInt("leaf", depth);
    for (int i = 0; i < depth; ++i) {
        DataObject outer;
        outer.putObject("n", o);
        o = outer;
    }
    return o;
}

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

} // namespace

class TstCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void encodedBytes_data();
    void encodedBytes();
    void getters_data();
    void getters();
    void limits_data();
    void limits();
    void hostile_data();
    void hostile();
    void everyTruncationFails();
    void randomBytesNeverCrash();
    void frameReader();
    void frameReaderRefusesBadLengths_data();
    void frameReaderRefusesBadLengths();
    void messageEnvelope();
};

void TstCodec::roundTrip_data() {
    QTest::addColumn<DataValue>("value");
    DataObject inner;
    inner.putUtf("udn", "Tank Ace");
    inner.putByte("utt", 3);
    DataArray mixed;
    mixed.addInt(7);
    mixed.addUtf("x");
    mixed.addObject(inner);
    mixed.add(DataValue::fromIntArray({1, 2}));
    QTest::newRow("bool true") << DataValue::fromBool(true);
    QTest::newRow("bool false") << DataValue::fromBool(false);
    QTest::newRow("byte 0") << DataValue::fromByte(0);
    QTest::newRow("byte 255") << DataValue::fromByte(255);
    QTest::newRow("int min") << DataValue::fromInt(std::numeric_limits<qint32>::min());
    QTest::newRow("int max") << DataValue::fromInt(std::numeric_limits<qint32>::max());
    QTest::newRow("long min") << DataValue::fromLong(std::numeric_limits<qint64>::min());
    QTest::newRow("long max") << DataValue::fromLong(std::numeric_limits<qint64>::max());
    QTest::newRow("double") << DataValue::fromDouble(-1234.5678);
    // The smallest positive double, a subnormal, which would come back as 0 if it passed through a
    // 32-bit float.
    QTest::newRow("double tiny") << DataValue::fromDouble(5e-324);
    QTest::newRow("double inf") << DataValue::fromDouble(-std::numeric_limits<double>::infinity());
    // Passes only if DataValue's == takes two NaNs as equal, which the plain comparison of doubles
    // does not.
    QTest::newRow("double nan") << DataValue::fromDouble(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("utf empty") << DataValue::fromUtf("");
    // The last character lies outside the 16-bit range: two units in the QString, but one sequence
    // of four bytes in UTF-8.
    QTest::newRow("utf unicode") << DataValue::fromUtf(QString::fromUtf8("Pan\xc3\xa7\xc3\xa9r \xf0\x9f\x9a\x80"));
    QTest::newRow("int array empty") << DataValue::fromIntArray({});
    QTest::newRow("int pair") << DataValue::fromIntArray({5, -2});
    QTest::newRow("utf array") << DataValue::fromUtfArray({"a", "", "ccc"});
    QTest::newRow("object") << DataValue::fromObject(inner);
    QTest::newRow("object empty") << DataValue::fromObject({});
    QTest::newRow("object array") << DataValue::fromObjectArray({inner, DataObject{}, inner});
    QTest::newRow("generic array") << DataValue::fromArray(mixed);
    QTest::newRow("null") << DataValue{};
}

// The type is compared before the value, so a value that returns as another type is reported as
// that. The second key shows that a neighbouring entry is left intact.
void TstCodec::roundTrip() {
    QFETCH(DataValue, value);
    DataObject o;
    o.put("v", value);
    o.putUtf("other", "kept");
    QString error;
    const auto back = Codec::decode(Codec::encode(o), {}, &error);
    QVERIFY2(back.has_value(), qPrintable(error));
    QCOMPARE(back->typeOf("v"), value.type());
    QVERIFY2(back->value("v") == value, qPrintable(back->value("v").debugString()));
    QCOMPARE(back->getUtf("other"), QString("kept"));
}

// The bytes on the wire, pinned: integers in their shortest head, doubles as 64-bit floats, text
// as UTF-8, keys in sorted order.
void TstCodec::encodedBytes_data() {
    // Each value is an array of two, the type number and then the content. So a1 61 61 82 03 01
    // reads: map of one entry, text of length 1, "a", array of two, type 3, value 1.
    QTest::addColumn<DataObject>("object");
    QTest::addColumn<QByteArray>("hex");
    auto one = [](const char* key, const DataValue& v) {
        DataObject o;
        o.put(key, v);
        return o;
    };
    QTest::newRow("small int") << one("a", DataValue::fromInt(1)) << QByteArray("a16161820301");
    // CBOR stores a negative number n as -1 - n, so -300 becomes 299, which is 0x012b behind the
    // head 39.
    QTest::newRow("negative long") << one("n", DataValue::fromLong(-300)) << QByteArray("a1616e820439012b");
    // By the same rule the lowest qint64 is stored as 2^63 - 1, so it needs no special case on the
    // wire.
    QTest::newRow("long min") << one("n", DataValue::fromLong(std::numeric_limits<qint64>::min()))
                              << QByteArray("a1616e82043b7fffffffffffffff");
    // Values up to 23 fit into the head byte itself; 200 does not and takes the prefix 18 before
    // c8.
    QTest::newRow("byte") << one("b", DataValue::fromByte(200)) << QByteArray("a161628202" "18c8");
    QTest::newRow("double") << one("d", DataValue::fromDouble(1.5)) << QByteArray("a1616482" "05fb3ff8000000000000");
    QTest::newRow("utf") << one("s", DataValue::fromUtf(QStringLiteral("\u00e9"))) << QByteArray("a161738206" "62c3a9");
    // The type number 7 stands once for the whole array and the elements follow as bare integers.
    // 70000 is 0x11170 and takes a four-byte head.
    QTest::newRow("int array") << one("i", DataValue::fromIntArray({1, 70000}))
                               << QByteArray("a16169820782011a00011170");
    // "z" is put first but "b" comes out first, so the bytes do not depend on the order of
    // insertion. A null still has its pair, type 0 and f6.
    DataObject two;
    two.putBool("z", true);
    two.put("b", DataValue());
    QTest::newRow("sorted keys, bool, null") << two << QByteArray("a2616282" "00f6617a8201f5");
    QTest::newRow("utf array") << one("u", DataValue::fromUtfArray({"ab"})) << QByteArray("a1617582" "0881626162");
    // Entries of an inner object carry their own type pairs, here 82 03 20 for the int -1.
    QTest::newRow("object") << one("o", DataValue::fromObject(one("k", DataValue::fromInt(-1))))
                            << QByteArray("a1616f8209a1616b820320");
}

void TstCodec::encodedBytes() {
    QFETCH(DataObject, object);
    // This is text with two digits to a byte and it hides the helper hex() in this function.
    QFETCH(QByteArray, hex);
    QCOMPARE(Codec::encode(object).toHex(), hex);
    const QByteArray frame = Codec::encodeFrame(object);
    // The prefix counts the payload without its own four bytes: the 12 digits of the first row
    // make a length of 6.
    QCOMPARE(qFromBigEndian<quint32>(frame.constData()), quint32(hex.size() / 2));
    QCOMPARE(frame.mid(4).toHex(), hex);
}

// The fallback passed to the number getters is 9, so 9 marks a refusal. Byte widens to int and int
// to long, but not the other way round; text "12" and the double 3.0 are refused as int although
// both look like whole numbers.
void TstCodec::getters_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("int from int") << "i" << "int" << true << qint64(-5);
    QTest::newRow("int from byte widens") << "b" << "int" << true << qint64(200);
    QTest::newRow("long from int widens") << "i" << "long" << true << qint64(-5);
    QTest::newRow("byte from int refused") << "i" << "byte" << false << qint64(9);
    QTest::newRow("int from long refused") << "l" << "int" << false << qint64(9);
    QTest::newRow("int from utf refused") << "s" << "int" << false << qint64(9);
    QTest::newRow("int from double refused") << "d" << "int" << false << qint64(9);
    QTest::newRow("int missing") << "nope" << "int" << false << qint64(9);
    // The fallback for bool is true, so a refusal gives 1 just as a stored true does; only the
    // flag tells this row from the next.
    QTest::newRow("bool from int refused") << "i" << "bool" << false << qint64(1);
    QTest::newRow("bool") << "t" << "bool" << true << qint64(1);
}

void TstCodec::getters() {
    QFETCH(QString, key);
    QFETCH(QString, getter);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    DataObject o;
    o.putInt("i", -5);
    o.putByte("b", 200);
    o.putLong("l", 1LL << 40);
    o.putUtf("s", "12");
    o.putDouble("d", 3.0);
    o.putBool("t", true);
    // The getters behave the same on a decoded copy.
    const DataObject decoded = *Codec::decode(Codec::encode(o));
    for (const DataObject& obj : {o, decoded}) {
        // Starts as the opposite of the expected flag, so a getter that leaves it unwritten fails
        // the comparison.
        bool got = !ok;
        qint64 value = 0;
        if (getter == "int")
            value = obj.getInt(key, 9, &got);
        else if (getter == "long")
            value = obj.getLong(key, 9, &got);
        else if (getter == "byte")
            value = obj.getByte(key, 9, &got);
        else if (getter == "bool")
            value = obj.getBool(key, true, &got) ? 1 : 0;
        QCOMPARE(got, ok);
        QCOMPARE(value, expected);
    }
    // With one element in the array, an index past the end and a negative one both give the
    // fallback and clear the flag.
    DataArray a;
    a.addInt(1);
    bool got = true;
    QCOMPARE(a.getInt(5, 42, &got), 42);
    QVERIFY(!got);
    QCOMPARE(a.getInt(-1, 42, &got), 42);
    QVERIFY(!got);
}

void TstCodec::limits_data() {
    QTest::addColumn<DataObject>("object");
    QTest::addColumn<CodecLimits>("limits");
    QTest::addColumn<bool>("accepted");
    CodecLimits depth4;
    depth4.maxDepth = 4;
    QTest::newRow("depth at limit") << nested(4) << depth4 << true;
    QTest::newRow("depth over limit") << nested(5) << depth4 << false;
    DataObject arrayNest;
    DataArray deep;
    deep.addInt(1);
    // Six wrappings around [1] make seven arrays inside each other. Generic arrays use up the same
    // depth as objects, so these cannot get round maxDepth.
    for (int i = 0; i < 6; ++i) {
        DataArray outer;
        outer.add(DataValue::fromArray(deep));
        deep = outer;
    }
    arrayNest.putArray("a", deep);
    QTest::newRow("generic arrays over depth") << arrayNest << depth4 << false;
    CodecLimits str10;
    str10.maxStringLength = 10;
    DataObject s10, s11, key11;
    s10.putUtf("k", QString(10, 'x'));
    s11.putUtf("k", QString(11, 'x'));
    // Keys are measured against maxStringLength as well, not only text values.
    key11.putInt(QString(11, 'k'), 1);
    QTest::newRow("string at limit") << s10 << str10 << true;
    QTest::newRow("string over limit") << s11 << str10 << false;
    QTest::newRow("key over limit") << key11 << str10 << false;
    CodecLimits arr3;
    arr3.maxArrayLength = 3;
    DataObject a3, a4, keys4;
    a3.putIntArray("k", {1, 2, 3});
    a4.putIntArray("k", {1, 2, 3, 4});
    // maxArrayLength also caps the number of entries in an object: four keys are over the limit of
    // three.
    keys4.putInt("a", 1);
    keys4.putInt("b", 1);
    keys4.putInt("c", 1);
    keys4.putInt("d", 1);
    QTest::newRow("array at limit") << a3 << arr3 << true;
    QTest::newRow("array over limit") << a4 << arr3 << false;
    QTest::newRow("object over entry limit") << keys4 << arr3 << false;
    // The integers of a typed array count as elements too, so 20 of them exceed a budget of 10.
    CodecLimits elems;
    elems.maxElements = 10;
    DataObject many;
    many.putIntArray("k", QVector<qint32>(20, 1));
    QTest::newRow("element budget") << many << elems << false;
    // The 40 letters and seven bytes of heads, key and type make 47 bytes against a limit of 16.
    // The limit applies to a bare payload, without a frame header.
    CodecLimits small;
    small.maxFrameBytes = 16;
    DataObject big;
    big.putUtf("k", QString(40, 'x'));
    QTest::newRow("payload over frame limit") << big << small << false;
}

// The limits go to decode alone; encode writes the oversized objects without complaint. The error
// text has to be empty exactly when decoding succeeds.
void TstCodec::limits() {
    QFETCH(DataObject, object);
    QFETCH(CodecLimits, limits);
    QFETCH(bool, accepted);
    QString error;
    const auto back = Codec::decode(Codec::encode(object), limits, &error);
    QCOMPARE(back.has_value(), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(*back, object);
}

void TstCodec::hostile_data() {
    QTest::addColumn<QByteArray>("payload");
    // a1 61 6b 82 <type> <value>: {"k": [type, value]}
    QTest::newRow("empty") << QByteArray();
    // A well-formed typed int, but the top level has to be a map.
    QTest::newRow("not a map") << hex("820305");
    QTest::newRow("unknown type number") << hex("a1616b820c05");
    QTest::newRow("byte 256") << hex("a1616b8202190100");
    QTest::newRow("byte negative") << hex("a1616b820220");
    // 0x80000000 is 2147483648, one more than a qint32 can hold.
    QTest::newRow("int above int32") << hex("a1616b82031a80000000");
    QTest::newRow("long above int64") << hex("a1616b82041bffffffffffffffff");
    // Stands for -1 - (2^64 - 1) = -2^64, far below the range of qint64.
    QTest::newRow("long below int64") << hex("a1616b82043bffffffffffffffff");
    QTest::newRow("typed value of three") << hex("a1616b83030505");
    QTest::newRow("untyped value") << hex("a1616b05");
    QTest::newRow("integer key") << hex("a101820305");
    QTest::newRow("bool holding int") << hex("a1616b820105");
    QTest::newRow("utf holding bytes") << hex("a1616b820641ff");
    QTest::newRow("int array holding text") << hex("a1616b82078161");
    // Declares 2^64 - 1 bytes of text with none following. The length must be refused as it
    // stands, before it is used for an allocation or turned into a signed size.
    QTest::newRow("huge declared string") << hex("a1616b82067bffffffffffffffff");
    // The low 32 bits of this length are zero. Cut to 32 bits it would pass for an empty key, and
    // the rest, 82 03 05, would be a valid value.
    QTest::newRow("huge declared key") << hex("a17bffffffff00000000820305");
    QTest::newRow("huge declared array") << hex("a1616b82079bffffffffffffffff");
    QTest::newRow("huge declared map") << hex("bbffffffffffffffff");
    QTest::newRow("trailing bytes") << hex("a1616b82030500");
    QTest::newRow("second object") << hex("a1616b820305a0");
    // bf opens a map without a count, which only a closing ff would end.
    QTest::newRow("indefinite map never closed") << hex("bf616b820305");
    // c3 announces a two-byte character, but 28 cannot be its second byte.
    QTest::newRow("invalid utf8") << hex("a1616b820662c328");
}

void TstCodec::hostile() {
    QFETCH(QByteArray, payload);
    QString error;
    QVERIFY(!Codec::decode(payload, {}, &error).has_value());
    QVERIFY(!error.isEmpty());
}

// The full payload has to decode first, or the refusals below would prove nothing. Its contents
// cover text, int array, nested objects and object array, so the cuts fall inside each of these; n
// = 0 is the empty payload.
void TstCodec::everyTruncationFails() {
    DataObject o;
    o.putUtf("udn", "Name");
    o.putIntArray("rpc", {1, 2});
    o.putObject("uo", nested(3));
    o.putObjectArray("list", {nested(1), nested(2)});
    const QByteArray full = Codec::encode(o);
    QVERIFY(Codec::decode(full).has_value());
    for (int n = 0; n < full.size(); ++n)
        QVERIFY2(!Codec::decode(full.left(n)).has_value(), qPrintable(QString::number(n)));
}

void TstCodec::randomBytesNeverCrash() {
    // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    QRandomGenerator rng(1234);
    DataObject o;
    o.putUtf("s", "abc");
    o.putArray("a", DataArray{});
    o.putObject("o", nested(2));
    const QByteArray valid = Codec::encode(o);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray b = valid;
        // flip a few bytes of a valid payload, or make noise of its own
        if (round % 2 == 0) {
            for (int i = 0; i < 3; ++i)
                b[rng.bounded(b.size())] = char(rng.bounded(256));
        } else {
            b.resize(rng.bounded(64));
            for (auto& c : b)
                c = char(rng.bounded(256));
        }
        decoded += Codec::decode(b).has_value() ? 1 : 0;
    }
    // What counts is that the loop gets this far. An altered payload may still be valid, so the
    // test asks only that not every round decodes.
    QVERIFY(decoded < 3000);
}

void TstCodec::frameReader() {
    DataObject a, b;
    a.putInt("n", 1);
    b.putUtf("s", "two");
    const QByteArray stream = Codec::encodeFrame(a) + Codec::encodeFrame(b);
    // one byte at a time and all at once give the same frames
    for (int step : {1, 3, int(stream.size())}) {
        FrameReader reader;
        QList<DataObject> got;
        for (int i = 0; i < stream.size(); i += step) {
            reader.append(stream.mid(i, step));
            QByteArray payload;
            // A loop, because one append can complete several frames; next returns false once no
            // whole frame is left.
            while (reader.next(&payload))
                got << *Codec::decode(payload);
        }
        QVERIFY(!reader.failed());
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0], a);
        QCOMPARE(got[1], b);
        QCOMPARE(reader.buffered(), 0);
    }
}

void TstCodec::frameReaderRefusesBadLengths_data() {
    QTest::addColumn<quint32>("length");
    QTest::newRow("zero") << quint32(0);
    QTest::newRow("one over the limit") << quint32(1025);
    QTest::newRow("4 GiB") << quint32(0xffffffffu);
}

void TstCodec::frameReaderRefusesBadLengths() {
    QFETCH(quint32, length);
    CodecLimits lim;
    lim.maxFrameBytes = 1024;
    FrameReader reader(lim);
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    // The eight bytes are fewer than 1025, so next would return false for lack of data as well.
    // The check of failed() shows that the length itself was refused.
    reader.append(header + QByteArray(8, 'x'));
    QByteArray payload;
    QVERIFY(!reader.next(&payload));
    QVERIFY(reader.failed());
    // a failed reader stays failed and holds nothing
    reader.append(Codec::encodeFrame(DataObject{}));
    QVERIFY(!reader.next(&payload));
    QCOMPARE(reader.buffered(), 0);
}

// The envelope is strict: "c" has to be there as text, and a key besides "c" and "p" makes
// fromObject refuse the object instead of ignoring the key.
void TstCodec::messageEnvelope() {
    Message m{"xt", nested(1)};
    const auto back = Message::decode(m.encode());
    QVERIFY(back.has_value());
    QCOMPARE(back->command, m.command);
    QCOMPARE(back->params, m.params);
    DataObject noCommand;
    noCommand.putObject("p", {});
    QVERIFY(!Message::fromObject(noCommand));
    DataObject wrongType;
    wrongType.putInt("c", 1);
    wrongType.putObject("p", {});
    QVERIFY(!Message::fromObject(wrongType));
    DataObject extra = m.toObject();
    extra.putInt("z", 1);
    QVERIFY(!Message::fromObject(extra));
}

QTEST_GUILESS_MAIN(TstCodec)
#include "tst_codec.moc"
