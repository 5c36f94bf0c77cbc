// CAIAgent: the base of every piece of the computer opponent (the king, its ministers, generals,
// fronts and plans). An agent has an identity, an owner that directs it and the peons it
// directs; it drives itself by posting its own ticks into the scheduler and hears the world
// through the notification callbacks below. Agents exist on the host or in single play only,
// and run on the main thread inside event processing.
#pragma once

#include "ai/AISubscriber.h"
#include "core/Identity.h"
#include "core/List.h"

#include <cstddef>

class CAIKing;
class CAIMinister;
class CAIPlan;
class CAIGeneral;
class CProvince;
class CVQAI;
class CVQCombat;
class CVQCountry;
class CVQEvent;
class CVQUnit;
class CVQUnitList;
class CVQPath;

// The agents' decision trace: it takes the line's format and arguments and writes nothing.
template <class... Args>
inline void AITrace(const char*, const Args&...) {}

// A marker: the agents an owner keeps among its peons (ministers, the admiral, every plan).
class CAIPeon {
public:
    virtual ~CAIPeon() = default;
};

class CAIAgent : public CAISubscriber, public CIdentity {
public:
    explicit CAIAgent(CVQAI* country);
    // Deletes the peons still listed. Units, watch lists and notification lists that still name
    // the agent forget it, so nothing calls a freed agent.
    ~CAIAgent() override;
    CAIAgent(const CAIAgent&) = delete;
    CAIAgent& operator=(const CAIAgent&) = delete;

    // 192 deletes the agent its payload names; 191 runs NotifyTick while active. 3 consumed.
    int HandleEvent(CVQEvent* event) override;
    virtual bool IsActive() const { return m_active; }
    virtual void NotifyTick(int argument);

    // ---- Notification callbacks: the base does nothing. The unit's kind is in the name.
    virtual void OnArmyEntered(CVQUnit* unit);
    virtual void OnFleetEntered(CVQUnit* unit);
    virtual void OnArmyStopped(CVQUnit* unit);
    virtual void OnFleetStopped(CVQUnit* unit);
    virtual void OnArmyCompleted(CVQUnit* unit);
    virtual void OnFleetCompleted(CVQUnit* unit);
    virtual void OnArmyDeleted(CVQUnit* unit);
    virtual void OnFleetDeleted(CVQUnit* unit);
    virtual void OnAirEntered(CVQUnit* unit);
    virtual void OnAirStopped(CVQUnit* unit);
    virtual void OnAirCompleted(CVQUnit* unit);
    virtual void OnAirDeleted(CVQUnit* unit);
    virtual void OnSpareUnitNotice1(int argument);
    virtual void OnSpareUnitNotice2(int argument);
    virtual void OnSpareUnitNotice3(int argument);
    virtual void OnArmyCombatStarted(CVQUnit* unit);
    virtual void OnFleetCombatStarted(CVQUnit* unit);
    virtual void OnAirCombatStarted(CVQUnit* unit);
    virtual void OnArmyCombatEnded(CVQUnit* unit);
    virtual void OnFleetCombatEnded(CVQUnit* unit);
    virtual void OnAirCombatEnded(CVQUnit* unit);
    // outcome: 0 won, 1 lost, 2 neither.
    virtual void OnBattleResult(int countryId, CVQCombat* battle, int outcome);
    virtual void OnSpareQuadNotice(int first, int second, int third, int fourth);
    virtual void OnProvinceControlChanged(CVQCountry* country, CProvince* province);
    virtual void OnOwnerSet(CVQCountry* oldOwner, CProvince* province);
    virtual void OnArmyCreated(CProvince* province);
    virtual void OnConvoyLosses(CVQCountry* country, CProvince* province);
    virtual void OnSparePairNotice1(int first, int second);
    virtual void OnPeace(CVQCountry* country, CVQCountry* other);
    virtual void OnWar(CVQCountry* country, CVQCountry* other);
    virtual void OnAllianceChanged(CVQCountry* country, CVQCountry* other);
    virtual void OnSparePairNotice2(int first, int second);
    virtual void OnSparePairNotice3(int first, int second);
    virtual void OnSparePairNotice4(int first, int second);
    virtual void OnSparePairNotice5(int first, int second);
    virtual void OnSparePairNotice6(int first, int second);
    virtual void OnLeaderArrived(CVQCountry* country, int skill);

