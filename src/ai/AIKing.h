// CAIKing: the root agent of a computer-run country. It makes the ministers, holds the AI's
// money and manpower pools, the request lists through which agents ask for resources, the units
// no other agent holds, the country's provinces and generals, and the list of countries it
// prepares war against. Its strategy steps (fronts, deployment, hand-over, invasions) are hooks
// that the land-war agents fill.
#pragma once

#include "ai/AIAgent.h"
#include "ai/AIRequest.h"
#include "military/UnitList.h"

#include <array>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class CAIAdmiral;
class CAIAirMarshal;
class CAIArmamentMinister;
class CAIForeignMinister;
class CAIGarrisonMinister;
class CAIGeneral;
class CAIResearcher;
class CAITraderMinister;
class CAITransportMinister;
class CFront;
class CVQOwnerArea;
class CVQSeaArea;

// The neighbour of an area as a sea area, when the area is land that a computer-run country with
// a king holds; null otherwise and on a network client.
CVQSeaArea* AIAreaSeaNeighbour(CVQOwnerArea* area, CVQOwnerArea* neighbour);

class CAIKing : public CAIAgent {
public:
    explicit CAIKing(CVQAI* country);
    ~CAIKing() override;

    CAIKing* GetKing() override { return this; }
    bool IsKing() const override { return true; }
    const char* TypeName() const override { return "King"; }

    // Makes and starts the ministers in their fixed order, hands out the country's units.
    void Start() override;
    // The same on a game loaded from a save: the units keep the orders, missions and marches
    // the save holds (the agents plan on from them), and no empty fleet is disbanded.
    void StartOnLoadedGame();
    // From that start to the king's first tick: what the agents do as the game's start tells
    // them (the wars in progress, the units handed out) leaves the units' saved orders alone.
    bool IsResuming() const { return m_resuming; }
    // Leaves the notification lists, stops the peons and lets go of units, pools and fronts.
    void Stop() override;
    void NotifyTick(int argument) override;
    // 198 serves the requests of the kind in its payload, 303 is consumed; 191 and 192 as agents.
    int HandleEvent(CVQEvent* event) override;

    void OnArmyEntered(CVQUnit* unit) override;
    void OnFleetEntered(CVQUnit* unit) override;
    void OnArmyCombatEnded(CVQUnit* unit) override;
    void OnFleetCombatEnded(CVQUnit* unit) override;
    void OnProvinceControlChanged(CVQCountry* country, CProvince* province) override;
    void OnOwnerSet(CVQCountry* oldOwner, CProvince* province) override;
    void OnWar(CVQCountry* country, CVQCountry* other) override;
    void OnPeace(CVQCountry* country, CVQCountry* other) override;
    void OnPeonFinished(CAIAgent* peon) override;
    // Forgets a general or minister the peon was, takes it off the peon list and lets its
    // deferred deletion run, so a cancelled peon never outlives its king.
    void OnPeonCancelled(CAIAgent* peon) override;

    // ---- Pools: money comes only from agents that hand theirs back; manpower from the
    // country's rises, capped at the country's manpower.
    float GetMoney() const override { return m_money; }
    void AddMoney(float amount) override;
    void SpendMoney(float amount) override { m_money -= amount; }
    float GetManpower() const override { return m_manpower; }
    void AddManpower(float amount) override;
    void SpendManpower(float amount) override { m_manpower -= amount; }

