// The front fights: it manages the battles in and beside its provinces (breaking off attacks
// that go badly, sending support into threatened provinces, scorched earth, retreat) and plans
// its own attacks: targets by priority, attack groups from the front provinces by the odds,
// better leaders, one arrival hour for a launched group, support, the air-support list and
// offensive supply. Every order is a command event.
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMissionAttack = 1;
constexpr int kMissionSupportDefence = 5;
constexpr int kDivisionHQ = 10;
// Position of a rule value read through MiscCombat, as is the one on the next line: neither number
// is itself a command limit or a factor. ImproveLeadership reads this value as the cap above which
// it stops looking for a better leader.
constexpr int kCommandLimitValue = 30;
constexpr int kAttackHQCommandFactor = 42;
constexpr int kSuppliesResource = 5;
constexpr int kOilResource = 0;
constexpr int kArtilleryBombardment = 9;


// Copies the live battles of the province into a vector, leaving out artillery bombardments, which
// have no attackers to halt or count here. The vector holds plain pointers, so it must not be used
// after an order that can end a battle. A province without a combat list gives an empty vector.
std::vector<CVQCombat*> BattlesIn(const CProvince& province) {
    std::vector<CVQCombat*> battles;
    if (const CVQCombatList* list = province.GetCombatList())
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->GetType() != kArtilleryBombardment)
                battles.push_back(node->value);
    return battles;
}

bool Contains(const std::vector<CVQUnit*>& units, const CVQUnit* unit) {
    return std::find(units.begin(), units.end(), unit) != units.end();
}

int MissionType(const CVQUnit& unit) { return unit.m_mission ? unit.m_mission->m_type : kMissionNone; }
// Gives 0 for a unit without a mission. Since 0 can also be stored as a target, IsUnderWayTo tests
// the mission type as well as the target.
int MissionTarget(const CVQUnit& unit) { return unit.m_mission ? unit.m_mission->m_target : 0; }

// Issues the mission as of the current date. The order can take effect before the call returns,
// which is why the support and launch code tests IsLiveUnit before using the unit again.
void SetMission(CVQUnit& unit, int type, int target) {
    unit.GetMission().SendSetMission(unit, type, target, 1, 1.0f, true, true, true, GetCurrentDate(), CGameDate());
}

// Moving towards the province on an attack-kind mission: the attack under way there.
bool IsUnderWayTo(const CVQUnit& unit, int province) {
    return unit.IsArmy() && unit.IsMoving() && MissionTarget(unit) == province && MissionType(unit) != kMissionNone;
}

// The country's armies on their way to each province, in unit-list order.
class CArmiesByMissionTarget {
public:
    // Passing the unit's own target to IsUnderWayTo makes the target comparison true by itself, so
    // what remains is the test for a moving army with a mission. The index is a snapshot:
    // PlanAttacks repeats the full test on each unit before counting it, because a launch for an
    // earlier target may have changed its orders.
    explicit CArmiesByMissionTarget(const CVQCountry& country) {
        ForEachLiveEntry(country.GetUnitList(), [&](CVQUnit* unit) {
            if (IsUnderWayTo(*unit, MissionTarget(*unit))) m_byTarget[MissionTarget(*unit)].push_back(unit);
        });
    }
    const std::vector<CVQUnit*>& On(int province) const {
        // One shared empty vector lets the function return a reference even for a province nobody
        // is heading to, so callers can loop over the result without a test.
        static const std::vector<CVQUnit*> none;
        auto found = m_byTarget.find(province);
        return found == m_byTarget.end() ? none : found->second;
    }

private:
    std::unordered_map<int, std::vector<CVQUnit*>> m_byTarget;
};

// The moving armies of the countries the targets meet, in unit-list order: one walk of a
// country's units for all its records. Nothing in the target choice moves a unit.
class CMovingArmies {
public:
    // Walks the country's unit list at the first request and answers later requests from the
    // stored result; a country with no moving army is stored too, as an empty vector. The lists
    // are not refreshed, so the object should live no longer than one choice of targets.
    const std::vector<CVQUnit*>& Of(const CVQCountry& country) {
        for (const auto& [index, armies] : m_byCountry)
            if (index == country.GetIndex()) return armies;
        m_byCountry.emplace_back(country.GetIndex(), std::vector<CVQUnit*>());
        std::vector<CVQUnit*>& armies = m_byCountry.back().second;
        ForEachLiveEntry(country.GetUnitList(), [&](CVQUnit* unit) {
            if (unit->IsArmy() && unit->IsMoving()) armies.push_back(unit);
        });
        return armies;
    }

private:
    // Appending to a deque leaves references to its existing elements valid, which a vector would
    // not guarantee. A list returned by Of for one country therefore survives the insertion of the
    // next.
    std::deque<std::pair<int, std::vector<CVQUnit*>>> m_byCountry;  // few countries; stable references
};

// Holds the defence sums of every enemy record while it lives.
class CHeldEnemyDefence {
public:
    // The records are copied into a vector so that the destructor releases exactly those that were
    // held, even if the front's list changes meanwhile. The records themselves must outlive this
    // object.
    explicit CHeldEnemyDefence(const CList<CFrontProvince*>& records) : m_records(LiveEntries(records)) {
        for (CFrontProvince* record : m_records) record->HoldDefence(true);
    }
    ~CHeldEnemyDefence() {
        for (CFrontProvince* record : m_records) record->HoldDefence(false);
    }
    CHeldEnemyDefence(const CHeldEnemyDefence&) = delete;
    CHeldEnemyDefence& operator=(const CHeldEnemyDefence&) = delete;

private:
    std::vector<CFrontProvince*> m_records;
};

// Averages over divisions, not units: one division at 0.9 and an army of three at 0.1 give (0.9 +
// 0.3) / 4 = 0.3, not 0.5. A division whose maximum is 0 counts as 0 but still raises the count.
// An empty list gives 0, which reads as fully worn.
float AverageOrganisationRatio(const CList<CVQUnit*>& units) {
    float sum = 0.0f;
    int count = 0;
    ForEachLiveEntry(units, [&](CVQUnit* unit) {
        for (const auto& division : unit->m_divisions) {
            const float max = division->GetEffectiveMaxOrganisation();
            sum += max > 0.0f ? division->m_organisation / max : 0.0f;
            ++count;
        }
    });
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// The same mean in absolute organisation points, for the fixed limits 5 and 15 in ConductBattles.
// Without units it gives 0, which falls under both limits; that has no effect there, since no
// defender is left to order about.
float AverageOrganisation(const CList<CVQUnit*>& units) {
    float sum = 0.0f;
    int count = 0;
    ForEachLiveEntry(units, [&](CVQUnit* unit) {
        for (const auto& division : unit->m_divisions) sum += division->m_organisation, ++count;
    });
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// The cast drops any fraction of the rule value, so a factor of 2.5 would multiply command limits
// by 2.
int HQFactor() { return static_cast<int>(MiscCombat(kAttackHQCommandFactor)); }

// The morale of the country's current infantry model; 0 without one.
float InfantryMorale(const CVQCountry* country) {
    const CDivisionTemplate* model = country ? country->divisionTemplates[0].get() : nullptr;
    return model ? model->values[1] : 0.0f;
}

// Today's flows of a resource: what goes out against what comes in, the buildings' daily total
// counted on the side its sign gives.
bool IsResourceShort(const CVQCountry& country, int resource, float margin) {
    const float buildings = country.GetBuildingResourceTotal(resource);
    const float outflow = country.GetResourceExpense(resource) + std::max(0.0f, -buildings);
    const float inflow = country.GetResourceIncome(resource) + std::max(0.0f, buildings);
    return margin * outflow > inflow + 0.001f * country.GetStockpile(resource);
}

}  // namespace

// Only builds the order; the caller decides how it is sent. ConductBattles processes it at once,
// so the unit's path is replaced before the next odds are taken. The province is stored in 16
// bits, so its number must fit in that range.
std::unique_ptr<CVQEvent> MakeMoveOrder(const CVQUnit& unit, int province, bool replace) {
    auto order = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_ADD_DEST_, CVQID(kIdTypeServer, kServerUnits));
    order->SetID(Rec::kAddDestUnit, unit.GetID())
        .SetU16(Rec::kAddDestProvince, static_cast<uint16_t>(province))
        .SetU8(Rec::kAddDestReplace, replace ? 1 : 0);
    return order;
}

