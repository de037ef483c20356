/*
 * Shows a ranking in a pop-up and refills it whenever the chosen table changes. select() stores
 * the choice and sends a request; the answer arrives later as a network event, passes the filter
 * in onExtensionResponse(), is turned into rows by LeaderBoardRows and becomes the list's items.
 * The listener is therefore attached before the first request and removed as soon as hiding
 * starts. m_selected is shared by both halves: it decides what is asked for and which score is
 * preferred when an answer is read. The row list may not exist yet, so code that uses it either
 * makes it or checks for null.
 */
#include "game/ui/lb/LeaderBoard.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/ui/PickerList.h"
#include "engine/ui/ScrollList.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/managers/DBManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/lb/LeaderBoardRows.h"
#include "game/ui/lb/PlayerBox.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Log.h"
#include "game/utils/Pictures.h"
#include "protocol/DataObject.h"

namespace {
constexpr double PanelDelay = 0.4;
constexpr double PanelSeconds = 0.2;
constexpr double PanelDrop = 100;
constexpr double BackdropOutDelay = 0.2;
constexpr double BackdropOutSeconds = 0.3;
constexpr double PickerEntryHeight = 44;

} // namespace

void LeaderBoard::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::LEADERBOARD, [](const QVariantMap&) { return new LeaderBoard; });
}

LeaderBoard::LeaderBoard() {
    addBlackBG(200);
    _blackBG->setAlpha(0);
    _blackBG->addEventListener(kf::TouchEvent::TOUCH, this, &LeaderBoard::onBackdropTouch);
    _holder->setPosition(xPos, yPos);
    m_panel = new kf::Sprite;
    m_panel->setAlpha(0);
    _holder->addChild(m_panel);

    kf::Image* bg = Pictures::centred(PopUpParts::texture(QStringLiteral("Leaderboard/Bg")));
    // Touches on the panel have to land on its background; one that fell through to the backdrop
    // would close the board when it ended.
    bg->setTouchable(true);
    m_panel->addChild(bg);
    const double left = -bg->width() / 2;
    const double top = -bg->height() / 2;

    auto* ribbon = new kf::Image(PopUpParts::texture(QStringLiteral("Leaderboard/HeadingRibbon")));
    // A third of the ribbon stands above the panel's top edge: a ribbon 90 high would begin 30
    // above it.
    ribbon->setPosition(-ribbon->size().width() / 2, top - ribbon->size().height() / 3);
    ribbon->setTouchable(false);
    m_panel->addChild(ribbon);
    kf::TextField* heading = PopUpParts::text(ribbon->size().width(), ribbon->size().height() * 0.78,
                                              QStringLiteral("LEADERBOARD"), 25, true);
    heading->setPosition(ribbon->x(), ribbon->y());
    m_panel->addChild(heading);

    kf::TextField* caption = PopUpParts::label(QStringLiteral("TOP 10 RANKS"), 22);
    caption->setPosition(left + 64, top + 70);
    m_panel->addChild(caption);

    // The drop-down is as high as its entries together, 2 times 44, or 88.
    m_picker = new kf::PickerList(PopUpParts::texture(QStringLiteral("Leaderboard/DropdownSelection_btn")),
                                  220, PickerEntryHeight * ENTRIES.size());
    auto* calloutBg =
        new kf::Image(PopUpParts::texture(QStringLiteral("Leaderboard/DropdownSelection_Bg_01")));
    calloutBg->setAlpha(0.8);
    m_picker->setBackground(calloutBg);
    m_picker->setListPosition(10, 14);
    kf::TextField* label = m_picker->button()->textField();
    label->setFontName(Constants::TEXT_FONT);
    label->setFontSize(16);
    label->setColor(PopUpParts::ink());
    label->setSize(QSizeF(m_picker->button()->width() - 44, m_picker->button()->height() - 8));
    // This sets only the label. m_selected is still -1, so the select(0) in show() counts as a
    // change and sends the first request.
    m_picker->button()->setText(ENTRIES.first());
    m_picker->list()->setRendererFactory([this](const QVariant& item, int index) -> kf::DisplayObject* {
        auto* entry = new kf::Button(kf::Texture(), item.toString());
        entry->textField()->setSize(QSizeF(200, PickerEntryHeight));
        entry->textField()->setFontName(Constants::TEXT_FONT);
        entry->textField()->setFontSize(16);
        entry->textField()->setColor(PopUpParts::ink());
        // A blank face as wide as the entry, so that the whole entry takes the tap.
        QPixmap face(200, int(PickerEntryHeight));
        face.fill(Qt::transparent);
        entry->setUpState(kf::Texture(face));
        // The entry's index is captured by value, because the tap comes long after the factory has
        // returned. It is the same index that select() and ENTRIES use.
        PopUpParts::onTap(entry, [this, index] {
            m_picker->closeList();
            select(index);
        });
        return entry;
    });
    // Both entries are written out here. Another table would also need a case in order(), in the
    // tracking names of select() and in the score choice of onExtensionResponse().
    m_picker->list()->setItems({ENTRIES[0], ENTRIES[1]});
    // -left is the panel's right edge, so a gap of 96 remains between it and the button.
    m_picker->setPosition(-left - m_picker->button()->width() - 96, top + 60);
    m_panel->addChild(m_picker);

    m_close = PopUpParts::button(QStringLiteral("Settings/Close_btn"), {-left - 30, top + 30});
    PopUpParts::onTap(m_close, [this] { hide(); });
    m_panel->addChild(m_close);

    if (PopUpParts::clientConnected())
        makeList();
    setAlpha(0);
}

