// The event database's checks: the first checks of a dated event, the random event's delay and
// who gets one, and what a check does when it falls due (re-checks, sleeping and waiting events,
// the province's controller, other machines).
#include "GameEventSupport.h"
#include "../events/NetworkRole.h"

#include "core/GameClock.h"
#include "country/politics/DomesticPolicy.h"
#include "events/net/NetEvent.h"
#include "persistence/ScenarioInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr int kGer = 3;
constexpr int kFra = 4;
constexpr int32_t kDay = 24;

class EventCheckTest : public CGameEventTest {
protected:
    EventCheckTest() {
        m_ger = &m_world.AddCountry(kGer);
        m_fra = &m_world.AddCountry(kFra);
        m_world.MakeProvinces(6);
    }
    ~EventCheckTest() override {
        SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
        DeleteScenarioInformation();
    }
    // A check of the event for the country, as the scheduler hands it over.
    int Check(int event, int country) {
        CVQGameEventEvent check(_CVQEVT_EXECUTE_EVENT_, CVQID(kIdTypeServer, 6), CVQID(kIdTypeScriptedEvent, event),
                                CVQID(kIdTypeCountry, country), 1234);
        return m_world.Events().CheckAndFireEvent(&check);
    }

    CVQCountry* m_ger = nullptr;
    CVQCountry* m_fra = nullptr;
    CNetwork m_network;
    CPeer2Peer m_peer;
};

TEST_F(EventCheckTest, DatedEventsGetTheirFirstChecks) {
    struct Case {
        const char* name;
        const char* body;
        bool inHistory;
        size_t checks;
        int32_t firstHours;  // from now; -1: not compared
    };
    const Case cases[] = {
        {"future date", "id = 11 country = GER date = { year = 1936 month = march day = 1 }"
                        " deathdate = { year = 1937 month = march day = 1 }",
         false, 1, -1},
        {"past date", "id = 12 country = GER date = { year = 1935 month = march day = 1 }"
                      " deathdate = { year = 1937 month = march day = 1 }",
         false, 1, kDay},
        {"deadline passed", "id = 13 country = GER date = { year = 1935 month = march day = 1 }"
                            " deathdate = { year = 1935 month = june day = 1 }",
         false, 0, -1},
        {"happened", "id = 14 country = GER date = { year = 1936 month = march day = 1 }"
                     " deathdate = { year = 1937 month = march day = 1 }",
         true, 0, -1},
        {"no owner", "id = 15 date = { year = 1935 month = march day = 1 }"
                     " deathdate = { year = 1937 month = march day = 1 }",
         false, 444, kDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_scheduler.RemoveAll();
        auto event = ReadEvent(c.body);
        if (c.inHistory) m_world.Events().history.AddTail(event->GetID());
        const int32_t date = event->date.GetTotalHours();
        m_world.Events().AddEvent(std::move(event));
        const auto checks = PendingChecks();
        ASSERT_EQ(checks.size(), c.checks);
        std::set<int> countries;
        for (const SPendingCheck& check : checks) {
            EXPECT_EQ(check.addressee, CVQID(kIdTypeServer, 6));
            EXPECT_TRUE(check.delayed);
            EXPECT_EQ(check.hours, c.firstHours < 0 ? date : Now() + c.firstHours);
            countries.insert(check.country);
        }
        EXPECT_EQ(countries.size(), c.checks);
        if (c.checks == 1) {
            EXPECT_EQ(checks[0].country, kGer);
        }
    }
}

TEST_F(EventCheckTest, ASavedGameBringsItsOwnChecks) {
    auto information = std::make_unique<CVQScenarioInformation>();
    information->saved = 1;
    ReplaceScenarioInformation(std::move(information));
    Add("id = 16 country = GER date = { year = 1936 month = march day = 1 } deathdate = { year = 1937 month = march day = 1 }");
    EXPECT_TRUE(PendingChecks().empty());
}

TEST_F(EventCheckTest, RandomEventsWaitByGovernment) {
    Add("id = 20 random = yes");
    g_humanPlayerFlags[kGer] = 1;
    struct Case {
        int matrixValue;  // the ideology category every cell gives
        int least, most;
    };
    const Case cases[] = {{4, 66, 198}, {0, 200, 599}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrixValue);
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), c.matrixValue);
        int least = 100000, most = -1;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            g_scheduler.RemoveAll();
            VQSrand(seed);
            m_world.Events().ScheduleRandomEvent(kGer);
            const auto checks = PendingChecks();
            ASSERT_EQ(checks.size(), 1u);
            EXPECT_EQ(checks[0].event, 20);
            EXPECT_EQ(checks[0].country, kGer);
            const int days = (checks[0].hours - Now()) / kDay;
            least = std::min(least, days);
            most = std::max(most, days);
        }
        EXPECT_GE(least, c.least);
        EXPECT_LE(most, c.most);
        // Three hundred draws reach near both ends.
        EXPECT_LE(least, c.least + 10);
        EXPECT_GE(most, c.most - 10);
    }
}

