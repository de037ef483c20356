#pragma once

#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/Sprite.h"
#include "game/ui/menumap/OptionsFan.h"

#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>

namespace kf {
class AssetManager;
class Button;
class Image;
class TextField;
} // namespace kf

// Every named button and picture of the menu, the garage and the lobby at its fixed place on the
// menu map; the layer is kept at the position of the map's container, so its children stand in map
// coordinates. Taps ("triggered") bubble up through it to GameUI.
//
// A button that has a pivot shrinks to 0.8 while pressed and one without (the gates) does not;
// buttons keep full opacity while disabled, except the two login buttons and the garage's back
// buttons, which are drawn at half opacity. Whether a button takes touches (touchable) and whether
// it is enabled are separate: the grey-out of the tutorial makes every child but the closed
// single-player gate untouchable, and enabling the menu buttons again does not undo that.
class ButtonsLayer : public kf::Sprite {
    Q_OBJECT
public:
    explicit ButtonsLayer(kf::AssetManager* store, QObject* parent = nullptr);

    // The named children of each section, in the order of the table of places.
    void initMenuSectionButtons();
    void initGarageSectionButtons();
    void initLobbySectionButtons();
    // The options fan, made with this layer as the parent of its buttons.
    void initGameOptions();
    OptionsFan* gameOptions() const { return m_gameOptions; }

    // The menu's look: the three gates closed, the options fan at the menu's spots, the login
    // buttons and "OR" at opacity 0 (and so hidden).
    void enterMenuSection();
    // Each gate's closed button shown and its open picture hidden.
    void showGatesClosed();
    // The menu's four buttons enabled (or disabled), then the whole layer taking (or refusing)
    // touches.
    void enableMenuSection();
    void disableMenuSection();
    void enableLayer() { setTouchable(true); }
    void disableLayer() { setTouchable(false); }
    // Whether the single-player and garage gates take touches; while the layer is greyed out the
    // garage gate takes none whatever this says.
    void setSideGatesTouchable(bool touchable);

    kf::Button* addButton(const QString& name, const QString& texture, const QPointF& place,
                          const std::optional<QPointF>& pivot = std::nullopt, bool visible = true,
                          double rotation = 0, const QString& label = {}, const QString& pressedTexture = {});
    kf::Image* addImage(const QString& name, const QString& texture, const QPointF& place,
                        bool visible = true, const std::optional<QPointF>& pivot = std::nullopt);
    kf::Button* getButton(const QString& name) const;
    kf::Image* getImage(const QString& name) const;
    kf::TextField* getText(const QString& name) const;

    // The layer's part of the grey-out: every child but the closed single-player gate grey and
    // untouchable.
    void fadeOutLayer();
    bool isGreyedOut() const { return m_greyedOut; }
    const kf::ColorMatrixFilter& greyFilter() const { return m_greyFilter; }

    static constexpr double PRESSED_SCALE = 0.8;
    static constexpr double LABEL_SIZE = 18;

private:
    kf::TextField* addLabel(const QString& text, double centreX, double centreY, double rotation = 0);

    QPointer<kf::AssetManager> m_store;
    QPointer<OptionsFan> m_gameOptions;
    kf::ColorMatrixFilter m_greyFilter;
    bool m_greyedOut = false;
};
