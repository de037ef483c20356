#pragma once

#include "engine/event/Event.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

// The game's notices: achievements, the secondary-weapon trigger, the tutorial and the ads.
class GameEvent : public kf::Event {
public:
    static inline const QString ACHIEVEMENT_UNLOCKED = QStringLiteral("achievementUnlocked");
    // Data: {"id": "1"} for the secondary weapon.
    static inline const QString UPGRADE_TRIGGERED = QStringLiteral("upgradeTriggered");
    static inline const QString SHOW_TUTORIAL = QStringLiteral("showTutorial");
    // Data: {"rewardAmount": ...}.
    static inline const QString ON_ADS_REWARD = QStringLiteral("onAdsReward");
    static inline const QString ON_ADS_FINISHED = QStringLiteral("onAdsFinished");

    explicit GameEvent(const QString& type, bool bubbles = false, const QVariant& data = {})
        : kf::Event(type, bubbles, data) {}

    qint32 achievementID = 0;
};
