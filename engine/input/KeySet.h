#pragma once

namespace kf {

// Which keys of the keyboard a joystick follows.
enum class KeySet {
    None,   // touch only
    Wasd,   // W up, A left, S down, D right (the movement stick)
    Arrows, // the arrow keys (the aim stick)
};

} // namespace kf
