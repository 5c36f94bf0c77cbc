// Modifier items, the modifier database with its sums, and the personality and idea tables.
#include "RulesTestSupport.h"

#include "core/Identity.h"
#include "core/ScriptPrinter.h"
#include "country/Country.h"
#include "country/politics/Minister.h"
#include "military/Unit.h"
#include "persistence/ScriptWriter.h"
#include "rules/Modifiers.h"
#include "rules/Personality.h"

namespace {

// ReadModifierItem starts behind the opening brace and reads up to the closing one, so only the
// closing brace is added here. The result is null when the body names no known kind.
std::unique_ptr<CMinisterModifierItem> ReadItem(const std::string& body) {
    CScriptReader reader;
    reader.OpenText(body + " }", "item");
    return ReadModifierItem(reader);
}

// A world of two countries (ids 1 and 2) at a fixed date, with the modifier database read from
// the given files.
class ModifiersTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        for (int id : {1, 2}) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = m_countries.back().get();
        }
    }
    // Ministers point into g_personalities and countries into g_ideas, so after the tables are
    // cleared those pointers must not be followed. The slots in g_countries are emptied before the
    // countries die, and the identity maps are reset last, when the ministers and countries are
    // gone.
    void TearDown() override {
        g_modifiers.Clear();
        g_personalities.clear();
        g_ideas.clear();
        // A test below writes into this matrix, so each cell is put back to 4.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        for (int id : {1, 2}) g_countries[id] = nullptr;
        m_ministers.clear();
        m_countries.clear();
        ResetIdentityMaps();
    }

    // The personalities have to be read before the ideas, because idea ids go on from the number
    // of personalities.
    void Load(const std::string& personalities, const std::string& ideas = "") {
        CScriptReader reader;
        reader.OpenText(personalities, "minister_modifiers.txt");
        g_modifiers.ReadModifiersFile(reader);
        reader.OpenText(ideas, "Ideas.txt");
        g_modifiers.ReadIdeasFile(reader);
    }

    // Puts a minister of the personality into office in the country since the date.
    void Appoint(int country, int personalityId, const CGameDate& since = CGameDate()) {
        auto minister = std::make_unique<CMinister>();
        minister->AssignNewID();
        // The record's id is also its index in g_personalities. The minister keeps a pointer into
        // that vector, so a minister must be appointed after the rules are loaded, and not be used
        // once they are loaded again.
        minister->personality = &g_personalities[static_cast<size_t>(personalityId)];
        const size_t position = static_cast<size_t>(minister->personality->position);
        // The country stores the minister's identity, not a pointer. Destroying the minister is
        // therefore enough to end his effect, which one of the tests uses.
        g_countries[country]->ministers[position] = minister->GetID();
        g_countries[country]->minister_changed[position] = since;
        m_ministers.push_back(std::move(minister));
    }
    void Adopt(int country, int ideaId, const CGameDate& since = CGameDate()) {
        // Idea ids start behind the personalities, so their count is taken off to get the index:
        // with two personality records, id 3 is g_ideas[1].
        const CMinisterPersonality& idea = g_ideas[static_cast<size_t>(ideaId - GetPersonalityCount())];
        // Unlike a minister, an idea is held by a direct pointer into g_ideas, which lasts only
        // until the ideas are cleared or read again.
        g_countries[country]->nationalIdeas[static_cast<size_t>(idea.position)] = &idea;
        g_countries[country]->idea_changed[static_cast<size_t>(idea.position)] = since;
    }

    // The clock stands still unless a test moves it. Appointments made with the default date
    // already count at this time.
    CFixedClock m_clock{CGameDate(0, 0, 0, 1938)};
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<std::unique_ptr<CMinister>> m_ministers;
};

// Builds one personality record in script form. The modifiers are put in as given, so they must be
// complete blocks, and an empty string gives a record without items.
std::string Personality(const char* name, const char* position, const std::string& modifiers) {
    return std::string("personality = { personality_string = ") + name + " minister_position = " + position +
           " " + modifiers + " }\n";
}

