// Naval battles. The round moves the distance and the positioning, spots, picks targets and
// fires; all of it runs on every machine from the battle's generator and is applied where it is
// computed (spotting 35/36, targets 476 and statistics 477 are processed here and sent to
// nobody). Only the retreat a withdrawal asks for is the authoritative machine's.
#include "combat/NavalCombat.h"

#include "combat/CombatSides.h"
#include "combat/LeaderTraits.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Modifiers.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a sea battle from its opening to a side's withdrawal. StartCombat sets the first distance
// from the two engagement ranges and gives each side its positioning; Step moves both before the
// base class takes its part of the round. BuildModifiers leaves an attack and a defence factor on
// each division, and Fire reads them after it has renewed the list of spotted ships and sorted it
// into target classes. Spotting, targets and movement draw from the battle's one generator, so an
// added, dropped or reordered draw changes the results that follow it.
constexpr int kTypeLightCruiser = 22, kTypeDestroyer = 25, kTypeCarrier = 26, kTypeEscortCarrier = 27,
              kTypeSubmarine = 28, kTypeNuclearSubmarine = 29, kTypeTransport = 30;
constexpr int kBrigadeCarrierAirGroup = 14;
// Caps each target class in Fire. A spotted ship past the cap is left out of the list and cannot
// be drawn as a new target that round.
constexpr size_t kClassLimit = 1024;
// Weather 0..6: the listed modifier kind (-1: frozen and muddy change the factor without a record).
constexpr int kNavalWeatherKind[7] = {-1, -1, 21, 23, 24, 2, -1};

bool IsScreen(int type) { return type == kTypeLightCruiser || type == kTypeDestroyer; }
bool IsSub(int type) { return type == kTypeSubmarine || type == kTypeNuclearSubmarine; }
// Gates both looking and firing in Fire. A ship that fails this test can still be spotted and shot
// at.
bool MayAct(const CDivision& d) { return d.m_organisation >= 0.5f && d.m_type != kTypeTransport; }
// Counts the losses already booked but not yet applied. Either value is enough: strength 10 with
// 10 pending and organisation 5 with 2 pending leaves 0 and 3, so the ship still counts.
bool IsAliveAfterLosses(const CDivision& d) {
    return d.m_strength - d.m_pendingStrengthLoss > 0.0f || d.m_organisation - d.m_pendingOrganisationLoss > 0.0f;
}

// A ship reaches the enemy when its firing distance exceeds the distance by more than 0.0001:
// at exactly the distance it does not fire.
bool InRange(const CDivision& d, float distance) { return d.m_distance > distance + 0.0001f; }

// Gives nullptr for a null identity, for an object that no longer exists and for one that is not a
// division, so callers must test the result.
CDivision* FindDivision(const CVQID& id) {
    return id.IsNull() ? nullptr : dynamic_cast<CDivision*>(LookupDynamicObject(id));
}

// Every division of the side's units, in unit and division order.
template <class F>
void ForEachDivision(const CVQCombatant& side, F&& f) {
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        // Removed nodes stay linked in the list with their flag set, so a walk has to skip them
        // itself.
        if (node->removed || !node->value) continue;
        for (const auto& d : node->value->m_divisions) f(*node->value, *d);
    }
}

// A fleet of submarines only; units of other kinds are not.
bool IsAllSubmarines(const CVQUnit& unit) {
    if (!unit.IsFleet()) return false;
    for (const auto& d : unit.m_divisions)
        if (!IsSub(d->m_type)) return false;
    // A fleet without divisions also ends here and counts as submarines only.
    return true;
}

// Whether the fleet sees the other now: it needs a detection against the other's kind of ships,
// and a draw below the other's highest visibility.
bool CanSpot(const CVQUnit& fleet, const CVQUnit& other, CRandomGenerator& random) {
    const bool subs = IsAllSubmarines(other);
    float detection = 0.0f, visibility = 0.0f;
    for (const auto& d : fleet.m_divisions) detection = std::max(detection, subs ? d->m_subDetection : d->m_surfaceDetection);
    for (const auto& d : other.m_divisions) visibility = std::max(visibility, d->m_visibility);
    // Returns before the draw, so a fleet without the needed detection uses up no random number.
    // The size of the detection does not matter here, only that there is some; with a visibility
    // of 30 the draws 0 to 29 succeed.
    if (detection <= 0.0f) return false;
    return static_cast<float>(random.Next() % 100) < visibility;
}

// Escort carriers and nuclear submarines share the positioning limits of carriers and submarines;
// other types index the country's tables directly.
int PositioningType(int type) {
    if (type == kTypeEscortCarrier) return kTypeCarrier;
    if (type == kTypeNuclearSubmarine) return kTypeSubmarine;
    return type;
}

