#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kf {

// The analytics collector: Google Analytics' measurement protocol, or anything that speaks it.
struct AnalyticsSettings {
    QString propertyId;    // empty: analytics is off
    QString collectorHost; // scheme and host (and port), e.g. "https://www.google-analytics.com"
    QString apiSecret;     // a secret: never logged
};

// The hosted game-backend service.
struct BackendSettings {
    QString gameId;
    QString gameKey; // a secret: never logged
};

// The ad-mediation service.
struct AdSettings {
    QString appKey;
};

// The settings of the doors to outside services: one JSON object per service ("analytics",
// "backend", "ads", and whatever section a later door adds), each a set of named text values.
//
// load() reads the shipped file (the defaults, which keep every service off) and lays the local
// settings over it: "services.json" in the folder of the local store (the user's data folder),
// which is where a property id, a key or a secret of one installation belongs. A local value replaces the shipped
// value of the same section and name; a missing file or section changes nothing. A value that is
// not a text is ignored with a "[ServiceSettings]" trace line (which never shows a value).
class ServiceSettings {
public:
    static constexpr const char* FileName = "services.json";

    ServiceSettings() = default;
    explicit ServiceSettings(const QJsonObject& root) { overlay(root); }

    // The shipped file at `shippedFile`, then the local settings.
    static ServiceSettings load(const QString& shippedFile);
    // Where the local settings are read from.
    static QString localFile();

    // Lays `root` over the current values, section by section and name by name.
    void overlay(const QJsonObject& root);

    // One value; empty when absent.
    QString text(const QString& section, const QString& name) const;
    QJsonObject section(const QString& name) const { return m_root.value(name).toObject(); }

    AnalyticsSettings analytics() const;
    BackendSettings backend() const;
    AdSettings ads() const;

private:
    // The file's JSON object; none when it is missing or is no JSON object (traced).
    static std::optional<QJsonObject> readFile(const QString& path);

    QJsonObject m_root;
};

} // namespace kf
