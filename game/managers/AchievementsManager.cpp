/*
 * Turns progress counters into reached milestones and announces them through the root, one per
 * call. The achievement records come from an XML table and the milestones already announced from
 * the local store, so readData has to run before values are set. A new value goes through
 * setValue, which queues a newly reached milestone unless it was announced earlier;
 * checkAchievementsStack takes one from the queue, stores it as announced and dispatches the
 * event. Loading from the profile uses the same path but empties the queue afterwards, so old
 * progress stays silent. The state is shared by the whole program and has no locking.
 */
#include "game/managers/AchievementsManager.h"

#include "engine/assets/AssetManager.h"
#include "engine/runtime/LocalStore.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/achievements/AchievementsType.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/GameEvent.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

// A reached milestone waiting for its announcement, held as the table's text so that it can be
// compared with s_announced.
struct Queued {
    int id = 0;
    QString milestone;
};

// A vector, not a shared list: the pointers getAchievement hands out stay valid until the next read.
std::vector<Achievement> s_records;
// Filled and emptied at the end, so the latest milestone is announced first.
QList<Queued> s_stack;
// Milestone texts already announced, by achievement id. Mirrored in the local store, it prevents a
// second announcement after the flags in s_records have been rebuilt.
QHash<int, QSet<QString>> s_announced;
bool s_dataRead = false;
bool s_setAfterRead = false;

// One event object is reused, so a listener must copy achievementID during the dispatch; the next
// announcement overwrites it.
GameEvent& unlockedEvent() {
    static GameEvent event(GameEvent::ACHIEVEMENT_UNLOCKED);
    return event;
}

// Replaces the set in memory with the stored one. A missing or wrongly typed value reads as empty;
// keys that are not whole numbers and items that are not strings are skipped.
void readAnnounced() {
    s_announced.clear();
    const kf::LocalStore store(Utils::STORE_NAME);
    const QJsonObject stored = store.value(AchievementsManager::ANNOUNCED_KEY).toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        if (!ok)
            continue;
        for (const QJsonValue& milestone : it.value().toArray())
            if (milestone.isString())
                s_announced[id].insert(milestone.toString());
    }
}

void writeAnnounced() {
    QJsonObject stored;
    for (auto it = s_announced.cbegin(); it != s_announced.cend(); ++it) {
        QStringList milestones(it.value().cbegin(), it.value().cend());
        // A QSet has no fixed order; sorting makes equal sets give equal stored data. The order is
        // by text, so "100" comes before "25".
        milestones.sort();
        stored.insert(QString::number(it.key()), QJsonArray::fromStringList(milestones));
    }
    kf::LocalStore store(Utils::STORE_NAME);
    store.setValue(AchievementsManager::ANNOUNCED_KEY, stored);
    store.flush();
}

// A counter of the server's record: a whole number from 0 to 2^32 - 1.
std::optional<quint32> serverCounter(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        break;
    default:
        return std::nullopt;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    // 3.0 passes and gives 3; 2.5, -1 and 4294967296 are refused. The range check has to precede
    // the cast, which is undefined for values quint32 cannot hold.
    if (!ok || !std::isfinite(v) || v < 0 || v > 4294967295.0 || std::trunc(v) != v)
        return std::nullopt;
    return quint32(v);
}

} // namespace

// Without a table the records of an earlier read stay as they are; the announced set is still
// reread and isDataRead becomes true.
void AchievementsManager::readData() {
    kf::AssetManager* store = Root::assets();
    if (store && store->hasXml(DATA_NAME))
        readTable(store->getXml(DATA_NAME));
    else
        log("AchievementsManager", "no achievement table");
    if (store)
        store->removeXml(DATA_NAME);
    readAnnounced();
    s_dataRead = true;
}