// ---- Battles.

void CFront::CollectBattleAttackers(CFrontProvince& record, std::vector<int>* directions, bool haltWorn) {
    // The attackers found are added to whatever record.attackers already holds, with duplicates
    // skipped. The callers empty the list when they have finished with it; otherwise units of an
    // old battle would count in the next strength sum.
    const CProvince* p = GetProvince(record.province);
    if (!p) return;
    // A halt runs its order at once: the unit leaves the battle's list, and the battle may end.
    // So the worn units are halted once the walk is over.
    std::vector<CVQID> worn;
    for (CVQCombat* battle : BattlesIn(*p))
        ForEachLiveEntry(battle->GetAttackers().GetUnits(), [&](CVQUnit* unit) {
            if (!unit->IsArmy() || unit->m_retreating || !unit->IsInCombat() || unit->m_deleted) return;
            // Below a fifth of its organisation a unit is halted rather than counted, so the odds
            // that follow describe only those who can fight on. This happens only when haltWorn is
            // set.
            if (haltWorn && unit->GetAverageOrganisationRatio() < 0.2f) {
                worn.push_back(unit->GetID());
                return;
            }
            if (!record.attackers.Contains(unit)) record.attackers.AddTail(unit);
            // A direction is the province the unit came from, counted once however many units
            // share it. 0 means no such province and is not a direction.
            const int from = unit->m_prevprov;
            if (directions && from != 0 && std::find(directions->begin(), directions->end(), from) == directions->end())
                directions->push_back(from);
        });
    // The worn units are kept by identity and looked up again because halting one can end a battle
    // and remove another unit of the list; a stored pointer could then dangle.
    for (const CVQID& id : worn)
        if (CVQUnit* unit = CVQUnit::Find(id); unit && !unit->m_deleted) unit->HaltInPlace();
}

// Goes through the front's own attacks first and its defence second. Orders take effect while the
// loops run and can replace or delete records, so both loops work from a copied list of province
// numbers and compare the record found now with the pointer they hold. Any new step that gives an
// order needs the same check after it.
void CFront::ConductBattles() {
    const QAVFrontPrefs& prefs = GetPrefs();
    const int self = m_country->GetIndex();

    // Our attacks in progress: halt the ones that go badly. A halt can end a battle, and the end
    // can hand a province over and redraw the fronts, stopping this one with its records: each
    // record is looked up again by its province after a halt.
    std::vector<int> targets;
    for (const CFrontProvince* enemy : LiveEntries(m_enemyRecords)) targets.push_back(enemy->province);
    for (const int id : targets) {
        CFrontProvince* enemy = FindEnemyRecord(id);
        const CProvince* p = enemy ? GetProvince(id) : nullptr;
        if (!p || !p->HasActiveCombat()) continue;
        std::vector<int> directions;
        CollectBattleAttackers(*enemy, &directions);
        // The pointer comparison also catches a record that was deleted and made anew for the same
        // province. The halts inside the collection may have caused either, and the old pointer
        // must not be touched then.
        if (FindEnemyRecord(id) != enemy) continue;
        // Only a group averaging under half its organisation is judged at all; a fresh one fights
        // on even at poor odds.
        if (AverageOrganisationRatio(enemy->attackers) < 0.5f) {
            // Each direction beyond the first takes a tenth off the defence: attackers from three
            // provinces give 1 - 2 / 10 = 0.8. The planning code applies the same tenth, there
            // with a count that already leaves out the first direction.
            const float spread = 1.0f - (static_cast<float>(directions.size()) - 1.0f) / 10.0f;
            const float odds = ComputeOdds(enemy->GetAttackerStrength(kFrontSideAttack),
                                           enemy->GetDefenderStrength(kFrontSideDefence) * spread, *p);
            if (odds <= prefs.withdraw_odds)
                for (CVQUnit* unit : LiveEntries(enemy->attackers)) {
                    // An earlier halt may have ended a battle and with it another unit of the list.
                    if (!CVQUnit::IsLiveUnit(unit)) continue;
                    const CVQCountry* controller = unit->GetControllingCountry();
                    // Units led by a human controller, such as those lent to another country, are
                    // left to fight on; only units under computer control are halted.
                    if (controller && controller->IsAI()) unit->HaltInPlace();
                }
        }
        // The list was filled just for this judgement and is emptied again, provided the record
        // still exists.
        if (FindEnemyRecord(id) == enemy) enemy->attackers.RemoveAll();
    }

    // Our defence.
    const int capital = m_country->GetCapitalProvince();
    // A retreat or a move ordered below can end a battle whose capture redraws this front and
    // deletes province records: each record is looked up again by its province before use.
    std::vector<int> held;
    for (const CFrontProvince* record : LiveEntries(m_provinces)) held.push_back(record->province);
    for (const int id : held) {
        CFrontProvince* record = FindProvince(id);
        if (!record) continue;
        CProvince* p = GetProvince(record->province);
        // The capital and provinces whose land fort stands above level 3 are left out of the whole
        // defence step: they get no support from here and are not ordered to retreat.
        if (!p || record->province == capital || p->GetBuilding(kBuildingTypeLandFort).currentSize > 3.0f) continue;
        const bool battle = p->HasActiveCombat();
        // Without a battle the province still matters if it is listed in enemyNextSteps; the
        // attackers are then taken from enemy armies about to step in.
        if (!battle && !enemyNextSteps.Contains(record->province)) continue;

        std::vector<CVQUnit*> support = CollectSupport(*record);
        // Who attacks the province, or is about to step in.
        if (battle) {
            CollectBattleAttackers(*record, nullptr, false);
        } else {
            for (int i = 0; i < p->GetNeighbourCount(); ++i) {
                const CProvince* n = GetProvince(p->GetNeighbourId(i));
                if (!n || !n->GetController() || !m_country->IsAtWarWith(n->GetControllerId())) continue;
                // Only an army whose next step is due and whose path includes this province counts
                // as an attacker. Other enemy armies next door do not lower the odds.
                ForEachLiveEntry(n->GetUnitList(), [&](CVQUnit* unit) {
                    if (unit->IsArmy() && !unit->m_deleted && unit->IsMoving() && unit->IsStepDue() &&
                        unit->IsProvinceOnPath(record->province) && !record->attackers.Contains(unit))
                        record->attackers.AddTail(unit);
                });
            }
        }
        // The defenders are passed first, as the attack argument of ComputeOdds, so a higher
        // number is better for us here. enemyOdds below swaps the two and is better for the enemy
        // when it is higher.
        float odds = ComputeOdds(record->GetDefenderStrength(kFrontSideDefence),
                                 record->GetAttackerStrength(kFrontSideDefence), *p);
        for (CVQUnit* unit : support) {
            // Support is committed one unit at a time and the odds are taken anew after each, so
            // the loop stops as soon as base_attack_odds is reached. It also stops when an order
            // has cost the front this record.
            if (!(prefs.base_attack_odds > odds) || FindProvince(id) != record) break;
            // The helper stands in a neighbouring province but joins the defenders list so that
            // the next strength sum includes it. Without this the odds would not rise and every
            // candidate would be committed.
            record->defenders.AddTail(unit);
            // Has to be worked out before SetMission, which overwrites the mission being compared.
            // It spares a unit that already supports this province a second order to drop its
            // path.
            const bool already = MissionType(*unit) == kMissionSupportDefence && MissionTarget(*unit) == record->province;
            SetMission(*unit, kMissionSupportDefence, record->province);
            // The support fights from where it stands.
            if (CVQUnit::IsLiveUnit(unit) && unit->HasPath() && !already)
                CVQEvent::ProcessRequestNow(MakeMoveOrder(*unit, unit->GetLocation(), true));
            odds = ComputeOdds(record->GetDefenderStrength(kFrontSideDefence),
                               record->GetAttackerStrength(kFrontSideDefence), *p);
        }

        if (FindProvince(id) != record) continue;
        const float enemyOdds = ComputeOdds(record->GetAttackerStrength(kFrontSideDefence),
                                            record->GetDefenderStrength(kFrontSideDefence), *p);
        // The enemy's odds at which the province is given up, higher for valuable ones: 20 points
        // give 2 + 4 = 6 before the loss term. Half of that, 3 here, is enough to break off the
        // defenders' own attacks. Either step is also triggered by low average organisation, at 5
        // and 15 points.
        const float threshold = static_cast<float>(p->points) / 10.0f + 4.0f + 10.0f * NationalLossRatio();
        const float organisation = AverageOrganisation(record->defenders);
        bool retreat = enemyOdds >= threshold || organisation <= 5.0f;
        const bool breakOff = enemyOdds >= 0.5f * threshold || organisation <= 15.0f;
        if (record->exposed) {
            retreat = true;
            // The worn attackers of a neighbour are halted, which may take records of the front
            // with them: a neighbour whose record is gone is passed over.
            std::vector<int> beside;
            for (const CFrontProvince* q : LiveEntries(record->neighbours)) beside.push_back(q->province);
            for (const int qid : beside) {
                CFrontProvince* q = FindProvince(qid);
                if (!q) continue;
                const CProvince* qp = GetProvince(qid);
                if (!qp || !qp->HasActiveCombat()) {
                    retreat = false;
                    continue;
                }
                CollectBattleAttackers(*q, nullptr);
                if (FindProvince(qid) != q) continue;
                retreat = ComputeOdds(q->GetAttackerStrength(kFrontSideAttack), q->GetDefenderStrength(kFrontSideAttack),
                                      *qp) > 1.5f;
                q->attackers.RemoveAll();
            }
        }
        const int government = m_country->GetGovernmentType();
        // For these government types scorching is to be switched off, for the others on. The
        // request below is sent only while the unit's flag differs from what is wanted, so it is
        // not repeated every tick. Where scorching is wanted, units that are attacking are left
        // alone.
        const bool scorchOff = government >= 3 && government <= 6;
        // Handles one defender in a fixed order: break off its own attack, settle scorching, then
        // retreat. Units outside combat or under a human controller are passed over. The retreat
        // needs a land province to go to; without one the unit stays and fights.
        auto defend = [&](CVQUnit* unit) {
            // The defenders are kept from tick to tick: one may have been destroyed since, or by a
            // retreat ordered earlier in this walk.
            if (!CVQUnit::IsLiveUnit(unit)) return;
            const CVQCountry* controller = unit->GetControllingCountry();
            if (!unit->IsInCombat() || !controller || !controller->IsAI()) return;
            if (breakOff && unit->IsAttackerInCombat()) unit->HaltInPlace();
            if (scorchOff ? unit->m_scorchGround : (!unit->IsAttackerInCombat() && !unit->m_scorchGround))
                m_country->RequestScorchUnit(unit);
            if (!retreat) return;
            const int to = unit->FindRetreatProvince(false);
            const CProvince* refuge = GetProvince(to);
            if (to <= 0 || !refuge || !refuge->IsLand()) return;
            for (auto* node = unit->m_battles.GetHeadNode(); node; node = node->next) {
                CVQCombat* fight = node->removed ? nullptr : node->value;
                // The retreat has to be asked of a battle in which the unit is on the defending
                // side, so battles where it attacks are skipped.
                if (!fight || !fight->GetDefenders().Holds(unit)) continue;
                SetMission(*unit, kMissionNone, unit->GetLocation());
                fight->GetDefenders().RequestRetreat(unit, 0);
                // Leaves the walk at once: one request is enough, and it may have ended the battle
                // and changed the list being walked.
                break;
            }
        };
        // Works on a copy of the defenders, since retreats change the lists. The record is looked
        // up before each unit because one retreat may lose the province and with it the record.
        for (CVQUnit* unit : LiveEntries(record->defenders)) {
            if (FindProvince(id) != record) break;
            defend(unit);
        }
        if (FindProvince(id) == record) record->attackers.RemoveAll();
        (void)self;
    }
}

