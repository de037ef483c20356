/*
 * Keeps listeners in one list per event type and delivers events to them, climbing the bubble
 * parents when the event bubbles. Adding and removing edit the live lists, while a dispatch walks
 * a copied list of shared entries, so each removal also sets the entry's removed flag for a
 * dispatch under way to see. A shared alive flag outlives its dispatcher and tells a running
 * dispatch that a listener destroyed it. Target and stop flags live in the event and are put back
 * after a nested dispatch.
 */
#include "engine/event/EventDispatcher.h"

namespace kf {

EventDispatcher::EventDispatcher() : m_alive(std::make_shared<bool>(true)) {}

// Clearing the alive flag and marking the entries lets a dispatch still on the stack, which holds
// copies of both, stop without touching this object.
EventDispatcher::~EventDispatcher() {
    *m_alive = false;
    for (auto& list : m_listeners)
        for (auto& entry : list)
            entry->removed = true;
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const QString& type, Listener listener,
                                                              const void* owner) {
    // addEntry hands out this same number and then steps the counter, so it is read first.
    const ListenerId id = m_nextId;
    addEntry(type, owner, {}, std::move(listener));
    return id;
}

void EventDispatcher::addEntry(const QString& type, const void* owner, const QByteArray& method,
                               Listener fn) {
    auto entry = std::make_shared<Entry>();
    entry->id = m_nextId++;
    entry->owner = owner;
    entry->method = method;
    entry->fn = std::move(fn);
    m_listeners[type].append(std::move(entry));
}

bool EventDispatcher::findMember(const QString& type, const void* owner, const QByteArray& method) const {
    const auto it = m_listeners.constFind(type);
    if (it == m_listeners.cend())
        return false;
    for (const auto& entry : *it)
        if (!entry->removed && entry->owner == owner && entry->method == method)
            return true;
    return false;
}

void EventDispatcher::removeMember(const QString& type, const void* owner, const QByteArray& method) {
    auto it = m_listeners.find(type);
    if (it == m_listeners.end())
        return;
    it->removeIf([&](const EntryPtr& entry) {
        if (entry->owner == owner && entry->method == method) {
            entry->removed = true;
            return true;
        }
        return false;
    });
}

void EventDispatcher::removeEventListener(const QString& type, ListenerId id) {
    auto it = m_listeners.find(type);
    if (it == m_listeners.end())
        return;
    it->removeIf([&](const EntryPtr& entry) {
        if (entry->id == id) {
            entry->removed = true;
            return true;
        }
        return false;
    });
}

void EventDispatcher::removeEventListeners(const QString& type) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (!type.isEmpty() && it.key() != type)
            continue;
        for (auto& entry : *it)
            entry->removed = true;
        it->clear();
    }
}

void EventDispatcher::removeListenersOwnedBy(const void* owner) {
    // Listeners added without an owner store null, so a null argument would otherwise remove every
    // one of them.
    if (!owner)
        return;
    for (auto& list : m_listeners)
        list.removeIf([&](const EntryPtr& entry) {
            if (entry->owner == owner) {
                entry->removed = true;
                return true;
            }
            return false;
        });
}

bool EventDispatcher::hasEventListener(const QString& type) const {
    const auto it = m_listeners.constFind(type);
    // Removals can leave an empty list under the type, so finding the key is not enough.
    return it != m_listeners.cend() && !it->isEmpty();
}

void EventDispatcher::invokeListeners(Event& event) {
    const auto it = m_listeners.constFind(event.type());
    if (it == m_listeners.cend() || it->isEmpty())
        return;
    // A snapshot: entries added now wait for the next dispatch, removed ones are skipped.
    const QVector<EntryPtr> snapshot = *it;
    // Held locally because `this` may be gone after a call; the flag is then tested before any
    // member is read.
    const std::shared_ptr<bool> alive = m_alive;
    for (const auto& entry : snapshot) {
        if (entry->removed)
            continue;
        event.m_currentTarget = this;
        const Listener fn = entry->fn; // the entry may be dropped by the call itself
        fn(event);
        if (!*alive || event.m_stoppedNow)
            return;
    }
}

void EventDispatcher::dispatchEvent(Event& event) {
    // A listener may send the event it is handling on to another dispatcher; the outer dispatch
    // then goes on with its own target and stop flags.
    const bool nested = event.m_currentTarget != nullptr;
    EventDispatcher* const outerTarget = event.m_target;
    EventDispatcher* const outerCurrent = event.m_currentTarget;
    const bool outerStopped = event.m_stopped;
    const bool outerStoppedNow = event.m_stoppedNow;
    event.m_target = this;
    // An event object may be sent again, so flags left from its last send must not stop this one.
    event.m_stopped = event.m_stoppedNow = false;
    const std::shared_ptr<bool> alive = m_alive;
    // The bubbling path is fixed before any listener runs, as a listener may re-parent objects.
    QVector<EventDispatcher*> path{this};
    if (event.bubbles())
        for (EventDispatcher* p = bubbleParent(); p; p = p->bubbleParent())
            path.append(p);
    // The flags are copied for the whole path up front, since asking a destroyed parent for its
    // own would read freed memory.
    QVector<std::shared_ptr<bool>> lives;
    lives.reserve(path.size());
    for (auto* d : path)
        lives.append(d->m_alive);
    for (int i = 0; i < path.size(); ++i) {
        // A dead dispatcher ends the climb here instead of being skipped, so the parents above it
        // get nothing.
        if (!*lives[i])
            break;
        path[i]->invokeListeners(event);
        if (event.m_stopped)
            break;
    }
    // Null marks the event as idle, which is how the next dispatchEvent tells a fresh send from a
    // nested one.
    event.m_currentTarget = nullptr;
    if (nested) {
        event.m_target = outerTarget;
        event.m_currentTarget = outerCurrent;
        event.m_stopped = outerStopped;
        event.m_stoppedNow = outerStoppedNow;
    }
}

void EventDispatcher::dispatchEventWith(const QString& type, bool bubbles, const QVariant& data) {
    auto& slot = m_plainEvents[type];
    if (!slot)
        slot = std::make_shared<Event>(type);
    const std::shared_ptr<Event> event = slot; // survives a listener that destroys this dispatcher
    event->setBubbles(bubbles);
    event->setData(data);
    dispatchEvent(*event);
}

} // namespace kf
