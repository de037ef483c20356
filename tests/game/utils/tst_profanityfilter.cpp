/*
 * Checks which player names the profanity filter accepts, first with the shipped word lists and
 * then with small lists made for one rule each. A filter takes three comma-separated lists: high
 * entries match anywhere in a name, low entries match as words with certain endings, and ignore
 * entries excuse words that a low entry would refuse. Setting a list discards the built patterns,
 * and quickValidate rebuilds them when needed. It returns true for an acceptable name.
 */
#include "tests/game/data/DataFileLoader.h"

#include "game/data/DataFiles.h"
#include "game/utils/profanityfilter/ProfanityFilter.h"

#include <QtTest>

// shippedFilter is filled once, before the tests, and then shared by shippedLists and names. The
// later tests each make their own filter, so their lists cannot affect it.
class TestProfanityFilter : public QObject {
    Q_OBJECT

    ProfanityFilter shippedFilter;

private slots:
    void initTestCase() {
        // readBadWords returns the lists in a fixed order, which the indexes below depend on:
        // high, low, ignore.
        const QStringList lists = DataFiles::readBadWords(loadXml(shipped("BadWords.xml")));
        shippedFilter.setHighFromList(lists[0]);
        shippedFilter.setLowFromList(lists[1]);
        shippedFilter.setIgnoreFromList(lists[2]);
        // The pattern matches any warning that has text. It must be in place before build(), so
        // that a complaint raised while the patterns are compiled fails the set-up.
        QTest::failOnWarning(QRegularExpression("."));
        shippedFilter.build();
    }

