// The internal-affairs handlers: merged trade agreements, purges, dissent, the fall of a regime,
// leaders' and ministers' loyalty, leaders' skill and traits, research teams, civil war and the
// split after it, pooled divisions changing hands, buildings in a province, double nuclear
// production and the ships of a port that changes hands. Every handler answers 3; an object that
// cannot be found, or an index outside its table, changes nothing.
#include "combat/BattleHistory.h"
#include "core/NewIdentity.h"
#include "core/ListEntries.h"
#include "military/Leader.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "country/diplomacy/Treaty.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "rules/TechnologyTeam.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {


// The province slot whose building is a CNavalBase: OnAddBuilding hands a new one to SetNavalBase
// instead of SetBuilding, and OnPortTakeover reads the based units from it.
constexpr int kBuildingTypeNavalBaseSlot = 7;

template <class T>
T Payload(const CVQEvent* event) {
    // The record comes back by value, so a handler keeps its own copy while it raises further
    // events. T has to be the record type that the event carries.
    return DecodeEvent<T>(*event);
}

// Adds in 64 bits before cutting to the range, so a huge change cannot wrap: loyalty 2 plus
// 2147483647 in the range 0..4 gives 4, not a negative number.
int ClampedSum(int a, int64_t b, int low, int high) {
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, low, high));
}



// Keeps dissent within 0..100: 95 plus 10 gives 100. std::clamp passes a NaN through, so callers
// test the amount with std::isfinite first.
void AddDissent(CVQCountry& country, float amount) { country.dissent = std::clamp(country.dissent + amount, 0.0f, 100.0f); }

// Removes the leader from every list and unit that names it, then destroys it.
void DestroyLeader(CVQCountry& country, CVQLeader* leader) {
    // Units hold their leader as a plain pointer, so the units of the other countries are searched
    // too, not just this country's.
    for (CVQCountry* other : g_countries) {
        if (!other) continue;
        for (CVQUnit* unit : ListEntries(other->GetUnits()))
            if (unit && unit->m_leader == leader) unit->ClearLeader();
    }
    country.leadertable.Remove(leader);
    country.dormant_leaders.Remove(leader);
    if (g_global) g_global->leaderPool.Remove(leader);
    // g_leaders owns the leader, so this erase is what frees it. It comes last because the
    // removals above still need the pointer.
    std::erase_if(g_leaders, [leader](const std::unique_ptr<CVQLeader>& known) { return known.get() == leader; });
}

// Takes the minister off the rules object's list first, so that nothing keeps a pointer to it.
void DestroyMinister(CMinister* minister) {
    // PurgeMinisters passes the result of FindMinister straight in, and that is null when the
    // identity no longer names a minister.
    if (!minister) return;
    if (g_global) g_global->ministerPool.Remove(minister);
    delete minister;
}

// A replacement entry is held by the country's list and possibly by a per-position list as well.
// It leaves both before it is deleted, or one of them would keep a dangling pointer. The function
// returns after the first match, so the walk never steps on from the node it has just removed.
void RemovePoolEntryOf(CVQCountry& country, const CVQID& minister) {
    for (auto* node = country.ministerReplacements.GetHeadNode(); node; node = node->next) {
        CMinisterReplacement* entry = node->value;
        if (node->removed || !entry || entry->minister != minister) continue;
        country.ministerReplacements.RemoveAt(node);
        for (auto& byPosition : country.replacementsByPosition) byPosition.Remove(entry);
        delete entry;
        return;
    }
}

// Each round destroys the least loyal leader among the leader table and the commanders of units.
// The strict comparison keeps the first one found on a tie, and the table is searched first: with
// table loyalties 3 and 1 and a commander at 1, the table's 1 goes first and the commander in the
// second round. The choice rests on loyalty and list order alone, so peers with equal state pick
// the same leader. Dormant leaders are not searched.
void PurgeLeaders(CVQCountry& country, int count) {
    for (int round = 0; round < count; ++round) {
        CVQLeader* candidate = nullptr;
        // Leaders that command no unit sit in the leader table.
        for (CVQLeader* leader : ListEntries(country.leadertable))
            if (leader && (!candidate || leader->m_loyalty < candidate->m_loyalty)) candidate = leader;
        CVQUnit* commanded = nullptr;
        for (CVQUnit* unit : ListEntries(country.GetUnits())) {
            if (!unit || !unit->m_leader) continue;
            if (!candidate || unit->m_leader->m_loyalty < candidate->m_loyalty) {
                candidate = unit->m_leader;
                commanded = unit;
            }
        }
        if (!candidate) return;  // nothing left to purge
        if (commanded && commanded->m_leader == candidate) commanded->ClearLeader();
        DestroyLeader(country, candidate);
    }
}

