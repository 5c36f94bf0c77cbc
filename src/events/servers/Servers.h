// The host-side servers. Requests that need one decision for every peer are addressed to {2, n}:
// 1 unit organisation (the dispatcher itself), 2 combat, 3 units, 4 leaders, 5 production and
// research, 7 diplomacy, 8 espionage. The dispatcher g_server receives every server event and
// every game-wide event and hands it on, on the host or in a single-player game only; each
// server publishes its outcomes as events that every peer runs.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/VQObj.h"
#include "military/UnitTypes.h"

#include <memory>
#include <string>
#include <vector>

class CProvince;
class CVQCombat;
class CVQCountry;
class CVQEvent;
class CVQLeader;
class CVQUnit;

// Server numbers (the id of the addressee {2, n}).
constexpr int kServerUnitOrganisation = 1;
constexpr int kServerCombat = 2;
constexpr int kServerUnits = 3;
constexpr int kServerLeaders = 4;
constexpr int kServerProduction = 5;
constexpr int kServerEventChecks = 6;
constexpr int kServerDiplomacy = 7;
constexpr int kServerEspionage = 8;

class CVQServer : public CVQObj, public CVQStaticObject {
public:
    CVQServer() { SetID(CVQID(kIdTypeServer, kServerUnitOrganisation)); }

    // The answer of the server that handled the event, 0 when none did (and always 0 for the
    // game-wide chain and {2, -1}, which reach all seven handlers in turn).
    int HandleEvent(CVQEvent* event) override;

    // Server 1: disband, merge, convoys, constructions.
    int HandleUnitRequests(CVQEvent* event);
    // Server 8: espionage requests and spy results; always 0.
    int HandleEspionageRequests(CVQEvent* event);
};

class CVQCombatServer : public CVQObj, public CVQStaticObject {
public:
    CVQCombatServer() { SetID(CVQID(kIdTypeServer, kServerCombat)); }

    // 38 remove a unit from a battle, 42 a battle ended, 54 a move was cancelled; 24 addressed
    // to this server runs the arrival checks and captures held back during the hour.
    int HandleEvent(CVQEvent* event) override;

    void CheckUnitArrival(CVQUnit* unit, int province);
    // The arrival check of a unit's hourly step. The step runs inside the date step, while the
    // other machines hear what the host decides only after the hour's dated work: the check
    // waits there too, so no machine counts the rest of the hour (the other units' steps and
    // experience, the rounds) with a battle the others do not have yet.
    void HoldArrivalCheck(CVQUnit* unit, int province);
    // A capture decided inside the hour's work waits in the same turn, in the order held.
    void HoldCapture(int province, int captor, int capturer, int controller);
    // A country changed its tag: the captures held for the hour's end follow it, as the queued
    // events do (taken at once, the province would have gone with the country to its new tag).
    void RetagHeld(int oldId, int newId);
    // A country is annexed: the captures held for the hour's end go as its queued events do (one
    // it was to make is dropped), and none names it any more, so a country that takes up its tag
    // later inherits nothing from them.
    void CancelHeldOfAnnexed(int annexedId);
    // Another step of the hour's work that hands provinces on (a release from the rebels) waits
    // in the same turn: `run` is called there with the province and the value.
    using HeldStep = void (*)(int province, int value);
    void HoldStep(HeldStep run, int province, int value);
    int JoinBattleInProvince(CProvince* province, CVQUnit* unit);
    int StartBattleWithEnemies(CProvince* province, CVQUnit* unit);
    int JoinBombardment(CProvince* province, CVQUnit* unit);
    void StartBombardment(CProvince* province, CVQUnit* unit);
    void CreateBattle(CProvince* province, int type, const CVQID& id, CVQUnit* attacker, CVQUnit* defender);
    static void ReleaseUnitFromCombat(CVQCombat* battle, CVQUnit* unit);
    void RemoveInvalidCombats(CVQCountry* country);

private:
    struct SHeldArrival {
        enum class EKind { kArrivalCheck, kCapture, kStep };
        EKind kind = EKind::kArrivalCheck;
        int province = 0;
        CVQID unit;    // an arrival check: the unit
        int from = 0;  // and where it stood when the check was due
        // A country annexed since the capture: it is nobody, and no province's holder.
        static constexpr int kAnnexed = -2;
        int captor = -1;      // a capture: the country that takes the province
        int capturer = -1;    // whose army took it
        int controller = -1;  // who held it when it was taken
        HeldStep step = nullptr;  // a step of another kind, run with the province and its value
        int stepValue = 0;
    };

