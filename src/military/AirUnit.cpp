// Air groups: range, the paratroopers they carry and drop, transport room, the choice of a new
// base, placing, the way out of a battle, sighting ships, speed and the counter picture.
#include "ai/AirPlan.h"
#include "core/Random.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "military/UnitBases.h"
#include "military/UnitList.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>

namespace {

// IsAllFighters accepts these two wing types and no other.
constexpr int kMultiRole = 12, kInterceptor = 13;
constexpr float kFarAway = 99999.0f;
constexpr int kRebels = 443;
// The speed GetSpeedInProvince starts from, so a group without wings still has one before scaling.
constexpr float kNoWingSpeed = 200.0f;
constexpr int kAirRow = 12;

bool HasAirBaseAt(const CProvince* province) {
    return province && province->HasBuilding(kBuildingTypeAirBase);
}

CAirBase* AirBaseAt(int id) { return FindBaseBuilding<CAirBase>(id, kBuildingTypeAirBase); }

// The wing the counter shows: a lower priority number wins, then a higher model. Each type's
// picture row and the row it falls back to.
struct SWingPicture {
    int type;
    int priority;
    int row;
    int fallbackRow;
};
// The order of the entries carries no meaning, because each type stands here once and the priority
// decides. A group with types 17 and 16 shows type 16, since 3 is lower than 4.
constexpr SWingPicture kWingPictures[] = {
    {19, 1, 28, 12}, {20, 1, 28, 12}, {18, 2, 19, 15}, {16, 3, 18, 15}, {17, 4, 17, 12},
    {14, 5, 15, 15}, {15, 6, 16, 15},  {13, 7, 14, 12}, {12, 8, 12, 12},
};

// Null means the type has no picture of its own; UpdateCounterSprite then passes over that wing.
const SWingPicture* FindWingPicture(int type) {
    for (const SWingPicture& entry : kWingPictures)
        if (entry.type == type) return &entry;
    return nullptr;
}

// The range test comes before GetRelation, so kNoCountry or a negative id gives false instead of
// reaching the relation table.
bool SameSide(const CVQCountry* country, int other) {
    return country && other >= 0 && other < kCountryCount && country->GetRelation(other).sameSide;
}

// The score of retreating into a land neighbour; the best wins.
int ScoreAirLandingRetreat(const CProvince& target, int owner) {
    const int controller = target.GetControllerId();
    const int landlord = target.GetOwnerId();
    // The first test that fits decides, so the order matters as much as the scores. Land the
    // group's country both holds and owns scores 116, while land it merely occupies from a country
    // on neither side's list falls through to 108.
    if (controller == kNoCountry) return 104;
    if (controller == owner && landlord == owner) return 116;
    const CVQCountry* held = GetCountry(controller);
    const CVQCountry* owned = GetCountry(landlord);
    if (SameSide(held, owner) && SameSide(owned, owner)) return 114;
    if (landlord == owner) return 112;
    if (SameSide(owned, owner)) return 110;
    if (SameSide(GetCountry(owner), landlord)) return 109;
    if (controller == owner) return 108;
    // A holder on another side scores 102, even below land nobody holds at 104; what remains is a
    // friend's occupation of foreign land, at 106.
    if (!SameSide(held, owner)) return 102;
    return 106;
}

// A fleet of the country lies there that can take the group aboard.
bool HasCarrierRoom(const CVQUnitList& list, int country) {
    // Removed nodes can still hang in the list, so their values must not be used.
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->IsFleet() && unit->m_owner == country && unit->HasCarrier()) return true;
    }
    return false;
}

}  // namespace

float CVQUnit::GetAirRange() const {
    // The shortest reach among the wings limits the group. With no wings the starting maximum
    // stays, so an empty group has practically unlimited range.
    float range = std::numeric_limits<float>::max();
    for (const auto& wing : m_divisions) {
        float wingRange = wing->m_range;
        // A brigade range under 1 means no limit from the brigade. A wing with 3000 and a brigade
        // with 2000 gives 2000, which the last line turns into 20.
        if (wing->m_brigadeRange >= 1.0f && wing->m_brigadeRange < wingRange) wingRange = wing->m_brigadeRange;
        range = std::min(range, wingRange);
    }
    return range / 100.0f;
}

