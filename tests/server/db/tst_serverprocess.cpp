// kestrel-server as an operator runs it: accounts made on the command line, the server started on
// ports it picks with its data folder, a login through the identity provider, the game's command 0
// with the token, and what the data folder and the trace hold (and do not hold) afterwards.

#include "DbFixture.h"
#include "HttpProbe.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
const QString SERVER = QStringLiteral(KF_BINARY_DIR "/server/kestrel-server");

struct Run {
    int code = -1;
    QString out, err;
};

// Runs one program call to its end. The code stays -1 if the program cannot start or is still
// running after 20 seconds, so a timeout can never pass for an expected exit code of 0, 1 or 2.
Run run(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(SERVER, arguments);
    p.write(input);
    // Closing the channel gives the program an end of input, so a call with empty input reads
    // nothing instead of waiting for a password.
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(20000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// The slots run in the order they are declared and share one data folder: the first makes the
// accounts that the second logs in with, so the second cannot pass when run alone.
class TstServerProcess : public QObject {
    Q_OBJECT
    QTemporaryDir m_data;
    QProcess m_server;
    kf::ClientConfig m_config;
    quint16 m_http = 0;

    // Port 0 lets the system choose free ports, so the real ones are read from the first line the
    // server prints. The result is false if the process does not start, prints no line in time or
    // prints one of another form.
    bool startServer() {
        m_server.setProgram(SERVER);
        m_server.setArguments({"--data-dir", m_data.path(), "--tcp-port", "0", "--udp-port", "0",
                               "--http-port", "0", "--log-level", "info"});
        m_server.start();
        if (!m_server.waitForStarted(5000) || !waitUntil([&] { return m_server.canReadLine(); }, 10000))
            return false;
        const QString line = QString::fromUtf8(m_server.readLine());
        const auto m =
            QRegularExpression(
                "tcp=127\\.0\\.0\\.1:(\\d+) udp=127\\.0\\.0\\.1:(\\d+) http=127\\.0\\.0\\.1:(\\d+)")
                .match(line);
        if (!m.hasMatch())
            return false;
        m_config.port = quint16(m.captured(1).toUInt());
        m_config.udpPort = quint16(m.captured(2).toUInt());
        m_http = quint16(m.captured(3).toUInt());
        return true;
    }
    // Asks the server to end, kills it after five seconds, and returns what it wrote to standard
    // error, which is the trace. It must come before another startServer(), as a QProcess that is
    // still running cannot be started again.
    QString stopServer() {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        return QString::fromUtf8(m_server.readAllStandardError());
    }
    // Posts the credentials, takes the code from the redirect and trades it for a token. A reply
    // that is not JSON or has no access_token gives an empty string, which is how the caller sees
    // a refused password.
    QString login(const QString& id, const QString& password) {
        HttpProbe http(m_http);
        QUrlQuery form = HttpProbe::authorization();
        form.addQueryItem("username", id);
        form.addQueryItem("password", password);
        const HttpProbe::Reply r = http.postForm("/oauth/authorize", form);
        const QString code = QUrlQuery(r.location()).queryItemValue("code", QUrl::FullyDecoded);
        QUrlQuery exchange;
        exchange.addQueryItem("grant_type", "authorization_code");
        exchange.addQueryItem("code", code);
        exchange.addQueryItem("redirect_uri", "http://127.0.0.1:5555/");
        exchange.addQueryItem("client_id", "kestrel-field");
        return QJsonDocument::fromJson(http.postForm("/oauth/token", exchange).body)
            .object()
            .value("access_token")
            .toString();
    }

private slots:
    void accountsOnTheCommandLine() {
        QVERIFY(m_data.isValid());
        const QStringList data{"--data-dir", m_data.path()};
        Run r =
            run(QStringList{"account", "add", "--name", "Alice", "--id", ALICE} + data, "alice's password\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), "account " + ALICE + " added");
        r = run(QStringList{"account", "add", "--name", "Bob", "--id", BOB} + data, "bob pw\n");
        QCOMPARE(r.code, 0);
        // Without --id the program picks the id itself: 16 digits, within the 15 to 17 it accepts
        // from the operator.
        r = run(QStringList{"account", "add", "--name", "Generated"} + data, "pw\n");
        QCOMPARE(r.code, 0);
        QVERIFY(QRegularExpression("^account \\d{16} added$").match(r.out.trimmed()).hasMatch());
        r = run(QStringList{"account", "friend", ALICE, BOB} + data);
        QCOMPARE(r.code, 0);

        const QString notAPicture = m_data.filePath("picture.txt");
        QFile f(notAPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        struct Refusal {
            QStringList args;
            QByteArray input;
            const char* says;
        };
        // Each row breaks one rule: an id already taken, five digits, empty input for the
        // password, a text file as picture, a friend who was never added, an action that does not
        // exist.
        const QList<Refusal> refusals = {
            {{"account", "add", "--name", "Again", "--id", ALICE}, "pw\n", "exists already"},
            {{"account", "add", "--name", "Short", "--id", "12345"}, "pw\n", "15 to 17 digits"},
            {{"account", "add", "--name", "NoPassword"}, "", "password"},
            {{"account", "add", "--name", "Pic", "--picture", notAPicture}, "pw\n", "PNG or JPEG"},
            {{"account", "friend", ALICE, "100000000000009"}, "", "must exist"},
            {{"account", "remove", ALICE}, "", "unknown account action"},
        };
        for (const Refusal& refusal : refusals) {
            r = run(refusal.args + data, refusal.input);
            // A refused command must exit with 2 and name the reason on standard error; a database
            // that cannot be opened exits with 1, as the last test checks.
            QVERIFY2(r.code == 2 && r.err.contains(QLatin1String(refusal.says)),
                     qPrintable(refusal.args.join(' ') + ": " + r.err));
        }
    }

    void loginAndCommandsThroughTheRealProgram() {
        QVERIFY(startServer());
        // files of the data folder: owner only
        for (const char* name : {"token-secret", "kestrel.db"}) {
            const QFileInfo file(m_data.filePath(QLatin1String(name)));
            QVERIFY2(file.exists(), name);
            // Only the group and other read and write bits are compared: mode 0600 leaves nothing
            // after the mask, while 0640 would leave ReadGroup and fail.
            QCOMPARE(file.permissions() &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        }
        const QString token = login(ALICE, "alice's password");
        QVERIFY(!token.isEmpty());
        QVERIFY(login(ALICE, "wrong").isEmpty());

        DbSession s(m_config);
        QVERIFY(s.ready());
        s.send(commands::checkProfile(ALICE, token));
        auto a = s.answer(2);
        QVERIFY(a);
        // An answer with an empty profile list means the token was accepted although Alice has
        // saved nothing yet.
        QVERIFY(a->getObjectArray("profile").isEmpty());
        s.send(commands::saveProfile(ALICE, 3, "Alice"));
        s.send(commands::checkProfile(BOB, token)); // not Bob's token
        // A missing answer proves something only after the server has dealt with the request,
        // hence the sync before looking.
        QVERIFY(s.sync());
        QVERIFY(!s.hasAnswer(2));
        const QString trace = stopServer();
        QVERIFY(trace.contains("refused command 0"));
        // Looks for what follows the second dot: for a.b.c that is c. A token with fewer parts
        // would give an empty string, which every trace contains, so the check would fail rather
        // than pass unnoticed.
        QVERIFY(!trace.contains(token.section(u'.', 2)));
        QVERIFY(!trace.contains("alice's password"));
        QFile secret(m_data.filePath("token-secret"));
        QVERIFY(secret.open(QIODevice::ReadOnly));
        // Trimmed, because a line end in the file would hide a secret that stands in the middle of
        // a trace line.
        QVERIFY(!trace.contains(QString::fromLatin1(secret.readAll().trimmed())));

        // a restart keeps the data and the secret: the same token still opens the same profile
        QVERIFY(startServer());
        DbSession again(m_config);
        again.send(commands::checkProfile(ALICE, token));
        a = again.answer(2);
        QVERIFY(a);
        // 3 is the number given to saveProfile before the restart, so it must have come back from
        // the data folder and not from memory.
        QCOMPARE(a->getObjectArray("profile").value(0).getInt("update_num"), 3);
        stopServer();
    }

    void aPasswordInTheDatabaseUrlIsNeverShown() {
        // The socket folder does not exist, so the server has to give up by itself; if it kept
        // running, run() would return -1. The message may show the user kf, but the password
        // between the colon and the @ must be gone.
        const Run r =
            run({"--data-dir", m_data.path(), "--tcp-port", "0", "--udp-port", "0", "--http-port", "0",
                 "--database", "postgresql://kf:hunter2@/nothing?host=/nonexistent-socket-folder"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("cannot open postgresql://kf@"));
        QVERIFY(!r.err.contains("hunter2"));
    }
};

QTEST_GUILESS_MAIN(TstServerProcess)
#include "tst_serverprocess.moc"
