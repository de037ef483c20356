/*
 * Encodes the picture first, then settles on a path by dialog or by folder, and writes the bytes
 * there. usesDialog() makes that choice from the static folder setting and the kind of application
 * running.
 */
#include "engine/runtime/SaveDialog.h"

#include "engine/runtime/PngEncoder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>

namespace kf {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // Write errors surface in commit(), which replaces an existing file only on success.
    return file.commit();
}
} // namespace

void SaveDialog::setTargetFolder(const QString& folder) {
    folderSetting() = folder;
}

QString SaveDialog::targetFolder() {
    return folderSetting();
}

bool SaveDialog::usesDialog() {
    if (!folderSetting().isEmpty())
        return false;
    // QFileDialog is a widget and needs a QApplication; a QGuiApplication alone is not enough.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

QString SaveDialog::saveImage(const QImage& image, const QString& defaultName, QWidget* parent) {
    const QByteArray bytes = PngEncoder::encode(image);
    if (bytes.isEmpty())
        return {};
    // "a/b/shot.png" becomes "shot.png"; a name ending in a slash leaves nothing and takes the
    // default below.
    QString name = QFileInfo(defaultName).fileName();
    if (name.isEmpty())
        name = QStringLiteral("image.png");

    QString path;
    if (usesDialog()) {
        const QString start =
            QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(name);
        path = QFileDialog::getSaveFileName(parent, QObject::tr("Save picture"), start,
                                            QObject::tr("PNG pictures (*.png)"));
        if (path.isEmpty())
            return {};
    } else {
        QString folder = folderSetting();
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // mkpath() also succeeds when the folder already exists, so only a real failure to create
        // it ends the save.
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return {};
        path = QDir(folder).filePath(name);
    }
    return writeFile(path, bytes) ? path : QString();
}

} // namespace kf
