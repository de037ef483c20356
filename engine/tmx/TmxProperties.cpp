/*
 * Keeps properties in one vector that is scanned from the front: set overwrites an entry of the
 * same name where it stands, so a name occurs at most once and find may stop at its first match.
 */
#include "engine/tmx/TmxProperties.h"

namespace kf {

void TmxProperties::set(const TmxProperty& property) {
    for (TmxProperty& p : m_properties) {
        if (p.name == property.name) {
            p = property;
            return;
        }
    }
    m_properties.append(property);
}

const TmxProperty* TmxProperties::find(const QString& name) const {
    for (const TmxProperty& p : m_properties) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

QVariant TmxProperties::value(const QString& name, const QVariant& fallback) const {
    const TmxProperty* p = find(name);
    return p ? p->value : fallback;
}

QString TmxProperties::type(const QString& name) const {
    const TmxProperty* p = find(name);
    return p ? p->type : QString();
}

} // namespace kf
