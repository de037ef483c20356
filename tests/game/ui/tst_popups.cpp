// The pop-up registry, the loading pop-up and its bar.

#include "engine/anim/Juggler.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/popup/PopUp.h"
#include "game/utils/LoadingBar.h"

#include <QPainter>
#include <QtTest>

namespace {
// A pop-up that closes itself from its own handler and then still uses its members.
class SelfClosing : public PopUp {
public:
    explicit SelfClosing(QString id) : m_id(std::move(id)) {}
    // The lines after sendClose() are the point: the registry reacts to "close" inside that call,
    // so deleting the pop-up there would leave this method working on freed memory.
    void finish() {
        sendClose(m_id);
        // Still alive and whole after the registry heard "close".
        afterClose = !isDisposed() && _holder != nullptr;
    }
    // Starts as false, so a true value also proves that finish() ran on past sendClose().
    bool afterClose = false;

private:
    // The id has to be the one the pop-up is registered under, since it is what sendClose() passes
    // on.
    QString m_id;
};

// A plain picture for the bar tests, where only the size matters. QPixmap needs the application
// object that QTEST_MAIN creates, so this must not be called from a static initialiser.
kf::Texture solid(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::blue);
    return kf::Texture(p);
}
} // namespace

// Exercises the static PopUpManager on a new stage for each test: initPopUp() makes a pop-up
// hidden, showPopUp() fades it in and raises it, and close or destroyPopUp() takes it out of the
// registry at once but deletes it later. The tests therefore hold pop-ups in QPointers and call
// flush() when they want to see the deletion. Time moves only through the Juggler.
class TestPopUps : public QObject {
    Q_OBJECT
    kf::Stage* m_stage = nullptr;
    Root* m_root = nullptr;

