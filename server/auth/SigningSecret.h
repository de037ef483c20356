#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The secret that signs access tokens: the setting tokenSecret when it is set; otherwise the file
// token-secret of the data folder, made with 32 random bytes at the first start and readable by
// the server's user only (looser permissions are tightened). It is never written to a log.
struct SigningSecret {
    static std::optional<QByteArray> load(const QString& setting, const QString& dataDir, QString* error);
};