    void shippedLists() {
        // Two-word entries are dropped; every pattern compiles (no trace line above).
        QCOMPARE(shippedFilter.lowEntries().size(), 21);
        QVERIFY(shippedFilter.highEntries().contains("poop"));
        QVERIFY(shippedFilter.highEntries().contains("_{"));
        // High entries match anywhere, so a lone hyphen-minus in that list would refuse names such
        // as Ace-Tank.
        QVERIFY(!shippedFilter.highEntries().contains("-"));
    }

    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("clean");
        // Low priority: whole words with endings, look-alikes, the ignore list.
        QTest::newRow("craps ignored") << "craps" << true;
        QTest::newRow("crap") << "crap" << false;
        QTest::newRow("CRAP") << "CRAP" << false;
        QTest::newRow("cr@p") << "cr@p" << false;
        // The last letter may double before some endings: crap, a second p, then y.
        QTest::newRow("crappy doubled") << "crappy" << false;
        QTest::newRow("crapper doubled") << "crapper" << false;
        QTest::newRow("craping") << "craping" << false;
        // An underscore ends a word here, unlike the regular expression \b, which counts it as
        // part of the word.
        QTest::newRow("crap_x underscore bounds") << "crap_x" << false;
        QTest::newRow("crap-x hyphen bounds") << "crap-x" << false;
        QTest::newRow("scrap letter before") << "scrap" << true;
        // Doubling is not allowed before "ing", so this passes although "craping" above is
        // refused.
        QTest::newRow("crapping no double before ing") << "crapping" << true;
        // A digit after the word is not a word boundary, unlike the underscore and the hyphen.
        QTest::newRow("crap9 digit after") << "crap9" << true;
        // The digit 5 stands in for s, so this reads as a low entry.
        QTest::newRow("a55 look-alikes") << "a55" << false;
        QTest::newRow("asses") << "asses" << false;
        // The entry sits inside a longer word with letters before it, so the low rule does not
        // apply.
        QTest::newRow("class") << "class" << true;
        QTest::newRow("cocky ignored") << "cocky" << true;
        QTest::newRow("spicy ignored") << "spicy" << true;
        QTest::newRow("spics") << "spics" << false;
        QTest::newRow("titter ignored") << "titter" << true;
        // Refused through the doubled t before y; "titter" has the same doubling but is excused by
        // the ignore list.
        QTest::newRow("titty") << "titty" << false;
        QTest::newRow("second word") << "Big crap" << false;
        // High priority: anywhere, also inside words.
        QTest::newRow("poop") << "poop" << false;
        QTest::newRow("poop inside") << "xxpoopyy" << false;
        QTest::newRow("p00p zeros") << "Mrp00pkin" << false;
        // 5 is read as s and 7 as t, and the match may be followed by more letters.
        QTest::newRow("5hi7 look-alikes") << "5hi7head" << false;
        QTest::newRow("fuck inside") << "Tankfucker" << false;
        // Marks.
        QTest::newRow("full stop") << "Ace." << false;
        QTest::newRow("exclamation") << "Ace!" << false;
        QTest::newRow("question") << "Ace?" << false;
        QTest::newRow("round") << "A(ce" << false;
        QTest::newRow("square") << "A]ce" << false;
        QTest::newRow("curly") << "A{ce" << false;
        // The compiler stores such an escape as several bytes in a narrow string, so fromUtf8 is
        // needed to get the single character back. This hyphen is refused, while the ordinary
        // hyphen-minus further down passes.
        QTest::newRow("hyphen sign U+2010") << QString::fromUtf8("A\u2010ce") << false;
        QTest::newRow("inverted exclamation") << QString::fromUtf8("A\u00a1ce") << false;
        QTest::newRow("division sign") << QString::fromUtf8("A\u00f7ce") << false;
        QTest::newRow("macron letter") << QString::fromUtf8("A\u02c9ce") << false;
        QTest::newRow("underscore brace") << "A_{ce" << false;
        QTest::newRow("hyphen-minus") << "Ace-Tank" << true;
        QTest::newRow("underscore") << "Ace_Tank" << true;
        QTest::newRow("at sign") << "Ace@Tank" << true;
        QTest::newRow("dollar") << "Ace$" << true;
        QTest::newRow("ampersand and angles") << "A&<b>" << true;
        // The soft hyphen and the middle dot resemble refused marks but are different characters,
        // so they pass.
        QTest::newRow("soft hyphen") << QString::fromUtf8("A\u00adce") << true;
        QTest::newRow("middle dot") << QString::fromUtf8("A\u00b7ce") << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("plain") << "Kestrel 9" << true;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, clean);
        QCOMPARE(shippedFilter.quickValidate(name), clean);
    }

    void twoWordEntryRefusesNothing() {
        ProfanityFilter f;
        // Filler entries keep the built-in defaults out, since a list that is never set falls back
        // to them. The test then depends on the low list alone.
        f.setHighFromList("zzzz");
        f.setLowFromList("dumb ass");
        f.setIgnoreFromList("qqqq");
        QVERIFY(f.quickValidate("dumb ass"));
        // Dropping the entry must not leave its first word behind as an entry of its own.
        QVERIFY(f.quickValidate("dumb"));
    }

    void entriesAreSplitWithoutTrimming() {
        ProfanityFilter f;
        // Splitting at commas gives "badword", " other", "" and "x y". The space kept in front of
        // "other" gets it dropped just like "x y", and the empty piece goes too; as a pattern it
        // would match every name.
        f.setHighFromList("badword, other,,x y");
        f.setLowFromList("zzzz");
        QCOMPARE(f.highEntries(), QStringList{"badword"});
        QVERIFY(f.quickValidate("other"));
        QVERIFY(!f.quickValidate("mybadwords"));
    }

    void withoutIgnoreEntriesNothingIsExcused() {
        ProfanityFilter f;
        f.setHighFromList("zzzz");
        f.setLowFromList("crap");
        // A lone comma yields only empty pieces, so the list counts as set but holds nothing.
        // Leaving it unset would bring in the defaults, which excuse "craps".
        f.setIgnoreFromList(",");
        QVERIFY(f.ignoreEntries().isEmpty());
        QVERIFY(!f.quickValidate("craps"));
    }

    void doublingNeedsVowelThenDoublingLetter_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("clean");
        // The g follows a vowel and may double, so bag also covers bagg + y.
        QTest::newRow("vowel + g doubles") << "bag"
                                           << "baggy" << false;
        QTest::newRow("vowel + g, ers") << "bag"
                                        << "baggers" << false;
        // As with "ing", no doubling is accepted before "ed".
        QTest::newRow("no double before ed") << "bag"
                                             << "bagged" << true;
        // The l before the final d is a consonant, so only the undoubled form in the next row is
        // refused.
        QTest::newRow("consonant before the last letter") << "bald"
                                                          << "baldder" << true;
        QTest::newRow("consonant before, plain ending") << "bald"
                                                        << "balder" << false;
        // The y is added straight to the entry, so no doubling is involved.
        QTest::newRow("vowel + k not a doubling letter") << "hack"
                                                         << "hacky" << false;
        // Matching ignores case, as the CRAP row shows, but the test for a doubling letter does
        // not: a capital G gets no doubled form.
        QTest::newRow("upper-case last letter does not double") << "baG"
                                                                << "baGGy" << true;
    }
    void doublingNeedsVowelThenDoublingLetter() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        ProfanityFilter f;
        f.setHighFromList("zzzz");
        f.setLowFromList(entry);
        f.setIgnoreFromList("qqqq");
        QTEST(f.quickValidate(name), "clean");
    }

    void settingAListClearsTheBuild() {
        ProfanityFilter f;
        // Building with no lists set is allowed and uses the defaults.
        f.build();
        QVERIFY(f.isBuilt());
        f.setHighFromList("zzzz");
        QVERIFY(!f.isBuilt());
        // The name is checked against the new list because quickValidate builds first, which the
        // next line confirms.
        QVERIFY(!f.quickValidate("azzzz"));
        QVERIFY(f.isBuilt());
    }

    void defaultsForUnsetLists() {
        ProfanityFilter f;
        f.build();
        QCOMPARE(f.highEntries().size(), 5);
        QVERIFY(!f.highEntries().contains("poop"));
        QCOMPARE(f.lowEntries().size(), 18); // 20 default entries, two of them two-word
        // The defaults are not the same as the shipped lists, so tests of one say nothing about
        // the other.
        QVERIFY(!f.lowEntries().contains("bitch"));
        QVERIFY(f.ignoreEntries().contains("craps"));
        QVERIFY(!f.quickValidate("crap"));
        QVERIFY(f.quickValidate("craps"));
        QVERIFY(f.quickValidate("Ace.")); // marks are in the shipped list only
    }
};

QTEST_GUILESS_MAIN(TestProfanityFilter)
#include "tst_profanityfilter.moc"
