/*
 * Builds one objective's icon from its id and runs its animations: the message opening and
 * closing, and the check mark growing. The constructor looks up the picture and the text,
 * assembles the children and ends in the undone, closed state. A tap and a finished check mark
 * both lead to expand(), which opens the message only while the objective is undone and, outside
 * practice, books a later collapse(). Each of these steps first removes the tweens running on the
 * parts it changes, so the latest request wins.
 */
#include "game/ui/objectives/ObjectiveIcon.h"
#include "game/data/Constants.h"
#include "game/utils/Pictures.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/GameData.h"
#include "game/managers/GameRulesManager.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QEasingCurve>
#include <QHash>

namespace {
using R = GameRulesManager;

const QString kControllerLeft = QStringLiteral("objectives/LeftHand_Controller_icon");

kf::Texture texture(const QString& name) {
    return Pictures::texture(SinglePlayerSection::assets(), name);
}

kf::Image* centredImage(const QString& name) {
    return Pictures::centred(texture(name));
}
} // namespace

// An id missing from the table gives an empty string; the constructor then builds no button, so
// pictureButton() is null for such an icon.
QString ObjectiveIcon::pictureFor(const QString& id) {
    static const QHash<QString, QString> pictures{
        {R::KILL_ALL_ENEMIES, kControllerLeft},
        {R::COLLECT_ALL_COINS, QStringLiteral("PowerUps/collectible_Powerups/Coin")},
        {R::DONT_DIE_AT_ALL, QStringLiteral("Hud/LifeTank_02")},
        {R::DONT_DIE_MORE_THEN_ONCE, QStringLiteral("Hud/LifeTank_02")},
        {R::KILL_ALL_TURRETS, kControllerLeft},
        {R::KILL_ALL_BOTS, kControllerLeft},
        {R::COLLECT_TROPHY, QStringLiteral("Trophy_2")},
        {R::GO_TO_EXIT, QStringLiteral("ExitDoor")},
        {R::MOVEMENT_CHECKPOINTS_COMPLETE, QStringLiteral("objectives/RightHand_Controller_icon")},
        {R::COLLECT_HEALTH, QStringLiteral("PowerUps/collectible_Powerups/HealthCapsule")},
        {R::COLLECT_FREEZE, QStringLiteral("PowerUps/TimeLimited_Powerups/Freeze")},
        {R::COMPLETE_PRIMARY_IN_TIME, kControllerLeft},
    };
    return pictures.value(id);
}

QString ObjectiveIcon::messageFor(const QString& id) {
    // The turret text stays out of the table below because that table is static and filled once,
    // on first use, while this answer depends on the match type and shooting mode at the time of
    // the call.
    if (id == R::KILL_ALL_TURRETS) {
        if (GameData::CURRENT_MATCH_TYPE != qint32(Constants::MATCH_PRACTICE))
            return QStringLiteral("Destroy all the enemy turrets.");
        return GameData::isTapShooting ? QStringLiteral("Shoot & destroy the enemy turret by tapping.")
                                       : QStringLiteral("Shoot & destroy the enemy turret by using the right joystick.");
    }
    static const QHash<QString, QString> messages{
        {R::KILL_ALL_ENEMIES, QStringLiteral("Destroy all enemies.")},
        {R::COLLECT_ALL_COINS, QStringLiteral("Collect all the coins.")},
        {R::DONT_DIE_AT_ALL, QStringLiteral("Don't die.")},
        {R::DONT_DIE_MORE_THEN_ONCE, QStringLiteral("Don't die more then once.")},
        {R::KILL_ALL_BOTS, QStringLiteral("Destroy all bots.")},
        {R::COLLECT_TROPHY, QStringLiteral("Pick up the trophy and exit the map.")},
        {R::GO_TO_EXIT, QStringLiteral("Exit the arena.")},
        {R::MOVEMENT_CHECKPOINTS_COMPLETE, QStringLiteral("Move to the checkpoints using the left joystick.")},
        {R::COLLECT_HEALTH, QStringLiteral("Collect the health capsule to repair your tank.")},
        {R::COLLECT_FREEZE, QStringLiteral("Hold your enemy in place with the help of freeze.")},
        {R::COMPLETE_PRIMARY_IN_TIME, QStringLiteral("Complete primary objective in time.")},
    };
    return messages.value(id, QStringLiteral("-"));
}

