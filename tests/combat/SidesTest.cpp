// Battle sides: who may join, who fires, the losses step (destruction, holding ground) and
// retreats (the first round allowed, a whole side with a unit that has nowhere to go, an
// attacker outside the battle province).
#include "CombatWorld.h"

#include "combat/CombatKinds.h"
#include "events/net/NetEvent.h"

#include <span>

namespace {

// The battle stands in province 3, so the tests place units relative to that number: 3 is inside
// the battle, while 2 and 1 are outside it. m_log only gives PlaceBattle the list it asks for; no
// test here reads it back.
class SidesTest : public CCombatWorldTest {
protected:
    CVQLandCombat* LandBattle(std::vector<int>& log) { return PlaceBattle<CVQLandCombat>(3, log); }
    std::vector<int> m_log;
};

// CanUnitJoin does more than answer. On a yes the unit is also placed on the side that fights its
// enemies, which is why each case looks at both sides after the call. A refused unit must be found
// on neither side, unless it was there before.
TEST_F(SidesTest, CanUnitJoinFollowsTheSidesAndTheBattleKind) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        int type;
        int owner;
        int kind;
        // The unit is put among the attackers before the question, so the attackers must still
        // hold it afterwards although the answer is no and side is -1.
        bool alreadyIn;
        ERole role;
        bool answer;
        int side;  // 1 attacker, 0 defender, -1 none
    };
    const Case cases[] = {
        {"an enemy of the defenders joins the attack", kBattleLand, kGermany, kUnitLand, false, ERole::kHost, true, 1},
        {"an enemy of the attackers joins the defence", kBattleLand, kFrance, kUnitLand, false, ERole::kHost, true, 0},
        {"already on a side", kBattleLand, kGermany, kUnitLand, true, ERole::kHost, false, -1},
        {"a neutral joins nobody", kBattleLand, kEngland, kUnitLand, false, ERole::kHost, false, -1},
        {"only land units in an artillery battle", kBattleArtillery, kGermany, kUnitAir, false, ERole::kHost, false, -1},
        {"a client decides no join", kBattleLand, kGermany, kUnitLand, false, ERole::kClient, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The battle is built and filled as host in every case. Only the question itself is asked
        // in the role of the case, so the client case differs from the first one in nothing but
        // the role.
        SetRole(ERole::kHost);
        std::unique_ptr<CVQCombat> made = MakeCombat(c.type, CVQID(kIdTypeFirstDynamic, 8000), 3);
        // release() below leaves made empty, so the reference has to be taken while made still
        // points at the battle. From then on the province's combat list holds it.
        CVQCombat& battle = *made;
        (*m_map)[3].MakeCombatList().AddHead(made.release());
        Join(battle, Army(kGermany, 3, 1), true);
        Join(battle, Army(kFrance, 3, 1), false);
        CVQUnit* unit = c.kind == kUnitAir ? AirGroup(c.owner, 3, 1) : Army(c.owner, 3, 1);
        if (c.alreadyIn) Join(battle, unit, true);
        SetRole(c.role);
        EXPECT_EQ(battle.CanUnitJoin(unit), c.answer);
        EXPECT_EQ(battle.GetAttackers().Holds(unit), c.side == 1 || c.alreadyIn);
        EXPECT_EQ(battle.GetDefenders().Holds(unit), c.side == 0);
        // Back to host before the clean-up, so that the deletion does not run in the client role
        // of the last case.
        SetRole(ERole::kHost);
        CProvinceFixture::DeleteCombats();
    }
}

// Fire does not touch the target's organisation or strength directly as far as this test looks:
// the hit is read from the pending loss, which ApplyLosses turns into a real one in a later step.
TEST_F(SidesTest, OnlyOrganisedFightingDivisionsFire) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        // The limit is inclusive: 0.5 still fires and 0.49 does not. The transport case has a full
        // 30, so low organisation cannot be the reason it stays silent.
        float organisation;
        int type;
        bool fires;
    };
    const Case cases[] = {
        {"organisation 0.5 fires", 0.5f, 0, true},
        {"organisation 0.49 does not", 0.49f, 0, false},
        {"a transport never fires", 30.0f, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLandCombat* battle = LandBattle(m_log);
        CVQUnit* shooter = Army(kGermany, 3, 1);
        shooter->m_divisions[0]->m_type = c.type;
        shooter->m_divisions[0]->m_organisation = c.organisation;
        shooter->m_divisions[0]->m_maxOrganisation = 30.0f;
        shooter->m_divisions[0]->m_softAttack = 20.0f;
        CVQUnit* target = Army(kFrance, 3, 1);
        Join(*battle, shooter, true);
        Join(*battle, target, false);
        // The fixed seed makes the shots the same on every run. The firing case needs them to give
        // a loss above zero, so a change in the number or order of random draws may call for
        // another seed.
        battle->m_random.Seed(7);
        battle->GetAttackers().Fire(battle->GetDefenders());
        EXPECT_EQ(target->m_divisions[0]->m_pendingOrganisationLoss > 0.0f, c.fires);
        CProvinceFixture::DeleteCombats();
    }
}

