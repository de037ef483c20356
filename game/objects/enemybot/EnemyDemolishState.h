#pragma once

#include "game/fsm/IState.h"

#include <QPointer>

namespace kf {
class MovieClip;
}
class BasicEnemyBot;

// A bot out of health: it is unfrozen, its parts vanish, the destroy clip plays once at the very
// bottom 40 points above the centre with the "tankexplosion" effect, and when the clip has ended
// the bot is marked demolished for the world screen to remove. The bot's bodies stay in the space
// meanwhile: bullets still strike it and are spent, and it never fires.
class EnemyDemolishState : public IState {
public:
    static constexpr double CLIP_FPS = 25;
    static constexpr double CLIP_RISE = 40;

    explicit EnemyDemolishState(BasicEnemyBot* bot) : m_bot(bot) {}

    void enter() override;
    void update(double elapsed) override;
    void exit() override;

    kf::MovieClip* destroyClip() const;

private:
    BasicEnemyBot* m_bot;
    QPointer<kf::MovieClip> m_clip;
};
