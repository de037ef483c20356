#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kf {

// One account of the social network: its id (ASCII digits only) and its name (plain text).
struct SocialAccount {
    QString id;
    QString name;
    bool operator==(const SocialAccount&) const = default;
};

// The door to a social network: login, the player's own profile and friends, app requests.
//
// Every outcome arrives as a signal from the event loop, never inside the call that asked for it.
// A login that is cancelled or fails raises nothing (a trace line at most): the player may try
// again. A request to the network that fails raises requestFailed; one refused because the login
// is no longer accepted also forgets the login (isAuthenticated() is false afterwards).
//
// What comes from the network is checked before it is handed on: an id is accepted only as ASCII
// digits (MAX_ID_LENGTH at most), a name is trimmed, cut to MAX_NAME_LENGTH and must not be empty;
// a friend that fails the check is left out with a trace line, a profile that fails it fails the
// request. Implementations never write the access token to a trace line.
class SocialProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_ID_LENGTH = 32;
    static constexpr int MAX_NAME_LENGTH = 64;
    static constexpr int MAX_FRIENDS = 5000;

    using QObject::QObject;

    // Whether this device can reach the social network at all.
    virtual bool isSupported() const = 0;
    // Whether a login is held (restored or new) whose token has not run out by its own time.
    virtual bool isAuthenticated() const = 0;
    // Starts the provider; a login kept from an earlier run is restored (loggedIn follows).
    virtual void initialise() = 0;
    // Starts a login with the given read permissions (comma-separated); loggedIn follows when it
    // succeeds. A login already in progress is replaced.
    virtual void login(const QString& permissions) = 0;
    // Forgets the login; loggedOut follows.
    virtual void logout() = 0;
    // Whether the read permissions of the login are granted (nothing acts on the answer).
    virtual void checkPermissions() {}
    // The player's own profile: profileReceived or requestFailed.
    virtual void requestProfile() = 0;
    // The player's friends: friendsReceived or requestFailed.
    virtual void requestFriends() = 0;
    // Invites these friends: appRequestFinished with the ids invited, or appRequestFailed.
    virtual void sendAppRequest(const QStringList& to, const QString& title, const QString& message) = 0;
    // The access token of the login held (empty without one). A secret: never traced.
    virtual QString accessToken() const = 0;

    // An id as the network may give it: ASCII digits only, 1 to MAX_ID_LENGTH of them.
    static bool isValidId(const QString& id);
    // A name as it is handed on: trimmed and cut to MAX_NAME_LENGTH; empty when unusable.
    static QString cleanName(const QString& name);

signals:
    void loggedIn();
    void loggedOut();
    void profileReceived(const kf::SocialAccount& account);
    void friendsReceived(const QList<kf::SocialAccount>& friends);
    // `what`: the request that failed ("profile", "friends"), for trace lines.
    void requestFailed(const QString& what);
    void appRequestFinished(const QStringList& invited);
    void appRequestFailed();
};

} // namespace kf
