// The hourly step of a unit's mission, decided on the host: whether it acts now, which province
// of its scope it goes for, and the orders that move it there, back to base or off the mission.
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "shell/GameMessages.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The owner id that IsAtWar treats as hostile to every other id, without asking a country for its
// wars.
constexpr int kMissionRebels = 443;
constexpr int kUnitWindowNumber = 5;
constexpr float kWornStockRatio = 0.2f;
// A fleet standing in port must refill both stocks to this share before it is active, far above
// the 0.2 at which it counts as worn, so it does not sail out only to turn back at once.
constexpr float kPortReadyRatio = 0.9f;
constexpr float kBaseReadyRatio = 0.1f;
constexpr float kReservesShare = 0.4f;

bool IsBadWeather(const CProvince* province) {
    return province && (province->weather == kWeatherStorm || province->weather == kWeatherBlizzard);
}

// Types that stay inactive while the owner's war summary is zero. Ground attack (10), interdiction
// (11) and the convoy raid by air (19) are not among them.
bool IsWarOnlyType(int type) {
    return type == 9 || (type >= 12 && type <= 18) || (type >= 21 && type <= 25) || type == 27 || type == 29;
}

bool MissionHasAirBaseAt(int province) {
    const CProvince* p = GetProvince(province);
    return p && p->HasBuilding(kBuildingTypeAirBase);
}

// Stricter than the idle test inside RunLandMission, which does not look at bombardment.
bool IsIdle(const CVQUnit& unit) {
    return !unit.IsInCombat() && !unit.IsInBombardment() && !unit.HasPath() && !unit.m_retreating;
}

// Rebels are at war with all but themselves; otherwise the answer comes from the first country,
// and an unknown one is at war with nobody.
bool IsAtWar(int a, int b) {
    if (a == kMissionRebels || b == kMissionRebels) return a != b;
    const CVQCountry* country = GetCountry(a);
    return country && country->IsAtWarWith(b);
}

// A province that is off the map or has no owner gives false, which makes the missions that need
// an enemy target cancel themselves.
bool TargetOwnerAtWar(const CVQUnit& unit, int target) {
    const CProvince* p = GetProvince(target);
    return p && p->owner && IsAtWar(unit.m_owner, p->GetOwnerId());
}

// The country or a partner of its alliance.
bool IsOnSideOf(int country, int other) {
    if (country == other) return true;
    const CVQCountry* c = GetCountry(country);
    return c && c->IsAlliedWith(other);
}

// One unit of the country or of an ally is enough to make the whole side count as its own.
bool SideHolds(const CVQCombatant& side, int country) {
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next)
        if (node->value && IsOnSideOf(country, node->value->m_owner)) return true;
    return false;
}

// The next node is read after the visit, so a visitor must not remove the battle it is given. A
// province off the map or without a battle list gets no visits.
template <class Visit>
void ForEachBattle(int province, Visit visit) {
    const CProvince* p = GetProvince(province);
    const CVQCombatList* list = p ? p->GetCombatList() : nullptr;
    if (!list) return;
    for (auto* node = list->GetHeadNode(); node; node = node->next)
        if (node->value) visit(*node->value);
}

// The last land battle of the province with the country's side attacking (or defending).
bool HasLandBattleOnSide(int province, int country, bool attacking) {
    // Only whether such a battle exists is kept; the walk has no early exit and runs on after a
    // match.
    bool found = false;
    ForEachBattle(province, [&](const CVQCombat& battle) {
        if (battle.GetType() == kBattleLand && SideHolds(attacking ? battle.GetAttackers() : battle.GetDefenders(), country))
            found = true;
    });
    return found;
}

// Counts a battle of whatever type and with whatever sides, so a reinforcing unit is not stopped
// while fighting of some kind goes on there.
bool HasAnyBattle(int province) {
    bool found = false;
    ForEachBattle(province, [&](const CVQCombat&) { found = true; });
    return found;
}

template <class Visit>
void ForEachUnitIn(const CProvince& province, Visit visit) {
    for (auto* node = province.GetUnitList().GetHeadNode(); node; node = node->next)
        if (node->value) visit(*node->value);
}

void Cancel(CMission& mission, CVQUnit& unit) { mission.SendCancelMission(unit); }

// Type 0, the rest of the mission kept. Where only the host runs the step it sends the order and
// every machine applies it; a client's copy of such a step changes nothing.
void EndMission(CMission& mission, CVQUnit& unit, CMission::ERunsOn runsOn) {
    // Each machine is running this same step, so each clears the type for itself and no order
    // needs to be sent.
    if (runsOn == CMission::ERunsOn::kEveryMachine) {
        mission.m_type = kMissionNone;
        return;
    }
    if (!IsAuthoritative()) return;
    // The event carries a complete mission, so the present values are copied across; a field left
    // out would arrive with its default, such as day only and no end date.
    SMissionOrder order;
    order.type = kMissionNone;
    order.target = mission.m_target;
    order.scope = mission.m_scope;
    order.unit = unit.GetID();
    order.percentage = mission.m_percentage;
    order.day = mission.m_day;
    order.night = mission.m_night;
    order.start = mission.m_start;
    order.end = mission.m_end;
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(unit.GetID(), order));
}

// Scores compare strictly greater from below every score, so the first of equal scores wins.
struct SBestProvince {
    // Starting below zero matters: a province that scores exactly 0 still beats the start and is
    // chosen if nothing better follows.
    float score = std::numeric_limits<float>::lowest();
    int province = 0;
    void Offer(int candidate, float value) {
        if (value > score) {
            score = value;
            province = candidate;
        }
    }
};

}  // namespace