TEST_F(ModifiersTest, FoldsCombineByTheKindsMode) {
    Load(
        "minister_modifiers = { dissent_mod = multiplicative retooling_time_mod = minimum gearing_max_mod = "
        "maximum "
        "tc_mod = strange }\n"
        "minister_personalities = {\n" +
        Personality("a", "HeadOfState",
                    "modifier = { type = dissent_mod modifier_effect = 1.1 } "
                    "modifier = { type = dissent_mod modifier_effect = 0.9 } "
                    "modifier = { type = retooling_time_mod modifier_effect = 0.5 } "
                    "modifier = { type = retooling_time_mod modifier_effect = 0 } "
                    "modifier = { type = retooling_time_mod modifier_effect = 0.8 } "
                    "modifier = { type = gearing_max_mod modifier_effect = 0 } "
                    "modifier = { type = tc_mod modifier_effect = 0.25 } "
                    "modifier = { type = tc_mod modifier_effect = 0.5 }") +
        "}\n");
    // The mode strange is not known, so the kind stays additive and its two items later add up to
    // 0.25 + 0.5 = 0.75.
    EXPECT_EQ(g_modifiers.combineMode[1], kCombineAdditive);
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 0), 0.0f);
    Appoint(1, 1);
    // The factors multiply to 1.1 * 0.9 = 0.99, and the result is given as the change from 1,
    // which is -0.01. With no items that apply, the same kind gives 0.
    EXPECT_NEAR(SumModifiersForUnit(1, 0), -0.01f, 1e-6);
    // The items are 0.5, 0 and 0.8 in this order and the expected result is 0.8, not the smallest
    // of the three. Keep the order and the 0 when changing this case.
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 29), 0.8f);
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 32), 0.0f);
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 0.75f);
    // Country 2 has nobody in office, so the items of the loaded personality do not count for it.
    EXPECT_FLOAT_EQ(SumModifiersForUnit(2, 1), 0.0f);
}

TEST_F(ModifiersTest, AMinisterCountsOnlyInOfficeAndFromTheDateHeTookIt) {
    Load("minister_personalities = {\n" +
         Personality("a", "ForeignMinister", "modifier = { type = tc_mod modifier_effect = 1 }") +
         Personality("b", "ForeignMinister", "modifier = { type = tc_mod modifier_effect = 2 }") +
         Personality("c", "all", "modifier = { type = tc_mod modifier_effect = 4 }") + "}\n");
    // The first record read has id 1, which makes "c" number 3. The position all is stored as 10.
    EXPECT_EQ(g_personalities[3].position, 10);
    // The clock stands one day before this date, so the first sum is 0 and the second, on the day
    // itself, is 2. The other two personalities are loaded but hold no office, and their 1 and 4
    // never appear.
    Appoint(1, 2, CGameDate(0, 1, 0, 1938));
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 0.0f);  // not before the day he took office
    m_clock.Set(CGameDate(0, 1, 0, 1938));
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 2.0f);
    // Out of office: his identity names nothing any more.
    m_ministers.clear();
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 0.0f);
}

// A machine that unloads the rules and reads them again (a second game in one process) numbers
// the records as the first reading did: the new items belong to the ministers and ideas it finds.
TEST_F(ModifiersTest, RulesReadAgainAfterUnloadCountAsBefore) {
    const std::string personalities =
        "minister_modifiers = { tc_mod = maximum }\n"
        "minister_personalities = {\n" +
        Personality("a", "ForeignMinister", "modifier = { type = tc_mod modifier_effect = 2 }") + "}\n";
    const std::string ideas =
        "national_ideas = { national_idea = { personality_string = welfare minister_position = socialpolicy "
        "modifier = { type = tc_mod modifier_effect = 3 } } }\n";
    Load(personalities, ideas);
    // Unloading must also take the combine modes back to additive and forget the old records. If
    // they stayed, the second reading would go on numbering after them.
    CModifiers::Unload();
    EXPECT_EQ(g_modifiers.combineMode[1], kCombineAdditive);
    Load(personalities, ideas);
    // One record was read into each table, and each also has a record 0, which makes 2.
    ASSERT_EQ(GetPersonalityCount(), 2);
    ASSERT_EQ(GetIdeaCount(), 2);
    // The appointment comes after the second reading, since it stores a pointer into the table as
    // it is now.
    Appoint(1, 1);
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 2.0f);
    Adopt(1, 3);
    // The kind combines by maximum, so the minister's 2 and the idea's 3 give 3 and not 5.
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 3.0f);
}

