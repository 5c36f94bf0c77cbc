// The hourly supply and oil draws of a country's consumers, the supply efficiency of a province
// and the atomic-bomb date.
#include "country/Country.h"

#include "core/GameClock.h"
#include "core/Utilities.h"
#include "country/economy/ProductionCosts.h"
#include "persistence/Game.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

std::vector<float> g_spyMissionCosts;

namespace {

constexpr int kModEse = 23;
constexpr int kModIntelligence = 41;
constexpr int kSpyChanceBase = 17;
constexpr int kSpyChancePerLevel = 31;
constexpr int kSpyDissentMission = 5;

float SpyListEntry(int k) {
    return k >= 0 && k < static_cast<int>(g_spyMissionCosts.size()) ? g_spyMissionCosts[static_cast<size_t>(k)] : 0.0f;
}
// A bomb whose programme gets no money never comes: the delay stops at this many days.
constexpr int kNoNukeDays = 99999;

// The day's need is estimated from the draws of hour 0, and from every draw made while the game
// is still being set up.
bool IsRecordingNeed() {
    if (g_game && g_game->m_waitForStart) return true;
    return GetCurrentDate().GetHour() == 0;
}

CVQLandArea* LandAreaOf(const CProvince* province) {
    return province && province->GetArea() ? province->GetArea()->AsLandArea() : nullptr;
}

bool IsWaterOrArealess(const CProvince& province) {
    return province.IsWater() || !province.GetArea();
}

// The supplying province of `province` for the country; null when none or it has no controller.
CProvince* SupplySource(const CProvince& province, const CVQCountry& country) {
    const int s = province.GetSupplyDistance(&country);
    CProvince* source = s >= 1 ? GetProvince(s) : nullptr;
    return source && source->GetController() ? source : nullptr;
}

}  // namespace

bool CVQCountry::DrawSupplies(CProvince* province, float amount) {
    if (!province || province->GetIndex() == 0) return false;
    const float a = std::max(0.0f, amount);
    const float need = 24.0f * a;
    const bool recording = IsRecordingNeed();
    auto capitalDraw = [&] {
        if (recording)
            if (CProvince* home = GetProvince(capital)) home->landAreaSupplyNeed += need;
        supplyConsumedToday += a;
        const bool enough = a <= supplies;
        supplies = std::max(0.0f, supplies - a);
        return enough;
    };
    if (IsWaterOrArealess(*province)) return capitalDraw();
    CProvince* source = SupplySource(*province, *this);
    if (!source) return false;
    if (source->GetArea() == GetCapitalArea()) return capitalDraw();
    if (source != province) {
        const CVQLandArea* capitalArea = LandAreaOf(GetProvince(capital));
        const CVQLandArea* sourceArea = LandAreaOf(source);
        const CVQLandArea* here = LandAreaOf(province);
        for (auto* node = alliedAreas.GetHeadNode(); node; node = node->next) {
            const CAlliedArea* group = node->value;
            if (!node->removed && group && sourceArea && here && capitalArea && group->ContainsArea(sourceArea) &&
                group->ContainsArea(here) && group->ContainsArea(capitalArea))
                return capitalDraw();
        }
    }
    CVQCountry* holder = source->GetController();
    const int mainId = province->GetAreaMainProvince();
    CProvince* main = mainId > 0 ? GetProvince(mainId) : nullptr;
    const bool ownHere = province->GetController() == this;
    if (holder != this && source->GetIndex() == holder->GetCapitalProvince()) {
        // A friendly capital pays whatever is asked.
        if (recording) {
            source->landAreaSupplyNeed += need;
            AddSupplyNeed(source->GetIndex(), need);
            if (ownHere && main) main->landAreaSupplyNeed += need;
        }
        holder->supplies = std::max(0.0f, holder->supplies - a);
        return true;
    }
    if (recording) {
        if (holder != this) AddSupplyNeed(source->GetIndex(), need);
        if (ownHere && main) main->landAreaSupplyNeed += need;
        source->landAreaSupplyNeed += need;
    }
    if (source->supplyStock > a) {
        source->AddSupplies(-a);
        return true;
    }
    source->supplyStock = 0.0f;
    return false;
}

