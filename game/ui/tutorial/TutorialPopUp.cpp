/*
 * Builds one of two onboarding pages over a dimmed stage, slides it in, and on a tap slides it out
 * and reports that it can be closed. The constructor picks the page from the practice step of that
 * moment and leaves everything transparent; show() then animates it in. hide() reads the step
 * again, does what that step asks for, and sends the close event when the last fade ends. The
 * notification switch in GameData is shared with the rest of the game, so show() turns it off and
 * either hide() or dispose() turns it on again.
 */
#include "game/ui/tutorial/TutorialPopUp.h"
#include "game/utils/Pictures.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"

#include <QList>

namespace {
const QString kFont = QStringLiteral("Segoe Print");
constexpr double ShowSeconds = 0.3;
constexpr double PanelSeconds = 0.2;
// On the way in the panel waits until the backdrop's 0.3 s fade is over: it starts at 0.4 s and
// stands at 0.6 s.
constexpr double PanelDelay = 0.4;
constexpr double BackdropOutSeconds = 0.3;
constexpr double BackdropOutDelay = 0.2;
constexpr double Overhang = 200;
constexpr double LabelShift = 20;
constexpr double TextHeight = 240;

kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

kf::Image* centredImage(const QString& name) {
    return Pictures::centred(texture(name));
}

// One run of text in a line: its words, size and weight.
struct Run {
    QString text;
    double size;
    bool bold = false;
};

// The 10 by 10 box is just a start value. With wrapping off and auto-size in both directions the
// field takes the size of its text, and textBlock relies on that size to place the runs.
kf::TextField* runField(const Run& run) {
    auto* field = new kf::TextField(10, 10, run.text);
    field->setFontName(kFont);
    field->setFontSize(run.size);
    field->setBold(run.bold);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    field->setWordWrap(false);
    field->setAutoSize(kf::TextField::AutoSize::Both);
    field->setTouchable(false);
    return field;
}

// Lines of runs, each line centred on x = 0, the block centred on y = 0. An empty line keeps the
// height of its size.
kf::Sprite* textBlock(const QList<QList<Run>>& lines, double lineGap = 4) {
    auto* block = new kf::Sprite;
    block->setTouchable(false);
    double y = 0;
    QList<QList<kf::TextField*>> fields;
    for (const QList<Run>& line : lines) {
        double width = 0;
        double height = 0;
        QList<kf::TextField*> row;
        for (const Run& run : line) {
            kf::TextField* field = runField(run);
            width += field->size().width();
            height = std::max(height, field->size().height());
            row << field;
        }
        // A line without runs has no field to measure, so it takes a fixed 20 and acts as a blank
        // line.
        if (row.isEmpty())
            height = line.isEmpty() ? 20 : height;
        // Starts half the line's width left of zero: two runs of 150 and 90 make 240, so they are
        // placed at -120 and 30 and the line ends at 120.
        double x = -width / 2;
        for (kf::TextField* field : row) {
            // Runs of one line share their baseline closely enough by their bottoms.
            field->setPosition(x, y + height - field->size().height());
            x += field->size().width();
            block->addChild(field);
        }
        y += height + lineGap;
    }
    // y has counted one gap too many after the last line, so the block's real height is y -
    // lineGap. Two lines of 30 with a gap of 4 leave y at 68; each child moves up by 32 and the
    // block spans -32 to 32.
    for (int i = 0; i < block->numChildren(); ++i)
        block->getChildAt(i)->setY(block->getChildAt(i)->y() - (y - lineGap) / 2);
    return block;
}

kf::Button* labelledButton(const QString& picture, const QString& label, double labelSize) {
    auto* button = new kf::Button(texture(picture), label);
    kf::TextField* text = button->textField();
    text->setFontName(kFont);
    text->setFontSize(labelSize);
    text->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    text->setX(text->x() + LabelShift);
    // With the pivot in the middle, callers position the button by its centre, and a later
    // setScale shrinks it around that point.
    button->setPivot(button->width() / 2, button->height() / 2);
    return button;
}
} // namespace

