/*
 * Joins two 32-bit random draws into one nonzero 64-bit identifier.
 */
#include "platform/NetTransport.h"

#include <random>

uint64_t MakeRandomGuid() {
    std::random_device random;
    for (;;) {
        const uint64_t guid = static_cast<uint64_t>(random()) << 32 | random();
        if (guid != 0) return guid;
    }
}
