/*
 * Feeds TMX maps, built in memory or taken from the fixtures folder, to TmxReader and checks the
 * resulting map or the error text. The helpers encode a list of cells as CSV, little-endian or
 * deflated bytes, and mapWith wraps such data in a small 3 x 2 map whose parts can be swapped one
 * at a time. Tests with a _data slot run once per row of that table, and QFETCH picks up the row's
 * values. The failure tables share one pattern: the result is not ok, its message starts with the
 * map's path, and it contains the row's fragment. A path given to readData need not exist as a
 * file; it is the error prefix and the base for tileset and image references.
 */
#include "engine/tmx/TmxReader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace kf;

namespace {

// KF_FIXTURES_DIR has to expand to a string literal, because it is joined with "/tmx" at compile
// time.
const QString kFixtures = QStringLiteral(KF_FIXTURES_DIR "/tmx");

// A 3 x 2 layer: plain ids, a horizontally flipped 2, an empty cell, a 4 flipped both ways and
// diagonally.
const QVector<quint32> kRawCells = {
    1, 2 | TmxTileLayer::kFlippedHorizontally,
    0, 4 | TmxTileLayer::kFlippedVertically | TmxTileLayer::kFlippedDiagonally,
    5, 6};

// Packs each cell as four bytes, lowest byte first, whatever the byte order of the host. Cell 6
// becomes 06 00 00 00, so the six cells of a layer take 24 bytes.
QByteArray littleEndian(const QVector<quint32>& cells) {
    QByteArray bytes;
    for (quint32 v : cells) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((v >> shift) & 0xFF));
    }
    return bytes;
}

// Compresses the whole input in a single deflate call. That works because the output buffer is
// sized from deflateBound before the call, so Z_FINISH never runs out of room and no loop is
// needed.
QByteArray deflateBytes(const QByteArray& in, bool gzip) {
    z_stream s{};
    // 15 window bits give a zlib stream; adding 16 makes zlib write a gzip header and trailer
    // instead. The reader is told which one to expect by the compression attribute, so the flag
    // here must match the attribute in the test's XML.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(in.size()))) + 32, '\0');
    // zlib takes a non-const input pointer but does not write through it, hence the const_cast.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    // Trims the unused tail of the buffer. Without this the zero bytes after the stream would be
    // encoded along with it.
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// Cells are written as unsigned decimals with their flip bits still included, so a flipped 2
// appears as one large number and not as 2.
QString csv(const QVector<quint32>& cells) {
    QStringList items;
    for (quint32 v : cells)
        items << QString::number(v);
    return items.join(',');
}

// A small map around one layer's <data> element.
QByteArray mapWith(const QString& data, const QString& mapAttributes = {}, const QString& tileset = {}) {
    // A null tileset selects the default one, with 8 tiles and therefore ids 1 to 8. An empty but
    // non-null string such as "" leaves the map without a tileset, so {} and "" are not
    // interchangeable here.
    const QString ts =
        tileset.isNull() ? QStringLiteral(R"(<tileset firstgid="1" name="t" tilewidth="32" tileheight="32" )"
                                          R"(tilecount="8" columns="4"><image source="t.png" width="128" )"
                                          R"(height="64"/></tileset>)")
                         : tileset;
    // The three-argument arg() fills all the places in one pass, so a percent sign inside the data
    // or the tileset is not taken for another place. Some tests replace parts of this text
    // literally, so a change to its attributes or spacing has to be carried over to them.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="3" height="2" tilewidth="32" tileheight="32" %1>
 %2
 <layer id="1" name="floor" width="3" height="2">
  %3
 </layer>
</map>
)")
        .arg(mapAttributes, ts, data)
        .toUtf8();
}

// A tileset element of the given attributes (and image, when given).
QString tilesetWith(const QString& attributes,
                    const QString& image = QStringLiteral("width=\"128\" height=\"64\"")) {
    // A null image drops the <image> element altogether, while the default argument gives a 128 x
    // 64 image, which is 4 x 2 tiles of 32 pixels.
    const QString img =
        image.isNull() ? QString() : QStringLiteral("<image source=\"t.png\" %1/>").arg(image);
    return QStringLiteral("<tileset firstgid=\"1\" name=\"t\" %1>%2</tileset>").arg(attributes, img);
}

