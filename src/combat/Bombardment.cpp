// The bombardment battles' rounds, installation damage and end. Every machine runs the rounds
// from the battle's generator (anti-aircraft fire included, so the bombers' losses agree), and
// applies the damage it computes without sending it; the end report is also made everywhere.
#include "combat/Bombardment.h"

#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerRequestAuthority.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRoundsOfBombardment = 5;
constexpr int kRoundsOfStrategic = 3;
// The resource loop of a shelling stops after this many passes, whatever the rules' amounts.
constexpr int kResourcePasses = 1000;

// Local damage totals of one round: buildings by type and the four outputs.
struct SDamage {
    // Has to start at zero, because CBomber reads these totals as the damage already done this
    // round when it works out what is left to hit.
    float buildings[CVQBombardment::kBuildingTypes] = {};
    float oil = 0.0f, rareMaterials = 0.0f, metal = 0.0f, energy = 0.0f;
};

float Level(const CProvince& province, int type) { return province.GetBuilding(type).currentSize; }

// Drops the bombs of one round: the province is read and not changed, and hits pile up in the
// SDamage passed in. Rolls come from the battle's generator, so their number and order are part of
// the result; an added or reordered roll on one machine would shift what is drawn after it.
class CBomber {
public:
    CBomber(const CProvince& province, SDamage& damage, CRandomGenerator& random)
        : m_province(province), m_damage(damage), m_random(random) {}

    int Roll() { return m_random.Next() % 100; }

    // Damage goes with the level: at level 0.5, with k 2 and g 0.03, a bomb takes 0.03. The total
    // stops 0.01 short of the level, so some infrastructure is left.
    void Infrastructure(float k, float g) {
        const float level = Level(m_province, kBuildingTypeInfrastructure);
        float& D = m_damage.buildings[kBuildingTypeInfrastructure];
        if (level - D > 0.01f) {
            D += k * g * level;
            if (level - D < 0.01f) D = level - 0.01f;
        }
    }
    // Takes a flat k * g and is limited by the province's industrial output, not by the building's
    // level; unlike infrastructure, it can lose everything.
    void Industry(float k, float g) {
        const float O = m_province.GetIndustryOutput();
        float& D = m_damage.buildings[kBuildingTypeIndustry];
        if (O - D > 0.0f) {
            D += k * g;
            if (O - D < 0.0f) D = O;
        }
    }
    void Building(int type, float k, float g) {
        const float level = Level(m_province, type);
        if (level <= 0.0f) return;
        float& D = m_damage.buildings[type];
        D += k * g;
        if (level - D < 0.0f) D = level;
    }
    void Installations(float g) {
        Building(kBuildingTypeAntiAir, MiscCombat(52), g);
        Building(kBuildingTypeRocketTest, MiscCombat(53), g);
        Building(kBuildingTypeRadar, MiscCombat(55), g);
        Building(kBuildingTypeNuclearReactor, MiscCombat(54), g);
    }
    // One step over the outputs: oil, rare materials, metal, energy; what an exhausted output
    // leaves passes on to the next.
    void Resources(float x) {
        const float outputs[4] = {m_province.oil, m_province.rareMaterials, m_province.metal, m_province.energy};
        float* damages[4] = {&m_damage.oil, &m_damage.rareMaterials, &m_damage.metal, &m_damage.energy};
        // With x 3, 2.5 oil left and 4 rare materials left: 3 exceeds the whole part 2, so all the
        // oil goes and 1 passes on; rare materials lose 1 and x falls to -3, which ends the step
        // for the outputs after them.
        for (int i = 0; i < 4; ++i) {
            const float left = outputs[i] - *damages[i];
            if (!(left > 0.0f && x > 0.0f)) continue;
            const float w = std::trunc(left);
            if (x > w)
                *damages[i] = outputs[i];
            else
                *damages[i] += x;
            x -= w;
        }
    }
    void ArtilleryResources(float x) {
        for (int passes = 0; x > 0.0f && passes < kResourcePasses; ++passes) {
            // Each output takes one step of x on a roll above 25.
            const float outputs[4] = {m_province.oil, m_province.rareMaterials, m_province.metal, m_province.energy};
            float* damages[4] = {&m_damage.oil, &m_damage.rareMaterials, &m_damage.metal, &m_damage.energy};
            for (int i = 0; i < 4; ++i) {
                const float left = outputs[i] - *damages[i];
                // The roll stands last in the condition, so it is drawn just for an output with
                // something left while x is positive. Moving it would change the number of draws.
                if (!(left > 0.0f && x > 0.0f) || Roll() <= 25) continue;
                const float w = std::trunc(left);
                if (x > w)
                    *damages[i] = outputs[i];
                else
                    *damages[i] += x;
                x -= w;
            }
            // A roll of 26 to 99 takes 1 off x, so the shelling runs down even when the outputs
            // are exhausted.
            if (Roll() > 25) x = std::max(0.0f, x - 1.0f);
        }
    }

