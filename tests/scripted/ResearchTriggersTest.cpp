// The conditions on research, flags, event history and the calendar.
#include "TriggerWorld.h"

#include "ai/Preferences.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only Germany and France exist in this world, and neither has provinces. A case that names
// another country, such as ITA, therefore asks about one that is not there.
class ResearchTriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ger = &m_world.AddCountry(3);
        m_fra = &m_world.AddCountry(2);
    }

    bool Holds(const std::string& text, CVQCountry* country) {
        return CTriggerWorld::Parse(text)->Evaluate(country);
    }

    CTriggerWorld m_world;
    CVQCountry* m_ger = nullptr;
    CVQCountry* m_fra = nullptr;
};

TEST_F(ResearchTriggersTest, KnownAndActiveTechnologies) {
    m_ger->techapps.AddTail(CVQID(kIdTypeTechnology, 1234));
    m_fra->deactivate.AddTail(CVQID(kIdTypeTechnology, 55));
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
    };
    // technology looks for the id among the known ones, while is_tech_active only asks whether it
    // has been deactivated, so the unknown 999 counts as active. The missing ITA makes its case
    // false instead of falling back to the asked Germany, which does know 1234.
    const Case cases[] = {
        {"technology = 1234", m_ger, true},
        {"technology = 1234", m_fra, false},
        {"technology = { country = GER value = 1234 }", m_fra, true},
        {"technology = { country = ITA value = 1234 }", m_ger, false},
        {"is_tech_active = 999", m_ger, true},  // never researched
        {"is_tech_active = 55", m_fra, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
}

TEST_F(ResearchTriggersTest, TeamsByTheirYearsAndSlots) {
    CTechnologyTeam team;
    team.SetID(CVQID(kIdTypeTechTeam, 40));
    team.m_startYear = 1936;
    team.m_endYear = 1942;
    // The start year belongs to the team's time and the end year does not: it is there in 1936 and
    // gone as soon as 1942 begins.
    m_world.SetDate(CGameDate(0, 0, 0, 1936));
    EXPECT_TRUE(Holds("tech_team = 40", nullptr));
    m_world.SetDate(CGameDate(0, 0, 0, 1942));
    EXPECT_FALSE(Holds("tech_team = 40", nullptr));
    // No team has the id 41, which makes both conditions false and is not an error.
    EXPECT_FALSE(Holds("tech_team = 41", nullptr));
    EXPECT_FALSE(Holds("tech_team_active = 41", nullptr));
}

TEST_F(ResearchTriggersTest, GlobalAndLocalFlags) {
    // Asking leaves the flags alone: only the host checks the triggers.
    EXPECT_FALSE(Holds("flag = unseen", nullptr));
    // Find returns null for a flag without an entry, so this shows that the question above did not
    // create one.
    EXPECT_EQ(g_global->flags->Find("unseen"), nullptr);
    g_global->flags->Set("Spain", 2);
    // The stored value is 2, so a flag need not be exactly 1 to hold, and its name is matched in
    // any case.
    EXPECT_TRUE(Holds("flag = spain", nullptr));
    // Local flags belong to one country, so France does not see Germany's plan, and without a
    // country there are none to ask.
    m_ger->ai->localFlags.Set("plan", 1);
    EXPECT_TRUE(Holds("local_flag = PLAN", m_ger));
    EXPECT_FALSE(Holds("local_flag = plan", m_fra));
    EXPECT_FALSE(Holds("local_flag = plan", nullptr));
    // Names are cut to the flag record's length, alike when set and when asked.
    const std::string longName(300, 'x');
    g_global->flags->Set(longName.c_str(), 1);
    EXPECT_TRUE(Holds("flag = " + longName, nullptr));
}

// Event 11 is in both lists, and the sleeping list wins over the history. Event 10 holds and so
// adds no reason.
TEST_F(ResearchTriggersTest, SleepingEventsNeverCountAsHappened) {
    m_world.Events().history.AddTail(CVQID(kIdTypeScriptedEvent, 10));
    m_world.Events().history.AddTail(CVQID(kIdTypeScriptedEvent, 11));
    m_world.Events().sleeping.AddTail(CVQID(kIdTypeScriptedEvent, 11));
    m_world.ClearReasons();
    EXPECT_TRUE(Holds("event = 10", nullptr));
    EXPECT_FALSE(Holds("event = 11", nullptr));
    EXPECT_FALSE(Holds("event = 12", nullptr));
    const std::vector<std::string> expected = {"Event 11 has not occurred.", "Event 12 has not occurred."};
    EXPECT_EQ(m_world.Reasons(), expected);
}

// Each part is a lower bound of its own, with months counted from 0. In January 1950 the condition
// month = 5 fails although the year is far past 1939, so a date needs its parts combined with
// care.
TEST_F(ResearchTriggersTest, DatePartsCompareIndependently) {
    m_world.SetDate(CGameDate(5, 29, 5, 1939));
    struct Case {
        const char* text;
        bool holds;
    };
    const Case cases[] = {
        {"year = 1939", true}, {"year = 1940", false}, {"month = 0", true}, {"month = 5", true},
        {"month = 6", false},  {"day = 29", true},     {"day = 30", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, nullptr), c.holds) << c.text;
    m_world.SetDate(CGameDate(0, 0, 0, 1950));
    EXPECT_TRUE(Holds("month = 0", nullptr));
    EXPECT_FALSE(Holds("month = 5", nullptr));
}

TEST_F(ResearchTriggersTest, EventRecordEvaluatesItsTreeForItsCountry) {
    CVQGameEvent event(300);
    CScriptReader reader;
    // The closing brace is written out because Parse reads the inside of a block up to its end.
    reader.OpenText("year = 1936 country = GER }", "events.txt");
    event.trigger.Parse(reader);
    // The tree is asked for the event's own country field, so changing that field alone turns the
    // answer from true to false.
    event.country = m_ger;
    EXPECT_TRUE(event.EvaluateTrigger());
    event.country = m_fra;
    EXPECT_FALSE(event.EvaluateTrigger());
    event.name = "The Anschluss";
    g_text.Store("TC_EVENT_OCCURRED", "%s happened\n");
    m_world.Events().history.AddTail(CVQID(kIdTypeScriptedEvent, 300));
    // The condition holds only the id 300; the name in the line comes from the event found under
    // it. For 301 there is no event, and the line is left out altogether.
    const std::string text = CTriggerWorld::Described(*CTriggerWorld::Parse("event = 300"), nullptr);
    EXPECT_NE(text.find("The Anschluss happened\n"), std::string::npos) << text;
    EXPECT_EQ(CTriggerWorld::Described(*CTriggerWorld::Parse("event = 301"), nullptr), "");
}

}  // namespace