// Valid data for the 3 x 2 layer, used where the layer is not what the row is about, so that an
// error can be pinned on the part that was changed.
const QString kSixOnes = QStringLiteral("<data encoding=\"csv\">1,1,1,1,1,1</data>");

} // namespace

class TestTmxReader : public QObject {
    Q_OBJECT
private slots:
    void encodings_data();
    void encodings();
    void fixtureMap();
    void brokenFiles_data();
    void brokenFiles();
    void missingFile();
    void hostileFixtures_data();
    void hostileFixtures();
    void beyondTheLimits_data();
    void beyondTheLimits();
    void pathsStayInTheMapsFolder();
};

// Writes the same six cells in five encodings. Since encodings() has one set of expected values
// for all rows, a difference between two decoding paths shows up as one failing row.
void TestTmxReader::encodings_data() {
    QTest::addColumn<QString>("data");
    const QByteArray bytes = littleEndian(kRawCells);
    QTest::newRow("csv") << QStringLiteral("<data encoding=\"csv\">\n%1\n</data>").arg(csv(kRawCells));
    // An empty cell is a <tile/> without a gid attribute, so this row also checks that a missing
    // gid reads as 0.
    QString xmlTiles;
    for (quint32 v : kRawCells)
        xmlTiles += v ? QStringLiteral("<tile gid=\"%1\"/>").arg(v) : QStringLiteral("<tile/>");
    QTest::newRow("xml tiles") << QStringLiteral("<data>%1</data>").arg(xmlTiles);
    QTest::newRow("base64") << QStringLiteral("<data encoding=\"base64\">\n   %1\n  </data>")
                                   .arg(QString::fromLatin1(bytes.toBase64()));
    QTest::newRow("base64 zlib") << QStringLiteral("<data encoding=\"base64\" compression=\"zlib\">%1</data>")
                                        .arg(QString::fromLatin1(deflateBytes(bytes, false).toBase64()));
    QTest::newRow("base64 gzip") << QStringLiteral("<data encoding=\"base64\" compression=\"gzip\">%1</data>")
                                        .arg(QString::fromLatin1(deflateBytes(bytes, true).toBase64()));
}

// The raw cells carry id and flip bits in one number; the reader has to split them, leaving bare
// ids in gids and the bits behind flipsAt.
void TestTmxReader::encodings() {
    QFETCH(QString, data);
    const TmxReadResult r = TmxReader::readData(mapWith(data), "mem/encoded.tmx");
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.map.width, 3);
    QCOMPARE(r.map.pixelWidth(), 96);
    QCOMPARE(r.map.tileLayers.size(), 1);
    const TmxTileLayer& layer = r.map.tileLayers.first();
    QCOMPARE(layer.gids, (QVector<quint32>{1, 2, 0, 4, 5, 6}));
    QCOMPARE(layer.flipsAt(1, 0), TmxTileLayer::kFlippedHorizontally);
    // Cells are stored row by row, so column 0 of row 1 is index 0 + 1 * 3 = 3, the 4 with two
    // flips.
    QCOMPARE(layer.flipsAt(0, 1), TmxTileLayer::kFlippedVertically | TmxTileLayer::kFlippedDiagonally);
    QCOMPARE(layer.flipsAt(0, 0), 0u);
    QCOMPARE(layer.gidAt(2, 1), 6u);
    QCOMPARE(layer.gidAt(3, 0), 0u); // outside
}

