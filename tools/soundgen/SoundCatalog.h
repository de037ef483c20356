#pragma once

#include "tools/soundgen/SoundDef.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace soundgen {

// Every sound of the game's "sounds" asset folder, by the name the game plays it under.
class SoundCatalog {
public:
    static const std::vector<SoundDef>& all();
    static QStringList names();
    // nullptr when no sound has that name.
    static const SoundDef* find(const QString& name);

    // Renders every sound and writes <dir>/<name>.wav, creating `dir` if needed.
    static bool writeAll(const QString& dir, QString* error = nullptr);
};

} // namespace soundgen
