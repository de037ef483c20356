/*
 * Defines the server's log category and turns a level name into filter rules.
 */
#include "server/ServerLog.h"

Q_LOGGING_CATEGORY(lcServer, "kf.server", QtInfoMsg)

void setServerLogLevel(const QString& level) {
    QString rules = QStringLiteral("kf.server.debug=%1\nkf.server.info=%2\nkf.server.warning=%3\n");
    // A level switches on the ones below it too: "info" gives false, true, true.
    const bool debug = level == "debug";
    const bool info = debug || level == "info";
    const bool warning = info || level == "warning";
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    QLoggingCategory::setFilterRules(rules.arg(b(debug), b(info), b(warning)));
}