// Attack and defence weather columns of the naval rows, by weather code.
constexpr int kAttackWeatherColumn[7] = {-1, 2, 3, 1, 4, 0, 5};
// Entry 0 is no column in either table, so the lookup is only valid from weather 1 up. Each
// defence column is the attack column plus 18.
constexpr int kDefenceWeatherColumn[7] = {-1, 20, 21, 19, 22, 18, 23};

}  // namespace

// ---- The battle ----------------------------------------------------------------------------

CVQNavalCombat::CVQNavalCombat(const CVQID& id, int province)
    : CVQCombat(kBattleNaval, id, province, nullptr, nullptr) {
    // The base class gets no sides and they are made here, both as naval ones: GetNavalSide casts
    // without a check and relies on that.
    m_attackers = std::make_unique<CVQNavalCombatant>(this, true);
    m_defenders = std::make_unique<CVQNavalCombatant>(this, false);
}

int CVQNavalCombat::GetRulesValue() const { return static_cast<int>(MiscCombat(91)); }

bool CVQNavalCombat::IsDark() const {
    return CProvince::GetNightState(::GetProvince(m_province), GetCurrentDate());
}

// A larger factor means poorer sight: it shortens the engagement range and lowers the detection
// chance. Snow at night gives 3 * 1.5 = 4.5, while a clear night gives 1.5 and is raised to 4. A
// missing province counts as clear weather.
float CVQNavalCombat::GetSightFactor() const {
    const CProvince* province = ::GetProvince(m_province);
    const int weather = province ? province->weather : 0;
    float h = 1.0f;
    if (weather == kWeatherFrozen || weather == kWeatherMuddy) h = 1.5f;
    if (weather == kWeatherRaining) h = 2.0f;
    if (weather == kWeatherSnowing) h = 3.0f;
    if (weather == kWeatherStorm || weather == kWeatherBlizzard) h = 5.0f;
    if (IsDark()) h = std::max(4.0f, h * 1.5f);
    return h;
}

// Both sides are told, and the one whose flag does not match (1 attackers, 0 defenders) ignores
// the call.
void CVQNavalCombat::DetectDivision(const CVQID& division, int side) {
    GetAttackers().MarkDetected(division, side);
    GetDefenders().MarkDetected(division, side);
}

void CVQNavalCombat::UndetectDivision(const CVQID& division, int side) {
    GetAttackers().MarkUndetected(division, side);
    GetDefenders().MarkUndetected(division, side);
}

void CVQNavalCombat::ApplyNavalStatistics(float distance, float attacker, float defender) {
    // From a peer: a value that is no number changes nothing.
    if (std::isfinite(distance)) m_distance = distance;
    // Held within 0 to 1 because Fire turns the positioning into a percentage and compares it with
    // draws.
    if (std::isfinite(attacker)) GetNavalSide(true).m_positioning = std::clamp(attacker, 0.0f, 1.0f);
    if (std::isfinite(defender)) GetNavalSide(false).m_positioning = std::clamp(defender, 0.0f, 1.0f);
}

void CVQNavalCombat::StartCombat() {
    CVQCombat::StartCombat();
    // A restored battle keeps the distance and positioning it already has. The flag is used up
    // here, so it spares the battle only this one start.
    if (m_restored) {
        m_restored = false;
        return;
    }
    if (m_ended) return;
    // Has to come before the first draw; the spotting tests and the darkness factor below already
    // use the generator.
    SeedRound();
    CVQNavalCombatant& attackers = GetNavalSide(true);
    CVQNavalCombatant& defenders = GetNavalSide(false);
    const float A = attackers.GetEngagementRange();
    const float D = defenders.GetEngagementRange();
    const float e = D - A;
    float b = 0.05f;
    if (e > 0.0f) {
        bool spots = false;
        // Pairs of fleets are tried until one defender sees an attacker, so the number of draws
        // depends on the order of the units.
        for (auto* d = defenders.GetUnits().GetHeadNode(); d && !spots; d = d->next) {
            if (d->removed || !d->value) continue;
            for (auto* a = attackers.GetUnits().GetHeadNode(); a && !spots; a = a->next)
                if (!a->removed && a->value && CanSpot(*d->value, *a->value, m_random)) spots = true;
        }
        if (spots) b = 0.6f;
    }
    // Starts at the attackers' range and moves a part of the way to the defenders'. With A = 0.4
    // and D = 0.8 the battle opens at 0.42, or at 0.64 when the defenders have the longer range
    // and spot someone. With A = 1.0 and D = 0.6 it opens at 0.98.
    float o = b * e + A;
    // Darkness leaves between 0.5 and 0.275 of the distance, in ten steps; the weather below then
    // shortens the result further.
    if (IsDark()) o *= 0.5f - 0.025f * static_cast<float>(m_random.Next() % 10);
    const CProvince* province = ::GetProvince(m_province);
    switch (province ? province->weather : 0) {
        case kWeatherFrozen:
        case kWeatherMuddy: o *= 0.9f; break;
        case kWeatherRaining: o *= 0.8f; break;
        case kWeatherSnowing: o *= 0.7f; break;
        case kWeatherStorm:
        case kWeatherBlizzard: o *= 0.5f; break;
        default: break;
    }
    // The opening may not be closer than 0.03, though Step can later bring the fleets down to
    // 0.01.
    m_distance = std::clamp(o, 0.03f, 2.0f);
    attackers.InitPositioning();
    defenders.InitPositioning();
}

