/*
 * Shows the result of a single-player match, books a win in the player's profile and leads on to
 * the menu, a replay or the next level. The constructor lays everything out and sets the Next
 * button; show() fills in the numbers, starts listening for the player-activity answer and then
 * either reports a loss or hands over to bookLevel(). The rewards are added straight to the coin
 * and chip totals in GameData, so the order of reading, paying and saving matters. The ways out
 * meet in hide(), where m_closing stops further taps and m_goToMenu decides what happens after the
 * fade.
 */
#include "game/ui/singleplayergameover/GameOverScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "game/utils/Log.h"

#include <algorithm>

namespace {
// These ids are compared with GameData::CURRENT_MATCH_TYPE; the second one also finds the level
// settings in GameData::singlePlayerMatches.
constexpr qint32 kPractice = 2;
constexpr qint32 kInfiltration = 4;
constexpr double kStatusWidth = 400;
constexpr double kStatusHeight = 60;

// Returns a pointer into GameData's own list, or null if the list has no such entry. Use it at
// once and don't store it, because a change to the list can leave it dangling. Looping over the
// const view keeps Qt from detaching the list.
const MatchType* infiltrationRecord() {
    for (const MatchType& type : std::as_const(GameData::singlePlayerMatches))
        if (type.id == kInfiltration)
            return &type;
    return nullptr;
}

// One line that shrinks to fit its box.
kf::TextField* label(double w, double h, const QString& s, double size) {
    auto* field = new kf::TextField(w, h, s);
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    field->setWordWrap(false);
    field->setMinFontSize(12);
    field->setAutoScale(true);
    field->setTouchable(false);
    return field;
}

// Counts a number in a text field from `from` to `to`, linearly, showing whole numbers.
void countUp(kf::TextField* field, double from, double to, double seconds, double delay) {
    // The conversion to quint32 cuts off the fraction, so 2.9 shows as 2, and max() keeps a
    // negative value from reaching the unsigned conversion, where it would be undefined.
    kf::Juggler::main()
        .tween(field, seconds, field)
        ->animate([field](double v) { field->setText(QString::number(quint32(std::max(0.0, v)))); }, from, to)
        ->ease(kf::Ease::Linear)
        ->delay(delay);
}

// The index of the rank a total of stars holds, or -1 without ranks.
int rankFor(quint32 stars) {
    return GameData::playerRanks.isEmpty() ? -1 : PlayerRankData::rankIndexFor(GameData::playerRanks, stars);
}
} // namespace

GameOverScreen::GameOverScreen(const QVariantMap& data) {
    // A missing "numOfStars" reads as 0, which show() treats as a loss.
    const quint32 stars = data.value(QStringLiteral("numOfStars")).toUInt();
    // Anything above three is read as three.
    m_numOfStars = std::min<quint32>(stars, 3);
    build(Root::currentAssets());
    setUpNextAndShare();
}

