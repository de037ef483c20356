#pragma once

#include "game/events/CustomSFXEvent.h"
#include "game/events/MatchSelectionEvent.h"
#include "game/ui/popup/PopUp.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace kf {
class AssetManager;
class Event;
class TouchEvent;
} // namespace kf
class MatchBox;

// The match-type chooser: one card per match type of its kind ("singleplayer": practice,
// infiltration, defend your base; "multiplayer": one on one, capture the trophy, coin collection,
// in the order of "MatchData.xml"), side by side under the title. Made by the pop-up registry
// under "modeSelectionPopupSinglePlayer" or "modeSelectionPopupMultiPlayer" from {am: store,
// gameCat: kind}; it does not end itself: hide() leaves it registered until its owner destroys it.
//
// show() greys out and locks every card but practice while the onboarding tutorial sends the
// player to practice (step 1), allows one pick and fades in after `showDelay`. A tap on the dark
// backdrop hides it without a pick. A pick hides it, sets GameData::CURRENT_MATCH_TYPE and logs
// "MatchSelection"; in the single-player kind it raises "singleplayerSelected" on itself; in the
// multiplayer kind it invites the opponent named by sendChallengeTo (20 s to answer, with the room
// name, the player's name, the match type, the tank and the map number), raises "challengeSent"
// on the root object with the room name, and reports the tap.
class ModeSelectionBox : public PopUp {
    Q_OBJECT
public:
    static inline const QString MULTIPLAYER = QStringLiteral("multiplayer");
    static inline const QString SINGLEPLAYER = QStringLiteral("singleplayer");

    ModeSelectionBox(kf::AssetManager* store, const QString& gameCat, QObject* parent = nullptr);

    // The makers of both ids for the pop-up registry.
    static void registerPopUps();

    // Names the opponent of the coming challenge (a server user, as the client hands it over),
    // its room name ("GR_", the player's user id, a random number with three decimals) and its map
    // (the next in turn: 1, 2, 1, ... up to GameData::totalMaps).
    void sendChallengeTo(const QVariant& user);

    void show() override;
    void hide() override;
    void dispose() override;

    double showDelay = 0;

    const QString& kind() const { return m_kind; }
    const QString& roomName() const { return m_roomName; }
    bool isPicked() const { return m_picked; }
    const QList<MatchBox*>& cards() const { return m_cards; }
    kf::Quad* backdrop() const { return _blackBG; }

    // The random number of the room name, from 0 to 1 (tests fix it).
    static inline std::function<double()> random;

    static constexpr double FADE_SECONDS = 0.2;
    static constexpr double CARD_WIDTH = 380;

private:
    void onCardTriggered(kf::Event& event);
    void onBackdropTouch(kf::TouchEvent& event);
    void sendInvitation(quint32 matchType);

    QString m_kind;
    QPointer<kf::AssetManager> m_store;
    QList<MatchBox*> m_cards;
    QString m_roomName;
    bool m_picked = false;
    MatchSelectionEvent m_selected{MatchSelectionEvent::SINGLEPLAYER_MATCH_SELECTED};
    CustomSFXEvent m_challengeSent{CustomSFXEvent::CHALLENGE_SENT};
};
