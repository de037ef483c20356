#pragma once

#include <QVector>

#include <functional>

namespace kf {
class DisplayObject;
}

// A fixed number of display objects made up front and handed out as a stack: the object returned
// last is handed out first. The pool owns the objects it holds; one handed out stays the pool's to
// dispose in despose() only if it was returned.
class DisplayObjectPool {
public:
    using Factory = std::function<kf::DisplayObject*()>;

    DisplayObjectPool(const Factory& make, int size);
    ~DisplayObjectPool();
    DisplayObjectPool(const DisplayObjectPool&) = delete;
    DisplayObjectPool& operator=(const DisplayObjectPool&) = delete;

    // The object on top of the stack; with none left, throws std::runtime_error("You exhausted the
    // pool!").
    kf::DisplayObject* getObject();
    void returnObject(kf::DisplayObject* object);
    // Objects held now.
    int counter() const { return m_counter; }
    int size() const { return int(m_slots.size()); }
    // Every object made, handed out or not, in slot order.
    const QVector<kf::DisplayObject*>& all() const { return m_all; }
    // Disposes the objects it holds and drops the stack.
    void despose();

private:
    QVector<kf::DisplayObject*> m_slots;
    QVector<kf::DisplayObject*> m_all;
    int m_counter = 0;
};
