/*
 * Edits text typed while the input has the focus: an event filter on the stage's graphics scene
 * takes the keys, insert and the remove methods change m_text and m_caret, and layout then moves a
 * text field and a caret quad inside the clip rectangle. m_caret is an index into the QString, not
 * a count of characters, and boundaries gives the places where it may stand. In multiline mode
 * wrap works out the lines from the text each time, and drawing, tapping and moving by line all
 * use its result. Changes made by keys send CHANGE through edited; setText and setMaxChars send
 * nothing.
 */
#include "engine/ui/TextInput.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kf {

namespace {
// The one focused input over all stages, so focusing an input on one stage takes the focus from an
// input on another.
QPointer<TextInput> s_focused;

// Text without tabs and other control or format characters, and without line breaks unless they
// are kept: then each break (CR LF, CR, LF, a line or paragraph separator) becomes one LF.
QString printable(const QString& text, bool keepBreaks = false) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar::Category cat = c.category();
        const bool isBreak = c == u'\n' || c == u'\r' || cat == QChar::Separator_Line ||
                             cat == QChar::Separator_Paragraph;
        if (isBreak && keepBreaks) {
            // CR LF is one break: without this skip it would become two LF.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.append(u'\n');
            continue;
        }
        // Tabs go here as control characters. Format characters have another category and pass,
        // among them the zero-width joiner that holds some emoji together.
        if (isBreak || cat == QChar::Other_Control)
            continue;
        out.append(c);
    }
    return out;
}

// The boundaries of the characters of a text, 0 and its size included.
QVector<int> boundaries(const QString& text) {
    // The list runs from 0 to the size, so the number of characters is its length less one. An e,
    // a combining accent and an x give 0, 2, 3, which is two characters; an empty text gives just
    // 0.
    QVector<int> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        out.append(int(at));
    if (out.last() != text.size())
        out.append(int(text.size()));
    return out;
}

int characterCount(const QString& text) {
    return int(boundaries(text).size()) - 1;
}

// The first `count` characters of a text.
QString firstCharacters(const QString& text, int count) {
    const QVector<int> b = boundaries(text);
    // For the boundaries 0, 2, 3 a count of 1 cuts at 2, so an accent stays with its letter.
    return count >= b.size() - 1 ? text : text.left(b.value(std::max(0, count)));
}

// An object with a hidden ancestor counts as not shown, even if its own flag is set.
bool isShownOn(const DisplayObject* object, const Stage* stage) {
    if (!stage || object->stage() != stage)
        return false;
    for (const DisplayObject* o = object; o; o = o->parent())
        if (!o->visible())
            return false;
    return true;
}
} // namespace

TextInput::TextInput(double width, double height, QObject* parent)
    : DisplayObject(parent), m_size(width, height) {
    m_field = new TextField(width, height);
    m_field->setWordWrap(false);
    // The field grows with its text and layout slides it sideways behind the clip rectangle, so a
    // text longer than the box is not wrapped.
    m_field->setAutoSize(TextField::AutoSize::Horizontal);
    m_field->setHAlign(Qt::AlignLeft);
    m_field->setVAlign(Qt::AlignVCenter);
    m_field->setTouchable(false);
    addChild(m_field);
    m_caretQuad = new Quad(CaretWidth, height);
    m_caretQuad->setTouchable(false);
    m_caretQuad->setVisible(false);
    addChild(m_caretQuad);
    setClipRect(QRectF(QPointF(), m_size));
    addEventListener(TouchEvent::TOUCH, this, &TextInput::onTouch);
    layout();
}

TextInput::~TextInput() {
    // Takes the event filter and the stage listener away; no FOCUS_OUT is sent from here.
    releaseStage();
    if (s_focused == this)
        s_focused = nullptr;
}

void TextInput::setText(const QString& text) {
    // Cleaned before it is cut, so that dropped characters do not use up the limit.
    const QString kept = printable(text, m_multiline);
    const QString cut = m_maxChars > 0 ? firstCharacters(kept, m_maxChars) : kept;
    m_text = cut;
    m_caret = int(m_text.size());
    layout();
}

void TextInput::setMaxChars(int characters) {
    // Zero, or a negative number turned into zero, means no limit.
    m_maxChars = std::max(0, characters);
    if (m_maxChars > 0 && characterCount(m_text) > m_maxChars) {
        m_text = firstCharacters(m_text, m_maxChars);
        m_caret = std::min(m_caret, int(m_text.size()));
        layout();
    }
}

