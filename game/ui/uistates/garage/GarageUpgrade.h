#pragma once

#include <QDomElement>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One upgrade of a garage slot, as its card is made from it: read from one `weapon` element's
// attributes id, name, img (a picture of the garage store), comingSoon, cost (coins), aichips
// (chips) and unlocksAtLevel (the stars required). An absent attribute keeps the field's default;
// a present one is converted by the data files' rules ("0120" is 120, "-" is 0).
struct GarageUpgrade {
    qint32 id = -1;
    QString name;
    QString img;
    bool isComingSoon = true;
    double cost = 0;
    quint32 aichips = 0;
    qint32 unlocksAtLevel = -1;

    static GarageUpgrade fromElement(const QDomElement& weapon);
};

Q_DECLARE_METATYPE(GarageUpgrade)