TutorialPopUp::TutorialPopUp(QObject* parent) : PopUp(parent) {
    // The step is kept because it can move on while the pop-up is up; pageStep() goes on telling
    // which page was built.
    m_pageStep = PracticeManager::currentObjective();

    m_backdrop = new kf::Sprite;
    auto* shade = new kf::Quad(kf::Stage::Width + Overhang, kf::Stage::Height + Overhang, Qt::black);
    shade->setAlpha(0.4);
    m_backdrop->addChild(shade);
    // The shade is 200 larger than the stage each way and moved back by half of that, which leaves
    // a margin of 100 on every side.
    m_backdrop->setPosition(-Overhang / 2, -Overhang / 2);
    // Backdrop and panel both start invisible; without a call of show() nothing of the pop-up
    // would be seen.
    m_backdrop->setAlpha(0);
    m_backdrop->addEventListener(kf::TouchEvent::TOUCH, this, &TutorialPopUp::onBackdropTouch);
    addChild(m_backdrop);

    m_panel = new kf::Sprite;
    m_panel->setPosition(xPos, yPos);
    m_panel->setAlpha(0);
    addChild(m_panel);

    m_background = centredImage(QStringLiteral("login_popup/Bg"));
    m_panel->addChild(m_background);
    if (m_pageStep == PracticeManager::OBJECTIVE_SHOW_SHARE)
        buildSharePage();
    else
        buildPracticePage();
}

void TutorialPopUp::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::TUTORIAL_POPUP, [](const QVariantMap&) { return new TutorialPopUp; });
}

void TutorialPopUp::buildPracticePage() {
    m_picture = centredImage(QStringLiteral("tutorial_img"));
    // Pictures are placed by their centres. On an 800 wide background a 200 wide picture gets x =
    // -400 + 40 + 100 = -260, so its left edge is 40 inside the background's edge.
    m_picture->setPosition(-m_background->width() / 2 + 40 + m_picture->width() / 2, 0);
    m_panel->addChild(m_picture);

    kf::Sprite* text = textBlock({
        {{QStringLiteral("Proceed to the "), 22}, {QStringLiteral("'Single Player Section'"), 19, true}},
        {{QStringLiteral("& enter the "), 22}, {QStringLiteral("'Practice Arena'"), 19, true}},
        {{QStringLiteral("to start your training !!"), 22}},
        {},
        {{QStringLiteral("Tap to continue.."), 20}},
    });
    const double textLeft = m_picture->x() + m_picture->width() / 2;
    // The text is centred in the space between the picture's right edge and the background's: for
    // edges at -160 and 400 that is x = 120.
    text->setPosition((textLeft + m_background->width() / 2) / 2, 0);
    m_panel->addChild(text);
}

void TutorialPopUp::buildSharePage() {
    m_picture = centredImage(QStringLiteral("character"));
    m_picture->setPosition(-m_background->width() / 2 + 30 + m_picture->width() / 2, 10);
    m_panel->addChild(m_picture);
    const double columnLeft = m_picture->x() + m_picture->width() / 2;
    const double columnX = (columnLeft + m_background->width() / 2) / 2;
    // The 70 becomes a margin of 35 on both sides of the text. With an 800 wide background and a
    // 200 wide picture, columnLeft is -170, columnX is 115 and the width is 500, so the text runs
    // from -135 to 365.
    const double columnWidth = m_background->width() / 2 - columnLeft - 70;

    auto* text = new kf::TextField(columnWidth, TextHeight,
                                   QStringLiteral("Now you have all the skills to defeat your friend. ") +
                                       QLatin1Char('\n') + QStringLiteral("Invite a friend to play multiplayer match."));
    text->setFontName(kFont);
    text->setFontSize(28);
    text->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    text->setWordWrap(true);
    text->setTouchable(false);
    text->setPosition(columnX - columnWidth / 2, -TextHeight / 2 - 40);
    m_panel->addChild(text);

    m_shareButton = labelledButton(QStringLiteral("message_btn"), QStringLiteral("SHARE"), 20);
    m_inviteButton = labelledButton(QStringLiteral("Settings/Fb_btn"), QStringLiteral("INVITE"), 24);
    m_inviteButton->setScale(0.79);
    // Pen-white on the blue button, as lettering on dark fills is drawn.
    m_inviteButton->textField()->setColor(QColor(0xFF, 0xF8, 0xE8));
    const double buttonsY = m_background->height() / 2 - 70;
    // The buttons sit a quarter of the column left and right of its middle, each moved 10 further
    // out: with a column of 500 around 115 they stand at -20 and 250.
    m_shareButton->setPosition(columnX - columnWidth / 4 - 10, buttonsY);
    m_inviteButton->setPosition(columnX + columnWidth / 4 + 10, buttonsY);
    m_shareButton->addEventListener(kf::Button::TRIGGERED, this, &TutorialPopUp::onShare);
    m_inviteButton->addEventListener(kf::Button::TRIGGERED, this, &TutorialPopUp::onInvite);
    m_panel->addChild(m_shareButton);
    m_panel->addChild(m_inviteButton);
}

