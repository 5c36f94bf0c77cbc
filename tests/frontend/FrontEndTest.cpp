// The page manager: pages followed forward and back along the stack, the game handed over on
// page 14, the first events swallowed, the settings saved on the way back and at the start only,
// and the seed pages 3 and 8 take from the time of day.
#include "frontend/FrontEnd.h"

#include "../core/WorkFolder.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "frontend/FrontEndPage.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A page whose left release ends it, forward to its next page or back.
class CPageManagerStub : public CFrontEndPageBase {
public:
    CPageManagerStub(int id, int next, bool forward) : CFrontEndPageBase(id), m_next(next) {
        m_forward = forward ? 1 : 0;
        m_eventCountdown = 0;
    }
    int HandleEvent(CVQEvent* event) override {
        if (CFrontEndPageBase::HandleEvent(event)) return kEventConsumed;
        return event->GetType() == _CVQEVT_MOUSELBUP_ ? kEventHandledDelete : kEventNotHandled;
    }
    int GetNextPage() const override { return m_next; }
    std::string GetGameFile() const override { return "scenarios\\save games\\Tuesday"; }

private:
    int m_next;
};

class PageManagerTest : public ::testing::Test {
protected:
    PageManagerTest() {
        g_settings = &m_settings;
        m_frontEnd.SetUtcClock([this] { return m_time; });
        // Each page id leads to the route table's next entry; 99 goes back.
        m_frontEnd.SetPageFactory([this](int id) {
            ++m_made[id];
            const auto next = m_routes.find(id);
            const int to = next == m_routes.end() ? 99 : next->second;
            return std::make_unique<CPageManagerStub>(id, to, to != 99);
        });
    }
    ~PageManagerTest() override { g_settings = nullptr; }

    int Click() {
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, 0, 0);
        return m_frontEnd.HandleEvent(&release);
    }
    bool SettingsSaved() {
        const bool saved = m_folder.Exists("config.vq");
        std::filesystem::remove(m_folder.GetRoot() / "config.vq");
        InvalidateDataPathCache();
        return saved;
    }
    std::vector<int> Stack() const {
        std::vector<int> ids;
        for (int i = 0; i < m_frontEnd.GetStackCount(); ++i) ids.push_back(m_frontEnd.GetStackEntry(i));
        return ids;
    }

    CWorkFolder m_folder;
    CSettings m_settings;
    CNewFrontEnd m_frontEnd;
    SUtcTimeFields m_time{2026, 12, 2, 15, 12, 30, 45, 500};
    std::map<int, int> m_routes;
    std::map<int, int> m_made;
};

TEST_F(PageManagerTest, ForwardPushesBackPopsAndOnlyBackAndStartSaveTheSettings) {
    m_routes = {{0, 4}, {4, 6}, {6, 8}, {8, 14}};
    m_frontEnd.ShowPage(0);
    EXPECT_TRUE(m_frontEnd.IsActive());
    EXPECT_EQ(Click(), kEventConsumed);
    EXPECT_EQ(Click(), kEventConsumed);
    EXPECT_EQ(Stack(), (std::vector<int>{0, 4}));
    EXPECT_EQ(m_frontEnd.GetCurrentPageId(), 6);
    EXPECT_FALSE(SettingsSaved()) << "going forward saves nothing";

    // Page 6 now goes back: the page below it comes again and the settings are saved.
    m_routes.erase(6);
    m_frontEnd.ClosePage();
    m_frontEnd.ShowPage(6);
    EXPECT_EQ(Click(), kEventConsumed);
    EXPECT_EQ(m_frontEnd.GetCurrentPageId(), 4);
    EXPECT_TRUE(m_frontEnd.IsActive());
    EXPECT_EQ(Stack(), (std::vector<int>{0}));
    EXPECT_TRUE(SettingsSaved());

    // Page 8 starts the game with its file: the stack empties and the front end steps aside.
    m_frontEnd.ClosePage();
    m_frontEnd.ShowPage(8);
    EXPECT_EQ(Click(), kEventConsumed);
    EXPECT_FALSE(m_frontEnd.IsActive());
    EXPECT_EQ(m_frontEnd.GetCurrentPage(), nullptr);
    EXPECT_EQ(m_frontEnd.GetStackCount(), 0);
    EXPECT_EQ(m_frontEnd.GetGameName(), "scenarios\\save games\\Tuesday");
    EXPECT_TRUE(SettingsSaved());
    // Without a page nothing is handled.
    EXPECT_EQ(Click(), kEventNotHandled);
}

