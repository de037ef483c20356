#pragma once

#include "engine/display/Sprite.h"

#include <QStringList>

namespace kf {
class Image;
class TextField;
} // namespace kf
class Star;

// One row of the achievements list: the background ("Leaderboard/ListBox_01", or "_02" once
// achieved), the icon (grey, or coloured once achieved), the title on its bar, the description,
// the progress ("-/-" until set) and up to three milestone stars side by side, PAD apart.
class AchievementBox : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double PAD = 2;
    static constexpr double WIDTH = 700;
    static constexpr double HEIGHT = 74;

    explicit AchievementBox(QObject* parent = nullptr);

    // Fills the row from one achievement: its icons, title, description, value and milestones.
    void setValues(const QString& imgName, const QString& imgDisName, const QString& title,
                   const QString& desc, qint64 currentValue, const QStringList& mileStones);

    bool isAchieved() const { return m_isAchieved; }
    QString progressText() const;
    QString title() const;
    // The three stars, left to right; a star not used by the row is hidden.
    Star* star(int i) const { return m_stars[i]; }
    QString iconName() const { return m_isAchieved ? m_imgName : m_imgDisName; }
    QString backgroundName() const;

    // The progress as the row shows it: value/last milestone below it, last/last from it on.
    static QString progressFor(qint64 currentValue, qint64 lastMilestone);

private:
    kf::Image* m_background = nullptr;
    kf::Image* m_icon = nullptr;
    kf::Image* m_titleBar = nullptr;
    kf::TextField* m_title = nullptr;
    kf::TextField* m_desc = nullptr;
    kf::TextField* m_progress = nullptr;
    Star* m_stars[3] = {};
    QString m_imgName;
    QString m_imgDisName;
    bool m_isAchieved = false;
};
