#pragma once

#include "engine/net/ServerClient.h"
#include "protocol/DataObject.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// A player that plays foul: it challenges a victim like a challenger would (the room with its
// thirteen variables, the invitation, its ready flag), and once the match runs sends what no
// honest game sends: wrong types, numbers that are not numbers or are infinite, indexes out of
// range or of the wrong kind of pickup, a spoofed "tmo" and "godi", positions off the field, and
// writes into the victim's slots of the two-slot room variables. Then it leaves the match ("ildg")
// and goes back to the lobby for the next one.
class HostilePeer : public QObject {
    Q_OBJECT
public:
    HostilePeer(quint16 tcpPort, quint16 udpPort, QString name, QString victim, QStringList matches,
                QObject* parent = nullptr);

    void start();
    bool done() const { return m_done; }
    const QString& failure() const { return m_failure; }
    // Requests sent of each kind, and the victim-slot writes the server took (none expected).
    int sent() const { return m_sent; }
    int victimSlotChanges() const { return m_victimSlotChanges; }

private:
    void onEvent(kf::Event& e);
    void challenge();
    void attack();
    void leave();
    void send(const QString& code, const kf::proto::DataObject& data);
    void fail(const QString& why);

    kf::ServerClient m_client;
    QString m_name, m_victim;
    QStringList m_matches;
    int m_match = 0;
    int m_victimId = 0;
    bool m_inLobby = false;
    bool m_challenged = false;
    bool m_done = false;
    QString m_failure;
    int m_sent = 0;
    int m_victimSlotChanges = 0;
    QTimer m_poll;
};