// Measured from the base, not from where the group is now.
bool CVQUnit::IsInAirRange(int province) const { return ProvinceDistance(m_base, province) <= GetAirRange(); }

bool CVQUnit::IsAllFighters() const {
    // The emptiness test is needed because all_of is true for an empty list, and a group without
    // wings would pass as fighters.
    return !m_divisions.empty() && std::all_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) {
        return d->m_type == kMultiRole || d->m_type == kInterceptor;
    });
}

bool CVQAirUnit::HasNuke() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->HasNuke(); });
}

void CVQAirUnit::LoadUnit(CVQUnit& army) {
    // Loading an army twice changes nothing; a second entry would count its divisions twice in the
    // transport room.
    if (std::find(m_carried.begin(), m_carried.end(), &army) != m_carried.end()) return;
    // Read before SetLocation(0) below, which would otherwise leave 0 as the province the army
    // came from.
    army.m_prevprov = army.GetLocation();
    army.m_digIn = 0;
    // Taken off the map here: a landing in province 0 (the sea) would leave the army standing.
    army.SetLocation(0);
    // An army stands in one carrier's list at a time, so the former carrier must forget it before
    // this group takes it.
    if (army.m_carrier) std::erase(army.m_carrier->m_carried, &army);
    army.m_carrier = this;
    m_carried.push_back(&army);
}

void CVQAirUnit::DropUnit(CVQUnit& army) {
    const CProvince* here = GetProvince(GetLocation());
    // Over water the paratroopers stay aboard.
    if (!here || here->IsWater()) return;
    std::erase(m_carried, &army);
    army.m_prevprov = 0;
    army.m_digIn = 0;
    if (CVQLandUnit* land = army.AsLand())
        land->DisembarkArmy(GetLocation(), nullptr);
    else
        army.EnterProvince(GetLocation());
    army.m_carrier = nullptr;
}

int CVQAirUnit::GetFreeTransportCapacity() const {
    float capability = 0.0f;
    for (const auto& wing : m_divisions) capability += wing->m_transportCapability;
    // The summed capability is cut to a whole number before the load is taken off: 3.7 with 2
    // divisions aboard leaves 1. The result turns negative when more is carried than the wings can
    // lift.
    return static_cast<int>(capability) - CountCarriedDivisions();
}

bool CVQAirUnit::AreTransportsOrganised() const {
    return std::all_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) {
        // Wings without transport capability pass untested, so a group with no transports counts
        // as organised. The 0.01 margin absorbs float rounding.
        return !(d->m_transportCapability > 0.0f) || std::fabs(d->m_organisation - d->GetEffectiveMaxOrganisation()) <= 0.01f;
    });
}

void CVQAirUnit::FindNewBase() {
    const CVQCountry* owner = GetCountry(m_owner);
    if (!owner) return;
    const CProvince* base = GetProvince(m_base);
    // A base that still has its air base and is not in enemy hands is kept, even if a nearer one
    // exists.
    if (HasAirBaseAt(base) && !IsEnemyProvince(m_base)) return;
    int best = 0;
    float nearest = kFarAway;
    for (int id = 1; id < GetProvinceCount(); ++id) {
        const CProvince* candidate = GetProvince(id);
        if (!HasAirBaseAt(candidate) || !owner->CanUseProvince(candidate)) continue;
        // Distances are rounded down, so 12.3 and 12.9 tie at 12 and, with the strict comparison
        // below, the lower id wins. The group's own province counts as 0 and cannot be beaten.
        const float distance = id == GetLocation() ? 0.0f : std::floor(ProvinceDistance(GetLocation(), id));
        if (distance < nearest) {
            nearest = distance;
            best = id;
        }
    }
    // When no usable air base is found the old base stays set.
    if (best != 0) SetBase(best);
}

// ---- Construction and lifecycle.

CVQAirUnit::CVQAirUnit(int owner) : CVQUnit(kUnitAir, owner) {
    m_counterPicture.colour = owner;
    m_counterPicture.row = kAirRow;
}

