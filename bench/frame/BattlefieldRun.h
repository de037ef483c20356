#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kf {
class FrameClock;
class Stage;
} // namespace kf
class KestrelField;
class SinglePlayerSection;

// The game run headless as a player runs it, on manual clocks, for measuring and checking the
// battlefields: the entry object starts the game (splash, shared assets, Root's start-up with its
// data files and tank records, the menu), a returning player (the onboarding done) passes the
// first-start login screen as a guest (a name and "ENTER", offline), the menu hands over to the
// single-player section, and every level is then built by the section itself (world screen with
// the bots its bot maker makes, the following camera at the game's zoom, the HUD, the rules) and
// started as the objectives card starts it. Nothing reaches the network or a sound device; the local store
// lives in a temporary folder.
class BattlefieldRun {
public:
    // One battlefield tile map and the match type and number it is played under.
    struct Map {
        QString name; // asset name, e.g. "singleplayer_map_20"
        qint32 matchType = 0;
        quint32 number = 0;
    };
    // Every battlefield tile map of a folder ("practice_map", "singleplayer_map_N",
    // "coins_map_N", "trophy_map_N", "one_on_one_map_N"), in that order, numbers ascending.
    static QList<Map> mapsIn(const QString& folder);

    static constexpr double Frame = 1.0 / 60;

    BattlefieldRun();
    ~BattlefieldRun();

    // True once the game stands in the single-player section, ready to build levels.
    bool ready() const { return m_ready; }

    // Builds the level of `map` as the section builds it and starts it. A map of a multiplayer
    // type is played in the single-player world screen under its own match type: the same
    // battlefield drawn the same way; the networked match's own world screen needs a match room
    // and an opponent (bench_match measures it with two clients and the server).
    bool buildLevel(const Map& map);
    // Takes the current level down (the section's own removal).
    void removeLevel();

    // One frame of the game loop: the frame clock advances the juggler and Root's frame handler
    // (menu camera, UI state machine, section update) by 1/60 s.
    void frame();
    // Events posted during frames (deferred deletes, timers) handled outside any measurement.
    void settle();

    // The frame a player sees right after a level starts: the section's first update (camera
    // placed, world stepped once) with no time passed on the juggler, so nothing random (the
    // pickups' bobbing starts at a random moment) has moved yet. Text fields are left out: what
    // they draw belongs to the text layout, not to the battlefield.
    QImage firstFrame();
    // The stage as it stands now, text fields left out as above, drawn over magenta (so that a
    // pixel left unpainted shows).
    QImage capture();

    // SHA-256 of a frame's pixels (premultiplied ARGB, row by row), in hex: what the frame
    // comparison keeps of a reference frame.
    static QString digest(const QImage& frame);

    kf::Stage& stage() const { return *m_stage; }
    SinglePlayerSection* section() const;
    // Process CPU time in milliseconds (every thread, the raster helpers included).
    static double cpuMillis();

private:
    void advance(double seconds);
    bool loginShown() const;

    QTemporaryDir m_data;
    double m_seconds = 0;
    std::unique_ptr<kf::Stage> m_stage;
    std::unique_ptr<kf::FrameClock> m_clock;
    std::unique_ptr<KestrelField> m_game;
    bool m_ready = false;
};
