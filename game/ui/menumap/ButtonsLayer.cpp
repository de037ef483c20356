/*
 * Builds the children of the menu, garage and lobby and afterwards changes them by looking up
 * their names. The init methods feed texture names and map places to addButton and addImage, which
 * turn them into named children of this layer. The section methods find those children again
 * through getButton, getImage or getChildByName and pass over a name that is not there, so a
 * section that was not initialised is no error. The fan is held apart in m_gameOptions.
 * fadeOutLayer raises m_greyedOut, which setSideGatesTouchable consults from then on.
 */
#include "game/ui/menumap/ButtonsLayer.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/UIStates.h"
#include "game/ui/menumap/OptionsFan.h"
#include "game/utils/Log.h"

#include <QColor>

namespace {
const QString kFeedbackBtn = QStringLiteral("feedbackBtn");
const QString kOrText = QStringLiteral("ortxt");

// Takes touches away from the field as well as styling it, so a label lying over a button does not
// become a touch target of its own.
void styleText(kf::TextField* field, double size, bool bold = false) {
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setBold(bold);
    field->setColor(QColor(Constants::TEXT_COLOR));
    field->setHAlign(Qt::AlignHCenter);
    field->setVAlign(Qt::AlignVCenter);
    field->setTouchable(false);
}

// An id without an entry in the table, or any id while there is no Root, comes back unchanged, so
// the label shows the id instead of being empty.
QString gameText(const QString& id) {
    Root* root = Root::root();
    return root ? root->gameText().value(id, id) : id;
}
} // namespace

ButtonsLayer::ButtonsLayer(kf::AssetManager* store, QObject* parent) : kf::Sprite(parent), m_store(store) {
    setName(QStringLiteral("buttonsLayer"));
}

// The pivot decides two things: which point of the picture lands on `place`, and whether the
// button shrinks while pressed. Without one the scale stays 1.0, as a shrinking picture would pull
// towards its corner. A missing texture is logged but the button is still made and added, so
// callers can use the result without a null check.
kf::Button* ButtonsLayer::addButton(const QString& name, const QString& texture, const QPointF& place,
                                    const std::optional<QPointF>& pivot, bool visible, double rotation,
                                    const QString& label, const QString& pressedTexture) {
    const kf::Texture up = m_store ? m_store->getTexture(texture) : kf::Texture();
    if (up.isNull())
        log(this, "no texture for", name, texture);
    const kf::Texture down =
        pressedTexture.isEmpty() || !m_store ? kf::Texture() : m_store->getTexture(pressedTexture);
    auto* button = new kf::Button(up, {}, down);
    button->setName(name);
    // Full opacity is the default for this layer; callers wanting a faint disabled button override
    // it on the returned pointer.
    button->setAlphaWhenDisabled(1.0);
    button->setScaleWhenDown(pivot ? PRESSED_SCALE : 1.0);
    if (pivot)
        button->setPivot(pivot->x(), pivot->y());
    button->setPosition(place.x(), place.y());
    button->setRotation(rotation);
    button->setVisible(visible);
    if (!label.isEmpty()) {
        button->setText(label);
        styleText(button->textField(), LABEL_SIZE);
    }
    addChild(button);
    return button;
}

// Pictures take no touches, unlike the buttons, so an open gate's picture does not react to a tap.
// As in addButton, a missing texture is logged and the child is made all the same.
kf::Image* ButtonsLayer::addImage(const QString& name, const QString& texture, const QPointF& place,
                                  bool visible, const std::optional<QPointF>& pivot) {
    const kf::Texture picture = m_store ? m_store->getTexture(texture) : kf::Texture();
    if (picture.isNull())
        log(this, "no texture for", name, texture);
    auto* image = new kf::Image(picture);
    image->setName(name);
    if (pivot)
        image->setPivot(pivot->x(), pivot->y());
    image->setPosition(place.x(), place.y());
    image->setVisible(visible);
    image->setTouchable(false);
    addChild(image);
    return image;
}

// The pivot is half of the 144 by 53 field, so the given point is the centre and a rotation turns
// the text about it. "FEEDBACK" at (876, 1790) thus covers x 804 to 948 and y 1763.5 to 1816.5.
// The label gets no name here, so the getters by name are no way to reach it.
kf::TextField* ButtonsLayer::addLabel(const QString& text, double centreX, double centreY, double rotation) {
    auto* label = new kf::TextField(144, 53, text);
    styleText(label, 17);
    label->setPivot(72, 26.5);
    label->setPosition(centreX, centreY);
    label->setRotation(rotation);
    addChild(label);
    return label;
}

