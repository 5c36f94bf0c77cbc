#include "scripted/GameEvent.h"

CVQGameEventServer* g_gameEventServer = nullptr;

int CVQGameEvent::HandleEvent(CVQEvent*) { return 0; }

void CVQGameEventServer::HandleExecuteEvent(CVQEvent*) {}

void CVQGameEventServer::RunInventionStep(CVQCountry&) {}  // least form

void CVQGameEventServer::ScheduleRandomEvent(CVQCountry&) {}  // least form

void CVQGameEventServer::MarkEventDone(CVQGameEvent& event) {
    event.sleeping = true;
    if (!sleeping.Contains(event.GetID())) sleeping.AddTail(event.GetID());
    if (!history.Contains(event.GetID())) history.AddTail(event.GetID());
}

CVQGameEvent* FindGameEvent(int eventId) {
    return dynamic_cast<CVQGameEvent*>(LookupIdentity(CVQID(kIdTypeScriptedEvent, eventId)));
}