// ---- Small operations.

bool MissionNeedsBase(int type) { return type >= 8 && type <= 22 && type != 9 && type != 19 && type != 20 && type != 21; }

// Scope 1 is the target's area, 2 its region, 3 its continent. Another scope, or a region or
// continent number outside its table, gives just the province passed in. That id is returned even
// when it is not on the map, so callers look each id up again.
std::vector<int> GetProvincesInScope(int scope, int province) {
    std::vector<int> provinces;
    const CProvince* target = GetProvince(province);
    auto copy = [&](const CList<CProvince*>& list) {
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (node->value) provinces.push_back(node->value->GetIndex());
    };
    if (target && scope == 1) {
        for (const CProvince* member : target->GetAreaProvinces()) provinces.push_back(member->GetIndex());
    } else if (target && scope == 2 && target->GetRegion() >= 0 && target->GetRegion() < kRegionCount) {
        copy(g_regionProvinces[target->GetRegion()]);
    } else if (target && scope == 3 && target->continent >= 0 && target->continent < kContinentCount) {
        copy(g_continentProvinces[target->continent]);
    } else {
        provinces.push_back(province);
    }
    return provinces;
}

// Sends two orders for one move: task 1 with the destination, then the path to it. Both must name
// the same province, since IsAtTaskLocation and later steps judge arrival by the recorded task
// target rather than by the path.
void MoveUnitForMission(CVQUnit& unit, int province) {
    CVQEvent::ProcessBroadcastNow(MakeTaskEvent(unit.GetID(), {1, province}));
    CVQEvent::ProcessNow(
        std::make_unique<CVQUnitMoveAddDestEvent>(unit.GetID(), static_cast<uint16_t>(province), 1, CGameDate()));
}

// Clears the task with the present location as its place, then cancels the movement. Clearing the
// task alone would leave the path in force.
void StopUnitForMission(CVQUnit& unit) {
    CVQEvent::ProcessBroadcastNow(MakeTaskEvent(unit.GetID(), {0, unit.GetLocation()}));
    auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVECANCEL_, unit.GetID());
    cancel->SetID(Rec::kUnitObject, unit.GetID()).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
    CVQEvent::ProcessBroadcastNow(std::move(cancel));
}

// The host's step ends a task where it stands; every machine hears of it.
void DropTask(CVQUnit& unit) {
    // Keeps the old target in the order and cancels no movement, which fits its callers: they have
    // already found the unit standing at that target.
    CVQEvent::ProcessBroadcastNow(MakeTaskEvent(unit.GetID(), {0, unit.GetMission().m_taskTarget}));
}

// Does nothing for a unit that is at its base, has no base, or is moving, fighting, bombarding or
// retreating, so it can be called on each step without repeating orders.
void ReturnUnitToBase(CVQUnit& unit) {
    if (unit.GetLocation() != unit.m_base && unit.m_base != 0 && IsIdle(unit)) MoveUnitForMission(unit, unit.m_base);
}

// A year of 0 marks a mission without end. The end hour itself still belongs to the mission: with
// an end at hour 100 it expires at 101.
bool CMission::IsExpired() const {
    return m_type != kMissionNone && m_end.GetYear() != 0 &&
           m_end.GetTotalHours() < GetCurrentDate().GetTotalHours();
}

// A single division below the mission's share makes the whole unit worn. With a share of 0.5 and a
// maximum organisation of 60, 29 is worn and 30 is not. Fleets and air groups are also worn when
// either supply or oil is under 0.2; armies are not tested for stocks.
bool CMission::IsUnitWorn(const CVQUnit& unit) const {
    for (const auto& d : unit.m_divisions) {
        if (d->m_organisation < d->GetEffectiveMaxOrganisation() * m_percentage) return true;
        if (d->m_strength < d->m_maxStrength * m_percentage) return true;
    }
    if (unit.IsArmy()) return false;
    return unit.GetSupplyStockRatio() < kWornStockRatio || unit.GetOilStockRatio() < kWornStockRatio;
}

// Needs the task still set as well as the matching place, so it turns false once DropTask has
// cleared the task.
bool CMission::IsAtTaskLocation(const CVQUnit& unit) const { return m_task == 1 && m_taskTarget == unit.GetLocation(); }

