#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;

namespace kf {

// Loads files by URL (http, https) or by local path: text and XML as bytes, pictures as images.
//
// A loader is a queue: add() items, start(), and they load one after another in the order added.
// progressChanged() reports the share of the whole queue done, from 0 to 1 (an item counts by the
// bytes received while it loads); every item ends in itemLoaded() or itemFailed() (with its source
// and a reason), and completed() follows the last one. Nothing is retried. One file is a queue of
// one. Results stay readable through data() / image() after the queue has completed.
//
// Each request times out after timeoutMs() without data (15 s unless set). All signals come from
// the event loop, never from inside add() or start().
//
// The loader has an owner, its parent unless setOwner() names another. When the owner is
// destroyed, or Lifetime::ended(owner) is called, every download is aborted and no signal is sent
// afterwards. Destroying the loader aborts the same way.
class RemoteLoader : public QObject {
    Q_OBJECT
public:
    enum class Kind { Data, Image };
    static constexpr int DefaultTimeoutMs = 15000;
    // The placeholder that addWithId() and fillId() replace.
    static constexpr const char* IdPlaceholder = "{id}";

    explicit RemoteLoader(QObject* parent = nullptr);
    ~RemoteLoader() override;

    void setOwner(QObject* owner);
    QObject* owner() const { return m_owner; }

    void setTimeoutMs(int ms);
    int timeoutMs() const { return m_timeoutMs; }

    // `source`: "http://..." or "https://...", a "file:" URL, or a local path (resources too).
    void add(const QString& name, const QString& source, Kind kind);
    // Fills `id` into the template's {id}. The id must be plain ASCII digits; any other id makes
    // the item fail without a request.
    void addWithId(const QString& name, const QString& urlTemplate, const QString& id, Kind kind);
    // The template with {id} replaced, or an empty string when the id is not plain digits.
    static QString fillId(const QString& urlTemplate, const QString& id);

    void start();
    // Stops everything silently: the current request is cancelled, no further signal is sent.
    void abort();

    bool isRunning() const { return m_running; }
    bool isAborted() const { return m_aborted; }
    int count() const { return int(m_items.size()); }
    double progress() const { return m_progress; }

    QByteArray data(const QString& name) const;
    QImage image(const QString& name) const;
    // Names of the items that failed so far, in queue order.
    QStringList failedNames() const;

signals:
    void progressChanged(double ratio);
    void itemLoaded(const QString& name);
    void itemFailed(const QString& name, const QString& source, const QString& reason);
    void completed();

private:
    struct Item {
        QString name;
        QString source;
        Kind kind = Kind::Data;
        QString presetError; // fails without loading when set
        bool done = false;
        bool failed = false;
        QByteArray data;
        QImage image;
    };

    void scheduleNext();
    void processNext();
    void loadLocal(Item& item);
    void loadRemote(Item& item);
    void onReplyFinished();
    void finishItem(Item& item, const QByteArray& bytes);
    void failItem(Item& item, const QString& reason);
    void setProgress(double ratio);
    void ownerGone(const QObject* owner);
    const Item* find(const QString& name) const;

    QVector<Item> m_items;
    int m_current = -1;
    double m_progress = 0.0;
    bool m_running = false;
    bool m_scheduled = false;
    bool m_aborted = false;
    int m_timeoutMs = DefaultTimeoutMs;
    QPointer<QObject> m_owner;
    QMetaObject::Connection m_ownerConnection;
    int m_lifetimeToken = 0;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace kf
