// Small questions the windows, the AI and the other country rules ask a country: friendly ports,
// the nearest air base, access paths, brigades and models, what is left to deploy or to trade,
// the countries it could release and the provinces a peace would return.
#include "country/Country.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/OrderLimits.h"
#include "country/economy/Development.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/AreaPath.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper bound of the search as well as its start value: a base at this distance or farther is
// never chosen, because only a strictly smaller distance counts.
constexpr int kNoAirBaseDistance = 9999;

bool Lists(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The kind of the type's first model (1 air, 2 land, 4 naval); 0 without models.
int KindOfModels(const std::vector<std::unique_ptr<CDivisionTemplate>>& models) {
    return !models.empty() && models.front() ? models.front()->kind : 0;
}

}  // namespace

// False for a province that is unknown, has no port or has no controller. The overlord test runs
// one way: ports of countries under this one count, while those of its own overlord count only
// through an alliance.
bool CVQCountry::IsProvinceFriendly(int province) const {
    const CProvince* p = ::GetProvince(province);
    const CVQCountry* k = p && p->HasPort() ? p->GetController() : nullptr;
    return k && (k == this || GetRelation(k->GetIndex()).allied || k->overlord == GetIndex());
}

// The test is for a port, held by this country or by one whose overlord it is. Unlike
// IsProvinceFriendly, an alliance does not help here.
bool CVQCountry::IsOwnOrMasterCapital(int province) const {
    const CProvince* p = ::GetProvince(province);
    const CVQCountry* k = p && p->HasPort() ? p->GetController() : nullptr;
    return k && (k == this || k->overlord == GetIndex());
}

// Scans the controlled provinces for the closest usable air base and answers its province id, or 0
// when none qualifies. Of two equally near bases the one earlier in controlledprovinces wins.
int CVQCountry::NearestAirBase(int province, bool avoidThreatened) const {
    float best = static_cast<float>(kNoAirBaseDistance);
    int found = 0;
    for (int id : controlledprovinces) {
        const CProvince* q = ::GetProvince(id);
        if (!q || !q->HasBuilding(kBuildingTypeAirBase) || !CanUseProvince(q)) continue;
        const float distance = ProvinceDistance(province, id);
        // Only a strictly nearer base replaces the one found.
        if (!(distance < best)) continue;
        // Must come before best is lowered: a threatened base that had already set best would shut
        // out a safer one farther away.
        if (avoidThreatened && q->HasHostileNeighbour(true)) continue;
        best = distance;
        found = id;
    }
    return found;
}

int CVQCountry::FindNearestAirBase(int province) const {
    return NearestAirBase(province, false);
}

int CVQCountry::FindNearestFreeAirBase(int province) const {
    return NearestAirBase(province, true);
}

bool CVQCountry::HasMilitaryAccessPath(int a, int b) const {
    const CProvince* from = ::GetProvince(a);
    const CProvince* to = ::GetProvince(b);
    if (!from || !to || !from->GetArea() || !to->GetArea()) return false;
    // Within one area the answer is yes at once, without asking the access callback. Only the
    // existence of a path matters below; the path itself is dropped.
    if (from->GetArea() == to->GetArea()) return true;
    CAccessAreaCostCallback callback(this);
    CList<CVQOwnerArea*> path;
    return FindAreaPath(from->GetArea(), to->GetArea(), callback, path);
}

bool CanAttachBrigade(int brigadeType, int divisionType) {
    if (!g_global || brigadeType < 0 || brigadeType >= kCountryBrigadeTypes || divisionType < 0 ||
        divisionType >= kCountryDivisionTypes)
        return false;
    const int divisionKind = KindOfModels(g_global->divisionModels[divisionType]);
    const int brigadeKind = KindOfModels(g_global->brigadeModels[brigadeType]);
    // A division type whose first model is missing has kind 0, matches none of these kinds, and so
    // is decided by the allowedBrigades table alone.
    for (int kind : {kUnitLand, kUnitAir, kUnitNaval})
        if (divisionKind == kind && brigadeKind != kind) return false;
    return g_global->allowedBrigades[divisionType][brigadeType];
}

bool CVQCountry::IsDivisionModelBuildable(int type, int model) const {
    if (type < 0 || type >= kCountryDivisionTypes) return false;
    const auto& known = models[type];
    const auto& obsolete = obsolete_models[type];
    const short m = static_cast<short>(model);
    return std::find(known.begin(), known.end(), m) != known.end() &&
           std::find(obsolete.begin(), obsolete.end(), m) == obsolete.end();
}

// Brigade types share the models and obsolete_models arrays with divisions, stored behind them:
// type 3 sits at kCountryDivisionTypes + 3. Type 0 is refused, and a locked record is not
// buildable even when the country knows the model.
bool IsBrigadeModelBuildable(const CVQCountry& country, int type, int model) {
    if (!g_global || type < 1 || type >= kCountryBrigadeTypes) return false;
    const CDivisionTemplate* record = g_global->GetBrigadeModel(type, model);
    const auto& known = country.models[kCountryDivisionTypes + type];
    const auto& excluded = country.obsolete_models[kCountryDivisionTypes + type];
    const short m = static_cast<short>(model);
    return record && !record->locked && std::find(known.begin(), known.end(), m) != known.end() &&
           std::find(excluded.begin(), excluded.end(), m) == excluded.end();
}