    void Bomb(int mission, float g) {
        switch (mission) {
            case kMissionArtillery:
                Infrastructure(MiscCombat(56) * MiscCombat(72), g);
                // Infrastructure is hit by each shell; industry and resources suffer from the 66
                // in 100 that roll 34 or more.
                if (Roll() <= 33) return;
                Industry(MiscCombat(57) * MiscCombat(73), g);
                ArtilleryResources(MiscCombat(58) * g * MiscCombat(74));
                return;
            case kMissionStrategic: {
                // A bomb strikes twice at half strength: first infrastructure (rolls 0 to 25) or
                // installations, then resources (rolls 0 to 50) or industry with synthetic oil.
                g *= 0.5f;
                if (Roll() <= 25)
                    Infrastructure(MiscCombat(56), g);
                else
                    Installations(g);
                if (Roll() <= 50) {
                    Resources(MiscCombat(58) * g);
                } else {
                    Industry(MiscCombat(57), g);
                    float& D = m_damage.buildings[kBuildingTypeSyntheticOil];
                    if (m_province.GetIndustryOutput() - D > 0.0f)
                        D = std::min(D + MiscCombat(59) * g, Level(m_province, kBuildingTypeSyntheticOil));
                }
                return;
            }
            case kMissionIndustrial:
                if (Roll() <= 50) {
                    Resources(MiscCombat(58) * g);
                } else {
                    Industry(MiscCombat(57), g);
                    Building(kBuildingTypeSyntheticOil, MiscCombat(59), g);
                }
                return;
            case kMissionLogistical:
                Infrastructure(MiscCombat(56), g);
                return;
            case kMissionRunwayCratering:
            case kMissionNavalAirBaseStrike:
                Building(kBuildingTypeAirBase, MiscCombat(51), g);
                return;
            case kMissionInstallation:
                Installations(g);
                return;
            case kMissionPortStrike:
            case kMissionShoreBombardment:
            case kMissionNavalPortStrike:
                Building(kBuildingTypeNavalBase, MiscCombat(50), g);
                return;
            default:
                return;
        }
    }

private:
    const CProvince& m_province;
    SDamage& m_damage;
    CRandomGenerator& m_random;
};

// The bombs a division drops in a round: its bomb factor by its kind and mission, times the
// attack factor of the round.
float BombFactor(const CDivision& d, int mission, int battleType) {
    switch (d.GetKind()) {
        case kUnitAir: {
            float f = d.m_strategicAttack;
            if (mission == kMissionPortStrike || mission == kMissionNavalPortStrike)
                f = (d.m_strategicAttack + d.m_navalAttack) * 0.5f;
            // The floor of 1 lets a plane with a weak or no attack value still drop bombs
            // according to its round attack.
            return std::max(1.0f, f);
        }
        // Among ships only carriers bomb, and only in port and air base strikes; otherwise the
        // factor 0 leaves them without bombs.
        case kUnitNaval:
            return (battleType == kBattlePortStrike || battleType == kBattleAirBaseStrike) && d.IsCarrier()
                       ? d.m_airAttack
                       : 0.0f;
        case kUnitLand:
            return d.m_artilleryBombardment;
        default:
            return 0.0f;
    }
}

void PushHere(std::unique_ptr<CVQEvent> event) {
    event->SetSend(false);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
}

}  // namespace

CVQBombardment::CVQBombardment(int type, const CVQID& id, int province)
    : CVQBombardment(type, id, province, std::make_unique<CVQBombardingPlanes>(nullptr, true),
                     std::make_unique<CVQGroundTargets>(nullptr, false)) {}