// A gate is a closed button and an open picture at the same place; just one of them is meant to be
// visible, and here it is the closed one. The gates have no pivot, so their coordinates are the
// picture's corner. Existing names are not checked, so a second call would add every child again.
void ButtonsLayer::initMenuSectionButtons() {
    addButton(Constants::BTN_MULTIPLAYER_CLOSED, QStringLiteral("multiplayer_btn/01"), {68.7, 1595});
    addImage(Constants::BTN_MULTIPLAYER_OPEN, QStringLiteral("multiplayer_btn/02"), {68.7, 1595}, false);
    addButton(Constants::BTN_PRACTICE_CLOSED, QStringLiteral("practice_btn/01"), {595, 1495});
    addImage(Constants::BTN_PRACTICE_OPEN, QStringLiteral("practice_btn/02"), {595, 1495}, false);
    addButton(Constants::BTN_GARAGE_CLOSED, QStringLiteral("garage_btn/01"), {965.7, 1769.65});
    addImage(Constants::BTN_GARAGE_OPEN, QStringLiteral("garage_btn/02"), {965.7, 1769.65}, false);
    addImage(Constants::IMG_CONNECTED, QStringLiteral("Connected"), {403, 1621}, false, QPointF(12.5, 12.5));
    addImage(Constants::IMG_NOT_CONNECTED, QStringLiteral("NotConnected"), {397, 1621}, true,
             QPointF(12.5, 12.5));
    // The feedback picture is centred on its place (the table's pivot is the centre of its picture).
    const kf::Texture feedback =
        m_store ? m_store->getTexture(QStringLiteral("feedback_icon")) : kf::Texture();
    addButton(kFeedbackBtn, QStringLiteral("feedback_icon"), {876, 1750},
              QPointF(feedback.size().width() / 2, feedback.size().height() / 2));

    // The social-login picture is shared with the login screen: centred on its place.
    const kf::Texture social = m_store ? m_store->getTexture(QStringLiteral("Fb_Login")) : kf::Texture();
    kf::Button* facebook = addButton(Constants::BTN_FACEBOOK, QStringLiteral("Fb_Login"), {382, 1040},
                                     QPointF(social.size().width() / 2, social.size().height() / 2));
    facebook->setAlphaWhenDisabled(kf::Button::AlphaWhenDisabled);
    facebook->setText(gameText(QStringLiteral("AS_FB")));
    kf::TextField* fbLabel = facebook->textField();
    styleText(fbLabel, 22);
    // Keeps the text clear of the leftmost 20 points of the picture and centres it in the rest: on
    // a button 200 wide the field runs from 20 to 200 and the text centres on 110, not 100. The
    // width must shrink by the same 20 or the field would stick out on the right.
    fbLabel->setX(20);
    fbLabel->setSize({facebook->width() - 20, facebook->height()});

    auto* orText = new kf::TextField(50, 50, QStringLiteral("OR"));
    orText->setName(kOrText);
    styleText(orText, 25, true);
    orText->setPivot(25, 25);
    orText->setPosition(332, 1115);
    // Starts transparent but still visible; enterMenuSection also clears the visible flag, so
    // showing the text after that needs both restored.
    orText->setAlpha(0);
    addChild(orText);

    kf::Button* guest = addButton(Constants::BTN_GUEST_LOGIN, QStringLiteral("EnterGuest"), {360.7, 1170},
                                  QPointF(145, 28), true, 0, gameText(QStringLiteral("AS_GUEST")));
    guest->setAlphaWhenDisabled(kf::Button::AlphaWhenDisabled);

    addImage(Constants::FIRST_BARRIOR_CLOSED, QStringLiteral("first_bar_01"), {512, 1231.35}, true,
             QPointF(0, 91));
    addImage(Constants::FIRST_BARRIOR_OPEN, QStringLiteral("first_bar_02"), {512, 1231.35}, false,
             QPointF(0, 91));

    // The two labels that stay for good: under the feedback button, and over the connection
    // board's lamps.
    addLabel(QStringLiteral("FEEDBACK"), 876, 1790);
    // The angle is pi / 18, ten degrees in radians.
    addLabel(gameText(QStringLiteral("CONNECTED")), 411, 1653, 0.17453292519943295);
}

// Both buttons start hidden and share x 1366.05 with only 10 points between them in y, so they
// occupy nearly the same spot and are suited to being shown one at a time.
void ButtonsLayer::initGarageSectionButtons() {
    // The garage's back buttons are drawn faint while the shown tank is not owned (disabled).
    addButton(Constants::BTN_GARAGE_TO_START, QStringLiteral("Home_btn"), {1366.05, 1675.45},
              QPointF(32.5, 39), false)
        ->setAlphaWhenDisabled(kf::Button::AlphaWhenDisabled);
    addButton(Constants::BTN_GARAGE_TO_LOBBY, QStringLiteral("Back_btn"), {1366.05, 1685.45},
              QPointF(32.5, 39), false)
        ->setAlphaWhenDisabled(kf::Button::AlphaWhenDisabled);
}