void GameOverScreen::build(kf::AssetManager* assets) {
    // Without an asset manager each picture gets an empty texture, so the layout code below can
    // still create all its objects.
    auto tex = [assets](const QString& name) { return assets ? assets->getTexture(name) : kf::Texture(); };
    addBlackBG(200);
    _holder->setPosition(xPos, yPos);

    auto* bg = new kf::Image(tex(QStringLiteral("BG_2")));
    bg->setPosition(-bg->size().width() / 2, -bg->size().height() / 2);
    _holder->addChild(bg);

    m_ribbon = new kf::Image(tex(QStringLiteral("Ribbon")));
    _holder->addChild(m_ribbon);
    m_status = label(kStatusWidth, kStatusHeight, QStringLiteral("LEVEL -"), 40);
    m_status->setBold(true);
    m_status->setPosition(-kStatusWidth / 2, -304 - kStatusHeight / 2);
    _holder->addChild(m_status);

    auto* plate = new kf::Image(tex(QStringLiteral("gameover/star_gray")));
    plate->setPosition(-plate->size().width() / 2, -262);
    _holder->addChild(plate);
    const QSizeF plateSize = plate->size();
    // Over the plate's three grey stars: left, middle (higher), right.
    const double starSlots[3][2] = {{0.22, 0.52}, {0.5, 0.42}, {0.78, 0.52}};
    for (int i = 0; i < 3; ++i) {
        auto* star = new kf::Image(tex(QStringLiteral("gameover/star_%1").arg(i + 1)));
        // A slot gives the star's centre as a fraction of the plate, and half the star's size is
        // taken off to get its corner. With a plate 400 wide at x = -200 and a star 80 wide, the
        // first slot gives -200 + 88 - 40 = -152.
        star->setPosition(plate->x() + plateSize.width() * starSlots[i][0] - star->size().width() / 2,
                          plate->y() + plateSize.height() * starSlots[i][1] - star->size().height() / 2);
        // The stars start both hidden and transparent; bookLevel() makes the earned ones visible
        // as their fades begin.
        star->setVisible(false);
        star->setAlpha(0);
        m_stars.append(star);
        _holder->addChild(star);
    }

    // The three counts: coins, kills, chips.
    const double countsY = -70;
    auto* coin = new kf::Image(tex(QStringLiteral("gameover/coin_icon")));
    coin->setPosition(-300, countsY - coin->size().height() / 2);
    _holder->addChild(coin);
    m_coinText = label(110, 44, QStringLiteral("-"), 30);
    m_coinText->setHAlign(Qt::AlignLeft);
    m_coinText->setPosition(-228, countsY - 22);
    _holder->addChild(m_coinText);

    auto* kills = new kf::Image(tex(QStringLiteral("gameover/Kills_icon")));
    kills->setPosition(-80, countsY - kills->size().height() / 2);
    _holder->addChild(kills);
    m_killText = label(110, 44, QStringLiteral("-"), 30);
    m_killText->setHAlign(Qt::AlignLeft);
    m_killText->setPosition(-8, countsY - 22);
    _holder->addChild(m_killText);

    m_chipGlow = new kf::Image(tex(QStringLiteral("gameover/BackLight_Effect")));
    m_chipGlow->setPosition(172 - m_chipGlow->size().width() / 2, countsY - m_chipGlow->size().height() / 2);
    m_chipGlow->setTouchable(false);
    _holder->addChild(m_chipGlow);
    m_chipIcon = new kf::Image(tex(QStringLiteral("gameover/Chips")));
    m_chipIcon->setPosition(172 - m_chipIcon->size().width() / 2, countsY - m_chipIcon->size().height() / 2);
    _holder->addChild(m_chipIcon);
    m_chipText = label(110, 44, QStringLiteral("-"), 30);
    m_chipText->setHAlign(Qt::AlignLeft);
    m_chipText->setPosition(212, countsY - 22);
    _holder->addChild(m_chipText);

    // Home, Retry, Next; share and tweet at the right.
    const double buttonsY = 20;
    auto button = [&](const QString& name, double centreX, double centreY) {
        auto* b = new kf::Button(tex(name));
        // Callers give the centre of the button, while setPosition() takes its corner.
        b->setPosition(centreX - b->width() / 2, centreY - b->height() / 2);
        _holder->addChild(b);
        return b;
    };
    m_home = button(QStringLiteral("gameover/Home_btn"), -140, buttonsY);
    m_retry = button(QStringLiteral("gameover/Retry_btn"), 0, buttonsY);
    m_next = button(QStringLiteral("gameover/Next_btn"), 140, buttonsY);
    m_share = button(QStringLiteral("gameover/Fb"), 300, buttonsY - 40);
    m_tweet = button(QStringLiteral("gameover/twitter"), 300, buttonsY + 40);
    m_home->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onHome(); }, this);
    m_retry->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onRetry(); }, this);
    m_next->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onNext(); }, this);
    m_share->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onShare(); }, this);
    m_tweet->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onTweet(); }, this);

    m_activity = new PlayerActivity(assets);
    m_activity->setPosition(0, 196);
    _holder->addChild(m_activity);
    m_activity->addEventListener(PlayerActivity::CLOSE, [this](kf::Event&) { onPanelClose(); }, this);
}

// Runs at construction and again from bookLevel(), because a win can unlock the next level and so
// change the answer for Next.
void GameOverScreen::setUpNextAndShare() {
    m_ribbon->setScale(0.8);
    // Centres the ribbon on (0, -304), the same point on which the status text is centred.
    m_ribbon->setPosition(-m_ribbon->width() / 2, -304 - m_ribbon->height() / 2);
    bool nextEnabled = false;
    if (GameData::CURRENT_MATCH_TYPE == kInfiltration) {
        const MatchType* record = infiltrationRecord();
        const quint32 total = record ? record->totalLevels : 0;
        const quint32 n = GameData::currentMapNumber;
        const qsizetype unlocked = GameData::playerProfile ? GameData::playerProfile->singlePlayerLevels().size() : 0;
        // The list of levels has one entry for each unlocked level, so level n + 1 is open when
        // the list is longer than n. On level 3 of 10, four entries enable Next and three don't;
        // on level 10 it stays off because there is nothing after it.
        nextEnabled = n != total && unlocked > qsizetype(n);
    }
    m_next->setEnabled(nextEnabled);
    m_share->setVisible(GameData::fbIsLoggedIn);
    m_tweet->setVisible(GameData::fbIsLoggedIn);
    m_activity->update();
}

