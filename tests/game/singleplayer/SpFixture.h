/*
 * Sets up what a single player level needs without the real start-up, and writes small TMX levels
 * for it to load. A test makes one SpFixture, passes rules and object lines to level(), builds a
 * screen from the returned path and moves time with advance(). What the game does comes back
 * through results and gateRequests, filled by callbacks that capture the fixture. Much of the
 * state it sets is static, so two fixtures must not live at the same time, and the destructor
 * undoes the links before the next one is made.
 */
#pragma once

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/tank/TankLinks.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A stand-in for the result pop-up: records the stars it was made with.
class ResultStandIn : public PopUp {
public:
    explicit ResultStandIn(int stars) : stars(stars) {}
    int stars;
};

// A stage with a Root over the play folders (loaded once per process), the map records, a fresh
// game state, manual match clocks and a stand-in result pop-up that records every opening.
class SpFixture {
public:
    // The function-local static loads the folders on the first call and hands out the same manager
    // afterwards. It is never deleted, so it outlives each fixture.
    static kf::AssetManager* store() {
        static kf::AssetManager* s = [] {
            kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
            auto* m = new kf::AssetManager();
            for (const char* folder : {"fonts", "permcontent", "singleplayercontent", "maps", "game_effects_layers"})
                m->enqueue(QString::fromLatin1(folder));
            // Attached before the load starts, so that a signal sent from within loadQueue is
            // recorded as well.
            QSignalSpy done(m, &kf::AssetManager::completed);
            m->loadQueue();
            // If the load has already finished, wait() would sit out its 20 seconds for a second
            // signal that never comes.
            if (done.isEmpty())
                done.wait(20000);
            return m;
        }();
        return s;
    }

    SpFixture() {
        // Set before a HUD is made, so that match time moves only when a test advances the ticker.
        MatchTicker::defaultMode = MatchTicker::Mode::Manual;
        // The map records are static and stay filled for the whole process, so only the first
        // fixture reads the file.
        if (GameData::mapData.collectiblesData.isEmpty()) {
            QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/MapData.xml"));
            f.open(QIODevice::ReadOnly);
            QDomDocument doc;
            doc.setContent(&f);
            DataFiles::readMapData(doc);
        }
        root = new Root();
        Root::setRoot(root);
        Root::setAssets(store());
        SinglePlayerSection::singlePlayerAssets = store();
        stage.addChild(root);
        HudLinks::reset();
        TankLinks::reset();
        // Comes after HudLinks::reset() so that the reset cannot undo it. There is no section
        // switching here, so the state is a fixed name.
        HudLinks::currentUIState = [] { return QStringLiteral("singlePlayerSectionState"); };
        PopUpManager::reset();
        // The rules open the result pop-up by its name, which lands here. The star count is noted
        // at each opening, so the length of results also tells how often it opened; data without
        // "numOfStars" would count as 0.
        PopUpManager::registerPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, [this](const QVariantMap& data) {
            results.append(data.value(QStringLiteral("numOfStars")).toInt());
            return new ResultStandIn(results.last());
        });
        root->addEventListener(GamePlayEvent::OPEN_AI_GATES, [this](kf::Event&) { ++gateRequests; });
        GameData::playerProfile = std::make_unique<UserProfile>();
        // Type 4 is the one in which the rules run; tst_gamerules.cpp shows that types 0, 1 and 5
        // leave the trackers alone.
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 1;
        GameData::secondaryWeaponID = GameData::armorID = -1;
        GameData::myCoins = GameData::totalCoins = GameData::myDeaths = GameData::myKills = GameData::myChips = 0;
        GameData::totalSinglePlayerLives = 3;
        GameData::isGameOver = GameData::isExitReached = GameData::isMatchTimeOver = false;
        GameData::rateAppCounter = 0;
        GameData::isRatedByUser = false;
    }
    ~SpFixture() {
        PopUpManager::reset();
        // The main Juggler belongs to the process. Animations left in it would go on in the next
        // test with objects of this one.
        kf::Juggler::main().purge();
        HudLinks::reset();
        TankLinks::reset();
        root->dispose();
        Root::setRoot(nullptr);
        // Objects given to deleteLater() wait for an event loop. Deleting them here does it while
        // the stage and the other members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A level file: a 800 x 600 walled field, the player at (100, 300), the given extra objects
    // (TMX object lines) and a rule box of the given properties.
    QString level(const QVariantMap& rules, const QStringList& objects = {}) {
        // Rule values go into the XML as they are, so they must not contain quotes, ampersands or
        // angle brackets.
        QString props;
        for (auto it = rules.cbegin(); it != rules.cend(); ++it)
            props += QStringLiteral("<property name=\"%1\" value=\"%2\"/>").arg(it.key(), it.value().toString());
        QString body = QStringLiteral(
            "<object id=\"1\" type=\"player1\" x=\"100\" y=\"300\" width=\"40\" height=\"40\"/>\n"
            "<object id=\"2\" type=\"wall\" x=\"0\" y=\"0\" width=\"800\" height=\"40\"/>\n"
            "<object id=\"3\" type=\"wall\" x=\"0\" y=\"560\" width=\"800\" height=\"40\"/>\n"
            "<object id=\"4\" type=\"rulebox\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"><properties>%1</properties></object>\n")
                           .arg(props);
        // The fixed objects use ids 1 to 4; the extra ones count up from 10 and cannot collide
        // with them.
        int id = 10;
        // Every capital "ID" in the line is replaced, so an object line may use these letters only
        // as the placeholder.
        for (const QString& o : objects)
            body += QString(o).replace(QStringLiteral("ID"), QString::number(id++)) + QLatin1Char('\n');
        // The counter gives each level its own file, so a second call in the same test does not
        // overwrite the first.
        const QString path = dir.filePath(QStringLiteral("level_%1.tmx").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // 20 x 15 tiles of 40 give the 800 x 600 field that the walls are laid out for.
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                               "renderorder=\"right-down\" width=\"20\" height=\"15\" tilewidth=\"40\" tileheight=\"40\" "
                               "infinite=\"0\">\n<objectgroup id=\"1\" name=\"objects\">\n%1</objectgroup>\n</map>\n")
                    .arg(body)
                    .toUtf8());
        return path;
    }

    // A pickup object line of a type at x.
    static QString pickup(const QString& type, int x) {
        return QStringLiteral("<object id=\"ID\" type=\"%1\" x=\"%2\" y=\"400\" width=\"40\" height=\"40\"/>").arg(type).arg(x);
    }

    // The small tolerance absorbs rounding: sixty steps of 1/60 may add up to slightly less than
    // 1, and one second would then take a 61st step.
    static void advance(double seconds, double step = 1.0 / 60) {
        for (double t = 0; t < seconds - 1e-9; t += step)
            kf::Juggler::main().advanceTime(step);
    }

    kf::Stage stage;
    Root* root = nullptr;
    QTemporaryDir dir;
    int files = 0;
    QList<int> results;
    int gateRequests = 0;
};