// Reads a complete map from disk, so that external tilesets, groups, objects and typed properties
// are checked together. The numbers below mirror arena.tmx and the files it refers to; editing the
// fixture means editing them too.
void TestTmxReader::fixtureMap() {
    const TmxReadResult r = TmxReader::readFile(kFixtures + "/arena.tmx");
    QVERIFY2(r.ok(), qPrintable(r.error));
    const TmxMap& m = r.map;
    QCOMPARE(m.width, 4);
    QCOMPARE(m.height, 3);
    QCOMPARE(m.tileWidth, 40);
    QCOMPARE(m.pixelHeight(), 120);
    QCOMPARE(m.properties.string("title"), QString("Test arena"));
    QCOMPARE(m.properties.value("par"), QVariant(90));

    // The external tileset, its image resolved from the .tsx's folder; the embedded one.
    QCOMPARE(m.tilesets.size(), 2);
    const TmxTileset& ground = m.tilesets.at(0);
    QCOMPARE(ground.source, QString("tilesets/ground.tsx"));
    QCOMPARE(ground.name, QString("ground"));
    QCOMPARE(ground.tileCount, 12);
    QCOMPARE(ground.columns, 4);
    QCOMPARE(ground.properties.string("kind"), QString("terrain"));
    // Both sides are cleaned before the comparison, so a ".." left in the joined path does not
    // matter, only the file it leads to.
    QCOMPARE(QDir::cleanPath(ground.imagePath), QDir::cleanPath(kFixtures + "/images/ground.png"));
    // The 1 is the offset of the first tile and 42 the step from one tile to the next, 40 pixels
    // of tile plus 2 between tiles. With 4 columns, index 5 is column 1, row 1, which starts at 1
    // + 42 = 43 both ways.
    QCOMPARE(ground.tileRect(6), QRect(1 + 42, 1 + 42, 40, 40)); // id 5: column 1, row 1
    const TmxTileset& props = m.tilesets.at(1);
    QCOMPARE(props.firstGid, 13u);
    QCOMPARE(props.imagePath, QDir(kFixtures).filePath("props.png"));
    // tilesetFor returns a pointer into m.tilesets, so addresses are compared, not contents. The
    // ground tileset covers ids 1 to 12 and the next starts at 13; 17 lies past the end of the
    // last one and must give null, not the nearest tileset.
    QCOMPARE(m.tilesetFor(14), &props);
    QCOMPARE(m.tilesetFor(12), &ground);
    QVERIFY(!m.tilesetFor(17));

    // Tile layers in file order, also inside a group layer.
    QCOMPARE(m.tileLayers.size(), 2);
    QCOMPARE(m.tileLayers.at(0).name, QString("ground"));
    QCOMPARE(m.tileLayers.at(0).gidAt(3, 2), 12u);
    const TmxTileLayer& decor = m.tileLayers.at(1);
    QCOMPARE(decor.name, QString("props"));
    QCOMPARE(decor.opacity, 0.5);
    QCOMPARE(decor.properties.value("batch"), QVariant(true));
    QCOMPARE(decor.gidAt(2, 1), 14u);
    QCOMPARE(decor.flipsAt(2, 1), TmxTileLayer::kFlippedHorizontally);

    // Object groups and objects in file order.
    QCOMPARE(m.objectGroups.size(), 2);
    QCOMPARE(m.objectGroups.at(0).name, QString("walls"));
    const TmxObject& east = m.objectGroups.at(0).objects.at(1);
    QCOMPARE(east.id, 2);
    QCOMPARE(east.name, QString("east"));
    QCOMPARE(east.type, QString("wall"));
    QCOMPARE(east.rect(), QRectF(120, 40, 40, 80));
    QCOMPARE(east.rotation, 90.0);

    const QVector<TmxObject>& things = m.objectGroups.at(1).objects;
    QCOMPARE(things.size(), 4);
    QCOMPARE(things.at(0).type, QString("coin")); // from "class"
    QCOMPARE(things.at(0).x, 50.5);
    QCOMPARE(things.at(0).y, 60.25);
    const TmxProperties& rules = things.at(1).properties;
    QCOMPARE(rules.string("levelcompletion"), QString("a>2"));
    QCOMPARE(rules.value("gametime"), QVariant(120));
    QCOMPARE(rules.type("gametime"), QString("int"));
    QCOMPARE(rules.value("damage"), QVariant(2.5));
    QCOMPARE(rules.value("locked"), QVariant(false));
    QCOMPARE(rules.string("tint"), QString("#ff2437aa"));
    QCOMPARE(rules.type("sound"), QString("file"));
    // The value of a file property is expected as a relative path, unlike a tileset's image path,
    // which the reader resolves.
    QCOMPARE(rules.string("sound"), QString("../sounds/boom.wav"));
    QCOMPARE(rules.string("note"), QString("line one\nline two"));
    QVERIFY(!rules.contains("playerLives"));
    QCOMPARE(rules.all().first().name, QString("levelcompletion"));
    // A tile object's file position is its bottom-left corner; the reader gives the top-left.
    QCOMPARE(things.at(2).gid, 14u);
    // With a height of 40, a bottom edge at y 120 in the file becomes a top edge at 120 - 40 = 80.
    QCOMPARE(things.at(2).rect(), QRectF(40, 80, 40, 40));
    QCOMPARE(things.at(3).type, QString("edge"));
    QCOMPARE(things.at(3).width, 0.0);
}

