/*
 * Loads queued files into maps keyed by name, a few per turn of the event loop, with fonts going
 * to FontRegistry instead. enqueue() resolves paths, loadQueue() expands them into m_files, step()
 * loads a batch and schedules the next, and finishLoading() turns the images left over into
 * textures and reports completion. Loose images wait until then because an atlas read later may
 * claim them. m_generation, raised by loadQueue() and dispose(), voids steps scheduled for an
 * earlier load. A file that cannot be read is traced and skipped without stopping the load.
 */
#include "engine/assets/AssetManager.h"

#include "engine/assets/FontRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

namespace kf {

namespace {

// Shared by every AssetManager in the process; while empty, assetsRoot() looks for a folder
// itself.
QString s_assetsRoot;

enum class Kind { Image, Xml, Json, Sound, TileMap, Font, Other };

// Goes by the extension alone, in any letter case, so Hero.PNG is an image; wrong contents show up
// only in the loader.
Kind kindOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "png" || ext == "jpg" || ext == "jpeg")
        return Kind::Image;
    if (ext == "xml")
        return Kind::Xml;
    if (ext == "json")
        return Kind::Json;
    if (ext == "wav" || ext == "ogg" || ext == "mp3")
        return Kind::Sound;
    if (ext == "tmx" || ext == "tsx")
        return Kind::TileMap;
    if (ext == "ttf" || ext == "otf")
        return Kind::Font;
    return Kind::Other;
}

// The asset name: the file name without its folder and without its (last) extension.
QString baseName(const QString& path) {
    // For ui.menu.json this gives ui.menu. Files of one kind with the same name in different
    // folders share a key, and the one loaded later replaces the other.
    return QFileInfo(path).completeBaseName();
}

void traceUnreadable(const QString& path, const QString& reason) {
    qWarning().noquote() << "[AssetManager] skipped" << path << "-" << reason;
}

