// The database commands on a PostgreSQL cluster made for the run (the table of CommandSuite).

#include "CommandSuite.h"

#include <QtTest>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CommandSuite suite(Backend::Postgres);
    return QTest::qExec(&suite, argc, argv);
}
