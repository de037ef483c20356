/*
 * Turns elapsed seconds into a frame number and gives that frame's texture to the Image base. The
 * time leads: advanceTime() and setCurrentFrame() set m_time first, then showFrame() swaps the
 * picture only if it differs. Once a non-looping clip is complete, advancing does nothing until it
 * is rewound.
 */
#include "engine/display/MovieClip.h"

#include <cmath>

namespace kf {

namespace {
// Sums of frame times are not exact: a hair under a boundary counts as on it.
constexpr double Epsilon = 1e-9;
} // namespace

MovieClip::MovieClip(const QVector<Texture>& frames, double fps, QObject* parent)
    : Image(frames.value(0), parent), m_frames(frames), m_fps(fps > 0 ? fps : 12) {}

double MovieClip::totalTime() const {
    return numFrames() / m_fps;
}

bool MovieClip::isComplete() const {
    return !m_loop && numFrames() > 0 && m_time >= totalTime() - Epsilon;
}

void MovieClip::advanceTime(double seconds) {
    if (!m_playing || !(seconds > 0) || numFrames() == 0 || isComplete())
        return;
    const double total = totalTime();
    m_time += seconds;
    if (m_loop) {
        if (m_time >= total - Epsilon)
            m_time = std::fmod(m_time + Epsilon, total);
        showFrame(int(std::floor(m_time * m_fps + Epsilon)));
    } else if (m_time >= total - Epsilon) {
        // Pinned to the end before the event goes out, so a listener already finds isComplete()
        // true and may rewind the clip.
        m_time = total;
        showFrame(numFrames() - 1);
        dispatchEventWith(COMPLETE);
    } else {
        showFrame(int(std::floor(m_time * m_fps + Epsilon)));
    }
}

void MovieClip::stop() {
    m_playing = false;
    setCurrentFrame(0);
}

void MovieClip::setLoop(bool loop) {
    m_loop = loop;
}

void MovieClip::setFps(double fps) {
    if (!(fps > 0))
        return;
    // Keeps the frame position, time times rate: 0.5 s at 12 fps is frame 6, and at 24 fps becomes
    // 0.25 s, still frame 6.
    m_time = m_time * m_fps / fps;
    m_fps = fps;
}

void MovieClip::setCurrentFrame(int frame) {
    if (numFrames() == 0)
        return;
    frame = std::clamp(frame, 0, numFrames() - 1);
    m_time = frame / m_fps;
    showFrame(frame);
}

void MovieClip::showFrame(int frame) {
    frame = std::clamp(frame, 0, numFrames() - 1);
    if (frame == m_currentFrame && ownTexture().isSamePicture(m_frames[frame]))
        return;
    m_currentFrame = frame;
    setTexture(m_frames[frame]);
}

} // namespace kf