// Each round takes the least loyal minister from offices 2..9 and the replacement pool; offices 0
// and 1 are not considered. On a tie the office holder goes, since the pool is searched second
// with a strict comparison. With an office holder at 1 and pool ministers at 1 and 0, the first
// round destroys the pool's 0 and the second the office holder, whose place goes to the head of
// the pool.
void PurgeMinisters(CVQCountry& country, int count) {
    for (int round = 0; round < count; ++round) {
        CMinister* worst = nullptr;
        int worstPosition = -1;
        for (int position = 2; position <= 9 && position < kMinisterPositions; ++position) {
            CMinister* minister = FindMinister(country.ministers[position]);
            if (minister && (!worst || minister->loyalty < worst->loyalty)) {
                worst = minister;
                worstPosition = position;
            }
        }
        CMinisterReplacement* worstEntry = nullptr;
        for (CMinisterReplacement* entry : ListEntries(country.ministerReplacements)) {
            CMinister* minister = entry ? FindMinister(entry->minister) : nullptr;
            if (minister && (!worst || minister->loyalty < worst->loyalty)) {
                worst = minister;
                worstEntry = entry;
            }
        }
        if (!worst) return;
        // worstEntry is set only when a pool minister is strictly less loyal than the worst office
        // holder, so no office has to be refilled on this path.
        if (worstEntry) {
            RemovePoolEntryOf(country, worst->GetID());
            DestroyMinister(worst);
            continue;
        }
        // Without a replacement the office holder stays and the remaining rounds are dropped, so a
        // purge does not leave an office empty for want of a successor.
        if (country.ministerReplacements.IsEmpty()) return;
        // Both identities are copied before the change runs, because the pool entry and the
        // minister they come from may be gone afterwards.
        const CVQID incoming = country.ministerReplacements.GetHead()->minister;
        const CVQID outgoing = worst->GetID();
        // Every peer runs the purge, so the change of minister runs here only and is not sent.
        auto change = std::make_unique<CVQChangeMinisterEvent>(CVQChangeMinisterEventData{
            CommandHeader(_CVQEVT_CHANGE_MINISTER_, country.GetID()), worstPosition, incoming, 1});
        CVQEvent::ProcessNow(std::move(change));
        // Should the change have put the outgoing minister into the pool, that entry goes before
        // the minister does, and an office that still names the minister is cleared. The minister
        // is looked up again by identity instead of through worst, so one already destroyed by the
        // change is not deleted twice.
        RemovePoolEntryOf(country, outgoing);
        if (country.ministers[worstPosition] == outgoing) country.ministers[worstPosition] = CVQID();
        DestroyMinister(FindMinister(outgoing));
    }
}

// The event is addressed to the country that receives the unit, not to the one losing it. The two
// bytes travel unchanged: the civil war sends 0 and 1, a port takeover 0 and 0.
void PostUnitEventNow(uint16_t type, int to, const CVQID& unit, uint8_t first, uint8_t second) {
    CVQUnitEventData record;
    record.header = CommandHeader(type, CVQID(3, to));
    record.object = unit;
    record.first = first;
    record.second = second;
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQUnitEvent>(record));
}

}  // namespace

// ---- Dissent, regime, leaders, ministers, teams -------------------------------------------------

int CVQCountry::OnDissent(CVQEvent* event) {
    const float amount = Payload<CVQDissentEventData>(event).change;
    if (std::isfinite(amount)) AddDissent(*this, amount);
    return kEventConsumed;
}

