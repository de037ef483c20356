/*
 * Installs a Qt message handler that appends messages to a list. Handlers are plain functions
 * without an object, so the list hangs on a file-level pointer.
 */
#include "MessageCapture.h"

namespace {
QStringList* s_lines = nullptr;
}

MessageCapture::MessageCapture() {
    Q_ASSERT(!s_lines);
    s_lines = new QStringList;
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture() {
    // Done first, so no message reaches the freed list.
    qInstallMessageHandler(m_previous);
    delete s_lines;
    s_lines = nullptr;
}

QStringList MessageCapture::lines(const QString& prefix) const {
    QStringList out;
    for (const QString& line : std::as_const(*s_lines))
        if (line.startsWith(prefix))
            out.append(line);
    return out;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg)
        qt_assert(qPrintable(message), __FILE__, __LINE__);
    if (s_lines)
        s_lines->append(message);
}
