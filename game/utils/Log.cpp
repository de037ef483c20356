/*
 * Turns a runtime type into a bare class name and writes the joined trace line.
 */
#include "game/utils/Log.h"

#include <QDebug>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace logdetail {

QString className(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    // Drop template arguments, then the namespace.
    const qsizetype angle = name.indexOf(u'<');
    // Template arguments go first because they may hold "::" themselves: "kf::Box<ns::Item>"
    // becomes "kf::Box", then "Box".
    if (angle >= 0)
        name.truncate(angle);
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

void writeLine(const QString& className, const QStringList& values) {
    const QString head = u'[' + className + u']';
    qInfo().noquote() << (values.isEmpty() ? head : head + u' ' + values.join(u','));
}

} // namespace logdetail