// nuclear_dissent keeps the part of the dissent that came through this handler, and a reduction
// can take back no more than that. With 3 recorded, a change of -5 becomes -3: dissent falls by 3
// and the record ends at 0. Increases pass whole.
int CVQCountry::OnNukeDissent(CVQEvent* event) {
    const float amount = Payload<CVQDissentEventData>(event).change;
    if (!std::isfinite(amount)) return kEventConsumed;
    const float a = std::max(amount, -nuclear_dissent);
    AddDissent(*this, a);
    nuclear_dissent += a;
    return kEventConsumed;
}

int CVQCountry::OnRegimeFalls(CVQEvent*) {
    FillMinisterPositions(0.0f);
    return kEventConsumed;
}

int CVQCountry::OnSetLeaderSkill(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CVQLeader* leader = FindLeader(record.object)) leader->SetSkill(record.value);
    return kEventConsumed;
}

// The value is added to the present skill, and the sum is held to -1000..1000 before SetSkill gets
// it: 900 plus 200 passes 1000.
int CVQCountry::OnAddLeaderSkill(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CVQLeader* leader = FindLeader(record.object))
        leader->SetSkill(ClampedSum(leader->m_skill, record.value, -1000, 1000));
    return kEventConsumed;
}

int CVQCountry::OnAddLeaderTrait(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CVQLeader* leader = FindLeader(record.object)) leader->AddTrait(record.value);
    return kEventConsumed;
}

int CVQCountry::OnRemoveLeaderTrait(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    CVQLeader* leader = FindLeader(record.object);
    if (!leader) return kEventConsumed;
    // Folds the trait number into a bit position 0..31, since a shift by a negative number or by
    // 32 and more is undefined. 35 gives bit 3, and -1 gives (-1 + 32) % 32 = 31.
    const uint32_t bit = 1u << static_cast<uint32_t>(((record.value % 32) + 32) % 32);
    const auto traits = static_cast<uint32_t>(leader->m_traits);
    // The loss goes into the battle history only if the leader really has the trait, so the test
    // must come before the bit is cleared below.
    if ((traits & bit) != 0 && g_battleHistory) {
        CRecordedLeaderEvent recorded;
        recorded.leader = leader->GetID();
        recorded.date = GetCurrentDate();
        recorded.lostTrait = record.value;
        g_battleHistory->AddLeaderEvent(recorded);
    }
    leader->m_traits = static_cast<int>(traits & ~bit);
    leader->m_changed = true;
    return kEventConsumed;
}

// The value is a change and not the new loyalty: 2 with -5 gives 0. Leaders have no upper limit
// other than the largest int, unlike ministers.
int CVQCountry::OnSetLeaderLoyalty(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CVQLeader* leader = FindLeader(record.object)) {
        leader->m_loyalty = ClampedSum(leader->m_loyalty, record.value, 0, std::numeric_limits<int>::max());
        leader->m_changed = true;
    }
    return kEventConsumed;
}

// Adds the value and holds the result to 0..4, the range the minister's script also uses. A
// minister still at the unset 5 who gets +1 lands on 4, and from then on the loyalty is written to
// a saved game.
int CVQCountry::OnSetMinisterLoyalty(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CMinister* minister = FindMinister(record.object))
        minister->loyalty = ClampedSum(minister->loyalty, record.value, 0, 4);
    return kEventConsumed;
}

// Replaces the skill, with whole numbers from 1 to 10; OnAddTeamSkill adds to it instead.
int CVQCountry::OnSetTeamSkill(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CTechnologyTeam* team = FindTeam(record.object)) {
        team->m_skill = static_cast<float>(std::clamp(record.value, 1, 10));
        team->m_changed = true;
    }
    return kEventConsumed;
}

int CVQCountry::OnAddTeamSkill(CVQEvent* event) {
    const auto record = Payload<CVQIdentityEventData>(event);
    if (CTechnologyTeam* team = FindTeam(record.object)) {
        // Adding in double keeps a fractional skill and leaves room for any int: 7.5 plus 2 gives
        // 9.5, and another 1 is cut to 10.
        team->m_skill = static_cast<float>(
            std::clamp(static_cast<double>(team->m_skill) + static_cast<double>(record.value), 1.0, 10.0));
        team->m_changed = true;
    }
    return kEventConsumed;
}

