// The unit's side of battles and bombardments: joining and leaving them, the counter's fighting
// picture and placement, the retreat and exile flags, whether two units may fight, and the weight
// of the unit's mission in a battle. The battle engine owns the battles; it calls these.
#include "military/Unit.h"

#include "ai/AISubscriber.h"
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "persistence/Game.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// PlaceCounter, the sprite updates and ShowOutOfBattle share these values, though several
// animation numbers further down stand as plain literals.
constexpr int kAnimationIdle = 10;
constexpr int kStateIdle = 0;
constexpr int kStateFighting = 2;
constexpr int kCounterGraphicAlone = 28;


bool SideHasCountry(const CVQCombatant& side, int country) { return side.HoldsCountry(country); }

// The missions that count as fitting the battle, by battle type; an empty row fits none.
struct SMissionFit {
    int battleType;
    // Shorter rows are filled up with zeros, while the strategic row uses all seven places and so
    // has no ending 0; a search must therefore stop at the array's end as well.
    std::array<int, 7> missions;  // 0 ends the row
};
constexpr SMissionFit kMissionFits[] = {
    {kBattleNaval, {24, 25, 29}},
    {kBattleAir, {kMissionAirSuperiority}},
    {kBattleTactical, {10, 11}},
    {kBattleSea, {kMissionNavalStrike, kMissionPortStrike}},
    {kBattleStrategic, {12, 13, 14, 15, 16, 22, 30}},
    {kBattlePortStrike, {30}},
    {kBattleAirBaseStrike, {31}},
    {10, {30, 15}},
    {kBattleRunway, {15}},
};

// The first row of the battle type decides, and a type without a row fits nothing. Mission 0 is
// refused first because it would otherwise match the zeros that fill up a short row. Mission 30,
// for example, fits strategic battles, port strikes and type 10, but not an air base strike.
bool MissionFitsBattle(int mission, int battleType) {
    for (const SMissionFit& row : kMissionFits)
        if (row.battleType == battleType)
            return mission != 0 && std::find(row.missions.begin(), row.missions.end(), mission) != row.missions.end();
    return false;
}

}  // namespace

// Modes 1 and 2 push fleets and air groups to opposite sides, and an army keeps offset 0, 0 there.
// Mode 4 moves every kind, an army to -16, 16 and the others to -16, -16. Any other mode, such as
// the 0 passed when fighting is over, puts the counter back in the middle.
void CVQUnit::PlaceCounter(int mode) {
    m_counterPlacement = mode;
    int dx = 0, dy = 0;
    switch (mode) {
        case 1:
            if (IsFleet()) dx = -32, dy = 16;
            if (IsAir()) dx = -24, dy = 16;
            break;
        case 2:
            if (IsFleet()) dx = 32, dy = -16;
            if (IsAir()) dx = 24, dy = -16;
            break;
        case 4:
            dx = -16;
            dy = IsArmy() ? 16 : -16;
            break;
        default: break;
    }
    m_counterOffsetX = dx;
    m_counterOffsetY = dy;
    RefreshCounterPosition();
}

// Exile is the weakest of the states: a battle, a bombardment or a retreat hides it without
// clearing m_exiled.
bool CVQUnit::IsShownExiled() const { return m_exiled && !IsInBombardment() && !IsInCombat() && !m_retreating; }

void CVQUnit::SetRetreating() {
    m_retreating = true;
    m_flagPicture = "gfx\\map\\flags\\flag_retreat.bmp";
    UpdateCounterSprite();
}

void CVQUnit::ClearRetreating() {
    // The mark must go before the picture is chosen, since IsShownExiled answers false while the
    // unit retreats and the exile flag would never be picked.
    m_retreating = false;
    m_flagPicture = IsShownExiled() ? "gfx\\map\\flags\\flag_exiled.bmp"
                                    : CVQCountry::GetFlagBitmapName(GetControllingCountryId());
    UpdateCounterSprite();
}

void CVQUnit::BeginRetreat() {
    SetRetreating();
    // An army drops its orders in any case, and GetMission creates an empty mission if it had
    // none. A fleet or air group loses only a mission of type 1; its other missions outlast the
    // retreat.
    if (!IsArmy() && !(m_mission && m_mission->m_type == 1)) return;
    // Mission none at the location, by night and not by day, without dates.
    GetMission().Assign(kMissionNone, m_location, 0, 0.02f, true, false, CGameDate(), CGameDate());
}

void CVQUnit::UpdateCombatSprite(const CVQCombat* battle) {
    if (!battle) return;
    if (IsBombardmentGroup(battle->GetType())) {
        // Only the attacker's animation changes; a bombarded unit keeps the one it has but still
        // gets the fighting state below.
        if (IsAttackerInBombardment()) m_counterAnimation = m_counterGraphic == kCounterGraphicAlone ? 10 : 1;
    } else if (IsArmy()) {
        // An army in a single battle shows its movement picture; animation 10 needs at least two
        // battles and counter graphic 0.
        if (m_battles.GetCount() < 2 || m_counterGraphic != 0)
            UpdateMoveSprite();
        else
            m_counterAnimation = 10;
    } else {
        m_counterAnimation = SideHasCountry(battle->GetAttackers(), m_owner) ? 1 : 5;
    }
    // Set after the branches, so the fighting state holds whatever UpdateMoveSprite did.
    m_counterState = kStateFighting;
    UpdateCounterSprite();
}

