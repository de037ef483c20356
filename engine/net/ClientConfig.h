#pragma once

#include <QString>

#include <optional>

namespace kf {

// The multiplayer client's configuration file (server-config.xml): a root element ServerConfig
// with one element per setting. The client uses the addresses and ports; the other settings are
// read and kept but not used (the login names its zone itself, and there is no HTTP tunnel).
struct ClientConfig {
    QString ip = QStringLiteral("127.0.0.1");
    quint16 port = 9933;
    QString zone;
    QString udpIp = QStringLiteral("127.0.0.1");
    quint16 udpPort = 9933;
    bool debug = false;
    quint16 httpPort = 8080;
    bool useHttpTunnel = false;
    int httpTunnelPollingRate = 500;

    static std::optional<ClientConfig> load(const QString& path, QString* error);
    static std::optional<ClientConfig> parse(const QByteArray& xml, QString* error);
};

} // namespace kf
