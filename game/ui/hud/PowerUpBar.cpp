/*
 * Shows a power-up's icon beside a fill that a tween, started in the constructor, clips from full
 * to empty. The end of the tween and an early call from outside both go through onOver(), whose
 * flag lets COMPLETE out once.
 */
#include "game/ui/hud/PowerUpBar.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"

#include <algorithm>

QString PowerUpBar::iconName(const QString& kind) {
    if (kind == FREEZE_BUBBLE)
        return QStringLiteral("PowerUps/TimeLimited_Powerups/Freeze");
    if (kind == SHIELD_BUBBLE)
        return QStringLiteral("PowerUps/TimeLimited_Powerups/Shield");
    if (kind == TANK_SPEED_BUBBLE)
        return QStringLiteral("PowerUps/TimeLimited_Powerups/SpeedUp");
    if (kind == BULLET_DAMAGE_BUBBLE)
        return QStringLiteral("PowerUps/TimeLimited_Powerups/HighSpeedBullet");
    // A kind not listed above, such as TROPHY_BUBBLE, gets an empty name, and the constructor then
    // makes no icon.
    return {};
}

PowerUpBar::PowerUpBar(kf::AssetManager* assets, const QString& kind, qint32 retentionTime, QObject* parent)
    : kf::Sprite(parent), m_type(kind) {
    auto texture = [assets](const QString& name) { return assets ? assets->getTexture(name) : kf::Texture(); };
    m_base = new kf::Image(texture(QStringLiteral("PowerUps/Powerup_Timer")));
    addChild(m_base);
    m_fill = new kf::Image(texture(QStringLiteral("PowerUps/Powerup_Timer_Fill")));
    m_fill->setPosition(FillX, FillY);
    addChild(m_fill);
    if (const QString icon = iconName(kind); !icon.isEmpty()) {
        m_icon = new kf::Image(texture(icon));
        m_icon->setPivot(m_icon->width() / 2, m_icon->height() / 2);
        m_icon->setPosition(IconX, IconY);
        addChild(m_icon);
    }
    setTouchable(false);
    setRatio(1.0);

    // The time is in seconds. No ease is set, so the tween's default curve shapes the emptying.
    m_tween = kf::Juggler::main().tween(m_fill, std::max(0, retentionTime), this);
    m_tween->animate([this](double v) { setRatio(v); }, 1.0, 0.0)->onComplete([this] { onOver(); });
}

void PowerUpBar::onOver() {
    if (m_over)
        return;
    // The flag is set before the event goes out, so a listener that calls onOver() again returns
    // at once.
    m_over = true;
    // On an early end the tween would otherwise go on setting the ratio after it was put to 0.
    if (m_tween)
        kf::Juggler::main().remove(m_tween);
    setRatio(0.0);
    dispatchEventWith(COMPLETE);
}

void PowerUpBar::setRatio(double ratio) {
    m_ratio = std::clamp(ratio, 0.0, 1.0);
    m_fill->setClipRect(QRectF(0, 0, m_fill->size().width() * m_ratio, m_fill->size().height()));
}
