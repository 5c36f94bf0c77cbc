// The air marshal: re-examination periods, the timed modifier requests, threatened bases, and
// deployment of its units.
#include "AirWorld.h"

#include "ai/operations/AirBasePlans.h"

#include <functional>
#include <set>

namespace {

using namespace air_world;

// The fixture builds every date from the current clock, so a test states a request's period in
// days and moves time itself by setting g_gameClock or advancing hours.
class AirMarshalTest : public CAirWorldTest {
protected:
    CAIAirMarshal& Marshal() { return *King(kFirst).GetAirMarshal(); }

    // The tests hand the raw pointer straight to AppendModifierRequest and never delete it. A
    // negative startDays gives a request that began before today.
    SMissionModifierRequest* Request(int province, int startDays, int endDays, float factor, float addend) {
        auto* request = new SMissionModifierRequest;
        request->province = province;
        request->start = DaysFromNow(startDays);
        request->end = DaysFromNow(endDays);
        request->factor = factor;
        request->addend = addend;
        return request;
    }
    // The offset counts from the clock at the moment of the call, so the same argument gives a
    // later date once a test has moved the clock.
    static CGameDate DaysFromNow(int days) {
        CGameDate date = GetCurrentDate();
        date.AddHours(24 * days);
        return date;
    }
    // A land unit of the country whose one division has the strength and organisation.
    CVQUnit& Army(int owner, int province, float strength) {
        // AddUnit has to give at least two divisions: the last one is taken off here and the first
        // one must be left to receive the strength.
        CVQUnit& unit = AddUnit(kUnitLand, owner, province, 0);
        (void)unit.TakeDivision(unit.m_divisions.back().get());
        unit.m_divisions[0]->m_strength = strength;
        unit.m_divisions[0]->m_organisation = 50.0f;
        return unit;
    }
};

// The table pins both the plan type and the value limit. Below 10 both types wait 24 hours, as
// does a unit without a plan. At exactly 10 type 60 already waits 168, while type 55 at 12 is
// looked at every 8.
TEST_F(AirMarshalTest, ReexaminationPeriodFollowsThePlanAndItsValue) {
    StartKing(kFirst);
    struct Case {
        int planType;  // 0: no plan
        float value;
        int hours;
    };
    const Case cases[] = {{60, 9.0f, 24}, {55, 12.0f, 8}, {55, 9.0f, 24}, {60, 50.0f, 168}, {60, 10.0f, 168}, {0, 0.0f, 24}};
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 5.0f}});
    for (const Case& c : cases) {
        CFixedValuePlan plan(&King(kFirst), c.planType, c.value);
        unit.m_airPlan = c.planType ? &plan : nullptr;
        EXPECT_EQ(CAIAirMarshal::ReexaminationPeriod(unit), c.hours) << c.planType << " " << c.value;
        // The plan lives on the stack of this iteration, so the unit must let go of it before the
        // next one.
        unit.m_airPlan = nullptr;
    }
}

// The two requests overlap by a day: the sea one runs from day 0 to day 1, the one for province 3
// from day 1 to day 2. The test walks the clock through all three days.
TEST_F(AirMarshalTest, ARequestAppliesOnItsStartDayAndIsUndoneAfterItsEnd) {
    StartKing(kFirst);
    using L = CAIAirMarshal::EModifierList;
    Marshal().AppendModifierRequest(L::NavalStrike, Request(kSea, 0, 1, 2.0f, 5.0f));
    Marshal().AppendModifierRequest(L::NavalStrike, Request(3, 1, 2, 3.0f, 0.0f));
    Marshal().UpdateMissionModifiers();
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).factor, 2.0f);
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).addend, 5.0f);
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, 3).factor, 1.0f) << "not before its start day";
    // Every update of the start day applies it again.
    Marshal().UpdateMissionModifiers();
    // Factors multiply and addends add, each on its own: 1 x 2 x 2 = 4 and 0 + 5 + 5 = 10. The
    // second factor does not scale the addend already there.
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).factor, 4.0f);
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).addend, 10.0f);
    // The AI's naval strike score takes the province's modifier.
    CUnitStrength own, hostile;
    own.country = kFirst;
    // Apart from the country both strengths keep their defaults, so the expected 10 is the addend
    // alone and the factor of 4 does not show.
    EXPECT_EQ(AI(kFirst).ScoreNavalStrikeTarget(own, hostile, (*m_map)[kSea]), 10.0f);
    EXPECT_EQ(Marshal().GetModifier(L::AirSuperiority, kSea).factor, 1.0f) << "the other table is untouched";

    g_gameClock->SetDate(DaysFromNow(1));
    Marshal().UpdateMissionModifiers();
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).factor, 4.0f) << "kept through its end day";
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, 3).factor, 3.0f);
    // This counts from the clock moved above, so it is day 2, one day past the end of the sea
    // request.
    g_gameClock->SetDate(DaysFromNow(1));
    Marshal().UpdateMissionModifiers();
    // The request was applied twice, yet the undo goes all the way back to 1 and 0. Taking back a
    // single application would leave 2 and 5.
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).factor, 1.0f);
    EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, kSea).addend, 0.0f);
    // The request for province 3 ends today and is therefore still held.
    EXPECT_EQ(Marshal().GetRequests(L::NavalStrike).size(), 1u);
}

