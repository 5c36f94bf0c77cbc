// The country handlers of relations, cores, standing orders on units and provinces, manpower,
// past elections and espionage settings, and of white peace and a country's collapse.
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Peace.h"

#include "engine/widgets/NiceMsgBox.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Upper bound of the clamp in OnChangeSpyPriority, whose lower bound is 0.
constexpr int kMaxSpyPriority = 10;
// Inclusive: missions 0 to 16 are accepted and 17 is refused.
constexpr int kLastSpyMission = 16;
constexpr float kCollapseVictoryPoints = 100.0f;

// The unit the event names, when this country owns or commands it.
CVQUnit* OwnUnitOf(const CVQCountry& country, const CVQEvent& event) {
    // An id that finds no unit gives nullptr; the handlers then change nothing but still consume
    // the event.
    CVQUnit* unit = CVQUnit::Find(FieldID(event, 26));
    if (!unit) return nullptr;
    const int own = country.GetIndex();
    // The conditional binds more loosely than ||, so either test alone is enough: the owner and
    // the controlling country may both give orders.
    return unit->m_owner == own || unit->GetControllingCountryId() == own ? unit : nullptr;
}

template <class Flag>
void Toggle(Flag& flag) {
    // Any nonzero value counts as set and becomes 0. The event carries no wanted state, so
    // handling it twice restores the old one.
    flag = flag == 0 ? 1 : 0;
}

// Copies the ids of the live members, so the result stays usable while members are removed or
// after the war itself is destroyed.
std::vector<int> Members(const CVQAlliance& side) {
    std::vector<int> ids;
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) ids.push_back(node->value);
    return ids;
}

// A snapshot of the list, so that a caller can destroy wars while going through it. The pointers
// are not owned, and one is dead once its war has been destroyed.
std::vector<CVQWar*> CopyOfWars() {
    std::vector<CVQWar*> wars;
    if (!g_global) return wars;
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) wars.push_back(node->value);
    return wars;
}

// The pointer, and any reference to the war's sides, must not be used after this call.
void DestroyWar(CVQWar* war) {
    if (war && g_global) g_global->wars.RemoveAndDelete(war);
}

// An alliance that is not a war side and could hold no one being removed from it.
bool IsIdleAlliance(const CVQAlliance& side) {
    return !side.m_warSide && side.m_pendingOffers == 0 && side.GetMemberCount() < 2 && !side.IsFixedAlliance();
}

// Rebels in the province leave it: out of battle, or disbanded by the servers.
void ClearRebelUnits(CProvince& province) {
    std::vector<CVQUnit*> rebels;
    for (auto* node = province.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_owner == kRebelCountry) rebels.push_back(node->value);
    // The rebels were gathered first, so the province's unit list is not being walked while units
    // leave combat or disband requests go out.
    for (CVQUnit* unit : rebels) {
        if (unit->IsInCombat()) {
            RemoveUnitFromCombats(unit);
            continue;
        }
        CVQUnitEventData record;
        // This only posts a request to the servers; nothing here takes the unit out of the
        // province.
        record.header = CommandHeader(_CVQEVT_REQUEST_DISBAND_UNIT_, g_allServersID);
        record.object = unit->GetID();
        record.first = 1;
        record.second = 0;
        CVQEvent::PostRequest(std::make_unique<CVQUnitEvent>(record));
    }
}

}  // namespace

// ---- Relations, cores, manpower, elections -------------------------------------------------------

int CVQCountry::OnExecRelation(CVQEvent* event) {
    const float change = FieldF32(*event, 26);
    // A NaN or infinite change would spoil the stored relation for good, since later sums could
    // not bring it back to a number.
    if (std::isfinite(change)) ChangeRelation(change, FieldI32(*event, 38));
    return kEventConsumed;
}

int CVQCountry::OnAddCore(CVQEvent* event) {
    const int province = FieldI32(*event, 26);
    // An unknown province is refused, and one already listed is not added again, so the list holds
    // no duplicates from here.
    if (GetProvince(province) && !IsNationalProvince(province)) nationalprovinces.push_back(province);
    NoteHoldingsChanged();
    return kEventConsumed;
}

int CVQCountry::OnRemoveCore(CVQEvent* event) {
    const int province = FieldI32(*event, 26);
    // Erases every match and does nothing when the province is not listed, so no check is needed
    // first.
    std::erase(nationalprovinces, province);
    NoteHoldingsChanged();
    return kEventConsumed;
}

int CVQCountry::OnGainManpower(CVQEvent* event) {
    AddManpower(static_cast<float>(FieldI32(*event, 26)));
    return kEventConsumed;
}

