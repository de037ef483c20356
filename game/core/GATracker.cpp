/*
 * Holds one analytics client for the whole process and forwards page views, taps and connection
 * events to it. Both constructors end in install(), which swaps the client in this file's static
 * state, so a GATracker object carries nothing itself and can be a short-lived local. The report
 * methods ask isAvailable() first and do nothing without a client.
 */
#include "game/core/GATracker.h"

#include "engine/services/AnalyticsClient.h"
#include "engine/services/InstallId.h"
#include "engine/services/MeasurementProtocolClient.h"
#include "engine/services/ServiceSettings.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QCoreApplication>
#include <QPointer>

#include <optional>

namespace {

// The door, owned by the application object so that it goes with it; `_isAvailable` of the design.
QPointer<kf::AnalyticsClient> s_client;
bool s_available = false;

// Turns the callers' "no value" mark into an empty optional: -1 gives none, while 0 is a real
// value and is passed on.
std::optional<qint64> valueOf(int value) {
    return value == -1 ? std::nullopt : std::optional<qint64>(value);
}

} // namespace

GATracker::GATracker(const kf::AnalyticsSettings& settings) {
    const QString unusable = kf::MeasurementProtocolClient::unusableReason(settings);
    if (!unusable.isEmpty()) {
        // Off by default: say why only when a property id asks for analytics.
        if (!settings.propertyId.trimmed().isEmpty())
            log("GATracker", QStringLiteral("analytics off: ") + unusable);
        install(nullptr);
        return;
    }
    const QString clientId = kf::InstallId::get(Utils::STORE_NAME, CLIENT_ID_KEY);
    install(new kf::MeasurementProtocolClient(settings, clientId));
}

GATracker::GATracker(kf::AnalyticsClient* client) {
    install(client);
}

void GATracker::install(kf::AnalyticsClient* client) {
    // Installing the client that is already held must not delete it, so only a different one is
    // deleted.
    if (s_client && s_client != client)
        delete s_client.data();
    s_client = client;
    s_available = client != nullptr;
    if (client && !client->parent())
        client->setParent(QCoreApplication::instance());
    log(s_available ? "GA Initialized" : "GA Not Supported");
}

void GATracker::reset() {
    if (s_client)
        delete s_client.data();
    s_client = nullptr;
    s_available = false;
}

bool GATracker::isAvailable() {
    // The application may already have deleted the client, which clears the QPointer but not the
    // flag, so both are tested.
    return s_available && s_client;
}

void GATracker::trackPageView(const QString& viewName) {
    if (isAvailable())
        s_client->sendPageView(viewName);
}

void GATracker::trackButtonTaps(const QString& cat, const QString& event, const QString& btnID, int value) {
    if (isAvailable())
        s_client->sendEvent(cat, event, btnID, valueOf(value));
}

void GATracker::trackConnection(const QString& event, int value) {
    if (isAvailable())
        s_client->sendEvent(CONNECTION_EVENTS, event, {}, valueOf(value));
}