void ButtonsLayer::initLobbySectionButtons() {
    kf::Button* add = addButton(Constants::BTN_ADD_OPPONENT, QStringLiteral("AddOpponent_btn"), {808, 312},
                                QPointF(61.5, 42), false, 0, QStringLiteral("SELECT\nOPPONENT"));
    // Shifts the two-line label 5 points left and up from the button's corner.
    add->textField()->setPosition(-5, -5);
    addButton(Constants::BTN_LOBBY_TO_HOME, QStringLiteral("Home_btn"), {105, 650}, QPointF(32, 39), false);
    addButton(Constants::BTN_LOBBY_TO_GARAGE, QStringLiteral("Garage_btn"), {1110, 625}, QPointF(32, 39),
              false);
    addButton(Constants::BTN_ACHIEVEMENTS, QStringLiteral("Achievements/Achievement_btn"), {58, 161},
              QPointF(32, 39), false);
}

// `maker` is read at this moment, so it must be set before the call to have an effect. The parent
// is checked because a maker may ignore the layer it is given; as a child the fan is destroyed
// with this layer. A maker may also return null, which enterMenuSection allows for.
void ButtonsLayer::initGameOptions() {
    m_gameOptions = OptionsFan::maker ? OptionsFan::maker(this) : new OptionsFan(this);
    if (m_gameOptions && m_gameOptions->parent() != this)
        m_gameOptions->setParent(this);
    m_greyFilter = kf::ColorMatrixFilter();
}

// Two loops because the types differ: closed gates are buttons and open ones are images, and each
// getter returns null for a child of the wrong type.
void ButtonsLayer::showGatesClosed() {
    for (const QString& name :
         {Constants::BTN_MULTIPLAYER_CLOSED, Constants::BTN_PRACTICE_CLOSED, Constants::BTN_GARAGE_CLOSED})
        if (kf::Button* gate = getButton(name))
            gate->setVisible(true);
    for (const QString& name :
         {Constants::BTN_MULTIPLAYER_OPEN, Constants::BTN_PRACTICE_OPEN, Constants::BTN_GARAGE_OPEN})
        if (kf::Image* gate = getImage(name))
            gate->setVisible(false);
}

void ButtonsLayer::enterMenuSection() {
    showGatesClosed();
    if (m_gameOptions)
        m_gameOptions->setPositionTo(UIStates::MENU_SECTION_STATE, true);
    // The list mixes buttons and a text field, hence the lookup as plain display objects. Opacity
    // and visibility are both cleared, so a later fade-in starts from 0 but must first make the
    // child visible.
    for (const QString& name : {Constants::BTN_FACEBOOK, Constants::BTN_GUEST_LOGIN, kOrText})
        if (kf::DisplayObject* child = getChildByName(name)) {
            child->setAlpha(0);
            child->setVisible(false);
        }
}

// Works on the enabled flag of the buttons and the touchable flag of the layer; the touchable flag
// of each child is left as it was.
void ButtonsLayer::enableMenuSection() {
    for (const QString& name : {Constants::BTN_PRACTICE_CLOSED, Constants::BTN_GARAGE_CLOSED,
                                Constants::BTN_MULTIPLAYER_CLOSED, kFeedbackBtn})
        if (kf::Button* button = getButton(name))
            button->setEnabled(true);
    enableLayer();
}

void ButtonsLayer::disableMenuSection() {
    for (const QString& name : {Constants::BTN_PRACTICE_CLOSED, Constants::BTN_GARAGE_CLOSED,
                                Constants::BTN_MULTIPLAYER_CLOSED, kFeedbackBtn})
        if (kf::Button* button = getButton(name))
            button->setEnabled(false);
    disableLayer();
}

// With the layer greyed out, a call with true opens the single-player gate to touches and still
// leaves the garage gate closed to them.
void ButtonsLayer::setSideGatesTouchable(bool touchable) {
    if (kf::Button* single = getButton(Constants::BTN_PRACTICE_CLOSED))
        single->setTouchable(touchable);
    if (kf::Button* garage = getButton(Constants::BTN_GARAGE_CLOSED))
        garage->setTouchable(touchable && !m_greyedOut);
}

// Null when no child has the name or when the child is of another type, so callers must check the
// result.
kf::Button* ButtonsLayer::getButton(const QString& name) const {
    return qobject_cast<kf::Button*>(getChildByName(name));
}

kf::Image* ButtonsLayer::getImage(const QString& name) const {
    return qobject_cast<kf::Image*>(getChildByName(name));
}

kf::TextField* ButtonsLayer::getText(const QString& name) const {
    return qobject_cast<kf::TextField*>(getChildByName(name));
}

// Reaches only the children present at the time of the call; one added later is neither grey nor
// untouchable. The flag is raised for good, as no method of this class lowers it.
void ButtonsLayer::fadeOutLayer() {
    m_greyFilter = kf::ColorMatrixFilter::desaturated();
    m_greyedOut = true;
    for (kf::DisplayObject* child : children()) {
        if (child->name() == Constants::BTN_PRACTICE_CLOSED)
            continue;
        child->setFilter(m_greyFilter);
        child->setTouchable(false);
    }
}