int GetBrigadeSlotCount(int type) {
    if ((type >= 0 && type <= 11) || (type >= 14 && type <= 17)) return 1;
    // Ships carry as many as the economy rules allow per type.
    static constexpr int kNavalSlots[10] = {110, 107, 108, 109, 106, 112, 111, 104, 105, 103};
    // Type 21 reads entry 110 of miscEconomy, type 23 entry 108 and type 30 entry 103. Types in
    // the gaps, such as 12 or 18, fall through to 0, as do these types while g_global is not set.
    if (type >= 21 && type <= 30 && g_global)
        return static_cast<int>(g_global->miscEconomy[kNavalSlots[type - 21]]);
    return 0;
}

// Either a division that is not held back or a development with no location yet and a nonzero
// state is enough; convoy developments do not count.
bool CVQCountry::HasUnitsToDeploy() const {
    for (const auto& division : divisions)
        if (division && !division->m_heldBack) return true;
    for (const auto& item : developments)
        if (item && item->location == 0 && item->state != 0 && !item->IsConvoyDevelopment()) return true;
    return false;
}

// Positive is a surplus to export, negative a need to import. Income 20 against expense 8 and
// focus import 2 leaves 10, of which 9 is offered; income 5 against expense 8 gives the full -3. A
// block on that direction of trade gives 0.
float CVQCountry::GetTradeableAmount(int resource) const {
    if (resource < 0 || resource >= kResourceCount) return 0.0f;
    const float d = GetResourceIncome(resource) - (GetResourceExpense(resource) + FocusImportValue[resource]);
    if (d > 0.0f) return blocked_export[resource] != 0.0f ? 0.0f : 0.9f * d;
    if (d < 0.0f) return blocked_import[resource] != 0.0f ? 0.0f : d;
    return 0.0f;
}

// The first bound, from -100 to 0, is what the target can give; the second, from 0 to 100, is what
// the country can send. If the target has 40 to spare and the country 25, the band is -40 to 25. A
// deficit on either side clamps that side to 0. Money and supplies skip the country's own balance,
// so their upper bound is 100 unless the target blocks the import.
STradeBand GetTradeOfferBand(const CVQCountry& country, int target, int resource) {
    constexpr float kMostPerDay = 100.0f;
    const CVQCountry* other = GetCountry(target);
    if (!other || resource < 0 || resource >= kResourceCount) return {};
    float d = resource == kResourceMoney || resource == kResourceSupplies ? kMostPerDay
                                                                          : country.GetTradeableAmount(resource);
    const float h = other->blocked_export[resource] != 0.0f ? 0.0f : -other->GetTradeableAmount(resource);
    if (other->blocked_import[resource] != 0.0f) d = 0.0f;
    return {std::clamp(h, -kMostPerDay, 0.0f), std::clamp(d, 0.0f, kMostPerDay)};
}

bool CVQCountry::IsUnitReady(const CVQUnit* unit) const {
    if (!unit || unit->m_divisions.empty() || unit->m_retreating || unit->IsInCombat()) return false;
    const CVQCountry* home = GetCountry(unit->m_homeCountry);
    // The home country decides before the owner, so a unit serving under another owner is still
    // ready only for its home. The owner is asked only when the home country does not exist.
    if ((home ? home : GetCountry(unit->m_owner)) != this || unit->IsFleet()) return false;
    const CProvince* where = unit->GetProvince();
    if (!where) return false;
    if (const CVQCountry* holder = where->GetController(); holder && !holder->MayEnterTerritoryOf(GetIndex()))
        return false;
    if (unit->IsAir() && unit->IsMoving()) return false;
    return where->GetSupplyDistance(this) > 0;
}

// The unit must first be ready where it stands, which includes supply there; the target province
// then needs a controller and supply of its own.
bool CVQCountry::CanAttackProvince(const CVQUnit* unit, int province) const {
    const CProvince* p = ::GetProvince(province);
    const CVQCountry* holder = p ? p->GetController() : nullptr;
    if (!IsUnitReady(unit) || !holder) return false;
    if (!holder->MayEnterTerritoryOf(GetIndex()) && !CanUseProvince(p)) return false;
    return p->GetSupplyDistance(this) >= 1;
}

