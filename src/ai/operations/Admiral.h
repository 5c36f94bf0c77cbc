// CAIAdmiral: the agent of a computer-run country that runs every fleet no plan holds. It sorts
// the fleets into roles (attack, base, anti-submarine, transport and submarine fleets), keeps its
// base provinces and fleet-size targets, and drives two tick chains: the organisation tick that
// reshapes fleets (AdmiralFleets.cpp) and the mission tick that sends them to fight, patrol,
// raid and defend (AdmiralMissions.cpp, Wolfpacks.cpp). The anti-submarine plans it starts
// (NavalASWPlan.h) and the transport minister use its shared operations.
#pragma once

#include "ai/AIAgent.h"
#include "military/UnitList.h"

#include <map>
#include <vector>

class CDivision;
struct CVQAdmiralPrefs;

// Ship types (division types of fleets).
constexpr int kShipBattleship = 21;
constexpr int kShipLightCruiser = 22;
constexpr int kShipHeavyCruiser = 23;
constexpr int kShipBattlecruiser = 24;
constexpr int kShipDestroyer = 25;
constexpr int kShipCarrier = 26;
constexpr int kShipEscortCarrier = 27;
constexpr int kShipSubmarine = 28;
constexpr int kShipNuclearSubmarine = 29;
constexpr int kShipTransport = 30;
constexpr int kMissionASW = 24;

inline bool IsScreenShip(int type) { return type == kShipLightCruiser || type == kShipDestroyer; }
inline bool IsSubmarineShip(int type) { return type == kShipSubmarine || type == kShipNuclearSubmarine; }
inline bool IsCapitalShip(int type) { return type >= kShipBattleship && type <= kShipEscortCarrier && !IsScreenShip(type); }

// The fleet's capital ships and screens; transports and submarines not counted.
void CountCapitalsAndScreens(const CVQUnit& fleet, int& capitals, int& screens);
// The fleet stands in a sea or lake province.
bool IsAtSea(const CVQUnit& fleet);
// No path and no battle.
bool IsIdleFleet(const CVQUnit& fleet);
// The area index of the province, for a port the area of the sea its port opens onto; 0 for none.
int SeaAreaOf(int province);

class CAIAdmiral : public CAIMinister {
public:
    explicit CAIAdmiral(CAIKing* king);
    ~CAIAdmiral() override;

    const char* TypeName() const override { return "Admiral"; }
    virtual CAIAdmiral* AsAdmiral() { return this; }
    virtual bool IsAdmiral() const { return true; }

    void Start() override;
    // Leaves notifications 1 and 36 and forgets the unreachable provinces.
    void Stop() override;
    // Argument 0 the organisation tick, any other the mission tick.
    void NotifyTick(int argument) override;
    void OnFleetEntered(CVQUnit* unit) override;
    void OnConvoyLosses(CVQCountry* country, CProvince* province) override;
    // Armies go to the king.
    bool ReceiveArmy(CVQUnit* unit) override;
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    bool ReceiveFleet(CVQUnit* unit) override;
    void ReleaseFleet(CVQUnit* unit) override;

    // ---- Shared operations (Admiral.cpp).
    bool IsNavalPower() const;
    CVQUnit* FindBaseFleetAt(int province) const;
    bool IsAtBase(const CVQUnit& fleet) const;
    static bool HasTransportShip(const CVQUnit& fleet);
    // Some ship is short of organisation or strength by the return thresholds, or out of oil.
    bool NeedsReturn(const CVQUnit& fleet) const;
    bool IsWeakShip(const CDivision& ship) const;
    // The naval power of the units at sea, of every country.
    static float GetNavalPower(const std::vector<CVQUnit*>& units);
    static float GetNavalPower(const CVQUnitList& units);
    static float GetNavalPower(CVQUnit* unit) { return GetNavalPower(std::vector<CVQUnit*>{unit}); }
    static float GetEffectiveStrength(const CVQUnit& fleet);
    bool IsCoreArea(int province) const;
    int FindNearestBase(const CVQUnit& fleet, bool coreOnly) const;
    int FindNearestOwnProvince(int province, bool coreOnly) const;
    int FindBestOwnPortFor(int province) const;
    // A controlled port with a naval base and the ships based there.
    struct SOwnPort {
        int id;
        int ships;
    };
    std::vector<SOwnPort> OwnPorts() const;
    int FindBestOwnPortFor(int province, const std::vector<SOwnPort>& ports) const;
    static CDivision* PickShip(const CVQUnit& fleet, bool allowSubmarine, bool screensOnly, bool noCarrier);
    void ChooseBases();
    void UpdateFleetTargets();

    // ---- Organisation (AdmiralFleets.cpp).
    void OrganiseSpecialFleets();
    void OrganiseTransportFleets();
    void OrganiseASWFleets();
    void OrganiseSubmarineFleets();
    void OrganiseAttackFleets();
    void RetireAttackFleet();
    CVQUnit* FindReinforcingBaseFleet(const CVQUnit& fleet, bool wantsScreens) const;
    void ReinforceFromBaseFleet(CVQUnit* fleet, CVQUnit* baseFleet);
    void ReturnFleetsToPort();
    void ReturnIdleASWFleets();

