#pragma once

#include "engine/event/EventDispatcher.h"

#include <QObject>

// The social network. This form is the device without a social-network extension: nothing is
// supported, initSocial reports the login as failed, and the share calls show their error bubbles.
// The online services replace the bodies with the real network.
class SocialInterface : public QObject, public kf::EventDispatcher {
    Q_OBJECT
public:
    explicit SocialInterface(QObject* parent = nullptr);

    virtual bool isFBSupported() const { return false; }
    // Whether the extension holds an authenticated login (never, without one).
    virtual bool checkFBLoginStatus() const { return false; }
    // Asks whether the read permissions are granted; nothing acts on the answer.
    virtual void checkPermissions() {}
    // Unsupported: GameData::fbIsLoggedIn false and "fbLoggedFailed" on this object.
    virtual void initSocial();
    virtual void loginWithFB();
    // Asks the network to log out; "fbLogOut" follows when it reports the logout.
    virtual void logoutFromFB() {}
    virtual void facebookShareDialog();
    virtual void postTwitterTweet(const QString& msg = QStringLiteral("My game's tweet !!"));
    virtual void sendAppRequestToFriends() {}
    // Asks for the player's friends; the list arrives later in GameData::fbFriends (never, without
    // an extension).
    virtual void getFriendsList() {}
    virtual void shareGenericMsg();
};
