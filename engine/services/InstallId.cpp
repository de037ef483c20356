/*
 * Prefers the stored id and makes a random one only when the stored text fails isValid(), flushing
 * it before it is returned.
 */
#include "engine/services/InstallId.h"

#include "engine/runtime/LocalStore.h"

#include <QDebug>
#include <QUuid>

namespace kf {

bool InstallId::isValid(const QString& id) {
    // The size test admits only the 36-character form, since fromString() also accepts the
    // 38-character form with braces.
    return id.size() == 36 && !QUuid::fromString(id).isNull();
}

QString InstallId::get(const QString& storeName, const QString& key) {
    LocalStore store(storeName);
    const QString stored = store.value(key).toString();
    if (isValid(stored))
        return stored;
    if (store.contains(key))
        qInfo().noquote() << "[InstallId]" << key << "is not an id; a new one replaces it";
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.setValue(key, id);
    store.flush();
    return id;
}

} // namespace kf
