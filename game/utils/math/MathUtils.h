#pragma once

#include <numbers>

// Degree and radian conversion (multiplied first, then divided).
class MathUtils {
public:
    MathUtils() = delete;
    static double deg2rad(double num) { return num * std::numbers::pi / 180.0; }
    static double rad2deg(double num) { return num * 180.0 / std::numbers::pi; }
};
