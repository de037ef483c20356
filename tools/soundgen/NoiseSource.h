#pragma once

#include <cstdint>

namespace soundgen {

// A small deterministic random source (xorshift32). The same seed always gives the same stream,
// so every generated file is identical from build to build.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed = 0x2545F491u);

    // Uniform in [-1, 1).
    float next();
    // Uniform in [0, 1).
    double unit();

private:
    std::uint32_t m_state;
};

} // namespace soundgen
