#pragma once

#include "engine/display/Sprite.h"
#include "engine/tmx/TmxObject.h"

#include <QString>

namespace kf {
class Body;
class Image;
} // namespace kf
class GameMap;

// A solid block that the players' bullets wear down through three looks ("_01" whole, "_02" worn,
// "_03" nearly broken, by the health ratio) until it breaks: its body is disabled, its picture
// hidden and a one-off destroy clip plays where it stood. respawn() makes it whole again.
class CrateBlock : public kf::Sprite {
    Q_OBJECT
public:
    CrateBlock(GameMap* gameMap, const kf::TmxObject& object);
    ~CrateBlock() override;

    // The texture suffix for a health ratio.
    static QString lookFor(double healthRatio);

    // A bullet's damage. A crate already broken takes no more.
    void getHit(quint32 damageCount);
    void respawn();

    bool isDestroyed() const { return m_destroyed; }
    double health() const { return m_health; }
    double maxHealth() const { return m_maxHealth; }
    const QString& crateType() const { return m_crateType; }
    kf::Image* crateImage() const { return m_image; }
    kf::Body* body() const { return m_body; }

private:
    void setLook(const QString& suffix);

    GameMap* m_map;
    QString m_crateType;
    double m_health = 0;
    double m_maxHealth = 0;
    bool m_destroyed = false;
    kf::Image* m_image = nullptr;
    kf::Body* m_body = nullptr;
};
