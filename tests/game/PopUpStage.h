#pragma once

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/managers/PopUpManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>

#include <memory>

// A stage with a Root for pop-up tests: the asset folders loaded once, a fresh stage, Root and
// registry per test, a manual main juggler, and taps on display objects.
class PopUpStage {
public:
    // Loads the folders from the built assets; false when the store did not complete.
    bool load(const QStringList& folders) {
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        store = std::make_unique<kf::AssetManager>();
        for (const QString& folder : folders)
            store->enqueue(folder);
        QSignalSpy done(store.get(), &kf::AssetManager::completed);
        store->loadQueue();
        return !done.isEmpty() || done.wait(10000);
    }
    void setUp(QObject* owner) {
        kf::Juggler::main().purge();
        PopUpManager::reset();
        stage = new kf::Stage(owner);
        root = new Root;
        stage->addChild(root);
        Root::setRoot(root);
        Root::setAssets(store.get());
    }
    void tearDown() {
        PopUpManager::reset();
        flush();
        delete stage;
        stage = nullptr;
        root = nullptr;
        Root::setRoot(nullptr);
        Root::setAssets(nullptr);
        kf::Juggler::main().purge();
    }

    static void flush() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Advances the main juggler in frames of 0.05 s.
    static void advance(double seconds) {
        for (int i = 0, n = qRound(seconds / 0.05); i < n; ++i)
            kf::Juggler::main().advanceTime(0.05);
    }
    void tapAt(const QPointF& at) {
        stage->injectTouch(0, kf::TouchPhase::Began, at);
        stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    void tap(const kf::DisplayObject* object) { tapAt(object->bounds(nullptr).center()); }

    std::unique_ptr<kf::AssetManager> store;
    kf::Stage* stage = nullptr;
    Root* root = nullptr;
};
