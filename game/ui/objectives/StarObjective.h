#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class TextField;
}

// One row of the objectives pop-up: a star and the label of what it takes to win it.
class StarObjective : public kf::Sprite {
    Q_OBJECT
public:
    explicit StarObjective(const QString& objString = QStringLiteral("Objective for this star"),
                           QObject* parent = nullptr);
    kf::TextField* label() const { return m_label; }

private:
    kf::TextField* m_label = nullptr;
};