void TutorialPopUp::show() {
    PopUp::show();
    GameData::showNotifications = false;
    // Remembers that the silence is this pop-up's doing, so that dispose() lifts it if hide()
    // never ran.
    m_mutesNotifications = true;
    kf::Juggler& juggler = kf::Juggler::main();
    // Tweens still running from an earlier show or hide would pull the same properties another
    // way, so they go first.
    juggler.removeTweens(m_backdrop);
    juggler.removeTweens(m_panel);
    juggler.tween(m_backdrop, ShowSeconds, this)->animate("alpha", 1);
    // The panel starts SLIDE above its resting place and comes down while it fades in.
    m_panel->setY(yPos - SLIDE);
    juggler.tween(m_panel, PanelSeconds, this)->delay(PanelDelay)->animate("y", yPos)->animate("alpha", 1);
}

void TutorialPopUp::hide() {
    // One hide per pop-up: a second tap while it fades out changes nothing.
    if (m_hiding)
        return;
    m_hiding = true;
    // Uses the current step, not m_pageStep: what has to happen next depends on where the player
    // is now, even if the page was built at another step.
    switch (PracticeManager::currentObjective()) {
    case PracticeManager::OBJECTIVE_EXIT_PRACTICE:
        // The hook is empty until it is set, and calling an empty std::function throws.
        if (fadeOutMenuLayer)
            fadeOutMenuLayer();
        break;
    case PracticeManager::OBJECTIVE_SHOW_SHARE:
        // Marks the share step as completed on any hide of that step, whether or not a button was
        // used.
        PracticeManager::setCompletedObjective(PracticeManager::OBJECTIVE_SHOW_SHARE);
        break;
    default:
        break;
    }
    // Notifications return as the fade begins, not when it ends, and the cleared flag tells
    // dispose() that nothing is left to restore.
    GameData::showNotifications = true;
    m_mutesNotifications = false;
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.removeTweens(m_backdrop);
    juggler.removeTweens(m_panel);
    // Moves on from the panel's present y instead of yPos, so a tap during the slide-in causes no
    // jump.
    juggler.tween(m_panel, PanelSeconds, this)->animate("y", m_panel->y() + SLIDE)->animate("alpha", 0);
    // This fade ends last, so its completion is the point at which nothing is visible and the
    // close can be sent.
    juggler.tween(m_backdrop, BackdropOutSeconds, this)
        ->delay(BackdropOutDelay)
        ->animate("alpha", 0)
        ->onComplete([this] { sendClose(PopUps::TUTORIAL_POPUP); });
}

void TutorialPopUp::dispose() {
    // Destroyed while up (not hidden): the bubbles it silenced come back.
    if (m_mutesNotifications)
        GameData::showNotifications = true;
    m_mutesNotifications = false;
    // Must come before the base class disposes of the children: the tweens act on the backdrop and
    // the panel, and a completion that fires later would use this object.
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    // The base class owns the teardown of the children; clearing the pointers makes the getters
    // return null, and isSharePage() false, from here on.
    m_backdrop = nullptr;
    m_panel = nullptr;
    m_background = nullptr;
    m_picture = nullptr;
    m_shareButton = nullptr;
    m_inviteButton = nullptr;
}

void TutorialPopUp::onBackdropTouch(kf::Event& event) {
    auto& touch = static_cast<kf::TouchEvent&>(event);
    // Reacts to the end of a touch, so pressing down or moving on the backdrop does not close the
    // page.
    if (touch.getTouch(m_backdrop, kf::TouchPhase::Ended))
        hide();
}

// Without a root there is nothing to share through. The analytics manager and the social interface
// are tested one by one, so a missing analytics manager does not stop the share.
void TutorialPopUp::onShare(kf::Event&) {
    Root* root = Root::root();
    if (!root)
        return;
    if (AnalyticsManager* analytics = root->analyticsManager())
        analytics->logEvent(QStringLiteral("PracticeOver_ShareClicked"));
    if (SocialInterface* social = root->socialInterface())
        social->shareGenericMsg();
}

void TutorialPopUp::onInvite(kf::Event&) {
    Root* root = Root::root();
    SocialInterface* social = root ? root->socialInterface() : nullptr;
    // Without a login the tap is spent on logging in: no invitation is sent and no tap is counted,
    // and the player has to press INVITE again afterwards.
    if (!GameData::fbIsLoggedIn) {
        if (social)
            social->loginWithFB();
        return;
    }
    GATracker::trackButtonTaps(QStringLiteral("catLobbySection"), QStringLiteral("eventBtnTap"),
                               QStringLiteral("FB_INVITE_BTN_AT_SHARE_POPUP"));
    if (AnalyticsManager* analytics = root ? root->analyticsManager() : nullptr)
        analytics->logEvent(QStringLiteral("PracticeOver_InviteClicked"));
    if (social)
        social->sendAppRequestToFriends();
}
