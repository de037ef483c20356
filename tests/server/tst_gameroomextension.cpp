#include "protocol/Codec.h"
#include "protocol/Message.h"
#include "server/GameRoomExtension.h"
#include "server/ServerRoom.h"
#include "server/ServerUser.h"

#include <QtTest>

#include <memory>
#include <vector>

using kf::proto::Codec;
using kf::proto::DataObject;
using kf::proto::Message;

// The position answer is written as bytes; it must be exactly the message the data objects give.
class TstGameRoomExtension : public QObject {
    Q_OBJECT
private slots:
    void positionAnswerIsTheEncodedMessage_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("withPosition"); // how many of the names have sent a position
        QTest::newRow("two players") << QStringList{"Guest#12", "Guest#3"} << 2;
        QTest::newRow("one has sent") << QStringList{"Guest#1", "Guest#2"} << 1;
        QTest::newRow("none has sent") << QStringList{"Guest#1", "Guest#2"} << 0;
        QTest::newRow("names around the clock key") << QStringList{"zed", "Ab", "s", "u"} << 4;
        QTest::newRow("a player named t") << QStringList{"t", "b"} << 2;
        QTest::newRow("non-ASCII name") << QStringList{QStringLiteral("J\u00f6rg"), "a"} << 2;
    }
    void positionAnswerIsTheEncodedMessage() {
        QFETCH(QStringList, names);
        QFETCH(int, withPosition);
        std::vector<std::unique_ptr<ServerUser>> owned;
        QHash<int, ServerUser*> users;
        ServerRoom room;
        room.id = 77;
        for (int i = 0; i < names.size(); ++i) {
            owned.push_back(std::make_unique<ServerUser>());
            owned.back()->id = 10 + i;
            owned.back()->name = names[i];
            users.insert(10 + i, owned.back().get());
            room.users.append(10 + i);
            if (i < withPosition)
                room.states.insert(10 + i, PlayerState{1.5 * i, -2.25, 60, 1e-3, 0.5 + i, 1000 + i});
        }
        const qint64 now = (qint64(1) << 33) + 4321;

        DataObject answer;
        for (int uid : room.users) {
            const auto it = room.states.constFind(uid);
            if (it == room.states.cend())
                continue;
            DataObject e;
            e.putDouble("x", it->x);
            e.putDouble("y", it->y);
            e.putDouble("xv", it->xv);
            e.putDouble("yv", it->yv);
            e.putDouble("tr", it->tr);
            e.putInt("T", it->stamp);
            answer.putObject(users.value(uid)->name, e);
        }
        answer.putLong("t", now & 0x7fffffff);
        DataObject p;
        p.putUtf("x", "U");
        p.putInt("rid", room.id);
        p.putObject("p", answer);

        const QByteArray bytes = GameRoomExtension::positionAnswer(room, users, now);
        const QByteArray expected = Message{"xt", p}.encode();
        QCOMPARE(bytes.toHex(), expected.toHex());
        QVERIFY(Message::decode(bytes).has_value());
    }
};

QTEST_GUILESS_MAIN(TstGameRoomExtension)
#include "tst_gameroomextension.moc"
