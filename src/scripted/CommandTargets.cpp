// The preparation of an event's commands when it fires: placeholders in which, value and where
// become concrete targets for the event's country, drawn from the shared generator that every
// machine seeded alike, and commands that can no longer take effect are taken out (or, in a
// random event, make the event fail). The candidate lists keep the order of the lists they are
// taken from, so every machine picks the same one.
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "country/politics/Minister.h"
#include "core/Random.h"
#include "core/Utilities.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "rules/Global.h"
#include "core/GameDate.h"
#include "scripted/GameEvent.h"
#include "shell/Console.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <utility>

namespace {

bool MinisterExists(int id) { return LookupDynamicObject(CVQID(kIdTypeMinister, id)) != nullptr; }

// Guards every index into g_provinces in this file: a null array, a negative id (a placeholder
// left unresolved) and an id past the end all answer false. Id 0 passes, so rules that exclude it
// test for at least 1 themselves.
bool IsProvince(int id) { return g_provinces && id >= 0 && id < g_provinceCount; }

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// One of the candidates by a draw; none drawn for an empty list.
template <class T>
bool Pick(const std::vector<T>& candidates, T& picked) {
    // Returns before VQRand is called, so an empty list uses up no draw and leaves picked as the
    // caller set it. Machines that build the same lists therefore stay at the same place in the
    // shared sequence.
    if (candidates.empty()) return false;
    // The remainder turns the draw into an index: a draw of 17 over 5 candidates gives index 2.
    picked = candidates[static_cast<size_t>(VQRand()) % candidates.size()];
    return true;
}

int CapitalOf(const CVQCountry& country) { return country.GetCapitalProvince(); }

CVQLeader* LeaderOf(int id) { return dynamic_cast<CVQLeader*>(LookupIdentity(CVQID(kIdTypeLeader, id))); }

// The country's leaders, then the leader of each of its units.
std::vector<CVQLeader*> LeadersOf(CVQCountry& country) {
    // A leader who is in the table and also commands a unit is entered twice, which doubles that
    // leader's chance in a draw.
    std::vector<CVQLeader*> leaders;
    for (auto* node = country.leadertable.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) leaders.push_back(node->value);
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_leader) leaders.push_back(node->value->m_leader);
    return leaders;
}

std::vector<CVQUnit*> UnitsOf(CVQCountry& country) {
    // The unit list may hold units whose m_owner is another country; the owner test leaves them
    // out.
    std::vector<CVQUnit*> units;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_owner == country.GetIndex()) units.push_back(node->value);
    return units;
}

// The id comes as a float because a command keeps it in its value field. Whole numbers up to
// 16,777,216 pass through a float unchanged. An object of another class under the same id gives
// null through the cast.
CDivision* DivisionOf(int type, float id) {
    return dynamic_cast<CDivision*>(LookupDynamicObject(CVQID(static_cast<uint16_t>(type), static_cast<int32_t>(id))));
}

CTechnologyTeam* TeamOf(int id) { return dynamic_cast<CTechnologyTeam*>(LookupDynamicObject(CVQID(kIdTypeTechTeam, id))); }

// The technologies the taker could steal from the holder: the holder's, in its list order, that
// the taker has neither researched nor holds as a blueprint.
std::vector<int> TechnologiesToTake(const CVQCountry& taker, const CVQCountry& holder) {
    std::vector<int> ids;
    for (auto* node = holder.techapps.GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        if (taker.techapps.Contains(node->value) || taker.blueprints.Contains(node->value)) continue;
        ids.push_back(node->value.id);
    }
    return ids;
}

// Whole months from the date to today: twelve a year plus the months.
int MonthsSince(const CGameDate& date) {
    // The difference is itself a CGameDate and is read as a span: year 5 and month 2 give 5 * 12 +
    // 2 = 62. Left-over days are not counted.
    const CGameDate passed = GetCurrentDate() - date;
    return passed.GetYear() * 12 + passed.GetMonth();
}

}  // namespace

