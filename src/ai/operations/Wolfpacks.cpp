// The admiral's war on the sea lanes: the threat to its own convoys area by area, the areas it
// keeps as threatened, the anti-submarine plans it starts for the worst of them, and the sea
// areas its submarine fleets raid.
#include "ai/operations/Admiral.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/operations/ListWalks.h"
#include "ai/operations/NavalASWPlan.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/NavalDistance.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>

namespace {

// Scores sea areas for the admiral in two ways: by the danger to its own and allied convoys, and
// by the prey they offer its submarines. The first score fills m_threatenedAreas, through a full
// rescan or one area at a time when convoys are lost, and StartASWPlans walks that list and gives
// each plan it starts one fleet. The second is rebuilt in each AssignWolfpacks call and used up as
// packs take areas. Both halves read Prefs().ignore: the scan leaves those areas out, while the
// raids look for targets only there.
constexpr int kWolfpackKeepDays = 14;

struct SCandidate {
    int area;
    float score;
};

// The first country's record says it fights the second; the rebels fight everyone.
bool RecordsWar(const CVQCountry* from, int to) {
    // Only the record of the first country is read, so the order of the arguments matters. A war
    // with warCancel set does not count, and a missing country or one tested against itself gives
    // false, even for the rebels.
    if (!from || from->GetIndex() == to) return false;
    if (from->GetIndex() == kRebelCountry || to == kRebelCountry) return true;
    const CVQDipRelation& relation = from->GetRelation(to);
    return relation.war != 0 && relation.warCancel == 0;
}

CProvince* FirstProvinceOf(int area) {
    // The first province stands for the whole area in plan targets, distances and range checks. An
    // empty area or a record whose index does not match gives null, which callers must test for.
    const AreaRecord& record = GetAreaRecord(area);
    return record.index == area && !record.provinces.empty() ? record.provinces.front() : nullptr;
}

int AreaCount() { return static_cast<int>(g_areaTable.records.size()); }

}  // namespace

float CAIAdmiral::GetAreaThreat(int area) const {
    if (!m_country || area < 0 || area >= AreaCount()) return 0.0f;
    const int self = GetCountryId();
    const int today = GetCurrentDate().GetTotalDays();
    float threat = 0.0f;
    for (const CProvince* p : GetAreaRecord(area).provinces) {
        // Each of the admiral's own entries weighs 5 and each ally's 1, so two own convoys and one
        // allied give 11.
        for (int country : p->convoyCountries) {
            if (country == self)
                threat += 5.0f;
            else if (country >= 0 && country < kCountryCount && m_country->IsAlliedWith(country))
                threat += 1.0f;
        }
        // The test is on the running total, not on this province alone: raiders count once
        // something earlier in the walk, or a convoy here, has made the area worth guarding. Each
        // raiding division then adds 1.
        if (threat > 0.0f)
            ForEachLiveEntry(p->GetUnitList(), [&](CVQUnit* unit) {
                if (unit->GetMission().m_type == kMissionConvoyRaid && RecordsWar(::GetCountry(unit->m_owner), self))
                    threat += static_cast<float>(DivisionsOf(*unit));
            });
        // A recorded raid day fades out over five days: a raid today adds 20, one four days ago
        // adds 4, and one five days ago adds nothing.
        const int days = p->GetRaidDayByRaider(self) + 5 - today;
        if (days > 0) threat += static_cast<float>(4 * days);
    }
    return threat;
}

void CAIAdmiral::NoteThreatenedArea(int area) {
    const float threat = GetAreaThreat(area);
    if (threat <= 0.0f) return;
    const CProvince* first = FirstProvinceOf(area);
    // An area already covered by one of the admiral's anti-submarine plans is not noted again.
    // Plan target and area are compared through their provinces' area record index.
    for (CAIAgent* peon : LiveEntries(GetPeons())) {
        CAIPlan* plan = peon->IsPlan() ? peon->AsPlan() : nullptr;
        CAIMilitaryPlan* military = plan && plan->GetPlanType() == kPlanNavalASW ? plan->AsMilitaryPlan() : nullptr;
        if (military && military->GetTarget() && first &&
            military->GetTarget()->GetAreaRecordIndex() == first->GetAreaRecordIndex())
            return;
    }
    m_threatenedAreas.emplace(threat, area);  // an equal threat already kept wins
}

void CAIAdmiral::ScanThreatenedAreas() {
    m_threatenedAreas.clear();
    if (!m_country) return;
    const CProvince* capital = GetProvince(m_country->GetCapitalProvince());
    // Without a capital that lies in an area the scan ends here, and the list stays empty because
    // it was cleared first.
    if (!capital || capital->GetAreaRecordIndex() == kAreaNone) return;
    const std::set<int>& ignored = Prefs().ignore;
    for (int area = 0; area < AreaCount(); ++area)
        if (ignored.count(area) == 0) NoteThreatenedArea(area);
}

