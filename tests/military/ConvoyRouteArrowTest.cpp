// The route arrows on the map: a convoy's, drawn again (a new path while the map shows convoy
// routes, or the convoy map mode chosen again), stays on the map once through the new path; a
// selected unit's path arrow is on the map while it has steps ahead and the selection lasts.
#include "UnitTestSupport.h"

#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "military/Convoy.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"

#include <gtest/gtest.h>

namespace {

int CountRouteEntries(const CDisplayList& list, const CDrawable* arrow, int* depth) {
    int count = 0;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->drawable == arrow) {
            ++count;
            *depth = node->value->depth;
        }
    return count;
}

class ConvoyRouteArrowTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        m_savedList = g_displayList;
        g_displayList = &m_list;
    }
    void TearDown() override {
        m_convoy.reset();  // takes its arrow off the list
        g_displayList = m_savedList;
        CUnitWorldTest::TearDown();
    }

    CDisplayList m_list;
    CDisplayList* m_savedList = nullptr;
    std::unique_ptr<CConvoy> m_convoy = std::make_unique<CConvoy>(kFirst);
};

TEST_F(ConvoyRouteArrowTest, ShowingTheRouteAgainKeepsItOnTheMapThroughTheNewPath) {
    struct Step {
        std::vector<int> path;
        int legs;
    };
    const Step steps[] = {{{1, 2, 3}, 2}, {{1, 2, 3}, 2}, {{2, 3, 4, 5}, 3}};
    for (const Step& step : steps) {
        m_convoy->m_path = step.path;
        m_convoy->ShowRoute();
        int depth = 0;
        EXPECT_EQ(CountRouteEntries(m_list, m_convoy->GetRouteArrow(), &depth), 1) << step.path.size();
        EXPECT_EQ(depth, 350);
        EXPECT_EQ(m_convoy->GetRouteArrow()->GetLegCount(), step.legs);
        EXPECT_EQ(m_convoy->GetRouteArrow()->GetPoints().front().x, step.path.front() * 100);
    }
    m_convoy->HideRoute();
    int depth = 0;
    EXPECT_EQ(CountRouteEntries(m_list, m_convoy->GetRouteArrow(), &depth), 0);
    m_convoy->ShowRoute();
    EXPECT_EQ(CountRouteEntries(m_list, m_convoy->GetRouteArrow(), &depth), 1) << "shown again after hiding";
}


TEST_F(ConvoyRouteArrowTest, ASelectedUnitsPathArrowIsOnTheMapWhileItHasStepsAhead) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    const auto onMap = [&] {
        int depth = 0;
        const int entries = army.GetPathArrow() ? CountRouteEntries(m_list, army.GetPathArrow(), &depth) : 0;
        EXPECT_TRUE(entries == 0 || depth == 350);
        return entries;
    };
    army.SetMovePath(true, {2, 3});
    EXPECT_EQ(onMap(), 0) << "an unselected unit shows no arrow";
    army.Select();
    ASSERT_EQ(onMap(), 1);
    EXPECT_EQ(army.GetPathArrow()->GetLegCount(), 2);
    EXPECT_EQ(army.GetPathArrow()->GetProgress(), army.GetPathArrow()->GetStepCount()) << "selected: shown whole";
    army.SetMovePath(false, {4});
    EXPECT_EQ(onMap(), 1);
    EXPECT_EQ(army.GetPathArrow()->GetLegCount(), 3);
    // A step into 2: the arrow starts where the counter now stands and runs on through 3 and 4.
    auto step = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_, army.GetID());
    step->SetU16(Rec::kMoveProvince, 2);
    army.HandleEvent(step.get());
    ASSERT_EQ(army.GetLocation(), 2);
    EXPECT_EQ(onMap(), 1);
    ASSERT_EQ(army.GetPathArrow()->GetLegCount(), 2);
    CPoint counter;
    army.GetCounterPosition(counter.x, counter.y);
    EXPECT_EQ(army.GetPathArrow()->GetPoints().front().x, counter.x);
    EXPECT_EQ(army.GetPathArrow()->GetPoints().front().y, counter.y);
    EXPECT_EQ(army.GetPathArrow()->GetPoints()[1].x, 300);
    army.SetMovePath(true, {2});
    EXPECT_EQ(onMap(), 1);
    EXPECT_EQ(army.GetPathArrow()->GetLegCount(), 1);
    EXPECT_EQ(army.GetPathArrow()->GetProgress(), 1) << "a new path grows in from its first step";
    army.Deselect();
    EXPECT_EQ(onMap(), 0);
    army.Select();
    EXPECT_EQ(onMap(), 1);
    army.CancelAllMovement();
    EXPECT_EQ(onMap(), 0);
    army.SetMovePath(true, {2, 3});
    EXPECT_EQ(onMap(), 1);
    m_units.clear();  // a deleted unit takes its arrow off the map
    for (auto* node = m_list.GetHeadNode(); node; node = node->next)
        EXPECT_TRUE(node->removed || !node->value) << "an entry left behind by the deleted unit";
}

}  // namespace