TEST_F(ModifiersTest, AnIdeaCountsFromItsAdoptionAndSubValuesSelectTheItems) {
    Load("minister_personalities = { }\n",
         "national_ideas = {\n"
         "national_idea = { personality_string = welfare minister_position = socialpolicy category = fascist "
         "category = fascist category = nazi picture = welfare\n"
         "  modifier = { type = production_category_mod value = consumer modifier_effect = 0.5 }\n"
         "  modifier = { type = production_category_mod modifier_effect = 0.25 } }\n"
         "national_idea = { personality_string = drifting minister_position = nowhere picture = 42 "
         "  modifier = { type = tc_mod modifier_effect = 1 } }\n"
         "}\n");
    // Even an empty block creates record 0, so the count is 1. The first idea then has id 2, being
    // index 1 behind one personality record.
    ASSERT_EQ(GetPersonalityCount(), 1);
    ASSERT_EQ(GetIdeaCount(), 3);
    EXPECT_EQ(g_ideas[1].id, 2);
    // Fascist is given twice and listed once. The order is that of first mention and not of the
    // numbers.
    EXPECT_EQ(g_ideas[1].categories, (std::vector<int>{1, 0}));
    EXPECT_EQ(g_ideas[1].picture, "welfare");
    // This picture was given as the number 42 and not as a word, and it is not taken.
    EXPECT_EQ(g_ideas[2].picture, "");
    Adopt(1, 2, CGameDate(0, 0, 0, 1939));
    const CModifierList& category = g_modifiers.lists[35];
    EXPECT_FLOAT_EQ(SumModifiers(1, category, 0), 0.0f);
    m_clock.Set(CGameDate(0, 0, 0, 1939));
    // Consumer is sub-value 0. The item for it and the item without a sub-value both count: 0.5 +
    // 0.25 = 0.75. For sub-value 3 only the general item remains, which gives 0.25.
    EXPECT_FLOAT_EQ(SumModifiers(1, category, 0), 0.75f);
    EXPECT_FLOAT_EQ(SumModifiers(1, category, 3), 0.25f);
    // An idea without a slot never counts.
    g_countries[1]->nationalIdeas[0] = &g_ideas[2];
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 0.0f);
}

