/*
 * Builds the collector address once in the constructor and posts each page view or event to it as
 * a JSON body through post(). unusableReason() tests the address made by the same collectorUrl(),
 * but the constructor does not call it, so a caller has to ask beforehand. The reply only updates
 * m_pending and m_failing, the second of which decides whether a failure is traced.
 */
#include "engine/services/MeasurementProtocolClient.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace kf {

namespace {

QUrl collectorUrl(const AnalyticsSettings& settings) {
    QUrl url(settings.collectorHost.trimmed(), QUrl::StrictMode);
    // Text without a scheme parses as a path with no host and is refused here. A query or fragment
    // is refused too, because the constructor sets its own query on the address.
    if (!url.isValid() || url.host().isEmpty() || !url.query().isEmpty() || !url.fragment().isEmpty())
        return {};
    QString path = url.path();
    // Trailing slashes go so that the join has exactly one: a path "/base//" becomes "/base" and
    // then "/base/mp/collect".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QString::fromLatin1(MeasurementProtocolClient::CollectPath));
    return url;
}

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal IP address parses here; other host names give a null address and count as
    // remote, as no name look-up is made.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString MeasurementProtocolClient::unusableReason(const AnalyticsSettings& settings) {
    if (settings.propertyId.trimmed().isEmpty())
        return QStringLiteral("no property id");
    const QUrl url = collectorUrl(settings);
    if (url.isEmpty())
        return QStringLiteral("no usable collector host");
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return {};
    // Plain http is accepted only for this machine, since the query can carry the API secret.
    if (scheme == QStringLiteral("http") && isLoopback(url.host()))
        return {};
    if (scheme == QStringLiteral("http"))
        return QStringLiteral("the collector must be reached over https");
    return QStringLiteral("no usable collector host");
}

MeasurementProtocolClient::MeasurementProtocolClient(const AnalyticsSettings& settings, const QString& clientId,
                                                     QObject* parent)
    : AnalyticsClient(parent), m_network(new QNetworkAccessManager(this)), m_url(collectorUrl(settings)),
      m_clientId(clientId) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("measurement_id"), settings.propertyId.trimmed());
    if (!settings.apiSecret.isEmpty())
        query.addQueryItem(QStringLiteral("api_secret"), settings.apiSecret);
    m_url.setQuery(query);
}

MeasurementProtocolClient::~MeasurementProtocolClient() = default;

void MeasurementProtocolClient::sendPageView(const QString& page) {
    post(QStringLiteral("page_view"), {{QStringLiteral("page_title"), page}});
}

void MeasurementProtocolClient::sendEvent(const QString& category, const QString& action, const QString& label,
                                          std::optional<qint64> value) {
    QJsonObject params{{QStringLiteral("event_category"), category}};
    if (!label.isEmpty())
        params.insert(QStringLiteral("event_label"), label);
    // An optional that holds 0 is still sent; only an absent value leaves the field out.
    if (value)
        params.insert(QStringLiteral("value"), double(*value));
    post(action, params);
}

void MeasurementProtocolClient::post(const QString& name, const QJsonObject& params) {
    if (!m_url.isValid())
        return;
    const QJsonObject event{{QStringLiteral("name"), name}, {QStringLiteral("params"), params}};
    const QJsonObject body{{QStringLiteral("client_id"), m_clientId},
                           {QStringLiteral("events"), QJsonArray{event}}};
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply* reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    ++m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        --m_pending;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        // Only the first failure in a row is traced: fail, fail, success, fail writes two lines,
        // for the first and the last.
        if (!delivered && !m_failing)
            qInfo().noquote() << "[MeasurementProtocolClient] report not delivered: error" << int(reply->error())
                              << "status" << status;
        m_failing = !delivered;
        reply->deleteLater();
    });
}

} // namespace kf
