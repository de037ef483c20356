#include "game/ui/UIManager.h"

#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/uistates/menu/PlaceholderState.h"
#include "game/ui/uistates/menu/TemporaryMenuState.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

namespace {
kf::TextField* caption(const QString& name, const QString& text, double y, double size) {
    auto* field = new kf::TextField(kf::Stage::Width, 50, text);
    field->setName(name);
    field->setY(y);
    field->setFontName(QStringLiteral("Segoe Print"));
    field->setFontSize(size);
    field->setColor(QColor(0x2437AA));
    field->setTouchable(false);
    return field;
}

// Finds a descendant by name, depth first.
kf::DisplayObject* findByName(kf::DisplayObject* parent, const QString& name) {
    if (!parent)
        return nullptr;
    if (kf::DisplayObject* direct = parent->getChildByName(name))
        return direct;
    for (kf::DisplayObject* child : parent->children())
        if (kf::DisplayObject* found = findByName(child, name))
            return found;
    return nullptr;
}
} // namespace

UIManager::UIManager() {
    // The menu root: hidden until the menu section shows it.
    m_gameUI = new kf::Sprite;
    m_gameUI->setName(QStringLiteral("gameUI"));
    m_gameUI->setVisible(false);

    QString player = GameData::playerProfile ? GameData::playerProfile->displayName() : QStringLiteral("Guest");
    const qsizetype tanks = GameData::tankData.size();
    m_gameUI->addChild(caption(QStringLiteral("playerCaption"),
                               QStringLiteral("%1  \u00b7  tank %2 of %3")
                                   .arg(player)
                                   .arg(GameData::currentTankNum + 1)
                                   .arg(tanks),
                               220, 28));
    const QString guestText = Root::root() ? Root::root()->gameText().value(QStringLiteral("AS_GUEST")) : QString();
    m_gameUI->addChild(caption(QStringLiteral("loginHint"), guestText, 270, 20));
    if (Root* root = Root::root())
        root->addChild(m_gameUI);

    PopUpManager::initPopUp(PopUps::LOGIN_SCREEN);
}

UIManager::~UIManager() = default;

void UIManager::initUIStateMachine() {
    m_states.clear();
    auto add = [this](const QString& name, IState* state, const QStringList& from) {
        m_states.emplace_back(state);
        m_uiMachine.addState(name, state, from);
    };
    add(UIStates::MENU_SECTION_STATE, new TemporaryMenuState(this),
        {UIStates::SINGLEPLAYER_SECTION_STATE, UIStates::GARAGE_SECTION_STATE, UIStates::LOBBY_SECTION_STATE,
         UIStates::GAME_STATE});
    add(UIStates::SINGLEPLAYER_SECTION_STATE, new SinglePlayerSection,
        {UIStates::MENU_SECTION_STATE});
    add(UIStates::GARAGE_SECTION_STATE, new PlaceholderState(UIStates::GARAGE_SECTION_STATE),
        {UIStates::MENU_SECTION_STATE, UIStates::LOBBY_SECTION_STATE});
    add(UIStates::LOBBY_SECTION_STATE, new PlaceholderState(UIStates::LOBBY_SECTION_STATE),
        {UIStates::MENU_SECTION_STATE, UIStates::GARAGE_SECTION_STATE, UIStates::GAME_STATE});
    add(UIStates::GAME_STATE, new PlaceholderState(UIStates::GAME_STATE), {UIStates::LOBBY_SECTION_STATE});
}

IState* UIManager::state(const QString& name) const {
    return m_uiMachine.getState(name);
}

void UIManager::hideUIMap(bool disposeMenu) {
    if (!m_gameUI)
        return;
    if (disposeMenu) {
        m_gameUI->dispose();
        m_gameUI = nullptr;
    } else {
        m_gameUI->setVisible(false);
    }
}

void UIManager::closeGatesAndEnableMenu() {
    kf::Sprite* ui = m_gameUI;
    if (!ui)
        return;
    kf::DisplayObject* layer = findByName(ui, QStringLiteral("buttonsLayer"));
    for (const char* name : {"btnSinglePlayerClosed", "btnGarageClosed", "btnMultiplayerClosed", "feedbackBtn"})
        if (auto* button = qobject_cast<kf::Button*>(findByName(ui, QLatin1String(name))))
            button->setEnabled(true);
    if (layer)
        layer->setTouchable(true);
    for (const char* name : {"btnMultiplayerClosed", "btnSinglePlayerClosed", "btnGarageClosed"})
        if (kf::DisplayObject* gate = findByName(ui, QLatin1String(name)))
            gate->setVisible(true);
    for (const char* name : {"btnMultiplayerOpen", "btnSinglePlayerOpen", "btnGarageOpen"})
        if (kf::DisplayObject* gate = findByName(ui, QLatin1String(name)))
            gate->setVisible(false);
}
