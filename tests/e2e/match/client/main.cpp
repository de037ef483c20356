// kf-matchclient: one scripted player of the end-to-end match tests, the real game headless.
//   kf-matchclient --tcp-port P --udp-port U --name N --partner M (--challenge | --accept | --victim)
//                  --matches kind:actor,... [--loss L] [--seed S] [--speed K] [--coin-seconds C]
//                  [--shots DIR] [--timeout-ms T]
// kinds: coins-all (the actor collects every coin), coins-clock (both collect until the clock),
// trophy (the actor carries the trophy home twice), oneonone (the actor hunts the other); the
// actor is A (the challenger) or B. Prints a RESULT line per match and DONE; exits 0 when every
// match of the script came to its result.

#include "MatchClient.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/runtime/Application.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{"host", "Server address.", "ip", "127.0.0.1"},
                       {"tcp-port", "TCP port.", "port", "9933"},
                       {"udp-port", "UDP port.", "port", "9933"},
                       {"name", "Display name.", "name"},
                       {"partner", "The other player's display name.", "name"},
                       {"challenge", "Create the rooms and send the challenges."},
                       {"accept", "Accept the partner's challenges."},
                       {"victim", "Accept, stand still, report the dropped messages."},
                       {"matches", "The script.", "list"},
                       {"loss", "Share of the UDP datagrams lost each way.", "ratio", "0"},
                       {"seed", "Seed of the losses.", "n", "1"},
                       {"speed", "Game time per wall time.", "k", "3"},
                       {"coin-seconds", "The coins match's clock.", "s", "20"},
                       {"shots", "Folder of the screenshots.", "dir"},
                       {"timeout-ms", "Give up after this long.", "ms", "600000"},
                       {"measure", "Time the frames of play and count the bytes of each match."}});
    parser.process(app);
    kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
    kf::Application::instance();

    MatchClient::Options o;
    o.host = parser.value("host");
    o.tcpPort = quint16(parser.value("tcp-port").toUInt());
    o.udpPort = quint16(parser.value("udp-port").toUInt());
    o.name = parser.value("name");
    o.partner = parser.value("partner");
    o.challenger = parser.isSet("challenge");
    o.victim = parser.isSet("victim");
    o.matches = parser.value("matches").split(QLatin1Char(','), Qt::SkipEmptyParts);
    o.loss = std::clamp(parser.value("loss").toDouble(), 0.0, 0.9);
    o.seed = parser.value("seed").toUInt();
    o.speed = std::clamp(parser.value("speed").toDouble(), 0.25, 8.0);
    o.coinSeconds = std::clamp(parser.value("coin-seconds").toUInt(), 5u, 600u);
    o.shots = parser.value("shots");
    o.timeoutMs = std::clamp(parser.value("timeout-ms").toInt(), 1000, 3600000);
    o.measure = parser.isSet("measure");

    kf::Stage stage;
    MatchClient player(&stage, o);
    QObject::connect(&player, &MatchClient::finished, &app, [&app](int code) { app.exit(code); });
    player.start();
    return app.exec();
}
