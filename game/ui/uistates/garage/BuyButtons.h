#pragma once

#include "engine/display/Sprite.h"

#include <QString>

namespace kf {
class Image;
class TextField;
} // namespace kf

// One counter badge of the garage's top row: the background "buyCoins_bg" (garage store), the
// icon of its kind and a label beside the icon ("Segoe Print" 25, ink, aligned left and top).
class BuyButtons : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString BUY_COINS = QStringLiteral("buyCoins"); // icon "profile/Coin", shared store
    static inline const QString BUY_CHIPS = QStringLiteral("buyChips"); // icon "profile/Chips", shared store
    static inline const QString STARS = QStringLiteral("stars"); // the level star of the garage store, at 0.6

    explicit BuyButtons(const QString& kind, QObject* parent = nullptr);

    const QString& kind() const { return m_kind; }
    void setLabel(const QString& text);
    QString label() const;

    kf::Image* background() const { return m_background; }
    kf::Image* icon() const { return m_icon; }
    kf::TextField* labelField() const { return m_label; }

private:
    QString m_kind;
    kf::Image* m_background;
    kf::Image* m_icon;
    kf::TextField* m_label;
};
