#pragma once

#include <QString>

class QImage;
class QWidget;

namespace kf {

// Saves a picture as a PNG file where the player chooses.
//
// On a desktop with widgets it asks with the file dialog, starting at the given default name.
// Headless (the offscreen platform, or no widget application), or when a target folder is set,
// it asks nothing and writes the default name into the target folder (the user's pictures folder
// unless set). Only the file-name part of the default name is used.
class SaveDialog {
public:
    // The path written, or an empty string when cancelled or when writing failed.
    static QString saveImage(const QImage& image, const QString& defaultName, QWidget* parent = nullptr);

    // A folder to save into without asking; empty restores asking where a dialog can be shown.
    static void setTargetFolder(const QString& folder);
    static QString targetFolder();
    // Whether saveImage() would show a dialog now.
    static bool usesDialog();
};

} // namespace kf
