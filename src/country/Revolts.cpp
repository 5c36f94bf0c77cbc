// Revolts and breakaway countries: on its revolt days a country rolls a revolt in each province it
// has held long enough, and a country absorbed earlier may be released from the rebels' hands.
// Every change travels as events, so the host alone rolls.
#include "country/Country.h"

#include "core/NewIdentity.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "events/EventCatalogue.h"
#include "events/net/Network.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "shell/CheatSwitches.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kRevoltDayCycle = 14;
constexpr int kRevoltMinimumDays = 15;
constexpr int kMilitiaType = 11;
constexpr int32_t kBreakawayHours = 2160;  // 90 days of rebel hold
constexpr int kBreakawayChance = 34;
constexpr size_t kDivisionType = 34, kDivisionName = 37, kDivisionNameField = 64;

CVQID CountryIdentity(int id) {
    return CVQID(kIdTypeCountry, id);
}

bool ControlledByRebels(int province) {
    const CProvince* p = GetProvince(province);
    return p && p->GetControllerId() == kRebelCountry;
}

// The creation record allows the release now: a revolt country, its blocking country gone, the
// date inside its window and every held province of its core in rebel hands.
bool MayBreakAway(const CVQCountryCreationInfo& info, int32_t now) {
    if (!info.revolt || GetCountry(info.no)) return false;
    if (now <= info.date.GetTotalHours() || now >= info.expirydate.GetTotalHours()) return false;
    return std::all_of(info.minimum.begin(), info.minimum.end(), [](int id) {
        const CProvince* p = GetProvince(id);
        return !p || !p->GetController() || p->GetControllerId() == kRebelCountry;
    });
}

// A breakaway the network host decided inside the hour's work, made at the end of that work
// where every other machine hears of it: the claimant, the province whose claim it was. Not made
// if the hour has since taken the province from the rebels or brought the claimant about.
void RunHeldRelease(int provinceId, int claimant) {
    const CProvince* p = GetProvince(provinceId);
    CVQCountry* holder = p ? p->GetOwner() : nullptr;
    if (!holder || !g_global || p->GetControllerId() != kRebelCountry || claimant <= 0 || claimant >= kCountryCount ||
        GetCountry(claimant))
        return;
    const CVQCountryCreationInfo& info = g_global->countryCreationInfo[static_cast<size_t>(claimant)];
    if (!MayBreakAway(info, GetCurrentDate().GetTotalHours())) return;
    holder->ReleaseFromRebels(claimant, *p, info);
}

}  // namespace

bool IsRevoltDay(int day, int countryId) {
    return (day + countryId) % kRevoltDayCycle == 0;
}

void CVQCountry::RollRevolts() {
    const int id = GetIndex();
    const bool skip = GetScenarioInformationFlag() || id == 0 || id == kPseudoCountry || id == kRebelCountry ||
                      controlledprovinces.size() < 2;
    if (!skip) {
        const int32_t now = GetCurrentDate().GetTotalHours();
        const float threshold = g_global ? g_global->miscEconomy[101] : 0.0f;
        const float perPoint = g_global ? g_global->miscEconomy[102] : 0.0f;
        // The events of a revolt may change the list; the walk goes over the list as it was.
        for (const int provinceId : std::vector<int>(controlledprovinces)) {
            const CProvince* p = GetProvince(provinceId);
            if (!p) continue;
            const int32_t days = (now - p->controlDate.GetTotalHours()) / CGameDate::kHoursPerDay;
            if (days < kRevoltMinimumDays) continue;
            const int above = static_cast<int>(std::max(0.0f, static_cast<float>(p->effectiveResistance) - threshold));
            const int chance = static_cast<int>(static_cast<float>(above) * perPoint);
            const float roll = static_cast<float>(VQRand()) / static_cast<float>(kVQRandMax) * 100.0f;
            if (static_cast<float>(chance) > roll) StartRevolt(provinceId);
        }
    }
    CheckBreakaway();
}

