// The text input's multi-line mode: breaks typed and pasted, wrapping at the box, the caret's line
// kept in view, moving between lines, the limit, and the way back to one line.

#include "engine/anim/Juggler.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/ui/TextInput.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtTest>

using kf::TextInput;

class TestMultilineInput : public QObject {
    Q_OBJECT
    kf::Stage* m_stage = nullptr;
    TextInput* m_input = nullptr;
    int m_changes = 0;

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(m_stage->scene(), &press);
    }
    void type(const QString& text) {
        for (QChar c : text)
            key(0, Qt::NoModifier, QString(c));
    }
    void tapAt(const QPointF& at) {
        m_stage->injectTouch(0, kf::TouchPhase::Began, at);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    double width(const QString& text) const {
        return QFontMetricsF(m_input->textField()->font()).horizontalAdvance(text);
    }
    double lineHeight() const { return QFontMetricsF(m_input->textField()->font()).height(); }
    // The caret in the input's own space.
    QRectF caret() const { return m_input->caret()->bounds(m_input); }

private slots:
    void init() {
        kf::Juggler::main().purge();
        m_stage = new kf::Stage(this);
        m_input = new TextInput(300, 120);
        m_input->setPosition(100, 100);
        m_input->setFontName(QStringLiteral("sans-serif"));
        m_input->setFontSize(20);
        m_input->setMultiline(true);
        m_stage->addChild(m_input);
        m_changes = 0;
        m_input->addEventListener(TextInput::CHANGE, [this](kf::Event&) { ++m_changes; });
        tapAt(m_input->bounds(nullptr).topLeft() + QPointF(5, 5));
        QVERIFY(m_input->hasFocus());
    }
    void cleanup() {
        delete m_stage;
        kf::Juggler::main().purge();
    }

    void returnTypesABreakAndKeepsTheFocus() {
        type(QStringLiteral("Dear tanks"));
        key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        type(QStringLiteral("more"));
        key(Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
        QVERIFY(m_input->hasFocus());
        QCOMPARE(m_input->text(), QStringLiteral("Dear tanks\nmore\n"));
        QCOMPARE(m_input->shownLines(),
                 (QStringList{QStringLiteral("Dear tanks"), QStringLiteral("more"), QString()}));
        QCOMPARE(m_changes, 16);
        // The caret stands at the start of the empty third line.
        QCOMPARE(caret().left(), 0.0);
        QVERIFY(caret().top() >= 2 * lineHeight() - 1);
        // What the field draws is the lines as shown.
        QCOMPARE(m_input->textField()->text(), QStringLiteral("Dear tanks\nmore\n"));
        key(Qt::Key_Escape);
        QVERIFY(!m_input->hasFocus());
    }

    void linesWrapInsideTheBox() {
        const QString words =
            QStringLiteral("the blue tank drove up the hill and the red one waited behind a wall");
        const QString long_ = QString(60, u'w');
        m_input->setText(words + QStringLiteral("\n") + long_);
        const QStringList lines = m_input->shownLines();
        QVERIFY(lines.size() > 3);
        for (const QString& line : lines)
            QVERIFY2(width(line.trimmed()) <= 300, qPrintable(line));
        // Word lines break between words; the word with no room is broken where it must be.
        QVERIFY(lines.first().endsWith(u' ') || words.startsWith(lines.first() + u' '));
        QCOMPARE(lines.join(QString()).remove(u' '), QString(words + long_).remove(u' '));
        QVERIFY(lines.last().startsWith(u'w'));
    }

    void theCaretsLineStaysInView() {
        for (int i = 0; i < 8; ++i) {
            type(QStringLiteral("line %1").arg(i));
            key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        }
        QVERIFY(m_input->verticalScroll() > 0);
        QVERIFY(caret().top() >= -0.5);
        QVERIFY(caret().bottom() <= 120.5);
        // Back to the top: the lines scroll down again.
        key(Qt::Key_Up);
        QCOMPARE(m_input->caretIndex(), int(m_input->text().indexOf(QStringLiteral("line 7"))));
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Up);
        QCOMPARE(m_input->caretIndex(), 0);
        QCOMPARE(m_input->verticalScroll(), 0.0);
        // Down keeps the column as near as it can: after "li" on the first line, "li" on the next.
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        QCOMPARE(m_input->caretIndex(), int(m_input->text().indexOf(QStringLiteral("line 1"))) + 2);
        // A tap on the second line puts the caret there.
        const double y = lineHeight() * 1.5;
        tapAt(m_input->bounds(nullptr).topLeft() + QPointF(width(QStringLiteral("line")) + 1, y));
        QCOMPARE(m_input->caretIndex(), int(m_input->text().indexOf(QStringLiteral("line 1"))) + 4);
    }

    void pasteAndLimitKeepBreaks() {
        m_input->setMaxChars(12);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            QSKIP("no clipboard on this platform");
        clipboard->setText(QStringLiteral("ab\r\ncd\re\u2029fgh\tijklmn"));
        if (clipboard->text().isEmpty())
            QSKIP("the platform's clipboard keeps nothing");
        key(Qt::Key_V, Qt::ControlModifier);
        // Each break is one character; the tab is dropped.
        QCOMPARE(m_input->text(), QStringLiteral("ab\ncd\ne\nfghi"));
        QCOMPARE(m_input->length(), 12);
        // Back to one line: the breaks go.
        m_input->setMultiline(false);
        QCOMPARE(m_input->text(), QStringLiteral("abcdefghi"));
        key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QVERIFY(!m_input->hasFocus());
    }
};

QTEST_MAIN(TestMultilineInput)
#include "tst_multilineinput.moc"
