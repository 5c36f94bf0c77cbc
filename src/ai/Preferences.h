// CVQPreferences: a country's AI preference record, the personality of the computer opponent that
// runs it. Filled with fixed defaults, then key by key from the country's ".ai" files and from the
// "ai" block of a saved game, and written back whole into that block. The AI agents and the
// diplomatic answers of computer countries read it.
#pragma once

#include "ai/AirTaskForceType.h"
#include "core/GameDate.h"
#include "core/ScriptTree.h"
#include "core/VQID.h"
#include "scripted/Flags.h"

#include <optional>
#include <set>
#include <vector>

class CScriptReader;

// Elements of the preference lists. Lookups take the first matching entry and give 0 when none
// matches; equal entries are kept as read.
struct QAVCountryValue {
    int country = 0;
    int value = 0;
    bool operator==(const QAVCountryValue&) const = default;
};
struct QAVCountryFloat {
    int country = 0;
    float value = 0.0f;
    bool operator==(const QAVCountryFloat&) const = default;
};
// A province id, or a technology id in the technology lists.
struct QAVProvinceValue {
    int id = 0;
    int value = 0;
    bool operator==(const QAVProvinceValue&) const = default;
};
struct QAVProvinceFloat {
    int id = 0;
    float value = 0.0f;
    bool operator==(const QAVProvinceFloat&) const = default;
};

int FindCountryValue(const std::vector<QAVCountryValue>& list, int countryId);
int FindIdValue(const std::vector<QAVProvinceValue>& list, int id);
// The province ids of a list kept as read, without those outside 1 .. province count - 1.
std::vector<int> ValidProvinceIds(const std::vector<int>& list);

// "admiral": how the fleets fight and where they go.
struct CVQAdmiralPrefs : CLScripter {
    float min_org = 100.0f;
    float min_dmg = 100.0f;
    float return_org = 25.0f;
    float return_dmg = 25.0f;
    int min_core_attack_fleets = 0;
    int num_attack_fleets = 0;
    std::set<int> ignore;  // area records (by index) whose sea the fleets avoid
    std::vector<QAVProvinceValue> target;
    std::vector<int> base;  // ascending, each once
    std::vector<int> core;

    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// "invasion": whether and where the country invades by sea.
struct CVQInvasionPrefs : CLScripter {
    static constexpr int kRedirectPriority = 0, kRedirectNearest = 1, kRedirectHome = 2;
    bool invasion = true;
    float base = 1.0f, random = 1.0f, coastal = 1.0f, beach = 1.0f, distance = 1.0f;
    float max_distance = 99999.0f;
    float max_staging_distance = 10.0f;
    float pocket = 1.0f, island = 1.0f, enemy = 1.0f, adjacentenemy = 1.0f;
    float air_base = 0.1f, naval_base = 0.1f, air_support = 0.1f;
    bool ignore = false;
    bool help_allies = true;
    int redirect = kRedirectNearest;
    std::vector<QAVProvinceValue> target;
    std::vector<int> staging_province;

    int GetTargetValue(int provinceId) const { return FindIdValue(target, provinceId); }
    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// "garrison": what the garrison minister holds back and where.
struct CVQGarrisonPrefs : CLScripter {
    bool defend_overseas_beaches = false;
    float key_point_prio_mult = 0.0f;
    float revolt_risk_mult = 0.0f;
    int reserves = 20, beach = 50, capital = 100, human_border = 200, war_target = 100, opposing_alliance = 100,
        claim_threat = 100, unstable_border = 50;
    std::vector<int> ignore;
    std::vector<QAVCountryValue> country_priorities;
    std::vector<QAVProvinceValue> province_priorities;
    float war_zone_odds = 2.0f;
    float home_multiplier = 0.5f;
    float overseas_multiplier = 0.3333f;
    int home_peace_cap = 10000;
    std::vector<QAVProvinceFloat> area_multiplier;

    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// Resources in the order of the trade weights and export blocks.
constexpr int kTradeResources = 6;

// "trade": whom the country trades with and what it values.
struct CVQTradePrefs : CLScripter {
    std::vector<int> embargo;
    std::vector<QAVCountryValue> favored;
    float cancel_deal_threshold = 4.0f;
    float weights[kTradeResources] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};  // below 0: the default value
    int blocks[kTradeResources] = {};  // above 0: exports of the resource are blocked at the trader's start

