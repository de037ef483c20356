/*
 * Turns the bytes of an orthogonal TMX map, and of the tileset files it names, into a TmxMap or a
 * located error message. readFile loads the bytes for readData, which runs a MapParser and then
 * checks tile ids against the finished tileset list. The QXmlStreamReader is the shared state: a
 * failure is raised on it and ends the element loops, so a method can read several values and test
 * failed() once. Methods that read an element take its attributes first, then consume it up to its
 * end tag, which keeps the caller's loop in step.
 */
#include "engine/tmx/TmxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace kf {

namespace {

// Reads one XML document (a map or a tileset file); every failure goes through raiseError so the
// stream stops and reports its line.
struct Parser {
    // Held by reference: the caller owns the reader, must keep it alive as long as the parser, and
    // finds the error on it afterwards.
    QXmlStreamReader& xml;
    QString baseDir; // relative paths of this file start here
    QString rootDir; // the map's own folder: no path may lead out of it

    bool failed() const { return xml.hasError(); }
    // The first error is kept. Later ones often only follow from it, such as a size of 0 left by
    // an attribute that did not parse.
    void fail(const QString& message) {
        if (!xml.hasError())
            xml.raiseError(message);
    }

    QString attr(const char* name) const { return xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return xml.attributes().hasAttribute(QLatin1String(name)); }

    // Does not stop the caller on failure: a missing required attribute yields the fallback, a
    // malformed one 0, and the error waits on the reader. Callers must test failed() before
    // relying on the value. The attributes belong to the current start tag, so this has to run
    // before the reader moves on.
    int intAttr(const char* name, int fallback, bool required = false) {
        if (!has(name)) {
            if (required)
                fail(QStringLiteral("<%1> has no %2").arg(xml.name().toString(), QLatin1String(name)));
            return fallback;
        }
        bool ok = false;
        const int v = attr(name).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("%1 '%2' is not a whole number").arg(QLatin1String(name), attr(name)));
        return v;
    }