int CVQCountry::OnPastElection(CVQEvent* event) {
    const int election = FieldI32(*event, 26);
    // An election already recorded is not added twice, so a repeated event leaves the list as it
    // was.
    if (std::find(pastElections.begin(), pastElections.end(), election) == pastElections.end())
        pastElections.push_back(election);
    return kEventConsumed;
}

// ---- Standing orders -----------------------------------------------------------------------------

int CVQCountry::OnStandUnit(CVQEvent* event) {
    if (CVQUnit* unit = OwnUnitOf(*this, *event)) Toggle(unit->m_standGround);
    return kEventConsumed;
}

int CVQCountry::OnScorchUnit(CVQEvent* event) {
    if (CVQUnit* unit = OwnUnitOf(*this, *event)) Toggle(unit->m_scorchGround);
    return kEventConsumed;
}

int CVQCountry::OnPrioUnit(CVQEvent* event) {
    if (CVQUnit* unit = OwnUnitOf(*this, *event)) Toggle(unit->m_prioritized);
    return kEventConsumed;
}

int CVQCountry::OnCanReinforceUnit(CVQEvent* event) {
    if (CVQUnit* unit = OwnUnitOf(*this, *event)) Toggle(unit->m_canReinforce);
    return kEventConsumed;
}

int CVQCountry::OnCanUpgradeUnit(CVQEvent* event) {
    if (CVQUnit* unit = OwnUnitOf(*this, *event)) Toggle(unit->m_canUpgrade);
    return kEventConsumed;
}

int CVQCountry::OnPrioProvince(CVQEvent* event) {
    CProvince* province = GetProvince(FieldI32(*event, 26));
    // Only a province the country holds takes its orders.
    if (province && (province->GetOwner() == this || province->GetController() == this)) Toggle(province->prioritized);
    return kEventConsumed;
}

// ---- Espionage settings --------------------------------------------------------------------------

int CVQCountry::OnChangeSpyPriority(CVQEvent* event) {
    const int target = FieldI32(*event, 26);
    // The settings changed are those of the country named in the event, which need not be the one
    // handling it.
    CVQCountry* spying = GetCountry(FieldI32(*event, 30));
    // The target indexes the array, so a bad one is refused, while a priority out of range is
    // pulled in: 14 becomes 10 and -3 becomes 0.
    if (spying && target >= 0 && target < kCountryCount)
        spying->spy_priority[target] = std::clamp(FieldI32(*event, 34), 0, kMaxSpyPriority);
    return kEventConsumed;
}

int CVQCountry::OnChangeSpyMission(CVQEvent* event) {
    const int target = FieldI32(*event, 26);
    CVQCountry* spying = GetCountry(FieldI32(*event, 30));
    const int mission = FieldI32(*event, 34);
    // A mission is a choice and not an amount, so a value out of range is refused rather than
    // clamped, and both arrays keep their old entries.
    if (!spying || target < 0 || target >= kCountryCount || mission < 0 || mission > kLastSpyMission)
        return kEventConsumed;
    spying->spy_mission[target] = mission;
    spying->spy_mission_target[target] = FieldI32(*event, 38);
    return kEventConsumed;
}

// ---- White peace and collapse --------------------------------------------------------------------

int CVQCountry::OnWhitePeace(CVQEvent* event) {
    CVQWar* war = FindWar(FieldID(*event, 26));
    if (!war) return kEventConsumed;
    const int local = GetLocalCountryId();
    // A negative local id means no country to look for, so both flags stay false and the
    // onlooker's message 50 is used.
    const bool localInFirst = local >= 0 && war->GetAttackers().Holds(local);
    const bool localInSecond = local >= 0 && war->GetDefenders().Holds(local);
    // Unless the local country is an attacker, the defenders are named first; that holds for
    // onlookers too.
    const CVQAlliance& ours = localInFirst ? war->GetAttackers() : war->GetDefenders();
    const CVQAlliance& theirs = localInFirst ? war->GetDefenders() : war->GetAttackers();
    std::string ourNames, theirNames;
    FormatCountryList(ourNames, ours.GetMembers(), -1, -1);
    FormatCountryList(theirNames, theirs.GetMembers(), -1, -1);
    PostMessageWithSubjectAnd2Args(localInFirst || localInSecond ? 49 : 50, GetIndex(), "", ourNames, theirNames);

    // The ids are copied because they are needed again after DestroyWar, when the war's own lists
    // are gone.
    const std::vector<int> first = Members(war->GetAttackers());
    const std::vector<int> second = Members(war->GetDefenders());
    for (int a : first)
        for (int b : second) {
            // Runs for each attacker and defender pair, ceding both ways: 2 attackers and 3
            // defenders make 6 peaces and 12 cede calls.
            MakeMutualPeace(a, b);
            CedeOccupiedProvinces(a, b);
            CedeOccupiedProvinces(b, a);
        }
    DestroyWar(war);
    // Comes after the war has left the list and before the unit checks, so that these work on
    // relations without it.
    RecomputeRelationFlags();
    for (int a : first) {
        if (CVQCountry* country = GetCountry(a)) country->RecheckUnitsAbroad(a);
        for (int b : second)
            if (CVQCountry* country = GetCountry(b)) country->RecheckUnitsAbroad(b);
    }
    return kEventConsumed;
}

