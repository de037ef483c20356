#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Decides whether a display name is clean. Three comma-separated lists:
// - high priority entries are refused anywhere in the text, also inside longer words;
// - low priority entries are refused as whole words (ASCII letters and digits bound a word), with
//   the endings s, es, er, ers, ed, ing and y (and the last letter doubled before er, ers and y
//   when the entry ends in a vowel and a doubling consonant);
// - ignore entries excuse a low priority match whose text up to its end ends with one of them.
// Entries are split at commas without trimming; empty entries and entries with a space are
// dropped. Case does not matter, and the look-alikes @ 3 0 $ 5 7 stand for a e o s s t (and each
// letter for its look-alikes). A list that is never set takes its built-in default.
class ProfanityFilter {
public:
    ProfanityFilter() = default;

    void setHighFromList(const QString& list);
    void setLowFromList(const QString& list);
    void setIgnoreFromList(const QString& list);

    // Makes the patterns once the lists are set; nothing when already built.
    void build();
    // True when no pattern is found in the text (it is clean). Builds first when needed.
    bool quickValidate(const QString& text);

    bool isBuilt() const { return m_built; }
    // The kept entries of each kind (after the defaults have been applied by build).
    const QStringList& highEntries() const { return m_high; }
    const QStringList& lowEntries() const { return m_low; }
    const QStringList& ignoreEntries() const { return m_ignore; }

    static const QString DEFAULT_HIGH;
    static const QString DEFAULT_LOW;
    static const QString DEFAULT_IGNORE;

    // The regular-expression form of one entry: look-alike rows as alternatives, every other
    // character matching itself.
    static QString entryPattern(const QString& entry);

private:
    static QStringList split(const QString& list);
    QString lowPattern(const QString& entry, const QString& ignoreLookBehind) const;

    QStringList m_high, m_low, m_ignore;
    bool m_highSet = false, m_lowSet = false, m_ignoreSet = false;
    bool m_built = false;
    QList<QRegularExpression> m_highPatterns, m_lowPatterns;
};
