#pragma once

#include "engine/display/MovieClip.h"
#include "engine/tmx/TmxObject.h"

#include <QPointer>
#include <QString>

namespace kf {
class AssetManager;
class MovieClip;
} // namespace kf

// An animated map object: a machine (looping wheels and fans that block like walls) or a
// checkpoint flag (waving until a tank reaches it). The clip plays from creation on the main
// juggler; whoever adds it to the display list owns it.
class AnimObject {
public:
    AnimObject(const kf::TmxObject& object, kf::AssetManager* assets);
    ~AnimObject();
    AnimObject(const AnimObject&) = delete;
    AnimObject& operator=(const AnimObject&) = delete;

    // The frame-name prefix and frame rate of an animated type; false for any other type.
    static bool clipFor(const QString& type, QString* prefix, double* fps);
    static bool isMachineType(const QString& type);

    // The flag's reached animation: once it shrinks and fades away over 0.4 s, then hides.
    void getCollected();
    // Stops the clip (the map's disposal).
    void stop();

    kf::MovieClip* animClip() const { return m_clip; }
    const QString& objectType() const { return m_type; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    bool isCollected() const { return m_collected; }

private:
    QString m_type;
    double m_x = 0;
    double m_y = 0;
    bool m_collected = false;
    QPointer<kf::MovieClip> m_clip;
};
