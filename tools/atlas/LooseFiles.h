#pragma once

// Rasterises the SVG sources of a folder of loose pictures: pictures the game reads by exact file
// name rather than from an atlas. Each art/<folder>/<file name>.svg becomes <out>/<file name>,
// in the format its extension names (".jpg" / ".jpeg" are written opaque, on the SVG's own
// background, ".png" keeps transparency), at the size the SVG's width and height give, times
// the scale. "back.jpg.svg" gives "back.jpg"; names may contain spaces. In a mixed folder
// (`mixed`) the SVGs whose names give no picture file are left to the atlas; otherwise they fail
// the build.

#include <QString>
#include <QStringList>

namespace kf {

class LooseFiles {
public:
    struct Report {
        bool ok = false;
        QString error;
        QStringList written;
    };
    static Report build(const QString& sourceDir, const QString& outDir, double scale = 1.0, bool mixed = false);
    // The file name an SVG source gives, or empty when it names no picture format.
    static QString outputName(const QString& svgFileName);
};

} // namespace kf
