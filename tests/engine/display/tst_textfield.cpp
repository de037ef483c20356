/*
 * Checks how a TextField measures its text and how its two fitting modes work: auto-size changes
 * the box to suit the text, while auto-scale changes the font size to suit the box. The tests set
 * the font and box, switch a mode on, and then compare size(), textSize(), fittedFontSize() and
 * font(), which must agree with one another. Changes made after a mode is switched on must be
 * taken into account without a further call. No stage or window is involved.
 */
#include "engine/display/TextField.h"

#include <QTest>

using namespace kf;

class TestTextField : public QObject {
    Q_OBJECT
private slots:
    void markupIsShownAsTyped() {
        TextField plain(1000, 50, "Field");
        TextField markup(1000, 50, "<b>Field</b>");
        plain.setFontSize(20);
        markup.setFontSize(20);
        // Shown literally, the second string has 12 characters against 5. Read as markup it would
        // be the same word in bold, slightly wider but well short of 1.5 times.
        QVERIFY(markup.textSize().width() > plain.textSize().width() * 1.5);
    }

    void autoSize_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("widthChanges");
        QTest::addColumn<bool>("heightChanges");
        QTest::newRow("none") << int(TextField::AutoSize::None) << false << false;
        QTest::newRow("horizontal") << int(TextField::AutoSize::Horizontal) << true << false;
        QTest::newRow("vertical") << int(TextField::AutoSize::Vertical) << false << true;
        QTest::newRow("both") << int(TextField::AutoSize::Both) << true << true;
    }
    void autoSize() {
        QFETCH(int, mode);
        QFETCH(bool, widthChanges);
        QFETCH(bool, heightChanges);
        // The text is wider than 100 and a 16 px line is higher than 10, so a side that the mode
        // frees has to change and one that stays equal was really held.
        TextField field(100, 10, "a rather long line of text that cannot fit");
        field.setFontSize(16);
        field.setAutoSize(TextField::AutoSize(mode));
        QCOMPARE(field.size().width() != 100, widthChanges);
        QCOMPARE(field.size().height() != 10, heightChanges);
        // More than twice the font size means more than one line.
        if (mode == int(TextField::AutoSize::Vertical)) // wrapped at the fixed width
            QVERIFY(field.size().height() > 2 * 16);
        if (mode == int(TextField::AutoSize::Both)) // one line
            QVERIFY(field.size().height() < 2 * 16 && field.size().width() > 200);
        QCOMPARE(field.bounds(&field).size(), field.size());
    }

    void autoSizeFollowsTheText() {
        TextField field(0, 0, "ab");
        field.setAutoSize(TextField::AutoSize::Both);
        const double shortWidth = field.size().width();
        field.setText("abababab");
        // The new text is four times the old one. Asking for just over double leaves room for any
        // fixed margin in the width.
        QVERIFY(field.size().width() > shortWidth * 2);
    }

    // Auto-scale keeps the box and brings the text inside it, shrinking the font no lower than
    // the floor; a text that already fits keeps its size.
    void autoScaleFitsTheBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<bool>("shrinks");
        const QString sentence = QStringLiteral("Reach the exit within 30 seconds with all 8 coins");
        QTest::newRow("short text keeps its size")
            << QStringLiteral("Go") << true << QSizeF(200, 40) << false;
        QTest::newRow("one line, too wide") << sentence << false << QSizeF(260, 40) << true;
        QTest::newRow("wrapped, too tall") << sentence << true << QSizeF(260, 40) << true;
        // Differs from the row above in the height alone: wrapped lines that overflow 40 fit into
        // 200, so the font must stay at 24.
        QTest::newRow("wrapped, room for lines") << sentence << true << QSizeF(260, 200) << false;
        // Wrapping at spaces cannot help a single word, so its width has to drive the shrinking.
        QTest::newRow("one long word in a wrapping box")
            << QStringLiteral("Infiltration") << true << QSizeF(60, 100) << true;
    }
    void autoScaleFitsTheBox() {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(QSizeF, box);
        QFETCH(bool, shrinks);
        TextField field(box.width(), box.height(), text);
        // A named font keeps the measurements from depending on the platform's default font.
        field.setFontName("DejaVu Sans");
        field.setFontSize(24);
        field.setWordWrap(wrap);
        // The floor has to be low enough for the shrinking rows to fit above it, or the size check
        // below would fail.
        field.setMinFontSize(6);
        field.setAutoScale(true);
        QCOMPARE(field.size(), box); // the box stays
        QCOMPARE(field.fittedFontSize() < 24, shrinks);
        QCOMPARE(field.fontSize(), 24.0); // the asked size is kept for when the text changes
        // QFont takes whole pixels, so a fitted size with a fraction would be cut here.
        QCOMPARE(field.font().pixelSize(), int(field.fittedFontSize()));
        const QSizeF needed = field.textSize();
        QVERIFY2(needed.width() <= box.width() + 0.01 && needed.height() <= box.height() + 0.01,
                 qPrintable(QStringLiteral("%1 x %2 at %3 px")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(field.fittedFontSize())));
        if (shrinks) { // the largest size that fits: one pixel more would not
            // This field has no auto-scale, so textSize() measures at exactly the size given, one
            // pixel above the fitted one. Exceeding the box on either side is enough.
            TextField larger(box.width(), box.height(), text);
            larger.setFontName("DejaVu Sans");
            larger.setFontSize(field.fittedFontSize() + 1);
            larger.setWordWrap(wrap);
            const QSizeF over = larger.textSize();
            QVERIFY(over.width() > box.width() + 0.01 || over.height() > box.height() + 0.01);
        }
    }

    void autoScaleStopsAtTheFloorAndFollowsTheText() {
        TextField field(40, 10, "far too much text for so small a box");
        field.setFontName("DejaVu Sans");
        field.setFontSize(30);
        field.setMinFontSize(9);
        field.setAutoScale(true);
        QCOMPARE(field.fittedFontSize(), 9.0); // drawn at the floor, clipped to the box
        field.setText("a");
        // Changing the text or the box has to fit the font again, starting from the asked 30 and
        // not from the 9 reached before.
        field.setSize(QSizeF(200, 60));
        QCOMPARE(field.fittedFontSize(), 30.0); // back to full size once it fits
        field.setText("far too much text for so small a box, far too much");
        QVERIFY(field.fittedFontSize() < 30);
        // The long text still does not fit, yet without auto-scale the asked size returns.
        field.setAutoScale(false);
        QCOMPARE(field.fittedFontSize(), 30.0);
        QCOMPARE(field.font().pixelSize(), 30);
    }

    void autoSizeWinsOverAutoScale() {
        TextField field(50, 10, "a rather long line of text");
        field.setFontSize(20);
        field.setAutoScale(true);
        // Auto-scale is already on with a box that is too small, so switching auto-size on must
        // also undo any shrinking.
        field.setAutoSize(TextField::AutoSize::Both);
        QCOMPARE(field.fittedFontSize(), 20.0);
        QVERIFY(field.size().width() > 50);
    }

    void fontSettings() {
        TextField field(100, 20);
        field.setFontName("DejaVu Sans");
        field.setFontSize(24);
        field.setBold(true);
        const QFont f = field.font();
        QCOMPARE(f.family(), QString("DejaVu Sans"));
        QCOMPARE(f.pixelSize(), 24);
        QVERIFY(f.bold());
        field.setHAlign(Qt::AlignRight | Qt::AlignTop); // only the horizontal part is taken
        QCOMPARE(field.hAlign(), Qt::Alignment(Qt::AlignRight));
    }
};

// The application object made by QTEST_MAIN has to exist before fonts can be measured.
QTEST_MAIN(TestTextField)
#include "tst_textfield.moc"