void CVQNavalCombat::Step() {
    if (m_ended) return;
    SeedRound();
    CVQNavalCombatant& attackers = GetNavalSide(true);
    CVQNavalCombatant& defenders = GetNavalSide(false);
    const float A = attackers.GetEngagementRange();
    const float D = defenders.GetEngagementRange();
    // Missing screens shorten the range a side can hold: a range of 0.8 with two screens for four
    // other warships becomes 0.4.
    const float Ga = A * attackers.GetScreeningRatio();
    const float Gd = D * defenders.GetScreeningRatio();
    int L = 0;
    // Each leader draws from 0 to his skill, a negative skill counting as 0, and L is the
    // attackers' draw minus the defenders'. A side without a leader makes no draw.
    if (const CVQLeader* leader = attackers.GetLeader()) L = m_random.Next() % (std::max(0, leader->m_skill) + 1);
    if (const CVQLeader* leader = defenders.GetLeader()) L -= m_random.Next() % (std::max(0, leader->m_skill) + 1);
    const float P = attackers.GetSpeed() - defenders.GetSpeed();
    const float d = m_distance;
    const float B = 0.9f * d;
    // X is how far 0.9 of the distance still lies beyond the longer of the two ranges. With d =
    // 1.0, Ga = 0.5 and Gd = 0.7 it is 0.9 - 0.7 = 0.2; once either range reaches that far it is
    // 0.
    const float X = B > Ga && B > Gd ? std::min(B - Gd, B - Ga) : 0.0f;
    // Positive when leaders and speed favour the attackers: L = 2 and P = 4 give (1 + 2) * 0.02 =
    // 0.06.
    const float G = (0.5f * static_cast<float>(L) + 0.5f * P) * 0.02f;
    float J, I;
    if (attackers.HasCarrier(true) && defenders.HasCarrier(true)) {
        // With carriers on both sides, escort carriers included, neither leaders nor speed matter:
        // the fleets go to just inside the shorter range at a fixed pace.
        J = std::min(Gd, Ga) * 0.95f;
        I = 0.04f;
    } else {
        // The favoured side pulls the distance to its own range, and a tie goes to the defenders.
        // Far apart, the fleets close faster: X = 0.2 and G = 0.06 give a step of 0.04 + 0.06 =
        // 0.1.
        J = G > 0.0f ? Ga : Gd;
        I = 0.2f * X + std::fabs(G);
    }
    // The step stops at the goal instead of passing it. From 1.0 towards 0.5 with a step of 0.1
    // the new distance is 0.9.
    float next = d < J ? std::min(d + I, J) : std::max(d - I, J);
    m_distance = std::clamp(next, 0.01f, 2.0f);
    attackers.AdvancePositioning();
    defenders.AdvancePositioning();
    // Every machine computes the same values: applied here, sent to nobody.
    CVQEvent::ProcessNow(std::make_unique<CVQNavalCombatStatEvent>(GetID(), m_distance, attackers.m_positioning,
                                                                   defenders.m_positioning));
    // Spotting and firing read the distance and the positioning, so both must be settled before
    // the base class goes on with the round.
    CVQCombat::Step();
    if (m_ended || m_winnerDecided) return;
    // When exactly one side has left the field, nobody is asked to withdraw any more.
    if (attackers.m_leftField != defenders.m_leftField) return;
    // The defenders are asked first, and the attackers only if the defenders fight on, so the two
    // never give up in the same round.
    if (!defenders.CheckWithdrawal()) attackers.CheckWithdrawal();
}

// ---- The side ------------------------------------------------------------------------------

CVQNavalCombat& CVQNavalCombatant::Naval() const { return static_cast<CVQNavalCombat&>(*m_battle); }

bool CVQNavalCombatant::IsDark() const { return Naval().IsDark(); }

bool CVQNavalCombatant::IsDetected(const CVQID& division) const {
    return std::find(m_detected.begin(), m_detected.end(), division) != m_detected.end();
}

void CVQNavalCombatant::MarkDetected(const CVQID& division, int side) {
    if (side != (m_attacking ? 1 : 0)) return;
    const CDivision* d = FindDivision(division);
    // Only a ship that belongs to a unit of an existing country can become a contact.
    if (!d || !d->m_unit || !::GetCountry(d->m_unit->m_owner)) return;
    if (!IsDetected(division)) m_detected.push_back(division);
}

// Works on the identity alone, without looking the ship up, so a contact can be dropped after its
// ship is gone.
void CVQNavalCombatant::MarkUndetected(const CVQID& division, int side) {
    if (side != (m_attacking ? 1 : 0)) return;
    std::erase(m_detected, division);
}

