#pragma once

#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/ProfileBadge.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace kf {
class Event;
class ServerClient;
class Stage;
} // namespace kf
class BubbleNotifications;
class ProfileBadge;

// The one maker of notification bubbles (reached as Root::notificationManager()). Timed bubbles by
// sub-type, one progress bubble at a time, the trophy bubble, and the profile badge; bubbles of its
// own from the multiplayer client: a challenge received, and a user entering the lobby while the
// list of online users holds exactly one user.
//
// The repeat rule: it remembers the sub-type of the last timed bubble it showed; a request of that
// sub-type is dropped until some such bubble has gone. GameData::showNotifications false drops
// timed, progress and trophy bubbles (not those from the server).
class NotificationManager : public QObject {
    Q_OBJECT
public:
    // Bubbles that have entered and not yet gone: where the next one stops.
    static inline quint32 numOfTopNotifications = 0;

    // `stage` is where bubbles go (Root's stage when none is given).
    explicit NotificationManager(kf::ServerClient* client, kf::Stage* stage = nullptr, QObject* parent = nullptr);

    void connectionBubble(const QString& subType, const QStringList& params = {});
    void showProgressBubble(const QString& subType);
    void setProgressMsg(const QString& msg);
    void hideProgressBubble();
    void showTrophyBubble();
    void showProfileBubble();
    void hideProfileBubble();

    const QString& activeSubType() const { return m_activeSubType; }
    BubbleNotifications* progressBubble() const { return m_progress; }
    ProfileBadge* profileBadge() const { return m_badge; }

private:
    kf::Stage* stage() const;
    BubbleNotifications* addBubble(const QString& subType, const QStringList& params);
    void onUserEnterRoom(kf::Event& event);
    void onInvitation(kf::Event& event);

    QPointer<kf::ServerClient> m_client;
    QPointer<kf::Stage> m_stage;
    QString m_activeSubType;
    QPointer<BubbleNotifications> m_progress;
    QPointer<ProfileBadge> m_badge;
};
