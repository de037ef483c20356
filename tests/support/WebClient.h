#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

// Plain HTTP for tests, each request awaited (a bounded time) and answered as it comes: redirects
// are not followed. It also plays the browser's part of an OAuth2 sign-in, with HTTP requests only.
class WebClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Reply {
        int status = 0; // 0: no answer
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray header(const QByteArray& name) const;
        QJsonObject json() const;
        QUrl location() const { return QUrl(QString::fromUtf8(header("Location"))); }
    };

    Reply send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
               const Headers& headers = {});
    Reply get(const QUrl& url, const Headers& headers = {}) { return send("GET", url, {}, headers); }

    // The browser at a sign-in: opens the login page at `authorizeUrl`, fills in the social id and
    // the password, sends the form, and opens the address it is sent back to (the game's loopback
    // reply handler). The last answer; status 0 when a step failed (`step` names it).
    Reply signIn(const QUrl& authorizeUrl, const QString& socialId, const QString& password,
                 QString* step = nullptr);

    // The hidden fields of an HTML form, unescaped.
    static QList<QPair<QString, QString>> hiddenFields(const QByteArray& html);

private:
    QNetworkAccessManager m_net;
};
