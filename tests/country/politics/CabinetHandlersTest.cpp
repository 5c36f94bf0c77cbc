// The country's cabinet, leader and research-team handlers, and a minister's death.
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/TechnologyTeam.h"

namespace {

constexpr int kCabinetCountry = 4;

// Events go through HandleEvent, so these tests also cover the step from event type to handler,
// which a direct call would miss.
class CabinetHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 3, 1, 1941));
        m_world.Rules();
        m_world.MakeProvinces(4);
        m_country = &m_world.AddCountry(kCabinetCountry);
        g_humanPlayerFlags[kCabinetCountry] = 2;  // a person plays it, on another machine
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        // Destroys the leaders, so a test must first drop pointers to them that would otherwise be
        // used later.
        g_leaders.clear();
        CGameClock::Stop();
    }

    // The minister is only registered in the rules' pool. A test seats him by writing his identity
    // into ministers, or lets him wait for a post by adding a CMinisterReplacement.
    CMinister& Minister(const char* name, int position) {
        auto* minister = new CMinister;
        minister->SetName(name);
        minister->AssignNewID();
        minister->country = kCabinetCountry;
        minister->position = position;
        m_world.Rules().ministerPool.AddTail(minister);
        return *minister;
    }
    // Takes the event over, so it is destroyed once handled and results have to be read from the
    // country.
    int Handle(std::unique_ptr<CVQEvent> event) { return m_country->HandleEvent(event.get()); }
    std::unique_ptr<CVQEvent> MinisterEvent(uint16_t type, int position, const CVQID& minister, uint8_t flag) {
        CVQChangeMinisterEventData record;
        record.header = CommandHeader(type, m_country->GetID());
        record.position = position;
        record.minister = minister;
        record.flag = flag;
        return std::make_unique<CVQChangeMinisterEvent>(record);
    }
    std::unique_ptr<CVQRecordEvent> ObjectEvent(uint16_t type, const CVQID& object, int value = 0) {
        auto event = std::make_unique<CVQRecordEvent>(type, m_country->GetID());
        event->SetID(Rec::kIdentityObject, object).SetI32(Rec::kIdentityValue, value);
        return event;
    }
    // Counts entries instead of looking for one, so that a minister listed twice is noticed. A
    // removed node can still be linked into the list, which is why the flag is tested before the
    // value.
    int PoolCount(const CVQID& minister) const {
        int count = 0;
        for (auto* node = m_country->ministerReplacements.GetHeadNode(); node; node = node->next)
            count += !node->removed && node->value && node->value->minister == minister;
        return count;
    }

    CCountryWorld m_world;
    CVQCountry* m_country = nullptr;
};

// Choosing the man who already holds the post is no change of minister: he joins the replacement
// list, while the post, its lock date and the dissent stay as they were.
TEST_F(CabinetHandlersTest, NamingTheCurrentMinisterOnlyPoolsHim) {
    CMinister& current = Minister("Current", 2);
    m_country->ministers[2] = current.GetID();
    const CGameDate lock = m_country->minister_changed[2];
    m_country->dissent = 10.0f;
    Handle(MinisterEvent(_CVQEVT_CHANGE_MINISTER_, 2, current.GetID(), 1));
    EXPECT_EQ(PoolCount(current.GetID()), 1);
    EXPECT_EQ(m_country->ministers[2], current.GetID());
    EXPECT_EQ(m_country->minister_changed[2].GetTotalHours(), lock.GetTotalHours());
    EXPECT_FLOAT_EQ(m_country->dissent, 10.0f);

    // Another minister takes the post; the old one is pooled only once.
    CMinister& next = Minister("Next", 2);
    Handle(MinisterEvent(_CVQEVT_CHANGE_MINISTER_, 2, next.GetID(), 0));
    EXPECT_EQ(m_country->ministers[2], next.GetID());
    // He was listed by the first event already, so leaving the post must not add a second entry.
    EXPECT_EQ(PoolCount(current.GetID()), 1);
    // A position outside the cabinet changes nothing.
    EXPECT_EQ(Handle(MinisterEvent(_CVQEVT_CHANGE_MINISTER_, 10, current.GetID(), 0)), kEventConsumed);
}

