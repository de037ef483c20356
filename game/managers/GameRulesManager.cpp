/*
 * Decides when a single-player level is over and how many stars it earns. init() ties the rules to
 * a screen and fills the tracker table with the level's objective ids; it has to run before
 * track() can do anything. Each track() call retests the ids, stores the results, and evaluates
 * the map's rule strings against them to find out whether to end the level. The tests read
 * GameData, the screen's bots and the map's pickups, and some also read trackers already stored,
 * so the order of the pass matters. All state lives in one static RulesState.
 */
#include "game/managers/GameRulesManager.h"

#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/objectives/ObjectiveLayer.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "game/utils/Log.h"

#include <QVariantMap>
#include <QVector>

namespace {
struct RulesState {
    // A QPointer, so it turns null by itself when the screen is destroyed.
    QPointer<SinglePlayerScreen> screen;
    QHash<QString, bool> trackers;
    QStringList order;
    QString completionRule;
    // Once set, it stays set until the next init().
    bool primaryLatch = false;
};

RulesState& state() {
    static RulesState s;
    return s;
}

void trace(const char* text) {
    log("GameRulesManager", QString::fromLatin1(text));
}

GameMap* currentMap() {
    SinglePlayerScreen* screen = GameRulesManager::screen();
    return screen ? screen->map : nullptr;
}

// True when no such bot is left, which includes a level that never had one and the case of no
// visible screen.
bool noBotOfType(const QString& type) {
    SinglePlayerScreen* screen = GameRulesManager::screen();
    if (!screen)
        return true;
    for (ScreenBot* bot : screen->enemyBots())
        if (bot && bot->botType() == type)
            return false;
    return true;
}

// During a pass, ids not yet reached still hold their value from the previous pass, so the
// completion rule may be judged here on a mix of new and old results.
bool completionOrNoBots() {
    SinglePlayerScreen* screen = GameRulesManager::screen();
    return GameRulesManager::holds(state().completionRule) || !screen || screen->enemyBots().isEmpty();
}
} // namespace

void GameRulesManager::init(SinglePlayerScreen* singlePlayerScreen) {
    RulesState& s = state();
    s.screen = singlePlayerScreen;
    s.trackers.clear();
    s.order.clear();
    s.primaryLatch = false;
    // The completion rule is copied once, while the star rules are read from the map on each use.
    // Without a map it is empty, and an empty rule never holds.
    s.completionRule = singlePlayerScreen && singlePlayerScreen->map ? singlePlayerScreen->map->gameRuleString : QString();
    const QVariantMap objectives = GameData::singlePlayerObjectives.value(QStringLiteral("objectives")).toMap();
    // QVariantMap iterates in ascending order of its string keys, so the keys, not the ids, set
    // the order of testing. An id listed twice is tested once, at its first place.
    for (auto it = objectives.cbegin(); it != objectives.cend(); ++it) {
        const QString id = it.value().toString();
        log("GameRulesManager", QStringLiteral("Id added"), id);
        if (!s.trackers.contains(id))
            s.order.append(id);
        s.trackers.insert(id, false);
    }
}

SinglePlayerScreen* GameRulesManager::screen() {
    SinglePlayerScreen* screen = state().screen;
    // A hidden screen counts as none, which stops track() as well.
    return screen && !screen->isHidden() ? screen : nullptr;
}

const QHash<QString, bool>& GameRulesManager::trackers() {
    return state().trackers;
}

const QStringList& GameRulesManager::trackerOrder() {
    return state().order;
}

// Evaluates a postfix rule with a stack: each character is either an operator, + for or and * for
// and, or a one-character tracker id. With a false and b and c true, "ab+c*" pushes a and b, +
// leaves true, c is pushed, and * gives true. An id with no tracker counts as false, as does a
// missing operand, and an empty rule is false.
bool GameRulesManager::evaluate(const QString& rule, const QHash<QString, bool>& trackers) {
    QVector<bool> stack;
    auto pop = [&stack] {
        if (stack.isEmpty())
            return false;
        return stack.takeLast();
    };
    for (const QChar c : rule) {
        if (c == QLatin1Char('+') || c == QLatin1Char('*')) {
            // Both operands are popped before they are combined; popping inside || or && could
            // skip the second one and leave it on the stack.
            const bool a = pop();
            const bool b = pop();
            stack.append(c == QLatin1Char('+') ? (a || b) : (a && b));
        } else {
            stack.append(trackers.value(QString(c), false));
        }
    }
    return stack.isEmpty() ? false : stack.first();
}