// Each case sets the pending losses by hand and calls ApplyLosses on one side only, so no random
// fire is involved. With pending losses of 1 strength and 4 organisation, a division normally goes
// from 100 to 99 and from 30 to 26. For a defender standing its ground the same losses give 97 and
// 28.8: 3 strength and 1.2 organisation are taken. An attacker with the same flag gets the normal
// result.
TEST_F(SidesTest, LossesDestroyBelowATenthAndHoldingGroundDoublesTheDefendersLosses) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        bool defender;
        bool standGround;
        float strength, maxOrganisation;
        float pendingStrength, pendingOrganisation;
        // When this is true the two values after it are not compared, as there is no division left
        // to read them from.
        bool destroyed;
        float strengthAfter, organisationAfter;
    };
    const Case cases[] = {
        {"0.09 left is destroyed", true, false, 0.09f, 30.0f, 0.0f, 0.0f, true, 0.0f, 0.0f},
        {"0.1 left survives", true, false, 0.1f, 30.0f, 0.0f, 0.0f, false, 0.1f, 30.0f},
        {"losses as fired", true, false, 100.0f, 30.0f, 1.0f, 4.0f, false, 99.0f, 26.0f},
        {"a defender standing its ground", true, true, 100.0f, 30.0f, 1.0f, 4.0f, false, 97.0f, 28.8f},
        {"an attacker standing its ground", false, true, 100.0f, 30.0f, 1.0f, 4.0f, false, 99.0f, 26.0f},
        // (The division itself keeps organisation within 0 .. its default.)
        {"no default organisation: never doubled", true, true, 100.0f, 0.0f, 1.0f, 4.0f, false, 99.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLandCombat* battle = LandBattle(m_log);
        CVQUnit* attacker = Army(kGermany, 3, 1);
        CVQUnit* defender = Army(kFrance, 3, 1);
        CVQUnit* tested = c.defender ? defender : attacker;
        tested->AddDivision(0, "Reserve")->m_strength = 100.0f;  // keeps the unit alive
        tested->m_divisions[1]->m_organisation = tested->m_divisions[1]->m_maxOrganisation = 30.0f;
        tested->m_standGround = c.standGround;
        CDivision& d = *tested->m_divisions[0];
        // The ID is copied now because ApplyLosses may destroy the division, after which the
        // reference d must not be used. The check below finds the division again by this ID.
        const CVQID id = d.GetID();
        d.m_strength = c.strength;
        d.m_maxOrganisation = c.maxOrganisation;
        // All cases start from 30, also the one whose default organisation is 0. There the
        // division's own limit brings the result down to 0, whatever the pending loss was.
        d.m_organisation = 30.0f;
        d.m_pendingStrengthLoss = c.pendingStrength;
        d.m_pendingOrganisationLoss = c.pendingOrganisation;
        Join(*battle, attacker, true);
        Join(*battle, defender, false);
        (c.defender ? battle->GetDefenders() : battle->GetAttackers()).ApplyLosses();
        // A destroyed division is no longer found by its ID. The cast of a null pointer is null
        // too, so one test on after covers it.
        const auto* after = dynamic_cast<const CDivision*>(LookupDynamicObject(id));
        EXPECT_EQ(after == nullptr, c.destroyed);
        if (after) {
            EXPECT_NEAR(after->m_strength, c.strengthAfter, 1e-4f);
            EXPECT_NEAR(after->m_organisation, c.organisationAfter, 1e-4f);
            // The loss has to be used up when it is applied; if it stayed, the next losses step
            // would take it a second time.
            EXPECT_EQ(after->m_pendingStrengthLoss, 0.0f);
        }
        CProvinceFixture::DeleteCombats();
    }
}