// Collects idle armies of neighbouring provinces that may help defend the record, without ordering
// anything. Each neighbour has an allowance in divisions, normally support_defense_prop of what
// its own record holds, or all of it when allOut is set. The caller takes units from the front of
// the result, so the neighbour order of the province decides who is used first.
std::vector<CVQUnit*> CFront::CollectSupport(CFrontProvince& record) {
    const int self = m_country->GetIndex();
    const QAVFrontPrefs& prefs = GetPrefs();
    std::vector<CVQUnit*> support;
    const CProvince* p = GetProvince(record.province);
    for (int i = 0; p && i < p->GetNeighbourCount(); ++i) {
        const SNeighbour& link = p->GetNeighbour(i);
        const CProvince* n = GetProvince(link.id);
        if (!n || link.kind == kAdjacencyImpassable || !n->IsLand() || !n->GetController()) continue;
        const int holder = n->GetControllerId();
        if (holder != self && !::GetCountry(holder)->IsAlliedWith(self)) continue;
        bool allOut = false;
        if (BordersEnemy(record.province)) {
            // Counts the land neighbours of the helper's province that its holder or an ally
            // controls and that the enemy is not about to enter. With none of them left, the
            // helper has no quiet side and all of its divisions are released.
            int k = 0;
            for (int j = 0; j < n->GetNeighbourCount(); ++j) {
                const SNeighbour& far = n->GetNeighbour(j);
                const CProvince* m = GetProvince(far.id);
                if (!m || far.kind == kAdjacencyImpassable || !m->IsLand() || !m->GetController()) continue;
                const int mc = m->GetControllerId();
                const bool friendOfHolder = mc == holder || ::GetCountry(holder)->IsAlliedWith(mc);
                if (friendOfHolder && (far.id == 0 || !enemyNextSteps.Contains(far.id))) ++k;
                const bool ours = mc == self || m_country->IsAlliedWith(mc);
                // Another active front of the same king touches the helper's province, so that
                // province may give everything it has.
                if (ours && m->aiFront && m->aiFront != this && m->aiFront->GetKing() == GetKing() &&
                    !m->aiFront->GetProvinces().IsEmpty())
                    allOut = true;
            }
            if (k < 1) allOut = true;
        }
        // Divisions in the neighbour that already have a support mission use up part of the
        // allowance. Otherwise each tick would grant the full share again.
        int given = 0;
        ForEachLiveEntry(n->GetUnitList(), [&](CVQUnit* unit) {
            if (unit->IsArmy() && MissionType(*unit) == kMissionSupportDefence && BordersEnemy(unit->GetLocation()))
                given += DivisionsOf(*unit);
        });
        const CFrontProvince* mine = FindProvince(link.id);
        int own = 0;
        // A neighbour that is not on this front has no record, so its own total and its allowance
        // are 0 and it lends nothing.
        if (mine) ForEachLiveEntry(mine->defenders, [&](CVQUnit* unit) { own += DivisionsOf(*unit); });
        // The share is cut down to whole divisions: 7 divisions at 0.5 allow 3.
        const int allowed = allOut ? own : static_cast<int>(static_cast<float>(own) * prefs.support_defense_prop);
        if (n->GetUnitList().GetCount() <= 1) continue;
        ForEachLiveEntry(n->GetUnitList(), [&](CVQUnit* unit) {
            if (given >= allowed) return;
            if (!unit->IsArmy() || unit->IsInCombat() || unit->IsMoving() || unit->m_retreating || unit->m_carrier ||
                (unit->m_owner != self && unit->m_owner >= 0))
                return;
            // A unit that is too large is skipped, not the end of the search: with an allowance of
            // 3 and units of 2, 2 and 1 divisions, the first and the last are taken.
            if (given + DivisionsOf(*unit) > allowed) return;
            support.push_back(unit);
            given += DivisionsOf(*unit);
        });
    }
    return support;
}

