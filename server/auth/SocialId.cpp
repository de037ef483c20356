/*
 * Checks and makes account ids as text; checking accepts ASCII digits alone.
 */
#include "server/auth/SocialId.h"

#include <QRandomGenerator>

bool SocialId::isValid(const QString& id) {
    if (id.size() < 15 || id.size() > 17)
        return false;
    for (QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString SocialId::generate() {
    // The first digit is drawn from 1 to 9, avoiding a leading zero.
    QString id = QString::number(QRandomGenerator::system()->bounded(1, 10));
    while (id.size() < 16)
        id += QString::number(QRandomGenerator::system()->bounded(10));
    return id;
}
