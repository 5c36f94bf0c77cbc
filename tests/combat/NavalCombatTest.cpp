// Naval battles: the engagement range, the start and round distances, the detection chance,
// spotting and contact loss, firing distance, and the withdrawal check.
#include "CombatWorld.h"

#include "combat/NavalCombat.h"

#include <algorithm>
#include <cmath>

namespace {

// Test input for one ship, filled by position, so the order of the fields matters: type, firing
// distance, surface detection, submarine detection, air group. The defaults allow short entries
// such as {21, 1.0f}, a ship that detects nothing and carries no aircraft.
struct SShip {
    int type;
    float distance;          // firing distance
    float detection = 0.0f;  // surface detection
    float subDetection = 0.0f;
    // Fleet() turns this into a brigade on the division. Without it a type 26 ship is ranged as a
    // capital ship instead of a carrier.
    bool airGroup = false;
};

class NavalCombatTest : public CCombatWorldTest {
protected:
    void SetUp() override {
        CCombatWorldTest::SetUp();
        SetWar(kGermany, kFrance);
        (*m_map)[kSea].weather = 0;
        g_global->miscCombat[86] = 1.0f;  // naval fire that hurts
        g_global->miscCombat[87] = 1.0f;
    }

    // Builds a fleet in kSea and adds the ships in list order, so tests can reach ship i as
    // m_divisions[i]. All values not in SShip get the same defaults here; tests that need a
    // stronger, weaker or more visible ship overwrite them afterwards.
    CVQUnit* Fleet(int owner, const std::vector<SShip>& ships) {
        CVQUnit* fleet = AddUnit(kUnitNaval, owner, kSea, 0);
        for (const SShip& ship : ships) {
            CDivision* d = fleet->AddDivision(ship.type, "Ship");
            d->m_organisation = d->m_maxOrganisation = 30.0f;
            d->m_distance = ship.distance;
            d->m_surfaceDetection = ship.detection;
            d->m_subDetection = ship.subDetection;
            // The detection chance test depends on this 50: it gives the 0.55 probability that a
            // single look misses.
            d->m_visibility = 50.0f;
            d->m_seaAttack = 5.0f;
            d->m_seaDefence = 2.0f;
            if (ship.airGroup) d->SetBrigadeFields(14, 0);
        }
        return fleet;
    }

    // The battle reports into m_battleLog, which Logged() counts.
    CVQNavalCombat* Battle() { return PlaceBattle<CVQNavalCombat>(kSea, m_battleLog); }

    // A map point of the sea zone that lies in the dark now.
    void MakeDark() {
        CProvince& sea = (*m_map)[kSea];
        // Moves the zone's map position east in steps of 250, from 0 to 19750, and stops at the
        // first one that is dark at the current date. The position stays changed, so a caller that
        // loops over cases has to put it back.
        for (int x = 0; x < 20000; x += 250) {
            sea.unitPosition = CPoint(x, 0);
            if (CProvince::GetNightState(&sea, GetCurrentDate())) return;
        }
        // FAIL() only leaves this helper; the calling test goes on and is marked as failed.
        FAIL() << "no dark map point";
    }