// Called from the constructor, from show() and for each accepted answer; the check makes the
// repeated calls harmless and keeps the existing list with its items.
void LeaderBoard::makeList() {
    if (m_list)
        return;
    m_list = new kf::ScrollList(ListWidth, ListHeight);
    m_list->setGap(6);
    m_list->setRendererFactory([](const QVariant& item, int) -> kf::DisplayObject* {
        // The keys read here must match those written in onExtensionResponse(). A misspelt one
        // raises no error: it yields an empty string or 0.
        const QVariantMap row = item.toMap();
        auto* box = new PlayerBox;
        const QString id = row.value(QStringLiteral("socialId")).toString();
        // The social id is passed twice, as the first and the fourth argument.
        box->setData(id, row.value(QStringLiteral("displayName")).toString(),
                     row.value(QStringLiteral("rank")).toUInt(), id,
                     row.value(QStringLiteral("score")).toUInt());
        return box;
    });
    // Centred across the panel but moved down by 46, which leaves room for the caption and the
    // picker: the list starts at -365, -197.
    m_list->setPosition(-ListWidth / 2, -ListHeight / 2 + 46);
    m_panel->addChild(m_list);
}

// Gives an empty vector while there is no list, which is the case before the first connection or
// answer and after dispose().
QVector<PlayerBox*> LeaderBoard::rows() const {
    QVector<PlayerBox*> out;
    if (!m_list)
        return out;
    for (int i = 0; i < m_list->numItems(); ++i)
        if (auto* box = qobject_cast<PlayerBox*>(m_list->makeRenderer(i)))
            out.append(box);
    return out;
}

void LeaderBoard::show() {
    kf::Juggler& juggler = kf::Juggler::main();
    PopUp::show();
    juggler.removeTweens(_blackBG);
    juggler.tween(_blackBG, SHOW_SECONDS, this)->animate("alpha", Constants::BLACK_BG_ALPHA);
    juggler.removeTweens(m_panel);
    // The panel enters from 100 above its resting place. It waits 0.4 s, longer than the backdrop
    // takes to darken, and then moves for 0.2 s.
    m_panel->setY(m_panelY - PanelDrop);
    m_panel->setAlpha(0);
    juggler.tween(m_panel, PanelSeconds, this)
        ->delay(PanelDelay)
        ->animate("y", m_panelY)
        ->animate("alpha", 1);
    // A second show() must not add a second listener, or each answer would be handled twice.
    if (!m_listening) {
        m_listening = true;
        if (kf::ServerClient* client = Root::sfx())
            client->addEventListener(
                kf::NetEvent::EXTENSION_RESPONSE,
                [this](kf::Event& e) {
                    auto& net = static_cast<kf::NetEvent&>(e);
                    onExtensionResponse(net.command, net.params);
                },
                this);
    }
    if (PopUpParts::clientConnected())
        makeList();
    // Comes after the listener is in place, so that the answer can't be missed. If table 0 is
    // already selected, nothing is asked and the present rows stay.
    select(0);
    GATracker::trackPageView(GATracker::VIEW_LB_SECTION);
}

