// kf-atlas: rasterises the SVG sources of one asset folder and packs them into texture atlases.
//
//   kf-atlas --source art/permcontent --out build/assets/permcontent --name permcontent_atlas
//            [--max 2048] [--padding 2] [--scale 1] [--preview preview.png]
//   kf-atlas --loose --source art/initialcontent --out build/assets/initialcontent [--scale 1]
//            (loose pictures read by file name: "back.jpg.svg" becomes "back.jpg")
//   kf-atlas --loose --mixed ...  (only the loose pictures of a folder that also has atlas sources)

#include "tools/atlas/AtlasBuilder.h"
#include "tools/atlas/LooseFiles.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

// Reads the options and runs one of two builds. The --loose branch returns before the atlas
// options are read, so --name, --max, --padding and --preview have no effect there, just as
// --mixed has none on an atlas build. Both branches share their exit codes: 2 for missing or
// out-of-range options, 1 when the builder reports an error, 0 on success. Errors go to stderr and
// the summary line to stdout.
int main(int argc, char** argv) {
    // QGuiApplication picks its platform plugin while it is constructed, so the default must be in
    // the environment before that. "offscreen" lets the tool run without a display; a platform the
    // caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Packs SVG sources into PNG texture atlases with Sparrow XML.");
    parser.addHelpOption();
    const QCommandLineOption source("source", "Folder of SVG sources.", "dir");
    const QCommandLineOption out("out", "Output folder.", "dir");
    const QCommandLineOption name("name", "Atlas base name.", "name");
    const QCommandLineOption max("max", "Largest page side in pixels.", "px", "2048");
    const QCommandLineOption padding("padding", "Gap between pictures in pixels.", "px", "2");
    const QCommandLineOption scale("scale", "Raster scale.", "factor", "1");
    const QCommandLineOption preview("preview", "Also write a preview picture.", "png");
    const QCommandLineOption loose("loose", "Write each SVG as the loose picture its name gives.");
    const QCommandLineOption mixed("mixed", "With --loose: skip the SVGs that name no picture (atlas sources).");
    parser.addOptions({source, out, name, max, padding, scale, preview, loose, mixed});
    // process() ends the program itself for --help and for unknown options, so the checks below
    // only deal with missing or bad values.
    parser.process(app);

    QTextStream err(stderr);
    if (parser.isSet(loose)) {
        if (!parser.isSet(source) || !parser.isSet(out)) {
            err << "kf-atlas: --loose needs --source and --out\n";
            return 2;
        }
        const double factor = parser.value(scale).toDouble();
        if (factor <= 0) {
            err << "kf-atlas: --scale must be positive\n";
            return 2;
        }
        const kf::LooseFiles::Report report = kf::LooseFiles::build(parser.value(source), parser.value(out), factor, parser.isSet(mixed));
        if (!report.ok) {
            err << "kf-atlas: " << report.error << "\n";
            return 1;
        }
        QTextStream(stdout) << "kf-atlas: " << report.written.size() << " loose picture(s)\n";
        return 0;
    }
    if (!parser.isSet(source) || !parser.isSet(out) || !parser.isSet(name)) {
        err << "kf-atlas: --source, --out and --name are required\n";
        return 2;
    }
    kf::AtlasBuilder::Options options;
    options.sourceDir = parser.value(source);
    options.outDir = parser.value(out);
    options.atlasName = parser.value(name);
    // A --max that is no number becomes 0 here and is caught by the range check below.
    options.maxSize = parser.value(max).toInt();
    options.padding = parser.value(padding).toInt();
    options.scale = parser.value(scale).toDouble();
    options.previewPath = parser.value(preview);
    if (options.maxSize <= 0 || options.padding < 0 || options.scale <= 0) {
        err << "kf-atlas: --max and --scale must be positive, --padding not negative\n";
        return 2;
    }
    const kf::AtlasBuilder::Report report = kf::AtlasBuilder::build(options);
    if (!report.ok) {
        err << "kf-atlas: " << report.error << "\n";
        return 1;
    }
    // The page count is half the number of written files: 6 entries print as 3 pages, and the
    // integer division drops an odd one.
    QTextStream(stdout) << "kf-atlas: " << options.atlasName << ": " << report.textures << " textures, "
                        << report.written.size() / 2 << " page(s)\n";
    return 0;
}
