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
        TextField field(100, 10, "a rather long line of text that cannot fit");
        field.setFontSize(16);
        field.setAutoSize(TextField::AutoSize(mode));
        QCOMPARE(field.size().width() != 100, widthChanges);
        QCOMPARE(field.size().height() != 10, heightChanges);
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
        QVERIFY(field.size().width() > shortWidth * 2);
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

QTEST_MAIN(TestTextField)
#include "tst_textfield.moc"
