/*
 * Chooses the service implementations from the settings and fills the static hooks through which
 * the rest of the game reaches them. Each factory returns a working object even when nothing is
 * configured, so callers need no null check. install stores lambdas that look up the profile,
 * achievement, Root or manager when they run, so those objects may be created after install. A
 * hook whose target is absent does nothing or gives an empty value. Calling install again replaces
 * the hooks it assigns.
 */
#include "game/core/SocialWiring.h"

#include "engine/services/HttpBackendService.h"
#include "engine/services/NullBackendService.h"
#include "engine/services/OAuth2SocialProvider.h"
#include "engine/services/ServiceSettings.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/DBManager.h"
#include "game/managers/PlayerManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/achievements/AchievementsPopup.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/ui/unlocked/UnlockedPopUp.h"
#include "game/utils/Log.h"

#include <QJsonDocument>

std::shared_ptr<kf::BackendService> SocialWiring::makeBackend(const kf::ServiceSettings& services) {
    const kf::BackendSettings settings = services.backend();
    // This test comes first so that an HTTP service is built only with usable settings.
    if (!settings.isConfigured()) {
        log("SocialWiring", "no game backend configured");
        return std::make_shared<kf::NullBackendService>();
    }
    return std::make_shared<kf::HttpBackendService>(settings);
}

std::unique_ptr<SocialInterface> SocialWiring::makeSocialInterface(const kf::ServiceSettings& services) {
    const kf::SocialSettings settings = services.social();
    if (!settings.isConfigured())
        return std::make_unique<SocialInterface>();
    return std::make_unique<SocialInterface>(std::make_unique<kf::OAuth2SocialProvider>(settings), settings);
}

void SocialWiring::install(const std::shared_ptr<kf::BackendService>& backend, const kf::ServiceSettings& services) {
    // The saved player entity is the profile's stored form, read when a save goes out.
    if (backend)
        backend->setEntitySource(UserProfile::ENTITY_ID, [] {
            const UserProfile* profile = GameData::playerProfile.get();
            // Before a profile exists the save carries an empty object. Text that is not a JSON
            // object ends the same way, because QJsonDocument then returns an empty one.
            return profile ? QJsonDocument::fromJson(profile->getString().toUtf8()).object() : QJsonObject();
        });
    // The hook is static and outlives this call, so a shared_ptr in it would keep the backend
    // alive. Once the owner drops the backend, or if it was null from the start, lock() fails and
    // the save is skipped.
    std::weak_ptr<kf::BackendService> door = backend;
    DBManager::queueBackendSave = [door] {
        if (const auto b = door.lock())
            b->saveEntity(UserProfile::ENTITY_ID);
    };
    DBManager::achievementValue = [](int id) {
        const Achievement* a = AchievementsManager::getAchievement(id);
        return a ? double(a->currentValue()) : 0.0;
    };
    ConnectionManager::resumeSocialLogin = [] {
        if (Root* root = Root::root())
            if (SocialInterface* social = root->socialInterface())
                social->resumeSocialLogin();
    };
    // The achievements list, and the unlocked pop-up that every build of the menu map holds.
    AchievementsPopup::registerPopUp();
    GameUI::unlockedPopUpMaker = []() -> kf::Sprite* { return new UnlockedPopUp; };
    GameUI::showUnlocked = [](kf::Sprite* popup, quint32 achID) {
        // The cast gives null for a null sprite or another sprite class, so such a call is
        // ignored.
        if (auto* unlocked = qobject_cast<UnlockedPopUp*>(popup))
            unlocked->show(int(achID));
    };
    // Other players' pictures (leaderboard rows, player activity): square, by social id.
    const QString pictureHost = services.social().pictureHost;
    GameOverLinks::profilePictureAddress =
        pictureHost.isEmpty() ? QString() : pictureHost + QStringLiteral("/{id}/picture?type=square");
    ServiceHooks::postScore = [] {
        if (Root* root = Root::root())
            if (PlayerManager* players = root->playerManager())
                players->postScore();
    };
}