void CAIAdmiral::OnConvoyLosses(CVQCountry* /*country*/, CProvince* province) {
    if (IsUnderHumanControl() || !m_active || !province) return;
    // Adds to the kept list between scans without clearing it. The province may lie in no area:
    // GetAreaThreat answers 0 for an index out of range and nothing is noted.
    NoteThreatenedArea(province->GetAreaRecordIndex());
}

void CAIAdmiral::StartASWPlans() {
    PruneRoleLists();
    std::vector<CVQUnit*> ready;
    // Only fleets of two to four divisions that need not return may be given to a plan. If there
    // are none, the method ends before the surplus fleets are handed over below.
    for (CVQUnit* fleet : m_aswFleets)
        if (DivisionsOf(*fleet) >= 2 && DivisionsOf(*fleet) <= 4 && !NeedsReturn(*fleet)) ready.push_back(fleet);
    if (ready.empty()) return;
    for (const auto& [threat, area] : m_threatenedAreas) {
        if (ready.empty()) break;
        CProvince* first = FirstProvinceOf(area);
        if (!first) continue;
        CVQUnit* chosen = nullptr;
        // Serves as the distance limit too: a fleet at 1.0e11 or farther is never chosen, and an
        // area no fleet can reach under it gets no plan.
        float best = 1.0e11f;
        for (CVQUnit* fleet : ready)
            if (const float d = ProvinceDistance(first->GetIndex(), fleet->GetLocation()); d < best) {
                best = d;
                chosen = fleet;
            }
        if (!chosen) continue;
        auto* plan = new CAINavalASWPlan(GetKing());
        plan->SetOwner(this);
        plan->SetPriority(1.0f);
        plan->SetTarget(first);
        plan->Start();
        AddPeon(plan);
        // The plan is started at priority 1 and takes the area's threat as its priority only after
        // it has joined the peons.
        plan->SetPriority(threat);
        plan->ReceiveFleet(chosen);
        AITrace("NAVAL: %s starts a defensive plan for the seas around %s using %s.", m_country->GetName(),
                GetAreaText(area), chosen->GetName());
        // Takes the fleet out of the running, so no two plans in this call receive the same one.
        // The outer loop ends when ready is empty.
        std::erase(ready, chosen);
        --wantedASWFleets;
    }
    // All but the last fleet still on the anti-submarine list go over to the attack fleets, oldest
    // position first: of four, the first three move and the fourth stays.
    while (m_aswFleets.size() > 1) {
        m_attackFleets.push_back(m_aswFleets.front());
        m_aswFleets.erase(m_aswFleets.begin());
    }
}

void CAIAdmiral::GiveWolfpackOrder(CVQUnit* fleet, int province) {
    const CMission& mission = fleet->GetMission();
    // Must be worked out before SetMission, because mission refers to the fleet's own order. A
    // moving fleet is halted only when the order is new, so repeating the same order does not
    // interrupt its voyage.
    const bool already = mission.m_type == kMissionConvoyRaid && mission.m_target == province;
    SetMission(*fleet, kMissionConvoyRaid, province, 1, false, GetCurrentDate());
    if (CVQUnit::IsLiveUnit(fleet) && fleet->IsMoving() && !already) StopWhereItStands(*fleet);
}

