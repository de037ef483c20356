/*
 * Boots the game without a window and makes it a program driven by lines of text. run sets the
 * global services first, then builds the stage, the clock and the asset store, and starts loading;
 * the rest of the start-up happens in the store's completed handler, inside app.exec(). From then
 * on commands reach the driver's handler, while uiLine and BubbleWatch turn events and bubbles
 * into text. What they produce leaves through say, the same way as the ready line that the waiting
 * test looks for.
 */
#include "DriverKit.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/net/NetInvitation.h"
#include "engine/net/NetUser.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/sound/SoundManager.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"

#include "StdinCommands.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>

#include <cstdio>

namespace driver {

void say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Stdout is a pipe under the tests and would be buffered in blocks; without the flush a
    // waiting test would not see the line in time.
    std::fflush(stdout);
}

QString userName(const QVariant& user) {
    return user.value<kf::NetUser>().name;
}

// ConnectionDriver listens for exactly these types, so an event missing here is not printed. A new
// type that carries a detail also needs its branch in uiLine.
const QStringList& uiEventTypes() {
    static const QStringList types = {CustomSFXEvent::CONNECTION_ERROR_AT_GATE,
                                      CustomSFXEvent::CONNECTION_LOST,
                                      CustomSFXEvent::LOGIN_ERROR,
                                      CustomSFXEvent::UDP_ERROR,
                                      CustomSFXEvent::LOBBY_ENTERED,
                                      CustomSFXEvent::USER_ONLINE_ADDED,
                                      CustomSFXEvent::USER_UPDATED,
                                      CustomSFXEvent::USER_LEFT,
                                      CustomSFXEvent::CHALLENGE_RECIEVED,
                                      CustomSFXEvent::OPP_CHALLENGE_ACCEPTED,
                                      CustomSFXEvent::OPP_CHALLENGE_REJECTED,
                                      CustomSFXEvent::ENTER_WAITING_IN_LOBBY,
                                      CustomSFXEvent::EXIT_WAITING_IN_LOBBY,
                                      CustomSFXEvent::PREPARE_FOR_FIGHT};
    return types;
}

QString uiLine(kf::Event& e) {
    QString detail;
    if (auto* c = dynamic_cast<CustomSFXEvent*>(&e)) {
        if (e.type() == CustomSFXEvent::EXIT_WAITING_IN_LOBBY)
            detail = c->challengeResult;
        else if (e.type() == CustomSFXEvent::USER_ONLINE_ADDED)
            detail = userName(c->newUser);
        else if (e.type() == CustomSFXEvent::USER_UPDATED)
            detail = userName(c->updatedUser);
        else if (e.type() == CustomSFXEvent::USER_LEFT)
            detail = userName(c->leftUser);
        else if (e.type() == CustomSFXEvent::OPP_CHALLENGE_ACCEPTED)
            detail = userName(c->inviteeUser);
        else if (e.type() == CustomSFXEvent::CHALLENGE_RECIEVED)
            detail = c->invite.value<kf::NetInvitation>().params.getUtf(Constants::CHALLENGE_ROOM_NAME);
    }
    // Types without a branch above have an empty detail, and trimmed() drops the space left behind
    // it.
    return QStringLiteral("ui %1 %2").arg(e.type(), detail).trimmed();
}

// Meant to be called again and again, as a bubble is found only while it is a child of the stage;
// m_seen keeps repeated scans from printing it twice. A null root just means that the progress
// bubble is not left out.
void BubbleWatch::scan(kf::Stage* stage, Root* root) {
    NotificationManager* n = root ? root->notificationManager() : nullptr;
    for (kf::DisplayObject* child : stage->children()) {
        auto* b = qobject_cast<BubbleNotifications*>(child);
        if (!b || (n && b == n->progressBubble()) || m_seen.contains(b))
            continue;
        // Held as a QPointer, which turns null when the bubble is deleted, so a later bubble at
        // the same address still counts as new.
        m_seen << b;
        say(QStringLiteral("bubble %1 %2").arg(b->bubbleSubType(), b->text()));
    }
}

int run(int argc, char** argv, const Options& options) {
    // Has to come before QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption config(
        QStringLiteral("config"), QStringLiteral("The client's configuration file."), QStringLiteral("path"));
    const QCommandLineOption player(QStringLiteral("name"), QStringLiteral("The player's display name."),
                                    QStringLiteral("name"));
    parser.addOptions({config, player});
    parser.process(app);

    // A folder for each process keeps two players on one machine from sharing saved data; it is
    // removed when run returns.
    QTemporaryDir data;
    kf::LocalStore::setFolder(data.path());
    kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
    // This machine may have no network interface but the loopback one; the tests run on it.
    kf::NetworkInfo::setForcedAnswer(true);
    SoundsManager::setSoundManager(new kf::SoundManager(&app, kf::SoundManager::Output::Null));
    ConnectionManager::setConfigPath(parser.value(config));
    // Runs after the store folder is set, so that what it saves lands in the temporary folder.
    if (options.beforeStart)
        options.beforeStart();

    kf::Stage stage;
    kf::FrameClock clock;
    QObject::connect(&clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
    auto* store = new kf::AssetManager(1.0, &app);
    for (const QString& folder : options.folders)
        store->enqueue(folder);
    auto* root = new Root;
    stage.addChild(root);
    root->setFrameClock(&clock);

    // Connected before loadQueue, so that the signal cannot be missed. Capturing the locals by
    // reference works because the handler fires while run is still on the stack.
    QObject::connect(store, &kf::AssetManager::completed, [&] {
        root->start(store);
        if (parser.isSet(player))
            GameData::playerProfile->setDisplayName(parser.value(player));
        if (options.started)
            options.started(root, &stage);
        // Reading starts only after options.started, because a command handler may use what that
        // callback created, as ConnectionDriver does with its Driver.
        readCommands(&app, [&options](const QString& line) {
            if (options.command)
                options.command(line);
        });
        // Comes last, since GameProcess::launch returns on this line and the test may send
        // commands straight away.
        say(QStringLiteral("ready"));
    });
    store->loadQueue();
    const int code = app.exec();
    // Root goes while the things it was given still exist: the clock and the stage are locals that
    // are destroyed on return, and the store is a child of app, which goes after them.
    delete root;
    return code;
}

} // namespace driver
