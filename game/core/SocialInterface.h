#pragma once

#include "engine/event/EventDispatcher.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/SocialProvider.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kf {
class RemoteLoader;
}
class CustomSFXEvent;

// The game's one door to the social network, the tweet and the share sheet, over a provider of
// engine/services (kf::SocialProvider). It raises "fbLoggedIn", "fbLoggedFailed", "fbLogOut" and
// "fbPicLoaded" on itself (CustomSFXEvent, one object per type raised again).
//
// Made without a provider (or with one that is not supported) it is the device without a social
// network: initSocial raises "fbLoggedFailed", the login and the share dialog show the "fbError"
// bubble, the tweet the "twitterError" bubble, and the generic share does nothing.
//
// A login that the provider reports (new, or restored from the last run) asks for the player's
// own profile; its answer is taken over only while GameData::fbIsLoggedIn is false: a stored
// profile of another account is cleared (a guest's and the same account's stay), the identity
// goes into GameData (with the access token, which the profile check carries to the server) and
// the profile (display name cut to 12 characters, social id), then the backend login, the
// analytics event, the picture, the friends, "fbLoggedIn" and the profile check on the server.
// Ids from the network are ASCII digits only (the provider refuses others), and the picture
// address is built from such an id only.
//
// Shares open the web share links of the settings through the link opener: the share dialog and
// the tweet count as finished once the link is handed over, reported from the event loop as a
// dialog's end is (achievement counters 5 and 6, then the profile saved), and an invite once the
// network has recorded it (counter 2 by the friends invited). A link that cannot be opened is the share's
// failure: nothing is counted, and the tweet and the generic share show their bubbles.
class SocialInterface : public QObject, public kf::EventDispatcher {
    Q_OBJECT
public:
    // The read permissions asked for at login.
    static inline const QString READ_PERMISSIONS =
        QStringLiteral("public_profile,email,user_friends,user_photos");
    static inline const QString GAME_TITLE = QStringLiteral("Kestrel Field");
    static inline const QString SHARE_CAPTION = QStringLiteral("a realtime multiplayer combat game");
    static inline const QString SHARE_MESSAGE =
        QStringLiteral("Hey, check out this new multi-player game !!");
    static inline const QString INVITE_MESSAGE =
        QStringLiteral("Hey, check out this new multiplayer game !!");
    static inline const QString GENERIC_SHARE_TEXT =
        QStringLiteral("Hey, I am at the Lobby. Come join me at Kestrel Field. Link : ");
    static inline const QString LOGO_PATH = QStringLiteral("/dev/KF_logo/512X512.png");
    static inline const QString STORE_PAGE_PATH = QStringLiteral("/store/apps/details");
    static inline const QString PICTURE_QUERY = QStringLiteral("width=60");

    // Without a social network.
    explicit SocialInterface(QObject* parent = nullptr);
    // Over `provider` (not supported when null), with the share links and hosts of `settings`.
    SocialInterface(std::unique_ptr<kf::SocialProvider> provider, const kf::SocialSettings& settings,
                    QObject* parent = nullptr);
    ~SocialInterface() override;

    virtual bool isFBSupported() const;
    // Whether the provider holds an authenticated login.
    virtual bool checkFBLoginStatus() const;
    // Asks whether the read permissions are granted; nothing acts on the answer.
    virtual void checkPermissions();
    virtual void initSocial();
    virtual void loginWithFB();
    // Asks the network to log out; "fbLogOut" follows when it reports the logout.
    virtual void logoutFromFB();
    // Asks for the player's friends; the list arrives later in GameData::fbFriends.
    virtual void getFriendsList();
    virtual void sendAppRequestToFriends();
    virtual void facebookShareDialog();
    virtual void postTwitterTweet(const QString& msg = QStringLiteral("My game's tweet !!"));
    virtual void shareGenericMsg();

    // At a lobby entry while no social login counts (a lost network cleared it): when the
    // provider still holds its login, the profile takeover runs again.
    void resumeSocialLogin();

    kf::SocialProvider* provider() const { return m_provider.get(); }
    // A share link of the settings with its fields filled in (percent-encoded); empty when the
    // template is.
    static QString fillLink(const QString& linkTemplate, const QHash<QString, QString>& fields);
    // The public picture of a social id (digits only; empty for any other id).
    QString pictureUrl(const QString& socialId) const;

private:
    void onLoggedIn();
    void onProfile(const kf::SocialAccount& account);
    void onFriends(const QList<kf::SocialAccount>& friends);
    void onRequestFailed(const QString& what);
    void onLoggedOut();
    void onAppRequestFinished(const QStringList& invited);
    void loadPicture(const QString& socialId);
    void raise(CustomSFXEvent& event);
    // Opens a share link; false when there is none or it cannot be opened.
    bool openLink(const QString& link, const char* what);

    std::unique_ptr<kf::SocialProvider> m_provider;
    kf::SocialSettings m_settings;
    QPointer<kf::RemoteLoader> m_pictureLoader;
    std::unique_ptr<CustomSFXEvent> m_loggedIn;
    std::unique_ptr<CustomSFXEvent> m_logOut;
    std::unique_ptr<CustomSFXEvent> m_loggedFailed;
    std::unique_ptr<CustomSFXEvent> m_picLoaded;
};
