// The land side: command limits by province of origin, the modifier rows of a land division and
// the combat-event roll. Rows apply in a fixed order (some assign, some multiply), so the order of
// the calls below is part of the rules.
#include "combat/CombatSides.h"
#include "combat/LeaderTraits.h"

#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Modifiers.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Works out one side's land fighting strength for a round. PrepareRound rebuilds the division and
// command-limit tables per origin province, then calls BuildModifiers on each unit, which folds
// the rows into two factors per division: C counts for attack and defence, F for attack alone.
// Rows are also listed on the division under a kind number, which is the index into the key table
// here (22 gives BM_RIVER_PENALTY). BuildModifiers uses up the limits as it goes, so the tables
// must be refilled first. RollCombatEvents stands apart and sets at most one event per call.
constexpr const char* kModifierKeys[kBattleModifierKinds] = {
    "BM_AMPH_PENALTY", "BM_BASE_PROXIMITY", "BM_BLIZZARD", "BM_CARRIER_DOCTRINE", "BM_DISSENT",
    "BM_DIVISION_PENALTY", "BM_DUGIN_MODIFIER", "BM_ENCIRCLEMENT_PENALTY", "BM_ENVELOPMENT_PENALTY", "BM_FOREST",
    "BM_FORT_MODIFIER", "BM_FROZEN", "BM_HQ_NEARBY", "BM_JUNGLE", "BM_LEADER_BONUS",
    "BM_MARSH", "BM_MOUNTAIN", "BM_HILLS", "BM_MUDDY", "BM_NIGHT_MODIFIER",
    "BM_PARATROOP_PENALTY", "BM_RAIN", "BM_RIVER_PENALTY", "BM_SNOW", "BM_STORM_MODIFIER",
    "BM_URBAN", "BM_SHORE_BOMBARD", "BM_PLAINS", "BM_NIGHT_FLYER", "BM_OFFENSIVE_DOCTRINE",
    "BM_DEFENSIVE_DOCTRINE", "BM_SUPERIOR_TACTITIAN", "BM_STACKING_PENALTY", "BM_DIFFICULTY", "BM_LACK_OF_SUPPLIES",
    "BM_DESERT", "BM_WEATHER_EQ", "BM_MINISTER_MODS", "BM_PANZER_LEADER", "BM_COMMANDO",
    "BM_SEAWOLF", "BM_MULTIPLE", "BM_SURPRISE", "BM_RADAR_STATION", "BM_COMBINED_ARMS",
    "BM_BETTER_COMBINED_ARMS", "BM_EXPERIENCE", "BM_INTERCEPT", "BM_MISSION_EFFICIENCY", "BM_ESE",
    "BM_AIRCOMBAT", "BM_INTEL_ADVANTAGE", "BM_FLEET_DESTROYER", "BM_TANK_BUSTER", "BM_CARPET_BOMBER",
};

struct SCombatEventText {
    const char* name;
    const char* keyword;
};
// Indexed by event kind 0 to 6. EventChance and kEventTraits use the same order, so a kind that is
// moved or added must change in all three.
constexpr SCombatEventText kCombatEvents[7] = {
    {"CE_AMBUSH", "ambush"},         {"CE_ASSAULT", "assault"}, {"CE_BREAKTHROUGH", "breakthrough"},
    {"CE_COUNTERATTACK", "counterattack"}, {"CE_DELAY", "delay"}, {"CE_ENCIRCLEMENT", "encirclement"},
    {"CE_TACTICAL_WITHDRAWAL", "tactical_withdrawal"},
};


// Country modifier columns used here (attack, defence); the fort-attack, river and amphibious
// columns are the attacker's.
constexpr int kColumnNight[2] = {6, 24};
constexpr int kColumnFortAttack = 16;
constexpr int kColumnRiver = 14;
constexpr int kColumnAmphibious = 15;

// The terrain rows: terrain class, modifier kind, attack and defence columns, the trait that adds
// combat value 65 (-1 none), whether the row sets the round flag.
struct STerrainRow {
    int terrain, kind, attackColumn, defenceColumn, trait;
    bool roundFlag;
};
// The kind numbers index kModifierKeys, so the forest row's 9 is BM_FOREST. Keep them in step if
// that table changes.
constexpr STerrainRow kTerrainRows[] = {
    {kTerrainClear, 27, 17, 32, -1, false},           {kTerrainJungle, 13, 11, 29, kTraitJungle, true},
    {kTerrainForest, 9, 10, 28, kTraitForest, true},   {kTerrainMarsh, 15, 12, 30, -1, true},
    {kTerrainMountain, 16, 8, 26, kTraitMountain, true}, {kTerrainDesert, 35, 7, 25, kTraitDesertFox, false},
    {kTerrainUrban, 25, 13, 31, kTraitUrban, true},    {kTerrainHills, 17, 9, 27, kTraitHills, true},
};