    double realAttr(const char* name, double fallback) {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = attr(name).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("%1 '%2' is not a number").arg(QLatin1String(name), attr(name)));
        return v;
    }

    // A path written in the file, resolved against baseDir; empty, with the parse failed, when it is
    // absolute or climbs out of the map's folder. Backslashes count as separators.
    QString insideMapFolder(const QString& written, const QString& what) {
        QString relative = written;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The explicit tests for a leading slash and for a colon in second place catch drive paths
        // such as "C:/a.png" on systems where Qt takes them for relative.
        const bool absolute = QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char('/')) ||
                              (relative.size() > 1 && relative.at(1) == QLatin1Char(':'));
        // cleanPath folds ".." away before the comparison. With the map in /maps and a tileset
        // file in /maps/sets, "../img/a.png" becomes /maps/img/a.png and passes, while
        // "../../a.png" becomes /a.png and fails.
        const QString resolved = QDir::cleanPath(QDir(baseDir).filePath(relative));
        const QString root = QDir::cleanPath(rootDir);
        // The prefix ends in a slash so that /maps does not also admit /maps2/a.png. A root of "/"
        // already has its slash and must not get a second one, or nothing would match.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (absolute || !resolved.startsWith(prefix)) {
            fail(QStringLiteral("%1 '%2' lies outside the map's folder; only files inside it are read")
                     .arg(what, written));
            return {};
        }
        return resolved;
    }

    // Only the text "0" reads as false; any other value that is present reads as true, and a
    // missing attribute gives the fallback.
    bool boolAttr(const char* name, bool fallback) {
        return has(name) ? attr(name) != QLatin1String("0") : fallback;
    }

    // Expects the reader on a <properties> start tag and returns at its end tag. Every branch must
    // consume its <property> completely, or the next readNextStartElement would descend into it.
    // It adds to `out` instead of clearing it, so a repeated name replaces the earlier value.
    void readProperties(TmxProperties& out) {
        while (!failed() && xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("property")) {
                xml.skipCurrentElement();
                continue;
            }
            TmxProperty p;
            p.name = attr("name");
            if (has("type"))
                p.type = attr("type");
            QString text;
            if (has("value")) {
                text = attr("value");
                xml.skipCurrentElement();
            } else if (p.type == QLatin1String("class")) {
                // The members of a class property are nested elements, at which readElementText
                // would raise an error. They are skipped, and the property is kept with an empty
                // text as its value.
                xml.skipCurrentElement();
            } else {
                text = xml.readElementText(); // multi-line strings live in the element's text
            }
            if (failed())
                return;
            p.value = convert(p, text);
            out.set(p);
        }
    }

    // Turns the text into the QVariant type that TmxProperty promises for p.type. Empty text
    // counts as 0 for "int", "object" and "float" but is an error for "bool". On bad text the
    // parse is failed and the returned value has no meaning.
    QVariant convert(const TmxProperty& p, const QString& text) {
        bool ok = true;
        QVariant v;
        if (p.type == QLatin1String("int") || p.type == QLatin1String("object")) {
            v = text.isEmpty() ? 0 : text.toInt(&ok);
        } else if (p.type == QLatin1String("float")) {
            const double d = text.isEmpty() ? 0.0 : text.toDouble(&ok);
            ok = ok && std::isfinite(d);
            v = d;
        } else if (p.type == QLatin1String("bool")) {
            ok = text == QLatin1String("true") || text == QLatin1String("false") ||
                 text == QLatin1String("1") || text == QLatin1String("0");
            v = text == QLatin1String("true") || text == QLatin1String("1");
        } else {
            v = text; // string, color, file, and anything newer kept as text
        }
        if (!ok)
            fail(QStringLiteral("property '%1': '%2' is not a valid %3").arg(p.name, text, p.type));
        return v;
    }

    // The attributes and children of a <tileset> element (in a map or as a .tsx root).
    void readTilesetBody(TmxTileset& t) {
        t.name = attr("name");
        t.tileWidth = intAttr("tilewidth", 0, true);
        t.tileHeight = intAttr("tileheight", 0, true);
        t.spacing = intAttr("spacing", 0);
        t.margin = intAttr("margin", 0);
        // Noted before the loop, which moves the reader off the <tileset> tag. checkGeometry needs
        // to tell a count that was left out, and can be derived, from one written as 0, which is
        // an error.
        const bool hasCount = has("tilecount");
        const bool hasColumns = has("columns");
        t.tileCount = intAttr("tilecount", 0);
        t.columns = intAttr("columns", 0);
        while (!failed() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("image")) {
                t.image = attr("source");
                t.imagePath =
                    t.image.isEmpty() ? QString() : insideMapFolder(t.image, QStringLiteral("image"));
                t.imageWidth = intAttr("width", 0);
                t.imageHeight = intAttr("height", 0);
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("properties")) {
                readProperties(t.properties);
            } else {
                xml.skipCurrentElement();
            }
        }
        if (failed())
            return;
        // Has to wait until the children are read, since the image size that missing counts are
        // derived from comes from the <image> element.
        checkGeometry(t, hasColumns, hasCount);
    }

    // Sizes within the limits, so that no computation with them divides by zero or overflows.
    void checkGeometry(TmxTileset& t, bool hasColumns, bool hasCount) {
        const auto within = [](qint64 v, qint64 low, qint64 high) { return v >= low && v <= high; };
        if (!within(t.tileWidth, 1, TmxReader::kMaxTileSide) ||
            !within(t.tileHeight, 1, TmxReader::kMaxTileSide))
            return fail(QStringLiteral("tileset '%1': tile size %2 x %3 is not within 1 to %4 pixels")
                            .arg(t.name)
                            .arg(t.tileWidth)
                            .arg(t.tileHeight)
                            .arg(TmxReader::kMaxTileSide));
        if (!within(t.spacing, 0, TmxReader::kMaxSpacing) || !within(t.margin, 0, TmxReader::kMaxSpacing))
            return fail(QStringLiteral("tileset '%1': spacing %2 and margin %3 must be within 0 to %4 pixels")
                            .arg(t.name)
                            .arg(t.spacing)
                            .arg(t.margin)
                            .arg(TmxReader::kMaxSpacing));
        if (!within(t.imageWidth, 0, TmxReader::kMaxImageSide) ||
            !within(t.imageHeight, 0, TmxReader::kMaxImageSide))
            return fail(QStringLiteral("tileset '%1': image size %2 x %3 is not within 0 to %4 pixels")
                            .arg(t.name)
                            .arg(t.imageWidth)
                            .arg(t.imageHeight)
                            .arg(TmxReader::kMaxImageSide));
        // Older files leave out the counts; they follow from the image.
        const qint64 columns = hasColumns
                                   ? t.columns
                                   : std::max<qint64>(0, (qint64(t.imageWidth) - 2 * t.margin + t.spacing) /
                                                             (t.tileWidth + t.spacing));
        // The last tile has no gap after it, hence the added spacing. With height 72, margin 1,
        // spacing 2 and tile height 16 this is (72 - 2 + 2) / 18 = 4 rows; a partial row at the
        // end is dropped by the division. An image smaller than its margins gives 0.
        const qint64 rows = std::max<qint64>(0, (qint64(t.imageHeight) - 2 * t.margin + t.spacing) /
                                                    (t.tileHeight + t.spacing));
        const qint64 count = hasCount ? t.tileCount : columns * rows;
        const QString derived = QStringLiteral(" (none given, and none follow from its image)");
        if (columns <= 0)
            return fail(QStringLiteral("tileset '%1' has no columns%2")
                            .arg(t.name, hasColumns ? QString() : derived));
        if (count <= 0)
            return fail(
                QStringLiteral("tileset '%1' has no tiles%2").arg(t.name, hasCount ? QString() : derived));
        if (columns > TmxReader::kMaxTilesetTiles || count > TmxReader::kMaxTilesetTiles)
            return fail(QStringLiteral("tileset '%1': %2 columns and %3 tiles; at most %4 of each")
                            .arg(t.name)
                            .arg(columns)
                            .arg(count)
                            .arg(TmxReader::kMaxTilesetTiles));
        t.columns = int(columns);
        t.tileCount = int(count);
    }
};