float CFront::NationalLossRatio() const { return 0.0f; }

// ---- Attack planning.

bool CFront::IsRestrainedAgainst(int country) {
    const QAVFrontPrefs& prefs = GetPrefs();
    if (g_global && g_global->ruleDiplomacy && m_country->CanAnnexByConquest(country)) return true;
    const CVQCountry* other = ::GetCountry(country);
    if (IsHumanCountry(country)) return false;
    if (other && other->GetMilitaryController().first != kCountryCount) return false;
    for (const QAVCountryValue& entry : prefs.passivity)
        if (entry.country == country) {
            // Two rolls are made and either can restrain the front, so the value is not the final
            // chance: 50 gives 1 - 0.5 x 0.5 = 75 percent. Both are drawn before either is tested,
            // so an entry that applies uses two random numbers whatever the result.
            const bool first = AIRand() % 100 < entry.value;
            const bool second = AIRand() % 100 < entry.value;
            if (first || second) return true;
            break;
        }
    for (const QAVCountryValue& entry : prefs.enemy_handicap)
        if (entry.country == country)
            if (const CVQWar* war = m_country->GetDiplomacy().FindWarWith(country)) {
                // The handicap runs for the given number of days from the start of the war and
                // ends on the hour: at exactly that time attacks are allowed again.
                CGameDate until = war->m_startDate;
                until.AddDays(entry.value);
                if (GetCurrentDate().GetTotalHours() < until.GetTotalHours()) return true;
            }
    return false;
}

// Returns the idle unit of the source with the highest attack value, or null. It changes nothing
// itself: a caller that asks in a loop must put the result into target.attackers or into excluded
// before asking again, or it gets the same unit back for ever. A source with a battle in it gives
// nobody.
CVQUnit* CFront::PickAttacker(CFrontProvince& source, CFrontProvince& target, const std::vector<CVQUnit*>& excluded) {
    const CProvince* p = GetProvince(source.province);
    if (!p || p->HasActiveCombat()) return nullptr;
    int attacking = 0;
    ForEachLiveEntry(target.attackers, [&](CVQUnit* unit) { attacking += DivisionsOf(*unit); });
    // An undefended target, or one next to another front, can be taken with tired troops: a fifth
    // of full organisation is enough there instead of about two thirds.
    const bool easy = target.adjacentToOtherFront || target.GetDefenderStrength(kFrontSideDefence) == 0.0f;
    const float minimum = easy ? 0.2f : 0.66f;
    CVQUnit* best = nullptr;
    float bestValue = 0.0f;
    ForEachLiveEntry(source.defenders, [&](CVQUnit* unit) {
        if (unit->IsMoving() || unit->m_retreating || unit->GetLocation() != source.province || unit->m_divisions.empty() ||
            Contains(excluded, unit) || target.attackers.Contains(unit) || !unit->IsAttackDelayOver())
            return;
        // A unit with an HQ division goes only when the group reaches at least four divisions with
        // it. An HQ army of 3 is refused as the first pick but accepted once one other division is
        // attacking.
        if (unit->CountDivisionsOfType(kDivisionHQ) > 0 && attacking + DivisionsOf(*unit) < 4) return;
        if (unit->GetAverageOrganisationRatio() < minimum) return;
        const float value = SumDivisionValues(*unit, kFrontSideAttack, true, target.province, false);
        // Only a strictly higher value replaces the best, so between equals the first in the list
        // wins.
        if (!best || value > bestValue) best = unit, bestValue = value;
    });
    return best;
}

void CFront::MarkEnemyRecords() {
    for (CFrontProvince* enemy : LiveEntries(m_enemyRecords)) {
        const CProvince* e = GetProvince(enemy->province);
        const CVQCountry* controller = e ? e->GetController() : nullptr;
        if (!e || !controller) continue;
        // Counts the land neighbours held by the controller or its allies. With fewer than two the
        // province is exposed: it has at most one friendly way out or in.
        int held = 0;
        enemy->adjacentToOtherFront = false;
        for (int i = 0; i < e->GetNeighbourCount(); ++i) {
            const SNeighbour& link = e->GetNeighbour(i);
            const CProvince* n = GetProvince(link.id);
            if (!n || link.kind == kAdjacencyImpassable || !n->IsLand() || !n->GetController()) continue;
            const int c = n->GetControllerId();
            if (c == controller->GetIndex() || controller->IsAlliedWith(c)) ++held;
            const bool ours = c == m_country->GetIndex() || m_country->IsAlliedWith(c);
            if (ours && n->aiFront && n->aiFront != this && n->aiFront->GetKing() == GetKing() &&
                !n->aiFront->GetProvinces().IsEmpty())
                enemy->adjacentToOtherFront = true;
        }
        enemy->exposed = held < 2;
    }
}

// Filters the enemy records and sorts them by priority, highest first. On the way it adds
// approaching reinforcements to the records' defenders and stores the priority in sortKey. It
// reads the flags set by MarkEnemyRecords, and the defender sums may be held only after it has
// run.
std::vector<CFrontProvince*> CFront::ChooseTargets() {
    const QAVFrontPrefs& prefs = GetPrefs();
    const int self = m_country->GetIndex();
    std::vector<CFrontProvince*> targets;
    CMovingArmies movingArmies;
    for (CFrontProvince* enemy : LiveEntries(m_enemyRecords)) {
        const CProvince* e = GetProvince(enemy->province);
        const CVQCountry* controller = e ? e->GetController() : nullptr;
        if (!controller) continue;
        const int c = controller->GetIndex();
        // Asked once per record, so the passivity rolls may spare one province of a country and
        // allow an attack on another in the same pass. Two exceptions overrule restraint: a target
        // touching another front, and an undefended province that makes up its whole area.
        if (IsRestrainedAgainst(c) && !enemy->adjacentToOtherFront) {
            const CVQOwnerArea* area = e->GetArea();
            if (!(area && area->GetProvinceCount() <= 1 && enemy->defenders.IsEmpty())) continue;
        }
        // Enemy units on their way in.
        const int window = prefs.enemy_reinf_days * 24;
        for (CVQUnit* unit : movingArmies.Of(*controller)) {
            if (!unit->IsProvinceOnPath(enemy->province) || enemy->defenders.Contains(unit)) continue;
            if (CVQUnitServer::ComputeMoveTime(unit, unit->GetLocation(), enemy->province) > window) continue;
            // Counting the unit as a defender now makes every later odds figure include it before
            // it arrives. The Contains test above keeps it from being added and valued twice.
            enemy->defenders.AddTail(unit);
            enemy->ownStrength += SumDivisionValues(*unit, kFrontSideDefence, false, enemy->province, false);
        }
        int bonus = 0;
        enemy->nearExposed = false;
        for (int i = 0; i < e->GetNeighbourCount(); ++i) {
            const int id = e->GetNeighbourId(i);
            const CProvince* n = GetProvince(id);
            if (!n) continue;
            const CFrontProvince* other = FindEnemyRecord(id);
            if (other && other->exposed && n->GetArea() && n->GetArea()->GetProvinceCount() > 3) enemy->nearExposed = true;
            if (n->GetControllerId() == self && n->GetController()) bonus += 100;
        }
        // A target worth 10 points with two neighbours we control starts at 150 + 200 = 350. The
        // large bonuses outweigh ordinary values: an enemy capital adds 100100, and contact with
        // another of the king's fronts adds 200000 and so ranks above the capital. Industry and
        // resources mostly order the targets that have neither.
        int priority = e->points * 15 + bonus;
        if (controller->capital == enemy->province) priority += 100100;
        if (enemy->adjacentToOtherFront) priority += 200000;
        if (enemy->nearExposed) priority += 1000;
        priority += static_cast<int>(5.0f * e->GetIndustryOutput());
        priority += static_cast<int>(10.0f * e->oil);
        priority += static_cast<int>(10.0f * e->rareMaterials);
        priority += static_cast<int>(2.0f * e->metal);
        priority += static_cast<int>(e->energy);
        if (!HasInfrastructure(*e) && !enemy->adjacentToOtherFront) continue;
        enemy->sortKey = priority;
        // Inserts before the first lower priority, which keeps the list in descending order and
        // leaves equal targets in the order of the records.
        auto at = std::find_if(targets.begin(), targets.end(), [&](const CFrontProvince* t) { return t->sortKey < priority; });
        targets.insert(at, enemy);
    }
    return targets;
}

