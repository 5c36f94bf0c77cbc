// The anti-submarine plan: when it gives up, where it moves and what its fleets answer.
#include "NavalWorld.h"

#include "ai/operations/NavalASWPlan.h"

namespace {

using namespace naval_world;

// Drives anti-submarine plans from outside and reads the result from the fleets. MakePlan gives
// the admiral a started plan that already holds one fleet. Each test then ticks the plan, by the
// clock or by a direct call, or reports a convoy loss to it. The outcome shows in the plan's
// target and priority, in the agent the fleet belongs to, and in the move orders the unit server
// noted.
class NavalASWPlanTest : public CNavalWorldTest {
protected:
    // A started plan of the admiral for the area of the province, holding the fleet.
    CAINavalASWPlan& MakePlan(CAIAdmiral& admiral, int province, CVQUnit& fleet) {
        auto* plan = new CAINavalASWPlan(&King(kFirst));
        plan->SetOwner(&admiral);
        plan->SetPriority(1.0f);
        plan->SetTarget(&(*m_map)[province]);
        plan->Start();
        admiral.AddPeon(plan);
        plan->ReceiveFleet(&fleet);
        return *plan;
    }
};

TEST_F(NavalASWPlanTest, AFleetBeyondItsRangeEndsThePlanAtItsFirstTick) {
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    (*m_map)[5].convoyCountries = {kFirst};
    CVQUnit& fleet = AddFleet(kFirst, 6, {kShipDestroyer, kShipDestroyer});
    // One ship of the two is put a single unit past its range, so the test also shows that one
    // such ship is enough to end the plan for the whole fleet.
    fleet.m_divisions[1]->m_travelled = fleet.m_divisions[1]->m_range + 1.0f;
    CVQUnit& healthy = AddFleet(kFirst, 6, {kShipDestroyer, kShipDestroyer});
    CAINavalASWPlan& plan = MakePlan(admiral, 5, fleet);
    CAINavalASWPlan& control = MakePlan(admiral, 5, healthy);
    EXPECT_EQ(fleet.m_agent, &plan);
    // One hour stays short of the earliest tick; the seven hours added below make 8, the latest
    // hour at which the first tick can come.
    AdvanceHours(1);
    EXPECT_EQ(fleet.m_agent, &plan) << "the first tick comes 2 to 8 hours after the start";
    AdvanceHours(7);
    EXPECT_EQ(fleet.m_agent, &admiral) << "cancelled: its fleet went back to the admiral";
    EXPECT_EQ(healthy.m_agent, &control) << "a fleet within its range keeps its plan";
    EXPECT_TRUE(control.IsActive());
}

TEST_F(NavalASWPlanTest, AnUnthreatenedAreaEndsThePlanOnlyWhenNoAreaIsThreatened) {
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    CVQUnit& fleet = AddFleet(kFirst, 6, {kShipDestroyer, kShipDestroyer});
    CAINavalASWPlan& plan = MakePlan(admiral, 5, fleet);
    (*m_map)[7].convoyCountries = {kFirst, kFirst};
    // The routes were set after the admiral started, so its threat map needs a new scan. Two own
    // routes at 5 each give the South a threat of 10, which the plan takes over as its priority.
    admiral.ScanThreatenedAreas();
    ASSERT_EQ(admiral.GetThreatenedAreas().size(), 1u);
    plan.NotifyTick(0);
    EXPECT_TRUE(plan.IsActive()) << "another area is threatened: the plan moves there";
    EXPECT_EQ(plan.GetTarget(), &(*m_map)[7]);
    EXPECT_FLOAT_EQ(plan.GetPriority(), 10.0f);
    EXPECT_EQ(fleet.GetMission().m_target, 5) << "its fleets keep their missions";

    (*m_map)[7].convoyCountries.clear();
    admiral.ScanThreatenedAreas();
    plan.NotifyTick(0);
    // The plan must be read before RunImmediate below, which deletes it and leaves the reference
    // dangling.
    EXPECT_FALSE(plan.IsActive()) << "a zero threat and an empty map";
    EXPECT_EQ(fleet.m_agent, &admiral);
    RunImmediate();  // its deletion
}

TEST_F(NavalASWPlanTest, OnlyTheOwnConvoysLossesNearTheAreaCallTheIdleFleets) {
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    CVQUnit& idle = AddFleet(kFirst, 9, {kShipDestroyer, kShipDestroyer});
    CVQUnit& busy = AddFleet(kFirst, 9, {kShipDestroyer, kShipDestroyer});
    CAINavalASWPlan& plan = MakePlan(admiral, 5, idle);
    plan.ReceiveFleet(&busy);
    busy.m_path = {5};
    struct Case {
        const char* name;
        int country, province;
        std::set<int> ignore;
        int expected;  // the idle fleet's order, 0 none
    } cases[] = {
        {"an ally's convoy", kHuman, 6, {}, 0},
        {"the own convoy in the area", kFirst, 6, {}, 6},
        {"the own convoy next door", kFirst, 7, {}, 7},
        {"next door but avoided", kFirst, 7, {kAreaSouth}, 0},
    };
    // The plan guards the North, which holds 5 and 6, and province 7 lies in the neighbouring
    // South. Orders are cleared for each case, so 0 means that this loss caused none.
    for (const Case& c : cases) {
        m_moves->orders.clear();
        Prefs().ignore = c.ignore;
        plan.OnConvoyLosses(g_countries[c.country], &(*m_map)[c.province]);
        EXPECT_EQ(m_moves->LastOrderFor(idle), c.expected) << c.name;
        EXPECT_EQ(m_moves->LastOrderFor(busy), 0) << c.name << ": a moving fleet is left alone";
    }
    busy.m_path.clear();
}

}  // namespace
