/*
 * Checks that pictures survive being encoded as PNG, and that saving without a dialog writes
 * exactly one file into the chosen folder. The encoder is tested in memory, the saving through the
 * file it leaves on disk. The target folder is a static setting, so it is set inside a test and
 * reset after each one. The run needs the offscreen platform, because one test compares the
 * platform name.
 */
#include "engine/runtime/PngEncoder.h"
#include "engine/runtime/SaveDialog.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using kf::PngEncoder;
using kf::SaveDialog;

namespace {
// An opaque picture as the result screen composes it: white paper with some ink.
QImage composedPicture() {
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(8, 8, 20, 10), QColor(0x24, 0x37, 0xAA));
    painter.fillRect(QRect(40, 20, 16, 16), QColor(0xA9, 0x07, 0x07));
    return image;
}
} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and data row, also after a failed one, so no later test inherits a
    // folder that has been deleted.
    void cleanup() { SaveDialog::setTargetFolder({}); }
    void encoderRoundTrips_data();
    void encoderRoundTrips();
    void encoderGivesNothingForANullPicture();
    void headlessSavesUnderTheDefaultName_data();
    void headlessSavesUnderTheDefaultName();
    void headlessFailureSavesNothing();
};

void TestSaveDialog::encoderRoundTrips_data() {
    QTest::addColumn<QImage>("image");
    QTest::newRow("opaque") << composedPicture();
    // ARGB32 is not premultiplied, and PNG stores colours the same way, so a half-transparent
    // colour comes back without rounding.
    QImage translucent(5, 7, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 200, 30, 128));
    QTest::newRow("with alpha") << translucent;
}

void TestSaveDialog::encoderRoundTrips() {
    QFETCH(QImage, image);
    const QByteArray png = PngEncoder::encode(image);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(png, "PNG"));
    // The decoder may pick another pixel format. Converting back first keeps the comparison to the
    // pixels.
    QCOMPARE(decoded.convertToFormat(image.format()), image);
}

void TestSaveDialog::encoderGivesNothingForANullPicture() {
    QVERIFY(PngEncoder::encode(QImage()).isEmpty());
}

void TestSaveDialog::headlessSavesUnderTheDefaultName_data() {
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "WinScreen.png"
                           << "WinScreen.png";
    // Only the file-name part counts: a default name cannot lead out of the folder.
    QTest::newRow("with folders") << "../../elsewhere/WinScreen.png"
                                  << "WinScreen.png";
    QTest::newRow("empty") << ""
                           << "image.png";
}

void TestSaveDialog::headlessSavesUnderTheDefaultName() {
    QFETCH(QString, defaultName);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither level of this folder exists yet, so saving has to create both.
    const QString folder = dir.filePath("pictures/saved");
    SaveDialog::setTargetFolder(folder);
    QVERIFY(!SaveDialog::usesDialog());

    const QImage picture = composedPicture();
    const QString path = SaveDialog::saveImage(picture, defaultName);
    QCOMPARE(path, QDir(folder).filePath(written));
    QImage back(path, "PNG");
    QCOMPARE(back.convertToFormat(picture.format()), picture);
    // The list must match exactly, so a leftover temporary file would fail the test too.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
}

void TestSaveDialog::headlessFailureSavesNothing() {
    QTemporaryDir dir;
    SaveDialog::setTargetFolder(dir.path());
    // A null picture gives an empty path, the sign that nothing was saved.
    QVERIFY(SaveDialog::saveImage(QImage(), "WinScreen.png").isEmpty());
    // The offscreen platform never asks, even without a target folder.
    SaveDialog::setTargetFolder({});
    QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
    QVERIFY(!SaveDialog::usesDialog());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