float CVQNavalCombatant::MeanPositioning(bool maximum) const {
    float sum = 0.0f;
    int n = 0;
    ForEachDivision(*this, [&](const CVQUnit& unit, const CDivision& d) {
        const CVQCountry* country = ::GetCountry(unit.m_owner);
        const int type = PositioningType(d.m_type);
        if (country && type >= 0 && type < kCountryDivisionTypes)
            sum += maximum ? country->max_positioning[type] : country->min_positioning[type];
        // A division whose owner or type yields no limit still counts and pulls the mean down:
        // 0.6, 0.6 and one without give 1.2 / 3 = 0.4.
        ++n;
    });
    return n ? sum / static_cast<float>(n) : 0.0f;
}

float CVQNavalCombatant::GetMaxPositioning() const { return MeanPositioning(true); }
float CVQNavalCombatant::GetMinPositioning() const { return MeanPositioning(false); }

float CVQNavalCombatant::GetScreeningRatio() const {
    int screens = 0, others = 0;
    ForEachDivision(*this, [&](const CVQUnit&, const CDivision& d) {
        // Submarines and transports fall in neither group: they do not screen and need no screens.
        if (IsScreen(d.m_type))
            ++screens;
        else if (d.m_type < kTypeSubmarine || d.m_type > kTypeTransport)
            ++others;
    });
    // Also covers a side without units and a fleet of submarines only, and keeps the division
    // below from dividing by zero.
    if (others == 0 || screens >= others) return 1.0f;
    return static_cast<float>(screens) / static_cast<float>(others);
}

float CVQNavalCombatant::GetSpeed() const {
    float sum = 0.0f;
    int n = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        sum += node->value->GetAverageMaxSpeed();
        ++n;
    }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

bool CVQNavalCombatant::HasCarrier(bool escortCarriers) const {
    bool found = false;
    ForEachDivision(*this, [&](const CVQUnit&, const CDivision& d) {
        if (d.m_type == kTypeCarrier || (escortCarriers && d.m_type == kTypeEscortCarrier)) found = true;
    });
    return found;
}

// Finds the distance this side would like to fight at. Each group of ships is as good as its
// shortest firing distance; one group is chosen to stand for the side, and the result is then
// limited by how far the side can see.
float CVQNavalCombatant::GetEngagementRange() {
    float B = 0.0f, C = 0.0f;
    // These are start values for the minimum search, and a group without ships keeps 5.0. A side
    // with no ship fit to act therefore comes out at 4.5.
    float Rair = 5.0f, Rscreen = 5.0f, Rlight = 5.0f, Rcap = 5.0f;
    bool air = false, screen = false, capital = false;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || node->value->m_deleted) continue;
        for (const auto& owned : node->value->m_divisions) {
            const CDivision& d = *owned;
            if (d.m_type == kTypeTransport || d.m_organisation < 0.5f) continue;
            B = std::max(B, d.m_surfaceDetection);
            C = std::max(C, d.m_subDetection);
            // Only a carrier with its air group counts as air. One without it, like an escort
            // carrier, falls through to the capital ships.
            if (d.m_type == kTypeCarrier && d.HasBrigadeOfType(kBrigadeCarrierAirGroup)) {
                air = true;
                Rair = std::min(Rair, d.m_distance);
            } else if (IsScreen(d.m_type)) {
                screen = true;
                Rscreen = std::min(Rscreen, d.m_distance);
                // Screens enter two groups: their own, used against submarines, and the light one
                // they share with this side's submarines.
                Rlight = std::min(Rlight, d.m_distance);
            } else if (IsSub(d.m_type)) {
                Rlight = std::min(Rlight, d.m_distance);
            } else {
                capital = true;
                Rcap = std::min(Rcap, d.m_distance);
            }
        }
    }
    // Stays true until a fleet with another kind of ship is found, so an enemy side without units
    // also counts as submarines only.
    bool enemySubs = true;
    for (auto* node = GetEnemySide().GetUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && !IsAllSubmarines(*node->value)) enemySubs = false;
    float R;
    if (enemySubs && screen)
        R = Rscreen;
    else if (air)
        R = Rair;
    else
        R = capital ? Rcap : Rlight;
    // A ship fires only when its distance is greater than the battle's, so the goal is set a
    // little inside the group's shortest reach.
    R *= 0.9f;
    // Aircraft make the range independent of weather and darkness.
    const float W = air ? 1.0f : Naval().GetSightFactor();
    if (B <= 0.0f) return R;
    const float S = enemySubs ? C : B;
    const float V = enemySubs ? 5.0f : 1.0f;
    // This is half the distance at which GetDetectionChance falls to zero for a target without
    // references. With S = 7 in clear weather against surface ships it is 100 / 100 * 0.5 = 0.5,
    // and in a storm 0.1.
    return std::min(R, (S + 3.0f) * (S + 3.0f) / W / V / 100.0f * 0.5f);
}

