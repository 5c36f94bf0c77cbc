// A unit's wear and gain: the hourly organisation change and the levelling of stocks between its
// divisions, the daily attrition, whether it is in supply, the experience of its battles with the
// chance of a new leader trait, the loss of every division at once, spent missiles, and raids on
// enemy convoys by fleets and air groups.
#include "military/Unit.h"
#include "military/UnitEvents.h"

#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionEvents.h"
#include "military/DivisionTemplate.h"
#include "military/Leader.h"
#include "military/MiscValues.h"
#include "military/SupplyFigures.h"
#include "persistence/Game.h"
#include "rules/Modifiers.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCategoryBattle = 1;
// The player's side window of one unit: the new-trait message's box opens it.
constexpr int kUpkeepUnitWindow = 5;
constexpr int kCategoryAttrition = 2;
constexpr int kModifierLeaderExperience = 24;
constexpr int kModifierUnitExperience = 25;
constexpr int kModifierConvoyDetection = 19;
constexpr int kMessageNewTrait = 154;
constexpr int kTraitSlowLearner = 9;
constexpr int kEconomyAttritionManpower = 24;
constexpr int kEconomyRaidSupplies = 46;
constexpr int kUpkeepEscortDefence = 43;
// An index into the MiscCombat values, not the chance itself, as the kEconomy numbers above are
// indexes for MiscEconomy.
constexpr int kCombatTraitChance = 64;


// The unit-delete order (59) of the unit, from its owner.
std::unique_ptr<CVQEvent> MakeUnitDelete(const CVQUnit& unit) { return MakeUnitDeleteEvent(unit.GetID(), unit.m_owner); }

// Runs the event on this machine without sending it; PushBroadcast is the counterpart for a
// decision that one machine takes for the others.
void PushLocal(std::unique_ptr<CVQEvent> event) {
    event->SetSend(false);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
}

void PushBroadcast(std::unique_ptr<CVQEvent> event) {
    event->SetSend(true);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
}

// The capital the supply rules count from: the capital while held, else the second one.
int SupplyCapital(const CVQCountry& country) { return country.GetCapitalProvince(); }

// Two provinces that both lack an area do not count as sharing one.
bool SameArea(const CProvince* a, const CProvince* b) { return a && b && a->GetArea() && a->GetArea() == b->GetArea(); }

// One side's weight for the experience of a battle.
float SideWeight(const CVQCombatant& side, float perDivision) {
    // The average is taken per unit, not per division. Two units with organisation 40 and 60 and
    // five divisions between them weigh 50 * 5 * 0.01 = 2.5 at a factor of 0.01. A side without
    // units weighs 0.
    float organisation = 0.0f;
    int units = 0, divisions = 0;
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        organisation += node->value->GetAverageOrganisation();
        divisions += node->value->GetDivisionCount();
        ++units;
    }
    const float average = units ? organisation / static_cast<float>(units) : 0.0f;
    return average * static_cast<float>(divisions) * perDivision;
}

// The weight is that of the side facing the owner, so a stronger enemy teaches more. A country on
// neither side gets 0.
float UpkeepBattleWeight(const CVQCombat& battle, int owner, float perDivision) {
    if (battle.GetAttackers().HoldsCountry(owner)) return SideWeight(battle.GetDefenders(), perDivision);
    if (battle.GetDefenders().HoldsCountry(owner)) return SideWeight(battle.GetAttackers(), perDivision);
    return 0.0f;
}

// Traits offered by the battle's terrain and by its combat events (kinds 0-6).
int TraitOfTerrain(int terrain) {
    // Terrain 4 and numbers outside 1 to 7 offer nothing; PickCombatTrait reads -1 as no
    // candidate.
    switch (terrain) {
        case 1: return 21;
        case 2: return 22;
        case 3: return 18;
        case 5: return 23;
        case 6: return 19;
        case 7: return 20;
        default: return -1;
    }
}
// Indexed by the battle's m_combatEvent. PickCombatTrait checks for 0 to 6 before reading, so that
// check has to change along with the table's length.
constexpr int kTraitOfCombatEvent[7] = {27, 25, 30, 24, 28, 26, 29};

}  // namespace

