#pragma once

#include "engine/event/Event.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <cstring>
#include <functional>
#include <memory>

namespace kf {

// Listeners by event type, called in registration order.
//
// A listener is either a member function of an object (its identity is the object and the
// method, so adding it twice registers it once and it can be removed by naming it again) or any
// callable, identified by the id that addEventListener returns. A listener removed while an event
// is being dispatched is not called any more, not even by that dispatch; one added during a
// dispatch is first called by the next. A dispatcher destroyed by one of its own listeners stops
// the dispatch safely (prefer a deferred delete all the same).
class EventDispatcher {
public:
    using Listener = std::function<void(Event&)>;
    using ListenerId = quint64;

    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Any callable. `owner` is optional; removeListenersOwnedBy(owner) removes all of an owner's.
    ListenerId addEventListener(const QString& type, Listener listener, const void* owner = nullptr);

    // A member function; E is Event or a subclass. An event of another class is not delivered.
    template <class T, class E> void addEventListener(const QString& type, T* object, void (T::*method)(E&)) {
        const QByteArray key = methodKey(method);
        if (findMember(type, object, key))
            return;
        addEntry(type, object, key, [object, method](Event& e) {
            if (auto* typed = dynamic_cast<E*>(&e))
                (object->*method)(*typed);
        });
    }
    template <class T, class E>
    void removeEventListener(const QString& type, T* object, void (T::*method)(E&)) {
        removeMember(type, object, methodKey(method));
    }
    template <class T, class E>
    bool hasEventListener(const QString& type, T* object, void (T::*method)(E&)) const {
        return findMember(type, object, methodKey(method));
    }

    void removeEventListener(const QString& type, ListenerId id);
    // All listeners of a type, or every listener when the type is empty.
    void removeEventListeners(const QString& type = {});
    void removeListenersOwnedBy(const void* owner);
    bool hasEventListener(const QString& type) const;

    // Sends the event to this dispatcher's listeners and, if it bubbles, to each bubble parent's
    // in turn. Sets target (this) and currentTarget. An event re-sent from inside one of its own
    // listeners gets its target and stop flags back when that inner dispatch returns.
    void dispatchEvent(Event& event);
    // Sends a plain Event of this type; the object is kept per type and sent again each time.
    void dispatchEventWith(const QString& type, bool bubbles = false, const QVariant& data = {});

protected:
    // The next dispatcher up for bubbling events (a display object's parent).
    virtual EventDispatcher* bubbleParent() const { return nullptr; }

private:
    struct Entry {
        ListenerId id = 0;
        const void* owner = nullptr;
        QByteArray method; // empty for plain callables
        Listener fn;
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    template <class M> static QByteArray methodKey(M method) {
        QByteArray key(sizeof(M), Qt::Uninitialized);
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    void addEntry(const QString& type, const void* owner, const QByteArray& method, Listener fn);
    bool findMember(const QString& type, const void* owner, const QByteArray& method) const;
    void removeMember(const QString& type, const void* owner, const QByteArray& method);
    void invokeListeners(Event& event);

    QHash<QString, QVector<EntryPtr>> m_listeners;
    QHash<QString, std::shared_ptr<Event>> m_plainEvents;
    std::shared_ptr<bool> m_alive;
    ListenerId m_nextId = 1;
};

} // namespace kf