TEST_F(AirMarshalTest, The21stRequestEvictsTheOldest) {
    StartKing(kFirst);
    using L = CAIAirMarshal::EModifierList;
    struct Case {
        int oldestStartDays;
        float factorLeft;  // at province 3 once the oldest went
    };
    // Province 3 also carries a request of today, applied once: only an oldest request that has
    // begun takes the province's modifier with it.
    const Case cases[] = {{0, 1.0f}, {-1, 1.0f}, {1, 2.0f}};
    for (const Case& c : cases) {
        // Restarting the marshal must empty the list and the modifiers, or the counts and factors
        // of the previous case would carry over.
        Marshal().Stop();
        Marshal().Start();
        Marshal().AppendModifierRequest(L::AirSuperiority, Request(3, c.oldestStartDays, 5, 1.0f, 0.0f));
        Marshal().AppendModifierRequest(L::AirSuperiority, Request(3, 0, 5, 2.0f, 0.0f));
        Marshal().UpdateMissionModifiers();
        ASSERT_EQ(Marshal().GetModifier(L::AirSuperiority, 3).factor, 2.0f);
        // These fillers start in three days and sit in another province, so they only take up
        // room. With the two above they make 21, and the last of them pushes out the front of the
        // list.
        for (int i = 0; i < 19; ++i) Marshal().AppendModifierRequest(L::AirSuperiority, Request(5, 3, 5, 1.0f, 0.0f));
        const auto& requests = Marshal().GetRequests(L::AirSuperiority);
        ASSERT_EQ(requests.size(), 20u);
        EXPECT_EQ(requests.front()->factor, 2.0f) << "the oldest went";
        EXPECT_EQ(Marshal().GetModifier(L::AirSuperiority, 3).factor, c.factorLeft) << c.oldestStartDays;
    }
}

// Province 0 counts as off the map, and kProvinces is the first number past its end.
TEST_F(AirMarshalTest, RequestsAndWishesOffTheMapAreIgnored) {
    StartKing(kFirst);
    using L = CAIAirMarshal::EModifierList;
    for (int province : {0, -3, kProvinces, 100000}) {
        Marshal().AppendModifierRequest(L::NavalStrike, Request(province, 0, 1, 2.0f, 1.0f));
        Marshal().AddParadropWish(province, GetCurrentDate());
        // The getters must cope with such numbers too, answering with the neutral factor or no
        // mark instead of indexing a table.
        EXPECT_EQ(Marshal().GetModifier(L::NavalStrike, province).factor, 1.0f);
        EXPECT_FALSE(Marshal().HasFrontMark(province));
    }
    // The lists are checked only after an update, so the test leaves open whether a bad request is
    // refused when appended or dropped here.
    Marshal().UpdateMissionModifiers();
    EXPECT_TRUE(Marshal().GetRequests(L::NavalStrike).empty());
    EXPECT_TRUE(Marshal().GetParadropWishes().empty());
}

