/*
 * Keeps one map from id to live pop-up and one from id to maker, and takes a pop-up from creation
 * through showing to disposal. The live map holds weak pointers, and popUp looks ids up through
 * allPopups, which first sweeps out dead entries. Disposal is immediate in destroyPopUp, but goes
 * through the event loop when the pop-up itself sends CLOSE.
 */
#include "game/managers/PopUpManager.h"

#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/PopUps.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/popup/PopUp.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QMetaObject>
#include <QSet>

namespace {
QHash<QString, QPointer<PopUp>> s_live;
QHash<QString, PopUpManager::Maker> s_makers;

// The ids that the owning section destroys, not "close".
const QSet<QString>& keptOnClose() {
    static const QSet<QString> ids = {PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER,
                                      PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER, PopUps::ONLINE_USERS_SCREEN};
    return ids;
}

PopUp* makeLoadingPopUp(const QVariantMap& data) {
    const QString type = data.value(QStringLiteral("type")).toString();
    return new AssetsLoadingPopUp(type.isEmpty() ? AssetsLoadingPopUp::BASIC_LOADER : type);
}

// A maker registered for the loading id wins over the built-in one. An id with neither gives an
// empty function, which initPopUp tests for.
PopUpManager::Maker makerOf(const QString& id) {
    if (id == PopUps::ASSETS_LOADING_POPUP && !s_makers.contains(id))
        return makeLoadingPopUp;
    return s_makers.value(id);
}

// The disposal of a pop-up: its own display objects, then the object itself (a deferred delete).
void finish(PopUp* popup) {
    popup->dispose();
    popup->kf::DisplayObject::dispose();
}
} // namespace

void PopUpManager::registerPopUp(const QString& id, Maker maker) {
    s_makers.insert(id, std::move(maker));
}

bool PopUpManager::destroyedOnClose(const QString& id) {
    return !keptOnClose().contains(id);
}

void PopUpManager::initPopUp(const QString& id, const QVariantMap& data) {
    if (popUp(id))
        return;
    const Maker maker = makerOf(id);
    if (!maker) {
        log("PopUpManager", "no pop-up of this id", id);
        return;
    }
    // The stage is checked before the maker runs, so no pop-up is created without a parent to hold
    // it.
    kf::Stage* stage = Root::root() ? Root::root()->stage() : nullptr;
    if (!stage) {
        log("PopUpManager", "no stage to show a pop-up on", id);
        return;
    }
    PopUp* popup = maker(data);
    if (!popup)
        return;
    stage->addChild(popup);
    s_live.insert(id, popup);
    // The kept ids get no listener here, so their CLOSE changes nothing in the registry.
    if (destroyedOnClose(id)) {
        QPointer<PopUp> guard(popup);
        popup->addEventListener(
            PopUp::CLOSE, [guard](kf::Event& e) {
                if (guard)
                    onClose(e.data().toMap().value(QStringLiteral("popupName")).toString(), guard, e.data());
            },
            popup);
    }
}

// The identity check keeps a pop-up from destroying another one by naming its id. It also stops a
// second CLOSE: the first has removed the id, so the lookup gives null.
void PopUpManager::onClose(const QString& id, PopUp* popup, const QVariant&) {
    // The id named in the event is destroyed, as long as it is this very pop-up.
    if (s_live.value(id) != popup) {
        log("PopUpManager", "close for an id that is not this pop-up's", id);
        return;
    }
    s_live.remove(id);
    popup->removeFromParent();
    popup->setParent(nullptr);
    QPointer<PopUp> guard(popup);
    // The pop-up is the context object, so the queued call is dropped if it is deleted first; the
    // guard's isDisposed test covers a disposal that happens in between.
    QMetaObject::invokeMethod(
        popup, [guard] {
            if (guard && !guard->isDisposed())
                finish(guard);
        },
        Qt::QueuedConnection);
    Utils::runGC();
}

void PopUpManager::showPopUp(const QString& id, const QVariantMap&) {
    PopUp* popup = popUp(id);
    if (!popup) {
        log("PopUpManager", "show of a pop-up that is not live", id);
        return;
    }
    if (id == PopUps::PAUSED_SCREEN)
        popup->showPausedScreen();
    else
        popup->show();
    // The last child is drawn on top: with five children the pop-up moves to index 4.
    if (kf::DisplayObject* parent = popup->parent())
        parent->setChildIndex(popup, parent->numChildren() - 1);
}

// The entry is removed before the disposal, so code that asks for this id while the pop-up is
// being disposed finds nothing.
void PopUpManager::destroyPopUp(const QString& id) {
    PopUp* popup = popUp(id);
    s_live.remove(id);
    if (!popup)
        return;
    finish(popup);
    Utils::runGC();
}

// Returns the registry itself, not a copy. Creating or destroying pop-ups while iterating over the
// result changes the map under the loop, so take a copy first.
const QHash<QString, QPointer<PopUp>>& PopUpManager::allPopups() {
    // Entries whose pop-up has gone some other way are dropped.
    for (auto it = s_live.begin(); it != s_live.end();) {
        if (!it.value() || it.value()->isDisposed())
            it = s_live.erase(it);
        else
            ++it;
    }
    return s_live;
}

PopUp* PopUpManager::popUp(const QString& id) {
    return allPopups().value(id);
}

// Disposes the pop-ups directly, because destroyPopUp would remove entries from the map this loop
// is walking.
void PopUpManager::reset() {
    for (const QPointer<PopUp>& popup : std::as_const(s_live))
        if (popup && !popup->isDisposed())
            finish(popup);
    s_live.clear();
    s_makers.clear();
}
