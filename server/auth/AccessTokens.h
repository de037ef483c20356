#pragma once

#include <QByteArray>
#include <QString>

// Access tokens of the identity provider: JSON Web Tokens (RFC 7519) signed with HMAC-SHA256
// under the server's secret, naming the social id ("sub"), the issuer ("iss"), the client they
// were issued to ("aud") and when they expire ("exp", Unix seconds). Every server that shares the
// secret accepts the tokens of the others.
class AccessTokens {
public:
    static inline const QString ISSUER = QStringLiteral("kestrel-server");

    AccessTokens(QByteArray secret, QString audience, int lifetimeSeconds);

    int lifetimeSeconds() const { return m_lifetime; }
    // A token for the social id, valid from `nowMs` for the lifetime.
    QString issue(const QString& socialId, qint64 nowMs) const;
    // The same with its own lifetime (tests and tools).
    QString issue(const QString& socialId, qint64 nowMs, int lifetimeSeconds) const;

    struct Check {
        bool ok = false;
        QString socialId;
        QString reason; // why it was refused ("expired", "bad signature", ...); never the token
    };
    Check verify(const QString& token, qint64 nowMs) const;

    // Whether two secrets are equal, compared without stopping at the first difference, so that
    // the time taken tells nothing about where they differ.
    static bool sameBytes(const QByteArray& a, const QByteArray& b);

private:
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray m_secret;
    QString m_audience;
    int m_lifetime;
};