// Forms "file: line n: problem" from the reader's current position, so it must be called while the
// reader still stands where it failed.
QString located(const QString& file, const QXmlStreamReader& xml) {
    return QStringLiteral("%1: line %2: %3").arg(file).arg(xml.lineNumber()).arg(xml.errorString());
}

// Unpacks a zlib or gzip stream in a single call into a buffer of fixed size, so the output cannot
// grow past what the layer needs, whatever the stream claims. A complete stream that is shorter
// than `expected` still returns true; readData finds that by counting the tiles. On false, `error`
// is set and the content of `out` is not to be used.
bool inflateExactly(const QByteArray& in, bool gzip, qsizetype expected, QByteArray& out, QString& error) {
    out.resize(expected + 1); // one spare byte tells a too long stream
    z_stream s{};
    // 15 is zlib's largest window, which can read streams made with any smaller one; adding 16
    // makes it expect a gzip header and trailer instead of zlib's.
    if (inflateInit2(&s, gzip ? 15 + 16 : 15) != Z_OK) {
        error = QStringLiteral("cannot start decompression");
        return false;
    }
    // zlib may declare its input pointer non-const, but inflate does not write through it.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const qsizetype produced = qsizetype(s.total_out);
    // Releases zlib's state before the result is judged, so that none of the returns below can
    // leak it. The byte count had to be taken from the stream first.
    inflateEnd(&s);
    // Z_OK and Z_BUF_ERROR mean that input or output ran out, not that the data is bad; the byte
    // count then tells which. For a 2 x 2 layer expected is 16 and the buffer 17: stopping at 16
    // or fewer bytes means the input is cut short, reaching 17 means there are too many tiles.
    if (rc != Z_STREAM_END && !(rc == Z_OK || rc == Z_BUF_ERROR)) {
        error = QStringLiteral("%1 data is corrupt").arg(gzip ? "gzip" : "zlib");
        return false;
    }
    if (rc != Z_STREAM_END && produced <= expected) {
        error = QStringLiteral("%1 data is cut short").arg(gzip ? "gzip" : "zlib");
        return false;
    }
    if (produced > expected) {
        error = QStringLiteral("data holds more than %1 tiles").arg(expected / 4);
        return false;
    }
    out.resize(produced);
    return true;
}

// Adds the map's own elements to Parser and writes straight into the caller's TmxMap, which is
// therefore partly filled after a failure. The map's folder serves as both baseDir and rootDir.
struct MapParser : Parser {
    TmxMap& map;

    qint64 cells = 0; // over all tile layers so far

