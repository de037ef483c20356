// A tile map as the game reads it from its assets (and as a map author might break one): the
// TMX reader on any bytes. A map it accepts must hold together: every tile layer has one cell per
// tile of its size, and its sizes in pixels can be taken.

#include "engine/tmx/TmxReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kf::fuzz::quiet();
    // a folder that does not exist: an external tileset the input names is simply missing
    const kf::TmxReadResult result = kf::TmxReader::readData(kf::fuzz::bytes(data, size), "/nonexistent/fuzz.tmx");
    if (!result.ok())
        return 0;
    const kf::TmxMap& map = result.map;
    (void)map.pixelWidth();
    (void)map.pixelHeight();
    for (const kf::TmxTileLayer& layer : map.tileLayers) {
        KF_FUZZ_CHECK(layer.width >= 0 && layer.height >= 0);
        KF_FUZZ_CHECK(layer.gids.size() == qsizetype(layer.width) * layer.height);
        KF_FUZZ_CHECK(layer.flips.size() == layer.gids.size());
        for (int y = 0; y < layer.height; ++y)
            for (int x = 0; x < layer.width; ++x)
                (void)map.tilesetFor(layer.gidAt(x, y));
    }
    return 0;
}
