// The host-side servers' dispatcher g_server {2, 1}: every event addressed to a server {2, n}
// and every game-wide event reaches it; it acts only on the host or in a single-player game.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"

class CVQServer : public CVQObj, public CVQStaticObject {
public:
    CVQServer() { SetID(CVQID(kIdTypeServer, 1)); }

    // The answer of the server that handled the event, 0 when none did.
    int HandleEvent(CVQEvent* event) override;
};

// Exists while a game session exists.
extern CVQServer* g_server;