// The first round in which a unit may retreat is a setting of its own for land and for air
// battles. With the value 3, a request in round 2 is refused and one in round 3 is accepted, so
// the limit itself is allowed.
TEST_F(SidesTest, RetreatIsRefusedBeforeTheKindsFirstRound) {
    SetWar(kGermany, kFrance);
    struct Case {
        int type;
        int valueIndex;
        int round;
        bool accepted;
    };
    const Case cases[] = {{kBattleLand, 92, 2, false}, {kBattleLand, 92, 3, true},
                          {kBattleAir, 93, 2, false},  {kBattleAir, 93, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " round " + std::to_string(c.round));
        // Both settings are cleared and only the one for this kind is set to 3. If the code read
        // the wrong one it would find 0, accept the retreat in round 2 and fail the case.
        g_global->miscCombat[92] = g_global->miscCombat[93] = 0.0f;
        g_global->miscCombat[c.valueIndex] = 3.0f;
        std::unique_ptr<CVQCombat> made = MakeCombat(c.type, CVQID(kIdTypeFirstDynamic, 8100), 3);
        CVQCombat& battle = *made;
        (*m_map)[3].MakeCombatList().AddHead(made.release());
        CVQUnit* unit = c.type == kBattleAir ? AirGroup(kGermany, 3, 1) : Army(kGermany, 3, 1);
        Join(battle, unit, true);
        Join(battle, c.type == kBattleAir ? AirGroup(kFrance, 3, 1) : Army(kFrance, 3, 1), false);
        battle.m_round = c.round;
        // Joining units may publish events as well; dropping them here leaves only what the
        // request causes.
        ClearPublished();
        battle.GetAttackers().RequestRetreat(unit, 0);
        // An accepted request shows as exactly one retreat event. A refused one must publish none,
        // so that other machines hear nothing of it.
        EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_RETREAT_).size(), c.accepted ? 1u : 0u);
        CProvinceFixture::DeleteCombats();
    }
}

// The null unit passed to ExecuteRetreat stands for the whole side. The attacker stands in
// province 2, which closes that way to everyone. The two armies in province 3 still have province
// 4 to go to, but the one in province 1 has no other neighbour and is destroyed.
TEST_F(SidesTest, WholeSideRetreatSendsEveryUnitAwayAndDestroysTheOneWithNowhereToGo) {
    SetWar(kGermany, kFrance);
    CVQLandCombat* battle = LandBattle(m_log);
    CVQUnit* attacker = Army(kGermany, 2, 2);
    CVQUnit* first = Army(kFrance, 3, 1);
    CVQUnit* second = Army(kFrance, 3, 1);
    // Province 1 only borders province 2, where the attacker stands.
    CVQUnit* trapped = Army(kFrance, 1, 1);
    // Kept because the unit may be gone after the retreat, when only the ID can still be used to
    // ask for it.
    const CVQID trappedId = trapped->GetID();
    Join(*battle, attacker, true);
    for (CVQUnit* unit : {first, second, trapped}) Join(*battle, unit, false);
    ClearPublished();
    battle->GetDefenders().ExecuteRetreat(nullptr);
    // Results are read only after the queued events have run; before that the units may not yet
    // have left the side or been deleted.
    RunQueued();
    EXPECT_TRUE(battle->GetDefenders().IsEmpty());
    EXPECT_TRUE(battle->GetDefenders().m_leftField);
    for (CVQUnit* unit : {first, second}) {
        EXPECT_FALSE(unit->IsInCombat());
        EXPECT_EQ(unit->GetDestination(), 4) << "away from the attacker";
    }
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_REMOVE_UNIT_).size(), 3u) << "two leave, one is taken out first";
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_DELETE_UNIT_).size(), 1u);
    // Any one of three outcomes counts as destroyed: the ID finds nothing, the unit is marked as
    // deleted, or France no longer lists it. The order matters, since the null check has to come
    // before m_deleted is read.
    EXPECT_EQ(CVQUnit::Find(trappedId) == nullptr || CVQUnit::Find(trappedId)->m_deleted ||
                  !Country(kFrance).GetUnitList().Contains(trapped),
              true);
}