// Reads a whole file; traces and gives false when it cannot be opened.
bool readWhole(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        traceUnreadable(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace

// Zero, negative and NaN scale factors all fail the comparison and become 1.
AssetManager::AssetManager(double scaleFactor, QObject* parent)
    : QObject(parent), m_scaleFactor(scaleFactor > 0 ? scaleFactor : 1.0) {}

AssetManager::~AssetManager() = default;

QString AssetManager::assetsRoot() {
    if (!s_assetsRoot.isEmpty())
        return s_assetsRoot;
    // An existing folder beside the executable wins over KF_ASSETS_DIR. If neither is there, its
    // path is returned all the same, so queued names still resolve to paths that loadQueue() can
    // trace as absent.
    const QString besideExecutable = QDir(QCoreApplication::applicationDirPath()).filePath("assets");
    if (QFileInfo(besideExecutable).isDir())
        return besideExecutable;
    const QString fromEnv = qEnvironmentVariable("KF_ASSETS_DIR");
    return fromEnv.isEmpty() ? besideExecutable : fromEnv;
}

void AssetManager::setAssetsRoot(const QString& path) {
    s_assetsRoot = path;
}

void AssetManager::enqueue(const QString& folderOrFile) {
    // Paths are resolved now, so a later setAssetsRoot() does not affect entries already queued.
    // They are also cleaned, because image paths are later compared as plain text with those named
    // by atlases.
    if (QDir::isAbsolutePath(folderOrFile)) {
        m_queue.append(QDir::cleanPath(folderOrFile));
        return;
    }
    const QDir root(assetsRoot());
    QString path = root.filePath(folderOrFile);
    // Accepts names that repeat the root folder: with root /app/assets, "assets/ui" is tried as
    // /app/assets/assets/ui and then as /app/assets/ui.
    if (!QFileInfo::exists(path) && folderOrFile.startsWith("assets/"))
        path = root.filePath(folderOrFile.mid(int(qstrlen("assets/"))));
    m_queue.append(QDir::cleanPath(path));
}

void AssetManager::loadQueue() {
    // The queue is left untouched, so entries added during a load wait for the next loadQueue()
    // after it.
    if (m_loading) {
        qWarning().noquote() << "[AssetManager] loadQueue while loading: ignored";
        return;
    }
    m_files.clear();
    for (const QString& entry : std::as_const(m_queue)) {
        const QFileInfo info(entry);
        if (info.isDir()) {
            QStringList inFolder;
            QDirIterator it(entry, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                inFolder.append(it.next());
            // Directory iteration has no fixed order, and later files replace earlier ones of the
            // same name. Sorting makes the winner the same on every machine; separate queue
            // entries keep their own order.
            inFolder.sort();
            m_files += inFolder;
        } else if (info.isFile()) {
            m_files.append(entry);
        } else {
            traceUnreadable(entry, "no such file or folder");
        }
    }
    m_queue.clear();
    m_next = 0;
    m_pendingImages.clear();
    m_atlasImagePaths.clear();
    m_loading = true;
    // Voids a step still waiting from a load that dispose() ended, which would otherwise run
    // alongside the new one.
    ++m_generation;
    scheduleStep();
}

void AssetManager::scheduleStep() {
    const quint64 generation = m_generation;
    // Passing this as context drops the timer if the store is destroyed first; the captured
    // generation covers a store that lives on but has moved to another load.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation && m_loading)
            step();
    });
}

void AssetManager::step() {
    const quint64 generation = m_generation;
    // Sent from the first step and not from loadQueue(), so a listener connected just after that
    // call still hears it.
    if (m_next == 0)
        emit progress(0.0);
    if (generation != m_generation || !m_loading)
        return; // a progress listener disposed the store
    for (int n = 0; n < kFilesPerTurn && m_next < m_files.size(); ++n)
        loadFile(m_files.at(m_next++));
    // The divisor counts one share more than there are files: with 9 files, 4 of them loaded, the
    // report is 4/10.
    if (m_next < m_files.size()) {
        // The last share is the finishing step, so 1 is only ever reported at the very end.
        emit progress(double(m_next) / double(m_files.size() + 1));
        // A listener may have disposed the store and started another load, which schedules its own
        // steps; going on here would make two chains.
        if (generation == m_generation && m_loading)
            scheduleStep();
        return;
    }
    finishLoading();
}

void AssetManager::finishLoading() {
    for (auto it = m_pendingImages.cbegin(); it != m_pendingImages.cend(); ++it) {
        // Only now have all atlases been read, so only now is it known which images are loose.
        if (m_atlasImagePaths.contains(it.key()))
            continue;
        Texture texture(it->pixmap, m_scaleFactor);
        texture.name = it->name;
        addTexture(it->name, texture);
    }
    // The load state is cleared before any signal goes out, so a listener can call loadQueue()
    // again without being refused.
    m_pendingImages.clear();
    m_atlasImagePaths.clear();
    m_files.clear();
    m_next = 0;
    m_loading = false;
    // A progress listener may delete the store, after which completed can no longer be emitted.
    QPointer<AssetManager> self(this);
    emit progress(1.0);
    if (self)
        emit completed();
}

void AssetManager::loadFile(const QString& path) {
    const QString name = baseName(path);
    switch (kindOf(path)) {
    case Kind::Image:
        loadImage(path, name);
        break;
    case Kind::Xml:
        loadXml(path, name);
        break;
    case Kind::Json:
        loadJson(path, name);
        break;
    case Kind::Sound:
        // Only the path is stored and the file is not opened, so a broken sound or tile map is not
        // noticed here.
        m_sounds.insert(name, path);
        break;
    case Kind::TileMap:
        m_tileMaps.insert(name, path);
        break;
    case Kind::Font:
        loadFont(path);
        break;
    // Files of other kinds are passed over without a trace, so a folder may hold them freely.
    case Kind::Other:
        break;
    }
}

void AssetManager::loadImage(const QString& path, const QString& name) {
    // Covers an atlas read before its image. In the other order the image is already pending,
    // atlasImage() reuses it and finishLoading() leaves it out.
    if (m_atlasImagePaths.contains(path))
        return; // already read as an atlas image
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        traceUnreadable(path, reader.errorString());
        return;
    }
    // Keyed by path and not by name, because an atlas refers to its image by path.
    m_pendingImages.insert(path, {name, QPixmap::fromImage(image)});
}

