#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Button;
class Event;
class Image;
class Quad;
class TextField;
} // namespace kf

// The achievement-unlocked pop-up: one achievement at a time, with a share offer. The menu map's
// root (GameUI) makes one with every build of the map, adds it hidden on top of the stage at the
// stage centre, shows it for each announced achievement and disposes it with the map.
//
// show(achID): the message "You have unlocked " + the id's piece of the table +
// " Would you like to share it with your friends ?" and the id's picture; it fades in over 0.8 s
// (shown again while visible, it takes the new message and picture). "SHARE" reports the tap,
// opens the social network's share dialog and hides; "NOT NOW !!" and a touch that ends on the
// backdrop hide. Hiding fades out over 0.2 s and then has the next queued achievement announced
// (AchievementsManager::checkAchievementsStack), so a queue is worked off one pop-up at a time.
class UnlockedPopUp : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double SHOW_SECONDS = 0.8;
    static constexpr double HIDE_SECONDS = 0.2;
    static constexpr double OVERHANG = 200;
    static inline const QString SHARE_BTN = QStringLiteral("shareAchievement");
    static inline const QString NOT_NOW_BTN = QStringLiteral("notNow");

    // The pop-up's own table of message pieces and pictures, by achievement id 0 to 9.
    struct Entry {
        const char* piece;
        const char* picture;
    };
    static const Entry* entry(int achID);
    // The whole message for an id ("-" for an id outside the table).
    static QString messageFor(int achID);

    explicit UnlockedPopUp(QObject* parent = nullptr);

    void show(int achID);
    void hide();

    bool isShowing() const { return visible() && !m_hiding; }
    int shownID() const { return m_shownID; }
    QString message() const;
    QString iconName() const { return m_iconName; }
    kf::Button* shareButton() const { return m_share; }
    kf::Button* notNowButton() const { return m_notNow; }
    kf::Quad* backdrop() const { return m_backdrop; }

private:
    void onBackdropTouch(kf::Event& e);
    void setIcon(const QString& name);

    kf::Quad* m_backdrop = nullptr;
    kf::Image* m_panel = nullptr;
    kf::Image* m_icon = nullptr;
    kf::TextField* m_message = nullptr;
    kf::Button* m_share = nullptr;
    kf::Button* m_notNow = nullptr;
    QString m_iconName;
    int m_shownID = -1;
    bool m_hiding = false;
};