float CVQNavalCombatant::GetDetectionChance(const CDivision& spotter, const CDivision& target) const {
    const float a = target.m_visibility;
    const float r = Naval().m_distance * 100.0f;
    // A ship that has a target of its own is twice as visible, so firing gives it away.
    const float m = target.m_target.IsNull() ? 1.0f : 2.0f;
    const bool sub = IsSub(target.m_type);
    const float f = sub ? 5.0f : 1.0f;
    const float e = sub ? spotter.m_subDetection : spotter.m_surfaceDetection;
    const float H = Naval().GetSightFactor();
    const float k = m_surprised ? 0.5f : 1.0f;
    const float t = target.m_references.empty() ? e + 3.0f : 2.0f * e + 3.0f;
    // What is left of the detection after distance, weather and darkness. With detection 7, no
    // references and clear weather a surface ship at 0.25 gives 10 - 5 = 5; at 1.0 nothing is left
    // and the chance is 0.
    const float w = std::max(t - std::sqrt(std::max(r * H * f, 0.0f)), 0.0f);
    // Works like w separate looks. Visibility 50 makes each miss 0.55 of the time, so five looks
    // give 1 - 0.55^5, about 95 percent. The factor 0.9 leaves a miss possible even at full
    // visibility.
    const float seen = 1.0f - std::pow(1.0f - 0.9f * std::min(a / 100.0f * m * k, 1.0f), w);
    return std::max(0.0f, seen * 100.0f);
}

// The upper limit is applied last and wins if the two ever cross. A side without divisions has
// both limits at 0 and ends at 0.
void CVQNavalCombatant::ClampPositioning() {
    m_positioning = std::max(m_positioning, GetMinPositioning());
    m_positioning = std::min(m_positioning, GetMaxPositioning());
}

// A minimum of 0.4 becomes 0.6 by day, 0.9 with a leader of skill 3, 0.78 after six divisions and
// 0.585 with half the screens needed. The clamp then keeps the result within the side's limits.
void CVQNavalCombatant::InitPositioning() {
    float p = GetMinPositioning();
    if (!IsDark()) p *= 1.5f;
    if (m_leader) p += static_cast<float>(m_leader->m_skill) * 10.0f * 0.01f;
    p -= static_cast<float>(CountDivisions()) * 2.0f * 0.01f;
    p *= 1.0f - (1.0f - GetScreeningRatio()) * 0.5f;
    m_positioning = p;
    ClampPositioning();
}

// The change per round. A leader of skill 3 gains 0.02 by day but loses 0.02 at night; in the dark
// skill 7 only breaks even. A lone ship is not charged for lacking screens.
void CVQNavalCombatant::AdvancePositioning() {
    float c = m_leader ? static_cast<float>(m_leader->m_skill + 1) * 0.005f : 0.005f;
    if (IsDark()) c -= 0.04f;
    if (CountDivisions() > 1) c -= (1.0f - GetScreeningRatio()) * 0.02f;
    m_positioning += c;
    ClampPositioning();
}

bool CVQNavalCombatant::CheckWithdrawal() {
    const float a = m_battle->GetStrengthRatio();
    // Turns the battle's ratio to this side's view, where negative means losing: a ratio of 0.3 is
    // -0.4 for the attackers and 0.4 for the defenders.
    const float v = m_attacking ? (a - 0.5f) * 2.0f : (0.5f - a) * 2.0f;
    const float distance = Naval().m_distance;
    const auto sums = [distance](const CVQCombatant& side, float& all, float& inRange, bool& carrier) {
        all = inRange = 0.0f;
        carrier = false;
        ForEachDivision(side, [&](const CVQUnit&, const CDivision& d) {
            all += d.m_seaAttack;
            if (InRange(d, distance)) inRange += d.m_seaAttack;
            if (d.m_type == kTypeCarrier) carrier = true;
        });
    };
    float Sx, Ex, Go, Eo;
    bool carrierX, carrierO;
    sums(*this, Sx, Ex, carrierX);
    sums(GetEnemySide(), Go, Eo, carrierO);
    // An enemy without any sea attack is never fled from. Otherwise a side leaves when it has next
    // to no attack itself, when it is badly beaten, or when it is outgunned at the present
    // distance while losing or facing carriers alone. With 40 enemy points in range against 25,
    // the losing test passes (30 > 25) and the carrier test does not (20 > 25).
    const bool withdraw = Go > 0.0f && (Sx < 1.0f || (v < -0.33f && Eo * 0.75f > Ex) || v < -0.75f ||
                                        (carrierO && !carrierX && Eo * 0.5f > Ex));
    if (!withdraw) return false;
    // One unit ordered to stand keeps the whole side in place. The answer is still true, so when
    // the defenders stand, Step does not ask the attackers.
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_standGround) return true;
    RequestRetreat(nullptr, 0);
    return true;
}

