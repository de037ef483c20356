/*
 * Page views and events go into one list in the order they were sent, so that a test can compare
 * the whole sequence.
 */
#pragma once

#include "engine/services/AnalyticsClient.h"

#include <QList>

namespace kf {

// An analytics door that only records what it was asked to send (tests).
class RecordingAnalyticsClient : public AnalyticsClient {
    Q_OBJECT
public:
    struct Report {
        bool pageView = false;
        QString page;
        QString category;
        QString action;
        QString label;
        std::optional<qint64> value;
        bool operator==(const Report&) const = default;
    };

    using AnalyticsClient::AnalyticsClient;

    // The four event fields stay empty here, just as an event leaves the page empty, so comparing
    // reports tells the two kinds apart.
    void sendPageView(const QString& page) override { reports.append({true, page, {}, {}, {}, {}}); }
    void sendEvent(const QString& category, const QString& action, const QString& label,
                   std::optional<qint64> value) override {
        reports.append({false, {}, category, action, label, value});
    }

    QList<Report> reports;
};

} // namespace kf
