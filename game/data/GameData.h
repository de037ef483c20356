#pragma once

#include "game/data/Constants.h"
#include "game/data/MatchType.h"
#include "game/data/PlayerRankData.h"
#include "game/data/mapdata/MapData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/objects/tank/TankData.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <limits>
#include <memory>
#include <optional>

class Tank;

// The one store of game state shared between screens and subsystems. Static fields only, set
// directly by their writers on the one event-loop thread. Server user and invitation records are
// held as the multiplayer client hands them over (QVariant), so this store does not depend on it.
class GameData {
public:
    GameData() = delete;

    // Server identifiers.
    static inline const QString zoneName = Constants::defaultZoneName2;
    static inline const QString groupName = Constants::defaultGroupID2;
    static inline const QString extensionID = Constants::EXTENSION_ID_2;
    static inline const QString extensionClass = Constants::EXTENSIONS_CLASS_2;

    // Profile, settings and equipment. The four settings start false, false, true, true; reading
    // the local store makes each true when the store holds none.
    static inline std::unique_ptr<UserProfile> playerProfile;
    static inline bool isANewUser = true;
    static inline bool isRatedByUser = false;
    static inline bool isLeftMovement = false;
    static inline bool isTapShooting = false;
    static inline bool isMusicPlaying = true;
    static inline bool isSFXPlaying = true;
    static inline bool showNotifications = true;
    static inline quint32 rateAppCounter = 0;
    static inline bool isGameStarted = false;
    static inline quint32 currentTankNum = 0;
    static inline qint32 primaryWeaponID = 0;
    static inline qint32 secondaryWeaponID = -1;
    static inline qint32 armorID = -1;
    static inline qint32 explosiveID = -1;
    static inline qint32 botID = -1;

    // Current match.
    static inline qint32 CURRENT_MATCH_TYPE = qint32(Constants::MATCH_TROPHY);
    static inline quint32 currentMapNumber = 0;
    static inline quint32 lastMapNumber = 1;
    static inline quint32 I_AM_PLAYER = 0;
    static inline QVariant oppUser;
    static inline QString oppName;
    static inline QString oppDisplayName;
    static inline QString myUserName;
    static inline QString myUserID;
    static inline QVariant winner;
    static inline QHash<QString, Tank*> allTanks;

    // Match counters.
    static inline quint32 myCoins = 0;
    static inline quint32 oppCoins = 0;
    static inline quint32 totalCoins = 0;
    static inline quint32 myKills = 0;
    static inline quint32 myChips = 0;
    static inline quint32 myDeaths = 0;
    static inline quint32 oppDeaths = 0;
    static inline quint32 myClientCoins = 0;
    static inline quint32 myClientDeaths = 0;
    static inline double totalSinglePlayerLives = Constants::TOTAL_DEFAULT_SINGLE_PLAYER_LIVES;
    static inline quint32 myCheckPoints = 0;
    static inline quint32 totalCheckPoints = 0;
    static inline quint32 currentTrophyRound = 0;
    static inline quint32 myClientTrophyScore = 0;
    static inline quint32 myTrophyScore = 0;
    static inline quint32 oppTrophyScore = 0;
    static inline bool iHaveTrophy = false;
    static inline bool oppHaveTrophy = false;
    static inline bool isGameOver = false;
    static inline bool isExitReached = false;
    static inline bool isMatchTimeOver = false;
    static inline quint32 currentGameTime = 0;
    static inline bool iLeftTheGame = false;
    static inline bool oppLeftTheGame = false;

    // Battlefield.
    static inline double MAP_WIDTH = std::numeric_limits<double>::quiet_NaN();
    static inline double MAP_HEIGHT = std::numeric_limits<double>::quiet_NaN();
    static inline quint32 numOfCollectibles = 0;
    static inline quint32 indexOfExit1 = 0;
    static inline quint32 indexOfExit2 = 0;
    static inline QList<QPointF> player1SpawnPoints;
    static inline QList<QPointF> player2SpawnPoints;
    static inline QList<QPointF> trophySpawnPoints;
    // "objectives": objective number (text) to objective id; "labels": the star label texts.
    static inline QVariantMap singlePlayerObjectives;

    // Parsed data tables, filled once at start-up.
    static inline QList<TankData> tankData;
    static inline QList<PlayerRankData> playerRanks;
    static inline QList<MatchType> singlePlayerMatches;
    static inline QList<MatchType> multiPlayerMatches;
    static inline MapData mapData;
    static inline quint32 totalMaps = 0;
    static inline quint32 totalMatchTypes = 0;
    static inline quint32 totalSinglePlayerMatches = 0;
    static inline quint32 totalMultiPlayerMatches = 0;

    // Social login and lobby.
    static inline bool fbIsLoggedIn = false;
    static inline bool isGuestLoggedIn = false;
    static inline bool gPlusIsLoggedIn = false;
    static inline QString fbID;
    static inline QString fbUserName;
    // The access token of the social login (set by it; sent with the profile check, command 0, so
    // that the server knows whose data the session may touch). Never written to the trace.
    static inline QString socialAccessToken;
    static inline QVariant fbProfile;
    static inline QImage fbProfilePic;                   // null until the first picture has loaded
    static inline std::optional<QVariantList> fbFriends; // none before the first list arrives
    static inline QVariantList challengeStack;
    static inline QVariantList currentUserList;
};
