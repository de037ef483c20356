/*
 * Shows loading progress as a text or as a bar, depending on the type given at construction. Each
 * look creates just one of m_text and m_bar and leaves the other null, and setProgress() updates
 * whichever exists. When the progress reaches 1, the pop-up hides itself and sends its close
 * message, after which further progress is ignored.
 */
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/utils/Pictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/PopUps.h"
#include "game/utils/LoadingBar.h"

namespace {
kf::Texture texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

// A picture centred on the pop-up's origin.
kf::Image* centred(const QString& name) {
    auto* image = new kf::Image(texture(name));
    image->setPosition(-image->size().width() / 2, -image->size().height() / 2);
    return image;
}
} // namespace

// Any type other than the gameplay loader falls back to the basic one, so m_type holds one of the
// two known names.
AssetsLoadingPopUp::AssetsLoadingPopUp(const QString& type, QObject* parent)
    : PopUp(parent), m_type(type == GAMEPLAY_LOADER ? GAMEPLAY_LOADER : BASIC_LOADER) {
    // The pop-up sits at the stage's centre; everything is laid out around its origin.
    setPosition(xPos, yPos);
    if (m_type == BASIC_LOADER) {
        addBlackBG(100, QPointF(xPos, yPos));
        kf::Image* bg = centred(QStringLiteral("floating notification/Bg"));
        _holder->addChild(bg);
        m_text = new kf::TextField(bg->size().width(), bg->size().height(), QStringLiteral("Initiating... 0%"));
        m_text->setPosition(bg->x(), bg->y());
        m_text->setFontName(QStringLiteral("Segoe Print"));
        m_text->setFontSize(22);
        m_text->setColor(QColor(0x2437AA));
        m_text->setBold(false);
        m_text->setTouchable(false);
        _holder->addChild(m_text);
    } else {
        _holder->addChild(centred(QStringLiteral("Credit_bg")));
        m_bar = new LoadingBar(texture(QStringLiteral("LoadingBar")), texture(QStringLiteral("LoadingBar_Blue")));
        const QSizeF barSize = texture(QStringLiteral("LoadingBar")).size();
        // Centred across the origin, with its middle 100 below it. For a bar 300 by 40 that is
        // (-150, 80).
        m_bar->setPosition(-barSize.width() / 2, -barSize.height() / 2 + 100);
        _holder->addChild(m_bar);
        // The logo and the effect are added after the bar and so are drawn over it.
        _holder->addChild(centred(QStringLiteral("loadinglogo")));
        _holder->addChild(centred(QStringLiteral("BlueEffect")));
    }
}

void AssetsLoadingPopUp::setProgress(double progress) {
    if (m_closed)
        return;
    if (m_bar)
        m_bar->setRatio(progress);
    // The percentage is clamped here, so a progress of 1.2 reads as 1 and a negative one as 0; the
    // bar above gets the raw value.
    if (m_text)
        m_text->setText(QStringLiteral("Initiating.. %1 %").arg(LoadingBar::percentUp(std::clamp(progress, 0.0, 1.0))));
    if (progress >= 1) {
        // Set before sendClose(), so a progress report arriving while the close is handled, or
        // later, returns at the top and cannot send a second close.
        m_closed = true;
        setVisible(false);
        sendClose(PopUps::ASSETS_LOADING_POPUP);
    }
}

void AssetsLoadingPopUp::show() {
    PopUp::show();
}

void AssetsLoadingPopUp::dispose() {
    // The children are cleared before the base class takes the pop-up apart, so a late
    // setProgress() finds null and leaves them alone.
    m_text = nullptr;
    m_bar = nullptr;
    PopUp::dispose();
}
