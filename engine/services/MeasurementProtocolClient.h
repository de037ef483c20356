#pragma once

#include "engine/services/AnalyticsClient.h"
#include "engine/services/ServiceSettings.h"

#include <QUrl>

class QNetworkAccessManager;

namespace kf {

// Analytics over the measurement protocol: every report is one HTTP POST to
// <collectorHost>/mp/collect?measurement_id=<propertyId>&api_secret=<apiSecret> with a JSON body
//   {"client_id": <id>, "events": [{"name": ..., "params": {...}}]}
// A page view is the event "page_view" with {"page_title": page}; any other event is named by its
// action, with {"event_category", "event_label" (only when there is a label), "value" (only when
// there is one)}.
//
// The request is started at once and forgotten: the reply is read for its status only and then
// deleted; a request that gets no answer ends after TransferTimeoutMs. A failed delivery writes
// one "[MeasurementProtocolClient]" trace line with the error code and HTTP status (never the
// address, which carries the secret), and further failures stay quiet until a report gets through.
class MeasurementProtocolClient : public AnalyticsClient {
    Q_OBJECT
public:
    static constexpr const char* CollectPath = "/mp/collect";
    static constexpr int TransferTimeoutMs = 10000;

    // Why these settings cannot be used (no property id, no usable collector address, a secret
    // that would travel in the clear to another machine); empty when they can.
    static QString unusableReason(const AnalyticsSettings& settings);

    // `clientId` names this installation to the collector.
    MeasurementProtocolClient(const AnalyticsSettings& settings, const QString& clientId,
                              QObject* parent = nullptr);
    ~MeasurementProtocolClient() override;

    void sendPageView(const QString& page) override;
    void sendEvent(const QString& category, const QString& action, const QString& label,
                   std::optional<qint64> value) override;

    // Requests sent and not yet answered.
    int pendingCount() const { return m_pending; }

private:
    void post(const QString& name, const QJsonObject& params);

    QNetworkAccessManager* m_network = nullptr;
    QUrl m_url;
    QString m_clientId;
    int m_pending = 0;
    bool m_failing = false;
};

} // namespace kf
