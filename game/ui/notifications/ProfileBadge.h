#pragma once

#include "engine/display/Sprite.h"

#include <functional>

// The profile badge the notification manager shows and hides: show() slides it in; hide() slides
// it out and then removes and disposes it. The profile panel provides the real badge through
// `maker`; without one the manager shows none.
class ProfileBadge : public kf::Sprite {
    Q_OBJECT
public:
    using kf::Sprite::Sprite;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Whether hide() has been called.
    virtual bool isHidden() const = 0;

    static inline std::function<ProfileBadge*()> maker;
};
