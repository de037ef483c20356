// kf-mapvalidator MAP.tmx...: prints every broken authoring rule of each map; exit 1 if any.
#include "tools/mapvalidator/MapValidator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int broken = 0;
    const QStringList files = app.arguments().mid(1);
    for (const QString& f : files) {
        const QStringList errors = MapValidator::validateFile(f);
        for (const QString& e : errors)
            out << f << ": " << e << "\n";
        broken += errors.isEmpty() ? 0 : 1;
    }
    out << files.size() << " maps checked, " << broken << " broken\n";
    return broken || files.isEmpty() ? 1 : 0;
}
