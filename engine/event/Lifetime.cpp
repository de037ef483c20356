/*
 * Keeps one process-wide list of handlers and calls those still watching with an owner whose life
 * is ending. Unwatching both drops the entry and clears its flag, so a notification walking its
 * snapshot passes it over.
 */
#include "engine/event/Lifetime.h"

#include <QVector>

#include <memory>
#include <utility>

namespace kf {

namespace {
struct Watcher {
    Lifetime::Token token;
    Lifetime::Handler handler;
    bool watching = true;
};
QVector<std::shared_ptr<Watcher>>& watchers() {
    // Built on first use, so a watch made during another file's static initialisation finds it
    // ready.
    static QVector<std::shared_ptr<Watcher>> list;
    return list;
}
Lifetime::Token nextToken = 1;
} // namespace

Lifetime::Token Lifetime::watch(Handler handler) {
    const Token token = nextToken++;
    watchers().append(std::make_shared<Watcher>(Watcher{token, std::move(handler)}));
    return token;
}

void Lifetime::unwatch(Token token) {
    watchers().removeIf([token](const std::shared_ptr<Watcher>& w) {
        if (w->token != token)
            return false;
        w->watching = false;
        return true;
    });
}

void Lifetime::ended(const QObject* owner) {
    if (!owner)
        return;
    // A handler may watch or unwatch while we notify: walk a snapshot, skip the ones gone.
    const QVector<std::shared_ptr<Watcher>> snapshot = watchers();
    for (const auto& w : snapshot)
        if (w->watching)
            w->handler(owner);
}

} // namespace kf