// A defender under way towards the attackers retreats the other way: the host ends its old move
// (and the amphibious landing of the fleet that carries it) and sends it off; a client that runs
// the host's events ends with the same army and fleet.
TEST_F(SidesTest, RetreatOffAMoveLeavesTheArmyAlikeOnEveryMachine) {
    // Plain copies of what is compared. The units themselves are deleted at the end of each run,
    // so nothing here may point into them.
    struct SArmy {
        bool retreating = false;
        std::vector<int> path;
        bool inBattle = true;
        int fleetMission = -2;  // the carrying fleet's mission; -1 none at all, -2 no fleet
    };
    struct Case {
        const char* name;
        bool carried;
    };
    const Case kCases[] = {{"on land", false}, {"landed from a fleet", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Filled by the host's run and replayed by the client's, so it has to live outside the
        // lambda. It starts empty for each case.
        std::vector<std::vector<uint8_t>> sent;  // the host's packets, in order
        SArmy army;                              // as the last run left it
        // Builds the same battle in the given role, carries out the retreat, notes the outcome in
        // army and then clears everything, so that the second run starts from the same state as
        // the first. It must return nothing, because the ASSERT_NE inside leaves it with a plain
        // return.
        const auto play = [&](ERole role) {
            SetRole(role);
            SetWar(kGermany, kFrance);
            // The packets name the battle and the army by ID. Without the same starting point for
            // the generator, the client's units would have other IDs than those in the host's
            // packets. For the same reason both runs have to create their units in the same order.
            SetIDGenerator(CVQID(), 0);  // the same identities on both machines
            std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 9000), 3);
            CVQCombat* battle = made.get();
            (*m_map)[3].MakeCombatList().AddHead(made.release());
            CVQUnit* attacker = Army(kGermany, 2, 1);
            CVQUnit* defender = Army(kFrance, 3, 1);
            CVQUnit* fleet = nullptr;
            if (c.carried) {
                fleet = AddUnit(kUnitNaval, kFrance, kSea, 1);
                fleet->GetMission().m_type = kMissionAmphibious;
                // The fleet's landing is aimed at province 3, where the battle is, so it belongs
                // to the move that the retreat has to end.
                fleet->GetMission().m_target = 3;
                defender->m_carrier = fleet;
            }
            Join(*battle, attacker, true);
            Join(*battle, defender, false);
            // The old move leads through province 2, where the attacker stands. A retreat that
            // kept any of it would show in the path, which must end up as province 4 alone.
            defender->SetMovePath(true, {2, 1});
            ClearPublished();
            if (role == ERole::kHost) {
                CVQEvent::ProcessBroadcastNow(
                    std::make_unique<CVQRetreatEvent>(battle->GetID(), defender->GetID(), 4, 0));
                RunQueued();
                for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
                    // The span only looks into the scheduler's packet, so the bytes are copied out
                    // before RemoveAll clears the scheduler.
                    const std::span<const uint8_t> packet = node->value->GetPacket();
                    sent.emplace_back(packet.begin(), packet.end());
                }
            } else {
                // The packets are turned back into events and processed in the order in which they
                // were sent. The client is never given the retreat order directly; whatever it
                // ends up with comes from the host's packets.
                for (const auto& packet : sent) {
                    const std::unique_ptr<CVQNetEvent> received = CVQNetEvent::FromPacket(packet);
                    ASSERT_NE(received, nullptr);
                    received->CreateEvent()->Process();
                }
                RunQueued();
            }
            army = SArmy{defender->m_retreating, defender->GetPath(), defender->IsInCombat(), -2};
            // A fleet whose mission object is gone gives -1, while one that still has the object
            // with no task gives kMissionNone. The two are kept apart because both machines must
            // agree on this as well.
            if (fleet) army.fleetMission = fleet->m_mission ? fleet->m_mission->m_type : -1;
            // The link is cut before the units go, so that no deletion has to deal with an army
            // still tied to its fleet.
            defender->m_carrier = nullptr;
            for (CVQUnit* unit : {attacker, defender, fleet})
                if (unit) Country(unit->m_owner).DeleteUnit(unit);
            CProvinceFixture::DeleteCombats();
            ClearPublished();
            // Otherwise the host's packets would still be waiting in the scheduler during the
            // client's run.
            g_scheduler.RemoveAll();
        };
        play(ERole::kHost);
        // A copy, since the client's run writes its own outcome into army.
        const SArmy host = army;
        // The host is first checked against fixed values. Comparing only the two machines would
        // also pass if both had done nothing at all.
        ASSERT_EQ(host.path, std::vector<int>{4}) << "the host sends the army away from the attackers";
        EXPECT_FALSE(host.inBattle);
        EXPECT_EQ(host.fleetMission, c.carried ? kMissionNone : -2) << "the landing is called off";
        play(ERole::kClient);
        EXPECT_EQ(army.retreating, host.retreating);
        EXPECT_EQ(army.path, host.path);
        EXPECT_EQ(army.inBattle, host.inBattle);
        EXPECT_EQ(army.fleetMission, host.fleetMission);
    }
}