CVQBombardment::CVQBombardment(int type, const CVQID& id, int province, std::unique_ptr<CVQCombatant> attackers,
                               std::unique_ptr<CVQCombatant> defenders)
    : CVQCombat(type, id, province, std::move(attackers), std::move(defenders)) {
    // The sides are built before the battle object, so their pointer back to it can be set only
    // here. Battles that bring their own combatants come through this constructor as well.
    m_attackers->m_battle = this;
    m_defenders->m_battle = this;
}

CVQArtilleryBombardment::CVQArtilleryBombardment(const CVQID& id, int province)
    : CVQBombardment(kBattleArtillery, id, province, std::make_unique<CVQArtilleryCombatant>(nullptr, true),
                     std::make_unique<CVQArtilleryCombatant>(nullptr, false)) {}

bool CVQBombardment::DamagesInstallations() const {
    const int type = GetType();
    if (type != kBattleSea && type != kBattlePortStrike && type != kBattleAirBaseStrike && type != 10 &&
        type != kBattleRunway)
        return false;
    const CProvince* province = ::GetProvince(m_province);
    return province && province->IsLand();
}

int CVQBombardment::CountryOfLeader() const { return GetAttackers().GetLeaderCountry(); }

// Does nothing without a controller or an anti-aircraft level. In a carrier strike just the
// attackers' carriers are shot at. Losses are applied once, after the last volley, when the
// division pointers gathered here are no longer used.
void CVQBombardment::FireAntiAircraft(int volleys, bool carrierStrike) {
    CProvince* province = ::GetProvince(m_province);
    if (!province || !province->GetController() || Level(*province, kBuildingTypeAntiAir) <= 0.0f) return;
    std::vector<CDivision*> divisions;
    for (auto* node = GetAttackers().GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        for (const auto& d : node->value->m_divisions)
            if (!carrierStrike || d->IsCarrier()) divisions.push_back(d.get());
    }
    // The battle's generator: every machine fires the same shots.
    for (int i = 0; i < volleys; ++i) province->FireAntiAir(divisions, carrierStrike, m_random);
    GetAttackers().ApplyLosses();
}

// Works out one round's damage, queues it for the province and adds it to the battle's totals. The
// order of units and divisions decides which bomb gets which roll, so it has to be the same on
// every machine.
void CVQBombardment::BombInstallations() {
    const CProvince* province = ::GetProvince(m_province);
    if (!province) return;
    SDamage damage;
    CBomber bomber(*province, damage, m_random);
    for (const CVQID& id : GetAttackers().SnapshotUnits()) {
        const CVQUnit* unit = CVQUnit::Find(id);
        if (!unit) continue;
        const int unitMission = unit->m_mission ? unit->m_mission->m_type : 0;
        for (const auto& owned : unit->m_divisions) {
            const CDivision& d = *owned;
            const int mission = unitMission == 0 && d.GetKind() == kUnitNaval ? kMissionNavalPortStrike : unitMission;
            // The product is taken in single precision, as the factors are stored.
            float bombs = d.m_roundAttack * BombFactor(d, mission, GetType());
            // Also guards the cast below: turning NaN or a value beyond the range of int into an
            // int is undefined in C++. Infinity becomes 0 here and does not reach the limit,
            // because this test comes first.
            if (!std::isfinite(bombs) || bombs < 0.0f) bombs = 0.0f;
            if (bombs > static_cast<float>(kBombLimit)) {
                ++m_bombsCapped;
                LogError("%s: division %d would drop %.0f bombs; %d dropped\n", GetName(), d.GetID().id, bombs,
                         kBombLimit);
                bombs = static_cast<float>(kBombLimit);
            }
            // Fractions are cut, so 2.9 gives 2 bombs. For each, the strength is drawn first,
            // 0.01, 0.02 or 0.03, and Bomb makes its own rolls after that.
            const int n = static_cast<int>(bombs);
            for (int i = 0; i < n; ++i) bomber.Bomb(mission, 0.01f * static_cast<float>(m_random.Next() % 3 + 1));
        }
    }
    // The last argument is 0 for one round's damage; DecideWinner passes 1 with the totals of the
    // battle.
    PushHere(std::make_unique<CVQBombardEvent>(province->GetID(), CountryOfLeader(), damage.rareMaterials,
                                               damage.energy, damage.metal, damage.oil,
                                               std::span<const float, kBuildingTypes>(damage.buildings), 0));
    for (int type = 0; type < kBuildingTypes; ++type) m_buildingDamage[type] += damage.buildings[type];
    m_oilDamage += damage.oil;
    m_rareMaterialsDamage += damage.rareMaterials;
    m_energyDamage += damage.energy;
    m_metalDamage += damage.metal;
    // Rounds of 0.6 and 0.5 would add up to 1.1; the infrastructure total is held at 1, while the
    // others stay as summed.
    m_buildingDamage[kBuildingTypeInfrastructure] = std::min(m_buildingDamage[kBuildingTypeInfrastructure], 1.0f);
}

