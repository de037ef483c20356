/*
 * Sets up one match for tests, drives it and records what it asks for. The constructor resets
 * shared static state, fills the game data and the room, installs hooks that lead back into this
 * object, and then makes the play state. A test calls build() or start(), feeds in opponent
 * messages and variable updates, moves time with run(), and reads the recorded requests and
 * writes. Because the hooks and game data are static and capture this object, only one fixture may
 * live at a time, and the destructor takes them down again.
 */
#pragma once

// A networked match without a network: a stage with a Root over the match store (loaded once per
// process), the data tables, a match room held here that stands in for the server's (its
// variables, its two users), and every request of the match recorded. The two-slot writes go into
// the room by the two-slot rule, and the room's update reaches the state as the server would send
// it back (echo()). Match clocks and countdowns are manual.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/net/NetRoom.h"
#include "engine/net/NetUser.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "game/core/Root.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/tank/TankLinks.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/gameplay/CountDownScreen.h"
#include "game/ui/uistates/gameplay/GamePlayState.h"
#include "game/ui/uistates/gameplay/GameScreen.h"
#include "game/ui/uistates/gameplay/MatchRoomLink.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The opponent's pause pop-up, standing in for the waiting screen: records its showing and hiding.
class PausedStandIn : public PopUp {
public:
    // The counters are the only effect: neither override calls the base class.
    int shown = 0, hidden = 0;
    void showPausedScreen() override { ++shown; }
    void hide() override { ++hidden; }
};

// The stage's picture into build/screens/<name>, for looking at.
inline void save(kf::Stage& stage, const QString& name) {
    const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
    QDir().mkpath(QFileInfo(path).path());
    // QVERIFY returns from this function only; the calling test is marked as failed but goes on.
    QVERIFY(stage.renderToImage().save(path));
}

// The main juggler on by `seconds` in frames of 50 ms.
inline void advance(double seconds) {
    // The small tolerance keeps rounding in the summed t from adding a frame. A part frame counts
    // as a whole one: 0.12 gives three frames, or 0.15 seconds.
    for (double t = 0; t < seconds - 1e-9; t += 0.05)
        kf::Juggler::main().advanceTime(0.05);
}

// One outgoing request as the send hook received it, without the hook's last argument.
struct SentMessage {
    QString name;
    kf::proto::DataObject data;
};

class MatchFixture {
public:
    // User ids used both in the room's user list and in the users that the hooks return, so the
    // two stay in agreement.
    static constexpr int ME = 11, OPP = 22;

    // The function-local static runs its loader on the first call only; later fixtures share the
    // same store, which is never deleted.
    static kf::AssetManager* store() {
        static kf::AssetManager* s = [] {
            kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
            auto* m = new kf::AssetManager();
            for (const char* folder : {"fonts", "permcontent", "singleplayercontent", "multiplaycontent",
                                       "maps", "game_effects_layers"})
                m->enqueue(QString::fromLatin1(folder));
            // The spy must exist before loading starts. If the load completes inside loadQueue(),
            // the signal is already counted and the wait, at most 30 seconds, is skipped.
            QSignalSpy done(m, &kf::AssetManager::completed);
            m->loadQueue();
            if (done.isEmpty())
                done.wait(30000);
            return m;
        }();
        return s;
    }

    // Returns an empty document when the file cannot be opened.
    static QDomDocument xml(const char* name) {
        QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/") + QString::fromLatin1(name));
        QDomDocument doc;
        if (f.open(QIODevice::ReadOnly))
            doc.setContent(&f);
        return doc;
    }

    // The opponent as the lobby hands it over: its user variable "uo".
    static kf::NetUser opponent(int tank = 1, int weapon = 0, const QString& name = QStringLiteral("Rival")) {
        kf::NetUser u;
        u.id = OPP;
        u.name = QStringLiteral("opp");
        kf::proto::DataObject uo;
        uo.putUtf(QStringLiteral("udn"), name);
        // Tank and weapon travel as single bytes, so only 0 to 255 survive the cast.
        uo.putByte(QStringLiteral("utt"), quint8(tank));
        uo.putByte(QStringLiteral("utpw"), quint8(weapon));
        u.variables.putObject(QStringLiteral("uo"), uo);
        return u;
    }

