// The country's production-queue handlers: the order of the queue, run lengths and their caps,
// the building merge, cancellations and the research queue.
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/economy/Development.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "platform/Timer.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

namespace {

constexpr int kMaker = 6;

// Items go straight into the country's queue and events go straight to HandleEvent, so a handler's
// effect can be checked as soon as the call returns. The events name items and projects by id, so
// anything a test wants handled needs an identity first.
class ProductionHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // A set date gives the due dates of building orders a known starting day; the merge test
        // then compares such dates in hours.
        g_gameClock->SetDate(CGameDate(7, 2, 1, 1939));
        m_world.MakeProvinces(4);
        maker = &m_world.AddCountry(kMaker);
        // Provinces 1 to 3 are both owned and controlled by the country; the building orders below
        // go to 2 and 3.
        for (int id = 1; id <= 3; ++id) {
            m_world.Map().SetOwner(id, kMaker);
            m_world.Map().SetController(id, kMaker);
            maker->ownedprovinces.push_back(id);
        }
        maker->manpower = 1000.0f;
    }
    void TearDown() override {
        // Items hold a plain pointer to their owner, so they are deleted while the country and the
        // clock still exist. m_world itself is destroyed only after TearDown has run.
        maker->GetDevelopments().clear();
        if (g_gameClock) CGameClock::Stop();
    }

    // The id is assigned before the item is queued, because Handle addresses it by that id. The
    // queue takes ownership, so the result is read back from its end and not from the moved-from
    // argument. The reference holds until the item is deleted, whatever its place in the queue.
    CDevelopment& AddItem(std::unique_ptr<CDevelopment> item, int size = 3) {
        item->AssignNewID();
        item->owner = maker;
        item->size = size;
        maker->GetDevelopments().push_back(std::move(item));
        return *maker->GetDevelopments().back();
    }

    // Raw pointers in queue order, so a test compares the identity of the items and not their
    // contents.
    std::vector<CDevelopment*> Queue() const {
        std::vector<CDevelopment*> order;
        for (const auto& item : maker->GetDevelopments()) order.push_back(item.get());
        return order;
    }

    // These handlers share one layout: the item's id at 26 and a 32-bit value at 34. A
    // cancellation has no use for a value here and passes 0.
    int Handle(uint16_t type, const CDevelopment& item, int value) {
        CVQRecordEvent event(type, maker->GetID());
        event.SetID(26, item.GetID()).SetI32(34, value);
        return maker->HandleEvent(&event);
    }

    // A start order for a building of the type in the province, `count` levels.
    int StartBuilding(int type, int province, int count) {
        // The new item's id is one past the generator's, and the generator is moved on by one as
        // well, so two orders in a row never carry the same id. The 10 at offset 107 is the length
        // in days of the whole order, not of a level: joining three levels to an item moves its
        // date by 10 days.
        CVQRecordEvent event(_CVQEVT_START_DEVELOPMENT_, maker->GetID());
        CVQID id = g_nextDynamicId;
        ++id.id;
        ++g_nextDynamicId.id;
        event.SetID(26, maker->GetID())
            .SetID(34, id)
            .SetU8(42, static_cast<uint8_t>(type))
            .SetU16(48, static_cast<uint16_t>(province))
            .SetText(50, 50, "Works")
            .SetU8(100, 255)
            .SetU8(106, static_cast<uint8_t>(count))
            .SetI32(107, 10)
            .SetF32(111, 1.0f)
            .SetI32(119, 2);
        return maker->HandleEvent(&event);
    }

    CCountryWorld m_world;
    CVQCountry* maker = nullptr;
};