bool GameRulesManager::holds(const QString& rule) {
    return evaluate(rule, state().trackers);
}

// Looks for a pickup of the type whose collision rectangle is, or is not, collidable. Without a
// map the answer is false for either question.
bool GameRulesManager::anyPickup(const QString& type, bool collectable) {
    GameMap* map = currentMap();
    if (!map)
        return false;
    for (const Collectible* pickup : map->collectibles)
        if (pickup && pickup->collectibleType() == type && pickup->collisionRect().isCollidable == collectable)
            return true;
    return false;
}

bool GameRulesManager::getAllEnemiesStatus() {
    SinglePlayerScreen* s = screen();
    const bool done = !s || s->enemyBots().isEmpty();
    trace(done ? "All enemies killed" : "Some enemies survived");
    return done;
}

bool GameRulesManager::getAllCoinsStatus() {
    // A plain equality, so a level with no coins passes from the start (0 == 0); the checkpoint
    // test works the same way.
    const bool done = GameData::myCoins == GameData::totalCoins;
    trace(done ? "coins collected" : "coins not collected");
    return done;
}

bool GameRulesManager::getInvincibleStatus() {
    if (GameData::myDeaths != 0) {
        trace("Invinciblity Status : Dead atleast once");
        return false;
    }
    trace("Invinciblity Status : Survived");
    // Having no deaths is not enough: the objective counts only once the completion rule holds or
    // no bots remain.
    const bool met = completionOrNoBots();
    trace(met ? "Invinciblity Status : Gameover condition met" : "Invinciblity Status : Gameover condition not met");
    return met;
}

bool GameRulesManager::getLifeStatus() {
    if (double(GameData::myDeaths) == GameData::totalSinglePlayerLives) {
        trace("Life status : Dead");
        return false;
    }
    trace("Life status : Survived");
    const bool met = completionOrNoBots();
    trace(met ? "Life status : Gameover condition met" : "Life status : Gameover condition not met");
    return met;
}

bool GameRulesManager::getAllTurretsStatus() {
    const bool done = noBotOfType(QStringLiteral("enemy_0"));
    if (done)
        trace("turrets destroyied");
    return done;
}

bool GameRulesManager::getAllBotsStatus() {
    const bool done = noBotOfType(QStringLiteral("enemy_1"));
    if (done)
        trace("Bots destroyied");
    return done;
}

bool GameRulesManager::getTrophyStatus() {
    GameMap* map = currentMap();
    return !map || map->noTrophyLeft();
}

bool GameRulesManager::getExitStatus() {
    return GameData::isExitReached;
}

bool GameRulesManager::getCheckPointsStatus() {
    return GameData::myCheckPoints == GameData::totalCheckPoints;
}

bool GameRulesManager::getHealthStatus() {
    // Asks for a pickup that is still in the map's list but no longer collidable, so one such
    // pickup is enough; the freeze test does the same.
    return anyPickup(QStringLiteral("health"), false);
}

bool GameRulesManager::getFreezeStatus() {
    return anyPickup(QStringLiteral("freeze"), false);
}

bool GameRulesManager::getPrimaryObjectiveWithTimeStatus() {
    RulesState& s = state();
    // The latch keeps a success that the clock would otherwise undo: with a limit of 60, a
    // one-star rule that holds at 45 still counts at 61, while one first holding at 61 does not.
    if (!s.primaryLatch) {
        SinglePlayerScreen* sc = screen();
        GameHud* hud = sc ? sc->gameHud() : nullptr;
        GameMap* map = sc ? sc->map : nullptr;
        // Without a running clock (practice) the elapsed count stays 0.
        const quint32 elapsed = hud ? hud->getGameTime() : 0;
        const quint32 limit = map ? map->primaryObjectiveTime : 0;
        if (holds(map ? map->gameRuleStrForOneStar : QString()) && elapsed <= limit)
            s.primaryLatch = true;
    }
    trace(s.primaryLatch ? "Completed primary objective in time" : "Primary objective in time failed");
    return s.primaryLatch;
}

