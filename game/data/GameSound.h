/*
 * Holds the sound names as fixed texts, plus one changeable static, CURRENT_MUSIC, which the whole
 * program shares. Two lists gather the single names into groups, one for the in-game music and one
 * for the effects. No object can be made of the class, so its members are reached through the
 * class name.
 */
#pragma once

#include <QString>
#include <QStringList>

// The names of the music tracks and sound effects (files of "assets/sounds" by base name), and the
// track now current.
class GameSound {
public:
    GameSound() = delete;

    // Empty until the first playMenuSound / playGameSound.
    static inline QString CURRENT_MUSIC;

    static inline const QString MUSIC_MENU = QStringLiteral("KF_Menu2");
    static inline const QString MUSIC_GAME_1 = QStringLiteral("KF_Menu1");
    static inline const QString MUSIC_GAME_2 = QStringLiteral("KF_Menu3");
    static inline const QStringList MUSIC_GAME = {MUSIC_GAME_1, MUSIC_GAME_2};

    static inline const QString SFX_BUTTON_CLICK = QStringLiteral("buttonclick");
    static inline const QString SFX_GAME_SPAWN = QStringLiteral("spwaning");
    static inline const QString SFX_GAME_COIN_COLLECT = QStringLiteral("Coins");
    static inline const QString SFX_GAME_SHIELD = QStringLiteral("shield");
    static inline const QString SFX_GAME_FREEZE = QStringLiteral("Freeze");
    static inline const QString SFX_GAME_TROPHY_COLLECT = QStringLiteral("trophycollect");
    static inline const QString SFX_GAME_DEMOLISH = QStringLiteral("tankexplosion");
    // The list copies the constants above, so it must stay below them: inline statics are
    // initialised in the order of their definition. A new effect belongs here too, or the list
    // lacks it.
    static inline const QStringList SFX = {SFX_BUTTON_CLICK,      SFX_GAME_SPAWN,          SFX_GAME_COIN_COLLECT,
                                           SFX_GAME_SHIELD,       SFX_GAME_FREEZE,         SFX_GAME_TROPHY_COLLECT,
                                           SFX_GAME_DEMOLISH};
};
