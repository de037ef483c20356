/*
 * Fills ServerSettings from an XML file and the command line. Both pass a name and its text
 * through setField, so the same checks and ranges hold for either source. parseArguments loads the
 * file first and applies the options after it, and a setting that neither names keeps its default.
 * Work stops at the first bad setting with a message in *error, which must not be null; settings
 * applied before that point stay applied.
 */
#include "server/ServerSettings.h"

#include "protocol/CodecLimits.h"

#include <QCommandLineParser>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Both bounds are inclusive, and field keeps its old value on failure. A number too large for an
// int, such as 3000000000, leaves ok false and is refused like text that is no number.
bool setInt(int& field, const QString& text, int min, int max) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    field = v;
    return true;
}

// Goes through an int so that the range is checked before narrowing: 65536 cast straight to
// quint16 would become 0, which asks for a free port.
bool setPort(quint16& field, const QString& text) {
    int v = 0;
    if (!setInt(v, text, 0, 65535))
        return false;
    field = quint16(v);
    return true;
}

// Names must match exactly, case included. An unknown name gives false, so a misspelt setting is
// reported instead of being ignored.
bool setField(ServerSettings& s, const QString& name, const QString& value) {
    if (name == "address") {
        QHostAddress a;
        if (!a.setAddress(value.trimmed()) || a.protocol() != QAbstractSocket::IPv4Protocol)
            return false;
        s.address = a;
        return true;
    }
    if (name == "tcpPort")
        return setPort(s.tcpPort, value);
    if (name == "udpPort")
        return setPort(s.udpPort, value);
    // Unlike address, this one takes IPv6 as well as IPv4.
    if (name == "httpAddress") {
        QHostAddress a;
        if (!a.setAddress(value.trimmed()))
            return false;
        s.httpAddress = a;
        return true;
    }
    if (name == "httpPort")
        return setPort(s.httpPort, value);
    if (name == "dataDir") {
        s.dataDir = value.trimmed();
        return !s.dataDir.isEmpty();
    }
    // Just these two words are accepted: "1" or "yes" is refused, so it cannot pass silently for
    // false.
    if (name == "durableCommits") {
        const QString v = value.trimmed();
        if (v != QLatin1String("true") && v != QLatin1String("false"))
            return false;
        s.durableCommits = v == QLatin1String("true");
        return true;
    }
    if (name == "database") {
        s.database = value.trimmed();
        return true;
    }
    if (name == "tokenSecret") {
        // a short secret is a guessable one
        s.tokenSecret = value.trimmed();
        return s.tokenSecret.isEmpty() || s.tokenSecret.size() >= 32;
    }
    if (name == "oauthClientId") {
        s.oauthClientId = value.trimmed();
        return !s.oauthClientId.isEmpty();
    }
    if (name == "backendGameId") {
        s.backendGameId = value.trimmed();
        return !s.backendGameId.isEmpty();
    }
    if (name == "backendGameKey") {
        s.backendGameKey = value.trimmed();
        return true;
    }
    // A comma-separated list, which replaces the default URIs instead of adding to them.
    if (name == "oauthRedirectUris") {
        QStringList uris;
        for (const QString& u : value.split(u',', Qt::SkipEmptyParts))
            uris << u.trimmed();
        s.oauthRedirectUris = uris;
        return !uris.isEmpty();
    }
    if (name == "zoneName") {
        s.zoneName = value.trimmed();
        return !s.zoneName.isEmpty();
    }
    if (name == "logLevel") {
        const QString v = value.trimmed();
        if (!QStringList{"error", "warning", "info", "debug"}.contains(v))
            return false;
        s.logLevel = v;
        return true;
    }
    struct IntField {
        const char* name;
        int* field;
        int min, max;
    };
    // An int setting can be configured only if it has a row here; min and max are inclusive.
    // maxRequestBytes and maxRequestValues take their upper bounds from the codec's default
    // limits, so a configuration cannot raise them past those.
    const IntField ints[] = {
        {"maxSessions", &s.maxSessions, 1, 1000000},
        {"maxUdpPeers", &s.maxUdpPeers, 1, 4095},
        {"maxLobbyUsers", &s.maxLobbyUsers, 1, 1000000},
        {"maxGameRoomUsers", &s.maxGameRoomUsers, 1, 16},
        {"maxRoomVariables", &s.maxRoomVariables, 1, 256},
        {"maxUserVariables", &s.maxUserVariables, 1, 256},
        {"maxNameLength", &s.maxNameLength, 1, 256},
        {"maxInvitationSeconds", &s.maxInvitationSeconds, 1, 3600},
        {"maxPendingInvitations", &s.maxPendingInvitations, 1, 1000},
        {"loginTimeoutMs", &s.loginTimeoutMs, 100, 3600000},
        {"idleTimeoutMs", &s.idleTimeoutMs, 100, 3600000},
        {"udpHelloTimeoutMs", &s.udpHelloTimeoutMs, 100, 3600000},
        {"tcpRatePerSecond", &s.tcpRatePerSecond, 1, 1000000},
        {"udpRatePerSecond", &s.udpRatePerSecond, 1, 1000000},
        {"maxOutboundBytes", &s.maxOutboundBytes, 1024, 1 << 30},
        {"lobbyJoinListLimit", &s.lobbyJoinListLimit, 1, 100000},
        {"tokenLifetimeSeconds", &s.tokenLifetimeSeconds, 60, 30 * 24 * 3600},
        {"maxRequestBytes", &s.maxRequestBytes, 1024, kf::proto::CodecLimits{}.maxFrameBytes},
        {"maxRequestValues", &s.maxRequestValues, 64, kf::proto::CodecLimits{}.maxElements / 2},
        {"frameTimeoutMs", &s.frameTimeoutMs, 100, 3600000},
        {"maxBufferedInputBytes", &s.maxBufferedInputBytes, 64 * 1024, 1 << 30},
        {"maxOutboundTotalBytes", &s.maxOutboundTotalBytes, 1 << 20, 1 << 30},
        {"floodCutSeconds", &s.floodCutSeconds, 1, 3600},
        {"maxUserVariableBytes", &s.maxUserVariableBytes, 16, 16 * 1024},
        {"maxUserVariableValues", &s.maxUserVariableValues, 1, 1024},
        {"maxUserVariableDepth", &s.maxUserVariableDepth, 1, 8},
        {"fanoutBytesPerSecond", &s.fanoutBytesPerSecond, 1024, 1 << 30},
        {"fanoutBurstBytes", &s.fanoutBurstBytes, 1024, 1 << 30},
        {"maxInvitationParamsBytes", &s.maxInvitationParamsBytes, 16, 16 * 1024},
        {"acceptedJoinTimeoutMs", &s.acceptedJoinTimeoutMs, 100, 3600000},
    };
    for (const IntField& f : ints)
        if (name == QLatin1String(f.name))
            return setInt(*f.field, value, f.min, f.max);
    return false;
}

} // namespace