    // Appends to the hour's held work, posting its turn at the hour's end with the first entry.
    void Hold(SHeldArrival held);
    void RunHeldArrivalChecks();
    void RunHeldCapture(const SHeldArrival& check);

    std::vector<SHeldArrival> m_heldArrivals;
};

class CVQUnitServer : public CVQStaticObject {
public:
    CVQUnitServer() { SetID(CVQID(kIdTypeServer, kServerUnits)); }

    int HandleEvent(CVQEvent* event) override;

    // 0 when handled (whatever the outcome), -1 when the unit takes no orders.
    int AddDestination(CVQUnit* unit, int destination, bool replace, const CGameDate& earliest, bool forced);
    void StopUnit(CVQUnit* unit);
    static void CancelPendingMove(CVQUnit* unit);
    void ScheduleStep(CVQUnit* unit, int from, int to, const CGameDate& earliest);
    void OnMoveUpdate(CVQEvent* event);
    void EmbarkOnFleet(CProvince* seaProvince, CVQUnit* army);
    bool ReplanRetreatStep(CVQUnit* unit);
    // Changes nothing; runs on every peer (the interface's move-time display, the AI).
    static int ComputeMoveTime(const CVQUnit* unit, int from, int to);
    void OnGotoFriendlyProvince(CVQEvent* event);

    // Names, computed the same way on every peer from replicated state.
    static bool IsUnitNameUsed(const CVQCountry* country, const char* name);
    static std::string MakeUnitName(const CVQCountry* country, int divisionType);
    static void NameUnit(CVQUnit* unit);

    // An army ordered into a province that an enemy army holds waits this long before it looks again.
    static constexpr int kWaitHours = 1;
    static constexpr int kCannotMove = 10000000;

private:
    // The units whose stop is under way: a stop that would re-enter itself for the same unit ends
    // instead (see StopUnit).
    std::vector<const CVQUnit*> m_stopping;
};

class CVQLeaderServer : public CIdentity {
public:
    CVQLeaderServer() { SetID(CVQID(kIdTypeServer, kServerLeaders)); }

    // 150, 151, 155; always 0.
    int HandleEvent(CVQEvent* event) override;

    CVQLeader* CreateLeaderForUnit(int countryId, const CVQID& unit);
    CVQID FindUnitForLeader(CVQLeader* leader);
    void PostActivateLeader(CVQLeader* leader, const CVQID& unit);
};

// The stateless servers' session objects (receivers of nothing; their handlers are functions).
class CVQProductionServer {};
class CVQDiplomacyServer {};

// Servers 5 and 7; both always answer 0.
int HandleProductionServerEvent(CVQEvent* event);
int HandleDiplomacyServerEvent(CVQEvent* event);

// Each exists while a game session exists.
extern CVQServer* g_server;
extern CVQCombatServer* g_combatServer;
extern CVQUnitServer* g_unitServer;
extern CVQLeaderServer* g_leaderServer;
extern CVQProductionServer* g_productionServer;
extern CVQDiplomacyServer* g_diplomacyServer;

// The session's set-up makes the servers in the order dispatcher, (client object), combat, units,
// production, leaders, (scripted events), diplomacy; its shutdown deletes them and clears each
// reference. The client object and the scripted-event server are made by their own owners.
void CreateSessionServers();
void DeleteSessionServers();

// Whether a convoy's escort or transport request (251 to 254) passes: a count of 0 or more that
// the pool or the convoy holds. The network check asks it before a client's request is relayed.
class CConvoy;
bool ConvoyRequestPasses(uint16_t type, const CConvoy& convoy, int32_t value);
// Combat helpers used by the battle engine and the diplomacy server.
void PostCombatRemoveUnit(CVQCombat* battle, CVQUnit* unit, uint8_t side);
void RemoveUnitFromCombats(CVQUnit* unit);
void BringIntoAlliesWars(int a, int b, bool topLevel);

// Name lists: loaded once at start-up (after the text tables), freed at shutdown.
void LoadUnitNames();
void FreeUnitNames();
void LoadRandomLeaderNames();
void FreeRandomLeaderNames();
// The country's random leader name at the index modulo the list's length (rand() for index 0);
// the country's own name when the list is empty.
std::string PickRandomLeaderName(int countryId, int index);
// n in decimal, its ordinal suffix text and a space: "1" + text("1ST") + " ".
std::string FormatOrdinal(int n);

// The name lists by country id (and division type).
extern std::vector<std::string> g_armyNames[444];
extern std::vector<std::string> g_navyNames[444];
extern std::vector<std::string> g_airNames[444];
extern std::vector<std::string> g_divisionNames[444][kDivisionTypeCount];
extern std::vector<std::string> g_randomLeaderNames[444];
