/*
 * Shows the result of a finished round and counts down to the next one. show() reads the round and
 * both scores from GameData, so these must be up to date before it is called; it then fades the
 * overlay in and starts the ticker. Each tick lowers the number shown, and the finish fades the
 * overlay out, prepares a fresh ticker and clears the world screen's isRoundOverUp. The ticker is
 * replaced for each count and not restarted.
 */
#include "game/ui/uistates/gameplay/RoundOverScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/uistates/gameplay/GameScreen.h"
#include "game/ui/uistates/gameplay/MatchArt.h"
#include "game/ui/uistates/gameplay/PlayerScore.h"

namespace {
constexpr double kShowSeconds = 0.3;
constexpr double kHideSeconds = 0.2;
constexpr double kTitleY = -222;
constexpr double kCardsY = -50;
constexpr double kCardsX = 175;
constexpr double kNextY = 150;
} // namespace

RoundOverScreen::RoundOverScreen(GameScreen* gameScreen, QObject* parent)
    : kf::Sprite(parent), m_gameScreen(gameScreen) {
    // The overlay's origin is its centre, so the black quad starts at minus half its size; the
    // extra 200 lets it reach 100 beyond the stage on each side.
    const double w = kf::Stage::Width + 200, h = kf::Stage::Height + 200;
    auto* black = new kf::Quad(w, h, Qt::black);
    black->setPosition(-w / 2, -h / 2);
    black->setAlpha(Constants::BLACK_BG_ALPHA);
    addChild(black);

    kf::Image* panel = MatchArt::centredImage(QStringLiteral("RoundOverBg"));
    addChild(panel);
    const double left = -panel->width() / 2, top = -panel->height() / 2;
    kf::Image* ribbonLeft = MatchArt::image(QStringLiteral("Ribbon_01"));
    ribbonLeft->setPosition(left - 24, top - 26);
    addChild(ribbonLeft);
    kf::Image* ribbonRight = MatchArt::image(QStringLiteral("Ribbon_01"));
    // Mirrored about its left edge, the ribbon now extends leftwards from its x, so it is placed
    // by its outer edge. With a panel 600 wide, the ribbons' outer edges lie at -324 and 324.
    ribbonRight->setScaleX(-1);
    ribbonRight->setPosition(-left + 24, top - 26);
    addChild(ribbonRight);

    kf::TextField* round = MatchArt::text(200, 44, QStringLiteral("ROUND"), 25, Qt::AlignRight);
    round->setPosition(-250, kTitleY - 22);
    addChild(round);
    m_roundNum = MatchArt::text(90, 80, QStringLiteral("0"), 60);
    m_roundNum->setPosition(-45, kTitleY - 44);
    addChild(m_roundNum);
    kf::TextField* completed = MatchArt::text(200, 44, QStringLiteral("COMPLETED"), 25, Qt::AlignLeft);
    completed->setPosition(50, kTitleY - 22);
    addChild(completed);

    m_left = new PlayerScore;
    m_left->setPosition(-kCardsX, kCardsY);
    addChild(m_left);
    m_right = new PlayerScore;
    m_right->setPosition(kCardsX, kCardsY);
    addChild(m_right);

    kf::TextField* next = MatchArt::text(600, 34, QStringLiteral("NEXT ROUND STARTS IN..."), 20);
    next->setPosition(-300, kNextY);
    addChild(next);
    m_timerText = MatchArt::text(300, 56, QStringLiteral("5 sec"), 38);
    m_timerText->setPosition(-150, kNextY + 30);
    addChild(m_timerText);

    makeTimer();
    // Starts at alpha 0 as well as hidden, because the first fadeIn runs from the present alpha.
    setAlpha(0);
    setVisible(false);
    setTouchable(false);
}

RoundOverScreen::~RoundOverScreen() {
    // Both fades are started with this overlay as owner, so this takes them off the juggler before
    // the object goes.
    kf::Juggler::main().removeByOwner(this);
}

void RoundOverScreen::makeTimer() {
    if (m_timer)
        m_timer->deleteLater();
    m_timer = new MatchTicker(1000, int(Constants::MATCH_ROUNDS_COUNTDOWN), MatchTicker::defaultMode, this);
    connect(m_timer, &MatchTicker::tick, this, &RoundOverScreen::onTick);
    connect(m_timer, &MatchTicker::finished, this, &RoundOverScreen::onFinished);
}

MatchTicker* RoundOverScreen::timer() const {
    return m_timer;
}

bool RoundOverScreen::isCounting() const {
    return m_timer && m_timer->isRunning();
}

void RoundOverScreen::show() {
    m_left->updateScore(true);
    m_right->updateScore(false);
    m_roundNum->setText(QString::number(GameData::currentTrophyRound));
    m_time = int(Constants::MATCH_ROUNDS_COUNTDOWN);
    m_timerText->setText(QString::number(m_time) + QStringLiteral(" sec"));
    MatchArt::fadeIn(this, kShowSeconds, this);
    // A ticker that is running or used up is replaced, so a second show() begins a full count. The
    // one left by onFinished() has not run yet and is started as it is.
    if (m_timer && (m_timer->isRunning() || m_timer->isDone()))
        makeTimer();
    m_timer->start();
}

void RoundOverScreen::onTick() {
    // Keeps its own count for the label, set by show(): from 5, the first tick shows "4 sec".
    m_time -= 1;
    m_timerText->setText(QString::number(m_time) + QStringLiteral(" sec"));
}

void RoundOverScreen::onFinished() {
    m_timerText->setText(QStringLiteral("STARTING..."));
    MatchArt::fadeOut(this, kHideSeconds, this);
    makeTimer();
    if (m_gameScreen)
        m_gameScreen->isRoundOverUp = false;
}

// Halts only the ticker; the overlay's visibility and isRoundOverUp are not changed here.
void RoundOverScreen::stop() {
    if (m_timer)
        m_timer->stop();
}
