// One player's game for the lobby's cross-process tests: the game's whole start-up over the built
// assets on the real frame clock, then a player's actions as commands on stdin, one per line:
//   login <name>           the first-start login screen: the name typed, "ENTER" tapped
//   tap <name>             a tap on the topmost shown display object of that name
//   playwith <user>        "PLAY WITH ME" on the online-users row of that server name
//   tab <online|friends>   a tap on that tab of the online-users list
//   pick <type>            a tap on the match-type chooser's card of that match type
//   answer <accept|decline> a tap on the first received challenge's button
//   shot <path>            the stage as a PNG
//   status                 prints the states and what the lobby shows
//   quit
// It prints what the player would see: "uistate <state>" at every change of the UI state, "ui
// <event> <detail>" for the connection and lobby events, "bubble <kind> <text>" for every bubble,
// "waiting <message>" whenever the waiting screen's text changes (line breaks as spaces), "loginScreen
// shown" when the first-start login form has come, "lobby loaded" at every end of the lobby's load,
// "tapped <name>" or "missing <name>" for each tap, and "status ..." lines.

#include "DriverKit.h"

#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/LocalStore.h"
#include "engine/ui/TabGroup.h"
#include "engine/ui/TextInput.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/onlineusers/OnlineUserBox.h"
#include "game/ui/onlineusers/OnlineUsersPopUp.h"
#include "game/ui/uistates/lobby/ChallengeBox.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/ui/uistates/lobby/lobbynotification/NotifyIcon.h"
#include "game/ui/waiting/WaitingScreen.h"
#include "game/utils/Utils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

using driver::say;
using driver::userName;

bool shown(const kf::DisplayObject* o) {
    for (; o; o = o->parent())
        if (!o->visible() || o->alpha() <= 0)
            return false;
    return true;
}

// The topmost shown object of that name: the last children first, depth first.
kf::DisplayObject* findShown(kf::DisplayObject* parent, const QString& name) {
    const QVector<kf::DisplayObject*> children = parent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (kf::DisplayObject* found = findShown(*it, name))
            return found;
        if ((*it)->name() == name && shown(*it))
            return *it;
    }
    return nullptr;
}

class Driver {
public:
    Driver(kf::Stage* stage, Root* root) : m_stage(stage), m_root(root) {}

    void watch() {
        auto* poll = new QTimer(m_root);
        QObject::connect(poll, &QTimer::timeout, [this] { onPoll(); });
        poll->start(10);
        onPoll();
    }

    void command(const QString& line) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            return;
        const QString& c = w[0];
        if (c == "login" && w.size() == 2) {
            auto* screen = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
            if (!screen || !screen->enterButton()) {
                say("missing loginScreen");
                return;
            }
            screen->nameField()->setText(w[1]);
            tapOn(screen->enterButton(), QStringLiteral("ENTER"));
        } else if (c == "tap" && w.size() == 2) {
            tapOn(findShown(m_stage, w[1]), w[1]);
        } else if (c == "playwith" && w.size() == 2) {
            auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
            OnlineUserBox* row = list ? list->row(list->currentTab(), w[1]) : nullptr;
            tapOn(row ? row->playButton() : nullptr, "playwith " + w[1]);
        } else if (c == "tab" && w.size() == 2) {
            auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
            const QString tab = w[1] == "friends" ? OnlineUsersPopUp::TAB_FB : OnlineUsersPopUp::TAB_ONLINE;
            tapOn(list ? list->tabs()->inactiveButton(tab) : nullptr, "tab " + w[1]);
        } else if (c == "pick" && w.size() == 2) {
            auto* box = qobject_cast<ModeSelectionBox*>(
                PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
            MatchBox* card = nullptr;
            for (MatchBox* m : box ? box->cards() : QList<MatchBox*>{})
                if (m->matchType() == w[1].toUInt())
                    card = m;
            tapOn(card, "pick " + w[1]);
        } else if (c == "answer" && w.size() == 2) {
            LobbySection* lobby = this->lobby();
            const QList<ChallengeBox*> rows = lobby ? lobby->challengeRows() : QList<ChallengeBox*>{};
            ChallengeBox* row = rows.isEmpty() ? nullptr : rows.first();
            kf::Button* b = row ? (w[1] == "accept" ? row->acceptButton() : row->declineButton()) : nullptr;
            tapOn(b, "answer " + w[1]);
        } else if (c == "shot" && w.size() == 2) {
            say(m_stage->renderToImage().save(w[1]) ? "shot " + w[1] : "shot failed " + w[1]);
        } else if (c == "status") {
            status();
        } else if (c == "quit") {
            QCoreApplication::quit();
        } else {
            say("unknown command " + line);
        }
    }

private:
    LobbySection* lobby() const {
        UIManager* ui = m_root->uiManager();
        return ui ? dynamic_cast<LobbySection*>(ui->uiMachine().getState(QStringLiteral("lobbySectionState")))
                  : nullptr;
    }

    void tapOn(kf::DisplayObject* target, const QString& label) {
        if (!target || !shown(target)) {
            say("missing " + label);
            return;
        }
        // The middle of what shows of it on the stage.
        const QRectF seen =
            target->bounds(nullptr).intersected(QRectF(0, 0, kf::Stage::Width, kf::Stage::Height));
        if (seen.isEmpty()) {
            say("missing " + label);
            return;
        }
        const QPointF at = seen.center();
        m_stage->injectTouch(0, kf::TouchPhase::Began, at);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
        say("tapped " + label);
    }

