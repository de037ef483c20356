#pragma once

#include "engine/display/Sprite.h"

#include <functional>

namespace kf {
class Button;
class Event;
class Image;
class Quad;
class TextField;
} // namespace kf

// The menu map's confirmation box (held by GameUI as its infoScreen): a message and two buttons
// whose texts, places and actions each caller sets before showing it. Its owner puts it at the
// stage's centre; every place given to it is relative to that centre. It is no registry pop-up:
// made with each build of the menu map, it stays on the stage, invisible while not in use.
//
// A tap on a button calls that button's handler with the tap event and does nothing else; the
// handler ends with hide() when the box is to go. The first tap on either button takes both
// handlers away before the tapped one runs, so a handler runs once however fast it is tapped, and
// a handler of an earlier confirmation never runs again; the next setting up gives new ones. The backdrop
// takes taps and does nothing with them, also while the box hides, so that no tap of a quick series reaches
// the map below; once hidden the box takes no touches.
class InfoScreen : public kf::Sprite {
    Q_OBJECT
public:
    using Handler = std::function<void(kf::Event&)>;
    static constexpr double ShowSeconds = 0.3;
    static constexpr double PanelDelay = 0.3;
    static constexpr double PanelDrop = 100;
    static constexpr double HideSeconds = 0.2;
    static constexpr double BackdropHideDelay = 0.3;

    explicit InfoScreen(QObject* parent = nullptr);

    void setInfoField(const QString& infoMsg, double xPos, double yPos, double fontSize);
    void setYesButton(const QString& btnText, double xPos, double yPos, Handler onClickFunc);
    void setNoButton(const QString& btnText, double xPos, double yPos, Handler onClickFunc);
    void show();
    void hide();

    kf::Quad* backdrop() const { return m_backdrop; }
    kf::Sprite* panel() const { return m_panel; }
    kf::TextField* infoField() const { return m_info; }
    kf::Button* yesButton() const { return m_yes; }
    kf::Button* noButton() const { return m_no; }
    // Whether a tap would run a handler now.
    bool isArmed() const { return m_onYes || m_onNo; }
    bool isShown() const { return m_shown; }

private:
    void onButton(kf::Event& event, bool yes);
    void place(kf::Button* button, const QString& text, double x, double y);

    kf::Quad* m_backdrop = nullptr;
    kf::Sprite* m_panel = nullptr;
    kf::TextField* m_info = nullptr;
    kf::Button* m_yes = nullptr;
    kf::Button* m_no = nullptr;
    Handler m_onYes;
    Handler m_onNo;
    double m_panelY = 0;
    bool m_shown = false;
};
