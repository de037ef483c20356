#pragma once

#include "game/utils/math/Vector2d.h"

#include <QList>

// The patrol route of a bot: points in order, and how near counts as arrived.
class EnemyPath {
public:
    double radius = 0;

    void addNode(const Vector2d& node) { m_nodes.append(node); }
    const QList<Vector2d>& getNodes() const { return m_nodes; }

private:
    QList<Vector2d> m_nodes;
};
