#pragma once

// Test helpers for whole flows across processes: kestrel-server as a process on ports it picks,
// and game processes (kf-connection-driver) each with its own statics, driven by commands and
// read by the lines they print.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ServerProcess {
public:
    ~ServerProcess() { stop(); }
    // Starts the server with these extra arguments; true once it listens.
    bool start(const QStringList& extra = {});
    void stop();
    // A client configuration file that reaches it (another UDP port when given).
    QString writeConfig(int udpPort = -1);
    int tcpPort = 0;
    int udpPort = 0;

private:
    QProcess m_process;
    QTemporaryDir m_dir;
};

class GameProcess {
public:
    ~GameProcess();
    // Starts the game process (the connection driver unless another program is given).
    bool start(const QString& configPath, const QString& displayName, const QString& program = {});
    // Starts another driver program of this folder with these arguments; true once it says
    // "ready" (within readyMs).
    bool launch(const QString& program, const QStringList& args, int readyMs = 20000);
    void send(const QString& command);
    // Waits (bounded) until a line printed after the mark matches; returns it, or empty.
    QString waitFor(const QString& pattern, int timeoutMs = 8000);
    // Every printed line from the mark on that matches.
    QStringList matching(const QString& pattern) const;
    // Forgets the lines printed so far for waitFor and matching.
    void mark() { m_from = m_lines.size(); }
    // A fresh status line, parsed into its fields.
    QHash<QString, QString> status();
    // Connects and waits for the lobby; the server's name for this player.
    QString connect();
    const QStringList& lines() const { return m_lines; }
    // What it wrote to its standard error (its trace lines).
    const QByteArray& errors() const { return m_errors; }

private:
    void readLines();
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_pending;
    QByteArray m_errors;
    int m_from = 0;
};
