#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "engine/runtime/RemoteLoader.h"

#include <QPointer>
#include <QSizeF>
#include <QString>

namespace kf {

class Image;

// A picture from a local path, a "file:" URL or an http(s) address, loaded over RemoteLoader.
// Until the picture has arrived the placeholder shows; a picture that fails to load (or an id
// that is not plain digits) leaves the placeholder and sends "ioError"; a loaded picture takes
// the placeholder's place, drawn at the loader's size, and "complete" is sent. A new source
// cancels the download in progress. Disposing the loader cancels its download: nothing arrives
// afterwards.
class ImageLoader : public Sprite {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString IO_ERROR = QStringLiteral("ioError");

    explicit ImageLoader(const Texture& placeholder = {}, QObject* parent = nullptr);
    ~ImageLoader() override;

    void setPlaceholder(const Texture& placeholder);
    const Texture& placeholder() const { return m_placeholder; }
    // The drawn size; the placeholder's unless set.
    void setSize(const QSizeF& size);
    QSizeF size() const;

    // Loads a picture; an empty source goes back to the placeholder.
    void setSource(const QString& source);
    // Loads the template's "{id}" filled with `id`; the id must be plain ASCII digits.
    void setSourceWithId(const QString& urlTemplate, const QString& id);
    const QString& source() const { return m_source; }

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    bool isLoading() const { return bool(m_loader); }
    bool isLoaded() const { return m_loaded; }
    // What shows now: the placeholder or the loaded picture.
    Image* image() const { return m_image; }

private:
    void start(const QString& source, const QString& urlTemplate, const QString& id);
    void cancel();
    void showPlaceholder();

    Texture m_placeholder;
    Image* m_image;
    QSizeF m_size;
    QString m_source;
    QPointer<RemoteLoader> m_loader;
    int m_timeoutMs = -1;
    bool m_loaded = false;
};

} // namespace kf
