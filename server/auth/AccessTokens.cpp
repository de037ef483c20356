/*
 * Builds and checks signed tokens made of three base64url parts joined by dots: header, claims,
 * signature. Issuing joins the first two parts and signs that text; verifying computes the
 * signature again over the same text as received, then reads the JSON inside. Both directions
 * depend on the same secret and audience, fixed at construction, so a token passes only where both
 * match. A refusal comes back as a Check with a short reason, and the social id is filled in only
 * on success.
 */
#include "server/auth/AccessTokens.h"

#include "server/auth/SocialId.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray b64(const QByteArray& data) {
    return data.toBase64(kB64);
}

// Strict base64url: only its alphabet, no padding.
bool unb64(const QByteArray& text, QByteArray* out) {
    // The decoder's own options would still let padding through, so the alphabet is checked by
    // hand first. `out` is written only when the whole text decodes.
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return false;
    const auto r = QByteArray::fromBase64Encoding(text, kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    *out = *r;
    return true;
}

AccessTokens::Check refused(const char* reason) {
    AccessTokens::Check c;
    c.reason = QString::fromLatin1(reason);
    return c;
}

} // namespace

bool AccessTokens::sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered by OR, so one unequal byte anywhere leaves `diff` nonzero. The
    // length test above may return early because an HMAC-SHA256 result has a fixed length of 32
    // bytes.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

AccessTokens::AccessTokens(QByteArray secret, QString audience, int lifetimeSeconds)
    : m_secret(std::move(secret)), m_audience(std::move(audience)), m_lifetime(lifetimeSeconds) {}

QByteArray AccessTokens::sign(const QByteArray& signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256);
}

QString AccessTokens::issue(const QString& socialId, qint64 nowMs) const {
    return issue(socialId, nowMs, m_lifetime);
}

QString AccessTokens::issue(const QString& socialId, qint64 nowMs, int lifetimeSeconds) const {
    // JWT times are whole seconds, so the milliseconds are cut off: 1700000000500 with a lifetime
    // of 3600 gives iat 1700000000 and exp 1700003600.
    const qint64 now = nowMs / 1000;
    QByteArray jti(12, Qt::Uninitialized);
    // Three 32-bit words fill the 12 bytes exactly; the two numbers must change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(jti.data()), 3);
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    const QJsonObject claims{{"iss", ISSUER},
                             {"sub", socialId},
                             {"aud", m_audience},
                             {"iat", double(now)},
                             {"exp", double(now + lifetimeSeconds)},
                             {"jti", QString::fromLatin1(b64(jti))}};
    const QByteArray input = b64(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                             b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + b64(sign(input)));
}

AccessTokens::Check AccessTokens::verify(const QString& token, qint64 nowMs) const {
    if (token.isEmpty())
        return refused("no token");
    if (token.size() > 4096)
        return refused("token too long");
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 3)
        return refused("not a token");
    QByteArray headerJson, claimsJson, signature;
    if (!unb64(parts[0], &headerJson) || !unb64(parts[1], &claimsJson) || !unb64(parts[2], &signature))
        return refused("not a token");
    // the signature first: nothing of an unsigned token is read
    if (!sameBytes(signature, sign(parts[0] + '.' + parts[1])))
        return refused("bad signature");
    const QJsonDocument header = QJsonDocument::fromJson(headerJson);
    if (!header.isObject() || header.object().value("alg").toString() != QLatin1String("HS256"))
        return refused("unsupported algorithm");
    const QJsonDocument doc = QJsonDocument::fromJson(claimsJson);
    if (!doc.isObject())
        return refused("bad claims");
    const QJsonObject claims = doc.object();
    if (claims.value("iss").toString() != ISSUER || claims.value("aud").toString() != m_audience)
        return refused("issued for another service");
    const QJsonValue exp = claims.value("exp");
    // A missing or non-numeric exp counts as expired. The bound is exclusive: exp 1700003600 is
    // accepted at 1700003599999 ms and refused at 1700003600000 ms.
    if (!exp.isDouble() || exp.toDouble() * 1000.0 <= double(nowMs))
        return refused("expired");
    const QString sub = claims.value("sub").toString();
    if (!SocialId::isValid(sub))
        return refused("bad subject");
    Check ok;
    ok.ok = true;
    ok.socialId = sub;
    return ok;
}
