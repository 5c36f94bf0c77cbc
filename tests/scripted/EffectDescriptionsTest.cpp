// Effect lines: the text and arguments each command type takes, the sign and number forms, the
// word texts, and texts from the tables that ask for other arguments than the line gives.
#include "CommandSupport.h"
#include "TriggerWorld.h"

#include "core/Identity.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "world/Province.h"
#include "world/Weather.h"
#include "scripted/Command.h"
#include "scripted/EffectDescriptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the one-line texts that describe what an event command does, from the command's fields to
// the finished string. The constructor fills the text table with short words and patterns, so that
// expected lines can be worked out here. Some tests write a command as script fields, let Line
// read and describe it, and compare the result; others set the command's numbers directly or call
// the word and number helpers. Leaders, ideas, division models and weather patterns are looked up
// while the line is built, so they must be in place before it is asked for.
class EffectDescriptionsTest : public ::testing::Test {
protected:
    EffectDescriptionsTest() {
        m_world.AddCountry(3);
        m_world.MakeProvinces(4);
        StoreTexts({{"WHICH_TYPE_LAND", "Land units"},
                    {"EE_SOFT_ATTACK", "soft attack"},
                    {"EE_ON_UPGRADE", "on upgrade"},
                    {"EE_NOW", "now"},
                    {"EE_NO_EFFECT", "No effect"},
                    {"RESOURCE_OIL", "Oil"},
                    {"RESOURCE_METAL", "Metal"},
                    {"RESOURCE_ENERGY", "Energy"},
                    {"RESOURCE_RARE_MATERIALS", "Rare"},
                    {"RESOURCE_SUPPLY", "Supplies"},
                    {"RESOURCE_MONEY", "Money"},
                    {"EE_N_CONVOY", "Convoy [%s] from %s to %s"},
                    {"EE_LEADER_ADD_SKILL", "%s gains %d"},
                    {"EE_LEADER_REMOVE_SKILL", "%s loses %d"},
                    {"EE_RESOURCE", "%s %s%.1f"},
                    {"EE_RELATION", "%s %s%d %s %d %f"},
                    {"EE_VP", "Victory points %s%d"},
                    {"EE_ENABLE_TASK", "Mission: %s"},
                    {"MISSION_NUKE", "Nuke"},
                    {"EE_SLEADER", "%s retires"},
                    {"EE_GLEADER", "%s to %s"},
                    {"PROV1", "Dover"},
                    {"PROV2", "Calais"}});
    }
    // Goes through the script reader rather than filling a command by hand, so words such as land,
    // on_upgrade and nuke are tested together with the line they lead to.
    static std::string Line(const std::string& fields) {
        auto command = ReadCommandText<CVQCommand>(fields);
        return DescribeCommand(command);
    }

    CTriggerWorld m_world;
};