// Nothing is read from the event; all follows from the country's present state. The order matters:
// enemies are noted before peace is made, provinces change hands after it, and units, combats and
// areas are brought up to date last.
int CVQCountry::OnCountryBroken(CVQEvent*) {
    const int own = GetIndex();
    PostMessageWithSubjectAnd1Arg(IsLocalHuman() ? 52 : 53, own, "", GetName());

    // 2. This country and its enemies trade again.
    std::vector<int> involved{own};
    // Must run before step 3, since the peace made there would leave no enemies to find. The list
    // is used again for the unit checks at the end.
    for (int k = 0; k < kCountryCount; ++k)
        if (k != own && GetCountry(k) && IsAtWarWith(k)) involved.push_back(k);
    for (int k : involved) GetRelation(k).refuseTrade = 0;

    // 3. It leaves every side it is on, at peace with the other side; an emptied war ends.
    for (CVQWar* war : CopyOfWars()) {
        for (int index = 0; index < 2; ++index) {
            CVQAlliance& side = index == 0 ? war->GetAttackers() : war->GetDefenders();
            const CVQAlliance& other = index == 0 ? war->GetDefenders() : war->GetAttackers();
            if (IsIdleAlliance(side) || !side.Holds(own)) continue;
            // The country leaves its side first; the other side is then read through a copy, so
            // making peace cannot disturb the loop.
            side.GetMembers().Remove(own);
            for (int m : Members(other)) MakeMutualPeace(own, m);
        }
        // A lone country's war ends here, while a side of two keeps fighting with its remaining
        // member.
        if (war->GetAttackers().GetMemberCount() == 0 || war->GetDefenders().GetMemberCount() == 0) DestroyWar(war);
    }

    // 4. Its own provinces: the capital and what the rebels hold come back, what an enemy holds
    // passes to that enemy.
    const bool authoritative = IsAuthoritative();
    // Iterates over a copy, because SetOwner can change ownedprovinces during the loop.
    for (int id : std::vector<int>(ownedprovinces)) {
        CProvince* province = GetProvince(id);
        if (!province) continue;
        CVQCountry* holder = province->GetController();
        if (holder && holder->GetIndex() == kRebelCountry) {
            province->SetController(this, false);
        } else if (holder == this) {
            if (id == capital) province->SetController(this, false);
        } else if (holder) {
            // War is not tested here, as step 3 has already made peace: any other foreign
            // controller becomes owner. The capital is taken back instead, and provinces held by 0
            // or the pseudo country keep their owner.
            const int x = holder->GetIndex();
            if (id == capital)
                province->SetController(this, false);
            else if (x != 0 && x != kPseudoCountry && x != kRebelCountry)
                province->SetOwner(holder, false);
        }
        // Only the authoritative side does this, so the disband requests are not posted once per
        // machine.
        if (authoritative) ClearRebelUnits(*province);
    }

    // 5. What it occupies goes back to the owners.
    for (int id : std::vector<int>(controlledprovinces)) {
        CProvince* province = GetProvince(id);
        // The controller is tested again because the list is a copy. A province without an owner
        // stays as it is, having no one to go back to.
        if (province && province->GetController() == this && province->GetOwner() && province->GetOwner() != this)
            province->SetController(province->GetOwner(), false);
    }

    // No floor is applied here: 60 points become -40.
    victoryPoints -= kCollapseVictoryPoints;

    // The list begins with this country, so its own units are checked along with those of its
    // former enemies.
    for (int k : involved)
        if (CVQCountry* country = GetCountry(k)) country->RecheckUnitsAbroad(own);
    if (g_combatServer) g_combatServer->RemoveInvalidCombats(this);
    // Done once, after the last change of owner or controller, so the areas reflect the final map.
    RebuildAreas();
    return kEventConsumed;
}
