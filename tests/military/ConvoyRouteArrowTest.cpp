// The convoy's route arrow: drawing the route again (a new path while the map shows convoy
// routes, or the convoy map mode chosen again) keeps it on the map once, through the new path.
#include "UnitTestSupport.h"

#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "military/Convoy.h"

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

}  // namespace
