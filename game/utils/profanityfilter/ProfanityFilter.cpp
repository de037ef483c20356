/*
 * Compiles word lists into regular expressions and searches a text with them. Setters only store
 * the split entries and mark the patterns as outdated; build fills in defaults and makes the
 * patterns, and quickValidate calls it before each search. High entries become bare patterns,
 * while low ones also get word bounds, endings and a look-behind made from the ignore entries.
 */
#include "game/utils/profanityfilter/ProfanityFilter.h"

#include "game/utils/Log.h"

namespace {

// Rows of characters that stand for each other, in table order.
const QStringList lookAlikeRows{QStringLiteral("a@"), QStringLiteral("e3"), QStringLiteral("o0"),
                                QStringLiteral("s$5"), QStringLiteral("t7")};

const QString endingVowels = QStringLiteral("aeiouy");
const QString doublingLetters = QStringLiteral("bdfglmnprtvz");

QString literal(QChar c) {
    return QRegularExpression::escape(QString(c));
}

} // namespace

// Built-in lists, used for a list that is never set.
const QString ProfanityFilter::DEFAULT_HIGH = QStringLiteral("fuck,shit,cunt,nigger,faggot");
const QString ProfanityFilter::DEFAULT_LOW =
    QStringLiteral("crap,ass,damn,piss,cock,slut,whore,twat,prick,bollocks,tit,son of a "
                   "bitch,douche,jackass,retard,spic,kike,"
                   "dumb ass,chink,dyke");
const QString ProfanityFilter::DEFAULT_IGNORE = QStringLiteral("craps,cocky,cocker,spicy,titter");

// Because nothing is trimmed, "one, two" keeps only "one": the second entry starts with a space
// and is dropped.
QStringList ProfanityFilter::split(const QString& list) {
    QStringList kept;
    for (const QString& entry : list.split(u','))
        if (!entry.isEmpty() && !entry.contains(u' '))
            kept << entry;
    return kept;
}

// The flag tells a list that was set but came out empty from one never set; only the latter gets
// the default. Clearing m_built makes the next build start afresh. The other two setters work the
// same way.
void ProfanityFilter::setHighFromList(const QString& list) {
    m_high = split(list);
    m_highSet = true;
    m_built = false;
}

void ProfanityFilter::setLowFromList(const QString& list) {
    m_low = split(list);
    m_lowSet = true;
    m_built = false;
}

void ProfanityFilter::setIgnoreFromList(const QString& list) {
    m_ignore = split(list);
    m_ignoreSet = true;
    m_built = false;
}

// "crap" becomes cr(a|\@)p. Each character of the entry yields exactly one character to match,
// which the look-behind made in build relies on.
QString ProfanityFilter::entryPattern(const QString& entry) {
    QString pattern;
    for (QChar c : entry) {
        const QChar lower = c.toLower();
        const auto row = std::find_if(lookAlikeRows.cbegin(), lookAlikeRows.cend(),
                                      [lower](const QString& r) { return r.contains(lower); });
        if (row == lookAlikeRows.cend()) {
            pattern += literal(c);
            continue;
        }
        QStringList choices;
        for (QChar member : *row)
            choices << literal(member);
        pattern += u'(' + choices.join(u'|') + u')';
    }
    return pattern;
}

QString ProfanityFilter::lowPattern(const QString& entry, const QString& ignoreLookBehind) const {
    // For "tit" this is "(t?)", which lets "titter" match as the entry, a second t and "er".
    // Entries of one character have no letter before the last and get no doubling.
    QString doubling;
    if (entry.size() >= 2) {
        const QChar last = entry.back();
        const QChar beforeLast = entry.at(entry.size() - 2);
        if (endingVowels.contains(beforeLast.toLower()) && doublingLetters.contains(last))
            doubling = u'(' + literal(last) + QStringLiteral("?)");
    }
    const QString endings = QStringLiteral("((s|es|") + doubling + QStringLiteral("er(s?)|ed|ing|") +
                            doubling + QStringLiteral("y)?)");
    // The bounds are look-arounds and take up no text. The ignore look-behind has to come last,
    // where it sees the entry together with its ending: "craps" is excused by the ignore entry of
    // that name, while "crap" alone is still found.
    return QStringLiteral("(?<![A-Za-z0-9])") + entryPattern(entry) + endings +
           QStringLiteral("(?![A-Za-z0-9])") + ignoreLookBehind;
}

void ProfanityFilter::build() {
    if (m_built)
        return;
    if (!m_highSet)
        m_high = split(DEFAULT_HIGH);
    if (!m_lowSet)
        m_low = split(DEFAULT_LOW);
    if (!m_ignoreSet)
        m_ignore = split(DEFAULT_IGNORE);

    const auto options = QRegularExpression::CaseInsensitiveOption;
    // The pattern lists are emptied first because build runs again after a setter call.
    m_highPatterns.clear();
    for (const QString& entry : std::as_const(m_high))
        m_highPatterns << QRegularExpression(entryPattern(entry), options);

    // Stays empty without ignore entries: "(?<!)" would fail at every position and so switch off
    // all the low patterns.
    QString ignoreLookBehind;
    if (!m_ignore.isEmpty()) {
        QStringList alternatives;
        for (const QString& entry : std::as_const(m_ignore))
            alternatives << entryPattern(entry);
        // Every alternative in a look-behind needs a fixed length, and entryPattern gives each
        // entry one.
        ignoreLookBehind = QStringLiteral("(?<!") + alternatives.join(u'|') + u')';
    }
    m_lowPatterns.clear();
    for (const QString& entry : std::as_const(m_low))
        m_lowPatterns << QRegularExpression(lowPattern(entry, ignoreLookBehind), options);

    // A pattern that does not compile is logged and stays in its list, where it matches nothing;
    // the other patterns still work.
    for (const QRegularExpression& re : std::as_const(m_highPatterns) + std::as_const(m_lowPatterns))
        if (!re.isValid())
            log(this, "pattern does not compile", re.pattern(), re.errorString());
    m_built = true;
}

// Ignore entries do not excuse a high priority match, as their look-behind is part of the low
// patterns only.
bool ProfanityFilter::quickValidate(const QString& text) {
    build();
    for (const QRegularExpression& re : std::as_const(m_highPatterns))
        if (re.match(text).hasMatch())
            return false;
    for (const QRegularExpression& re : std::as_const(m_lowPatterns))
        if (re.match(text).hasMatch())
            return false;
    return true;
}
