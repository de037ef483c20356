#pragma once

// What the server benchmarks share: options, the open-file limit, waiting on the event loop, and
// child processes whose output goes to a file.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace bench {

inline int option(const QStringList& args, const QString& name, int fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

// Every session is a descriptor: take the hard limit, or more when the process may raise it.
inline rlim_t raiseFileLimit(rlim_t wanted) {
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_max < wanted) {
        rlimit more{wanted, wanted};
        if (setrlimit(RLIMIT_NOFILE, &more) == 0)
            return wanted;
    }
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    getrlimit(RLIMIT_NOFILE, &lim);
    return lim.rlim_cur;
}

// Runs the event loop until `done` holds or `ms` have passed.
inline void runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    if (done())
        return;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= ms)
            loop.quit();
    });
    check.start(20);
    loop.exec();
}

// Players in pairs over `processes` processes, every one of them: the players of process i (the
// first processes take one pair more when they do not share evenly).
inline int playersOf(int players, int processes, int i) {
    const int pairs = players / 2;
    return 2 * (pairs / processes + (i < pairs % processes ? 1 : 0));
}

// A child process whose output goes to a file, so that it adds nothing to the server's event loop.
struct Child {
    qint64 pid = 0;
    QString output;
    bool running() const {
        if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        return close < 0 || close + 2 >= s.size() || s[close + 2] != 'Z'; // an unreaped zombie has finished
    }
    QString read() const {
        QFile f(output);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void stop() const {
        if (running())
            ::kill(pid_t(pid), SIGKILL);
    }
};

inline Child spawn(const QString& program, const QStringList& arguments, const QString& output) {
    QFile::remove(output);
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setStandardOutputFile(output);
    p.setStandardInputFile(QProcess::nullDevice());
    Child c;
    c.output = output;
    if (!p.startDetached(&c.pid))
        c.pid = 0;
    return c;
}

} // namespace bench
