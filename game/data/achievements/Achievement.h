#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// One achievement of the table: its texts and icons, its milestones (ascending, kept as the texts
// of the data file and compared as numbers) with one flag each, and its current value.
class Achievement {
public:
    int id = 0;
    QString title;
    QString desc;
    QString mainImgEnabled;
    QString mainImgDisabled;
    QStringList mileStones;
    QList<bool> mileStonesFlags;

    qint64 currentValue() const { return m_currentValue; }
    // Stores the value (a fraction cut toward zero; not a number gives 0), then looks at the
    // milestones from the highest down and flags the first one that the value reaches and that is
    // not flagged yet. Returns that milestone's index, or -1 when none was flagged.
    int setCurrentValue(double value);

    // The milestone as a number; none when its text is not one (such a milestone is never reached).
    std::optional<double> mileStoneValue(int index) const;

private:
    qint64 m_currentValue = 0;
};