// The tests run from the mission's own conditions (war, dates, light) to the unit's state
// (divisions, fuel, wear, stocks, weather), and the first that fails makes it inactive. Inactive
// does not mean cancelled: the caller decides whether to wait, go home or give up.
bool CMission::IsActiveNow(const CVQUnit& unit) const {
    const CVQCountry* owner = GetCountry(unit.m_owner);
    if (IsWarOnlyType(m_type) && !(owner && owner->GetWarSummary() != 0)) return false;
    if (m_type == kMissionNone) return false;
    const int32_t now = GetCurrentDate().GetTotalHours();
    // The start hour is not yet active: a mission starting at hour 100 first passes at 101. The
    // land and naval attack tests elsewhere use "at or before" and accept hour 100.
    if (m_start.GetTotalHours() >= now || IsExpired()) return false;
    // The hour that counts is the arrival at the target.
    CGameDate moment = GetCurrentDate();
    // Travel time only matters when the mission is limited to day or night. A group leaving at
    // 16:00 with six hours to go is judged by the light at 22:00. Armies and units already at the
    // target are judged by the present hour, and a negative travel time counts as zero.
    if (!(m_night && m_day) && !unit.IsArmy() && unit.GetLocation() != m_target)
        moment.AddHours(std::max(0, CVQUnitServer::ComputeMoveTime(&unit, unit.GetLocation(), m_target)));
    const bool dark = CProvince::GetNightState(GetProvince(m_target), moment);
    // With both flags set the mission passes at all hours, with neither it never does.
    if ((dark && !m_night) || (!dark && !m_day)) return false;
    if (unit.m_divisions.empty()) return false;
    if (unit.IsAir() && unit.HasDivisionOutOfFuel()) return false;
    if (IsUnitWorn(unit)) return false;
    const CProvince* here = unit.GetProvince();
    auto stocked = [&](float ratio) {
        return unit.GetSupplyStockRatio() >= ratio && unit.GetOilStockRatio() >= ratio;
    };
    // In port the stocks alone give the final answer; at sea the wear test above has already
    // covered them at the lower level.
    if (unit.IsFleet() && here && here->HasPort()) return stocked(kPortReadyRatio);
    if (unit.IsAir()) {
        if (unit.GetLocation() == unit.m_base && !stocked(kBaseReadyRatio)) return false;
        // This is the weather where the group stands now. The weather at possible targets is
        // tested separately when they are scored.
        if (IsBadWeather(here)) return false;
    }
    return true;
}

// ---- The step.

void CMission::Step(CVQUnit& unit) {
    if (!IsAuthoritative()) return;
    // A moving unit is normally left to finish its path. Support attack is the exception, so that
    // RunLandMission can halt the march when the battle it was heading for is over.
    if (!unit.IsInCombat() && !unit.m_retreating && (!unit.HasPath() || m_type == kMissionSupportAttack)) Run(unit);
}

// The land step takes no runsOn because it leaves at once on a machine that is not the host; the
// air and naval steps have endings that may be applied on every machine.
void CMission::Run(CVQUnit& unit, ERunsOn runsOn) {
    if (unit.IsArmy()) RunLandMission(unit);
    else if (unit.IsAir()) RunAirMission(unit, runsOn);
    else if (unit.IsFleet()) RunNavalMission(unit, runsOn);
}

void CMission::RunLandMission(CVQUnit& unit) {
    if (!IsAuthoritative()) return;
    // Step does not let a retreating unit through, so this applies when Run is called directly. It
    // drops the mission whatever its type.
    if (unit.m_retreating) {
        Cancel(*this, unit);
        return;
    }
    const bool idle = !unit.IsInCombat() && !unit.HasPath() && !unit.m_retreating;
    const bool started = m_start.GetTotalHours() <= GetCurrentDate().GetTotalHours();
    const int here = unit.GetLocation();
    switch (m_type) {
        case 1:
            // Arrival is tested before the start date, so a unit already standing at the target
            // has its mission cancelled even if the start lies ahead.
            if (here == m_target) Cancel(*this, unit);
            else if (started && idle) MoveUnitForMission(unit, m_target);
            return;
        case 4:
        case 5: {
            const bool attacking = m_type == 4;
            // The unit sets out only when a land battle at the target has its own or an allied
            // side in the matching role, attacking for 4 and defending for 5. Once under way it is
            // stopped when no battle is left there; the task test keeps a march ordered for
            // another place from being halted.
            if (idle && HasLandBattleOnSide(m_target, unit.m_owner, attacking)) MoveUnitForMission(unit, m_target);
            else if (unit.HasPath() && m_task == 1 && m_taskTarget == m_target && !HasAnyBattle(m_target))
                StopUnitForMission(unit);
            // Looked up after the movement orders, so a move and a cancel can follow each other in
            // one step. Support attack needs the target's owner to be an enemy; support defence
            // ends when that owner is an enemy and the unit is fighting without a path.
            const bool war = TargetOwnerAtWar(unit, m_target);
            if (attacking && !war) Cancel(*this, unit);
            if (!attacking && war && unit.IsInCombat() && !unit.HasPath()) Cancel(*this, unit);
            return;
        }
        case 6: {
            // Reserves wait at the target and look for hard-pressed battles next door. Idle
            // elsewhere, they return once no battle is left where they stand; on the way to a
            // battle that has ended, they stop, and a later idle step brings them back.
            if (idle && here == m_target) {
                const CProvince* target = GetProvince(m_target);
                int chosen = 0;
                for (int i = 0; target && i < target->GetNeighbourCount(); ++i) {
                    const int next = target->GetNeighbourId(i);
                    const CProvince* p = GetProvince(next);
                    if (!p || !p->IsLand()) continue;
                    ForEachBattle(next, [&](const CVQCombat& battle) {
                        if (battle.GetType() != kBattleLand) return;
                        const bool attacker = battle.GetAttackers().HoldsCountry(unit.m_owner);
                        if (!attacker && !battle.GetDefenders().HoldsCountry(unit.m_owner)) return;
                        const float ratio = battle.GetStrengthRatio();
                        // The ratio is used as the attackers' share. At 0.7 a defender holds 0.3,
                        // which is under 0.4 and calls for help, while an attacker at 0.7 does
                        // not. Each match replaces the last, so among several the neighbour latest
                        // in the list wins.
                        if ((attacker ? ratio : 1.0f - ratio) < kReservesShare) chosen = next;
                    });
                }
                if (chosen != 0) MoveUnitForMission(unit, chosen);
            } else if (idle && !HasAnyBattle(here)) {
                MoveUnitForMission(unit, m_target);
            } else if (unit.HasPath() && m_taskTarget != m_target && !HasAnyBattle(m_taskTarget)) {
                StopUnitForMission(unit);
            }
            return;
        }
        case 7: {
            auto hasRebels = [](const CProvince* p) {
                bool found = false;
                if (p) ForEachUnitIn(*p, [&](const CVQUnit& u) { found = found || u.m_owner == kMissionRebels; });
                return found;
            };
            // Searches in order of nearness: land neighbours first, then the rest of the area, and
            // the first province holding rebels ends the search. Without rebels the unit goes back
            // to the target.
            if (idle) {
                const CProvince* p = unit.GetProvince();
                for (int i = 0; p && i < p->GetNeighbourCount(); ++i) {
                    const CProvince* next = GetProvince(p->GetNeighbourId(i));
                    if (next && next->IsLand() && hasRebels(next)) {
                        MoveUnitForMission(unit, next->GetIndex());
                        return;
                    }
                }
                if (p)
                    for (const CProvince* member : p->GetAreaProvinces())
                        if (hasRebels(member)) {
                            MoveUnitForMission(unit, member->GetIndex());
                            return;
                        }
                if (here != m_target) MoveUnitForMission(unit, m_target);
            } else if (unit.HasPath() && here == m_target) {
                MoveUnitForMission(unit, m_target);
            }
            return;
        }
        case 8:
            // Artillery bombardment orders no movement; it only writes the target into the task
            // and keeps the task number. The comparison stops the same order from being broadcast
            // again on every step.
            if (started && m_taskTarget != m_target)
                CVQEvent::ProcessBroadcastNow(MakeTaskEvent(unit.GetID(), {m_task, m_target}));
            return;
        default: return;
    }
}