// ---- Hourly ------------------------------------------------------------------------------------

void CVQUnit::ApplyHourlyUpkeep() {
    // While this object lives, the unit's headquarters reach is worked out at most once and then
    // reused by IsInHQRange, sparing repeated walks over the neighbouring provinces.
    const CHeldHQRange hqRange(*this);
    const float efficiency = GetSupplyEfficiency();
    for (auto& division : m_divisions) {
        const float r = division->ConsumeHourlySupplies(true, efficiency);
        const float o = division->m_organisation + r;
        const float m = division->GetEffectiveMaxOrganisation();
        // Land and naval organisation is held between 0 and the maximum. An air division has only
        // the upper limit here, and a drain that would take it below zero is skipped: at 2 with a
        // change of -3 it stays at 2, where a land division would drop to 0.
        if (division->GetKind() != kUnitAir)
            division->m_organisation = std::max(0.0f, std::min(m, std::max(0.0f, o)));
        else if (!(o < 0.0f && r < 0.0f))
            division->m_organisation = std::min(m, o);
    }
}

// Resupplies every division, then levels the stocks so that all hold the same share of their own
// capacity. At a ratio of 0.5, a division with room for 10 ends with 5 and one with room for 30
// ends with 15.
void CVQUnit::PoolStocks() {
    if (CProvince* here = GetProvince(); here && here->landAreaMainProvince == 0) here->RecomputeLandArea();
    const CHeldHQRange hqRange(*this);
    const SUnitResupply shared = UnitResupplyFigures(*this);
    for (auto& division : m_divisions) division->Resupply(shared);
    // Totals and ratios are read after the resupply and before the levelling loop. Read later,
    // they would reflect stocks the loop has already overwritten, and the surplus for the country
    // would come out wrong.
    const float suppliesBefore = GetTotalSupplies();
    const float oilBefore = GetTotalOil();
    const float supplyRatio = GetSupplyStockRatio();
    const float oilRatio = GetOilStockRatio();
    for (auto& division : m_divisions) {
        division->m_supplies = division->m_maxSupplyStock * supplyRatio;
        division->m_oil = division->m_maxOilStock * oilRatio;
    }
    // What lay above the divisions' capacity goes back to the country.
    if (CVQCountry* owner = GetCountry(m_owner)) {
        // If the unit held 50 before the levelling and 45 after it, the country gains 5. The floor
        // at zero keeps a small negative difference from pushing the country's stock below
        // nothing.
        owner->oil = std::max(0.0f, owner->oil + oilBefore - GetTotalOil());
        owner->supplies = std::max(0.0f, owner->supplies + suppliesBefore - GetTotalSupplies());
    }
}

// ---- Daily -------------------------------------------------------------------------------------

