#pragma once

namespace kf {

// When an interaction listener runs: once as two bodies start touching, once per step while they
// touch, once as they part.
enum class ListenerKind { Begin, Ongoing, End };

// What touches: two solid shapes (they push each other) or a sensor shape and any other shape.
enum class Interaction { Collision, Sensor };

} // namespace kf
