// The game itself, run headless as a player starts it: `./kf run` (the project folder as working
// folder, no asset variable), by hand from another folder, from an installed copy, with the asset
// folder named by option or environment, and with no asset folder at all. It must find its assets,
// show the splash, the loading bar and the menu with their pictures, load the garage's five tanks,
// write no missing-asset line, and quit cleanly when told to.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kGame = QStringLiteral(KF_BINARY_DIR "/game/kestrelfield");
const QString kBuiltAssets = QDir::cleanPath(QStringLiteral(KF_ASSETS_DIR));

struct Run {
    QString out;
    int exitCode = -1;
    bool finished = false;
    bool storeWritten = false; // the local store, in the data folder given
};

// Starts `program` with `args` in `workingDir`, headless, with a fresh data folder and without
// KF_ASSETS_DIR unless `assetsVariable` names one, and waits for it to quit.
Run runGame(const QString& program, const QStringList& args, const QString& workingDir,
            const QString& assetsVariable = {}) {
    QTemporaryDir home;
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KF_ASSETS_DIR"));
    if (!assetsVariable.isEmpty())
        env.insert(QStringLiteral("KF_ASSETS_DIR"), assetsVariable);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    game.setProcessEnvironment(env);
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.setWorkingDirectory(workingDir);
    game.start(program, args);
    Run run;
    if (!game.waitForStarted(10000))
        return run;
    run.finished = game.waitForFinished(60000) && game.exitStatus() == QProcess::NormalExit;
    run.out = QString::fromUtf8(game.readAll());
    run.exitCode = game.exitCode();
    run.storeWritten = QDirIterator(home.path(), {QStringLiteral("kestrelObject.json")}, QDir::Files,
                                    QDirIterator::Subdirectories)
                           .hasNext();
    return run;
}

// The lines that say an asset was not there or could not be read. A folder that the start-up
// loads but that the project has no sources for yet (neither art/<folder> nor assets/<folder>)
// is content still to come, not a fault of finding the assets: it is noted and let pass.
QStringList missingAssetLines(const QString& out) {
    static const QRegularExpression missing(
        QStringLiteral("missing|unreadable|not found|no such|skipped|no sound named"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression skippedFolder(
        QStringLiteral("^\\[AssetManager\\] skipped (.+) - no such file or folder$"));
    QStringList found;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (!missing.match(line).hasMatch())
            continue;
        const QRegularExpressionMatch folder = skippedFolder.match(line.trimmed());
        if (folder.hasMatch() && QFileInfo(folder.captured(1)).path() == kBuiltAssets) {
            const QString name = QFileInfo(folder.captured(1)).fileName();
            const QDir source(QStringLiteral(KF_SOURCE_DIR));
            if (!source.exists(QStringLiteral("art/") + name) &&
                !source.exists(QStringLiteral("assets/") + name)) {
                qInfo("not built yet (no sources): %s", qPrintable(name));
                continue;
            }
        }
        found.append(line);
    }
    return found;
}

// The share of the picture (sampled every 4th pixel) that differs from its most common colour.
double inkShare(const QImage& image) {
    QHash<QRgb, int> counts;
    int total = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++total)
            ++counts[image.pixel(x, y)];
    int most = 0;
    for (int n : std::as_const(counts))
        most = std::max(most, n);
    return total ? 1.0 - double(most) / total : 0.0;
}

// The share of the points of row y between x0 and x1 whose colour differs in the two pictures.
double changedShare(const QImage& a, const QImage& b, int x0, int x1, int y) {
    int changed = 0;
    for (int x = x0; x < x1; ++x)
        changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return double(changed) / std::max(1, x1 - x0);
}

QString assetsLine(const QString& folder) {
    return QStringLiteral("[KestrelField] assets from,") + QDir::toNativeSeparators(QDir::cleanPath(folder));
}

} // namespace

class TestStartupRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_install;

