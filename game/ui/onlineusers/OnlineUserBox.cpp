/*
 * Builds a row's pictures, text and buttons once, then refills them from a server user whenever
 * setValues() is called. The raw variant is kept beside the checked values, so a tap on the row
 * can pass on the user as it was received. Opening and closing the panel moves it in and out of
 * the display list, then has the owning list lay out its rows for the new height.
 */
#include "game/ui/onlineusers/OnlineUserBox.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/ui/ImageLoader.h"
#include "engine/ui/ScrollList.h"
#include "game/ui/onlineusers/StatBox.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/uistates/lobby/LobbySection.h"

OnlineUserBox::OnlineUserBox(kf::ScrollList* list, QObject* parent) : kf::Sprite(parent), m_list(list) {
    const kf::AssetManager* store = LobbySection::lobbyAssets;
    // Created with the row as parent but not yet a display child; showStats() adds it.
    m_statBox = new StatBox(this);
    m_statBox->setPosition(10, 0);
    m_statBox->setVisible(false);
    addChild(LobbyLook::image(store, QStringLiteral("OpponentList_Bg")));
    m_picture = new kf::ImageLoader(LobbyLook::texture(store, QStringLiteral("ProfilePic")));
    m_picture->setPosition(14, 11);
    addChild(m_picture);
    m_name = LobbyLook::text(250, 44, {}, 23, Qt::AlignLeft);
    m_name->setPosition(94, 20);
    addChild(m_name);
    m_stats = LobbyLook::button(store, QStringLiteral("Opp_stats/Stats_btn_01"), QStringLiteral("STATS"), 20);
    m_stats->setName(STATS_BUTTON);
    m_stats->setPosition(334, 20);
    addChild(m_stats);
    m_play = LobbyLook::button(store, QStringLiteral("PlayWithMe_btn"), QStringLiteral("PLAY WITH ME"), 20);
    m_play->setName(PLAY_BUTTON);
    m_play->setPosition(432, 16);
    addChild(m_play);
}

void OnlineUserBox::setValues(const QVariant& user) {
    m_user = user;
    const std::optional<OnlineUser> read = OnlineUser::read(user);
    // A variant without a user gives default values, so a reused row keeps nothing of the player
    // it showed before.
    m_values = read.value_or(OnlineUser{});
    // Stays unfiltered, unlike the shown name, which goes through plainName() when there is no
    // display name.
    m_playerName = m_values.serverName();
    m_name->setText(m_values.displayName.isEmpty() ? OnlineUser::plainName(m_playerName)
                                                   : m_values.displayName);
    m_values.loadPicture(m_picture);
    m_statBox->setStats(m_values.globalRank, m_values.kills, m_values.deaths, m_values.played, m_values.won,
                        m_values.lost);
}

void OnlineUserBox::showStats() {
    if (!m_statsOpen) {
        m_statsOpen = true;
        // Out from behind the row to just below its top, behind the row's own pictures.
        addChildAt(m_statBox, 0);
        m_statBox->setY(STATS_OFFSET);
        m_statBox->setVisible(true);
    }
    if (m_list)
        m_list->layoutRows();
}

void OnlineUserBox::hideStats() {
    if (m_statsOpen) {
        m_statsOpen = false;
        m_statBox->setVisible(false);
        m_statBox->setY(0);
        removeChild(m_statBox);
        // The row becomes the parent again after the removal, as in the constructor, so the panel
        // is still owned while off display.
        m_statBox->setParent(this);
    }
    if (m_list)
        m_list->layoutRows();
}

// Climbs from the object itself towards the root, so a row passed in returns itself; null or an
// object outside a row gives nullptr.
OnlineUserBox* OnlineUserBox::rowOf(kf::DisplayObject* object) {
    for (kf::DisplayObject* o = object; o; o = o->parent())
        if (auto* row = qobject_cast<OnlineUserBox*>(o))
            return row;
    return nullptr;
}