float CFront::RequiredOdds(const CFrontProvince& target, bool outOfSupply) const {
    const QAVFrontPrefs& prefs = GetPrefs();
    // Each pass without a launch lowers the demand by 0.15, down to min_attack_odds: from a base
    // of 3.0, four passes give 2.4. The cases below replace this figure rather than combine with
    // it, so the last one that applies counts.
    float required = std::max(prefs.min_attack_odds, prefs.base_attack_odds - 0.15f * static_cast<float>(ticksSinceAttack));
    if (target.adjacentToOtherFront) required = 0.7f * prefs.min_attack_odds;
    if (outOfSupply) required = 0.5f * prefs.min_attack_odds;
    const CProvince* e = GetProvince(target.province);
    const CVQCountry* enemy = e ? e->GetController() : nullptr;
    // a: how well the front's side is supplied around the target, each neighbour by its own controller.
    float friendlySupply = 0.0f;
    int friendlyNeighbours = 0;
    for (int i = 0; e && i < e->GetNeighbourCount(); ++i) {
        const CProvince* n = GetProvince(e->GetNeighbourId(i));
        const CVQCountry* holder = n ? n->GetController() : nullptr;
        if (!holder || (holder != m_country && !m_country->IsAlliedWith(holder->GetIndex()))) continue;
        friendlySupply += holder->GetSupplyEfficiency(n->GetIndex());
        ++friendlyNeighbours;
    }
    // With no friendly neighbour the average is 0, which can satisfy neither supply comparison
    // below.
    const float a = friendlyNeighbours ? friendlySupply / static_cast<float>(friendlyNeighbours) : 0.0f;
    const float x = enemy ? enemy->GetSupplyEfficiency(target.province) : 0.0f;
    const float mu = InfantryMorale(m_country);
    const float me = InfantryMorale(enemy);
    // The lowest demand applies with a clear edge in morale or supply. Supply 0.9 against 0.4 is
    // enough alone, as 0.45 > 0.4; against 0.6 it passes only the weaker test, 0.72 > 0.6, which
    // also needs morale at least equal.
    if (0.5f * mu > me || 0.5f * a > x || (0.8f * a > x && mu >= me)) required = 0.33f * prefs.min_attack_odds;
    return required;
}

