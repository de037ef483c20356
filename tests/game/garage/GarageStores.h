#pragma once

#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/ui/uistates/garage/GarageSection.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <memory>

// The shared store (fonts and the permanent pictures) and the garage's own store, loaded once per
// test process from the built assets; and where pictures of the garage are written for a look.
class GarageStores {
public:
    static kf::AssetManager* load(const QStringList& folders) {
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        auto* store = new kf::AssetManager();
        for (const QString& folder : folders)
            store->enqueue(folder);
        QSignalSpy done(store, &kf::AssetManager::completed);
        store->loadQueue();
        if (done.isEmpty())
            done.wait(20000);
        return store;
    }
    static kf::AssetManager* shared() {
        static kf::AssetManager* s = load({QStringLiteral("fonts"), QStringLiteral("data"), QStringLiteral("permcontent")});
        return s;
    }
    static kf::AssetManager* garage() {
        static kf::AssetManager* s = load({QStringLiteral("garagecontent")});
        return s;
    }
    // Both stores in place, as the garage has them once its store has loaded.
    static void install() {
        Root::setAssets(shared());
        GarageSection::garageAssets = garage();
    }

    // Writes a frame to build/garage-shots/<name>.png.
    static QString save(const kf::Stage& stage, const QString& name) {
        const QString dir = QStringLiteral(KF_BINARY_DIR "/garage-shots");
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        stage.renderToImage().save(path);
        return path;
    }
};
