#pragma once

#include <QString>

namespace kf {

// A random id of this installation, made once and kept in a local store under a key: the same
// text on every call and every run until the store is lost. It names nobody: it is not derived
// from any account, device or network id. A stored value that is not such an id is replaced.
class InstallId {
public:
    InstallId() = delete;

    // The id kept under `key` of the local store `storeName`, made and written when missing.
    static QString get(const QString& storeName, const QString& key);
    // Whether the text has the form of an id that get() makes (a UUID without braces).
    static bool isValid(const QString& id);
};

} // namespace kf
