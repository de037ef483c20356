#pragma once

#include <QStringList>

// Version 2 of the schema: the game-backend service's tables (saved player entities, named
// leaderboards, events and error reports) and the identity provider's app requests. Written with
// the placeholders of Migrations.cpp ({id}, {blob}).
const QStringList& backendSchemaStep();
