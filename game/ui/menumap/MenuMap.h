#pragma once

#include "engine/display/StaticLayer.h"

#include <QStringList>

namespace kf {
class AssetManager;
}

// The picture of the menu map, from five textures of a store: "Multiplayer" at (0, 0),
// "UserDetails" below it, "Menu" below that, "Garage" to the right of "Menu" and "extra1" to the
// right of "UserDetails", each at the top of its neighbour. Flattened into one cached picture; its
// bounds are the map's extent (the camera's boundary). A missing texture leaves its place empty
// (traced).
class MenuMap : public kf::StaticLayer {
    Q_OBJECT
public:
    static inline const QString MULTIPLAYER = QStringLiteral("Multiplayer");
    static inline const QString USER_DETAILS = QStringLiteral("UserDetails");
    static inline const QString MENU = QStringLiteral("Menu");
    static inline const QString GARAGE = QStringLiteral("Garage");
    static inline const QString EXTRA_1 = QStringLiteral("extra1");

    explicit MenuMap(kf::AssetManager* store, QObject* parent = nullptr);
};
