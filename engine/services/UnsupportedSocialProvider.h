#pragma once

#include "engine/services/SocialProvider.h"

namespace kf {

// The device without a social network: nothing is supported, no login is ever held, and every
// request ends without an answer.
class UnsupportedSocialProvider final : public SocialProvider {
    Q_OBJECT
public:
    using SocialProvider::SocialProvider;

    bool isSupported() const override { return false; }
    bool isAuthenticated() const override { return false; }
    void initialise() override {}
    void login(const QString&) override {}
    void logout() override {}
    void requestProfile() override {}
    void requestFriends() override {}
    void sendAppRequest(const QStringList&, const QString&, const QString&) override {}
    QString accessToken() const override { return {}; }
};

} // namespace kf
