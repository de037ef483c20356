/*
 * Keeps ready-made display objects on an array used as a stack: slots below m_counter hold
 * objects, those from it upwards are empty.
 */
#include "game/utils/DisplayObjectPool.h"

#include "engine/display/DisplayObject.h"

#include <stdexcept>

DisplayObjectPool::DisplayObjectPool(const Factory& make, int size) : m_slots(std::max(0, size), nullptr) {
    // Filled from the last slot down.
    for (int i = int(m_slots.size()) - 1; i >= 0; --i)
        m_slots[i] = make();
    // A separate copy, because getObject() empties the slots.
    m_all = m_slots;
    m_counter = int(m_slots.size());
}

DisplayObjectPool::~DisplayObjectPool() {
    despose();
}

kf::DisplayObject* DisplayObjectPool::getObject() {
    if (m_counter <= 0)
        throw std::runtime_error("You exhausted the pool!");
    --m_counter;
    kf::DisplayObject* object = m_slots[m_counter];
    m_slots[m_counter] = nullptr;
    return object;
}

void DisplayObjectPool::returnObject(kf::DisplayObject* object) {
    // Null, or a return to a full pool, is ignored.
    if (!object || m_counter >= int(m_slots.size()))
        return;
    m_slots[m_counter++] = object;
}

void DisplayObjectPool::despose() {
    for (int i = 0; i < m_counter; ++i) {
        if (m_slots[i] && !m_slots[i]->isDisposed())
            m_slots[i]->dispose();
    }
    // With no slots left, getObject() throws, returnObject() ignores its argument and a second
    // call, as from the destructor, finds nothing.
    m_slots.clear();
    m_all.clear();
    m_counter = 0;
}
