// The one-line text input of the controls kit: focus, typing, pasting, the character limit, the
// caret and the layout of its text.

#include "engine/anim/Juggler.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/display/TextField.h"
#include "engine/ui/TextInput.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QtTest>

using kf::TextInput;

// Drives the input through the stage as a user would: touches go in by injectTouch and keys as
// events sent to the stage's scene, so except for the case with a StageView no window is needed.
// The results are read back from the input's text, caret and recorded events.
class TestTextInput : public QObject {
    Q_OBJECT
    kf::Stage* m_stage = nullptr;
    TextInput* m_input = nullptr;
    QStringList m_events;

    // Sends only the press, never a release. `text` is what a press would insert, so editing keys
    // such as Home leave it empty.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(m_stage->scene(), &press);
    }
    // Sends one press per UTF-16 unit with key code 0, so a character made of two units would
    // arrive as two presses. The limit case therefore commits its emoji through an input method
    // event.
    void type(const QString& text) {
        for (QChar c : text)
            key(0, Qt::NoModifier, QString(c));
    }
    void tapAt(const QPointF& at) {
        m_stage->injectTouch(0, kf::TouchPhase::Began, at);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    // The tap also places the caret. With centred text it lands in the middle of the word, so
    // cases that append press End first.
    void focus() { tapAt(m_input->bounds(nullptr).center()); }
    double textX() const { return m_input->textField()->x(); }
    // Measures with the field's own font, so the expected positions hold whatever font the machine
    // provides.
    double width(const QString& text) const {
        return QFontMetricsF(m_input->textField()->font()).horizontalAdvance(text);
    }

private slots:
    void init() {
        kf::Juggler::main().purge();
        m_stage = new kf::Stage(this);
        m_input = new TextInput(354, 35);
        m_input->setPosition(463, 300);
        m_input->setFontSize(20);
        m_input->setColor(QColor(0x2437AA));
        m_stage->addChild(m_input);
        m_events.clear();
        // One list for all three types keeps their relative order, so a case can compare the whole
        // sequence at once.
        for (const QString& type : {TextInput::CHANGE, TextInput::FOCUS_IN, TextInput::FOCUS_OUT})
            m_input->addEventListener(type, [this](kf::Event& e) { m_events << e.type(); });
    }
    void cleanup() {
        delete m_stage;
        kf::Juggler::main().purge();
    }

    void tapFocusesAndTypingEdits() {
        m_input->setText(QStringLiteral("Guest"));
        QVERIFY(m_events.isEmpty());
        // Without the focus, keys do nothing.
        type(QStringLiteral("x"));
        QCOMPARE(m_input->text(), QStringLiteral("Guest"));
        focus();
        QVERIFY(m_input->hasFocus());
        QCOMPARE(TextInput::focused(m_stage), m_input);
        QCOMPARE(m_events, QStringList{TextInput::FOCUS_IN});
        QVERIFY(m_input->caret()->visible());
        key(Qt::Key_End);
        type(QStringLiteral("ly"));
        QCOMPARE(m_input->text(), QStringLiteral("Guestly"));
        // The caret goes from 7 to 5 in "Guestly". Backspace then takes the "t" before it, and
        // Delete takes the "l" after it with the caret at 4.
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_Backspace);
        QCOMPARE(m_input->text(), QStringLiteral("Guesly"));
        key(Qt::Key_Delete);
        QCOMPARE(m_input->text(), QStringLiteral("Guesy"));
        key(Qt::Key_Home);
        key(Qt::Key_Backspace); // nothing before the caret: no change
        type(QStringLiteral("A"));
        QCOMPARE(m_input->text(), QStringLiteral("AGuesy"));
        QCOMPARE(m_input->caretIndex(), 1);
        // The five are "l", "y", the first Backspace, Delete and "A". The Backspace at the start
        // of the text changed nothing and sent nothing.
        QCOMPARE(m_events.count(TextInput::CHANGE), 5);
        // setText is no edit of the user's.
        m_input->setText(QStringLiteral("Rex"));
        QCOMPARE(m_events.count(TextInput::CHANGE), 5);
        // Setting the text also moves the caret to its end.
        QCOMPARE(m_input->caretIndex(), 3);
    }

    void focusLeaves_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("tap elsewhere") << 0;
        QTest::newRow("enter") << 1;
        QTest::newRow("escape") << 2;
        QTest::newRow("another input") << 3;
        QTest::newRow("hidden, then a key") << 4;
        QTest::newRow("by code") << 5;
    }
    void focusLeaves() {
        QFETCH(int, how);
        auto* other = new TextInput(200, 35);
        other->setPosition(100, 100);
        m_stage->addChild(other);
        focus();
        QVERIFY(m_input->hasFocus());
        switch (how) {
        case 0:
            // This point lies outside both inputs, which start at (463, 300) and (100, 100).
            tapAt({20, 20});
            break;
        case 1:
            key(Qt::Key_Return);
            break;
        case 2:
            key(Qt::Key_Escape);
            break;
        case 3:
            tapAt(other->bounds(nullptr).center());
            QVERIFY(other->hasFocus());
            QCOMPARE(TextInput::focused(m_stage), other);
            break;
        case 4:
            // Hiding is followed by a key before the focus is checked: the key must not be
            // entered, and the focus must be gone by then.
            m_input->setVisible(false);
            type(QStringLiteral("z"));
            QCOMPARE(m_input->text(), QString());
            break;
        case 5:
            m_input->setFocus(false);
            break;
        }
        QVERIFY(!m_input->hasFocus());
        QVERIFY(!m_input->caret()->visible());
        // Exactly one FOCUS_OUT, however the focus went. The list hears m_input alone, so the
        // other input's events do not show up. The extra parentheses keep the macro from splitting
        // the list at its comma.
        QCOMPARE(m_events, (QStringList{TextInput::FOCUS_IN, TextInput::FOCUS_OUT}));
        // Keys no longer reach it.
        m_input->setVisible(true);
        // In row 3 the other input holds the focus and would take the key.
        if (how != 3)
            type(QStringLiteral("q"));
        QCOMPARE(m_input->text(), QString());
    }

    void limitCountsCharacters() {
        m_input->setMaxChars(12);
        focus();
        // An accented letter written as two code points and an emoji of two UTF-16 units are one
        // character each.
        const QString accented = QStringLiteral("e\u0301");
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        type(QStringLiteral("abcdefghij"));
        QInputMethodEvent commit;
        // Ten of twelve characters are used, so a single commit has room for two more: the
        // accented letter and the emoji go in, and "xyz" is dropped.
        commit.setCommitString(accented + emoji + QStringLiteral("xyz"));
        QCoreApplication::sendEvent(m_stage->scene(), &commit);
        // The text now has 14 UTF-16 units (10 + 2 + 2) but counts as 12 characters.
        QCOMPARE(m_input->length(), 12);
        QCOMPARE(m_input->text(), QStringLiteral("abcdefghij") + accented + emoji);
        // Full: typing changes nothing and sends no change.
        const int changes = m_events.count(TextInput::CHANGE);
        type(QStringLiteral("k"));
        QCOMPARE(m_events.count(TextInput::CHANGE), changes);
        // Backspace takes a whole character, never half of one.
        key(Qt::Key_Backspace);
        QCOMPARE(m_input->text(), QStringLiteral("abcdefghij") + accented);
        key(Qt::Key_Left);
        // One step left passes both code points of the accented letter and stops after the "j",
        // not between the letter and its accent.
        QCOMPARE(m_input->caretIndex(), 10);
        // setText and a smaller limit cut at a character boundary.
        m_input->setText(QStringLiteral("0123456789AB") + emoji + QStringLiteral("CD"));
        // The twelve plain characters fill the limit, so the emoji is left out whole. With eleven
        // before it, as below, it is the twelfth and stays whole.
        QCOMPARE(m_input->text(), QStringLiteral("0123456789AB"));
        m_input->setText(QStringLiteral("0123456789A") + emoji + QStringLiteral("CD"));
        QCOMPARE(m_input->text(), QStringLiteral("0123456789A") + emoji);
        m_input->setMaxChars(3);
        // A lower limit cuts the text already there, without waiting for the next edit.
        QCOMPARE(m_input->text(), QStringLiteral("012"));
        m_input->setMaxChars(0);
        type(QStringLiteral("3456789ABCDEFGHIJ"));
        // A limit of 0 means no limit: 3 characters kept plus 17 typed make 20, well over the
        // earlier 12.
        QCOMPARE(m_input->length(), 20);
    }

    void pasteKeepsOneLineOfPlainCharacters() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            QSKIP("no clipboard on this platform");
        clipboard->setText(QStringLiteral("Tank\nCommander\t<b>7</b>"));
        if (clipboard->text().isEmpty())
            QSKIP("the platform's clipboard keeps nothing");
        m_input->setMaxChars(12);
        focus();
        type(QStringLiteral("A"));
        key(Qt::Key_V, Qt::ControlModifier);
        // The line break is dropped and the rest is cut at the limit: "A" + "Tank" + "Command" is
        // 1 + 4 + 7 = 12. The tab and the tags lie beyond the cut.
        QCOMPARE(m_input->text(), QStringLiteral("ATankCommand"));
        // Other control chords insert nothing.
        m_input->setMaxChars(0);
        // The limit was lifted first, as a full input would refuse these keys anyway and the check
        // would prove nothing.
        key(Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"));
        type(QStringLiteral("\r\n\t"));
        QCOMPARE(m_input->text(), QStringLiteral("ATankCommand"));
    }

    void textIsCentredAndTheCaretFollows() {
        m_input->setFontName(QStringLiteral("sans-serif"));
        m_input->setText(QStringLiteral("Guest"));
        QCOMPARE(textX(), (354 - width(QStringLiteral("Guest"))) / 2);
        focus();
        key(Qt::Key_End);
        // The caret and the text field share the input's coordinates, so the caret stands at the
        // text's left edge plus the width of what precedes it.
        QCOMPARE(m_input->caret()->x(), textX() + width(QStringLiteral("Guest")));
        QCOMPARE(m_input->caret()->height(), 35.0);
        // A tap near the left end of the text puts the caret at its start.
        tapAt(m_input->localToGlobal({textX() + 1, 17}));
        QCOMPARE(m_input->caretIndex(), 0);
        QCOMPARE(m_input->caret()->x(), textX());
        // Left alignment.
        m_input->setHAlign(Qt::AlignLeft);
        QCOMPARE(textX(), 0.0);
        m_input->setHAlign(Qt::AlignHCenter);
        // Text wider than the box scrolls to keep the caret inside and never leaves a gap on the
        // right.
        key(Qt::Key_End);
        type(QString(60, QChar(u'W')));
        // Makes sure that the text really overflows; otherwise the scrolling checks below would
        // not test scrolling.
        QVERIFY(width(m_input->text()) > 354);
        QVERIFY(m_input->caret()->x() <= 354 - TextInput::CaretWidth + 0.01);
        QVERIFY(m_input->caret()->x() >= 0);
        // With the caret at the end, the text's right edge stops one caret width short of the box,
        // which leaves the caret room inside the clip.
        QVERIFY(qAbs(textX() + width(m_input->text()) - (354 - TextInput::CaretWidth)) < 0.01);
        key(Qt::Key_Home);
        // At Home the text scrolls back to the left edge. Centring would give a negative x here,
        // as the text is wider than the box.
        QCOMPARE(textX(), 0.0);
        QCOMPARE(m_input->caret()->x(), 0.0);
        QCOMPARE(m_input->clipRect(), QRectF(0, 0, 354, 35));
    }

    void caretBlinksWhileFocused() {
        focus();
        QVERIFY(m_input->caret()->visible());
        // The extra 0.01 s carries the clock past the first switch, and the whole periods after it
        // keep that margin. The third advance ends in a hidden phase, so typing has something to
        // bring back.
        kf::Juggler::main().advanceTime(TextInput::BlinkSeconds + 0.01);
        QVERIFY(!m_input->caret()->visible());
        kf::Juggler::main().advanceTime(TextInput::BlinkSeconds);
        QVERIFY(m_input->caret()->visible());
        kf::Juggler::main().advanceTime(TextInput::BlinkSeconds);
        // Typing shows it at once.
        type(QStringLiteral("a"));
        QVERIFY(m_input->caret()->visible());
        m_input->setFocus(false);
        // Several blink periods may pass, yet without the focus the caret must not come back.
        kf::Juggler::main().advanceTime(5);
        QVERIFY(!m_input->caret()->visible());
    }

    void keysOfTheWindowReachTheInput() {
        // The view is local, so it is gone before cleanup() deletes the stage it shows. Here the
        // keys go to the widget instead of the scene, which tests the way from window to input.
        kf::StageView view(m_stage);
        view.resize(640, 360);
        view.show();
        focus();
        QTest::keyClicks(&view, QStringLiteral("Ace"));
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(m_input->text(), QStringLiteral("Ac"));
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(!m_input->hasFocus());
    }

    void disposedInputTakesNoKeys() {
        focus();
        type(QStringLiteral("ab"));
        m_input->dispose();
        type(QStringLiteral("cd"));
        // The input can still be read here: its deletion is only carried out by the
        // deferred-delete pass below. After that pass m_input must not be touched, and the last
        // keys merely have to arrive without a crash.
        QCOMPARE(m_input->text(), QStringLiteral("ab"));
        QVERIFY(!m_input->hasFocus());
        QVERIFY(!TextInput::focused(m_stage));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        type(QStringLiteral("ef"));
    }
};

QTEST_MAIN(TestTextInput)
#include "tst_textinput.moc"
