/*
 * Checks the order panels of air, naval and army units: the missions and targets they list, the
 * map mode and province marks they set, and the order that reaches the unit. A panel goes from the
 * mission step to the target step and on to the detail, but skips a step it has no question for
 * and may post the order at once. The panels work on a list of units owned by the test and share
 * the global map mode and target mask. Units made inside a test must therefore leave the lists and
 * the map before the test ends.
 */
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "persistence/ScriptReader.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NiceMsgBox.h"
#include "engine/widgets/RadioButton.h"
#include "engine/widgets/Slider.h"

#include "OrderPanelTestSupport.h"

#include <algorithm>

namespace {

// Adds nothing to the shared world; it gives the tests of missions and targets a suite of their
// own, apart from those of the detail.
class UnitOrderPanelTest : public COrderPanelWorld {};

bool Holds(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

TEST_F(UnitOrderPanelTest, MissionListsFollowTheirKindsRule) {
    // An air group carrying an army may not rebase: with it in the list, no unit is offered 2.
    CVQAirUnit carrier(1);
    carrier.AssignNewID();
    carrier.FinishDevelopment();
    carrier.AddDivision(12, "Transports");
    carrier.SetLocation(1);
    carrier.SetBase(1);
    // The link between army and carrier is kept on both sides, so both are set here and both are
    // undone below, before the carrier goes out of scope.
    m_army.m_carrier = &carrier;
    carrier.m_carried.push_back(&m_army);
    // The two units must differ on mission 2, or the lists compared below would prove nothing
    // about the rule.
    ASSERT_FALSE(CMission::IsMissionValid(carrier, 2, 0));
    ASSERT_TRUE(CMission::IsMissionValid(m_air, 2, 0));
    m_units.RemoveAll();
    m_units.AddTail(&m_air);
    CIWAirUnitOrder alone(&m_units, 0);
    Build(alone);
    EXPECT_TRUE(Holds(Missions(alone), 2));
    // The unit that may rebase stands first. A panel that asked its first unit alone would offer
    // mission 2 here, so its absence shows that every unit in the list was asked.
    CVQUnitList both;
    both.AddTail(&m_air);
    both.AddTail(&carrier);
    CIWAirUnitOrder together(&both, 0);
    Build(together);
    EXPECT_FALSE(Holds(Missions(together), 2));
    EXPECT_EQ(together.GetStep(), CIWUnitOrder::kMissionStep);
    // The carrier is a local object, so it is taken out of the list, its links are cut and it
    // leaves its province before it is destroyed.
    both.RemoveAll();
    carrier.m_carried.clear();
    m_army.m_carrier = nullptr;
    carrier.SetLocation(0);

    // The army asks its first unit alone and never offers strategic redeployment.
    CVQLandUnit garrison(1);
    garrison.AssignNewID();
    garrison.FinishDevelopment();
    garrison.AddDivision(9, "Garrison");
    garrison.SetLocation(1);
    ASSERT_FALSE(CMission::IsMissionValid(garrison, 1, 2));
    ASSERT_TRUE(CMission::IsMissionValid(m_army, 1, 2));
    // The same two units are listed in both orders. Mission 1 is offered when the army leads and
    // is missing when the garrison does, so the first unit decides.
    CVQUnitList armyFirst;
    armyFirst.AddTail(&m_army);
    armyFirst.AddTail(&garrison);
    CIWArmyUnitOrder armyPanel(&armyFirst, 2);
    Build(armyPanel);
    EXPECT_TRUE(Holds(Missions(armyPanel), 1));
    EXPECT_FALSE(Holds(Missions(armyPanel), 3)) << "offered although " << CMission::IsMissionValid(m_army, 3, 2);
    CVQUnitList garrisonFirst;
    garrisonFirst.AddTail(&garrison);
    garrisonFirst.AddTail(&m_army);
    CIWArmyUnitOrder garrisonPanel(&garrisonFirst, 2);
    Build(garrisonPanel);
    EXPECT_FALSE(Holds(Missions(garrisonPanel), 1));
    armyFirst.RemoveAll();
    garrisonFirst.RemoveAll();
    garrison.SetLocation(0);
}

// The second argument is true for a naval row. The air row of mission 1 and the naval row of
// mission 2 each meet one of the two conditions, and both keep the mission's own name.
TEST_F(UnitOrderPanelTest, OnlyTheNavalRowOfMissionOneReadsMove) {
    const COrderMissionSlot naval(1, true);
    const COrderMissionSlot air(1, false);
    const COrderMissionSlot navalRebase(2, true);
    EXPECT_EQ(naval.GetShownName(), g_text.Lookup("MISSION_MOVE"));
    EXPECT_EQ(air.GetShownName(), GetMissionName(1));
    EXPECT_EQ(navalRebase.GetShownName(), GetMissionName(2));
    COrderMissionSlot row(2, true);
    EXPECT_EQ(std::string(row.GetRollOverText(0, 0)), GetMissionDescription(2, true));
}

// In the expected rows p stands before a province, a before an area and r before a region, each
// followed by its number. The order of the rows is checked too.
TEST_F(UnitOrderPanelTest, AirTargetTablesListWhatEachMissionReaches) {
    struct Case {
        int mission;
        std::vector<std::string> rows;
        int mapMode;  // -1: the mode stays
    };
    const Case cases[] = {
        {2, {"p2"}, -1},              // own air bases in range; 7 lies beyond, 3 is the enemy's
        {9, {"a2", "a3", "a4"}, 13},  // every area with an enterable province in range
        {10, {"a3"}, 13},             // enemy land
        {15, {"p3"}, -1},             // enemy air bases
        {17, {"a4"}, 13},             // seas
        {20, {"a2", "a3"}, 13},       // enterable land
        {21, {"p3"}, -1},             // enemy land
    };
    for (const Case& c : cases) {
        // Set before the panel is made, because a panel gives back the mode it found. A case
        // marked -1 must leave this 0 in place.
        g_mapMode = 0;
        auto panel = PanelFor(m_air);
        EXPECT_EQ(Pick(*panel, c.mission), kEventConsumed) << c.mission;
        EXPECT_EQ(panel->GetStep(), CIWUnitOrder::kTargetStep) << c.mission;
        EXPECT_EQ(Targets(*panel), c.rows) << c.mission;
        EXPECT_EQ(g_mapMode, c.mapMode < 0 ? 0 : c.mapMode) << c.mission;
    }
    // Area rows mark the provinces that qualified for them, and nothing out of reach.
    auto panel = PanelFor(m_air);
    Pick(*panel, 9);
    // The three area rows cover provinces 1 to 6 between them. Province 7 is out of range and
    // stays unmarked, even though an area can be listed on the strength of its other provinces.
    for (int id : {1, 2, 3, 4, 5, 6}) EXPECT_TRUE(IsTargetMarked(id)) << id;
    EXPECT_FALSE(IsTargetMarked(7));
    EXPECT_EQ(g_targetMask.size(), static_cast<size_t>(g_provinceCount));
}

// The shared world gives the enemy no harbour, so the missions against harbours and coasts would
// have nothing to list without the changes made first.
TEST_F(UnitOrderPanelTest, NavalTargetTablesListWhatEachMissionReaches) {
    // Calais (3), the enemy's, gets a harbour on the Atlantic (5), a coast and its air base.
    m_map.SetPort(3, 5);
    m_map.Link(3, 5);
    m_map[3].coastal = 1;
    struct Case {
        int mission;
        std::vector<std::string> rows;
    };
    // Mission 5 stands for those without a rule of their own. Its rows, provinces 1 and 4, are the
    // fleet's base and the sea beside it.
    const Case cases[] = {
        {2, {"p1"}},               // harbours the player may use
        {23, {"a2", "a3", "a4"}},  // areas from index 2 with a province in range
        {26, {"p3"}},              // beaches of enemies
        {27, {"p3"}},              // beaches of enemies of the base's controller too
        {28, {"p1"}},              // harbours whose controller lets the player in
        {29, {"r95"}},             // regions from 95 on
        {30, {"p3"}},              // enemy harbours
        {31, {"p3"}},              // enemy coastal air bases
        {5, {"p1", "p4"}},         // any other: the base and its seas, by name
    };
    for (const Case& c : cases) {
        auto panel = PanelFor(m_fleet);
        EXPECT_EQ(Pick(*panel, c.mission), kEventConsumed) << c.mission;
        EXPECT_EQ(Targets(*panel), c.rows) << c.mission;
    }
}

TEST_F(UnitOrderPanelTest, NoTargetInReachShowsTheBoxAndCloses) {
    auto panel = PanelFor(m_air);
    Pick(*panel, 18);  // no enemy harbour anywhere
    EXPECT_TRUE(Targets(*panel).empty());
    // The counter is global, so the test compares it with its value before the event and not with
    // a fixed number.
    const int boxes = g_openMessageBoxes;
    // Picking the mission leaves the panel open with an empty list; the next event, here a plain
    // mouse move, shows the box. The panel does not delete itself but returns kEventHandledDelete,
    // which leaves that to its owner.
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 600, 400);
    EXPECT_EQ(panel->HandleEvent(&move), kEventHandledDelete);
    EXPECT_EQ(g_openMessageBoxes, boxes + 1);
}

TEST_F(UnitOrderPanelTest, ArmyTargetsAreItsProvinceAndLandNeighboursByName) {
    // Province 6 is no neighbour of the army's province 1 until this link is made, so its row
    // shows that the list follows the map's links.
    m_map.Link(1, 6);
    auto panel = PanelFor(m_army);
    ChooseMission(*panel, 1);
    // Its own province first, then Dover and bremen by name without case; the sea is left out.
    EXPECT_EQ(Targets(*panel), (std::vector<std::string>{"p1", "p2", "p6"}));
    // Reserves are ordered at once at each unit's own province.
    auto reserves = PanelFor(m_army);
    // Mission 6 needs neither a target nor a detail, so choosing it posts the order and finishes
    // the panel in one go.
    EXPECT_EQ(ChooseMission(*reserves, 6), kEventHandledDelete);
    ASSERT_NE(m_army.m_mission, nullptr);
    EXPECT_EQ(m_army.m_mission->m_type, 6);
    EXPECT_EQ(m_army.m_mission->m_target, 1);
}

TEST_F(UnitOrderPanelTest, RowsSortWithoutCaseAndKeepTheOrderOfEqualNames) {
    m_map[5].SetName("aachen");  // equal to "Aachen" but for the case
    CIWArmyUnitOrder panel(&m_units, 0);
    // Inserted in the order 3, 2, 1, 5, 6. Province 5 arrives after province 1 with an equal name
    // and must go behind it, not in front.
    for (int id : {3, 2, 1, 5, 6}) panel.InsertTargetSorted(new COrderTargetSlot(id));
    EXPECT_EQ(Targets(panel), (std::vector<std::string>{"p1", "p5", "p2", "p3", "p6"}));
}

TEST_F(UnitOrderPanelTest, AMapClickOnAnAreaRowsProvinceTakesThatProvince) {
    // Whatever point is clicked, the map answers province 6, so the test needs no real map
    // position.
    m_player->m_provinceAtMapPoint = [](int, int) { return 6; };
    auto panel = PanelFor(m_air);
    Pick(*panel, 10);
    ASSERT_EQ(Targets(*panel), (std::vector<std::string>{"a3"}));
    EXPECT_EQ(ClickPanel(*panel, 900, 600), kEventConsumed);
    EXPECT_EQ(panel->GetStep(), CIWUnitOrder::kDetailStep);
    // Area 3 also holds province 3. The detail must keep the province that was clicked and not
    // fall back to another one of the same area.
    EXPECT_EQ(panel->GetTargetProvince(), 6);
}

TEST_F(UnitOrderPanelTest, APanelGivenATargetSkipsToTheDetailAndAnAirRebasePostsAtOnce) {
    // The second argument is a target chosen beforehand, so the target step is left out. Mission
    // 10 still stops at the detail, while the rebase below has nothing left to ask and is posted
    // directly.
    auto panel = PanelFor(m_air, 3);
    EXPECT_EQ(Pick(*panel, 10), kEventConsumed);
    EXPECT_EQ(panel->GetStep(), CIWUnitOrder::kDetailStep);
    EXPECT_EQ(panel->GetDetail().GetTarget(), 3);
    auto rebase = PanelFor(m_air, 2);
    EXPECT_EQ(ChooseMission(*rebase, 2), kEventHandledDelete);
    ASSERT_NE(m_air.m_mission, nullptr);
    EXPECT_EQ(m_air.m_mission->m_type, 2);
}

TEST_F(UnitOrderPanelTest, AirAndNavalPanelsGiveBackTheMapModeTheyFound) {
    g_mapMode = 3;
    {
        // The inner block ends the panel's life before the mode is checked again, as the old mode
        // comes back when the panel is destroyed.
        auto panel = PanelFor(m_air);
        Pick(*panel, 9);
        EXPECT_EQ(g_mapMode, 13);
    }
    EXPECT_EQ(g_mapMode, 3);
    EXPECT_TRUE(m_player->m_savedMapViews.empty());
}

// The helper hands the target to the panel when it is made, so picking the mission leads straight
// to the detail.
class OrderDetailTest : public COrderPanelWorld {
protected:
    // An air panel at the detail of the mission against the target.
    std::unique_ptr<CIWUnitOrder> AirDetail(int mission, int target) {
        auto panel = PanelFor(m_air, target);
        Pick(*panel, mission);
        EXPECT_EQ(panel->GetStep(), CIWUnitOrder::kDetailStep);
        Build(*panel);
        return panel;
    }
};

// Mission 10 offers three scopes and starts with id 1. Mission 21 has a single scope, id 0, and
// its own map mode, and it marks the target province alone: 6 stays unmarked although it shares an
// area with 3.
TEST_F(OrderDetailTest, ScopesFollowTheMission) {
    auto wide = AirDetail(10, 3);
    EXPECT_EQ(wide->GetDetail().GetScopeButtonCount(), 3);
    EXPECT_EQ(wide->GetDetail().GetScopeGroup().GetSelectedId(), 1);
    EXPECT_EQ(g_mapMode, 13);
    auto narrow = AirDetail(21, 3);
    EXPECT_EQ(narrow->GetDetail().GetScopeButtonCount(), 1);
    EXPECT_EQ(narrow->GetDetail().GetScopeGroup().GetSelectedId(), 0);
    EXPECT_EQ(g_mapMode, 18);
    EXPECT_TRUE(IsTargetMarked(3));
    EXPECT_FALSE(IsTargetMarked(6));
}

TEST_F(OrderDetailTest, AnOutOfReachTargetMovesInsideItsArea) {
    m_units.RemoveAll();
    m_units.AddTail(&m_air);
    COrderDetail detail;
    // The detail is set up directly, without a panel that would have filtered the target. Province
    // 7 is out of range, so the target becomes province 3.
    detail.SetUp(&m_units, 10, 7);
    EXPECT_EQ(detail.GetTarget(), 3);  // the first province of area 3 in reach
    EXPECT_FALSE(IsTargetMarked(7));
}

TEST_F(OrderDetailTest, DatesStayAtTheReadyDate) {
    auto panel = AirDetail(10, 3);
    COrderDetail& detail = panel->GetDetail();
    const CGameDate ready = m_air.GetReadyDate();
    // The earliest start is the later of the current date and the date the unit is ready. The
    // minus button can't go below it, and the plus button of row 1 adds one day to it.
    ASSERT_EQ(detail.GetStartDate().GetTotalHours(), std::max(GetCurrentDate().GetTotalHours(), ready.GetTotalHours()));
    ClickSprite(*panel, detail.GetMinusButton(0, 0));
    EXPECT_EQ(detail.GetStartDate().GetTotalHours(), std::max(GetCurrentDate().GetTotalHours(), ready.GetTotalHours()));
    ClickSprite(*panel, detail.GetPlusButton(0, 1));
    EXPECT_EQ(detail.GetStartDate().GetTotalHours(),
              std::max(GetCurrentDate().GetTotalHours(), ready.GetTotalHours()) + CGameDate::kHoursPerDay);
}

TEST_F(OrderDetailTest, DateButtonsNeverWrapTheYear) {
    // The clock is set before the panel is made, since the detail takes its first start date from
    // it. One step further would carry the year past 65535; if it wrapped to 0, the start would
    // fall before the current date.
    g_gameClock->SetDate(CGameDate(22, 29, 11, 65535));  // the last hour the year field holds
    auto panel = AirDetail(10, 3);
    COrderDetail& detail = panel->GetDetail();
    for (int row : {0, 3}) {
        ClickSprite(*panel, detail.GetPlusButton(0, row));
        EXPECT_EQ(detail.GetStartDate().GetYear(), 65535) << row;
        EXPECT_GE(detail.GetStartDate().GetTotalHours(), GetCurrentDate().GetTotalHours()) << row;
    }
}

TEST_F(OrderDetailTest, UntilDeathReachesTheMissionAndItsSavedForm) {
    auto panel = AirDetail(10, 3);
    COrderDetail& detail = panel->GetDetail();
    ClickSprite(*panel, detail.GetUntilDeathButton());
    ASSERT_TRUE(detail.IsUntilDeath());
    EXPECT_EQ(ClickSprite(*panel, detail.GetOKButton()), kEventHandledDelete);
    ASSERT_NE(m_air.m_mission, nullptr);
    const CMission& mission = *m_air.m_mission;
    EXPECT_EQ(mission.m_type, 10);
    EXPECT_EQ(mission.m_end.GetYear(), COrderDetail::kYearUntilDeath);
    // The year is 34463, and a year here has 360 days of 24 hours: 34463 * 360 = 12406680 days and
    // 12406680 * 24 = 297760320 hours. The year is also above 32767, so a signed 16-bit value
    // anywhere on the way would turn it into -31073.
    EXPECT_EQ(mission.m_end.GetTotalHours(), 297760320);
    EXPECT_EQ(mission.m_end.GetTotalDays(), 12406680);
    EXPECT_FALSE(mission.IsExpired());
    // The saved block keeps the end date, and reading it back gives the same year.
    CLSList* saved = mission.ToScript();
    ASSERT_NE(saved, nullptr);
    // Looks a key up among the entries of a block and returns its value. An entry may carry its
    // key as text or as a keyword id, so both are compared. A null block gives null, which lets
    // the two lookups below be nested even when "enddate" is missing.
    auto member = [](CLScript* list, const char* key) -> CLScript* {
        CLSList* entries = list ? list->AsList() : nullptr;
        for (auto* node = entries ? entries->GetHeadNode() : nullptr; node; node = node->next)
            if (CLScript* entry = node->value; entry && entry->AsSymbol() &&
                ((entry->GetText() && std::string(entry->GetText()) == key) || entry->GetTokenId() == LookupKeywordId(key)))
                return entry->GetValue();
        return nullptr;
    };
    CLScript* year = member(member(saved, "enddate"), "year");
    ASSERT_NE(year, nullptr) << "the saved mission has an end date with its year";
    EXPECT_EQ(year->GetInteger(), COrderDetail::kYearUntilDeath);
    // The year found above is a part of this tree, so the tree is released after its last use.
    CLScript::Release(saved);
    CMission read;
    CScriptReader reader;
    // The text begins inside the mission's block, after its opening brace. The first closing brace
    // therefore ends the date and the second ends the mission.
    reader.OpenText("type = ground_attack target = 3 enddate = { hour = 0 day = 0 month = 0 year = 34463 } }",
                    "mission");
    read.Read(reader);
    EXPECT_EQ(read.m_end.GetYear(), COrderDetail::kYearUntilDeath);
    EXPECT_FALSE(read.IsExpired());
}

TEST_F(OrderDetailTest, OkPostsOneOrderPerUnitWithEveryField) {
    CVQAirUnit second(1);
    second.AssignNewID();
    second.FinishDevelopment();
    CDivision* wing = second.AddDivision(12, "Second");
    // The range and the attack value make the second unit fit for mission 10 against province 3,
    // like the first one.
    wing->m_range = 500.0f;
    wing->m_softAttack = 4.0f;
    second.SetLocation(1);
    second.SetBase(1);
    m_units.RemoveAll();
    m_units.AddTail(&m_air);
    m_units.AddTail(&second);
    CIWAirUnitOrder panel(&m_units, 3);
    Pick(panel, 10);
    Build(panel);
    COrderDetail& detail = panel.GetDetail();
    // The slider counts in percent and the mission keeps a fraction, so 30 arrives as 0.3.
    detail.GetSlider().SetValue(30.0f);
    detail.GetTimeGroup().Select(2);  // night only
    ClickSprite(panel, detail.GetOKButton());
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_air), static_cast<CVQUnit*>(&second)}) {
        ASSERT_NE(unit->m_mission, nullptr);
        const CMission& mission = *unit->m_mission;
        EXPECT_EQ(mission.m_type, 10);
        EXPECT_EQ(mission.m_target, 3);
        EXPECT_EQ(mission.m_scope, 1);
        EXPECT_FLOAT_EQ(mission.m_percentage, 0.3f);
        EXPECT_TRUE(mission.m_night);
        EXPECT_FALSE(mission.m_day);
        // The panel is a local object and outlives the click on OK, so its detail can still be
        // asked for the end date that both orders must carry.
        EXPECT_EQ(mission.m_end.GetTotalHours(), detail.GetEndDate().GetTotalHours());
    }
    // The second unit ends with this test while m_units belongs to the fixture, so the list must
    // let go of it first.
    m_units.RemoveAll();
    second.SetLocation(0);
}

