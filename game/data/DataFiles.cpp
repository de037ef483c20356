/*
 * Turns parsed XML and JSON documents into the game's tables. Most readers empty or replace their
 * GameData table and refill it in document order, so a second read does not add duplicates;
 * readGameText and readBadWords return their result instead. Missing elements are not reported: a
 * null QDomElement has no children and only empty attributes, so a gap in a file becomes an empty
 * table, an empty text or a 0. readGarageData also corrects the stored choices, so those must be
 * loaded before it runs.
 */
#include "game/data/DataFiles.h"

#include "game/data/GameData.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// Lists direct children only, in document order, and passes over text and comments. An empty tag
// matches elements of any name, and a null parent gives an empty list, so callers can chain
// lookups without checks.
QList<QDomElement> childElements(const QDomElement& parent, const QString& tag = {}) {
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list << e;
    return list;
}

// Reads the part that both match lists share. Levels and rewards are left untouched here;
// readMatchData adds them for single-player matches.
MatchType matchTypeFrom(const QDomElement& match) {
    MatchType m;
    m.id = DataFiles::toInt(match.attribute("id"));
    m.type = match.attribute("type");
    m.iconImg = DataFiles::childValue(match, "iconImg");
    m.previewImg = DataFiles::childValue(match, "prevImg");
    m.title = DataFiles::childValue(match, "title");
    m.desc = DataFiles::childValue(match, "desc");
    return m;
}

} // namespace

double DataFiles::toNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

qint32 DataFiles::toInt(const QString& text) {
    // Going through a double accepts forms such as "1e3" that QString::toInt rejects, and loses
    // nothing, since a double holds each 32-bit integer exactly.
    return toInt32(toNumber(text));
}

quint32 DataFiles::toUint(const QString& text) {
    return toUint32(toNumber(text));
}

QString DataFiles::childValue(const QDomElement& parent, const QString& name) {
    // Of several children with this name the first one counts, and deeper descendants are not
    // searched.
    return parent.firstChildElement(name).attribute("value");
}

QHash<QString, QString> DataFiles::readGameText(const QJsonDocument& doc) {
    QHash<QString, QString> texts;
    for (const QJsonValue& v : doc.object().value("gametext").toArray()) {
        const QJsonObject o = v.toObject();
        // toString gives an empty text for a value that is not a JSON string, so an id written as
        // a number ends up under the empty key.
        texts.insert(o.value("id").toString(), o.value("text").toString());
    }
    return texts;
}

void DataFiles::readMatchData(const QDomDocument& doc) {
    const QDomElement root = doc.documentElement();
    const QDomElement single = root.firstChildElement("singleplayer");
    const QDomElement multi = root.firstChildElement("multiplayer");

    quint32 total = 0;
    // Counts matches under each child of the root, whatever its name. With 5 single-player
    // matches, 3 multiplayer ones and 2 in another category the total is 10, not 8.
    for (const QDomElement& category : childElements(root))
        total += childElements(category, "match").size();
    GameData::totalMatchTypes = total;
    GameData::totalSinglePlayerMatches = childElements(single, "match").size();
    GameData::totalMultiPlayerMatches = childElements(multi, "match").size();
    log("DataFiles", "MatchData : length", total);

    GameData::singlePlayerMatches.clear();
    for (const QDomElement& match : childElements(single, "match")) {
        MatchType m = matchTypeFrom(match);
        m.totalLevels = toUint(match.attribute("totalLevels"));
        const QDomElement progress = match.firstChildElement("progress");
        // The base value is an attribute of the progress element itself, while the next three
        // values sit in child elements of it, hence the different calls.
        m.completionCoinsBaseValue = toUint(progress.attribute("completionCoinsBaseValue"));
        m.completionCoinsOffset = toUint(childValue(progress, "completionCoinsOffset"));
        m.completionChips = toUint(childValue(progress, "completionChips"));
        m.starBonus = toUint(childValue(progress, "starBonus"));
        GameData::singlePlayerMatches.append(m);
    }
    GameData::multiPlayerMatches.clear();
    for (const QDomElement& match : childElements(multi, "match"))
        GameData::multiPlayerMatches.append(matchTypeFrom(match));
}

