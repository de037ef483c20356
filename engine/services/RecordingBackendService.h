#pragma once

#include "engine/services/BackendService.h"

#include <QList>

namespace kf {

// A backend door that only records the calls (tests).
class RecordingBackendService final : public BackendService {
public:
    struct Start {
        QString gameId;
        QString gameKey;
        QString version;
    };
    struct Call {
        QString name; // the event's name; empty for an error report
        QVariantMap properties;
        QVariantMap error;
        QString message;
    };

    void start(const QString& gameId, const QString& gameKey, const QString& version) override {
        starts.append({gameId, gameKey, version});
    }
    void logEvent(const QString& name, const QVariantMap& properties) override {
        calls.append({name, properties, {}, {}});
    }
    void logError(const QVariantMap& error, const QString& message) override { calls.append({{}, {}, error, message}); }

    QList<Start> starts;
    QList<Call> calls;
};

} // namespace kf