TEST_F(EventCheckTest, RandomEventsOnlyForHumanCountriesOnTheHost) {
    Add("id = 21 random = yes");
    Add("id = 22 random = yes country = FRA");
    g_humanPlayerFlags[kGer] = 1;
    g_humanPlayerFlags[163] = 1;
    g_humanPlayerFlags[443] = 1;
    struct Case {
        const char* name;
        int country;
        ERole role;
        bool scheduled;
    };
    const Case cases[] = {
        {"human", kGer, ERole::kSinglePlayer, true},
        {"host", kGer, ERole::kHost, true},
        {"client", kGer, ERole::kClient, false},
        {"computer", kFra, ERole::kSinglePlayer, false},
        {"163", 163, ERole::kSinglePlayer, false},
        {"443", 443, ERole::kSinglePlayer, false},
        {"0", 0, ERole::kSinglePlayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_scheduler.RemoveAll();
        SetNetworkRole(c.role, m_network, m_peer);
        m_world.Events().ScheduleRandomEvent(c.country);
        const auto checks = PendingChecks();
        EXPECT_EQ(checks.size(), c.scheduled ? 1u : 0u);
        // Another country's own random event is never drawn for this one.
        for (const SPendingCheck& check : checks) EXPECT_EQ(check.event, 21);
    }
}

TEST_F(EventCheckTest, FailedChecksComeAgain) {
    struct Case {
        const char* name;
        const char* body;
        int32_t again;  // hours from now; -1: no new check
    };
    const Case cases[] = {
        {"offset", "offset = 5 deathdate = { year = 1937 month = january day = 1 }", 5 * kDay},
        {"offset 0 waits a day", "deathdate = { year = 1937 month = january day = 1 }", kDay},
        {"no death date", "offset = 5", -1},
        {"death date passed", "offset = 5 deathdate = { year = 1935 month = january day = 1 }", -1},
    };
    int id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        CVQGameEvent& event = Add("id = " + std::to_string(id) + " country = GER trigger = { year = 1940 } " + c.body);
        g_scheduler.RemoveAll();
        EXPECT_EQ(Check(id, kGer), kEventConsumed);
        EXPECT_FALSE(event.active);
        const auto checks = PendingChecks();
        if (c.again < 0) {
            EXPECT_TRUE(checks.empty());
            continue;
        }
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].hours, Now() + c.again);
        EXPECT_EQ(checks[0].country, kGer);
    }
}