// Works through the targets in priority order and, for each, builds a group from the neighbouring
// provinces until the odds satisfy, then launches or drops it. Units used by one target are
// excluded from later ones, so priority decides who gets the troops. Support, the launch counter
// and the air list follow once every target has been tried.
void CFront::PlanAttacks() {
    if (m_provinces.IsEmpty()) return;
    const QAVFrontPrefs& prefs = GetPrefs();
    const int self = m_country->GetIndex();
    const CProvince* head = GetProvince(m_provinces.GetHead()->province);
    // Supply is judged at the first province of the line and taken as true for the whole front. It
    // lowers the required odds and can free a source from keeping a guard.
    const bool outOfSupply = head && !head->IsSuppliedFor(m_country);
    const CVQOwnerArea* first = GetFirstArea();
    const CVQLandArea* land = first ? const_cast<CVQOwnerArea*>(first)->AsLandArea() : nullptr;
    const CAlliedArea* group = land ? land->GetAlliedArea() : nullptr;
    const int capitalArea = m_country->GetCapitalProvince();
    const CProvince* capital = GetProvince(capitalArea);
    const bool groupHoldsCapital =
        group && capital && capital->GetArea() && capital->GetArea()->AsLandArea() &&
        group->ContainsArea(capital->GetArea()->AsLandArea());

    // Has to come before ChooseTargets, which reads the exposed flags of neighbouring records and
    // the contact with other fronts.
    MarkEnemyRecords();
    std::vector<CFrontProvince*> targets = ChooseTargets();
    // From here on the pass only orders the front's own units: the enemy provinces' defenders
    // keep their values, and their sums are taken once per province.
    const CHeldEnemyDefence held(m_enemyRecords);
    // One walk of the unit list for every target. The launches below only turn idle units, or
    // units already bound for the target at hand, towards that target, so no unit can join a
    // later target's attack in between.
    CArmiesByMissionTarget underWay(*m_country);
    std::vector<CVQUnit*> excluded;
    std::vector<const CVQLeader*> placed;
    std::vector<CFrontProvince*> done;
    bool launched = false;

    for (CFrontProvince* target : targets) {
        CProvince* e = GetProvince(target->province);
        if (!e) continue;
        const float required = RequiredOdds(*target, outOfSupply);

        // Sources: the front provinces beside the target, least beset first.
        std::vector<CFrontProvince*> sources;
        for (CFrontProvince* record : LiveEntries(m_provinces)) {
            const CProvince* p = GetProvince(record->province);
            int index = 0;
            if (!p || !p->FindNeighbour(target->province, &index) || p->GetNeighbour(index).kind == kAdjacencyImpassable)
                continue;
            // On the front's own records sortKey counts the neighbours held by countries at war
            // with us, while on enemy records it holds the target priority. It is worked out again
            // for every target and sorted ascending.
            record->sortKey = 0;
            for (int i = 0; i < p->GetNeighbourCount(); ++i) {
                const CProvince* n = GetProvince(p->GetNeighbourId(i));
                if (n && n->GetController() && m_country->IsAtWarWith(n->GetControllerId())) ++record->sortKey;
            }
            auto at = std::find_if(sources.begin(), sources.end(),
                                   [&](const CFrontProvince* s) { return s->sortKey > record->sortKey; });
            sources.insert(at, record);
        }

        // The attack already under way.
        target->attackers.RemoveAll();
        // The distinct provinces from which the attack under way is coming; its size gives the
        // number of directions.
        std::vector<int> under;
        for (CVQUnit* unit : underWay.On(target->province)) {
            if (!CVQUnit::IsLiveUnit(unit) || !IsUnderWayTo(*unit, target->province)) continue;
            target->attackers.AddTail(unit);
            if (std::find(under.begin(), under.end(), unit->GetLocation()) == under.end())
                under.push_back(unit->GetLocation());
        }
        auto groupOdds = [&](int directions) {
            return ComputeOdds(target->GetAttackerStrength(kFrontSideAttack),
                               target->GetDefenderStrength(kFrontSideDefence) *
                                   (1.0f - static_cast<float>(directions) / 10.0f),
                               *e);
        };
        // An attack already strong enough gets no more units. It goes into done and keeps its
        // attackers, so the support pass and the air list below still see it.
        if (!under.empty() && groupOdds(static_cast<int>(under.size()) - 1) >= prefs.max_attack_odds) {
            done.push_back(target);
            continue;
        }

        // used holds all units picked for this target across its sources, and kept marks those
        // that are to support instead of attack. usedHere below is the part picked from the
        // current source, the only one that ImproveLeadership may trim.
        std::vector<CVQUnit*> used, kept;
        std::vector<const CVQLeader*> leadersHere;
        int released = 0;
        // The directions beyond the first: a lone new source attacks at the full defence.
        int directions = static_cast<int>(under.size()) - 1;
        for (CFrontProvince* source : sources) {
            if (target->attackSatisfied) break;
            CProvince* p = GetProvince(source->province);
            if (std::find(under.begin(), under.end(), source->province) == under.end()) ++directions;
            // The guard: an exposed province with a small allied hold keeps its units.
            if (source->exposed && group && (!IsCoastal(*p) || groupHoldsCapital) && group->SumAreaSizes() > 2) {
                int holders = 0;
                for (int i = 0; i < e->GetNeighbourCount(); ++i) {
                    const CProvince* n = GetProvince(e->GetNeighbourId(i));
                    if (!n || !n->IsLand() || !n->GetController()) continue;
                    const int c = n->GetControllerId();
                    const CVQDipRelation& relation = m_country->GetRelation(c);
                    if (c == self || relation.allied || relation.sameSide) ++holders;
                }
                // With at most one land neighbour of the target in friendly hands, the source does
                // not attack, unless recklessness is 2 or more.
                if (holders <= 1 && prefs.recklessness < 2) continue;
            }
            CVQUnit* firstPicked = nullptr;
            std::vector<CVQUnit*> usedHere;
            CVQUnit* u = PickAttacker(*source, *target, excluded);
            // Enemy divisions in the other targets beside p, their number and areas: counted at the
            // first pick, as nothing launches and no enemy unit changes while p's group forms.
            int c = 0, n = 0;
            std::vector<const CVQOwnerArea*> areas;
            if (u) {
                for (CFrontProvince* other : targets) {
                    if (other == target || !p->FindNeighbour(other->province)) continue;
                    // From recklessness 2 on, enemy provinces already being attacked are no longer
                    // counted as a threat to the source, so fewer divisions stay behind.
                    if (prefs.recklessness > 1 && std::find(done.begin(), done.end(), other) != done.end()) continue;
                    ++n;
                    ForEachLiveEntry(other->defenders, [&](CVQUnit* unit) { c += DivisionsOf(*unit); });
                    const CProvince* op = GetProvince(other->province);
                    if (op && std::find(areas.begin(), areas.end(), op->GetArea()) == areas.end())
                        areas.push_back(op->GetArea());
                }
            }
            while (u && !target->attackSatisfied) {
                if (!firstPicked) firstPicked = u;
                bool allIn = false;
                if (!p->HasActiveCombat()) {
                    const CVQOwnerArea* area = e->GetArea();
                    // No guard is needed when no other target touches the source. The same holds
                    // when the target lies in an area of at most three provinces and the other
                    // targets beside the source belong to fewer than two areas.
                    allIn = n == 0 || ((area && area->GetProvinceCount() <= 3) && areas.size() < 2);
                    if (target->adjacentToOtherFront &&
                        (outOfSupply || target->GetDefenderStrength(kFrontSideAttack) == 0.0f))
                        allIn = allIn || prefs.recklessness > 0;
                    if (c == 0) allIn = true;
                    if (source->province == capitalArea || e->GetController()->capital == target->province)
                        allIn = allIn || prefs.recklessness > 0;
                }
                bool support = false;
                if (prefs.recklessness != 3 && !allIn) {
                    // The guard is half of the enemy divisions beside the source, at most 5: 8
                    // give 4 and 20 give 5. A source marked nearExposed keeps three quarters
                    // without that cap, so 8 give 6. A single enemy division rounds down to 0 and
                    // is then raised to 1.
                    int keep = std::min(static_cast<int>(std::lrintf(0.5f * static_cast<float>(c))), 5);
                    if (source->nearExposed && (!IsCoastal(*p) || groupHoldsCapital))
                        keep = static_cast<int>(std::lrintf(0.75f * static_cast<float>(c)));
                    if (keep == 0 && c > 0) keep = 1;
                    int idleUnits = 0, idleDivisions = 0;
                    ForEachLiveEntry(source->defenders, [&](CVQUnit* unit) {
                        const bool idle = !unit->IsMoving() || MissionType(*unit) == kMissionSupportAttack;
                        if (idle && !unit->m_retreating && !Contains(used, unit) && !Contains(excluded, unit))
                            ++idleUnits, idleDivisions += DivisionsOf(*unit);
                    });
                    // idleDivisions still includes u, which is not yet in used, so the subtraction
                    // gives what would stay behind if u left whole.
                    if (idleDivisions - DivisionsOf(*u) >= keep && idleUnits > 1) {
                        // u attacks whole
                    } else if (DivisionsOf(*u) > 1 && idleDivisions > keep) {
                        // u splits: the divisions the province must keep stay behind as support.
                        const int rest = idleDivisions - DivisionsOf(*u);
                        if (CVQUnit* split = CVQUnit::Find(CreateArmyIn(source->province, u->GetControllingCountryId()))) {
                            const int initial = DivisionsOf(*u);
                            std::vector<CDivision*> given;
                            // Hands over divisions until the guard is met but leaves u at least
                            // one. With u at 4, 2 other idle divisions and a guard of 4, two are
                            // given and u attacks with 2. The count rests on the given list, not
                            // on u's size, so it does not depend on when the posted transfers take
                            // effect.
                            while (static_cast<int>(given.size()) + rest < keep && initial - static_cast<int>(given.size()) > 1) {
                                CDivision* give = nullptr;
                                // Searches from the back of the unit and passes over HQ divisions,
                                // which stay with u. given keeps one division from being chosen
                                // twice.
                                for (auto it = u->m_divisions.rbegin(); it != u->m_divisions.rend(); ++it)
                                    if ((*it)->m_type != kDivisionHQ &&
                                        std::find(given.begin(), given.end(), it->get()) == given.end()) {
                                        give = it->get();
                                        break;
                                    }
                                if (!give) break;
                                given.push_back(give);
                                m_country->PostAddDivisionToUnit(split, give);
                            }
                            kept.push_back(split);
                        }
                    } else {
                        support = true;
                    }
                }
                // A unit that is only to support joins the attackers as well, so it counts in the
                // odds; its entry in kept makes LaunchAttack give it the support mission. Adding
                // it here also makes the next PickAttacker return a different unit.
                target->attackers.AddTail(u);
                used.push_back(u);
                usedHere.push_back(u);
                if (support) kept.push_back(u);
                // Tested after each unit, so no more troops are tied up than max_attack_odds asks
                // for; the rest stay available for later targets.
                if (groupOdds(directions) >= prefs.max_attack_odds) target->attackSatisfied = true;
                u = PickAttacker(*source, *target, excluded);
            }
            if (firstPicked)
                released += ImproveLeadership(*target, source->province, firstPicked, used, usedHere, placed,
                                              leadersHere, directions);
        }

        // Launch.
        bool anyAttacker = false;
        // A group made up only of supporting units is not launched, because nobody in it would
        // enter the province.
        ForEachLiveEntry(target->attackers, [&](CVQUnit* unit) { anyAttacker = anyAttacker || !Contains(kept, unit); });
        if (anyAttacker && (released > 10 || target->attackSatisfied || groupOdds(directions) >= required)) {
            done.push_back(target);
            launched = true;
            LaunchAttack(*target, kept, excluded);
            // Leaders are reserved only once the attack is launched, so that later targets do not
            // take them. After a dropped plan they remain open to choice.
            placed.insert(placed.end(), leadersHere.begin(), leadersHere.end());
        } else {
            // An empty list is the sign of a dropped plan: the support pass and the air list below
            // both skip such a target.
            target->attackers.RemoveAll();
        }
    }

    // Support for the attacks under way.
    for (CFrontProvince* target : targets) {
        // An undefended target needs no support, and those units remain free.
        if (target->attackers.IsEmpty() || target->GetDefenderStrength(kFrontSideDefence) == 0.0f) continue;
        for (CFrontProvince* record : LiveEntries(m_provinces)) {
            const CProvince* p = GetProvince(record->province);
            if (!p || !p->FindNeighbour(target->province)) continue;
            int divisions = 0, limit = 0;
            bool inRange = false;
            ForEachLiveEntry(target->attackers, [&](CVQUnit* unit) {
                if (unit->GetLocation() != record->province) return;
                divisions += DivisionsOf(*unit);
                limit = std::max(limit, LeaderCommandLimit(*unit));
                inRange = unit->IsInHQRange();
            });
            const int cmd = inRange ? HQFactor() : 1;
            while (CVQUnit* u = PickAttacker(*record, *target, excluded)) {
                limit = std::max(limit, LeaderCommandLimit(*u));
                divisions += DivisionsOf(*u);
                // One division over the command limit is tolerated: a factor of 1 and a limit of 3
                // allow 4, and a unit that would bring the total to 5 ends the search without
                // receiving an order. Where no attacker stands in this province, the limit comes
                // from the supporting units' own leaders.
                if (divisions > cmd * limit + 1) break;
                SetMission(*u, kMissionSupportAttack, target->province);
                // Needed for the loop to move on, since PickAttacker would otherwise keep offering
                // the same unit.
                excluded.push_back(u);
            }
        }
    }

    ticksSinceAttack = launched ? 0 : ticksSinceAttack + 1;

    // Air support where the battles are, and the first two strong targets being attacked.
    CollectAirSupportTargets(airSupportProvinces, true);
    int counted = 0;
    for (CFrontProvince* target : targets) {
        if (counted >= 2) break;
        const CProvince* e = GetProvince(target->province);
        if (!e || target->assignedDivisions <= 0 || e->GetBuilding(kBuildingTypeLandFort).currentSize >= 5.0f) continue;
        // A target takes one of the two places even when it is not under attack; only those with
        // attackers enter the list. The places follow target priority.
        ++counted;
        if (!target->attackers.IsEmpty() && !airSupportProvinces.Contains(target->province))
            airSupportProvinces.AddTail(target->province);
    }
}