// Each row pairs a damaged map with a fragment of the expected message. The fragments name the
// offending value where possible, so a row can't pass because the map was refused for some other
// reason.
void TestTmxReader::brokenFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    const QByteArray sixTiles = littleEndian({1, 2, 3, 4, 5, 6});
    const QByteArray fiveTiles = littleEndian({1, 2, 3, 4, 5});
    QTest::newRow("bad xml") << QByteArray("<map width=\"3\"><layer></map>") << "line 1";
    QTest::newRow("empty file") << QByteArray() << "Premature end of document";
    QTest::newRow("not a map") << QByteArray("<tileset/>") << "not a TMX map";
    QTest::newRow("map without width")
        << QByteArray("<map height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>") << "<map> has no width";
    QTest::newRow("isometric")
        << mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", "x=\"1\"").replace("orthogonal", "isometric")
        << "orientation 'isometric'";
    QTest::newRow("infinite") << mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", "infinite=\"1\"")
                              << "infinite maps";
    QTest::newRow("unknown encoding") << mapWith("<data encoding=\"hex\">01</data>") << "encoding 'hex'";
    // The bytes are not zstd at all; the compression name alone must be enough for the refusal.
    QTest::newRow("zstd") << mapWith(
                                 QStringLiteral("<data encoding=\"base64\" compression=\"zstd\">%1</data>")
                                     .arg(QString::fromLatin1(sixTiles.toBase64())))
                          << "compression 'zstd'";
    QTest::newRow("csv too short") << mapWith("<data encoding=\"csv\">1,2,3,4,5</data>")
                                   << "data holds 5 tiles, expected 6";
    QTest::newRow("csv not a number")
        << mapWith("<data encoding=\"csv\">1,2,x,4,5,6</data>") << "'x' is not a tile id";
    QTest::newRow("base64 too short") << mapWith(QStringLiteral("<data encoding=\"base64\">%1</data>")
                                                     .arg(QString::fromLatin1(fiveTiles.toBase64())))
                                      << "data holds 5 tiles, expected 6";
    QTest::newRow("base64 garbage") << mapWith("<data encoding=\"base64\">@@@@</data>")
                                    << "base64 data is corrupt";
    // The stream itself is valid but unpacks to 12 cells, 48 bytes, where the layer has room for
    // 6.
    QTest::newRow("zlib too long")
        << mapWith(QStringLiteral("<data encoding=\"base64\" compression=\"zlib\">%1</data>")
                       .arg(QString::fromLatin1(deflateBytes(sixTiles + sixTiles, false).toBase64())))
        << "more than 6 tiles";
    QTest::newRow("zlib corrupt")
        << mapWith(QStringLiteral("<data encoding=\"base64\" compression=\"zlib\">%1</data>")
                       .arg(QString::fromLatin1(QByteArray("not zlib at all").toBase64())))
        << "zlib data is corrupt";
    // Keeps 12 bytes: the 10-byte gzip header and the first 2 bytes of compressed data. The header
    // is accepted as gzip, and the stream then ends too early.
    QTest::newRow("gzip cut short")
        << mapWith(QStringLiteral("<data encoding=\"base64\" compression=\"gzip\">%1</data>")
                       .arg(QString::fromLatin1(deflateBytes(sixTiles, true).left(12).toBase64())))
        << "gzip data";
    QTest::newRow("missing tileset file") << mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", {},
                                                     "<tileset firstgid=\"1\" source=\"nowhere.tsx\"/>")
                                          << "tileset file 'nowhere.tsx' not found";
    // The default tileset has 8 tiles starting at id 1, so 9 is the first id that belongs to none.
    QTest::newRow("tile id without tileset")
        << mapWith("<data encoding=\"csv\">1,2,3,4,5,9</data>") << "layer 'floor': tile id 9 has no tileset";
    // The last argument is "" and not {}, which would bring the default tileset back.
    QTest::newRow("no tileset at all")
        << mapWith("<data encoding=\"csv\">1,0,0,0,0,0</data>", {}, "") << "tile id 1 has no tileset";
    // The tileset slot is used to place map properties. The map then has no tileset although its
    // cells use id 1, so the property error has to be reported before tile ids are checked against
    // tilesets.
    QTest::newRow("bad int property")
        << mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", {},
                   "<properties><property name=\"lives\" type=\"int\" value=\"three\"/></properties>")
        << "property 'lives': 'three' is not a valid int";
}

