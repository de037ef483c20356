/*
 * Builds the result screen of a match, decides between win, loss and draw from GameData and the
 * room's counts, books the result in the profile and dresses the screen to suit. The constructor
 * lays everything out and starts loading the picture list, which leads to the choice of a picture
 * and a line for the speech bubble. show() books the result once and asks for the player activity,
 * whose answer comes through onExtensionResponse(). Picture and result may come in either order,
 * so both setUp() and the picture's loader call placePicture(). hide() fades out and leads to the
 * lobby, and dispose() aborts the loads.
 */
#include "game/ui/gameover/GameOverScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/RemoteLoader.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/DBManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/gameover/ScoreCard.h"
#include "game/ui/gameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "game/ui/uistates/gameplay/MatchArt.h"
#include "game/ui/uistates/gameplay/MatchRoomLink.h"
#include "game/utils/Log.h"

#include <QDir>
#include <QDomDocument>
#include <QPixmap>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace gameover {

namespace {
constexpr double kStageW = kf::Stage::Width;
constexpr double kBubbleLeft = 294;
constexpr double kBubbleTop = 270;
constexpr double kBubbleTextWidth = 545;
constexpr double kCardsTop = 300;
constexpr double kMyCardX = 165;
constexpr double kOppCardX = 1115;
constexpr double kButtonsY = 470;
constexpr double kBackScale = 0.78;
// Two degrees in radians, about 0.035.
constexpr double kTilt = 2 * std::numbers::pi / 180;
constexpr int kMaxTeaseLength = 160;
constexpr int kMaxPictures = 1000;

const QString kLoadingText = QStringLiteral("Loading...");
const QString kPictureError = QStringLiteral("Some error occurred !!");

double randomRatio() {
    // A source set in GameOverScreen::random replaces the global generator. The clamp lets exactly
    // 1 through, so whoever turns the ratio into an index has to cap it.
    const double r =
        GameOverScreen::random ? GameOverScreen::random() : QRandomGenerator::global()->generateDouble();
    return std::clamp(r, 0.0, 1.0);
}

AnalyticsManager* analytics() {
    Root* root = Root::root();
    return root ? root->analyticsManager() : nullptr;
}

SocialInterface* social() {
    Root* root = Root::root();
    return root ? root->socialInterface() : nullptr;
}

// The pair of a two-slot room variable, both slots whole numbers not below 0.
std::optional<std::pair<quint32, quint32>> counts(const kf::NetRoom& room, const QString& name) {
    const auto pair = MatchRoomLink::ownAndOther(room, name);
    // Negative slots are refused before the cast, which would turn -1 into 4294967295.
    if (!pair || pair->first < 0 || pair->second < 0)
        return std::nullopt;
    return std::make_pair(quint32(pair->first), quint32(pair->second));
}
} // namespace

QString GameOverScreen::picturesBase() {
    QString base = picturesFolder;
    if (base.isEmpty())
        base = QDir(kf::AssetManager::assetsRoot()).filePath(QStringLiteral("gameoverpics"));
    // File names are appended directly to the base, so the slash at its end is required.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

void GameOverScreen::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::GAME_OVER_POPUP,
                                [](const QVariantMap&) { return new GameOverScreen(); });
}

GameOverScreen::GameOverScreen() {
    build();
    // The list arrives whenever it does; nothing waits for it.
    auto* loader = new kf::RemoteLoader(this);
    m_listLoader = loader;
    loader->add(LIST_FILE, picturesBase() + LIST_FILE, kf::RemoteLoader::Kind::Data);
    QPointer<GameOverScreen> self(this);
    // The list is the first of two loads: onPictureList() chooses a file from it and starts the
    // second.
    connect(loader, &kf::RemoteLoader::itemLoaded, this, [self, loader](const QString& name) {
        if (self)
            self->onPictureList(loader->data(name));
    });
    // A list that fails is logged and nothing more: the bubble keeps its default line and no
    // picture load follows from it.
    connect(loader, &kf::RemoteLoader::itemFailed, this,
            [](const QString&, const QString& source, const QString& reason) {
                log("GameOverScreen",
                    QStringLiteral("Error occured with ") + source + QStringLiteral(" ") + reason);
            });
    loader->start();
}

