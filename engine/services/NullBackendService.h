#pragma once

#include "engine/services/BackendService.h"

namespace kf {

// A backend door that sends nothing: the game runs without a backend service this way.
class NullBackendService final : public BackendService {
public:
    void start(const QString&, const QString&, const QString&) override {}
    void logEvent(const QString&, const QVariantMap&) override {}
    void logError(const QVariantMap&, const QString&) override {}
};

} // namespace kf