// The path is in the real fixtures folder but names no file; readData takes the content from
// memory. A failed read must also hand back no layers, so a caller can't go on with half a map.
void TestTmxReader::brokenFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const TmxReadResult r = TmxReader::readData(content, kFixtures + "/broken.tmx");
    QVERIFY(!r.ok());
    QVERIFY2(r.error.startsWith(kFixtures + "/broken.tmx: "), qPrintable(r.error));
    QVERIFY2(r.error.contains(problem), qPrintable(r.error));
    QVERIFY(r.map.tileLayers.isEmpty());
}

void TestTmxReader::missingFile() {
    QTemporaryDir dir;
    const TmxReadResult r = TmxReader::readFile(dir.filePath("absent.tmx"));
    QVERIFY(!r.ok());
    QVERIFY2(r.error.startsWith(dir.filePath("absent.tmx") + ": cannot be read"), qPrintable(r.error));

    // A broken external tileset names both files.
    QFile tsx(dir.filePath("bad.tsx"));
    QVERIFY(tsx.open(QIODevice::WriteOnly));
    // Cut off inside the <image> tag on the second line, so the XML parser fails in the tileset
    // file and not in the map.
    tsx.write("<tileset name=\"b\" tilewidth=\"32\">\n<image source=\"b.png\"");
    tsx.close();
    // Only the map comes from memory; bad.tsx is looked up on disk next to the path given for the
    // map, which is why that path is in the temporary folder.
    const TmxReadResult bad = TmxReader::readData(mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", {},
                                                          "<tileset firstgid=\"1\" source=\"bad.tsx\"/>"),
                                                  dir.filePath("m.tmx"));
    QVERIFY(!bad.ok());
    // The message nests: first the map and the line that refers to the tileset, then the tileset
    // file and the line within it.
    QVERIFY2(bad.error.startsWith(dir.filePath("m.tmx") + ": line"), qPrintable(bad.error));
    QVERIFY2(bad.error.contains("in tileset bad.tsx: line"), qPrintable(bad.error));
}

// Small hostile files: each is refused with a clear error, at once, without a crash.
void TestTmxReader::hostileFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");
    QTest::newRow("100000 x 100000 tiles, a 4 x 3 layer")
        << "huge_map.tmx"
        << "map size 100000 x 100000 tiles is beyond the limit of 1024 x 1024";
    // A 1-pixel tile with spacing -1 gives a step of 1 - 1 = 0 pixels from tile to tile, so a
    // column count can't be worked out from the image width. The spacing must be refused before it
    // is used in such a division.
    QTest::newRow("spacing -1 on 1-pixel tiles, no columns")
        << "zero_step.tmx"
        << "tileset 'step': spacing -1 and margin 0 must be within 0 to 1024 pixels";
    QTest::newRow("tileset file above the map's folder")
        << "climbing_tileset.tmx"
        << "tileset file '../tilesets/ground.tsx' lies outside the map's folder";
    QTest::newRow("tileset image above the map's folder")
        << "climbing_image.tmx"
        << "image '../../images/ground.png' lies outside the map's folder";
}

