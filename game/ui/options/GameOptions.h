#pragma once

#include "game/ui/menumap/OptionsFan.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QString>

namespace kf {
class Button;
class Sprite;
class Timeline;
} // namespace kf

// The option, share and invite buttons on the menu map's buttons layer, placed at the spots of
// the current section, with the fan of three (credits, leaderboard, settings) that the option
// button opens. They stand in map coordinates and move with the map; their taps also travel on to
// the map's root, where the active section ignores the names it does not handle.
//
// The fan is a paused timeline of three staggered pop-ins (0.4 s each, 0.1 s apart: 0.6 s in all),
// played forward to open and backward from where it stands to close; it is open once it has played
// to its end. show() and hide() pop the three main buttons in and out over 0.3 s; hide() and a
// move to another section's spots first close the fan, whether it is open or still opening. A move
// pops the buttons out and places them when that has finished; a hide() while such a placement
// waits cancels it, so the buttons stay hidden.
class GameOptions : public OptionsFan {
    Q_OBJECT
public:
    static constexpr double PopSeconds = 0.3;
    static constexpr double FanTweenSeconds = 0.4;
    static constexpr double FanInterval = 0.1;

    // The button names, as the taps carry them.
    static inline const QString OPTION_BTN = QStringLiteral("optionBtn");
    static inline const QString SETTINGS_BTN = QStringLiteral("settingsBtn");
    static inline const QString LEADERBOARD_BTN = QStringLiteral("leaderboardBtn");
    static inline const QString CREDITS_BTN = QStringLiteral("creditsBtn");
    static inline const QString SHARE_BTN = QStringLiteral("shareBtn");
    static inline const QString INVITE_BTN = QStringLiteral("inviteBtn");

    struct Spots {
        QPointF option;
        QPointF share;
        QPointF invite;
        bool movesShare = true;
    };
    // The spots of a section; none for a section without its own.
    static const QHash<QString, Spots>& spots();
    // The fan's buttons relative to the option button.
    static inline const QPointF SETTINGS_OFFSET{-96, 14.6};
    static inline const QPointF LEADERBOARD_OFFSET{-65.1, -62.4};
    static inline const QPointF CREDITS_OFFSET{25.15, -96.55};
    // Where the share button stands before any section has placed it.
    static inline const QPointF SHARE_START{59.4, 2106};

    explicit GameOptions(ButtonsLayer* layer);
    ~GameOptions() override;

    // Makes the buttons layer's options fan this one.
    static void install();

    void setPositionTo(const QString& sectionName, bool firstTime = false) override;
    void show() override;
    void hide() override;

    bool isFanOpen() const;
    // Whether a move waits for the pop-out to finish before it places the buttons.
    bool isPlacementPending() const { return m_pendingPlacement != 0; }

    kf::Button* optionButton() const { return m_option; }
    kf::Button* settingsButton() const { return m_settings; }
    kf::Button* leaderboardButton() const { return m_leaderboard; }
    kf::Button* creditsButton() const { return m_credits; }
    kf::Button* shareButton() const { return m_share; }
    kf::Button* inviteButton() const { return m_invite; }
    kf::Timeline* fan() const { return m_fan; }

    // The taps.
    void onOption();
    void onSettings();
    void onLeaderboard();
    void onCredits();
    void onShare();
    void onInvite();

private:
    kf::Button* addButton(const QString& name, const QString& texture, void (GameOptions::*onTap)());
    void place(const QString& sectionName);
    void closeFan();
    void popOutMain();

    QPointer<ButtonsLayer> m_layer;
    kf::Button* m_option = nullptr;
    kf::Button* m_settings = nullptr;
    kf::Button* m_leaderboard = nullptr;
    kf::Button* m_credits = nullptr;
    kf::Button* m_share = nullptr;
    kf::Button* m_invite = nullptr;
    kf::Timeline* m_fan = nullptr;
    // The placement a move waits to make (a counter: 0 when none waits).
    quint64 m_pendingPlacement = 0;
    quint64 m_placements = 0;
};
