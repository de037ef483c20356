/*
 * Gives each distinct name one id for the life of the process, so tags compare as plain integers.
 * A name's id is kFirstNamedId plus its index in the name list, so the third name gets
 * kFirstNamedId + 2 and name() subtracts to find it again.
 */
#include "engine/physics/InteractionType.h"

#include <QHash>
#include <QStringList>

namespace kf {

namespace {
struct NameRegistry {
    QHash<QString, int> ids;
    QStringList names;
};
NameRegistry& registry() {
    static NameRegistry r;
    return r;
}
} // namespace

InteractionType::InteractionType(const QString& name) {
    NameRegistry& r = registry();
    auto it = r.ids.constFind(name);
    if (it != r.ids.constEnd()) {
        m_id = *it;
        return;
    }
    m_id = kFirstNamedId + int(r.names.size());
    r.ids.insert(name, m_id);
    r.names.append(name);
}

QString InteractionType::name() const {
    const NameRegistry& r = registry();
    const int index = m_id - kFirstNamedId;
    return index >= 0 && index < r.names.size() ? r.names.at(index) : QString();
}

} // namespace kf
