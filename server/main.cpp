/*
 * Starts the server process, or runs the account command in its place and exits. The services'
 * stores are opened before the game server starts, and HTTP begins listening only once the
 * services are attached to the zone. Bad arguments exit with 2, a failed start with 1.
 */
#include "server/AccountCommand.h"
#include "server/GameServer.h"
#include "server/OnlineServices.h"
#include "server/ServerLog.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/resource.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kestrel-server");
    if (app.arguments().value(1) == QLatin1String("account")) {
        setServerLogLevel("warning");
        return runAccountCommand(app.arguments());
    }
    ServerSettings settings;
    QString error, help;
    if (!settings.parseArguments(app.arguments(), &error, &help)) {
        std::fprintf(stderr, "kestrel-server: %s\n", qPrintable(error));
        return 2;
    }
    if (!help.isEmpty()) {
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    setServerLogLevel(settings.logLevel);
    // every session holds a descriptor: allow as many as the system lets this process have
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. If that fails,
        // the server carries on with the old limit.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    GameServer server(settings);
    // Declared after the game server, so it is destroyed first, while the server it is attached to
    // still exists.
    OnlineServices services(settings);
    if (!services.open(&error) || !server.start(&error)) {
        std::fprintf(stderr, "kestrel-server: %s\n", qPrintable(error));
        return 1;
    }
    services.attach(server.zone());
    if (!services.listenHttp(&error)) {
        std::fprintf(stderr, "kestrel-server: %s\n", qPrintable(error));
        return 1;
    }
    // One line that scripts and tests read to find the ports (0 in the settings picks free ones).
    std::printf("kestrel-server listening tcp=%s:%u udp=%s:%u http=%s:%u\n",
                qPrintable(settings.address.toString()), unsigned(server.tcpPort()),
                qPrintable(settings.address.toString()), unsigned(server.udpPort()),
                qPrintable(settings.httpAddress.toString()), unsigned(services.httpPort()));
    // Output to a pipe is buffered, and exec() does not return while the server runs, so a waiting
    // script would otherwise not see the line.
    std::fflush(stdout);
    return app.exec();
}