CVQAirUnit::~CVQAirUnit() {
    // The computer player's plan waiting for the unit goes with it.
    delete std::exchange(m_precalculatedAirPlan, nullptr);
    // The paratroopers aboard go with the group; each one's destructor leaves the list.
    for (CVQUnit* army : std::vector<CVQUnit*>(m_carried))
        if (army) delete army;
    // The unit carrying this group must drop its pointer, or its list would keep one to a
    // destroyed object.
    if (m_carrier) std::erase(m_carrier->m_carried, this);
    m_carrier = nullptr;
    m_carried.clear();
}

void CVQAirUnit::SetOwner(int country) {
    m_counterPicture.colour = country;
    UpdateCounterSprite();
    CVQUnit::SetOwner(country);
}

void CVQAirUnit::PlaceAt(int province, CVQNavalUnit* carrier) {
    if (!carrier) {
        if (GetLocation() == 0 && m_carrier) {
            // It takes off where the carrier lies: that is the province it leaves.
            const int takeOff = m_carrier->GetLocation();
            // A fleet has its own unloading routine; another kind of carrier just loses the list
            // entry. The take-off province was read first because the carrier pointer is cleared
            // below.
            if (CVQNavalUnit* fleet = m_carrier->AsNaval())
                fleet->UnloadAirUnit(*this);
            else
                std::erase(m_carrier->m_carried, this);
            m_carrier = nullptr;
            m_carrierId = CVQID();
            m_prevprov = takeOff;
        }
    } else if (GetLocation() == 0) {
        // Set down from the carrier C at sea: C no longer holds it.
        if (m_carrier) std::erase(m_carrier->m_carried, this);
        std::erase(carrier->m_carried, this);
        m_carrier = nullptr;
        m_carrierId = CVQID();
        m_prevprov = 0;
    }
    // A group with a province of its own simply enters P; boarding is the carrier's load order.
    EnterProvince(province);
}

void CVQAirUnit::SetBase(int province) {
    // Must run before m_base changes, since the old base is found through it. A province without
    // an air base building is still stored as the base; it merely has no list to join.
    if (CAirBase* old = AirBaseAt(m_base)) old->basedUnits.Remove(GetID());
    m_base = province;
    if (CAirBase* base = AirBaseAt(province); base && !base->basedUnits.Contains(GetID())) base->basedUnits.AddTail(GetID());
}

CVQUnitList* CVQAirUnit::GetContainingList() const {
    // Aboard a carrier the group stands in no province's list.
    if (m_carrier) return nullptr;
    return CVQUnit::GetContainingList();
}

// ---- Battles.

bool CVQAirUnit::CanMoveToInBattle(int province) const {
    const CProvince* target = GetProvince(province);
    if (!target || province == 0 || m_owner == kRebels) return false;
    const int controller = target->GetControllerId();
    const CVQCountry* held = GetCountry(controller);
    // Land that nobody holds or nobody owns is open; otherwise the move needs a right of entry or
    // a war with the holder.
    if (!held || target->GetOwnerId() == kNoCountry) return true;
    return held->MayEnterTerritoryOf(m_owner) || held->IsAtWarWith(m_owner);
}

int CVQAirUnit::FindRetreatProvince(bool /*forced*/) {
    if (!IsAuthoritative() || m_owner == kRebels) return 0;
    // A base elsewhere wins outright; neighbours are scored only when the group has no base or
    // already stands on it.
    if (m_base != 0 && m_base != GetLocation()) return m_base;
    const CProvince* here = GetProvince(GetLocation());
    if (!here) return 0;
    // Starting at 0 with a strict comparison means a neighbour scoring 0 is not chosen, and of
    // equal scores the first neighbour stays. The result is 0 when nothing fits.
    int best = 0, bestScore = 0;
    for (int i = 0; i < here->GetNeighbourCount(); ++i) {
        const int id = here->GetNeighbourId(i);
        const CProvince* target = GetProvince(id);
        if (!target) continue;
        int score = 0;
        if (target->IsLand()) {
            if (!MayEnterProvince(id)) continue;
            score = ScoreAirLandingRetreat(*target, m_owner);
        } else if (target->IsSea()) {
            // Both sea scores lie below the lowest land score of 102, so a carrier is sought only
            // when no neighbouring land may be entered.
            if (HasCarrierRoom(target->GetUnitList(), m_owner))
                score = 50;
            else if (target->IsSeaInArea())
                score = 45;
        }
        if (score > bestScore) {
            bestScore = score;
            best = id;
        }
    }
    return best;
}

