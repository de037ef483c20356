/*
 * Rasterises a tree of SVG files and writes them out as packed atlas pages, each a PNG with an XML
 * index. The build collects and sorts the sources, draws every picture into memory, has
 * AtlasPacker place them by size, and then composes and saves page after page. Names, pictures,
 * sizes and placements are parallel lists joined by index, so they must be filled together and
 * keep their order. The first failure ends the build with its text in the report. Reading and
 * packing finish before any output is written, so an unreadable SVG leaves the existing atlas as
 * it was.
 */
#include "tools/atlas/AtlasBuilder.h"

#include "tools/atlas/AtlasPacker.h"
#include "tools/atlas/LooseFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QXmlStreamWriter>

#include <cmath>

namespace kf {

namespace {

// Pages count from 0 but file names count from 1, and the first has no number: pages 0, 1 and 2 of
// "menu" are menu, menu_2 and menu_3. removeStalePages depends on this numbering.
QString pageBaseName(const QString& atlasName, int page) {
    return page == 0 ? atlasName : QString("%1_%2").arg(atlasName).arg(page + 1);
}

// names and rects are parallel lists. QSaveFile writes to a temporary file and replaces the target
// only on commit, so an earlier XML survives a failed write.
bool writeXml(const QString& path, const QString& imageFile, const QStringList& names,
              const QVector<QRect>& rects, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("TextureAtlas");
    xml.writeAttribute("imagePath", imageFile);
    for (int i = 0; i < names.size(); ++i) {
        xml.writeEmptyElement("SubTexture");
        xml.writeAttribute("name", names[i]);
        xml.writeAttribute("x", QString::number(rects[i].x()));
        xml.writeAttribute("y", QString::number(rects[i].y()));
        xml.writeAttribute("width", QString::number(rects[i].width()));
        xml.writeAttribute("height", QString::number(rects[i].height()));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// `pages` is a count, which is also the highest number in use: with two pages menu_2 stays and
// menu_3 goes. The name is escaped so that characters such as a dot match literally, and the
// anchors keep files of other atlases out.
void removeStalePages(QDir out, const QString& atlasName, int pages) {
    const QRegularExpression pageFile(
        QString("^%1_(\\d+)\\.(png|xml)$").arg(QRegularExpression::escape(atlasName)));
    for (const QString& f : out.entryList(QDir::Files)) {
        const auto m = pageFile.match(f);
        if (m.hasMatch() && m.captured(1).toInt() > pages)
            out.remove(f);
    }
}

void writePreview(const QString& path, const QVector<QImage>& pages) {
    const int zoom = 2, margin = 24;
    int w = 0, h = margin;
    for (const QImage& p : pages) {
        w = std::max(w, p.width() * zoom + 2 * margin);
        // Each page adds its own height and one margin to the margin h starts with, so there is a
        // gap above, between and below the pages. Two pages of 100x50 give a preview 248 wide and
        // 24 + 124 + 124 = 272 high.
        h += p.height() * zoom + margin;
    }
    QImage preview(w, h, QImage::Format_ARGB32_Premultiplied);
    preview.fill(QColor("#F5ECD7")); // sketchbook paper
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int y = margin;
    for (const QImage& p : pages) {
        const QRect target(margin, y, p.width() * zoom, p.height() * zoom);
        painter.drawImage(target, p);
        painter.setPen(QPen(QColor(36, 55, 170, 60), 1, Qt::DashLine));
        // An outline one pixel wide is drawn one pixel past a QRect's right and bottom edges, so
        // the rectangle is shrunk to keep the line on the page.
        painter.drawRect(target.adjusted(0, 0, -1, -1));
        y += target.height() + margin;
    }
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    preview.save(path);
}

} // namespace

QString AtlasBuilder::textureName(const QString& sourceDir, const QString& svgPath) {
    QString rel = QDir(sourceDir).relativeFilePath(svgPath);
    if (rel.endsWith(".svg", Qt::CaseInsensitive))
        rel.chop(4);
    return rel;
}

AtlasBuilder::Report AtlasBuilder::build(const Options& o) {
    Report report;
    QStringList svgs;
    QDirIterator it(o.sourceDir, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    const QDir top(o.sourceDir);
    while (it.hasNext()) {
        const QString svg = it.next();
        // A loose picture at the top of a mixed folder ("Menu.png.svg") is not packed.
        const QFileInfo info(svg);
        // Only the top folder is checked; a "Menu.png.svg" in a sub-folder is packed like any
        // other picture.
        if (info.dir() == top && !LooseFiles::outputName(info.fileName()).isEmpty())
            continue;
        svgs.append(svg);
    }
    // Directory iteration has no fixed order. Sorting makes the XML order repeatable, and the
    // packing too, since the packer settles equal sizes by input order.
    svgs.sort();

    QStringList names;
    QVector<QImage> pictures;
    QVector<QSize> sizes;
    for (const QString& svg : std::as_const(svgs)) {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            report.error = QString("%1: not a readable SVG").arg(svg);
            return report;
        }
        const QSizeF sizeF = QSizeF(renderer.defaultSize()) * o.scale;
        // The image is rounded up to whole pixels, but the drawing below keeps the exact size so
        // the art is not stretched. A 25x25 SVG at scale 0.5 is drawn 12.5 wide on a 13 pixel
        // image, with the rest left transparent.
        const QSize size(int(std::ceil(sizeF.width())), int(std::ceil(sizeF.height())));
        if (size.isEmpty()) {
            report.error = QString("%1: the SVG has no width and height").arg(svg);
            return report;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), sizeF));
        painter.end();
        names.append(textureName(o.sourceDir, svg));
        pictures.append(image);
        sizes.append(size);
    }

