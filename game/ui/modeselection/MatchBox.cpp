/*
 * Shows one match type as a card and reports a tap on it. The constructor lays out the background
 * and the two text fields around the origin; setType then looks up the match in GameData, fills
 * the texts and replaces both pictures. onTouch animates the press and raises TRIGGERED on
 * release.
 */
#include "game/ui/modeselection/MatchBox.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/utils/Log.h"

namespace {
constexpr double kPressedScale = 0.97;
constexpr double kPressSeconds = 0.1;

kf::TextField* cardText(double w, double h, double size, bool bold) {
    auto* field = new kf::TextField(w, h);
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setBold(bold);
    field->setColor(QColor(Constants::TEXT_COLOR));
    field->setHAlign(Qt::AlignHCenter);
    field->setVAlign(Qt::AlignTop);
    field->setTouchable(false);
    return field;
}
} // namespace

// The children surround (0, 0), so the scaling of a press draws the card towards its middle and
// not towards a corner.
MatchBox::MatchBox(kf::AssetManager* store, QObject* parentList) : kf::Sprite(parentList), m_store(store) {
    auto* background =
        new kf::Image(store ? store->getTexture(QStringLiteral("Select match type/InfoBox")) : kf::Texture());
    background->setPosition(-168, -175);
    addChild(background);
    m_title = cardText(380, 45, 24, true);
    // The field is 380 by 45, so this puts its centre at (0, 32).
    m_title->setPosition(-190, 32 - 22.5);
    addChild(m_title);
    m_desc = cardText(DESC_WIDTH, DESC_HEIGHT, DESC_SIZE, false);
    m_desc->setWordWrap(true);
    m_desc->setAutoScale(true);
    m_desc->setPosition(-135, 66);
    addChild(m_desc);
    addEventListener(kf::TouchEvent::TOUCH, this, &MatchBox::onTouch);
}

kf::Image* MatchBox::centredPicture(const QString& name, double x, double y) {
    const kf::Texture texture = m_store ? m_store->getTexture(name) : kf::Texture();
    if (texture.isNull())
        log(this, "no picture", name);
    auto* image = new kf::Image(texture);
    image->setPivot(image->size().width() / 2, image->size().height() / 2);
    image->setPosition(x, y);
    addChild(image);
    return image;
}

// An id that is not in the list leaves the former texts and pictures standing, although
// m_matchType already holds the new id. The search runs to the end of the list, so of two entries
// with the same id the later one is used.
void MatchBox::setType(const QString& kind, quint32 matchTypeID) {
    m_matchType = matchTypeID;
    const QList<MatchType>& list =
        kind == ModeSelectionBox::MULTIPLAYER ? GameData::multiPlayerMatches : GameData::singlePlayerMatches;
    const MatchType* type = nullptr;
    for (const MatchType& t : list)
        if (t.id == qint32(matchTypeID))
            type = &t;
    if (!type) {
        log(this, "no match type", matchTypeID, kind);
        return;
    }
    m_title->setText(type->title);
    m_desc->setText(type->desc);
    if (m_icon)
        m_icon->removeFromParent(true);
    if (m_preview)
        m_preview->removeFromParent(true);
    // The preview is added before the icon, which puts the icon above it in the child order.
    m_preview = centredPicture(type->previewImg, -5.5, -65);
    m_icon = centredPicture(type->iconImg, -3, -185);
}

// Changes the look only; whether the card takes touches is not altered here.
void MatchBox::fadeOut() {
    setFilter(kf::ColorMatrixFilter::desaturated());
}

void MatchBox::fadeIn() {
    setFilter(std::nullopt);
}

void MatchBox::onTouch(kf::TouchEvent& touches) {
    if (touches.getTouch(this, kf::TouchPhase::Began)) {
        // Drops a tween still running from the last release, which would otherwise work against
        // this one on the same scale.
        kf::Juggler::main().removeTweens(this);
        kf::Juggler::main()
            .tween(this, kPressSeconds)
            ->animate("scaleX", kPressedScale)
            ->animate("scaleY", kPressedScale);
    } else if (touches.getTouch(this, kf::TouchPhase::Ended)) {
        // A tap shorter than 0.1 s ends before the shrinking does; removing that tween lets the
        // card grow back from the scale it has reached.
        kf::Juggler::main().removeTweens(this);
        kf::Juggler::main().tween(this, kPressSeconds)->animate("scaleX", 1)->animate("scaleY", 1);
        dispatchEventWith(TRIGGERED);
    }
}
