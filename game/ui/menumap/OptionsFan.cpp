/*
 * Ties the fan's lifetime to the layer, its QObject parent, and ignores requests to move.
 */
#include "game/ui/menumap/OptionsFan.h"

#include "game/ui/menumap/ButtonsLayer.h"

OptionsFan::OptionsFan(ButtonsLayer* layer) : QObject(layer) {}

void OptionsFan::setPositionTo(const QString&, bool) {}
