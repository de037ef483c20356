/*
 * Works through a queue one item at a time from the event loop. scheduleNext() posts
 * processNext(), which takes the first item not done; local items end within that call, remote
 * ones later in onReplyFinished(). Both routes end in finishItem() or failItem(), after which the
 * next pass is posted. m_scheduled and m_reply keep a second pass or request from starting
 * meanwhile. abort() is final: m_aborted is never cleared, so start() does nothing afterwards.
 */
#include "engine/runtime/RemoteLoader.h"

#include "engine/event/Lifetime.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kf {

namespace {
bool isPlainDigits(const QString& id) {
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isRemote(const QString& source) {
    return source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
} // namespace

RemoteLoader::RemoteLoader(QObject* parent) : QObject(parent) {
    setOwner(parent);
    // Covers an owner declared ended while its object still exists; the destroyed connection made
    // in setOwner() covers deletion.
    m_lifetimeToken = Lifetime::watch([this](const QObject* owner) { ownerGone(owner); });
}

RemoteLoader::~RemoteLoader() {
    Lifetime::unwatch(m_lifetimeToken);
    abort();
}

void RemoteLoader::setOwner(QObject* owner) {
    // Without this, the destruction of a former owner would still abort the loader.
    disconnect(m_ownerConnection);
    m_owner = owner;
    if (owner)
        m_ownerConnection = connect(owner, &QObject::destroyed, this, [this] { abort(); });
}

void RemoteLoader::ownerGone(const QObject* owner) {
    // The null check matters because m_owner reads null once its object is gone, and a null
    // argument would then match.
    if (owner && owner == m_owner.data())
        abort();
}

void RemoteLoader::setTimeoutMs(int ms) {
    // At least 1, because Qt takes a transfer timeout of 0 as no timeout.
    m_timeoutMs = qMax(1, ms);
}

void RemoteLoader::add(const QString& name, const QString& source, Kind kind) {
    Item item;
    item.name = name;
    item.source = source;
    item.kind = kind;
    m_items.append(item);
    // Before start() the item simply waits. Once the queue has completed, m_running is false
    // again, so a late item needs another start().
    if (m_running)
        scheduleNext();
}

void RemoteLoader::addWithId(const QString& name, const QString& urlTemplate, const QString& id, Kind kind) {
    const QString url = fillId(urlTemplate, id);
    // With a refused id the unfilled template becomes the source, so itemFailed() still has an
    // address to report. Setting presetError after add() is early enough, since processing is
    // queued.
    add(name, url.isEmpty() ? urlTemplate : url, kind);
    if (url.isEmpty())
        m_items.last().presetError = QStringLiteral("refused id \"%1\": an id must be plain digits").arg(id);
}

QString RemoteLoader::fillId(const QString& urlTemplate, const QString& id) {
    // Digits cannot change the structure of the address: "42" turns "a/{id}/b" into "a/42/b",
    // while "4/2" gives an empty string.
    if (!isPlainDigits(id))
        return {};
    QString url = urlTemplate;
    url.replace(QLatin1String(IdPlaceholder), id);
    return url;
}

void RemoteLoader::start() {
    if (m_aborted || m_running)
        return;
    m_running = true;
    scheduleNext();
}

void RemoteLoader::abort() {
    m_aborted = true;
    m_running = false;
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // Disconnected before the abort below, because QNetworkReply::abort() emits finished() and
        // would otherwise reach onReplyFinished() and report a failure.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void RemoteLoader::scheduleNext() {
    if (m_scheduled || m_reply || m_aborted)
        return;
    m_scheduled = true;
    // Queued, so that nothing is reported from inside add() or start(), and so that a loader
    // destroyed in the meantime gets no call at all.
    QMetaObject::invokeMethod(this, &RemoteLoader::processNext, Qt::QueuedConnection);
}

void RemoteLoader::processNext() {
    m_scheduled = false;
    // Checked again because abort() may have been called between the posting and this call.
    if (m_aborted || !m_running || m_reply)
        return;
    int next = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].done) {
            next = i;
            break;
        }
    }
    if (next < 0) {
        // Cleared before completed() is sent, so a receiver can add items and call start() again.
        // An empty queue also arrives here and completes at once.
        m_running = false;
        setProgress(1.0);
        if (!m_aborted)
            emit completed();
        return;
    }
    m_current = next;
    // A receiver may destroy the loader from inside a signal.
    const QPointer<RemoteLoader> self(this);
    Item& item = m_items[next];
    if (!item.presetError.isEmpty())
        failItem(item, item.presetError);
    else if (isRemote(item.source))
        loadRemote(item);
    else
        loadLocal(item);
    // A remote item leaves m_reply set, and onReplyFinished() continues the queue; local and
    // refused items continue from here. self comes first, as members must not be read after
    // destruction.
    if (self && !m_reply)
        scheduleNext();
}

