// The research spread: normally distributed numbers by the polar method over a Mersenne Twister,
// apart from the shared generator of Random.h. The game load sets its spread and seeds it, so
// every peer draws the same spread from the same seed.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

class CNormalRandom {
public:
    // Seeds the generator and drops a kept second value.
    void Seed(uint32_t seed);
    // Mean 0 and the spread; on.
    void SetSpread(float spread);
    void TurnOff() { m_on = false; }
    bool IsOn() const { return m_on; }
    float GetSpread() const { return m_spread; }
    // One value of mean 0 and the spread.
    float Next();
    // Drops the kept second value of the last pair.
    void DropKept() { m_hasKept = false; }
    // The engine and the kept value as 32-bit words, and back; SetState answers false, and
    // changes nothing, for words that are no such state.
    std::vector<uint32_t> GetState() const;
    bool SetState(const std::vector<uint32_t>& words);

private:
    std::mt19937 m_engine;
    float m_spread = 1.0f;
    bool m_on = true;
    bool m_hasKept = false;
    double m_kept = 0.0;
};

extern CNormalRandom g_researchRandom;
