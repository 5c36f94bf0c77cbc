// What a stack of units tells a viewing country: the intelligence value behind the detail, the
// count label, the tooltip, the fleet's screening ratio, and the one mission order for all.
#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/politics/DomesticPolicy.h"
#include "events/VQEvent.h"
#include "military/DivisionTemplate.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Difficulty.h"
#include "rules/Modifiers.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Level at which FormatStackCount prints the exact number; GetStackDetailLevel also stops its walk
// once it is reached.
constexpr int kFullDetail = 5;
// Starting value for a country's own and friendly units, and the tooltip threshold for listing
// units one by one.
constexpr float kFullIntelligence = 100.0f;
// The difficulty category of intelligence.
constexpr int kDifficultyIntelligence = 9;
// The modifier kind that sharpens what a country learns of foreign units ("unit_intel_mod").
constexpr int kModifierUnitIntelligence = 20;

// IsCapitalShip excludes these types, so a division counts as a screen or a capital ship but not
// both.
bool IsScreen(int type) {
    return type == 22 || type == 25;
}

// Capital ships: every ship but screens, submarines and transports.
bool IsCapitalShip(int type) {
    // Leaves types 21, 23, 24, 26 and 27.
    return type >= 21 && type <= 30 && !IsScreen(type) && type != 28 && type != 29 && type != 30;
}

// Wider than the fighter and bomber groups of GroupOf: types 19 and 20 are air here but have no
// group there.
bool IsAirType(int type) {
    return type >= 12 && type <= 20;
}

// Division groups of the detailed tooltip, with their names.
enum EStackGroup { kGroupInfantry, kGroupCavalry, kGroupArmor, kGroupFighter, kGroupBomber, kGroupCount };
// Indexed by EStackGroup, so the order must match the enum. The tooltip also loops over infantry
// to armor as land and fighter to bomber as air, so a new group has to go on the right side of
// that split.
constexpr const char* kGroupNames[kGroupCount] = {"NAME_INFANTRY", "NAME_CAVALRY", "NAME_ARMOR", "NAME_FIGHTER",
                                                  "T_BOMBER"};

// The single types are tested before the range at the end, which would otherwise take 1, 4 and 5
// as infantry. Type 10 and types from 19 up return -1, and the tooltip leaves those out of its
// group totals.
int GroupOf(int type) {
    if (type == 1) return kGroupCavalry;
    if (type == 4 || type == 5) return kGroupArmor;
    if (type == 12 || type == 13) return kGroupFighter;
    if (type >= 14 && type <= 18) return kGroupBomber;
    if (type <= 11 && type != 10) return kGroupInfantry;
    return -1;
}

const char* StackText(const char* key) {
    return g_text.Lookup(key);
}

// "T_X" for exactly one, "T_XS" otherwise.
const char* CountWord(int count, const char* one, const char* many) {
    return StackText(count == 1 ? one : many);
}

// A removed node can still be linked in the list, so every walk goes through this and must test
// the result for null.
const CVQUnit* LiveStackUnit(const CList<CVQUnit*>::Node* node) {
    return node->removed ? nullptr : node->value;
}

// The tooltip sorts units under countries by this, while GetStackDetailLevel goes by the owner.
int ControllerOf(const CVQUnit& unit) {
    return unit.m_controller != CVQUnit::kNoController ? unit.m_controller : unit.m_owner;
}

// Halves round away from zero: 2.5 gives 3.
int Rounded(float value) {
    return static_cast<int>(std::lround(value));
}

// A count shown in groups of `divisor`: rounded, at least 1 when there is any.
int GroupCount(int count, int divisor) {
    // Zero stays zero so that the caller can leave the line out. With divisor 5, 1 division gives
    // 0.2, rounds to 0 and is lifted to 1, while 13 gives 2.6 and becomes 3.
    if (count == 0) return 0;
    return std::max(1, Rounded(static_cast<float>(count) / static_cast<float>(divisor)));
}

}  // namespace

