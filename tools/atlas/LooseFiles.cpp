/*
 * Converts the SVGs directly inside one folder into separate PNG or JPEG files. The target name
 * and format both come from the source's name with ".svg" removed, and outputName decides whether
 * a source counts as such a picture. The build stops at the first error, and files written before
 * it stay in place and in the report.
 */
#include "tools/atlas/LooseFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cmath>

namespace kf {

QString LooseFiles::outputName(const QString& svgFileName) {
    if (!svgFileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return {};
    // Only the last four characters go and the case is kept: "Back.JPG.svg" gives "Back.JPG",
    // while "ok.svg" leaves "ok", which has no picture suffix and so returns empty.
    const QString name = svgFileName.left(svgFileName.size() - 4);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return {};
    return name;
}

LooseFiles::Report LooseFiles::build(const QString& sourceDir, const QString& outDir, double scale, bool mixed) {
    Report report;
    const QDir source(sourceDir);
    if (!source.exists()) {
        report.error = QStringLiteral("no source folder %1").arg(sourceDir);
        return report;
    }
    if (!QDir().mkpath(outDir)) {
        report.error = QStringLiteral("cannot make %1").arg(outDir);
        return report;
    }
    for (const QString& file : source.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        const QString name = outputName(file);
        if (name.isEmpty() && mixed)
            continue;
        if (name.isEmpty()) {
            report.error = QStringLiteral("%1 names no .png or .jpg file").arg(file);
            return report;
        }
        QSvgRenderer svg(source.filePath(file));
        if (!svg.isValid()) {
            report.error = QStringLiteral("%1 is not a readable SVG").arg(file);
            return report;
        }
        const QSize size(int(std::ceil(svg.defaultSize().width() * scale)),
                         int(std::ceil(svg.defaultSize().height() * scale)));
        const bool opaque = !name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
        QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // The opaque format has no alpha, so white shows wherever the SVG paints nothing.
        image.fill(opaque ? Qt::white : Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The drawing is scaled to the rounded-up size, so it reaches the image's edges and
            // leaves no partly covered border.
            svg.render(&painter, QRectF(QPointF(), QSizeF(size)));
        }
        const QString out = QDir(outDir).filePath(name);
        QSaveFile save(out);
        // The steps run in order and stop at the first failure, so commit replaces an existing
        // file only after the whole image has been encoded. The format is passed explicitly
        // instead of being left to a file name; 92 is the JPEG quality and -1 selects the default
        // for PNG.
        if (!save.open(QIODevice::WriteOnly) || !image.save(&save, opaque ? "JPG" : "PNG", opaque ? 92 : -1) ||
            !save.commit()) {
            report.error = QStringLiteral("cannot write %1").arg(out);
            return report;
        }
        report.written << QFileInfo(out).absoluteFilePath();
    }
    report.ok = true;
    return report;
}

} // namespace kf
