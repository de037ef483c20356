#pragma once

#include "engine/display/Sprite.h"

#include <QPointer>
#include <QString>

namespace kf {
class AssetManager;
class Image;
class TextField;
class TouchEvent;
} // namespace kf

// One card of the match-type chooser: the card picture, the match type's icon (a badge over the
// top edge) and preview, its title and its description (the font shrinks until the text fits its
// box). The card's origin is near its middle. A touch that begins on it shrinks it to 0.97 in
// 0.1 s; when the touch ends it grows back in 0.1 s and the card raises "triggered". fadeOut draws
// it grey, fadeIn in full colour.
class MatchBox : public kf::Sprite {
    Q_OBJECT
public:
    MatchBox(kf::AssetManager* store, QObject* parentList = nullptr);

    // Fills the card from the match type of that id in the kind's list (GameData).
    void setType(const QString& kind, quint32 matchTypeID);
    quint32 matchType() const { return m_matchType; }

    void fadeOut();
    void fadeIn();
    bool isGrey() const { return bool(filter()); }

    kf::TextField* title() const { return m_title; }
    kf::TextField* description() const { return m_desc; }
    kf::Image* icon() const { return m_icon; }
    kf::Image* preview() const { return m_preview; }

    static inline const QString TRIGGERED = QStringLiteral("triggered");
    static constexpr double DESC_WIDTH = 290;
    static constexpr double DESC_HEIGHT = 157;
    static constexpr double DESC_SIZE = 22;

private:
    void onTouch(kf::TouchEvent& event);
    kf::Image* centredPicture(const QString& name, double x, double y);

    QPointer<kf::AssetManager> m_store;
    kf::TextField* m_title = nullptr;
    kf::TextField* m_desc = nullptr;
    kf::Image* m_icon = nullptr;
    kf::Image* m_preview = nullptr;
    quint32 m_matchType = 0;
};