void GameOverScreen::setStatus(const QString& text) {
    m_status->setText(text); // shrinks to fit its box
}

void GameOverScreen::show() {
    GATracker::trackPageView(QStringLiteral("viewGameOverScreen"));
    PopUp::show();
    const bool practice = GameData::CURRENT_MATCH_TYPE == kPractice;
    const bool infiltration = GameData::CURRENT_MATCH_TYPE == kInfiltration;
    if (practice) {
        setStatus(QStringLiteral("PRACTICE OVER"));
        // An unset hook is an empty std::function, and calling that would throw, so it is tested
        // first.
        if (GameOverLinks::setCompletedObjective)
            GameOverLinks::setCompletedObjective(1);
    }
    if (infiltration)
        setStatus(QStringLiteral("LEVEL ") + QString::number(GameData::currentMapNumber));

    m_coinText->setText(QString::number(GameData::myCoins));
    m_killText->setText(QString::number(GameData::myKills));
    m_chipText->setText(QString::number(GameData::myChips));
    // With no chips earned, the number is hidden, the icon is dimmed to half and its glow is
    // removed.
    if (GameData::myChips == 0) {
        m_chipText->setVisible(false);
        m_chipIcon->setAlpha(0.5);
        m_chipGlow->setAlpha(0);
    }

    // The flag keeps a second show() from adding the listener twice. It is set even without a
    // client, because onExtensionResponse() ignores its input while the flag is false.
    if (!m_listening) {
        if (kf::ServerClient* client = Root::sfx()) {
            client->addEventListener(
                kf::NetEvent::EXTENSION_RESPONSE,
                [this](kf::Event& e) {
                    auto& net = static_cast<kf::NetEvent&>(e);
                    onExtensionResponse(net.command, net.params);
                },
                this);
        }
        m_listening = true;
    }
    // Sent only after the listener is in place, so that the answer can't arrive unheard.
    if (GameOverLinks::getPlayerActivity)
        GameOverLinks::getPlayerActivity();

    // A loss replaces the status set above, in practice runs too, and returns before bookLevel(),
    // so it lights no stars and pays no reward. Only an infiltration level is recorded as lost.
    if (m_numOfStars == 0) {
        setStatus(QStringLiteral("YOU LOSE !!"));
        if (infiltration && GameData::playerProfile) {
            // A failure to record the loss is logged and goes no further, so the result stays on
            // screen and the analytics event below is still sent.
            try {
                GameData::playerProfile->setMatchData(kInfiltration, false, GameData::myKills, GameData::myDeaths);
            } catch (const std::exception& error) {
                log(this, error.what());
            }
        }
        logGameOver(false, 0);
        return;
    }
    bookLevel(m_numOfStars);
}