TEST_F(EventCheckTest, HoldingTriggersFireOnceOnTheHost) {
    CVQGameEvent& event = Add("id = 40 country = GER deathdate = { year = 1937 month = january day = 1 }"
                              " action_a = { command = { type = money value = 1 } }");
    struct Case {
        const char* name;
        ERole role;
        bool sleeping, active, fires;
    };
    const Case cases[] = {
        {"client reads nothing", ERole::kClient, false, false, false},
        {"sleeping", ERole::kSinglePlayer, true, false, false},
        {"waiting for its choice", ERole::kSinglePlayer, false, true, false},
        {"fires", ERole::kHost, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_scheduler.RemoveAll();
        SetNetworkRole(c.role, m_network, m_peer);
        event.sleeping = c.sleeping;
        event.active = c.active;
        event.country = nullptr;
        Check(40, kGer);
        EXPECT_EQ(event.country == m_ger, c.fires);
        EXPECT_TRUE(event.active == (c.fires || c.active));
        if (c.active) {
            // Looked at again the next day instead of being prepared a second time.
            const auto checks = PendingChecks();
            ASSERT_EQ(checks.size(), 1u);
            EXPECT_EQ(checks[0].hours, Now() + kDay);
        }
    }
}

TEST_F(EventCheckTest, WithoutTheCountryTheProvinceControllerIsAsked) {
    m_world.Province(2).SetController(m_fra);
    CVQGameEvent& event = Add("id = 45 province = 2 trigger = { year = 1936 }"
                              " deathdate = { year = 1937 month = january day = 1 }");
    CVQGameEvent& nowhere = Add("id = 46 province = 99 offset = 2 deathdate = { year = 1937 month = january day = 1 }");
    g_scheduler.RemoveAll();
    // The firing carries the check's country, which does not exist: nothing is read through it.
    Check(45, 300);
    EXPECT_TRUE(event.active);
    EXPECT_EQ(event.country, nullptr);
    Check(46, 300);
    EXPECT_FALSE(nowhere.active);
    const auto checks = PendingChecks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].event, 46);
    EXPECT_EQ(checks[0].hours, Now() + 3 * kDay);
}

}  // namespace

namespace {

TEST_F(EventCheckTest, PersistentEventsAreAskedAgainAfterTheirChoice) {
    struct Case {
        const char* name;
        const char* body;
        int32_t again;  // hours from now; -1: none
    };
    const Case cases[] = {
        {"offset", "offset = 30 deathdate = { year = 1938 month = january day = 1 }", 30 * kDay},
        {"offset 0 waits a day", "deathdate = { year = 1938 month = january day = 1 }", kDay},
        {"no deadline year", "", -1},
    };
    int id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        CVQGameEvent& event = Add("id = " + std::to_string(id) + " country = GER persistent = yes " + c.body);
        g_scheduler.RemoveAll();
        event.active = true;
        CVQGameEventEvent choice(_CVQEVT_SET_EVENTSELECTION_, event.GetID(), event.GetID(),
                                 CVQID(kIdTypeCountry, kGer), 0);
        event.HandleEvent(&choice);
        const auto checks = PendingChecks();
        if (c.again < 0) {
            EXPECT_TRUE(checks.empty());
            continue;
        }
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].addressee, CVQID(kIdTypeServer, 6));
        EXPECT_EQ(checks[0].hours, Now() + c.again);
        EXPECT_EQ(checks[0].country, kGer);
    }
}

TEST_F(EventCheckTest, TheDailyInventionDrawFiresOneNewInvention) {
    CVQGameEvent& had = Add("id = 61 invention = yes");
    CVQGameEvent& blocked = Add("id = 62 invention = yes trigger = { year = 1940 }");
    CVQGameEvent& fresh = Add("id = 63 invention = yes");
    m_world.Events().inventionChance = 360.0f;
    m_ger->inventions.push_back(had.GetID());
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        VQSrand(seed);
        fresh.active = false;
        m_world.Events().RunInventionStep(*m_ger);
        EXPECT_FALSE(had.active);
        EXPECT_FALSE(blocked.active);
        EXPECT_TRUE(fresh.active);
        EXPECT_EQ(fresh.country, m_ger);
    }
    // Already waiting for its choice, or on a client: nothing.
    m_world.Events().RunInventionStep(*m_ger);
    EXPECT_EQ(m_ger->inventions.size(), 1u);
    fresh.active = false;
    SetNetworkRole(ERole::kClient, m_network, m_peer);
    m_world.Events().RunInventionStep(*m_ger);
    EXPECT_FALSE(fresh.active);
    // The daily chance in 360ths.
    SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
    m_world.Events().inventionChance = -1.0f;
    m_world.Events().RunInventionStep(*m_ger);
    EXPECT_FALSE(fresh.active);
}