int TextInput::length() const {
    return characterCount(m_text);
}

void TextInput::setFontName(const QString& family) {
    m_field->setFontName(family);
    layout();
}

void TextInput::setFontSize(double pixels) {
    m_field->setFontSize(pixels);
    layout();
}

void TextInput::setColor(const QColor& color) {
    m_field->setColor(color);
    m_caretQuad->setColor(color);
}

void TextInput::setBold(bool bold) {
    m_field->setBold(bold);
    layout();
}

void TextInput::setHAlign(Qt::Alignment align) {
    // Has an effect only while a single line fits its box; layoutLines does not use it.
    m_hAlign = align & Qt::AlignHorizontal_Mask;
    layout();
}

void TextInput::setMultiline(bool multiline) {
    if (multiline == m_multiline)
        return;
    m_multiline = multiline;
    m_scrollY = 0;
    if (multiline) {
        m_field->setAutoSize(TextField::AutoSize::None);
        m_field->setVAlign(Qt::AlignTop);
        m_hAlign = Qt::AlignLeft;
    } else {
        m_field->setAutoSize(TextField::AutoSize::Horizontal);
        m_field->setVAlign(Qt::AlignVCenter);
        // layoutLines had made the caret as tall as one line, and the single-line layout sets only
        // its position.
        m_caretQuad->setSize(QSizeF(CaretWidth, m_size.height()));
        // Run through setText to take out the line breaks, which a single line does not keep. The
        // caret goes to the end, and the layout is done there too.
        setText(m_text);
        return;
    }
    layout();
}

void TextInput::setSize(const QSizeF& size) {
    m_size = size;
    m_field->setSize(QSizeF(m_field->size().width(), size.height()));
    m_caretQuad->setSize(QSizeF(CaretWidth, size.height()));
    setClipRect(QRectF(QPointF(), m_size));
    layout();
}

void TextInput::setCaretIndex(int index) {
    const QVector<int> b = boundaries(m_text);
    // the nearest boundary at or before the index
    int at = 0;
    // With boundaries 0, 2, 3 an index of 1 becomes 0. Negative indexes also end at 0, and those
    // past the end at the text's size.
    for (int boundary : b)
        if (boundary <= index)
            at = boundary;
    m_caret = at;
    layout();
    if (m_focused)
        restartBlink();
}

TextInput* TextInput::focused(const Stage* stage) {
    return s_focused && s_focused->m_focused && s_focused->m_stage == stage ? s_focused.data() : nullptr;
}

void TextInput::setFocus(bool focus) {
    if (focus == m_focused)
        return;
    if (focus) {
        Stage* stage = this->stage();
        // Without a stage and its scene there are no key events to listen to, so the focus is
        // refused and callers must check m_focused, as onTouch does.
        if (!stage || !stage->scene())
            return;
        // The other input lets go first, so its FOCUS_OUT is sent before this one's FOCUS_IN.
        if (TextInput* other = s_focused)
            other->setFocus(false);
        m_focused = true;
        s_focused = this;
        m_stage = stage;
        stage->scene()->installEventFilter(this);
        stage->addEventListener(TouchEvent::TOUCH, this, &TextInput::onStageTouch);
        restartBlink();
        layout();
        dispatchEventWith(FOCUS_IN);
    } else {
        // Cleared before anything else, so a further setFocus(false) from a listener returns at
        // once.
        m_focused = false;
        if (s_focused == this)
            s_focused = nullptr;
        releaseStage();
        stopBlink();
        dispatchEventWith(FOCUS_OUT);
    }
}

// Works from the remembered m_stage and not from stage(), which may have changed since the focus
// was gained. A second call finds it null and does nothing.
void TextInput::releaseStage() {
    if (!m_stage)
        return;
    if (m_stage->scene())
        m_stage->scene()->removeEventFilter(this);
    m_stage->removeEventListener(TouchEvent::TOUCH, this, &TextInput::onStageTouch);
    m_stage = nullptr;
}

DisplayObject* TextInput::hitTestLocal(const QPointF& local) {
    if (!visible() || !touchable())
        return nullptr;
    // The whole box answers as one target, so a tap on the empty part beside the text gives the
    // focus as well.
    return contentRect().contains(local) ? this : nullptr;
}