namespace {

// Shared by the add and remove handlers, which differ only in the flag they store. The index is
// checked against the team's own table, and one outside it leaves the team unmarked as well as
// unchanged.
int SetTeamResearchType(const CVQEvent* event, bool value) {
    const auto record = Payload<CVQIdentityEventData>(event);
    CTechnologyTeam* team = FindTeam(record.object);
    if (team && record.value >= 0 && record.value < static_cast<int>(team->m_researchTypes.size())) {
        team->m_researchTypes[static_cast<size_t>(record.value)] = value;
        team->m_changed = true;
    }
    return kEventConsumed;
}

}  // namespace

int CVQCountry::OnAddTeamResearchType(CVQEvent* event) { return SetTeamResearchType(event, true); }

int CVQCountry::OnRemoveTeamResearchType(CVQEvent* event) { return SetTeamResearchType(event, false); }

int CVQCountry::OnPurge(CVQEvent* event) {
    const auto record = Payload<CVQPurgeEventData>(event);
    PurgeLeaders(*this, record.leaders);
    PurgeMinisters(*this, record.ministers);
    return kEventConsumed;
}

// ---- Expeditionary forces ----------------------------------------------------------------------

// Only the country's own refusal toward a country id in range; the flag byte is kept as 0 or 1.
int CVQCountry::OnRefuseExpeditionaryForces(CVQEvent* event) {
    const auto record = Payload<CVQTwoCountryEventData>(event);
    if (record.actor != GetIndex() || record.target < 0 || record.target >= kCountryCount) return kEventConsumed;
    dontWantExpForces[record.target] = record.bytes[0] != 0;
    return kEventConsumed;
}

// ---- Trade agreements ---------------------------------------------------------------------------

int CVQCountry::OnMergeTrade(CVQEvent* event) {
    if (!g_global) return kEventConsumed;
    const auto record = Payload<CVQTwoCountryEventData>(event);
    const int a = GetIndex();
    // 0 (or below) merges with every partner; an id that names no country merges nothing.
    if (record.target > 0 && !GetCountry(record.target)) return kEventConsumed;
    // -1 stands for all partners, which lets the test in the loop skip the comparison.
    const int p = record.target > 0 ? record.target : -1;
    // The first treaty met for each partner and mode is kept and takes up the amounts of the later
    // ones.
    std::map<std::pair<int, int>, CVQTreaty*> keepers;
    std::vector<CVQTreaty*> merged;
    for (CVQTreaty* treaty : ListEntries(g_global->treaties)) {
        if (!treaty || treaty->m_type != CVQTreaty::kTrade) continue;
        if (treaty->m_country1 != a && treaty->m_country2 != a) continue;
        const int other = treaty->m_country1 == a ? treaty->m_country2 : treaty->m_country1;
        if (p >= 0 && other != p) continue;
        // Mode 0 is not oversea, 1 is oversea with this country first, 2 is oversea with it
        // second. Oversea treaties therefore merge only in the same direction, while the others
        // merge whichever country stands first.
        const int mode = !treaty->m_isOversea ? 0 : treaty->m_country1 == a ? 1 : 2;
        CVQTreaty*& keeper = keepers[{other, mode}];
        if (!keeper) {
            keeper = treaty;
            continue;
        }
        // The amounts count from the first country's side.
        const float sign = keeper->m_country1 == treaty->m_country1 ? 1.0f : -1.0f;
        for (int i = 0; i < 6; ++i) keeper->m_amounts[i] += sign * treaty->m_amounts[i];
        merged.push_back(treaty);
    }
    for (CVQTreaty* treaty : merged) {
        // Only the authoritative peer asks for the convoy's end, so the request is not repeated by
        // each peer. It has to happen before the treaty, which holds the convoy's identity, is
        // deleted.
        if (treaty->m_isOversea && !treaty->m_tradeConvoyId.IsNull() && IsAuthoritative()) {
            CVQIdentityEventData dissolve;
            dissolve.header = CommandHeader(_CVQEVT_CONVOY_CANCEL_, kAllServersID);
            dissolve.object = treaty->m_tradeConvoyId;
            dissolve.value = 0;
            CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(dissolve));
        }
        // Both partners list the treaty by pointer, so it leaves their lists before
        // RemoveAndDelete frees it.
        for (int id : {treaty->m_country1, treaty->m_country2})
            if (CVQCountry* country = GetCountry(id)) country->treaties.Remove(treaty);
        g_global->treaties.RemoveAndDelete(treaty);
    }
    return kEventConsumed;
}

