/*
 * Holds the texts and numbers that the game shares, with a few functions that join them into web
 * addresses. Most members are constants; the hosts, the review link base and the service
 * identifiers are writable strings that start-up configuration fills. The address functions read
 * those strings at each call, so the settings must be in place before the first address is asked
 * for, and an address taken earlier does not follow a later change. Members are inline, so all
 * source files share one copy and see the same assignment.
 */
#pragma once

#include <QString>
#include <QtGlobal>

// The game's shared vocabulary: every fixed name and number that several parts of the game agree
// on. Static only; it cannot be constructed.
class Constants {
public:
    Constants() = delete;

    // Identity and store links.
    static inline const QString VERSION_NO = QStringLiteral("0.8.1");
    // Goes into both the web page address and the review link, so a new value moves both.
    static inline const QString PLAY_APP_ID = QStringLiteral("air.air.com.korvelworks.KestrelField");
    // Ends in "id=" so that the identifier can follow directly. A text put in reviewLinkBase needs
    // the same ending, because REVIEW_URL adds PLAY_APP_ID with nothing in between.
    static inline const QString PLAY_STORE_BASE_URI = QStringLiteral("market://details?id=");
    // Begins with "&", so it fits only behind an address that already has a query, as the "id="
    // part provides.
    static inline const QString PLAY_REVIEW = QStringLiteral("&reviewId=2");
    // The maker's developer page; the scheme and host come from configuration (storeHost).
    static inline const QString MORE_GAMES_PATH = QStringLiteral("/store/apps/developer");
    static inline const QString MORE_GAMES_QUERY_KEY = QStringLiteral("id");
    // The "+" is an encoded space. The value is joined to the address as it stands, so a character
    // with a meaning in a query, such as "&", has to be written here in encoded form.
    static inline const QString MORE_GAMES_QUERY_VALUE = QStringLiteral("Korvel+Works");
    // Has no slash at its end because the paths joined to it begin with one; a configured host
    // ending in a slash would give a double slash.
    static inline QString storeHost = QStringLiteral("https://play.google.com");
    static QString MORE_GAMES_URL_PLAY_STORE() {
        return storeHost + MORE_GAMES_PATH + u'?' + MORE_GAMES_QUERY_KEY + u'=' + MORE_GAMES_QUERY_VALUE;
    }
    // Forwards to the other function, so a change of host, path or query reaches both.
    static QString MORE_GAMES_URL_APP_STORE() { return MORE_GAMES_URL_PLAY_STORE(); }
    // The social network's public profile pictures, by social id (ASCII digits only): the host is
    // a setting (empty: no picture is fetched), the path "/" + id + "/picture", the query
    // "type=square". The template holds "{id}" for the id.
    static inline QString socialPictureHost;
    // Yields a pattern, not a finished address: "{id}" must be replaced before use. An empty host
    // has to give an empty result, since the path alone would look like a usable text.
    // SocialWiring::install builds the same pattern for GameOverLinks from its own setting, so a
    // change to the path belongs in both places.
    static QString PROFILE_PICTURE_URL_TEMPLATE() {
        return socialPictureHost.isEmpty() ? QString() : socialPictureHost + QStringLiteral("/{id}/picture?type=square");
    }
    // The game's own page on the store's web host.
    static inline const QString STORE_DETAILS_PATH = QStringLiteral("/store/apps/details");
    static QString STORE_PAGE_URL() { return storeHost + STORE_DETAILS_PATH + QStringLiteral("?id=") + PLAY_APP_ID; }
    // The start of the review link, before the store identifier (configuration: reviewLink). A
    // phone's store app takes PLAY_STORE_BASE_URI; empty (a desktop, which has no handler for it)
    // means the store's web page. The review link that does not open falls back to that page.
    static inline QString reviewLinkBase;
    // The parentheses are needed: "+" binds tighter than "?:", so without them only the
    // reviewLinkBase branch would get the review suffix. With an empty base the result equals
    // REVIEW_WEB_URL; with PLAY_STORE_BASE_URI as the base it is that text, then PLAY_APP_ID, then
    // "&reviewId=2".
    static QString REVIEW_URL() {
        return (reviewLinkBase.isEmpty() ? STORE_PAGE_URL() : reviewLinkBase + PLAY_APP_ID) + PLAY_REVIEW;
    }
    static QString REVIEW_WEB_URL() { return STORE_PAGE_URL() + PLAY_REVIEW; }

