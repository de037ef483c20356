/*
 * Puts a two-button menu on the menu root and turns a click into a match type followed by a switch
 * of the UI state machine. The layer is built on the first entry that finds a menu root, then only
 * shown and hidden. Practice switches at once; infiltration listens on the root object until a
 * level is chosen, then switches after a delay. Leaving the state drops a listener that still
 * waits.
 */
#include "game/ui/uistates/menu/TemporaryMenuState.h"
#include "game/data/Constants.h"

#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/anim/Juggler.h"
#include "game/core/Root.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/data/UIStates.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/UIManager.h"

#include <QPainter>
#include <QPixmap>

namespace {
// A plain button face: a sand card with an ink outline.
kf::Texture buttonFace() {
    QPixmap pixmap(320, 80);
    // A new pixmap holds undefined pixels, so the corners outside the rounded card must be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2437AA), 3));
    p.setBrush(QColor(0xE2C98F));
    // The 3 wide pen reaches 1.5 past the path, so the inset of 2 keeps the outline inside: it
    // ends at 318 + 1.5 = 319.5 of 320.
    p.drawRoundedRect(QRectF(2, 2, 316, 76), 14, 14);
    return kf::Texture(pixmap);
}

kf::Button* makeButton(const QString& text, const QString& name) {
    static const kf::Texture face = buttonFace();
    auto* button = new kf::Button(face, text);
    button->setName(name);
    kf::TextField* label = button->textField();
    label->setFontName(QStringLiteral("Segoe Print Bold"));
    label->setFontSize(30);
    label->setColor(QColor(0x2437AA));
    return button;
}
} // namespace

TemporaryMenuState::TemporaryMenuState(UIManager* ui) : m_ui(ui) {}

void TemporaryMenuState::build() {
    kf::Sprite* root = m_ui->gameUI();
    // m_layer turns null by itself when the layer is destroyed, and the next entry then builds a
    // new one.
    if (!root || m_layer)
        return;
    m_layer = new kf::Sprite;
    m_layer->setName(QStringLiteral("temporaryMenu"));
    m_practice = makeButton(QStringLiteral("PRACTICE"), QStringLiteral("practiceBtn"));
    m_infiltration = makeButton(QStringLiteral("INFILTRATION"), QStringLiteral("infiltrationBtn"));
    // The faces are 320 wide: one spans -340 to -20 around the centre, the other 20 to 340.
    m_practice->setPosition(kf::Stage::Width / 2.0 - 340, 360);
    m_infiltration->setPosition(kf::Stage::Width / 2.0 + 20, 360);
    m_practice->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { choosePractice(); });
    m_infiltration->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { chooseInfiltration(); });
    m_layer->addChild(m_practice);
    m_layer->addChild(m_infiltration);
    root->addChild(m_layer);
}

void TemporaryMenuState::enter() {
    build();
    if (kf::Sprite* root = m_ui->gameUI())
        root->setVisible(true);
    if (m_layer)
        m_layer->setVisible(true);
    if (Root* root = Root::root())
        root->resumeUpdate();
}

void TemporaryMenuState::exit() {
    stopListening();
    if (m_layer)
        m_layer->setVisible(false);
}

void TemporaryMenuState::stopListening() {
    if (!m_listening)
        return;
    m_listening = false;
    if (Root* root = Root::root())
        root->removeEventListener(GamePlayEvent::LEVEL_SELECTED, m_levelSelectedId);
}

void TemporaryMenuState::choosePractice() {
    SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
    GameData::CURRENT_MATCH_TYPE = qint32(Constants::MATCH_PRACTICE);
    m_ui->uiMachine().setState(UIStates::SINGLEPLAYER_SECTION_STATE);
}

void TemporaryMenuState::chooseInfiltration() {
    SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
    GameData::CURRENT_MATCH_TYPE = qint32(Constants::MATCH_INFILTRATE);
    Root* root = Root::root();
    // A second click while a listener waits must not add another: its id would overwrite the
    // first, which could then no longer be removed.
    if (root && m_layer && !m_listening) {
        m_listening = true;
        m_levelSelectedId = root->addEventListener(
            GamePlayEvent::LEVEL_SELECTED, [this](kf::Event&) { onLevelSelected(); }, m_layer.data());
    }
    LevelSelectionPopUp::open();
}

void TemporaryMenuState::onLevelSelected() {
    stopListening();
    // No second choice can be made during the delay.
    if (m_layer)
        m_layer->setTouchable(false);
    // The selection sends the event from inside its own hide: it is destroyed a moment later.
    kf::Juggler::main().delayedCall(
        LEVEL_SELECTED_DELAY,
        [this] {
            // The layer is reused at the next entry, where its buttons would otherwise stay dead.
            if (m_layer)
                m_layer->setTouchable(true);
            GameData::CURRENT_MATCH_TYPE = qint32(Constants::MATCH_INFILTRATE);
            PopUpManager::destroyPopUp(PopUps::LEVEL_SELECTION_POPUP);
            m_ui->uiMachine().setState(UIStates::SINGLEPLAYER_SECTION_STATE);
        },
        m_layer.data());
}