// ---- Air missions.

namespace {

constexpr float kGroundAttackLimit = 60000.0f;
constexpr float kInterdictionLimit = 65535.0f;
constexpr int kInstallationTypes[] = {kBuildingTypeAntiAir, kBuildingTypeRadar, kBuildingTypeNuclearReactor,
                                      kBuildingTypeRocketTest, kBuildingTypeNuclearPower};

// Adds up full sizes, not the current size that the radar test uses. A total of 1 or more admits a
// province for type 16 and gives type 12 the installation score.
float InstallationSize(const CProvince& province) {
    float size = 0.0f;
    for (int type : kInstallationTypes) size += province.GetBuilding(type).size;
    return size;
}

// Counts whole units: an enemy fleet of ten divisions adds as much as one of a single division.
int CountEnemyUnits(const CProvince& province, int owner, int kind) {
    int count = 0;
    ForEachUnitIn(province, [&](const CVQUnit& u) { count += u.m_kind == kind && IsAtWar(owner, u.m_owner) ? 1 : 0; });
    return count;
}

// Ground attack (10) and interdiction (11): the enemy armies' weight, or none.
float ScoreArmyTarget(const CProvince& province, int owner, int type) {
    float sum = 0.0f;
    int divisions = 0;
    bool inBattle = false;
    ForEachUnitIn(province, [&](const CVQUnit& army) {
        if (!army.IsArmy() || !IsAtWar(owner, army.m_owner)) return;
        // Digging in hides strength from the score: level 0 counts in full, level 10 at 1 - 0.5 *
        // 0.75 = 0.625 and level 20 at a quarter.
        const float weight = 1.0f - static_cast<float>(army.m_digIn) / 20.0f * 0.75f;
        for (const auto& d : army.m_divisions) {
            sum += d->m_strength * weight;
            ++divisions;
        }
        // Looks for enemy armies fighting the owner's side on land; one such battle switches the
        // whole province to the scoring for supported battles.
        for (auto* node = army.m_battles.GetHeadNode(); node; node = node->next)
            if (node->value && node->value->GetType() == kBattleLand &&
                (SideHolds(node->value->GetAttackers(), owner) || SideHolds(node->value->GetDefenders(), owner)))
                inBattle = true;
    });
    const float limit = type == 10 ? kGroundAttackLimit : kInterdictionLimit;
    // A sum above the limit is thrown away, not capped, and the negated test also catches NaN.
    // Together they keep the conversion to int and the divisor of the remainder below in range.
    if (!(sum >= 0.0f) || sum > limit) sum = 0.0f;
    // A sum of 400 gives a random 0 to 400, plus 100, plus 1: between 101 and 501. Even a sum of 0
    // scores 1, so a battle of the own side still draws air support.
    if (inBattle) return static_cast<float>(VQRand() % (static_cast<int>(sum) + 1)) + sum * 0.25f + 1.0f;
    if (!(sum > 0.0f)) return 0.0f;
    // Away from such battles the smaller target scores higher. Two divisions give 1 / 4 = 0.25 for
    // ground attack, and a weight of 200 gives 0.005 for interdiction. A positive sum implies at
    // least one division, so neither divisor is zero.
    return type == 10 ? 1.0f / (2.0f * static_cast<float>(divisions)) : 1.0f / sum;
}

bool SameAlliance(const CVQCountry* a, const CVQCountry* b) { return a && b && a->alliance == b->alliance; }

bool HasRadarOf(const CProvince& province, int country) {
    return province.GetBuilding(kBuildingTypeRadar).currentSize > 0.0f && province.GetControllerId() == country;
}

// The radar's current size times its province owner's radar modifier; 0 without a station the
// country controls.
float RadarStrength(const CProvince& province, int country) {
    if (!HasRadarOf(province, country)) return 0.0f;
    const CVQCountry* owner = GetCountry(province.GetOwnerId());
    return province.GetBuilding(kBuildingTypeRadar).currentSize * (owner ? owner->radar_eff : 0.0f);
}

// Enemy air groups in the neighbours whose next step is into the province.
int CountIncomingEnemyAir(const CProvince& province, int country) {
    int count = 0;
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(province.GetNeighbourId(i));
        if (!next) continue;
        ForEachUnitIn(*next, [&](const CVQUnit& u) {
            count += u.IsAir() && IsAtWar(country, u.m_owner) && u.GetNextPathProvince() == province.GetIndex() ? 1 : 0;
        });
    }
    return count;
}

