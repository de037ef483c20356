#pragma once

// Builds the texture atlases of one asset folder from its SVG sources.
//
// Every art/<folder>/<name>.svg (sub-folders make a "/" in the name: buttons/ok.svg is
// "buttons/ok") is rasterised at the size its width and height give, times the scale, and the
// pictures are packed (AtlasPacker) onto PNG pages with a Sparrow XML each:
// <atlasName>.png/.xml, then <atlasName>_2.png/.xml and so on when one page is not enough.
// Pages left over from an earlier, larger build are removed. SVGs at the top of the folder whose
// names give a picture file ("Menu.png.svg") are loose pictures (LooseFiles) and are not packed.

#include <QString>
#include <QStringList>

namespace kf {

class AtlasBuilder {
public:
    struct Options {
        QString sourceDir;
        QString outDir;
        QString atlasName;
        int maxSize = 2048;
        int padding = 2;
        double scale = 1.0;
        // When set, a picture of every page on sketchbook paper, for looking at the art.
        QString previewPath;
    };
    struct Report {
        bool ok = false;
        QString error;
        QStringList written; // files written, absolute
        int textures = 0;
    };

    static Report build(const Options& options);
    // The texture name of an SVG file under the source folder.
    static QString textureName(const QString& sourceDir, const QString& svgPath);
};

} // namespace kf
