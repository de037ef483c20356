/*
 * Turns the provider's signals into game state, events and bubbles, and opens share links. Login
 * runs in two stages: the provider reports a login, then its profile answer fills GameData and the
 * stored profile and starts the work that depends on them. GameData::fbIsLoggedIn is the shared
 * flag between these stages: it turns true only when a profile is taken over. Pictures, friends
 * and invites finish later through callbacks, so a call that starts one returns without its
 * result.
 */
#include "game/core/SocialInterface.h"

#include "engine/runtime/LinkOpener.h"
#include "engine/runtime/RemoteLoader.h"
#include "engine/services/UnsupportedSocialProvider.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/DBManager.h"
#include "game/managers/PlayerManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"

#include <QTimer>
#include <QUrl>

namespace {

// Without a Root or its notification manager the message is dropped, so callers need no check of
// their own.
void bubble(const QString& kind, const QStringList& params = {}) {
    if (Root::root() && Root::root()->notificationManager())
        Root::root()->notificationManager()->connectionBubble(kind, params);
}

void errorBubble(const QString& code) {
    bubble(BubbleNotifications::CONNECTION_ERROR, {code});
}

// A finished share or invite: the counter grows, its achievement is tracked, the profile saved.
void countShare(int achievement, quint32 by) {
    // The new total is tracked, not the increase: a counter at 4 raised by 3 is stored as 7, and 7
    // is what trackAchievements gets. Saving comes last so that the raised counter is already in
    // the profile.
    UserProfile* profile = GameData::playerProfile.get();
    if (!profile)
        return;
    profile->setAchID(achievement, profile->achID(achievement) + by);
    AchievementsManager::trackAchievements(achievement, profile->achID(achievement));
    DBManager::saveProfileToServer();
}

} // namespace

SocialInterface::SocialInterface(QObject* parent) : SocialInterface(nullptr, {}, parent) {}

// The fallback provider keeps m_provider from being null, which is why the methods below call it
// without a check.
SocialInterface::SocialInterface(std::unique_ptr<kf::SocialProvider> provider,
                                 const kf::SocialSettings& settings, QObject* parent)
    : QObject(parent),
      m_provider(provider ? std::move(provider) : std::make_unique<kf::UnsupportedSocialProvider>()),
      m_settings(settings), m_loggedIn(std::make_unique<CustomSFXEvent>(CustomSFXEvent::FB_LOGGED_IN)),
      m_logOut(std::make_unique<CustomSFXEvent>(CustomSFXEvent::FB_LOG_OUT)),
      m_loggedFailed(std::make_unique<CustomSFXEvent>(CustomSFXEvent::FB_LOGGED_FAILED)),
      m_picLoaded(std::make_unique<CustomSFXEvent>(CustomSFXEvent::FB_PIC_LOADED)) {
    // Connected here, before initSocial can start the provider, so that a login restored during
    // initialise() is already heard.
    kf::SocialProvider* p = m_provider.get();
    connect(p, &kf::SocialProvider::loggedIn, this, &SocialInterface::onLoggedIn);
    connect(p, &kf::SocialProvider::profileReceived, this, &SocialInterface::onProfile);
    connect(p, &kf::SocialProvider::friendsReceived, this, &SocialInterface::onFriends);
    connect(p, &kf::SocialProvider::requestFailed, this, &SocialInterface::onRequestFailed);
    connect(p, &kf::SocialProvider::loggedOut, this, &SocialInterface::onLoggedOut);
    connect(p, &kf::SocialProvider::appRequestFinished, this, &SocialInterface::onAppRequestFinished);
    connect(p, &kf::SocialProvider::appRequestFailed, this,
            [this] { log(this, "the invite did not go: nothing counted"); });
}

SocialInterface::~SocialInterface() = default;

void SocialInterface::raise(CustomSFXEvent& event) {
    dispatchEvent(event);
}

bool SocialInterface::isFBSupported() const {
    return m_provider->isSupported();
}

// This tells what the provider holds, not whether the game has taken the login over;
// GameData::fbIsLoggedIn tells that. The two differ between a login and its profile answer.
bool SocialInterface::checkFBLoginStatus() const {
    return isFBSupported() && m_provider->isAuthenticated();
}

void SocialInterface::checkPermissions() {
    m_provider->checkPermissions();
}

void SocialInterface::initSocial() {
    // Cleared before initialise(), because onProfile ignores an answer while the flag is true and
    // a restored login would then not be taken over.
    GameData::fbIsLoggedIn = false;
    if (!isFBSupported()) {
        log(this, "social network not supported on this device");
        raise(*m_loggedFailed);
        return;
    }
    log(this, "social network ready");
    m_provider->initialise();
}

void SocialInterface::loginWithFB() {
    if (!isFBSupported()) {
        errorBubble(BubbleNotifications::FB_ERROR);
        GameData::fbIsLoggedIn = false;
        return;
    }
    // An authenticated login is left alone and no profile is asked for here; resumeSocialLogin
    // does that.
    if (m_provider->isAuthenticated()) {
        log(this, "a login is already authenticated");
        return;
    }
    m_provider->login(READ_PERMISSIONS);
}