// Each case sets up one kind of threat on the map, asks about one base and then puts the world
// back. Most threats are paired with a near miss that must not count.
TEST_F(AirMarshalTest, ThreatenedBases) {
    StartKing(kFirst);
    (*m_map)[4].AddBuilding(kBuildingTypeAirBase, 1.0f);
    enum EThreat { kBattle, kBattleEven, kArmyNext, kArmyNextGuarded, kFleetLoaded, kFleetOcean, kNoSupply, kQuiet };
    struct Case {
        EThreat threat;
        int base;
        bool threatened;
    };
    // The limit on the attackers' share is exclusive: exactly 0.8 leaves the base unthreatened.
    // One own division as strong as the approaching army is enough to lift the threat from a
    // neighbour.
    const Case cases[] = {{kBattle, 2, true},        {kBattleEven, 2, false}, {kArmyNext, 2, true},
                          {kArmyNextGuarded, 2, false}, {kFleetLoaded, 4, true}, {kFleetOcean, 4, false},
                          {kNoSupply, 2, true},      {kQuiet, 2, false}};
    for (const Case& c : cases) {
        (*m_map)[kSea].SetGroups(c.threat == kFleetOcean ? kAreaNone : 3, 0, 0, 0);
        switch (c.threat) {
            case kBattle:
            case kBattleEven: {
                // Attack 80 x 50 against defence 19 x 50 is 0.808 of the whole; against 20, 0.8.
                CVQUnit& attacker = Army(kSecond, 2, 80.0f);
                CVQUnit& defender = Army(kFirst, 2, c.threat == kBattle ? 19.0f : 20.0f);
                // The battle is given the counter's current value as its id, so the counter moves
                // on first.
                ++g_nextDynamicId.id;
                CVQCombat* battle = (*m_map)[2].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
                battle->GetAttackers().JoinUnit(&attacker, true);
                battle->GetDefenders().JoinUnit(&defender, false);
                break;
            }
            case kArmyNext:
            case kArmyNextGuarded:
                // The enemy stands next door and only its path makes it a threat, with the base's
                // province as the next step.
                Army(kSecond, 3, 50.0f).m_path = {2, 1};
                if (c.threat == kArmyNextGuarded) Army(kFirst, 2, 50.0f);
                break;
            case kFleetLoaded:
            case kFleetOcean: {
                // The loaded fleet is the same in both cases and stands in the same zone. Only the
                // group set for that zone above differs, so that alone decides the answer.
                CVQUnit& fleet = AddUnit(kUnitNaval, kSecond, kSea, 21);
                CVQUnit& army = Army(kSecond, 7, 50.0f);
                army.m_path = {4};
                fleet.m_carried.push_back(&army);
                break;
            }
            case kNoSupply:
                (*m_map)[2].area = nullptr;
                break;
            case kQuiet:
                break;
        }
        // The base is asked directly, with no call to UpdateThreatenedBases after the change, so
        // the answer has to come from the map as it stands now.
        EXPECT_EQ(Marshal().IsBaseThreatened(Base(c.base)), c.threatened) << c.threat;
        // The fleet refers to its cargo by address, and so do the battle and both AI lists to
        // their units. These links are dropped before m_units is emptied.
        for (auto& unit : m_units) unit->m_carried.clear();
        CProvinceFixture::DeleteCombats();
        for (int id = 1; id < kSea; ++id) (*m_map)[id].area = &m_areas[id <= 4 ? 0 : 1];
        AI(kFirst).GetUnitList().RemoveAll();
        AI(kSecond).GetUnitList().RemoveAll();
        m_units.clear();
    }
}

// The marks of the fronts' air support provinces and of the threatened bases are cleared where
// the last pass set them: after each kind of change they must equal a mark taken afresh.
TEST_F(AirMarshalTest, KeptMarksEqualFreshOnesAfterEachChange) {
    // The front marks and the threatened marks are both compared over the whole map after each
    // step, so a mark left behind anywhere fails the test.
    CAIKing& king = StartKing(kFirst);
    (*m_map)[4].AddBuilding(kBuildingTypeAirBase, 1.0f);
    auto addFront = [&] {
        auto* front = new CFront(&king);
        front->SetOwner(&king);
        king.AddPeon(front);
        king.AddFront(front);
        return front;
    };
    CFront* first = addFront();
    // The third step fills this in, so the steps must run in the listed order.
    CFront* second = nullptr;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another. The listed provinces go {2, 3}, {3, 5}, {3, 5, 7}, {7}, and
    // the cut-off bases none, the first, both, only province 4, none. Marks therefore have to be
    // set, kept and cleared, also in the same pass.
    const Step steps[] = {
        {"a front lists two provinces", [&] { first->airSupportProvinces.AddTail(2), first->airSupportProvinces.AddTail(3); }},
        {"one leaves the list, another joins", [&] { first->airSupportProvinces.Remove(2), first->airSupportProvinces.AddTail(5); }},
        {"a second front lists one", [&] { (second = addFront())->airSupportProvinces.AddTail(7); }},
        {"the first front's list empties", [&] { first->airSupportProvinces.RemoveAll(); }},
        {"a base is cut off from supply", [&] { (*m_map)[kFirstBase].area = nullptr; }},
        {"a second base is cut off", [&] { (*m_map)[4].area = nullptr; }},
        {"the first is supplied again", [&] { (*m_map)[kFirstBase].area = &m_areas[0]; }},
        {"the second is supplied again", [&] { (*m_map)[4].area = &m_areas[0]; }},
        {"nothing changes", [] {}},
    };
    for (const Step& step : steps) {
        step.change();
        Marshal().UpdateMissionModifiers();
        Marshal().UpdateThreatenedBases();
        std::set<int> listed, threatened;
        for (const CFront* front : king.GetFronts())
            for (auto* node = front->airSupportProvinces.GetHeadNode(); node; node = node->next)
                if (!node->removed) listed.insert(node->value);
        // IsBaseThreatened works the answer out afresh, which makes it the reference for the kept
        // marks read by IsThreatenedHere. Nodes flagged as removed can still be in a list and must
        // be skipped.
        CList<CAirBase*>& bases = AI(kFirst).UpdateAirBaseList();
        for (auto* node = bases.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && Marshal().IsBaseThreatened(*node->value))
                threatened.insert(node->value->location);
        for (int province = 0; province < kProvinces; ++province) {
            // Province 0 never carries a front mark, even if a front were to list it.
            EXPECT_EQ(Marshal().HasFrontMark(province), listed.contains(province) && province > 0)
                << step.name << ", province " << province;
            EXPECT_EQ(Marshal().IsThreatenedHere(province), threatened.contains(province))
                << step.name << ", province " << province;
        }
    }
    (*m_map)[kFirstBase].area = &m_areas[0];
}

