#pragma once

// The game started as a player starts it (GameOnServer) with the social network and the backend
// analytics recorded at the edge of this machine, and the small steps of the community tests:
// taps, keys, frames of the main juggler and pictures of the stage.

#include "engine/display/Stage.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/sound/SoundManager.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/options/GameOptions.h"
#include "server/OnlineServices.h"
#include "server/db/Database.h"
#include "server/db/GameStore.h"
#include "tests/game/connection/GameOnServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QtTest>

// The social network: supported (or not) on this device; every request is recorded.
class FakeSocial : public SocialInterface {
public:
    bool supported = true;
    QStringList calls;
    bool isFBSupported() const override { return supported; }
    void loginWithFB() override { calls << QStringLiteral("login"); }
    void logoutFromFB() override { calls << QStringLiteral("logout"); }
    void sendAppRequestToFriends() override { calls << QStringLiteral("invite"); }
    void facebookShareDialog() override { calls << QStringLiteral("shareDialog"); }
    void postTwitterTweet(const QString& msg) override { calls << QStringLiteral("tweet:") + msg; }
    void shareGenericMsg() override { calls << QStringLiteral("genericShare"); }
    void raise(const QString& type) {
        CustomSFXEvent e(type);
        dispatchEvent(e);
    }
};

// The backend analytics: each named event with its properties.
class RecordingAnalytics : public AnalyticsManager {
public:
    QList<QPair<QString, QVariantMap>> events;
    void logEvent(const QString& eventID, const QVariantMap& data = {}) override {
        events.append({eventID, data});
    }
    // The values of one property of the events of a name, in order.
    QStringList values(const QString& eventID, const QString& property) const {
        QStringList out;
        for (const auto& [id, data] : events)
            if (id == eventID && data.contains(property))
                out << data.value(property).toString();
        return out;
    }
};

class CommunityFixture {
public:
    GameOnServer g;
    FakeSocial* social = nullptr;
    RecordingAnalytics* analytics = nullptr;

    // Once per test program; the built sounds are registered with the silent sound manager.
    bool initOnce() {
        if (!g.initOnce())
            return false;
        const QDir sounds(QStringLiteral(KF_ASSETS_DIR "/sounds"));
        for (const QFileInfo& file : sounds.entryInfoList({QStringLiteral("*.wav")}, QDir::Files))
            SoundsManager::soundManager()->registerSound(file.completeBaseName(), file.filePath());
        return true;
    }
    void start() {
        kf::NetworkInfo::setForcedAnswer(true);
        g.startGame();
        social = new FakeSocial;
        g.root->setSocialInterface(std::unique_ptr<SocialInterface>(social));
        analytics = new RecordingAnalytics;
        g.root->setAnalyticsManager(std::unique_ptr<AnalyticsManager>(analytics));
        GameData::fbIsLoggedIn = false;
        // Past the first-start login screen: the map appears with the tank and the badge.
        GameData::isGameStarted = true;
        advance(0.6);
        // The map shown again: a badge that hears this social network.
        ui()->hideUIMap(false);
        advance(0.5);
        ui()->showUIMap();
        advance(0.5);
        flush();
    }
    UIManager* ui() const { return g.root->uiManager(); }
    GameUI* map() const { return ui()->gameUI(); }
    GameOptions* options() const { return qobject_cast<GameOptions*>(map()->buttonsLayer()->gameOptions()); }
    // The real server with its database (an SQLite file of its own), the game connected to it.
    bool startServerWithDatabase() {
        m_db = std::make_unique<QTemporaryDir>();
        ServerSettings kept;
        const bool started = g.startServer([this, &kept](ServerSettings& s) {
            s.dataDir = m_db->path();
            s.database = QStringLiteral("sqlite:") + m_db->filePath(QStringLiteral("kestrel.db"));
            kept = s;
        });
        if (!started)
            return false;
        services = std::make_unique<OnlineServices>(kept);
        QString error;
        if (!services->open(&error)) {
            qWarning() << error;
            return false;
        }
        services->attach(g.server->zone());
        return true;
    }
    void stopServer() {
        services.reset();
        g.stopServer();
        m_db.reset();
    }
    // The feedback texts the server's database holds, in order, as "sender|text".
    QStringList storedFeedback() const {
        QStringList out;
        QSqlQuery* q =
            services->database().statement(QStringLiteral("SELECT sender, text FROM feedback ORDER BY id"));
        if (!services->database().run(q, "reading feedback"))
            return {QStringLiteral("<unreadable>")};
        while (q->next())
            out << q->value(0).toString() + u'|' + q->value(1).toString();
        return out;
    }
    std::unique_ptr<OnlineServices> services;

    void stop() {
        g.stopGame();
        kf::NetworkInfo::setForcedAnswer(true);
        social = nullptr;
        analytics = nullptr;
    }

private:
    std::unique_ptr<QTemporaryDir> m_db;

public:
    kf::Stage* stage() const { return g.stage; }

    void tapAt(const QPointF& at) {
        g.stage->injectTouch(0, kf::TouchPhase::Began, at);
        g.stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    void tap(const kf::DisplayObject* object) { tapAt(object->bounds(nullptr).center()); }
    // A touch that begins at one place and ends at another.
    void drag(const QPointF& from, const QPointF& to) {
        g.stage->injectTouch(0, kf::TouchPhase::Began, from);
        g.stage->injectTouch(0, kf::TouchPhase::Moved, to);
        g.stage->injectTouch(0, kf::TouchPhase::Ended, to);
    }
    void key(int k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(g.stage->scene(), &press);
    }
    void type(const QString& text) {
        for (QChar c : text)
            key(0, QString(c));
    }
    static void advance(double seconds) { GameOnServer::advance(seconds); }
    static void flush() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A picture of the stage in the build folder, to look at.
    void save(const QString& name) const {
        const QString path =
            QStringLiteral(KF_BINARY_DIR "/screens/community/") + name + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(g.stage->renderToImage().save(path));
    }
    // Whether a bubble of that kind (and text) has shown since the game started.
    bool bubble(const QString& kind, const QString& text = {}) const { return g.hasBubble(kind, text); }
    int bubbleCount(const QString& text) const {
        int n = 0;
        for (const ShownBubble& b : g.bubbles())
            n += b.text == text;
        return n;
    }
};