void DataFiles::readGarageData(const QDomDocument& doc) {
    const QDomElement root = doc.documentElement();
    GameData::tankData.clear();
    // No tag is given, so each child element of "tanks" becomes a row, and its position there is
    // the number that currentTankNum refers to.
    for (const QDomElement& tank : childElements(root.firstChildElement("tanks"))) {
        const QDomElement img = tank.firstChildElement("img");
        TankData t;
        t.id = toNumber(tank.attribute("id"));
        t.baseImgPrefix = img.attribute("baseImgPrefix");
        t.fps = toNumber(img.attribute("fps"));
        t.turretImg = img.attribute("turretImg");
        t.turretPivotX = toNumber(childValue(img, "pivotX"));
        t.turretPivotY = toNumber(childValue(img, "pivotY"));
        t.speed = toNumber(childValue(tank, "speed"));
        t.armor = toNumber(childValue(tank, "armor"));
        t.rateOfFire = toNumber(childValue(tank, "rateOfFire"));
        GameData::tankData.append(t);
    }

    // A chosen tank or primary weapon read from the local store must be one the file holds.
    if (GameData::currentTankNum >= quint32(GameData::tankData.size())) {
        // Logged before the reset so that the trace shows the rejected number. With 3 tanks, 0 to
        // 2 pass and 3 comes here; with no tanks even 0 does.
        log("DataFiles", "stored tank is not in the garage data; using tank 0", GameData::currentTankNum);
        GameData::currentTankNum = 0;
    }
    QList<qint32> primaryIds;
    for (const QDomElement& weapon :
         childElements(root.firstChildElement("weapons").firstChildElement("slot"), "weapon"))
        primaryIds << toInt(weapon.attribute("id"));
    // Weapons are checked by id, not by position as tanks are: with ids 0 and 2 in the file, a
    // stored 1 is rejected. Only weapons of the first "slot" element are considered.
    if (!primaryIds.contains(GameData::primaryWeaponID)) {
        log("DataFiles", "stored primary weapon is not in the garage data; using weapon 0",
            GameData::primaryWeaponID);
        GameData::primaryWeaponID = 0;
    }
}

void DataFiles::readMapData(const QDomDocument& doc) {
    const QDomElement root = doc.documentElement();
    GameData::mapData = MapData();
    for (const QDomElement& c : childElements(root.firstChildElement("collectibles"), "collectible"))
        GameData::mapData.addCollectible(
            toNumber(c.attribute("id")), c.attribute("type"), toInt(c.attribute("retentionTime")),
            toInt(c.attribute("reSpawnTime")), toInt(c.attribute("capacity")), c.attribute("img"));
    // Taken from the root's attribute, not counted from elements, so it has to be kept up to date
    // in the file.
    GameData::totalMaps = toUint(root.attribute("totalMaps"));
}

void DataFiles::readPlayerRanks(const QDomDocument& doc) {
    GameData::playerRanks.clear();
    for (const QDomElement& rank : childElements(doc.documentElement(), "rank"))
        GameData::playerRanks.append(
            PlayerRankData{rank.attribute("rankName"), toUint(rank.attribute("starsReq")),
                           toUint(rank.attribute("rewardCoins")), toUint(rank.attribute("rewardChips"))});
}

QStringList DataFiles::readBadWords(const QDomDocument& doc) {
    const QDomElement root = doc.documentElement();
    // The list has three entries in this order even when an element is missing, so callers can
    // rely on the index. Each entry is the element's whole text, not split into words.
    return {root.firstChildElement("highPriority").text(), root.firstChildElement("lowPriority").text(),
            root.firstChildElement("ignoreList").text()};
}