void AssetManager::loadXml(const QString& path, const QString& name) {
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return;
    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(bytes, &error, &line)) {
        traceUnreadable(path, QString("XML error at line %1: %2").arg(line).arg(error));
        return;
    }
    const QDomElement root = doc.documentElement();
    // The root tag decides: a TextureAtlas is cut into textures and its document is not kept,
    // while other XML is stored whole.
    if (root.tagName() == "TextureAtlas") {
        loadAtlas(path, name, root);
        return;
    }
    m_xml.insert(name, doc);
}

QPixmap AssetManager::atlasImage(const QString& imagePath, QString* error) {
    // Reusing the pending pixmap saves decoding the same file twice.
    if (m_pendingImages.contains(imagePath))
        return m_pendingImages.value(imagePath).pixmap;
    QImageReader reader(imagePath);
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = QString("atlas image %1: %2").arg(imagePath, reader.errorString());
        return {};
    }
    return QPixmap::fromImage(image);
}

void AssetManager::loadAtlas(const QString& path, const QString& name, const QDomElement& root) {
    const QString imageAttr = root.attribute("imagePath");
    if (imageAttr.isEmpty()) {
        traceUnreadable(path, "atlas without imagePath");
        return;
    }
    // The attribute is relative to the atlas file, not to the assets root: ui.png named in
    // /a/ui/menu.xml means /a/ui/ui.png.
    const QString imagePath = QDir::cleanPath(QFileInfo(path).dir().filePath(imageAttr));
    // The image belongs to the atlas whether or not the atlas turns out readable: it is never a
    // loose texture of its own.
    m_atlasImagePaths.insert(imagePath);
    QString error;
    const QPixmap image = atlasImage(imagePath, &error);
    if (image.isNull()) {
        traceUnreadable(path, error);
        return;
    }

    struct Sub {
        QString name;
        QRect region;
        QRect frame;
    };
    // Entries are gathered and checked before anything is stored. One bad entry rejects the whole
    // atlas, and an earlier atlas of the same name stays as it was.
    QVector<Sub> subs;
    for (QDomElement e = root.firstChildElement("SubTexture"); !e.isNull();
         e = e.nextSiblingElement("SubTexture")) {
        Sub sub;
        sub.name = e.attribute("name");
        bool ok[4] = {};
        sub.region = QRect(e.attribute("x").toInt(&ok[0]), e.attribute("y").toInt(&ok[1]),
                           e.attribute("width").toInt(&ok[2]), e.attribute("height").toInt(&ok[3]));
        // A missing attribute reads as empty text and fails toInt(), so it is rejected like a
        // malformed number; zero or negative sizes make the region empty.
        if (sub.name.isEmpty() || !(ok[0] && ok[1] && ok[2] && ok[3]) || sub.region.isEmpty()) {
            traceUnreadable(path, QString("bad sub-texture \"%1\"").arg(sub.name));
            return;
        }
        if (!image.rect().contains(sub.region)) {
            traceUnreadable(path, QString("sub-texture \"%1\" lies outside the %2x%3 image")
                                      .arg(sub.name)
                                      .arg(image.width())
                                      .arg(image.height()));
            return;
        }
        // The frame is optional and is taken only when both sizes are given; an offset that is
        // absent or malformed counts as 0.
        if (e.hasAttribute("frameWidth") && e.hasAttribute("frameHeight"))
            sub.frame = QRect(e.attribute("frameX").toInt(), e.attribute("frameY").toInt(),
                              e.attribute("frameWidth").toInt(), e.attribute("frameHeight").toInt());
        subs.append(sub);
    }

    // It has to come before the loop, because removal goes by name and would take the new textures
    // out again.
    removeTextureAtlas(name); // a reloaded atlas replaces the old one whole
    QStringList names;
    for (const Sub& sub : std::as_const(subs)) {
        Texture texture(image, sub.region, sub.frame, m_scaleFactor);
        texture.name = sub.name;
        addTexture(sub.name, texture);
        names.append(sub.name);
    }
    // Registered last, because addTexture() strips a replaced name from every registered atlas,
    // and a name occurring twice in this one would strip itself.
    m_atlases.insert(name, names);
}