// The actions are resolved in their stored order, and that order decides which draw goes to which
// action. Changing it would change the picks.
void CVQGameEvent::ResolveAllCommandTargets() {
    for (CVQCommandList& action : actions) ResolveCommandTargets(action);
}

// Works through the commands in list order: the fields are reset, the general placeholders filled
// in, and then the rules for single types may replace the result. Since the general step
// overwrites which and where, those rules mostly test parsedWhich and parsedWhere. The taken list
// starts empty for each action, so two actions may still pick the same leader or technology.
void CVQGameEvent::ResolveCommandTargets(CVQCommandList& action) {
    std::vector<std::pair<int, int>> taken;  // {command type, id} picks that must differ
    for (auto& owned : action.commands) {
        CVQCommand& c = *owned;
        // Starting again from the parsed fields lets an event that fires more than once resolve
        // its placeholders anew, instead of keeping the targets of its previous firing.
        c.value = c.parsedValue;
        c.which = c.parsedWhich;
        c.where = c.parsedWhere;
        // Without a country just the reset is done. Negative placeholders then stay negative in
        // which, and IsCommandValid refuses them.
        if (!country) continue;
        const int self = country->GetIndex();
        if (c.where == -1) c.where = self;
        // General meaning of which: -1 the country itself, -2 its capital, -3 the target stored by
        // an earlier pick, and for type 4 also 1 for the country itself. g_lastRandomTarget is
        // global, so -3 can reach back to an earlier command. Province, leader and minister picks
        // store it; team, unit, division and technology picks do not. A -4 passes through
        // unchanged.
        if (c.which == -1)
            c.which = self;
        else if (c.which == -2)
            c.which = CapitalOf(*country);
        else if (c.which == -3)
            c.which = g_lastRandomTarget;
        else if (c.which == 1 && c.type == 4)
            c.which = self;

        // A random province of the country's own.
        if (c.parsedWhich == -1 || c.parsedWhich == -4) {
            // A type missing from the switch below collects no candidates, so Pick draws nothing
            // and which keeps the general meaning it was given above.
            std::vector<int> candidates;
            for (int id : country->ownedprovinces) {
                if (!IsProvince(id)) continue;
                const CProvince& p = g_provinces[id];
                bool pass = false;
                switch (c.type) {
                    case 0: pass = p.owner == country && !Contains(country->nationalprovinces, id); break;
                    // Type 9 wants more than 1 manpower left after the change. With value -3 a
                    // province with 4.5 passes (1.5 left) and one with 3.5 does not (0.5 left).
                    case 9: pass = p.manpower + c.value > 1.0f; break;
                    case 19: pass = p.owner == country; break;
                    case 87: pass = true; break;
                    // For type 276, -1 accepts any owned province, while -4 asks for one where
                    // building 9 has a size above zero.
                    case 276: pass = c.parsedWhich == -1 || p.GetBuilding(9).size > 0.0f; break;
                    default: break;
                }
                if (pass) candidates.push_back(id);
            }
            int picked = 0;
            if (Pick(candidates, picked)) c.which = g_lastRandomTarget = picked;
        }
        // For type 224 which is the building slot and where the province. A positive value looks
        // for provinces where it can be built, a negative one for provinces that have some of it,
        // and a value of 0 finds no candidates.
        if (c.type == 224 && c.parsedWhere < 0) {
            std::vector<int> candidates;
            for (int id : country->ownedprovinces) {
                if (!IsProvince(id)) continue;
                const CProvince& p = g_provinces[id];
                // A slot number outside the building table counts as level 0, which avoids reading
                // past the table.
                const float level = c.which >= 0 && c.which < kProvinceBuildingSlots ? p.GetBuilding(c.which).size : 0.0f;
                if (c.value > 0.0f) {
                    // With -4 the province must also be one of the national provinces and already
                    // have the building; other negative placeholders need just the permission to
                    // build.
                    if (c.parsedWhere == -4 && (!Contains(country->nationalprovinces, id) || level <= 0.0f)) continue;
                    if (!country->CanBuildInProvince(c.which, id)) continue;
                    candidates.push_back(id);
                } else if (c.value < 0.0f && level > 0.0f) {
                    candidates.push_back(id);
                }
            }
            int picked = 0;
            if (Pick(candidates, picked)) c.where = g_lastRandomTarget = picked;
        }
        // For type 228 with which 0 the division is given by name in text and its country in
        // value. On a match, which and value become the division's type and id. Units are searched
        // first, then the country's own divisions list, and a match in the latter is written last
        // and stands.
        if (c.type == 228 && c.parsedWhich == 0) {
            // The holder has to be looked up before the loops, because a match overwrites value,
            // which until then is the country index.
            if (CVQCountry* holder = GetCountry(static_cast<int>(c.value))) {
                bool found = false;
                for (CVQUnit* unit : UnitsOf(*holder)) {
                    for (const auto& division : unit->m_divisions) {
                        if (!EqualNoCase(division->GetName(), c.text.c_str())) continue;
                        c.which = division->GetID().type;
                        c.value = static_cast<float>(division->GetID().id);
                        found = true;
                        break;
                    }
                    // The inner break leaves just the division loop; this one ends the search
                    // through the units.
                    if (found) break;
                }
                for (const auto& division : holder->divisions) {
                    if (!division || !EqualNoCase(division->GetName(), c.text.c_str())) continue;
                    c.which = division->GetID().type;
                    c.value = static_cast<float>(division->GetID().id);
                    break;
                }
            }
        }
        if (c.type == 50 && c.which == 0) c.which = self;
        if (c.type >= 59 && c.type <= 62 && c.parsedWhich < 0) {
            // Teams at work this year; -2 those in the country's research slots, -3 the others.
            const int year = GetCurrentDate().GetYear();
            std::vector<int> candidates;
            for (auto* node = country->tech_team.GetHeadNode(); node; node = node->next) {
                const CTechnologyTeam* team = node->removed ? nullptr : node->value;
                // The start year counts and the end year does not: a team with 1936 and 1940 is a
                // candidate from 1936 to 1939.
                if (!team || team->m_startYear > year || team->m_endYear <= year) continue;
                if (c.parsedWhich == -2 && !team->IsAvailableTo()) continue;
                if (c.parsedWhich == -3 && team->IsAvailableTo()) continue;
                candidates.push_back(team->GetID().id);
            }
            int picked = 0;
            // With no team to pick, which becomes 0, so that the country index or capital filled
            // in above is not taken for a team id.
            c.which = Pick(candidates, picked) ? picked : 0;
        }
        if ((c.type == 20 || c.type == 54 || c.type == 73) && c.parsedWhich == -1) {
            CVQLeader* picked = nullptr;
            if (Pick(LeadersOf(*country), picked)) c.which = g_lastRandomTarget = picked->GetID().id;
        }
        // Takes the leader with the lowest loyalty without a draw; on a tie the first in the list
        // stays. The taken list makes a second such command in the same action go on to the next:
        // with loyalties 3, 1 and 2 the first command takes the 1 and the second the 2.
        if (c.type == 20 && c.parsedWhich == -2) {
            CVQLeader* least = nullptr;
            for (CVQLeader* leader : LeadersOf(*country)) {
                if (std::find(taken.begin(), taken.end(), std::make_pair(20, leader->GetID().id)) != taken.end())
                    continue;
                if (!least || leader->m_loyalty < least->m_loyalty) least = leader;
            }
            if (least) {
                c.which = g_lastRandomTarget = least->GetID().id;
                taken.emplace_back(20, least->GetID().id);
            }
        }
        // Ministers in office come first, where id 0 marks an empty post, then the dormant ones.
        // Ids that no longer lead to a minister are left out, so a draw cannot land on them.
        if ((c.type == 22 || c.type == 63 || c.type == 74) && c.parsedWhich == -1) {
            std::vector<int> candidates;
            for (const CVQID& id : country->ministers)
                if (id.id != 0 && MinisterExists(id.id)) candidates.push_back(id.id);
            for (const CVQID& id : country->dormant_ministers)
                if (MinisterExists(id.id)) candidates.push_back(id.id);
            int picked = 0;
            if (Pick(candidates, picked)) c.which = g_lastRandomTarget = picked;
        }
        // Units are resolved here when the command's when is 0 or less; otherwise which keeps its
        // general meaning. The parsed value is put back first, because here -1, -2 and -3 stand
        // for land, naval and air, not for the country, its capital and the last target.
        if ((c.type == 107 || c.type == 108) && c.when <= 0) {
            c.which = c.parsedWhich;
            if (c.parsedWhich <= -1 && c.parsedWhich >= -3) {
                static constexpr int kKinds[] = {kUnitLand, kUnitNaval, kUnitAir};
                // Maps -1, -2 and -3 to the indexes 0, 1 and 2; the range test above keeps other
                // values out of the table.
                const int kind = kKinds[-c.parsedWhich - 1];
                std::vector<CVQUnit*> candidates;
                for (CVQUnit* unit : UnitsOf(*country))
                    if (unit->m_kind == kind) candidates.push_back(unit);
                CVQUnit* picked = nullptr;
                if (Pick(candidates, picked)) {
                    c.which = picked->CVQDynamicObject::GetID().type;
                    c.value = static_cast<float>(picked->CVQDynamicObject::GetID().id);
                } else {
                    // Marks that no unit of the kind exists, with a number outside the three kind
                    // placeholders.
                    c.which = -4;
                }
            }
        }
        // The draw is over divisions, not units, so a unit with three divisions is three times as
        // likely to be hit as a unit with one. Divisions outside a unit are not candidates.
        if ((c.type == 227 || c.type == 228 || c.type == 230) && c.parsedWhich == -1) {
            std::vector<CDivision*> candidates;
            for (CVQUnit* unit : UnitsOf(*country))
                for (const auto& division : unit->m_divisions) candidates.push_back(division.get());
            CDivision* picked = nullptr;
            if (Pick(candidates, picked)) {
                c.which = picked->GetID().type;
                c.value = static_cast<float>(picked->GetID().id);
            }
        }
        if (c.type == 68 && c.parsedWhich < 0) {
            // The nine areas in a drawn order; the first technology in the asked state wins.
            const int wanted = c.parsedWhich == -1 ? kResearchable : kResearchUnderWay;
            bool visited[kTechnologyAreaCount] = {};
            const CTechnologyApp* found = nullptr;
            for (int round = 0; round < kTechnologyAreaCount && !found; ++round) {
                // One draw per round; if that area was already visited, the search steps on to the
                // next free one, going from the last area back to 0. A free area is certain to
                // exist, as there are no more rounds than areas. The number of draws depends on
                // when a technology is found, so research states must agree between machines.
                int area = VQRand() % kTechnologyAreaCount;
                while (visited[area]) area = (area + 1) % kTechnologyAreaCount;
                visited[area] = true;
                const CTechnology* technology = g_technologies[static_cast<size_t>(area)].get();
                if (!technology) continue;
                for (const auto& app : technology->applications) {
                    const int id = app->GetID().id;
                    // Skips a technology that an earlier command of this action picked, so two
                    // commands of type 68 get different ones.
                    if (std::find(taken.begin(), taken.end(), std::make_pair(68, id)) != taken.end()) continue;
                    if (app->GetResearchState(*country) != wanted) continue;
                    found = app.get();
                    break;
                }
            }
            // -1 means that no area had a fitting technology, and IsCommandValid then refuses the
            // command.
            c.which = found ? found->GetID().id : -1;
            if (found) taken.emplace_back(68, c.which);
        }
        if (c.type == 229 && c.where == 0) c.where = CapitalOf(*country);
        // Must follow the steps that settle which, since which names the country to take from.
        // Value receives the drawn technology id, or -1 when there is no such country or nothing
        // new to take, and type 67 is then refused because its value is below 1.
        if (c.type == 67 && c.parsedValue < 1.0f && c.which != -1) {
            const CVQCountry* holder = GetCountry(c.which);
            int picked = -1;
            if (holder) {
                const std::vector<int> candidates = TechnologiesToTake(*country, *holder);
                if (!Pick(candidates, picked)) picked = -1;
            }
            c.value = static_cast<float>(picked);
        }
    }
}

