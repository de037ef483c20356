/*
 * Builds a looping clip for a map object from a fixed table of frame prefixes and rates, keyed by
 * type. The constructor starts the clip and puts it on the main juggler, where it stays until
 * stop, which the destructor also calls. The clip is held weakly, so getCollected and stop first
 * check that it still exists.
 */
#include "game/objects/AnimObject.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/MovieClip.h"

namespace {
struct ClipInfo {
    const char* type;
    const char* prefix;
    double fps;
};
constexpr ClipInfo kClips[] = {
    {"anim_wheel_1", "anims/Machine_animation/Machine_05/Machine_05_000", 20},
    {"anim_big_half_wheel_1", "anims/Machine_animation/Machine_01/Machine_01_000", 20},
    {"anim_big_half_fan_1", "anims/Machine_animation/Machine_03/Machine_03_000", 20},
    {"anim_big_square_fan_1", "anims/Machine_animation/Machine_02/Machine_02_000", 20},
    {"anim_small_square_fan_1", "anims/Machine_animation/Machine_04/Machine_04_000", 40},
    {"checkpoint", "Flag_animation/Flag_000", 30},
};
} // namespace

// Either output may be null, and both are left untouched for an unknown type; the constructor's
// defaults rely on this.
bool AnimObject::clipFor(const QString& type, QString* prefix, double* fps) {
    for (const ClipInfo& c : kClips) {
        if (type == QLatin1String(c.type)) {
            if (prefix)
                *prefix = QString::fromLatin1(c.prefix);
            if (fps)
                *fps = c.fps;
            return true;
        }
    }
    return false;
}

// The flag is the one table row that is not a machine; another such row would need its own
// exclusion here.
bool AnimObject::isMachineType(const QString& type) {
    return type != QLatin1String("checkpoint") && clipFor(type, nullptr, nullptr);
}

AnimObject::AnimObject(const kf::TmxObject& object, kf::AssetManager* assets)
    : m_type(object.type), m_x(object.x), m_y(object.y) {
    QString prefix;
    double fps = 20;
    clipFor(m_type, &prefix, &fps);
    QVector<kf::Texture> frames;
    // An unknown type leaves the prefix empty, so its clip has no frames and runs at 20 fps.
    if (assets && !prefix.isEmpty())
        frames = assets->getTextures(prefix);
    m_clip = new kf::MovieClip(frames, fps);
    m_clip->setLoop(true);
    m_clip->setPosition(m_x, m_y);
    m_clip->play();
    kf::Juggler::main().add(m_clip, m_clip);
}

AnimObject::~AnimObject() {
    stop();
}

void AnimObject::getCollected() {
    if (m_collected || !m_clip)
        return;
    m_collected = true;
    // The callback captures the clip, not this object, so it uses no AnimObject member when the
    // tween ends.
    kf::MovieClip* clip = m_clip;
    kf::Juggler::main()
        .tween(clip, 0.4)
        ->animate("scaleX", 0)
        ->animate("scaleY", 0)
        ->animate("alpha", 0)
        ->onComplete([clip] { clip->setVisible(false); });
}

void AnimObject::stop() {
    if (!m_clip)
        return;
    kf::Juggler::main().remove(m_clip);
    // The shrinking tween is a juggler entry separate from the clip, so it needs its own removal.
    kf::Juggler::main().removeTweens(m_clip);
    m_clip->pause();
}