    // ---- Life cycle.
    // Stores the owner and takes the next dynamic identity.
    virtual void SetOwner(CAIAgent* owner);
    virtual void Stop();
    // Hands money, manpower and units back to an active king and queues the deferred deletion.
    virtual void Kill();
    virtual void Abandon();
    virtual void Start();
    virtual void Finish();
    virtual void Cancel();

    // ---- Unit orders (the unit operations complete them).
    virtual int MoveUnit(CVQUnit* unit, int destination, int dropSteps);
    virtual CVQUnit* AdoptArmy(CVQUnit* unit);
    virtual CVQUnit* AdoptFleet(CVQUnit* unit);
    virtual CVQUnit* AdoptUnit(CVQUnit* unit);

    // ---- What the agent is.
    virtual CAIKing* GetKing() = 0;
    virtual bool IsKing() const;
    virtual bool IsPlan() const;
    virtual CAIPlan* AsPlan();
    virtual const char* TypeName() const;
    virtual CAIMinister* AsMinister();
    virtual bool IsMinister() const;
    virtual bool IsFront() const;
    virtual bool IsGarrisonMinister() const;
    virtual bool IsTransportMinister() const;

    // ---- Peons.
    virtual void AddPeon(CAIAgent* peon);
    virtual void RemovePeon(CAIAgent* peon);
    virtual void PeonHook(int argument);
    // Removes the peon and kills it when this agent is its owner.
    virtual void ReleasePeon(CAIAgent* peon);
    virtual bool IsFailing() const;
    virtual void OnPeonFinished(CAIAgent* peon);
    virtual void OnPeonCancelled(CAIAgent* peon);
    virtual void Reserved1(int argument);
    virtual void Reserved2(int argument);
    virtual void Reserved3(int argument);
    virtual void Reserved4(int argument);
    virtual void Reserved5(int argument);
    virtual void Reserved6(int argument);
    virtual void Reserved7(int argument);
    virtual void Reserved8(int argument);
    virtual void Reserved9(int argument);
    virtual void Reserved10(int argument);
    virtual void Reserved11(int argument);

    // ---- Pools: only the king keeps money and manpower.
    virtual float GetMoney() const;
    virtual void AddMoney(float amount);
    virtual void SpendMoney(float amount);
    virtual float GetManpower() const;
    virtual void AddManpower(float amount);
    virtual void SpendManpower(float amount);

    // ---- Watched units: their notifications reach the agent directly.
    virtual bool WatchUnit(CVQUnit* unit);
    virtual void UnwatchAllUnits();
    virtual bool IsWatchingUnit(CVQUnit* unit) const;
    virtual void UnwatchUnit(CVQUnit* unit);
    virtual void AddWatchedUnit(CVQUnit* unit);

    // ---- Units held, by kind.
    virtual bool IsAttacking() const;
    virtual CVQUnitList* GetArmyList();
    virtual bool ReceiveArmy(CVQUnit* unit);
    virtual void ReleaseArmy(CVQUnit* unit);
    virtual bool QueryArmyGroup();
    virtual CVQUnitList* GetAirList();
    virtual bool ReceiveAir(CVQUnit* unit);
    virtual void ReleaseAir(CVQUnit* unit);
    virtual bool QueryAirGroup();
    virtual CVQUnitList* GetFleetList();
    virtual bool ReceiveFleet(CVQUnit* unit);
    virtual void ReleaseFleet(CVQUnit* unit);

    // ---- Services of the base.
    // The next tick, days or hours ahead of the game clock, run here only; the argument comes
    // back to NotifyTick.
    void ScheduleTickInDays(int days, int argument);
    void ScheduleTickInHours(int hours, int argument);
    // Adds the agent to the notification list of the type: plans at the head, others at the tail.
    void Subscribe(int type);
    // Takes the agent's entry out of the list of the type (the agents' Stop does it for theirs).
    void Unsubscribe(int type);
    // The unit's owning agent becomes this one (its previous owner lets it go first) and the
    // unit joins the list of its kind; nothing when this agent is cancelled or finished.
    void TakeUnit(CVQUnit* unit);

