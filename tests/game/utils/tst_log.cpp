/*
 * Pins the text log() writes at info level: a name in square brackets, then the values joined by
 * commas. Each expected line is registered with QTest::ignoreMessage before the log call, since Qt
 * Test matches messages that arrive afterwards and fails the test if an expected one never comes.
 */
#include "game/utils/Log.h"
#include "game/utils/math/Vector2d.h"

#include <QtTest>

namespace kf {
class Namespaced {
public:
    virtual ~Namespaced() = default;
};
} // namespace kf

class Root {
public:
    // A virtual destructor makes the class polymorphic; without that, C++ could not tell a
    // DerivedRoot behind a Root pointer.
    virtual ~Root() = default;
};
class DerivedRoot : public Root {};

class TestLog : public QObject {
    Q_OBJECT

private slots:
    void valuesJoinedByCommas() {
        Root root;
        QTest::ignoreMessage(QtInfoMsg, "[Root] Game Woke Up !! UDP:,true,Connection:,false");
        log(&root, "Game Woke Up !! UDP:", true, "Connection:", false);
    }

    void numbersAndVectors() {
        Root root;
        QTest::ignoreMessage(QtInfoMsg, "[Root] 7,-3,0.5,x=1,y=2");
        // The vector prints its own comma, so four values give five pieces.
        log(&root, 7, qint64(-3), 0.5, Vector2d(1, 2));
    }

    void classNameIsTheDynamicTypeWithoutNamespace() {
        DerivedRoot derived;
        const Root* asBase = &derived;
        kf::Namespaced namespaced;
        QTest::ignoreMessage(QtInfoMsg, "[DerivedRoot] x");
        log(asBase, "x");
        QTest::ignoreMessage(QtInfoMsg, "[Namespaced] y");
        log(&namespaced, QStringLiteral("y"));
    }

    void nameInPlaceOfAnObject() {
        QTest::ignoreMessage(QtInfoMsg, "[Utils] z");
        log("Utils", "z");
        QTest::ignoreMessage(QtInfoMsg, "[ERROR at Utils:setUserStatsOnServer]");
        // A lone string is taken as the name, and no space follows the bracket.
        log("ERROR at Utils:setUserStatsOnServer");
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