TEST_F(AirMarshalTest, HeldUnitsGetAPlanOrStayWithoutABase) {
    Types() = {Type("fighters", 1.0f, 0.0f, {55, 57})};
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 5.0f}});
    StartKing(kFirst);
    // Without a usable base the unit stays with the marshal.
    AI(kFirst).controlledprovinces.erase(AI(kFirst).controlledprovinces.begin() + 1);
    AdvanceHours(3);
    // Until it has a plan, the marshal itself is the unit's agent.
    EXPECT_EQ(unit.m_agent, &Marshal());
    EXPECT_EQ(unit.m_airPlan, nullptr);

    AI(kFirst).controlledprovinces.push_back(kFirstBase);
    AdvanceHours(1);
    ASSERT_NE(unit.m_airPlan, nullptr);
    // Planning moves several links at once: the plan becomes the agent, the base lists the plan,
    // and the marshal's own list lets the unit go.
    EXPECT_EQ(unit.m_agent, unit.m_airPlan);
    EXPECT_EQ(unit.m_airPlan->GetPlanType(), 55);
    EXPECT_TRUE(Base(kFirstBase).airPlans.Contains(unit.m_airPlan));
    EXPECT_FALSE(Marshal().GetAirList()->Contains(&unit));
}

TEST_F(AirMarshalTest, EndedPlansLeaveTheMarshal) {
    Types() = {Type("fighters", 1.0f, 0.0f, {55})};
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 5.0f}});
    StartKing(kFirst);
    AdvanceHours(3);
    ASSERT_NE(unit.m_airPlan, nullptr);
    // The base's holder shuts it: every plan there ends at its next tick and a new one starts.
    m_map->SetController(kFirstBase, kSecond);
    for (int hour = 0; hour < 12; ++hour) {
        AdvanceHours(1);
        // Ended plans left among the peons would pile up hour by hour. The bound also allows 0,
        // for an hour in which no plan is held.
        EXPECT_LE(Marshal().GetPeons().GetCount(), 1) << hour;
    }
}

TEST_F(AirMarshalTest, AReplacementMustBeatTheCurrentPlanByMoreThanOne) {
    Types() = {Type("fighters", 1.0f, 0.0f, {55})};
    StartKing(kFirst);
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 5.0f}});
    // The idle plan at the unit's own base, half full at most, is worth 0.2.
    struct Case {
        float current;
        bool replaced;
    };
    // The gain is 0.2 + 0.79 = 0.99 in the first case, too little, and 0.2 + 0.81 = 1.01 in the
    // second, just enough.
    const Case cases[] = {{-0.79f, false}, {-0.81f, true}};
    // A unit's turn comes when total hours plus its id divide by 24. With a sum of 50 the
    // remainder is 2, so 22 hours are added to reach 72; with a remainder of 0 a whole day passes.
    AdvanceHours(24 - (GetCurrentDate().GetTotalHours() + unit.GetID().id) % 24);
    for (const Case& c : cases) {
        CFixedValuePlan plan(&King(kFirst), 60, c.current);
        unit.m_airPlan = &plan;
        Marshal().ReexaminePlannedUnits();
        // A replacement waits in m_precalculatedAirPlan. Nothing here clears that field between
        // cases, so the case without a replacement has to come first.
        EXPECT_EQ(unit.m_precalculatedAirPlan != nullptr, c.replaced) << c.current;
        unit.m_airPlan = nullptr;
    }
}

