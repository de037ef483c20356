/*
 * Hands valid, non-empty links to the desktop, or appends them to one process-wide list while
 * recording is on.
 */
#include "engine/runtime/LinkOpener.h"

#include <QDesktopServices>

namespace kf {

namespace {
struct Recorder {
    bool on = false;
    QList<QUrl> links;
};
Recorder& recorder() {
    static Recorder r;
    return r;
}
} // namespace

bool LinkOpener::open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return false;
    if (recorder().on) {
        recorder().links.append(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void LinkOpener::setRecording(bool recording) {
    // Switching the mode either way keeps the links gathered so far; only clearRecorded() empties
    // the list.
    recorder().on = recording;
}
bool LinkOpener::isRecording() {
    return recorder().on;
}
QList<QUrl> LinkOpener::recorded() {
    return recorder().links;
}
void LinkOpener::clearRecorded() {
    recorder().links.clear();
}

} // namespace kf