void CAIAdmiral::AssignWolfpacks() {
    if (!IsAtWar()) return;
    PruneRoleLists();
    const int self = GetCountryId();
    std::vector<SCandidate> candidates;
    // Each enemy convoy entry adds 2 and each hostile anti-submarine division takes off 0.8. Five
    // entries against four divisions give 10 - 3.2 = 6.8, and the random part below then adds at
    // most 6. Areas at 0 or less are dropped, which also keeps the modulus at 1 or more.
    for (int area : Prefs().ignore) {
        if (area < 0 || area >= AreaCount()) continue;
        float score = 0.0f;
        for (const CProvince* p : GetAreaRecord(area).provinces) {
            if (p->unenterable) continue;
            for (int country : p->convoyCountries)
                if (RecordsWar(m_country, country)) score += 2.0f;
            ForEachLiveEntry(p->GetUnitList(), [&](CVQUnit* unit) {
                if (unit->GetMission().m_type == kMissionASW && RecordsWar(::GetCountry(unit->m_owner), self))
                    score -= 0.8f * static_cast<float>(DivisionsOf(*unit));
            });
        }
        if (score > 0.0f)
            candidates.push_back({area, score + static_cast<float>(AIRand() % (static_cast<int>(score) + 1))});
    }
    // Removes an area in one step by moving the last entry into its place, so the order of the
    // rest is not kept: 9, 7, 5, 3 becomes 3, 7, 5 once the first is taken.
    auto takeCandidate = [&](size_t index) {
        candidates[index] = candidates.back();
        candidates.pop_back();
    };
    std::vector<CVQUnit*> available;
    const int today = GetCurrentDate().GetTotalDays();
    // Walks a copy, so that orders given on the way cannot upset the loop if they change the list.
    for (CVQUnit* pack : std::vector<CVQUnit*>(m_submarineFleets)) {
        CMission& mission = pack->GetMission();
        // Packs that are empty, rebasing or due home get no area. At sea they drop a raid order
        // and, if they are not already moving, head for their base, provided it has both a port
        // and a naval base.
        if (pack->m_divisions.empty() || mission.m_type == kMissionRebase || NeedsReturn(*pack)) {
            if (!IsAtSea(*pack)) continue;
            if (mission.m_type == kMissionConvoyRaid)
                mission.SendSetMission(*pack, kMissionNone, pack->GetLocation(), 0, mission.m_percentage, true, false,
                                       false, GetCurrentDate(), CGameDate());
            const CProvince* home = GetProvince(pack->m_base);
            if (CVQUnit::IsLiveUnit(pack) && !pack->IsMoving() && home && home->HasPort() &&
                home->HasBuilding(kBuildingTypeNavalBase))
                MoveUnitSafe(pack, pack->m_base);
            continue;
        }
        // A raid begun 13 days ago is still kept, one begun 14 days ago is not. Keeping it also
        // claims the area, so a second pack on the same area, or a pack whose area no longer
        // scores, becomes available early.
        if (mission.m_type == kMissionConvoyRaid && today - mission.m_start.GetTotalDays() < kWolfpackKeepDays) {
            const CProvince* target = GetProvince(mission.m_target);
            const int area = target ? target->GetAreaRecordIndex() : -1;
            bool kept = false;
            for (size_t i = candidates.size(); i-- > 0;)
                if (candidates[i].area == area) {
                    takeCandidate(i);
                    kept = true;
                    break;
                }
            if (kept) continue;
        }
        available.push_back(pack);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SCandidate& a, const SCandidate& b) { return a.score > b.score; });
    std::vector<CVQUnit*> outOfRange;
    for (CVQUnit* pack : available) {
        bool sent = false;
        // The first area in range wins, and taking it out of the list leaves at most one new pack
        // per area.
        for (size_t i = 0; i < candidates.size(); ++i) {
            const CProvince* first = FirstProvinceOf(candidates[i].area);
            if (!first || !pack->IsInRangeOfBase(first->GetIndex(), kMissionConvoyRaid)) continue;
            AITrace("NAVAL: %s assigns %s(%d ships) on wolfpack duty in %s.", m_country->GetName(), pack->GetName(),
                    DivisionsOf(*pack), GetAreaText(candidates[i].area));
            GiveWolfpackOrder(pack, first->GetIndex());
            takeCandidate(i);
            sent = true;
            break;
        }
        if (!sent) outOfRange.push_back(pack);
    }
    // Pairs the leftovers by position: the first pack without an area in range with the first area
    // still open, and so on. Nothing is removed here, so the two indexes stay in step.
    for (size_t i = 0; i < outOfRange.size() && i < candidates.size(); ++i) {
        CVQUnit* pack = outOfRange[i];
        const CProvince* first = FirstProvinceOf(candidates[i].area);
        if (!first || !CVQUnit::IsLiveUnit(pack)) continue;
        int base = 0;
        float best = FLT_MAX;
        for (int province : m_baseProvinces) {
            const CProvince* p = GetProvince(province);
            const float d = p ? GetNavalDistance(p->seaIndex, first->seaIndex) : 0.0f;
            if (d < best) {
                best = d;
                base = province;
            }
        }
        // Without a base there is nowhere to rebase to: the pack stays as it is.
        if (base == 0) continue;
        // The pack already lies at the base nearest the area, so rebasing would gain nothing. It
        // is sent out although it failed the range test above.
        if (base == pack->m_base) {
            AITrace("NAVAL: %s assigns %s(%d ships) on wolfpack duty in %s. (CHEAT ON RANGE)", m_country->GetName(),
                    pack->GetName(), DivisionsOf(*pack), GetAreaText(candidates[i].area));
            GiveWolfpackOrder(pack, first->GetIndex());
            continue;
        }
        AITrace("NAVAL: %s rebases %s(%d ships) to %s for future wolfpack duty from %s.)", m_country->GetName(),
                pack->GetName(), DivisionsOf(*pack), base, GetAreaText(candidates[i].area));
        // The rebase order keeps the pack out of the next assignments while it lasts. The voyage
        // itself is requested separately, and only if the pack is still a live unit.
        SetMission(*pack, kMissionRebase, base, 0, false, GetCurrentDate());
        if (CVQUnit::IsLiveUnit(pack))
            CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
                pack->GetID(), static_cast<uint16_t>(base), static_cast<uint8_t>(1), GetCurrentDate()));
    }
}