// Appends to the list without clearing it. A candidate must not exist yet, must be within its
// dates (both ends included), and must need at least one province, other than the present capital,
// that is not national to this country.
void CVQCountry::CollectLiberatableCountries(std::vector<int>& list) const {
    const int32_t now = GetCurrentDate().GetTotalHours();
    const int capitalNow = GetCapitalProvince();
    const size_t start = list.size();
    for (int a = 1; a < kCountryCount; ++a) {
        const CVQCountryCreationInfo* r = GetCountry(a) ? nullptr : GetCountryCreationInfo(a);
        if (!r || r->minimum.empty() || !r->liberate || IsSameRegularCountry(a)) continue;
        if (r->date.GetTotalHours() > now || now > r->expirydate.GetTotalHours()) continue;
        int held = 0;
        bool foreign = false;
        for (int id : r->minimum) {
            // The present capital never counts as held, yet it stays in the divisor below and so
            // lowers the share.
            if (id == capitalNow) continue;
            const CProvince* p = ::GetProvince(id);
            if (p && p->GetController() == this) ++held;
            if (!IsNationalProvince(id)) foreign = true;
        }
        if (!foreign) continue;
        // Holding 2 of 4 needed provinces gives 0.5, which misses 0.51; controlling the
        // candidate's capital adds 0.25 and lifts it to 0.75.
        float share = static_cast<float>(held) / static_cast<float>(r->minimum.size());
        const CProvince* home = ::GetProvince(r->capital);
        if (home && home->GetController() == this) share += 0.25f;
        if (share >= 0.51f) list.push_back(a);
    }
    // Of two versions of one country, the one of this country's government group stays.
    const int group = GetGovernmentType() <= 2 ? 1 : GetGovernmentType() <= 6 ? 2 : 0;
    // Types up to 2 form group 1, types 3 to 6 group 2, and higher ones group 0. A missing record
    // or negative type belongs to no group.
    auto inGroup = [group](const CVQCountryCreationInfo* info) {
        const int g = info ? info->intrinsic_gov_type : -1;
        return g >= 0 && (g <= 2 ? 1 : g <= 6 ? 2 : 0) == group;
    };
    std::vector<int> marked;
    for (size_t i = start; i < list.size(); ++i)
        for (size_t j = start; j < list.size(); ++j) {
            const int d = list[i];
            const int f = list[j];
            const CVQCountryCreationInfo* dInfo = GetCountryCreationInfo(d);
            const CVQCountryCreationInfo* fInfo = GetCountryCreationInfo(f);
            if (i == j || !dInfo || !fInfo || (dInfo->regular_id != f && fInfo->regular_id != d)) continue;
            // Each pair is met in both orders. When exactly one is in the group, both passes mark
            // the other; when neither is, a version with a nonzero regular_id gives way to one
            // whose regular_id is 0.
            marked.push_back(inGroup(dInfo) ? f : inGroup(fInfo) ? d : fInfo->regular_id != 0 ? f : d);
        }
    // Erasing waits until all pairs are compared, since the loops index into the list. It covers
    // the whole list, so a marked id that the caller had already put there goes too.
    std::erase_if(list, [&](int id) { return Lists(marked, id); });
}

// The answer points into the shared tooltip buffer, so it holds only until that buffer is next
// changed. It is empty for an unknown country or when that country owns none of this one's
// national provinces.
const char* CVQCountry::GetPeaceProvincesText(int countryId) const {
    std::string& text = TooltipBuffer();
    text.clear();
    const CVQCountry* other = GetCountry(countryId);
    if (!other) return text.c_str();
    std::vector<const CProvince*> returned;
    for (int id : nationalprovinces)
        if (const CProvince* p = ::GetProvince(id); p && p->GetOwner() == other) returned.push_back(p);
    // The provinces are gathered first because the joiner depends on the count: with three names,
    // a comma precedes the second and the INVAND text the third.
    for (size_t i = 0; i < returned.size(); ++i) {
        if (i > 0) text += i + 1 == returned.size() ? g_text.Lookup("INVAND") : ", ";
        text += FormatText(g_text.Lookup("PEACEPROV"), returned[i]->GetName());
    }
    return text.c_str();
}

// Rises with the target's democracy and falls with its interventionism: values of 5 and 4 give
// 5.56 + 5.56, about 11.1. A target without a policy costs nothing.
float CVQCountry::GetWarDeclarationDissent(int target) const {
    const CVQCountry* y = GetCountry(target);
    if (!y || !y->policy) return 0.0f;
    if (GetWarSummary()) {
        const int32_t now = GetCurrentDate().GetTotalHours();
        for (int c = 0; c < kCountryCount; ++c) {
            if (!g_countries[c] || !IsAtWarWith(c)) continue;
            // The date the target last made peace with that country; under five years ago the
            // war is no news.
            CGameDate elapsed;
            // A date later than now is clamped to zero elapsed hours instead of going negative.
            elapsed.SetFromHours(std::max<int64_t>(0, now - y->wardates[c].GetTotalHours()));
            // One such enemy is enough to waive the dissent entirely. Year 4 and month 11 make 59,
            // still under the limit of 60.
            if (elapsed.GetYear() * 12 + elapsed.GetMonth() < 60) return 0.0f;
        }
    }
    return static_cast<float>(9 - y->policy->interventionism) * 1.1111112f +
           static_cast<float>(y->policy->democratic) * 1.1111112f;
}