// Carries this side's flag, which MarkUndetected checks, so the other side's contacts stay as they
// are.
void CVQNavalCombatant::SendUndetect(const CVQID& division) {
    CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_UNDETECT_DIVISION_, m_battle->GetID(),
                                                               m_battle->GetID(), division, m_attacking ? 1 : 0));
}

CDivision* CVQNavalCombatant::ChooseTarget(CDivision& F, CVQCombatant& enemy,
                                           const std::vector<CDivision*> (&classes)[3], float Pm, float Pe) {
    (void)enemy;
    CRandomGenerator& random = m_battle->m_random;
    const std::vector<CDivision*>& screens = classes[0];
    const std::vector<CDivision*>& subs = classes[1];
    const std::vector<CDivision*>& others = classes[2];
    // The side's positioning decides whether the ship finds an enemy at all: at 60 the draws 0 to
    // 60 pass, and the rest fall to the friendly fire below.
    if (static_cast<float>(random.Next() % 100) <= Pm) {
        const std::vector<CDivision*>* chosen = &screens;
        // Good enemy positioning keeps the firer busy with the screens; a draw above it gets
        // through to the larger ships. Carriers always reach past the screens, but the draw is
        // made for them too.
        if (static_cast<float>(random.Next() % 100) > Pe || F.IsCarrier()) chosen = &others;
        if (chosen == &screens && screens.empty()) chosen = !others.empty() ? &others : &subs;
        if (chosen == &others && others.empty()) chosen = !screens.empty() ? &screens : &subs;
        // Overrides the choice above: a screen hunts submarines as soon as one is spotted.
        if (IsScreen(F.m_type) && !subs.empty()) chosen = &subs;
        if (chosen->empty()) return nullptr;
        // A second test of the side's positioning, 20 points easier for surface ships: at 60 they
        // pass 80 times in 100 and submarines 60.
        const float need = F.IsSubmarine() ? Pm : Pm + 20.0f;
        if (!(static_cast<float>(random.Next() % 100) < need)) return nullptr;
        for (int draw = 0; draw < 5; ++draw) {
            CDivision* member = (*chosen)[static_cast<size_t>(random.Next() % static_cast<int>(chosen->size()))];
            // Without the means to hit submarines the firer draws again. After five such draws it
            // goes without a target, which also ends the search when the class holds nothing else.
            if (member->IsSubmarine() && F.m_subAttack < 1.0f) continue;
            return member;
        }
        return nullptr;
    }
    // Friendly fire, rarely, and more often in the dark.
    if (random.Next() % 100 >= (IsDark() ? 3 : 1)) return nullptr;
    const int count = CountDivisions();
    if (count <= 0) return nullptr;
    const int r = random.Next() % count;
    int index = 0;
    CDivision* reached = nullptr;
    ForEachDivision(*this, [&](const CVQUnit&, CDivision& d) {
        // The firer is passed over without taking an index. With a count of four the other ships
        // are 0 to 2, and a draw of 3 leaves no target.
        if (&d == &F || reached) return;
        if (index == r) reached = &d;
        ++index;
    });
    return reached;
}