// ---- Civil war ----------------------------------------------------------------------------------

int CVQCountry::OnCivilWar(CVQEvent* event) {
    // The choice of country and the dice belong to the authoritative peer alone. The others get
    // the result through the events broadcast below and just rebuild their areas here.
    if (!IsAuthoritative()) {
        RebuildAreas();
        return kEventConsumed;
    }
    int r = Payload<CVQIntData>(event).value;
    // 0 asks for a choice: the lowest id up to kRebelCountry that is not in play and passes
    // IsSameRegularCountry. A country named by the event must meet the same two conditions.
    if (r == 0) {
        r = -1;
        for (int id = 0; id <= kRebelCountry && r < 0; ++id)
            if (!GetCountry(id) && IsSameRegularCountry(id)) r = id;
        if (r < 0) return kEventConsumed;
    } else if (r < 0 || r >= kCountryCount || GetCountry(r) || !IsSameRegularCountry(r)) {
        return kEventConsumed;
    }
    const CVQCountryCreationInfo* info = GetCountryCreationInfo(r);
    if (!info) return kEventConsumed;
    std::vector<int> provinces;
    // The new country gets the provinces of its minimum list that this country owns and that are
    // controlled by it or by kRebelCountry. One occupied by a third country is left out.
    for (int id : info->minimum) {
        const CProvince* province = GetProvince(id);
        if (!province || province->GetOwner() != this) continue;
        const CVQCountry* controller = province->GetController();
        if (controller == this || (controller && controller->GetIndex() == kRebelCountry)) provinces.push_back(id);
    }
    // This is the last way out. Nothing has been broadcast yet, so stopping here leaves no
    // half-made civil war behind.
    if (provinces.empty()) return kEventConsumed;

    // The record is sized by the number of provinces, and the place of the owner's type and id
    // depends on that number too, so the same count must be used throughout. Provinces take 4
    // bytes each: the third starts 8 bytes after the first.
    auto create = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_COUNTRY_, GetID(), provinces.size());
    create->SetI32(Rec::kCreateNew, r).SetI32(Rec::kCreateOwner, GetIndex()).SetU8(Rec::kCreateFlag, 1);
    create->SetU16(Rec::kCreateCount, static_cast<uint16_t>(provinces.size()));
    create->SetU16(Rec::CreateOwnerTypeAt(provinces.size()), GetID().type);
    create->SetI32(Rec::CreateOwnerIdAt(provinces.size()), GetID().id);
    for (size_t i = 0; i < provinces.size(); ++i) create->SetI32(Rec::kCreateFirstProvince + 4 * i, provinces[i]);
    // The country must exist before the events below, which name it by number; OnCivilWarSplit and
    // OnTransferDivision do nothing if they cannot find it.
    CVQEvent::ProcessBroadcastNow(std::move(create));

    // The identities are drawn here and travel in the war event, so peers need not draw their own.
    const CVQID attackerSide = TakeNewIdentity();
    const CVQID defenderSide = TakeNewIdentity();
    const CVQID warId = TakeNewIdentity();
    if (IsComputerRun(*this)) civilWar = 1;

    for (CVQUnit* unit : ListEntries(GetUnits())) {
        if (!unit || unit->GetControllingCountry() != this) continue;
        bool passes = false;
        // A fleet changes sides only when it lies in a province that this country does not
        // control, including one without a controller. Any other unit goes on a roll of 0..4 out
        // of 0..9.
        if (unit->IsFleet()) {
            const CProvince* at = GetProvince(unit->GetLocation());
            passes = unit->GetLocation() != 0 && at && at->GetController() != this;
        } else {
            passes = VQRand() % 10 < 5;
        }
        if (!passes) continue;
        if (!IsAI()) DeselectUnit(unit);
        PostUnitEventNow(_CVQEVT_SWITCH_ALLEGIANCE_, r, unit->GetID(), 0, 1);
    }

    CVQWarEventData war;
    war.header = CommandHeader(_CVQEVT_EXEC_SETUP_WAR_, GetID());
    war.war = warId;
    war.attackerSide = attackerSide;
    war.defenderSide = defenderSide;
    war.attacker = GetIndex();
    war.defender = r;
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQWarEvent>(war));

    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQIntEvent>(_CVQEVT_CIVIL_WAR_SPLIT_, GetID(), r));

    // Identities are gathered first because OnTransferDivision erases from divisions, which would
    // invalidate a walk over the vector itself.
    std::vector<CVQID> pooled;
    for (const auto& division : divisions)
        if (division) pooled.push_back(division->GetID());
    for (const CVQID& division : pooled) {
        if ((VQRand() & 1) == 0) continue;
        CVQIdentityEventData transfer;
        transfer.header = CommandHeader(_CVQEVT_TRANSFER_DIVISION_, GetID());
        transfer.object = division;
        transfer.value = r;
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQIdentityEvent>(transfer));
    }
    RebuildAreas();
    return kEventConsumed;
}