void RemoteLoader::loadLocal(Item& item) {
    QString path = item.source;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    else if (path.contains(QLatin1String("://"))) {
        failItem(item, QStringLiteral("unsupported address"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failItem(item, QStringLiteral("cannot read file: %1").arg(file.errorString()));
        return;
    }
    finishItem(item, file.readAll());
}

void RemoteLoader::loadRemote(Item& item) {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(item.source)};
    request.setTransferTimeout(m_timeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The total is -1 when the size is unknown; progress then waits for the end of the item.
        // With the second of four items half received, the ratio is (1 + 0.5) / 4 = 0.375.
        if (total > 0 && m_current >= 0) {
            const double share = double(qMin(received, total)) / double(total);
            setProgress((double(m_current) + share) / double(m_items.size()));
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &RemoteLoader::onReplyFinished);
}

void RemoteLoader::onReplyFinished() {
    QNetworkReply* reply = m_reply;
    // Cleared before any signal goes out, since scheduleNext() refuses to post while a reply is
    // set.
    m_reply = nullptr;
    if (!reply || m_current < 0)
        return;
    reply->deleteLater();
    const QPointer<RemoteLoader> self(this);
    Item& item = m_items[m_current];
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // We cancel only by abort(), which disconnects first: this is the transfer time-out.
        failItem(item, QStringLiteral("timed out after %1 ms").arg(m_timeoutMs));
    } else if (status.isValid() && status.toInt() >= 400) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // Qt also sets an error for these statuses, so this branch precedes the general one to
        // give "HTTP 404 Not Found"; trimmed() drops the trailing space when the server sent no
        // phrase.
        failItem(item, QStringLiteral("HTTP %1 %2").arg(status.toInt()).arg(phrase).trimmed());
    } else if (reply->error() != QNetworkReply::NoError) {
        failItem(item, reply->errorString());
    } else {
        finishItem(item, reply->readAll());
    }
    if (self)
        scheduleNext();
}

void RemoteLoader::finishItem(Item& item, const QByteArray& bytes) {
    if (item.kind == Kind::Image) {
        QImage image;
        if (!image.loadFromData(bytes)) {
            failItem(item, QStringLiteral("not a readable picture"));
            return;
        }
        item.image = image;
    } else {
        item.data = bytes;
    }
    item.done = true;
    // Copied because a progressChanged() receiver may call add(), which can move the items in
    // memory and leave the reference dangling.
    const QString name = item.name;
    setProgress(double(m_current + 1) / double(m_items.size()));
    if (!m_aborted)
        emit itemLoaded(name);
}

void RemoteLoader::failItem(Item& item, const QString& reason) {
    item.done = true;
    item.failed = true;
    const QString name = item.name;
    const QString source = item.source;
    // A failed item counts towards progress like a loaded one: the first of four gives 0.25.
    setProgress(double(m_current + 1) / double(m_items.size()));
    if (!m_aborted)
        emit itemFailed(name, source, reason);
}

void RemoteLoader::setProgress(double ratio) {
    ratio = qBound(0.0, ratio, 1.0);
    // Progress never falls when items are added midway. With one of two done the ratio is 0.5;
    // after two more are added, finishing the second gives 2 / 4 = 0.5 and no signal is sent.
    if (ratio <= m_progress || m_aborted)
        return;
    m_progress = ratio;
    emit progressChanged(ratio);
}

const RemoteLoader::Item* RemoteLoader::find(const QString& name) const {
    for (const auto& item : m_items) {
        // With duplicate names the first added is returned, even if it failed.
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

QByteArray RemoteLoader::data(const QString& name) const {
    const Item* item = find(name);
    // Empty bytes can mean an unknown name, an item not loaded yet, a failure or a picture, whose
    // content is kept in image instead.
    return item ? item->data : QByteArray();
}

QImage RemoteLoader::image(const QString& name) const {
    const Item* item = find(name);
    return item ? item->image : QImage();
}

QStringList RemoteLoader::failedNames() const {
    QStringList names;
    for (const auto& item : m_items) {
        if (item.failed)
            names << item.name;
    }
    return names;
}

} // namespace kf
