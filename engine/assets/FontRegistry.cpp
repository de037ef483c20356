/*
 * Translates the family names that texts use into registered families and weights, through one
 * alias table built on first use and shared by the whole process. Lookups and new aliases go
 * through that table, and each alias is mirrored as a QFont substitution so that fonts built
 * elsewhere find the same face.
 */
#include "engine/assets/FontRegistry.h"

#include <QFontDatabase>
#include <QHash>

namespace kf {

namespace {

struct Alias {
    QString family;
    QFont::Weight weight = QFont::Normal;
};

QHash<QString, Alias>& aliases() {
    static QHash<QString, Alias> table = [] {
        QHash<QString, Alias> t;
        t.insert("Segoe Print", {"Comic Neue", QFont::Normal});
        t.insert("Segoe Print Bold", {"Comic Neue", QFont::Bold});
        t.insert("SF Pale Bottom", {"Bebas Neue", QFont::Normal});
        // A substitution carries only a family, so a plain QFont("Segoe Print Bold") finds Comic
        // Neue without the bold; that comes from weight().
        for (auto it = t.cbegin(); it != t.cend(); ++it)
            QFont::insertSubstitution(it.key(), it->family);
        return t;
    }();
    return table;
}

} // namespace

QStringList FontRegistry::addFontFile(const QString& path) {
    aliases(); // make sure the substitutions are in place before any text asks
    const int id = QFontDatabase::addApplicationFont(path);
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

QString FontRegistry::resolve(const QString& family) {
    const auto& table = aliases();
    const auto it = table.constFind(family);
    return it == table.cend() ? family : it->family;
}

QFont::Weight FontRegistry::weight(const QString& family) {
    const auto& table = aliases();
    const auto it = table.constFind(family);
    return it == table.cend() ? QFont::Normal : it->weight;
}

QFont FontRegistry::font(const QString& family, int pixelSize) {
    QFont f(resolve(family));
    f.setWeight(weight(family));
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

void FontRegistry::addAlias(const QString& alias, const QString& family, QFont::Weight weight) {
    aliases().insert(alias, {family, weight});
    // insertSubstitution() appends to the alias's list, so an earlier family left there would
    // still be tried first.
    QFont::removeSubstitutions(alias);
    QFont::insertSubstitution(alias, family);
}

} // namespace kf
