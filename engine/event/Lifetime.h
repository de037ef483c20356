#pragma once

#include <functional>

class QObject;

namespace kf {

// The end of an object's life, as everything that holds callbacks aimed at it must hear of it.
// A display object calls Lifetime::ended(this) when it is disposed (before its deferred delete);
// jugglers, timers and loaders watch it and cancel whatever the object owned.
class Lifetime {
public:
    using Handler = std::function<void(const QObject* owner)>;
    using Token = int;

    static Token watch(Handler handler);
    static void unwatch(Token token);
    static void ended(const QObject* owner);
};

} // namespace kf
