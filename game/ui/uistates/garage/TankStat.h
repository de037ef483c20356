#pragma once

#include "engine/display/Sprite.h"

#include <QString>
#include <QVector>

namespace kf {
class Image;
class TextField;
} // namespace kf

// One stat bar of the garage: its name, and under it a row of five empty boxes ("Box_01") with
// five filled boxes ("Box_02", named "0" to "4") over them, 2 points apart. A new bar shows all
// five filled until its value is first set. Pictures from the garage store.
class TankStat : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr int BOXES = 5;
    static constexpr double BOX_GAP = 2;

    explicit TankStat(const QString& statName, QObject* parent = nullptr);

    // Filled box i shows while value > i: min(value, 5) boxes, none for 0.
    void setStatValue(quint32 value);
    // How many filled boxes show.
    int filledBoxes() const;

    kf::TextField* nameField() const { return m_name; }
    kf::Image* filledBox(int i) const { return m_filled.value(i); }

private:
    kf::TextField* m_name;
    QVector<kf::Image*> m_filled;
};