// Out of its turn a planned unit is looked at again only when its base is threatened; then a
// better plan elsewhere is found at once.
TEST_F(AirMarshalTest, AUnitAtAThreatenedBaseIsReexaminedOutOfTurn) {
    Types() = {Type("fighters", 1.0f, 0.0f, {55})};
    StartKing(kFirst);
    (*m_map)[4].AddBuilding(kBuildingTypeAirBase, 1.0f);  // a safe base to go to
    CVQUnit& unit = AddAir(kFirst, kFirstBase, {{12, 5.0f}});
    AdvanceHours(3);
    // A plan worth less than 10 is looked at once a day: this hour is not the unit's.
    if ((GetCurrentDate().GetTotalHours() + unit.GetID().id) % 24 == 0) AdvanceHours(1);
    struct Case {
        bool threatened;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        (*m_map)[kFirstBase].area = c.threatened ? nullptr : &m_areas[0];  // cut off from supply
        // The marks keep the state of the last pass, so they must be renewed after the supply
        // change.
        Marshal().UpdateThreatenedBases();
        // At -5 almost any plan would win by more than the required 1. If none is found in the
        // unthreatened case, it is because the unit was not looked at.
        CFixedValuePlan plan(&King(kFirst), 60, -5.0f);
        CAIAirPlan* held = unit.m_airPlan;
        unit.m_airPlan = &plan;
        Marshal().ReexaminePlannedUnits();
        EXPECT_EQ(unit.m_precalculatedAirPlan != nullptr, c.threatened) << c.threatened;
        if (unit.m_precalculatedAirPlan) {
            EXPECT_EQ(unit.m_precalculatedAirPlan->GetBaseProvince(), 4);
        }
        // The test disposes of the replacement itself, so that each case starts without one.
        delete unit.m_precalculatedAirPlan;
        unit.m_precalculatedAirPlan = nullptr;
        unit.m_airPlan = held;
    }
    (*m_map)[kFirstBase].area = &m_areas[0];
}

// The tick keeps the country's air units from one hour to the next: a unit that joins the
// country's list is taken over and planned, and one that joins or leaves changes the division
// count, so the order of battle is built again.
TEST_F(AirMarshalTest, AirUnitsJoiningOrLeavingBetweenTicksAreSeen) {
    Types() = {Type("fighters", 1.0f, 0.0f, {55})};
    CVQUnit& first = AddAir(kFirst, 2, {{12, 5.0f}});
    StartKing(kFirst);
    AdvanceHours(3);
    ASSERT_NE(first.m_airPlan, nullptr);
    // Earlier ticks have already built the order of battle, so only the increase from here on is
    // compared.
    const int builds = Marshal().GetPlanner()->GetUpdateCount();
    CVQUnit& joining = AddAir(kFirst, 2, {{12, 5.0f}});
    AdvanceHours(1);
    EXPECT_NE(joining.m_airPlan, nullptr) << "the joining unit is planned";
    EXPECT_EQ(Marshal().GetPlanner()->GetUpdateCount(), builds + 1);
    // The unit leaves the country's list but stays alive, and it is put back at the end so the
    // list is whole again for the teardown.
    AI(kFirst).GetUnitList().Remove(&joining);
    AdvanceHours(1);
    EXPECT_EQ(Marshal().GetPlanner()->GetUpdateCount(), builds + 2) << "the leaving unit is missed";
    AI(kFirst).GetUnitList().AddTail(&joining);
}

TEST_F(AirMarshalTest, AHumanCommanderSilencesTheMarshal) {
    StartKing(kFirst);
    AdvanceHours(2);
    const CVQID id = Marshal().GetID();
    // The tick must be queued beforehand, otherwise the empty queue below would prove nothing.
    ASSERT_FALSE(Queued(_CVQEVT_AI_TICK_, id).empty());
    // The human counts only with both settings: the global flag marks the player and the country's
    // control entry names him as a commander. The global one outlives the fixture and is reset at
    // the end.
    g_humanPlayerFlags[kHuman] = 1;
    AI(kFirst).control[kHuman] = true;
    AdvanceHours(2);
    EXPECT_TRUE(Queued(_CVQEVT_AI_TICK_, id).empty());
    g_humanPlayerFlags[kHuman] = 0;
}

}  // namespace