    // ---- Units the king holds, and the intake that routes units on.
    CVQUnitList* GetArmyList() override { return &m_armies; }
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    CVQUnitList* GetAirList() override { return &m_airUnits; }
    // A unit being deleted is refused; an army bound for a sea transport goes to the transport
    // minister.
    bool ReceiveArmy(CVQUnit* unit) override;
    // Transport fleets to the transport minister, other fleets with ships to the admiral.
    bool ReceiveFleet(CVQUnit* unit) override;
    bool ReceiveAir(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override { m_armies.Remove(unit); }
    void ReleaseFleet(CVQUnit* unit) override { m_fleets.Remove(unit); }
    void ReleaseAir(CVQUnit* unit) override { m_airUnits.Remove(unit); }

    // Offers every unit of the list to the king by its kind, units in transit passed over; stops
    // at the first refusal or once the king is inactive. True when every offer was taken.
    static bool ReclaimUnits(CAIKing* king, const CList<CVQUnit*>* units);

    // ---- Requests (AIRequest.cpp): the lists by kind, highest requester priority first.
    void RequestMoney(CAIPlan* plan, float amount);
    void RequestManpower(CAIPlan* plan, float amount);
    void RequestArmy(CAIPlan* plan, float amount, CProvince* target, int value);
    void RequestAir(CAIPlan* plan, float amount, CProvince* target, int value);
    void RequestFleet(CAIPlan* plan, float amount, int transports, CProvince* target, int value);
    // Detaches the plan's requests (served no more, dropped at the next processing) and takes it
    // out of the holder lists.
    void CancelRequests(CAIPlan* plan);
    void InsertRequest(int kind, CAIRequest* request, bool processNow);
    void AddToRequest(CAIPlan* plan, int kind, float amount, bool processNow);
    // Keeps the holder list of the kind in rising order of priority.
    void AddHolder(int kind, CAIPlan* plan);
    void AddMoneyHolder(CAIPlan* plan) { AddHolder(kRequestMoney, plan); }
    // Queues the processing of the kind an hour ahead, once until it runs.
    void ScheduleRequestProcessing(int kind);
    void ProcessRequests(int kind);
    const std::list<std::unique_ptr<CAIRequest>>& GetRequests(int kind) const { return m_requests[static_cast<size_t>(kind)]; }
    const std::list<CAIPlan*>& GetHolders(int kind) const { return m_holders[static_cast<size_t>(kind)]; }
    bool IsProcessingPending(int kind) const { return m_pending[static_cast<size_t>(kind)]; }

    // ---- War preparation. Country 0 is never a target; a country already listed gets the new
    // weight.
    void SetWarPreparation(int countryId, float weight);
    void RemoveWarPreparation(int countryId);
    bool IsWarPreparationTarget(int countryId) const;
    // -1 when the country is not listed.
    float GetWarPreparationWeight(int countryId) const;
    // The listed targets in the order they were added.
    std::vector<int> GetWarPreparationTargets() const;
    // Half the war-preparation targets' divisions beside the area, at least 1; 0 for no area.
    int CountWarTargetDivisions(CVQOwnerArea* area) const;

    // ---- Generals and areas.
    CAIGeneral* GetOrCreateGeneral(CVQOwnerArea* area);
    void AddOwnerArea(CVQOwnerArea* area);
    void PostAddOwnerArea();
    const std::vector<CAIGeneral*>& GetGenerals() const { return m_generals; }
    // Cancels the generals of the area, one at a time from the head.
    void CancelGeneralsOf(const CVQOwnerArea* area);
    // The listed generals take the places the list's generals hold among the king's, in the
    // list's order; the others keep theirs.
    void ReorderGenerals(const std::vector<CAIGeneral*>& order);

    // ---- Assessments.
    static float ArmyAttackValue(const CVQUnit* unit, bool countGarrisons);
    int EstimateDefenceNeed(const CProvince* province) const;
    static float ProvinceValue(const CProvince* province);
    bool HasSeaCrossing(const CList<CProvince*>& first, const CList<CProvince*>& second) const;

    // ---- The strategy steps; the land-war agents fill them.
    // Keeps one front for every stretch of border where the country, or the alliance it leads in
    // a region, faces an enemy: dissolves, splits, extends and merges the fronts.
    void UpdateFronts();
    // Gathers land units of the province's area from the king's other holdings for the panicking
    // front and sends them to the province; the divisions given.
    int ReinforceFrontUrgently(int divisions, CFront* front, int province);
    // The air base of the province's area nearest to it (itself first, those beside a hostile
    // province later); 0 when the area has none.
    int FindNearestAirBase(int province) const;
    // Hands the king's idle armies to fronts and the garrison, places finished divisions, lends
    // to the ally leading a shared war zone, and balances divisions between fronts and garrison.
    virtual void DeployForces();
    // ---- Hand-over, area step and generals (KingDeployment.cpp).
    // Land units in another country's province: lent to the ally leading the war there, given
    // to the front holding the province, or sent home; in enemy land they are left.
    void HandOverUnitsAbroad();
    // At war, allies' provinces this country holds where no enemy is near go back to them.
    void ReturnAlliedControl();
    // Each army the king holds goes to its area's general, else to the nearest one.
    void AssignArmiesToGenerals();

    // ---- Seaborne invasions and sea transport (KingInvasions.cpp).
    // Opens at most one new invasion: a target, its need, a staging port, the force marked and
    // handed to the transport minister.
    void PlanInvasion();
    // 0 handed to the transport minister, 1 already there, 2 no usable sea route, 3 not now.
    int RequestSeaTransport(CVQUnit* unit, int destination, int unused);
    // 1.5 x the hostile divisions beside the area less those in it or bound for it by sea.
    int GetGarrisonShortfall(CVQOwnerArea* area) const;
    // The first area of an allied computer-run member that borders an enemy and lacks divisions.
    CVQOwnerArea* FindAlliedAreaToHelp() const;
    // The map distance from the target to the nearest naval base a staging could use; 10000
    // when there is none.
    float DistanceToStagingPort(const CProvince* target) const;
    const std::vector<CProvince*>& GetStrategyProvinces() const { return m_strategyProvinces; }
    // A loaded game's: the remembered invasion targets out of range, in the order they were found.
    void RestoreStrategyProvinces(std::vector<CProvince*> provinces) { m_strategyProvinces = std::move(provinces); }
    // Refills the controlled units (other countries' armies this country commands) and the
    // division counts.
    void UpdateControlledUnits();
    void ReturnControlledUnits();
    void SendHomeStrandedUnits();
    void DeployFinishedDivisions();

    // ---- For the console and the other agents.
    CAITransportMinister* GetTransportMinister() const { return m_transportMinister; }
    CAIAdmiral* GetAdmiral() const { return m_admiral; }
    CAIAirMarshal* GetAirMarshal() const { return m_airMarshal; }
    CAIForeignMinister* GetForeignMinister() const { return m_foreignMinister; }
    CAIArmamentMinister* GetArmamentMinister() const { return m_armamentMinister; }
    CAITraderMinister* GetTraderMinister() const { return m_traderMinister; }
    CAIGarrisonMinister* GetGarrisonMinister() const { return m_garrisonMinister; }
    CAIResearcher* GetResearcher() const { return m_researcher; }
    const std::vector<CProvince*>& GetProvinces() const { return m_provinces; }
    const std::vector<CFront*>& GetFronts() const { return m_fronts; }
    void AddFront(CFront* front);
    // Takes the front off the list; nothing when it is not listed.
    void RemoveFront(CFront* front);
    const CVQUnitList& GetControlledUnits() const { return m_controlledUnits; }
    int GetTotalLandDivisions() const { return m_totalLandDivisions; }
    int GetControlledDivisions() const { return m_controlledDivisions; }
    // Another country, or id 0, or a human player holds military control of this country.
    bool IsUnderForeignControl() const;
    // Invasion plans started and not yet stopped.
    int runningInvasions = 0;

private:
    // A saved game's "aistate" block writes and restores the fronts and the requests.
    friend class CFrontSavedState;
    friend class CRequestSavedState;
    template <class Minister>
    Minister* StartMinister();
    // A started front of the king with its home area, listed last.
    CFront* CreateFront(CVQOwnerArea* area);
    // Takes the front's armies back, unlists it and cancels it.
    void DissolveFront(CFront* front);
    void UpdateBorderProvince(CProvince& province);
    // The country's land units in the province and beside it go to the front.
    void AssignUnitsToFront(CFront& front, const CProvince& province);
    void ForgetPeon(CAIAgent* peon);
    void CleanUpWarPreparation();
    void CollectUnits();
    bool IsAtWar() const;
    // At war with a country other than the rebels, who are at war with every country.
    static bool IsAtWarCountry(const CVQCountry& country);
    int GetHomeProvince() const;
    // The units that may sail on an invasion, best first.
    std::vector<CVQUnit*> CollectInvasionForce(bool frontAtHome, const CVQOwnerArea* homeArea) const;
    // The target's score in v; false when the target is passed over.
    bool ScoreInvasionTarget(const CProvince& province, const CVQOwnerArea& area, int listed,
                             const CProvince* harbour, const struct CVQInvasionPrefs& prefs, float& v) const;
    CProvince* ChooseStagingProvince(const CProvince& target, const std::vector<CVQUnit*>& force, const CVQOwnerArea* homeArea,
                                     const struct CVQInvasionPrefs& prefs) const;
    template <class F>
    void ForEachStagingArea(F&& visit) const;
    // Lending the divisions to the leader stays within the preferences and the lending budget.
    bool MayLendTo(const CVQCountry& leader, int divisions) const;
    // To the nearest own province by land or redeployment, else by sea to the nearest coast.
    void SendUnitHome(CVQUnit* unit);
    // Each paratrooper division of the army into an army of its own, bound for an air base.
    void SplitOffParatroopers(CVQUnit* unit);
    // Puts the pool's ready divisions into the garrison's armies of the area; the garrison
    // divisions standing there afterwards.
    float PlaceReadyDivisions(CAIGarrisonMinister& garrison, class CVQLandArea& area, std::vector<class CDivision*>& ready,
                              const CVQOwnerArea* homeArea);
    // Hands units of the war zone to its leader until the lending budget is reached.
    void LendToLeader(const class CAlliedArea& group, CVQCountry& leader);

    struct SWarPreparation {
        int country;
        float weight;
    };
    CVQUnitList m_controlledUnits;
    int m_totalLandDivisions = 0;
    int m_controlledDivisions = 0;
    std::vector<SWarPreparation> m_warPreparation;  // in the order the targets were added
    CAIAirMarshal* m_airMarshal = nullptr;
    CAITraderMinister* m_traderMinister = nullptr;
    CAIForeignMinister* m_foreignMinister = nullptr;
    CAIArmamentMinister* m_armamentMinister = nullptr;
    CAIGarrisonMinister* m_garrisonMinister = nullptr;
    CAITransportMinister* m_transportMinister = nullptr;
    CAIResearcher* m_researcher = nullptr;
    std::array<std::list<std::unique_ptr<CAIRequest>>, kRequestKinds> m_requests;
    // Null entries are holders taken out while a request draws on the list.
    std::array<std::list<CAIPlan*>, kRequestKinds> m_holders;
    bool m_reassigning = false;
    bool m_resuming = false;  // from the start on a loaded game to the first tick
    float m_money = 0.0f;
    float m_manpower = 0.0f;
    CVQUnitList m_armies;
    CVQUnitList m_fleets;
    CVQUnitList m_airUnits;
    std::vector<CProvince*> m_provinces;
    std::vector<CProvince*> m_strategyProvinces;
    std::vector<CAIGeneral*> m_generals;
    CAIAdmiral* m_admiral = nullptr;
    std::vector<CFront*> m_fronts;
    std::array<bool, kRequestKinds> m_pending{};
    // Cancelled peons waiting for their kill event, with the identity each had: a session that
    // drops the event deletes them with the king. Kept by the king, not in a static table, so
    // that a king deleted at the program's exit finds it whole.
    std::vector<std::pair<CAIAgent*, CVQID>> m_dyingPeons;
};
