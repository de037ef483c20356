#pragma once

#include "game/fsm/IState.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kf {
class AssetManager;
class Camera;
class Event;
} // namespace kf
class GameHud;
class SinglePlayerScreen;

// The UI state "singlePlayerSectionState", under which the practice run (match type 2) and the
// infiltration levels (match type 4) run. Entry loads the single-player asset store behind the
// "gameplayLoader" loading pop-up and builds the level: world screen, following camera, HUD and
// objective rules. Practice starts at once; infiltration starts when the objectives pop-up closes,
// with the match clock. "reloadMatch" and "nextMatch" on the root rebuild the level; exit tears it
// down and offers the rate pop-up 4 s later.
//
// Everything the delayed steps reach (the screen, the loading pop-up, the menu root) is looked up
// when the step runs and the step is skipped when it is gone.
class SinglePlayerSection : public QObject, public IState {
    Q_OBJECT
public:
    // The store of this state: replaced on every entry, kept over retries and next levels.
    static inline QPointer<kf::AssetManager> singlePlayerAssets;
    // The folders loaded on entry, in order.
    static const QStringList& assetFolders();
    // Further files or folders queued after those (levels made by tools and tests).
    static inline QStringList extraFolders;
    // The store the single-player pictures come from: this state's, or the current one before
    // the first entry.
    static kf::AssetManager* assets();

    explicit SinglePlayerSection(QObject* parent = nullptr);
    ~SinglePlayerSection() override;

    void enter() override;
    void update(double elapsedTime) override;
    void exit() override;

    // Builds the level of GameData's match type and level number (the load completion calls it).
    void loadGameScreen();
    void removeGameScreen();
    // Starts the level: match clock for infiltration, the world stepping from the next update.
    void onObjectivePopup();

    bool isGameScreenLoaded() const { return m_isGameScreenLoaded; }
    SinglePlayerScreen* screen() const;
    GameHud* hud() const;
    kf::Camera* camera() const { return m_camera.get(); }

    // The ratio the loader of a retry or next level shows for its one second (tests fix it).
    static inline std::function<double()> random;

    // The rate step of the exit: offers the rate pop-up through the current menu root.
    static void rateStep();

private:
    void onProgress(double ratio);
    void onReloadMatch(kf::Event& event);
    void onNextMatch(kf::Event& event);
    void startLevel();
    void showLoader();
    static void installLinks();

    QPointer<SinglePlayerSection> m_self;
    std::unique_ptr<kf::AssetManager> m_store;
    QPointer<SinglePlayerScreen> m_screen;
    QPointer<GameHud> m_hud;
    std::unique_ptr<kf::Camera> m_camera;
    bool m_isGameScreenLoaded = false;
    bool m_listening = false;
    bool m_loadingDone = false;
    // Counts builds, so that a delayed start of a level replaced in the meantime does nothing.
    quint32 m_buildCount = 0;
};
