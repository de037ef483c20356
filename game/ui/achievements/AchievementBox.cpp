/*
 * Lays out one row of the achievements list and fills it with values. The constructor creates the
 * children once and fixes the columns from left to right: icon, title above description, progress,
 * stars. setValues then changes texts, textures, the icon's fit and the stars, so a row can be
 * filled again. Within it, m_isAchieved has to be settled before the background and the icon are
 * chosen, since iconName() depends on it.
 */
#include "game/ui/achievements/AchievementBox.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/ui/achievements/Star.h"
#include "game/utils/Pictures.h"

namespace {

const QString kBackground = QStringLiteral("Leaderboard/ListBox_01");
const QString kBackgroundAchieved = QStringLiteral("Leaderboard/ListBox_02");
constexpr double kIconSize = 60;
constexpr double kIconLeft = 10;
constexpr double kTextLeft = 84;
constexpr double kTitleBarWidth = 250;
constexpr double kTitleBarHeight = 30;
constexpr double kDescWidth = 330;
// The progress sits between the background's second column line (x 470) and the stars.
constexpr double kProgressLeft = 474;
constexpr double kStarSlot = 44;
constexpr double kRightInset = 14;

// The field has no parent yet; the caller places it and adds it to the row.
kf::TextField* text(double w, double h, const QString& value, double size, Qt::Alignment align) {
    auto* t = new kf::TextField(w, h, value);
    t->setFontName(Constants::TEXT_FONT);
    t->setFontSize(size);
    t->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    t->setHAlign(align);
    t->setVAlign(Qt::AlignVCenter);
    t->setAutoScale(true);
    t->setTouchable(false);
    return t;
}

kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

} // namespace

AchievementBox::AchievementBox(QObject* parent) : kf::Sprite(parent) {
    m_background = new kf::Image(texture(kBackground));
    m_background->setTouchable(false);
    addChild(m_background);
    // A background without a size falls back to the nominal row size, so the columns computed from
    // it still fall into place.
    const double w = m_background->width() > 0 ? m_background->width() : WIDTH;
    const double h = m_background->height() > 0 ? m_background->height() : HEIGHT;

    m_icon = new kf::Image(kf::Texture());
    m_icon->setTouchable(false);
    addChild(m_icon);

    m_titleBar = new kf::Image(texture(QStringLiteral("Achievements/HeadingBar_Inactive")));
    m_titleBar->setTouchable(false);
    m_titleBar->setPosition(kTextLeft, 6);
    addChild(m_titleBar);
    const double barW = m_titleBar->width() > 0 ? m_titleBar->width() : kTitleBarWidth;
    const double barH = m_titleBar->height() > 0 ? m_titleBar->height() : kTitleBarHeight;
    m_title = text(barW - 16, barH, QString(), 20, Qt::AlignHCenter);
    m_title->setPosition(kTextLeft + 8, 6);
    addChild(m_title);

    // With the fallback sizes the description is 74 - 30 - 12 = 32 high and starts at 6 + 30 + 2 =
    // 38, so it ends at 70, just inside the row.
    m_desc = text(kDescWidth, h - barH - 12, QString(), 18, Qt::AlignLeft);
    m_desc->setPosition(kTextLeft + 4, 6 + barH + 2);
    addChild(m_desc);

    // Counted back from the right edge: for a row 700 wide, 700 - 14 - 3 * 44 - 2 * 2 = 550, which
    // leaves the progress 550 - 474 = 76 units.
    const double starsLeft = w - kRightInset - 3 * kStarSlot - 2 * PAD;
    m_progress = text(starsLeft - kProgressLeft, h, QStringLiteral("-/-"), 18, Qt::AlignHCenter);
    m_progress->setPosition(kProgressLeft, 0);
    addChild(m_progress);

    for (int i = 0; i < 3; ++i) {
        auto* star = new Star;
        // A star narrower than its slot is centred in it. In a 700 wide row the 44 wide slots
        // start at 550, 596 and 642, and the last ends at 686, the right inset of 14 from the
        // edge.
        const double starW = std::max(kStarSlot, star->width());
        star->setPosition(starsLeft + i * (starW + PAD) + (starW - star->width()) / 2, 4);
        addChild(star);
        m_stars[i] = star;
    }
}

// With a last milestone of 10, a value of 7 gives "7/10" and a value of 12 gives "10/10".
QString AchievementBox::progressFor(qint64 currentValue, qint64 lastMilestone) {
    const qint64 shown = currentValue < lastMilestone ? currentValue : lastMilestone;
    return QString::number(shown) + u'/' + QString::number(lastMilestone);
}

void AchievementBox::setValues(const QString& imgName, const QString& imgDisName, const QString& title,
                               const QString& desc, qint64 currentValue, const QStringList& mileStones) {
    m_imgName = imgName;
    m_imgDisName = imgDisName;
    m_title->setText(title);
    m_desc->setText(desc);

    // The order of the list is kept, and the code below takes the first entry as the lowest and
    // the last as the highest, so the milestones must be ascending. Text that is not a number
    // becomes 0.
    QList<qint64> milestones;
    for (const QString& m : mileStones)
        milestones << m.trimmed().toLongLong();
    const qint64 last = milestones.isEmpty() ? 0 : milestones.last();
    m_progress->setText(progressFor(currentValue, last));

    // One milestone: the middle star; two: middle and right; three: all. More than three: the
    // last three (the data file has one to three).
    const int n = int(std::min<qsizetype>(milestones.size(), 3));
    // For milestones 10 and 50, n is 2 and firstStar 1: star 0 gets k = -1 and is hidden, star 1
    // takes 10 and star 2 takes 50. With four milestones firstMilestone is 1, so the lowest is
    // left out; with none, all three stars are hidden.
    const int firstStar = n == 3 ? 0 : 1;
    const qsizetype firstMilestone = milestones.size() - n;
    for (int i = 0; i < 3; ++i) {
        const int k = i - firstStar;
        const bool used = k >= 0 && k < n;
        m_stars[i]->setVisible(used);
        if (used)
            m_stars[i]->setValue(currentValue, milestones[firstMilestone + k]);
    }

    // The first milestone decides, not the last: with 10 and 50, a value of 10 already gives the
    // achieved look while the progress reads "10/50". A row without milestones does not count as
    // achieved, whatever its value.
    m_isAchieved = !milestones.isEmpty() && currentValue >= milestones.first();
    m_background->setTexture(texture(m_isAchieved ? kBackgroundAchieved : kBackground));
    m_icon->setTexture(texture(iconName()));
    m_icon->readjustSize();
    // The icon fits its square at the left, centred.
    const double iw = m_icon->texture().width(), ih = m_icon->texture().height();
    // The smaller ratio keeps the whole icon inside the square: 120 x 90 gives min(0.5, 0.67) =
    // 0.5, so it is drawn 60 x 45. Smaller pictures are enlarged in the same way. An empty texture
    // takes scale 1, which avoids dividing by zero.
    const double scale = iw > 0 && ih > 0 ? std::min(kIconSize / iw, kIconSize / ih) : 1.0;
    m_icon->setScale(scale);
    const double h = m_background->height() > 0 ? m_background->height() : HEIGHT;
    m_icon->setPosition(kIconLeft + (kIconSize - iw * scale) / 2, (h - ih * scale) / 2);
}

QString AchievementBox::progressText() const {
    return m_progress->text();
}

QString AchievementBox::title() const {
    return m_title->text();
}

QString AchievementBox::backgroundName() const {
    return m_isAchieved ? kBackgroundAchieved : kBackground;
}