    // ---- Missions (AdmiralMissions.cpp).
    void RunAttackFleets();
    bool SendAgainst(CVQUnit* fleet, const CVQUnitList& units);
    bool AttackAdjacentFleet(CVQUnit* fleet);
    bool AttackNearbyFleet(CVQUnit* fleet);
    bool HuntEnemyFleet(CVQUnit* fleet);
    bool ShoreBombard(CVQUnit* fleet);
    bool StrikePort(CVQUnit* fleet);
    void RequestAirCover(CVQUnit* fleet);
    void ScrambleToDefend(int province, bool useBaseFleets);
    CVQUnit* FindEscortFleet(int province) const;

    // ---- Sea lanes (Wolfpacks.cpp).
    void AssignWolfpacks();
    float GetAreaThreat(int area) const;
    void ScanThreatenedAreas();
    void NoteThreatenedArea(int area);
    void StartASWPlans();

    // ---- A pass over the attack fleets: while one lives, the country's usable naval bases are
    // found once and each province's nearest usable port distance is asked once (nothing in a pass
    // changes who may use which port, nor the map's shape).
    class CFleetPass {
    public:
        explicit CFleetPass(CAIAdmiral& admiral);
        ~CFleetPass();
        CFleetPass(const CFleetPass&) = delete;
        CFleetPass& operator=(const CFleetPass&) = delete;

    private:
        CAIAdmiral& m_admiral;
        bool m_outer;
    };
    // The country's GetNearestUsablePortDistance, kept for the pass while one runs.
    float NearestUsablePortDistance(int province);

    // ---- State, for the plans and the tests.
    const CVQAdmiralPrefs& Prefs() const;
    bool IsUnderHumanControl() const;
    bool IsAtWar() const;
    // The country owns a naval base in the area or on the continent of its capital.
    bool HasHomeNavalBase() const;
    const std::vector<CVQUnit*>& GetAttackFleets() const { return m_attackFleets; }
    const std::vector<CVQUnit*>& GetBaseFleets() const { return m_baseFleets; }
    const std::vector<CVQUnit*>& GetASWFleets() const { return m_aswFleets; }
    const std::vector<CVQUnit*>& GetTransportFleets() const { return m_transportFleets; }
    const std::vector<CVQUnit*>& GetSubmarineFleets() const { return m_submarineFleets; }
    const std::vector<CVQUnit*>& GetRetiredFleets() const { return m_retiredFleets; }
    const std::vector<int>& GetBaseProvinces() const { return m_baseProvinces; }
    const std::vector<int>& GetFleetDestinations() const { return m_fleetDestinations; }
    const std::vector<CProvince*>& GetUnreachableProvinces() const { return m_unreachable; }
    // Highest threat first; one area per threat value.
    using CThreatMap = std::map<float, int, std::greater<float>>;
    const CThreatMap& GetThreatenedAreas() const { return m_threatenedAreas; }
    int desiredFleetSize = 1;
    int spareShips = 0;
    int attackFleetCount = 0;
    int wantedASWFleets = 0;

protected:
    // A saved game's "aistate" block writes and restores the roles, bases and threats below.
    friend class CAdmiralSavedState;
    // Drops entries of every role list that no longer name a live fleet.
    void PruneRoleLists();
    void SetRole(CVQUnit* fleet, std::vector<CVQUnit*>& list, const char* roleTrace);
    // The organisation chain (argument 0) or the mission chain.
    void RunOrganisationTick();
    void RunMissionTick();
    void DisbandEmptyFleets();
    // ---- Order helpers (AdmiralFleets.cpp).
    // A new empty fleet of the country in the province, found by its identity; null when none.
    CVQUnit* CreateFleet(int province);
    void TransferShip(CDivision* ship, CVQUnit* to);
    int Move(CVQUnit* fleet, int province);
    // The range rule: whether the province is looked at for the fleet with range r (x 100).
    bool IsWithinRange(CProvince* province, float range);
    void SetMission(CVQUnit& fleet, int type, int target, int scope, bool night, const CGameDate& start);
    void StopWhereItStands(CVQUnit& fleet);
    void GiveWolfpackOrder(CVQUnit* fleet, int province);

    std::vector<int> m_fleetDestinations;
    CVQUnitList m_fleets;
    std::vector<CVQUnit*> m_attackFleets;
    std::vector<CVQUnit*> m_baseFleets;
    std::vector<CVQUnit*> m_aswFleets;
    std::vector<CVQUnit*> m_transportFleets;
    std::vector<CVQUnit*> m_submarineFleets;
    std::vector<CVQUnit*> m_retiredFleets;
    std::vector<int> m_baseProvinces;
    CThreatMap m_threatenedAreas;
    std::vector<CProvince*> m_unreachable;
    // The nearest usable port distance over the pass's usable bases.
    float PassPortDistance(int province);
    // Kept only while a pass over the attack fleets runs; derived, never saved.
    bool m_inFleetPass = false;
    std::vector<float> m_passPortDistances;  // by province, NaN until asked; back to NaN after a pass
    std::vector<int> m_passPortAsked;        // the provinces asked in this pass
    std::vector<int> m_passBases;            // the usable naval bases, in id order
    bool m_passBasesMade = false;
    // The provinces with a port on a sea of the map, in id order; noted once per map (ports do
    // not move in a game; another array or size is walked anew).
    const std::vector<int>& MapPorts();
    std::vector<int> m_ports;
    const CProvince* m_portsMap = nullptr;
    int m_portsCount = -1;
};
