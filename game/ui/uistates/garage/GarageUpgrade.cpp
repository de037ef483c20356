/*
 * Copies one XML element's attributes into a fresh upgrade record, keeping no state between calls.
 */
#include "game/ui/uistates/garage/GarageUpgrade.h"

#include "game/data/DataFiles.h"

GarageUpgrade GarageUpgrade::fromElement(const QDomElement& weapon) {
    GarageUpgrade u;
    auto has = [&weapon](const char* name) { return weapon.hasAttribute(QLatin1String(name)); };
    auto text = [&weapon](const char* name) { return weapon.attribute(QLatin1String(name)); };
    if (has("id"))
        u.id = DataFiles::toInt(text("id"));
    // No presence test needed: an absent attribute reads as an empty string, the same as the
    // default.
    u.name = text("name");
    u.img = text("img");
    // Absent leaves it true; present, "true" alone keeps it so, and "1" or "True" gives false.
    if (has("comingSoon"))
        u.isComingSoon = text("comingSoon") == QLatin1String("true");
    if (has("cost"))
        u.cost = DataFiles::toInt(text("cost"));
    if (has("aichips"))
        u.aichips = DataFiles::toUint(text("aichips"));
    if (has("unlocksAtLevel"))
        u.unlocksAtLevel = DataFiles::toInt(text("unlocksAtLevel"));
    return u;
}
