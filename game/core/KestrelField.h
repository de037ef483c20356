#pragma once

#include "engine/anim/FrameClock.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/utils/LoaderProgressBar.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

namespace kf {
class AssetManager;
class Event;
class FrameClock;
class Image;
class Sprite;
class Stage;
} // namespace kf
class LoaderProgressBar;
class Root;

// The entry object. It puts Root on the stage, shows the splash on an overlay above it (the
// maker's logo for 3 s, fading out over 0.5 s while the loading screen fades in over 0.5 s from
// 3.5 s), then loads the shared folders with the progress bar and hands the loaded store to
// Root::start. 150 ms after the hand-over the splash pictures, logo included, leave the overlay.
//
// The splash pictures are the files of "initialcontent" in the assets folder, read whole by file
// name. While the application is asleep the frame clock is stopped; these listeners run before
// Root's.
//
// The assets folder is kf::AssetManager::assetsRoot(), chosen by the caller (locateAssets). When it
// is missing or unreadable one trace line says so and what to run; the splash and the load are
// then skipped quietly (nothing to read) and Root still starts.
class KestrelField : public QObject {
    Q_OBJECT
public:
    static constexpr double LOGO_SECONDS = 3.0;
    static constexpr double FADE_SECONDS = 0.5;
    static constexpr double REMOVE_SPLASH_SECONDS = 0.15;
    // The asset scale factor, the same on every screen.
    static constexpr qint32 assetScaleFactor = 1;

    KestrelField(kf::Stage* stage, kf::FrameClock* clock, QObject* parent = nullptr);
    ~KestrelField() override;

    Root* root() const { return m_root; }
    kf::Sprite* overlay() const { return m_overlay; }
    kf::AssetManager* store() const { return m_store; }
    LoaderProgressBar* progressBar() const { return m_bar; }
    kf::Image* logo() const { return m_logo; }
    kf::Image* background() const { return m_background; }
    kf::Image* caption() const { return m_caption; }
    bool isLoading() const { return m_loading; }

    // The folders loaded at start, in order.
    static QStringList folders();

    // The assets folder of this run. The --assets option (`fromOption`) and then the environment
    // variable KF_ASSETS_DIR override; without either it is the first folder that exists of:
    // "assets" next to the executable (a copied bundle), `installedRelative` from the executable's
    // folder (the installed layout) and `built` (the build's own asset folder). When none exists it
    // is `built`, which the start-up then reports as missing.
    static QString locateAssets(const QString& fromOption, const QString& executableDir,
                                const QString& installedRelative, const QString& built);
    // Whether `path` is a folder that can be listed and read.
    static bool isReadableFolder(const QString& path);
    bool assetsMissing() const { return m_assetsMissing; }

signals:
    // Every progress report of the start-up load up to the hand-over; then handedOver() once,
    // when Root::start has returned.
    void loadProgress(double ratio);
    void handedOver();

private:
    void onRootCreated();
    void showSplash();
    void startLoading();
    void onProgress(double ratio);
    void removeSplash();
    void onActivate(kf::Event& event);
    void onDeactivate(kf::Event& event);

    QPointer<kf::Stage> m_stage;
    QPointer<kf::FrameClock> m_clock;
    QPointer<Root> m_root;
    QPointer<kf::Sprite> m_overlay;
    QHash<QString, QByteArray> m_files;
    QPointer<kf::Image> m_background;
    QPointer<kf::Image> m_caption;
    QPointer<kf::Image> m_logo;
    QPointer<LoaderProgressBar> m_bar;
    QPointer<kf::AssetManager> m_store;
    bool m_loading = false;
    bool m_handedOver = false;
    bool m_assetsMissing = false;
};
