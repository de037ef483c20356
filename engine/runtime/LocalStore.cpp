/*
 * Keeps a JSON object in memory between one read at construction and explicit writes by flush().
 * Getters and setters touch only that object, so changes not flushed are lost with the store. The
 * folder setting is shared by all stores and consulted each time a path is needed.
 */
#include "engine/runtime/LocalStore.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace kf {

namespace {
void warn(const QString& message) {
    qWarning().noquote() << "[LocalStore]" << message;
}

QString& folderSetting() {
    static QString folder;
    return folder;
}
} // namespace

LocalStore::LocalStore(const QString& name) : m_name(name) {
    load();
}

void LocalStore::setFolder(const QString& folder) {
    folderSetting() = folder;
}

QString LocalStore::folder() {
    if (folderSetting().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folderSetting();
}

QString LocalStore::filePath() const {
    return QDir(folder()).filePath(m_name + QStringLiteral(".json"));
}

void LocalStore::load() {
    const QString path = filePath();
    QFile file(path);
    if (!file.exists())
        return;
    // A file that cannot be opened stays in place; only one that was read but did not parse is
    // moved aside.
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("cannot read %1 (%2); starting empty").arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        m_values = doc.object();
        return;
    }
    // The UTC time down to the millisecond keeps earlier set-aside files from sharing a name with
    // this one; QFile::rename refuses to overwrite an existing file.
    const QString aside =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz");
    const bool moved = QFile::rename(path, aside);
    const QString why =
        error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
    warn(QStringLiteral("store %1 does not parse (%2); %3; starting empty")
             .arg(m_name, why, moved ? "kept aside as " + aside : QStringLiteral("could not move it aside")));
}

QJsonValue LocalStore::value(const QString& key) const {
    // A missing key gives an Undefined value, which differs from a stored JSON null.
    return m_values.value(key);
}

void LocalStore::setValue(const QString& key, const QJsonValue& value) {
    // Inserting an Undefined value removes the key instead of storing it.
    m_values.insert(key, value);
}

bool LocalStore::contains(const QString& key) const {
    return m_values.contains(key);
}

void LocalStore::remove(const QString& key) {
    m_values.remove(key);
}

bool LocalStore::flush() {
    // The path is worked out anew, so setFolder() called after construction redirects this write,
    // although the values were read from the former folder.
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        warn(QStringLiteral("cannot create the folder of %1").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("cannot write %1 (%2)").arg(path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    file.flush();
    // QSaveFile remembers earlier write errors, so checking commit() also covers the write above;
    // on failure the old file is left as it was.
    if (!file.commit()) {
        warn(QStringLiteral("writing %1 failed (%2)").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace kf