    // ---- Unit operations (UnitOperations.cpp). Move results: 0 ordered, 1 nothing to do (at the
    // destination, or halted on an emptied path), 2 no path, 3 the unit takes no orders.
    // Orders the unit along the path found to the destination, stopping dropSteps short of it.
    int MoveUnitAlongPath(CVQUnit* unit, int destination, CVQPath& path, int dropSteps);
    // With the safe path of the unit's kind, to the destination itself.
    int MoveUnitSafe(CVQUnit* unit, int destination);
    // Stops a moving unit without the stop reaching its holder; it stays held.
    void HaltUnit(CVQUnit* unit);
    // Hands an army to a sea transport; no sea route is planned yet, so 2 unless 1 or 3 holds.
    int MoveUnitBySea(CVQUnit* unit, int destination);
    // Orders the unit along the path with its task set at each step and takes it; false when it
    // cannot go or this agent takes no units.
    bool MoveUnitWithTasks(CVQUnit* unit, int destination, CVQPath& path, int dropSteps);
    // Whether strategic redeployment beats marching to the destination.
    bool ShouldUseStrategicRedeployment(CVQUnit* unit, int destination);
    // Merges this agent's like units bound for the same destination in the unit's place into it.
    bool MergeUnitsAt(CVQUnit* unit, CVQUnitList* list);
    // Merges the listed units standing in the unit's province into it.
    bool MergeListedUnitsInto(CVQUnit* unit, CVQUnitList* list);
    int GetCountryId() const;
    CVQAI* GetCountry() const { return m_country; }
    CAIAgent* GetOwner() const { return m_owner; }
    const CList<CAIAgent*>& GetPeons() const { return m_peons; }
    const CList<CVQUnit*>& GetWatchedUnits() const { return m_watched; }
    bool IsCancelled() const { return m_cancelled; }
    bool IsFinished() const { return m_finished; }

    // For an agent made only to be weighed and dropped (a candidate plan): no unit names it until
    // it takes one, so its end need not look through every unit.
    void MarkHoldingNoUnit() { m_mayHoldUnits = false; }

    // Whether the pointer names an agent not yet destroyed (never read before this answers).
    static bool IsLiveAgent(const CAIAgent* agent);
    // How many agents exist now, of every country.
    static size_t CountLiveAgents();

protected:
    CVQAI* m_country;
    bool m_active = false;
    bool m_cancelled = false;
    bool m_finished = false;
    CAIAgent* m_owner = nullptr;
    bool m_mayHoldUnits = true;
    CList<CAIAgent*> m_peons;
    CList<CVQUnit*> m_watched;
};

// A minister: an agent made by its king.
class CAIMinister : public CAIPeon, public CAIAgent {
public:
    CAIMinister(CVQAI* country, CAIKing* king) : CAIAgent(country), m_king(king) {}
    CAIKing* GetKing() override { return m_king; }
    CAIMinister* AsMinister() override { return this; }
    bool IsMinister() const override { return true; }
    virtual CAIGeneral* AsGeneral() { return nullptr; }
    virtual bool IsGeneral() const { return false; }
    virtual CAIMinister* AsReservedMinister() { return nullptr; }
    virtual bool IsReservedMinister() const { return false; }

protected:
    CAIKing* m_king;
};

// The unit can be ordered: not being deleted, in a province, not retreating, commanded by its
// owner.
bool CanTakeOrders(const CVQUnit* unit);
// Every division of the unit, whatever its organisation.
int DivisionsOf(const CVQUnit& unit);
// A random tick period in days: a and b cut by the AI aggressiveness setting, at least 1 each,
// then a + rand() % b.
int RandomTickPeriod(int a, int b);
// Takes the last province off the path; false when it is empty.
bool DropLastStep(CVQPath& path);

// Offers the unit to the king by its kind; false at once when the king is not active.
bool GiveUnitToKing(CAIKing* king, CVQUnit* unit);
// The agent's receive and release operations of the unit's kind: land units to the army
// operations, air units to the air ones, any other to the fleet ones.
bool ReceiveByKind(CAIAgent* agent, CVQUnit* unit);
void ReleaseByKind(CAIAgent* agent, CVQUnit* unit);