TEST_F(OrderDetailTest, AnArmyDetailActsByDayAndNight) {
    auto panel = PanelFor(m_army, 2);
    ChooseMission(*panel, 1);
    ASSERT_EQ(panel->GetStep(), CIWUnitOrder::kDetailStep);
    Build(*panel);
    COrderDetail& detail = panel->GetDetail();
    detail.GetTimeGroup().Select(1);  // not offered to armies: it must not count
    // A button that isn't offered is kept at a negative x, off the screen. The first index picks
    // the date, 0 for the start and 1 for the end.
    EXPECT_LT(detail.GetPlusButton(1, 0)->GetPosition().x, 0);  // no end date for armies
    EXPECT_EQ(ClickSprite(*panel, detail.GetOKButton()), kEventHandledDelete);
    ASSERT_NE(m_army.m_mission, nullptr);
    EXPECT_TRUE(m_army.m_mission->m_day);
    EXPECT_TRUE(m_army.m_mission->m_night);
}

// The value set in one fleet detail must come back in the next fleet detail, while the air detail
// made in between still starts at 50.
TEST_F(OrderDetailTest, FleetsAndOthersRememberTheirFrequenciesApart) {
    m_units.RemoveAll();
    m_units.AddTail(&m_fleet);
    COrderDetail fleetDetail;
    fleetDetail.SetUp(&m_units, 23, 4);
    EXPECT_FLOAT_EQ(fleetDetail.GetSlider().GetValue(), 50.0f);
    fleetDetail.GetSlider().SetValue(20.0f);
    fleetDetail.SetPosition(400, 200);
    // The slider's 20 is expected in the global once the detail has been drawn, so the test draws
    // it before looking there and before making the next detail.
    fleetDetail.Draw(0);
    EXPECT_EQ(g_fleetMissionFrequency, 20);
    CVQUnitList air;
    air.AddTail(&m_air);
    COrderDetail airDetail;
    airDetail.SetUp(&air, 10, 3);
    EXPECT_FLOAT_EQ(airDetail.GetSlider().GetValue(), 50.0f);
    COrderDetail nextFleet;
    nextFleet.SetUp(&m_units, 23, 4);
    EXPECT_FLOAT_EQ(nextFleet.GetSlider().GetValue(), 20.0f);
    air.RemoveAll();
}

}  // namespace