TEST_F(ModifiersTest, IdeaIdsFollowThePersonalitiesAndASecondBlockGoesOnNumbering) {
    struct Case {
        int personalities;
        int firstIdeaId;
    };
    // Thirty personalities and record 0 make 31 records. The ideas' record 0 takes id 31 and the
    // first real idea 32. Without a personality block the count is 0, and the first idea gets id
    // 1.
    for (const Case c : {Case{30, 32}, Case{0, 1}}) {
        g_modifiers.Clear();
        g_personalities.clear();
        g_ideas.clear();
        std::string file;
        if (c.personalities > 0) {
            file = "minister_personalities = {\n";
            for (int i = 0; i < c.personalities; ++i)
                file += Personality(("p" + std::to_string(i)).c_str(), "ChiefOfAir", "");
            file += "}\n";
        }
        Load(file, "national_ideas = { national_idea = { personality_string = first } }\n");
        EXPECT_EQ(GetPersonalityCount(), c.personalities ? c.personalities + 1 : 0);
        ASSERT_EQ(GetIdeaCount(), 2);
        EXPECT_EQ(g_ideas[1].id, c.firstIdeaId);
    }
    g_modifiers.Clear();
    g_personalities.clear();
    g_ideas.clear();
    Load("minister_personalities = {\n" +
         Personality("a", "HeadOfState", "modifier = { type = tc_mod modifier_effect = 1 }") +
         "}\nminister_personalities = {\n" +
         Personality("b", "HeadOfState", "modifier = { type = tc_mod modifier_effect = 2 }") + "}\n");
    // The second block adds to the table without another record 0: one reserved record and two
    // personalities make 3.
    ASSERT_EQ(GetPersonalityCount(), 3);
    EXPECT_EQ(g_personalities[2].personalityString, "b");
    // The item read in the second block belongs to record 2. If numbering began again, it would
    // count for the minister of record 1, whose sum below must stay 1.
    EXPECT_EQ(g_modifiers.lists[1][1]->ownerId, 2);
    Appoint(1, 1);
    EXPECT_FLOAT_EQ(SumModifiersForUnit(1, 1), 1.0f);
    // Record 0 can be found under the name NONE, while an unknown name gives null.
    EXPECT_EQ(FindPersonalityByName(g_personalities, "NONE"), &g_personalities[0]);
    EXPECT_EQ(FindPersonalityByName(g_personalities, "zzz"), nullptr);
}

TEST_F(ModifiersTest, ItemClassesFollowTheKindAndTheKeysGiven) {
    struct Case {
        const char* body;
        int itemClass;  // -1: no item
        int subValue;
    };
    // The class depends on the keys as well as on the kind. A diplomatic kind without a value
    // stays plain even if an option is given, and a combat item needs a division or an extra to be
    // more than plain. A value that names nothing gets the first number past its table, such as 6
    // for a production category.
    const Case cases[] = {
        {"type = tc_mod value = 4 option1 = 1", 0, -1},
        {"type = production_category_mod", 0, -1},
        {"type = production_category_mod value = upgrade", 1, 4},
        {"type = production_category_mod value = unknown", 1, 6},
        {"type = tech_group_mod value = air_doctrines", 1, 8},
        {"type = division_type_mod value = transports", 1, 30},
        {"type = division_extra_mod value = engineer", 1, 13},
        {"type = resource_mod value = money", 1, 4},
        {"type = province_project_mod value = radar_station", 1, 8},
        {"type = intelligence_mod value = naval_intelligence", 1, 16},
        {"type = accept_alliance_mod", 5, -1},
        {"type = diplomatic_action_mod", 0, -1},
        {"type = diplomatic_action_mod value = trade", 1, 18},
        {"type = diplomatic_action_mod value = trade option1 = 0", 2, 18},
        {"type = diplomatic_cost_mod option2 = 1", 0, -1},
        {"type = diplomatic_cost_mod value = annex_nation option2 = 1", 3, 15},
        {"type = combat_mod", 0, -1},
        {"type = combat_mod division = armor", 4, -1},
        {"type = combat_mod extra = artillery", 4, -1},
        {"type = no_such_mod", -1, -1},
        {"value = 3", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Each body gets the same effect appended, so the rows hold only what decides the class.
        std::unique_ptr<CMinisterModifierItem> item =
            ReadItem(std::string(c.body) + " modifier_effect = 0.5");
        if (c.itemClass < 0) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemClass(), c.itemClass);
        EXPECT_FLOAT_EQ(item->effect, 0.5f);
        // Items of other classes have no sub-value to compare; their rows carry -1.
        if (auto* sub = dynamic_cast<CMinisterModifierIntItem*>(item.get())) {
            EXPECT_EQ(sub->subValue, c.subValue);
        }
    }
    // An unknown key inside an item is fatal, whereas an unknown type only yields no item.
    const std::string report = FailureOf([] { ReadItem("type = tc_mod colour = 3"); });
    EXPECT_NE(report.find("unknown lhs in modifiers file"), std::string::npos);
}

