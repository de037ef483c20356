// Anchor for the game library so that it has a source before the packages fill it.
namespace kf::game_anchor {}
