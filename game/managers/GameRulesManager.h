#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

class SinglePlayerScreen;

// Decides a single-player level. One boolean tracker per objective id that the level's rule box
// lists, recomputed by a fixed test per objective on every track step; the rule box's four rules
// (level completion, one, two and three stars) are postfix strings over the ids, one character a
// token: "+" is OR, "*" is AND, anything else pushes its tracker (false when it has none); a pop
// from an empty stack gives false and the result is the bottom of the stack (false when empty).
//
// The track step ends the level (GameData::isGameOver, the result pop-up with 0 to 3 stars) when
// the completion rule holds, the clock has run out, or the three-star rule holds; three stars wait
// for the chips (sending "openAiGates" on the root while one is collectable before time over, two
// stars at time over) and for the exit when "7" is an objective. It does nothing in the
// multiplayer match types, and nothing once the level's screen has been hidden or destroyed.
// Static only.
class GameRulesManager {
public:
    GameRulesManager() = delete;

    static inline const QString KILL_ALL_ENEMIES = QStringLiteral("1");
    static inline const QString COLLECT_ALL_COINS = QStringLiteral("2");
    static inline const QString DONT_DIE_AT_ALL = QStringLiteral("3");
    static inline const QString DONT_DIE_MORE_THEN_ONCE = QStringLiteral("4");
    static inline const QString KILL_ALL_TURRETS = QStringLiteral("5");
    static inline const QString KILL_ALL_BOTS = QStringLiteral("a");
    static inline const QString COLLECT_TROPHY = QStringLiteral("6");
    static inline const QString GO_TO_EXIT = QStringLiteral("7");
    static inline const QString MOVEMENT_CHECKPOINTS_COMPLETE = QStringLiteral("8");
    static inline const QString COLLECT_HEALTH = QStringLiteral("9");
    static inline const QString COLLECT_FREEZE = QStringLiteral("0");
    static inline const QString COMPLETE_PRIMARY_IN_TIME = QStringLiteral("b");

    // Set-up for a freshly built level: the screen, empty trackers for the rule box's ids (all
    // false), the latch of "b" cleared, the completion rule copied from the map.
    static void init(SinglePlayerScreen* singlePlayerScreen);
    // The track step.
    static void track();

    // A postfix rule over a tracker table.
    static bool evaluate(const QString& rule, const QHash<QString, bool>& trackers);
    // A rule over the current trackers.
    static bool holds(const QString& rule);

    static const QHash<QString, bool>& trackers();
    // The objective ids in the order the track step recomputes them (the rule box's order).
    static const QStringList& trackerOrder();

    // The objective tests.
    static bool getAllEnemiesStatus();
    static bool getAllCoinsStatus();
    static bool getInvincibleStatus();
    static bool getLifeStatus();
    static bool getAllTurretsStatus();
    static bool getAllBotsStatus();
    static bool getTrophyStatus();
    static bool getExitStatus();
    static bool getCheckPointsStatus();
    static bool getHealthStatus();
    static bool getFreezeStatus();
    static bool getPrimaryObjectiveWithTimeStatus();
    // True unless some AI chip of the map is still collectable.
    static bool getAIChipsStatus();

    // The screen of the level set up last, or null once it is hidden or gone.
    static SinglePlayerScreen* screen();

private:
    static bool testFor(const QString& id);
    static bool anyPickup(const QString& type, bool collectable);
};
