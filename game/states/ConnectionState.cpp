/*
 * Gives the connection states null-tolerant access to the objects hanging off Root, and a queue of
 * work for their exit. The static helpers look Root up anew at each call, so they follow its
 * coming and going; the queue belongs to the single state object.
 */
#include "game/states/ConnectionState.h"

#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/events/CustomSFXEvent.h"

void ConnectionState::onNextExit(std::function<void()> work) {
    m_exitWork.push_back(std::move(work));
}

void ConnectionState::runExitWork() {
    std::vector<std::function<void()>> work;
    // Emptying the member first lets a piece of work queue more: that lands in the fresh list for
    // the next exit and does not disturb this loop.
    work.swap(m_exitWork);
    for (auto& w : work)
        w();
}

kf::ServerClient* ConnectionState::client() {
    return Root::sfx();
}

StateMachine* ConnectionState::machine() {
    Root* root = Root::root();
    return root ? &root->connectionState() : nullptr;
}

NotificationManager* ConnectionState::notifications() {
    Root* root = Root::root();
    return root ? root->notificationManager() : nullptr;
}

kf::EventDispatcher* ConnectionState::gameUI() {
    Root* root = Root::root();
    return root ? root->gameUI() : nullptr;
}

void ConnectionState::raise(CustomSFXEvent& event) {
    if (kf::EventDispatcher* ui = gameUI())
        ui->dispatchEvent(event);
}

void ConnectionState::setConnectionState(const QString& name) {
    if (StateMachine* m = machine())
        m->setState(name);
}

QString ConnectionState::currentConnectionState() {
    StateMachine* m = machine();
    return m ? m->current : QString();
}
