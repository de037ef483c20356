#pragma once

// The achievements. This form keeps no records: readData drops "Achievements" from the root store
// and notes that it ran, so the local store (read after it) finds the table in place; the other
// calls do nothing. The online services replace it with the real table.
class AchievementsManager {
public:
    AchievementsManager() = delete;

    static void readData();
    static void setAchievementsFromData();
    static void trackAchievements(int achievementsType, double num = 0) { (void)achievementsType, (void)num; }

    static bool isDataRead() { return s_dataRead; }
    // Whether setAchievementsFromData has run with the table read before it.
    static bool wasSetFromDataAfterRead() { return s_setAfterRead; }
    static void reset() { s_dataRead = s_setAfterRead = false; }

private:
    static inline bool s_dataRead = false;
    static inline bool s_setAfterRead = false;
};
