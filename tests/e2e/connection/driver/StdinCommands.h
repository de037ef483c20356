#pragma once

// The drivers' command input: standard input read line by line from the event loop; each line,
// trimmed, goes to `command`. The end of the input quits the application.

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>
#include <unistd.h>

inline void readCommands(QObject* owner, std::function<void(const QString&)> command) {
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, [input, pending, command] {
        char bytes[4096];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            input->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending->append(bytes, qsizetype(n));
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            command(line);
        }
    });
}
