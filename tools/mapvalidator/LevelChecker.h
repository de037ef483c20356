#pragma once

#include "engine/tmx/TmxMap.h"
#include "engine/tmx/TmxObject.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The checks of an infiltration level beyond the general authoring rules: its four rules are
// well-formed postfix strings over the objectives it lists, every objective can be reached from
// the start while the chip gates are still shut, the chips can be reached once the gates are open,
// and the clock leaves time for the drive through every objective.
class LevelChecker {
public:
    static QStringList check(const kf::TmxMap& map, const kf::TmxObject& rulebox);

    // Why a rule is not a well-formed postfix expression over the listed ids ("" when it is):
    // every character is one token, "+" and "*" take two values, the rule leaves exactly one.
    static QString ruleProblem(const QString& rule, const QSet<QChar>& listed);

    // The objective ids that a rule box may list.
    static const QString kObjectiveIds;
    // Reference speeds in px/s: the slowest tank a player may drive (for the level clock) and the
    // starting tank (for the first-star time).
    static constexpr double kSlowestSpeed = 200;
    static constexpr double kStartingSpeed = 350;
    // The level clock must cover the whole drive at the slowest speed times this, plus a headroom.
    static constexpr double kClockMargin = 1.5;
    static constexpr double kClockHeadroom = 10;
};