// Starts again with every flag false and an empty queue. Pointers obtained from getAchievement
// before this call are invalid afterwards.
void AchievementsManager::readTable(const QDomDocument& xml) {
    s_records.clear();
    s_stack.clear();
    const QDomElement root = xml.documentElement();
    const QString enabled = ICON_PREFIX + root.attribute(QStringLiteral("enableSuffix"));
    const QString disabled = ICON_PREFIX + root.attribute(QStringLiteral("disableSuffix"));
    for (QDomElement e = root.firstChildElement(QStringLiteral("achievement")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("achievement"))) {
        Achievement a;
        bool ok = false;
        a.id = e.attribute(QStringLiteral("id")).toInt(&ok);
        if (!ok) {
            log("AchievementsManager", "an achievement without a number id is skipped");
            continue;
        }
        a.title = e.attribute(QStringLiteral("title"));
        a.desc = e.attribute(QStringLiteral("desc"));
        const QString image = e.attribute(QStringLiteral("mainImg"));
        a.mainImgEnabled = enabled + image;
        a.mainImgDisabled = disabled + image;
        // Texts and flags share their index: "10,50,100" gives three texts and three false flags.
        // An empty attribute still gives one empty text, because split keeps empty parts.
        a.mileStones = e.attribute(QStringLiteral("milestones")).split(u',');
        for (int i = 0; i < a.mileStones.size(); ++i) {
            a.mileStonesFlags.append(false);
            if (!a.mileStoneValue(i))
                log("AchievementsManager", "achievement", a.id, "has a milestone that is no number");
        }
        s_records.push_back(a);
    }
    // Gaps are only logged here; setValue later refuses a missing id.
    for (int id = AchievementsType::MAX_TROPHY_SNATCHER; id <= AchievementsType::MAX_KILLS; ++id)
        if (!getAchievement(id))
            log("AchievementsManager", "the table has no achievement", id);
}

Achievement* AchievementsManager::getAchievement(int id) {
    for (Achievement& a : s_records)
        if (a.id == id)
            return &a;
    return nullptr;
}

const std::vector<Achievement>& AchievementsManager::achievementsData() {
    return s_records;
}

// setCurrentValue returns the index of the milestone to announce, or a negative number for none.
// The record is updated even if that milestone was announced before; only the queueing is skipped.
void AchievementsManager::setValue(int id, double value) {
    Achievement* a = getAchievement(id);
    if (!a) {
        log("AchievementsManager", "no achievement", id);
        return;
    }
    const int flagged = a->setCurrentValue(value);
    if (flagged < 0)
        return;
    const QString milestone = a->mileStones.at(flagged);
    if (s_announced.value(id).contains(milestone))
        return;
    s_stack.append({id, milestone});
}

// Takes the value from the profile for the types in fromProfile and from `num` for the others,
// which therefore work without a profile.
void AchievementsManager::trackAchievements(int achievementsType, double num) {
    const UserProfile* profile = GameData::playerProfile.get();
    const bool fromProfile = achievementsType == AchievementsType::MAX_TROPHY_SNATCHER ||
                             achievementsType == AchievementsType::MULTIPLAYER_FIRST_WIN ||
                             achievementsType == AchievementsType::KILL_DEATH_RATIO ||
                             achievementsType == AchievementsType::MAX_COINS_COLLECTOR ||
                             achievementsType == AchievementsType::MAX_KILLS;
    if (fromProfile && !profile) {
        log("AchievementsManager", "no profile to track achievement", achievementsType);
        return;
    }
    switch (achievementsType) {
    case AchievementsType::MAX_TROPHY_SNATCHER: {
        // The index is -1 when the profile has no record of this match type, which counts as 0
        // wins.
        const int index = profile->getMatchDataIndex(Constants::MATCH_TROPHY);
        setValue(achievementsType, index < 0 ? 0 : profile->matchesData().at(index).matchesWon());
        break;
    }
    case AchievementsType::MULTIPLAYER_FIRST_WIN:
        setValue(achievementsType, profile->getTotalMatchesWon());
        break;
    case AchievementsType::FRIENDS_INVITE:
    case AchievementsType::MULTIPLAYER_CONSECUTIVE_WINS:
    case AchievementsType::ACCEPT_CHALENGES:
    case AchievementsType::FB_SHARE_SCORE:
    case AchievementsType::TWITTER_SHARE_SCORE:
        setValue(achievementsType, num);
        break;
    case AchievementsType::KILL_DEATH_RATIO: {
        const quint32 deaths = profile->getTotalDeaths();
        // The check avoids dividing by zero. Both counts are whole numbers, so 7 kills and 2
        // deaths give 3.
        setValue(achievementsType, deaths == 0 ? 0 : profile->getTotalKills() / deaths);
        break;
    }
    case AchievementsType::MAX_COINS_COLLECTOR:
        setValue(achievementsType, profile->coins());
        break;
    case AchievementsType::MAX_KILLS:
        setValue(achievementsType, profile->getTotalKills());
        break;
    default:
        return;
    }
    // These types try to announce at once; the others stay queued until checkAchievementsStack is
    // called.
    if (achievementsType == AchievementsType::FRIENDS_INVITE || achievementsType == AchievementsType::FB_SHARE_SCORE ||
        achievementsType == AchievementsType::TWITTER_SHARE_SCORE)
        checkAchievementsStack();
}

