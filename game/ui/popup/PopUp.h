#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Quad;
}

// The base of every modal overlay. A pop-up is made transparent and invisible; show() fades it in
// over 0.3 s (visible as the fade starts), hide() fades it out over 0.2 s (invisible when the fade
// ends) and does not end it. A pop-up ends itself by sending the plain event "close" whose data is
// a map holding "popupName", its id; the registry (PopUpManager) then destroys it.
class PopUp : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString CLOSE = QStringLiteral("close");
    static constexpr double SHOW_SECONDS = 0.3;
    static constexpr double HIDE_SECONDS = 0.2;

    explicit PopUp(QObject* parent = nullptr);

    virtual void show();
    virtual void hide();
    // The paused variant of the waiting screen shows this way; any other pop-up just shows.
    virtual void showPausedScreen() { show(); }
    // Releases the pop-up's display objects (the registry then removes and frees the pop-up).
    virtual void dispose();

    // Sends "close" with this id as "popupName".
    void sendClose(const QString& popupName);

protected:
    // Adds the usual backdrop: a black rectangle at alpha 0.4 that overhangs the stage by
    // `overhang` points in each dimension, centred on the stage's centre (in stage coordinates
    // when the pop-up sits at the origin; `origin` is where the pop-up itself sits).
    kf::Quad* addBlackBG(double overhang = 200, const QPointF& origin = {});

    double xPos;
    double yPos;
    kf::Quad* _blackBG = nullptr;
    kf::Sprite* _holder = nullptr;
};