// Judges the resolved which, value and where, so the targets must be resolved first. The meaning
// of which depends on the type: a country, province, leader, minister, team or technology id, or a
// division's type with its id in value.
bool CVQGameEvent::IsCommandValid(const CVQCommand& c) const {
    if (c.outOfRange) return false;
    // Answered ahead of the test for a negative which, because these types may rightly still carry
    // a negative unit placeholder. Any unit in the list is enough.
    if (c.type == 107 || c.type == 108) return country && !country->GetUnitList().IsEmpty();
    if (c.which < 0) return false;
    CVQCountry* target = GetCountry(c.which);
    // Without a country every test that asks about it fails; nothing is read through it.
    static const std::vector<int> kNoProvinces;
    const std::vector<int>& cores = country ? country->nationalprovinces : kNoProvinces;
    const int self = country ? country->GetIndex() : -1;
    // Control and ownership are separate: controls asks about the event's country alone, owns
    // about whichever country is passed, and both answer false for a null country or a bad
    // province id.
    auto controls = [&](int id) { return country && IsProvince(id) && g_provinces[id].controller == country; };
    auto owns = [&](const CVQCountry* who, int id) { return who && IsProvince(id) && g_provinces[id].owner == who; };
    switch (c.type) {
        case 0: case 9: case 75: case 76: case 77: case 78: case 79: case 87: case 14: case 19:
            return controls(c.which);
        case 2: return target && country && !country->GetRelation(c.which).allied && !country->IsAtWarWith(c.which);
        // The same answer on every machine: a client tests it as the host does.
        case 3: return target && IsComputerRun(*target);
        case 5: case 20: case 54: case 55: case 56: case 57: case 73: return LeaderOf(c.which) != nullptr;
        // The reverse of the usual test: these types need a which that names no existing country.
        case 6: case 29: return !target;
        case 7: case 8: case 13: case 105: case 106: case 251: case 252: return target != nullptr;
        case 103: return c.whichToken == 0 || target;
        case 15: return country && !Contains(cores, c.which);
        // The province in value must belong to either of the two countries, or be controlled by
        // the event's country while country 443 owns it. The last test for a non-null owner
        // matters when country 443 does not exist: null would otherwise equal null and an unowned
        // province would pass.
        case 17: {
            const int p = static_cast<int>(c.value);
            return target && (owns(country, p) || owns(target, p) ||
                              (controls(p) && IsProvince(p) && g_provinces[p].owner == GetCountry(443) &&
                               g_provinces[p].owner));
        }
        case 18: return owns(country, static_cast<int>(c.value)) && target;
        case 21: {
            const CVQLeader* leader = LeaderOf(c.which);
            return leader && c.where != 0 && leader->m_countryId != c.where;
        }
        case 22: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43:
        case 44: case 45: case 46: case 47:
            return MinisterExists(c.which);
        case 23: case 24: case 59: case 60: case 61: case 62: return TeamOf(c.which) != nullptr;
        case 58: return TeamOf(static_cast<int>(c.value)) != nullptr;
        case 25: {
            const CTechnologyTeam* team = TeamOf(c.which);
            return team && c.where != 0 && GetCountry(c.where) && team->m_country != c.where;
        }
        case 27: return target && country && country->CanDeclareWarOn(c.which, false);
        // The country test has to come first, since self is -1 without a country and would index
        // before the array.
        case 28: return target && country && !g_humanPlayerFlags[self];
        case 30: return target && country && !country->GetRelation(c.which).war;
        case 67: return target && c.value >= 1.0f;
        case 68: return c.which >= 1;
        // The relation is read from the target's side towards the event's country, as it is for
        // types 104 and 247.
        case 101: return target && country && target->GetRelation(self).war;
        case 104: return target && country && !target->GetRelation(self).access;
        case 247: return target && country && target->GetRelation(self).access;
        case 224: return c.where >= 1 && c.which >= 1 && c.which <= 36;
        case 227: case 228: case 230: {
            CDivision* division = DivisionOf(c.which, c.value);
            // A division listed among the sunk ships still resolves to an object, so it has to be
            // excluded by name of the list. Without g_global there is no such list and the
            // division passes.
            return division && !(g_global && g_global->sunkShips.Contains(division));
        }
        case 283: case 284: {
            const CDivision* division = DivisionOf(c.which, c.value);
            // The two types are opposites: 283 needs an unlocked division, 284 a locked one.
            return division && division->m_locked == (c.type == 284);
        }
        case 242: case 270: return LookupIdentity(CVQID(kIdTypeTechnology, c.which)) != nullptr;
        case 248: case 249: {
            if (!target || !GetCountry(c.where)) return false;
            // Splits one condition between two types: after 62 months type 248 is valid and 249 is
            // not, after 59 months the other way round.
            const bool longAgo = MonthsSince(target->GetRelation(c.where).guaranteed) >= 60;
            return longAgo == (c.type == 248);
        }
        case 229: {
            const CDivision* division = DivisionOf(c.which, c.value);
            return division && division->m_unit;
        }
        case 244: return country && country->alliance != nullptr;
        case 245: return country && country->HasOverlord();
        case 246: return target && country && target->overlord == self;
        case 254: case 255: {
            CVQCountry* other = GetCountry(c.where);
            if (!target || !other) return false;
            // Type 254 needs no non-aggression entry between the two countries, type 255 needs
            // one.
            return (target->GetRelation(c.where).nonAggression != 0) == (c.type == 255);
        }
        case 257: return target && GetCountry(c.where);
        case 276: return c.which >= 1 && owns(country, c.which);
        // Types without a rule of their own have passed just the tests for outOfRange and a
        // negative which.
        default: return true;
    }
}

// Returns false only for a random event, at its first invalid command and with the list untouched.
// Otherwise invalid commands are erased and the answer is true, even if the list ends up empty.
// The index stays put after an erase, because the next command has moved into that place.
bool CVQGameEvent::PruneInvalidCommands(CVQCommandList& action) {
    for (size_t i = 0; i < action.commands.size();) {
        if (IsCommandValid(*action.commands[i])) {
            ++i;
            continue;
        }
        if (random) return false;
        // Removed for good: a later firing sees only the commands that survived.
        action.commands.erase(action.commands.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

// Stops at the first action that fails, so later actions are then neither checked nor pruned. The
// message table is indexed by action and needs an entry for each one up to kActionCount.
bool CVQGameEvent::CheckActionsValid() {
    static constexpr const char* kMessages[] = {"CommandList A is currently Invalid", "CommandList B is currently Invalid",
                                                "CommandList C is currently Invalid", "CommandList D is currently Invalid"};
    for (int i = 0; i < kActionCount; ++i) {
        if (PruneInvalidCommands(actions[static_cast<size_t>(i)])) continue;
        if (g_console) g_console->PrintError(kMessages[i]);
        return false;
    }
    return true;
}
