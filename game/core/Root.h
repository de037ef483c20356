#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class AssetManager;
}
class UIManager;

// The application's root display object and app-wide event bus. The start-up order, the frame
// loop and the sleep and wake handlers live here; Root::root() is the single object once start-up
// has begun.
class Root : public kf::Sprite {
    Q_OBJECT
public:
    explicit Root(QObject* parent = nullptr);
    ~Root() override;

    // The single Root (null before start-up begins) — also the bus of app-wide events.
    static Root* root();
    // The shared asset store loaded by the entry object.
    static kf::AssetManager* assets();
    // The asset store of the current UI state: the shared store while the UI manager does not
    // exist yet or in the menu, garage and lobby; the single-player or match store in those states.
    static kf::AssetManager* currentAssets();

    // The UI manager (null until start-up has built it).
    UIManager* uiManager() const { return m_uiManager; }

    // For start-up and tests: make an object the single Root, and set the shared store.
    static void setRoot(Root* root);
    static void setAssets(kf::AssetManager* assets);

protected:
    UIManager* m_uiManager = nullptr;
};
