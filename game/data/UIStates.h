/*
 * Names the UI states by fixed, distinct texts, so that code that sets a state and code that
 * compares against it use the same spelling.
 */
#pragma once

#include <QString>

// The ids of the UI states.
class UIStates {
public:
    UIStates() = delete;
    static inline const QString MENU_SECTION_STATE = QStringLiteral("menuSectionState");
    static inline const QString SINGLEPLAYER_SECTION_STATE = QStringLiteral("singlePlayerSectionState");
    static inline const QString GARAGE_SECTION_STATE = QStringLiteral("garageSectionState");
    static inline const QString LOBBY_SECTION_STATE = QStringLiteral("lobbySectionState");
    static inline const QString GAME_STATE = QStringLiteral("gameState");
};
