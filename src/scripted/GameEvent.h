// Scripted events: each is a registered object {7, id} read from an event file, with a condition
// (its trigger tree), a date window, the country it concerns and up to four actions. The event
// server (g_gameEventServer) loads the files, owns the events, keeps the random and invention
// tables and the host-side checks, and the lists of events that happened or were put to sleep.
// A check whose trigger holds fires the event on every machine with one seed (type 179); the
// choice of an action travels as type 138 and the host runs the action's commands.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/VQID.h"
#include "scripted/Command.h"
#include "scripted/Trigger.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CLSList;
class CScriptReader;
class CVQCountry;
class CVQEvent;

class CVQGameEvent : public CIdentity {
public:
    static constexpr size_t kMaxName = 255;
    static constexpr size_t kMaxDescription = 4095;
    static constexpr size_t kMaxPicture = 259;
    static constexpr int kActionCount = 4;

    CVQGameEvent() = default;
    // An event registered under {7, id} at once (tests and callers that make events by hand).
    explicit CVQGameEvent(int id) { SetEventID(id); }
    ~CVQGameEvent() override;

    // Types 179 (fire) and 138 (choice made) addressed to the event; answers 3 for every event.
    int HandleEvent(CVQEvent* event) override;
    // One event block after its "{" up to its "}"; the file path goes into the picture reports.
    int Read(CScriptReader& reader, const std::string& filePath = {});
    void SetEventID(int id) { SetID(CVQID(kIdTypeScriptedEvent, id)); }
    int GetEventID() const { return GetID().id; }

    // The caption of action 0 to 3, or the text of "EVENTACT<id>A" .. "D" when it has none.
    std::string GetActionName(int index) const;
    // The death date when it lies after the date; otherwise the date plus offset days.
    CGameDate GetDeadline() const;
    // The trigger tree asked for the event's current country.
    bool EvaluateTrigger() { return trigger.Evaluate(country); }
    // The controller of the event's province; null without a province in range.
    CVQCountry* GetProvinceController() const;
    bool HasEndGameCommand() const;

    // A fired event waiting for its choice, as a saved game keeps it: the country and each
    // action's commands with the targets prepared at firing. Only for an active event.
    CLSList* WaitingToScript() const;

    // Sends the choice of action `index` (type 138) for the event's country.
    void PostChoice(int index);
    // Records the event as happened, writes the messages and, on the host, runs the action.
    void ExecuteAction(int index);

    // Preparation at firing: the working fields of every command, then the validity walk.
    void ResolveAllCommandTargets();
    void ResolveCommandTargets(CVQCommandList& action);
    bool IsCommandValid(const CVQCommand& command) const;
    bool PruneInvalidCommands(CVQCommandList& action);
    bool CheckActionsValid();

    CVQCommandList& GetAction(int index) { return actions[static_cast<size_t>(index & 3)]; }
    const CVQCommandList& GetAction(int index) const { return actions[static_cast<size_t>(index & 3)]; }
    // The action has at least one command.
    bool HasCommands(int index) const { return !GetAction(index).commands.empty(); }

    CVQCountry* country = nullptr;  // the country the event is tested or fired for
    std::string description;        // at most kMaxDescription characters
    std::string name;               // at most kMaxName characters
    std::string picture = "events_empty";
    int32_t province = -1;
    int32_t style = 0;
    bool active = false;    // fired, its choice not yet made
    // Drawn by a network host's day step, its firing waiting behind the hour's work: taken as
    // active until that firing runs.
    bool held = false;
    bool sleeping = false;  // put to sleep by a command
    bool persistent = false;
    bool invention = false;
    bool random = false;
    CGameDate statedDate;  // the date as read
    CGameDate date;        // the first day the event may fire
    CGameDate deathDate;   // the last day it may fire
    int32_t offset = 0;    // days
    int32_t ownerCountry = 0;  // the "country" key: 0 when the event has no fixed country
    std::array<CVQCommandList, kActionCount> actions;
    CAndTrigger trigger;  // the root of the condition; empty, it holds
    bool aiEvent = false;
    std::string filePath;  // the event file it came from
};

// A saved game's waiting-event block after its "{": the event waits again with the commands it
// offered and, where the choice is this machine's player's, its window opens again. An unknown
// event or command is reported as a parsing error and left out. Answers 0.
int ReadWaitingEvent(CScriptReader& reader);

// The computer's choice of action: action A when `historical`, else the fixed chance rule over
// the actions' commands and AI chances with the raw draw `draw` (0 to 32767).
int ChooseComputerAction(const std::array<CVQCommandList, 4>& actions, bool historical, int draw);

// The id that the next command with which -3 takes: the province, leader or minister picked at
// random last. Every machine resets it when a game is loaded.
extern int32_t g_lastRandomTarget;

class CVQGameEventServer {
public:
    CVQGameEventServer();
    virtual ~CVQGameEventServer();
    CVQGameEventServer(const CVQGameEventServer&) = delete;
    CVQGameEventServer& operator=(const CVQGameEventServer&) = delete;

    // Loads one event file and the files it includes. A path already loaded (any letter case)
    // is not read again.
    void LoadEventDatabase(const char* path);
    // Takes the event over and files it in a table or schedules its checks.
    void AddEvent(std::unique_ptr<CVQGameEvent> event);
    // Schedules the check of a random event for the country.
    void ScheduleRandomEvent(int countryId);
    void ScheduleRandomEvent(CVQCountry& country);
    // The country's daily draw among the invention events (host or single player).
    void RunInventionStep(CVQCountry& country);
    // A type 179 at the event-check address runs CheckAndFireEvent.
    virtual void HandleExecuteEvent(CVQEvent* event);
    int CheckAndFireEvent(CVQEvent* event);
    // History list, and the sleeping list when the event sleeps.
    void MarkEventDone(CVQGameEvent& event);
    // The console's "event" command: fires the event for the country at once, no test made.
    bool FireEventNow(int countryId, int eventId);

    bool IsSleeping(int eventId) const { return sleeping.Contains(CVQID(kIdTypeScriptedEvent, eventId)); }
    bool HasHappened(int eventId) const { return history.Contains(CVQID(kIdTypeScriptedEvent, eventId)); }

    const std::vector<std::unique_ptr<CVQGameEvent>>& GetEvents() const { return m_events; }
    const std::vector<CVQID>& GetRandomTable() const { return m_random; }
    const std::vector<CVQID>& GetInventionTable() const { return m_inventions; }
    const std::vector<std::string>& GetFiles() const { return m_files; }

    CList<CVQID> sleeping;  // events put to sleep
    CList<CVQID> history;   // events that happened and may not happen again
    // The rules' daily chance (in 360ths) that a country looks among the invention events.
    float inventionChance = 1.0f;

private:
    void LoadFile(const std::string& path);
    void PostCheck(const CVQID& event, int countryId, const CGameDate& date);

    std::vector<std::unique_ptr<CVQGameEvent>> m_events;
    std::vector<CVQID> m_random;
    std::vector<CVQID> m_inventions;
    std::vector<std::string> m_files;
    std::set<std::string> m_loadedKeys;  // the file list's paths folded for comparison
};

// Exists while a game session exists.
extern CVQGameEventServer* g_gameEventServer;

// The registered scripted event of the id; null when none.
CVQGameEvent* FindGameEvent(int eventId);

// The console's "event" command with its arguments (an event id, optionally a country tag);
// answers the usage line when the form is wrong, else the empty text.
std::string RunEventConsoleCommand(const std::vector<std::string>& arguments);
