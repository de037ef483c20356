#pragma once

#include "game/ui/popup/PopUp.h"

#include <QList>
#include <QVariantMap>

namespace kf {
class AssetManager;
class Button;
class Event;
class Image;
class TextField;
namespace proto {
class DataObject;
}
} // namespace kf
class PlayerActivity;

// The single-player result ("singlePlayerGameOverPopup"), made with {numOfStars: 0..3} when a
// practice run or an infiltration level ends. Its pictures come from the current UI state's store
// (the single-player section's).
//
// show() fades it in, shows the level's coins, kills and chips, asks the server for the player
// activity and then: with 0 stars says "YOU LOSE !!" and books an infiltration level as lost
// (in memory; nothing is saved); with 1 to 3 stars keeps the level's best stars, unlocks the next
// level after the newest one, lights the stars, pays the completion reward (infiltration) and
// the rank-up reward, books the level in the profile (updateProfile) and counts the numbers up.
//
// Home goes back to the menu, Retry sends "reloadMatch" and Next "nextMatch" on the root object;
// each closes the result with a 0.2 s fade and "close". The result closes once: after the first
// of Home, Retry, Next or the panel's LOGIN has acted, nothing on it takes another tap.
class GameOverScreen : public PopUp {
    Q_OBJECT
public:
    static constexpr double StarsDelay = 1.0;
    static constexpr double StarFade = 0.2;
    static constexpr double StarStagger = 0.1;
    static constexpr double CountDelay = 0.5;
    static constexpr double CountDuration = 0.5;

    explicit GameOverScreen(const QVariantMap& data = {});

    void show() override;
    void hide() override;
    void dispose() override;

    // Gives the pop-up registry this class's maker.
    static void registerPopUp();

    // The buttons' actions.
    void onHome();
    void onRetry();
    void onNext();
    void onShare();
    void onTweet();
    // An extension response of the multiplayer client ("dbr" with "id" 3 fills the panel).
    void onExtensionResponse(const QString& command, const kf::proto::DataObject& params);

    quint32 numOfStars() const { return m_numOfStars; }
    bool goToMenu() const { return m_goToMenu; }
    bool isClosing() const { return m_closing; }
    kf::TextField* statusText() const { return m_status; }
    kf::TextField* coinText() const { return m_coinText; }
    kf::TextField* chipText() const { return m_chipText; }
    kf::TextField* killText() const { return m_killText; }
    kf::Image* chipIcon() const { return m_chipIcon; }
    kf::Image* chipGlow() const { return m_chipGlow; }
    kf::Image* star(int i) const { return m_stars.value(i - 1); }
    kf::Image* ribbon() const { return m_ribbon; }
    kf::Button* homeButton() const { return m_home; }
    kf::Button* retryButton() const { return m_retry; }
    kf::Button* nextButton() const { return m_next; }
    kf::Button* shareButton() const { return m_share; }
    kf::Button* tweetButton() const { return m_tweet; }
    PlayerActivity* playerActivity() const { return m_activity; }

private:
    void build(kf::AssetManager* assets);
    void setUpNextAndShare();
    void bookLevel(quint32 stars);
    void logGameOver(bool won, quint32 stars);
    void logButton(const QString& name);
    void trackTap(const QString& label);
    void startClosing();
    void onPanelClose();
    void setStatus(const QString& text);

    quint32 m_numOfStars = 0;
    bool m_goToMenu = false;
    bool m_closing = false;
    bool m_listening = false;
    kf::Image* m_ribbon = nullptr;
    kf::TextField* m_status = nullptr;
    QList<kf::Image*> m_stars;
    kf::Image* m_chipGlow = nullptr;
    kf::Image* m_chipIcon = nullptr;
    kf::TextField* m_chipText = nullptr;
    kf::TextField* m_coinText = nullptr;
    kf::TextField* m_killText = nullptr;
    kf::Button* m_home = nullptr;
    kf::Button* m_retry = nullptr;
    kf::Button* m_next = nullptr;
    kf::Button* m_share = nullptr;
    kf::Button* m_tweet = nullptr;
    PlayerActivity* m_activity = nullptr;
};