// Works in a fixed order: drop stale contacts, look for ships, give up those not seen again, sort
// the rest into classes, then let each ship keep or choose a target and fire. Each stage relies on
// the contact list the one before it left.
void CVQNavalCombatant::Fire(CVQCombatant& enemy) {
    CRandomGenerator& random = m_battle->m_random;
    std::vector<CDivision*> candidates;
    ForEachDivision(enemy, [&](const CVQUnit&, CDivision& d) {
        if (IsAliveAfterLosses(d)) candidates.push_back(&d);
    });
    if (candidates.empty()) return;
    // Contacts whose ship is gone or whose unit has left the enemy side are lost.
    for (const CVQID& id : std::vector<CVQID>(m_detected)) {
        // The loop runs over a copy, because both ways of dropping a contact change m_detected.
        const CDivision* d = FindDivision(id);
        if (!d) {
            std::erase(m_detected, id);
            continue;
        }
        if (!d->m_unit || !enemy.Holds(d->m_unit)) SendUndetect(id);
    }
    // Spotting: each ship that may act looks at the candidates not seen yet this round.
    std::vector<bool> spotted(candidates.size(), false);
    ForEachDivision(*this, [&](const CVQUnit&, CDivision& q) {
        if (!MayAct(q)) return;
        for (size_t i = 0; i < candidates.size(); ++i) {
            // One sighting serves the whole side, so later ships make no draw for a candidate
            // already seen.
            if (spotted[i]) continue;
            if (!(static_cast<float>(random.Next() % 100) < GetDetectionChance(q, *candidates[i]))) continue;
            spotted[i] = true;
            if (!IsDetected(candidates[i]->GetID()))
                CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(
                    _CVQEVT_COMBAT_DETECT_DIVISION_, m_battle->GetID(), m_battle->GetID(), candidates[i]->GetID(),
                    m_attacking ? 1 : 0));
        }
    });
    // A contact lasts only as long as it is renewed: a ship known from before but not seen this
    // round is lost again.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!spotted[i] && IsDetected(candidates[i]->GetID())) SendUndetect(candidates[i]->GetID());

    // Target classes: screens, submarines, the others.
    std::vector<CDivision*> classes[3];
    // Needs the detection events above to have run at once; a queued one would leave this round's
    // new contacts out of the classes.
    for (const CVQID& id : m_detected) {
        CDivision* d = FindDivision(id);
        if (!d || !IsAliveAfterLosses(*d)) continue;
        std::vector<CDivision*>& list = IsScreen(d->m_type) ? classes[0] : IsSub(d->m_type) ? classes[1] : classes[2];
        if (list.size() < kClassLimit) list.push_back(d);
    }
    const float Pm = m_positioning * 100.0f;
    const float Pe = static_cast<CVQNavalCombatant&>(enemy).m_positioning * 100.0f;
    const float distance = Naval().m_distance;
    const bool dark = IsDark();

    std::vector<CDivision*> firers;
    ForEachDivision(*this, [&](const CVQUnit&, CDivision& d) { firers.push_back(&d); });
    for (CDivision* F : firers) {
        const auto setTarget = [&](const CVQID& target) {
            CVQIdentityEventData record;
            record.header.type = _CVQEVT_SET_LAST_TARGET_;
            record.header.addressee = F->GetID();
            record.object = target;
            CVQEvent::ProcessNow(std::make_unique<CVQIdentityEvent>(record));
        };
        if (!MayAct(*F) || !InRange(*F, distance)) {
            // Clearing the target also makes the ship harder to see, since GetDetectionChance
            // doubles the visibility of a ship that has one.
            if (!F->m_target.IsNull()) setTarget(CVQID());
            continue;
        }
        CDivision* T = FindDivision(F->m_target);
        if (T) {
            const int firerCountry = F->m_unit ? F->m_unit->m_owner : F->m_country;
            const int targetCountry = T->m_unit ? T->m_unit->m_owner : T->m_country;
            // Tests whether the old target is given up. Each test is skipped once an earlier one
            // has succeeded, together with its draw, so their order decides how many numbers are
            // used.
            bool drop = !T->m_sunkBy.IsNull();
            // Poor positioning loses targets: at 10 the draws 11 to 19 drop it, 9 in 20.
            drop = drop || (Pm < 20.0f && static_cast<float>(random.Next() % 20) > Pm);
            // A ship of the firer's own country is let go at once by day, but in the dark only 30
            // times in 100.
            drop = drop || (targetCountry == firerCountry && (!dark || random.Next() % 100 < 30));
            drop = drop || (targetCountry != firerCountry && (!T->m_unit || !enemy.Holds(T->m_unit)));
            // A chance to switch from a screen to a larger ship when better placed than the enemy:
            // 6 percent at a positioning of 60.
            drop = drop || (IsScreen(T->m_type) && !classes[2].empty() && Pm > Pe &&
                            static_cast<float>(random.Next() % 1000) < Pm);
            drop = drop || (m_surprised && random.Next() % 100 < 50);
            drop = drop || random.Next() % 100 < 10;
            // A naval target needs a current contact and a draw against the positioning: at 50 the
            // draws 51 to 74 lose it, and from 74 up none do.
            drop = drop || (T->GetKind() == kUnitNaval &&
                            (!IsDetected(T->GetID()) || static_cast<float>(random.Next() % 75) > Pm ||
                             (F->IsSubmarine() && !F->m_references.empty())));
            if (drop) T = nullptr;
        }
        // Without a single contact nobody fires, not even by mistake at a friend.
        if (m_detected.empty()) {
            if (!F->m_target.IsNull()) setTarget(CVQID());
            continue;
        }
        if (!T) T = ChooseTarget(*F, enemy, classes, Pm, Pe);
        if (!T) {
            if (!F->m_target.IsNull()) setTarget(CVQID());
            continue;
        }
        if (T->GetID() != F->m_target) setTarget(T->GetID());
        // Uses the attack factor of the firer and the defence factor of the target, so
        // BuildModifiers must have run for both sides first.
        F->FireAt(F->m_roundAttack * m_fireFactor, T->m_roundDefence, *T, m_attacking, *m_battle);
    }
}

