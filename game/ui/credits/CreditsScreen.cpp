/*
 * Fades in a screen over the whole stage, loads pictures into a store of its own, builds the
 * entries from them and then moves their list frame by frame. Control passes from show() to
 * startLoading(), onProgress() and buildEntries(), after which the main juggler calls
 * advanceTime(). close() and dispose() both give back the map and its buttons; the flags
 * m_mapShown and m_buttonsBack keep the second of them from doing it again.
 */
#include "game/ui/credits/CreditsScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"
#include "game/core/Root.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/credits/CreditPic.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/LoadingBar.h"
#include "game/utils/Log.h"

#include <QDomElement>

#include <cmath>

namespace {

// A number attribute; 0 when absent or not a finite number.
double number(const QDomElement& element, const QString& name, bool* ok = nullptr) {
    bool read = false;
    const double value = element.attribute(name).toDouble(&read);
    const bool good = read && std::isfinite(value);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

QPointF place(const QDomElement& element) {
    return {number(element, QStringLiteral("x")), number(element, QStringLiteral("y"))};
}
} // namespace

void CreditsScreen::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::CREDITS_SCREEN, [](const QVariantMap&) { return new CreditsScreen; });
}

CreditsScreen::CreditsScreen() {
    m_background = new kf::Image(PopUpParts::texture(QStringLiteral("Credit_bg")));
    m_background->setSize(QSizeF(kf::Stage::Width, kf::Stage::Height));
    m_background->addEventListener(kf::TouchEvent::TOUCH, this, &CreditsScreen::onBackgroundTouch);
    _holder->addChild(m_background);

    m_list = new kf::Sprite;
    m_list->setTouchable(false);
    m_list->setPosition(ListX, ListStartY);
    _holder->addChild(m_list);

    m_bar = new LoadingBar(PopUpParts::texture(QStringLiteral("LoadingBar")),
                           PopUpParts::texture(QStringLiteral("LoadingBar_Blue")));
    m_bar->setPosition((kf::Stage::Width - m_bar->width()) / 2, (kf::Stage::Height - m_bar->height()) / 2);
    m_bar->setTouchable(false);
    _holder->addChild(m_bar);

    // Added last, so it is drawn over the list and the bar. It takes no touches, which lets a tap
    // through to the background that closes the screen.
    auto* overlay = new kf::Image(PopUpParts::texture(QStringLiteral("BlueEffect")));
    overlay->setTouchable(false);
    _holder->addChild(overlay);
}

CreditsScreen::~CreditsScreen() {
    // onProgress() hands this object to the juggler, which must let go of it before its memory
    // does.
    kf::Juggler::main().remove(this);
}

void CreditsScreen::show() {
    m_list->setY(ListStartY);
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    // Loading waits for the end of the fade.
    kf::Juggler::main().tween(this, ShowSeconds)->animate("alpha", 1)->onComplete([this] { startLoading(); });
}

void CreditsScreen::startLoading() {
    // A second show() ends here too. A store that exists means the load has begun, and a screen
    // that is closing must not begin one.
    if (m_store || m_closing)
        return;
    const double scale = Root::root() ? Root::root()->scaleFactor() : 1.0;
    m_store = new kf::AssetManager(scale, this);
    m_store->enqueue(FOLDER);
    connect(m_store, &kf::AssetManager::progress, this, &CreditsScreen::onProgress);
    m_store->loadQueue();
}

void CreditsScreen::onProgress(double ratio) {
    if (m_closing || !m_bar)
        return;
    m_bar->setRatio(ratio);
    if (ratio < 1)
        return;
    // With the bar gone, a further progress signal returns at the check above, so the entries are
    // not built twice.
    m_bar->removeFromParent(true);
    m_bar = nullptr;
    buildEntries();
    if (m_entries.isEmpty()) {
        log(this, "no credits to show: the pictures or the data file did not load");
        close();
        return;
    }
    m_scrolling = true;
    // From here advanceTime() is called every frame, until close() or dispose() takes the screen
    // out again.
    kf::Juggler::main().add(this, this);
}