    // Service identifiers: settings filled from the build's configuration at start-up (empty until
    // then); never written to the trace.
    static inline QString FACEBOOK_APP_ID;    // 15 decimal digits
    static inline QString GA_TRACKER;         // XX-00000000-00
    static inline QString AD_SERVICE_APP_KEY; // 8 hexadecimal digits

    // Switches.
    static constexpr bool ENABLE_DATABASE = true;
    // A compile-time constant, so changing it takes a rebuild, unlike the identifiers above, which
    // are assigned at run time.
    static constexpr bool ENABLE_FB = true;

    // Server identifiers.
    static inline const QString CONFIG_FILE = QStringLiteral("server-config.xml");
    // The server has to know these names in the same spelling and letter case, so a change here
    // needs the matching change there.
    static inline const QString defaultZoneName2 = QStringLiteral("GameZone");
    static inline const QString defaultGroupID2 = QStringLiteral("kw");
    static inline const QString SERVER_LOBBY = QStringLiteral("lobby");
    static inline const QString EXTENSION_ID_2 = QStringLiteral("gamezone");
    static inline const QString EXTENSIONS_CLASS_2 = QStringLiteral("com.korvelworks.KFRoomExtension");

    // Server requests and answers.
    static inline const QString EXT_DATABASE_QUERY = QStringLiteral("dbq");
    static inline const QString EXT_DATABASE_RESPONSE = QStringLiteral("dbr");
    static inline const QString EXT_DATABASE_CMD = QStringLiteral("sql_cmd");
    // Answers use this same key for the command code, so one answer cannot hold a player id beside
    // the code under it. EXT_DATABASE_PLAYER_ID, "pid", is a distinct key and the two are not
    // interchangeable.
    static inline const QString PLAYER_ID = QStringLiteral("id");
    static inline const QString EXT_LEADERBOARD_ORDER = QStringLiteral("elo");
    static inline const QString EXT_DATABASE_PLAYER_ID = QStringLiteral("pid");
    static inline const QString EXT_DATABASE_FRIENDS_ID = QStringLiteral("fids");
    static inline const QString EXT_USER_LIST_UPDATE = QStringLiteral("ul");
    static inline const QString EXT_USER_DISCONNECT = QStringLiteral("D");
    static inline const QString PLAYER_NAME = QStringLiteral("pn");

    // Database command codes (the byte under "sql_cmd"; answers carry it under "id").
    static constexpr quint8 EXT_DATABASE_NEW_PROFILE = 0;
    // The codes run from 0 to 8 without a gap, so the next free one is 9, and a byte ends at 255.
    // Code 0 is a real command, the new profile, so a missing code that is converted to 0 cannot
    // be told from it.
    static constexpr quint8 EXT_DATABASE_LEADERBOARD = 1;
    static constexpr quint8 EXT_PROFILE_QUERY = 2;
    static constexpr quint8 EXT_DATABASE_GET_PLAYER_ACTIVITY = 3;
    static constexpr quint8 EXT_DATABASE_GET_FRIEND_ACHIEVEMENT = 4;
    static constexpr quint8 EXT_DATABASE_UPDATE_PROFILE = 5;
    static constexpr quint8 EXT_DATABASE_GET_PLAYER_RANK = 6;
    static constexpr quint8 SUBMIT_FEEDBACK = 7;
    static constexpr quint8 EXT_DATABASE_SUBMIT_LEADERBOARD_SCORE = 8;

