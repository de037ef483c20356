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

#include <algorithm>
#include <cmath>
#include <limits>

namespace kf {

namespace {
QPointer<TextInput> s_focused;

// Text without line breaks, tabs and other control or format characters.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            continue;
        out.append(c);
    }
    return out;
}

// The boundaries of the characters of a text, 0 and its size included.
QVector<int> boundaries(const QString& text) {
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
    return count >= b.size() - 1 ? text : text.left(b.value(std::max(0, count)));
}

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
    releaseStage();
    if (s_focused == this)
        s_focused = nullptr;
}

void TextInput::setText(const QString& text) {
    const QString cut = m_maxChars > 0 ? firstCharacters(printable(text), m_maxChars) : printable(text);
    m_text = cut;
    m_caret = int(m_text.size());
    layout();
}

void TextInput::setMaxChars(int characters) {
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
    m_hAlign = align & Qt::AlignHorizontal_Mask;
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
        if (!stage || !stage->scene())
            return;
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
        m_focused = false;
        if (s_focused == this)
            s_focused = nullptr;
        releaseStage();
        stopBlink();
        dispatchEventWith(FOCUS_OUT);
    }
}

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
    return contentRect().contains(local) ? this : nullptr;
}

void TextInput::onTouch(TouchEvent& event) {
    const auto began = event.getTouch(this, TouchPhase::Began);
    if (!began)
        return;
    setFocus(true);
    if (m_focused)
        setCaretIndex(indexAt(began->location(this).x()));
}

void TextInput::onStageTouch(TouchEvent& event) {
    for (const Touch& touch : event.touches()) {
        if (touch.phase != TouchPhase::Began)
            continue;
        const DisplayObject* target = touch.target;
        if (target != this && !contains(target)) {
            setFocus(false);
            return;
        }
    }
}

bool TextInput::eventFilter(QObject* watched, QEvent* event) {
    if (!m_stage || watched != m_stage->scene() || !m_focused)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::ShortcutOverride)
        return false;
    if (!isShownOn(this, m_stage)) {
        setFocus(false);
        return false;
    }
    if (type == QEvent::InputMethod) {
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
    if (key->matches(QKeySequence::Paste)) {
        if (const QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && insert(clipboard->text()))
            edited();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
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
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    if (insert(key->text()))
        edited();
    return true;
}

bool TextInput::insert(const QString& typed) {
    QString add = printable(typed);
    if (add.isEmpty())
        return false;
    if (m_maxChars > 0) {
        const QString before = m_text.left(m_caret);
        const QString after = m_text.mid(m_caret);
        // the longest start of the addition that keeps the whole within the limit
        const QVector<int> b = boundaries(add);
        int keep = int(b.size()) - 1;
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
    m_text.remove(m_caret, to - m_caret);
    layout();
    restartBlink();
    return true;
}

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
    return QFontMetricsF(m_field->font()).horizontalAdvance(m_text.left(index));
}

int TextInput::indexAt(double localX) const {
    const double x = localX - m_field->x();
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int b : boundaries(m_text)) {
        const double d = std::abs(advance(b) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    return best;
}

void TextInput::layout() {
    m_field->setText(m_text);
    const double textWidth = advance(int(m_text.size()));
    const double width = m_size.width();
    double x = 0;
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
        x = std::clamp(x, width - CaretWidth - textWidth, 0.0);
    }
    m_field->setPosition(x, 0);
    m_field->setSize(QSizeF(m_field->size().width(), m_size.height()));
    m_caretQuad->setPosition(x + advance(m_caret), 0);
}

void TextInput::restartBlink() {
    stopBlink();
    if (!m_focused)
        return;
    m_caretQuad->setVisible(true);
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

void TextInput::edited() {
    dispatchEventWith(CHANGE);
}

} // namespace kf
