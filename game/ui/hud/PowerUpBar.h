#pragma once
#include "engine/display/Sprite.h"

#include <QPointer>

namespace kf {
class AssetManager;
class Image;
class Tween;
} // namespace kf

// One running timed power-up: its icon and a fill that empties over the power-up's time, quickly at
// first and slowly at the end. Sends "complete" once when it has run out. Takes no touches.
class PowerUpBar : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString TROPHY_BUBBLE = QStringLiteral("trophyBubble");
    static inline const QString FREEZE_BUBBLE = QStringLiteral("freezeBubble");
    static inline const QString SHIELD_BUBBLE = QStringLiteral("shieldBubble");
    static inline const QString TANK_SPEED_BUBBLE = QStringLiteral("tankSpeedBubble");
    static inline const QString BULLET_DAMAGE_BUBBLE = QStringLiteral("bulletDamageBubble");
    static inline const QString COMPLETE = QStringLiteral("complete");

    static constexpr double FillX = 85, FillY = 39, IconX = 45, IconY = 45;

    // The icon's texture name of a kind; empty for a kind without a bar.
    static QString iconName(const QString& kind);

    // Starts emptying at once. A time below zero counts as zero.
    PowerUpBar(kf::AssetManager* assets, const QString& kind, qint32 retentionTime, QObject* parent = nullptr);

    quint32 id() const { return m_id; }
    void setId(quint32 id) { m_id = id; }
    const QString& powerUpType() const { return m_type; }
    // The part of the fill still shown, 1 to 0.
    double fillRatio() const { return m_ratio; }
    bool isOver() const { return m_over; }

    // Ends the emptying and sends "complete" (once).
    void onOver();

private:
    void setRatio(double ratio);

    quint32 m_id = 0;
    QString m_type;
    kf::Image* m_base;
    kf::Image* m_fill;
    kf::Image* m_icon = nullptr;
    QPointer<kf::Tween> m_tween;
    double m_ratio = 1.0;
    bool m_over = false;
};
