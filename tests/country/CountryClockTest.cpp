/*
 * Checks how two neighbouring countries react to the clock, to changes of control and to finished
 * research, on a short line of provinces. The setup gives each province a holder before the areas
 * are built, because borders, trade reach and supply are all read against who controls what. Some
 * tests send an event straight to its handler, others finish a project and then run the scheduler
 * step by step to see when its effect arrives. Network roles are played through globals or a
 * scoped stack that lasts for one pass of a loop.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "NetworkStack.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "scripted/Command.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "world/AreaGraph.h"

namespace {

constexpr int kCcWest = 4;
constexpr int kCcEast = 5;

// Two countries of one government on the line 1-2-3-4: the west holds 1 and 2, the east 3 and 4.
class CountryClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(7, 2, 1, 1939));
        m_world.MakeProvinces(6);
        // Links 1-2, 2-3 and 3-4 only. Provinces 5 and 6 stay cut off unless a test links them.
        for (int id = 1; id < 4; ++id) m_world.Map().Link(id, id + 1);
        west = &m_world.AddCountry(kCcWest);
        east = &m_world.AddCountry(kCcEast);
        west->capital = 1;
        east->capital = 4;
        for (int id = 1; id <= 4; ++id) {
            CVQCountry* holder = id <= 2 ? west : east;
            CProvince& p = m_world.Province(id);
            // Told of the new holder before the controller is assigned; the null stands for a
            // province that had no controller until now.
            UpdateAreasOnControllerChange(&p, holder, nullptr);
            p.AssignOwner(holder);
            p.AssignController(holder);
        }
        BuildSeaAndLakeAreas();
        // Comes after the loop, so that the areas are formed from the final holders.
        RebuildAreas();
    }
    void TearDown() override {
        DestroyAllAreas();
        CGameClock::Stop();
    }
    static void Send(CVQCountry& country, uint16_t type) {
        CVQRecordEvent event(type, country.GetID());
        country.HandleEvent(&event);
    }

    // West finishes a project of the technology, as the day's research does.
    void WestFinishes(CTechnologyApp& technology) {
        // Callers finish a technology more than once, so the list is emptied first. Otherwise the
        // check that it was gained could pass on an earlier pass's entry.
        west->techapps.RemoveAll();
        auto project = std::make_unique<CTechnologyProject>();
        project->application = &technology;
        // Taken before the move, which empties the local pointer. The project itself stays at the
        // same address, so the reference is still good once the country owns it.
        CTechnologyProject& held = *project;
        west->application.push_back(std::move(project));
        west->FinishProject(held);
    }

    CCountryWorld m_world;
    CVQCountry* west = nullptr;
    CVQCountry* east = nullptr;
};

TEST_F(CountryClockTest, GameStartSetsUpRelationsAndBorders) {
    Send(*west, _CVQEVT_GAME_STARTED_);
    EXPECT_FLOAT_EQ(west->GetRelation(kCcEast).relation, 25.0f) << "alike governments";
    // Only the west received the event, yet the east's side of the relation is set as well.
    EXPECT_FLOAT_EQ(east->GetRelation(kCcWest).relation, 25.0f);
    EXPECT_TRUE(west->neighbours[kCcEast]);
    EXPECT_FLOAT_EQ(west->borderShare[kCcEast], 1.0f);
    EXPECT_FLOAT_EQ(west->pairFactor[kCcEast], 1.0f) << "neither at war";
}

TEST_F(CountryClockTest, TradeReachOverLandInWartime) {
    // A third country beyond the east, on province 5.
    CVQCountry& far = m_world.AddCountry(6);
    far.capital = 5;
    m_world.Map().Link(4, 5);
    CProvince& p = m_world.Province(5);
    UpdateAreasOnControllerChange(&p, &far, nullptr);
    p.AssignOwner(&far);
    p.AssignController(&far);
    RebuildAreas();
    // Puts the west at war without naming an enemy, so the reach is judged by wartime rules while
    // no relation on the way is hostile yet.
    west->SetWarSummary(1);
    CVQAlliance other;
    struct Case {
        const char* name;
        CVQAlliance* eastAlliance;
        float reach;
    };
    // Province 5 can be reached only through the east's 3 and 4, so the east's alliance alone
    // decides between a reach of 1 and 0. The east itself stays at 1 in both cases, since it
    // borders the west directly.
    const Case cases[] = {{"through the east, alike outside alliances", nullptr, 1.0f},
                          {"the east in another alliance bars the way; no port", &other, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        east->alliance = c.eastAlliance;
        west->UpdateAreaEffectivity();
        EXPECT_FLOAT_EQ(west->pairFactor[6], c.reach);
        EXPECT_FLOAT_EQ(west->pairFactor[kCcEast], 1.0f) << "a neighbour area";
    }
    // Opens the way again, so the 0 expected below can come only from the war flag. It also drops
    // the pointer to the local alliance before that goes out of scope.
    east->alliance = nullptr;
    west->GetRelation(6).war = 1;
    west->UpdateAreaEffectivity();
    EXPECT_FLOAT_EQ(west->pairFactor[6], 0.0f) << "never toward an enemy";
}

TEST_F(CountryClockTest, HourDrawsTheReserveSuppliesAtTheCapital) {
    auto model = std::make_unique<CLandDivisionTemplate>();
    model->values[5] = 48.0f;  // supplies a day
    m_world.Rules().divisionModels[0].push_back(std::move(model));
    west->divisions.push_back(std::make_unique<CDivision>(0, "reserve"));
    // The division's own need counts, once: 48 a day at full strength.
    CDivision& reserve = *west->divisions.back();
    // Full strength, so the need is not scaled down.
    reserve.m_maxStrength = reserve.m_strength = 100.0f;
    reserve.m_supplyConsumption = 48.0f;
    // 48 a day is 2 an hour, so 10 falls to 8. The model and the division both carry 48; counting
    // both would take 4 and leave 6.
    west->supplies = 10.0f;
    Send(*west, _CVQEVT_TIMER_HOUR_);
    EXPECT_FLOAT_EQ(west->supplies, 8.0f);
    EXPECT_FLOAT_EQ(west->supplyConsumedToday, 2.0f);
}

TEST_F(CountryClockTest, ChangeOfControlEventMovesTheProvince) {
    CVQRecordEvent event(_CVQEVT_PROVCHANGECONTROL_, east->GetID());
    // The province's id sits at byte 26, and the addressee is the country that gains control.
    event.SetI32(26, 2);
    EXPECT_EQ(east->HandleEvent(&event), kEventConsumed);
    EXPECT_EQ(m_world.Province(2).GetController(), east);
    // The loser's list must shrink in the same step, or both countries would count province 2 as
    // theirs.
    EXPECT_EQ(west->controlledprovinces, std::vector<int>{1});
    EXPECT_EQ(m_world.Province(2).GetArea(), m_world.Province(3).GetArea()) << "the areas follow";
    // Borders are worked out again in the hour. Province 1 now touches only province 2, which the
    // east controls.
    Send(*west, _CVQEVT_TIMER_HOUR_);
    EXPECT_FLOAT_EQ(west->borderShare[kCcEast], 1.0f) << "still owned by the west";
}

// A province given by treaty keeps its control date; its occupation ends only where the province
// is the receiver's national province.
TEST_F(CountryClockTest, AGivenProvinceKeepsItsControlDateAndTheOccupationOfAForeignLand) {
    struct SCase {
        const char* name;
        bool national;
        float occupation;
    };
    const SCase cases[] = {{"foreign land", false, 7.0f}, {"national land", true, 0.0f}};
    const CGameDate controlled(0, 0, 0, 1937);
    // Each case takes a fresh province, 1 and then 2, because the first has already passed to the
    // east.
    int province = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CProvince& p = m_world.Province(province);
        // Lies before the clock's 1939, so a handler that stamped the current date would be
        // noticed.
        p.controlDate = controlled;
        p.revoltRisk = 7.0f;
        // Replaces the whole list, so in the foreign case no province is national to the receiver.
        east->nationalprovinces = c.national ? std::vector<int>{province} : std::vector<int>{};
        CVQRecordEvent event(_CVQEVT_PROVGIVEN_, east->GetID());
        event.SetI32(26, province);
        east->HandleEvent(&event);
        EXPECT_EQ(p.GetOwner(), east);
        EXPECT_EQ(p.controlDate.GetTotalHours(), controlled.GetTotalHours());
        EXPECT_FLOAT_EQ(p.revoltRisk, c.occupation);
        ++province;
    }
}

// A finished project's effects that change the world directly (here partisan activity in a
// province) are applied on every machine: the host's walk cannot send them.
TEST_F(CountryClockTest, AFinishedProjectChangesTheWorldAlikeOnHostAndClient) {
    CTechnologyApp technology;
    technology.SetID(CVQID(kIdTypeTechnology, 501));
    technology.effects = std::make_unique<CVQCommandList>();
    auto partisans = std::make_unique<CVQCommand>();
    partisans->type = 99;  // partisan activity set to the value
    partisans->which = 2;
    partisans->value = 7.0f;
    technology.effects->commands.push_back(std::move(partisans));
    for (const bool client : {false, true}) {
        SCOPED_TRACE(client ? "client" : "host");
        CPeer2Peer peer;
        peer.m_networkGame = 1;
        CNetwork network(!client);
        // Only the client pass installs the network globals; the other pass runs with both left
        // null.
        if (client) {
            g_peer = &peer;
            g_network = &network;
        }
        // The project sets the value to 7, so it is put back to 0 to make each pass prove its own
        // change.
        m_world.Province(2).revoltRisk = 0.0f;
        WestFinishes(technology);
        EXPECT_TRUE(west->techapps.Contains(technology.GetID()));
        EXPECT_FLOAT_EQ(m_world.Province(2).revoltRisk, 7.0f);
        // Both globals point at objects of this pass and must be cleared before those are
        // destroyed.
        g_network = nullptr;
        g_peer = nullptr;
        // The queue is global too, so events left by one pass would otherwise still be there in
        // the next.
        g_scheduler.RemoveAll();
    }
}

// A finished project that hands a province over. The project finishes in the day's step, inside
// the hour's dated work, which every other machine runs before the host's copy of the hand-over:
// a network host hands it over behind that work too, and sends it once. Played alone, at once.
TEST_F(CountryClockTest, AProjectsHandOverWaitsBehindTheHoursWorkOnAHostAsOnEveryOtherMachine) {
    struct Case {
        const char* name;
        int command;  // 17 owner and control, 18 control
        bool host;
        int owner;  // the province's owner after the hour
    };
    // Command 18 moves control only, so the west remains owner to the end, whereas 17 moves both.
    // The role decides when this happens, not how it ends.
    const Case kCases[] = {{"control, single player", 18, false, kCcWest},
                           {"control, host", 18, true, kCcWest},
                           {"owner and control, single player", 17, false, kCcEast},
                           {"owner and control, host", 17, true, kCcEast}};
    CProvince& province = m_world.Province(2);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Returns the province to the west, since the pass before left it with the east. The areas
        // are told first, while the province still names its old controller.
        UpdateAreasOnControllerChange(&province, west, province.GetController());
        province.SetOwner(west, false);
        province.SetController(west, false);
        CTechnologyApp technology;
        technology.SetID(CVQID(kIdTypeTechnology, 502));
        technology.effects = std::make_unique<CVQCommandList>();
        auto handOver = std::make_unique<CVQCommand>();
        handOver->type = c.command;
        handOver->which = kCcEast;
        handOver->value = 2.0f;
        technology.effects->commands.push_back(std::move(handOver));
        const SNetworkStack host(c.host ? ENetworkSeat::kHost : ENetworkSeat::kAlone);
        // Empties what is waiting to be sent, so the count at the end covers only this hand-over.
        g_scheduler.FlushOutgoing();
        // The hour's work still due: a battle's round, say.
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        WestFinishes(technology);
        EXPECT_EQ(province.GetControllerId(), c.host ? kCcWest : kCcEast) << "as the project finished";
        // Runs just the map refresh that was queued before the project finished. On a host the
        // hand-over waits behind it, so the west must still be in control afterwards.
        ASSERT_TRUE(g_scheduler.RunOneDue());
        EXPECT_EQ(province.GetControllerId(), c.host ? kCcWest : kCcEast) << "in the hour's work";
        g_scheduler.RunAllDue();
        EXPECT_EQ(province.GetControllerId(), kCcEast);
        EXPECT_EQ(province.GetOwnerId(), c.owner);
        // Both commands go out as the same kind of event. A count of 2 would mean the hand-over
        // was sent both when the project finished and when it was carried out.
        int sent = 0;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            sent += node->value->GetType() == _CVQEVT_PROVCHANGECONTROL_;
        EXPECT_EQ(sent, 1);
    }
}

}  // namespace
