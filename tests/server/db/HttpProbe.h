#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

// Plain HTTP requests for tests, answered as they come (redirects are not followed).
class HttpProbe {
public:
    struct Reply {
        int status = 0;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray header(const QByteArray& name) const;
        QUrl location() const { return QUrl(QString::fromUtf8(header("Location"))); }
    };
    explicit HttpProbe(quint16 port) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    Reply get(const QString& path, const QUrlQuery& query = {}, const QByteArray& bearer = {});
    Reply postForm(const QString& path, const QUrlQuery& form);

    // An authorization request's parameters for the game's client and a loopback redirect.
    static QUrlQuery authorization(const QString& state = QStringLiteral("st4te"));

private:
    Reply wait(QNetworkReply* reply);
    QString m_base;
    QNetworkAccessManager m_net;
};
