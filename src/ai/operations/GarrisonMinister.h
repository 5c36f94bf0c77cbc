// CAIGarrisonMinister: the king's plan that keeps the country's own land areas garrisoned. It
// rates armies, neighbours and provinces (GarrisonAssessments.cpp), and on its pass works out
// each area's need, moves surplus armies to the areas that lack most and ships help to allies.
#pragma once

#include "ai/AIPlan.h"
#include "military/UnitList.h"

#include <utility>
#include <vector>

class CProvince;
class CVQCountry;
class CVQLandArea;
class CVQOwnerArea;
struct CVQGarrisonPrefs;

// The country fights a war of its own: it is at war with some country other than the rebels,
// who are at war with every country while they take part in the game.
bool IsFightingAWar(const CVQCountry& country);

// A count worked out from the preference file's weights, which may be of any size: truncated
// (GarrisonCount) or rounded to nearest (GarrisonRound), held within a million either way, far
// beyond any garrison, so that neither the conversion nor the sums made of it leave the integer
// range. Not a number counts as 0.
int GarrisonCount(double value);
int GarrisonRound(double value);

// A new empty army of the holder's country in the province, given to the holder; its original
// owner set when that is another country. Null when no army was made or the holder refused it.
CVQUnit* CreateHeldArmy(CAIAgent& holder, int province, int originalOwner);

// One foreign country that owns a province next to one of the country's own.
struct CNeighborInfo {
    int country = 0;
    float threat = 0.0f;
    int contacts = 0;
    int consultations = 0;  // raised each time the province rating reads the entry in a pass
};

// Garrison flags stored in a rated province.
enum EGarrisonFlag : int32_t {
    kGarrisonRevoltRisk = 0x01,
    kGarrisonForeignBorder = 0x02,
    kGarrisonWarTargetBorder = 0x04,
    kGarrisonListed = 0x08,
    kGarrisonBeach = 0x10,
    kGarrisonCapital = 0x20,
    kGarrisonBattle = 0x40,
    kGarrisonNextToFront = 0x80,
};

class CAIGarrisonMinister : public CAIPlan {
public:
    explicit CAIGarrisonMinister(CAIKing* king) : CAIPlan(king) {}
    ~CAIGarrisonMinister() override;

    void NotifyTick(int argument) override;
    void Start() override;
    CVQUnitList* GetArmyList() override { return &m_armies; }
    // An army with a locked division is refused; any other has its mission and movement
    // cancelled and is taken.
    bool ReceiveArmy(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override;
    CVQUnitList* GetAirList() override { return &m_airUnits; }
    bool ReceiveAir(CVQUnit* unit) override;
    void ReleaseAir(CVQUnit* unit) override { m_airUnits.Remove(unit); }
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    bool ReceiveFleet(CVQUnit* unit) override;
    void ReleaseFleet(CVQUnit* unit) override { m_fleets.Remove(unit); }
    void OnPeonFinished(CAIAgent*) override {}
    void OnPeonCancelled(CAIAgent*) override {}
    int GetPlanType() const override { return kPlanDefend; }
    bool IsMilitary() const override { return true; }
    bool IsGarrisonMinister() const override { return true; }

    // ---- Assessments.
    // The army's weight as a garrison: division costs by type weight, a hundredth for the kind
    // that does not suit its area (garrisons on an enemy border, field armies elsewhere).
    float GetGarrisonStrength(const CVQUnit* unit) const;
    void BuildNeighborInfo();
    float RateNeighborCountry(int country) const;
    // The province's garrison value; stores it with its flags in the province.
    float RateGarrisonProvince(CProvince* province);
    // The same with whether the country fights a war already known: a pass rates many provinces.
    float RateGarrisonProvince(CProvince* province, bool atWar);
    bool IsReadyForWarWith(int country) const;
    const std::vector<CNeighborInfo>& GetNeighbors() const { return m_neighbors; }

    // ---- The pass and the services the king uses.
    void DistributeGarrisons();
    // Appends armies near the province holding n divisions, splitting the last one when it
    // holds more than are wanted. An army is appended at most once.
    void GatherDivisionsNear(int divisions, int province, CVQUnitList& out);
    // A new empty army of the country in the province, held by this minister; its original owner
    // set when that is another country. Null when no army was made.
    CVQUnit* CreateArmy(int province, int originalOwner);
    // Moves the army's last divisions into a new army in its province until it holds keep
    // divisions (or one); the new army, or null.
    CVQUnit* SplitOff(CVQUnit* army, int keep);
    // Whether the last pass found the capital's area without a garrison division: the next pass
    // then counts the capital as lost. A saved game carries it to the loaded game's first pass.
    bool CapitalWasEmpty() const { return m_capitalWasEmpty; }
    void SetCapitalWasEmpty(bool empty) { m_capitalWasEmpty = empty; }

    // An area of the pass with its lack, the lack list runs from the highest lack down.
    struct SAreaLack {
        CVQLandArea* area;
        int lack;
    };

private:
    const CVQGarrisonPrefs& Prefs() const;
    // Sends the surplus armies to the areas that lack most, by land or by sea, then to the
    // allied area in need.
    void RedistributeSurplus(std::vector<SAreaLack>& lacks, std::vector<CVQUnit*>& surplus, bool capitalOnly,
                             const CVQOwnerArea* capitalArea, CVQOwnerArea* help);
    void HelpAlly(std::vector<SAreaLack>& lacks, std::vector<CVQUnit*>& surplus, CVQOwnerArea* help);
    int CapitalProvince() const;
    // Gives every idle held army anti-partisan duty in its own province.
    void OrderAntiPartisanDuty();
    // Each division of a mixed army that is not of its first division's type joins an army of
    // its own type in the province, or a new one there.
    void SplitMixedArmies(std::vector<CVQUnit*>& areaArmies);
    void ApplyDivisionMoves(const std::vector<std::pair<CVQUnit*, class CDivision*>>& moves);
    // Moves armies inside the area toward the rated provinces by their shares of the value.
    void PlaceInsideArea(const std::vector<CProvince*>& rated, float total, std::vector<CVQUnit*>& areaArmies,
                         int held, int pool, std::vector<CVQUnit*>& surplus);
    // The armies standing in the province, or bound for it as their last step.
    void CollectArmiesFor(std::vector<CVQUnit*>& out, const std::vector<CVQUnit*>& candidates, int province) const;
    // Lower is better: the source's worth and how the army suits where it goes.
    float ScorePlacement(const CVQUnit& army, const CProvince& from, const CProvince& to) const;

    CVQUnitList m_armies, m_fleets, m_airUnits;
    std::vector<CNeighborInfo> m_neighbors;
    bool m_capitalWasEmpty = false;  // the capital's area held no garrison division at the last pass
};
