#pragma once

#include "server/db/Database.h"

#include <QStringList>
#include <QVector>

// The schema, as ordered steps. A database records the steps it has taken in schema_version; a
// step is never changed once released: later changes are new steps at the end.
struct Migration {
    int version;
    QStringList statements;
};

// The steps with the column types of that kind of database.
QVector<Migration> schemaMigrations(Database::Kind kind);
