/*
 * Builds a pop-up with one card per match type and turns a tap on a card into either a local
 * selection event or an invitation to another player. The constructor fills the box from GameData
 * and leaves it closed to touch; show() sets the card locks and opens it. A card's trigger reaches
 * onCardTriggered, which closes the box and branches on m_kind. The multiplayer branch relies on
 * state left by sendChallengeTo (GameData::oppUser, m_roomName and GameData::currentMapNumber), so
 * that call has to come before the pick.
 */
#include "game/ui/modeselection/ModeSelectionBox.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/net/NetUser.h"
#include "engine/net/ServerClient.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QRandomGenerator>

namespace {
// The card list: 1180 by 514 at (70, 135), cards 5 apart inside a margin of 15, aligned to the top.
constexpr double kListX = 70, kListY = 135, kMargin = 15, kGap = 5;
// From a card's origin to the top of its icon badge.
constexpr double kCardTop = 230;

// A missing "am" entry and an object of another type both come out of the cast as null, and the
// root store takes their place.
kf::AssetManager* storeOf(const QVariantMap& data) {
    auto* store = qobject_cast<kf::AssetManager*>(data.value(QStringLiteral("am")).value<QObject*>());
    return store ? store : Root::assets();
}
} // namespace

void ModeSelectionBox::registerPopUps() {
    for (const auto& [id, kind] : {std::pair{PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER, SINGLEPLAYER},
                                   std::pair{PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER, MULTIPLAYER}}) {
        // The maker keeps its own copy, because `kind` refers into the loop's temporary list,
        // which is gone by the time the registry calls the maker.
        const QString fallback = kind;
        PopUpManager::registerPopUp(id, [fallback](const QVariantMap& data) {
            const QString cat = data.value(QStringLiteral("gameCat"), fallback).toString();
            // Whatever is not exactly "multiplayer" becomes single-player, so a mistyped gameCat
            // under the multiplayer id still opens the single-player chooser.
            return new ModeSelectionBox(storeOf(data), cat == MULTIPLAYER ? MULTIPLAYER : SINGLEPLAYER);
        });
    }
}

ModeSelectionBox::ModeSelectionBox(kf::AssetManager* store, const QString& gameCat, QObject* parent)
    : PopUp(parent), m_kind(gameCat), m_store(store) {
    setName(gameCat == MULTIPLAYER ? PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER
                                   : PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER);
    kf::Quad* backdrop = addBlackBG(200);
    backdrop->addEventListener(kf::TouchEvent::TOUCH, this, &ModeSelectionBox::onBackdropTouch);

    // With no store the bar is made from an empty texture, so the box can still be built.
    auto* bar = new kf::Image(store ? store->getTexture(QStringLiteral("Select match type/TitleBar"))
                                    : kf::Texture());
    bar->setPosition(324, 0);
    bar->setTouchable(false);
    _holder->addChild(bar);
    auto* title = new kf::TextField(398, 40, QStringLiteral("SELECT MATCH TYPE"));
    title->setFontName(Constants::TEXT_FONT);
    title->setFontSize(25);
    title->setBold(true);
    title->setColor(QColor(Constants::TEXT_COLOR));
    title->setHAlign(Qt::AlignHCenter);
    title->setVAlign(Qt::AlignVCenter);
    title->setTouchable(false);
    title->setPosition(441, 38);
    _holder->addChild(title);

    const QList<MatchType>& types =
        m_kind == MULTIPLAYER ? GameData::multiPlayerMatches : GameData::singlePlayerMatches;
    auto* list = new kf::Sprite;
    list->setName(QStringLiteral("cardList"));
    list->setPosition(kListX, kListY);
    _holder->addChild(list);
    for (int i = 0; i < types.size(); ++i) {
        auto* card = new MatchBox(store, list);
        card->setType(m_kind, quint32(types.at(i).id));
        // The card's origin is in its middle, hence the half width. Three cards stand at x 205,
        // 590 and 975; the last ends at 1165, which leaves the margin of 15 inside the list's
        // 1180. Changing CARD_WIDTH or kGap breaks that fit.
        card->setPosition(kMargin + i * (CARD_WIDTH + kGap) + CARD_WIDTH / 2, kMargin + kCardTop);
        card->addEventListener(MatchBox::TRIGGERED, this, &ModeSelectionBox::onCardTriggered);
        list->addChild(card);
        m_cards.append(card);
    }
    // Stays closed to touch until show() opens it.
    setTouchable(false);
}