TEST_F(ProductionHandlersTest, PriorityMovesKeepTheQueueAtItsEnds) {
    CDevelopment& a = AddItem(std::make_unique<CDivisionDevelopment>());
    CDevelopment& b = AddItem(std::make_unique<CDivisionDevelopment>());
    CDevelopment& c = AddItem(std::make_unique<CDivisionDevelopment>());
    struct Case {
        const char* name;
        CDevelopment* item;
        int move;
        std::vector<CDevelopment*> after;
    };
    // The cases run on one queue, so each starts from the order the one before it left. A positive
    // move goes towards the head: from a b c, moving b by 1 gives b a c, -999 then gives a c b,
    // and 999 brings b a c back. A move at either end, or one with no meaning such as 7, is
    // consumed all the same and changes nothing.
    const Case cases[] = {
        {"the head one place forward", &a, 1, {&a, &b, &c}},
        {"the tail one place back", &c, -1, {&a, &b, &c}},
        {"the middle forward", &b, 1, {&b, &a, &c}},
        {"to the tail", &b, -999, {&a, &c, &b}},
        {"to the head", &b, 999, {&b, &a, &c}},
        {"an unknown move", &a, 7, {&b, &a, &c}},
        {"the middle back", &a, -1, {&b, &c, &a}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(Handle(_CVQEVT_PRIO_DEVELOPMENT_, *cs.item, cs.move), kEventConsumed);
        EXPECT_EQ(Queue(), cs.after);
    }
}

TEST_F(ProductionHandlersTest, RunLengthsKeepTheirBounds) {
    CDevelopment& divisions = AddItem(std::make_unique<CDivisionDevelopment>(), 5);
    divisions.done = 2;
    struct Case {
        const char* name;
        int change;
        int size;
    };
    // The change is added to the current size and the sum is held between the delivered count and
    // 999. Here 5 - 10 = -5 becomes 2, then 2 + 7 = 9, then 9 + 5000 becomes 999. The last cut is
    // the largest that still fits after the sum: 999 - 2147483647 stays inside 32 bits.
    const Case cases[] = {
        {"shortened below the delivered count", -10, 2},
        {"no change", 0, 2},
        {"lengthened", 7, 9},
        {"never above 999", 5000, 999},
        {"a huge cut stops at the delivered count", -2147483647, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle(_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, divisions, c.change);
        EXPECT_EQ(divisions.size, c.size);
    }
}

TEST_F(ProductionHandlersTest, ReactorsAndRocketSitesShareTheCountrysLimit) {
    // Unlike the run length above, a change that passes this limit is refused whole and not cut to
    // fit: 2 + 3 = 5 leaves the size at 2, while 2 + 2 = 4 just reaches the limit and is taken.
    maker->max_reactor_size = 4;
    auto reactor = std::make_unique<CProvinceDevelopment>();
    reactor->type = 9;
    CDevelopment& item = AddItem(std::move(reactor), 2);
    Handle(_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, item, 3);
    EXPECT_EQ(item.size, 2) << "2 planned + 3 would pass the limit of 4";
    Handle(_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, item, 2);
    EXPECT_EQ(item.size, 4);
}

TEST_F(ProductionHandlersTest, ASecondBuildingOrderForTheSameProvinceJoinsTheFirst) {
    ASSERT_EQ(StartBuilding(3, 2, 2), kEventConsumed);
    ASSERT_EQ(maker->GetDevelopments().size(), 1u);
    CDevelopment& first = *maker->GetDevelopments().front();
    // Taken as a number before the second order, because joining changes the date of this same
    // item in place.
    const int32_t due = first.date.GetTotalHours();
    StartBuilding(3, 2, 3);
    EXPECT_EQ(maker->GetDevelopments().size(), 1u);
    EXPECT_EQ(first.size, 5);
    EXPECT_EQ(first.date.GetTotalHours(), due + 10 * 24);
    // The count travels in one byte, so a maximum above 200 is replaced by 250. Added to the 5
    // levels already planned, either count goes past the maximum.
    StartBuilding(3, 2, GetBuildingMaxLevel(3) > 200 ? 250 : static_cast<int>(GetBuildingMaxLevel(3)));
    EXPECT_EQ(first.size, 5) << "passing the maximum level leaves the first item untouched";
    StartBuilding(3, 3, 1);
    EXPECT_EQ(maker->GetDevelopments().size(), 2u) << "another province, another item";
}

TEST_F(ProductionHandlersTest, ACancelledPieceForPlacingByHandIsKept) {
    // Two finished pieces still wait to be placed, so the cancelled item stays in the queue to
    // hold them. Its size drops from 4 to the 1 already delivered, and its 5 manpower returns to
    // the country's 1000.
    auto pieces = std::make_unique<CProvinceDevelopment>();
    pieces->remaining = 2;
    CDevelopment& kept = AddItem(std::move(pieces), 4);
    kept.done = 1;
    kept.manpower = 5.0f;
    Handle(_CVQEVT_CANCEL_DEVELOPMENT_, kept, 0);
    ASSERT_EQ(maker->GetDevelopments().size(), 1u);
    EXPECT_TRUE(kept.waitingforclosure);
    EXPECT_EQ(kept.size, 1);
    EXPECT_FLOAT_EQ(maker->manpower, 1005.0f) << "the manpower comes back";

    CDevelopment& dropped = AddItem(std::make_unique<CDivisionDevelopment>());
    dropped.halted = true;
    dropped.manpower = 7.0f;
    // This item leaves the queue, so the reference must not be used after the call.
    Handle(_CVQEVT_CANCEL_DEVELOPMENT_, dropped, 0);
    EXPECT_EQ(maker->GetDevelopments().size(), 1u);
    EXPECT_FLOAT_EQ(maker->manpower, 1005.0f) << "an item still waiting took no manpower";
}

TEST_F(ProductionHandlersTest, SpeedStepAndCloseWhenDoneFollowTheOrder) {
    CDevelopment& item = AddItem(std::make_unique<CConvoyDevelopment>());
    Handle(_CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, item, 2);
    EXPECT_EQ(item.speed_step, 2);
    // 2 is the highest step a convoy item takes, so 3 leaves the value as it was.
    Handle(_CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, item, 3);
    EXPECT_EQ(item.speed_step, 2) << "above the item's maximum";
    Handle(_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, item, 0);
    EXPECT_FALSE(item.close_when_finished);
    Handle(_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, item, 1);
    EXPECT_TRUE(item.close_when_finished);
}

TEST_F(ProductionHandlersTest, AProjectStartedInPlayIsUnderWay) {
    CTechnologyApp technology;
    technology.SetID(CVQID(kIdTypeTechnology, 1750));
    technology.AddComponent(std::make_unique<CTechnologyComponent>());
    CTechnologyTeam team;
    team.AssignNewID();
    team.m_country = kMaker;
    // The id lies 1000 past the generator's next one, clear of the ids handed out in this test.
    CVQID project = g_nextDynamicId;
    project.id += 1000;
    CVQRecordEvent start(_CVQEVT_START_PROJECT_, maker->GetID());
    start.SetID(26, maker->GetID()).SetID(34, technology.GetID()).SetID(42, project).SetID(50, team.GetID());
    maker->HandleEvent(&start);
    ASSERT_EQ(maker->application.size(), 1u);
    EXPECT_TRUE(maker->application.front()->status) << "it is saved as ongoing, not halted";
    EXPECT_TRUE(team.IsBusy());
    // The project was started from a technology and a team that are locals of this test. They end
    // with the test body, before TearDown, so the project has to go first.
    maker->application.clear();
}

TEST_F(ProductionHandlersTest, ProjectsMoveToTheHeadAndLeaveWhenCancelled) {
    for (int i = 0; i < 3; ++i) {
        maker->application.push_back(std::make_unique<CTechnologyProject>());
        maker->application.back()->AssignNewID();
        maker->application.back()->country = maker;
    }
    CTechnologyProject* last = maker->application.back().get();
    // A project goes from the tail to the head in one event, with no distance to give. This event
    // has the country at 26 and the project at 34, whereas the cancellation below has the project
    // at 26.
    CVQRecordEvent prio(_CVQEVT_PRIO_PROJECT_, maker->GetID());
    prio.SetID(26, maker->GetID()).SetID(34, last->GetID());
    maker->HandleEvent(&prio);
    EXPECT_EQ(maker->application.front().get(), last);
    CVQRecordEvent cancel(_CVQEVT_CANCEL_PROJECT_, maker->GetID());
    cancel.SetID(26, last->GetID());
    maker->HandleEvent(&cancel);
    EXPECT_EQ(maker->application.size(), 2u);
    // The first cancellation has removed the project, so `last` is no longer used here; the event
    // still carries the id, which now matches nothing.
    maker->HandleEvent(&cancel);
    EXPECT_EQ(maker->application.size(), 2u) << "a project already gone changes nothing";
    maker->application.clear();
}

}  // namespace
