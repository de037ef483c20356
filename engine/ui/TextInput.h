#pragma once

#include "engine/display/DisplayObject.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QString>

namespace kf {

class DelayedCall;
class Quad;
class Stage;
class TextField;
class TouchEvent;

// A one-line text input on the display list: plain text of one style (font, pixel size, colour,
// weight) aligned in a box of a given size, with a blinking caret while the input has the focus.
//
// Focus. A tap on the box gives the input the focus, with the caret at the character boundary
// nearest the tap; a tap anywhere else on the stage, Enter, Return, Escape, setFocus(false),
// hiding or disposing the input take it away. One input of a stage has the focus at a time.
// "focusIn" and "focusOut" are sent on every change of the focus.
//
// Typing. While the input has the focus it reads the keyboard from the stage's scene (the window
// sends its keys there): text typed or committed by an input method is inserted at the caret;
// Backspace and Delete remove one character, Left, Right, Home and End move the caret; the paste
// keys insert the clipboard's text. Line breaks and other control characters never enter the
// text. "change" is sent after every edit the user makes (not for setText).
//
// Length. maxChars limits the text to that many characters, counted as a reader sees them (a
// letter with its accents, or an emoji, is one character); 0, the default, sets no limit. Input
// beyond the limit is cut at a character boundary; setText is cut the same way.
//
// Layout. Text narrower than the box is placed by the horizontal alignment (centred unless told
// otherwise) and centred vertically; wider text is scrolled so that the caret stays in the box,
// and nothing is drawn outside the box.
//
// Several lines. With setMultiline(true) the text keeps its line breaks (Enter and Return type
// one; pasted breaks stay, each kind of break becoming "\n") and wraps at the box's width, at a
// word boundary where a line has one and anywhere otherwise; lines stand from the top of the box,
// left-aligned, and scroll up so that the caret's line stays in the box. Up and Down move the
// caret to the nearest place on the line above or below. Escape still takes the focus away.
class TextInput : public DisplayObject {
    Q_OBJECT
public:
    static inline const QString CHANGE = QStringLiteral("change");
    static inline const QString FOCUS_IN = QStringLiteral("focusIn");
    static inline const QString FOCUS_OUT = QStringLiteral("focusOut");
    static constexpr double CaretWidth = 2;
    static constexpr double BlinkSeconds = 0.5;

    TextInput(double width, double height, QObject* parent = nullptr);
    ~TextInput() override;

    const QString& text() const { return m_text; }
    // Replaces the text (cut to maxChars) and puts the caret at its end; sends no "change".
    void setText(const QString& text);
    int maxChars() const { return m_maxChars; }
    void setMaxChars(int characters);
    // Characters of the text, counted as maxChars counts them.
    int length() const;

    // The text's style.
    void setFontName(const QString& family);
    void setFontSize(double pixels);
    void setColor(const QColor& color);
    void setBold(bool bold);
    void setHAlign(Qt::Alignment align); // Qt::AlignLeft, AlignHCenter or AlignRight
    TextField* textField() const { return m_field; }

    bool isMultiline() const { return m_multiline; }
    void setMultiline(bool multiline);
    // How far the lines are scrolled up (several lines only).
    double verticalScroll() const { return m_scrollY; }
    // The lines as they are shown, without their breaks (several lines only: one line otherwise).
    QStringList shownLines() const;

    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);

    bool hasFocus() const { return m_focused; }
    void setFocus(bool focus);
    // The caret's place as an index into text() (always on a character boundary).
    int caretIndex() const { return m_caret; }
    void setCaretIndex(int index);
    // The caret's picture; shown while focused, in the first half of each blink.
    Quad* caret() const { return m_caretQuad; }

    // The input that has the focus on this stage, if any.
    static TextInput* focused(const Stage* stage);

protected:
    QRectF contentRect() const override { return {QPointF(), m_size}; }
    DisplayObject* hitTestLocal(const QPointF& local) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTouch(TouchEvent& event);
    void onStageTouch(TouchEvent& event);
    // Inserts at the caret what fits under the limit, without control characters; true when the
    // text changed.
    bool insert(const QString& typed);
    bool removeBefore();
    bool removeAfter();
    int previousBoundary(int index) const;
    int nextBoundary(int index) const;
    // The boundary nearest a local point.
    int indexAt(const QPointF& local) const;
    double advance(int index) const;
    void layout();
    void layoutLines();
    // The caret on the line above (-1) or below (+1); false at the first or last line.
    bool moveCaretByLine(int direction);
    struct Line {
        int start = 0;  // text index of its first character
        int length = 0; // characters up to its end, its break included
        double y = 0;
        double height = 0;
    };
    // The lines of the text wrapped at the box width (several lines only).
    QVector<Line> wrap() const;
    // The caret's line among `lines`.
    int lineOf(const QVector<Line>& lines, int index) const;
    // The x of a text index on a line.
    double xOn(const Line& line, int index) const;
    void restartBlink();
    void stopBlink();
    void edited();
    void releaseStage();

    QSizeF m_size;
    TextField* m_field;
    Quad* m_caretQuad;
    QString m_text;
    int m_caret = 0;
    int m_maxChars = 0;
    bool m_focused = false;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    bool m_multiline = false;
    double m_scrollY = 0;
    QPointer<Stage> m_stage;           // where the focus listens for keys and outside taps
    QPointer<DelayedCall> m_blink;
};

} // namespace kf
