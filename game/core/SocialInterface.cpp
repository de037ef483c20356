#include "game/core/SocialInterface.h"

#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"

namespace {
void errorBubble(const QString& code) {
    if (Root::root() && Root::root()->notificationManager())
        Root::root()->notificationManager()->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {code});
}
} // namespace

SocialInterface::SocialInterface(QObject* parent) : QObject(parent) {}

void SocialInterface::initSocial() {
    log(this, "social network not supported on this device");
    GameData::fbIsLoggedIn = false;
    CustomSFXEvent failed(CustomSFXEvent::FB_LOGGED_FAILED);
    dispatchEvent(failed);
}

void SocialInterface::loginWithFB() {
    errorBubble(BubbleNotifications::FB_ERROR);
    GameData::fbIsLoggedIn = false;
}

void SocialInterface::facebookShareDialog() {
    errorBubble(BubbleNotifications::FB_ERROR);
}

void SocialInterface::postTwitterTweet(const QString&) {
    errorBubble(BubbleNotifications::TWITTER_ERROR);
}

void SocialInterface::shareGenericMsg() {
    errorBubble(BubbleNotifications::GENERIC_SHARE_ERROR);
}
