/*
 * Defines the event that reports a chosen match type, with the event type telling single-player
 * from multiplayer.
 */
#pragma once

#include "engine/event/Event.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

// A pick in a match-type chooser.
class MatchSelectionEvent : public kf::Event {
public:
    static inline const QString SINGLEPLAYER_MATCH_SELECTED = QStringLiteral("singleplayerSelected");
    static inline const QString MULTIPLAYER_MATCH_SELECTED = QStringLiteral("multiplayerSelected");

    explicit MatchSelectionEvent(const QString& type, bool bubbles = false, const QVariant& data = {})
        : kf::Event(type, bubbles, data) {}

    // Filled by the sender after construction; 0 if left alone.
    qint32 matchTypeID = 0;
};
