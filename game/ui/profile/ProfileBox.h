#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Button;
class Image;
class TextField;
} // namespace kf

// The profile panel under the profile badge: the player's stars and military rank, coin and chip
// balances, total kills and deaths, a bar of matches won and lost, the achievements button and the
// social login / logout button. Shown and hidden only by its badge; its content is filled anew on
// every showing. It sends "close" to its badge when one of its buttons wants the badge closed.
class ProfileBox : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString CLOSE = QStringLiteral("close");
    static constexpr double BarLength = 276;
    static constexpr double PlaceY = 70;
    static constexpr double SlideDistance = 80;
    static constexpr double SlideSeconds = 0.2;
    static inline const QString LOGOUT_MESSAGE =
        QStringLiteral("Logging out will reset your game's progress !! Do you still want to continue ?");

    explicit ProfileBox(QObject* parent = nullptr);

    bool isHidden() const { return m_hidden; }
    // Fills the panel and slides it up into its place; nothing while it is shown.
    void show();
    // Moves it down out of sight; nothing while it is hidden.
    void hide();

    kf::TextField* field(const QString& name) const;
    kf::Image* wonBar() const { return m_wonBar; }
    kf::Image* lostBar() const { return m_lostBar; }
    kf::Button* socialButton() const { return m_social; }
    kf::Button* achievementsButton() const { return m_achievements; }
    // The shown part of a bar, in the bar's own space (from the bar's left end).
    static QRectF shownPart(const kf::Image* bar);

    void onAchievements();
    void onSocial();

private:
    kf::TextField* addField(const QString& name, const QRectF& box, const QString& text, double size,
                            Qt::Alignment align = Qt::AlignLeft);
    void fill();
    void fillMatchBar();

    bool m_hidden = true;
    kf::Image* m_wonBar = nullptr;
    kf::Image* m_lostBar = nullptr;
    kf::Image* m_emptyBar = nullptr;
    kf::Button* m_social = nullptr;
    kf::Button* m_achievements = nullptr;
};
