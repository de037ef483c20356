/*
 * Shows a waiting box over a darkened stage and turns it, once started, into a three-step
 * countdown. The constructor creates all pictures and texts up front, hidden where they are not
 * needed yet, so starting is a matter of swapping visibility. startCountDown() fades the holder
 * in, the end of that fade starts the ticker, and the ticker's signals change the digit and
 * finally fade the overlay and send the completion event. Tweens are registered under this object,
 * and the destructor removes them.
 */
#include "game/ui/uistates/gameplay/CountDownScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/uistates/gameplay/MatchArt.h"
#include "game/utils/Pictures.h"

#include <algorithm>

namespace {
// Places in the overlay, its origin at the stage's centre.
constexpr double kLightY = -150;
constexpr double kPanelTop = -40;
constexpr double kNumberY = 40;
constexpr double kGoalY = 118;
} // namespace

QString CountDownScreen::iconOf(qint32 matchType) {
    switch (matchType) {
    case 0:
        return QStringLiteral("Start_Mode/Coin");
    case 5:
        return QStringLiteral("Start_Mode/OneOnOne_Icon");
    // Type 1 has no case of its own and gets the trophy here, as does any unknown type; goalOf, by
    // contrast, gives an unknown type no text.
    default:
        return QStringLiteral("Start_Mode/Trophy");
    }
}

QString CountDownScreen::goalOf(qint32 matchType) {
    switch (matchType) {
    case 0:
        return QStringLiteral("Collect as many coins as you can !!");
    case 1:
        return QStringLiteral("Capture the Trophy !!");
    case 5:
        return QStringLiteral("Kill your opponent 3 times to win !!");
    default:
        return {};
    }
}

CountDownScreen::CountDownScreen(QObject* parent) : kf::Sprite(parent) {
    // 200 more than the stage each way, centred on the origin, so the dark area reaches 100 beyond
    // every edge.
    const double w = kf::Stage::Width + 200, h = kf::Stage::Height + 200;
    m_blackBg = new kf::Quad(w, h, Qt::black);
    m_blackBg->setPosition(-w / 2, -h / 2);
    m_blackBg->setAlpha(Constants::BLACK_BG_ALPHA);
    addChild(m_blackBg);

    // The waiting box, from the shared store.
    m_waitBg =
        Pictures::centred(Pictures::texture(Root::assets(), QStringLiteral("floating notification/Bg")));
    addChild(m_waitBg);
    // The text box gets at least 1 by 1 even if the picture has no size.
    const double boxW = std::max(1.0, m_waitBg->width()), boxH = std::max(1.0, m_waitBg->height());
    m_waitMsg = MatchArt::text(boxW, boxH, QStringLiteral("Waiting for the opponent.."), 20);
    m_waitMsg->setPosition(-boxW / 2, -boxH / 2);
    addChild(m_waitMsg);

    m_holder = new kf::Sprite;
    m_holder->setAlpha(0);
    m_holder->setVisible(false);
    m_holder->setTouchable(false);
    addChild(m_holder);

    m_backLight = MatchArt::centredImage(QStringLiteral("Start_Mode/BackLight_Effect"));
    m_backLight->setY(kLightY);
    m_holder->addChild(m_backLight);
    // One run takes 400 seconds, far longer than the countdown, so the light just creeps round
    // behind the icon.
    kf::Juggler::main()
        .tween(m_backLight, 400, this)
        ->animate("rotation", 360)
        ->ease(kf::Ease::Linear)
        ->repeatCount(0);

    m_icon = MatchArt::centredImage(QStringLiteral("Start_Mode/Trophy"));
    m_icon->setY(kLightY);
    m_icon->setVisible(false);
    m_holder->addChild(m_icon);

    m_panel = MatchArt::image(QStringLiteral("Start_Mode/Bg"));
    m_panel->setPosition(-m_panel->width() / 2, kPanelTop);
    m_holder->addChild(m_panel);

    for (int i = 0; i < 3; ++i) {
        kf::Image* digit = MatchArt::centredImage(QStringLiteral("Start_Mode/%1").arg(i + 1));
        digit->setY(kNumberY);
        digit->setVisible(false);
        // Index and digit differ by one: m_numbers[0] is the picture of 1, m_numbers[2] that of 3.
        m_numbers[i] = digit;
        m_holder->addChild(digit);
    }

    m_gameMsg = MatchArt::text(544, 38, QString(), 22);
    m_gameMsg->setPosition(-272, kGoalY);
    m_gameMsg->setVisible(false);
    m_holder->addChild(m_gameMsg);

    m_timer = new MatchTicker(1000, 3, MatchTicker::defaultMode, this);
    connect(m_timer, &MatchTicker::tick, this, &CountDownScreen::onTick);
    connect(m_timer, &MatchTicker::finished, this, &CountDownScreen::onFinished);
    setTouchable(false);
}

CountDownScreen::~CountDownScreen() {
    kf::Juggler::main().removeByOwner(this);
}

kf::Image* CountDownScreen::number(int n) const {
    return n >= 1 && n <= 3 ? m_numbers[n - 1] : nullptr;
}

MatchTicker* CountDownScreen::countDownTimer() const {
    return m_timer;
}

bool CountDownScreen::isCounting() const {
    return m_timer && m_timer->isRunning();
}

void CountDownScreen::startCountDown() {
    // A repeated start would run the fade and the ticker again, so later calls do nothing.
    if (m_started)
        return;
    m_started = true;
    m_waitBg->setVisible(false);
    m_waitMsg->setVisible(false);
    m_icon->setVisible(true);
    m_icon->setTexture(MatchArt::texture(iconOf(GameData::CURRENT_MATCH_TYPE)));
    // The icons may differ in size: the image takes the new texture's size first, and the pivot is
    // then worked out from it. The other way round the icon would sit off centre.
    m_icon->readjustSize();
    m_icon->setPivot(m_icon->width() / 2, m_icon->height() / 2);
    m_icon->setPosition(0, kLightY);
    m_gameMsg->setText(goalOf(GameData::CURRENT_MATCH_TYPE));
    m_gameMsg->setVisible(true);
    m_holder->setVisible(true);
    // The overlay may be deleted before the fade ends; the guarded pointer lets the callback
    // notice that.
    QPointer<CountDownScreen> self(this);
    kf::Juggler::main().tween(m_holder, FADE_SECONDS, this)->animate("alpha", 1)->onComplete([self] {
        if (!self || !self->m_timer)
            return;
        // The 3 is shown by hand because the first tick comes one interval after the start;
        // waiting for it would leave the first second blank.
        self->m_numbers[2]->setVisible(true);
        self->m_timer->start();
    });
}

void CountDownScreen::onTick() {
    for (kf::Image* digit : m_numbers)
        digit->setVisible(false);
    // The digit shown is 3 minus the ticks so far: count 1 shows 2, count 2 shows 1, and count 3
    // shows none. A missing ticker is treated as count 3.
    const int count = m_timer ? m_timer->currentCount() : 3;
    if (count == 1)
        m_numbers[1]->setVisible(true);
    else if (count == 2)
        m_numbers[0]->setVisible(true);
}

void CountDownScreen::onFinished() {
    stopCount();
    MatchArt::fadeOut(this, FADE_SECONDS, this);
    // Sent straight after the fade is requested, without waiting for it, so play can begin while
    // the overlay is still fading.
    dispatchEventWith(COMPLETE);
}

void CountDownScreen::stopCount() {
    if (m_timer)
        m_timer->stop();
}
