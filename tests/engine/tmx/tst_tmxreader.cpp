#include "engine/tmx/TmxReader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace kf;

namespace {

const QString kFixtures = QStringLiteral(KF_FIXTURES_DIR "/tmx");

// A 3 x 2 layer: plain ids, a horizontally flipped 2, an empty cell, a 4 flipped both ways and
// diagonally.
const QVector<quint32> kRawCells = {
    1, 2 | TmxTileLayer::kFlippedHorizontally,
    0, 4 | TmxTileLayer::kFlippedVertically | TmxTileLayer::kFlippedDiagonally,
    5, 6};

QByteArray littleEndian(const QVector<quint32>& cells) {
    QByteArray bytes;
    for (quint32 v : cells) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((v >> shift) & 0xFF));
    }
    return bytes;
}

QByteArray deflateBytes(const QByteArray& in, bool gzip) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(in.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

QString csv(const QVector<quint32>& cells) {
    QStringList items;
    for (quint32 v : cells)
        items << QString::number(v);
    return items.join(',');
}

// A small map around one layer's <data> element.
QByteArray mapWith(const QString& data, const QString& mapAttributes = {}, const QString& tileset = {}) {
    const QString ts =
        tileset.isNull() ? QStringLiteral(R"(<tileset firstgid="1" name="t" tilewidth="32" tileheight="32" )"
                                          R"(tilecount="8" columns="4"><image source="t.png" width="128" )"
                                          R"(height="64"/></tileset>)")
                         : tileset;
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
};

void TestTmxReader::encodings_data() {
    QTest::addColumn<QString>("data");
    const QByteArray bytes = littleEndian(kRawCells);
    QTest::newRow("csv") << QStringLiteral("<data encoding=\"csv\">\n%1\n</data>").arg(csv(kRawCells));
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
    QCOMPARE(layer.flipsAt(0, 1), TmxTileLayer::kFlippedVertically | TmxTileLayer::kFlippedDiagonally);
    QCOMPARE(layer.flipsAt(0, 0), 0u);
    QCOMPARE(layer.gidAt(2, 1), 6u);
    QCOMPARE(layer.gidAt(3, 0), 0u); // outside
}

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
    QCOMPARE(QDir::cleanPath(ground.imagePath), QDir::cleanPath(kFixtures + "/images/ground.png"));
    QCOMPARE(ground.tileRect(6), QRect(1 + 42, 1 + 42, 40, 40)); // id 5: column 1, row 1
    const TmxTileset& props = m.tilesets.at(1);
    QCOMPARE(props.firstGid, 13u);
    QCOMPARE(props.imagePath, QDir(kFixtures).filePath("props.png"));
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
    QCOMPARE(rules.string("sound"), QString("../sounds/boom.wav"));
    QCOMPARE(rules.string("note"), QString("line one\nline two"));
    QVERIFY(!rules.contains("playerLives"));
    QCOMPARE(rules.all().first().name, QString("levelcompletion"));
    // A tile object's file position is its bottom-left corner; the reader gives the top-left.
    QCOMPARE(things.at(2).gid, 14u);
    QCOMPARE(things.at(2).rect(), QRectF(40, 80, 40, 40));
    QCOMPARE(things.at(3).type, QString("edge"));
    QCOMPARE(things.at(3).width, 0.0);
}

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
    QTest::newRow("zlib too long")
        << mapWith(QStringLiteral("<data encoding=\"base64\" compression=\"zlib\">%1</data>")
                       .arg(QString::fromLatin1(deflateBytes(sixTiles + sixTiles, false).toBase64())))
        << "more than 6 tiles";
    QTest::newRow("zlib corrupt")
        << mapWith(QStringLiteral("<data encoding=\"base64\" compression=\"zlib\">%1</data>")
                       .arg(QString::fromLatin1(QByteArray("not zlib at all").toBase64())))
        << "zlib data is corrupt";
    QTest::newRow("gzip cut short")
        << mapWith(QStringLiteral("<data encoding=\"base64\" compression=\"gzip\">%1</data>")
                       .arg(QString::fromLatin1(deflateBytes(sixTiles, true).left(12).toBase64())))
        << "gzip data";
    QTest::newRow("missing tileset file") << mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", {},
                                                     "<tileset firstgid=\"1\" source=\"nowhere.tsx\"/>")
                                          << "tileset file 'nowhere.tsx' not found";
    QTest::newRow("tile id without tileset")
        << mapWith("<data encoding=\"csv\">1,2,3,4,5,9</data>") << "layer 'floor': tile id 9 has no tileset";
    QTest::newRow("no tileset at all")
        << mapWith("<data encoding=\"csv\">1,0,0,0,0,0</data>", {}, "") << "tile id 1 has no tileset";
    QTest::newRow("bad int property")
        << mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", {},
                   "<properties><property name=\"lives\" type=\"int\" value=\"three\"/></properties>")
        << "property 'lives': 'three' is not a valid int";
}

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
    tsx.write("<tileset name=\"b\" tilewidth=\"32\">\n<image source=\"b.png\"");
    tsx.close();
    const TmxReadResult bad = TmxReader::readData(mapWith("<data encoding=\"csv\">1,1,1,1,1,1</data>", {},
                                                          "<tileset firstgid=\"1\" source=\"bad.tsx\"/>"),
                                                  dir.filePath("m.tmx"));
    QVERIFY(!bad.ok());
    QVERIFY2(bad.error.startsWith(dir.filePath("m.tmx") + ": line"), qPrintable(bad.error));
    QVERIFY2(bad.error.contains("in tileset bad.tsx: line"), qPrintable(bad.error));
}

QTEST_GUILESS_MAIN(TestTmxReader)
#include "tst_tmxreader.moc"
