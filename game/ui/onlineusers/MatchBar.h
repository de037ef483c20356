#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Image;
class TextField;
} // namespace kf

// A player's matches as a bar: "TOTAL MATCHES: " with the count, "WON" at the left and "LOST" at
// the right over the track, a green part for the matches won from the left and a red part for
// those lost after it, on a fill width of FILL_WIDTH points, each with its count centred on it.
// With no match played neither part nor count shows. Pictures from the root store.
class MatchBar : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double FILL_WIDTH = 276;
    static constexpr double WIDTH = 276;

    explicit MatchBar(QObject* parent = nullptr);

    // Won and lost are cut to what was played: the parts never run past the track.
    void setMatchData(quint32 matchesPlayed = 0, quint32 won = 0, quint32 lost = 0);

    double wonWidth() const { return m_wonWidth; }
    double lostWidth() const { return m_lostWidth; }
    kf::TextField* totalText() const { return m_total; }
    kf::TextField* wonCount() const { return m_wonCount; }
    kf::TextField* lostCount() const { return m_lostCount; }
    kf::Sprite* wonPart() const { return m_wonPart; }
    kf::Sprite* lostPart() const { return m_lostPart; }

private:
    kf::TextField* m_total;
    kf::Sprite* m_wonPart;
    kf::Sprite* m_lostPart;
    kf::Image* m_lostFill;
    kf::TextField* m_wonCount;
    kf::TextField* m_lostCount;
    double m_fillHeight = 26;
    double m_wonWidth = 0;
    double m_lostWidth = 0;
};