    bool IsEmbargoed(int countryId) const;
    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// "tech_sharing": whom the country shares technology with and which technologies count.
struct CVQTechSharePrefs : CLScripter {
    std::vector<int> embargo;
    std::vector<int> notShared;  // "not"
    std::vector<QAVCountryValue> favored;
    std::vector<QAVProvinceValue> prioritized;  // technology id, value

    bool IsEmbargoed(int countryId) const;
    bool IsNotShared(int technologyId) const;
    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// The air marshal block: the cost factors, the risk threshold, the least strength a mission needs,
// and per mission kind its desirability, loss tolerance and (for the strikes) efficiency. The
// fields keep the spellings of the file keys.
struct CVQAirMarshalPrefs : CLScripter {
    CVQAirMarshalPrefs();
    float icxdayscostfactor = 10.0f;
    float manpowercostfactor = 100.0f;
    float destructionriskthreashold = 0.2f;
    float airsuperioritydesirability = 3.0f, airsuperioritylosstolerance = 0.8f;
    float groundattacklosstolerance = 1.0f, groundattackdesirability = 2.0f;
    float interdictionlosstolerance = 1.5f, inderdictiondesirability = 1.0f;
    float logisticalstrikelosstolerance = 1.5f, logisticalstrikeefficency = 0.01f, logisticalstrikedesirability = 4.0f;
    float runwaycrateringlosstolerance = 1.0f, runwaycrateringefficency = 0.01f, runwaycrateringdesirability = 1.0f;
    float strategicstriketolerance = 1.0f, strategicstrikeefficency = 0.01f, strategicstrikedesirability = 5.0f;
    float nukestrikedesirability = 5.0f, nukestriketolerance = 1.0f;
    float installationstriketolerance = 1.0f, installationstrikeefficency = 0.01f,
          installationstrikedesirability = 1.0f;
    float navalstriketolerance = 1.0f, navalstrikedesirability = 10.0f;
    float portstriketolerance = 1.0f, portstrikedesirability = 9.0f;
    float convoyraidtolerance = 1.0f, convoyraiddesirability = 0.0f;
    float min_mission_strength_org = 50.0f;  // the file's value times 100
    std::vector<CAirTaskForceType> taskForceTypes;
    CGameDate taskForceTypesDate;  // when the types were last read

    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

constexpr int kPrefDivisionTypes = 31;
constexpr int kPrefBrigadeTypes = 51;
constexpr int kExtraSlots = 5;

// "military": what the armament minister builds, in which batches and with which attachments.
struct CVQMilitaryPrefs : CLScripter {
    CVQMilitaryPrefs();
    bool relative_build_scheme = true;
    int max_batch_peace = 800, max_batch_war = 500, max_batch_home_front = 190;
    float extra_convoys_peace = 0.05f, extra_convoys_war = 0.05f;
    float brigadeWeights[kPrefBrigadeTypes] = {};
    float divisionWeights[kPrefDivisionTypes] = {};
    // Per division type and extra slot, the weight of each brigade type 1 .. 50 (index 0 unused).
    float attachments[kPrefDivisionTypes][kExtraSlots][kPrefBrigadeTypes] = {};