// The attacker fights from province 2 into the battle in province 3. Asked to retreat to province
// 1 it does not move: it is already outside the battle, so its own province becomes the retreat
// target and its mission object is removed altogether.
TEST_F(SidesTest, AttackerOutsideTheBattleAskedElsewhereStaysAndDropsItsMission) {
    SetWar(kGermany, kFrance);
    CVQLandCombat* battle = LandBattle(m_log);
    CVQUnit* attacker = Army(kGermany, 2, 1);
    attacker->m_mission = std::make_unique<CMission>();
    attacker->m_mission->m_type = 1;
    Join(*battle, attacker, true);
    Join(*battle, Army(kFrance, 3, 1), false);
    battle->RetreatUnit(attacker, 1, true);
    RunQueued();
    EXPECT_EQ(attacker->m_mission, nullptr);
    EXPECT_EQ(attacker->GetLocation(), 2);
    EXPECT_FALSE(attacker->IsMoving());
    EXPECT_EQ(battle->GetAttackers().m_retreatTarget, 2);
}

// Unlike the attacker outside the battle, this one stands in province 3 and really moves away. Its
// mission object is kept but filled anew: no task, aimed at the province where it stands, with
// scope 0, percentage 0.02 and night only. The values assigned at first differ in type, scope,
// percentage and day, so a mission left as it was would be noticed.
TEST_F(SidesTest, RetreatingAttackerDropsItsAttackForMissionNoneWhereItStands) {
    SetWar(kGermany, kFrance);
    CVQLandCombat* battle = LandBattle(m_log);
    CVQUnit* attacker = Army(kGermany, 3, 1);
    attacker->m_prevprov = 2;
    attacker->GetMission().Assign(1, 3, 1, 0.25f, true, true, CGameDate(), CGameDate());
    Join(*battle, attacker, true);
    Join(*battle, Army(kFrance, 3, 1), false);
    battle->RetreatUnit(attacker, 2, true);
    RunQueued();
    EXPECT_TRUE(attacker->m_retreating);
    ASSERT_NE(attacker->m_mission, nullptr);
    const CMission& mission = *attacker->m_mission;
    EXPECT_EQ(mission.m_type, kMissionNone) << "no attack to return to when the retreat ends";
    EXPECT_EQ(mission.m_target, 3);
    EXPECT_EQ(mission.m_scope, 0);
    EXPECT_FLOAT_EQ(mission.m_percentage, 0.02f);
    EXPECT_TRUE(mission.m_night);
    EXPECT_FALSE(mission.m_day);
    EXPECT_EQ(battle->GetAttackers().m_retreatTarget, 2);
}

// The events carry the real ID of the battle and, where they name a unit, of a unit in it. Only
// the number or the leader ID in them is wrong, so a change in the battle could only come from
// using that value unchecked.
TEST_F(SidesTest, PeerPayloadsOutOfRangeChangeNothing) {
    SetWar(kGermany, kFrance);
    CVQLandCombat* battle = LandBattle(m_log);
    CVQUnit* attacker = Army(kGermany, 3, 1);
    CVQUnit* defender = Army(kFrance, 3, 1);
    Join(*battle, attacker, true);
    Join(*battle, defender, false);
    // A round other than the starting one, so that both taking over -3 and resetting the round
    // would show.
    battle->m_round = 4;
    const CVQID id = battle->GetID();
    Deliver(*battle, std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_SURPRISE_, id, id, attacker->GetID(), 2));
    Deliver(*battle, std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, id, id, attacker->GetID(), 7));
    Deliver(*battle, std::make_unique<CVQCombatIntEvent>(id, kBattleLand, id, -3));
    Deliver(*battle, std::make_unique<CVQIntEvent>(_CVQEVT_SET_COMBAT_EVENT_, id, 7));
    Deliver(*battle, std::make_unique<CVQIntEvent>(_CVQEVT_SET_COMBAT_EVENT_, id, -1));
    auto kill = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_LEADER_, id);
    // This test gave the ID to no leader, so the kill event must get through without finding one.
    kill->SetID(26, CVQID(kIdTypeFirstDynamic, 777777));
    Deliver(*battle, std::move(kill));
    EXPECT_FALSE(battle->GetAttackers().m_surprised);
    EXPECT_FALSE(battle->GetDefenders().m_surprised);
    EXPECT_EQ(battle->GetRound(), 4);
    EXPECT_EQ(battle->m_combatEvent, -1);
    // The attacker is already on its side; the add event with 7 must neither add it again nor take
    // it off.
    EXPECT_EQ(battle->GetAttackers().CountUnits(), 1);
    // A retreat toward a province outside the map counts as none: the unit's own choice.
    Deliver(*battle, std::make_unique<CVQRetreatEvent>(id, defender->GetID(), 99999, 0));
    RunQueued();
    // Had the number been taken as it came, the target would read 99999.
    EXPECT_EQ(battle->GetDefenders().m_retreatTarget, 0);
}

