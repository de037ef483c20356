/*
 * Turns one XML element of the garage data into a tank record. It starts from the struct's
 * defaults and overwrites only what the element holds, so a null element yields a tank that is
 * coming soon.
 */
#include "game/ui/uistates/garage/GarageTank.h"

#include "game/data/DataFiles.h"
#include "game/utils/NumberConversion.h"

#include <optional>

namespace {
// The number in the `value` of the first child element `name`, none when it is absent.
std::optional<double> childNumber(const QDomElement& parent, const char* name) {
    const QDomElement e = parent.firstChildElement(QLatin1String(name));
    // Element and attribute must both exist; otherwise the caller keeps the field's default
    // instead of reading 0.
    if (e.isNull() || !e.hasAttribute(QStringLiteral("value")))
        return std::nullopt;
    return DataFiles::toNumber(e.attribute(QStringLiteral("value")));
}
} // namespace

GarageTank GarageTank::fromElement(const QDomElement& tank) {
    GarageTank t;
    // The default is true and only the exact text "true" keeps it: "false", "1" or "True" all make
    // the tank available.
    if (tank.hasAttribute(QStringLiteral("comingSoon")))
        t.isComingSoon = tank.attribute(QStringLiteral("comingSoon")) == QLatin1String("true");
    if (tank.hasAttribute(QStringLiteral("name")))
        t.tankName = tank.attribute(QStringLiteral("name"));
    if (tank.hasAttribute(QStringLiteral("id")))
        t.id = DataFiles::toInt(tank.attribute(QStringLiteral("id")));
    if (tank.hasAttribute(QStringLiteral("unlocksAtLevel")))
        t.unlocksAtLevel = DataFiles::toInt(tank.attribute(QStringLiteral("unlocksAtLevel")));
    if (tank.hasAttribute(QStringLiteral("cost")))
        t.cost = DataFiles::toUint(tank.attribute(QStringLiteral("cost")));
    if (const auto armor = childNumber(tank, "armor"))
        t.armor = toUint32(*armor);
    if (const auto speed = childNumber(tank, "speed"))
        t.speed = toUint32(*speed);
    if (const auto rate = childNumber(tank, "rateOfFire"))
        t.rateOfFire = *rate;
    return t;
}
