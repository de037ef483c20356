#pragma once

#include "engine/assets/AssetManager.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QVector>

// Small helpers that build asset folders for the store's tests.
namespace fixtures {

// Copies a folder tree (files only) from `from` to `to`.
void copyTree(const QString& from, const QString& to);
// Writes a PNG of one colour, creating its folder.
void writePng(const QString& path, const QSize& size, const QColor& color);
void writeText(const QString& path, const QByteArray& text);
// The test fixture folder tests/fixtures/assets/store copied to `dir`, with its pictures painted:
// ui/ui_atlas.png (64x40, a colour per region, see regionColor) and logo.png (10x6, red).
void makeStore(const QString& dir);
// The colour painted into a sub-texture region of the store's ui_atlas.png.
QColor regionColor(const QString& subTexture);

// Runs the queue to its end on the event loop and records what it reported.
struct LoadRecord {
    QVector<double> progress;
    int completed = 0;
};
LoadRecord loadAndWait(kf::AssetManager& store);

} // namespace fixtures