bool CVQCountry::DrawOil(CProvince* province, float amount, float hourlyNeed) {
    if (!province || province->GetIndex() == 0) return true;
    const float a = std::max(0.0f, amount);
    const float need = 24.0f * std::max(a, hourlyNeed);
    const bool recording = IsRecordingNeed();
    auto capitalDraw = [&] {
        if (recording)
            if (CProvince* home = GetProvince(capital)) home->landAreaOilNeed += need;
        if (oil < a) return false;  // oil is taken only when all of it is there
        oil = std::max(0.0f, oil - a);
        return true;
    };
    if (IsWaterOrArealess(*province)) return capitalDraw();
    CProvince* source = SupplySource(*province, *this);
    if (!source) return false;
    if (source->GetArea() == GetCapitalArea()) return capitalDraw();
    CVQCountry* holder = source->GetController();
    if (holder != this) {
        AddOilNeed(source->GetIndex(), a);
        if (source->GetIndex() == holder->GetCapitalProvince()) {
            if (recording) {
                source->landAreaOilNeed += need;
                const int mainId = province->GetAreaMainProvince();
                CProvince* main = mainId > 0 ? GetProvince(mainId) : nullptr;
                if (province->GetController() == this && main) main->landAreaOilNeed += need;
            }
            holder->oil = std::max(0.0f, holder->oil - a);
            return true;
        }
    }
    if (recording) source->landAreaOilNeed += need;
    if (source->oilStock > a) {
        source->oilStock -= a;
        return true;
    }
    source->oilStock = 0.0f;
    return false;
}

float CVQCountry::GetSupplyEfficiency(int province) const {
    if (province < 0 || province >= kCountryProvinceSlots) return 0.0f;
    return static_cast<float>(supplyReach[province]) / 100.0f * supply_dist_mod *
           (1.0f + SumCountryModifiers(GetIndex(), kModEse));
}

int CVQCountry::CountNuclearReactors() const {
    int total = 0;
    for (int id : ownedprovinces)
        if (const CProvince* province = GetProvince(id)) {
            const float size = province->GetBuilding(kBuildingTypeNuclearReactor).size;
            if (size > 0.0f) total += static_cast<int>(size);
        }
    return total;
}

float CVQCountry::GetNuclearReactorTotal() const {
    float total = 0.0f;
    for (int id : ownedprovinces)
        if (const CProvince* province = GetProvince(id)) {
            const float level = province->GetBuilding(kBuildingTypeNuclearReactor).currentSize;
            if (level > 0.0f) total += level;
        }
    return total;
}

int CVQCountry::GetRocketTestSize() const {
    for (int id : ownedprovinces)
        if (const CProvince* province = GetProvince(id)) {
            const float size = province->GetBuilding(kBuildingTypeRocketTest).size;
            if (size > 0.0f) return static_cast<int>(size);
        }
    return 0;
}

float CVQCountry::GetRocketTestLevel() const {
    for (int id : ownedprovinces)
        if (const CProvince* province = GetProvince(id)) {
            const float level = province->GetBuilding(kBuildingTypeRocketTest).currentSize;
            if (level > 0.0f) return level;
        }
    return 0.0f;
}

CGameDate CVQCountry::GetNextNukeDate() const {
    if (GetNuclearReactorTotal() < 6.0f || !abomb_production) return CGameDate();
    // ((1 - n / 10) x 7 + 5) x 60 days, worked out exactly: each reactor level shortens the
    // programme by 42 days (floating point would truncate 384 to 383). Beyond 17 levels the bomb is due at
    // once rather than before the last one.
    const int n = CountNuclearReactors();
    int days = std::max(0, ((10 - n) * 7 + 50) * 6);
    if (expense_nuclear > 0.0f) {
        const float base = static_cast<float>(double_nuke_prod ? days / 2 : days);
        // A tiny budget would overflow the day count: it stops at the no-bomb delay.
        days = static_cast<int>(std::min(static_cast<float>(kNoNukeDays), base / expense_nuclear));
    } else {
        days = kNoNukeDays;
    }
    CGameDate date = nukedate;
    date.AddHours(static_cast<int64_t>(days) * 24);
    return date;
}

int CombatModifierKind(bool side, int weather) {
    // Columns by weather code - 1 (frozen, raining, snowing, storm, blizzard, muddy).
    static constexpr int kClear[6] = {20, 21, 19, 22, 18, 23};
    static constexpr int kSet[6] = {2, 3, 1, 4, 0, 5};
    // 48, one past the table's last column: no column for clear weather or an unknown code.
    if (weather < 0 || weather >= 6) return 48;
    return side ? kSet[weather] : kClear[weather];
}

int CVQCountry::GetSpyMissionChance(int mission, int target) const {
    if (g_aiAlwaysAccepts) return 100;
    const float c = SpyListEntry(kSpyChancePerLevel);
    const float d = SpyListEntry(kSpyChanceBase + mission);
    const float spies = target >= 0 && target < kCountryCount ? static_cast<float>(NumberOfSpies[target]) : 0.0f;
    float f = SolveTriangular(spies, 1.0f) * c + d;
    if (mission == kSpyDissentMission) {
        const CVQCountry* other = GetCountry(target);
        f *= 1.0f + (other ? other->dissent : 0.0f) * (g_global ? g_global->miscEconomy[81] : 0.0f);
    }
    return static_cast<int>((1.0f + SumCountryModifiers(GetIndex(), kModIntelligence, mission)) * f);
}