bool GameRulesManager::getAIChipsStatus() {
    // The reverse of the health test: one chip that is still collidable makes this false. With no
    // chips, or no map, it is true.
    const bool done = !anyPickup(QStringLiteral("aichip"), true);
    trace(done ? "chips collected" : "chips not collected");
    return done;
}

bool GameRulesManager::testFor(const QString& id) {
    if (id == KILL_ALL_ENEMIES)
        return getAllEnemiesStatus();
    if (id == COLLECT_ALL_COINS)
        return getAllCoinsStatus();
    if (id == DONT_DIE_AT_ALL)
        return getInvincibleStatus();
    if (id == DONT_DIE_MORE_THEN_ONCE)
        return getLifeStatus();
    if (id == KILL_ALL_TURRETS)
        return getAllTurretsStatus();
    if (id == KILL_ALL_BOTS)
        return getAllBotsStatus();
    if (id == COLLECT_TROPHY)
        return getTrophyStatus();
    if (id == GO_TO_EXIT)
        return getExitStatus();
    if (id == MOVEMENT_CHECKPOINTS_COMPLETE)
        return getCheckPointsStatus();
    if (id == COLLECT_HEALTH)
        return getHealthStatus();
    if (id == COLLECT_FREEZE)
        return getFreezeStatus();
    if (id == COMPLETE_PRIMARY_IN_TIME)
        return getPrimaryObjectiveWithTimeStatus();
    // An id without a test stays false, so a rule that needs it through * cannot hold.
    return false;
}

void GameRulesManager::track() {
    if (GameMap::isMultiplayerType(GameData::CURRENT_MATCH_TYPE))
        return;
    SinglePlayerScreen* sc = screen();
    if (!sc)
        return; // the level's screen is gone: nothing changes and nothing is sent
    RulesState& s = state();
    // One pass in the rule box's order; later tests read the trackers recomputed before them.
    for (const QString& id : std::as_const(s.order)) {
        const bool value = testFor(id);
        s.trackers.insert(id, value);
        // A tracker can fall back to false on a later pass, but nothing here takes the objective's
        // mark back.
        if (value)
            if (ObjectiveLayer* layer = sc->objectiveLayer())
                layer->markAsDone(id);
    }

    GameMap* map = sc->map;
    const QString three = map ? map->gameRuleStrForThreeStar : QString();
    // Evaluated only after the loop, so the rules see this pass's results. Any one of three things
    // lets the level end: the completion rule, the match time running out, or the three-star rule.
    const bool threeHolds = holds(three);
    if (!holds(s.completionRule) && !GameData::isMatchTimeOver && !threeHolds)
        return;

    // Stays 0 when the level ends by time or by the completion rule while no star rule holds.
    quint32 stars = 0;
    if (threeHolds) {
        stars = 3;
        // The three-star rule with chips left does not end the level while time remains: the gates
        // event is sent, again on each further pass in that state, and the method returns. Once
        // time is over, the same state ends with 2 stars.
        if (!getAIChipsStatus()) {
            if (!GameData::isMatchTimeOver) {
                trace("Opening AI chip gates");
                if (Root* root = Root::root()) {
                    static GamePlayEvent open(GamePlayEvent::OPEN_AI_GATES);
                    root->dispatchEvent(open);
                }
                return;
            }
            stars = 2;
        }
        // In a level with an exit objective, the three-star branch waits until the exit is
        // reached.
        if (s.trackers.contains(GO_TO_EXIT) && !GameData::isExitReached)
            return;
    } else if (holds(map ? map->gameRuleStrForTwoStar : QString())) {
        stars = 2;
    } else if (holds(map ? map->gameRuleStrForOneStar : QString())) {
        stars = 1;
    }

    // Lets the pop-up open once per level, although the end condition can go on holding in later
    // calls; nothing here clears the flag.
    if (GameData::isGameOver)
        return;
    // Set before the pop-up calls, so a track() call made while they run cannot open a second one.
    GameData::isGameOver = true;
    const QVariantMap data{{QStringLiteral("numOfStars"), stars}};
    PopUpManager::initPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, data);
    PopUpManager::showPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, data);
}