bool CFront::IsCoastal(const CProvince& province) {
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const CProvince* n = GetProvince(province.GetNeighbourId(i));
        if (n && n->IsSea()) return true;
    }
    return false;
}

// Compares the divisions attacking from one source with what their best leader can command,
// doubled or more by the HQ factor when in range. If they are too many it first tries a free
// leader, then one serving with another unit, and finally takes units out of the group. The return
// value is the number of divisions taken out.
int CFront::ImproveLeadership(CFrontProvince& target, int source, CVQUnit* firstPicked, std::vector<CVQUnit*>& used,
                              std::vector<CVQUnit*>& usedHere, std::vector<const CVQLeader*>& placed,
                              std::vector<const CVQLeader*>& leadersHere, int directions) {
    const int self = m_country->GetIndex();
    const int cmd = firstPicked->IsInHQRange() ? HQFactor() : 1;
    // The group is what attacks from this source: the attack under way from here and the units
    // picked here. Groups from other sources have leaders of their own.
    std::vector<CVQUnit*> group;
    ForEachLiveEntry(target.attackers, [&](CVQUnit* unit) {
        if (unit->GetLocation() == source) group.push_back(unit);
    });
    int divisions = 0, limit = 0;
    CVQUnit* lead = nullptr;
    for (CVQUnit* unit : group) {
        divisions += DivisionsOf(*unit);
        limit = std::max(limit, LeaderCommandLimit(*unit));
        // The unit that would receive a new leader: the first one under our own control, or the
        // first of those with an HQ division if there is one. When every unit is commanded by
        // another country, no leader is replaced and only the trimming below applies.
        if (unit->GetControllingCountryId() == self && (!lead || (unit->HasHQDivision() && !lead->HasHQDivision())))
            lead = unit;
    }
    const float cap = MiscCombat(kCommandLimitValue);
    // A search is worthwhile only if the rules allow a limit above the present one; otherwise the
    // group goes straight to trimming.
    if (lead && divisions > cmd * limit && cap > static_cast<float>(limit)) {
        const bool hq = lead->HasHQDivision();
        const CVQLeader& current = lead->GetCommander();
        const CVQLeader* best = nullptr;
        for (const auto& leader : g_leaders) {
            if (!leader || leader->m_countryId != self || !leader->IsAvailable() || leader->m_unit ||
                leader->m_kind != 0 || std::find(placed.begin(), placed.end(), leader.get()) != placed.end())
                continue;
            // Looks for the highest command limit among free leaders of the country. For an HQ
            // unit the search ends early at a new best whose rank number is below 2.
            if (!best || leader->GetCommandLimit() > best->GetCommandLimit()) best = leader.get();
            if (hq && best == leader.get() && leader->m_rank < 2) break;
        }
        // A smaller rank number wins, and at equal rank the higher skill. The new leader's limit
        // replaces the old one in the calculation at once, without waiting for the posted order.
        if (best && (best->m_rank < current.m_rank || (best->m_rank == current.m_rank && best->m_skill > current.m_skill))) {
            m_country->PostReplaceLeader(lead->GetID(), best->GetRecordID());
            limit = best->GetCommandLimit();
            leadersHere.push_back(best);
        } else {
            limit = current.GetCommandLimit();
            if (divisions > cmd * limit && cap > static_cast<float>(limit)) {
                const CVQLeader* other = nullptr;
                // Second choice: a leader already serving elsewhere. Armies in combat keep theirs,
                // as do HQ units whose leader has a rank number below 2, and leaders reserved for
                // this or an earlier attack are left alone.
                ForEachLiveEntry(m_country->GetUnitList(), [&](CVQUnit* unit) {
                    const CVQLeader* leader = unit->m_leader;
                    if (!unit->IsArmy() || unit == lead || !leader || unit->GetControllingCountryId() != self ||
                        unit->IsInCombat() || (unit->HasHQDivision() && leader->m_rank < 2) || leader->m_kind != 0 ||
                        std::find(placed.begin(), placed.end(), leader) != placed.end() ||
                        std::find(leadersHere.begin(), leadersHere.end(), leader) != leadersHere.end())
                        return;
                    if (!other || leader->GetCommandLimit() > other->GetCommandLimit()) other = leader;
                });
                if (other && other != lead->m_leader && other->GetCommandLimit() > limit) {
                    m_country->PostReplaceLeader(lead->GetID(), other->GetRecordID());
                    limit = other->GetCommandLimit();
                    leadersHere.push_back(other);
                }
            }
        }
    }
    // Trim what no leader can command.
    int released = 0;
    // Divisions beyond the command limit. With 9 divisions, factor 1 and a limit of 6 the excess
    // is 3; picks of 3, 4 and 2 are tried from the last, the 2 is released, and as neither of the
    // others fits into the remaining 1, the group stays one over.
    int excess = divisions - cmd * limit;
    if (excess > 0) {
        // Walks backwards so that the latest picks, which had the lowest attack values, go first.
        // Units already under way are not in usedHere and are left in the attack.
        for (auto it = usedHere.rbegin(); it != usedHere.rend() && excess > 0;) {
            const int d = DivisionsOf(**it);
            if (d <= excess) {
                target.attackers.Remove(*it);
                used.erase(std::find(used.begin(), used.end(), *it));
                excess -= d;
                released += d;
                // next(it).base() is the forward position of the element being removed. Rebuilding
                // the reverse iterator from what erase returns makes it point to the element
                // before that one, which is the next to visit.
                it = decltype(it)(usedHere.erase(std::next(it).base()));
            } else {
                ++it;
            }
        }
        // The released units no longer count, so the verdict is taken again, against fixed odds of
        // 3. If it turns false, PlanAttacks goes on to the next source.
        target.attackSatisfied = ComputeOdds(target.GetAttackerStrength(kFrontSideAttack),
                                             target.GetDefenderStrength(kFrontSideDefence) *
                                                 (1.0f - static_cast<float>(directions) / 10.0f),
                                             *GetProvince(target.province)) >= 3.0f;
    }
    if (const CVQLeader* leader = lead ? &lead->GetCommander() : nullptr) leadersHere.push_back(leader);
    return released;
}

