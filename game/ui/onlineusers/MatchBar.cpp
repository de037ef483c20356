/*
 * Draws a match record as two adjoining clipped pictures over a track. The constructor builds all
 * parts once and ends with setMatchData(), which cuts the numbers to a consistent set, turns them
 * into widths and moves the clips and counts. Later calls repeat only that second step.
 */
#include "game/ui/onlineusers/MatchBar.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/ui/uistates/lobby/LobbyLook.h"

#include <algorithm>

namespace {
constexpr double TRACK_Y = 40;
constexpr double TRACK_HEIGHT = 26;
constexpr double FILL_X = (MatchBar::WIDTH - MatchBar::FILL_WIDTH) / 2;
const QString TOTAL = QStringLiteral("TOTAL MATCHES: ");
} // namespace

MatchBar::MatchBar(QObject* parent) : kf::Sprite(parent) {
    const kf::AssetManager* store = Root::assets();
    m_total = LobbyLook::text(WIDTH, 20, TOTAL + u'0', 12, Qt::AlignLeft);
    addChild(m_total);
    kf::TextField* won = LobbyLook::text(80, 18, QStringLiteral("WON"), 12, Qt::AlignLeft);
    won->setPosition(0, 21);
    addChild(won);
    kf::TextField* lost = LobbyLook::text(80, 18, QStringLiteral("LOST"), 12, Qt::AlignRight);
    lost->setPosition(WIDTH - 80, 21);
    addChild(lost);
    kf::Image* track = LobbyLook::image(store, QStringLiteral("profile/TotalMatchBar"));
    track->setPosition(0, TRACK_Y);
    addChild(track);

    kf::Image* green = LobbyLook::image(store, QStringLiteral("profile/Win_GreenBar"));
    // A picture without height leaves the default of 26, the track's own height; a lower one is
    // centred, so a height of 20 gives y 40 + (26 - 20) / 2 = 43.
    m_fillHeight = green->size().height() > 0 ? green->size().height() : m_fillHeight;
    const double fillY = TRACK_Y + (TRACK_HEIGHT - m_fillHeight) / 2;
    m_wonPart = new kf::Sprite;
    m_wonPart->addChild(green);
    m_wonPart->setPosition(FILL_X, fillY);
    addChild(m_wonPart);
    m_lostFill = LobbyLook::image(store, QStringLiteral("profile/Lost_RedBar"));
    m_lostPart = new kf::Sprite;
    m_lostPart->addChild(m_lostFill);
    m_lostPart->setY(fillY);
    addChild(m_lostPart);

    for (kf::TextField** count : {&m_wonCount, &m_lostCount}) {
        *count = LobbyLook::text(FILL_WIDTH, TRACK_HEIGHT, {}, 18);
        (*count)->setColor(Qt::black);
        (*count)->setY(TRACK_Y);
        addChild(*count);
    }
    // Runs last because it touches every part made above; its zero defaults hide both parts and
    // counts.
    setMatchData();
}

void MatchBar::setMatchData(quint32 matchesPlayed, quint32 won, quint32 lost) {
    m_total->setText(TOTAL + QString::number(matchesPlayed));
    const bool any = matchesPlayed > 0;
    won = std::min(won, matchesPlayed);
    // Won is cut first, so this subtraction cannot wrap below zero. With 10 played, 7 won and 5
    // lost, lost becomes 3 and the widths are 276 * 7 / 10 = 193.2 and 82.8.
    lost = std::min(lost, matchesPlayed - won);
    m_wonWidth = any ? FILL_WIDTH * won / matchesPlayed : 0;
    m_lostWidth = any ? FILL_WIDTH * lost / matchesPlayed : 0;
    for (kf::DisplayObject* part :
         {static_cast<kf::DisplayObject*>(m_wonPart), static_cast<kf::DisplayObject*>(m_lostPart),
          static_cast<kf::DisplayObject*>(m_wonCount), static_cast<kf::DisplayObject*>(m_lostCount)})
        part->setVisible(any);
    // The hidden parts keep their old clips and texts, which the next call with matches sets anew.
    if (!any)
        return;
    m_wonPart->setClipRect(QRectF(0, 0, m_wonWidth, m_fillHeight));
    m_lostPart->setX(FILL_X + m_wonWidth);
    m_lostPart->setClipRect(QRectF(0, 0, m_lostWidth, m_fillHeight));
    // The red part shows the right end of its picture, whose rounded end meets the track's.
    m_lostFill->setX(m_lostWidth - FILL_WIDTH);
    m_wonCount->setText(QString::number(won));
    // The text box is kept at least 1 point wide, even for a count of 0.
    m_wonCount->setSize({std::max(1.0, m_wonWidth), TRACK_HEIGHT});
    m_wonCount->setX(FILL_X);
    m_lostCount->setText(QString::number(lost));
    m_lostCount->setSize({std::max(1.0, m_lostWidth), TRACK_HEIGHT});
    m_lostCount->setX(FILL_X + m_wonWidth);
}
