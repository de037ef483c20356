#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Image;
class TextField;
} // namespace kf

// One milestone star of an achievement row: the star, lit ("Achievements/Star_01") or unlit
// ("Achievements/Star_02", as made), and below it the milestone (size 15).
class Star : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double LABEL_HEIGHT = 20;

    explicit Star(QObject* parent = nullptr);

    // The label for the milestone `totalValue`; lit when `currentValue` has reached it.
    void setValue(qint64 currentValue, qint64 totalValue);
    // Only the picture changes.
    void show();
    void hide();

    bool isLit() const { return m_lit; }
    QString label() const;

    // A milestone as the star shows it: up to 999 as it is, from 1000 in thousands with a "k"
    // (5000 "5k", 2500 "2.5k").
    static QString milestoneLabel(qint64 milestone);

private:
    kf::Image* m_star = nullptr;
    kf::TextField* m_label = nullptr;
    bool m_lit = false;
};
