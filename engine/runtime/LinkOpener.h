#pragma once

#include <QList>
#include <QUrl>

namespace kf {

// Opens a link (a web page, a store page) with the desktop's handler. In recording mode, for
// tests, links are only kept in recorded() and nothing is opened.
class LinkOpener {
public:
    // True when the link was handed over (or recorded).
    static bool open(const QUrl& url);

    static void setRecording(bool recording);
    static bool isRecording();
    static QList<QUrl> recorded();
    static void clearRecorded();
};

} // namespace kf