void CVQUnit::OnCombatStarted(CVQCombat* battle, int side) {
    // The engine starts a unit only in a battle that exists; a stale identity changes nothing.
    if (!battle) return;
    ClearRetreating();
    m_patrol = 0;
    // Read before the battle joins the list, so it tells whether the unit was already fighting. A
    // further battle must not overwrite the retreat target and delay, nor notify a second time.
    const bool first = !IsInCombat();
    if (!m_battles.Contains(battle)) m_battles.AddTail(battle);
    if (first) {
        if (HasPath()) {
            m_retreatTarget = GetNextPathProvince();
            const int32_t started = GetCurrentDate().GetTotalHours() - m_stepStart.GetTotalHours();
            // Hours already spent on the current step: begun at hour 100, with the clock at 106,
            // gives 6. A step that starts only at hour 110 would give -4 and is held at 0.
            m_retreatDelay = std::max(0, started);
        } else {
            m_retreatTarget = 0;
        }
    }
    PlaceCounter(side == 1 ? 1 : 2);
    UpdateCombatSprite(battle);
    if (CProvince* province = GetProvince(battle->GetProvince()); province && IsHumanCountry(m_owner))
        province->m_battleShown = true;
    m_moveFilter = EMoveFilter::kInBattle;
    if (IsFleet() && IsAuthoritative()) {
        // The fleet's air groups take off into the battle while they can fly.
        std::vector<CVQID> carried;
        // The ids are gathered first, so m_carried is not being walked while the launch events
        // run. An organisation of exactly 1 is not enough to fly.
        for (const CVQUnit* unit : m_carried)
            if (unit && unit->IsAir() && unit->GetAverageOrganisation() > 1.0f) carried.push_back(unit->GetID());
        for (const CVQID& id : carried) {
            auto launch = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_IN_PROVINCE_, id);
            launch->SetI32(Rec::kPayload, battle->GetProvince());
            CVQEvent::ProcessBroadcastNow(std::move(launch));
        }
    }
    if (first) NotifyUnitCombatStarted(this);
}

// The unit left its last battle: the battle mark goes, the default filter returns and the
// counter shows the unit idle or moving again.
void CVQUnit::ShowOutOfBattle() {
    if (CProvince* province = GetProvince(); province && IsHumanCountry(m_owner)) province->m_battleShown = false;
    m_moveFilter = EMoveFilter::kDefault;
    if (HasPath()) {
        UpdateMoveSprite();
    } else {
        m_counterState = kStateIdle;
        m_counterAnimation = kAnimationIdle;
    }
    PlaceCounter(0);
}

void CVQUnit::OnCombatEnded(CVQCombat* battle) {
    m_paratrooper = false;
    // Bombardments are kept in their own list, so OnBombardEnded takes over and nothing below runs
    // for them. A null battle passes on and only refreshes the unit's state.
    if (battle && IsBombardmentGroup(battle->GetType())) {
        OnBombardEnded(battle);
        return;
    }
    if (battle) m_battles.Remove(battle);
    // Division targets are dropped even when the unit still has other battles.
    for (auto& division : m_divisions) division->m_target = g_nullID;
    // The remaining fights decide the picture: a bombardment comes first, then no battle at all,
    // and otherwise the first battle left in the list. The removal above must come before these
    // tests.
    if (IsInBombardment()) {
        const bool attacks = IsAttackerInBombardment();
        PlaceCounter(attacks ? 1 : 2);
        if (!HasPath()) {
            m_counterState = kStateFighting;
            m_counterAnimation = attacks ? 9 : 8;
        } else {
            UpdateMoveSprite();
            PlaceCounter(0);
        }
    } else if (!IsInCombat()) {
        ShowOutOfBattle();
    } else {
        UpdateCombatSprite(m_battles.GetHead());
    }
    UpdateStatusBar();
    if (!IsInCombat()) NotifyUnitCombatEnded(this);
    UpdateCounterSprite();
    // An air group with no fight left takes its next mission step at once, on the host only and
    // not after the game has ended.
    if (IsAir() && m_mission && IsAuthoritative() && !IsInCombat() && !IsInBombardment() && g_game && !g_game->m_ended)
        m_mission->Run(*this);
    RemoveSpentMissiles();
}

