#include "core/NormalRandom.h"

#include <cmath>

CNormalRandom g_researchRandom;

void CNormalRandom::Seed(uint32_t seed) {
    m_engine.seed(seed);
    m_hasKept = false;
}

void CNormalRandom::SetSpread(float spread) {
    m_spread = spread;
    m_on = true;
}

float CNormalRandom::Next() {
    if (m_hasKept) {
        m_hasKept = false;
        return static_cast<float>(m_kept * m_spread);
    }
    // Uniform in [-1, 1) from the engine's 32 bits, so the draws do not depend on the library's
    // distribution classes.
    const auto uniform = [this] { return static_cast<double>(m_engine()) / 2147483648.0 - 1.0; };
    double u = 0.0;
    double v = 0.0;
    double s = 0.0;
    do {
        u = uniform();
        v = uniform();
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    m_kept = v * factor;
    m_hasKept = true;
    return static_cast<float>(u * factor * m_spread);
}