// Books a win with k stars, from 1 to 3. The analytics event goes first and so carries the coins
// and chips held before any reward is added. Without a profile the method ends there: no stars
// light up, nothing is paid and the numbers don't count up.
void GameOverScreen::bookLevel(quint32 k) {
    logGameOver(true, k);
    UserProfile* profile = GameData::playerProfile.get();
    if (!profile)
        return;
    const bool infiltration = GameData::CURRENT_MATCH_TYPE == kInfiltration;
    const MatchType* record = infiltrationRecord();
    const quint32 n = GameData::currentMapNumber;
    const quint32 total = record ? record->totalLevels : 0;

    // Must be read before the level's stars are written, since it is compared with the rank
    // afterwards to detect a promotion.
    const int rankBefore = rankFor(profile->getTotalStars());
    // This is a reference, so the changes below go directly into the profile.
    QList<quint32>& levels = profile->singlePlayerLevels();
    // Level n is stored at index n - 1, and a lower result never replaces a better one: with 3
    // stars stored, a replay with 1 star fails the test 3 <= 1 and changes nothing. The check on n
    // keeps n - 1 from wrapping around at 0.
    if (infiltration && n >= 1 && qsizetype(n) <= levels.size() && levels[n - 1] <= k)
        levels[n - 1] = k;
    // Unlocks one more level, with 0 stars, only when the newest one was won and some are still
    // locked. With 4 of 10 unlocked, winning level 4 makes the list 5 long, while replaying level
    // 2 leaves it alone. At 10 of 10 nothing is added.
    if (infiltration && record && n >= 1 && levels.size() != qsizetype(total) && levels.size() == qsizetype(n))
        levels.append(0);
    // The list may just have grown, so Next has to be worked out again.
    setUpNextAndShare();

    kf::Juggler& juggler = kf::Juggler::main();
    for (quint32 i = 0; i < k && i < quint32(m_stars.size()); ++i) {
        kf::Image* star = m_stars[int(i)];
        // The stars light up one after another, with delays of 1.0, 1.1 and 1.2 seconds, so the
        // third is fully lit after 1.4. The tweens are owned by this pop-up, which lets dispose()
        // remove them together.
        juggler.tween(star, StarFade, this)
            ->animate("alpha", 1)
            ->ease(kf::Ease::StrongOut)
            ->delay(StarsDelay + StarStagger * i)
            ->onStart([star] { star->setVisible(true); });
    }

    // Keeps the totals from before the rewards, as the starting points for the counting at the
    // end.
    const quint32 shownCoins = GameData::myCoins;
    const quint32 shownChips = GameData::myChips;
    // The completion reward belongs to the infiltration levels; a practice run pays none.
    if (infiltration && record && n >= 1) {
        // The base reward grows by a fixed step per level, and each star after the first adds a
        // bonus. With a base of 100, a step of 20 and a bonus of 50, level 3 won with 3 stars pays
        // 100 + 40 + 100 = 240 coins.
        GameData::myCoins += record->completionCoinsBaseValue + record->completionCoinsOffset * (n - 1);
        if (k >= 2)
            GameData::myCoins += record->starBonus * (k - 1);
        GameData::myChips += record->completionChips;
    }
    const int rankAfter = rankFor(profile->getTotalStars());
    // Without ranks both indexes are -1, so testing rankAfter also keeps rankBefore from being
    // used as an index. A promotion is recognised by a different rank name, and only the rank now
    // held pays its reward, even if one were skipped on the way.
    if (rankAfter >= 0 && GameData::playerRanks[rankAfter].rankName != GameData::playerRanks[rankBefore].rankName) {
        GameData::myCoins += GameData::playerRanks[rankAfter].rewardCoins;
        GameData::myChips += GameData::playerRanks[rankAfter].rewardChips;
    }
    // Has to follow both rewards, because the profile is given the final totals. If it throws, the
    // error is logged and the numbers still count up.
    try {
        profile->updateProfile(GameData::CURRENT_MATCH_TYPE, true, GameData::myCoins, GameData::myKills,
                               GameData::myDeaths, GameData::myChips);
    } catch (const std::exception& error) {
        log(this, error.what());
    }
    // Coins and chips count from the totals before the rewards, and kills from 0. The counting
    // runs from 0.5 to 1.0 seconds, so it ends just as the first star begins to light.
    countUp(m_coinText, shownCoins, GameData::myCoins, CountDuration, CountDelay);
    countUp(m_chipText, shownChips, GameData::myChips, CountDuration, CountDelay);
    countUp(m_killText, 0, GameData::myKills, CountDuration, CountDelay);
}

void GameOverScreen::logGameOver(bool won, quint32 stars) {
    if (Root* root = Root::root())
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logSinglePlayerGameOverEvent(int(GameData::currentMapNumber), won, false, GameData::myCoins,
                                                    GameData::myChips, GameData::myKills, GameData::myDeaths, stars,
                                                    GameData::isMatchTimeOver, GameData::currentGameTime);
}

void GameOverScreen::logButton(const QString& name) {
    if (Root* root = Root::root())
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logEvent(QStringLiteral("SinglePlayerGameOver_Button"),
                                {{QStringLiteral("gameOverButtonPressed"), name}});
}

void GameOverScreen::trackTap(const QString& label) {
    GATracker::trackButtonTaps(QStringLiteral("catGameOverScreen"), QStringLiteral("eventBtnTap"), label);
}

void GameOverScreen::onHome() {
    if (m_closing)
        return;
    logButton(QStringLiteral("HomeButton"));
    // Only noted here; the completion callback in hide() reads it once the fade is over.
    m_goToMenu = true;
    hide();
}

void GameOverScreen::onRetry() {
    if (m_closing)
        return;
    logButton(QStringLiteral("ReplayButton"));
    m_goToMenu = false;
    // Closing starts before the event goes out, so m_closing is already set if a listener calls
    // back into this screen.
    hide();
    if (Root* root = Root::root()) {
        GamePlayEvent event(GamePlayEvent::RELOAD_MATCH);
        root->dispatchEvent(event);
    }
    trackTap(GameData::CURRENT_MATCH_TYPE == kPractice ? QStringLiteral("PRACITCE_REPLAY_BTN")
                                                       : QStringLiteral("SINGLEPLAYER_REPLAY_BTN"));
}

