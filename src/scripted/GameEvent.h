// Scripted events: each is a registered object {7, id} that receives the events addressed to it,
// and the scripted-event server fires one for a country with the seed its firing carries.
#pragma once

#include "core/Identity.h"

class CVQEvent;

class CVQGameEvent : public CIdentity {
public:
    explicit CVQGameEvent(int id) { SetID(CVQID(kIdTypeScriptedEvent, id)); }
    int HandleEvent(CVQEvent* event) override;
};

class CVQGameEventServer {
public:
    virtual ~CVQGameEventServer() = default;
    // Fires the scripted event of an _CVQEVT_EXECUTE_EVENT_ (scripted event, country, seed).
    virtual void HandleExecuteEvent(CVQEvent* event);
};

// Exists while a game session exists.
extern CVQGameEventServer* g_gameEventServer;