void CVQBombardment::Step() {
    if (m_ended) return;
    SeedRound();
    CProvince* province = ::GetProvince(m_province);
    const int type = GetType();
    // m_round is raised further down, so a surprise is possible in the first round alone.
    if (m_round == 0 && (type == 10 || type == kBattleRunway) && province) {
        float c = MiscCombat(CProvince::GetNightState(province, GetCurrentDate()) ? 132 : 131);
        float s = 0.0f;
        const CVQCountry* owner = province->GetOwner();
        const float R = Level(*province, kBuildingTypeRadar);
        if (R > 0.0f && owner) {
            s = owner->radar_eff * R;
            // The owner's radar counts in full; a neighbouring province with radar adds a
            // half-weighted part if this owner may enter its owner's territory.
            for (int i = 0; i < province->GetNeighbourCount(); ++i) {
                const CProvince* neighbour = ::GetProvince(province->GetNeighbourId(i));
                const CVQCountry* other = neighbour ? neighbour->GetOwner() : nullptr;
                if (!other || Level(*neighbour, kBuildingTypeRadar) <= 0.0f) continue;
                if (!owner->MayEnterTerritoryOf(other->GetIndex())) continue;
                s += other->radar_eff * R * 0.5f;
            }
        }
        // c is a chance in percent. A radar effect of 0.25 turns 40 into 30, and one of 1 or more
        // makes it 0, which no roll can fall below.
        if (s > 0.0f) c *= 1.0f - std::min(MiscCombat(134) * s, 1.0f);
        // Drawn before the defenders are looked at, so the generator moves on by one whether or
        // not there is anyone to surprise.
        const int roll = m_random.Next() % 100;
        if (c > static_cast<float>(roll) && !GetDefenders().GetUnits().IsEmpty() && GetDefenders().GetUnits().GetHead())
            CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(
                _CVQEVT_COMBAT_SURPRISE_, GetID(), GetID(), GetDefenders().GetUnits().GetHead()->GetID(), 0));
    }
    PrepareRound();
    // Five rounds are fought; the sixth call raises m_round to 6 and decides the battle without
    // firing.
    if (++m_round > kRoundsOfBombardment) {
        DecideWinner();
        return;
    }
    const bool carrierStrike = type == kBattlePortStrike || type == kBattleAirBaseStrike;
    FireAntiAircraft(type == kBattleSea || type == kBattlePortStrike ? 2 : 1, carrierStrike);
    if (DamagesInstallations()) BombInstallations();
    // ApplyLosses waits until both sides have fired, so the losses of this exchange are not
    // applied between the shot and the answer.
    GetAttackers().Fire(GetDefenders());
    GetDefenders().Fire(GetAttackers());
    ApplyFortressDamage();
    GetAttackers().ApplyLosses();
    GetDefenders().ApplyLosses();
    AfterRound();
}

void CVQStrategicBombardment::Step() {
    if (m_ended) return;
    SeedRound();
    const CProvince* province = ::GetProvince(m_province);
    // A nuclear strike takes the place of the round and needs an owned province. The flag lets
    // DecideWinner know of the strike even if HasNuclearBomb no longer says so.
    if (GetAttackers().HasNuclearBomb() && province && province->GetOwner()) {
        m_nuclearStrike = true;
        GetAttackers().NuclearStrike();
        DecideWinner();
        return;
    }
    PrepareRound();
    // Three rounds are fought: the fourth call brings m_round to 4 and decides. Apart from the
    // anti-aircraft guns, neither side fires at the other here.
    if (++m_round >= kRoundsOfStrategic + 1) {
        DecideWinner();
        return;
    }
    FireAntiAircraft(1, false);
    BombInstallations();
    AfterRound();
}