GameOverScreen::~GameOverScreen() {
    // The response listener captures this screen, so it has to go even when neither hide() nor
    // dispose() has run.
    listenForResponses(false);
}

void GameOverScreen::build() {
    addBlackBG(200);
    // Every touch meant for the match beneath ends here; a tap on the backdrop does nothing.
    _blackBG->setTouchable(true);

    m_bg = MatchArt::image(QStringLiteral("GameoverBg"));
    m_bg->setPosition((kStageW - m_bg->width()) / 2, (kf::Stage::Height - m_bg->height()) / 2);
    _holder->addChild(m_bg);

    m_loading = MatchArt::text(500, 40, kLoadingText, 22);
    m_loading->setPosition(kStageW / 2 - 250, 110);
    _holder->addChild(m_loading);
    // Empty until its file has loaded, but added now: its place among the children puts it behind
    // the bubble, the cards and the buttons however late it comes.
    m_picture = new kf::Image(kf::Texture());
    m_picture->setTouchable(false);
    _holder->addChild(m_picture);

    m_bubble = MatchArt::image(QStringLiteral("gameover/SpeechBubble"));
    m_bubble->setPosition(kBubbleLeft, kBubbleTop);
    _holder->addChild(m_bubble);
    m_bubbleText = MatchArt::text(kBubbleTextWidth, 40, DEFAULT_TEASE.toUpper(), 25, Qt::AlignHCenter, true);
    m_bubbleText->setColor(Qt::white);
    m_bubbleText->setWordWrap(true);
    m_bubbleText->setAutoSize(kf::TextField::AutoSize::Vertical);
    // The pivot is the middle of the top edge. The text tilts about that point, and a longer line
    // grows downwards from it rather than off centre.
    m_bubbleText->setPivot(kBubbleTextWidth / 2, 0);
    m_bubbleText->setPosition(kBubbleLeft + m_bubble->width() / 2, kBubbleTop + 30);
    m_bubbleText->setRotation(-kTilt);
    _holder->addChild(m_bubbleText);

    m_myCard = new ScoreCard;
    m_myCard->setPosition(kMyCardX, kCardsTop);
    _holder->addChild(m_myCard);
    m_oppCard = new ScoreCard;
    m_oppCard->setPosition(kOppCardX, kCardsTop);
    _holder->addChild(m_oppCard);

    m_ribbon = MatchArt::centredImage(QStringLiteral("gameover/Ribbon_01"));
    m_ribbon->setPosition(kMyCardX, kCardsTop - 52);
    _holder->addChild(m_ribbon);
    m_ribbonText = MatchArt::text(std::max(1.0, m_ribbon->width()), 40, QStringLiteral("YOU WON !!"), 23);
    // The ribbon is placed by its middle and the text by its left edge, hence the half width: a
    // ribbon 200 wide puts the text at 165 - 100 = 65. The lower bound of 1 keeps the field from
    // having no width when the ribbon has none.
    m_ribbonText->setPosition(kMyCardX - std::max(1.0, m_ribbon->width()) / 2, kCardsTop - 52 - 24);
    _holder->addChild(m_ribbonText);

    // The pivot in the middle makes x and kButtonsY the centre of a button whatever the size of
    // its texture. The action is a member function, called on this screen at the trigger.
    auto button = [this](const QString& texture, double x, void (GameOverScreen::*action)()) {
        auto* b = new kf::Button(MatchArt::texture(texture));
        b->setPivot(b->width() / 2, b->height() / 2);
        b->setPosition(x, kButtonsY);
        b->addEventListener(
            kf::Button::TRIGGERED, [this, action](kf::Event&) { (this->*action)(); }, this);
        _holder->addChild(b);
        return b;
    };
    m_facebook = button(QStringLiteral("gameover/Fb"), 520, &GameOverScreen::onFacebook);
    m_twitter = button(QStringLiteral("gameover/twitter"), 640, &GameOverScreen::onTwitter);
    m_save = button(QStringLiteral("gameover/save"), 760, &GameOverScreen::onSave);

    m_back = new kf::Button(MatchArt::texture(QStringLiteral("Btn")), QStringLiteral("BACK TO LOBBY"));
    kf::TextField* label = m_back->textField();
    label->setFontName(Constants::TEXT_FONT);
    label->setFontSize(25);
    label->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    m_back->setPivot(m_back->width() / 2, m_back->height() / 2);
    m_back->setScale(kBackScale);
    m_back->setPosition(1090, kButtonsY + 6);
    m_back->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event&) { onBackToLobby(); }, this);
    _holder->addChild(m_back);

    m_activity = new PlayerActivity;
    m_activity->setPosition(kStageW / 2, 548);
    // The panel's "close" (its LOGIN) leaves the result open while the social login runs.
    m_activity->addEventListener(
        PlayerActivity::CLOSE, [](kf::Event&) {}, this);
    _holder->addChild(m_activity);

    setAlpha(0);
    setVisible(false);
    m_activity->update();
}

