#pragma once

#include <QString>

namespace kf {

// A tag that bodies carry and that interaction listeners are registered for. A body may carry
// several. Types are compared by id: a type made from a name always gets the same id for that
// name (ids from kFirstNamedId upwards), a type made from an integer uses that integer, which must
// stay below kFirstNamedId.
class InteractionType {
public:
    static constexpr int kFirstNamedId = 1 << 24;

    InteractionType() = default;
    explicit InteractionType(int id) : m_id(id) {}
    explicit InteractionType(const QString& name);

    int id() const { return m_id; }
    // The name it was made from; empty for integer types.
    QString name() const;
    bool isValid() const { return m_id >= 0; }

    friend bool operator==(InteractionType a, InteractionType b) { return a.m_id == b.m_id; }
    friend bool operator!=(InteractionType a, InteractionType b) { return a.m_id != b.m_id; }

private:
    int m_id = -1;
};

} // namespace kf
