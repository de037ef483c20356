/*
 * Lays out the card shown before a level and runs its entrance and exit. The constructor builds
 * everything hidden, with the card's parts placed relative to the centre of the stage; show()
 * fills in the level number and fades in first the backdrop, then the card. A touch released on
 * the backdrop leads to hide(), which plays the exit and sends the close message when the
 * backdrop's fade ends. An instance hides only once, since m_hiding is never reset; the registered
 * maker builds a new card on each call.
 */
#include "game/ui/objectives/ObjectivesPopUp.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/objectives/StarObjective.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QVariantMap>

namespace {
kf::Image* picture(const QString& name) {
    kf::AssetManager* store = SinglePlayerSection::assets();
    // Without a store the image gets an empty texture, so the card can still be built.
    auto* image = new kf::Image(store ? store->getTexture(name) : kf::Texture());
    image->setTouchable(false);
    return image;
}

kf::TextField* text(double w, double h, const QString& value, double size, bool bold) {
    auto* field = new kf::TextField(w, h, value);
    field->setFontName(QStringLiteral("Segoe Print"));
    field->setFontSize(size);
    field->setBold(bold);
    field->setColor(QColor(0x2437AA));
    field->setHAlign(Qt::AlignHCenter);
    field->setTouchable(false);
    return field;
}

// A centred text whose height follows its contents, its pivot at its centre.
kf::TextField* fittedText(double w, double h, const QString& value, double size, bool bold, double x, double y) {
    kf::TextField* field = text(w, h, value, size, bold);
    // Auto size comes before the pivot because it can change the height that the pivot is taken
    // from.
    field->setAutoSize(kf::TextField::AutoSize::Vertical);
    field->setPivot(field->width() / 2, field->height() / 2);
    field->setPosition(x, y);
    return field;
}
} // namespace

void ObjectivesPopUp::registerMaker() {
    PopUpManager::registerPopUp(PopUps::OBJECTIVES_POPUP, [](const QVariantMap&) { return new ObjectivesPopUp; });
}

ObjectivesPopUp::ObjectivesPopUp(QObject* parent) : PopUp(parent) {
    kf::Quad* backdrop = addBlackBG(200);
    backdrop->addEventListener(kf::TouchEvent::TOUCH, this, &ObjectivesPopUp::onTouch);

    _holder->setPosition(kf::Stage::Width / 2.0, kf::Stage::Height / 2.0);
    kf::Image* bg = picture(QStringLiteral("RoundOverBg"));
    bg->setPosition(-390, -270);
    _holder->addChild(bg);

    kf::Image* ribbon = picture(QStringLiteral("Ribbon"));
    ribbon->setPivot(ribbon->width() / 2, ribbon->height() / 2);
    ribbon->setScale(0.804);
    ribbon->setPosition(-2, -184);
    _holder->addChild(ribbon);

    kf::Image* mode = picture(QStringLiteral("Infiltration"));
    mode->setPosition(-310, -81);
    _holder->addChild(mode);

    m_heading = text(290, 50, QStringLiteral("LEVEL 1"), 40, true);
    // 145 is half the box width of 290, so the heading is centred about its x whatever the number
    // of digits.
    m_heading->setPivot(145, 0);
    m_heading->setPosition(-1.5, -220);
    _holder->addChild(m_heading);

    _holder->addChild(fittedText(164, 30, QStringLiteral("INFILTRATION"), 20, false, -243, 87));
    _holder->addChild(fittedText(366, 44, QStringLiteral("Tap to start..."), 22, true, -6, 186));

    const QVariantMap labels = GameData::singlePlayerObjectives.value(QStringLiteral("labels")).toMap();
    const char* keys[3] = {"label1star", "label2star", "label3star"};
    for (int i = 0; i < 3; ++i) {
        // A label missing from the rule box becomes an empty string, so there are always three
        // rows, at y -107, -27 and 53.
        m_stars[i] = new StarObjective(labels.value(QString::fromLatin1(keys[i])).toString());
        m_stars[i]->setPosition(-110, -107 + 80 * i);
        _holder->addChild(m_stars[i]);
    }

    // The card lies over the backdrop; being untouchable, it lets a tap on it fall through to the
    // backdrop's listener.
    _holder->setTouchable(false);
    _holder->setVisible(false);
    backdrop->setVisible(false);
}

void ObjectivesPopUp::show() {
    PopUp::show();
    // The number is read here and not in the constructor, so the heading shows the map that is
    // current when the card appears.
    m_heading->setText(QStringLiteral("LEVEL %1").arg(GameData::currentMapNumber));
    auto& juggler = kf::Juggler::main();
    _blackBG->setVisible(true);
    _blackBG->setAlpha(0);
    juggler.tween(_blackBG, 0.3, this)->animate("alpha", 0.4);
    const double homeY = kf::Stage::Height / 2.0;
    _holder->setY(homeY - 100);
    _holder->setAlpha(0);
    _holder->setVisible(true);
    // The card waits until the backdrop's 0.3 s fade is over, then drops 100 points into the
    // centre from 0.4 s to 0.6 s.
    juggler.tween(_holder, 0.2, this)->animate("y", homeY)->animate("alpha", 1)->delay(0.4);
}

void ObjectivesPopUp::onTouch(kf::TouchEvent& event) {
    // Only the end of a touch counts, so pressing or dragging does not close the card.
    if (event.getTouch(_blackBG, kf::TouchPhase::Ended))
        hide();
}

void ObjectivesPopUp::hide() {
    // The first hide wins; later taps (or calls) while it fades out do nothing.
    if (m_hiding)
        return;
    m_hiding = true;
    auto& juggler = kf::Juggler::main();
    // A tap can come during the entrance; its tweens would otherwise work against the exit. The
    // card then falls 100 points from wherever it stands.
    juggler.removeTweens(_holder);
    juggler.removeTweens(_blackBG);
    juggler.tween(_holder, 0.2, this)->animate("y", _holder->y() + 100)->animate("alpha", 0);
    // The backdrop fades from 0.2 s to 0.5 s and so outlasts the card, which is gone at 0.2 s;
    // that is why the close message hangs on this tween.
    juggler.tween(_blackBG, 0.3, this)->animate("alpha", 0)->delay(0.2)->onComplete([this] {
        sendClose(PopUps::OBJECTIVES_POPUP);
    });
}
