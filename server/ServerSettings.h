#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Everything the server can be told by its configuration file and its command line.
struct ServerSettings {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 tcpPort = 9933; // 0 picks a free port
    quint16 udpPort = 9933; // 0 picks a free port
    QString zoneName = QStringLiteral("GameZone");
    QString logLevel = QStringLiteral("info"); // error, warning, info, debug

    int maxSessions = 25000;
    int maxUdpPeers = 4095; // the most one ENet host can hold
    int maxLobbyUsers = 50000;
    int maxGameRoomUsers = 2;
    int maxRoomVariables = 20;
    int maxUserVariables = 8;
    int maxNameLength = 32;
    int maxInvitationSeconds = 60;
    int maxPendingInvitations = 4; // per inviter
    int loginTimeoutMs = 10000;
    int idleTimeoutMs = 30000;  // no traffic at all for this long closes the session
    int udpHelloTimeoutMs = 5000;
    int tcpRatePerSecond = 100; // requests per session, burst twice as many
    int udpRatePerSecond = 240;
    int maxOutboundBytes = 4 * 1024 * 1024; // a client this far behind is dropped
    int lobbyJoinListLimit = 200; // users listed in a join answer; the rest follow as entries

    // Online data: storage, the HTTP port with the identity provider, access tokens.
    QString dataDir;  // empty: the user's data folder for kestrel-server
    QString database; // empty: SQLite file kestrel.db in dataDir; or sqlite:PATH, postgresql://...
    // false: a commit does not wait for the disk (a crash of the machine may lose the last moments
    // of writes, never consistency); true: every commit waits for the disk.
    bool durableCommits = false;
    QHostAddress httpAddress = QHostAddress::LocalHost;
    quint16 httpPort = 8080; // 0 picks a free port
    QString tokenSecret;     // empty: generated once into dataDir/token-secret (owner-only)
    int tokenLifetimeSeconds = 3600;
    QString oauthClientId = QStringLiteral("kestrel-field");
    // Registered redirect URIs; a loopback one (127.0.0.1, localhost, [::1]) matches any port.
    QStringList oauthRedirectUris = {QStringLiteral("http://127.0.0.1/"), QStringLiteral("http://localhost/")};
    // The game-backend API (HTTP port, /backend/...): the game that may call it, known by its id and
    // key (the game's settings hold the same pair). An empty key turns the backend API off.
    QString backendGameId = QStringLiteral("kestrel-field");
    QString backendGameKey = QStringLiteral("kestrel-field-local-game-key");
    // What one session may send and hold, so that one client cannot take memory, time or other
    // players' connections from the server (docs/server.md explains each).
    int maxRequestBytes = 64 * 1024;        // payload of one request frame over TCP
    int maxRequestValues = 16384;           // values in one request, all levels together
    int frameTimeoutMs = 10000;             // a frame begun must be complete within this time
    int maxBufferedInputBytes = 64 << 20;   // unfinished request frames of all sessions together
    int maxOutboundTotalBytes = 512 << 20;  // output queued for all sessions together
    int floodCutSeconds = 10;               // refused requests worth this many seconds of the rate close a session
    int maxUserVariableBytes = 1024;        // one user's variables together, encoded
    int maxUserVariableValues = 64;         // values in one user's variables, all levels
    int maxUserVariableDepth = 4;           // nesting inside one user's variables
    int fanoutBytesPerSecond = 256 * 1024;  // what one session's requests may make the server send to others
    int fanoutBurstBytes = 4 << 20;         // of which this much at once after a quiet time
    int maxInvitationParamsBytes = 1024;    // an invitation's parameter object, encoded
    int acceptedJoinTimeoutMs = 10000;      // an accepted invitee who has not joined by then has left

    // Reads an XML file <KestrelServer><address>..</address><tcpPort>..</tcpPort>...</KestrelServer>
    // (one element per field, field names as above). Unknown elements are an error.
    bool loadFile(const QString& path, QString* error);
    // The same for the file's content; `name` names it in errors.
    bool loadData(const QByteArray& xml, const QString& name, QString* error);
    // --config FILE first, then --address, --tcp-port, --udp-port, --log-level, --max-sessions,
    // --idle-timeout-ms, --data-dir, --database, --http-address, --http-port override it. With
    // --help (-h) nothing is applied: the usage text goes to *help (an error when help is null) and
    // the caller prints it and exits.
    bool parseArguments(const QStringList& arguments, QString* error, QString* help = nullptr);
};
