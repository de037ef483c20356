#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/input/KeyboardState.h"
#include "engine/runtime/Application.h"
#include "game/core/KestrelField.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel Field"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Quit after this many milliseconds (smoke runs)."),
                                       QStringLiteral("ms"));
    parser.addOption(quitAfter);
    parser.process(app);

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