// Air superiority's warning: the province's own radar counts 1.2 for every enemy air group
// heading in, else each neighbouring radar of the country 0.6.
float ScoreRadarWarning(const CProvince& province, int country) {
    const int incoming = CountIncomingEnemyAir(province, country);
    if (incoming == 0) return 0.0f;
    // An own radar here replaces the neighbours instead of adding to them. With three groups
    // incoming, a strength of 2 gives 1.2 * 2 * 3 = 7.2; without it, two neighbouring radars of
    // strength 2 give 3.6 each.
    if (HasRadarOf(province, country)) return 1.2f * RadarStrength(province, country) * static_cast<float>(incoming);
    float score = 0.0f;
    for (int i = 0; i < province.GetNeighbourCount(); ++i)
        if (const CProvince* next = GetProvince(province.GetNeighbourId(i)))
            score += 0.6f * RadarStrength(*next, country) * static_cast<float>(incoming);
    return score;
}

float ScoreNavalStrike(const CProvince& province, const CVQCountry& owner, int ownerId) {
    float score = static_cast<float>(CountEnemyUnits(province, ownerId, kUnitNaval));
    // Countries not run by the AI get a random 1 to 5 here, so their groups also search such
    // waters when no enemy fleet is present.
    if (!owner.IsAI() && province.IsSeaInArea()) score += static_cast<float>(VQRand() % 5 + 1);
    if (score > 0.0f)
        ForEachUnitIn(province, [&](const CVQUnit& u) {
            // Friendly fleets only strengthen a score that is already above zero; on their own
            // they attract nobody.
            if (u.IsFleet() && !IsAtWar(ownerId, u.m_owner) && SameAlliance(&owner, GetCountry(u.m_owner))) score += 0.75f;
        });
    return score;
}

float ScoreConvoyRaid(const CProvince& province, const CVQCountry& owner, int ownerId) {
    float score = 0.0f;
    // Each hostile convoy adds 20 to 29, while the bonus below adds at most 5, so for equal
    // division a province with a convoy always outscores one without.
    for (const CConvoy* convoy : province.convoys)
        if (convoy && IsAtWar(ownerId, convoy->m_owner)) score += static_cast<float>(VQRand() % 10 + 20);
    if (!owner.IsAI() && province.IsSeaInArea()) score += static_cast<float>(VQRand() % 5 + 1);
    return score;
}

}  // namespace

