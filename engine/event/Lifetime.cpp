#include "engine/event/Lifetime.h"

#include <QVector>

#include <algorithm>
#include <utility>

namespace kf {

namespace {
struct Watcher {
    Lifetime::Token token;
    Lifetime::Handler handler;
};
QVector<Watcher>& watchers() {
    static QVector<Watcher> list;
    return list;
}
Lifetime::Token nextToken = 1;
} // namespace

Lifetime::Token Lifetime::watch(Handler handler) {
    const Token token = nextToken++;
    watchers().append({token, std::move(handler)});
    return token;
}

void Lifetime::unwatch(Token token) {
    watchers().removeIf([token](const Watcher& w) { return w.token == token; });
}

void Lifetime::ended(const QObject* owner) {
    if (!owner)
        return;
    // A handler may watch or unwatch while we notify: walk a copy, skip the ones gone.
    const QVector<Watcher> copy = watchers();
    for (const auto& w : copy) {
        const bool stillWatching =
            std::any_of(watchers().cbegin(), watchers().cend(), [&](const Watcher& x) { return x.token == w.token; });
        if (stillWatching)
            w.handler(owner);
    }
}

} // namespace kf