// Gives each attacker its mission and sets one common arrival hour for the newly ordered ones.
// Every unit of the group goes into excluded, also those already on their way, so no later target
// picks them.
void CFront::LaunchAttack(CFrontProvince& target, const std::vector<CVQUnit*>& kept, std::vector<CVQUnit*>& excluded) {
    const int64_t now = GetCurrentDate().GetTotalHours();
    CGameDate latest = GetCurrentDate();
    CGameDate earliestSupport;
    bool haveSupport = false;
    std::vector<CVQUnit*> counted;
    std::vector<CVQUnit*> units;
    ForEachLiveEntry(target.attackers, [&](CVQUnit* unit) { units.push_back(unit); });
    for (CVQUnit* unit : units) {
        excluded.push_back(unit);
        reserve.Remove(unit->GetID());
        const bool support = Contains(kept, unit);
        const int mission = support ? kMissionSupportAttack : kMissionAttack;
        // A unit that already has this very mission is not ordered again, which leaves its march
        // undisturbed. A supporting one that is still moving passes on its arrival, so the attack
        // does not strike before the first such support is there.
        if (MissionType(*unit) == mission && MissionTarget(*unit) == target.province) {
            if (support && unit->HasPath()) {
                const CGameDate arrival = unit->GetArrivalDate();
                if (!haveSupport || arrival.GetTotalHours() < earliestSupport.GetTotalHours())
                    earliestSupport = arrival, haveSupport = true;
            }
            continue;
        }
        SetMission(*unit, mission, target.province);
        if (!CVQUnit::IsLiveUnit(unit) || support) continue;
        // Read only after the mission is set, because the arrival depends on the path that the
        // mission creates.
        const CGameDate arrival = unit->GetArrivalDate();
        if (arrival.GetTotalHours() > latest.GetTotalHours()) latest = arrival;
        counted.push_back(unit);
    }
    // Attackers due in 30 and 42 hours give 42 as the common time; if the earliest support already
    // marching needs 50, all of them wait for 50.
    if (haveSupport && !counted.empty() && earliestSupport.GetTotalHours() > latest.GetTotalHours())
        latest = earliestSupport;
    // One attacker alone has nobody to wait for and keeps its own date. The support adds one to
    // the count so that a lone attacker is still aligned with it.
    const int count = static_cast<int>(counted.size()) + (haveSupport && !counted.empty() ? 1 : 0);
    if (count > 1)
        for (CVQUnit* unit : counted)
            if (CVQUnit::IsLiveUnit(unit))
                CVQEvent::PostBroadcast(MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, unit->GetID(), GetCurrentDate(), latest));
    (void)now;
}

void CFront::CollectAirSupportTargets(CList<int>& list, bool reset) {
    if (reset) list.RemoveAll();
    auto add = [&](int province) {
        if (province > 0 && !list.Contains(province)) list.AddTail(province);
    };
    // The battles are walked only when the list starts out empty. A caller that passes a filled
    // list without reset gets just the front's stored provinces added, so lists of several fronts
    // can be gathered only with that in mind.
    if (list.IsEmpty())
        ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
            for (auto* node = unit->m_battles.GetHeadNode(); node; node = node->next) {
                CVQCombat* battle = node->removed ? nullptr : node->value;
                if (!battle) continue;
                const bool attacking = battle->GetAttackers().Holds(unit);
                // Takes the places where the opposing units stand, which for a defending army are
                // the provinces the attack comes from, not its own.
                ForEachLiveEntry(battle->GetSide(!attacking).GetUnits(), [&](CVQUnit* other) { add(other->GetLocation()); });
            }
        });
    // When the front's own list is the one being filled, adding it to itself is pointless and is
    // left out.
    if (&list != &airSupportProvinces)
        for (auto* node = airSupportProvinces.GetHeadNode(); node; node = node->next)
            if (!node->removed) add(node->value);
}

// Picks units that have supply but little of it, and whose organisation and strength losses are at
// most 20 percent. Nothing is returned while the front is regrouping or the country is short of
// supplies. Units in reserve, or with an offensive still running in any division, are left out.
std::vector<CVQUnit*> CFront::CollectOffensiveCandidates() {
    std::vector<CVQUnit*> candidates;
    if (regroup || !m_country) return candidates;
    CVQCountry& country = *m_country;
    if (IsResourceShort(country, kSuppliesResource, 1.1f)) return candidates;
    // The highest fuel need allowed per point of unit strength; 100 is used when the country has
    // no AI settings.
    const float maxFuel = country.ai ? country.ai->max_fuel_offensive : 100.0f;
    const bool oilShort = IsResourceShort(country, kOilResource, 1.3f);
    const float oil = country.GetStockpile(kOilResource);
    const int64_t now = GetCurrentDate().GetTotalHours();
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (!unit->IsSupplied() || IsInReserve(unit)) return;
        for (const auto& division : unit->m_divisions)
            if (division->m_offensiveUntil.GetTotalHours() > now) return;
        // The supply efficiency, which looks for HQs around, is asked last.
        if (unit->GetSupplyStockRatio() > 0.5f || unit->GetOrganisationLossPercent() > 20.0f ||
            unit->GetStrengthLossPercent() > 20.0f || unit->GetSupplyEfficiency() > 0.4f)
            return;
        const float fuel = UnitListFuelNeed({unit});
        if (fuel > unit->GetTotalStrength() * maxFuel) return;
        if (oilShort && fuel > 0.0f) return;
        // A unit may need at most 2 percent of the oil in stock: with 1000 in stock, up to 20.
        // With no oil only units that need no fuel pass. Each unit is tested alone, not the sum of
        // all candidates.
        if (oil > 0.0f ? fuel / oil > 0.02f : fuel > 0.0f) return;
        candidates.push_back(unit);
    });
    return candidates;
}

void CFront::SupplyOffensive() {
    // Candidates are dropped from the end of the list until the country can supply the rest, so
    // armies earlier in the front's list have precedence. If not even one can be supplied, no
    // offensive starts.
    std::vector<CVQUnit*> candidates = CollectOffensiveCandidates();
    while (!candidates.empty() && !m_country->HasSuppliesForUnits(candidates)) candidates.pop_back();
    // A country without AI settings counts as wanting offensive supply.
    const bool wanted = m_country->ai ? m_country->ai->use_offensive_supply : true;
    if (!candidates.empty() && wanted) m_country->StartOffensive(candidates);
}