void TextInput::onTouch(TouchEvent& event) {
    const auto began = event.getTouch(this, TouchPhase::Began);
    if (!began)
        return;
    // Focus comes first, as gaining it lays the text out and may slide the field; the tap is then
    // matched against what is shown.
    setFocus(true);
    if (m_focused)
        setCaretIndex(indexAt(began->location(this)));
}

void TextInput::onStageTouch(TouchEvent& event) {
    for (const Touch& touch : event.touches()) {
        if (touch.phase != TouchPhase::Began)
            continue;
        const DisplayObject* target = touch.target;
        // Touches that begin on this input are left to onTouch; one that begins elsewhere takes
        // the focus away.
        if (target != this && !contains(target)) {
            setFocus(false);
            return;
        }
    }
}

// Returning true keeps the event from the scene. While focused, the input swallows every key
// press, including those it has no use for.
bool TextInput::eventFilter(QObject* watched, QEvent* event) {
    if (!m_stage || watched != m_stage->scene() || !m_focused)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::ShortcutOverride)
        return false;
    // An input that was hidden or taken off the stage while focused would go on swallowing keys.
    // It gives up the focus at the next key instead and lets that key through.
    if (!isShownOn(this, m_stage)) {
        setFocus(false);
        return false;
    }
    if (type == QEvent::InputMethod) {
        // Only committed text goes in. While a word is still being composed commitString is empty,
        // insert returns false and no CHANGE is sent.
        if (insert(static_cast<QInputMethodEvent*>(event)->commitString()))
            edited();
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // keys this input uses are not taken by shortcuts while it has the focus
        key->accept();
        return false;
    }
    // Must stand before the test for Ctrl and Meta further down, which would swallow the paste
    // keys.
    if (key->matches(QKeySequence::Paste)) {
        if (const QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && insert(clipboard->text()))
            edited();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (m_multiline) {
            if (insert(QStringLiteral("\n")))
                edited();
            return true;
        }
        setFocus(false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_multiline)
            moveCaretByLine(key->key() == Qt::Key_Up ? -1 : 1);
        // In a single line the up and down keys are swallowed without effect.
        return true;
    case Qt::Key_Escape:
        setFocus(false);
        return true;
    case Qt::Key_Backspace:
        if (removeBefore())
            edited();
        return true;
    case Qt::Key_Delete:
        if (removeAfter())
            edited();
        return true;
    case Qt::Key_Left:
        setCaretIndex(previousBoundary(m_caret));
        return true;
    case Qt::Key_Right:
        setCaretIndex(nextBoundary(m_caret));
        return true;
    case Qt::Key_Home:
        setCaretIndex(0);
        return true;
    case Qt::Key_End:
        setCaretIndex(int(m_text.size()));
        return true;
    default:
        break;
    }
    // Combinations with Ctrl or Meta type nothing.
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    // Keys without printable text, such as Shift alone, make insert return false, so no CHANGE
    // follows.
    if (insert(key->text()))
        edited();
    return true;
}

// Returns whether the text changed. Sending CHANGE is left to the caller, here as in removeBefore
// and removeAfter.
bool TextInput::insert(const QString& typed) {
    QString add = printable(typed, m_multiline);
    if (add.isEmpty())
        return false;
    if (m_maxChars > 0) {
        const QString before = m_text.left(m_caret);
        const QString after = m_text.mid(m_caret);
        // the longest start of the addition that keeps the whole within the limit
        const QVector<int> b = boundaries(add);
        int keep = int(b.size()) - 1;
        // Counts the joined text and not the addition alone, because characters can merge where
        // they meet: a combining accent still goes into a full text, as it adds no character. With
        // a limit of 5, abcd and a pasted xyz at the end, the totals are 7, 6 and 5, so only x is
        // kept.
        while (keep > 0 && characterCount(before + add.left(b[keep]) + after) > m_maxChars)
            --keep;
        add = add.left(b[keep]);
        if (add.isEmpty())
            return false;
    }
    m_text.insert(m_caret, add);
    m_caret += int(add.size());
    layout();
    restartBlink();
    return true;
}

bool TextInput::removeBefore() {
    if (m_caret == 0)
        return false;
    // Removes a whole character, however many code units it has: an e with a combining accent goes
    // in one step.
    const int from = previousBoundary(m_caret);
    m_text.remove(from, m_caret - from);
    m_caret = from;
    layout();
    restartBlink();
    return true;
}

