/*
 * Answers from three sources in order: the forced value, the platform backend, then a scan of the
 * interfaces. The forced value and the record of the backend attempt are static, so they hold for
 * the whole process.
 */
#include "engine/runtime/NetworkInfo.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace kf {

namespace {
std::optional<bool>& forced() {
    static std::optional<bool> answer;
    return answer;
}

// Loading a backend is tried once per run; most desktops without a network daemon have none.
QNetworkInformation* backend() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    return QNetworkInformation::instance();
}
} // namespace

bool NetworkInfo::isAvailable() {
    // This tests whether an answer is set, not its value, so a forced false is returned too.
    if (forced())
        return *forced();
    if (auto* info = backend()) {
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return false;
        case QNetworkInformation::Reachability::Local:
        // Local and Site count as available: the question is whether there is a network, not
        // whether the internet can be reached.
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            return true;
        // The backend has no answer, so control leaves the switch and reaches the interface scan.
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return hasActiveInterface();
}

bool NetworkInfo::hasActiveInterface() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const auto& i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

void NetworkInfo::setForcedAnswer(std::optional<bool> answer) {
    forced() = answer;
}

std::optional<bool> NetworkInfo::forcedAnswer() {
    return forced();
}

} // namespace kf