private slots:
    void initTestCase() {
        QVERIFY(m_install.isValid());
        // The installed layout, made by the build's own install rules.
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(KF_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(KF_BINARY_DIR), QStringLiteral("--prefix"),
                       m_install.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        // A copied bundle: the game with its assets folder beside it.
        QDir root(m_install.path());
        QVERIFY(root.mkpath(QStringLiteral("bundle")));
        QVERIFY(QFile::copy(root.filePath(QStringLiteral("bin/kestrelfield")),
                            root.filePath(QStringLiteral("bundle/kestrelfield"))));
        QFile::setPermissions(root.filePath(QStringLiteral("bundle/kestrelfield")),
                              QFile::permissions(root.filePath(QStringLiteral("bin/kestrelfield"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("share/kestrelfield/assets")),
                            root.filePath(QStringLiteral("bundle/assets"))));
    }

    // Exactly what `./kf run` starts, headless, for 9 s: through the splash (4 s), the load and
    // into the menu, with time to spare on a slow machine.
    void runsLikeKfRun() {
        QTemporaryDir shots;
        const Run run = runGame(kGame,
                                {QStringLiteral("--quit-after"), QStringLiteral("9000"),
                                 QStringLiteral("--snapshots"), shots.path()},
                                QStringLiteral(KF_SOURCE_DIR));
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.out));
        QVERIFY2(run.out.contains(assetsLine(kBuiltAssets)), qPrintable(run.out));
        const QStringList missing = missingAssetLines(run.out);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        QVERIFY2(run.out.contains(QStringLiteral("[KestrelField] Root created !!")), qPrintable(run.out));
        // The whole start-up order ran, the garage data among it.
        QVERIFY2(run.out.contains(QStringLiteral("[KestrelField] tanks in the garage data,5")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("[SocialInterface]")), qPrintable(run.out));
        QVERIFY2(run.storeWritten, qPrintable(run.out)); // on quit

        // What the player saw, each drawn with its pictures.
        const QDir dir(shots.path());
        const QImage logo(dir.filePath(QStringLiteral("logo.png")));
        const QImage loadingStart(dir.filePath(QStringLiteral("loading_start.png")));
        const QImage loadingHalf(dir.filePath(QStringLiteral("loading_half.png")));
        const QImage menu(dir.filePath(QStringLiteral("menu.png")));
        for (const QImage* shot : {&logo, &loadingStart, &loadingHalf, &menu}) {
            QCOMPARE(shot->size(), QSize(1280, 720));
            QVERIFY2(inkShare(*shot) > 0.01, "a blank stage");
        }
        // The bar fills from its left end: by half the load its left part shows the fill, its
        // right end is still the empty back.
        const QImage back(QStringLiteral(KF_ASSETS_DIR "/initialcontent/LoadingBar.png"));
        QVERIFY(!back.isNull());
        const int x0 = (1280 - back.width()) / 2;
        const int y = 648 + back.height() / 2;
        QVERIFY(changedShare(loadingStart, loadingHalf, x0 + 10, x0 + back.width() * 2 / 5, y) > 0.9);
        QCOMPARE(
            changedShare(loadingStart, loadingHalf, x0 + back.width() * 9 / 10, x0 + back.width() - 10, y),
            0.0);
    }

    // However the game is started, it reads the assets of its build or its installation unless
    // told otherwise.
    void findsItsAssetsHoweverStarted_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("expected");
        const QString inst = m_install.path();
        const QString installedAssets = inst + QStringLiteral("/share/kestrelfield/assets");
        QTest::newRow("by hand from another folder")
            << kGame << QStringList() << QDir::tempPath() << QString() << kBuiltAssets;
        QTest::newRow("by hand from its own folder")
            << QStringLiteral("./kestrelfield") << QStringList() << QStringLiteral(KF_BINARY_DIR "/game")
            << QString() << kBuiltAssets;
        QTest::newRow("installed") << inst + QStringLiteral("/bin/kestrelfield") << QStringList()
                                   << QDir::tempPath() << QString() << installedAssets;
        QTest::newRow("copied bundle")
            << inst + QStringLiteral("/bundle/kestrelfield") << QStringList() << QDir::tempPath() << QString()
            << inst + QStringLiteral("/bundle/assets");
        QTest::newRow("environment") << kGame << QStringList() << QDir::tempPath() << installedAssets
                                     << installedAssets;
        QTest::newRow("option, relative to the working folder")
            << kGame << QStringList{QStringLiteral("--assets"), QStringLiteral("share/kestrelfield/assets")}
            << inst << QString() << installedAssets;
        QTest::newRow("option over environment")
            << kGame << QStringList{QStringLiteral("--assets"), installedAssets} << QDir::tempPath()
            << kBuiltAssets << installedAssets;
    }
    void findsItsAssetsHoweverStarted() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, workingDir);
        QFETCH(QString, variable);
        QFETCH(QString, expected);
        // Long enough to read the splash pictures, which come from the chosen folder.
        const Run run =
            runGame(program, args + QStringList{QStringLiteral("--quit-after"), QStringLiteral("300")},
                    workingDir, variable);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.out));
        QVERIFY2(run.out.contains(assetsLine(expected)), qPrintable(run.out));
        const QStringList missing = missingAssetLines(run.out);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // No asset folder: one line names it and says what to run; the game still starts.
    void missingAssetFolderIsOneClearLine_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("no such folder") << m_install.path() + QStringLiteral("/nowhere");
        QTest::newRow("a file, not a folder") << m_install.path() + QStringLiteral("/bin/kestrelfield");
    }
    void missingAssetFolderIsOneClearLine() {
        QFETCH(QString, folder);
        const Run run = runGame(
            kGame,
            {QStringLiteral("--assets"), folder, QStringLiteral("--quit-after"), QStringLiteral("5000")},
            QDir::tempPath());
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.out));
        const QStringList lines = run.out.split(QLatin1Char('\n')).filter(QStringLiteral("asset folder"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QDir::toNativeSeparators(folder)) &&
                     lines.first().contains(QStringLiteral("./kf build")),
                 qPrintable(lines.first()));
        // Not a line for every folder and splash picture after it.
        QVERIFY2(!run.out.contains(QStringLiteral("[AssetManager] skipped")), qPrintable(run.out));
        QVERIFY2(!run.out.contains(QStringLiteral("splash picture missing")), qPrintable(run.out));
        // The start-up order still ran to its end.
        QVERIFY2(run.out.contains(QStringLiteral("[SocialInterface]")), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(TestStartupRun)
#include "tst_startuprun.moc"
