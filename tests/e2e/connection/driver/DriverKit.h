#pragma once

// What the game processes of the cross-process tests share: the game's whole start-up headless
// over the built assets on the real frame clock, commands read from stdin one per line, and the
// lines they print of what the player would see.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kf {
class Event;
class Stage;
} // namespace kf
class BubbleNotifications;
class Root;

namespace driver {

// One line on stdout, flushed.
void say(const QString& line);
// The server name of a user the connection states hand over.
QString userName(const QVariant& user);
// "ui <event> <detail>" for a connection or lobby event on the menu UI root: the challenge result,
// the user's name, or the room of a received invitation.
QString uiLine(kf::Event& event);
// The types of the connection and lobby events on the menu UI root.
const QStringList& uiEventTypes();

// Prints "bubble <kind> <text>" once for every bubble that has come on the stage, the progress
// bubble excepted.
class BubbleWatch {
public:
    void scan(kf::Stage* stage, Root* root);

private:
    QList<QPointer<BubbleNotifications>> m_seen;
};

struct Options {
    // The asset folders of the shared store.
    QStringList folders;
    // Before the start-up (the local store may be prepared here).
    std::function<void()> beforeStart;
    // Once the start-up has run; --name has set the display name then.
    std::function<void(Root* root, kf::Stage* stage)> started;
    std::function<void(const QString& line)> command;
};

// Reads --config (the client's configuration file) and --name (the player's display name), runs the
// start-up in a fresh local store with a forced network and silent sounds, prints "ready", and then
// hands every line of stdin to the command handler until stdin ends or the application quits.
int run(int argc, char** argv, const Options& options);

} // namespace driver
