#pragma once

#include "engine/services/SocialProvider.h"

#include <QTimer>

namespace kf {

// A social network that records what it is asked and answers as the test tells it (tests). Each
// answer comes from the event loop, as a real provider's does.
class RecordingSocialProvider final : public SocialProvider {
    Q_OBJECT
public:
    using SocialProvider::SocialProvider;

    bool isSupported() const override { return supported; }
    bool isAuthenticated() const override { return authenticated; }
    void initialise() override {
        ++initialisations;
        if (authenticated)
            later([this] { emit loggedIn(); });
    }
    void login(const QString& permissions) override { loginPermissions.append(permissions); }
    void logout() override {
        ++logouts;
        authenticated = false;
        later([this] { emit loggedOut(); });
    }
    void checkPermissions() override { ++permissionChecks; }
    void requestProfile() override { ++profileRequests; }
    void requestFriends() override { ++friendRequests; }
    void sendAppRequest(const QStringList& to, const QString& title, const QString& message) override {
        appRequests.append({to, title, message});
    }
    QString accessToken() const override { return authenticated ? token : QString(); }

    // The network's side: a login that became active, and the answers.
    void completeLogin() {
        authenticated = true;
        emit loggedIn();
    }
    void answerProfile(const SocialAccount& account) { emit profileReceived(account); }
    void answerFriends(const QList<SocialAccount>& friends) { emit friendsReceived(friends); }
    void failRequest(const QString& what) { emit requestFailed(what); }
    void finishAppRequest(const QStringList& invited) { emit appRequestFinished(invited); }
    void failAppRequest() { emit appRequestFailed(); }

    struct AppRequest {
        QStringList to;
        QString title, message;
    };

    bool supported = true;
    bool authenticated = false;
    QString token = QStringLiteral("a-token");
    int initialisations = 0;
    QStringList loginPermissions;
    int logouts = 0;
    int permissionChecks = 0;
    int profileRequests = 0;
    int friendRequests = 0;
    QList<AppRequest> appRequests;

private:
    void later(std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); }
};

} // namespace kf
