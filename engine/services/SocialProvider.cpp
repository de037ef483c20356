/*
 * Checks ids and tidies names.
 */
#include "engine/services/SocialProvider.h"

namespace kf {

bool SocialProvider::isValidId(const QString& id) {
    if (id.isEmpty() || id.size() > MAX_ID_LENGTH)
        return false;
    // Comparing with '0' to '9' keeps out the digits of other scripts.
    for (QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString SocialProvider::cleanName(const QString& name) {
    QString out;
    for (QChar c : name.trimmed())
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            out += c;
    // The cut can leave a space at the end, hence the second trim.
    return out.left(MAX_NAME_LENGTH).trimmed();
}

} // namespace kf
