/*
 * Keeps a list of entries and passes each frame's time to them, tolerating additions and removals
 * made by the callbacks it runs. Removal has two stages: removeAt() empties the slot, updates
 * m_members and cancels the animation where needed; compact() erases empty slots and deletes owned
 * objects once no advance is running. Disposal notices from Lifetime and destroyed signals both
 * lead to objectGone(), which removes the entries that depend on that object.
 */
#include "engine/anim/Juggler.h"

#include "engine/anim/Animation.h"
#include "engine/anim/CurveTween.h"
#include "engine/anim/DelayedCall.h"
#include "engine/anim/Tween.h"

#include <cmath>

namespace kf {

Juggler::Juggler(QObject* parent) : QObject(parent) {
    m_lifetimeToken = Lifetime::watch([this](const QObject* owner) { objectGone(owner, false); });
}

Juggler::~Juggler() {
    // The watcher captures this, so it must be gone before the members are.
    Lifetime::unwatch(m_lifetimeToken);
    // Emptied slots are skipped because their owned objects already sit in m_doomed; between them
    // the two loops delete each owned object once.
    for (auto& e : m_entries)
        if (e.object && e.owned)
            delete e.animation;
    for (Animatable* doomed : m_doomed)
        delete doomed;
}

Juggler& Juggler::main() {
    // Never destroyed: it outlives every owner that might still be torn down at exit.
    static Juggler* juggler = new Juggler;
    return *juggler;
}

void Juggler::add(Animatable* object, QObject* owner) {
    addEntry(object, owner, false);
}

void Juggler::addEntry(Animatable* object, QObject* owner, bool owned) {
    if (!object || m_members.contains(object))
        return;
    Entry e;
    e.object = object;
    e.qobject = dynamic_cast<QObject*>(object);
    e.animation = dynamic_cast<Animation*>(object);
    e.owner = owner;
    e.owned = owned;
    if (auto* tween = dynamic_cast<Tween*>(object))
        e.target = tween->target();
    m_entries.push_back(e);
    m_members.insert(object);
    watch(owner);
    watch(e.target);
    // An owned object is deleted by the juggler after its entry is gone, so it needs no watching.
    if (!owned)
        watch(e.qobject);
}

void Juggler::watch(const QObject* object) {
    if (!object || m_watched.contains(object))
        return;
    m_watched.insert(object);
    connect(const_cast<QObject*>(object), &QObject::destroyed, this, [this, object] {
        // The address may be reused by a later object, which must then be watched anew.
        m_watched.remove(object);
        objectGone(object, true);
    });
}

void Juggler::remove(Animatable* object) {
    if (!object || !m_members.contains(object))
        return;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].object == object) {
            removeAt(i, false);
            break;
        }
    compact();
}

bool Juggler::contains(Animatable* object) const {
    return object && m_members.contains(object);
}

int Juggler::count() const {
    return int(m_members.size());
}

Tween* Juggler::tween(QObject* target, double seconds, QObject* owner) {
    auto* t = new Tween(target, seconds);
    addEntry(t, owner ? owner : target, true);
    return t;
}

CurveTween* Juggler::curveTween(QObject* target, const CurvePath& path, double seconds, QObject* owner) {
    auto* t = new CurveTween(target, path, seconds);
    addEntry(t, owner ? owner : target, true);
    return t;
}

// There is no target to fall back on: with a null owner the call stays until it completes, is
// removed or the juggler is purged.
DelayedCall* Juggler::delayedCall(double seconds, std::function<void()> fn, QObject* owner, int repeatCount) {
    auto* call = new DelayedCall(seconds, std::move(fn), repeatCount);
    addEntry(call, owner, true);
    return call;
}

void Juggler::removeTweens(QObject* target) {
    if (!target)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.object)
            continue;
        // A direct match goes at once; a group may lose just some of its parts and stays until
        // cancelAimedAt() reports nothing left.
        if (e.target == target || (e.animation && e.animation->cancelAimedAt(target)))
            removeAt(i, true);
    }
    compact();
}

void Juggler::removeByOwner(const QObject* owner) {
    if (!owner)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].object && m_entries[i].owner == owner)
            removeAt(i, true);
    compact();
}

void Juggler::purge() {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].object)
            removeAt(i, true);
    compact();
}

void Juggler::objectGone(const QObject* object, bool destroyed) {
    if (!object)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.object)
            continue;
        const bool itself = e.qobject == object;
        if (itself || e.owner == object || e.target == object) {
            // An object being destroyed is past the point where it may be called.
            removeAt(i, true, !(itself && destroyed));
        } else if (e.animation && e.animation->cancelAimedAt(object)) {
            removeAt(i, true);
        }
    }
    compact();
}

void Juggler::removeAt(size_t index, bool cancel, bool touch) {
    Entry& e = m_entries[index];
    Animatable* object = e.object;
    if (!object)
        return;
    // Cleared before cancel() runs, so a nested removal of the same object finds nothing to do.
    e.object = nullptr;
    m_members.remove(object);
    m_dirty = true;
    // An owned animation is cancelled even on plain removal, since it will be deleted; a caller's
    // one is not cancelled by remove(). Without touch the object is already in its destructor, so
    // it is neither called nor queued for deletion.
    if (touch && e.animation && (cancel || e.owned))
        e.animation->cancel();
    if (e.owned && touch)
        m_doomed.push_back(e.animation);
}

void Juggler::compact() {
    // Erasing during an advance would shift later entries: dropping index 1 would move entry 2
    // into its place and the loop would skip it. m_advancing is a depth, so the end of a nested
    // advance does not compact either.
    if (m_advancing > 0 || !m_dirty)
        return;
    m_dirty = false;
    std::erase_if(m_entries, [](const Entry& e) { return e.object == nullptr; });
    // Deleting may run destructors that remove more: take the list first.
    std::vector<Animatable*> doomed;
    doomed.swap(m_doomed);
    for (Animatable* object : doomed)
        delete object;
}

void Juggler::advanceTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0)
        return;
    m_elapsed += seconds;
    ++m_advancing;
    // Taken before the loop, so entries appended by a callback wait for the next advance.
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n; ++i) {
        Animatable* object = m_entries[i].object;
        if (!object)
            continue;
        object->advanceTime(seconds);
        // The entry may have left (or its object died) during the call: look it up again.
        const Entry& e = m_entries[i];
        if (e.object && e.animation && e.animation->isComplete())
            removeAt(i, false);
    }
    --m_advancing;
    compact();
}

} // namespace kf