// Names are matched without regard to case, so killing Smith also removes SMITH, who would
// otherwise have been next for post 1. Jones waits for post 3 and is not moved over, which leaves
// a generic minister to fill the gap.
TEST_F(CabinetHandlersTest, AKilledMinisterTakesEveryNamesakeAndIsReplaced) {
    CMinister& doomed = Minister("Smith", 1);
    CMinister& namesake = Minister("SMITH", 1);
    CMinister& other = Minister("Jones", 3);
    m_country->ministers[1] = doomed.GetID();
    m_country->ministerReplacements.AddTail(new CMinisterReplacement(namesake.GetID(), 1));
    m_country->ministerReplacements.AddTail(new CMinisterReplacement(other.GetID(), 3));
    // The identities are copied because the handler deletes both ministers, and their references
    // must not be read afterwards.
    const CVQID doomedId = doomed.GetID();
    const CVQID namesakeId = namesake.GetID();
    m_world.Rules().miscEconomy[94] = 30.0f;  // the lock after the country's own choice, in days

    auto kill = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_MINISTER_, m_country->GetID());
    kill->SetID(Rec::kPayload, doomedId);
    EXPECT_EQ(Handle(std::move(kill)), kEventConsumed);

    EXPECT_EQ(PoolCount(namesakeId), 0);
    EXPECT_EQ(LookupDynamicObject(namesakeId), nullptr);
    // Nobody else waits for post 1: a generic minister under the doomed holder's identity.
    auto* generic = dynamic_cast<CMinister*>(LookupDynamicObject(doomedId));
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(m_country->ministers[1], doomedId);
    // The expected lock is the current date plus the 30 days set above, the same as after a choice
    // made by the country.
    CGameDate locked = GetCurrentDate();
    locked.AddDays(30);
    EXPECT_EQ(m_country->minister_changed[1].GetTotalHours(), locked.GetTotalHours()) << "seated as a change of minister";
    EXPECT_EQ(generic->loyalty, 3);
    EXPECT_EQ(generic->year, 1900);
    EXPECT_EQ(generic->picture, "unknown");
    EXPECT_EQ(generic->position, 1);
    EXPECT_TRUE(m_world.Rules().ministerPool.Contains(generic));
    EXPECT_EQ(PoolCount(other.GetID()), 1);

    // A minister that no longer exists changes nothing.
    auto again = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_MINISTER_, m_country->GetID());
    // The namesake died with the first event, so his identity now leads nowhere; the event is
    // still consumed.
    again->SetID(Rec::kPayload, namesakeId);
    EXPECT_EQ(Handle(std::move(again)), kEventConsumed);
    EXPECT_EQ(m_country->ministers[1], doomedId);
}

// A killed holder whose post someone waits for: the waiting minister is seated and the dead
// holder's identity is not left on the replacement list.
TEST_F(CabinetHandlersTest, AKilledHolderIsNotPooledWhenSomeoneWaitsForHisPost) {
    // Both have position 2, which is what makes Jones a candidate here; with another position the
    // post would go to a generic minister.
    CMinister& doomed = Minister("Smith", 2);
    CMinister& waiting = Minister("Jones", 2);
    m_country->ministers[2] = doomed.GetID();
    m_country->ministerReplacements.AddTail(new CMinisterReplacement(waiting.GetID(), 2));
    const CVQID doomedId = doomed.GetID();

    auto kill = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_MINISTER_, m_country->GetID());
    kill->SetID(Rec::kPayload, doomedId);
    EXPECT_EQ(Handle(std::move(kill)), kEventConsumed);

    EXPECT_EQ(m_country->ministers[2], waiting.GetID());
    // Unlike a generic replacement, the waiting minister brings his own identity, so the dead
    // man's is free of any object.
    EXPECT_EQ(LookupDynamicObject(doomedId), nullptr);
    EXPECT_EQ(PoolCount(doomedId), 0);
    // Taking the post does not remove the new holder from the replacement list.
    EXPECT_EQ(PoolCount(waiting.GetID()), 1);
}

TEST_F(CabinetHandlersTest, TeamsTakeTheirSlotSleepAndWake) {
    // With three slots the highest index is 2, and the request for slot 99 is brought down to it.
    m_country->team_slots.assign(3, CVQID());
    auto* team = new CTechnologyTeam;
    team->AssignNewID();
    team->m_country = kCabinetCountry;
    m_country->tech_team.AddTail(team);
    m_country->m_researchSpending = 50.0f;  // a stale figure: no project is running
    Handle(ObjectEvent(_CVQEVT_ACTIVATE_TEAM_, team->GetID(), 99));
    EXPECT_EQ(m_country->team_slots[2], team->GetID()) << "slot 99 is the last slot";
    EXPECT_FLOAT_EQ(m_country->m_researchSpending, 0.0f) << "the spending is counted again";

    // Sleeping and waking work through the years alone. A start year of 2001 puts the team beyond
    // the clock's 1941, and waking gives it 1940 to 2002, which includes that year again.
    Handle(ObjectEvent(_CVQEVT_SLEEP_TEAM_, team->GetID()));
    EXPECT_EQ(team->m_startYear, 2001);
    Handle(ObjectEvent(_CVQEVT_WAKE_TEAM_, team->GetID()));
    EXPECT_EQ(team->m_startYear, 1940);
    EXPECT_EQ(team->m_endYear, 2002);
    EXPECT_TRUE(team->m_changed);

    // A team of another country takes no slot here.
    CTechnologyTeam foreign;
    foreign.AssignNewID();
    // Slot 0 exists and is still empty, so the refusal can only come from the team, which is not
    // in this country's tech_team.
    Handle(ObjectEvent(_CVQEVT_ACTIVATE_TEAM_, foreign.GetID(), 0));
    EXPECT_NE(m_country->team_slots[0], foreign.GetID());
}

