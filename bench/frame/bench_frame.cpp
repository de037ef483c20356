// Per-frame cost of every battlefield as the game plays it: the game started headless by its
// entry object, each level built by the single-player section (bots from the map's records, the
// tank with its garage record, the following camera at zoom 0.8, the HUD) and driven for 30 s of
// game time by scripted input (the movement keys turned every 2 s, a finger held on the shooting
// pad and moved round the tank, lifted every third second). The maps are every battlefield tile
// map of the asset folder "maps", so new ones join without a change here.
//
// Per map it prints the update (frame clock: juggler and Root's frame handler with the section's
// update) and the render (Stage::renderToImage, headless raster) as median and 99th percentile,
// the display items drawn in a frame (median) and the process CPU time of a frame, update and
// render (median and 99th percentile, every thread). On a shared machine the render's wall-clock
// percentile also holds the time the process waited for a core; the CPU time does not. The goals
// follow as ratios of figure to goal (at most 1 meets the goal).
//
//   bench_frame [--frames N] [--maps name,name...] [--first-frames DIR]
//
// --first-frames writes each map's first frame (BattlefieldRun::firstFrame) as DIR/<map>.png and
// the list of their digests as DIR/first-frames.sha256, the references of the frame comparison
// test (tests/fixtures/frames).
#include "BattlefieldRun.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyboardState.h"
#include "game/data/GameData.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Items the scene paints in a frame: visible, not fully transparent, with content, on the stage.
int itemsDrawn(const kf::Stage& stage) {
    int n = 0;
    const QList<QGraphicsItem*> items =
        stage.scene()->items(QRectF(0, 0, kf::Stage::Width, kf::Stage::Height));
    for (const QGraphicsItem* item : items)
        if (item->isVisible() && item->effectiveOpacity() > 0 && !item->boundingRect().isEmpty())
            ++n;
    return n;
}

struct Figures {
    double updateMedian = 0, updateP99 = 0, renderMedian = 0, renderP99 = 0, items = 0, cpu = 0, cpuP99 = 0;
};

