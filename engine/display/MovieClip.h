#pragma once

#include "engine/anim/Animatable.h"
#include "engine/display/Image.h"

#include <QVector>

namespace kf {

// An image that plays a list of frames at a frame rate when advanced (by a juggler, or directly).
// A looping clip wraps round; a clip that does not loop stops on its last frame, becomes
// complete and dispatches "complete" once. stop() rewinds to the first frame; play() after the end
// of a non-looping clip does nothing until it is rewound (stop() or setCurrentFrame()).
class MovieClip : public Image, public Animatable {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");

    explicit MovieClip(const QVector<Texture>& frames, double fps = 12, QObject* parent = nullptr);

    void advanceTime(double seconds) override;

    void play() { m_playing = true; }
    void pause() { m_playing = false; }
    void stop();
    bool isPlaying() const { return m_playing && !isComplete(); }
    bool loop() const { return m_loop; }
    void setLoop(bool loop);
    double fps() const { return m_fps; }
    void setFps(double fps);
    int numFrames() const { return int(m_frames.size()); }
    int currentFrame() const { return m_currentFrame; }
    void setCurrentFrame(int frame);
    // The time (s) into the clip and the length of one pass.
    double currentTime() const { return m_time; }
    double totalTime() const;
    bool isComplete() const;
    const QVector<Texture>& frames() const { return m_frames; }

private:
    void showFrame(int frame);

    QVector<Texture> m_frames;
    double m_fps;
    double m_time = 0;
    int m_currentFrame = 0;
    bool m_loop = true;
    bool m_playing = true;
};

} // namespace kf