    MapParser(QXmlStreamReader& x, const QString& dir, TmxMap& m) : Parser{x, dir, dir}, map(m) {}

    // Checks the root element and the sizes before any child is read, because readTileLayer takes
    // the map's size as its default and computes cell counts from it. A missing orientation counts
    // as orthogonal.
    void readMap() {
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("map"))
            return fail(QStringLiteral("not a TMX map (no <map> element)"));
        const QString orientation = has("orientation") ? attr("orientation") : QStringLiteral("orthogonal");
        if (orientation != QLatin1String("orthogonal"))
            return fail(QStringLiteral("orientation '%1' is not supported").arg(orientation));
        if (boolAttr("infinite", false))
            return fail(QStringLiteral("infinite maps are not supported"));
        map.width = intAttr("width", 0, true);
        map.height = intAttr("height", 0, true);
        map.tileWidth = intAttr("tilewidth", 0, true);
        map.tileHeight = intAttr("tileheight", 0, true);
        if (failed())
            return;
        if (map.width <= 0 || map.height <= 0 || map.tileWidth <= 0 || map.tileHeight <= 0)
            return fail(QStringLiteral("map size and tile size must be positive"));
        if (map.width > TmxReader::kMaxMapSide || map.height > TmxReader::kMaxMapSide)
            return fail(QStringLiteral("map size %1 x %2 tiles is beyond the limit of %3 x %3")
                            .arg(map.width)
                            .arg(map.height)
                            .arg(TmxReader::kMaxMapSide));
        if (map.tileWidth > TmxReader::kMaxTileSide || map.tileHeight > TmxReader::kMaxTileSide)
            return fail(QStringLiteral("tile size %1 x %2 pixels is beyond the limit of %3 x %3")
                            .arg(map.tileWidth)
                            .arg(map.tileHeight)
                            .arg(TmxReader::kMaxTileSide));
        readLayers(0);
    }

    // Children of <map> or of a group layer `depth` groups down.
    void readLayers(int depth) {
        while (!failed() && xml.readNextStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("properties"))
                readProperties(map.properties);
            else if (name == QLatin1String("tileset"))
                readTileset();
            else if (name == QLatin1String("layer"))
                readTileLayer();
            else if (name == QLatin1String("objectgroup"))
                readObjectGroup();
            else if (name == QLatin1String("group") && depth >= TmxReader::kMaxGroupDepth)
                fail(QStringLiteral("group layers nested deeper than %1").arg(TmxReader::kMaxGroupDepth));
            else if (name == QLatin1String("group"))
                readLayers(depth + 1);
            else
                xml.skipCurrentElement();
        }
    }

    // Reads an embedded tileset or a reference to a file. firstgid is taken from the map's element
    // in both cases, as a tileset file does not know which ids a map gives it.
    void readTileset() {
        TmxTileset t;
        const int firstGid = intAttr("firstgid", 1, true);
        if (failed())
            return;
        if (firstGid < 1)
            return fail(QStringLiteral("firstgid %1 is below 1").arg(firstGid));
        if (quint32(firstGid) > TmxReader::kMaxGid)
            return fail(QStringLiteral("firstgid %1 is beyond the tile ids").arg(firstGid));
        if (map.tilesets.size() >= TmxReader::kMaxTilesets)
            return fail(QStringLiteral("more than %1 tilesets").arg(TmxReader::kMaxTilesets));
        t.firstGid = quint32(firstGid);
        if (has("source")) {
            t.source = attr("source");
            xml.skipCurrentElement();
            readExternalTileset(t);
        } else {
            readTilesetBody(t);
        }
        if (failed())
            return;
        // The last id is firstGid + tileCount - 1, so 100 tiles from id 101 end at 200. The sum is
        // made in 64 bits, where it cannot wrap round and slip under the limit; tileCount is at
        // least 1 after checkGeometry.
        if (quint64(t.firstGid) + quint64(t.tileCount) - 1 > TmxReader::kMaxGid)
            return fail(QStringLiteral("tileset '%1': its %2 tiles from id %3 go beyond the tile ids")
                            .arg(t.name)
                            .arg(t.tileCount)
                            .arg(t.firstGid));
        map.tilesets.append(t);
        // TmxMap promises its tilesets by ascending firstGid, and the file may list them in
        // another order.
        std::sort(map.tilesets.begin(), map.tilesets.end(),
                  [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
    }

    // Fills `t` from a tileset file through a second reader and a plain Parser. Paths inside that
    // file start at its own folder but still may not leave the map's. readTilesetBody does not
    // look at a source attribute, so a tileset file cannot lead on to another one.
    void readExternalTileset(TmxTileset& t) {
        if (t.source.isEmpty())
            return fail(QStringLiteral("a tileset names an empty source file"));
        const QString path = insideMapFolder(t.source, QStringLiteral("tileset file"));
        if (failed())
            return;
        QFile file(path);
        if (!file.exists())
            return fail(QStringLiteral("tileset file '%1' not found").arg(t.source));
        if (!file.open(QIODevice::ReadOnly))
            return fail(
                QStringLiteral("tileset file '%1' cannot be read: %2").arg(t.source, file.errorString()));
        const QByteArray data = file.read(TmxReader::kMaxFileBytes + 1);
        if (data.size() > TmxReader::kMaxFileBytes)
            return fail(QStringLiteral("tileset file '%1' is beyond the limit of %2 bytes")
                            .arg(t.source)
                            .arg(TmxReader::kMaxFileBytes));
        QXmlStreamReader tsx(data);
        Parser p{tsx, QFileInfo(path).absolutePath(), rootDir};
        if (!tsx.readNextStartElement() || tsx.name() != QLatin1String("tileset"))
            p.fail(QStringLiteral("not a tileset (no <tileset> element)"));
        else
            p.readTilesetBody(t);
        if (tsx.hasError())
            fail(QStringLiteral("in tileset %1").arg(located(t.source, tsx)));
    }

    void readTileLayer() {
        TmxTileLayer layer;
        layer.id = intAttr("id", 0);
        layer.name = attr("name");
        layer.width = intAttr("width", map.width);
        layer.height = intAttr("height", map.height);
        layer.visible = boolAttr("visible", true);
        layer.opacity = realAttr("opacity", 1);
        if (failed())
            return;
        if (layer.width != map.width || layer.height != map.height)
            return fail(QStringLiteral("layer '%1' is %2 x %3 tiles, the map %4 x %5")
                            .arg(layer.name)
                            .arg(layer.width)
                            .arg(layer.height)
                            .arg(map.width)
                            .arg(map.height));
        // Added up before the data is read, so a map with too many cells fails before readData
        // reserves memory for this layer. The sum covers the layers inside groups as well.
        cells += qint64(layer.width) * layer.height;
        if (cells > TmxReader::kMaxCells)
            return fail(QStringLiteral("the tile layers hold more than %1 tiles").arg(TmxReader::kMaxCells));
        bool hasData = false;
        while (!failed() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("properties")) {
                readProperties(layer.properties);
            } else if (xml.name() == QLatin1String("data")) {
                hasData = true;
                readData(layer);
            } else {
                xml.skipCurrentElement();
            }
        }
        if (failed())
            return;
        // Without this the layer would be appended with empty gids and flips, while its width and
        // height promise a value for each cell.
        if (!hasData)
            return fail(QStringLiteral("layer '%1' has no data").arg(layer.name));
        map.tileLayers.append(layer);
    }

    // Decodes <data> into raw 32-bit values, one per cell, by one of three routes: <tile>
    // elements, CSV or base64. The routes meet again at the count check, after which each value is
    // split into id and flip bits. A layer that passes holds exactly width x height entries in
    // both gids and flips.
    void readData(TmxTileLayer& layer) {
        const QString encoding = attr("encoding");
        const QString compression = attr("compression");
        // This layer's cells alone; the name hides the member that counts over all layers.
        const qsizetype cells = qsizetype(layer.width) * layer.height;
        QVector<quint32> raw;
        raw.reserve(cells);
        if (encoding.isEmpty()) {
            if (!compression.isEmpty())
                return fail(QStringLiteral("layer '%1': compression without an encoding").arg(layer.name));
            while (!failed() && xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("chunk"))
                    return fail(QStringLiteral("layer '%1': chunked data is not supported").arg(layer.name));
                if (xml.name() == QLatin1String("tile")) {
                    // Stops at the first surplus tile, so `raw` does not grow beyond the space
                    // reserved for it.
                    if (raw.size() >= cells)
                        return fail(tooMany(layer, cells));
                    raw.append(quint32(attr("gid").toUInt()));
                }
                xml.skipCurrentElement();
            }
        } else if (encoding == QLatin1String("csv")) {
            if (!compression.isEmpty())
                return fail(QStringLiteral("layer '%1': CSV data cannot be compressed").arg(layer.name));
            const QString element = xml.readElementText();
            if (failed())
                return;
            const QStringView text = QStringView(element).trimmed();
            if (!text.isEmpty()) {
                // tokenize keeps empty items, so a gap as in "1,,2" is an error instead of
                // silently moving all later tiles one cell forward.
                for (const QStringView item : text.tokenize(QLatin1Char(','))) {
                    if (raw.size() >= cells)
                        return fail(tooMany(layer, cells));
                    bool ok = false;
                    const quint32 v = item.trimmed().toUInt(&ok);
                    if (!ok)
                        return fail(QStringLiteral("layer '%1': '%2' is not a tile id")
                                        .arg(layer.name, item.trimmed().left(20).toString()));
                    raw.append(v);
                }
            }
        } else if (encoding == QLatin1String("base64")) {
            QByteArray text = xml.readElementText().toLatin1();
            if (failed())
                return;
            // Files usually break and indent the text, and AbortOnBase64DecodingErrors would
            // reject those blanks as characters outside the alphabet.
            text.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
            auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("layer '%1': the base64 data is corrupt").arg(layer.name));
            QByteArray bytes = *decoded;
            if (compression == QLatin1String("zlib") || compression == QLatin1String("gzip")) {
                QByteArray out;
                QString error;
                if (!inflateExactly(bytes, compression == QLatin1String("gzip"), cells * 4, out, error))
                    return fail(QStringLiteral("layer '%1': %2").arg(layer.name, error));
                bytes = out;
            } else if (!compression.isEmpty()) {
                return fail(QStringLiteral("layer '%1': compression '%2' is not supported")
                                .arg(layer.name, compression));
            }
            // Holds for plain and unpacked data alike: inflateExactly limits only the length, so a
            // stream may still end in the middle of a tile.
            if (bytes.size() % 4 != 0)
                return fail(QStringLiteral("layer '%1': %2 bytes of data is not a whole number of tiles")
                                .arg(layer.name)
                                .arg(bytes.size()));
            if (bytes.size() > cells * 4)
                return fail(tooMany(layer, cells));
            // Each tile id is stored with its lowest byte first; the bytes 2, 1, 0, 0 make 2 + 256
            // = 258. Putting it together by shifts gives the same result on any machine, and
            // widening each byte to quint32 first keeps the shift by 24 from overflowing an int.
            const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
            for (qsizetype i = 0; i + 3 < bytes.size(); i += 4)
                raw.append(quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 |
                           quint32(p[i + 3]) << 24);
        } else {
            return fail(
                QStringLiteral("layer '%1': encoding '%2' is not supported").arg(layer.name, encoding));
        }
        // A broken <tile> list ends its loop early; the XML error is the cause to report, not the
        // tile count that follows from it.
        if (failed())
            return;
        if (raw.size() != cells)
            return fail(QStringLiteral("layer '%1': data holds %2 tiles, expected %3 (%4 x %5)")
                            .arg(layer.name)
                            .arg(raw.size())
                            .arg(cells)
                            .arg(layer.width)
                            .arg(layer.height));
        layer.gids.resize(cells);
        layer.flips.resize(cells);
        // The flip bits stay at their own positions, unshifted, so they are to be tested with
        // masks and not compared with small numbers. gids is left with plain ids, which tilesetFor
        // can look up.
        for (qsizetype i = 0; i < cells; ++i) {
            layer.gids[i] = raw[i] & ~TmxTileLayer::kFlipMask;
            layer.flips[i] = raw[i] & TmxTileLayer::kFlipMask;
        }
    }

    static QString tooMany(const TmxTileLayer& layer, qsizetype cells) {
        return QStringLiteral("layer '%1': data holds more than %2 tiles (%3 x %4)")
            .arg(layer.name)
            .arg(cells)
            .arg(layer.width)
            .arg(layer.height);
    }

    // Bad attributes need no check of their own: the loop does not start on a failed reader, and
    // the group is appended only if nothing failed.
    void readObjectGroup() {
        TmxObjectGroup group;
        group.id = intAttr("id", 0);
        group.name = attr("name");
        group.visible = boolAttr("visible", true);
        group.opacity = realAttr("opacity", 1);
        while (!failed() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("properties"))
                readProperties(group.properties);
            else if (xml.name() == QLatin1String("object"))
                readObject(group);
            else
                xml.skipCurrentElement();
        }
        if (!failed())
            map.objectGroups.append(group);
    }

    void readObject(TmxObjectGroup& group) {
        TmxObject o;
        o.id = intAttr("id", 0);
        o.name = attr("name");
        o.type = has("type") ? attr("type") : attr("class");
        o.x = realAttr("x", 0);
        o.y = realAttr("y", 0);
        o.width = realAttr("width", 0);
        o.height = realAttr("height", 0);
        o.rotation = realAttr("rotation", 0);
        o.visible = boolAttr("visible", true);
        // Read as unsigned because the flip bits are the topmost ones, and an id carrying them may
        // not fit an int. A missing gid gives 0, which marks an object that is not a tile.
        o.gid = quint32(attr("gid").toUInt()) & ~TmxTileLayer::kFlipMask;
        // With y 64 in the file and height 32, the stored top edge is 32. The height must have
        // been read by now, and the gid masked, for this to be right.
        if (o.gid != 0)
            o.y -= o.height; // tile objects stand on their bottom-left corner
        while (!failed() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("properties"))
                readProperties(o.properties);
            else
                xml.skipCurrentElement();
        }
        if (!failed())
            group.objects.append(o);
    }

    // Every tile id used must belong to a tileset.
    QString checkTiles() const {
        for (const TmxTileLayer& layer : map.tileLayers) {
            for (quint32 gid : layer.gids) {
                if (gid != 0 && !map.tilesetFor(gid))
                    return QStringLiteral("layer '%1': tile id %2 has no tileset").arg(layer.name).arg(gid);
            }
        }
        for (const TmxObjectGroup& group : map.objectGroups) {
            for (const TmxObject& o : group.objects) {
                if (o.gid != 0 && !map.tilesetFor(o.gid))
                    return QStringLiteral("object %1: tile id %2 has no tileset").arg(o.id).arg(o.gid);
            }
        }
        return {};
    }
};

