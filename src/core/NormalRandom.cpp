#include "core/NormalRandom.h"

#include <cmath>
#include <cstring>
#include <sstream>

CNormalRandom g_researchRandom;

void CNormalRandom::Seed(uint32_t seed) {
    m_engine.seed(seed);
    // The value goes too, not only its flag: a saved game writes it, and the same seed must give
    // the same file whatever an earlier game of the process drew.
    m_hasKept = false;
    m_kept = 0.0;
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

std::vector<uint32_t> CNormalRandom::GetState() const {
    std::vector<uint32_t> words;
    std::stringstream engine;
    engine << m_engine;
    for (uint32_t word = 0; engine >> word;) words.push_back(word);
    uint64_t kept = 0;
    std::memcpy(&kept, &m_kept, sizeof kept);
    words.push_back(m_hasKept ? 1u : 0u);
    words.push_back(static_cast<uint32_t>(kept >> 32));
    words.push_back(static_cast<uint32_t>(kept));
    return words;
}

bool CNormalRandom::SetState(const std::vector<uint32_t>& words) {
    // The engine's words and its position, then the kept flag and the kept value's two halves.
    constexpr size_t kEngineWords = std::mt19937::state_size + 1;
    if (words.size() != kEngineWords + 3 || words[kEngineWords - 1] > std::mt19937::state_size) return false;
    std::stringstream text;
    for (size_t i = 0; i < kEngineWords; ++i) text << words[i] << ' ';
    std::mt19937 engine;
    if (!(text >> engine)) return false;
    m_engine = engine;
    m_hasKept = words[kEngineWords] != 0;
    const uint64_t kept = (static_cast<uint64_t>(words[kEngineWords + 1]) << 32) | words[kEngineWords + 2];
    std::memcpy(&m_kept, &kept, sizeof kept);
    return true;
}
