/*
 * Moves the player's state between GameData, the local store and the server's user object, and
 * decides whether a typed word may become the display name. readSO has to run before the first
 * writeSO, or whatever GameData holds by then would replace the saved values. Services are reached
 * through ServiceHooks, and each hook is tested before it is called because it may be unset. The
 * name check uses one shared filter, made when first needed.
 */
#include "game/utils/Utils.h"

#include "engine/runtime/LocalStore.h"
#include "engine/runtime/SaveDialog.h"
#include "game/core/ServiceHooks.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"
#include "game/utils/profanityfilter/ProfanityFilter.h"

#include <memory>

namespace {

// Replaced as a whole by initProfanityFilter, so a reference from profanityFilter() must not be
// kept across a new initialisation.
std::unique_ptr<ProfanityFilter> s_filter;

// Accepts only a JSON boolean; a value of another type, such as the text "true", gives `absent`.
bool flag(const kf::LocalStore& store, const QString& key, bool absent) {
    const QJsonValue v = store.value(key);
    return v.isBool() ? v.toBool() : absent;
}

quint32 counter(const kf::LocalStore& store, const QString& key) {
    return store.contains(key) ? toUint32(store.value(key).toDouble()) : 0;
}

} // namespace

void Utils::readSO() {
    kf::LocalStore store(STORE_NAME);
    // Filled on the side and moved into GameData once it is read, so the profile there is not
    // replaced by a half-read one.
    auto profile = std::make_unique<UserProfile>();

    GameData::currentTankNum = counter(store, "playerVehicle");
    // The two models that the garage data marks as coming soon.
    if (GameData::currentTankNum == 3 || GameData::currentTankNum == 4)
        GameData::currentTankNum = 0;
    // The signed conversion keeps a stored -1 as -1, where counter() would give 4294967295.
    GameData::primaryWeaponID =
        store.contains("primaryWeapon") ? toInt32(store.value("primaryWeapon").toDouble()) : 0;
    // writeSO does not store this one, so each load starts again at -1.
    GameData::secondaryWeaponID = -1;
    GameData::isANewUser = flag(store, "isANewUser", true);
    GameData::isRatedByUser = flag(store, "isRatedByUser", false);
    GameData::isLeftMovement = flag(store, "isLeftMovement", true);
    GameData::isTapShooting = flag(store, "isTapShooting", true);
    GameData::isMusicPlaying = flag(store, "isMusicPlaying", true);
    GameData::isSFXPlaying = flag(store, "isSFXPlaying", true);
    if (store.contains("playerProfile"))
        profile->setFromString(store.value("playerProfile").toString());
    GameData::playerProfile = std::move(profile);
    // The hooks run last, so that one which reads GameData finds the loaded flags and profile.
    if (ServiceHooks::setPracticeObjective)
        ServiceHooks::setPracticeObjective(counter(store, "practiceObjective"));
    if (ServiceHooks::setAchievementsFromData)
        ServiceHooks::setAchievementsFromData();
}

// A selected vehicle that the profile does not own is reset to 0 in GameData itself, not just in
// the stored copy. Without a profile the selection is written unchecked and the stored profile
// text stays as it was.
bool Utils::writeSO() {
    UserProfile* profile = GameData::playerProfile.get();
    if (profile && !profile->boughtTanks().contains(GameData::currentTankNum))
        GameData::currentTankNum = 0;

    kf::LocalStore store(STORE_NAME);
    store.setValue("playerVehicle", double(GameData::currentTankNum));
    store.setValue("primaryWeapon", GameData::primaryWeaponID);
    store.setValue("isANewUser", GameData::isANewUser);
    store.setValue("isRatedByUser", GameData::isRatedByUser);
    store.setValue("isLeftMovement", GameData::isLeftMovement);
    store.setValue("isTapShooting", GameData::isTapShooting);
    store.setValue("isMusicPlaying", GameData::isMusicPlaying);
    store.setValue("isSFXPlaying", GameData::isSFXPlaying);
    if (profile)
        store.setValue("playerProfile", profile->getString());
    store.setValue("appVersion", Constants::VERSION_NO);
    // Without the hook, a stored objective is left alone and only a missing key gets 0, so a save
    // made before the hook is set does not wipe the progress.
    if (ServiceHooks::practiceObjective)
        store.setValue("practiceObjective", double(ServiceHooks::practiceObjective()));
    else if (!store.contains("practiceObjective"))
        store.setValue("practiceObjective", 0);
    return store.flush();
}

void Utils::initProfanityFilter(const QString& highList, const QString& lowList, const QString& ignoreList) {
    auto filter = std::make_unique<ProfanityFilter>();
    // An empty text must not reach the setter: the call alone marks the list as set, and the
    // filter would then use an empty list instead of the default.
    if (!highList.isEmpty())
        filter->setHighFromList(highList);
    if (!lowList.isEmpty())
        filter->setLowFromList(lowList);
    if (!ignoreList.isEmpty())
        filter->setIgnoreFromList(ignoreList);
    // Built before it replaces the old filter, so the first name check does not have to make the
    // patterns.
    filter->build();
    s_filter = std::move(filter);
}