    // Two passes in this order: the first runs queued work, which may itself post deletions, and
    // the second asks for DeferredDelete by name, because a plain sendPostedEvents() at this loop
    // level leaves those waiting.
    static void flush() { QCoreApplication::sendPostedEvents(); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init() {
        m_stage = new kf::Stage(this);
        m_root = new Root;
        m_stage->addChild(m_root);
        Root::setRoot(m_root);
        // The registry is static and could still hold pop-ups of an earlier stage.
        PopUpManager::reset();
        kf::Juggler::main().purge();
    }
    // The registry lets go of its pop-ups and their deletions run while the stage still exists;
    // only then does the stage itself go.
    void cleanup() {
        PopUpManager::reset();
        flush();
        delete m_stage;
    }

    // The first initPopUp() decides the look. The second one, without data, finds the id taken and
    // changes nothing, so the type stays GAMEPLAY_LOADER.
    void createdOnceAndDataIgnored() {
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP, {{QStringLiteral("type"), AssetsLoadingPopUp::GAMEPLAY_LOADER}});
        PopUp* first = PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP);
        QVERIFY(first);
        QVERIFY(!first->visible());
        QCOMPARE(first->alpha(), 0.0);
        // Pop-ups hang on the stage beside the root, not inside it, so they can lie above the
        // whole game.
        QCOMPARE(first->parent(), m_stage);
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP);
        QCOMPARE(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP), first);
        QCOMPARE(static_cast<AssetsLoadingPopUp*>(first)->type(), AssetsLoadingPopUp::GAMEPLAY_LOADER);
        // Half of 1280 by 720, the middle of the view.
        QCOMPARE(first->x(), 640.0);
        QCOMPARE(first->y(), 360.0);
    }

    void withoutDataTheBasicLook() {
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP);
        auto* popup = static_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QCOMPARE(popup->type(), AssetsLoadingPopUp::BASIC_LOADER);
        // This is the text from construction, with three dots and no space before the sign.
        // setProgress() writes another form, "Initiating.. 0 %".
        QCOMPARE(popup->text()->text(), QStringLiteral("Initiating... 0%"));
    }

    // An id without a maker is passed over quietly, so callers have to expect null from popUp()
    // afterwards.
    void unknownIdCreatesNothing() {
        PopUpManager::initPopUp(PopUps::LEADERBOARD);
        PopUpManager::initPopUp(QStringLiteral("noSuchPopup"));
        QVERIFY(PopUpManager::allPopups().isEmpty());
        PopUpManager::destroyPopUp(PopUps::LEADERBOARD); // absent: nothing
    }

    void showFadesInAndRaisesToTop() {
        PopUpManager::registerPopUp(PopUps::SETTINGS_POPUP, [](const QVariantMap&) { return new PopUp; });
        PopUpManager::registerPopUp(PopUps::CREDITS_SCREEN, [](const QVariantMap&) { return new PopUp; });
        PopUpManager::initPopUp(PopUps::SETTINGS_POPUP);
        PopUpManager::initPopUp(PopUps::CREDITS_SCREEN);
        PopUp* settings = PopUpManager::popUp(PopUps::SETTINGS_POPUP);
        PopUp* credits = PopUpManager::popUp(PopUps::CREDITS_SCREEN);
        PopUpManager::showPopUp(PopUps::SETTINGS_POPUP);
        // The last child is drawn on top, so the highest index means in front.
        QCOMPARE(m_stage->getChildIndex(settings), m_stage->numChildren() - 1);
        QVERIFY(settings->visible());
        kf::Juggler::main().advanceTime(0.3);
        QCOMPARE(settings->alpha(), 1.0);
        PopUpManager::showPopUp(PopUps::CREDITS_SCREEN);
        QCOMPARE(m_stage->getChildIndex(credits), m_stage->numChildren() - 1);
        QVERIFY(m_stage->getChildIndex(settings) < m_stage->getChildIndex(credits));
        PopUpManager::showPopUp(PopUps::SETTINGS_POPUP);
        QCOMPARE(m_stage->getChildIndex(settings), m_stage->numChildren() - 1);
        // Hiding is a fade of its own: after 0.1 s the pop-up is still visible, after 0.2 s it no
        // longer is.
        settings->hide();
        kf::Juggler::main().advanceTime(0.1);
        QVERIFY(settings->visible());
        kf::Juggler::main().advanceTime(0.1);
        QVERIFY(!settings->visible());
        QCOMPARE(PopUpManager::popUp(PopUps::SETTINGS_POPUP), settings); // hiding does not end it
    }

    void closeDestroysAfterTheCallReturns() {
        // Captured by reference because the registry keeps the maker; the second initPopUp() below
        // calls it again and overwrites this pointer, while the QPointer goes on watching the
        // first object.
        SelfClosing* made = nullptr;
        PopUpManager::registerPopUp(PopUps::FEEDBACK_POPUP, [&made](const QVariantMap&) {
            return made = new SelfClosing(PopUps::FEEDBACK_POPUP);
        });
        PopUpManager::initPopUp(PopUps::FEEDBACK_POPUP);
        QPointer<SelfClosing> popup = made;
        popup->finish();
        QVERIFY(popup->afterClose);
        // Between the close and flush() the pop-up is unknown to the registry and off the stage,
        // yet still a live object.
        QVERIFY(!PopUpManager::popUp(PopUps::FEEDBACK_POPUP));
        QVERIFY(!m_stage->contains(popup));
        flush();
        QVERIFY(!popup);
        // A new one can be made under the id.
        PopUpManager::initPopUp(PopUps::FEEDBACK_POPUP);
        QVERIFY(PopUpManager::popUp(PopUps::FEEDBACK_POPUP));
    }

    // For these three ids the registry does not act on "close". The pop-up outlives both the call
    // and the event pass, and ends only when destroyPopUp() is called, so whoever opens one of
    // them must also destroy it.
    void sectionsDestroyTheirChoosers_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("single player chooser") << PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER;
        QTest::newRow("multiplayer chooser") << PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER;
        QTest::newRow("online users") << PopUps::ONLINE_USERS_SCREEN;
    }
    void sectionsDestroyTheirChoosers() {
        QFETCH(QString, id);
        PopUpManager::registerPopUp(id, [id](const QVariantMap&) { return new SelfClosing(id); });
        PopUpManager::initPopUp(id);
        QPointer<PopUp> popup = PopUpManager::popUp(id);
        static_cast<SelfClosing*>(popup.data())->finish();
        flush();
        QVERIFY(popup);
        QCOMPARE(PopUpManager::popUp(id), popup.data());
        PopUpManager::destroyPopUp(id);
        QVERIFY(!PopUpManager::popUp(id));
        flush();
        QVERIFY(!popup);
    }

    // A hidden pop-up keeps its entry, so the second initPopUp() does not reach the maker and the
    // same object is faded in again.
    void rateScreenIsReused() {
        int made = 0;
        PopUpManager::registerPopUp(PopUps::RATE_APP_POPUP, [&made](const QVariantMap&) { ++made; return new PopUp; });
        PopUpManager::initPopUp(PopUps::RATE_APP_POPUP);
        PopUp* first = PopUpManager::popUp(PopUps::RATE_APP_POPUP);
        PopUpManager::showPopUp(PopUps::RATE_APP_POPUP);
        first->hide();
        // One second is enough for the fade-out to end, so the second show starts from a hidden
        // pop-up.
        kf::Juggler::main().advanceTime(1);
        PopUpManager::initPopUp(PopUps::RATE_APP_POPUP);
        PopUpManager::showPopUp(PopUps::RATE_APP_POPUP);
        QCOMPARE(made, 1);
        QCOMPARE(PopUpManager::popUp(PopUps::RATE_APP_POPUP), first);
        QVERIFY(first->visible());
    }

    // Percentages are rounded up: 0.341 gives 34.1 and so 35, and 0.999 already reads 100. In
    // doubles 0.07 * 100 comes out slightly above 7, and a bare ceiling would make it 8; the
    // helper has to forgive that small excess.
    void progressTexts_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("percent");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.341 rounds up") << 0.341 << 35;
        QTest::newRow("0.07 is 7, not 8") << 0.07 << 7;
        QTest::newRow("0.29 is 29") << 0.29 << 29;
        QTest::newRow("0.5") << 0.5 << 50;
        QTest::newRow("0.999") << 0.999 << 100;
    }
    void progressTexts() {
        QFETCH(double, progress);
        QFETCH(int, percent);
        QCOMPARE(LoadingBar::percentUp(progress), percent);
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP);
        auto* basic = static_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        basic->setProgress(progress);
        QCOMPARE(basic->text()->text(), QStringLiteral("Initiating.. %1 %").arg(percent));

        LoadingBar bar(solid(400, 30), solid(400, 30));
        // Before the first setRatio() there is no ratio at all, which is something other than a
        // ratio of 0.
        QVERIFY(!bar.ratio());
        bar.setRatio(progress);
        QCOMPARE(bar.caption()->text(), QStringLiteral("LOADING.. %1 %").arg(percent));
        QCOMPARE(*bar.ratio(), progress);
        // The fill follows the exact ratio and not the rounded text: 0.341 of 400 is 136.4, while
        // 35 percent would be 140.
        QVERIFY(qAbs(bar.fillWidth() - 400 * progress) < 1e-9);
    }

    // Full progress is itself the order to close. On return from setProgress(1) the entry is gone
    // and the pop-up invisible, but the object lives until flush(), so a caller reporting 1 once
    // more does no harm. After the event loop has run the pointer must not be used.
    void progressOfOneEndsThePopUpInsideTheCall() {
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP, {{QStringLiteral("type"), AssetsLoadingPopUp::GAMEPLAY_LOADER}});
        QPointer<AssetsLoadingPopUp> popup =
            static_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
        popup->setProgress(0.5);
        QCOMPARE(popup->loadingBar()->caption()->text(), QStringLiteral("LOADING.. 50 %"));
        popup->setProgress(1);
        QVERIFY(!PopUpManager::allPopups().contains(PopUps::ASSETS_LOADING_POPUP));
        QVERIFY(!popup->visible());
        popup->setProgress(1); // a second report changes nothing
        flush();
        QVERIFY(!popup);
    }
};

QTEST_MAIN(TestPopUps)
#include "tst_popups.moc"