TEST_F(ModifiersTest, ConditionsOfTheItemClassesTestTheirArguments) {
    Load("minister_personalities = {\n" +
         Personality("a", "HeadOfState",
                     "modifier = { type = combat_mod division = armor modifier_effect = 1 }"
                     "modifier = { type = combat_mod division = armor extra = artillery option1 = 0 "
                     "modifier_effect = 2 }"
                     "modifier = { type = combat_mod extra = artillery modifier_effect = 4 }"
                     "modifier = { type = diplomatic_cost_mod value = trade option2 = 1 modifier_effect = 1 }"
                     "modifier = { type = accept_alliance_mod value = 2 modifier_effect = 1 }"
                     "modifier = { type = accept_alliance_mod option1 = 1 modifier_effect = 2 }"
                     "modifier = { type = accept_alliance_mod modifier_effect = 4 }") +
         "}\n");
    Appoint(1, 1);
    CDivision armor(5, "armor");
    // This division has type 0 and the brigade type that the script calls artillery, so it can
    // match only through the extra.
    CDivision gunners(0, "gunners");
    gunners.m_brigadeType = 1;
    // An item without option1 counts when the last argument is true: armor then gets 1, and with
    // false only the second item's 2. That item names both a division and an extra, and the
    // division decides. It counts for armor, which is given no artillery here, and not for the
    // gunners, who have it.
    EXPECT_FLOAT_EQ(SumCombatModifiers(1, &armor, true), 1.0f);
    EXPECT_FLOAT_EQ(SumCombatModifiers(1, &armor, false), 2.0f);
    EXPECT_FLOAT_EQ(SumCombatModifiers(1, &gunners, true), 4.0f);
    EXPECT_FLOAT_EQ(SumCombatModifiers(1, &gunners, false), 0.0f);
    // The cost item ignores the first flag and needs the second.
    auto cost = [](bool flag1, bool flag2) {
        SModifierArgs args;
        args.country = 1;
        args.subValue = 18;
        args.flag1 = flag1;
        args.flag2 = flag2;
        return SumModifierList(g_modifiers.lists[44], args);
    };
    EXPECT_FLOAT_EQ(cost(false, true), 1.0f);
    EXPECT_FLOAT_EQ(cost(true, true), 1.0f);
    EXPECT_FLOAT_EQ(cost(true, false), 0.0f);
    // Alliance items: the minister is the other country's.
    EXPECT_FLOAT_EQ(SumModifiersForCountry(1, 2), 0.0f);
    // Until now only country 1 had a minister, and the sum was 0. The same personality in country
    // 2 brings the alliance items into play.
    Appoint(2, 1);
    struct Case {
        int first, second;
        float sum;
    };
    // 2 differs from 3 by 1, from 4 by 2; 3 and 4 are democracies.
    for (const Case c :
         {Case{3, 4, 7.0f}, Case{3, 3, 7.0f}, Case{4, 2, 6.0f}, Case{1, 2, 5.0f}, Case{1, 5, 4.0f}}) {
        // The two countries use different columns, 0 and 1, so each finds its own cell even when
        // both have the same row, as with 3 and 3.
        g_ideologyMatrix[c.first][0] = c.first;
        g_ideologyMatrix[c.second][1] = c.second;
        g_countries[1]->policy->democratic = c.first;
        g_countries[1]->policy->political_left = 0;
        g_countries[2]->policy->democratic = c.second;
        g_countries[2]->policy->political_left = 1;
        EXPECT_FLOAT_EQ(SumModifiersForCountry(1, 2), c.sum) << c.first << " " << c.second;
    }
}