    // The packer's item numbers are indexes into sizes and therefore into names as well, which is
    // how a bad item gets its name in the error. A badItem of -1 means the error belongs to no
    // single picture.
    const AtlasPacker::Result packed = AtlasPacker::pack(sizes, o.maxSize, o.padding);
    if (!packed.ok) {
        report.error =
            packed.badItem >= 0 ? QString("%1: %2").arg(names[packed.badItem], packed.error) : packed.error;
        return report;
    }

    QDir out(o.outDir);
    if (!out.mkpath(".")) {
        report.error = QString("cannot create %1").arg(o.outDir);
        return report;
    }
    QVector<QImage> pageImages;
    for (int page = 0; page < packed.pageSizes.size(); ++page) {
        QImage sheet(packed.pageSizes[page], QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        QStringList pageNames;
        QVector<QRect> pageRects;
        for (int i = 0; i < names.size(); ++i) {
            if (packed.placements[i].page != page)
                continue;
            painter.drawImage(packed.placements[i].rect.topLeft(), pictures[i]);
            pageNames.append(names[i]);
            pageRects.append(packed.placements[i].rect);
        }
        painter.end();
        const QString base = pageBaseName(o.atlasName, page);
        const QString png = out.filePath(base + ".png");
        if (!sheet.save(png, "PNG")) {
            report.error = QString("cannot write %1").arg(png);
            return report;
        }
        QString error;
        const QString xml = out.filePath(base + ".xml");
        if (!writeXml(xml, base + ".png", pageNames, pageRects, &error)) {
            report.error = QString("cannot write %1: %2").arg(xml, error);
            return report;
        }
        report.written << png << xml;
        pageImages.append(sheet);
    }
    // Runs only after the new pages have all been written, so a build that fails earlier removes
    // nothing.
    removeStalePages(out, o.atlasName, int(packed.pageSizes.size()));
    if (!o.previewPath.isEmpty() && !pageImages.isEmpty())
        writePreview(o.previewPath, pageImages);
    report.textures = int(names.size());
    report.ok = true;
    return report;
}

} // namespace kf
