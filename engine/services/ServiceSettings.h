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
    QString url;     // the service's base URL, e.g. "http://127.0.0.1:8080/backend"
    // A base URL, a game id and a key: the game talks to the service; otherwise it runs without.
    bool isConfigured() const { return !url.isEmpty() && !gameId.isEmpty() && !gameKey.isEmpty(); }
};

// The social network: an OAuth 2.0 provider (authorization code with PKCE, a loopback redirect)
// with its profile, friends, app-request and picture addresses, and the web share links.
struct SocialSettings {
    QString applicationId;  // the game's client id at the provider
    QString authorizeUrl;   // the login page
    QString tokenUrl;       // code for access token
    QString profileUrl;     // the player's own profile, {"id", "name"}
    QString friendsUrl;     // {"data": [{"id", "name"}, ...]}
    QString appRequestsUrl; // POST {"to", "title", "message"}
    QString pictureHost;    // scheme and host of the public profile pictures ("/<id>/picture")
    // Share links: templates whose {title}, {caption}, {message}, {text}, {link} and {picture}
    // are replaced by the percent-encoded values. Empty: that kind of share is not available.
    QString shareDialogUrl;
    QString tweetUrl;
    QString genericShareUrl;
    QString webHost;   // the maker's web host (the game's logo)
    QString shortLink; // the game's short web link
    // A client id with its login, token and profile addresses: the provider is there; otherwise
    // the social network is not supported.
    bool isConfigured() const {
        return !applicationId.isEmpty() && !authorizeUrl.isEmpty() && !tokenUrl.isEmpty() &&
               !profileUrl.isEmpty();
    }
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
    // The local kestrel-server's HTTP address, as the shipped settings name it.
    static constexpr const char* ShippedLocalServer = "http://127.0.0.1:8080";
    // The environment variable that moves that server to another port (`./kf run` sets it when
    // the local server had to take another one).
    static constexpr const char* LocalPortVariable = "KF_SERVER_HTTP_PORT";

    ServiceSettings() = default;
    explicit ServiceSettings(const QJsonObject& root) { overlay(root); }

    // The shipped file at `shippedFile`, then the local settings; then, when LocalPortVariable
    // holds a port (1-65535; anything else is ignored with a trace line), moveLocalServer to it.
    static ServiceSettings load(const QString& shippedFile);
    // Where the local settings are read from.
    static QString localFile();

    // Lays `root` over the current values, section by section and name by name.
    void overlay(const QJsonObject& root);

    // Every value that addresses ShippedLocalServer (the address alone, or followed by "/", "?"
    // or "#") addresses the same place on `port` instead.
    void moveLocalServer(quint16 port);

    // One value; empty when absent.
    QString text(const QString& section, const QString& name) const;
    QJsonObject section(const QString& name) const { return m_root.value(name).toObject(); }

    AnalyticsSettings analytics() const;
    BackendSettings backend() const;
    AdSettings ads() const;
    SocialSettings social() const;

private:
    // The file's JSON object; none when it is missing or is no JSON object (traced).
    static std::optional<QJsonObject> readFile(const QString& path);

    QJsonObject m_root;
};

} // namespace kf
