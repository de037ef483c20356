#pragma once

// The real game server in this process on ports picked at run time, and clients signed in to it,
// for the game's tests that need a server (link kf::serverlib).

#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "server/GameServer.h"
#include "server/ServerLog.h"

#include <QtTest>

#include <memory>

// A started server, or null after a warning.
inline std::unique_ptr<GameServer> startTestServer() {
    setServerLogLevel(QStringLiteral("warning"));
    ServerSettings settings;
    settings.tcpPort = 0;
    settings.udpPort = 0;
    auto server = std::make_unique<GameServer>(settings);
    QString error;
    if (!server->start(&error)) {
        qWarning() << error;
        return nullptr;
    }
    return server;
}

// Connects `client` to the server on `port` and logs it in to "GameZone"; with `lobby` it joins
// the lobby too. False when a step does not answer in time.
inline bool signIn(kf::ServerClient& client, quint16 port, bool lobby = false) {
    int connected = 0, loggedIn = 0, joined = 0;
    const void* owner = &connected;
    client.addEventListener(
        kf::NetEvent::CONNECTION, [&connected](kf::Event&) { ++connected; }, owner);
    client.addEventListener(
        kf::NetEvent::LOGIN, [&loggedIn](kf::Event&) { ++loggedIn; }, owner);
    client.addEventListener(
        kf::NetEvent::ROOM_JOIN, [&joined](kf::Event&) { ++joined; }, owner);
    kf::ClientConfig config;
    config.ip = QStringLiteral("127.0.0.1");
    config.port = port;
    client.setConfig(config);
    client.connectToServer();
    bool ok = QTest::qWaitFor([&] { return connected > 0; }, 5000);
    if (ok) {
        client.login(QStringLiteral("GameZone"));
        ok = QTest::qWaitFor([&] { return loggedIn > 0; }, 5000);
    }
    if (ok && lobby) {
        client.joinRoom(QStringLiteral("lobby"));
        ok = QTest::qWaitFor([&] { return joined > 0; }, 5000);
    }
    client.removeListenersOwnedBy(owner);
    return ok;
}
