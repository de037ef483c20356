#pragma once

#include "engine/assets/AssetManager.h"
#include "game/fsm/IState.h"

#include <QPointer>

// The lobby section, the UI state "lobbySectionState".
class LobbySection : public IState {
public:
    // The lobby's asset store: made and loaded from "assets/lobbycontent" on every entry and
    // disposed on exit. The received-challenge rows, the waiting screen and the online-users list
    // take their pictures from it.
    static inline QPointer<kf::AssetManager> lobbyAssets;

    void enter() override {}
    void update(double) override {}
    void exit() override {}
};
