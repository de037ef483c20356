/*
 * Compares position answers byte for byte, on rooms and users built by hand without a server or a
 * connection. The first test sets positionAnswer against a message encoded from data objects; the
 * second then uses positionAnswer as the measure for currentPositionAnswer after each change to a
 * room. The second therefore proves little if the first fails. In both, the vector owns the users,
 * the hash only points to them, and the room knows them by id.
 */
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
        // Ab and s sort before the clock key t, u and zed after it, so the clock has players on
        // both sides.
        QTest::newRow("names around the clock key") << QStringList{"zed", "Ab", "s", "u"} << 4;
        QTest::newRow("a player named t") << QStringList{"t", "b"} << 2;
        // This name has four characters but five bytes in UTF-8, which shows up a length counted
        // in characters.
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
            // Players past the count stay in the room without a state. The numbers differ by
            // player: the first gets 0, 0.5 and 1000 where the second gets 1.5, 1.5 and 1001.
            if (i < withPosition)
                room.states.insert(10 + i, PlayerState{1.5 * i, -2.25, 60, 1e-3, 0.5 + i, 1000 + i});
        }
        // Lies above 32 bits on purpose: masked to 31 bits it becomes 4321, so an answer carrying
        // the unmasked clock would differ.
        const qint64 now = (qint64(1) << 33) + 4321;

        DataObject answer;
        for (int uid : room.users) {
            const PlayerState* it = room.states.find(uid);
            // A player who has sent no position is left out entirely, not listed with zeros.
            if (!it)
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
        // Put in after the players, so that under the name t the clock is what remains.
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

    // The kept answer is rewritten in place; whatever happens between two answers it must come
    // out as the answer built anew.
    void keptAnswerFollowsTheRoom() {
        std::vector<std::unique_ptr<ServerUser>> owned;
        QHash<int, ServerUser*> users;
        for (const QString& n : {QStringLiteral("Guest#7"), QStringLiteral("Alf"), QStringLiteral("t"),
                                 QStringLiteral("Guest#10")}) {
            owned.push_back(std::make_unique<ServerUser>());
            // The size is taken after the push, so the ids are 21 for Guest#7, 22 for Alf, 23 for
            // t and 24 for Guest#10.
            owned.back()->id = 20 + int(owned.size());
            owned.back()->name = n;
            users.insert(owned.back()->id, owned.back().get());
        }
        ServerRoom room;
        room.id = 5;
        room.users = {21, 22};
        qint64 now = 10;
        // Sees the room and the clock by reference, so each call compares their present state.
        // QFAIL leaves only the lambda: the later steps still run after a mismatch.
        const auto check = [&](const char* step) {
            const QByteArray kept = GameRoomExtension::currentPositionAnswer(room, users, now);
            const QByteArray fresh = GameRoomExtension::positionAnswer(room, users, now);
            if (kept != fresh)
                QFAIL(qPrintable(QStringLiteral("%1: %2 != %3").arg(step, kept.toHex(), fresh.toHex())));
        };
        check("nobody has a position");
        room.states.insert(21, PlayerState{1, 2, 3, 4, 5, 7});
        check("one has");
        room.states.insert(22, PlayerState{-1, 0.5, 0, 0, 3.25, 8});
        check("both have");
        // The states are written directly and nothing is told of it, so the kept answer has to
        // notice new numbers by itself.
        room.states[21].x = 99.5;
        room.states[22].stamp = 23;
        now = 20;
        check("numbers change, same widths");
        // 23 still fits in the head byte and 24 needs one more, so everything behind it moves.
        room.states[22].stamp = 24;
        check("a stamp grows out of the head byte");
        room.states[21].stamp = 70000;
        // Masked to 31 bits this clock is 11, and the one in the next step is 5.
        now = 0x7fffffff + qint64(12);
        check("a stamp and the clock take more bytes");
        room.states[21].stamp = 3;
        now = 0x1'0000'0000LL + 5;
        check("and fewer again");
        room.users.append(23); // "t": hidden behind the clock
        room.states.insert(23, PlayerState{});
        check("a player named t");
        // One goes and one comes, so the room still has three players: an answer kept by their
        // number alone would show the wrong ones.
        room.users.removeAll(21);
        room.states.remove(21);
        room.users.append(24);
        room.states.insert(24, PlayerState{4, 4, 4, 4, 4, 4});
        check("one left and another came");
        // -0.0 compares equal to 0.0 but has its sign bit set, so only a comparison of bytes shows
        // whether both answers keep the sign.
        room.states[24].yv = -0.0;
        check("negative zero");
    }
};

QTEST_GUILESS_MAIN(TstGameRoomExtension)
#include "tst_gameroomextension.moc"