TEST_F(PageManagerTest, AnEleventhPushIsDroppedAndAnEmptyStackLeadsToTheMainMenu) {
    for (int id = 20; id < 32; ++id) m_routes[id] = id + 1;
    m_frontEnd.ShowPage(20);
    for (int i = 0; i < 11; ++i) Click();
    EXPECT_EQ(m_frontEnd.GetCurrentPageId(), 31);
    ASSERT_EQ(m_frontEnd.GetStackCount(), CNewFrontEnd::kBackStackSize);
    EXPECT_EQ(m_frontEnd.GetStackEntry(9), 29) << "page 30 was not kept";

    // Back from a page with nothing below it: the main menu.
    m_frontEnd.ClosePage();
    m_frontEnd.ShowPage(0);
    EXPECT_EQ(m_frontEnd.GetStackCount(), 0) << "the main menu empties the stack";
    m_frontEnd.ClosePage();
    m_frontEnd.ShowPage(40);
    Click();
    EXPECT_EQ(m_frontEnd.GetCurrentPageId(), 0);
    EXPECT_TRUE(m_frontEnd.IsActive());
}

TEST_F(PageManagerTest, ThePageSwallowsItsFirstFiveEventsTicksIncluded) {
    CFrontEndPageBase page(3);
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page.HandleEvent(&tick), kEventConsumed) << i;
    EXPECT_EQ(page.HandleEvent(&release), kEventConsumed);
    EXPECT_EQ(page.HandleEvent(&release), kEventNotHandled);
    EXPECT_EQ(page.GetPageId(), 3);
    EXPECT_EQ(page.GetNextPage(), -1);
    EXPECT_EQ(page.GetGameFile(), "scenarios\\0_gc_1936");
}

TEST_F(PageManagerTest, PagesThreeAndEightTakeTheirSeedFromTheTimeOfDay) {
    EXPECT_EQ(m_frontEnd.GetSeed(), 4711);
    struct Case {
        int page;
        SUtcTimeFields time;
        uint32_t seed;
    };
    const Case cases[] = {
        {3, {2026, 12, 2, 15, 12, 30, 45, 500}, 2026u * 12 * 2 * 15 * 12 * 30 * 45 * 500},
        // The product wraps in 32 bits.
        {8, {65535, 65535, 6, 31, 23, 59, 59, 999},
         static_cast<uint32_t>(65535ull * 65535 * 6 * 31 * 23 * 59 * 59 * 999 % 4294967296ull)},
        {3, {2026, 12, 0, 13, 12, 30, 45, 500}, 0u},  // a Sunday
        {8, {2026, 12, 2, 15, 12, 30, 45, 0}, 0u},    // the full second
    };
    for (const Case& c : cases) {
        m_time = c.time;
        m_frontEnd.ClosePage();
        m_frontEnd.ShowPage(c.page);
        EXPECT_EQ(static_cast<uint32_t>(m_frontEnd.GetSeed()), c.seed) << c.page;
    }
    m_frontEnd.SetSeed(77);
    m_frontEnd.ClosePage();
    m_frontEnd.ShowPage(4);
    EXPECT_EQ(m_frontEnd.GetSeed(), 77) << "other pages keep the seed";
}

}  // namespace