// Shelling counts no rounds here, and the defenders do not answer: just the attackers fire.
// CheckSides takes out units whose mission no longer fits.
void CVQArtilleryBombardment::Step() {
    if (m_ended) return;
    SeedRound();
    PrepareRound();
    BombInstallations();
    GetAttackers().Fire(GetDefenders());
    ApplyFortressDamage();
    GetAttackers().ApplyLosses();
    GetDefenders().ApplyLosses();
    AfterRound();
}

bool CVQArtilleryBombardment::CheckSides() {
    // Where every machine reaches the check at the same point (a round, or what a round runs
    // everywhere) each checks the same state and applies its removals itself. Under an event the
    // host sends (a start, a removal, a move step) the host checks and sends what it removes, and
    // the others apply it in the host's order.
    const bool everywhere = !IsRunningHostWord();
    // A machine that has to wait for the host makes no removals of its own and goes straight to
    // the base class's check.
    if (!everywhere && !IsCombatAuthority()) return CVQCombat::CheckSides();
    // The walk goes over a copy: a removal changes the side's list.
    const CGameDate now = GetCurrentDate();
    // Light is judged one hour ahead: a unit on a night-only mission leaves in the last dark hour,
    // once the next one is light.
    CGameDate nextHour = now;
    nextHour.AddHours(1);
    for (const CVQID& id : GetAttackers().SnapshotUnits()) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit || !GetAttackers().Holds(unit)) continue;
        const CMission* mission = unit->m_mission.get();
        bool leaves = !mission || mission->m_type != kMissionArtillery;
        if (!leaves) {
            // A mission whose end lies before now keeps the unit, as the rules have it.
            if (mission->m_end.GetTotalHours() != 0 && now > mission->m_end) continue;
            const bool dark = CProvince::GetNightState(::GetProvince(mission->m_target), nextHour);
            const bool covered = (mission->m_night && dark) || (mission->m_day && !dark);
            leaves = unit->HasDivisionOutOfStock() || !covered;
        }
        if (!leaves) continue;
        auto removal = std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, GetID(), GetID(), id, 1);
        if (everywhere)
            CVQEvent::ProcessNow(std::move(removal));
        else
            CVQEvent::ProcessBroadcastNow(std::move(removal));
    }
    return CVQCombat::CheckSides();
}

void CVQBombardment::DecideWinner() {
    if (m_winnerDecided) return;
    const int type = GetType();
    const CProvince* province = ::GetProvince(m_province);
    const bool port = province && province->GetBuilding(kBuildingTypeNavalBase).size > 0.0f;
    bool valid = true;
    for (auto* node = GetAttackers().GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        CVQUnit& unit = *node->value;
        // Carriers pay for the strike with 10 organisation, which has to be pending before
        // ApplyLosses runs below.
        if (type == kBattlePortStrike || type == kBattleAirBaseStrike)
            for (const auto& d : unit.m_divisions)
                if (d->IsCarrier()) d->m_pendingOrganisationLoss += 10.0f;
        const int mission = unit.m_mission ? unit.m_mission->m_type : 0;
        // One attacking unit on a port strike against a province without a naval base is enough to
        // hold back the end report.
        if ((mission == kMissionPortStrike || mission == kMissionNavalPortStrike) && !port) valid = false;
    }
    // A side left empty has no losses to take, and must not ask a retreat for nobody.
    if (!GetAttackers().IsEmpty()) GetAttackers().ApplyLosses();
    if (!m_sunk.empty()) SendBattleResults();
    // Asked before the base class decides the battle, so that the answer describes the attackers
    // as they stood until then.
    const bool nuclear = m_nuclearStrike || GetAttackers().HasNuclearBomb();
    CVQCombat::DecideWinner();
    if (nuclear || !DamagesInstallations() || !valid || !province) return;
    PushHere(std::make_unique<CVQBombardEvent>(province->GetID(), CountryOfLeader(), m_rareMaterialsDamage,
                                               m_energyDamage, m_metalDamage, m_oilDamage,
                                               std::span<const float, kBuildingTypes>(m_buildingDamage), 1));
}
