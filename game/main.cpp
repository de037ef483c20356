#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/input/KeyboardState.h"
#include "engine/runtime/Application.h"
#include "game/core/KestrelField.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <memory>

namespace {

// Smoke runs: PNGs of the stage at the moments a player sees first, written into `dir`:
// "logo.png" 1 s in, "loading_start.png" at the load's first report (the bar shown, not yet
// filled), "loading_half.png" at the first report of half or more, "menu.png" 1 s after the
// hand-over (the splash gone).
void takeSnapshots(const QString& dir, kf::Stage* stage, KestrelField* game) {
    QDir().mkpath(dir);
    auto save = [dir, stage](const QString& name) { stage->renderToImage().save(QDir(dir).filePath(name)); };
    QTimer::singleShot(1000, game, [save] { save(QStringLiteral("logo.png")); });
    auto started = std::make_shared<bool>(false);
    auto half = std::make_shared<bool>(false);
    QObject::connect(game, &KestrelField::loadProgress, game, [save, started, half](double ratio) {
        if (!*started) {
            *started = true;
            save(QStringLiteral("loading_start.png"));
        }
        if (!*half && ratio >= 0.5 && ratio < 1) {
            *half = true;
            save(QStringLiteral("loading_half.png"));
        }
    });
    QObject::connect(game, &KestrelField::handedOver, game, [game, save] {
        QTimer::singleShot(1000, game, [save] { save(QStringLiteral("menu.png")); });
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel Field"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Quit after this many milliseconds (smoke runs)."),
                                       QStringLiteral("ms"));
    parser.addOption(quitAfter);
    const QCommandLineOption assets(
        QStringLiteral("assets"),
        QStringLiteral("Read the assets from this folder (overrides KF_ASSETS_DIR; by "
                       "default the folder the build or the installation made)."),
        QStringLiteral("dir"));
    parser.addOption(assets);
    const QCommandLineOption snapshots(
        QStringLiteral("snapshots"),
        QStringLiteral("Write PNGs of the logo, the loading bar and the menu into this folder (smoke runs)."),
        QStringLiteral("dir"));
    parser.addOption(snapshots);
    parser.process(app);

    kf::AssetManager::setAssetsRoot(
        KestrelField::locateAssets(parser.value(assets), QCoreApplication::applicationDirPath(),
                                   QStringLiteral(KF_INSTALLED_ASSETS), QStringLiteral(KF_ASSETS_DIR)));

    kf::Stage stage;
    kf::StageView view(&stage);
    view.setWindowTitle(QStringLiteral("Kestrel Field"));
    view.resize(kf::Stage::Width, kf::Stage::Height);
    // Desktop keys reach the on-screen sticks (W A S D moves, the arrows aim); every key counts as
    // released when the window loses focus.
    kf::KeyboardState::shared().attachTo(&view);

    kf::FrameClock clock;
    QObject::connect(&clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);

    kf::Application::instance();
    KestrelField game(&stage, &clock);
    if (parser.isSet(snapshots))
        takeSnapshots(parser.value(snapshots), &stage, &game);
    view.show();
    kf::Application::instance()->watchWindow(view.windowHandle());

    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        if (ok && ms >= 0)
            QTimer::singleShot(ms, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