// Weather 1..6: the modifier kind and the winter-specialist bonus.
struct SWeatherRow {
    int kind;
    float winterBonus;
};
// Index 0 is only a placeholder that keeps the weather number usable as the index; BuildModifiers
// checks for 1..6 before it reads a row.
constexpr SWeatherRow kWeatherRows[7] = {{-1, 0.0f}, {11, 0.2f}, {21, 0.0f}, {23, 0.25f},
                                         {24, 0.0f}, {2, 0.25f}, {18, 0.0f}};

}  // namespace

// Country modifiers are whole percentages, so a stored -25 comes back as -0.25. A null country or
// an index out of range gives 0, which leaves a factor of 1 + v unchanged.
float ModifierFraction(const CVQCountry* country, int divisionType, int column) {
    if (!country || column < 0 || column >= 48 || divisionType < 0 || divisionType >= kCountryDivisionTypes)
        return 0.0f;
    return static_cast<float>(country->modifiers[divisionType][column]) * 0.01f;
}

namespace {

// Rewards an even mix of hard and soft divisions. The average hardness h goes through 4h(1-h),
// which is 1 at h = 0.5 and 0 when all are fully soft or fully hard. Softness 100 and 40 give h =
// 0.3 and a share of 0.84. An empty unit, or one larger than its commander's limit, gets 0.
float CombinedArmsShare(const CVQUnit& unit) {
    const int n = static_cast<int>(unit.m_divisions.size());
    if (n == 0 || unit.GetCommander().GetCommandLimit() < unit.GetDivisionCount()) return 0.0f;
    float hardness = 0.0f;
    for (const auto& d : unit.m_divisions) hardness += (100.0f - d->m_softness) / 100.0f;
    const float h = hardness / static_cast<float>(n);
    return 4.0f * h * (1.0f - h);
}

// Rebels count as hostile to everyone, themselves included, so a caller that must spare units of
// the same owner has to test for that itself.
bool IsHostileOwner(int a, int b) {
    if (a == kRebelCountry || b == kRebelCountry) return true;
    const CVQCountry* country = ::GetCountry(a);
    return country && country->IsAtWarWith(b);
}

// The folding state of one division: the attack-only and the common factor.
struct SFold {
    CDivision& division;
    CVQCombat& battle;
    // F reaches only m_roundAttack, while C reaches both m_roundAttack and m_roundDefence. Moving
    // a row from one to the other changes whether it affects defence.
    float F = 1.0f;
    float C = 1.0f;
    void List(int kind, float value, bool roundFlag) { ListModifier(division, battle, kind, value, roundFlag); }
};

}  // namespace

const char* BattleModifierKey(int kind) { return kind >= 0 && kind < kBattleModifierKinds ? kModifierKeys[kind] : ""; }
const char* CombatEventName(int kind) { return kind >= 0 && kind < 7 ? kCombatEvents[kind].name : ""; }
const char* CombatEventKeyword(int kind) { return kind >= 0 && kind < 7 ? kCombatEvents[kind].keyword : "breakthrough"; }

// Only records the row; the caller multiplies its own factor. With roundFlag set, the kind is also
// marked on the battle as a whole.
void ListModifier(CDivision& division, CVQCombat& battle, int kind, float value, bool roundFlag) {
    division.m_battleModifiers.emplace_back(kind, value);
    if (roundFlag) battle.MarkModifier(kind);
}

// Inverts the triangular number: t solves t(t+1)/2 = divisions, so 6 divisions give (7-1)/2 = 3
// and 10 give 4. The result is t divided by combat value 94; a value of zero or less returns 0,
// which the caller treats as no stacking penalty.
float StackingShare(int divisions) {
    const float cv94 = MiscCombat(94);
    if (cv94 <= 0.0f || divisions <= 0) return 0.0f;
    const float t = (std::sqrt(8.0f * static_cast<float>(divisions) + 1.0f) - 1.0f) / 2.0f;
    return t / cv94;
}

