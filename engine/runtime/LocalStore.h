#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace kf {

// A named local persistent store: one JSON document of named values per store name, kept as
// "<name>.json" in the user's data folder (QStandardPaths::AppDataLocation unless setFolder names
// another; tests point it at a temporary folder).
//
// The file is read once, at construction. A file that does not parse as a JSON object is renamed
// aside ("<name>.json.corrupt-<timestamp>"), a "[LocalStore] ..." trace line says so, and the store
// starts empty. flush() writes atomically: the whole document goes to a temporary file in the same
// folder, which is flushed and then renamed over the old file, so an interrupted write leaves the
// previous content readable. Nothing is written until flush().
class LocalStore {
public:
    explicit LocalStore(const QString& name);

    QJsonValue value(const QString& key) const;
    void setValue(const QString& key, const QJsonValue& value);
    bool contains(const QString& key) const;
    void remove(const QString& key);
    // Writes the document; false (with a trace line) when the folder or file cannot be written.
    bool flush();

    QString name() const { return m_name; }
    QString filePath() const;

    static void setFolder(const QString& folder);
    static QString folder();

private:
    void load();

    QString m_name;
    QJsonObject m_values;
};

} // namespace kf
