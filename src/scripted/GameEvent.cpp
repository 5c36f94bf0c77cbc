#include "scripted/GameEvent.h"

CVQGameEventServer* g_gameEventServer = nullptr;

int CVQGameEvent::HandleEvent(CVQEvent*) { return 0; }

void CVQGameEventServer::HandleExecuteEvent(CVQEvent*) {}

CVQGameEvent* FindGameEvent(int eventId) {
    return dynamic_cast<CVQGameEvent*>(LookupIdentity(CVQID(kIdTypeScriptedEvent, eventId)));
}
