/*
 * A fixed table ties each file base name to the recipe that synthesises it, and the lookups and
 * the export all walk that one table. Listing or finding names renders no audio; a sound is made
 * when its make() is called, which the export does for one entry at a time.
 */
#include "tools/soundgen/SoundCatalog.h"

#include "tools/soundgen/EffectRecipes.h"
#include "tools/soundgen/MusicRecipes.h"
#include "tools/soundgen/WavFile.h"

#include <QDir>

namespace soundgen {

const std::vector<SoundDef>& SoundCatalog::all() {
    // Built on the first call and kept for the whole run, so the pointers find() hands out stay
    // valid.
    static const std::vector<SoundDef> sounds = {
        {"KF_Menu2", true, &MusicRecipes::menuTheme},
        {"KF_Menu1", true, &MusicRecipes::battleThemeOne},
        {"KF_Menu3", true, &MusicRecipes::battleThemeTwo},
        {"buttonclick", false, &EffectRecipes::buttonClick},
        {"spwaning", false, &EffectRecipes::spawn},
        {"Coins", false, &EffectRecipes::coins},
        {"shield", false, &EffectRecipes::shield},
        {"Freeze", false, &EffectRecipes::freeze},
        {"trophycollect", false, &EffectRecipes::trophy},
        {"tankexplosion", false, &EffectRecipes::explosion},
    };
    return sounds;
}

QStringList SoundCatalog::names() {
    QStringList out;
    for (const SoundDef& d : all())
        out << d.name;
    return out;
}

const SoundDef* SoundCatalog::find(const QString& name) {
    for (const SoundDef& d : all())
        if (d.name == name)
            return &d;
    return nullptr;
}

bool SoundCatalog::writeAll(const QString& dir, QString* error) {
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = dir + QStringLiteral(": cannot create the folder");
        return false;
    }
    // The first failure ends the export; files already written stay in the folder.
    for (const SoundDef& d : all())
        if (!WavFile::write(QDir(dir).filePath(d.name + QStringLiteral(".wav")), d.make(), error))
            return false;
    return true;
}

} // namespace soundgen
