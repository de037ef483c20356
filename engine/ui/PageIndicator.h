#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

#include <QVector>

namespace kf {

class Image;
class TouchEvent;

// A row (or column) of symbols, one per page: the selected page shows the selected symbol, the
// others the normal one. Symbols are spaced by gap() with padding() around the row and centred
// across it. A tap that ends on a symbol selects that page and sends "change"; setting the
// selection from code sends nothing.
class PageIndicator : public Sprite {
    Q_OBJECT
public:
    static inline const QString CHANGE = QStringLiteral("change");
    enum class Direction { Horizontal, Vertical };

    PageIndicator(const Texture& normalSymbol, const Texture& selectedSymbol, QObject* parent = nullptr);

    void setDirection(Direction direction);
    Direction direction() const { return m_direction; }
    void setGap(double gap);
    double gap() const { return m_gap; }
    void setPadding(double padding);
    double padding() const { return m_padding; }

    // At least 1.
    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }
    // Clamped to the pages.
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

    // The size of the row with its padding.
    QSizeF size() const;
    // The symbol of a page (for tests and placement).
    Image* symbol(int page) const;

private:
    void onTouch(TouchEvent& event);
    void layout();
    QSizeF cellSize() const;

    Texture m_normal;
    Texture m_selectedSymbol;
    Direction m_direction = Direction::Horizontal;
    double m_gap = 0;
    double m_padding = 0;
    int m_pageCount = 1;
    int m_selected = 0;
    QVector<Image*> m_symbols;
};

} // namespace kf