// Brings the records up to the profile's state without announcing anything.
void AchievementsManager::setAchievementsFromData() {
    s_setAfterRead = s_dataRead;
    const UserProfile* profile = GameData::playerProfile.get();
    if (!profile) {
        log("AchievementsManager", "no profile to set the achievements from");
        return;
    }
    for (int type : {AchievementsType::MAX_COINS_COLLECTOR, AchievementsType::MAX_TROPHY_SNATCHER,
                     AchievementsType::MULTIPLAYER_FIRST_WIN, AchievementsType::KILL_DEATH_RATIO,
                     AchievementsType::MAX_KILLS})
        trackAchievements(type);
    // Set directly because trackAchievements would call checkAchievementsStack for three of these
    // and announce old progress.
    setValue(AchievementsType::FRIENDS_INVITE, profile->achID_2());
    setValue(AchievementsType::FB_SHARE_SCORE, profile->achID_5());
    setValue(AchievementsType::TWITTER_SHARE_SCORE, profile->achID_6());
    setValue(AchievementsType::MULTIPLAYER_CONSECUTIVE_WINS, profile->achID_3());
    setValue(AchievementsType::ACCEPT_CHALENGES, profile->achID_4());
    // This also drops milestones that were queued before the call and not yet announced.
    s_stack.clear();
}

// Copies the counters into the profile one by one: an absent key or a bad value leaves that
// counter unchanged and does not stop the rest. The records are then refreshed in either case.
void AchievementsManager::readDataFromServer(const QVariantMap& achObj) {
    UserProfile* profile = GameData::playerProfile.get();
    if (!profile) {
        log("AchievementsManager", "no profile for the server's achievements");
        return;
    }
    for (int n = AchievementsType::FRIENDS_INVITE; n <= AchievementsType::TWITTER_SHARE_SCORE; ++n) {
        const QString key = SERVER_KEY_PREFIX + QString::number(n);
        if (!achObj.contains(key))
            continue;
        if (const std::optional<quint32> counter = serverCounter(achObj.value(key)))
            profile->setAchID(n, *counter);
        else
            log("AchievementsManager", "bad server counter dropped", key);
    }
    setAchievementsFromData();
}

void AchievementsManager::checkAchievementsStack() {
    if (s_stack.isEmpty())
        return;
    const Queued next = s_stack.takeLast();
    // Stored before the dispatch, so a listener that sets values again finds this milestone
    // already announced. It is recorded even when there is no root to send the event.
    recordAnnounced(next.id, next.milestone);
    GameEvent& event = unlockedEvent();
    event.achievementID = next.id;
    if (Root* root = Root::root())
        root->dispatchEvent(event);
}

void AchievementsManager::recordAnnounced(int id, const QString& milestone) {
    s_announced[id].insert(milestone);
    writeAnnounced();
}

// Ids in queue order, the next to be announced last; an id appears once per queued milestone.
QList<int> AchievementsManager::achievementsStack() {
    QList<int> ids;
    for (const Queued& q : s_stack)
        ids.append(q.id);
    return ids;
}

bool AchievementsManager::isDataRead() {
    return s_dataRead;
}

// Describes the latest setAchievementsFromData call: false means it ran before readData, so it has
// to be repeated once the table is read.
bool AchievementsManager::wasSetFromDataAfterRead() {
    return s_setAfterRead;
}

// Clears memory only; the stored announcements remain and return with the next readData.
void AchievementsManager::reset() {
    s_records.clear();
    s_stack.clear();
    s_announced.clear();
    s_dataRead = s_setAfterRead = false;
}
