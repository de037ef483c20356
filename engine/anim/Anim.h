#pragma once

// The animation layer.
//
// FrameClock emits the frame time; the game connects it to Juggler::main(), which advances
// everything added to it. Tween drives numeric QObject properties and custom setters with the
// eases of Transitions (none named: quadratic ease-out; "strong": fifth power). DelayedCall calls
// back after a time, possibly repeating. Timeline places tweens, calls and groups on one playhead
// played forward or backward. CurvePath and CurveTween move things along a smooth curve through
// points. Pop makes the pop-in, pop-out and fade tweens of things that appear and disappear.
// Every juggler entry has an owner: disposing (kf::Lifetime::ended) or destroying the
// owner cancels it, and no callback of it runs afterwards.

#include "engine/anim/Animatable.h"
#include "engine/anim/Animation.h"
#include "engine/anim/CurvePath.h"
#include "engine/anim/CurveTween.h"
#include "engine/anim/DelayedCall.h"
#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Pop.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"
