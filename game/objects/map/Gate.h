#pragma once

#include "engine/display/Sprite.h"
#include "engine/tmx/TmxObject.h"

#include <QString>

namespace kf {
class Body;
class Image;
class Quad;
class Space;
} // namespace kf
class GameMap;

// A two-leaf door that blocks the way until it is opened: horizontal when wider than high (a
// square one is vertical). Opening slides the leaves apart over 0.5 s and disables its body at
// once, so everything passes from the first frame of the slide. A gate opens once.
class Gate : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString HORIZONTAL = QStringLiteral("horizontal");
    static inline const QString VERTICAL = QStringLiteral("vertical");

    Gate(GameMap* gameMap, const kf::TmxObject& object, kf::Space* space);
    ~Gate() override;

    void openGate();

    const QString& orientation() const { return m_orientation; }
    bool isOpen() const { return m_open; }
    kf::Image* leftLeaf() const { return m_left; }
    kf::Image* rightLeaf() const { return m_right; }
    kf::Body* body() const { return m_body; }

private:
    QString m_orientation;
    bool m_open = false;
    kf::Image* m_left = nullptr;
    kf::Image* m_right = nullptr;
    kf::Quad* m_mask = nullptr;
    kf::Body* m_body = nullptr;
};
