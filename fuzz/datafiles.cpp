// The data files the game reads into its tables (shipped, but loaded from files that a broken
// install or an edit can change): the first byte picks the reader, the rest is the file.

#include "fuzz/FuzzSupport.h"
#include "game/data/DataFiles.h"

#include <QDomDocument>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kf::fuzz::quiet();
    int reader = 0;
    QByteArray file;
    if (!kf::fuzz::select(data, size, 6, &reader, &file))
        return 0;
    if (reader == 0) {
        (void)DataFiles::readGameText(QJsonDocument::fromJson(file)); // GameText.json
        return 0;
    }
    QDomDocument doc;
    if (!doc.setContent(file))
        return 0;
    switch (reader) {
    case 1: DataFiles::readMatchData(doc); break;   // MatchData.xml
    case 2: DataFiles::readGarageData(doc); break;  // GarageData.xml
    case 3: DataFiles::readMapData(doc); break;     // MapData.xml
    case 4: DataFiles::readPlayerRanks(doc); break; // PlayerRanks.xml
    default: (void)DataFiles::readBadWords(doc); break; // BadWords.xml
    }
    return 0;
}
