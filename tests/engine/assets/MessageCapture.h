#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the trace lines written while it lives (debug, info and warning alike), so a test can
// count the lines a load wrote. Only one may live at a time.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // The captured lines that start with `prefix`.
    QStringList lines(const QString& prefix = {}) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous;
};