bool TextInput::removeAfter() {
    if (m_caret >= m_text.size())
        return false;
    const int to = nextBoundary(m_caret);
    // The caret stays where it is, as only text after it goes.
    m_text.remove(m_caret, to - m_caret);
    layout();
    restartBlink();
    return true;
}

// Looks strictly before the index and gives 0 at the start; nextBoundary mirrors it and gives the
// size at the end. The left and right keys therefore need no checks at either end.
int TextInput::previousBoundary(int index) const {
    int at = 0;
    for (int b : boundaries(m_text))
        if (b < index)
            at = b;
    return at;
}

int TextInput::nextBoundary(int index) const {
    for (int b : boundaries(m_text))
        if (b > index)
            return b;
    return int(m_text.size());
}

double TextInput::advance(int index) const {
    // Measures the whole start of the text rather than adding up single characters, so kerning
    // between them counts.
    return QFontMetricsF(m_field->font()).horizontalAdvance(m_text.left(index));
}

// Picks the boundary whose x lies nearest the point. If boundaries stand at x 0, 10 and 20, a tap
// at 14 is 4 from the second and 6 from the third, so the second wins; on a tie the earlier one is
// kept. In multiline mode y picks the line first.
int TextInput::indexAt(const QPointF& local) const {
    const double x = local.x() - m_field->x();
    int from = 0;
    int to = int(m_text.size());
    std::function<double(int)> xAt = [this](int b) { return advance(b); };
    QVector<Line> lines;
    Line line;
    if (m_multiline) {
        lines = wrap();
        const double y = local.y() + m_scrollY;
        int at = 0;
        while (at + 1 < lines.size() && y >= lines[at + 1].y)
            ++at;
        line = lines[at];
        from = line.start;
        to = line.start + line.length;
        // the break that ends a line is not a place on it
        if (to > from && m_text[to - 1] == u'\n')
            --to;
        xAt = [this, &line](int b) { return xOn(line, b); };
    }
    int best = from;
    double bestDistance = std::numeric_limits<double>::max();
    for (int b : boundaries(m_text)) {
        if (b < from || b > to)
            continue;
        const double d = std::abs(xAt(b) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    return best;
}

// Must run after every change to the text, the caret, the font or the box, since the field and the
// caret quad are placed only here and in layoutLines.
void TextInput::layout() {
    if (m_multiline)
        return layoutLines();
    m_field->setText(m_text);
    const double textWidth = advance(int(m_text.size()));
    const double width = m_size.width();
    double x = 0;
    // Room for the caret is kept free, so that it still shows when it stands after the last
    // character.
    if (textWidth <= width - CaretWidth) {
        if (m_hAlign == Qt::AlignHCenter)
            x = (width - textWidth) / 2;
        else if (m_hAlign == Qt::AlignRight)
            x = width - CaretWidth - textWidth;
    } else {
        // scrolled: keep the caret inside the box, moving the text no further than needed
        const double caretAt = m_field->x() + advance(m_caret);
        x = m_field->x();
        if (caretAt < 0)
            x -= caretAt;
        else if (caretAt > width - CaretWidth)
            x -= caretAt - (width - CaretWidth);
        // Leaves no empty room on the right when text was deleted. With a box of 100, a caret 2
        // wide and a text of 150, x stays between -52 and 0; a caret at the end pulls it from 0 to
        // 98 - 150 = -52. The lower bound is negative in this branch, so the bounds are in order.
        x = std::clamp(x, width - CaretWidth - textWidth, 0.0);
    }
    m_field->setPosition(x, 0);
    m_field->setSize(QSizeF(m_field->size().width(), m_size.height()));
    m_caretQuad->setPosition(x + advance(m_caret), 0);
}

QVector<TextInput::Line> TextInput::wrap() const {
    QString shown = m_text;
    // QTextLayout breaks lines at the line separator. One character replaces one, so the positions
    // it reports are also valid in m_text.
    shown.replace(u'\n', QChar::LineSeparator);
    const QFont font = m_field->font();
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Lines stand as the text field draws lines: each after the font's leading.
    const double leading = QFontMetricsF(font).leading();
    QVector<Line> lines;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The same room for the caret as in a single line, and at least 1 for a very narrow box.
        line.setLineWidth(std::max(1.0, m_size.width() - CaretWidth));
        y += leading;
        lines.append({line.textStart(), line.textLength(), y, line.height()});
        y += line.height();
    }
    layout.endLayout();
    // A text that ends with a break has an empty line after it, where the caret then stands (the
    // layout makes that line itself, but none for an empty text).
    const bool openLine = !lines.isEmpty() && m_text.endsWith(u'\n') && lines.last().length > 0 &&
                          lines.last().start + lines.last().length == m_text.size();
    // Ensures that there is at least one line, even for an empty text; layoutLines and indexAt
    // take a line without checking.
    if (lines.isEmpty() || openLine) {
        const double height = QFontMetricsF(font).height();
        lines.append({int(m_text.size()), 0, y + leading, height});
    }
    return lines;
}

// Gives the last line that starts at or before the index, so an index where a long line wraps
// belongs to the lower line. The starts must be in ascending order, as wrap makes them.
int TextInput::lineOf(const QVector<Line>& lines, int index) const {
    int at = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].start <= index)
            at = i;
    return at;
}