bool ServerSettings::loadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    return loadData(file.readAll(), path, error);
}

// Applies the root's child elements in file order, so the later of two with the same name wins. A
// root without children is accepted and changes nothing.
bool ServerSettings::loadData(const QByteArray& data, const QString& path, QString* error) {
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("KestrelServer")) {
        *error = QStringLiteral("%1: root element KestrelServer expected").arg(path);
        return false;
    }
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        const QString value = xml.readElementText();
        if (!setField(*this, name, value)) {
            // secrets (and URLs that may hold a password) are never echoed
            const bool secret = name == QLatin1String("tokenSecret") || name == QLatin1String("database") ||
                                name == QLatin1String("backendGameKey");
            *error = secret ? QStringLiteral("%1: bad setting %2").arg(path, name)
                            : QStringLiteral("%1: bad setting %2 \"%3\"").arg(path, name, value);
            return false;
        }
    }
    // The loop above ends at the root's end tag and at a parse error alike. This check tells them
    // apart, so a file cut off midway is an error and not a shorter configuration.
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(path, xml.errorString());
        return false;
    }
    return true;
}

// The first argument counts as the program name, as QCommandLineParser expects. The parser's
// parse() is used because process() would print and exit by itself on help or on an error.
bool ServerSettings::parseArguments(const QStringList& arguments, QString* error, QString* help) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("kestrel-server: the game server of Kestrel Field.\n"
                       "The configuration file <KestrelServer> holds one element per setting; docs/server.md "
                       "lists every setting and limit."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QList<QCommandLineOption> options = {
        {"config", "Configuration file.", "file"},
        {"address", "Address to listen on.", "ip"},
        {"tcp-port", "TCP port (0 picks one).", "port"},
        {"udp-port", "UDP port (0 picks one).", "port"},
        {"log-level", "error, warning, info or debug.", "level"},
        {"max-sessions", "Most sessions at once.", "n"},
        {"idle-timeout-ms", "Silence after which a session is closed.", "ms"},
        {"data-dir", "Data folder (database file, token secret).", "dir"},
        {"database", "sqlite:PATH or postgresql://user@host:port/name.", "url"},
        {"http-address", "Address of the HTTP port.", "ip"},
        {"http-port", "HTTP port (0 picks one).", "port"},
    };
    parser.addOptions(options);
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Handled ahead of the file and the options, so help can be had even when the configuration
    // file is broken.
    if (parser.isSet(helpOption)) {
        if (!help) {
            *error = QStringLiteral("help asked for");
            return false;
        }
        *help = parser.helpText();
        return true;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return false;
    }
    // The file goes first so that the options below overwrite it: with tcpPort 9000 in the file
    // and --tcp-port 9100, the port ends up as 9100.
    if (parser.isSet("config") && !loadFile(parser.value("config"), error))
        return false;
    // Maps an option to the name setField knows. An option added to the list above needs a pair
    // here too, or it would parse and have no effect; "config" has none because it was used just
    // before.
    const std::pair<const char*, const char*> map[] = {
        {"address", "address"},           {"tcp-port", "tcpPort"},          {"udp-port", "udpPort"},
        {"log-level", "logLevel"},        {"max-sessions", "maxSessions"}, {"idle-timeout-ms", "idleTimeoutMs"},
        {"data-dir", "dataDir"},          {"database", "database"},        {"http-address", "httpAddress"},
        {"http-port", "httpPort"},
    };
    for (const auto& [option, field] : map) {
        // The message names the option without its value, so a password inside a --database URL is
        // not printed.
        if (parser.isSet(option) && !setField(*this, field, parser.value(option))) {
            *error = QStringLiteral("bad value for --%1").arg(option);
            return false;
        }
    }
    return true;
}
