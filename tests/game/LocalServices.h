#pragma once

// This installation's service settings for tests (the local services.json of ServiceSettings, in
// the local store's folder): laid over the shipped ones when the game starts.

#include "engine/services/ServiceSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace localservices {

// Writes the local settings file; call after LocalStore::setFolder and before the start-up.
inline bool write(const QJsonObject& sections) {
    QFile file(kf::ServiceSettings::localFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(sections).toJson());
    return true;
}

// The game backend and the social network switched off, as on a device without either: nothing
// reaches a server on the shipped loopback port.
inline QJsonObject offline() {
    return QJsonObject{{"backend", QJsonObject{{"url", ""}}},
                       {"social", QJsonObject{{"applicationId", ""}, {"pictureHost", ""}}}};
}

// Both at the kestrel-server whose HTTP port is `httpPort`.
inline QJsonObject at(quint16 httpPort) {
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(httpPort);
    return QJsonObject{{"backend", QJsonObject{{"url", host + "/backend"}}},
                       {"social", QJsonObject{{"authorizeUrl", host + "/oauth/authorize"},
                                              {"tokenUrl", host + "/oauth/token"},
                                              {"profileUrl", host + "/me"},
                                              {"friendsUrl", host + "/me/friends"},
                                              {"appRequestsUrl", host + "/me/apprequests"},
                                              {"pictureHost", host}}}};
}

} // namespace localservices