    void onPoll() {
        if (GameUI* ui = m_root->gameUI(); ui != m_watched) {
            m_watched = ui;
            if (ui)
                for (const QString& type : driver::uiEventTypes())
                    ui->addEventListener(type, [this](kf::Event& e) { onUi(e); });
        }
        if (UIManager* ui = m_root->uiManager(); ui && ui->uiMachine().current != m_uiState) {
            m_uiState = ui->uiMachine().current;
            say("uistate " + m_uiState);
        }
        auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        if (login && login->isFormShown() && !m_loginShown) {
            m_loginShown = true;
            say(QStringLiteral("loginScreen shown"));
        }
        if (LobbySection* lobby = this->lobby(); lobby && lobby->isLoaded() != m_lobbyLoaded) {
            m_lobbyLoaded = lobby->isLoaded();
            if (m_lobbyLoaded)
                say(QStringLiteral("lobby loaded"));
        }
        auto* waiting = qobject_cast<WaitingScreen*>(PopUpManager::popUp(PopUps::WAITING_SCREEN));
        const QString text = waiting && waiting->message() ? waiting->message()->text() : QString();
        if (text != m_waitingText) {
            m_waitingText = text;
            say(text.isEmpty() ? QStringLiteral("waiting closed")
                               : "waiting " + QString(text).replace(u'\n', u' '));
        }
        scanBubbles();
    }

    void onUi(kf::Event& e) {
        scanBubbles();
        say(driver::uiLine(e));
    }

    void scanBubbles() { m_bubbles.scan(m_stage, m_root); }

    void status() {
        StateMachine& m = m_root->connectionState();
        auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
        LobbySection* lobby = this->lobby();
        GameUI* ui = m_root->gameUI();
        QStringList stats;
        if (list)
            for (const QString& n : list->names(OnlineUsersPopUp::TAB_ONLINE))
                if (OnlineUserBox* row = list->row(OnlineUsersPopUp::TAB_ONLINE, n))
                    stats << QStringLiteral("%1:%2:%3/%4/%5")
                                 .arg(n, QString(row->nameText()->text()).replace(u' ', u'_'))
                                 .arg(row->values().played)
                                 .arg(row->values().won)
                                 .arg(row->values().lost);
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        const QList<std::pair<const char*, QString>> fields = {
            {"ui", m_uiState},
            {"state", m.current},
            {"slot", QString::number(GameData::I_AM_PLAYER)},
            {"me", GameData::myUserName},
            {"opp", userName(GameData::oppUser)},
            {"room", Root::sfx() ? Root::sfx()->lastJoinedRoom().name : QString()},
            {"match", QString::number(GameData::CURRENT_MATCH_TYPE)},
            {"map", QString::number(GameData::currentMapNumber)},
            {"online", list ? list->names(OnlineUsersPopUp::TAB_ONLINE).join(u',') : QString()},
            {"friends", list ? list->names(OnlineUsersPopUp::TAB_FB).join(u',') : QString()},
            // The list fully in and taking taps; the chooser fully in.
            {"shown", list && list->isTakingTaps() && list->alpha() >= 1 ? "1" : "0"},
            {"chooser", chooser && chooser->visible() && chooser->alpha() >= 1 ? "1" : "0"},
            {"tab", list ? list->currentTab() : QString()},
            {"rows", QString::number(lobby ? lobby->challengeRows().size() : 0)},
            {"badge", lobby && lobby->badge() && lobby->badge()->visible()
                          ? lobby->badge()->countText()->text()
                          : "-"},
            {"controls", QString::number(lobby ? lobby->controls().size() : 0)},
            {"dummy", ui && ui->dummyTank->visible()
                          ? QStringLiteral("%1,%2").arg(ui->dummyTank->x()).arg(ui->dummyTank->y())
                          : QStringLiteral("hidden")},
            {"stats", stats.join(u';')},
            {"ach4", QString::number(GameData::playerProfile ? GameData::playerProfile->achID_4() : 0)},
        };
        QStringList parts;
        for (const auto& [key, value] : fields)
            parts << QString::fromLatin1(key) + u'=' + value;
        say("status " + parts.join(u' '));
    }

    kf::Stage* m_stage;
    Root* m_root;
    QPointer<GameUI> m_watched;
    QString m_uiState;
    QString m_waitingText;
    bool m_loginShown = false;
    bool m_lobbyLoaded = false;
    driver::BubbleWatch m_bubbles;
};

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Driver> game;
    driver::Options options;
    options.folders = {QStringLiteral("data"), QStringLiteral("fonts"), QStringLiteral("sounds"),
                       QStringLiteral("permcontent"), QStringLiteral("mapcontent")};
    options.beforeStart = [] {
        // A player past the onboarding tutorial: the practice steps are done, so the whole map is
        // open.
        kf::LocalStore saved(Utils::STORE_NAME);
        saved.setValue(QStringLiteral("isANewUser"), false);
        saved.setValue(QStringLiteral("practiceObjective"), double(PracticeManager::TOTAL_OBJECTIVES));
        saved.flush();
    };
    options.started = [&game](Root* root, kf::Stage* stage) {
        game = std::make_unique<Driver>(stage, root);
        game->watch();
    };
    options.command = [&game](const QString& line) { game->command(line); };
    return driver::run(argc, argv, options);
}