void AssetManager::loadJson(const QString& path, const QString& name) {
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull()) {
        traceUnreadable(path,
                        QString("JSON error at offset %1: %2").arg(error.offset).arg(error.errorString()));
        return;
    }
    // The top level of a parsed document is either an object or an array, so these two cases cover
    // it.
    m_objects.insert(name, doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
}

void AssetManager::loadFont(const QString& path) {
    // An empty result is taken as failure. Fonts live in the registry, so dispose() does not
    // remove them.
    if (FontRegistry::addFontFile(path).isEmpty())
        traceUnreadable(path, "not a font the font database can read");
}

void AssetManager::addTexture(const QString& name, const Texture& texture) {
    // Say atlas ui holds button and a loose button.png arrives. Unless ui drops the name,
    // removeTextureAtlas("ui") would later delete the loose texture. Loose images are added last,
    // so they win over atlas entries of the same name.
    if (m_textures.contains(name)) {
        // The new texture takes over the name; an atlas that held the old one lets it go.
        for (auto it = m_atlases.begin(); it != m_atlases.end(); ++it)
            it->removeAll(name);
    }
    m_textures.insert(name, texture);
}

Texture AssetManager::getTexture(const QString& name) const {
    // An unknown name gives a default-constructed Texture and no trace.
    return m_textures.value(name);
}

QVector<Texture> AssetManager::getTextures(const QString& prefix) const {
    QVector<Texture> out;
    // Keys are sorted, so those sharing a prefix stand together and the walk stops at the first
    // that differs. The order is by text: walk_10 comes before walk_2, so numbered frames need
    // padding such as walk_02.
    for (auto it = m_textures.lowerBound(prefix); it != m_textures.cend() && it.key().startsWith(prefix);
         ++it)
        out.append(it.value());
    return out;
}

QStringList AssetManager::getTextureNames(const QString& prefix) const {
    QStringList out;
    // The same walk as in getTextures(), so for one prefix the two lists match index by index
    // while the store is unchanged.
    for (auto it = m_textures.lowerBound(prefix); it != m_textures.cend() && it.key().startsWith(prefix);
         ++it)
        out.append(it.key());
    return out;
}

QStringList AssetManager::getTextureAtlasNames() const {
    QStringList names = m_atlases.keys();
    names.sort();
    return names;
}

QJsonValue AssetManager::getObject(const QString& name) const {
    // Undefined tells an unknown name apart from a stored value.
    return m_objects.value(name, QJsonValue(QJsonValue::Undefined));
}

void AssetManager::removeTexture(const QString& name) {
    m_textures.remove(name);
    // A name left in an atlas list would let removeTextureAtlas() delete an unrelated texture
    // added under it later. The atlas itself stays, even with an empty list.
    for (auto it = m_atlases.begin(); it != m_atlases.end(); ++it)
        it->removeAll(name);
}

void AssetManager::removeTextureAtlas(const QString& name) {
    // take() gives an empty list for an unknown atlas, so loadAtlas() can call this on a first
    // load too.
    const QStringList names = m_atlases.take(name);
    for (const QString& sub : names)
        m_textures.remove(sub);
}

void AssetManager::dispose() {
    // Voids the step that may be waiting in the event loop; together with m_loading it also stops
    // a step() whose progress listener called this.
    ++m_generation;
    m_loading = false;
    m_queue.clear();
    m_files.clear();
    m_next = 0;
    m_pendingImages.clear();
    m_atlasImagePaths.clear();
    m_textures.clear();
    m_atlases.clear();
    m_xml.clear();
    m_objects.clear();
    m_sounds.clear();
    m_tileMaps.clear();
}

} // namespace kf