// Commands without a line of their own end in one of three ways that must stay apart: the fixed
// not-yet-described text, the table's "No effect" (also for a command without a type), or an empty
// string.
TEST_F(EffectDescriptionsTest, LinesFollowTheirTypes) {
    struct Case {
        const char* fields;
        const char* line;
    };
    // In the convoy cases when is a mask of resources: 5 is 1 + 4 and names Oil and Energy, 31
    // sets the five low bits and names five, 0 leaves the brackets empty. A value that rounds to
    // zero gets no sign, victory points lose their fraction (7.9 gives +7), and a negative
    // add_leader_skill switches to the removal pattern with the amount made positive (-2 gives
    // "loses 2").
    const Case cases[] = {
        {"type = soft_attack which = land value = 2 when = on_upgrade", "Land units: soft attack +2 on upgrade"},
        {"type = soft_attack which = land value = 0.000001", "Land units: soft attack 0 now"},
        {"type = soft_attack which = land value = -3", "Land units: soft attack -3 now"},
        {"type = vp value = 0.000001", "Victory points 0"},
        {"type = vp value = 7.9", "Victory points +7"},
        {"type = add_leader_skill which = 900 value = -2", " loses 2"},
        {"type = add_leader_skill which = 900 value = 3", " gains 3"},
        {"type = convoy which = 1 value = 2 when = 5", "Convoy [Oil, Energy] from Dover to Calais"},
        {"type = convoy which = 1 value = 2 when = 0", "Convoy [] from Dover to Calais"},
        {"type = convoy which = 1 value = 2 when = 31", "Convoy [Oil, Metal, Energy, Rare, Supplies] from Dover to Calais"},
        {"type = enable_task which = nuke", "Mission: Nuke"},
        {"type = resistance value = 1", "A Not-yet described Event Command"},
        {"type = ai value = 1", "No effect"},
        {"type = setflag which = war_started", "No effect"},
        {"value = 1", "No effect"},
        {"type = songs value = 1", ""},
        {"type = ai_prepare_war which = GER", ""},
        // A leader that does not exist: no line, or the line with an empty name.
        {"type = sleepleader which = 900", ""},
        {"type = giveleader which = 900 where = 3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(Line(c.fields), c.line);
    }
}

TEST_F(EffectDescriptionsTest, TextsAskingForOtherArgumentsStayBounded) {
    // "%s %s%d %s %d %f" against three arguments: the extra conversions are printed as they are.
    const std::string line = Line("type = relation which = GER value = 5");
    // The sign and number still reach their own conversions and give +5; a "%d" left in the line
    // can then only be the pattern's later one, printed as written.
    EXPECT_NE(line.find("+5"), std::string::npos) << line;
    EXPECT_NE(line.find("%d"), std::string::npos) << line;

    CVQLeader leader;
    // The leader is put in no country's table: its identity alone lets the command find it, so it
    // has to stay alive until the line is built.
    leader.SetID(CVQID(kIdTypeLeader, 910));
    leader.m_name = std::string(2000, 'n');
    const std::string retires = Line("type = sleepleader which = 910");
    // The full text would be 2000 letters plus " retires". It is cut to exactly
    // kDescriptionCapacity characters, and the start is what survives.
    EXPECT_EQ(retires.size(), kDescriptionCapacity);
    EXPECT_EQ(retires.substr(0, 3), "nnn");
}

TEST_F(EffectDescriptionsTest, IndicesOutsideTheirTablesGiveEmptyNames) {
    CVQCommand task;
    // The numbers are set directly to get indices past the tables. Type 238 uses the mission
    // pattern and 259 the resource pattern; the name comes out empty while the rest of the pattern
    // is still printed.
    task.type = 238;
    task.which = 40;
    EXPECT_EQ(DescribeCommand(task), "Mission: ");
    CVQCommand resource;
    resource.type = 259;
    resource.which = 9;
    resource.value = 4.0f;
    EXPECT_EQ(DescribeCommand(resource), " +4.0");
}

TEST_F(EffectDescriptionsTest, WordTextsOutsideTheirRangesAreEmpty) {
    EXPECT_EQ(ResourceWordText(0), "Oil");
    EXPECT_EQ(ResourceWordText(5), "Supplies");
    // Supplies has index 5 here, yet the convoy mask 31, whose highest bit is bit 4, already names
    // it. The word index therefore cannot serve as the mask's bit number.
    EXPECT_EQ(ResourceWordText(6), "");
    EXPECT_EQ(ResourceWordText(-1), "");
    EXPECT_EQ(WhichWordText(0), "Land units");
    EXPECT_EQ(WhichWordText(14), "");
}

TEST_F(EffectDescriptionsTest, IdeasTraitsBuildFiguresAndPatterns) {
    StoreTexts({{"GER", "Germany"},
                {"EE_CHANGE_IDEA_EVENT", "%s: %s = %s"},
                {"IDEA_WELFARE", "Welfare state"},
                {"EE_LEADER_TRAIT", "%s learns %s"},
                {"EE_LEADER_LOST_TRAIT", "%s forgets %s"},
                {"TRAIT_TRICKS", "Trickster"},
                {"EE_BUILD_COST", "cost"},
                {"EE_BUILD_TIME", "time"},
                {"T_IC", "IC"},
                {"T_DAYS", "days"},
                {"EE_END_PATTERN", "%s ends over %s"},
                {"WEATHER_RAINING", "Rain"}});
    StoreTexts({{NationalIdeaTextKey(1), "Social policy"}});
    // The list of ideas is global, so it is copied here and put back at the end; otherwise the
    // added idea would reach later tests.
    const std::vector<CMinisterPersonality> savedIdeas = g_ideas;
    CMinisterPersonality welfare;
    welfare.isIdea = true;
    // Position 1 ties the idea to the text stored under NationalIdeaTextKey(1), which gives the
    // "Social policy" part of the line. The script's word is matched with personalityString, and
    // nameKey leads to the name shown.
    welfare.position = 1;
    welfare.personalityString = "welfare";
    welfare.nameKey = "IDEA_WELFARE";
    g_ideas.push_back(welfare);
    CVQLeader leader;
    leader.SetID(CVQID(kIdTypeLeader, 920));
    leader.m_name = "Rommel";
    auto model = std::make_unique<CLandDivisionTemplate>();
    // These figures are the base for the cases with where = 1, which take the value as a
    // percentage: 50 of cost 4 gives +2.00, and -25 of 120 days gives -30. Without where the value
    // is shown as it stands.
    model->cost = 4.0f;
    model->buildTime = 120;
    m_world.Rules().divisionModels[0].push_back(std::move(model));
    // A pattern an event placed: it has the event's identity.
    CWeatherPattern* pattern = AddWeatherPattern();
    pattern->SetID(CVQID(kIdTypeFirstDynamic, 77));
    pattern->centre = 2;
    // The pattern is given just an identity and a centre; the word Rain comes from the weather set
    // on the province at that centre, and Calais is that province's name.
    m_world.Province(2).weather = 2;
    const CVQID patternId = pattern->GetID();
    const std::string infantry = GetDivisionTypeShortName(0);
    // end_pattern needs both halves of the identity: which carries the type and value the id.
    const std::string endPattern = "type = end_pattern which = " + std::to_string(patternId.type) +
                                   " value = " + std::to_string(patternId.id);

    struct Case {
        std::string fields, line;
    };
    // A missing country, idea or pattern leaves no line at all, while a missing leader or trait
    // leaves the pattern with empty names.
    const Case cases[] = {
        {"type = change_idea which = welfare value = 3", "Germany: Social policy = Welfare state"},
        {"type = change_idea which = welfare value = 200", ""},  // nobody to take it
        {"type = change_idea which = unheard value = 3", ""},
        {"type = add_leader_trait which = 920 value = trickster", "Rommel learns Trickster"},
        {"type = remove_leader_trait which = 920 value = trickster", "Rommel forgets Trickster"},
        {"type = add_leader_trait which = 921 value = 40", " learns "},  // no leader, no trait
        {"type = build_cost which = infantry value = -2.5", infantry + ": cost -2.50 IC now"},
        {"type = build_cost which = infantry value = 50 where = 1", infantry + ": cost +2.00 IC now"},
        {"type = build_time which = infantry value = -25 where = 1 when = 1", infantry + ": time -30 days on upgrade"},
        {"type = build_time which = infantry value = 10", infantry + ": time +10 days now"},
        {endPattern, "Rain ends over Calais"},
        {"type = end_pattern which = 4711 value = 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(Line(c.fields), c.line);
    }
    // The weather patterns are global like the ideas. The checks above are EXPECTs, which do not
    // leave the test early, so this cleanup is reached even when a case fails.
    g_weatherPatterns.clear();
    m_world.Rules().divisionModels[0].clear();
    g_ideas = savedIdeas;
}

TEST(FormatG5Test, FiveSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // The decimal point stays even with nothing behind it ("2."), and exponents have three digits,
    // unlike the usual %g. 12345.6 still fits five digits before the point and rounds to 12346.,
    // while 123456 does not and becomes 1.2346e+005.
    const Case cases[] = {
        {0.5, "0.5"}, {2.0, "2."}, {12345.6, "12346."}, {1e-7, "1.e-007"}, {0.0, "0."},
        {-1.25, "-1.25"}, {123456.0, "1.2346e+005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatG5(c.value), c.text);
    }
}

}  // namespace
