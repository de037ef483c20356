#pragma once

#include "game/ui/popup/PopUp.h"

namespace kf {
class TextField;
class TouchEvent;
} // namespace kf
class StarObjective;

// "objectivesPopup": the card that opens every infiltration level with the level number and the
// three star labels of the rule box. A touch on the backdrop hides it, once; when the backdrop has
// faded out it sends "close" and the section starts the level.
class ObjectivesPopUp : public PopUp {
    Q_OBJECT
public:
    explicit ObjectivesPopUp(QObject* parent = nullptr);

    // Registers the maker of "objectivesPopup" with the pop-up registry.
    static void registerMaker();

    void show() override;
    void hide() override;

    kf::TextField* heading() const { return m_heading; }
    kf::Sprite* holder() const { return _holder; }
    kf::Quad* backdrop() const { return _blackBG; }
    StarObjective* star(int index) const { return m_stars[index]; }
    bool isHiding() const { return m_hiding; }

private:
    void onTouch(kf::TouchEvent& event);

    kf::TextField* m_heading = nullptr;
    StarObjective* m_stars[3] = {};
    bool m_hiding = false;
};