void CVQNavalCombatant::BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) {
    CVQCombat& battle = *m_battle;
    const CProvince* province = ::GetProvince(battle.GetProvince());
    const int weather = province ? std::clamp(province->weather, 0, 6) : 0;
    const bool dark = IsDark();
    const CVQCountry* country = ::GetCountry(unit.m_owner);
    const CVQLeader& leader = unit.GetCommander();
    // A leader with more divisions than his limit allows loses his trait and skill bonuses for the
    // whole unit.
    const bool qualifies = leader.GetCommandLimit() >= unit.GetDivisionCount();
    const float combined = MiscCombat(m_attacking ? 13 : 14);
    const int grade = unit.CanAddDivision(31, nullptr) ? 1 : 0;
    const float mission = unit.GetMissionCombatModifier(&battle);
    const CVQUnit* enemyFirst = nullptr;
    for (auto* node = enemy.GetUnits().GetHeadNode(); node && !enemyFirst; node = node->next)
        if (!node->removed && node->value) enemyFirst = node->value;
    const CVQCountry* enemyCountry = enemyFirst ? ::GetCountry(enemyFirst->m_owner) : nullptr;
    // Counts the owner's ships across the whole side, not just this unit; allies' ships are not
    // included.
    int stacked = 0;
    ForEachDivision(*this, [&](const CVQUnit& u, const CDivision& d) {
        if (u.m_owner == unit.m_owner && d.m_type != kTypeTransport) ++stacked;
    });

    for (const auto& owned : unit.m_divisions) {
        CDivision& d = *owned;
        // The list is built anew here; without this, entries of earlier rounds would pile up.
        d.m_battleModifiers.clear();
        const int dt = d.m_type;
        float E = 1.0f, N = 1.0f;
        const auto row = [&](int kind, float value, bool roundFlag) {
            // Modifiers multiply instead of adding up: 0.1 and 0.1 make 1.21.
            E *= 1.0f + value;
            ListModifier(d, battle, kind, value, roundFlag);
        };
        if (weather >= 1) {
            const float w = ModifierFraction(country, dt, m_attacking ? kAttackWeatherColumn[weather]
                                                                    : kDefenceWeatherColumn[weather]);
            if (kNavalWeatherKind[weather] >= 0)
                row(kNavalWeatherKind[weather], w, true);
            else
                E *= 1.0f + w;
        }
        if (m_attacking && leader.HasTrait(kTraitOffDoc) && qualifies) row(29, 0.1f, false);
        if (!m_attacking && leader.HasTrait(kTraitDefDoc) && qualifies) row(30, 0.1f, false);
        if (combined != 0.0f && grade == 1) row(44, combined, false);
        if (combined != 0.0f && grade == 2) row(45, 2.0f * combined, false);
        if (leader.HasTrait(kTraitSeaWolf) && qualifies && IsSub(dt)) row(40, 0.1f, false);
        if (leader.HasTrait(kTraitSuperiorTactician) && qualifies) row(31, 0.1f, false);
        if (dark) {
            const float v = ModifierFraction(country, dt, 6);  // the percentage / 100
            // Darkness is kept out of E because it touches the attack only. With E = 1.2 and a
            // night value of -0.5 the attack factor is 0.6 and the defence stays 1.2.
            N = 1.0f + v;
            ListModifier(d, battle, 19, v, true);
        }
        if (d.m_experience > 0.0f) row(46, d.m_experience / 100.0f * MiscCombat(49), true);
        if (qualifies) row(14, static_cast<float>(leader.m_skill) * 0.02f, true);
        if (mission != 0.0f) row(48, mission, false);
        if (const float m = SumCombatModifiers(unit.m_owner, &d, m_attacking); m != 0.0f) row(37, m, false);
        if (dt == kTypeCarrier && enemyFirst) {
            // Ten points of difference in carrier level double the factor: 5 against 3 gives 0.2.
            // The enemy's level is that of the first enemy unit's owner.
            const float v = static_cast<float>((country ? country->carrier_level : 0) -
                                               (enemyCountry ? enemyCountry->carrier_level : 0)) /
                            10.0f;
            E *= 1.0f + v;
            if (v != 0.0f) ListModifier(d, battle, 3, v, true);
        }
        // The counter runs on across the units of the side, so their order decides which divisions
        // exceed the command limit and pay the penalty.
        if (++m_divisionsThisRound > m_commandLimit) row(kBMDivisionPenalty, MiscCombat(18), true);
        if (stacked > 2) {
            // Two ships are free and each further one costs. With a value of -0.05, five ships
            // lose 0.15; 22 would lose 1.0 and are held at 0.75.
            const float v = std::max(static_cast<float>(stacked - 2) * MiscCombat(29), -0.75f);
            if (v != 0.0f) row(32, v, false);
        }
        if (const float dissent = country ? country->dissent * MiscCombat(23) : 0.0f; dissent != 0.0f)
            row(4, dissent, true);
        const float difficulty = GetDifficultyModifier(unit.m_owner, 5);
        E *= 1.0f + difficulty;
        if (difficulty != 0.0f) ListModifier(d, battle, 33, difficulty, false);
        // The floor keeps the factors positive even when penalties bring the product to zero or
        // below.
        d.m_roundAttack = std::max(0.01f, N * E);
        d.m_roundDefence = std::max(0.01f, E);
    }
}
