// Per-frame cost of a running single-player level: the game update (physics, tank, bots, bullets,
// rules) and the raster render of the stage, over 1,800 frames with the movement stick held and
// turned every 2 s. Prints median and 99th percentile in milliseconds.
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyboardState.h"
#include "game/core/Root.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/managers/GameRulesManager.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void run(kf::Stage& stage, Root* root, const char* label, int matchType, const QString& tmx) {
    GameData::CURRENT_MATCH_TYPE = matchType;
    GameData::isGameOver = false;
    // Movement on the left: the keys W A S D drive the tank.
    GameData::isLeftMovement = true;
    auto* screen = new SinglePlayerScreen(tmx);
    root->addChild(screen);
    screen->showScreen();
    auto* hud = new GameHud();
    root->addChild(hud);
    screen->setHud(hud);
    GameRulesManager::init(screen);
    const int keys[4] = {Qt::Key_D, Qt::Key_S, Qt::Key_A, Qt::Key_W};
    std::vector<double> update, render;
    QImage frame(kf::Stage::Width, kf::Stage::Height, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    for (int i = 0; i < 1800; ++i) {
        if (i % 120 == 0 && hud->rightStick()) {
            kf::KeyboardState::shared().releaseAll();
            kf::KeyboardState::shared().press(keys[(i / 120) % 4]);
        }
        kf::Juggler::main().advanceTime(1.0 / 60);
        t.start();
        screen->updateScreen(1.0 / 60);
        update.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        frame = stage.renderToImage();
        render.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("%-28s update median %.3f ms  p99 %.3f ms | render median %.2f ms  p99 %.2f ms\n", label,
                percentile(update, 0.5), percentile(update, 0.99), percentile(render, 0.5), percentile(render, 0.99));
    screen->hideScreen();
    screen->dispose();
    hud->dispose();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MatchTicker::defaultMode = MatchTicker::Mode::Manual;
    kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
    kf::AssetManager store;
    for (const char* folder : {"fonts", "permcontent", "singleplayercontent", "maps", "game_effects_layers"})
        store.enqueue(QString::fromLatin1(folder));
    QEventLoop loop;
    QObject::connect(&store, &kf::AssetManager::completed, &loop, &QEventLoop::quit);
    store.loadQueue();
    if (store.isLoading())
        loop.exec();
    QFile f(QStringLiteral(KF_ASSETS_DIR "/data/MapData.xml"));
    if (f.open(QIODevice::ReadOnly)) {
        QDomDocument doc;
        doc.setContent(&f);
        DataFiles::readMapData(doc);
    }
    kf::Stage stage;
    auto* root = new Root();
    Root::setRoot(root);
    Root::setAssets(&store);
    SinglePlayerSection::singlePlayerAssets = &store;
    stage.addChild(root);
    HudLinks::currentUIState = [] { return QStringLiteral("singlePlayerSectionState"); };
    GameData::playerProfile = std::make_unique<UserProfile>();

    run(stage, root, "practice_map", 2, store.getTileMapPath(QStringLiteral("practice_map")));
    const QString level = store.getTileMapPath(QStringLiteral("singleplayer_map_1"));
    run(stage, root, level.isEmpty() ? "infiltration (arena fixture)" : "singleplayer_map_1", 4,
        level.isEmpty() ? QStringLiteral(KF_FIXTURES_DIR "/maps/arena.tmx") : level);
    return 0;
}