ProfanityFilter& Utils::profanityFilter() {
    if (!s_filter)
        initProfanityFilter();
    return *s_filter;
}

// With a limit of 4, "abc" followed by an emoji (two text units) is cut to "abc", because the
// fourth unit is only half of the emoji. The limit must be at least 1 for the look at the last
// kept unit.
QString Utils::cutDisplayName(const QString& word) {
    if (word.size() <= Constants::MAX_NAME_LENGTH)
        return word;
    qsizetype length = Constants::MAX_NAME_LENGTH;
    // Never keep the first half of a surrogate pair on its own.
    if (word.at(length - 1).isHighSurrogate())
        --length;
    return word.left(length);
}

namespace {
// Compares exactly, so case counts: "guest" is not reserved.
bool isReservedName(const QString& name) {
    return name.isEmpty() || name == QLatin1String(" ") || name == QLatin1String("ENTER YOUR NAME") ||
           name == QLatin1String("Guest");
}
} // namespace

// More than a test: a word that passes is stored in the profile at once, in its cut form. The
// filter sees only the cut, so text beyond the limit has no influence on its answer.
bool Utils::isDisplayNameValid(const QString& word) {
    // The reserved texts are refused as typed too: the 15-character prompt would otherwise pass
    // once cut.
    const QString name = cutDisplayName(word);
    if (isReservedName(word) || isReservedName(name))
        return false;
    if (!profanityFilter().quickValidate(name))
        return false;
    if (GameData::playerProfile)
        GameData::playerProfile->setDisplayName(name);
    return true;
}

namespace {
// An unset hook counts as a channel that is down, so the callers send nothing.
bool udpIsUp() {
    return ServiceHooks::isUdpReady && ServiceHooks::isUdpReady();
}

std::optional<QVariantMap> ownUserObject() {
    return ServiceHooks::ownUserObject ? ServiceHooks::ownUserObject() : std::nullopt;
}

void sendUserObject(const QVariantMap& uo) {
    if (ServiceHooks::sendUserObject)
        ServiceHooks::sendUserObject(uo);
}
} // namespace

void Utils::setUserStatsOnServer() {
    if (!udpIsUp())
        return;
    const std::optional<QVariantMap> own = ownUserObject();
    if (!own || !GameData::playerProfile) {
        log("ERROR at Utils:setUserStatsOnServer");
        return;
    }
    const UserProfile& p = *GameData::playerProfile;
    // Starting from a copy of the own object keeps the entries that are not set here, such as the
    // display name, in the map that is sent.
    QVariantMap uo = *own;
    uo.insert(Constants::STATS_GLOBAL_RANK, toInt32(p.globalRank()));
    uo.insert(Constants::STATS_MATCHES_PLAYED, toInt32(p.getTotalMatchesPlayed()));
    uo.insert(Constants::STATS_MATCHES_WON, toInt32(p.getTotalMatchesWon()));
    uo.insert(Constants::STATS_MATCHES_LOST, toInt32(p.getTotalMatchesLost()));
    uo.insert(Constants::STATS_TOTAL_KILLS, toInt32(p.getTotalKills()));
    uo.insert(Constants::STATS_TOTAL_DEATHS, toInt32(p.getTotalDeaths()));
    sendUserObject(uo);
}

// Sends the name held by the profile, so a new name has to be stored there first, as
// isDisplayNameValid does. A missing own object ends the call without a log line.
void Utils::setUserDisplayNameOnServer() {
    if (!udpIsUp() || !GameData::playerProfile)
        return;
    const std::optional<QVariantMap> own = ownUserObject();
    if (!own)
        return;
    QVariantMap uo = *own;
    uo.insert(Constants::USER_DISPLAY_NAME, GameData::playerProfile->displayName());
    sendUserObject(uo);
}

// A negative id or one above 5 gives nullopt, so callers have to test the result before using it.
std::optional<QString> Utils::getMatchName(qint64 matchTypeID) {
    switch (matchTypeID) {
    case 0:
        return QStringLiteral("CoinCollection");
    case 1:
        return QStringLiteral("TrophyCollection");
    case 2:
        return QStringLiteral("PracticeArena");
    case 3:
        return QStringLiteral("DefendYourBase");
    case 4:
        return QStringLiteral("InfiltrationMatch");
    case 5:
        return QStringLiteral("OneOneOneMatch");
    default:
        return std::nullopt;
    }
}

QString Utils::saveImageToDevice(const QImage& picture) {
    return kf::SaveDialog::saveImage(picture, QStringLiteral("WinScreen.png"));
}