TEST_F(ModifiersTest, WrittenItemsReadBackEqual) {
    const char* bodies[] = {
        "type = tc_mod modifier_effect = 0.5",
        "type = production_category_mod value = supply modifier_effect = 0.5",
        "type = division_type_mod value = carrier modifier_effect = 0.5",
        "type = division_extra_mod value = cag modifier_effect = 0.5",
        "type = province_project_mod value = province_disp25 modifier_effect = 0.5",
        "type = intelligence_mod value = coup modifier_effect = 0.5",
        "type = accept_alliance_mod value = 3 option1 = 0 modifier_effect = 0.5",
        "type = diplomatic_action_mod value = trade option1 = 1 modifier_effect = 0.5",
        "type = diplomatic_cost_mod value = trade option1 = 0 modifier_effect = 0.5",
        "type = combat_mod division = armor option1 = 0 modifier_effect = 0.5",
        "type = combat_mod extra = artillery modifier_effect = 0.5",
        "type = tech_group_mod value = unknown_area modifier_effect = 0.5",
    };
    CWorkFolder folder;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        std::unique_ptr<CMinisterModifierItem> item = ReadItem(body);
        ASSERT_NE(item, nullptr);
        // The tree belongs to the test and must be given back with Release, once it has been
        // written.
        CLSList* tree = item->ToScript();
        {
            // The scope closes and destroys the writer before the file is read.
            CScriptWriter writer;
            ASSERT_TRUE(writer.Open("item.txt"));
            tree->Write(writer, 0);
            writer.Close();
        }
        CLScript::Release(tree);
        std::string text = folder.Read("item.txt");
        ASSERT_FALSE(text.empty());
        // The list prints with its braces; the reader takes the body after the "{".
        text = text.substr(text.find('{') + 1);
        CScriptReader reader;
        reader.OpenText(text, "item.txt");
        std::unique_ptr<CMinisterModifierItem> back = ReadModifierItem(reader);
        ASSERT_NE(back, nullptr) << text;
        EXPECT_EQ(back->kind, item->kind);
        EXPECT_FLOAT_EQ(back->effect, item->effect);
        auto* sub = dynamic_cast<CMinisterModifierIntItem*>(item.get());
        // The name unknown_area gave sub-value 9, one past the nine areas, and no keyword stands
        // for it. The comparisons after this point would fail for such an item, so the loop moves
        // on.
        if (sub && sub->subValue == 9) {
            // The writer leaves out a sub-value without a keyword: the item comes back plain.
            EXPECT_EQ(back->GetItemClass(), 0) << text;
            continue;
        }
        EXPECT_EQ(back->GetItemClass(), item->GetItemClass()) << text;
        if (sub) {
            // The cast is to a reference, so an item that came back as the wrong class throws here
            // instead of being passed over.
            EXPECT_EQ(dynamic_cast<CMinisterModifierIntItem&>(*back).subValue, sub->subValue) << text;
        }
        // The class number alone would not show a lost option, so the fields that decide when a
        // combat item counts are compared one by one.
        if (auto* combat = dynamic_cast<CMinisterModifierDivCombatItem*>(item.get())) {
            auto& read = dynamic_cast<CMinisterModifierDivCombatItem&>(*back);
            EXPECT_EQ(read.divisionType, combat->divisionType);
            EXPECT_EQ(read.brigadeType, combat->brigadeType);
            EXPECT_EQ(read.offensive, combat->offensive);
        }
        if (auto* accept = dynamic_cast<CMinisterModifierAcceptDiploItem*>(item.get())) {
            auto& read = dynamic_cast<CMinisterModifierAcceptDiploItem&>(*back);
            EXPECT_EQ(read.ideologyThreshold, accept->ideologyThreshold);
            EXPECT_EQ(read.checkGovernment, accept->checkGovernment);
            EXPECT_EQ(read.democraticGovernment, accept->democraticGovernment);
        }
    }
}

