/*
 * Tests how the Application singleton turns system states and window changes into activate and
 * deactivate events, and how it runs quit writers and tells time. As there is one instance for all
 * tests, init() brings it back to active with no watched window and starts a fresh log, and
 * cleanup() takes the two logging listeners off again. The table-driven test sends named steps
 * through apply() and compares m_log with the expected events.
 */
#include "engine/runtime/Application.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using kf::Application;

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void activationMapping_data();
    void activationMapping();
    void windowNeverShownIsNotHidden();
    void listenersRunInRegistrationOrder();
    void quitWritersRunInOrderAndSkipGoneOwners();
    void clockIsInjectable();

private:
    void apply(QWindow& window, const QString& step);
    QStringList m_log;
    kf::EventDispatcher::ListenerId m_activateId = 0;
    kf::EventDispatcher::ListenerId m_deactivateId = 0;
};

// The state is reset before the listeners are added, so waking up from what an earlier test left
// behind is not logged.
void TestApplication::init() {
    auto* app = Application::instance();
    app->watchWindow(nullptr);
    app->applyApplicationState(Qt::ApplicationActive);
    QVERIFY(app->isActive());
    m_log.clear();
    m_activateId =
        app->addEventListener(Application::ActivateEvent, [this](kf::Event&) { m_log << "activate"; });
    m_deactivateId =
        app->addEventListener(Application::DeactivateEvent, [this](kf::Event&) { m_log << "deactivate"; });
}

void TestApplication::cleanup() {
    auto* app = Application::instance();
    app->removeEventListener(Application::ActivateEvent, m_activateId);
    app->removeEventListener(Application::DeactivateEvent, m_deactivateId);
    app->watchWindow(nullptr);
    app->applyApplicationState(Qt::ApplicationActive);
}

// Performs one named step of the table. An unknown name marks the test as failed, though QFAIL
// returns from this helper only.
void TestApplication::apply(QWindow& window, const QString& step) {
    auto* app = Application::instance();
    if (step == "inactive")
        app->applyApplicationState(Qt::ApplicationInactive);
    else if (step == "active")
        app->applyApplicationState(Qt::ApplicationActive);
    else if (step == "hidden")
        app->applyApplicationState(Qt::ApplicationHidden);
    else if (step == "suspended")
        app->applyApplicationState(Qt::ApplicationSuspended);
    else if (step == "minimise")
        window.setWindowStates(Qt::WindowMinimized);
    else if (step == "restore")
        window.setWindowStates(Qt::WindowNoState);
    else if (step == "hide")
        window.hide();
    else if (step == "show")
        window.show();
    else
        QFAIL(qPrintable("unknown step " + step));
    // Window state changes come back through the platform's event queue.
    QCoreApplication::processEvents();
}

// The app sleeps while the system state is hidden or suspended, or while the watched window is
// minimised or hidden; losing focus alone does not count. An event is due only when the combined
// result changes.
void TestApplication::activationMapping_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("activeAtEnd");

    QTest::newRow("focus loss alone") << QStringList{"inactive"} << QStringList{} << true;
    QTest::newRow("focus lost and back") << QStringList{"inactive", "active"} << QStringList{} << true;
    QTest::newRow("hidden") << QStringList{"hidden"} << QStringList{"deactivate"} << false;
    QTest::newRow("hidden, focus returns")
        << QStringList{"hidden", "active"} << QStringList{"deactivate", "activate"} << true;
    QTest::newRow("suspended twice is one change")
        << QStringList{"suspended", "suspended", "active"} << QStringList{"deactivate", "activate"} << true;
    QTest::newRow("inactive then suspended")
        << QStringList{"inactive", "suspended"} << QStringList{"deactivate"} << false;
    QTest::newRow("minimised and restored")
        << QStringList{"minimise", "restore"} << QStringList{"deactivate", "activate"} << true;
    QTest::newRow("window hidden and shown")
        << QStringList{"hide", "show"} << QStringList{"deactivate", "activate"} << true;
    QTest::newRow("minimised stays asleep when the app is active again")
        << QStringList{"minimise", "hidden", "active"} << QStringList{"deactivate"} << false;
    // Minimising deactivates. Suspending adds a second cause without an event, restoring clears
    // just the first, and "active" clears the last and gives the one activate.
    QTest::newRow("both causes cleared") << QStringList{"minimise", "suspended", "restore", "active"}
                                         << QStringList{"deactivate", "activate"} << true;
}

