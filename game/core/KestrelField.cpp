/*
 * Runs the start-up as a chain of steps. The constructor puts Root and the overlay on the stage,
 * showSplash() queues the fades, the end of the bar's fade calls startLoading(), and the store's
 * progress reports reach onProgress(), which at ratio 1 starts Root and schedules removeSplash().
 * The flags m_loading and m_handedOver keep the load and the hand-over from running twice. Display
 * objects are held through QPointer, so the later steps test them before use.
 */
#include "game/core/KestrelField.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/runtime/Application.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/utils/LoaderProgressBar.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

namespace {
const QString kBack = QStringLiteral("back.jpg");
const QString kCaption = QStringLiteral("Loading_txt.png");
const QString kBarBack = QStringLiteral("LoadingBar.png");
const QString kBarFill = QStringLiteral("LoadingBar_Blue.png");
const QString kLogo = QStringLiteral("Korvel Logo.jpg");
} // namespace

QStringList KestrelField::folders() {
    return {QStringLiteral("assets/sounds"), QStringLiteral("assets/data"), QStringLiteral("assets/fonts"),
            QStringLiteral("assets/permcontent"), QStringLiteral("assets/mapcontent")};
}

// On Unix a folder needs the execute permission besides read: without it the names can be listed,
// but the files inside cannot be opened.
bool KestrelField::isReadableFolder(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

QString KestrelField::locateAssets(const QString& fromOption, const QString& executableDir,
                                   const QString& installedRelative, const QString& built) {
    // An override is returned without testing it, so a mistyped folder is reported as missing by
    // the constructor instead of being replaced by another one. A relative path counts from the
    // current directory: "../data" given in /srv/kf/run becomes /srv/kf/data.
    if (!fromOption.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(fromOption));
    const QString fromEnvironment = qEnvironmentVariable("KF_ASSETS_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(fromEnvironment));
    const QDir here(executableDir);
    QStringList candidates{here.filePath(QStringLiteral("assets"))};
    if (!installedRelative.isEmpty())
        candidates.append(here.filePath(installedRelative));
    // The first readable folder wins. With the executable in /opt/kf/bin and "../share/kf" as
    // installedRelative, /opt/kf/bin/assets is tried first, then /opt/kf/share/kf.
    for (const QString& candidate : std::as_const(candidates)) {
        if (isReadableFolder(candidate))
            return QDir::cleanPath(candidate);
    }
    return QDir::cleanPath(built);
}

KestrelField::KestrelField(kf::Stage* stage, kf::FrameClock* clock, QObject* parent)
    : QObject(parent), m_stage(stage), m_clock(clock) {
    // The entry object's activation listeners come first, so that on waking the frames run again
    // before Root's wake handler, and on sleeping they stop before its sleep handler.
    kf::Application* app = kf::Application::instance();
    app->addEventListener(QString::fromLatin1(kf::Application::ActivateEvent), this, &KestrelField::onActivate);
    app->addEventListener(QString::fromLatin1(kf::Application::DeactivateEvent), this, &KestrelField::onDeactivate);

    m_root = new Root;
    m_root->setFrameClock(clock);
    stage->addChild(m_root);
    m_overlay = new kf::Sprite;
    m_overlay->setName(QStringLiteral("splashOverlay"));
    stage->addChild(m_overlay);
    const QString assets = kf::AssetManager::assetsRoot();
    // Must be set before onRootCreated() below, because showSplash() reads it to decide whether to
    // list files and report missing pictures.
    m_assetsMissing = !isReadableFolder(assets);
    if (m_assetsMissing)
        log(this, QStringLiteral(
                      "no readable asset folder at %1 (missing or unreadable): build it with \"./kf build\" "
                      "in the project folder, or name one with --assets DIR or KF_ASSETS_DIR")
                      .arg(QDir::toNativeSeparators(assets)));
    else
        log(this, "assets from", QDir::toNativeSeparators(assets));
    log(this, "Context created !!");
    onRootCreated();
}

KestrelField::~KestrelField() {
    kf::Application::instance()->removeEventListener(QString::fromLatin1(kf::Application::ActivateEvent), this,
                                                     &KestrelField::onActivate);
    kf::Application::instance()->removeEventListener(QString::fromLatin1(kf::Application::DeactivateEvent), this,
                                                     &KestrelField::onDeactivate);
}

void KestrelField::onRootCreated() {
    log(this, "Root created !!");
    showSplash();
}

void KestrelField::showSplash() {
    // Every file of the splash folder, whole, by file name. Without an asset folder the start-up
    // has said so once already; the pictures stay empty without a line each.
    const QDir dir(QDir(kf::AssetManager::assetsRoot()).filePath(QStringLiteral("initialcontent")));
    const QStringList names = m_assetsMissing ? QStringList() : dir.entryList(QDir::Files);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            m_files.insert(name, file.readAll());
    }
    // A name that was not read gives an empty byte array, which fails to load and leaves a null
    // pixmap. The display objects below are therefore created in any case, and the layout and the
    // tweens need no special case for a missing file.
    auto picture = [this](const QString& name) {
        QPixmap pixmap;
        if (!pixmap.loadFromData(m_files.value(name)) && !m_assetsMissing)
            log(this, "splash picture missing or unreadable", name);
        return pixmap;
    };

    m_background = new kf::Image(picture(kBack));
    m_background->setAlpha(0);
    m_background->setSmoothing(true);
    m_overlay->addChild(m_background);

    m_caption = new kf::Image(picture(kCaption));
    m_caption->setPosition((kf::Stage::Width - m_caption->size().width()) / 2, 618);
    m_caption->setAlpha(0);
    m_overlay->addChild(m_caption);

    m_bar = new LoaderProgressBar(picture(kBarBack), picture(kBarFill));
    m_bar->setPosition((kf::Stage::Width - m_bar->back()->size().width()) / 2, kf::Stage::Height * 0.9);
    m_bar->setAlpha(0);
    m_overlay->addChild(m_bar);

    m_logo = new kf::Image(picture(kLogo));
    m_overlay->addChild(m_logo);

    kf::Juggler& juggler = kf::Juggler::main();
    juggler.tween(m_logo, FADE_SECONDS, this)->delay(LOGO_SECONDS)->animate("alpha", 0);
    // The second group of fades waits 3.0 + 0.5 = 3.5 s, the moment the logo has become
    // transparent, so the two pictures do not blend into each other.
    const double fadeIn = LOGO_SECONDS + FADE_SECONDS;
    juggler.tween(m_background, FADE_SECONDS, this)->delay(fadeIn)->animate("alpha", 1);
    juggler.tween(m_caption, FADE_SECONDS, this)->delay(fadeIn)->animate("alpha", 1);
    // Of the three tweens ending at 4.0 s only this one carries the callback, so the load is
    // started once, when the bar is fully visible.
    juggler.tween(m_bar, FADE_SECONDS, this)->delay(fadeIn)->animate("alpha", 1)->onComplete([this] { startLoading(); });
}

void KestrelField::startLoading() {
    // A load that is running or already handed over is not started again, which would replace
    // m_store with a second store.
    if (m_loading || m_handedOver)
        return;
    m_loading = true;
    m_store = new kf::AssetManager(assetScaleFactor, this);
    // Without an asset folder the queue stays empty, but loadQueue() is still called, since the
    // hand-over to Root hangs on its progress report.
    if (!m_assetsMissing) {
        for (const QString& folder : folders())
            m_store->enqueue(folder);
    }
    // Connected before loadQueue(), so that a report emitted during that call is not lost.
    connect(m_store, &kf::AssetManager::progress, this, &KestrelField::onProgress);
    m_store->loadQueue();
}

void KestrelField::onProgress(double ratio) {
    if (m_bar)
        m_bar->setRatio(ratio);
    // After the hand-over a further report from the same store still moves the bar while it
    // exists, but is neither passed on nor able to start Root again.
    if (m_handedOver)
        return;
    emit loadProgress(ratio);
    if (ratio < 1)
        return;
    // Set before Root::start() runs, so that a progress report arriving from inside that call
    // returns at the test above.
    m_handedOver = true;
    m_loading = false;
    Utils::runGC();
    if (m_root)
        m_root->start(m_store);
    log(this, "tanks in the garage data", GameData::tankData.size());
    kf::Juggler::main().delayedCall(REMOVE_SPLASH_SECONDS, [this] { removeSplash(); }, this);
    emit handedOver();
}

void KestrelField::removeSplash() {
    if (m_bar) {
        m_bar->disposeBar();
        m_bar->removeFromParent(true);
    }
    if (m_background)
        m_background->removeFromParent(true);
    if (m_caption)
        m_caption->removeFromParent(true);
    // The logo goes too: left on the overlay, even transparent, it would take the touches meant
    // for the game below.
    if (m_logo)
        m_logo->removeFromParent(true);
    // The pixmaps were decoded in showSplash(), so the raw file contents are no longer needed and
    // their memory can go.
    m_files.clear();
}

void KestrelField::onActivate(kf::Event&) {
    // The clock is handed in from outside and may be destroyed first; the QPointer is null then.
    if (m_clock)
        m_clock->start();
}

void KestrelField::onDeactivate(kf::Event&) {
    if (m_clock)
        m_clock->stop();
}
