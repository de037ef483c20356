#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Touch.h"
#include "engine/display/TouchEvent.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>

class QGraphicsScene;

namespace kf {

// The root of the display list: a logical stage of 1280 x 720 points over a QGraphicsScene.
// A window shows it fitted with the aspect ratio kept (StageView); renderToImage() draws a frame
// headless. The stage is also the touch processor: touches (from a view or injected by tests)
// find their targets here and are delivered as bubbling TouchEvents. A touch on no other object
// lands on the stage itself.
class Stage : public DisplayObject {
    Q_OBJECT
public:
    static constexpr int Width = 1280;
    static constexpr int Height = 720;

    explicit Stage(QObject* parent = nullptr);
    ~Stage() override;

    QGraphicsScene* scene() const { return m_scene.get(); }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The stage rectangle fitted into a window of the given size: scaled uniformly until one side
    // touches the window's edges, centred, bars on the free side.
    static QRect fitViewport(const QSize& windowSize);

    // The current frame; 1280 x 720 unless another size is given (then the stage is fitted into
    // it with black bars).
    QImage renderToImage(const QSize& size = {}) const;
    // The current frame drawn into `target` (of any size, the stage fitted into it), every pixel
    // of it painted: a window's picture drawn again and again into the same memory.
    void render(QImage& target) const;
    // Whether the first thing drawn is an opaque rectangle over the whole stage (the game's white
    // background): then nothing of the stage's colour would show, and no frame is filled with it.
    bool hasOpaqueBackground() const { return opaqueBackground() != nullptr; }
    const DisplayObject* opaqueBackground() const;
    // Before a frame is drawn (renderToImage and the view call it): the opaque background, if
    // there is one, is told to leave out the pixels that opaque covers (OpaqueCover) will paint.
    // True when there is one: then the frame needs no fill of the stage's colour.
    bool beginFrame() const;

    // --- touches. One call may carry several touch points (multi-touch); every point that is new,
    // moved or lifted makes its target receive one TouchEvent.
    struct TouchInput {
        int id = 0;
        TouchPhase phase = TouchPhase::Began;
        QPointF stagePoint;
    };
    void processTouches(const QVector<TouchInput>& inputs);
    void injectTouch(int id, TouchPhase phase, const QPointF& stagePoint);
    // Drops every touch in progress without delivering anything (e.g. on deactivation).
    void cancelTouches();
    int numActiveTouches() const { return int(m_touches.size()); }

protected:
    DisplayObject* hitTestLocal(const QPointF& local) override;

private:
    std::unique_ptr<QGraphicsScene> m_scene;
    QColor m_color = Qt::white;
    mutable QPointer<const DisplayObject> m_background; // as told by the last beginFrame()
    QVector<Touch> m_touches; // in order of arrival
    Touch m_hover;
    TouchEvent m_touchEvent;
};

} // namespace kf
