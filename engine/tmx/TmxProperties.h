#pragma once

#include "engine/tmx/TmxProperty.h"

#include <QVector>

namespace kf {

// Custom properties in file order, looked up by name (the last one wins if a name repeats).
class TmxProperties {
public:
    void set(const TmxProperty& property);
    bool contains(const QString& name) const { return find(name) != nullptr; }
    QVariant value(const QString& name, const QVariant& fallback = {}) const;
    QString string(const QString& name) const { return value(name).toString(); }
    QString type(const QString& name) const;
    const QVector<TmxProperty>& all() const { return m_properties; }
    int size() const { return int(m_properties.size()); }
    bool isEmpty() const { return m_properties.isEmpty(); }

private:
    const TmxProperty* find(const QString& name) const;
    QVector<TmxProperty> m_properties;
};

} // namespace kf