void TestApplication::activationMapping() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(bool, activeAtEnd);

    auto window = std::make_unique<QWindow>();
    window->show();
    // A platform that never reports the window as exposed is accepted too, as long as the window
    // counts as visible.
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 1000) || window->isVisible());
    Application::instance()->watchWindow(window.get());
    QCOMPARE(m_log, QStringList{});

    for (const QString& step : steps)
        apply(*window, step);
    // Retries for up to 500 ms, because the window system may deliver a state change later than
    // the call that asked for it.
    QTRY_COMPARE_WITH_TIMEOUT(m_log, expected, 500);
    QCOMPARE(Application::instance()->isActive(), activeAtEnd);
}

// A window that has not been shown yet is not visible either, but must not put the game to sleep
// during start-up.
void TestApplication::windowNeverShownIsNotHidden() {
    QWindow window;
    Application::instance()->watchWindow(&window);
    QCoreApplication::processEvents();
    QVERIFY(Application::instance()->isActive());
    QCOMPARE(m_log, QStringList{});

    // Destroying a minimised watched window wakes the game rather than leaving it asleep.
    auto minimised = std::make_unique<QWindow>();
    minimised->show();
    Application::instance()->watchWindow(minimised.get());
    minimised->setWindowStates(Qt::WindowMinimized);
    QTRY_COMPARE_WITH_TIMEOUT(m_log, QStringList{"deactivate"}, 500);
    minimised.reset();
    // Compared without waiting: the activate has to come from the destruction itself, not from a
    // later event.
    QCOMPARE(m_log, (QStringList{"deactivate", "activate"}));
}

// Receivers of the deactivated signal run before the event listeners, and each group keeps its
// order of registration.
void TestApplication::listenersRunInRegistrationOrder() {
    auto* app = Application::instance();
    QStringList order;
    // Context objects for the connections. They are destroyed before order is, which disconnects
    // the lambdas that write to it.
    QObject entry, root, match;
    connect(app, &Application::deactivated, &entry, [&] { order << "signal:entry"; });
    connect(app, &Application::deactivated, &root, [&] { order << "signal:root"; });
    connect(app, &Application::deactivated, &match, [&] { order << "signal:match"; });
    const auto a = app->addEventListener(Application::DeactivateEvent, [&](kf::Event&) { order << "entry"; });
    const auto b = app->addEventListener(Application::DeactivateEvent, [&](kf::Event&) { order << "root"; });
    const auto c = app->addEventListener(Application::DeactivateEvent, [&](kf::Event&) { order << "match"; });

    app->applyApplicationState(Qt::ApplicationSuspended);
    QCOMPARE(order, (QStringList{"signal:entry", "signal:root", "signal:match", "entry", "root", "match"}));
    // These listeners have no owner and refer to a local, so they must be removed by hand.
    for (auto id : {a, b, c})
        app->removeEventListener(Application::DeactivateEvent, id);
}

// Four writers are registered, but one is unregistered and another loses its owner before the run,
// which leaves "first" and "last".
void TestApplication::quitWritersRunInOrderAndSkipGoneOwners() {
    auto* app = Application::instance();
    QStringList ran;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    const auto first = app->registerQuitWriter([&] { ran << "first"; });
    const auto owned = app->registerQuitWriter([&] { ran << "gone"; }, gone.get());
    const auto removed = app->registerQuitWriter([&] { ran << "removed"; });
    const auto last = app->registerQuitWriter(
        [&] {
            ran << "last";
            // Registered while writers run: waits for the next quit.
            app->registerQuitWriter([&] { ran << "late"; }, &kept);
        },
        &kept);
    app->unregisterQuitWriter(removed);
    gone.reset();

    app->runQuitWriters();
    QCOMPARE(ran, (QStringList{"first", "last"}));

    // Clears the first batch, so the second run can show nothing but the writer added during the
    // first.
    for (auto id : {first, owned, last})
        app->unregisterQuitWriter(id);
    ran.clear();
    app->runQuitWriters();
    QCOMPARE(ran, QStringList{"late"});
}

// The clock captures now by reference, so adding 16 is seen by the next call without setting it
// again.
void TestApplication::clockIsInjectable() {
    qint64 now = 1000;
    Application::setClock([&] { return now; });
    QCOMPARE(Application::millis(), qint64(1000));
    now += 16;
    QCOMPARE(Application::millis(), qint64(1016));

    // An empty function brings back the built-in clock. This must happen before now goes out of
    // scope, as the injected one refers to it.
    Application::setClock({});
    const qint64 a = Application::millis();
    const qint64 b = Application::millis();
    QVERIFY(a >= 0);
    // Equality is allowed, since both calls can fall within the same millisecond.
    QVERIFY(b >= a);
}

// Unlike a core application, this one can create the windows used above.
QTEST_MAIN(TestApplication)
#include "tst_application.moc"
