#pragma once

#include "engine/anim/Animatable.h"
#include "engine/event/Lifetime.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <vector>

namespace kf {

class Animation;
class CurvePath;
class CurveTween;
class DelayedCall;
class Tween;

// Advances everything added to it by the time it is given: tweens, delayed calls, timelines,
// movie clips, other jugglers. Juggler::main() is the game's own, advanced once a frame.
//
// Every entry has an owner. When the owner is disposed (Lifetime::ended) or destroyed, its
// entries leave the juggler and never run another callback; the same happens to tweens aimed at a
// disposed or destroyed target. Tweens and delayed calls made by tween(), curveTween() and
// delayedCall() belong to the juggler, which deletes them once they are complete or removed: keep
// a QPointer to one if you need to look at it later. Objects given to add() stay the caller's;
// a QObject among them leaves the juggler by itself when it is destroyed.
//
// Entries added during an advance are first advanced by the next one. Anything may be removed,
// cancelled, disposed or purged from inside a callback; nothing removed is touched again.
class Juggler : public QObject, public Animatable {
    Q_OBJECT
public:
    explicit Juggler(QObject* parent = nullptr);
    ~Juggler() override;

    static Juggler& main();

    // Adds an object that is advanced until it is removed (or, for a tween or delayed call,
    // until it completes). `owner` may be the object itself. Adding an object twice adds it once.
    void add(Animatable* object, QObject* owner);
    void remove(Animatable* object);
    bool contains(Animatable* object) const;

    // A tween of `target` owned by `owner` (the target when none is given), already added.
    Tween* tween(QObject* target, double seconds, QObject* owner = nullptr);
    // Motion of `target` (may be null: use its callback) along `path`, already added.
    CurveTween* curveTween(QObject* target, const CurvePath& path, double seconds, QObject* owner = nullptr);
    // Calls `fn` after `seconds`, `repeatCount` times in all (0 = for ever).
    DelayedCall* delayedCall(double seconds, std::function<void()> fn, QObject* owner, int repeatCount = 1);

    // Removes the tweens aimed at `target`, also those inside timelines.
    void removeTweens(QObject* target);
    void removeByOwner(const QObject* owner);
    void purge();

    // The entries in it now.
    int count() const;
    // Seconds advanced so far.
    double elapsedTime() const { return m_elapsed; }

    void advanceTime(double seconds) override;

private:
    struct Entry {
        Animatable* object = nullptr;   // null once removed
        QObject* qobject = nullptr;     // the object as a QObject, if it is one
        Animation* animation = nullptr; // the object as an animation, if it is one
        const QObject* owner = nullptr;
        const QObject* target = nullptr; // what a tween writes to
        bool owned = false;
    };

    void addEntry(Animatable* object, QObject* owner, bool owned);
    void watch(const QObject* object);
    // The object is disposed (alive) or being destroyed (not to be touched).
    void objectGone(const QObject* object, bool destroyed);
    void removeAt(size_t index, bool cancel, bool touch = true);
    void compact();

    std::vector<Entry> m_entries;
    QSet<const Animatable*> m_members;
    QSet<const QObject*> m_watched;
    std::vector<Animatable*> m_doomed;
    Lifetime::Token m_lifetimeToken = 0;
    double m_elapsed = 0.0;
    int m_advancing = 0;
    bool m_dirty = false;
};

} // namespace kf