ObjectiveIcon::ObjectiveIcon(const QString& objId, QObject* parent) : kf::Sprite(parent), m_objId(objId) {
    const QString picture = pictureFor(objId);

    m_background = centredImage(QStringLiteral("tut/icon_bg"));
    addChild(m_background);

    if (!picture.isEmpty()) {
        m_button = new kf::Button(texture(picture));
        const double scale = objId == R::GO_TO_EXIT ? 0.4 : 1.0;
        // With its pivot in the middle, the picture sits on the centre of the background and
        // scales about that point. The exit door is shown at 0.4 of its size, every other picture
        // at full size.
        m_button->setPivot(m_button->width() / 2, m_button->height() / 2);
        m_button->setScale(scale);
        m_button->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) {
            // ObjectiveLayer answers OPEN by collapsing every icon except the sender, so the
            // message opened next is the only one left open.
            dispatchEventWith(OPEN);
            expand(3);
        });
        addChild(m_button);
    }

    const double bgRight = m_background->width() / 2;
    m_messageBack = new kf::Image(texture(QStringLiteral("tut/info_bg")));
    // The pivot is at the middle of the left edge, so the message unfolds to the right, away from
    // the icon, when its scale grows from 0 to 1.
    m_messageBack->setPivot(0, m_messageBack->height() / 2);
    m_messageBack->setX(bgRight + 5);
    m_messageBack->setTouchable(false);
    addChild(m_messageBack);

    m_messageText = new kf::TextField(375, 70, messageFor(objId));
    m_messageText->setFontName(QStringLiteral("Segoe Print"));
    m_messageText->setFontSize(20);
    m_messageText->setColor(QColor(0x2437AA));
    m_messageText->setHAlign(Qt::AlignLeft);
    m_messageText->setVAlign(Qt::AlignVCenter);
    m_messageText->setWordWrap(true);
    m_messageText->setAutoSize(kf::TextField::AutoSize::Vertical);
    // The height follows the wrapped text, so the pivot is taken only after the font, wrapping and
    // auto size are set; one line or several then centre on the same y.
    m_messageText->setPivot(0, m_messageText->height() / 2);
    m_messageText->setPosition(m_messageBack->x() + 20, -5);
    m_messageText->setTouchable(false);
    addChild(m_messageText);

    m_tick = centredImage(QStringLiteral("tut/Tick"));
    m_tick->setPosition(m_background->width() / 3, -m_background->height() / 3);
    addChild(m_tick);

    // Both calls work on the message parts and the check mark, so they must follow the creation of
    // all children.
    setIsDone(false);
    collapse(true);
}

void ObjectiveIcon::setCustomMsg(const QString& msg) {
    m_messageText->setText(msg);
    // A new text can wrap to another number of lines and change the height, so the vertical centre
    // is worked out again.
    m_messageText->setPivot(0, m_messageText->height() / 2);
}

void ObjectiveIcon::setIsDone(bool done) {
    m_isDone = done;
    // Without this, a mark still growing would carry on after being reset to scale 0.
    kf::Juggler::main().removeTweens(m_tick);
    if (!done) {
        m_tick->setScale(0);
        return;
    }
    kf::Juggler::main()
        .tween(m_tick, 0.4, this)
        ->animate("scaleX", 1)
        ->animate("scaleY", 1)
        ->ease(QEasingCurve(QEasingCurve::InOutElastic))
        ->onComplete([this] { expand(1); });
}

void ObjectiveIcon::expand(quint32 stayTime) {
    auto& juggler = kf::Juggler::main();
    if (!m_isDone) {
        for (kf::DisplayObject* part : {static_cast<kf::DisplayObject*>(m_messageBack),
                                        static_cast<kf::DisplayObject*>(m_messageText)}) {
            juggler.removeTweens(part);
            juggler.tween(part, 0.4, this)
                ->animate("scaleX", 1)
                ->animate("scaleY", 1)
                ->animate("alpha", 1)
                ->ease(kf::Ease::BackOut);
        }
    }
    // In practice no close is booked, so the message stays open until something else calls
    // collapse().
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_PRACTICE))
        return;
    // Restarts the wait instead of stacking timers: taps at 0 s and 2 s close the message at 5 s,
    // not at 3 s.
    if (m_collapseCall)
        juggler.remove(m_collapseCall);
    m_collapseCall = juggler.delayedCall(stayTime, [this] { collapse(false); }, this);
}

void ObjectiveIcon::collapse(bool instantly) {
    auto& juggler = kf::Juggler::main();
    for (kf::DisplayObject* part :
         {static_cast<kf::DisplayObject*>(m_messageBack), static_cast<kf::DisplayObject*>(m_messageText)}) {
        // An opening tween left running would pull the part back towards full size while it
        // closes.
        juggler.removeTweens(part);
        if (instantly) {
            part->setScale(0);
            part->setAlpha(0);
        } else {
            juggler.tween(part, 0.2, this)->animate("scaleX", 0)->animate("scaleY", 0)->animate("alpha", 0);
        }
    }
}
