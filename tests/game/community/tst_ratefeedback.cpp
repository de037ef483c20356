// The menu's small boxes: the confirmation box and its one-tap rule, the rate pop-up and what
// counts as rated, and the feedback pop-up with its limit, its bubbles and the text reaching the
// server's database.

#include "CommunityFixture.h"

#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/runtime/Application.h"
#include "engine/ui/TextInput.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/info/FeedbackPopup.h"
#include "game/ui/info/InfoScreen.h"
#include "game/ui/info/RatePopUp.h"
#include "game/ui/notifications/BubbleNotifications.h"

#include <QUrl>

// Drives the confirmation box, the rate pop-up and the feedback pop-up with simulated taps and
// typing, moving time on with f.advance where a slide or a close has to finish. Before each case
// init starts the fixture afresh and puts a recorder in place of RatePopUp::openLink, so addresses
// land in m_tried and m_opens decides which of them count as opened. The hook, the review base and
// the rated flag are static and outlive a case, which is why they are set again around each one.
// The feedback cases differ in whether a server is started and connected before the pop-up opens.
class TestRateFeedback : public QObject {
    Q_OBJECT
    CommunityFixture f;
    // Addresses in the order they were tried, failed ones included; rate() reads the first and the
    // last.
    QList<QUrl> m_tried;
    QSet<QString> m_opens; // the schemes that open

    InfoScreen* box() {
        auto* box = new InfoScreen;
        box->setPosition(640, 360);
        f.stage()->addChild(box);
        return box;
    }
    // Returns without moving time, so the panel is still sliding in and rate() can tap too early
    // on purpose. Other callers advance 0.7 themselves before they tap. The result is null if the
    // manager holds no RatePopUp.
    RatePopUp* openRate() {
        PopUpManager::initPopUp(PopUps::RATE_APP_POPUP);
        PopUpManager::showPopUp(PopUps::RATE_APP_POPUP);
        return qobject_cast<RatePopUp*>(PopUpManager::popUp(PopUps::RATE_APP_POPUP));
    }
    // Unlike openRate, this waits out the opening, so callers can type and tap at once. After
    // closed() the pop-up is gone from the manager, so a caller takes its pointer anew from here.
    FeedbackPopup* openFeedback() {
        PopUpManager::initPopUp(PopUps::FEEDBACK_POPUP);
        PopUpManager::showPopUp(PopUps::FEEDBACK_POPUP);
        f.advance(0.4);
        return qobject_cast<FeedbackPopup*>(PopUpManager::popUp(PopUps::FEEDBACK_POPUP));
    }
    // The advance covers the closing movement and the flush lets the removal finish; only after
    // both do the cases expect the manager to hold no feedback pop-up.
    void closed() {
        f.advance(0.3);
        f.flush();
    }

private slots:
    void initTestCase() { QVERIFY(f.initOnce()); }
    void init() {
        f.start();
        // Must follow f.start(), which restores this flag from the local store, as
        // ratedSurvivesARestart relies on.
        GameData::isRatedByUser = false;
        m_tried.clear();
        m_opens = {QStringLiteral("https")};
        // The address is noted before the answer is given, so a failed attempt counts too.
        // Returning false is what sends the pop-up on to its next address.
        RatePopUp::openLink = [this](const QUrl& url) {
            m_tried << url;
            return m_opens.contains(url.scheme());
        };
        Constants::reviewLinkBase.clear();
    }
    void cleanup() {
        // The hook holds this test object and is static, so it is emptied before the fixture goes
        // down. stopServer runs after cases that started no server as well.
        RatePopUp::openLink = {};
        Constants::reviewLinkBase.clear();
        f.stopServer();
        f.stop();
    }

