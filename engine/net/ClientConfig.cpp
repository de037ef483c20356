/*
 * Turns an XML settings file into a ClientConfig, or into no value plus an error text. Loading
 * reads the file and hands its bytes to the parser, which starts from the struct's defaults and
 * overwrites a field for each element it knows. Both need a non-null error pointer, since failures
 * write through it.
 */
#include "engine/net/ClientConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QXmlStreamReader>

namespace kf {

namespace {
bool toPort(const QString& text, quint16& out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // The range is tested on the int before narrowing: 70000 is refused here, where quint16(70000)
    // would give 4464.
    if (!ok || v < 1 || v > 65535)
        return false;
    out = quint16(v);
    return true;
}
bool toAddress(const QString& text, QString& out) {
    // Only literal addresses parse; a host name such as localhost is refused, because nothing is
    // looked up.
    QHostAddress a;
    if (!a.setAddress(text.trimmed()))
        return false;
    out = text.trimmed();
    return true;
}
bool toBool(const QString& text, bool& out) {
    const QString t = text.trimmed().toLower();
    if (t != "true" && t != "false")
        return false;
    out = t == "true";
    return true;
}
} // namespace

std::optional<ClientConfig> ClientConfig::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return std::nullopt;
    }
    // At most 64 KiB is read; a root element that continues past that is cut short and refused.
    return parse(file.read(64 * 1024), error);
}

std::optional<ClientConfig> ClientConfig::parse(const QByteArray& bytes, QString* error) {
    ClientConfig c;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ServerConfig")) {
        *error = QStringLiteral("root element ServerConfig expected");
        return std::nullopt;
    }
    bool sawIp = false, sawPort = false;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // This also moves past the end tag, which the loop needs to reach the next sibling.
        const QString value = xml.readElementText();
        bool ok = true;
        if (name == "ip")
            ok = sawIp = toAddress(value, c.ip);
        else if (name == "port")
            ok = sawPort = toPort(value, c.port);
        else if (name == "zone")
            c.zone = value.trimmed();
        else if (name == "udpIp")
            ok = toAddress(value, c.udpIp);
        else if (name == "udpPort")
            ok = toPort(value, c.udpPort);
        else if (name == "debug")
            ok = toBool(value, c.debug);
        else if (name == "httpPort")
            ok = toPort(value, c.httpPort);
        else if (name == "useHttpTunnel")
            ok = toBool(value, c.useHttpTunnel);
        else if (name == "httpTunnelPollingRate")
            c.httpTunnelPollingRate = value.trimmed().toInt(&ok);
        // other elements are ignored
        if (!ok) {
            *error = QStringLiteral("bad value of %1").arg(name);
            return std::nullopt;
        }
    }
    // The loop also ends on malformed XML, so without this test the settings read so far would
    // pass as a complete file.
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    if (!sawIp || !sawPort) {
        *error = QStringLiteral("ip and port are required");
        return std::nullopt;
    }
    return c;
}

} // namespace kf