// Sends nothing itself: the invitation leaves from sendInvitation once a card is picked.
void ModeSelectionBox::sendChallengeTo(const QVariant& user) {
    GameData::oppUser = user;
    // The clamp keeps a replaced generator within the range the name expects. User id 42 and
    // 0.1234 give "GR_420.123".
    const double r = random ? random() : QRandomGenerator::global()->generateDouble();
    m_roomName =
        QStringLiteral("GR_") + GameData::myUserID + QString::number(std::clamp(r, 0.0, 1.0), 'f', 3);
    // lastMapNumber holds the map to use next, so it is read before it advances. With totalMaps 2
    // and a value of 2, this challenge gets map 2 and the counter goes to 3, then wraps to 1.
    GameData::currentMapNumber = GameData::lastMapNumber;
    ++GameData::lastMapNumber;
    if (GameData::lastMapNumber > GameData::totalMaps)
        GameData::lastMapNumber = 1;
    // Needed for the log line alone; a value that is no server user is logged as its string form.
    const QString name = user.canConvert<kf::NetUser>() ? user.value<kf::NetUser>().name : user.toString();
    log("MatchSelection", "Sending challenge to", name, m_roomName, GameData::currentMapNumber);
}

// The locks are worked out anew on each call, so the cards follow the tutorial objective of that
// moment.
void ModeSelectionBox::show() {
    const bool practiceOnly = PracticeManager::currentObjective() == PracticeManager::OBJECTIVE_EXIT_PRACTICE;
    for (MatchBox* card : std::as_const(m_cards)) {
        const bool locked = practiceOnly && card->matchType() != Constants::MATCH_PRACTICE;
        card->setTouchable(!locked);
        if (locked)
            card->fadeOut();
        else
            card->fadeIn();
    }
    setTouchable(true);
    m_picked = false;
    // A fade-out still running must go first, or its completion would make the box invisible again
    // after it was reopened.
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    kf::Juggler::main().tween(this, FADE_SECONDS)->animate("alpha", 1)->delay(showDelay);
}

// Touch goes off at once, while the box stays visible until the fade has ended.
void ModeSelectionBox::hide() {
    setTouchable(false);
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, FADE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
    });
}

// m_cards holds bare pointers to the cards, so they are dropped before the base class disposes of
// the box.
void ModeSelectionBox::dispose() {
    m_cards.clear();
    PopUp::dispose();
}

void ModeSelectionBox::onBackdropTouch(kf::TouchEvent& event) {
    if (event.getTouch(_blackBG, kf::TouchPhase::Ended))
        hide();
}

void ModeSelectionBox::onCardTriggered(kf::Event& event) {
    auto* card = dynamic_cast<MatchBox*>(event.target());
    if (!card)
        return;
    // A second card's trigger may still arrive after the first pick. The flag stops it from
    // raising another event or invitation, and stays set until the next show().
    if (m_picked) {
        log(this, "Returning");
        return;
    }
    m_picked = true;
    hide();
    const quint32 type = card->matchType();
    // Set before any event goes out, so listeners can read it; the bubble for an accepted
    // challenge takes its icon from it.
    GameData::CURRENT_MATCH_TYPE = qint32(type);
    if (m_kind == MULTIPLAYER) {
        sendInvitation(type);
    } else {
        m_selected.matchTypeID = qint32(type);
        dispatchEvent(m_selected);
    }
    // Runs for both kinds. A type without a known name is logged with an empty one.
    if (Root* root = Root::root())
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logEvent(
                AnalyticsManager::MATCH_SELECTION,
                {{QStringLiteral("matchType"), Utils::getMatchName(type).value_or(QString())}});
}

void ModeSelectionBox::sendInvitation(quint32 matchType) {
    if (!GameData::oppUser.canConvert<kf::NetUser>() || !GameData::oppUser.value<kf::NetUser>().isValid()) {
        log(this, "no opponent to challenge");
        return;
    }
    const kf::NetUser opponent = GameData::oppUser.value<kf::NetUser>();
    kf::proto::DataObject params;
    params.putUtf(Constants::CHALLENGE_ROOM_NAME, m_roomName);
    params.putUtf(Constants::CHALLENGE_SENDER_NAME,
                  GameData::playerProfile ? GameData::playerProfile->displayName() : QString());
    // These three numbers travel as one byte each and must stay within 0 to 255; 256 would be sent
    // as 0.
    params.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(matchType));
    params.putByte(Constants::CHALLENGE_TANK_TYPE, quint8(GameData::currentTankNum));
    params.putByte(Constants::CHALLENGE_MAP_NUM, quint8(GameData::currentMapNumber));
    if (kf::ServerClient* client = Root::sfx())
        client->sendInvitation(opponent.id, int(Constants::INVITATION_TIME), params);
    // The same name went out in the invitation, so both players are pointed to one room.
    m_challengeSent.roomNameToJoin = m_roomName;
    if (Root* root = Root::root())
        root->dispatchEvent(m_challengeSent);
    GATracker::trackButtonTaps(GATracker::CAT_MATCH_SELECTION, GATracker::EVENT_BTN_TAP,
                               QStringLiteral("CHALLENGE_SEND_FOR_MATCH"), int(matchType));
}