// The order of the stages matters. Endings that every machine may apply come before the host test;
// the host then settles tasks left over from earlier steps, expiry, missions with a fixed target,
// and inactive groups. Only what remains reaches the scoring of provinces.
void CMission::RunAirMission(CVQUnit& unit, ERunsOn runsOn) {
    CVQAirUnit* air = unit.AsAir();
    if (!air) return;
    const int here = unit.GetLocation();
    // 1, 2.
    if (m_type == kMissionRebase && here == m_target) {
        EndMission(*this, unit, runsOn);
        return;
    }
    // An airborne assault is over when no army is aboard or the transports are no longer
    // organised. The flight home is a separate order, so it is left to the host and given only if
    // the base has an air base.
    if (m_type == 21 && (unit.CountCarriedArmies() == 0 || !air->AreTransportsOrganised())) {
        EndMission(*this, unit, runsOn);
        if (IsAuthoritative() && MissionHasAirBaseAt(unit.m_base) && unit.m_base != here) MoveUnitForMission(unit, unit.m_base);
        return;
    }
    // 3.
    if (!IsAuthoritative()) return;
    CVQCountry* owner = GetCountry(unit.m_owner);
    if (!owner) return;
    // Strategic redeployment is handed to the country with its target, and nothing further in this
    // step applies to it.
    if (m_type == 3) {
        owner->PostRedeployUnit(&unit, m_target);
        return;
    }
    // 4. Only the move to the base ends the step; the other orders let it go on.
    if (IsIdle(unit)) {
        if (m_task == 0) {
            if (MissionHasAirBaseAt(unit.m_base) && unit.m_base != here) {
                MoveUnitForMission(unit, unit.m_base);
                return;
            }
        } else if (IsUnitWorn(unit)) {
            ReturnUnitToBase(unit);
        } else if (here != m_taskTarget) {
            // Orders only the path again: the task already names this target, so a group that lost
            // its way to it resumes without a new task.
            CVQEvent::ProcessNow(std::make_unique<CVQUnitMoveAddDestEvent>(
                unit.GetID(), static_cast<uint16_t>(m_taskTarget), 1, CGameDate()));
        } else if (here != unit.m_base && m_type == kMissionNone && MissionHasAirBaseAt(unit.m_base)) {
            MoveUnitForMission(unit, unit.m_base);
            return;
        }
    }
    // 5.
    if (IsExpired()) {
        // An expired mission outlives this step while the group is flying home; a later step
        // cancels it once the group is at its base or already has a path.
        if (here != unit.m_base && !unit.HasPath()) MoveUnitForMission(unit, unit.m_base);
        else Cancel(*this, unit);
        return;
    }
    // 6.
    const bool needsQuiet = (m_type >= 10 && m_type <= 17) || m_type == 19;
    // A group in the middle of a bombardment counts as inactive for these types, so it is not sent
    // to a new target before that one is done.
    const bool active = IsActiveNow(unit) && !(needsQuiet && unit.IsInBombardment());
    const int type = m_type;
    if (type == 18 || type == 20 || type == 22) {
        // The need for war runs in opposite directions: port strike (18) and the nuclear strike
        // (22) are cancelled without it, air supply (20) is cancelled by it.
        const bool war = TargetOwnerAtWar(unit, m_target);
        // Port strike is settled completely here, with its fixed target, and never reaches the
        // scoring below.
        if (type == 18) {
            if (!war) Cancel(*this, unit);
            else if (active && !unit.IsInBombardment()) MoveUnitForMission(unit, m_target);
            else if (IsUnitWorn(unit) || here == m_target || !unit.HasPath()) ReturnUnitToBase(unit);
            return;
        }
        if (type == 20 && war) {
            Cancel(*this, unit);
            return;
        }
        if (type == 22 && !war) {
            Cancel(*this, unit);
            return;
        }
    }
    if (!active) {
        if (type >= 9 && type <= 16) {
            // Dropping the task is the first half of going home: a later idle step finds task 0
            // and, if the base has an air base, orders the flight back.
            if (IsAtTaskLocation(unit)) DropTask(unit);
            else if (type == 9 ? !unit.IsInCombat() : !unit.IsInBombardment()) ReturnUnitToBase(unit);
        } else if ((type == 17 || type == 20) && !unit.HasPath()) {
            ReturnUnitToBase(unit);
        } else if (type == 19 && IsUnitWorn(unit)) {
            ReturnUnitToBase(unit);
        } else if (type == 21 && unit.CountCarriedArmies() == 0) {
            Cancel(*this, unit);
        } else if (type == 22 && !unit.HasNuke()) {
            Cancel(*this, unit);
        }
        return;
    }
    switch (type) {
        case 20: {
            const CProvince* target = GetProvince(m_target);
            // A stock above a week's need has no use for more by air.
            const CProvince* main = target ? GetProvince(target->GetAreaMainProvince()) : nullptr;
            // With a weekly reckoning of 7 * 10 = 70, a stock of 71 leaves the group where it is
            // and a stock of 70 still lets it fly.
            if (main && main->supplyStock > 7.0f * main->landAreaSupplyNeed) return;
            // One area province that may be entered in fair weather is enough to fly, but the
            // order still names the target itself.
            bool usable = false;
            if (target)
                for (const CProvince* member : target->GetAreaProvinces())
                    usable = usable || (unit.MayEnterProvince(member->GetIndex()) && !IsBadWeather(member));
            if (usable) MoveUnitForMission(unit, m_target);
            else ReturnUnitToBase(unit);
            return;
        }
        case 21:
            if (unit.CountCarriedArmies() > 0) MoveUnitForMission(unit, m_target);
            return;
        case 22:
            if (!unit.IsInBombardment() && here != m_target && !unit.HasPath()) MoveUnitForMission(unit, m_target);
            return;
        default: break;
    }
    if (!(type >= 9 && type <= 17) && type != 19) return;
    // The scored missions: a province of the scope, by score.
    const std::vector<int> scope = GetProvincesInScope(m_scope, m_target);
    // The range is compared with the distance from the base, not from where the group happens to
    // be.
    const float range = unit.GetAirRange();
    const int divisions = unit.GetDivisionCount();
    const bool counted = type >= 10 && type <= 16;
    int fallbackLimit = 0;
    // Draws 0 to size - 1. With ten provinces and a draw of 4, the first usable one among indexes
    // 0 to 3 becomes the fallback; a draw of 0 allows none.
    if (counted && !scope.empty()) fallbackLimit = VQRand() % static_cast<int>(scope.size());
    int fallback = 0;
    SBestProvince best;
    CUnitStrength own, hostile;
    for (size_t i = 0; i < scope.size(); ++i) {
        CProvince* p = GetProvince(scope[i]);
        if (!p || p->unenterable || IsBadWeather(p) || ProvinceDistance(unit.m_base, scope[i]) > range) continue;
        // Noted before the tests of the single types, so the fallback has only passed those for
        // map, entry, weather and range.
        if (counted && fallback == 0 && static_cast<int>(i) < fallbackLimit) fallback = scope[i];
        float score = 0.0f;
        switch (type) {
            case 9: {
                if (!unit.MayEnterProvince(scope[i])) continue;
                // At night each enemy air group counts a quarter: four of them add 2.4 by day and
                // 0.6 by night, on top of a random 0 to 4.
                const float each = p->IsNightNow() ? 0.6f * 0.25f : 0.6f;
                score = static_cast<float>(VQRand() % 5) +
                        each * static_cast<float>(CountEnemyUnits(*p, unit.m_owner, kUnitAir));
                score += ScoreRadarWarning(*p, unit.m_owner);
                break;
            }
            case 10:
            case 11: score = ScoreArmyTarget(*p, unit.m_owner, type); break;
            case 12:
            case 13:
            case 14:
            case 15:
            case 16: {
                // Skipping the province differs from scoring it 0, because SBestProvince would
                // accept a 0 when nothing better turns up.
                if (!unit.IsEnemyProvince(scope[i])) continue;
                const bool installations = InstallationSize(*p) >= 1.0f;
                if (type == 15 && !p->HasBuilding(kBuildingTypeAirBase)) continue;
                if (type == 16 && !installations) continue;
                // Strategic bombardment prefers the installation score where installations stand
                // and otherwise shares the score of industrial bombardment (13).
                if (type == 12 && installations) score = owner->ScoreInstallationStrikeTarget(own, hostile, *p);
                else if (type == 12 || type == 13) score = owner->ScoreStrategicStrikeTarget(own, hostile, *p);
                else if (type == 14) score = owner->ScoreLogisticalStrikeTarget(own, hostile, *p);
                else if (type == 15)
                    score = owner->ScoreRunwayCrateringTarget(own, hostile, *p) + static_cast<float>(VQRand() % 5);
                else score = owner->ScoreInstallationStrikeTarget(own, hostile, *p);
                break;
            }
            case 17:
                if (!p->IsSea()) continue;
                score = ScoreNavalStrike(*p, *owner, unit.m_owner);
                break;
            case 19:
                if (!p->IsSea()) continue;
                score = ScoreConvoyRaid(*p, *owner, unit.m_owner);
                break;
            default: continue;
        }
        // Units already sent there spread the next ones over other targets.
        if (counted) score /= static_cast<float>(divisions) + p->airMissionLoad[type] + 2.0f;
        // For a group of 3 divisions, a score of 20 where the load is 5 comes in as 20 / (3 + 5 +
        // 2) = 2, and loses to an untouched province with 15 / (3 + 0 + 2) = 3.
        best.Offer(scope[i], score);
    }
    // The fallback counts only when no province at all was scored; a best score of 0 still takes
    // precedence.
    const int chosen = best.province != 0 ? best.province : fallback;
    if (chosen == 0) {
        if (type == 19) ReturnUnitToBase(unit);
        return;
    }
    MoveUnitForMission(unit, chosen);
    // Adds this group's divisions to the load that divides the scores of groups choosing after it.
    // Both sources of the chosen id passed the lookup in the loop, so the province exists.
    if (counted) GetProvince(chosen)->airMissionLoad[type] += static_cast<float>(divisions);
}

