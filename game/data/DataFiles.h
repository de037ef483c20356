#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Reads the shipped data files into the records and tables of GameData. The start-up order calls
// them in the order game texts, match types, (local store), garage data, map data, player ranks,
// each with the parsed file from the asset store.
//
// Conversion rules of every reader: numbers are decimal text (leading zeros allowed: "0120" is
// 120); a text that is not a number ("-") reads as 0; an absent attribute or element reads as the
// empty text, or 0 where a number is wanted.
class DataFiles {
public:
    DataFiles() = delete;

    // "GameText.json": {"gametext": [{"id", "text"}, ...]}; a later duplicate id wins.
    static QHash<QString, QString> readGameText(const QJsonDocument& doc);
    // "MatchData.xml" into GameData's match lists and counts.
    static void readMatchData(const QDomDocument& doc);
    // "GarageData.xml" into GameData::tankData. Then a chosen tank or primary weapon that the
    // file does not hold (read earlier from the local store) falls back to 0.
    static void readGarageData(const QDomDocument& doc);
    // "MapData.xml" into GameData::mapData and GameData::totalMaps.
    static void readMapData(const QDomDocument& doc);
    // "PlayerRanks.xml" into GameData::playerRanks.
    static void readPlayerRanks(const QDomDocument& doc);
    // "BadWords.xml": the texts of highPriority, lowPriority and ignoreList (empty when missing).
    static QStringList readBadWords(const QDomDocument& doc);

    // The conversion rules.
    static double toNumber(const QString& text);
    static qint32 toInt(const QString& text);
    static quint32 toUint(const QString& text);
    // The `value` attribute of the first child element `name` of `parent`.
    static QString childValue(const QDomElement& parent, const QString& name);
};