Figures play(BattlefieldRun& run, int frames) {
    // Movement on the left: the keys W A S D drive the tank.
    GameData::isLeftMovement = true;
    kf::KeyboardState& keys = kf::KeyboardState::shared();
    const int moves[4] = {Qt::Key_D, Qt::Key_S, Qt::Key_A, Qt::Key_W};
    constexpr int Finger = 7;
    bool fingerDown = false;
    QPointF fingerAt;
    std::vector<double> update, render, items, cpu;
    QElapsedTimer t;
    // One picture for every frame, as the window's backing store is one for the whole run.
    QImage frame(kf::Stage::Width, kf::Stage::Height, QImage::Format_ARGB32_Premultiplied);
    // Two seconds for the HUD to slide in and the tank to spawn, then the measured frames.
    const int warmUp = 120;
    for (int i = 0; i < warmUp + frames; ++i) {
        if (i % 120 == 0) {
            keys.releaseAll();
            keys.press(moves[(i / 120) % 4]);
        }
        const double a = i * BattlefieldRun::Frame * 1.3;
        const QPointF at(640 + 320 * std::cos(a), 360 + 200 * std::sin(a));
        const bool shooting = (i / 60) % 3 != 2;
        if (shooting) {
            run.stage().injectTouch(Finger, fingerDown ? kf::TouchPhase::Moved : kf::TouchPhase::Began, at);
            fingerAt = at;
            fingerDown = true;
        } else if (fingerDown) {
            run.stage().injectTouch(Finger, kf::TouchPhase::Ended, fingerAt);
            fingerDown = false;
        }

        const double cpu0 = BattlefieldRun::cpuMillis();
        t.start();
        run.frame();
        const double u = double(t.nsecsElapsed()) / 1e6;
        t.start();
        run.stage().render(frame);
        const double r = double(t.nsecsElapsed()) / 1e6;
        const double c = BattlefieldRun::cpuMillis() - cpu0;
        if (i >= warmUp) {
            update.push_back(u);
            render.push_back(r);
            cpu.push_back(c);
            items.push_back(itemsDrawn(run.stage()));
        }
        run.settle();
    }
    keys.releaseAll();
    if (fingerDown)
        run.stage().injectTouch(Finger, kf::TouchPhase::Ended, fingerAt);
    return {percentile(update, 0.5),  percentile(update, 0.99), percentile(render, 0.5),
            percentile(render, 0.99), percentile(items, 0.5),   percentile(cpu, 0.5),
            percentile(cpu, 0.99)};
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("Measured frames per map."), QStringLiteral("n"),
                                          QStringLiteral("1800"));
    const QCommandLineOption mapsOption(QStringLiteral("maps"),
                                        QStringLiteral("Only these maps (comma separated)."),
                                        QStringLiteral("names"));
    const QCommandLineOption firstOption(
        QStringLiteral("first-frames"),
        QStringLiteral("Write each map's first frame as a PNG into this folder."), QStringLiteral("dir"));
    parser.addOptions({framesOption, mapsOption, firstOption});
    parser.addHelpOption();
    parser.process(app);
    const int frames = std::max(1, parser.value(framesOption).toInt());
    const QStringList only = parser.value(mapsOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString firstDir = parser.value(firstOption);
    QStringList digests;
    if (!firstDir.isEmpty())
        QDir().mkpath(firstDir);

    kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
    BattlefieldRun run;
    if (!run.ready()) {
        std::fprintf(stderr, "bench_frame: the game did not reach the single-player section\n");
        return 1;
    }
    std::printf("%-22s %8s %8s | %8s %8s | %6s | %8s %8s\n", "map (ms per frame)", "update", "p99", "render",
                "p99", "items", "cpu", "p99");
    Figures practice, level20;
    bool havePractice = false, haveLevel20 = false;
    double worstUpdate = 0;
    for (const BattlefieldRun::Map& map : BattlefieldRun::mapsIn(QStringLiteral(KF_ASSETS_DIR "/maps"))) {
        if (!only.isEmpty() && !only.contains(map.name))
            continue;
        if (!run.buildLevel(map)) {
            std::printf("%-22s not built\n", qPrintable(map.name));
            continue;
        }
        if (!firstDir.isEmpty()) {
            const QImage first = run.firstFrame();
            first.save(QDir(firstDir).filePath(map.name + QStringLiteral(".png")));
            digests.append(BattlefieldRun::digest(first) + QStringLiteral("  ") + map.name);
        }
        const Figures f = play(run, frames);
        run.removeLevel();
        std::printf("%-22s %8.3f %8.3f | %8.2f %8.2f | %6.0f | %8.2f %8.2f\n", qPrintable(map.name),
                    f.updateMedian, f.updateP99, f.renderMedian, f.renderP99, f.items, f.cpu, f.cpuP99);
        std::fflush(stdout);
        worstUpdate = std::max(worstUpdate, f.updateMedian);
        if (map.name == QLatin1String("practice_map"))
            practice = f, havePractice = true;
        if (map.name == QLatin1String("singleplayer_map_20"))
            level20 = f, haveLevel20 = true;
    }
    if (!firstDir.isEmpty()) {
        QFile list(QDir(firstDir).filePath(QStringLiteral("first-frames.sha256")));
        if (list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            list.write((digests.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    std::printf("goals (figure / goal, at most 1 meets it):\n");
    if (haveLevel20)
        std::printf("  level 20 render median %.2f / 2.5 = %.2f   p99 %.2f / 3.5 = %.2f\n",
                    level20.renderMedian, level20.renderMedian / 2.5, level20.renderP99,
                    level20.renderP99 / 3.5);
    if (havePractice)
        std::printf("  practice render median %.2f / 2.0 = %.2f\n", practice.renderMedian,
                    practice.renderMedian / 2.0);
    std::printf("  worst update median %.3f / 0.1 = %.2f\n", worstUpdate, worstUpdate / 0.1);
    return 0;
}