void CVQUnit::ApplyDailyAttrition() {
    if (m_owner == kRebelCountry) return;
    // Asked once, before any division loses strength, so all divisions are treated alike for the
    // day.
    const bool unsupplied = !IsSupplied();
    const CProvince* here = GetProvince();
    CVQCountry* controller = GetControllingCountry();
    const bool busy = IsInCombat() || IsInBombardment();
    const bool hadDivisions = !m_divisions.empty();
    // The index moves on only when a division is kept, because an erase shifts the next one into
    // the same slot. Divisions below strength 1 are removed, but not while the unit is in combat
    // or bombardment.
    for (size_t i = 0; i < m_divisions.size();) {
        CDivision& division = *m_divisions[i];
        float d = 0.0f;
        // Lack of supply costs half a point a day, but only for armies in a numbered province and
        // for fleets of human countries. Air units and computer-run fleets are spared this part,
        // though not the province's own modifier below.
        if (unsupplied && ((IsFleet() && IsHumanCountry(m_owner)) || (IsArmy() && m_location > 0))) {
            division.m_strength = std::min(division.m_maxStrength, division.m_strength - 0.5f);
            d = 0.5f;
        }
        if (here) {
            // The province's toll scales with the strength that remains. An unsupplied army
            // division at 80.5 first drops to 80, then loses 0.4 at a modifier of 0.5, so d ends
            // at 0.9.
            const float l = division.m_strength / 100.0f * here->GetDivisionModifier(division);
            d += l;
            division.m_strength = std::min(division.m_maxStrength, division.m_strength - l);
        }
        // Part of the men lost return to the controlling country's manpower, but only while the
        // unit is supplied. A loss of 0.4 with a model manpower of 10 and a factor of 1 gives back
        // 0.04.
        if (const CDivisionTemplate* model = division.GetModel(); model && !unsupplied && controller)
            controller->AddManpower(d * 0.01f * model->manpower * MiscEconomy(kEconomyAttritionManpower));
        if (d > 0.0f) division.RecordLosses(d, kCategoryAttrition, 0, false);
        if (division.m_reinforcing > 0) --division.m_reinforcing;
        if (!busy && division.m_strength < 1.0f)
            m_divisions.erase(m_divisions.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // True only on the day the last division goes. A unit that was already empty can still reach
    // the delete order below on a later day, but is not marked as removed by attrition then.
    const bool emptied = hadDivisions && m_divisions.empty();
    if (emptied)
        m_emptied = true;
    else
        UpdateCounterSprite();
    if (IsInCombat() || HasPath() || IsInBombardment() || !m_divisions.empty()) return;
    // An empty fleet waits in port for new ships; at sea it is gone.
    if (IsFleet() && !(here && here->IsWater())) return;
    const CVQCountry* owner = GetCountry(m_owner);
    const bool computerRun = !IsHumanCountry(m_owner);
    // Only a deciding machine sends the order: the authoritative one for a computer-run country,
    // or one where the owner's player flag is 1 and the unit is not selected. A selected unit is
    // therefore left alone by that second route until a later day's pass.
    const bool decides = (IsAuthoritative() && computerRun) ||
                         (m_owner >= 0 && m_owner < kCountryCount && g_humanPlayerFlags[m_owner] == 1 && !m_selected);
    if (!owner || !decides) return;
    if (emptied) m_removedByAttrition = true;
    PushBroadcast(MakeUnitDelete(*this));
}

// ---- Supply ------------------------------------------------------------------------------------

bool CVQUnit::IsSupplied() const {
    // The tests run from the cheapest to the widest, and the first that holds settles the answer:
    // being carried, own stocks, the province's supply source, the controller's supply, and last
    // the neighbours of a battle.
    if (m_owner == kRebelCountry) return true;
    // An army aboard a fleet and an air group aboard a carrier; paratroopers aboard planes are not.
    if (m_carrier && ((IsArmy() && m_carrier->IsFleet()) || IsAir())) return true;
    if (GetTotalSupplies() > 0.0f) return true;
    // An army draws supply where it stands; fleets and air units draw it at their base.
    const int p = IsArmy() ? m_location : m_base;
    const CProvince* province = GetProvince(p);
    const CVQCountry* owner = GetCountry(m_owner);
    if (owner && province) {
        if (province->IsSea()) return true;
        // The number GetSupplyDistance returns is used as a province: the source that feeds this
        // one. It serves if it has a stock of its own, or if it is its controller's supply capital
        // and that country still has supplies.
        if (const CProvince* source = GetProvince(province->GetSupplyDistance(owner))) {
            if (source->supplyStock > 0.0f) return true;
            if (const CVQCountry* holder = GetCountry(source->GetControllerId());
                holder && SupplyCapital(*holder) == source->GetIndex() && holder->supplies > 0.0f)
                return true;
        }
    }
    // A unit under another country's control may also live off that controller's supply, even when
    // its owner cannot reach it.
    if (m_controller != m_owner && province) {
        if (const CVQCountry* controller = GetCountry(m_controller); controller && province->IsSuppliedFor(controller))
            return true;
    }
    // What follows is a last resort for units in combat alone: a neighbouring province in friendly
    // hands can still feed the fight.
    if (!IsInCombat() || !province || !owner) return false;
    for (int i = 0; i < province->GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(province->GetNeighbourId(i));
        if (!next) continue;
        const int holderId = next->GetControllerId();
        if (holderId == m_owner) {
            // An owned neighbour helps if it shares the capital's area, or if its area's main
            // province has a stock. An allied neighbour, below, helps only through the ally's
            // capital area; stocks elsewhere in the ally's land do not count.
            const CProvince* capital = GetProvince(SupplyCapital(*owner));
            if (SameArea(next, capital)) return true;
            if (next->GetArea()) {
                const CProvince* head = GetProvince(next->GetAreaMainProvince());
                if (head && head->supplyStock > 0.0f) return true;
            }
        } else if (const CVQCountry* ally = GetCountry(holderId); ally && ally->GetRelation(m_owner).allied) {
            if (SameArea(next, GetProvince(SupplyCapital(*ally)))) return true;
        }
    }
    return false;
}

// ---- Losses ------------------------------------------------------------------------------------

std::unique_ptr<CVQEvent> CVQUnit::KillAllDivisions(int creditedCountry) {
    // One pass over a copy: a kill the handler drops must not keep the loop going.
    std::vector<CVQID> ids;
    for (const auto& division : m_divisions) ids.push_back(division->GetID());
    // Each division is looked up again by its ID, because an earlier kill may have removed it or
    // moved it to another unit. Those no longer in this unit are skipped.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(*it));
        if (!division || division->m_unit != this) continue;
        // The kill is posted to the division's own country, which may differ from the unit's
        // owner; the owner stands in when that country cannot be found.
        CVQCountry* country = GetCountry(division->m_country);
        if (!country) country = GetCountry(m_owner);
        if (country) country->PostKillDivision(division, creditedCountry);
    }
    // Divisions whose kill did not take effect are dropped here. The delete order is only
    // returned, so the caller has to push or run it.
    m_divisions.clear();
    return MakeUnitDelete(*this);
}

void CVQUnit::RemoveSpentMissiles() {
    // Remembered so that a unit with no divisions to begin with does not order its own deletion.
    const bool hadDivisions = !m_divisions.empty();
    for (size_t i = 0; i < m_divisions.size();) {
        CDivision& division = *m_divisions[i];
        if (!division.IsMissile()) {
            ++i;
            continue;
        }
        // A missile is used up whole, so what is recorded is the strength beyond its pending loss:
        // 100 with 30 pending records 70. This must precede the erase, which takes the division
        // out of the unit's list.
        division.RecordLosses(division.m_strength - division.m_pendingStrengthLoss, kCategoryBattle,
                              division.GetEnemyCountry(), true);
        m_divisions.erase(m_divisions.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (hadDivisions && m_divisions.empty()) {
        m_emptied = true;
        PushLocal(MakeUnitDelete(*this));
    } else {
        UpdateCounterSprite();
    }
}

// ---- Experience --------------------------------------------------------------------------------

int CVQUnit::ApplyExperienceEvent(CVQEvent& event) {
    // A payload other than 0 is the amount to work from, as FightConvoy sends it. With 0 the
    // amount is derived from the unit's current battles, and the event ends without effect if they
    // weigh nothing.
    int v = FieldI32(event, Rec::kPayload);
    if (v == 0) {
        float s = 0.0f;
        for (auto* node = m_battles.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) s += UpkeepBattleWeight(*node->value, m_owner, 0.01f);
        // Fleets and air units also learn from bombardments, at ten times the factor used for
        // battles.
        if (!IsArmy())
            for (auto* node = m_bombardments.GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value) s += UpkeepBattleWeight(*node->value, m_owner, 0.1f);
        if (s == 0.0f) return kEventConsumed;
        // A quarter of the weight counts, cut to a whole number: 30 gives 7. A weight below 4
        // gives 0, which still earns the small base amount below.
        v = static_cast<int>(std::max(0.0f, s * 0.25f));
    }
    v = std::min(v, 12);
    const int a = v / 3;
    const int32_t hours = GetCurrentDate().GetTotalHours();
    const int divisions = GetDivisionCount();
    // The remainder gives a spread of 0 to 5 without drawing a random number, so machines that
    // agree on the hour and the divisions agree on the gain. At hour 1000 with 4 divisions and a =
    // 2 it is (2 + 2 + 1) / 100 = 0.05, before the factors.
    float x = static_cast<float>((hours + divisions) % 6 + a + 1) / 100.0f;
    x *= MiscCombat(IsArmy() ? 0 : IsFleet() ? 1 : 2);
    x *= 1.0f + SumModifiersForUnit(m_owner, kModifierUnitExperience);
    for (auto& division : m_divisions) {
        // A naval division learns only while the target it aims at still exists.
        if (division->GetKind() == kUnitNaval && !LookupDynamicObject(division->m_target)) continue;
        division->m_experience += x * MiscCombat(3);
        if (division->m_experience < 0.0f)
            division->m_experience = 0.0f;
        else
            division->ClampExperience();
    }
    // A leader still on the way gains nothing. A slow learner gets a third, so 0.06 becomes 0.02
    // before the leader factors.
    if (m_leader && m_leaderArrival.GetTotalHours() <= hours) {
        float y = x;
        if (m_leader->HasTrait(kTraitSlowLearner)) y /= 3.0f;
        m_leader->GainExperience(y * (1.0f + SumModifiersForUnit(m_owner, kModifierLeaderExperience)) * MiscCombat(4));
    }
    // A new trait needs an assigned leader who leads either side of one of the unit's battles.
    // Bombardments are not searched.
    if (!m_leader) return kEventConsumed;
    bool leads = false;
    for (auto* node = m_battles.GetHeadNode(); node && !leads; node = node->next)
        if (!node->removed && node->value)
            leads = node->value->GetAttackers().GetLeader() == m_leader ||
                    node->value->GetDefenders().GetLeader() == m_leader;
    if (!leads) return kEventConsumed;
    const float t = MiscCombat(kCombatTraitChance);
    const int n = static_cast<int>(t);
    // A chance value of 1 or less would divide by nothing: no trait.
    if (n <= 0) return kEventConsumed;
    // Taken from the leader's ID, the amount and the hour instead of a random draw, so q lies
    // between 0 and n - 1 and is the same wherever those agree.
    const int q = static_cast<int>((static_cast<int64_t>(m_leader->GetID().id) + a + hours + 1) % n);
    int trait = -1;
    // With t = 20, a leader of skill 3 needs q of 16 or more, 4 chances in 20, while skill 0 needs
    // exactly 19. PickCombatTrait comes last in the condition because it may post the new-trait
    // message, which must not appear unless the trait is then added.
    if (static_cast<float>(m_leader->m_skill + q) > t - 2.0f && PickCombatTrait(trait)) m_leader->AddTrait(trait);
    return kEventConsumed;
}

// Searches the land battles in list order and settles on the first that offers a trait the
// commander lacks. On false, trait is left untouched.
bool CVQUnit::PickCombatTrait(int& trait) const {
    const CVQLeader& commander = m_leader ? *m_leader : m_defaultLeader;
    for (auto* node = m_battles.GetHeadNode(); node; node = node->next) {
        const CVQCombat* battle = node->removed ? nullptr : node->value;
        if (!battle || battle->GetType() != kBattleLand) continue;
        const CProvince* province = GetProvince(battle->GetProvince());
        int candidate = province ? TraitOfTerrain(province->terrain) : -1;
        const int kind = battle->m_combatEvent;
        // The combat event's trait goes before the terrain's unless the commander already has it.
        // Terrain 3 with event 2 offers 30, then 18 if 30 is already held, and nothing if both
        // are.
        if (kind >= 0 && kind < 7 && !commander.HasTrait(kTraitOfCombatEvent[kind])) candidate = kTraitOfCombatEvent[kind];
        if (candidate < 0 || commander.HasTrait(candidate)) continue;
        trait = candidate;
        if (m_owner >= 0 && m_owner < kCountryCount && g_humanPlayerFlags[m_owner] == 1)
            PostMessageWith2ArgsAtPosition(
                kMessageNewTrait, m_owner, "",
                FormatText("%s %s", GetRankName(commander.m_kind, commander.m_rank).c_str(), commander.m_name.c_str()),
                GetTraitName(candidate), GetID(), kUpkeepUnitWindow);
        return true;
    }
    return false;
}

// ---- Convoy raids ------------------------------------------------------------------------------

namespace {

// Both pointers are set together or both are null, which means no convoy was found. Neither is
// owned here.
struct SRaidTarget {
    CVQCountry* country = nullptr;
    CConvoy* convoy = nullptr;
};

// The first enemy convoy through the province that the raider's search finds.
SRaidTarget FindRaidTarget(const CVQUnit& raider, const CVQCountry& owner, float search) {
    for (int k = 0; k < kCountryCount; ++k) {
        CVQCountry* country = GetCountry(k);
        if (!country || k == raider.m_owner) continue;
        // Rebels fight everyone without a relation to consult. Between other countries the war
        // must be on and not cancelled.
        if (k != kRebelCountry && raider.m_owner != kRebelCountry) {
            const CVQDipRelation& relation = owner.GetRelation(k);
            if (relation.war == 0 || relation.warCancel != 0) continue;
        }
        for (auto* node = country->convoys.GetHeadNode(); node; node = node->next) {
            CConvoy* convoy = node->removed ? nullptr : node->value;
            if (!convoy || convoy->m_transports <= 0 || !convoy->IsOnPath(raider.GetLocation())) continue;
            float f = search;
            // Detection counts only above a combined 120. With search 10 and a combined 160 the
            // value becomes 14, and a convoy defence of 2 halves it to 7. It must beat a roll of 0
            // to 49, so rolls 0 to 6 find the convoy, and a search of 0 finds none.
            const float b = country->enemy_army_detection + owner.army_detection - 120.0f;
            if (b > 0.0f) f *= b / 100.0f + 1.0f;
            if (country->convoy_def_eff > 0.0f) f /= country->convoy_def_eff;
            if (f > static_cast<float>(VQRand() % 50)) {
                // The detection date is saved with the convoy: every machine marks it.
                CVQEvent::ProcessBroadcastNow(MakeDetectionEvent(convoy->GetID(), raider.m_owner));
                return {country, convoy};
            }
        }
    }
    return {};
}

// Raises a share between 0 and 1 to a whole ship.
float AtLeastOneShip(float x) { return x > 0.0f && x < 1.0f ? 1.0f : x; }

void AddEscortShips(CVQUnit& fleet, const CVQCountry& country, int type, float count) {
    // Transports come through here as well as escorts. A fraction rounds up to a whole ship, so
    // 2.5 makes 3, and a ship joins without a model applied if no record is found.
    const int model = country.GetBestDivisionModel(type);
    const CDivisionTemplate* record = g_global ? g_global->GetDivisionModel(type, model) : nullptr;
    for (int i = 0; i < static_cast<int>(std::ceil(count)); ++i) {
        auto ship = std::make_unique<CNavalDivision>(type, "");
        ship->AssignNewID();
        ship->m_country = country.GetIndex();
        CDivision* added = fleet.AddDivision(std::move(ship));
        if (record) added->ApplyModel(*record);
    }
}

}  // namespace

void CVQUnit::RaidConvoy() {
    if (GetMission().IsUnitWorn(*this)) return;
    // Counted once the unit is fit to raid, whether or not a convoy is then found.
    ++m_convoyRaids;
    CVQCountry* owner = GetCountry(m_owner);
    if (!owner) return;
    // 2-3. The search and the strike.
    float search = 0.0f, strike = 0.0f;
    for (const auto& division : m_divisions) {
        // The search is that of the best single division, while the strike adds up all of them. An
        // attack of 10 at strength 80 and organisation 50 adds 4.
        search = std::max(search, division->m_surfaceDetection);
        const float attack = IsFleet() ? division->m_convoyAttack : division->m_navalAttack;
        strike += attack * division->m_strength / 100.0f * division->m_organisation / 100.0f;
    }
    // The modifier has to be added before the mission efficiency multiplies the search, or it
    // would escape that factor. It comes from the controlling country, while the efficiency is the
    // owner's.
    search += SumModifiersForUnit(GetControllingCountryId(), kModifierConvoyDetection);
    const int mission = IsAir() ? kMissionConvoyAirRaid : kMissionConvoyRaid;
    search *= owner->mission_efficiency[mission];
    strike *= owner->mission_efficiency[mission];
    // 4.
    const SRaidTarget target = FindRaidTarget(*this, *owner, search);
    if (!target.convoy || m_divisions.empty()) return;
    CConvoy& convoy = *target.convoy;
    const CVQCountry& victim = *target.country;
    // 5. Escorts strong enough drive the raiders off.
    if (IsAir()) strike *= 5.0f;
    // The raid ends here with only the spotted event: no ships are made and no losses are worked
    // out. Equal strength does not drive the raiders off.
    if (convoy.GetEscortDefence() > strike) {
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_SPOTTED_, GetID()));
        return;
    }
    // 6. The convoy's ships in the raided sea zone.
    const float pathLength = static_cast<float>(std::max<size_t>(1, convoy.m_path.size()));
    // The convoy's ships are spread evenly along its path. On a path of 8, 12 escorts at a defence
    // of 0.5 give 0.75, raised to 1, and 20 transports give 2.5. The floor of 1 on the length
    // avoids dividing by zero for an empty path.
    const float ne = AtLeastOneShip(static_cast<float>(convoy.m_escorts) * std::max(0.1f, victim.convoy_def_eff) / pathLength);
    const float nt = AtLeastOneShip(static_cast<float>(convoy.m_transports) / pathLength);
    // A temporary fleet that lives only for this call, so the battle it joins must be over and
    // destroyed before the function returns.
    CVQNavalUnit fleet(victim.GetIndex());
    fleet.AssignNewID();
    fleet.SetOwner(victim.GetIndex());
    AddEscortShips(fleet, victim, 25, ne);
    AddEscortShips(fleet, victim, kDivisionTransport, nt);
    // 12. The fight marks the strike itself; without ships met the strike is marked here.
    if (fleet.m_divisions.empty() || !FightConvoy(fleet, convoy, ne, nt)) BroadcastConvoyRaided(0);
    fleet.m_deleted = true;
}

// Fights one round between the raider and the temporary fleet. It returns false only when no
// battle could be made, and RaidConvoy then announces the strike itself.
bool CVQUnit::FightConvoy(CVQUnit& fleet, CConvoy& convoy, float ne, float nt) {
    const int province = m_location;
    const bool air = IsAir();
    CVQID battleId;
    {
        // The probe exists only to obtain a fresh ID, which the battle keeps after the probe is
        // gone.
        CVQDynamicObject probe;
        probe.AssignNewID();
        battleId = probe.GetID();
    }
    std::unique_ptr<CVQCombat> battle = MakeCombat(air ? kBattleSea : kBattleNaval, battleId, province);
    if (!battle) return false;
    battle->m_convoyBattle = !air;
    battle->m_hostOnly = true;
    CVQCombatant& attackers = battle->GetAttackers();
    CVQCombatant& defenders = battle->GetDefenders();
    attackers.JoinUnit(this, true);
    defenders.JoinUnit(this, true);
    attackers.JoinUnit(&fleet, false);
    defenders.JoinUnit(&fleet, false);
    CList<CVQCombat*>& list = air ? m_bombardments : m_battles;
    // The list holds a bare pointer while battle owns the object. The Remove below must run before
    // the battle is destroyed, so any early return added in between would leave a dangling entry.
    list.AddTail(battle.get());
    // Its draws are its own, as every battle's: seeded by its hour and its identity, so no two
    // fights draw the same numbers.
    battle->SeedRound();
    battle->PrepareRound();
    if (!air) {
        // A single surface ship is enough to lose the submarine factors: all submarines fire at
        // 1.0 and take fire at 0.4, a mixed fleet at 0.5 and 1.0. Air raids keep the factors the
        // battle was made with.
        const bool submarines = std::all_of(m_divisions.begin(), m_divisions.end(),
                                            [](const auto& d) { return d->IsSubmarine(); });
        attackers.m_fireFactor = submarines ? 1.0f : 0.5f;
        defenders.m_fireFactor = submarines ? 0.4f : 1.0f;
    }
    // The ships the raiders aim at here exist on the host alone, which alone fights this battle:
    // each raider aims again where it did before, as it does on every other machine. A ship left
    // aiming at one of them would be easier to spot in its next battle, here only.
    std::vector<std::pair<CDivision*, CVQID>> aims;
    for (const auto& division : m_divisions) aims.emplace_back(division.get(), division->m_target);
    attackers.Fire(defenders);
    defenders.Fire(attackers);
    // 8. A day of stocks for every raider.
    for (const auto& division : m_divisions)
        CVQEvent::ProcessBroadcastNow(MakeStockLossesEvent(
            division->GetID(), MiscEconomy(kEconomyRaidSupplies) * division->GetDailySupplyNeed(),
            division->GetDailyFuelNeed()));
    // The saved pairs hold bare pointers, so no division of the raider may be removed between
    // saving the aims and restoring them.
    for (const auto& [division, target] : aims) division->m_target = target;
    // 9. The ships hit hard enough count as lost.
    float escortsLost = 0.0f, transportsLost = 0.0f;
    for (const auto& ship : fleet.m_divisions) {
        // Only a pending loss above 4.99 sinks anything. An escort then counts as one, while a
        // transport counts for more the harder it is hit: 19.99 pending on a ship of strength 100
        // gives 1 + 15 / 15 = 2.
        if (ship->m_pendingStrengthLoss <= 4.99f) continue;
        if (ship->m_type == 25)
            escortsLost += 1.0f;
        else
            transportsLost += 1.0f + (std::min(ship->m_pendingStrengthLoss, ship->m_strength) - 4.99f) / 15.0f;
    }
    if (escortsLost > 0.0f || transportsLost > 0.0f) {
        // The caps are the convoy's share in this zone, not the number of ships built for the
        // fight. With nt at 2.5 a tally of 3.2 becomes 2.5, and the event then carries 2.
        escortsLost = std::min(ne, escortsLost);
        transportsLost = std::min(nt, transportsLost);
        auto losses = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_LOSSES_, convoy.GetID());
        losses->SetID(Rec::kPayload, convoy.GetID())
            .SetI32(34, static_cast<int32_t>(escortsLost))
            .SetI32(38, static_cast<int32_t>(transportsLost))
            .SetI32(42, province)
            .SetID(46, GetID());
        PushBroadcast(std::move(losses));
    }
    // 10. With the raider's last strike (step 12), on every machine.
    BroadcastConvoyRaided(GetProvince(province) ? province : 0);
    // 11.
    list.Remove(battle.get());
    auto experience = std::make_unique<CVQRecordEvent>(_CVQEVT_GAIN_UNIT_EXP_, GetID());
    // The 1 keeps the payload from ever being 0, which would make ApplyExperienceEvent weigh the
    // unit's battles instead. One escort and 2.5 transports give 5.5, sent as 5.
    experience->SetI32(Rec::kPayload, static_cast<int32_t>(escortsLost * 2.0f + 1.0f + transportsLost));
    PushBroadcast(std::move(experience));
    attackers.ApplyLosses();
    battle->DecideWinner();
    // Destroyed only now because attackers and defenders refer into the battle, and while the
    // caller's temporary fleet is still alive.
    battle.reset();
    return true;
}