// An invention drawn in Germany's day step. The draw comes inside the hour's work, which every
// other machine runs before the host's copy of the firing, and each machine prepares the commands'
// targets where it fires: a network host fires behind that work too, with the capital that work
// left, and France's draw later in the same hour leaves the waiting invention alone, as it would
// an active one. Played alone, at once.
TEST_F(EventCheckTest, AnInventionDrawnInTheDaysStepFiresBehindTheHoursWorkOnAHost) {
    CVQGameEvent& invention = Add("id = 64 invention = yes action_a = { command = { type = money which = -2 value = 1 } }");
    m_world.Events().inventionChance = 360.0f;
    const auto firesSent = [&invention] {
        int sent = 0;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            sent += node->value->GetType() == _CVQEVT_EXECUTE_EVENT_ && node->value->GetAddressee() == invention.GetID();
        return sent;
    };
    for (const ERole role : {ERole::kSinglePlayer, ERole::kHost}) {
        SCOPED_TRACE(RoleName(role));
        const bool host = role == ERole::kHost;
        g_scheduler.RemoveAll();
        invention.active = false;
        SetNetworkRole(role, m_network, m_peer);
        m_ger->capital = m_ger->capitalFallback = 1;
        // The hour's work still due: a battle's round, say.
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        m_world.Events().RunInventionStep(*m_ger);
        EXPECT_EQ(firesSent(), host ? 0 : 1) << "as drawn";
        // That work moves Germany's capital, and France draws in its day step.
        m_ger->capital = m_ger->capitalFallback = 2;
        m_world.Events().RunInventionStep(*m_fra);
        ASSERT_TRUE(g_scheduler.RunOneDue());
        EXPECT_EQ(firesSent(), host ? 0 : 1) << "in the hour's work";
        g_scheduler.RunAllDue();
        EXPECT_EQ(firesSent(), 1);
        EXPECT_EQ(invention.country, m_ger);
        ASSERT_EQ(invention.GetAction(0).commands.size(), 1u);
        EXPECT_EQ(invention.GetAction(0).commands[0]->which, host ? 2 : 1);
    }
}

// A check of the same invention falls due in the hour a network host drew it for Germany (a
// command's "trigger", a persistent invention's return), while the drawn firing still waits behind
// the hour's work. Fired at once, as a single-player game's draw is, the invention would be active
// and the check would come back a day later; waiting, it is taken as active too, or it would fire
// a second time, for France, and the waiting firing would prepare its commands anew under it.
TEST_F(EventCheckTest, ACheckOfAnInventionWaitingBehindTheHoursWorkComesBackTheNextDay) {
    CVQGameEvent& invention = Add("id = 65 invention = yes deathdate = { year = 1937 month = january day = 1 }"
                                  " action_a = { command = { type = money value = 1 } }");
    m_world.Events().inventionChance = 360.0f;
    SetNetworkRole(ERole::kHost, m_network, m_peer);
    g_scheduler.RemoveAll();
    m_world.Events().RunInventionStep(*m_ger);
    EXPECT_FALSE(invention.active);
    Check(65, kFra);
    std::vector<SPendingCheck> checks = PendingChecks();
    std::erase_if(checks, [](const SPendingCheck& check) { return check.addressee != CVQID(kIdTypeServer, 6); });
    ASSERT_EQ(checks.size(), 1u) << "the check was not put off";
    EXPECT_EQ(checks[0].country, kFra);
    EXPECT_EQ(checks[0].hours, Now() + kDay);
    int fired = 0;
    for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
        fired += node->value->GetType() == _CVQEVT_EXECUTE_EVENT_ && node->value->GetAddressee() == invention.GetID();
    EXPECT_EQ(fired, 0) << "fired for France before Germany's firing ran";
    g_scheduler.RunAllDue();
    EXPECT_TRUE(invention.active);
    EXPECT_EQ(invention.country, m_ger);
    // Germany's choice made, a check fires it for France: nothing of the wait is left.
    invention.active = false;
    g_scheduler.RemoveAll();
    Check(65, kFra);
    EXPECT_TRUE(PendingChecks().empty());
    EXPECT_TRUE(invention.active);
    EXPECT_EQ(invention.country, m_fra);
}

}  // namespace
