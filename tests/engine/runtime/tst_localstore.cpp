/*
 * Checks a JSON file store of named values against a temporary folder that is new for each test.
 * The folder is a static setting of the store, so init() sets it before a test builds its stores
 * and cleanup() resets it. A typical test sets values on one store object, flushes, and then looks
 * for them through a second object of the same name. The later tests put damaged or half-written
 * files in the folder by hand and check which content the next store shows.
 */
#include "engine/runtime/LocalStore.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using kf::LocalStore;

class TestLocalStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // A failed open marks the test as failed but returns from this helper only. The destructor of
    // QFile closes the file, so the bytes are on disk before the caller builds a store.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, which fails a comparison with non-empty bytes.
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Runs before every test function and every data row. Assigning the new directory destroys the
    // previous one together with its files, so no store file carries over.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        LocalStore::setFolder(dir->path());
    }
    void cleanup() { LocalStore::setFolder({}); }

    void folderDefaultsToAppData() {
        // init() has already set the temporary folder, so the empty string has to undo that for
        // the default to show.
        LocalStore::setFolder({});
        QCOMPARE(LocalStore::folder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    void missingStoreIsEmpty() {
        LocalStore store("kestrelObject");
        QVERIFY(!store.contains("playerVehicle"));
        QVERIFY(store.value("playerVehicle").isUndefined());
    }

    void roundTrip() {
        {
            LocalStore store("kestrelObject");
            store.setValue("playerVehicle", 2);
            store.setValue("isMusicPlaying", false);
            store.setValue("playerProfile", QStringLiteral("{\"coins\":2030}"));
            store.setValue("gone", 1);
            store.remove("gone");
            QVERIFY(store.flush());
        }
        QVERIFY(QFile::exists(dir->filePath("kestrelObject.json")));
        LocalStore again("kestrelObject");
        QCOMPARE(again.value("playerVehicle").toDouble(), 2.0);
        // The fallback true makes this strict: a missing or non-boolean value would read as true
        // and fail.
        QCOMPARE(again.value("isMusicPlaying").toBool(true), false);
        QCOMPARE(again.value("playerProfile").toString(), QString("{\"coins\":2030}"));
        QVERIFY(!again.contains("gone"));
        // Stores of other names are separate files.
        QVERIFY(!LocalStore("otherStore").contains("playerVehicle"));
    }

    void nothingIsWrittenBeforeFlush() {
        LocalStore store("kestrelObject");
        store.setValue("a", 1);
        QVERIFY(!QFile::exists(store.filePath()));
    }

    void flushCreatesMissingFolder() {
        // Two levels are missing here, deeper and still, so creating just the last one would not
        // be enough.
        LocalStore::setFolder(dir->filePath("deeper/still"));
        LocalStore store("kestrelObject");
        store.setValue("a", 1);
        QVERIFY(store.flush());
        QCOMPARE(LocalStore("kestrelObject").value("a").toInt(), 1);
    }

    void interruptedWriteKeepsOldContent() {
        {
            LocalStore store("kestrelObject");
            store.setValue("coins", 100);
            QVERIFY(store.flush());
        }
        // A write that died before its rename: the temporary file stays next to the store, and a
        // save file that was never committed.
        writeFile(dir->filePath("kestrelObject.json.aB3xYz"), "{\"coins\": 9");
        {
            // QSaveFile writes to a temporary file and replaces the target in commit(). Without
            // commit() the target keeps its 100.
            QSaveFile pending(dir->filePath("kestrelObject.json"));
            QVERIFY(pending.open(QIODevice::WriteOnly));
            pending.write("{\"coins\": 5");
            // destroyed without commit()
        }
        LocalStore store("kestrelObject");
        QCOMPARE(store.value("coins").toInt(), 100);
    }

    void corruptFileIsMovedAsideAndStoreStartsEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << QByteArray("{\"coins\": 1");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        // The length is given because the first byte is zero: without it the array would end there
        // and be empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\x10", 3);
    }
    void corruptFileIsMovedAsideAndStoreStartsEmpty() {
        QFETCH(QByteArray, bytes);
        writeFile(dir->filePath("kestrelObject.json"), bytes);
        // Must come before the store is built. It also fails the test when no such warning
        // arrives, so the warning itself is checked.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[LocalStore\\] store kestrelObject does not parse"));
        LocalStore store("kestrelObject");
        QVERIFY(!store.contains("coins"));
        QVERIFY(!QFile::exists(dir->filePath("kestrelObject.json")));
        const QStringList aside = QDir(dir->path()).entryList({"kestrelObject.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(dir->filePath(aside.first())), bytes);

        // The store works on: a flush writes a fresh file.
        store.setValue("coins", 7);
        QVERIFY(store.flush());
        QCOMPARE(LocalStore("kestrelObject").value("coins").toInt(), 7);
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_localstore.moc"