    // Match messages and their gameplay codes.
    static inline const QString EXT_SPACECRAFT_UPDATE = QStringLiteral("U");
    // The dot is part of the text; a comparison with "GU" alone fails.
    static inline const QString EXT_GAMEPLAY_UPDATE = QStringLiteral("GU.");
    static inline const QString START_COUNT_DOWN = QStringLiteral("C");
    static inline const QString EXT_BULLET_UPDATE = QStringLiteral("B");
    static inline const QString EXT_TANK_HEALTH = QStringLiteral("H");
    static inline const QString EXT_TANK_SPAWN = QStringLiteral("SPW");
    static inline const QString EXT_TROPHY_DROP = QStringLiteral("td");
    static inline const QString EXT_TANK_KILLED = QStringLiteral("tk");
    static inline const QString EXT_TANK_COIN_IDS = QStringLiteral("tcids");
    static inline const QString GAMEPLAY_COIN_COLLECTED = QStringLiteral("cc");
    // "tc" is also the start of "tcids", so these codes have to be compared whole and not by their
    // beginning.
    static inline const QString GAMEPLAY_TROPHY_COLLECTED = QStringLiteral("tc");
    static inline const QString GAMEPLAY_SHIELD_COLLECTED = QStringLiteral("sc");
    static inline const QString GAMEPLAY_FREEZE_COLLECTED = QStringLiteral("fc");
    static inline const QString GAMEPLAYE_BULLET_DAMAGE_COLLECTED = QStringLiteral("bdc");
    static inline const QString GAMEPLAY_TANK_SPEED_COLLECTED = QStringLiteral("tsc");
    static inline const QString GAMEPLAY_TANK_HEALTH_COLLECTED = QStringLiteral("thc");
    static inline const QString GAMEPLAY_TROPHY_MATCH_OVER = QStringLiteral("tmo");
    static inline const QString GAMEPLAY_PAUSED = QStringLiteral("gpp");
    static inline const QString GAMEOVER_DUE_TO_INACTIVITY = QStringLiteral("godi");
    static inline const QString I_LEFT_THE_GAME = QStringLiteral("ildg");

    // The user variable "uo" and its keys.
    static inline const QString USER_OBJECT = QStringLiteral("uo");
    static inline const QString USER_DISPLAY_NAME = QStringLiteral("udn");
    static inline const QString USER_TANK_TYPE = QStringLiteral("utt");
    static inline const QString USER_TANK_PRIMARY_WEAPON = QStringLiteral("utpw");
    static inline const QString LOGIN_PROFILE = QStringLiteral("lp");
    // "LPG" is the start of "LPGp", so a test by prefix would take the one login for the other.
    // The key "lp" differs from the start of these values in letter case, which QString's
    // comparison respects by default.
    static inline const QString LOGIN_PROFILE_GUEST = QStringLiteral("LPG");
    static inline const QString LOGIN_PROFILE_FB = QStringLiteral("LPFb");
    static inline const QString LOGIN_PROFILE_GPLUS = QStringLiteral("LPGp");
    static inline const QString USER_FB_ID = QStringLiteral("ufi");
    static inline const QString USER_CURRENT_ROOM = QStringLiteral("ucr");
    // Not the same text as SERVER_LOBBY, which is "lobby"; exchanging the two constants breaks the
    // match.
    static inline const QString LOBBY = QStringLiteral("lby");
    static inline const QString USER_STATUS = QStringLiteral("ust");
    static inline const QString USER_STATUS_AVAILABLE_TO_PLAY = QStringLiteral("atp");
    static inline const QString STATS_GLOBAL_RANK = QStringLiteral("sgr");
    static inline const QString STATS_MATCHES_PLAYED = QStringLiteral("smp");
    static inline const QString STATS_MATCHES_WON = QStringLiteral("smw");
    static inline const QString STATS_MATCHES_LOST = QStringLiteral("sml");
    static inline const QString STATS_TOTAL_KILLS = QStringLiteral("stk");
    static inline const QString STATS_TOTAL_DEATHS = QStringLiteral("std");