// The expected prefix includes "line ", so these files must be refused at a known place in the XML
// and not by a check made before parsing starts.
void TestTmxReader::hostileFixtures() {
    QFETCH(QString, file);
    QFETCH(QString, problem);
    const QString path = kFixtures + "/hostile/" + file;
    const TmxReadResult r = TmxReader::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.startsWith(path + ": line "), qPrintable(r.error));
    QVERIFY2(r.error.contains(problem), qPrintable(r.error));
    QVERIFY(r.map.tilesets.isEmpty() && r.map.tileLayers.isEmpty());
}

// Each limit is tested through an otherwise valid map with one value pushed too far, in part by a
// single step, as with 1025 for 1024. The limits appear as numbers in the expected messages, so
// changing one in the reader means changing the rows here.
void TestTmxReader::beyondTheLimits_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    // Swaps the size attributes of the <map> element. The searched text includes tilewidth, so the
    // width and height of the <layer> are left alone. It must match mapWith's text exactly, or
    // nothing is replaced and the map stays valid.
    const auto map = [](const QString& attributes) {
        return mapWith(kSixOnes).replace(R"(width="3" height="2" tilewidth="32" tileheight="32")",
                                         attributes.toUtf8());
    };
    QTest::newRow("map too wide") << map(R"(width="1025" height="2" tilewidth="32" tileheight="32")")
                                  << "map size 1025 x 2 tiles is beyond the limit";
    // 2000000000 still fits an int, so this reaches the size check, while the 99999999999 two rows
    // below doesn't fit and has to fail as a number.
    QTest::newRow("map too tall") << map(R"(width="3" height="2000000000" tilewidth="32" tileheight="32")")
                                  << "map size 3 x 2000000000 tiles";
    QTest::newRow("map tiles too large") << map(R"(width="3" height="2" tilewidth="32" tileheight="4096")")
                                         << "tile size 32 x 4096 pixels is beyond the limit";
    QTest::newRow("map size beyond an int")
        << map(R"(width="3" height="2" tilewidth="32" tileheight="99999999999")")
        << "'99999999999' is not a whole number";

    // Puts a tileset with the given attributes into a valid map. Passing QString() as image leaves
    // the <image> element out.
    const auto tileset = [](const QString& attributes,
                            const QString& image = QStringLiteral(R"(width="128" height="64")")) {
        return mapWith(kSixOnes, {}, tilesetWith(attributes, image));
    };
    QTest::newRow("tileset tiles of zero size")
        << tileset(R"(tilewidth="0" tileheight="32" tilecount="8" columns="4")")
        << "tileset 't': tile size 0 x 32 is not within 1 to 1024 pixels";
    QTest::newRow("tileset tiles too large")
        << tileset(R"(tilewidth="32" tileheight="100000" tilecount="8" columns="4")")
        << "tile size 32 x 100000";
    QTest::newRow("negative margin")
        << tileset(R"(tilewidth="32" tileheight="32" margin="-3" tilecount="8" columns="4")")
        << "spacing 0 and margin -3 must be within 0 to 1024";
    // 2147483647 is the largest int, so adding the tile width to it would overflow. The range
    // check has to come before any such sum.
    QTest::newRow("huge spacing")
        << tileset(R"(tilewidth="32" tileheight="32" spacing="2147483647" tilecount="8" columns="4")")
        << "spacing 2147483647 and margin 0";
    QTest::newRow("no columns or counts, no image")
        << tileset(R"(tilewidth="32" tileheight="32")", QString())
        << "tileset 't' has no columns (none given, and none follow from its image)";
    // Without given counts the columns follow from the image: a width of 16 has room for 16 / 32 =
    // 0 tiles.
    QTest::newRow("counts left out, image smaller than a tile")
        << tileset(R"(tilewidth="32" tileheight="32")", R"(width="16" height="64")") << "has no columns";
    QTest::newRow("zero columns") << tileset(R"(tilewidth="32" tileheight="32" tilecount="8" columns="0")")
                                  << "tileset 't' has no columns";
    QTest::newRow("zero tiles") << tileset(R"(tilewidth="32" tileheight="32" tilecount="0" columns="4")")
                                << "tileset 't' has no tiles";
    QTest::newRow("too many columns")
        << tileset(R"(tilewidth="32" tileheight="32" tilecount="8" columns="1000000")")
        << "1000000 columns and 8 tiles";
    QTest::newRow("image too large") << tileset(R"(tilewidth="32" tileheight="32")",
                                                R"(width="2000000000" height="64")")
                                     << "image size 2000000000 x 64 is not within 0 to 16384";
    // The top four bits of a 32-bit cell are flags, which leaves ids up to 268435455. The first id
    // is still in range here, but eight tiles from 268435450 end at 268435457.
    QTest::newRow("tile ids past the flip bits")
        << mapWith(
               kSixOnes, {},
               R"(<tileset firstgid="268435450" name="t" tilewidth="32" tileheight="32" tilecount="8" columns="4"/>)")
        << "its 8 tiles from id 268435450 go beyond the tile ids";
    // Here the first id alone is past 268435455, so it is refused whatever the tile count.
    QTest::newRow("first id in the flip bits")
        << mapWith(
               kSixOnes, {},
               R"(<tileset firstgid="2000000000" name="t" tilewidth="32" tileheight="32" tilecount="8" columns="4"/>)")
        << "firstgid 2000000000 is beyond the tile ids";
    // One tile per tileset with ids 1 to 65, so the ranges don't overlap and only the number of
    // tilesets is wrong.
    QString sixtyFive;
    for (int i = 0; i < 65; ++i)
        sixtyFive +=
            QStringLiteral(
                R"(<tileset firstgid="%1" name="t" tilewidth="32" tileheight="32" tilecount="1" columns="1"/>)")
                .arg(i + 1);
    QTest::newRow("too many tilesets") << mapWith(kSixOnes, {}, sixtyFive) << "more than 64 tilesets";

    // Layers: the map's size, exactly its cells, and no more cells over all layers than the limit.
    QTest::newRow("layer of another size")
        << mapWith(kSixOnes).replace(R"(name="floor" width="3")", R"(name="floor" width="100000")")
        << "layer 'floor' is 100000 x 2 tiles, the map 3 x 2";
    QTest::newRow("csv too long") << mapWith("<data encoding=\"csv\">1,1,1,1,1,1,1</data>")
                                  << "layer 'floor': data holds more than 6 tiles (3 x 2)";
    QString sevenTiles;
    for (int i = 0; i < 7; ++i)
        sevenTiles += "<tile gid=\"1\"/>";
    QTest::newRow("xml tiles too many")
        << mapWith("<data>" + sevenTiles + "</data>") << "data holds more than 6 tiles";
    QTest::newRow("base64 too long") << mapWith(QStringLiteral("<data encoding=\"base64\">%1</data>")
                                                    .arg(QString::fromLatin1(
                                                        littleEndian({1, 1, 1, 1, 1, 1, 1}).toBase64())))
                                     << "data holds more than 6 tiles";
    // One full 1024 x 1024 layer is 1048576 cells of 4 bytes. All cells are 0, so no tileset is
    // needed, and the zeros compress so well that five layers stay far below the file size limit.
    const QByteArray oneSide(1024 * 1024 * 4, '\0');
    QString bigLayers;
    const QString zlibZeros = QString::fromLatin1(deflateBytes(oneSide, false).toBase64());
    // Four layers hold exactly 4 * 1048576 = 4194304 cells, which is the limit; the fifth goes
    // over it. Each layer is within bounds by itself, so only a running total can catch this.
    for (int i = 0; i < 5; ++i)
        bigLayers +=
            QStringLiteral(
                R"(<layer id="%1" name="big%1"><data encoding="base64" compression="zlib">%2</data></layer>)")
                .arg(i)
                .arg(zlibZeros);
    QTest::newRow("more cells over all layers than the limit")
        << QStringLiteral(
               R"(<map orientation="orthogonal" width="1024" height="1024" tilewidth="32" tileheight="32">%1</map>)")
               .arg(bigLayers)
               .toUtf8()
        << "the tile layers hold more than 4194304 tiles";
    // The 40 groups are never closed, which is malformed XML once </map> is reached. The expected
    // message therefore requires the depth check to stop at level 33, before the parser gets that
    // far.
    QString nested;
    for (int i = 0; i < 40; ++i)
        nested += "<group>";
    QTest::newRow("groups nested too deep")
        << mapWith(kSixOnes).replace("</map>", (nested + "</map>").toUtf8())
        << "group layers nested deeper than 32";
    // One byte more than allowed, all of it spaces. The size has to be checked before parsing,
    // which would otherwise complain about a missing document.
    QTest::newRow("file too large") << QByteArray(TmxReader::kMaxFileBytes + 1, ' ')
                                    << "bytes or more, beyond the limit of 16777216 for a map file";
}

