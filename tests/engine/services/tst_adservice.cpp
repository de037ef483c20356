// The ad door of a desktop, and the installation id that the ad and analytics doors are given.

#include "engine/runtime/LocalStore.h"
#include "engine/services/InstallId.h"
#include "engine/services/UnavailableAdService.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Makes the type usable in QVariant. The macro has to stand outside any namespace. The
// registration in initTestCase() adds it at run time, as queued connections need.
Q_DECLARE_METATYPE(kf::AdReport)

class TestAdService : public QObject {
    Q_OBJECT

    QTemporaryDir m_local;

private slots:
    // The folder stays set for the whole run, so the tests below keep apart by using different
    // store names.
    void initTestCase() {
        kf::LocalStore::setFolder(m_local.path());
        qRegisterMetaType<kf::AdReport>();
    }

    // Both set-up calls are expected to fail, and the reports come from the event loop in the
    // order of the calls.
    void everySetUpFailsLater() {
        kf::UnavailableAdService service;
        QList<kf::AdReport> reports;
        connect(&service, &kf::AdService::reported, this, [&](const kf::AdReport& r) { reports.append(r); });
        service.initRewardedVideo("0a1b2c3d", "user");
        service.initInterstitial("0a1b2c3d", "user");
        // Never inside the call.
        QVERIFY(reports.isEmpty());
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(reports[0].kind, kf::AdReport::Kind::RewardedVideoSetupFailed);
        QCOMPARE(reports[1].kind, kf::AdReport::Kind::InterstitialSetupFailed);
        QCOMPARE(reports[1].errorCode, kf::UnavailableAdService::ErrorCode);
        QVERIFY(!reports[1].message.isEmpty());
    }

    // The service is deleted before the event loop has run, so its report is still pending. The
    // receiver lives on, so a report that did arrive would be counted.
    void aServiceGoneBeforeItsReportSendsNothing() {
        auto* service = new kf::UnavailableAdService;
        int reports = 0;
        connect(service, &kf::AdService::reported, this, [&] { ++reports; });
        service->initRewardedVideo({}, {});
        delete service;
        // Runs the event loop for a moment, as checking at once would pass even with a report on
        // its way.
        QTest::qWait(10);
        QCOMPARE(reports, 0);
    }

    void theInstallationIdIsMadeOnceAndKept() {
        const QString first = kf::InstallId::get("store", "adsUserID");
        QVERIFY(kf::InstallId::isValid(first));
        QCOMPARE(kf::InstallId::get("store", "adsUserID"), first);
        // A later run reads it back from the file.
        QCOMPARE(kf::LocalStore("store").value("adsUserID").toString(), first);
        // Another key is another id; other values of the store stay.
        kf::LocalStore store("store");
        // This store was built after the first id was saved, so its flush writes that id together
        // with the new value.
        store.setValue("other", 7);
        store.flush();
        const QString second = kf::InstallId::get("store", "analyticsClientID");
        QVERIFY(kf::InstallId::isValid(second));
        QVERIFY(second != first);
        QCOMPARE(kf::LocalStore("store").value("other").toInt(), 7);
        QCOMPARE(kf::LocalStore("store").value("adsUserID").toString(), first);
    }

    void aStoredValueThatIsNoIdIsReplaced_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("a social id") << QJsonValue("IS_A_GUEST");
        QTest::newRow("digits") << QJsonValue("100004567891234");
        // Not even a string: the stored type has to be checked as well as the text.
        QTest::newRow("a number") << QJsonValue(12);
        // The braces are enough to disqualify an otherwise well-formed UUID.
        QTest::newRow("braced uuid") << QJsonValue("{0b5c6f2e-1f1e-4c1a-9d7b-2a1b3c4d5e6f}");
    }
    void aStoredValueThatIsNoIdIsReplaced() {
        QFETCH(QJsonValue, stored);
        kf::LocalStore store("replaced");
        // Every row uses the same store and key, so this also overwrites the id made for the row
        // before.
        store.setValue("id", stored);
        store.flush();
        const QString id = kf::InstallId::get("replaced", "id");
        QVERIFY(kf::InstallId::isValid(id));
        // Compares as JSON values, which works for the number row as well as the text rows.
        QVERIFY(QJsonValue(id) != stored);
        // The same id comes back the second time, so the replacement was kept and not just
        // returned.
        QCOMPARE(kf::InstallId::get("replaced", "id"), id);
    }
};

QTEST_GUILESS_MAIN(TestAdService)
#include "tst_adservice.moc"
