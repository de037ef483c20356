/*
 * Swaps one child Image between a placeholder and a downloaded texture. Both source setters lead
 * into start(), which drops any earlier RemoteLoader, shows the placeholder and begins a new job
 * that ends in one of two signal handlers. m_loader marks the job in progress: it is set before
 * the loader starts, and cancel() clears it before a result event goes out, so a listener may set
 * another source at once.
 */
#include "engine/ui/ImageLoader.h"

#include "engine/display/Image.h"
#include "engine/runtime/RemoteLoader.h"

#include <QPixmap>

namespace kf {

namespace {
const QString kItem = QStringLiteral("picture");
}

ImageLoader::ImageLoader(const Texture& placeholder, QObject* parent)
    : Sprite(parent), m_placeholder(placeholder), m_image(new Image(placeholder)) {
    addChild(m_image);
}

ImageLoader::~ImageLoader() {
    cancel();
}

void ImageLoader::setPlaceholder(const Texture& placeholder) {
    m_placeholder = placeholder;
    if (!m_loaded)
        showPlaceholder();
}

void ImageLoader::setSize(const QSizeF& size) {
    m_size = size;
    m_image->setSize(this->size());
}

QSizeF ImageLoader::size() const {
    // QSizeF::isEmpty() is true when either side is zero or less, so a set size of 0 x 50 also
    // falls back to the placeholder's size.
    return m_size.isEmpty() ? m_placeholder.size() : m_size;
}

void ImageLoader::showPlaceholder() {
    m_loaded = false;
    m_image->setTexture(m_placeholder);
    m_image->setSize(size());
}

void ImageLoader::cancel() {
    if (m_loader) {
        RemoteLoader* loader = m_loader;
        m_loader = nullptr;
        // Disconnected before the abort, so nothing the abort emits reaches the handlers;
        // deleteLater() because cancel() also runs inside the loader's own signals.
        loader->disconnect(this);
        loader->abort();
        loader->deleteLater();
    }
}

void ImageLoader::setSource(const QString& source) {
    start(source, {}, {});
}

void ImageLoader::setSourceWithId(const QString& urlTemplate, const QString& id) {
    start({}, urlTemplate, id);
}

void ImageLoader::start(const QString& source, const QString& urlTemplate, const QString& id) {
    cancel();
    showPlaceholder();
    m_source = urlTemplate.isEmpty() ? source : RemoteLoader::fillId(urlTemplate, id);
    if (isDisposed() || (urlTemplate.isEmpty() && source.isEmpty()))
        return;
    auto* loader = new RemoteLoader(this);
    loader->setOwner(this);
    if (m_timeoutMs > 0)
        loader->setTimeoutMs(m_timeoutMs);
    if (urlTemplate.isEmpty())
        loader->add(kItem, source, RemoteLoader::Kind::Image);
    else
        loader->addWithId(kItem, urlTemplate, id, RemoteLoader::Kind::Image);
    m_loader = loader;
    connect(loader, &RemoteLoader::itemLoaded, this, [this, loader](const QString&) {
        if (loader != m_loader || isDisposed())
            return;
        // Fetched before cancel(), which gives the loader up.
        const QImage picture = loader->image(kItem);
        cancel();
        if (picture.isNull()) {
            dispatchEventWith(IO_ERROR);
            return;
        }
        m_image->setTexture(Texture(QPixmap::fromImage(picture)));
        m_image->setSize(size());
        m_loaded = true;
        dispatchEventWith(COMPLETE);
    });
    connect(loader, &RemoteLoader::itemFailed, this, [this, loader](const QString&, const QString&, const QString&) {
        if (loader != m_loader || isDisposed())
            return;
        cancel();
        dispatchEventWith(IO_ERROR);
    });
    loader->start();
}

} // namespace kf
