// The data files the game reads into its tables (shipped, but loaded from files that a broken
// install or an edit can change): the first byte picks the reader, the rest is the file.

#include "fuzz/FuzzSupport.h"
#include "game/data/DataFiles.h"

#include <QDomDocument>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = kf::fuzz::quiet();
    (void)quiet;
    if (size == 0)
        return 0;
    const QByteArray file = kf::fuzz::bytes(data + 1, size - 1);
    const int reader = data[0] % 6;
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
