/*
 * Checks that a position request filled into a prepared template has exactly the bytes that the
 * general message encoder gives, and that the request parser can read it back.
 */
#include "PositionTemplate.h"
#include "protocol/Message.h"
#include "protocol/PositionRequest.h"

#include <QtTest>

using kf::proto::DataObject;
using kf::proto::Message;

class TstPositionTemplate : public QObject {
    Q_OBJECT
private slots:
    void sameBytesAsTheEncoder_data();
    void sameBytesAsTheEncoder();
};

void TstPositionTemplate::sameBytesAsTheEncoder_data() {
    QTest::addColumn<int>("rid");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("sc");
    QTest::addColumn<int>("t");
    QTest::newRow("first frame") << 2 << 100.0 << 0 << 0;
    // From here on the counts lie on both sides of 23/24 and 255/256 and go past 65535, so that
    // numbers of different encoded width are compared.
    QTest::newRow("one-byte heads") << 23 << 599.0 << 23 << 24;
    QTest::newRow("two-byte heads") << 24 << 350.5 << 255 << 256;
    QTest::newRow("long match") << 70000 << -1.25 << 999 << 15000;
    QTest::newRow("four-byte heads") << 1 << 0.0 << 65536 << 2000000000;
}

// the template must give the bytes of the client's general path for the same request
void TstPositionTemplate::sameBytesAsTheEncoder() {
    QFETCH(int, rid);
    QFETCH(double, x);
    QFETCH(int, sc);
    QFETCH(int, t);
    DataObject p;
    p.putUtf("x", "U");
    p.putInt("rid", rid);
    p.putObject("p", PositionTemplate::params(x, sc, t));
    const QByteArray want = Message{QStringLiteral("xt"), p}.encode();
    PositionTemplate tpl(rid);
    tpl.fill(1, 1000000, 1); // a refill must leave nothing of the frame before
    const QByteArray got = tpl.fill(x, sc, t);
    QCOMPARE(got.toHex(), want.toHex());
    const auto read = kf::proto::PositionRequest::parse(got);
    // Ends the test on a failed parse, before read is dereferenced below.
    QVERIFY(read);
    QCOMPARE(read->rid, rid);
    // QCOMPARE is fuzzy for doubles; the byte comparison above is what holds x exactly, and it
    // alone covers sc and t.
    QCOMPARE(read->x, x);
}

QTEST_APPLESS_MAIN(TstPositionTemplate)
#include "tst_positiontemplate.moc"