// How well the viewer knows the other country's units, on a scale where friends start at 100. The
// result is not clamped: it may be negative or exceed 100, and callers compare it with thresholds.
float CVQUnitList::GetIntelligenceValue(const CVQCountry& viewer, const CVQCountry& other) {
    float value = kFullIntelligence;
    // The formula is skipped for the viewer itself, an ally by relation, a member of the same
    // alliance and a country whose overlord is the viewer. The alliance pointer is tested first,
    // so two countries without an alliance do not match.
    if (&viewer != &other && !viewer.GetRelation(other.GetIndex()).allied &&
        !(viewer.alliance && viewer.alliance == other.alliance) && other.overlord != viewer.GetIndex()) {
        // A country without a policy gets 5, which makes the freedom factor below exactly 1.
        const int freedom = other.policy ? other.policy->freedom : 5;
        // The viewer's detection minus the other side's concealment, which shrinks by a tenth per
        // step of freedom above 5. With no difficulty modifiers, detection 60, enemy detection 30
        // and freedom 7, this is 60 - 70 * 0.8 = 4; with freedom 3 it is 60 - 70 * 1.2 = -24.
        value = (1.0f + GetDifficultyModifier(viewer.GetIndex(), kDifficultyIntelligence)) * viewer.army_detection -
                (1.0f + GetDifficultyModifier(other.GetIndex(), kDifficultyIntelligence)) *
                    (100.0f - other.enemy_army_detection) * (1.0f - static_cast<float>(freedom - 5) * 0.1f);
    }
    // The modifier sum is a fraction, so 0.1 adds 10 points. It is added to the 100 of friends as
    // well.
    return value +
           100.0f * SumModifiersOfList(viewer.GetIndex(), g_modifiers.lists[kModifierUnitIntelligence]);
}

// Turns a count into text as exact as the detail level allows. Levels below 3 all give a bare
// question mark.
std::string CVQUnitList::FormatStackCount(int count, int level) {
    if (level >= kFullDetail) return FormatText("%d", count);
    // Integer division rounds down to a multiple of 3, with 1 as the floor: 8 shows as "6?" and 2
    // as "1?". The next level does the same with 5, so 13 shows as "10?".
    if (level == 4) return FormatText("%d?", std::max(1, count / 3 * 3));
    if (level == 3) return FormatText("%d?", std::max(1, count / 5 * 5));
    return "?";
}

// Gives the level from 0 to 5 that GetStackCountLabel passes to FormatStackCount. One friendly
// unit opens the whole stack, and a list with no live unit of a known owner stays at 0.
int CVQUnitList::GetStackDetailLevel(const CVQCountry& viewer) const {
    int level = 0;
    for (auto* node = GetHeadNode(); node && level < kFullDetail; node = node->next) {
        const CVQUnit* unit = LiveStackUnit(node);
        const CVQCountry* owner = unit ? GetCountry(unit->m_owner) : nullptr;
        if (!owner) continue;
        // Control counts in both directions here, whichever of the two countries holds it.
        if (owner == &viewer || viewer.control[owner->GetIndex()] || owner->control[viewer.GetIndex()] ||
            (viewer.alliance && viewer.alliance == owner->alliance)) {
            level = kFullDetail;
            continue;
        }
        // The bounds are exclusive: 15 gives level 4, 5 gives level 3, and exactly 0 gives level
        // 2. A value of -20 or less leaves the level as it was.
        const float g = GetIntelligenceValue(viewer, *owner);
        if (g > 20.0f)
            level = kFullDetail;
        else if (g > 10.0f)
            level = 4;
        else if (g > 0.0f)
            level = 3;
        else if (g > -20.0f)
            level = 2;
    }
    return level;
}

// Counts divisions, not units, in the units whose kind equals the layer. The detail level comes
// from the whole stack, other layers included.
std::string CVQUnitList::GetStackCountLabel(const CVQCountry& viewer, int layer) const {
    const int level = GetStackDetailLevel(viewer);
    int air = 0, other = 0;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = LiveStackUnit(node);
        if (!unit || unit->m_kind != layer) continue;
        // At sea only the units the viewer sees are counted.
        const CProvince* province = unit->GetProvince();
        if (province && province->IsWater() && !unit->IsVisibleTo(viewer.GetIndex())) continue;
        for (const auto& division : unit->m_divisions)
            (division && IsAirType(division->m_type) ? air : other) += 1;
    }
    // Air comes first: 7 air and 4 other divisions at level 4 read "6?/3?".
    if (air > 0 && other > 0) return FormatStackCount(air, level) + "/" + FormatStackCount(other, level);
    if (air > 0) return FormatStackCount(air, level);
    if (other > 0) return FormatStackCount(other, level);
    return std::string();
}

// Screens per capital ship across all fleets in the list, capped at 1. Submarines and transports
// enter neither count.
float CVQUnitList::GetScreeningRatio() const {
    int screens = 0, others = 0;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = LiveStackUnit(node);
        if (!unit || !unit->IsFleet()) continue;
        for (const auto& division : unit->m_divisions) {
            if (!division) continue;
            if (IsScreen(division->m_type))
                ++screens;
            else if (IsCapitalShip(division->m_type))
                ++others;
        }
    }
    // Also catches a stack without capital ships, which keeps the division below from dividing by
    // zero. Three screens for four capital ships give 0.75.
    if (screens >= others || others == 0) return 1.0f;
    if (screens == 0) return 0.0f;
    return static_cast<float>(screens) / static_cast<float>(others);
}