// ---- Naval missions.

namespace {

// Each patrol type starts from a random score of at least 1, so fleets also cruise empty waters
// and do not keep to one province when nothing is found.
float ScoreSeaProvince(const CVQUnit& fleet, const CProvince& province, int type) {
    const CVQCountry* owner = GetCountry(fleet.m_owner);
    float score = 0.0f;
    auto eachConvoyCountry = [&](auto add) {
        for (const CConvoy* convoy : province.convoys)
            if (convoy) add(convoy->m_owner);
    };
    switch (type) {
        case 23:
            // Raiders start from 1 to 8 and gain 20 to 29 for each hostile convoy, so a single
            // convoy outweighs the chance part.
            score = static_cast<float>(VQRand() % 8 + 1);
            eachConvoyCountry([&](int c) {
                if (IsAtWar(fleet.m_owner, c)) score += static_cast<float>(VQRand() % 10 + 20);
            });
            break;
        case 24:
            score = static_cast<float>(VQRand() % 3 + 1);
            eachConvoyCountry([&](int c) {
                // Escorts value an own convoy at 25 to 44 and one of a country whose territory is
                // open to them at 20 to 29.
                if (c == fleet.m_owner) score += static_cast<float>(VQRand() % 20 + 25);
                else if (owner && owner->MayEnterTerritoryOf(c)) score += static_cast<float>(VQRand() % 10 + 20);
            });
            break;
        case 25:
            // An enemy fleet adds only 1 against a random 1 to 8, so chance can outweigh several
            // of them.
            score = static_cast<float>(VQRand() % 8 + 1) +
                    static_cast<float>(CountEnemyUnits(province, fleet.m_owner, kUnitNaval));
            break;
        case 29:
            // Combat patrol gives each hostile convoy and each hostile fleet a random 0 to 9, so
            // both draw it equally.
            score = static_cast<float>(VQRand() % 10 + 1);
            eachConvoyCountry([&](int c) {
                if (IsAtWar(fleet.m_owner, c)) score += static_cast<float>(VQRand() % 10);
            });
            ForEachUnitIn(province, [&](const CVQUnit& u) {
                if (u.IsFleet() && IsAtWar(fleet.m_owner, u.m_owner)) score += static_cast<float>(VQRand() % 10);
            });
            break;
        default: break;
    }
    return score;
}

// The range test comes first because the id indexes the flag table. A country also counts when it
// has given control to one that a human plays.
bool IsHumanOrGrantsHuman(int country) {
    if (country < 0 || country >= kCountryCount) return false;
    if (g_humanPlayerFlags[country] == 1) return true;
    const CVQCountry* c = GetCountry(country);
    for (int other = 0; c && other < kCountryCount; ++other)
        if (g_humanPlayerFlags[other] == 1 && c->control[other]) return true;
    return false;
}

}  // namespace

