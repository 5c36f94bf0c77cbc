// CVQCountry, a country of the session, reached by its identity {3, id} through g_countries; the
// session's country objects are owned by g_countryObjects. The facts the host servers read
// (money, dissent, alliance, relations, capital, pools) and the operations by which countries
// carry out what the servers publish are declared here with their least behaviour; the country
// rules themselves come with the country subsystem.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/VQObj.h"
#include "country/CountryTagTable.h"
#include "country/DomesticPolicy.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDivision;
class CDevelopment;
class CVQAlliance;
class CVQLeader;
class CVQPreferences;
class CVQUnit;
struct CMinisterPersonality;
class CVQSelectedUnitList;

// One country's relation entry toward another.
struct SRelationEntry {
    uint8_t war = 0;          // at war
    uint8_t warCancel = 0;    // cancels the war byte
    uint8_t warDeclared = 0;  // set when a war declaration is passed on
    uint8_t invited = 0;      // set when an invitation or a request to join is passed on
};

// Resource indices of the stockpiles.
constexpr int kResourceMoney = 4;
constexpr int kResourceCount = 8;
// The rebel country, always at war with everyone.
constexpr int kRebelCountry = 443;

class CVQCountry : public CVQObj, public CVQStaticObject {
public:
    explicit CVQCountry(int countryId);
    ~CVQCountry() override;

    // The results the servers publish (59, 71, 91, 92, 108, 109, 111, 113 to 115, 148, 149, 152,
    // 186, 187, 490 ...); everything else is left to the country rules.
    int HandleEvent(CVQEvent* event) override;

    // The country id, 0 to 443.
    int GetIndex() const { return GetID().id; }

    // The diplomacy record's war summary: 1 while the country is at war with at least one
    // existing country. The diplomacy code keeps it; the music chooses its list by it.
    uint8_t GetWarSummary() const { return m_atWarWithAnyone; }
    void SetWarSummary(uint8_t atWar) { m_atWarWithAnyone = atWar; }

    bool IsAtWarWith(int countryId) const;
    // True when another country holds military control over this one.
    bool GetMilitaryController() const { return m_militaryController >= 0; }
    float GetRelationModifierFactor(int category, int other) const;
    SRelationEntry& GetRelation(int other);
    const SRelationEntry& GetRelation(int other) const;
    // The first province of the province list that has a port and is owned by the country; 0 when none.
    int GetCapitalProvinceOwnerIndex() const;
    virtual bool IsAIRun() const { return m_aiRun; }

    bool CanAnnex(int countryId) const;
    bool CanBanFromAlliance(const CVQAlliance* alliance, int countryId) const;
    virtual bool CanDeclareWarOn(int countryId, bool skipNonAggression) const;
    bool CanJoinAlliance(const CVQAlliance* alliance) const;
    bool CanLeaveAlliance(const CVQAlliance* alliance) const;
    int GetCoupChance(int countryId) const;
    bool IsPolicyValueAllowed(int slider, int value) const;
    // The waiting period toward the target (186, now + 168 hours) and then the event, each run at
    // once with both flags.
    virtual void SetDiplomacyCooldown(std::unique_ptr<class CVQEvent> event, int target);

    void PostAddDivisionToUnit(CVQUnit* unit, CDivision* division);
    void PostRemoveDivision(CDivision* division, int value);
    void PostKillDivision(CDivision* division, int value);
    static void PostDisbandUnit(CVQCountry* country, CVQUnit* unit);
    static void RequestMergeUnits(CVQCountry* country, CVQSelectedUnitList& selection);

    // New units of the country, named on every peer.
    CVQUnit* CreateLandUnit(int province, const CVQID& id, const char* name);
    CVQUnit* CreateNavalUnit(int province, const CVQID& id, const char* name);
    CVQUnit* CreateAirUnit(int province, const CVQID& id, const char* name);
    // Takes the unit over (the country owns its units).
    CVQUnit* AdoptUnit(std::unique_ptr<CVQUnit> unit);
    // Deletes the unit and takes it out of every list.
    void DeleteUnit(CVQUnit* unit);

    CList<CVQUnit*>& GetUnitList() { return m_units; }
    const CList<CVQUnit*>& GetUnitList() const { return m_units; }

    float m_resources[kResourceCount] = {};
    float m_dissent = 0.0f;
    int m_industrialCapacity = 0;
    float m_belligerence = 0.0f;
    CVQAlliance* m_alliance = nullptr;
    int m_governmentType = 0;
    std::unique_ptr<CVQPreferences> m_preferences;
    int m_capital = 0;
    int m_actingCapital = 0;
    float m_radarEfficiency = 1.0f;
    float AA_efficiency = 0.1f;  // share of an anti-air level that becomes shots
    float m_freeTransports = 0.0f;
    float m_freeEscorts = 0.0f;
    bool m_aiRun = false;
    int m_militaryController = -1;
    uint8_t m_atWarWithAnyone = 0;
    int m_coupChance = 0;
    // Policy sliders 0 to 9: the values the government permits, [min, max].
    std::array<std::pair<int, int>, 10> m_policyRange{};
    // Relation modifiers by (category, other country).
    std::map<std::pair<int, int>, float> m_relationModifiers;
    // Outcomes of the tests of the country rules that the servers consult.
    bool m_mayAnnex = true;
    bool m_mayDeclareWar = true;
    bool m_mayJoinAlliance = true;
    bool m_mayLeaveAlliance = true;
    bool m_mayBan = true;
    std::vector<std::unique_ptr<CDivision>> m_divisions;  // divisions outside units
    std::vector<std::unique_ptr<CDevelopment>> m_production;
    CList<CVQLeader*> m_leaders;
    std::vector<int> m_provinces;
    // Dates until which the country may not send a request concerning another (186 and 490).
    std::map<int, int32_t> m_diplomacySendHours;
    std::map<int, int32_t> m_espionageSendHours;
    // The government: a minister (dynamic identity) per position 0..9 and the date each took
    // office; the national idea per slot 0..2 and the date each was adopted.
    std::array<CVQID, 10> m_ministers{};
    std::array<CGameDate, 10> m_ministerChanged{};
    std::array<const CMinisterPersonality*, 3> m_nationalIdeas{};
    std::array<CGameDate, 3> m_ideaChanged{};
    CVQDomesticPolicy m_policy;

    // "gfx\map\shields\shield_xxx.bmp" with the country's tag for xxx ("MIN" when the id has
    // no tag).
    static std::string GetShieldBitmapName(int countryId);

private:
    CVQUnit* CreateUnit(int kind, int province, const CVQID& id, const char* name);

    CList<CVQUnit*> m_units;
    std::vector<SRelationEntry> m_relations;
};

// Indexed by country id; null where the country does not exist.
extern CVQCountry* g_countries[kCountryCount];
// The session's owning list of country objects; null while no scenario is loaded.
extern CVQObjectList* g_countryObjects;
// Non-zero for the countries played by humans.
extern int g_humanPlayerFlags[kCountryCount];
// The debug switch under which the AI accepts every proposal.
extern bool g_aiAlwaysAccepts;

// The country of the id, or null (ids outside 0 to 443 included).
CVQCountry* GetCountry(int countryId);