// Adds up the bombardment that hostile fleets in adjacent sea provinces aim at this province. The
// result works against the given unit: BuildModifiers subtracts it from 1. A fleet counts only
// while it is out of combat and its mission targets exactly this province.
float SumNavalSupportForProvince(int provinceId, const CVQUnit& unit) {
    const float a = MiscCombat(9), cap = MiscCombat(10);
    const CProvince* province = GetProvince(provinceId);
    float sum = 0.0f;
    for (int i = 0; province && i < province->GetNeighbourCount(); ++i) {
        const CProvince* sea = GetProvince(province->GetNeighbourId(i));
        if (!sea || !sea->IsSea()) continue;
        for (auto* node = sea->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* fleet = node->removed ? nullptr : node->value;
            if (!fleet || !fleet->IsFleet() || fleet->IsInCombat() || !fleet->m_mission) continue;
            if (fleet->m_mission->m_type != kMissionShoreBombardment || fleet->m_mission->m_target != provinceId) continue;
            // The owner test comes first because IsHostileOwner would call one rebel force hostile
            // to another.
            if (fleet->m_owner == unit.m_owner || !IsHostileOwner(fleet->m_owner, unit.m_owner)) continue;
            const CVQCountry* owner = ::GetCountry(fleet->m_owner);
            const float factor = owner ? 1.0f : 0.0f;  // the owner's shore-bombardment factor
            for (const auto& d : fleet->m_divisions) {
                sum += d->m_shoreBombardment * a * factor;
                // The cap ends the whole search, so fleets and divisions further on are not read
                // once it is reached.
                if (sum >= cap) return cap;
            }
        }
    }
    return sum;
}

// An index outside the table yields a shared scratch integer reset to 0, so reads see 0 and writes
// are lost. Do not hold the returned reference across another call, since two bad indices share
// the same integer.
int& CVQLandCombatant::Entry(std::vector<int>& table, int province) {
    static int scratch = 0;
    if (province < 0 || province >= static_cast<int>(table.size())) {
        scratch = 0;
        return scratch;
    }
    return table[static_cast<size_t>(province)];
}

// Defenders always originate in the battle province. An attacker already standing there is traced
// back to m_prevprov, so its river, sea and fort rows still follow the border it came over.
int CVQLandCombatant::OriginOf(const CVQUnit& unit) const {
    if (!m_attacking) return m_battle->GetProvince();
    return unit.GetLocation() == m_battle->GetProvince() ? unit.m_prevprov : unit.GetLocation();
}

void CVQLandCombatant::PrepareRound(CVQCombatant& enemy) {
    // At least one entry is kept, because slot 0 is used for attackers whose origin is 0 and is
    // added to the total below.
    const size_t size = static_cast<size_t>(std::max(1, GetProvinceCount()));
    m_originDivisions.assign(size, 0);
    m_originLimits.assign(size, 0);
    m_divisionsThisRound = 0;
    m_commandLimit = 0;
    const int battleProvince = m_battle->GetProvince();
    bool hqInRange = false;
    const float cv42 = MiscCombat(42);
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQUnit& unit = *node->value;
        const int divisions = static_cast<int>(unit.m_divisions.size());
        m_divisionsThisRound += divisions;
        const int origin = OriginOf(unit);
        int limit = unit.GetCommander().GetCommandLimit();
        // The headquarters factor scales each attacking unit's own limit, but for defenders it is
        // only noted here and applied once to the summed limit after the loop.
        if (unit.IsInHQRange()) {
            if (m_attacking)
                limit = static_cast<int>(static_cast<float>(limit) * cv42);
            else
                hqInRange = true;
        }
        // Attackers from one origin share the highest limit among them, while defenders add theirs
        // together. Limits 3 and 9 give 9 when attacking from the same province and 12 when
        // defending.
        if (m_attacking)
            Entry(m_originLimits, origin) = std::max(Entry(m_originLimits, origin), limit);
        else
            Entry(m_originLimits, battleProvince) += limit;
        Entry(m_originDivisions, origin) += divisions;
    }
    if (!m_attacking) {
        int& entry = Entry(m_originLimits, battleProvince);
        if (hqInRange) entry = static_cast<int>(static_cast<float>(entry) * cv42);
        m_commandLimit = entry;
    } else {
        // The attacking total covers slot 0 and the neighbours of the battle province; a limit
        // stored under any other origin does not enter it.
        m_commandLimit = Entry(m_originLimits, 0);
        const CProvince* province = GetProvince(battleProvince);
        for (int i = 0; province && i < province->GetNeighbourCount(); ++i)
            m_commandLimit += Entry(m_originLimits, province->GetNeighbourId(i));
    }
    m_commandLimit = std::max(0, m_commandLimit);
    // This second pass has to wait until every unit is counted, since BuildModifiers compares the
    // side's totals and draws on limits that units share. Units are looked up again by id, and
    // those no longer found are skipped.
    for (const CVQID& id : SnapshotUnits())
        if (CVQUnit* unit = CVQUnit::Find(id)) BuildModifiers(*unit, enemy);
}

