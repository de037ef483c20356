// The database commands on an SQLite file (the table of CommandSuite).

#include "CommandSuite.h"

#include <QtTest>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CommandSuite suite(Backend::Sqlite);
    return QTest::qExec(&suite, argc, argv);
}