float CVQAirUnit::GetStackFactor() const {
    if (m_divisions.empty()) return 0.0f;
    if (m_carrier) return m_carrier->GetStackFactor();
    return GetStackFactorIn(GetLocation());
}

float CVQAirUnit::GetStackFactorIn(int province) const {
    const CProvince* target = GetProvince(province);
    if (!target || m_divisions.empty()) return 0.0f;
    // One hundredth per army division in the province: 12 divisions give 0.12, which
    // GetTotalStackFactor turns into 0.48 for a group of 4 wings.
    return static_cast<float>(target->GetUnitList().CountArmyDivisions()) / 100.0f;
}

float CVQAirUnit::GetTotalStackFactor() const {
    const float factor = GetStackFactor();
    return factor > 0.0f ? factor * static_cast<float>(GetDivisionCount()) : 0.0f;
}

// ---- Sighting ships, speed and the counter.

bool CVQAirUnit::CanDetectUnit(const CVQUnit* unit) const {
    if (!unit) return false;
    if (unit->IsAcceptedBy(m_owner)) return true;
    for (const auto& v : unit->m_divisions) {
        for (const auto& w : m_divisions) {
            // Each pair of target division and wing gets its own roll. A product of 80 gives 40 in
            // 1000; a product of 0 still leaves 1 in 1000. The loops end at the first success, so
            // the number of random draws varies.
            const int a = static_cast<int>(std::lround(v->m_visibility * w->m_surfaceDetection));
            if (VQRand() % 1000 < std::max(1, a / 2)) return true;
        }
    }
    return false;
}

float CVQAirUnit::GetSpeedInProvince(int /*province*/) const {
    float speed = kNoWingSpeed;
    // The slowest wing sets the pace. The first one replaces the starting 200 instead of being
    // compared with it, so a faster group is not held down to 200.
    for (size_t i = 0; i < m_divisions.size(); ++i)
        speed = i == 0 ? m_divisions[i]->GetMaxSpeed() : std::min(speed, m_divisions[i]->GetMaxSpeed());
    return ScaleKindSpeed(speed, m_owner);
}

void CVQAirUnit::UpdateCounterSprite() {
    const SWingPicture* chosen = nullptr;
    int model = 0;
    for (const auto& wing : m_divisions) {
        const SWingPicture* entry = FindWingPicture(wing->m_type);
        if (!entry) continue;
        // The model is stored together with its entry, so models are compared only between wings
        // of equal priority.
        if (!chosen || entry->priority < chosen->priority ||
            (entry->priority == chosen->priority && wing->m_model > model)) {
            chosen = entry;
            model = wing->m_model;
        }
    }
    SCounterPicture picture;
    picture.colour = m_owner;
    picture.row = chosen ? chosen->row : kAirRow;
    picture.strip = chosen ? chosen->type : 31;
    // Levels start at 1 where models start at 0, so model 3 asks for level 4.
    picture.level = model + 1;
    // The fallbacks go in steps: first the neutral colour, then the other row, and last a lower
    // level down to 1. Type 16 without row 18 in either colour ends on row 15 in the neutral
    // colour.
    if (!HasCounterRow(picture.colour, picture.row)) picture.colour = SCounterPicture::kNeutralColour;
    if (!HasCounterRow(picture.colour, picture.row)) picture.row = chosen ? chosen->fallbackRow : kAirRow;
    while (picture.level > 1 && !HasCounterPicture(picture.colour, picture.row, picture.level)) --picture.level;
    m_counterPicture = picture;
}

// The AI's retreat notification calls this with the unit it names.
int FindUnitRetreatProvince(CVQUnit& unit) { return unit.FindRetreatProvince(false); }
