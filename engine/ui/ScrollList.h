#pragma once

#include "engine/anim/Animatable.h"
#include "engine/display/Sprite.h"

#include <QVariant>
#include <QVector>

#include <functional>

namespace kf {

class Event;
class Quad;
class TouchEvent;

// A vertical list of items in a view of fixed size that scrolls up and down. A factory makes one
// renderer (any display object) per item; the list owns the renderers. Rows stand one below the
// other from the top padding, `gap` apart, each as tall as its renderer (rows of varying height);
// a renderer is placed at the left padding with the top of its bounds on its row.
//
// Rows are made as they come into view: a renderer is made the first time its row lies within
// the view (or one view's height above or below it), and kept from then on. Until a row is made it
// counts as estimatedItemHeight() tall; once made, as tall as its renderer. Renderers of rows out
// of view are hidden, so a long list draws only what shows. layoutRows() measures every made
// renderer again (after one changed its height) and moves the rows below it.
//
// Scrolling: a finger dragged up or down by more than dragThreshold() points moves the rows with
// it; on release the list keeps moving at the finger's speed, slowing down by decelerationRate()
// per millisecond, until it stops or meets an end. Nothing is drawn or touched outside the view.
// The scroll position runs from 0 (the top) to maxVerticalScrollPosition(); "scroll" is sent
// whenever it changes.
//
// A drag is not a tap: while a dragging touch is in progress (including while its lift is
// delivered to the item under it) isTouchScrolling() is true, and a "triggered" that bubbles up
// from an item during a drag goes no further than the list.
class ScrollList : public Sprite, public Animatable {
    Q_OBJECT
public:
    static inline const QString SCROLL = QStringLiteral("scroll");
    static constexpr double DefaultDragThreshold = 12;
    static constexpr double DefaultDecelerationRate = 0.998;
    static constexpr double DefaultEstimatedItemHeight = 100;
    // A throw ends below this speed, in points per second.
    static constexpr double MinThrowSpeed = 10;

    using Factory = std::function<DisplayObject*(const QVariant& item, int index)>;

    ScrollList(double viewWidth, double viewHeight, QObject* parent = nullptr);
    ~ScrollList() override;

    double viewWidth() const { return m_viewWidth; }
    double viewHeight() const { return m_viewHeight; }

    void setRendererFactory(Factory factory);
    // Replaces the items (disposing the old renderers).
    void setItems(const QVariantList& items);
    // Appends one item.
    void addItem(const QVariant& item);
    // Removes one item and disposes its renderer; the rows below move up.
    void removeItemAt(int index);
    void removeAllItems() { setItems({}); }
    int numItems() const { return int(m_rows.size()); }
    QVariant itemAt(int index) const;
    // Replaces an item's data; a renderer already made for it is kept as it is.
    void setItemAt(int index, const QVariant& item);
    // The renderer of an item, or null while its row has not come into view yet.
    DisplayObject* renderer(int index) const;
    // The index of the item a renderer shows, or -1.
    int indexOfRenderer(const DisplayObject* renderer) const;
    // The renderer of an item, made now if it was not.
    DisplayObject* makeRenderer(int index);
    // How many renderers have been made so far.
    int rendererCount() const;

    void setGap(double gap);
    double gap() const { return m_gap; }
    void setPadding(double top, double right, double bottom, double left);
    double paddingTop() const { return m_padTop; }
    double paddingLeft() const { return m_padLeft; }
    void setEstimatedItemHeight(double height);
    double estimatedItemHeight() const { return m_estimate; }

    // Measures the made renderers again and lays the rows out.
    void layoutRows();
    // The top of a row, in the list's scrolled content.
    double rowTop(int index) const;
    double rowHeight(int index) const;
    // The height of all rows with the padding.
    double contentHeight() const;
    // The rows that lie (partly) within the view now: first and last index, or -1 and -1.
    QPair<int, int> visibleRange() const;

    double verticalScrollPosition() const { return m_scroll; }
    // Moves the rows at once (clamped to 0 .. maxVerticalScrollPosition()).
    void setVerticalScrollPosition(double position);
    double maxVerticalScrollPosition() const;
    // Brings a row to the top of the view (as far as the end allows).
    void scrollToIndex(int index);
    // Stops a throw in progress where it is.
    void stopScrolling();

    double dragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(double points) { m_dragThreshold = points; }
    double decelerationRate() const { return m_deceleration; }
    void setDecelerationRate(double perMillisecond) { m_deceleration = perMillisecond; }

    bool isTouchScrolling() const { return m_dragging; }
    bool isThrowing() const { return m_throwing; }
    double throwSpeed() const { return m_velocity; }

    // The throw, once a frame of the main juggler.
    void advanceTime(double seconds) override;

private:
    struct Row {
        QVariant item;
        DisplayObject* renderer = nullptr;
        double height = 0;
    };

    void onTouch(TouchEvent& event);
    void onTriggered(Event& event);
    void createRenderer(int index);
    double measure(const DisplayObject* renderer) const;
    void recomputeOffsets();
    // Makes the rows near the view, places and shows what is in view, hides the rest.
    void refresh();
    void placeRow(int index);
    void startThrow(double velocity);
    void endThrow();
    double now() const;

    double m_viewWidth;
    double m_viewHeight;
    Quad* m_hitArea;
    Sprite* m_content;
    Factory m_factory;
    QVector<Row> m_rows;
    QVector<double> m_tops; // the top of each row; one more entry: the end of the last
    double m_gap = 0;
    double m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    double m_estimate = DefaultEstimatedItemHeight;
    double m_scroll = 0;
    double m_dragThreshold = DefaultDragThreshold;
    double m_deceleration = DefaultDecelerationRate;
    bool m_refreshing = false;

    // The touch that may become a drag, and the last positions of the finger with their times.
    int m_touchId = -1;
    double m_touchStartY = 0;
    double m_scrollAtTouch = 0;
    bool m_dragging = false;
    struct Sample {
        double time;
        double y;
    };
    QVector<Sample> m_samples;

    bool m_throwing = false;
    double m_velocity = 0; // points per second, positive: the scroll position grows
};

} // namespace kf