void TestTmxReader::beyondTheLimits() {
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const TmxReadResult r = TmxReader::readData(content, kFixtures + "/limits.tmx");
    QVERIFY(!r.ok());
    QVERIFY2(r.error.startsWith(kFixtures + "/limits.tmx: "), qPrintable(r.error));
    QVERIFY2(r.error.contains(problem), qPrintable(r.error));
    QVERIFY(r.map.tileLayers.isEmpty() && r.map.tilesets.isEmpty());
}

// Tileset files and images are read from the map's folder and below it, also through a tileset
// file in a sub-folder; one outside it is never opened, even when it exists and is valid.
void TestTmxReader::pathsStayInTheMapsFolder() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("maps/sets"));
    // The file is closed when the lambda returns, so its content is on disk before the reader
    // opens it.
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    // The image path is relative to the tileset's own folder: from maps/sets, ../art/s.png leads
    // to maps/art/s.png, still below the map's folder.
    const QByteArray tsx = R"(<tileset name="s" tilewidth="32" tileheight="32" tilecount="8" columns="4">)"
                           R"(<image source="../art/s.png" width="128" height="64"/></tileset>)";
    write("maps/sets/s.tsx", tsx);
    // A valid tileset one level above the map, with its image next to it, so its location is the
    // only reason to refuse it. The copy is needed because replace() changes the array in place.
    write("outside.tsx", QByteArray(tsx).replace("../art/s.png", "s.png"));
    const auto read = [&](const QString& source) {
        return TmxReader::readData(
            mapWith(kSixOnes, {}, QStringLiteral("<tileset firstgid=\"1\" source=\"%1\"/>").arg(source)),
            dir.filePath("maps/m.tmx"));
    };
    const TmxReadResult inside = read("sets/s.tsx");
    QVERIFY2(inside.ok(), qPrintable(inside.error));
    // No s.png is ever written, so reading succeeds without the image file; the reader only works
    // out its path.
    QCOMPARE(inside.map.tilesets.first().imagePath, dir.filePath("maps/art/s.png"));
    QVERIFY(read("./sets/../sets/s.tsx").ok()); // ".." that stays inside is fine

    // Four ways to the same existing file: climbing directly, by absolute path, through a
    // sub-folder, and with a backslash. The last must count as climbing on every platform, even
    // where a backslash is an ordinary character in file names.
    for (const QString& outside :
         {QStringLiteral("../outside.tsx"), dir.filePath("outside.tsx"),
          QStringLiteral("sets/../../outside.tsx"), QStringLiteral("..\\outside.tsx")}) {
        const TmxReadResult r = read(outside);
        QVERIFY2(!r.ok() && r.error.contains("lies outside the map's folder"),
                 qPrintable(outside + ": " + r.error));
    }
    // An embedded tileset's image, absolute or climbing out.
    for (const QString& image : {QStringLiteral("/usr/share/pixmaps/t.png"), QStringLiteral("../t.png")}) {
        const TmxReadResult r = TmxReader::readData(
            mapWith(
                kSixOnes, {},
                QStringLiteral(
                    R"(<tileset firstgid="1" name="t" tilewidth="32" tileheight="32" tilecount="8" columns="4">)"
                    R"(<image source="%1" width="128" height="64"/></tileset>)")
                    .arg(image)),
            dir.filePath("maps/m.tmx"));
        QVERIFY2(!r.ok() && r.error.contains(QStringLiteral("image '%1' lies outside").arg(image)),
                 qPrintable(r.error));
    }
}

// No window system is needed, so the guiless main creates just a QCoreApplication. The test class
// is declared in a .cpp file, which is why its moc file is included after it.
QTEST_GUILESS_MAIN(TestTmxReader)
#include "tst_tmxreader.moc"