QString tooLarge(const QString& fileName, qint64 bytes) {
    return QStringLiteral("%1: %2 bytes or more, beyond the limit of %3 for a map file")
        .arg(fileName)
        .arg(bytes)
        .arg(TmxReader::kMaxFileBytes);
}

} // namespace

// Only loads the bytes; the parsing is left to readData, with the path passed on because the map's
// folder is derived from it. The result carries the file name on failure too.
TmxReadResult TmxReader::readFile(const QString& path) {
    QFile file(path);
    TmxReadResult result;
    result.map.fileName = path;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return result;
    }
    // Read to one byte past the limit: a device or pipe has no size to ask in advance.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes) {
        result.error = tooLarge(path, data.size());
        return result;
    }
    return readData(data, path);
}

// `fileName` is more than a label: its folder is where tileset and image paths start and which
// they may not leave, so data from memory needs a fitting name as well. The size is checked again
// for callers that do not come through readFile.
TmxReadResult TmxReader::readData(const QByteArray& data, const QString& fileName) {
    TmxReadResult result;
    result.map.fileName = fileName;
    if (data.size() > kMaxFileBytes) {
        result.error = tooLarge(fileName, data.size());
        return result;
    }
    QXmlStreamReader xml(data);
    MapParser parser(xml, QFileInfo(fileName).absolutePath(), result.map);
    parser.readMap();
    // The tile check makes sense only for a map that was read to its end, so an error on the
    // reader takes precedence.
    if (xml.hasError()) {
        result.error = located(fileName, xml);
    } else if (const QString problem = parser.checkTiles(); !problem.isEmpty()) {
        result.error = QStringLiteral("%1: %2").arg(fileName, problem);
    }
    // The parser wrote directly into result.map, so after a failure whatever had been read is
    // dropped; callers get either a complete map or an empty one with its file name.
    if (!result.ok()) {
        result.map = TmxMap();
        result.map.fileName = fileName;
    }
    return result;
}

} // namespace kf