void GameOverScreen::listenForResponses(bool on) {
    kf::ServerClient* client = Root::sfx();
    if (!client)
        return;
    // Removing first makes repeated calls harmless: switching on twice leaves one listener, and
    // switching off is this line alone.
    client->removeListenersOwnedBy(this);
    if (on)
        client->addEventListener(
            kf::NetEvent::EXTENSION_RESPONSE,
            [this](kf::Event& e) {
                if (auto* net = dynamic_cast<kf::NetEvent*>(&e))
                    onExtensionResponse(net->command, net->params);
            },
            this);
}

void GameOverScreen::show() {
    GATracker::trackPageView(QStringLiteral("viewGameOverScreen"));
    PopUp::show();
    // A repeated show() refreshes the activity panel but does not go through the result again.
    if (!m_shown) {
        m_shown = true;
        updateScreen();
    }
    m_back->setScale(kBackScale);
    m_activity->update();
    // The listener is in place before the request goes out, so the answer cannot arrive unheard.
    listenForResponses(true);
    DBManager::getPlayerActivity();
}

void GameOverScreen::updateScreen() {
    // A second run would add the bonus to myCoins again, count the win streak twice and send
    // another analytics event.
    if (m_booked)
        return;
    m_booked = true;
    const kf::NetRoom room = MatchRoomLink::room();
    const auto coins = counts(room, Constants::ROOM_PLAYER_COINS);
    const auto deaths = counts(room, Constants::ROOM_PLAYER_DEATHS);
    // The room's figures are taken together or not at all. If either variable is missing or bad,
    // all four values in GameData stay as they were.
    if (coins && deaths) {
        GameData::myCoins = coins->first;
        GameData::oppCoins = coins->second;
        GameData::myDeaths = deaths->first;
        GameData::oppDeaths = deaths->second;
    }
    UserProfile* profile = GameData::playerProfile.get();
    // A win adds 1 to the streak and a loss sets it to 0: from 4 it goes to 5 or to 0. A draw on
    // coins does not call this and leaves the streak alone.
    auto streak = [profile](bool won) {
        if (profile)
            profile->setAchID_3(won ? profile->achID_3() + 1 : 0);
    };
    const quint32 bonus = Constants::MULTIPLAYER_MATCH_WON_BONUS;
    Outcome outcome = Outcome::Loss;
    // A player who left decides the match before any count is looked at, and this player's own
    // leaving is tested first. Neither of these two branches adds a bonus, not even for the win.
    if (GameData::iLeftTheGame) {
        fillCards();
        setUp(Outcome::Loss);
        streak(false);
    } else if (GameData::oppLeftTheGame) {
        fillCards();
        setUp(Outcome::Win);
        streak(true);
        outcome = Outcome::Win;
    } else if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_COINS)) {
        // With a bonus of 100, 30 coins against 20 become 130, while 20 against 20 become 70. The
        // half is a whole-number division, so an odd bonus loses its remainder.
        if (GameData::myCoins > GameData::oppCoins) {
            GameData::myCoins += bonus;
            outcome = Outcome::Win;
            streak(true);
        } else if (GameData::myCoins < GameData::oppCoins) {
            streak(false);
        } else {
            GameData::myCoins += bonus / 2;
            outcome = Outcome::Draw;
        }
        // Filled after the bonus has been added, when myCoins has its final value; setUp() sends
        // that same value to the analytics.
        fillCards();
        setUp(outcome);
    } else {
        const kf::NetUser winner = MatchRoomLink::fromVariant(GameData::winner);
        if (winner.name.isEmpty())
            log(this, QStringLiteral("no winner known: booked as lost"));
        // The winner is known by name. The test for an empty name keeps an unknown winner from
        // matching an own name that is empty as well.
        if (!winner.name.isEmpty() && winner.name == GameData::myUserName) {
            GameData::myCoins += bonus;
            outcome = Outcome::Win;
        }
        streak(outcome == Outcome::Win);
        fillCards();
        setUp(outcome);
    }
    // Has to follow setUp(), which sets m_won in every branch above.
    if (initSharableImage)
        initSharableImage(m_won);
    if (!profile)
        return;
    // An exception from the booking is logged and goes no further, so the result stays on the
    // screen and show() can finish its work.
    try {
        profile->updateProfile(GameData::CURRENT_MATCH_TYPE, m_won, GameData::myCoins, GameData::oppDeaths,
                               GameData::myDeaths);
    } catch (const std::exception& error) {
        log(this, QStringLiteral("the match was not booked:"), QString::fromUtf8(error.what()));
    }
}

