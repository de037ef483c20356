#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace kf {

// The door to an analytics service: page views and events with a category, an action, a label
// and an optional whole-number value. Reports are sent and forgotten: nothing is read back,
// nothing is retried, and a failure never reaches the caller.
class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void sendPageView(const QString& page) = 0;
    // An empty label is sent as none.
    virtual void sendEvent(const QString& category, const QString& action, const QString& label,
                           std::optional<qint64> value) = 0;
};

} // namespace kf
