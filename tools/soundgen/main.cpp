// kf-soundgen: renders every sound of the game into a folder of WAV files.
//   kf-soundgen <output folder>
#include "tools/soundgen/SoundCatalog.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kf-soundgen <output folder>\n");
        return 2;
    }
    QString error;
    if (!soundgen::SoundCatalog::writeAll(args.at(1), &error)) {
        std::fprintf(stderr, "kf-soundgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