    // The handlers capture ran and b by reference, so none may run after this method returns.
    // Setting the yes button twice before show() checks that the second label and handler replace
    // the first.
    void confirmationRunsTheLatestHandlerOnce() {
        InfoScreen* b = box();
        QStringList ran;
        b->setInfoField(QStringLiteral("First ?"), 0, -40, 23);
        b->setYesButton(QStringLiteral("Yes"), -110, 50, [&](kf::Event&) { ran << QStringLiteral("first"); });
        b->setNoButton(QStringLiteral("No"), 110, 50, [&](kf::Event&) { ran << QStringLiteral("first no"); });
        b->setYesButton(QStringLiteral("Sure"), -110, 50, [&](kf::Event&) {
            ran << QStringLiteral("second");
            b->hide();
        });
        // The box is shown only after its text and both buttons are set; 0.7 then lets it arrive
        // before it is tapped.
        b->show();
        f.advance(0.7);
        QCOMPARE(b->yesButton()->text(), QStringLiteral("Sure"));
        // Shown as it reads, its mark kept on the line of its word.
        QCOMPARE(b->infoField()->text(), QStringLiteral("First\u00A0?"));
        f.save(QStringLiteral("confirmation"));
        // The backdrop takes taps and does nothing.
        f.tapAt({30, 30});
        QVERIFY(b->isShown());
        QVERIFY(ran.isEmpty());
        // However fast "Sure" is tapped, it acts once, and the earlier handlers never run.
        const QString state = f.g.uiState();
        // No time passes between these three taps. The first runs "second", whose handler hides
        // the box; the other two come while it is still leaving and must find it disarmed.
        f.tap(b->yesButton());
        f.tap(b->yesButton());
        f.tap(b->noButton());
        QCOMPARE(ran, QStringList{QStringLiteral("second")});
        QVERIFY(!b->isShown());
        QVERIFY(!b->isArmed());
        // The taps after the answer reach nothing below the box.
        QCOMPARE(f.g.uiState(), state);
        // Hiding takes time: isShown() is false at once, but the panel and backdrop are checked
        // for invisibility only after this wait.
        f.advance(0.6);
        QVERIFY(!b->panel()->visible());
        QVERIFY(!b->backdrop()->visible());
        // A new confirmation runs its own handler; its yes has none, and a tap on it is the answer.
        b->setNoButton(QStringLiteral("No"), 110, 50, [&](kf::Event&) { ran << QStringLiteral("third no"); });
        b->show();
        f.advance(0.7);
        f.tap(b->noButton());
        QCOMPARE(ran.last(), QStringLiteral("third no"));
        // The handler is replaced without another show(). After the tap on yes, "fourth no" must
        // not join "second" and "third no", so the list stays at two.
        b->setNoButton(QStringLiteral("No"), 110, 50,
                       [&](kf::Event&) { ran << QStringLiteral("fourth no"); });
        f.tap(b->yesButton());
        f.tap(b->noButton());
        QCOMPARE(ran.size(), 2);
    }