// Local state stays as it is until the provider reports the logout and onLoggedOut clears it.
void SocialInterface::logoutFromFB() {
    if (isFBSupported())
        m_provider->logout();
}

void SocialInterface::resumeSocialLogin() {
    // Goes on only when the game's flag is false and the provider's login still stands; otherwise
    // there is nothing to take over.
    if (GameData::fbIsLoggedIn || !checkFBLoginStatus())
        return;
    log(this, "the login held is taken over again");
    m_provider->requestProfile();
}

void SocialInterface::onLoggedIn() {
    // The login does not count yet: the flag waits for onProfile, since the account's id is known
    // only then.
    m_provider->requestProfile();
}

void SocialInterface::onProfile(const kf::SocialAccount& account) {
    // Both onLoggedIn and resumeSocialLogin ask for a profile, so two answers can arrive. Taking
    // the second over would repeat the backend login, the analytics event and the picture load.
    if (GameData::fbIsLoggedIn) {
        log(this, "a profile answer while logged in: ignored");
        return;
    }
    UserProfile* profile = GameData::playerProfile.get();
    // 1. another account's profile is not carried over; a guest's and the same account's stay
    if (profile && profile->socialID() != UserProfile::DEFAULT_SOCIAL_ID &&
        profile->socialID() != account.id) {
        log(this, "the stored profile is another account's: cleared");
        // Must come before setSocialID below, which overwrites the old owner's id that this
        // comparison relies on.
        profile->clearProfile();
    }
    // 2.
    GameData::fbProfile =
        QVariantMap{{QStringLiteral("id"), account.id}, {QStringLiteral("name"), account.name}};
    // The identity and token are set before the later steps, which read GameData::fbID and, in the
    // server check, the token.
    GameData::fbID = account.id;
    GameData::fbUserName = account.name;
    GameData::socialAccessToken = m_provider->accessToken();
    GameData::fbIsLoggedIn = true;
    GameData::isGuestLoggedIn = false;
    // 3.
    if (profile) {
        // Only the profile's name is cut; GameData::fbUserName keeps the full one.
        profile->setDisplayName(account.name.left(Constants::MAX_NAME_LENGTH));
        profile->setSocialID(GameData::fbID);
    }
    // 4. - 9.
    if (Root* root = Root::root()) {
        // Each manager is optional, and a missing one skips its own step without stopping the
        // takeover.
        if (PlayerManager* players = root->playerManager())
            players->login(GameData::fbID);
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logEvent(AnalyticsManager::USER_LOGGED_IN,
                                {{QStringLiteral("userAs"), QStringLiteral("fbuser")}});
    }
    // "fbLoggedIn" does not wait for the picture or the friends, so its listeners must not count
    // on either being there.
    loadPicture(GameData::fbID);
    getFriendsList();
    raise(*m_loggedIn);
    DBManager::checkProfileOnServer();
}

void SocialInterface::getFriendsList() {
    if (!isFBSupported() || !m_provider->isAuthenticated()) {
        log(this, "friends not asked for: no social login");
        return;
    }
    m_provider->requestFriends();
}

void SocialInterface::onFriends(const QList<kf::SocialAccount>& friends) {
    // The new list replaces the old one whole. The "id" key is what sendAppRequestToFriends reads
    // back.
    QVariantList records;
    for (const kf::SocialAccount& f : friends)
        records.append(QVariantMap{{QStringLiteral("id"), f.id}, {QStringLiteral("name"), f.name}});
    GameData::fbFriends = records;
}

void SocialInterface::onRequestFailed(const QString& what) {
    log(this, "a request to the social network failed:", what);
    // The event follows any failed request the provider reports here, friends included, and leaves
    // GameData::fbIsLoggedIn unchanged.
    raise(*m_loggedFailed);
}

void SocialInterface::onLoggedOut() {
    GameData::fbIsLoggedIn = false;
    GameData::socialAccessToken.clear();
    if (Root* root = Root::root())
        if (PlayerManager* players = root->playerManager())
            players->logout();
    bubble(BubbleNotifications::FB_LOGOUT);
    if (UserProfile* profile = GameData::playerProfile.get())
        profile->clearProfile();
    // Raised last, so listeners find the flag, the token and the profile already cleared.
    raise(*m_logOut);
}

QString SocialInterface::pictureUrl(const QString& socialId) const {
    if (m_settings.pictureHost.isEmpty())
        return {};
    // With id "42" the result is the host followed by "/42/picture?width=60".
    return kf::RemoteLoader::fillId(m_settings.pictureHost + QStringLiteral("/{id}/picture?") + PICTURE_QUERY,
                                    socialId);
}