    // Room variables of a two-player match room.
    static inline const QString ROOM_PLAYER_1 = QStringLiteral("rp1");
    static inline const QString ROOM_PLAYER_2 = QStringLiteral("rp2");
    static inline const QString ROOM_MATCH_TYPE = QStringLiteral("rmt");
    static inline const QString ROOM_MATCH_NUM = QStringLiteral("rmn");
    static inline const QString ROOM_PLAYER_COINS = QStringLiteral("rpc");
    static inline const QString ROOM_PLAYER_KILLS = QStringLiteral("rpk");
    static inline const QString ROOM_PLAYER_DEATHS = QStringLiteral("rpd");
    static inline const QString ROOM_PLAYER_TROPHY = QStringLiteral("rpt");
    // "rpt" is the start of this key and of "rpts", as "rp1" is of "rp1s", so a room variable must
    // be looked up by its full name.
    static inline const QString ROOM_PLAYER_TROPHY_ROUND = QStringLiteral("rptr");
    static inline const QString ROOM_PLAYER_TROPHY_SCORE = QStringLiteral("rpts");
    static inline const QString ROOM_PLAYER_HEALTH = QStringLiteral("rph");
    static inline const QString ROOM_PLAYER_1_STATUS = QStringLiteral("rp1s");
    static inline const QString ROOM_PLAYER_2_STATUS = QStringLiteral("rp2s");

    // Invitation parameters.
    static inline const QString CHALLENGE_ROOM_NAME = QStringLiteral("crm");
    static inline const QString CHALLENGE_SENDER_NAME = QStringLiteral("csn");
    // The match type has another key among the room variables, "rmt", so invitation parameters
    // need renaming before they can serve as room variables.
    static inline const QString CHALLENGE_MATCH_TYPE = QStringLiteral("cmt");
    static inline const QString CHALLENGE_TANK_TYPE = QStringLiteral("ctt");
    static inline const QString CHALLENGE_MAP_NUM = QStringLiteral("cmn");
    // Unsigned, like the other times and limits of this type: a countdown held in a quint32 must
    // stop at 0, because 0 - 1 wraps to 4294967295.
    static constexpr quint32 INVITATION_TIME = 20;

    // Match type ids.
    static constexpr quint32 MATCH_COINS = 0;
    // Ids run from 0 to 5, and 0 is a real type, MATCH_COINS. DataFiles::toInt also gives 0 for an
    // absent or unreadable number, so an id of 0 does not prove that the data named a type.
    static constexpr quint32 MATCH_TROPHY = 1;
    static constexpr quint32 MATCH_PRACTICE = 2;
    static constexpr quint32 MATCH_DEFEND_BASE = 3;
    static constexpr quint32 MATCH_INFILTRATE = 4;
    static constexpr quint32 MATCH_ONE_ON_ONE = 5;

    // Battlefield object and pickup type names.
    static inline const QString WALL = QStringLiteral("wall");
    static inline const QString EXIT_1 = QStringLiteral("exit1");
    static inline const QString EXIT_2 = QStringLiteral("exit2");
    static inline const QString COLLECTIBLE_COIN = QStringLiteral("coin");
    // The spelling is part of the value. DataFiles::readMapData passes the type attribute of a
    // collectible on unchanged, so correcting the text here alone would stop it from matching data
    // that uses this form.
    static inline const QString COLLECTIBLE_MYSTRYBOX = QStringLiteral("mystrybox");
    static inline const QString COLLECTIBLE_TROPHY = QStringLiteral("trophy");
    static inline const QString COLLECTIBLE_FREEZE = QStringLiteral("freeze");
    static inline const QString COLLECTIBLE_SHIELD = QStringLiteral("shield");
    static inline const QString COLLECTIBLE_TELEPORT = QStringLiteral("teleport");
    static inline const QString COLLECTIBLE_BULLET_DAMAGE = QStringLiteral("bulletdamage");
    static inline const QString COLLECTIBLE_TANK_SPEED = QStringLiteral("tankspeed");
    // The text is plain "health", without the "tank" that COLLECTIBLE_TANK_SPEED has in its own,
    // so it cannot be derived from the constant's name.
    static inline const QString COLLECTIBLE_TANK_HEALTH = QStringLiteral("health");
    static inline const QString COLLECTIBLE_PRACTICE_CHECKPOINT = QStringLiteral("checkpoint");
    static inline const QString COLLECTIBLE_AI_CHIP = QStringLiteral("aichip");

