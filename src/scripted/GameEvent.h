// Scripted events: each is a registered object {7, id} that receives the events addressed to it,
// and the scripted-event server fires one for a country with the seed its firing carries. An
// event's condition is its trigger tree; the server keeps the lists of events that happened and
// of events put to sleep.
#pragma once

#include "core/Identity.h"
#include "core/List.h"
#include "core/VQID.h"
#include "scripted/Trigger.h"

#include <string>

class CVQCountry;
class CVQEvent;

class CVQGameEvent : public CIdentity {
public:
    explicit CVQGameEvent(int id) { SetID(CVQID(kIdTypeScriptedEvent, id)); }
    int HandleEvent(CVQEvent* event) override;

    // The trigger tree asked for the event's current country.
    bool EvaluateTrigger() { return trigger.Evaluate(country); }

    CVQCountry* country = nullptr;  // the country the event is tested or fired for
    int ownerCountry = 0;           // the "country" key: 0 when the event has no fixed country
    bool sleeping = false;
    std::string name;               // at most 255 characters
    CAndTrigger trigger;            // the root of the condition; empty, it holds
};

class CVQGameEventServer {
public:
    virtual ~CVQGameEventServer() = default;
    // Fires the scripted event of an _CVQEVT_EXECUTE_EVENT_ (scripted event, country, seed).
    virtual void HandleExecuteEvent(CVQEvent* event);
    // The country's daily scripted-event step (inventions) on the host; least: nothing yet.
    void RunInventionStep(CVQCountry& country);
    // Schedules the random events of a human country; least: nothing yet.
    void ScheduleRandomEvent(CVQCountry& country);

    bool IsSleeping(int eventId) const { return sleeping.Contains(CVQID(kIdTypeScriptedEvent, eventId)); }
    // Puts the event to sleep: on the sleeping list and the history list.
    void MarkEventDone(CVQGameEvent& event);
    bool HasHappened(int eventId) const { return history.Contains(CVQID(kIdTypeScriptedEvent, eventId)); }

    CList<CVQID> sleeping;  // events put to sleep
    CList<CVQID> history;   // events that happened and may not happen again
};

// Exists while a game session exists.
extern CVQGameEventServer* g_gameEventServer;

// The registered scripted event of the id; null when none.
CVQGameEvent* FindGameEvent(int eventId);
