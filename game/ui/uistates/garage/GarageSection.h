#pragma once

#include "engine/assets/AssetManager.h"
#include "game/fsm/IState.h"

#include <QObject>
#include <QPointer>

// The garage section ("garageSectionState"). This header holds the garage's store, which its
// pictures take their textures from.
class GarageSection : public QObject, public IState {
    Q_OBJECT
public:
    // The garage's asset store: made on every entry from "assets/garagecontent", disposed on exit.
    static inline QPointer<kf::AssetManager> garageAssets;
};