void GameOverScreen::onNext() {
    // The enabled state is checked here as well, because the method is public and can be called
    // without a tap on the button.
    if (m_closing || !m_next->enabled())
        return;
    logButton(QStringLiteral("NextLevelButton"));
    m_goToMenu = false;
    // For other match types the press is logged, but the screen stays open and no event is sent.
    if (GameData::CURRENT_MATCH_TYPE != kInfiltration)
        return;
    if (Root* root = Root::root()) {
        GamePlayEvent event(GamePlayEvent::NEXT_MATCH);
        root->dispatchEvent(event);
    }
    hide();
    trackTap(QStringLiteral("SINGLEPLAYER_NEXT_LEVEL_BTN"));
}

void GameOverScreen::onShare() {
    if (m_closing)
        return;
    logButton(QStringLiteral("FacebookShareButton"));
    // Sharing leaves the result open, so unlike Home or Retry it touches neither m_goToMenu nor
    // hide().
    if (Root* root = Root::root())
        if (SocialInterface* social = root->socialInterface())
            social->facebookShareDialog();
    trackTap(QStringLiteral("FB_SHARE_BTN"));
}

void GameOverScreen::onTweet() {
    if (m_closing)
        return;
    logButton(QStringLiteral("TwitterButton"));
    if (Root* root = Root::root())
        if (SocialInterface* social = root->socialInterface())
            social->postTwitterTweet();
    trackTap(QStringLiteral("TWEET_BTN"));
}

// The activity panel sends CLOSE when its LOGIN button is pressed, so logging in from here takes
// the player back to the menu.
void GameOverScreen::onPanelClose() {
    if (m_closing)
        return;
    m_goToMenu = true;
    hide();
}

void GameOverScreen::onExtensionResponse(const QString& command, const kf::proto::DataObject& params) {
    // Other answers arrive under the same listener, so both the command and the id must match. The
    // flag test also drops answers that come before show() or after closing has begun.
    if (!m_listening || command != QLatin1String("dbr") || params.getInt(QStringLiteral("id")) != 3)
        return;
    log(this, "Database Player activity response", params.keys().join(QLatin1Char(' ')));
    const QVector<kf::proto::DataObject> rows = params.getObjectArray(QStringLiteral("pa"));
    // The first two rows fill the left and right entries, in that order. With fewer than two,
    // neither is changed; further rows are ignored.
    if (rows.size() < 2)
        return;
    PlayerData* targets[2] = {m_activity->leftPlayerData(), m_activity->rightPlayerData()};
    for (int i = 0; i < 2; ++i)
        targets[i]->updateData(rows[i].getUtf(QStringLiteral("social_id")), rows[i].getUtf(QStringLiteral("display_name")),
                               rows[i].getInt(QStringLiteral("total_matches_won")),
                               rows[i].getInt(QStringLiteral("total_kills")));
}

// Shuts off input, server answers and the panel's CLOSE before the fade begins, so nothing can
// alter the screen or close it again while it disappears.
void GameOverScreen::startClosing() {
    m_closing = true;
    _holder->setTouchable(false);
    if (m_listening) {
        if (kf::ServerClient* client = Root::sfx())
            client->removeListenersOwnedBy(this);
        m_listening = false;
    }
    if (m_activity)
        m_activity->removeListenersOwnedBy(this);
}

void GameOverScreen::hide() {
    if (m_closing || isDisposed() || !_holder)
        return;
    startClosing();
    // Stops any tween still running on the pop-up itself, so that it can't work against the
    // fade-out.
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        // The menu state is set after the fade and before the close message; after Retry or Next
        // the flag is false and the state is left alone.
        if (m_goToMenu)
            if (Root* root = Root::root())
                if (UIManager* ui = root->uiManager())
                    ui->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        sendClose(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
    });
}

// Repeats the removal of the server listener, because the pop-up may be disposed of without hide()
// having run. With m_listening false, a late call to onExtensionResponse() returns before it could
// use the cleared m_activity.
void GameOverScreen::dispose() {
    if (kf::ServerClient* client = Root::sfx())
        client->removeListenersOwnedBy(this);
    m_listening = false;
    kf::Juggler::main().removeByOwner(this);
    m_stars.clear();
    m_activity = nullptr;
    PopUp::dispose();
}

void GameOverScreen::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP,
                                [](const QVariantMap& data) -> PopUp* { return new GameOverScreen(data); });
}