    // slot is the own player number, 1 or 2. It decides which name goes into rp1 and rp2 and which
    // half of each pair is the own one.
    explicit MatchFixture(qint32 matchType = 0, quint32 slot = 1, quint32 mapNumber = 1) {
        MatchTicker::defaultMode = MatchTicker::Mode::Manual;
        kf::LocalStore::setFolder(data.path());
        // The main juggler is shared by the whole process, so animations left by an earlier test
        // would otherwise run on in this one.
        kf::Juggler::main().purge();
        kf::Application::setClock([this] { return ms; });
        // The tables are static too, so they are read once per process, while the rest of the
        // setup is repeated for each fixture.
        static bool tables = [] {
            DataFiles::readGarageData(xml("GarageData.xml"));
            DataFiles::readMapData(xml("MapData.xml"));
            DataFiles::readMatchData(xml("MatchData.xml"));
            return true;
        }();
        (void)tables;
        root = new Root();
        Root::setRoot(root);
        Root::setAssets(store());
        stage.addChild(root);
        HudLinks::reset();
        TankLinks::reset();
        HudLinks::currentUIState = [] { return UIStates::GAME_STATE; };
        PopUpManager::reset();
        // Reads the field at each call, so a test can choose the next value after construction.
        GameScreen::random = [this] { return random; };

        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::playerProfile->setDisplayName(QStringLiteral("Me"));
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameData::currentMapNumber = mapNumber;
        GameData::I_AM_PLAYER = slot;
        // The same text stands in the room's rp1 or rp2 and in the user hook, so it must be
        // changed in all three places together.
        GameData::myUserName = QStringLiteral("me");
        GameData::currentTankNum = 0;
        GameData::primaryWeaponID = 0;
        GameData::armorID = GameData::secondaryWeaponID = -1;
        GameData::isTapShooting = false;
        GameData::oppUser = MatchRoomLink::toVariant(opponent());
        GameData::winner = {};

        room.id = 7;
        room.name = QStringLiteral("match");
        room.isGame = true;
        room.userIds = {ME, OPP};
        // With slot 2 the names swap: rp1 becomes opp and rp2 becomes me.
        const QString p1 = slot == 1 ? QStringLiteral("me") : QStringLiteral("opp");
        const QString p2 = slot == 1 ? QStringLiteral("opp") : QStringLiteral("me");
        auto set = [this](const QString& n, const kf::proto::DataValue& v) {
            room.variables.insert(n, {n, v, true});
        };
        set(QStringLiteral("rp1"), kf::proto::DataValue::fromUtf(p1));
        set(QStringLiteral("rp2"), kf::proto::DataValue::fromUtf(p2));
        // In each pair index 0 belongs to player 1 and index 1 to player 2. Starting them at two
        // zeros matters because writeOpp() and counts() index the pair without checking its size.
        for (const char* n : {"rpc", "rpk", "rpd", "rpt", "rpts"})
            set(QString::fromLatin1(n), kf::proto::DataValue::fromIntArray({0, 0}));
        set(QStringLiteral("rp1s"), kf::proto::DataValue::fromBool(false));
        set(QStringLiteral("rp2s"), kf::proto::DataValue::fromBool(false));

        // The lambda returns a copy of the room as it is at that moment; a later write shows only
        // in the next call.
        MatchRoomLink::roomHook = [this] { return room; };
        MatchRoomLink::userHook = [](const QString& name) {
            kf::NetUser u = name == QLatin1String("opp") ? opponent() : kf::NetUser{};
            if (name == QLatin1String("me")) {
                u.id = ME;
                u.name = name;
            }
            return u;
        };
        MatchRoomLink::sendHook = [this](const QString& name, const kf::proto::DataObject& data, bool) {
            sent.append({name, data});
        };
        // Stores the variables but sends no update to the state; a test that wants one calls
        // echo() for the name.
        MatchRoomLink::variablesHook = [this](const QVector<kf::NetRoomVariable>& vars) {
            for (const kf::NetRoomVariable& v : vars)
                room.variables.insert(v.name, v);
        };
        MatchRoomLink::pairWriter = [this](const QString& name, qint32 value) { writeOwn(name, value); };

        // Called each time the pop-up is made, so paused and pausedData describe the latest one.
        PopUpManager::registerPopUp(PopUps::PAUSED_SCREEN, [this](const QVariantMap& data) {
            pausedData = data;
            auto* p = new PausedStandIn;
            paused = p;
            return p;
        });
        // Made after the tables, game data and hooks, so that whatever it reads from them is
        // already in place.
        state = std::make_unique<GamePlayState>();
        GamePlayState::multiPlayerAssets = store();
    }

