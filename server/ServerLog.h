#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcServer)

// Sets which of the server's trace lines are written: "error", "warning", "info" or "debug".
void setServerLogLevel(const QString& level);
