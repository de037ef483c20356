#pragma once

#include <QDomElement>
#include <QString>
#include <QtGlobal>

// One tank of the garage data as the garage panel shows it: card texts, the offer and the values
// behind the three stat bars. Its position in the file is its model number.
//
// Read from one `tank` element: the attributes comingSoon, name, id, unlocksAtLevel (the stars
// required, -1 for none) and cost (coins), and the `value` of the children armor, speed and
// rateOfFire. An absent attribute or child keeps the field's default; a present one is converted
// by the data files' rules ("0120" is 120, "-" is 0), armor and speed are cut to whole numbers.
struct GarageTank {
    bool isComingSoon = true;
    QString tankName = QStringLiteral("-");
    qint32 id = -1;
    qint32 unlocksAtLevel = -1;
    quint32 cost = 0;
    quint32 armor = 0;
    quint32 speed = 0;
    double rateOfFire = 0;

    static GarageTank fromElement(const QDomElement& tank);
};
