/*
 * Builds the service settings in layers over one JSON object of sections and text values. Loading
 * lays the shipped file down first, the local file over it, and then moves local server addresses
 * to another port if the environment asks for it. The typed getters read the merged result and
 * copy it into plain structs, so a later overlay does not reach a struct already handed out.
 */
#include "engine/services/ServiceSettings.h"

#include "engine/runtime/LocalStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace kf {

namespace {
void trace(const QString& message) {
    qInfo().noquote() << "[ServiceSettings]" << message;
}
} // namespace

// A file that can't be opened gives none without a trace, since a missing local file is normal;
// load() traces the shipped one itself.
std::optional<QJsonObject> ServiceSettings::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A top-level array parses without error, so the object check is needed as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        trace(QStringLiteral("%1 is not a JSON object; ignored").arg(path));
        return std::nullopt;
    }
    return doc.object();
}

QString ServiceSettings::localFile() {
    return QDir(LocalStore::folder()).filePath(QString::fromLatin1(FileName));
}

ServiceSettings ServiceSettings::load(const QString& shippedFile) {
    ServiceSettings settings;
    if (const auto shipped = readFile(shippedFile))
        settings.overlay(*shipped);
    else
        trace(QStringLiteral("no shipped settings at %1").arg(shippedFile));
    if (const auto local = readFile(localFile()))
        settings.overlay(*local);
    // This comes after both overlays so that addresses from the local file are moved too.
    if (qEnvironmentVariableIsSet(LocalPortVariable)) {
        const QString value = qEnvironmentVariable(LocalPortVariable);
        bool ok = false;
        const uint port = value.toUInt(&ok);
        // The length check refuses padded numbers that the range check would let through: "008080"
        // parses as 8080 but has six characters. "70000" has five and fails the range.
        if (ok && port >= 1 && port <= 65535 && value.size() <= 5) {
            settings.moveLocalServer(quint16(port));
            trace(QStringLiteral("the local server's HTTP port is %1").arg(port));
        } else {
            trace(QStringLiteral("%1 is not a port; ignored").arg(QString::fromLatin1(LocalPortVariable)));
        }
    }
    return settings;
}

// The search is for the shipped address, so once values have moved to another port, a second call
// no longer finds them.
void ServiceSettings::moveLocalServer(quint16 port) {
    const QString from = QString::fromLatin1(ShippedLocalServer);
    const QString to = QStringLiteral("http://127.0.0.1:%1").arg(port);
    for (auto s = m_root.begin(); s != m_root.end(); ++s) {
        QJsonObject values = s.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            const QString value = v.value().toString();
            if (!value.startsWith(from))
                continue;
            const QString rest = value.mid(from.size());
            if (rest.isEmpty() || rest.front() == u'/' || rest.front() == u'?' || rest.front() == u'#')
                v.value() = to + rest;
        }
        // The loop above changed a copy of the section, so it has to be written back.
        s.value() = values;
    }
}

void ServiceSettings::overlay(const QJsonObject& root) {
    for (auto s = root.begin(); s != root.end(); ++s) {
        if (!s.value().isObject()) {
            trace(QStringLiteral("section \"%1\" is not an object; ignored").arg(s.key()));
            continue;
        }
        // Starting from the current section keeps the names that the new layer doesn't mention; a
        // section not seen before starts empty.
        QJsonObject merged = m_root.value(s.key()).toObject();
        const QJsonObject values = s.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            if (!v.value().isString()) {
                trace(QStringLiteral("%1.%2 is not a text; ignored").arg(s.key(), v.key()));
                continue;
            }
            // An empty text counts as a value and replaces the earlier one, whereas a value that
            // is not a text leaves it in place.
            merged.insert(v.key(), v.value());
        }
        m_root.insert(s.key(), merged);
    }
}

// An absent section reads as an empty object and an absent name as an empty text, so callers need
// no checks.
QString ServiceSettings::text(const QString& section, const QString& name) const {
    return m_root.value(section).toObject().value(name).toString();
}

AnalyticsSettings ServiceSettings::analytics() const {
    const QString s = QStringLiteral("analytics");
    // The values fill the struct by position, so their order must follow its field order.
    return {text(s, QStringLiteral("propertyId")), text(s, QStringLiteral("collectorHost")),
            text(s, QStringLiteral("apiSecret"))};
}

BackendSettings ServiceSettings::backend() const {
    const QString s = QStringLiteral("backend");
    return {text(s, QStringLiteral("gameId")), text(s, QStringLiteral("gameKey")),
            text(s, QStringLiteral("url"))};
}

AdSettings ServiceSettings::ads() const {
    return {text(QStringLiteral("ads"), QStringLiteral("appKey"))};
}

SocialSettings ServiceSettings::social() const {
    auto t = [this](const char* name) { return text(QStringLiteral("social"), QString::fromLatin1(name)); };
    SocialSettings s;
    s.applicationId = t("applicationId");
    s.authorizeUrl = t("authorizeUrl");
    s.tokenUrl = t("tokenUrl");
    s.profileUrl = t("profileUrl");
    s.friendsUrl = t("friendsUrl");
    s.appRequestsUrl = t("appRequestsUrl");
    s.pictureHost = t("pictureHost");
    s.shareDialogUrl = t("shareDialogUrl");
    s.tweetUrl = t("tweetUrl");
    s.genericShareUrl = t("genericShareUrl");
    s.webHost = t("webHost");
    s.shortLink = t("shortLink");
    return s;
}

} // namespace kf