    // Names of the menu-map and HUD controls.
    static inline const QString BTN_MULTIPLAYER_CLOSED = QStringLiteral("btnMultiplayerClosed");
    static inline const QString BTN_MULTIPLAYER_OPEN = QStringLiteral("btnMultiplayerOpen");
    // The practice controls carry "SinglePlayer" in their texts, here and in the two other
    // BTN_PRACTICE constants. Search layouts for the text, not for the constant's name.
    static inline const QString BTN_PRACTICE_CLOSED = QStringLiteral("btnSinglePlayerClosed");
    static inline const QString BTN_PRACTICE_OPEN = QStringLiteral("btnSinglePlayerOpen");
    static inline const QString BTN_GARAGE_CLOSED = QStringLiteral("btnGarageClosed");
    static inline const QString BTN_GARAGE_OPEN = QStringLiteral("btnGarageOpen");
    static inline const QString IMG_CONNECTED = QStringLiteral("imgConnected");
    static inline const QString IMG_NOT_CONNECTED = QStringLiteral("imgNotConnected");
    static inline const QString BTN_RECONNECT = QStringLiteral("btnReconnect");
    static inline const QString BTN_FACEBOOK = QStringLiteral("btnFacebook");
    static inline const QString BTN_GUEST_LOGIN = QStringLiteral("btnGuestLogin");
    static inline const QString FIRST_BARRIOR_CLOSED = QStringLiteral("firstBarriorClosed");
    // The spelling "Barrior" belongs to the control's name in both states, so a change has to be
    // made in the layout as well.
    static inline const QString FIRST_BARRIOR_OPEN = QStringLiteral("firstBarriorOpen");
    static inline const QString BTN_GARAGE_TO_START = QStringLiteral("btnGarageToStart");
    static inline const QString BTN_GARAGE_TO_LOBBY = QStringLiteral("btnGarageToLobby");
    static inline const QString BTN_LOBBY_TO_HOME = QStringLiteral("btnLobbyToHome");
    static inline const QString BTN_LOBBY_TO_GARAGE = QStringLiteral("btnLobbyToGarage");
    static inline const QString BTN_ADD_OPPONENT = QStringLiteral("btnAddOpponent");
    // Here "Btn" stands at the end, unlike the other button names, so code that picks buttons by
    // the prefix "btn" would pass over it.
    static inline const QString BTN_ACHIEVEMENTS = QStringLiteral("achievementsBtn");
    static inline const QString BTN_CHALLENGE_NOTIFY = QStringLiteral("btnChallengeNotify");
    static inline const QString BTN_PRACTICE_BACK = QStringLiteral("btnSinglePlayerBack");

    // Look.
    static constexpr int STAGE_WIDTH = 1280;
    // With STAGE_WIDTH this makes a 16:9 stage whose centre is (640, 360); both sizes are even, so
    // integer halving loses nothing.
    static constexpr int STAGE_HEIGHT = 720;
    static constexpr double BLACK_BG_ALPHA = 0.4;
    static inline const QString TEXT_FONT = QStringLiteral("Segoe Print");
    static inline const QString TEXT_FONT_BOLD = QStringLiteral("Segoe Print Bold");
    static inline const QString TEXT_FONT_2 = QStringLiteral("SF Pale Bottom");
    // Red, green and blue take one byte each: 0x24, 0x37, 0xAA is 36, 55, 170. The top byte is 0,
    // so code that expects alpha there would read the colour as fully transparent.
    static constexpr quint32 TEXT_COLOR = 0x2437AA;
    static constexpr quint32 TEXT_COLOR_RED = 0xA90707;

    // Game limits.
    static constexpr int MAX_NAME_LENGTH = 12;
    static constexpr quint32 POWER_UP_TIME = 10;
    static constexpr quint32 PRACTICE_TIME = 180;
    static constexpr quint32 MAX_DEATHS_IN_MATCH = 3;
    static constexpr quint32 MATCH_ROUNDS = 3;
    static constexpr quint32 MATCH_ROUNDS_COUNTDOWN = 5;
    // Equal to MAX_DEATHS_IN_MATCH and MATCH_ROUNDS in value only; each is set by itself, so
    // changing one leaves the others at 3.
    static constexpr quint32 TOTAL_DEFAULT_SINGLE_PLAYER_LIVES = 3;
    static constexpr quint32 MULTIPLAYER_MATCH_WON_BONUS = 150;
    static constexpr quint32 RATE_POPUP_INTERVAL = 4;
    // The longest feedback text sent (the server keeps no more).
    static constexpr int MAX_FEEDBACK_LENGTH = 2000;
};
