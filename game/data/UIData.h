/*
 * Stores the waypoints for tank drives on the menu map as constant point lists. Since a drive
 * begins where the tank stands, a path need not contain its starting point, and each path is meant
 * to be used from one particular place. The player's paths back to the start end exactly on
 * playerStartPos, so the next outward drive begins from the same spot.
 */
#pragma once

#include <QList>
#include <QPointF>

// The menu map's tank paths, in menu-map points from the top-left corner, y down. A drive along a
// path is a tween of the tank from where it stands on a smooth curve through the points.
class UIData {
public:
    UIData() = delete;
    using Path = QList<QPointF>;

    static inline const QPointF playerStartPos{645, 2057};
    static inline const Path toLoginSectionGate{{570, 1916}, {383.4, 1838.05}, {249.55, 1774.8}, {240, 1750}};
    // The way back is a list of its own and not a mirror of toLoginSectionGate: it leaves out that
    // path's end point (240, 1750), starts at (223.55, 1724.45) and adds the start position.
    static inline const Path loginSectionGateToStart{
        {223.55, 1724.45}, {249.55, 1774.8}, {383.4, 1838.05}, {570, 1916}, {645, 2057}};
    static inline const Path firstGateToSecond{{139.1, 1454.05}, {269.25, 1365.2}, {492.7, 1313}};
    static inline const Path secondGateToStart{{492.7, 1313}, {269.25, 1365.2}, {139.1, 1454}, {223, 1724},
                                               {383.4, 1838}, {570, 1916},      {645, 2057}};
    static inline const Path loginToLobbyByA{{684.85, 1262.95}, {957.7, 1205.35}, {1073.45, 1071.65},
                                             {917.85, 913.95},  {532.55, 846.35}, {139.1, 826.35},
                                             {111.6, 646.15},   {93.3, 430.85},   {151.45, 335.75},
                                             {343.55, 313.2},   {452.85, 343.3},  {452.85, 313.2}};
    // Shares its last six points, from (111.6, 646.15) on, with the A route, so both arrive alike;
    // only the way there differs.
    static inline const Path loginToLobbyByB{{139.1, 1454.05}, {90, 1060},       {111.6, 646.15},
                                             {93.3, 430.85},   {151.45, 335.75}, {343.55, 313.2},
                                             {452.85, 343.3},  {452.85, 313.2}};
    static inline const Path lobbyToStart{{442, 313}, {343, 313},  {151, 335},  {93, 430},   {111, 646},
                                          {90, 1060}, {139, 1454}, {249, 1774}, {570, 1916}, {645, 2057}};
    static inline const Path startToSinglePlayer{{630, 1946}, {676, 1793}, {707, 1615}, {716, 1471}};
    static inline const Path practiceToStart{{707, 1615}, {676, 1793}, {630, 1946}, {645, 2057}};
    static inline const Path startToGarage{{756.35, 2012.5},  {1033.6, 1925.85}, {1113.3, 1779.9},
                                           {1314.15, 1690.9}, {1593.2, 1724.45}, {1740, 1750},
                                           {1936, 1769}};
    static inline const Path garageToStart{{1936, 1769},     {1740, 1750},      {1314.15, 1690.9},
                                           {1113.3, 1779.9}, {1033.6, 1925.85}, {756.35, 2012.5},
                                           {645, 2057}};
    static inline const Path dummyStartToPos{{1167, 46}, {1171, 233}, {1067, 313},
                                             {906, 313}, {796, 357},  {796, 313}};
    // Ends at y = -110, above the map's top edge, so this tank drives out of view.
    static inline const Path dummyPosToStart{{796, 313}, {1067, 313}, {1171, 233}, {1167, 46}, {1167, -110}};
};
