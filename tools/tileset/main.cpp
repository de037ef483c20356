// kf-tileset: rasterises the tile SVGs of one tileset, in file-name order, into a grid image for
// the Tiled editor and the game, with a Sparrow atlas naming each tile "<name>/tile_NNNN".
//
//   kf-tileset --source art/tiles/map --out build/assets/maps --name map --tile 40 --columns 8

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Each SVG is drawn into its grid cell while its atlas entry is appended to a string, and both
// outputs are written only after the last tile, so one unreadable SVG stops the run before any
// file is touched.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"source", "tile SVG folder", "dir"},
                  {"out", "output folder", "dir"},
                  {"name", "tileset name", "name"},
                  {"tile", "tile size in pixels", "px", "40"},
                  {"columns", "tiles per row", "n", "8"}});
    p.process(app);
    const QDir source(p.value("source"));
    const QStringList files = source.entryList({"*.svg"}, QDir::Files, QDir::Name);
    const int tile = p.value("tile").toInt();
    // Text that is not a number converts to 0; at least one column keeps the divisions below
    // valid.
    const int columns = qMax(1, p.value("columns").toInt());
    if (files.isEmpty() || tile <= 0) {
        QTextStream(stderr) << "kf-tileset: no tiles in " << source.path() << "\n";
        return 1;
    }
    // Rounds up so a part-filled last row gets its space: 17 tiles in 8 columns give (17 + 7) / 8
    // = 3 rows.
    const int rows = (int(files.size()) + columns - 1) / columns;
    QImage image(columns * tile, rows * tile, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show through transparent tiles and
    // unused cells.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QString xml;
    QTextStream out(&xml);
    const QString name = p.value("name");
    out << "<TextureAtlas imagePath=\"" << name << ".png\">\n";
    for (int i = 0; i < files.size(); ++i) {
        QSvgRenderer svg(source.filePath(files[i]));
        if (!svg.isValid()) {
            QTextStream(stderr) << "kf-tileset: cannot read " << files[i] << "\n";
            return 1;
        }
        // Cells fill left to right, then down: with 8 columns of 40 pixels, tile 10 lands at x =
        // 80, y = 40.
        const QRect cell((i % columns) * tile, (i / columns) * tile, tile, tile);
        svg.render(&painter, cell);
        // The number is the position in the sorted list, counted from 0, so adding or renaming an
        // SVG can renumber the tiles after it.
        out << "  <SubTexture name=\"" << name << "/tile_" << QString::number(i).rightJustified(4, '0') << "\" x=\""
            << cell.x() << "\" y=\"" << cell.y() << "\" width=\"" << tile << "\" height=\"" << tile << "\"/>\n";
    }
    painter.end();
    out << "</TextureAtlas>\n";
    QDir().mkpath(p.value("out"));
    const QString base = QDir(p.value("out")).filePath(name);
    QFile f(base + ".xml");
    if (!image.save(base + ".png") || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "kf-tileset: cannot write " << base << "\n";
        return 1;
    }
    f.write(xml.toUtf8());
    return 0;
}
