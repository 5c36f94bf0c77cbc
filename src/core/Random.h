// The game's one random generator: the classic C-library linear congruential generator
// (values 0 to 32767), so that every peer draws the same numbers from the same seed and
// formulas written against a maximum of 32767 keep their meaning. Never use the host's rand().
#pragma once

#include <cstdint>

constexpr int kVQRandMax = 32767;

// One generator state. The program-wide one behind VQRand belongs to the main thread;
// another thread that needs random numbers owns a CRandomGenerator of its own.
class CRandomGenerator {
public:
    CRandomGenerator() = default;
    explicit CRandomGenerator(uint32_t seed) : m_state(seed) {}

    void Seed(uint32_t seed) { m_state = seed; }
    // The next value, 0 to kVQRandMax.
    int Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }
    uint32_t GetState() const { return m_state; }

private:
    uint32_t m_state = 1;  // an unseeded generator behaves as one seeded with 1
};

// rand() and srand() of the game, on the main thread's generator.
int VQRand();
void VQSrand(uint32_t seed);
// The main thread's generator itself, for code that takes a generator to draw from.
CRandomGenerator& GetSharedRandom();

// The computer players' generator. Their agents run on the host alone and are never saved: drawn
// from the game's generator, their start after a load would move the saved state the next hours
// read, so they draw from a stream of their own.
int AIRand();
CRandomGenerator& GetAIRandom();