// The side's leader is usually the leading unit's own default leader, which lives inside the
// unit: when that unit leaves, dies or is deleted, the best leader of the units left takes over.
TEST_F(SidesTest, LeadingUnitThatGoesHandsTheSideToTheBestLeaderLeft) {
    SetWar(kGermany, kFrance);
    enum class EGone { kLeaves, kDies, kDeleted };
    // The three ways out take different paths through the code, yet each must end with the same
    // leader. A side that kept the old pointer would refer into a unit that has left or no longer
    // exists.
    for (const EGone gone : {EGone::kLeaves, EGone::kDies, EGone::kDeleted}) {
        SCOPED_TRACE(static_cast<int>(gone));
        CVQLandCombat* battle = LandBattle(m_log);
        CVQUnit* leading = Army(kGermany, 2, 1);
        CVQUnit* other = Army(kGermany, 2, 1);
        CVQUnit* lesser = Army(kGermany, 2, 1);
        // The lower rank number wins: 0 leads at first, and once that unit is gone 2 comes before
        // 3.
        leading->GetDefaultLeader().m_rank = 0;
        other->GetDefaultLeader().m_rank = 2;
        lesser->GetDefaultLeader().m_rank = 3;
        // The lesser unit joins before the better one, so simply taking the next unit in the list
        // would give the wrong leader.
        for (CVQUnit* unit : {leading, lesser, other}) Join(*battle, unit, true);
        Join(*battle, Army(kFrance, 3, 1), false);
        CVQCombatant& side = battle->GetAttackers();
        ASSERT_EQ(side.GetLeader(), &leading->GetDefaultLeader());
        switch (gone) {
            case EGone::kLeaves: battle->RemoveUnit(leading, true); break;
            case EGone::kDies:
                side.DestroyUnit(leading);
                RunQueued();
                break;
            // No queue is run after a plain delete, so the side must have its new leader by the
            // time the delete returns. The same holds for the unit that leaves.
            case EGone::kDeleted: delete leading; break;
        }
        EXPECT_EQ(side.GetLeader(), &other->GetDefaultLeader());
        side.PickLeader();  // a later round reads the leader it keeps
        EXPECT_EQ(side.GetLeader(), &other->GetDefaultLeader());
        CProvinceFixture::DeleteCombats();
    }
    // A unit's own commander is taken off it before the unit leaves, as a removal does first.
    CVQLandCombat* battle = LandBattle(m_log);
    CVQUnit* leading = Army(kGermany, 2, 1);
    CVQUnit* other = Army(kGermany, 2, 1);
    // Lives on the stack and is only pointed to by the unit and the side, so the battle is deleted
    // at the end of the test while this object still exists.
    CVQLeader commander;
    commander.m_rank = 0;
    leading->m_leader = &commander;
    // The unit's own default leader is made worse than the other unit's, 5 against 2, so it cannot
    // be the right answer once the commander is off.
    leading->GetDefaultLeader().m_rank = 5;
    other->GetDefaultLeader().m_rank = 2;
    Join(*battle, leading, true);
    Join(*battle, other, true);
    Join(*battle, Army(kFrance, 3, 1), false);
    CVQCombatant& side = battle->GetAttackers();
    ASSERT_EQ(side.GetLeader(), &commander);
    // From here the side still points at the commander, but the unit no longer does. RemoveUnit
    // therefore cannot rely on comparing the side's leader with the leader of the unit that goes.
    leading->m_leader = nullptr;
    battle->RemoveUnit(leading, true);
    EXPECT_EQ(side.GetLeader(), &other->GetDefaultLeader());
    CProvinceFixture::DeleteCombats();
}

}  // namespace