// Runs in two parts: endings that may be applied on every machine, then orders for the host alone.
// The first part does not return, so on the host the later tests still see the fleet after an
// ending or a return order.
void CMission::RunNavalMission(CVQUnit& unit, ERunsOn runsOn) {
    const int here = unit.GetLocation();
    const int armies = unit.CountCarriedArmies();
    const bool everyMachine = runsOn == ERunsOn::kEveryMachine;
    // Sent by the host, the end of a rebase sets the base and that of a transport shows the message
    // where the order is applied (`CVQUnit::OnSetMission`).
    if (m_type == kMissionRebase && here == m_target) {
        if (everyMachine) unit.SetBase(m_target);
        EndMission(*this, unit, runsOn);
    } else if (m_type == kMissionAmphibious && armies == 0) {
        // An emptied landing fleet keeps its mission for the voyage and ends it only when it
        // stands at its base.
        if (here == unit.m_base) EndMission(*this, unit, runsOn);
        else if (IsAuthoritative()) MoveUnitForMission(unit, unit.m_base);
    } else if (m_type == kMissionSeaTransport && armies == 0) {
        if (here != unit.m_base) {
            // Orders are the host's: on an arrival every machine comes here.
            if (IsAuthoritative()) MoveUnitForMission(unit, unit.m_base);
        } else {
            if (everyMachine && IsHumanOrGrantsHuman(unit.m_owner))
                PostMessageWith2ArgsAtPosition(108, unit.m_owner, "", unit.GetName(), GetMissionName(m_type),
                                               unit.GetID(), kUnitWindowNumber);
            EndMission(*this, unit, runsOn);
        }
    }
    if (!IsAuthoritative()) return;
    if (IsExpired()) {
        // Unlike an air group, a fleet loses its expired mission in the same step that orders it
        // home. Attack and rebase get no return order.
        if (here != unit.m_base && !unit.HasPath() && m_type > kMissionRebase) ReturnUnitToBase(unit);
        Cancel(*this, unit);
        return;
    }
    const bool active = IsActiveNow(unit);
    switch (m_type) {
        case kMissionNone:
            // Without a mission a fleet stays out longer, down to a tenth of either stock instead
            // of the 0.2 that counts as worn.
            if (unit.GetSupplyStockRatio() < 0.1f || unit.GetOilStockRatio() < 0.1f) ReturnUnitToBase(unit);
            return;
        case 1:
            if (here == m_target) Cancel(*this, unit);
            else if (m_start.GetTotalHours() <= GetCurrentDate().GetTotalHours() && !unit.IsInCombat() &&
                     !unit.HasPath() && !unit.m_retreating)
                MoveUnitForMission(unit, m_target);
            return;
        case kMissionRebase: {
            const CProvince* base = GetProvince(unit.m_base);
            // A fleet stopped away from a base with a port goes back there first; from that base,
            // or when it has no port, it sails for the target.
            if (!unit.HasPath() && base && base->HasPort() && unit.m_base != here) MoveUnitForMission(unit, unit.m_base);
            else if (here == m_target) Cancel(*this, unit);
            else if (!unit.HasPath()) MoveUnitForMission(unit, m_target);
            return;
        }
        default: break;
    }
    if (m_type < 23 || m_type > 31) return;
    if (!active) {
        const bool patrol = m_type == 23 || m_type == 24 || m_type == 25 || m_type == 29;
        // A patrol that turns inactive at its chosen province gives up the task first. Otherwise
        // only a worn fleet goes home, so one that is merely waiting for daylight stays where it
        // is.
        if (patrol && IsAtTaskLocation(unit)) DropTask(unit);
        else if (IsUnitWorn(unit)) ReturnUnitToBase(unit);
        return;
    }
    switch (m_type) {
        case 23:
        case 24:
        case 25:
        case 29: {
            SBestProvince best;
            for (int id : GetProvincesInScope(m_scope, m_target)) {
                const CProvince* p = GetProvince(id);
                // Provinces failing these tests are never offered, so when none passes, the best
                // stays 0 and the fleet gets no order.
                if (!p || !p->IsSea() || !unit.MayEnterProvince(id) || !unit.IsInRangeOfBase(id, m_type)) continue;
                best.Offer(id, ScoreSeaProvince(unit, *p, m_type));
            }
            if (best.province != 0) MoveUnitForMission(unit, best.province);
            return;
        }
        case 30:
        case 31:
            // Strikes on a port or air base need an enemy owner at the target; after that they
            // sail exactly like a shore bombardment.
            if (!TargetOwnerAtWar(unit, m_target)) {
                Cancel(*this, unit);
                return;
            }
            [[fallthrough]];
        case 26:
            // The target is on land, so the fleet makes for the sea province off its coast; 0
            // means there is none, and no order is given.
            if (const int sea = GetCoastalSeaProvince(m_target)) MoveUnitForMission(unit, sea);
            return;
        case 27: {
            const int sea = GetCoastalSeaProvince(m_target);
            // The landing has two stages over several steps: the loaded fleet first sails to the
            // coastal sea, and once there each army gets its own move to the target.
            if (here == sea && sea != 0) {
                // A copy, so the loop stays valid if a move order changes the list of units
                // aboard.
                const std::vector<CVQUnit*> aboard = unit.m_carried;
                // Armies that are retreating, still under an attack delay or already moving are
                // passed over and get their turn on a later step.
                for (CVQUnit* army : aboard)
                    if (army->IsArmy() && !army->m_retreating && army->IsAttackDelayOver() && !army->HasPath())
                        MoveUnitForMission(*army, m_target);
            } else if (armies > 0 && sea != 0) {
                MoveUnitForMission(unit, sea);
            }
            return;
        }
        case 28:
            // A transport heads for the target province itself, not for the sea off its coast; the
            // case without armies was handled at the top.
            if (armies > 0) MoveUnitForMission(unit, m_target);
            return;
        default: return;
    }
}