void SocialInterface::loadPicture(const QString& socialId) {
    const QString url = pictureUrl(socialId);
    if (url.isEmpty()) {
        log(this, "no profile picture to load");
        return;
    }
    // Deletion waits for the event loop, so the old loader may still report; the comparison with
    // m_pictureLoader below then discards its image.
    if (m_pictureLoader)
        m_pictureLoader->deleteLater(); // an earlier load is dropped unheard
    auto* loader = new kf::RemoteLoader(this);
    m_pictureLoader = loader;
    connect(loader, &kf::RemoteLoader::itemLoaded, this, [this, loader](const QString& name) {
        // The image is taken out before the loader is given up. A null image leaves the earlier
        // picture in place and raises nothing.
        const QImage image = loader->image(name);
        loader->deleteLater();
        if (loader != m_pictureLoader || image.isNull())
            return;
        GameData::fbProfilePic = image;
        raise(*m_picLoaded);
    });
    connect(loader, &kf::RemoteLoader::itemFailed, this,
            [this, loader](const QString&, const QString&, const QString& why) {
                log(this, "the profile picture did not load:", why);
                loader->deleteLater();
            });
    // Added and started after both connections, so that even an immediate result is heard.
    loader->add(QStringLiteral("picture"), url, kf::RemoteLoader::Kind::Image);
    loader->start();
}

void SocialInterface::sendAppRequestToFriends() {
    if (!isFBSupported() || !m_provider->isAuthenticated()) {
        log(this, "invite not sent: no social login");
        return;
    }
    QStringList ids;
    // An unset friends list counts as empty, so an invite before the friends have arrived ends at
    // the check below; it does not ask for them.
    for (const QVariant& f : GameData::fbFriends.value_or(QVariantList()))
        ids << f.toMap().value(QStringLiteral("id")).toString();
    if (ids.isEmpty()) {
        log(this, "invite not sent: no friends to invite");
        return;
    }
    m_provider->sendAppRequest(ids, GAME_TITLE, INVITE_MESSAGE);
}

void SocialInterface::onAppRequestFinished(const QStringList& invited) {
    // The 2 is the counter's index, not an amount: three invited friends raise counter 2 by 3.
    countShare(2, quint32(invited.size()));
}

QString SocialInterface::fillLink(const QString& linkTemplate, const QHash<QString, QString>& fields) {
    QString link = linkTemplate;
    // Values are encoded as they go in: "a b&c" becomes "a%20b%26c". Braces are encoded too, so a
    // value holding "{link}" is not filled by a later field, and the hash's unspecified order does
    // not matter.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        link.replace(u'{' + it.key() + u'}', QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    return link;
}

bool SocialInterface::openLink(const QString& link, const char* what) {
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid() || !kf::LinkOpener::open(url)) {
        log(this, what, "could not be opened");
        return false;
    }
    return true;
}

void SocialInterface::facebookShareDialog() {
    if (!isFBSupported()) {
        errorBubble(BubbleNotifications::FB_ERROR);
        return;
    }
    // This address goes inside another link; fillLink's encoding keeps its "?" and "=" from being
    // read as part of the outer query.
    const QString storePage =
        Constants::storeHost + STORE_PAGE_PATH + QStringLiteral("?id=") + Constants::PLAY_APP_ID;
    // Without a web host the picture field is filled with nothing rather than with a path that has
    // no host.
    const QString logo = m_settings.webHost.isEmpty() ? QString() : m_settings.webHost + LOGO_PATH;
    const QString link = fillLink(m_settings.shareDialogUrl, {{QStringLiteral("title"), GAME_TITLE},
                                                              {QStringLiteral("caption"), SHARE_CAPTION},
                                                              {QStringLiteral("message"), SHARE_MESSAGE},
                                                              {QStringLiteral("link"), storePage},
                                                              {QStringLiteral("picture"), logo}});
    // The dialog reports its end from the event loop, as a dialog does.
    if (openLink(link, "the share dialog"))
        QTimer::singleShot(0, this, [] { countShare(5, 1); });
}

void SocialInterface::postTwitterTweet(const QString& msg) {
    if (!isFBSupported() || m_settings.tweetUrl.isEmpty()) {
        errorBubble(BubbleNotifications::TWITTER_ERROR);
        return;
    }
    if (!openLink(fillLink(m_settings.tweetUrl, {{QStringLiteral("text"), msg}}), "the tweet")) {
        errorBubble(BubbleNotifications::TWITTER_ERROR);
        return;
    }
    // With this object as the timer's context, the count is dropped if the object is destroyed
    // before the event loop runs it.
    QTimer::singleShot(0, this, [] { countShare(6, 1); });
}

void SocialInterface::shareGenericMsg() {
    if (!isFBSupported())
        return;
    // The short link joins the text before encoding, so both travel as one field.
    const QString link = fillLink(m_settings.genericShareUrl,
                                  {{QStringLiteral("title"), GAME_TITLE},
                                   {QStringLiteral("text"), GENERIC_SHARE_TEXT + m_settings.shortLink}});
    // Success has no follow-up here: this share raises no counter and saves no profile.
    if (!openLink(link, "the share sheet"))
        errorBubble(BubbleNotifications::GENERIC_SHARE_ERROR);
}