    void Read(CScriptReader& reader);
    // Brings the division weights to a total of 100: the excess comes off type by type in type
    // order, one whole unit at a time from each weight of at least 1; a shortfall goes to infantry.
    void NormaliseDivisionWeights();
    CLSList* ToScript() override;
    CLSList* AttachmentsToScript() const;
};

// "front": the temper of the country's fronts.
struct QAVFrontPrefs : CLScripter {
    static constexpr int kEven = 0, kReactive = 1, kDefensive = 2, kOffensive = 3, kOpDefensive = 4;
    int enemy_reinf_days = 6;
    float strength = 1.0f, organisation = 1.0f, dig_in = 1.0f, soft_attack = 1.0f, hard_attack = 1.0f,
          ground_defense = 1.0f, river = 1.0f;
    float frozen_attack = 1.0f, snow_attack = 1.0f, blizzard_attack = 1.0f, storm_attack = 1.0f, muddy_attack = 1.0f;
    float largefort = 0.0f, smallfort = 1.0f, occupied = 0.8f, owned = 0.5f;
    float jungle_attack = 1.0f, mountain_attack = 1.0f, swamp_attack = 1.0f, forest_attack = 1.0f,
          hill_attack = 1.0f, urban_attack = 1.0f;
    float support_defense_prop = 0.33f, reserve_prop = 0.2f;
    float panic_ratio_vs_ai = 3.0f, panic_ratio_vs_human = 2.0f;
    float base_attack_odds = 2.5f, min_attack_odds = 1.0f, max_attack_odds = 3.0f;
    float reinforce_odds = 1.0f, withdraw_odds = 0.5f;
    int recklessness = 1;  // 0 .. 3
    int distrib_vs_ai = kOpDefensive, distrib_vs_human = kOpDefensive;
    std::vector<QAVProvinceFloat> province_priorities;
    std::vector<QAVCountryValue> enemy_handicap;
    std::vector<QAVCountryValue> passivity;

    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// "construction": what the armament minister may build. A build mode: 0 yes, 1 no, 2 at war, 3 not
// at war.
struct QAVConstructionPrefs : CLScripter {
    static constexpr int kYes = 0, kNo = 1, kAtWar = 2, kNotAtWar = 3;
    float max_factor = 0.2f;
    int transports = -1, escorts = -1;
    int AA_batteries = kNo, max_AA_level = 10;
    std::vector<int> AA_provs;
    int coastal_fort = kNo, max_coastal_level = 5;
    std::vector<int> coastal_fort_provs;
    int radar_station = kNo, max_radar = 5;
    std::vector<int> radar_provs;
    int air_base = kNo, max_air_base = 5;
    std::vector<int> air_base_provs;
    int naval_base = kNo, max_naval_base = 5;
    std::vector<int> naval_base_provs;
    int nuclear_reactor = kNo, max_nuclear = 10, nuclear_reactor_prov = 0;
    int rocket_test = kNo, max_rocket = 10, rocket_test_prov = 0;
    int land_fort = kNo;
    std::vector<int> fort_borders;
    int max_land_level = 5;
    std::vector<int> fort_provs;
    bool ic_at_war = true;
    int force_ic_until = 1900, ic_end_year = 1946;
    std::vector<int> IC_provs;
    std::vector<int> Infra_provs;

    // Empties the province lists, which each file read appends to.
    void ClearProvinceLists();
    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// One "spyprefsdata" entry: the espionage wanted against one country, or at home.
struct CVQSpyPrefsData : CLScripter {
    int country = 0;
    float country_priorities = 0.0f, NumberOfSpies = 0.0f, min_number_of_spies = 0.0f, steal_blueprint = 0.0f,
          minister_assassination = 0.0f, send_spy = 0.0f, smear_campaign = 0.0f, coup = 0.0f,
          sabotage_industry = 0.0f, nuclear_sabotage = 0.0f, found_partisans = 0.0f, massmedia = 0.0f,
          disrupt_techteam = 0.0f, counter_espionage = 0.0f;
    bool home_defence = false;

    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// "spyprefs": how the foreign minister spends on espionage.
struct CVQSpyPrefs : CLScripter {
    std::vector<CVQSpyPrefsData> targets;
    float percentage_on_spies = 0.0f;
    float percentage_foreign_mission = 0.0f;
    std::optional<CVQSpyPrefsData> home;

    // The home entry when there is one, whatever the country; else the first entry for it.
    const CVQSpyPrefsData* FindTargetData(int countryId) const;
    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// Technology areas in the order of the area weights.
constexpr int kTechnologyAreas = 9;

class CVQPreferences : public CLScripter {
public:
    static constexpr int kDivisionTypes = kPrefDivisionTypes;
    static constexpr int kBrigadeTypes = kPrefBrigadeTypes;