int CVQCountry::OnCivilWarSplit(CVQEvent* event) {
    CVQCountry* rebels = GetCountry(Payload<CVQIntData>(event).value);
    if (!rebels || rebels == this) return kEventConsumed;
    // The rebels gain these national provinces as well; this country keeps its own list whole.
    for (int id : nationalprovinces)
        if (!rebels->IsNationalProvince(id)) rebels->nationalprovinces.push_back(id);
    NoteHoldingsChanged();
    for (float CVQCountry::*stock :
         {&CVQCountry::energy, &CVQCountry::rare_materials, &CVQCountry::oil, &CVQCountry::metal, &CVQCountry::supplies}) {
        // Half is worked out before either side changes: with 100 here and 10 there, the sides end
        // at 50 and 60. The floor at 0 matters for a negative stock, whose negative half would
        // otherwise lower the rebels' stock below zero.
        const float half = this->*stock / 2.0f;
        rebels->*stock = std::max(rebels->*stock + half, 0.0f);
        this->*stock = std::max(this->*stock - half, 0.0f);
    }
    // Taken once before the two calls, since AddManpower changes the value it is derived from.
    const float manpowerHalf = manpower / 2.0f;
    rebels->AddManpower(manpowerHalf);
    AddManpower(-manpowerHalf);
    for (float CVQCountry::*pool : {&CVQCountry::transports, &CVQCountry::escorts}) {
        const float half = this->*pool / 2.0f;
        rebels->*pool += half;
        this->*pool -= half;
    }
    // Both sides get this on top of the split: 30 transports against none become 15 and 15, then
    // 35 each.
    for (CVQCountry* country : {this, rebels}) {
        country->transports += 20.0f;
        country->escorts += 5.0f;
    }
    dissent = 0.0f;
    // The convoy list changes while it is walked: walk a copy.
    for (CConvoy* convoy : ListEntries(convoys)) {
        if (!convoy) continue;
        const CProvince* start = GetProvince(convoy->m_start);
        const CProvince* end = GetProvince(convoy->m_end);
        const bool startHeld = start && start->GetOwner() == rebels;
        const bool endHeld = end && end->GetOwner() == rebels;
        // Ownership of the two ends decides, so the provinces must already have changed hands.
        // With both ends at the rebels the convoy moves over intact; with one it is dissolved and
        // its ships go to the rebels' pools; with neither it stays.
        if (startHeld && endHeld) {
            convoys.Remove(convoy);
            convoy->m_owner = rebels->GetIndex();
            rebels->convoys.AddTail(convoy);
        } else if (startHeld || endHeld) {
            convoys.Remove(convoy);
            rebels->transports += static_cast<float>(convoy->m_transports);
            rebels->escorts += static_cast<float>(convoy->m_escorts);
            delete convoy;
        }
    }
    RebuildAreas();
    return kEventConsumed;
}

