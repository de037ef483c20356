#pragma once

#include "engine/runtime/LocalStore.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/SocialProvider.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

namespace kf {

// A social network reached as an OAuth 2.0 provider (RFC 6749 authorization code grant with PKCE,
// RFC 7636, S256), over Qt NetworkAuth. A login opens the provider's login page in the system
// browser (LinkOpener); the browser comes back to a reply handler listening on 127.0.0.1 on a port
// of the moment (RFC 8252), which takes the code; the code and the verifier buy the access token.
// The profile, the friends and the app requests are then asked for with "Authorization: Bearer".
//
// The token is kept in the local store STORE_NAME (owner-only file), with the time it runs out,
// so that the next run starts logged in; logout forgets it. A token that the network refuses
// (401) is forgotten too. The token, the code and the verifier never reach a trace line.
class OAuth2SocialProvider final : public SocialProvider {
    Q_OBJECT
public:
    static inline const QString STORE_NAME = QStringLiteral("kestrelSocial");
    static inline const QString TOKEN_KEY = QStringLiteral("accessToken");
    static inline const QString EXPIRES_KEY = QStringLiteral("expiresAt"); // ms since 1970; 0 unknown
    static constexpr int REQUEST_TIMEOUT_MS = 15000;

    explicit OAuth2SocialProvider(const SocialSettings& settings, QObject* parent = nullptr);
    ~OAuth2SocialProvider() override;

    bool isSupported() const override { return true; }
    bool isAuthenticated() const override;
    void initialise() override;
    void login(const QString& permissions) override;
    void logout() override;
    void requestProfile() override;
    void requestFriends() override;
    void sendAppRequest(const QStringList& to, const QString& title, const QString& message) override;
    QString accessToken() const override { return isAuthenticated() ? m_token : QString(); }

    // Whether a login waits for the browser to come back.
    bool isLoginInProgress() const;
    // The wall clock in ms since 1970 of the expiry checks (the system clock unless set).
    void setClock(std::function<qint64()> clockMs) { m_clock = std::move(clockMs); }

private:
    void keep(const QString& token, qint64 expiresAtMs);
    void forget();
    void endLogin();
    // Sends with the token and hands `handle` the answer's JSON object when it is a success, none
    // otherwise (a 401 forgets the login); an answer for a login that is gone is dropped unheard.
    void send(const QString& url, const QByteArray& verb, const QByteArray& body,
              std::function<void(const std::optional<QJsonObject>&)> handle);
    std::optional<QJsonObject> answer(QNetworkReply* reply);
    void later(std::function<void()> f);
    void onReplyFinished(QNetworkReply* reply);

    SocialSettings m_settings;
    LocalStore m_store;
    QNetworkAccessManager* m_net = nullptr;
    QPointer<QOAuth2AuthorizationCodeFlow> m_flow;
    QPointer<QOAuthHttpServerReplyHandler> m_handler;
    QString m_token;
    qint64 m_expiresAt = 0;
    int m_session = 0; // grows with every new login and logout: late answers of an old one are dropped
    std::function<qint64()> m_clock;
};

} // namespace kf