void LeaderBoard::select(int index) {
    // Choosing the current entry again is no change: it sends no request and is not tracked.
    if (index < 0 || index >= ENTRIES.size() || index == m_selected)
        return;
    m_selected = index;
    m_picker->button()->setText(ENTRIES[index]);
    GATracker::trackButtonTaps(GATracker::CAT_LB_FILTER_BTN, GATracker::EVENT_BTN_TAP,
                               index == 0 ? QStringLiteral("MATCHES_WON_BTN")
                                          : QStringLiteral("TOTAL_KILLS_BTN"));
    // order() reads m_selected, so the new index has to be stored before this call.
    DBManager::getLeaderBoard(order());
}

void LeaderBoard::onExtensionResponse(const QString& command, const kf::proto::DataObject& params) {
    // The answer's database command number is read under the PLAYER_ID key. An answer without it
    // gives -1, which doesn't match the leaderboard's number, so it is ignored like the answers to
    // other commands.
    if (!m_listening || command != Constants::EXT_DATABASE_RESPONSE ||
        params.getInt(Constants::PLAYER_ID, -1) != Constants::EXT_DATABASE_LEADERBOARD)
        return;
    // The client may have connected only after the board was shown; in that case the list is made
    // here, just before it is needed.
    makeList();
    QVariantList items;
    for (const LeaderBoardRows::Row& row : LeaderBoardRows::read(params, m_selected == 1))
        items.append(QVariantMap{{QStringLiteral("socialId"), row.socialId},
                                 {QStringLiteral("displayName"), row.displayName},
                                 {QStringLiteral("rank"), row.rank},
                                 {QStringLiteral("score"), row.score}});
    // The items are replaced as a whole, so an answer without usable rows empties the list.
    m_list->setItems(items);
}

void LeaderBoard::onBackdropTouch(kf::TouchEvent& event) {
    if (PopUpParts::endsOn(event, _blackBG))
        hide();
}

void LeaderBoard::hide() {
    if (m_hiding || isDisposed())
        return;
    // Nothing resets this flag, so each instance hides and sends "close" once, however many taps
    // on the button or the backdrop follow.
    m_hiding = true;
    m_listening = false;
    // Answers that arrive during the fade must no longer reach the board.
    if (kf::ServerClient* client = Root::sfx())
        client->removeListenersOwnedBy(this);
    m_picker->closeList();
    _holder->setTouchable(false);
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.removeTweens(m_panel);
    juggler.removeTweens(_blackBG);
    // The panel leaves downwards, from 0 to 100, going on in the direction in which it came.
    juggler.tween(m_panel, PanelSeconds, this)->animate("y", m_panelY + PanelDrop)->animate("alpha", 0);
    // The backdrop waits the 0.2 s that the panel needs, then fades for 0.3 s, so "close" is sent
    // 0.5 s after the call.
    juggler.tween(_blackBG, BackdropOutSeconds, this)
        ->delay(BackdropOutDelay)
        ->animate("alpha", 0)
        ->onComplete([this] { sendClose(PopUps::LEADERBOARD); });
}

void LeaderBoard::dispose() {
    // Repeated from hide() because disposal can come without it. The listener captures this
    // pointer and must not outlive the board.
    if (kf::ServerClient* client = Root::sfx())
        client->removeListenersOwnedBy(this);
    m_listening = false;
    // Drops the tweens started with this board as owner, among them the one whose completion sends
    // "close", before the children they animate are disposed of.
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    m_panel = nullptr;
    m_picker = nullptr;
    m_list = nullptr;
    m_close = nullptr;
}