void GameOverScreen::fillCards() {
    m_myCard->updateScore(true);
    m_oppCard->updateScore(false);
}

void GameOverScreen::setUp(Outcome outcome) {
    // A draw counts as won here: m_won and m_draw are then both true. The profile, the analytics
    // and the sharing hook receive m_won, so they get true for a draw.
    m_won = outcome != Outcome::Loss;
    m_draw = outcome == Outcome::Draw;
    const bool shown = outcome != Outcome::Draw;
    m_ribbon->setVisible(shown);
    m_ribbonText->setVisible(shown);
    m_bubble->setVisible(shown);
    m_bubbleText->setVisible(shown);
    m_ribbonText->setText(outcome == Outcome::Loss ? QStringLiteral("YOU LOSE !!")
                                                   : QStringLiteral("YOU WON !!"));
    if (outcome == Outcome::Loss) {
        // A scale of -1 turns the bubble over to the left of its origin, so the origin moves right
        // by the width. At a width of 600 the origin goes from 294 to 894 and the bubble still
        // covers 294 to 894. The text is a separate child and is tilted the other way, not
        // mirrored.
        m_bubble->setScaleX(-1);
        m_bubble->setX(kBubbleLeft + m_bubble->width());
        m_bubbleText->setRotation(kTilt);
    } else {
        m_bubble->setScaleX(1);
        m_bubble->setX(kBubbleLeft);
        m_bubbleText->setRotation(-kTilt);
    }
    placePicture();
    if (AnalyticsManager* a = analytics())
        a->logMultiPlayerGameOverEvent(GameData::CURRENT_MATCH_TYPE, m_won, GameData::iLeftTheGame,
                                       GameData::myCoins, GameData::oppDeaths, GameData::myDeaths,
                                       GameData::isMatchTimeOver);
}

void GameOverScreen::placePicture() {
    // Before the picture has come there is no width to centre by; the loader calls this again when
    // it has.
    if (!m_pictureLoaded)
        return;
    const double w = m_picture->width();
    // The mirrored picture extends to the left of its x. On a stage 1000 wide a picture of 600
    // gets x 800 and covers 200 to 800, just as the upright one does from x 200. A draw puts the
    // picture at y 65 instead of -4.
    if (!m_won) {
        m_picture->setScaleX(-1);
        m_picture->setPosition((kStageW + w) / 2, -4);
    } else {
        m_picture->setScaleX(1);
        m_picture->setPosition((kStageW - w) / 2, m_draw ? 65 : -4);
    }
}

