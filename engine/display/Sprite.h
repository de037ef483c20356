#pragma once

#include "engine/display/DisplayObject.h"

namespace kf {

// A plain container of display objects (draws nothing itself).
class Sprite : public DisplayObject {
    Q_OBJECT
public:
    explicit Sprite(QObject* parent = nullptr) : DisplayObject(parent) {}
};

} // namespace kf