void CVQLandCombatant::BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) {
    CVQCombat& battle = *m_battle;
    // This only marks the battle. The penalty itself is charged division by division in row 25.
    if (m_divisionsThisRound > m_commandLimit) battle.MarkModifier(kBMDivisionPenalty);
    const int type = battle.GetType();
    const bool artillery = type == kBattleArtillery;
    const CProvince* province = GetProvince(battle.GetProvince());
    const int terrain = province ? province->terrain : kTerrainClear;
    const int weather = province ? province->weather : 0;
    const bool night = CProvince::GetNightState(province, GetCurrentDate());
    const CVQCountry* country = ::GetCountry(unit.m_owner);
    const CVQLeader& leader = unit.GetCommander();
    // The commander's limit must cover the unit's own divisions before the skill bonus and several
    // of the trait rows apply. It is separate from the shared origin limits.
    const bool qualifies = leader.GetCommandLimit() >= unit.GetDivisionCount();
    const bool dropped = unit.m_paratrooper;
    const int origin = OriginOf(unit);
    const CProvince* originProvince = GetProvince(origin);
    int crossing = kAdjacencyPlain;
    for (int i = 0; originProvince && i < originProvince->GetNeighbourCount(); ++i)
        if (originProvince->GetNeighbourId(i) == battle.GetProvince()) crossing = originProvince->GetNeighbour(i).kind;
    // An attack that was not dropped counts as a landing when it comes from origin 0, an unknown
    // province, water or across a sea crossing.
    const bool amphibious = m_attacking && !dropped && (origin == 0 || !originProvince || originProvince->IsWater() ||
                                                        crossing == kAdjacencySeaCrossing);

    // The side's provinces and its divisions able to fight.
    std::vector<int> provinces;
    // Counted over the whole side, not just this unit, and leaves out transports and divisions
    // with organisation below 0.5. The stacking row uses it.
    int fighting = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        if (std::find(provinces.begin(), provinces.end(), node->value->GetLocation()) == provinces.end())
            provinces.push_back(node->value->GetLocation());
        for (const auto& d : node->value->m_divisions)
            if (d->m_organisation >= 0.5f && d->m_type != kDivisionTransport) ++fighting;
    }
    const int P = static_cast<int>(provinces.size());
    const int landing = static_cast<int>(unit.m_divisions.size());
    const float shore = SumNavalSupportForProvince(battle.GetProvince(), unit);
    const float share = CombinedArmsShare(unit);
    const bool island = province && province->IsIsland();
    const int side = m_attacking ? 0 : 1;

    for (const auto& owned : unit.m_divisions) {
        CDivision& d = *owned;
        // The list is rebuilt each round; without the clear, rows from earlier rounds would pile
        // up.
        d.m_battleModifiers.clear();
        SFold f{d, battle};
        const int dt = d.m_type;
        // 1 river
        if (m_attacking && !artillery && crossing == kAdjacencyRiver) {
            float v = ModifierFraction(country, dt, kColumnRiver) + (leader.HasTrait(kTraitEngineer) ? 0.2f : 0.0f) +
                      (d.GetBrigadeType() == 13 ? 0.2f : 0.0f);
            // Engineers and the brigade can cancel the river penalty but never turn it into a
            // bonus: -0.5 with both becomes -0.1 and F = 0.9, while -0.3 with both stops at 0.
            v = std::min(0.0f, v);
            f.F = 1.0f + v;
            f.List(22, v, true);
        }
        // 2 paratroops; 3, 4 amphibious landing
        if (m_attacking && dropped) {
            const float airborne = 1.0f;  // the owner's airborne factor
            f.C = airborne;
            f.List(20, airborne - 1.0f, true);
        } else if (amphibious) {
            // The column holds the penalty as a negative number, so the sign is turned: -0.30
            // gives a = 0.3 and F times 0.7. The clamp ignores positive values and keeps F above
            // zero.
            const float a = std::clamp(-ModifierFraction(country, dt, kColumnAmphibious) * (2.0f - 1.0f), 0.0f, 0.99f);
            f.F *= 1.0f - a;
            f.List(0, -a, true);
            const int capacity = country ? country->max_amphib_mod : 0;
            if (landing > capacity) {
                const float v = std::max(-0.999f, static_cast<float>(landing - capacity) * MiscCombat(11));
                // C is assigned here, not multiplied, so this row must stay ahead of those that
                // multiply C; otherwise their effect would be lost.
                f.C = 1.0f + v;
                f.List(32, v, false);
            }
        }
        // 5 multiple battles
        if (unit.m_battles.GetCount() > 1) {
            f.F *= 1.0f + MiscCombat(12);
            f.List(41, MiscCombat(12), false);
        }
        // 6-9 doctrines and combined arms
        if (m_attacking && !artillery && leader.HasTrait(kTraitOffDoc) && qualifies) {
            f.C *= 1.05f;
            f.List(29, 0.05f, false);
        }
        if (m_attacking && !artillery && MiscCombat(13) != 0.0f && share > 0.0f) {
            f.C *= 1.0f + share * MiscCombat(13);
            f.List(44, share * MiscCombat(13), false);
        }
        // In an artillery battle the attacker also uses the defensive doctrine trait, and the
        // offensive one above is not read. Combined arms is left out for both sides there.
        if ((!m_attacking || artillery) && leader.HasTrait(kTraitDefDoc) && qualifies) {
            f.C *= 1.05f;
            f.List(30, 0.05f, false);
        }
        if (!m_attacking && !artillery && MiscCombat(14) != 0.0f && share > 0.0f) {
            f.C *= 1.0f + share * MiscCombat(14);
            f.List(44, share * MiscCombat(14), false);
        }
        // 10 stacking
        if (fighting > 1) {
            const float s = StackingShare(fighting);
            // Applies only once the share passes 1. With combat value 94 at 2, ten fighting
            // divisions give a share of 2, so F is multiplied by 0.2 and -0.8 is listed.
            if (s > 1.0f) {
                f.F *= s / static_cast<float>(fighting);
                f.List(32, s / static_cast<float>(fighting) - 1.0f, false);
            }
        }
        // 11 surprise, 12 shore bombardment, 13 experience
        if (m_surprised) {
            f.C *= 1.0f + MiscCombat(15);
            f.List(42, MiscCombat(15), false);
        }
        if (shore > 0.0f) {
            f.C *= 1.0f - shore;
            f.List(26, -shore, true);
        }
        if (d.m_experience > 0.0f) {
            const float v = d.m_experience / 100.0f * MiscCombat(49);
            f.C *= 1.0f + v;
            f.List(46, v, true);
        }
        // 14-21 terrain
        for (const STerrainRow& row : kTerrainRows) {
            if (row.terrain != terrain) continue;
            const float v = ModifierFraction(country, dt, m_attacking ? row.attackColumn : row.defenceColumn);
            // The trait is enough by itself here, with no test of the command limit. The bonus
            // goes into the factor, while the value listed below is the country's modifier alone.
            const float bonus = row.trait >= 0 && leader.HasTrait(row.trait) ? MiscCombat(65) : 0.0f;
            f.F *= 1.0f + v + bonus;
            f.List(row.kind, v, row.roundFlag);
        }
        // 22 weather
        if (weather >= 1 && weather <= 6) {
            const int column = CombatModifierKind(m_attacking, weather - 1);
            float v = column >= 0 && column < 48 ? ModifierFraction(country, dt, column) : 0.0f;
            // The bonus is added to the weather modifier before the factor is formed, so it can
            // outweigh it: in weather 3, -0.4 becomes -0.15 and -0.1 becomes +0.15.
            if (leader.HasTrait(kTraitWinterSpecialist) && qualifies) v += kWeatherRows[weather].winterBonus;
            f.F *= 1.0f + v;
            f.List(kWeatherRows[weather].kind, v, true);
        }
        // 23 night
        if (night) {
            float v = ModifierFraction(country, dt, kColumnNight[side]);
            if (artillery && m_attacking) v *= 0.5f;
            f.F *= 1.0f + v;
            f.List(19, v, true);
        }
        // 24 leader bonus, 25 command limit
        if (qualifies) {
            // Each skill point is worth 2.5 percent, so skill 4 multiplies C by 1.1.
            const float v = static_cast<float>(leader.m_skill) * 0.025f;
            f.C *= 1.0f + v;
            f.List(14, v, true);
        }
        // Each division takes one place from its origin's limit, which all units from that origin
        // share. With a limit of 3 the first three divisions leave 2, 1 and 0, and the fourth
        // reaches -1 and is penalised, so unit order decides who pays. An origin outside the table
        // starts from 0 and is penalised at once.
        if (--Entry(m_originLimits, m_attacking ? origin : battle.GetProvince()) < 0) {
            f.C *= 1.0f + MiscCombat(16);
            f.List(5, MiscCombat(16), false);
        }
        // 26 minister and technology modifiers
        if (const float m = SumCombatModifiers(unit.m_owner, &d, m_attacking); m != 0.0f) {
            f.C *= 1.0f + m;
            f.List(37, m, false);
        }
        // 27, 28 leader traits
        if (leader.HasTrait(kTraitPanzerLeader) && qualifies && dt >= 3 && dt <= 5) {
            f.C *= 1.05f;
            f.List(38, 0.05f, false);
        }
        if (leader.HasTrait(kTraitCommando) && qualifies) {
            // The trait cuts both ways: division types 6 to 8 gain 10 percent and all others lose
            // 5.
            const float v = dt >= 6 && dt <= 8 ? 0.1f : -0.05f;
            f.C *= 1.0f + v;
            f.List(39, v, false);
        }
        // 29 envelopment
        if (m_attacking && P > 2 && !island) {
            // Grows as a triangular number from the third province the side's units stand in: 3
            // provinces count combat value 19 once, 4 count it three times and 5 six times.
            const int k = P - 2;
            const float v = static_cast<float>(k * (k + 1)) / 2.0f * MiscCombat(19);
            f.C *= 1.0f + v;
            f.List(8, v, true);
        }
        // 31 dug in: a defending army's hours dug in, twice as much against artillery
        if (!m_attacking && unit.IsArmy()) {
            const float v = static_cast<float>(unit.m_digIn) * 0.01f * (artillery ? 2.0f : 1.0f);
            if (v > 0.0f) {
                f.C *= 1.0f + v;
                f.List(6, v, true);
            }
        }
        // 32 fort
        if (m_attacking && !dropped && province) {
            // The direction of attack picks the fort: coming from the sea or an unknown origin
            // meets the coastal fort, anything else the land fort.
            const bool coastal = origin == 0 || !originProvince || originProvince->IsWater();
            const CBuilding& fort = province->GetBuilding(coastal ? kBuildingTypeCoastalFort : kBuildingTypeLandFort);
            const CVQCountry* owner = province->GetOwner();
            const float factor = owner ? (coastal ? owner->coast_fort_eff : owner->land_fort_eff) : 0.0f;
            // A positive fort-attack modifier shrinks the penalty. With a modifier of 0.2, a
            // combat value of -0.05, size 5 and owner factor 1, v is -0.2, and the fort-buster
            // trait brings it to -0.15.
            float v = (1.0f - ModifierFraction(country, dt, kColumnFortAttack)) * MiscCombat(coastal ? 22 : 21) *
                      fort.currentSize * factor;
            if (leader.HasTrait(kTraitFortBuster) && qualifies) v *= 0.75f;
            // A fort can never help the attacker, and even the strongest leaves one percent of C.
            v = std::max(-0.99f, std::min(0.0f, v));
            if (v != 0.0f) {
                f.C *= 1.0f + v;
                f.List(10, v, fort.currentSize > 0.0f);
            }
        }
        // 33 dissent
        if (const float dissent = country ? country->dissent * MiscCombat(23) : 0.0f; dissent != 0.0f) {
            f.C *= 1.0f + dissent;
            f.List(4, dissent, true);
        }
        // Difficulty, supplies, intelligence.
        if (const float D = GetDifficultyModifier(unit.m_owner, 5); D != 0.0f) {
            f.C *= 1.0f + D;
            f.List(33, D, false);
        }
        if (!dropped) {
            if (!unit.m_inSupply) {
                f.C *= 1.0f + MiscCombat(24);
                f.List(34, MiscCombat(24), true);
            } else if (d.m_maxSupplyStock > 0.0f) {
                // Full stock gives r = 1 and no penalty, half stock gives 0.6 and so 40 percent of
                // combat value 24, and an empty stock 80 percent. The full value is charged only
                // when the unit is out of supply; dropped units skip both cases.
                const float r = d.m_supplies / d.m_maxSupplyStock * 0.8f + 0.2f;
                if (r < 1.0f) {
                    f.C *= 1.0f + (1.0f - r) * MiscCombat(24);
                    f.List(34, (1.0f - r) * MiscCombat(24), false);
                }
            }
        }
        if (!enemy.IsEmpty() && country) {
            // The owner of the enemy's first unit stands for the whole enemy side, even when
            // several countries fight on it.
            const CVQCountry* other = ::GetCountry(enemy.GetUnits().GetHead() ? enemy.GetUnits().GetHead()->m_owner : -1);
            if (other) {
                // Only the part of the two detection values above 120 counts: 90 and 60 leave 30,
                // which adds 10 percent to C.
                const float x = other->enemy_army_detection + country->army_detection - 120.0f;
                if (x > 0.0f) {
                    f.C *= 1.0f + x / 300.0f;
                    f.List(51, x / 300.0f, true);
                }
            }
        }
        // The floor of 0.01 keeps both values positive however many penalties combine. Terrain,
        // weather, night, river and stacking sit in F, so they do not lower a division's defence
        // value.
        d.m_roundAttack = std::max(0.01f, f.F * f.C);
        d.m_roundDefence = std::max(0.01f, f.C);
    }
}