void GameOverScreen::onPictureList(const QByteArray& xml) {
    QDomDocument doc;
    if (!doc.setContent(xml)) {
        log(this, QStringLiteral("Error occured with the picture list: not XML"));
        return;
    }
    const QDomElement root = doc.documentElement();
    auto count = [&root](const char* tag) {
        bool ok = false;
        const int n =
            root.firstChildElement(QString::fromLatin1(tag)).attribute(QStringLiteral("num")).toInt(&ok);
        // A missing tag, text that is no number and a negative number all give 0; anything above
        // kMaxPictures is cut to it.
        return ok ? std::clamp(n, 0, kMaxPictures) : 0;
    };
    QStringList lines;
    for (QDomElement m = root.firstChildElement(QStringLiteral("msg")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("msg"))) {
        // Runs of white space and line breaks become single spaces before the cut to 160
        // characters, and a line of nothing but white space is left out.
        const QString text = m.attribute(QStringLiteral("text")).simplified();
        if (!text.isEmpty())
            lines.append(text.left(kMaxTeaseLength));
    }
    int total = 0;
    QString prefix;
    switch (GameData::CURRENT_MATCH_TYPE) {
    case 0:
        total = count("coins");
        prefix = QStringLiteral("coin_pic_");
        break;
    case 1:
        total = count("trophy");
        prefix = QStringLiteral("trophy_pic_");
        break;
    default:
        total = count("oneonone");
        prefix = QStringLiteral("one_on_one_pic_");
        break;
    }
    // The files are numbered from 1. With 5 pictures a ratio of 0.5 gives int(2.5) + 1 = 3, and a
    // ratio of 1 is capped at 4 + 1 = 5. A count of 0 gives number 1.
    m_pictureNumber = total > 0 ? quint32(std::min(total - 1, int(randomRatio() * total))) + 1 : 1;
    if (!lines.isEmpty()) {
        // The same cap as above keeps a ratio of 1 inside the list. m_teaseLine keeps the line's
        // own capitals for onSave(), while the bubble shows it in upper case.
        m_teaseLine =
            lines.at(std::min<qsizetype>(lines.size() - 1, qsizetype(randomRatio() * lines.size())));
        m_bubbleText->setText(m_teaseLine.toUpper());
    }
    // A draw has one picture of its own and ignores the number, which stays set for onSave() all
    // the same.
    loadPicture(m_draw ? QStringLiteral("match_draw_pic.png")
                       : prefix + QString::number(m_pictureNumber) + QStringLiteral(".png"));
}

void GameOverScreen::loadPicture(const QString& file) {
    // An earlier load is stopped first, so that its picture cannot arrive later and replace the
    // newer one.
    if (m_pictureLoader)
        m_pictureLoader->abort();
    auto* loader = new kf::RemoteLoader(this);
    m_pictureLoader = loader;
    m_pictureSource = picturesBase() + file;
    loader->add(file, m_pictureSource, kf::RemoteLoader::Kind::Image);
    QPointer<GameOverScreen> self(this);
    connect(loader, &kf::RemoteLoader::itemLoaded, this, [self, loader](const QString& name) {
        if (!self)
            return;
        const QImage image = loader->image(name);
        self->m_picture->setTexture(kf::Texture(QPixmap::fromImage(image)));
        // The image was made with an empty texture and must take on the new size before
        // placePicture() reads its width.
        self->m_picture->readjustSize();
        self->m_pictureLoaded = true;
        self->m_loading->setVisible(false);
        self->placePicture();
    });
    // The caption that said the picture was loading stays visible and now carries the error text.
    connect(loader, &kf::RemoteLoader::itemFailed, this,
            [self](const QString&, const QString&, const QString&) {
                log("GameOverScreen", QStringLiteral("Back pic load Error !!"));
                if (self)
                    self->m_loading->setText(kPictureError);
            });
    loader->start();
}