void CreditsScreen::buildEntries() {
    // Two stores are in play: the layout comes from the shared assets, the pictures it names from
    // m_store.
    const kf::AssetManager* store = Root::assets();
    const QDomElement root = store ? store->getXml(DATA).documentElement() : QDomElement();
    bool hasSpeed = false;
    m_scrollSpeed = number(root, QStringLiteral("scrollSpeed"), &hasSpeed);
    if (!root.isNull() && !hasSpeed)
        log(this, "the credits name no scroll speed: the list stays still");
    for (QDomElement credit = root.firstChildElement(QStringLiteral("credit")); !credit.isNull();
         credit = credit.nextSiblingElement(QStringLiteral("credit"))) {
        const QDomElement role = credit.firstChildElement(QStringLiteral("designation"));
        const QDomElement name = credit.firstChildElement(QStringLiteral("name"));
        const QDomElement pic = credit.firstChildElement(QStringLiteral("pic"));
        const kf::Texture texture =
            m_store ? m_store->getTexture(pic.attribute(QStringLiteral("value"))) : kf::Texture();
        // A missing role does not count as a fault: its designation is then empty, which CreditPic
        // takes as the sign of a heading.
        if (pic.isNull() || name.isNull() || texture.isNull()) {
            log(this, "Null handled");
            continue;
        }
        auto* entry =
            new CreditPic(texture, place(pic), role.attribute(QStringLiteral("value")), place(role),
                          role.attribute(QStringLiteral("align")), name.attribute(QStringLiteral("value")),
                          place(name), name.attribute(QStringLiteral("align")));
        const QPointF at = place(credit);
        entry->setPosition(at.x(), at.y());
        m_list->addChild(entry);
        m_entries.append(entry);
    }
}

// The elapsed time is not used. The speed is in points per frame, so 1.5 at 60 frames a second
// moves the list 90 points a second.
void CreditsScreen::advanceTime(double) {
    if (!m_scrolling || !m_list)
        return;
    m_list->setY(m_list->y() - m_scrollSpeed);
    // The entries are checked after the move, so they judge by the height at which this frame
    // shows them.
    for (CreditPic* entry : std::as_const(m_entries))
        entry->checkPos();
    // Measured in the list's own space, so the height does not depend on how far the list has
    // risen. A height of 2000 restarts the list once its y is -2060 or less.
    const double height = m_list->bounds(m_list).height();
    if (m_list->y() <= -(height + WrapMargin))
        m_list->setY(RestartY);
}

void CreditsScreen::onBackgroundTouch(kf::TouchEvent& event) {
    if (event.getTouch(m_background, kf::TouchPhase::Ended))
        close();
}

void CreditsScreen::close() {
    if (m_closing || isDisposed())
        return;
    // Set before the store is disposed of, so that progress reported from then on is ignored by
    // onProgress().
    m_closing = true;
    m_scrolling = false;
    kf::Juggler::main().remove(this);
    if (m_store)
        m_store->dispose();
    _holder->setTouchable(false);
    showMapAgain();
    // A tap can come during the fade-in, whose tween would otherwise work against this one and
    // pull alpha up again.
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        // The map is visible again from the start of the fade, but its buttons layer is enabled
        // when the fade is over.
        enableButtons();
        sendClose(PopUps::CREDITS_SCREEN);
    });
}

void CreditsScreen::showMapAgain() {
    if (m_mapShown)
        return;
    m_mapShown = true;
    UIManager* ui = Root::root() ? Root::root()->uiManager() : nullptr;
    // Only the map this screen hid: none that has gone, none that shows already.
    if (ui && ui->gameUI() && ui->isHidden())
        ui->showUIMap();
}

void CreditsScreen::enableButtons() {
    if (m_buttonsBack)
        return;
    m_buttonsBack = true;
    UIManager* ui = Root::root() ? Root::root()->uiManager() : nullptr;
    if (GameUI* map = ui ? ui->gameUI() : nullptr)
        map->buttonsLayer()->enableLayer();
}

void CreditsScreen::dispose() {
    // Destroyed without the closing tap (or during its fade): the map comes back all the same.
    showMapAgain();
    enableButtons();
    m_scrolling = false;
    kf::Juggler::main().remove(this);
    kf::Juggler::main().removeByOwner(this);
    // m_store is a QPointer, so the delete below also clears it.
    if (m_store) {
        m_store->dispose();
        delete m_store;
    }
    m_entries.clear();
    PopUp::dispose();
    // Cleared so that a late call finds nothing to work on: advanceTime() checks the list and
    // onProgress() the bar.
    m_background = nullptr;
    m_list = nullptr;
    m_bar = nullptr;
}
