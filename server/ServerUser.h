#pragma once

#include "protocol/DataObject.h"
#include "server/RateLimiter.h"

#include <QByteArray>
#include <QString>

// A logged-in user as the zone sees it. A user stands in at most one room at a time.
struct ServerUser {
    int id = 0;
    QString name;
    kf::proto::DataObject variables;
    int roomId = 0; // 0: in no room
    // The encoded "userEnter" frame that announced this user in room `roomId`, kept for the users
    // who join that room later; empty when the variables changed since.
    QByteArray enterFrame;
    // The social id that an access token proved for this session (empty: none). The database
    // commands act for it alone, and the server writes it into the user's "uo".
    QString socialId;
    // When this session last sent feedback (ms of the database clock; -1: never).
    qint64 lastFeedbackMs = -1;
    // What the user object costs in a frame that carries it: encoded bytes and decoded values.
    int objectBytes = 0;
    int objectValues = 0;
    // What this user's requests may make the server send to others, in bytes.
    RateLimiter fanout;

    // {"id": int, "un": utf, "vars": object}
    kf::proto::DataObject toObject() const;
    // Sets objectBytes and objectValues from the current name and variables.
    void measure();
};
