/*
 * Runs the match clock on a MatchTicker of one-second intervals. startTimer() copies the total and
 * makes a new ticker; its ticks move the elapsed and remaining seconds, and its finished signal
 * sends the time-over event. Pausing and resuming act on that same ticker, so its count is kept.
 */
#include "game/ui/hud/TimerBar.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/GameData.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/hud/MatchTicker.h"

#include <cmath>
#include <limits>

TimerBar::TimerBar(kf::AssetManager* assets, QObject* parent) : kf::Sprite(parent) {
    m_background = new kf::Image(assets ? assets->getTexture(QStringLiteral("Hud/TimerBar")) : kf::Texture());
    addChild(m_background);
    m_text = HudText::make(m_background->width(), m_background->height(), QStringLiteral("00:00"), 22,
                           Qt::white);
    addChild(m_text);
    GameData::currentGameTime = 0;
    // A disposed clock must not tick on until it is deleted.
    m_lifetime = kf::Lifetime::watch([this](const QObject* owner) {
        if (owner == this && m_ticker)
            m_ticker->stop();
    });
}

TimerBar::~TimerBar() {
    // The watcher holds this object's pointer, so it must be gone before the object is.
    kf::Lifetime::unwatch(m_lifetime);
}

void TimerBar::setTotalTime(double seconds) {
    constexpr double cap = std::numeric_limits<int>::max();
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // The ticker takes its count as an int, hence the cap. 90.7 becomes 90.
    m_total = std::min(std::floor(seconds), cap);
}

void TimerBar::startTimer() {
    if (m_ticker) {
        // deleteLater() leaves the old ticker alive for a while, and its ticks would still reach
        // onTick() and count into the new run.
        m_ticker->stop();
        m_ticker->deleteLater();
    }
    m_startTotal = quint32(m_total);
    m_remaining = m_startTotal;
    m_elapsed = 0;
    m_timeOver = false;
    // A total of 0 passes on as a repeat count of 0, which makes the ticker endless.
    m_ticker = new MatchTicker(1000, int(m_startTotal), MatchTicker::defaultMode, this);
    connect(m_ticker, &MatchTicker::tick, this, &TimerBar::onTick);
    connect(m_ticker, &MatchTicker::finished, this, &TimerBar::onFinished);
    m_ticker->start();
    show(m_remaining);
}

void TimerBar::pauseTimer() {
    if (m_ticker)
        m_ticker->stop();
}

void TimerBar::resumeTimer() {
    if (m_ticker && !m_timeOver && !isDisposed())
        m_ticker->start();
}

bool TimerBar::isRunning() const {
    return m_ticker && m_ticker->isRunning();
}

QString TimerBar::text() const {
    return m_text->text();
}

void TimerBar::onTick() {
    // Both counters stop at their limits instead of wrapping; an endless clock ticks on with
    // remaining at 0.
    if (m_elapsed < std::numeric_limits<quint32>::max())
        ++m_elapsed;
    if (m_remaining > 0)
        --m_remaining;
    GameData::currentGameTime = m_elapsed;
    show(m_remaining);
}

void TimerBar::onFinished() {
    if (m_timeOver)
        return;
    // Set before the event is sent, so its listeners already see isTimeOver() as true.
    m_timeOver = true;
    show(0);
    dispatchEvent(m_timeOverEvent);
}

void TimerBar::show(quint32 seconds) {
    m_text->setText(formatTime(seconds));
}

QString TimerBar::formatTime(quint32 seconds) {
    // 185 seconds give 3 and 5, shown as "03:05"; 6000 give "100:00".
    const quint32 m = seconds / 60;
    const quint32 s = seconds - 60 * m;
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}