// Both event types take the leader off leadertable. Type 153 keeps him, marked dormant, while
// _CVQEVT_KILL_LEADER_ destroys him, after which his identity finds nothing.
TEST_F(CabinetHandlersTest, ADormantLeaderStaysInThePoolAKilledOneIsGone) {
    struct Case {
        uint16_t type;
        bool kept;
    };
    for (const Case& c : {Case{153, true}, Case{_CVQEVT_KILL_LEADER_, false}}) {
        g_leaders.push_back(std::make_unique<CVQLeader>());
        CVQLeader& leader = *g_leaders.back();
        leader.AssignNewId();
        leader.m_countryId = kCabinetCountry;
        leader.m_country = m_country;
        // Copied now, because the leader may be gone once the event is handled. For the same
        // reason m_dormant is read below only where he is kept.
        const CVQID id = leader.GetID();
        m_country->leadertable.AddTail(&leader);
        auto kill = std::make_unique<CVQRecordEvent>(c.type, m_country->GetID());
        kill->SetID(Rec::kPayload, id);
        Handle(std::move(kill));
        EXPECT_FALSE(m_country->leadertable.Contains(&leader)) << c.type;
        EXPECT_EQ(LookupIdentity(id) != nullptr, c.kept) << c.type;
        if (c.kept) {
            EXPECT_TRUE(leader.m_dormant);
        }
    }
    // Drops plain pointers to leaders before TearDown destroys the leaders themselves.
    m_country->dormant_leaders.RemoveAll();
}

// Promotion lowers the rank number by one, from 2 to 1, and costs one point of skill, from 3 to 2,
// unless the event asks to keep it. A leader of another country keeps both figures.
TEST_F(CabinetHandlersTest, OnlyTheCountrysOwnLeaderIsPromoted) {
    struct Case {
        int country;
        bool keepSkill;
        int rank, skill;  // after the order
    };
    const Case cases[] = {{kCabinetCountry, true, 1, 3}, {kCabinetCountry, false, 1, 2}, {kCabinetCountry + 1, false, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        g_leaders.push_back(std::make_unique<CVQLeader>());
        CVQLeader& leader = *g_leaders.back();
        leader.AssignNewId();
        leader.m_countryId = c.country;
        leader.m_rank = 2;
        leader.m_skill = 3;
        leader.m_maxSkill = 5;
        Handle(std::make_unique<CVQPromoteLeaderEvent>(
            CVQPromoteLeaderEventData{CommandHeader(_CVQEVT_PROMOTE_LEADER_, m_country->GetID()), leader.GetID(),
                                      static_cast<uint8_t>(c.keepSkill ? 1 : 0)}));
        EXPECT_EQ(leader.m_rank, c.rank);
        EXPECT_EQ(leader.m_skill, c.skill);
    }
}

TEST_F(CabinetHandlersTest, ANewLeaderLocksTheChangeOnlyWhereAPersonPlays) {
    constexpr int kCabinetComputer = 5;
    // The length of the lock in days, which the arrival date is compared with below.
    m_world.Rules().miscEconomy[98] = 30.0f;
    CVQCountry& computer = m_world.AddComputer(kCabinetComputer);
    struct Case {
        const char* name;
        CVQCountry* country;
        const char* playerName;
        uint8_t flag;
        bool locked;
    };
    const Case kCases[] = {
        {"a country not AI-run", m_country, "", 1, true},
        {"AI-run without a player", &computer, "", 1, false},
        {"AI-run with a player's name", &computer, "Ada", 1, true},
        {"no lock asked", m_country, "", 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.country->playerName = c.playerName;
        CVQUnit* unit = c.country->AdoptUnit(MakeUnit(kUnitLand, c.country->GetIndex()));
        unit->AssignNewID();
        g_leaders.push_back(std::make_unique<CVQLeader>());
        CVQLeader& leader = *g_leaders.back();
        leader.AssignNewId();
        leader.m_countryId = c.country->GetIndex();
        auto replace = std::make_unique<CVQRecordEvent>(_CVQEVT_REPLACE_LEADER_, c.country->GetID());
        replace->SetID(26, unit->GetID()).SetID(34, leader.GetID()).SetU8(42, c.flag);
        c.country->HandleEvent(replace.get());
        ASSERT_EQ(unit->m_leader, &leader);
        // The difference in days is compared with 30 first, and that answer with c.locked. An
        // unlocked case therefore only demands some other difference than 30.
        EXPECT_EQ(unit->m_leaderArrival.GetTotalDays() - GetCurrentDate().GetTotalDays() == 30, c.locked);
        // Both ends are cut by hand, because the unit stays with its country while TearDown
        // destroys the leader.
        unit->ClearLeader();
        leader.m_unit = nullptr;
    }
}

}  // namespace