void GameOverScreen::onExtensionResponse(const QString& command, const kf::proto::DataObject& params) {
    // The command is shared by several kinds of answer, told apart by the number under PLAYER_ID.
    // An answer without that number reads as -1 and is passed over like any other that is not 3.
    if (command != Constants::EXT_DATABASE_RESPONSE || params.getInt(Constants::PLAYER_ID, -1) != 3)
        return;
    const QVector<kf::proto::DataObject> rows = params.getObjectArray(QStringLiteral("pa"));
    // The panel compares two players, so fewer than two rows hide it. The first row goes to the
    // left side and the second to the right; further rows are ignored.
    if (rows.size() < 2) {
        m_activity->hide();
        return;
    }
    PlayerData* targets[2] = {m_activity->leftPlayerData(), m_activity->rightPlayerData()};
    for (int i = 0; i < 2; ++i) {
        const kf::proto::DataObject& row = rows.at(i);
        targets[i]->updateData(row.getUtf(QStringLiteral("social_id")),
                               row.getUtf(QStringLiteral("display_name")),
                               std::max(0, row.getInt(QStringLiteral("total_matches_won"))),
                               std::max(0, row.getInt(QStringLiteral("total_kills"))));
    }
}

void GameOverScreen::logButton(const QString& name, const QString& tapLabel) {
    // The analytics event is sent for every button, the tracker's tap only when a label is given,
    // which onSave() does not do.
    if (AnalyticsManager* a = analytics())
        a->logEvent(QStringLiteral("MultiPlayerGameOverButtons"),
                    QVariantMap{{QStringLiteral("ButtonName"), name}});
    if (!tapLabel.isEmpty())
        GATracker::trackButtonTaps(QStringLiteral("catGameOverScreen"), QStringLiteral("eventBtnTap"),
                                   tapLabel);
}

void GameOverScreen::onFacebook() {
    logButton(QStringLiteral("FacebookShare"), QStringLiteral("FB_SHARE_BTN"));
    if (SocialInterface* s = social())
        s->facebookShareDialog();
}

void GameOverScreen::onTwitter() {
    logButton(QStringLiteral("TwitterShare"), QStringLiteral("TWEET_BTN"));
    if (SocialInterface* s = social())
        s->postTwitterTweet();
}

void GameOverScreen::onSave() {
    logButton(QStringLiteral("SaveToDisk"));
    if (loadSharableImage)
        loadSharableImage(m_pictureNumber, m_teaseLine);
}

void GameOverScreen::onBackToLobby() {
    // hide() has the same check, but here it also keeps a second tap during the fade from being
    // logged.
    if (m_closing)
        return;
    logButton(QStringLiteral("BackToLobby"), QStringLiteral("BACK_TO_LOBBY_BTN"));
    hide();
}

void GameOverScreen::hide() {
    if (m_closing)
        return;
    m_closing = true;
    listenForResponses(false);
    m_activity->removeListenersOwnedBy(this);
    // A fade-in still running would work against the fade-out, so it is dropped first.
    kf::Juggler::main().removeTweens(this);
    QPointer<GameOverScreen> self(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS, this)->animate("alpha", 0)->onComplete([self] {
        if (!self)
            return;
        self->setVisible(false);
        // The screen is already invisible when the state changes to the lobby.
        if (Root* root = Root::root())
            if (UIManager* ui = root->uiManager())
                ui->uiMachine().setState(UIStates::LOBBY_SECTION_STATE);
        // Checked again because the change of state may have destroyed the screen; sendClose()
        // must not run on a deleted object.
        if (self)
            self->sendClose(PopUps::GAME_OVER_POPUP);
    });
}

void GameOverScreen::dispose() {
    listenForResponses(false);
    // Both loads are stopped before the base class takes the screen apart, because their handlers
    // write to the picture and the texts.
    if (m_listLoader)
        m_listLoader->abort();
    if (m_pictureLoader)
        m_pictureLoader->abort();
    PopUp::dispose();
    m_activity = nullptr;
}

} // namespace gameover
