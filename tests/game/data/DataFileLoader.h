/*
 * Turns test data files into parsed documents and builds the paths to them; a file that cannot be
 * opened gives an empty document and no error, so a wrong path shows only in later checks.
 */
#pragma once

#include <QDomDocument>
#include <QFile>
#include <QJsonDocument>
#include <QString>

// Loads a data file the way the asset store hands it over.
inline QDomDocument loadXml(const QString& path) {
    QFile f(path);
    QDomDocument doc;
    if (f.open(QIODevice::ReadOnly))
        doc.setContent(&f);
    return doc;
}

inline QJsonDocument loadJson(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()) : QJsonDocument();
}

inline QString shipped(const char* name) {
    return QStringLiteral(KF_SOURCE_DIR "/assets/data/") + name;
}
inline QString fixture(const char* name) {
    return QStringLiteral(KF_FIXTURES_DIR "/data/") + name;
}