int CVQCountry::OnTransferDivision(CVQEvent* event) {
    const auto record = Payload<CVQTransferDivisionEventData>(event);
    CVQCountry* receiver = GetCountry(record.value);
    if (!receiver) return kEventConsumed;
    const auto held = std::find_if(divisions.begin(), divisions.end(), [&](const std::unique_ptr<CDivision>& d) {
        return d && d->GetID() == record.object;
    });
    if (held == divisions.end()) return kEventConsumed;
    // The division is moved out before its slot is erased, because erasing a filled unique_ptr
    // would destroy it. The owner pointer and the country number are then changed together so that
    // they agree.
    std::unique_ptr<CDivision> division = std::move(*held);
    divisions.erase(held);
    division->m_owner = receiver;
    division->m_country = receiver->GetIndex();
    receiver->divisions.push_back(std::move(division));
    return kEventConsumed;
}

// ---- Buildings, nuclear production, ports -------------------------------------------------------

int CVQCountry::OnAddBuilding(CVQEvent* event) {
    const auto record = Payload<CVQAddBuildingEvenData>(event);
    CProvince* province = GetProvince(record.province);
    const int type = record.buildingType;
    if (!province || type < 1 || type >= kProvinceBuildingSlots || !std::isfinite(record.amount)) return kEventConsumed;
    // Infrastructure comes in percent: an amount of 10 adds 0.1. Other types take the amount as it
    // is.
    const float a = type == kBuildingTypeInfrastructure ? record.amount * 0.01f : record.amount;
    if (!province->HasBuilding(type)) {
        // A missing building is created only for a positive amount; there is nothing to reduce
        // otherwise.
        if (a <= 0.0f) return kEventConsumed;
        std::unique_ptr<CBuilding> building = MakeBuilding(type);
        building->type = type;
        building->location = province->provinceId;
        building->size = 0.0f;
        building->currentSize = (type == 9 || type == 10) ? 0.001f : 0.0f;
        NoteOutputChanged();
        if (type == kBuildingTypeNavalBaseSlot)
            province->SetNavalBase(std::move(building));
        else
            province->SetBuilding(std::move(building));
    }
    CBuilding& building = *province->buildings[type];
    // Both sizes move by the same amount, each from its own value, so damage remains: size 5 with
    // current size 3 and an amount of 2 gives 7 and 5 before any cap. A negative amount lowers
    // both.
    building.size = CBuilding::CapLevel(building, building.size + a);
    building.SetLevel(building.currentSize + a);
    return kEventConsumed;
}

int CVQCountry::OnDoubleNukeProd(CVQEvent*) {
    double_nuke_prod = true;
    return kEventConsumed;
}

int CVQCountry::OnPortTakeover(CVQEvent* event) {
    if (!IsAuthoritative()) return kEventConsumed;
    const auto record = Payload<CVQPortTakeoverEventData>(event);
    CProvince* province = GetProvince(record.province);
    CVQCountry* taker = GetCountry(record.country);
    // The event belongs to the country losing the port and has to run while that country still
    // controls the province.
    if (!province || !taker || province->GetController() != this) return kEventConsumed;
    const auto* base = dynamic_cast<const CNavalBase*>(&province->GetBuilding(kBuildingTypeNavalBaseSlot));
    if (!base || base->type == 0) return kEventConsumed;
    const bool same = IsSameRegularCountry(record.country);
    for (const CVQID& id : ListEntries(base->basedUnits)) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit || unit->m_owner != GetIndex()) continue;
        const int n = unit->GetDivisionCount();
        // Each division adds 5 to a roll of 0..99, so larger units hold out. With one division,
        // rolls 0..4 join the taker, 5..9 destroy the unit and the rest leave it alone. With two,
        // none can join and 0..4 destroy it; with three or more the sum is at least 15 and nothing
        // happens. A unit without divisions cannot join either. When same is true, nothing is
        // destroyed.
        const int d = VQRand() % 100 + 5 * n;
        if (d < 10 && n > 0) {
            PostUnitEventNow(_CVQEVT_SWITCH_ALLEGIANCE_, record.country, id, 0, 0);
        } else if (d < 15 && !same) {
            if (auto deleted = unit->KillAllDivisions(record.country)) CVQEvent::ProcessBroadcastNow(std::move(deleted));
        }
    }
    return kEventConsumed;
}
