/*
 * Puts other players into the lobby for the tests: it builds the user variable that describes a
 * player, sets it on a player made by the running game helper and waits until the game has
 * noticed. It also taps display objects and saves pictures of the stage.
 */
#include "LobbyKit.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "game/data/Constants.h"
#include "game/events/CustomSFXEvent.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace lobbykit {

kf::proto::DataObject userObject(const QString& name, quint32 played, quint32 won, quint32 lost, int tank,
                                 int weapon) {
    kf::proto::DataObject uo;
    uo.putUtf(Constants::USER_DISPLAY_NAME, name);
    uo.putByte(Constants::USER_TANK_TYPE, quint8(tank));
    uo.putByte(Constants::USER_TANK_PRIMARY_WEAPON, quint8(weapon));
    uo.putUtf(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_GUEST);
    uo.putUtf(Constants::USER_CURRENT_ROOM, Constants::LOBBY);
    uo.putUtf(Constants::USER_STATUS, Constants::USER_STATUS_AVAILABLE_TO_PLAY);
    uo.putInt(Constants::STATS_GLOBAL_RANK, 12);
    uo.putInt(Constants::STATS_MATCHES_PLAYED, qint32(played));
    uo.putInt(Constants::STATS_MATCHES_WON, qint32(won));
    uo.putInt(Constants::STATS_MATCHES_LOST, qint32(lost));
    uo.putInt(Constants::STATS_TOTAL_KILLS, 4);
    uo.putInt(Constants::STATS_TOTAL_DEATHS, 2);
    return uo;
}

void tap(kf::Stage* stage, const kf::DisplayObject* object) {
    if (!object)
        return;
    const QPointF at = object->bounds(nullptr).center();
    stage->injectTouch(0, kf::TouchPhase::Began, at);
    stage->injectTouch(0, kf::TouchPhase::Ended, at);
}

bool save(kf::Stage* stage, const QString& name) {
    const QString path = QStringLiteral(KF_BINARY_DIR "/screens/lobby/") + name;
    // The name may contain a subfolder, and saving an image does not create folders.
    QDir().mkpath(QFileInfo(path).path());
    return stage->renderToImage().save(path);
}

OtherPlayer& Players::join(const kf::proto::DataObject& uo) {
    // Counted before the variable is set, so the wait below is for one more update than now: with
    // 2 heard so far it waits for the third.
    const int updates = m_game.uiCount(CustomSFXEvent::USER_UPDATED);
    // A deque leaves its elements in place when it grows at the end, so references returned
    // earlier stay valid until clear.
    OtherPlayer& p = m_players.emplace_back(m_game).player;
    kf::proto::DataObject vars;
    vars.putObject(Constants::USER_OBJECT, uo);
    p->setUserVariables(vars);
    m_game.waitForUiEvent(CustomSFXEvent::USER_UPDATED, updates + 1);
    return p;
}

} // namespace lobbykit