TEST_F(ModifiersTest, KindKeysThatNameNoKindAreSkippedWithAReportAndStrayBracesEndNothing) {
    CWorkFolder folder;
    // The text opens and closes with a stray brace, and the block between them must still be read.
    // tc_mod is given twice and the later minimum replaces the maximum.
    Load("}\nminister_modifiers = { tc_mod = maximum no_such_mod = minimum tc_mod = minimum }\n}\n");
    EXPECT_EQ(g_modifiers.combineMode[1], kCombineMinimum);
    // The kind with the unknown name must not have changed another one, so all kinds but number 1
    // are checked for the default.
    for (int kind = 0; kind < kModifierKindCount; ++kind)
        if (kind != 1) {
            EXPECT_EQ(g_modifiers.combineMode[kind], kCombineAdditive) << kind;
        }
    EXPECT_NE(folder.Read("Error.txt").find("no_such_mod"), std::string::npos);
    // An unknown block at the top of the file is fatal, unlike an unknown kind inside a known
    // block.
    const std::string report = FailureOf([&] { Load("ideas = { }\n"); });
    EXPECT_NE(report.find("unknown lhs in modifiers file"), std::string::npos);
}

TEST_F(ModifiersTest, TheWrittenPersonalityFileReadsBackToTheSameDatabase) {
    Load(
        "minister_modifiers = { dissent_mod = multiplicative gearing_max_mod = maximum }\n"
        "minister_personalities = {\n" +
        Personality("a", "ChiefOfNavy",
                    "modifier = { type = resource_mod value = oil modifier_effect = 0.25 } "
                    "modifier = { type = dissent_mod modifier_effect = 0.5 }") +
        Personality("b", "all", "modifier = { type = combat_mod division = marine modifier_effect = 1 }") +
        "}\n");
    CWorkFolder folder;
    CLSList* root = g_modifiers.ToScript();
    {
        CScriptWriter writer;
        ASSERT_TRUE(writer.Open("minister_modifiers.txt"));
        // The root's children are written one at a time, so the file holds the blocks side by
        // side, as Load expects them, without braces around the whole.
        for (auto* node = root->GetHeadNode(); node; node = node->next) node->value->Write(writer, 0);
        writer.Close();
    }
    CLScript::Release(root);
    // The modes are copied before the database is cleared, because the second reading fills the
    // same global.
    const int modes[] = {g_modifiers.combineMode[0], g_modifiers.combineMode[1], g_modifiers.combineMode[32]};
    g_modifiers.Clear();
    // Clearing the database is not enough. With the old three records left in place, the two read
    // again would go behind them and get other ids.
    g_personalities.clear();
    Load(folder.Read("minister_modifiers.txt"));
    EXPECT_EQ(g_modifiers.combineMode[0], modes[0]);
    EXPECT_EQ(g_modifiers.combineMode[1], modes[1]);
    EXPECT_EQ(g_modifiers.combineMode[32], modes[2]);
    ASSERT_EQ(GetPersonalityCount(), 3);
    EXPECT_EQ(g_personalities[1].personalityString, "a");
    // Both positions are written as words and must return to the same numbers: 8 for ChiefOfNavy
    // and 10 for all.
    EXPECT_EQ(g_personalities[1].position, 8);
    EXPECT_EQ(g_personalities[2].position, 10);
    // Items come back in kind order under their owners.
    ASSERT_EQ(g_modifiers.lists[0].size(), 1u);
    // The owner's id is rebuilt from the place of the record in the file. The items of "a" must
    // come back with 1 and those of "b" with 2, or they would count for the wrong minister.
    EXPECT_EQ(g_modifiers.lists[0][0]->ownerId, 1);
    ASSERT_EQ(g_modifiers.lists[39].size(), 1u);
    // Oil is sub-value 0, so it must be written out like any other value and not be left out as if
    // it were empty.
    EXPECT_EQ(dynamic_cast<CMinisterModifierIntItem&>(*g_modifiers.lists[39][0]).subValue, 0);
    ASSERT_EQ(g_modifiers.lists[45].size(), 1u);
    EXPECT_EQ(g_modifiers.lists[45][0]->ownerId, 2);
    EXPECT_EQ(dynamic_cast<CMinisterModifierDivCombatItem&>(*g_modifiers.lists[45][0]).divisionType, 7);
}

}  // namespace