    CVQPreferences();

    // A file (to its end) or an "ai" block after its "{" (to its "}", consumed). A key this
    // record does not know ends the program through the reader's Fail.
    int Read(CScriptReader& reader);
    void ReadTechnology(CScriptReader& reader);
    // The whole record as the saved game's "ai" block; the caller owns the list.
    CLSList* WritePreferences();
    CLSList* ToScript() override { return WritePreferences(); }
    CLSList* TechnologyToScript() const;
    // Before a country's pair of files is read again: the lists that each file appends to are
    // emptied, so that a later pass does not add the same entries twice.
    void BeginFileChoice();

    int GetProtectValue(int countryId) const { return FindCountryValue(protect, countryId); }
    int GetBefriendValue(int countryId) const { return FindCountryValue(befriend, countryId); }
    int GetResistanceValue(int countryId) const { return FindCountryValue(resistance, countryId); }
    int GetCombatValue(int countryId) const { return FindCountryValue(combat, countryId); }
    // Whether the country's fleets avoid the sea of the area record (by index).
    bool IsDangerousSeaArea(int areaIndex) const { return admiral.ignore.count(areaIndex) != 0; }

    // ---- Technology: area weights (infantry, armor, naval, aircraft, industry, land doctrines,
    // secret weapons, naval doctrines, air doctrines), goals, preferences (percent) and avoided.
    float techWeights[kTechnologyAreas] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<int> liberate;
    CFlags localFlags;
    float spareWeights[2] = {1.0f, 1.0f};  // no key; the armament minister reads the second
    float reinforcement = 0.2f;
    float upgrading = 0.1f;
    float infrastructure = 0.1f;
    float desperation = 0.3f;
    std::vector<CVQID> techEndGoals;
    std::vector<QAVProvinceValue> techPreferences;
    std::vector<CVQID> techIgnore;
    bool ferocity = false;
    std::vector<int> no_exp_forces_to;
    bool yearlyFileChoice = false;  // "switch": the files are chosen and read again each year
    int war = 50;
    int strat_redeploy_threshold = 5;
    float max_redeploying = 0.25f;
    float max_fuel_offensive = 100.0f;
    float neutrality = 0.0f;
    float max_front_ratio = 4.0f;
    float max_garrison_prop = 0.2f;
    float min_garrison_prop = 0.1f;
    bool evac_islands = true;
    bool use_offensive_supply = true;
    CVQInvasionPrefs invasion;
    CVQAdmiralPrefs admiral;
    CVQTradePrefs trade;
    CVQTechSharePrefs techSharing;
    CVQAirMarshalPrefs airMarshal;
    CVQGarrisonPrefs garrison;
    CVQMilitaryPrefs military;
    // The upgrade switches of the "upgrade" block: all allowed until a file says otherwise.
    bool canUpgradeBrigade[kBrigadeTypes];
    bool canUpgradeDivision[kDivisionTypes];
    QAVFrontPrefs front;
    QAVConstructionPrefs construction;
    // "leader_ratio": per leader kind (land, sea, air) the wanted leaders of ranks 0, 1 and 2 per
    // division.
    float leaderRatio[3][3] = {{0.03f, 0.05f, 0.2f}, {0.03f, 0.05f, 0.2f}, {0.03f, 0.05f, 0.2f}};
    CVQSpyPrefs spyprefs;
    std::vector<QAVProvinceValue> target;
    std::vector<QAVCountryValue> combat;
    std::vector<QAVCountryValue> resistance;
    std::vector<QAVCountryValue> befriend;
    std::vector<QAVCountryValue> protect;
    std::vector<int> demand_claims;
    int claimAcceptance = 0;
    float exp_force_ratio = 0.66f;
    std::vector<QAVCountryFloat> exp_force_ratios;
    std::vector<QAVCountryFloat> max_front_ratios;

private:
    void ReadUpgradeSwitches(CScriptReader& reader);
    void ReadLeaderRatios(CScriptReader& reader);
    CLSList* UpgradeToScript() const;
    CLSList* LeaderRatioToScript() const;
};
