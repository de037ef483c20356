#pragma once

// Fonts by the family names the game's texts ask for.
//
// The shipped faces are registered with the application font database when the asset store loads
// the fonts folder (or through addFontFile). The family names that texts use are aliases of them:
//
//   "Segoe Print"       -> Comic Neue, regular
//   "Segoe Print Bold"  -> Comic Neue, bold
//   "SF Pale Bottom"    -> Bebas Neue, regular
//
// Each alias is also installed as a QFont substitution, so a plain QFont("Segoe Print") finds the
// face; text fields should build their fonts with font(family, size), which also gives the alias's
// weight. Names that are no alias pass through unchanged.

#include <QFont>
#include <QString>
#include <QStringList>

namespace kf {

class FontRegistry {
public:
    // Registers a TTF/OTF file; returns the families it holds (empty when it cannot be read).
    static QStringList addFontFile(const QString& path);
    // The real family behind a family name.
    static QString resolve(const QString& family);
    // The weight the family name asks for (bold for "... Bold" aliases).
    static QFont::Weight weight(const QString& family);
    // A font for the family name, with the resolved family and weight; pixelSize <= 0 keeps the
    // default size.
    static QFont font(const QString& family, int pixelSize = 0);
    // Adds or replaces an alias.
    static void addAlias(const QString& alias, const QString& family, QFont::Weight weight = QFont::Normal);
};

} // namespace kf
