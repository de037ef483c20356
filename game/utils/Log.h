#pragma once

// Trace lines: log(this, values...) writes "[ClassName] v1,v2,..." through qInfo. The class name
// is the dynamic type of the object without its namespace; a text may stand in for the object
// (log("Root", ...)) where there is no instance. Values are joined by commas without spaces;
// texts as they are, flags as true/false, numbers as plain decimal text, and anything with a
// toString() (Vector2d, QVariant) through it.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <concepts>
#include <type_traits>
#include <typeinfo>

namespace logdetail {

QString className(const std::type_info& type);
void writeLine(const QString& className, const QStringList& values);

inline QString text(const QString& v) {
    return v;
}
inline QString text(const char* v) {
    return QString::fromUtf8(v);
}
inline QString text(QLatin1StringView v) {
    return QString(v);
}
inline QString text(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString text(double v) {
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

template <class T> QString text(const T& v) {
    if constexpr (std::is_enum_v<T>)
        return QString::number(static_cast<long long>(v));
    else if constexpr (std::is_integral_v<T>)
        return QString::number(v);
    else if constexpr (std::is_floating_point_v<T>)
        return text(static_cast<double>(v));
    else if constexpr (requires { v.toString(); })
        return v.toString();
    else
        static_assert(!sizeof(T), "log: no text form for this type");
}

} // namespace logdetail

template <class T, class... Args>
requires(!std::is_same_v<std::remove_cv_t<T>, char>) void log(const T* target, const Args&... values) {
    logdetail::writeLine(target ? logdetail::className(typeid(*target)) : logdetail::className(typeid(T)),
                         QStringList{logdetail::text(values)...});
}

template <class... Args> void log(const char* className, const Args&... values) {
    logdetail::writeLine(QString::fromUtf8(className), QStringList{logdetail::text(values)...});
}