    // Here opening lists the schemes the hook lets succeed, and tried is how many addresses it is
    // handed. A tap on review is not enough for rated: some address has to open.
    void rate_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reviewLink");
        QTest::addColumn<QStringList>("opening");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<int>("tried");
        QTest::newRow("not now") << "notNow"
                                 << "" << QStringList{"https"} << false << 0;
        QTest::newRow("backdrop") << "backdrop"
                                  << "" << QStringList{"https"} << false << 0;
        QTest::newRow("review on the web page") << "review"
                                                << "" << QStringList{"https"} << true << 1;
        // The store address opens at once, so the web page is not tried and the count stays at
        // one.
        QTest::newRow("review in the store app")
            << "review"
            << "market://details?id=" << QStringList{"market", "https"} << true << 1;
        // The market address comes first and fails, then the https page opens: two tries, and the
        // user counts as rated.
        QTest::newRow("store app missing: the web page")
            << "review"
            << "market://details?id=" << QStringList{"https"} << true << 2;
        // Both addresses fail, so there are two tries and the flag stays false, yet the pop-up
        // still closes.
        QTest::newRow("nothing opens") << "review"
                                       << "market://details?id=" << QStringList{} << false << 2;
    }
    void rate() {
        QFETCH(QString, action);
        QFETCH(QString, reviewLink);
        QFETCH(QStringList, opening);
        // The base and the opening schemes are set before the pop-up exists, so they hold whether
        // it reads them on opening or on the tap.
        Constants::reviewLinkBase = reviewLink;
        m_opens = QSet<QString>(opening.begin(), opening.end());
        RatePopUp* popup = openRate();
        QVERIFY(popup);
        // Until the panel has slid in nothing takes taps.
        f.tap(popup->reviewButton());
        QVERIFY(m_tried.isEmpty());
        QVERIFY(popup->isShown());
        f.advance(0.7);
        if (action == QLatin1String("notNow"))
            f.tap(popup->notNowButton());
        else if (action == QLatin1String("backdrop"))
            f.tapAt({20, 700});
        else
            f.tap(popup->reviewButton());
        QFETCH(bool, rated);
        QFETCH(int, tried);
        QCOMPARE(GameData::isRatedByUser, rated);
        QCOMPARE(m_tried.size(), tried);
        if (tried > 0)
            QCOMPARE(m_tried.first().toString(),
                     (reviewLink.isEmpty() ? QStringLiteral("https://play.google.com/store/apps/details?id=")
                                           : reviewLink) +
                         Constants::PLAY_APP_ID + QStringLiteral("&reviewId=2"));
        if (tried > 1)
            QCOMPARE(m_tried.last().toString(), Constants::REVIEW_WEB_URL());
        // Holds for every row, the one where nothing opens included.
        QVERIFY(!popup->isShown());
        f.advance(0.3);
        f.flush();
        // It never closes: the next opening shows the same pop-up.
        QCOMPARE(PopUpManager::popUp(PopUps::RATE_APP_POPUP), popup);
        QVERIFY(!popup->visible());
        // Compares pointers: a second opening must bring back the same object, not an equal one.
        QCOMPARE(openRate(), popup);
        QVERIFY(popup->visible());
    }

    void ratedSurvivesARestart() {
        RatePopUp* popup = openRate();
        f.advance(0.7);
        f.save(QStringLiteral("rate"));
        f.tap(popup->reviewButton());
        QVERIFY(GameData::isRatedByUser);
        // Suspending writes the local store, so it has to come before f.stop(); otherwise the new
        // start would have nothing to read.
        kf::Application::instance()->applyApplicationState(Qt::ApplicationSuspended);
        kf::Application::instance()->applyApplicationState(Qt::ApplicationActive);
        f.stop();
        // Cleared by hand, so the true found after the restart can only have come from the store.
        GameData::isRatedByUser = false;
        f.start();
        QVERIFY(GameData::isRatedByUser);
    }

    // No server is started here, so a submitted text ends in the connection bubble instead of the
    // thanks.
    void feedbackWithoutAConnection() {
        FeedbackPopup* popup = openFeedback();
        // Focus on opening matters: later steps type straight after openFeedback() without tapping
        // the field.
        QVERIFY(popup->textEntry()->hasFocus());
        // Empty: nothing happens.
        f.tap(popup->submitButton());
        QVERIFY(!popup->isHiding());
        // The backdrop takes taps and does nothing.
        f.tapAt({10, 10});
        QVERIFY(!popup->isHiding());
        f.tap(popup->textEntry());
        // Three spaces are not empty: the submit button ignores an empty field, but this text
        // passes and gets as far as the connection check.
        f.type(QStringLiteral("   "));
        f.tap(popup->submitButton());
        QVERIFY(popup->isHiding());
        QVERIFY(f.bubble(BubbleNotifications::CONNECTION_ERROR, QStringLiteral("No internet connection !!")));
        QCOMPARE(f.bubbleCount(QStringLiteral("Thank you for your feedback !!")), 0);
        closed();
        QVERIFY(!PopUpManager::popUp(PopUps::FEEDBACK_POPUP));
        // The next opening is a new, empty pop-up; its close button sends nothing.
        popup = openFeedback();
        QVERIFY(popup->textEntry()->text().isEmpty());
        f.type(QStringLiteral("hello"));
        f.tap(popup->closeButton());
        closed();
        QVERIFY(!PopUpManager::popUp(PopUps::FEEDBACK_POPUP));
        // The one bubble is from the earlier submit; closing with "hello" in the field added none.
        QCOMPARE(f.bubbleCount(QStringLiteral("No internet connection !!")), 1);
    }

    void feedbackReachesTheServersDatabase() {
        // The server has to run before the client connects, and both come before the submit, or
        // the text would end in the connection bubble.
        QVERIFY(f.startServerWithDatabase());
        QVERIFY(f.g.connect());
        const QString me = GameData::playerProfile->displayName();
        FeedbackPopup* popup = openFeedback();
        f.type(QStringLiteral("Great tanks"));
        // The key sends a carriage return, while the stored text holds a line feed between the two
        // lines.
        f.key(Qt::Key_Return, QStringLiteral("\r"));
        f.type(QStringLiteral("more maps please"));
        f.save(QStringLiteral("feedback"));
        // Tapped twice as fast as a finger can: sent once.
        f.tap(popup->submitButton());
        f.tap(popup->submitButton());
        QVERIFY(
            f.bubble(BubbleNotifications::FEEBACK_SENT, QStringLiteral("Thank you for your feedback !!")));
        // The text travels to the server and into its database on its own time, so the case waits
        // up to five seconds for a row.
        QVERIFY(QTest::qWaitFor([&] { return !f.storedFeedback().isEmpty(); }, 5000));
        // A row reads as name, bar, text. Comparing the whole list also shows that the second tap
        // stored nothing more.
        QCOMPARE(f.storedFeedback(), QStringList{me + QStringLiteral("|Great tanks\nmore maps please")});
        closed();

        // The text is cut at the limit, as the server keeps it.
        popup = openFeedback();
        // Fifty characters too many are set in one go, then one more is typed, so both ways into
        // the field meet the limit.
        popup->textEntry()->setText(QString(Constants::MAX_FEEDBACK_LENGTH + 50, u'x'));
        QCOMPARE(popup->textEntry()->text().size(), Constants::MAX_FEEDBACK_LENGTH);
        f.type(QStringLiteral("y"));
        QCOMPARE(popup->textEntry()->text().size(), Constants::MAX_FEEDBACK_LENGTH);
    }
};

QTEST_MAIN(TestRateFeedback)
#include "tst_ratefeedback.moc"
