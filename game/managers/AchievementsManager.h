#pragma once

#include "game/data/achievements/Achievement.h"

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <vector>

// The achievements: the table of "Achievements.xml", the derivation of each achievement's value
// from the profile, and the queue of reached milestones announced one at a time as
// "achievementUnlocked" on the root object. Static only.
//
// Setting a value flags at most one milestone (the highest it reaches that is not flagged yet) and
// queues the achievement's id; checkAchievementsStack announces the newest queued id. The flags
// live in memory and start cleared each run, but a milestone once announced is kept in the local
// store (ANNOUNCED_KEY) and is never queued again, in this run or any later one, whatever profile
// is loaded; one that was queued and dropped unannounced can still come.
class AchievementsManager {
public:
    AchievementsManager() = delete;

    // The parsed data file in the shared asset store.
    static inline const QString DATA_NAME = QStringLiteral("Achievements");
    // Icon asset names: ICON_PREFIX + the folder of the file's root + the icon's base name.
    static inline const QString ICON_PREFIX = QStringLiteral("Achievements/");
    // The local-store key of the announced milestones: {"<id>": ["<milestone>", ...], ...}.
    static inline const QString ANNOUNCED_KEY = QStringLiteral("achievementsAnnounced");
    // The keys of the counters 2 to 6 in the server's achievement record.
    static inline const QString SERVER_KEY_PREFIX = QStringLiteral("achievement_id_");

    // Reads the table from the shared store's "Achievements" and drops it from the store, and
    // reads the announced milestones from the local store. Once at start-up, before the profile.
    static void readData();
    // The table from a parsed data file (every record new, values 0, flags cleared).
    static void readTable(const QDomDocument& xml);

    // The record with that id (first in file order); null when there is none.
    static Achievement* getAchievement(int id);
    // The records in file order.
    static const std::vector<Achievement>& achievementsData();

    // Sets one achievement's value: 0 trophy-match wins, 1 all wins, 2 to 6 `num`, 7 kills per
    // death (whole part; 0 without deaths), 8 coins, 9 kills; any other type does nothing. After
    // 2, 5 and 6 the newest queued id is announced at once.
    static void trackAchievements(int achievementsType, double num = 0);
    // Sets every value from the profile (8, 0, 1, 7, 9, then 2, 5, 6, 3, 4 from the counters) and
    // empties the queue, so what these sets flag is not announced.
    static void setAchievementsFromData();
    // Takes the counters 2 to 6 from the server's achievement record ("achievement_id_2" ...),
    // then sets every value as setAchievementsFromData. A missing or bad counter (not a whole
    // number from 0 to 2^32 - 1) is left as it is, with a trace line.
    static void readDataFromServer(const QVariantMap& achObj);
    // Announces the newest queued id ("achievementUnlocked" on Root::root(), achievementID set)
    // and records its milestone as announced; nothing when the queue is empty.
    static void checkAchievementsStack();
    // The ids waiting to be announced, oldest first (the last is announced next).
    static QList<int> achievementsStack();

    // Start-up checks: whether readData ran, and whether setAchievementsFromData ran after it.
    static bool isDataRead();
    static bool wasSetFromDataAfterRead();
    // Forgets the table, the queue and the announced milestones read (tests).
    static void reset();

private:
    static void setValue(int id, double value);
    static void recordAnnounced(int id, const QString& milestone);
};