    // The count covers the whole test so far, not just the last call, so an unchanged number after
    // a second Fire() means that nothing new was logged.
    int Logged(int type) const { return static_cast<int>(std::count(m_battleLog.begin(), m_battleLog.end(), type)); }
};

TEST_F(NavalCombatTest, EngagementRangeFollowsTheFleetsAndTheWeather) {
    struct Case {
        const char* name;
        std::vector<SShip> own;
        std::vector<SShip> enemy;
        int weather;
        bool dark;
        float expected;
    };
    // Without a detection limit the range is 0.9 of the deciding firing distance: the screen's 1.5
    // against submarines gives 1.35, the air group's 3.0 against surface ships 2.7, and among
    // light ships the shortest, 0.8, gives 0.72. Detection 10 allows (10 + 3)^2 / 100 x 0.5 =
    // 0.845, which is below 0.9 x 2.0 = 1.8 and therefore wins. A storm at night divides that by
    // 7.5, to about 0.113. With detection 0 the limit is not applied and 1.8 stays.
    const Case cases[] = {
        {"carriers against submarines use their screens", {{26, 3.0f, 0, 0, true}, {25, 1.5f}}, {{28, 1.0f}}, 0, false,
         1.5f * 0.9f},
        {"carriers against a surface fleet use their air groups", {{26, 3.0f, 0, 0, true}, {25, 1.5f}}, {{21, 1.0f}}, 0,
         false, 3.0f * 0.9f},
        {"capital ships fire at their own range", {{21, 2.0f}, {25, 1.0f}}, {{21, 1.0f}}, 0, false, 2.0f * 0.9f},
        {"a carrier without air group is a capital ship", {{26, 2.5f}}, {{21, 1.0f}}, 0, false, 2.5f * 0.9f},
        {"light ships alone", {{25, 1.0f}, {28, 0.8f}}, {{21, 1.0f}}, 0, false, 0.8f * 0.9f},
        {"detection limits the range", {{21, 2.0f, 10.0f}}, {{21, 1.0f}}, 0, false, 13.0f * 13.0f / 100.0f * 0.5f},
        {"storm at night: W = 7.5", {{21, 2.0f, 10.0f}}, {{21, 1.0f}}, 4, true, 13.0f * 13.0f / 7.5f / 100.0f * 0.5f},
        {"storm at night without detection keeps R", {{21, 2.0f}}, {{21, 1.0f}}, 4, true, 2.0f * 0.9f},
        {"submarines are sought with sub detection", {{25, 2.0f, 10.0f, 1.0f}}, {{28, 1.0f}}, 0, false,
         4.0f * 4.0f / 5.0f / 100.0f * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQNavalCombat* battle = Battle();
        CVQUnit* attacker = Fleet(kGermany, c.own);
        CVQUnit* defender = Fleet(kFrance, c.enemy);
        Join(*battle, attacker, true);
        Join(*battle, defender, false);
        (*m_map)[kSea].weather = c.weather;
        // Weather and darkness change after both fleets have joined, so the range has to reflect
        // the zone as it is when it is asked for.
        if (c.dark) MakeDark();
        // Only the attacker's range is checked; the enemy fleet matters through the kind of ships
        // it holds.
        EXPECT_NEAR(battle->GetNavalSide(true).GetEngagementRange(), c.expected, 1e-4f);
        (*m_map)[kSea].weather = 0;
        (*m_map)[kSea].unitPosition = CPoint(17470, 0);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(NavalCombatTest, StartDistanceIsClampedAndRoundsStayInBoundsWithoutPassingTheGoal) {
    struct Case {
        const char* name;
        float attackerRange, defenderRange;  // firing distances (ranges are 0.9 of them)
        float start;                         // the distance after the start
    };
    // These ships have no detection, so each range is 0.9 of the firing distance. 5.0 gives 4.5,
    // cut to 2; 0.01 gives 0.009, raised to 0.03. In the last case the ranges are 0.9 and 1.8, and
    // the start is 0.9 + 0.05 x (1.8 - 0.9) = 0.945.
    const Case cases[] = {
        {"far fleets start at 2", 5.0f, 5.0f, 2.0f},
        {"fleets in contact start at 0.03", 0.01f, 0.01f, 0.03f},
        {"the attacker's range plus a twentieth of the difference", 1.0f, 2.0f, 0.05f * 0.9f + 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds below move the clock on, and darkness can shorten a range, so each case goes
        // back to the same hour.
        g_gameClock->SetDate(CServerWorldTest::Start());  // by day
        CVQNavalCombat* battle = Battle();
        Join(*battle, Fleet(kGermany, {{21, c.attackerRange}}), true);
        Join(*battle, Fleet(kFrance, {{21, c.defenderRange}}), false);
        Start(*battle);
        // Has to be read before the first round, which may already change the distance.
        EXPECT_NEAR(battle->m_distance, c.start, 1e-5f);
        for (int round = 0; round < 6 && !battle->IsEnded(); ++round) {
            AdvanceHours(1);
            if (CVQCombat::Find(battle->GetID()) != battle) break;
            // The rounds have a lower floor than the start: 0.01 here, against 0.03 for the
            // opening distance.
            EXPECT_GE(battle->m_distance, 0.01f);
            EXPECT_LE(battle->m_distance, 2.0f);
        }
        CProvinceFixture::DeleteCombats();
        // Events still queued from this case must not run during the next one.
        g_scheduler.RemoveAll();
    }
}

TEST_F(NavalCombatTest, CarrierFleetsCloseByAFixedStepAndStopAtTheGoal) {
    // Each side: a carrier with its air group (firing distance 0.5) screened by a destroyer, so
    // both screened ranges are 0.45 and the goal 0.95 x 0.45.
    const float goal = 0.45f * 0.95f;
    struct Case {
        const char* name;
        float from;
        float to;
    };
    // From 1.0 a full step leads to 0.96. From 0.4375 only 0.01 is left to the goal, so a full
    // step of 0.04 would overshoot and the move ends at 0.4275. From 0.3975 the distance grows by
    // 0.03 to the same goal.
    const Case cases[] = {
        {"far: one step of 0.04", 1.0f, 0.96f},
        {"near: the goal and no further", goal + 0.01f, goal},
        {"below: up to the goal", goal - 0.03f, goal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_gameClock->SetDate(CServerWorldTest::Start());  // by day
        CVQNavalCombat* battle = Battle();
        // The destroyer's 0.3 does not lower the range: against a surface fleet the air group's
        // 0.5 counts, giving 0.45.
        CVQUnit* a = Fleet(kGermany, {{26, 0.5f, 0, 0, true}, {25, 0.3f}});
        CVQUnit* d = Fleet(kFrance, {{26, 0.5f, 0, 0, true}, {25, 0.3f}});
        for (CVQUnit* u : {a, d})
            for (auto& ship : u->m_divisions) ship->m_seaAttack = 0.0f;  // nobody withdraws or sinks
        Join(*battle, a, true);
        Join(*battle, d, false);
        Start(*battle);
        // Replaces the distance set by Start(), so that the single round below begins from a known
        // value.
        battle->m_distance = c.from;
        AdvanceHours(1);
        ASSERT_EQ(CVQCombat::Find(battle->GetID()), battle);
        EXPECT_NEAR(battle->m_distance, c.to, 1e-5f);
        CProvinceFixture::DeleteCombats();
        g_scheduler.RemoveAll();
    }
}

TEST_F(NavalCombatTest, DetectionChanceFollowsVisibilityRangeAndSurprise) {
    CVQNavalCombat* battle = Battle();
    // Both detection values are 2, so e is 2 whether the target is a ship or a submarine.
    CVQUnit* spotters = Fleet(kGermany, {{25, 1.0f, 2.0f, 2.0f}});
    CVQUnit* targets = Fleet(kFrance, {{21, 1.0f}, {28, 1.0f}});
    Join(*battle, spotters, true);
    Join(*battle, targets, false);
    CVQNavalCombatant& side = battle->GetNavalSide(true);
    const CDivision& spotter = *spotters->m_divisions[0];
    CDivision& ship = *targets->m_divisions[0];
    CDivision& sub = *targets->m_divisions[1];
    // Visibility 50: one look misses with 0.55; w looks = e + 3 - sqrt(range x 100 x f).
    struct Case {
        const char* name;
        CDivision* target;
        float distance;
        bool hasTarget, surprised, attacked;
        float expected;
    };
    // At distance 0.01 a surface ship gets 2 + 3 - sqrt(0.01 x 100) = 4 looks, so the chance is 1
    // - 0.55^4, about 90.8 percent. A target of its own doubles the 0.45 chance per look, leaving
    // a miss of 0.1; surprise halves it, leaving 0.775. A ship already hit gets two more looks.
    // For a submarine f is 5, which leaves 5 - sqrt(5), about 2.76 looks. At distance 2 the root
    // is about 14.1, the looks fall below zero and the chance is 0, not negative.
    const Case cases[] = {
        {"a ship close by", &ship, 0.01f, false, false, false, (1.0f - std::pow(0.55f, 4.0f)) * 100.0f},
        {"a ship with a target of its own shows twice", &ship, 0.01f, true, false, false,
         (1.0f - std::pow(0.1f, 4.0f)) * 100.0f},
        {"a surprised side sees half", &ship, 0.01f, false, true, false, (1.0f - std::pow(0.775f, 4.0f)) * 100.0f},
        {"a ship already hit is sought harder", &ship, 0.01f, false, false, true,
         (1.0f - std::pow(0.55f, 6.0f)) * 100.0f},
        {"a submarine counts five times the range", &sub, 0.01f, false, false, false,
         (1.0f - std::pow(0.55f, 5.0f - std::sqrt(5.0f))) * 100.0f},
        {"far away nothing is seen", &ship, 2.0f, false, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle->m_distance = c.distance;
        // All cases share one battle, so target, surprise and references are set anew each time;
        // otherwise the flags of one case would carry over to the next.
        c.target->m_target = c.hasTarget ? spotter.GetID() : CVQID();
        side.m_surprised = c.surprised;
        c.target->m_references.clear();
        if (c.attacked) c.target->m_references.push_back(spotter.GetID());
        EXPECT_NEAR(side.GetDetectionChance(spotter, *c.target), c.expected, 1e-3f);
    }
}

TEST_F(NavalCombatTest, SpottingSendsOneDetectionAndLostContactsAreDropped) {
    CVQNavalCombat* battle = Battle();
    // Two sharp-eyed cruisers against one ship: both would see it, one detection is made.
    CVQUnit* hunters = Fleet(kGermany, {{21, 2.0f, 10.0f}, {21, 2.0f, 10.0f}});
    CVQUnit* prey = Fleet(kFrance, {{21, 2.0f}});
    CVQUnit* other = Fleet(kFrance, {{21, 2.0f}});
    for (CVQUnit* u : {prey, other}) u->m_divisions[0]->m_visibility = 100.0f;
    Join(*battle, hunters, true);
    Join(*battle, prey, false);
    Join(*battle, other, false);
    // So close, the hunters get 10 + 3 - 1 = 12 looks each. Even at visibility 50 that would leave
    // a miss of 0.55^12, below 0.1 percent, so the counts below hardly depend on luck.
    battle->m_distance = 0.01f;
    CVQNavalCombatant& side = battle->GetNavalSide(true);
    side.m_positioning = 0.0f;  // nobody picks a target: only spotting here
    side.Fire(battle->GetDefenders());
    // Two hunters and two enemy ships could make four sightings; one event per spotted ship makes
    // two.
    EXPECT_EQ(Logged(_CVQEVT_COMBAT_DETECT_DIVISION_), 2) << "one per enemy ship";
    EXPECT_TRUE(side.IsDetected(prey->m_divisions[0]->GetID()));
    side.Fire(battle->GetDefenders());
    EXPECT_EQ(Logged(_CVQEVT_COMBAT_DETECT_DIVISION_), 2) << "a ship already spotted is not spotted again";
    // The prey leaves the battle: the contact is lost at the next look.
    CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, battle->GetID(),
                                                               battle->GetID(), prey->GetID(), 0));
    prey->SetLocation(4);
    CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, battle->GetID(),
                                                               battle->GetID(), prey->GetID(), 0));
    // Without this the checks below would prove nothing, because a contact is dropped only for a
    // ship that has left.
    ASSERT_FALSE(battle->GetDefenders().Holds(prey));
    side.Fire(battle->GetDefenders());
    EXPECT_GE(Logged(_CVQEVT_COMBAT_UNDETECT_DIVISION_), 1);
    EXPECT_FALSE(side.IsDetected(prey->m_divisions[0]->GetID()));
    // The second ship is still in the battle, which shows that only the lost contact is removed
    // and not the whole list.
    EXPECT_TRUE(side.IsDetected(other->m_divisions[0]->GetID()));
}

TEST_F(NavalCombatTest, OnlyShipsReachingBeyondTheDistanceFire) {
    struct Case {
        const char* name;
        float firingDistance;
        bool fires;
    };
    // The comparison is strict: at distance 1.0 a ship with 1.01 fires and one with exactly 1.0
    // does not.
    const Case cases[] = {
        {"beyond the distance", 1.01f, true},
        {"exactly at the distance", 1.0f, false},
        {"short of it", 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQNavalCombat* battle = Battle();
        CVQUnit* shooter = Fleet(kGermany, {{21, c.firingDistance, 10.0f}});
        CVQUnit* target = Fleet(kFrance, {{21, 0.5f}});
        shooter->m_divisions[0]->m_seaAttack = 50.0f;
        target->m_divisions[0]->m_visibility = 100.0f;
        Join(*battle, shooter, true);
        Join(*battle, target, false);
        battle->m_distance = 1.0f;
        CVQNavalCombatant& side = battle->GetNavalSide(true);
        side.m_positioning = 1.0f;  // always picks, always hits the skill roll
        // Marks the target as spotted beforehand, so that reach alone decides whether the shooter
        // fires.
        side.MarkDetected(target->m_divisions[0]->GetID(), 1);
        float hurt = 0.0f;
        for (int round = 0; round < 20; ++round) {
            // Fixed seeds 1 to 20 make the result repeatable, and twenty rounds give a ship in
            // reach many chances to hit. Only whether the sum is above zero matters, not its size.
            battle->m_random.Seed(static_cast<uint32_t>(round + 1));
            side.Fire(battle->GetDefenders());
            hurt += target->m_divisions[0]->m_pendingOrganisationLoss;
        }
        EXPECT_EQ(hurt > 0.0f, c.fires);
        EXPECT_EQ(!shooter->m_divisions[0]->m_target.IsNull(), c.fires) << "out of range keeps no target";
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(NavalCombatTest, WithdrawalAsksARetreatUnlessTheSideStandsItsGround) {
    struct Case {
        const char* name;
        bool standGround;
        bool answer;
        int defenderRequests;
    };
    // Both fleets answer true, so the answer alone cannot tell them apart; the request counter
    // can.
    const Case cases[] = {
        {"a weak fleet retreats", false, true, 1},
        {"a fleet standing its ground answers without a request", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQNavalCombat* battle = Battle();
        CVQUnit* strong = Fleet(kGermany, {{21, 2.0f}});
        CVQUnit* weak = Fleet(kFrance, {{21, 2.0f}});
        weak->m_divisions[0]->m_seaAttack = 0.5f;  // Sx < 1
        weak->m_standGround = c.standGround;
        Join(*battle, strong, true);
        Join(*battle, weak, false);
        EXPECT_EQ(battle->GetNavalSide(false).CheckWithdrawal(), c.answer);
        EXPECT_EQ(battle->GetDefenders().m_retreatRequests, c.defenderRequests);
        CProvinceFixture::DeleteCombats();
    }
    // In a round the attacker is not checked once the defender answered true.
    CVQNavalCombat* battle = Battle();
    // Both fleets are as weak as the one above, but only the defender stands its ground. It
    // answers true without a request, and the attacker's counter staying at 0 shows that its own
    // check was skipped.
    CVQUnit* a = Fleet(kGermany, {{21, 0.1f}});
    CVQUnit* d = Fleet(kFrance, {{21, 0.1f}});
    a->m_divisions[0]->m_seaAttack = 0.5f;
    d->m_divisions[0]->m_seaAttack = 0.5f;
    d->m_standGround = true;
    Join(*battle, a, true);
    Join(*battle, d, false);
    Start(*battle);
    AdvanceHours(1);
    EXPECT_EQ(battle->GetAttackers().m_retreatRequests, 0);
    EXPECT_EQ(battle->GetDefenders().m_retreatRequests, 0);
}

}  // namespace
