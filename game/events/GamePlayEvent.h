/*
 * Defines the event used for what happens during a match or level, from pickups and shots to the
 * end of play and the choice of the next match. One class serves all these types, so it holds the
 * union of their details as plain fields. The constructor sets only type, bubbling and data; the
 * sender fills the matching fields before dispatching, and listeners read them according to the
 * type.
 */
#pragma once

#include "engine/event/Event.h"
#include "game/utils/math/Vector2d.h"

#include <QPointF>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// What happens in a match or a level. Only "timeOver" is sent bubbling.
class GamePlayEvent : public kf::Event {
public:
    // The text is the event's identity, so no two constants may share a string, or listeners for
    // one would also receive the other.
    static inline const QString COIN_COLLECTION_EVENT = QStringLiteral("coinCollectionEvent");
    static inline const QString TROPHY_COLLECTION_EVENT = QStringLiteral("trophyCollectionEvent");
    static inline const QString SHIELD_COLLECTION_EVENT = QStringLiteral("shieldCollectionEvent");
    static inline const QString FREEZE_COLLECTION_EVENT = QStringLiteral("freezeCollectionEvent");
    static inline const QString TANK_SPEED_COLLECTION_EVENT = QStringLiteral("tankSpeedCollectionEvent");
    static inline const QString BULLET_DAMAGE_COLLECTION_EVENT =
        QStringLiteral("bulletDamageCollectionEvent");
    static inline const QString TANK_HEALTH_COLLECTION_EVENT = QStringLiteral("tankHealthCollectionEvent");
    static inline const QString AI_CHIP_COLLECTION_EVENT = QStringLiteral("aiChipCollectionEvent");
    static inline const QString CHECKPOINT_REACHED = QStringLiteral("checkpointReached");
    static inline const QString REACHED_EXIT = QStringLiteral("reachedExit");
    static inline const QString TROPHY_DROP_EVENT = QStringLiteral("trophyDropEvent");
    static inline const QString BULLET_SHOT = QStringLiteral("bulletShot");
    static inline const QString TANK_HIT = QStringLiteral("tankHit");
    static inline const QString TANK_KILLED = QStringLiteral("tankKilled");
    static inline const QString SHIELD_OVER = QStringLiteral("shieldOver");
    static inline const QString TANK_SPAWN = QStringLiteral("tankSpawn");
    static inline const QString TIME_OVER = QStringLiteral("timeOver");
    static inline const QString OPEN_AI_GATES = QStringLiteral("openAiGates");
    static inline const QString GAME_OVER = QStringLiteral("gameOver");
    static inline const QString I_LEFT_THE_GAME = QStringLiteral("iLeftTheGame");
    static inline const QString OPPONENT_LEFT = QStringLiteral("opponentLeft");
    static inline const QString LEVEL_SELECTED = QStringLiteral("levelSelected");
    static inline const QString RELOAD_MATCH = QStringLiteral("reloadMatch");
    static inline const QString NEXT_MATCH = QStringLiteral("nextMatch");

    // Bubbling is off unless asked for, so a listener on a parent object does not hear an event
    // sent without it.
    explicit GamePlayEvent(const QString& type, bool bubbles = false, const QVariant& data = {})
        : kf::Event(type, bubbles, data) {}

    // 0 is both the default and a possible first index, so a listener cannot tell an unset index
    // from the first item; it has to rely on the event type.
    qint32 coinIndex = 0;
    qint32 collectibleIndex = 0;
    Vector2d bulletStartPos;
    Vector2d bulletVelocity;
    bool bulletDamageUp = false;
    qint32 bulletType = 0;
    // Starts at 0, not 1, so a sender whose listeners read it must set it explicitly.
    double damageFactor = 0;
    // Both points default to (0, 0), which looks the same as a real position at the origin.
    QPointF spawnPoint;
    QPointF dropPoint;
    qint32 retentionTime = 0;
    qint32 capacity = 0;
};