// Sends one mission event per unit that is not retreating, then, if asked, a single move order for
// the list as a whole.
void CVQUnitList::SetMissionForAll(int type, int target, bool addDestination, const CGameDate& start,
                                   const CGameDate& end) const {
    // IDs are gathered before any event is processed, because an event may change the list while
    // it is being walked.
    std::vector<CVQID> units;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (const CVQUnit* unit = LiveStackUnit(node); unit && !unit->m_retreating) units.push_back(unit->GetID());
    for (const CVQID& id : units) {
        SMissionOrder order;
        order.type = type;
        order.target = target;
        order.unit = id;
        order.scope = 0;
        order.percentage = 0.0f;
        order.day = order.night = true;
        order.start = start;
        order.end = end;
        CVQEvent::ProcessBroadcastNow(MakeMissionEvent(id, order));
    }
    // The units also head for the target.
    if (addDestination) SendMoveOrder(target, 1, start);
}

// Works in two passes: first the controllers of the visible units, then one block per country
// whose detail depends on the intelligence value about that country.
std::string CVQUnitList::GetStackTooltip(const CVQCountry& viewer) const {
    std::vector<int> countries;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = LiveStackUnit(node);
        if (!unit || !unit->IsVisibleTo(viewer.GetIndex())) continue;
        const int country = ControllerOf(*unit);
        // Keeps each country once, in the order its first visible unit appears in the list.
        if (std::find(countries.begin(), countries.end(), country) == countries.end()) countries.push_back(country);
    }
    // The country heading is dropped when all visible units are the viewer's own.
    const bool viewerOnly = countries.size() == 1 && countries.front() == viewer.GetIndex();
    std::string text;
    for (size_t c = 0; c < countries.size(); ++c) {
        const CVQCountry* country = GetCountry(countries[c]);
        if (!country) continue;
        if (!viewerOnly) text += FormatText("%s:\n", country->GetName());
        const float g = GetIntelligenceValue(viewer, *country);
        std::vector<const CVQUnit*> units;
        int land = 0, air = 0, capital = 0, ships = 0;
        int groups[kGroupCount] = {};
        const CVQLeader* landLeader = nullptr;
        const CVQLeader* airLeader = nullptr;
        for (auto* node = GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = LiveStackUnit(node);
            if (!unit || ControllerOf(*unit) != countries[c] || !unit->IsVisibleTo(viewer.GetIndex())) continue;
            units.push_back(unit);
            const CVQLeader& leader = unit->GetCommander();
            // A reference to the pointer, so the assignment below updates the right one of the
            // two. The lowest rank number wins, and on a tie the earlier unit's leader stays.
            const CVQLeader*& best = unit->IsAir() ? airLeader : landLeader;
            if (!best || leader.m_rank < best->m_rank) best = &leader;
            for (const auto& division : unit->m_divisions) {
                if (!division) continue;
                const int type = division->m_type;
                if (IsAirType(type))
                    ++air;
                else if (IsCapitalShip(type))
                    ++capital;
                else if (type >= 21 && type <= 30)
                    ++ships;
                else
                    ++land;
                // Group totals are kept beside the four broad counts and are used in the band
                // above 40.
                if (const int group = GroupOf(type); group >= 0) ++groups[group];
            }
        }
        // Prints nothing when no unit of that sort was found or its leader has no name.
        auto leaderLine = [&](const CVQLeader* leader) {
            if (leader && !leader->m_name.empty()) text += FormatText("(%s)\n", leader->m_name.c_str());
        };
        // The order of these branches matters: the full listing comes first, then any stack with
        // ships, and the value bands apply to what is left. Below -20 a stack without ships
        // matches no branch and adds no detail.
        if (g >= kFullIntelligence) {
            for (size_t u = 0; u < units.size(); ++u) {
                const CVQUnit& unit = *units[u];
                const std::string& leader = unit.GetCommander().m_name;
                const double strength = unit.GetTotalStrength();
                const double organisation = unit.GetAverageOrganisation();
                text += leader.empty() ? FormatText("%s       (%.f/%.f)", unit.GetName(), strength, organisation)
                                       : FormatText("%s (%s)      (%.f/%.f)", unit.GetName(), leader.c_str(),
                                                    strength, organisation);
                if (unit.IsFleet()) {
                    int unitCapital = 0, unitScreens = 0;
                    for (const auto& division : unit.m_divisions) {
                        if (division && IsCapitalShip(division->m_type)) ++unitCapital;
                        if (division && IsScreen(division->m_type)) ++unitScreens;
                    }
                    // The looked-up text is itself the format string, so it must take two
                    // integers, capital ships before screens.
                    text += "\n" + FormatText(StackText("CORE_SCREENS"), unitCapital, unitScreens);
                } else if (unit.IsArmy() && unit.m_digIn > 0) {
                    text += " " + FormatText(StackText("DIGIN_MSG"), unit.m_digIn);
                }
                // Borrowed pointers, so that sorting for display leaves the unit's own division
                // order untouched.
                std::vector<const CDivision*> divisions;
                for (const auto& division : unit.m_divisions)
                    if (division) divisions.push_back(division.get());
                // Largest size class first; the stable sort keeps equal classes in the unit's
                // order, so classes 1, 3, 1 list as 3, 1, 1.
                std::stable_sort(divisions.begin(), divisions.end(), [](const CDivision* a, const CDivision* b) {
                    return a->GetShipSizeClass() > b->GetShipSizeClass();
                });
                for (const CDivision* division : divisions) {
                    text += FormatText("\n- %s (%.f/%.f)  %s", division->GetName(),
                                       static_cast<double>(division->m_strength),
                                       static_cast<double>(division->m_organisation),
                                       GetDivisionTypeName(division->m_type));
                    if (division->HasBrigade()) text += std::string("-") + GetBrigadeTypeName(division->GetBrigadeType());
                }
                // Ends the line between units but not after the last one, unlike the other
                // branches, whose lines all end with a break.
                if (u + 1 < units.size()) text += "\n";
            }
        } else if (capital + ships > 0) {
            leaderLine(landLeader);
            if (capital > 0) text += FormatText("- %d %s\n", capital, CountWord(capital, "T_CAPITAL_SHIP", "T_CAPITAL_SHIPS"));
            if (ships > 0) text += FormatText("- %d %s\n", ships, CountWord(ships, "T_SQUADRON", "T_SQUADRONS"));
            if (air > 0) {
                leaderLine(airLeader);
                text += FormatText("- %d %s\n", air, CountWord(air, "T_AIR_DIVISION", "T_AIR_DIVISIONS"));
            }
        } else if (g >= -20.0f && g <= 0.0f) {
            // In this band the viewer learns just whether there are up to three divisions or more,
            // and no leader is named.
            if (land > 0) text += FormatText(land <= 3 ? "- 1-3 %s\n" : "- > 3 %s\n", StackText("T_DIVISIONS"));
            if (air > 0) text += FormatText(air <= 3 ? "- 1-3 %s\n" : "- > 3 %s\n", StackText("T_AIR_DIVISIONS"));
        } else if (g > 0.0f && g <= 20.0f) {
            // A lower value gives coarser groups: 12 land divisions show as 2 corps at value 7 (12
            // / 5 = 2.4) and as 4 at value 15 (12 / 3).
            const int divisor = g <= 10.0f ? 5 : 3;
            const int corps = GroupCount(land, divisor);
            const int wings = GroupCount(air, divisor);
            if (corps > 0) {
                leaderLine(landLeader);
                text += FormatText("- %d %s\n", corps, StackText("T_ARMY_CORPS"));
            }
            if (wings > 0) {
                leaderLine(airLeader);
                text += FormatText("- %d %s\n", wings, CountWord(wings, "T_AIR_WING", "T_AIR_WINGS"));
            }
        } else if (g > 20.0f && g <= 40.0f) {
            // From here on the counts are exact, but this band still names neither leaders nor
            // division groups.
            if (land > 0) text += FormatText("- %d %s\n", land, CountWord(land, "T_DIVISION", "T_DIVISIONS"));
            if (air > 0) text += FormatText("- %d %s\n", air, CountWord(air, "T_AIR_DIVISION", "T_AIR_DIVISIONS"));
        } else if (g > 40.0f) {
            leaderLine(landLeader);
            for (int group = kGroupInfantry; group <= kGroupArmor; ++group)
                if (groups[group] > 0)
                    text += FormatText("- %d %s %s\n", groups[group], StackText(kGroupNames[group]),
                                       CountWord(groups[group], "T_DIVISION", "T_DIVISIONS"));
            // The air leader is named only if a fighter or bomber line will follow.
            if (groups[kGroupFighter] + groups[kGroupBomber] > 0) leaderLine(airLeader);
            for (int group = kGroupFighter; group < kGroupCount; ++group)
                if (groups[group] > 0)
                    text += FormatText("- %d %s %s\n", groups[group], StackText(kGroupNames[group]),
                                       CountWord(groups[group], "T_DIVISION", "T_DIVISIONS"));
        }
        // After a summary block this makes a blank line; after a full listing it just ends the
        // last line.
        if (c + 1 < countries.size()) text += "\n";
    }
    return text;
}