    ~MatchFixture() {
        // exit() is called only on a state that was built, and while the root, room and hooks it
        // may use still exist.
        if (state && state->isBuilt())
            state->exit();
        state.reset();
        PopUpManager::reset();
        kf::Juggler::main().purge();
        HudLinks::reset();
        TankLinks::reset();
        // The room hooks capture this object, so they must not outlast it; the same holds for the
        // random source and the clock cleared below.
        MatchRoomLink::reset();
        GameScreen::random = {};
        Root::playStateAssets = {};
        kf::Application::setClock({});
        root->dispose();
        Root::setRoot(nullptr);
        // Objects handed to deleteLater() would otherwise wait for an event loop and could live on
        // into the next test. The null receiver covers all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The match as the store's load completes it, then "C" and the countdown to its end.
    void build() {
        state->resetMatch();
        state->loadGameScreen();
    }
    void start() {
        build();
        state->onExtensionResponse(QStringLiteral("C"), {});
        // The extra 0.01 carries the juggler past the end of the fade, so that rounding cannot
        // leave it just short.
        kf::Juggler::main().advanceTime(CountDownScreen::FADE_SECONDS + 0.01);
        // The screen is asked for again after the fade, and the timer is advanced by hand because
        // match clocks do not run by themselves here.
        if (CountDownScreen* c = state->countDownScreen())
            c->countDownTimer()->advance(3000);
        kf::Juggler::main().advanceTime(CountDownScreen::FADE_SECONDS + 0.01);
    }
    GameScreen* screen() const { return state->gameScreen(); }

    // Two-slot writes by the rule of the server, then the update back.
    void writeOwn(const QString& name, qint32 value) {
        QVector<qint32> pair = room.variable(name).value.toIntArray();
        if (pair.size() != 2)
            pair = {0, 0};
        // Slot 1 gives index 0 and slot 2 gives index 1. The cast comes first because the slot is
        // unsigned.
        const int own = int(GameData::I_AM_PLAYER) - 1;
        pair[own] = value;
        // For rpt a write clears the other half: in slot 1, writing 5 over {0, 7} gives {5, 0},
        // where any other name would give {5, 7}.
        if (name == QLatin1String("rpt"))
            pair[1 - own] = 0;
        room.variables.insert(name, {name, kf::proto::DataValue::fromIntArray(pair), true});
        // Recorded before the echo, so if the state answers the update with another write, the
        // list still keeps the order in which they were made.
        writes.append({name, pair});
        if (autoEcho)
            echo(name);
    }
    void writeOpp(const QString& name, qint32 value) {
        QVector<qint32> pair = room.variable(name).value.toIntArray();
        // The opposite index: slot 1 gives 1 and slot 2 gives 0. The variable must already hold a
        // pair. These writes are always echoed and never recorded in writes.
        const int other = 2 - int(GameData::I_AM_PLAYER);
        pair[other] = value;
        if (name == QLatin1String("rpt"))
            pair[1 - other] = 0;
        room.variables.insert(name, {name, kf::proto::DataValue::fromIntArray(pair), true});
        echo(name);
    }
    // Takes the values by player number, not as own and other, and stores both as given, even for
    // rpt.
    void setPair(const QString& name, qint32 player1, qint32 player2) {
        room.variables.insert(name, {name, kf::proto::DataValue::fromIntArray({player1, player2}), true});
        echo(name);
    }
    // Passes the whole room but names one variable as changed, so the state is told of just that
    // one.
    void echo(const QString& name) { state->onRoomVariablesUpdate(room, {name}); }
    // Counts as play makes them: the own slot written at once, the opponent's raised one at a time.
    void counts(const QString& name, qint32 own, qint32 other) {
        QVector<qint32> pair = room.variable(name).value.toIntArray();
        const int mine = int(GameData::I_AM_PLAYER) - 1;
        pair[mine] = own;
        room.variables.insert(name, {name, kf::proto::DataValue::fromIntArray(pair), true});
        echo(name);
        // In slot 1, counts(name, 2, 3) on {0, 1} sends {2, 1}, then {2, 2}, then {2, 3}. If the
        // other half has already reached the target, only the first update goes out.
        for (qint32 v = pair[1 - mine] + 1; v <= other; ++v)
            writeOpp(name, v);
    }

    // A relayed match message of the opponent (or of another sender).
    void fromOpp(const QString& code, kf::proto::DataObject data = {},
                 const QString& pn = QStringLiteral("opp")) {
        // Set last, so it replaces any sender name already in the data.
        data.putUtf(QStringLiteral("pn"), pn);
        state->onExtensionResponse(code, data);
    }
    // The server's position answer with the opponent's entry.
    void position(double x, double y, double xv = 0, double yv = 0, double tr = 0, qint64 t = 1000,
                  qint64 T = 1000) {
        kf::proto::DataObject entry;
        entry.putDouble(QStringLiteral("x"), x);
        entry.putDouble(QStringLiteral("y"), y);
        entry.putDouble(QStringLiteral("xv"), xv);
        entry.putDouble(QStringLiteral("yv"), yv);
        entry.putDouble(QStringLiteral("tr"), tr);
        // This one is stored as a 32-bit value inside the player's entry, while the lower-case t
        // is a 64-bit value beside the entries.
        entry.putInt(QStringLiteral("T"), qint32(T));
        kf::proto::DataObject u;
        u.putObject(QStringLiteral("opp"), entry);
        u.putLong(QStringLiteral("t"), t);
        state->onExtensionResponse(QStringLiteral("U"), u);
    }

    QStringList sentNames() const {
        QStringList names;
        for (const SentMessage& m : sent)
            names << m.name;
        return names;
    }
    int count(const QString& name) const { return int(sentNames().count(name)); }
    // Searches from the back for the latest match and returns null if there is none. The pointer
    // leads into the list, so it is good only until the next request is recorded.
    const SentMessage* last(const QString& name) const {
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    void run(double seconds, double step = 1.0 / 60) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            // The clock moves first, so code run in this frame reads the new time. The step is cut
            // to whole milliseconds: at 1/60 each frame adds 16, and run(1) adds 960.
            ms += qint64(step * 1000);
            kf::Juggler::main().advanceTime(step);
            state->update(step);
        }
    }

    // Declared first and so destroyed last: the folder for the local store outlives the other
    // members.
    QTemporaryDir data;
    kf::Stage stage;
    Root* root = nullptr;
    std::unique_ptr<GamePlayState> state;
    kf::NetRoom room;
    QVector<SentMessage> sent;
    // Own writes only, each with the full pair as it stood after the write.
    QVector<QPair<QString, QVector<qint32>>> writes;
    // Set to false to hold back the update after an own write; the room changes at once, but the
    // state hears of it only when the test calls echo().
    bool autoEcho = true;
    double random = 0;
    qint64 ms = 0;
    // Null until the pause pop-up is first made.
    PausedStandIn* paused = nullptr;
    QVariantMap pausedData;
};
