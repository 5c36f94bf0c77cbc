// A UDP port of the loopback that nothing listens on, chosen by the system, for a test's network
// game: tests keep off the game's own port and off each other's.
#pragma once

#include "platform/NetTransport.h"

#include <cstdint>

inline uint16_t FreeLoopbackPort() {
    std::unique_ptr<INetTransport> probe = CreateEnetTransport();
    if (!probe->StartHost(0, 1, "127.0.0.1")) return 0;
    const uint16_t port = probe->GetPort();
    probe->Shutdown(0);
    return port;
}
