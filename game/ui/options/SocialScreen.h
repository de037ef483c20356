#pragma once

#include "game/ui/popup/PopUp.h"

namespace kf {
class Button;
class TouchEvent;
} // namespace kf

// The share screen "socialScreen": a row of five buttons across the stage's centre (tweet,
// generic share, share dialog, invite, more games) over a backdrop. A tap on a button leaves it
// open; only a touch that ends on the backdrop closes it (a fade out over 0.2 s, then "close").
class SocialScreen : public PopUp {
    Q_OBJECT
public:
    static constexpr double TweetX = -290;
    static constexpr double GenericShareX = -150;
    static constexpr double ShareDialogX = 0;
    static constexpr double InviteX = 150;
    static constexpr double MoreGamesX = 290;

    SocialScreen();

    static void registerPopUp();

    void hide() override;

    kf::Button* tweetButton() const { return m_tweet; }
    kf::Button* genericShareButton() const { return m_generic; }
    kf::Button* shareDialogButton() const { return m_dialog; }
    kf::Button* inviteButton() const { return m_invite; }
    kf::Button* moreGamesButton() const { return m_moreGames; }

    void onTweet();
    void onGenericShare();
    void onShareDialog();
    void onInvite();
    void onMoreGames();

    // The invite of the options row and of this screen: while logged in to the social network, the
    // tap "FB_INVITE_BTN" and the app-request dialog; otherwise the social login starts instead.
    static void inviteFriends();

private:
    void onBackdropTouch(kf::TouchEvent& event);

    kf::Button* m_tweet = nullptr;
    kf::Button* m_generic = nullptr;
    kf::Button* m_dialog = nullptr;
    kf::Button* m_invite = nullptr;
    kf::Button* m_moreGames = nullptr;
    bool m_hiding = false;
};