double TextInput::xOn(const Line& line, int index) const {
    return QFontMetricsF(m_field->font()).horizontalAdvance(m_text.mid(line.start, index - line.start));
}

QStringList TextInput::shownLines() const {
    if (!m_multiline)
        return {m_text};
    QStringList out;
    for (const Line& line : wrap()) {
        QString piece = m_text.mid(line.start, line.length);
        // The break is cut off because layoutLines joins the pieces with breaks of its own. Places
        // where a line merely wrapped get a break too, so the field, which does not wrap, draws
        // the same lines that wrap worked out.
        if (piece.endsWith(u'\n'))
            piece.chop(1);
        out.append(piece);
    }
    return out;
}

bool TextInput::moveCaretByLine(int direction) {
    const QVector<Line> lines = wrap();
    const int at = lineOf(lines, m_caret);
    const int target = at + direction;
    if (target < 0 || target >= lines.size())
        return false;
    // Goes through indexAt as if the line above or below had been tapped at the caret's x. The
    // scroll offset is taken off because indexAt adds it again. No column is remembered: after a
    // short line the caret goes on from that line's x.
    const QPointF place(m_field->x() + xOn(lines[at], m_caret), lines[target].y - m_scrollY);
    setCaretIndex(indexAt(place));
    return true;
}

void TextInput::layoutLines() {
    const QVector<Line> lines = wrap();
    const QStringList shown = shownLines();
    m_field->setText(shown.join(u'\n'));
    const Line& last = lines.last();
    const double contentHeight = last.y + last.height;
    const Line& caretLine = lines[lineOf(lines, m_caret)];
    // keep the caret's line in the box, moving the lines no further than needed
    if (caretLine.y < m_scrollY)
        m_scrollY = caretLine.y;
    else if (caretLine.y + caretLine.height > m_scrollY + m_size.height())
        m_scrollY = caretLine.y + caretLine.height - m_size.height();
    m_scrollY = std::clamp(m_scrollY, 0.0, std::max(0.0, contentHeight - m_size.height()));
    m_field->setPosition(0, -m_scrollY);
    // At least as tall as the box, and otherwise as tall as all the lines, so that none is cut off
    // by the field itself.
    m_field->setSize(QSizeF(m_size.width(), std::max(contentHeight, m_size.height())));
    m_caretQuad->setSize(QSizeF(CaretWidth, caretLine.height));
    m_caretQuad->setPosition(xOn(caretLine, m_caret), caretLine.y - m_scrollY);
}

void TextInput::restartBlink() {
    // Drops the earlier blink call first, so that two never toggle the caret against each other.
    stopBlink();
    if (!m_focused)
        return;
    m_caretQuad->setVisible(true);
    // The call holds a guarded pointer and not this, so it does nothing once the quad is gone.
    QPointer<Quad> caret(m_caretQuad);
    m_blink = Juggler::main().delayedCall(
        BlinkSeconds,
        [caret] {
            if (caret)
                caret->setVisible(!caret->visible());
        },
        this, 0);
}

void TextInput::stopBlink() {
    if (m_blink)
        Juggler::main().remove(m_blink);
    m_blink = nullptr;
    m_caretQuad->setVisible(false);
}

// Called only after an edit that changed the text, when m_text, the caret and the layout are
// already up to date for the listeners.
void TextInput::edited() {
    dispatchEventWith(CHANGE);
}

} // namespace kf
