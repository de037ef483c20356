/*
 * Fills the static hooks and registrations through which the menu reaches its community pop-ups,
 * then copies the store links from the service settings into Constants. Root::start calls it once,
 * before it builds the UIManager, so the makers are in place when the UI first asks for a pop-up.
 */
#include "game/core/CommunityWiring.h"

#include "engine/services/ServiceSettings.h"
#include "game/data/Constants.h"
#include "game/ui/GameUI.h"
#include "game/ui/credits/CreditsScreen.h"
#include "game/ui/gameover/SharableImage.h"
#include "game/ui/info/FeedbackPopup.h"
#include "game/ui/info/InfoScreen.h"
#include "game/ui/info/RatePopUp.h"
#include "game/ui/lb/LeaderBoard.h"
#include "game/ui/options/GameOptions.h"
#include "game/ui/options/SocialScreen.h"
#include "game/ui/profile/ProfileBubble.h"
#include "game/ui/settings/SettingsPopUp.h"

void CommunityWiring::install(const kf::ServiceSettings& services) {
    SettingsPopUp::registerPopUp();
    CreditsScreen::registerPopUp();
    SocialScreen::registerPopUp();
    LeaderBoard::registerPopUp();
    RatePopUp::registerPopUp();
    FeedbackPopup::registerPopUp();
    ProfileBubble::install();
    GameOptions::install();
    SharableImage::joinResult();
    GameUI::infoScreenMaker = [] { return new InfoScreen; };

    const QString host = services.text(QStringLiteral("store"), QStringLiteral("host"));
    // An empty host leaves Constants::storeHost as it is. The review link below is overwritten
    // even when empty, since empty is a meaningful value there.
    if (!host.isEmpty())
        Constants::storeHost = host;
    Constants::reviewLinkBase = services.text(QStringLiteral("store"), QStringLiteral("reviewLink"));
}