void CVQUnit::OnBombardStarted(CVQCombat* bombardment, bool attacker) {
    if (!bombardment) return;
    m_patrol = 0;
    if (!m_bombardments.Contains(bombardment)) m_bombardments.AddTail(bombardment);
    if (attacker) ++m_bombardAttacks;
    PlaceCounter(attacker ? 4 : 2);
    UpdateCombatSprite(bombardment);
    if (CProvince* province = GetProvince(bombardment->GetProvince()); province && IsHumanCountry(m_owner))
        province->m_battleShown = true;
    m_moveFilter = EMoveFilter::kInBattle;
}

void CVQUnit::OnBombardEnded(CVQCombat* bombardment) {
    if (bombardment && bombardment->IsBombardment()) {
        m_bombardments.Remove(bombardment);
        m_bombardAttacks = IsAttackerInBombardment() ? 1 : 0;
    }
    if (!IsInCombat()) {
        ShowOutOfBattle();
    } else if (HasPath()) {
        UpdateMoveSprite();
        // The unit is still in a battle here, so the fighting state is put back after the movement
        // picture.
        m_counterState = kStateFighting;
        PlaceCounter(0);
    }
    UpdateStatusBar();
    UpdateCounterSprite();
    if (IsBombingProvince(m_location) && g_game && !g_game->m_ended) m_mission->Run(*this);
    RemoveSpentMissiles();
}

// The test is one-sided: this unit needs divisions and may be retreating if the battle is an air
// attack, while a retreating opponent is refused in every case. Callers should not expect the same
// answer with the two units swapped.
bool CVQUnit::CanEngage(const CVQUnit* other, const CVQCombat* battle) const {
    if (!other || other == this || m_exiled || other->m_exiled || m_owner == other->m_owner) return false;
    if (m_deleted || other->m_deleted || m_divisions.empty()) return false;
    const bool airAttack = battle && battle->IsAirAttack();
    if (m_retreating && !airAttack) return false;
    if (other->m_retreating || !IsEnemyOf(other)) return false;
    if (HasMissileDivision() || other->HasMissileDivision()) return false;
    const int type = battle ? battle->GetType() : 0;
    if (battle) {
        // Surface units meet only their own kind. An air group reaches a surface unit only in an
        // air attack other than a runway battle.
        if (!IsAir() && !other->IsAir()) {
            if (m_kind != other->m_kind) return false;
        } else if (IsAir() && !other->IsAir()) {
            if (!airAttack || type == kBattleRunway) return false;
        } else if (!IsAir() && other->IsAir()) {
            const bool ownAttacks = SideHasCountry(battle->GetAttackers(), m_owner);
            // This early yes skips the same-side, battle-type and fleet detection tests below;
            // exile, ownership, enmity and missiles have been checked already.
            if ((type == kBattlePortStrike || type == kBattleAirBaseStrike) && ownAttacks) return true;
            if (!airAttack) return false;
        }
    } else if (m_kind != other->m_kind) {
        return false;
    }
    const CVQCountry* owner = GetCountry(m_owner);
    // The range check guards the relation lookup. Countries on the same side do not fight even
    // when IsEnemyOf has passed.
    if (owner && other->m_owner >= 0 && other->m_owner < kCountries && owner->GetRelation(other->m_owner).sameSide)
        return false;
    if ((type == kBattleAirBaseStrike || type == kBattleTactical) && (IsFleet() || other->IsFleet())) return false;
    if (type == kBattleSea && (IsArmy() || other->IsArmy())) return false;
    if (IsAir() && other->IsAir()) {
        // An air group idle at its base rises only for an air superiority mission active at this
        // hour. An idle opponent can be met only in an air attack.
        if (IsAtBaseAndIdle() &&
            !(m_mission && m_mission->m_type == kMissionAirSuperiority && m_mission->IsActiveNow(*this)))
            return false;
        if (other->IsAtBaseAndIdle() && !airAttack) return false;
    }
    if (other->IsFleet()) {
        // A unit already in combat needs no detection, nor does a fleet lying in a land province;
        // at sea the fleet must be both detected and open to attack.
        if (IsInCombat()) return true;
        const CProvince* at = GetProvince(other->GetLocation());
        if (at && at->IsLand()) return true;
        return CanDetectUnit(other) && CanAttackUnit(other);
    }
    return true;
}

float CVQUnit::GetMissionCombatModifier(const CVQCombat* battle) const {
    if (!battle || battle->GetType() == kBattleLand) return 0.0f;
    // The default of 1 yields (1 - 0.5) / 5 = 0.1, which a unit without a fitting mission also
    // receives.
    float m = 1.0f;
    const int mission = m_mission ? m_mission->m_type : kMissionNone;
    if (MissionFitsBattle(mission, battle->GetType())) {
        const CVQCountry* owner = GetCountry(m_owner);
        // The range check protects the efficiency table; a mission outside it keeps the default.
        if (owner && mission >= 0 && mission < kCountryMissionTypes) m = owner->mission_efficiency[mission];
    }
    // An efficiency of 1.5 gives 0.2 and one of 0.8 gives 0.06, while 0.5 or less gives 0, so the
    // result is never a penalty.
    return std::max(0.0f, m - 0.5f) / 5.0f;
}
