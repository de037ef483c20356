#pragma once

#include "engine/display/Sprite.h"

#include <QList>

#include <functional>

namespace kf {
class Button;
}
class LevelStar;

// One level of the level selection: a button with the level number (the lock picture and no
// number while the level is locked, and then it takes no press) and three stars below it in a
// shallow arc, the middle one lower, lit from the left for the level's best stars.
//
// A press on an unlocked level (when the press filter, if any, allows it) sets
// GameData::currentMapNumber to the level, logs "LevelSelected" with the level number, and sends
// "levelSelected" (not bubbling) on the icon.
class LevelIcon : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString LEVEL_SELECTED = QStringLiteral("levelSelected");

    explicit LevelIcon(QObject* parent = nullptr);

    quint32 levelNum() const { return m_levelNum; }
    void setLevelNum(quint32 level);
    void setLevelValue(bool unlocked = false, quint32 stars = 0);
    bool isUnlocked() const;

    kf::Button* button() const { return m_button; }
    const QList<LevelStar*>& stars() const { return m_stars; }
    int litStars() const;

    // Asked before a press acts: a press counts only while it gives true (a swipe over the button,
    // or a press while the selection is closing, is not a choice).
    void setPressFilter(std::function<bool()> filter) { m_pressFilter = std::move(filter); }
    // What a press on the button does.
    void press();

private:
    quint32 m_levelNum = 0;
    kf::Button* m_button;
    QList<LevelStar*> m_stars;
    std::function<bool()> m_pressFilter;
};
