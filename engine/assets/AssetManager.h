#pragma once

// The asset store.
//
// An AssetManager loads files and folders (recursively) from the assets root and names every asset
// by its file's base name: no folder, no extension. What each kind of file becomes:
//
//   .png .jpg .jpeg   a texture (getTexture)
//   .xml              a texture atlas when its root is <TextureAtlas imagePath="...">: each
//                     <SubTexture name x y width height [frameX frameY frameWidth frameHeight]/>
//                     becomes a texture under its full name ("buttons/ok", "tank body_0001"), and
//                     the atlas image and the atlas XML are not exposed themselves; any other XML
//                     document is kept parsed (getXml)
//   .json             a parsed JSON document (getObject)
//   .wav .ogg .mp3    a sound, kept as its path (getSoundPath)
//   .tmx .tsx         a tile map or tile set, kept as its path (getTileMapPath)
//   .ttf .otf         a font, registered with the font database (see FontRegistry)
//
// Other files (licence texts, notes, hidden files) are passed over. Loading runs on the event
// loop, a few files per turn: progress(ratio) rises from 0 to 1 and 1 comes exactly once, at the
// end, followed by exactly one completed(). A file that cannot be read (a missing folder, a corrupt
// image, an atlas that names a missing image or a region outside its image, malformed JSON or XML)
// gives one warning line naming it and is skipped; the load still reaches 1 and completes. A file
// loaded again replaces the asset of the same name. Trace lines begin with "[AssetManager]".
//
// Textures are shared values: a texture taken from a store keeps its pixels after the store is
// removed from or disposed.

#include "engine/display/Texture.h"

#include <QDomDocument>
#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QVector>

namespace kf {

class AssetManager : public QObject {
    Q_OBJECT
public:
    explicit AssetManager(double scaleFactor = 1.0, QObject* parent = nullptr);
    ~AssetManager() override;

    // The folder relative names are resolved against. Unless set, it is the folder "assets" next
    // to the executable when there is one, else the environment variable KF_ASSETS_DIR. Setting an
    // empty path returns to that default.
    static QString assetsRoot();
    static void setAssetsRoot(const QString& path);

    // Queues a file or a folder (loaded with all its sub-folders), absolute or relative to
    // assetsRoot(). A relative path that names no file under the root but starts with "assets/" is
    // taken without that first part, so "assets/sounds" and "sounds" are the same folder.
    void enqueue(const QString& folderOrFile);
    // Starts loading everything queued so far. Asking again while a load runs is traced and ignored.
    void loadQueue();
    bool isLoading() const { return m_loading; }

    // A texture: a loose image or an atlas sub-texture; a null texture when there is none.
    Texture getTexture(const QString& name) const;
    // Every texture whose name starts with `prefix`, in name order (so frame sequences such as
    // "name_0001", "name_0002" come in frame order).
    QVector<Texture> getTextures(const QString& prefix = {}) const;
    QStringList getTextureNames(const QString& prefix = {}) const;
    // Whether an atlas of that name (its XML file's base name) was loaded, and its sub-textures.
    bool hasTextureAtlas(const QString& name) const { return m_atlases.contains(name); }
    QStringList getTextureAtlasNames() const;

    QDomDocument getXml(const QString& name) const { return m_xml.value(name); }
    bool hasXml(const QString& name) const { return m_xml.contains(name); }
    // The JSON document's top value (object or array); undefined when there is none.
    QJsonValue getObject(const QString& name) const;
    bool hasObject(const QString& name) const { return m_objects.contains(name); }

    QString getSoundPath(const QString& name) const { return m_sounds.value(name); }
    QStringList getSoundNames() const { return m_sounds.keys(); }
    QString getTileMapPath(const QString& name) const { return m_tileMaps.value(name); }
    QStringList getTileMapNames() const { return m_tileMaps.keys(); }

    void removeTexture(const QString& name);
    // Drops every sub-texture of the atlas.
    void removeTextureAtlas(const QString& name);
    void removeXml(const QString& name) { m_xml.remove(name); }
    void removeObject(const QString& name) { m_objects.remove(name); }
    void removeSound(const QString& name) { m_sounds.remove(name); }
    void removeTileMap(const QString& name) { m_tileMaps.remove(name); }

    // Drops every asset and the queue, and stops a running load (which then reports nothing more).
    // Fonts stay registered: the font database is the application's.
    void dispose();
    double scaleFactor() const { return m_scaleFactor; }

    // Files read per event-loop turn while loading.
    static constexpr int kFilesPerTurn = 4;

signals:
    void progress(double ratio);
    void completed();

private:
    struct PendingImage {
        QString name;
        QPixmap pixmap;
    };

    void scheduleStep();
    void step();
    void finishLoading();
    void loadFile(const QString& path);
    void loadImage(const QString& path, const QString& name);
    void loadXml(const QString& path, const QString& name);
    void loadAtlas(const QString& path, const QString& name, const QDomElement& root);
    void loadJson(const QString& path, const QString& name);
    void loadFont(const QString& path);
    QPixmap atlasImage(const QString& imagePath, QString* error);
    void addTexture(const QString& name, const Texture& texture);

    double m_scaleFactor;
    QStringList m_queue;
    QStringList m_files;
    int m_next = 0;
    bool m_loading = false;
    quint64 m_generation = 0;
    // Images read during the running load wait here until the end, so that an atlas XML read after
    // its image can still claim it.
    QHash<QString, PendingImage> m_pendingImages;
    QSet<QString> m_atlasImagePaths;

    QMap<QString, Texture> m_textures;
    QHash<QString, QStringList> m_atlases;
    QHash<QString, QDomDocument> m_xml;
    QHash<QString, QJsonValue> m_objects;
    QMap<QString, QString> m_sounds;
    QMap<QString, QString> m_tileMaps;
};

} // namespace kf