// ---- Combat events -------------------------------------------------------------------------

namespace {

// Kinds each side may roll, in the order tried, and the leader trait bit of each kind.
constexpr int kAttackerEvents[] = {0, 1, 2, 5};
// The order matters because the roll stops at the first kind that succeeds, so earlier kinds get
// the better chance.
constexpr int kDefenderEvents[] = {3, 4, 6};
constexpr int kEventTraits[7] = {27, 25, 30, 24, 28, 26, 29};

// Returns a fraction that the caller turns into a percentage. The kind is not checked, so it must
// lie within 0 to 6.
float EventChance(const CVQCountry& country, int kind) {
    const float chances[7] = {country.ambush,        country.assault, country.breakthrough,
                              country.counterattack, country.delay,   country.encirclement,
                              country.tactical_withdrawal};
    return chances[kind];
}

}  // namespace

// Rolls in two stages: the leader's skill decides whether events are tried at all, then each kind
// of this side is tried in turn. Nothing is rolled if the battle already has an event or the side
// has no leader.
void CVQCombatant::RollCombatEvents() {
    CVQCombat& battle = *m_battle;
    const CVQCountry* country = ::GetCountry(m_leaderCountry);
    if (battle.m_combatEvent >= 0 || !country || !m_leader) return;
    // Squared skill is the chance out of 1000, so skill 5 passes 25 times in 1000.
    int b = m_leader->m_skill * m_leader->m_skill;
    bool hq = false;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsInHQRange()) hq = true;
    if (hq) b = static_cast<int>(static_cast<float>(b) * 1.0f);  // the owner's HQ combat-event factor
    CRandomGenerator& random = battle.m_random;
    // Draws come from the battle's own generator. Adding, dropping or reordering one shifts every
    // later draw, and machines that must agree would drift apart.
    if (random.Next() % 1000 >= b) return;
    const int* kinds = m_attacking ? kAttackerEvents : kDefenderEvents;
    const size_t count = m_attacking ? std::size(kAttackerEvents) : std::size(kDefenderEvents);
    for (size_t i = 0; i < count; ++i) {
        const int k = kinds[i];
        // A headquarters in range triples the base chance before the trait adds its flat points:
        // 0.05 becomes 5, then 15.
        float p = EventChance(*country, k) * 100.0f * (hq ? 3.0f : 1.0f);
        if (m_leader->HasTrait(kEventTraits[k])) p += MiscCombat(66);
        // The chance is cut to a whole number, so 15.9 succeeds on draws 0 to 14 and anything
        // below 1 cannot succeed.
        if (random.Next() % 100 >= static_cast<int>(p)) continue;
        // Every machine rolls the same: the record is set here and sent to nobody.
        auto record = std::make_unique<CVQIntEvent>(_CVQEVT_SET_COMBAT_EVENT_, battle.GetID(), k);
        record->StampDate(GetCurrentDate());
        CVQEvent::ProcessNow(std::move(record));
        return;
    }
}