// The rebels' army is the host's decision: queued, it waits behind the hour's work still to run,
// as on the other machines, which run it after that work. Raised at once, the host's rebels would
// count in the rest of the day's work (the rebels' own economy among it) a day before theirs.
void StartRevolt(int provinceId) {
    if (provinceId == 0 || g_cheatNoRevolts) return;
    const CVQID division = TakeNewIdentity();
    const CVQID army = TakeNewIdentity();
    const CVQID rebels = CountryIdentity(kRebelCountry);

    auto create = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_DIVISION_, rebels);
    create->SetID(Rec::kPayload, division).SetU8(kDivisionType, kMilitiaType).SetText(kDivisionName, kDivisionNameField, "");
    CVQEvent::PostBroadcast(std::move(create));

    auto build = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_ARMY_, rebels);
    build->SetID(Rec::kBuildUnit, army).SetI32(Rec::kBuildProvince, provinceId).SetID(Rec::kBuildLeader, CVQID());
    CVQEvent::PostBroadcast(std::move(build));

    auto add = std::make_unique<CVQRecordEvent>(_CVQEVT_ADD_DIVISION_, rebels);
    add->SetID(Rec::kAddDivisionUnit, army)
        .SetID(Rec::kAddDivisionDivision, division)
        .SetI32(Rec::kAddDivisionDays, -1);
    CVQEvent::PostBroadcast(std::move(add));
}

bool CVQCountry::CheckBreakaway() {
    if (!g_global) return false;
    const int32_t now = GetCurrentDate().GetTotalHours();
    for (const int provinceId : ownedprovinces) {
        const CProvince* p = GetProvince(provinceId);
        if (!p || p->GetControllerId() != kRebelCountry) continue;
        for (const int claimant : p->revoltClaimants) {
            if (claimant <= 0 || claimant >= kCountryCount || GetCountry(claimant)) continue;
            const CVQCountryCreationInfo& info = g_global->countryCreationInfo[static_cast<size_t>(claimant)];
            if (!MayBreakAway(info, now)) continue;
            if (p->controlDate.GetTotalHours() + kBreakawayHours >= now) continue;
            if (VQRand() % 100 >= kBreakawayChance) continue;
            // Made at once on a network host, the new country would hold its provinces in the rest
            // of the hour's work there (the hour's battle rounds come after the day's steps) while
            // the rebels still hold them on the other machines.
            if (IsNetworkHost() && g_combatServer)
                g_combatServer->HoldStep(RunHeldRelease, provinceId, claimant);
            else
                ReleaseFromRebels(claimant, *p, info);
            return true;
        }
    }
    return false;
}

void CVQCountry::ReleaseFromRebels(int claimant, const CProvince& province, const CVQCountryCreationInfo& info) {
    std::vector<int> released;
    for (const std::vector<int>* list : {&info.minimum, &info.extra})
        for (int id : *list)
            if (ControlledByRebels(id)) released.push_back(id);
    const int owner = province.GetOwnerId();

    const CVQCountry* from = GetCountry(owner);
    auto create = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_COUNTRY_, GetID(), released.size());
    create->SetI32(Rec::kCreateNew, claimant)
        .SetI32(Rec::kCreateOwner, owner)
        .SetU8(Rec::kCreateFlag, 1)
        .SetU16(Rec::kCreateCount, static_cast<uint16_t>(released.size()))
        .SetU16(Rec::CreateOwnerTypeAt(released.size()), from ? from->GetID().type : 0)
        .SetI32(Rec::CreateOwnerIdAt(released.size()), from ? from->GetID().id : 0);
    for (size_t i = 0; i < released.size(); ++i) create->SetI32(Rec::kCreateFirstProvince + 4 * i, released[i]);
    CVQEvent::ProcessBroadcastNow(std::move(create));

    for (int id : released) {
        // The new country took control of its provinces as it was made; the rebels' armies
        // there still change sides.
        if (ControlledByRebels(id)) {
            auto control = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, CountryIdentity(claimant));
            control->SetI32(Rec::kProvEventProvince, id);
            CVQEvent::ProcessBroadcastNow(std::move(control));
        }
        for (auto* node = GetProvince(id)->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->value;
            if (node->removed || !unit || unit->m_owner != kRebelCountry) continue;
            auto allegiance = std::make_unique<CVQRecordEvent>(_CVQEVT_SWITCH_ALLEGIANCE_, CountryIdentity(claimant));
            allegiance->SetID(Rec::kUnitObject, unit->GetID());
            allegiance->SetSend(true);
            allegiance->SetRunLocally(true);
            g_scheduler.Push(std::move(allegiance), true);
        }
    }
    RequestDeclareWar(claimant, owner);
}

void CVQCountry::RequestDeclareWar(int attacker, int defender) {
    auto request = std::make_unique<CVQRecordEvent>(_CVQEVT_REQ_SETUP_WAR_, CVQID(kIdTypeServer, kServerDiplomacy));
    request->SetI32(Rec::kWarAttacker, attacker).SetI32(Rec::kWarDefender, defender);
    CVQEvent::PostRequest(std::move(request));
}
