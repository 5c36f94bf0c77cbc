// Event files: the event block's keys, the action blocks, the picture check, the deadline, and
// the database's loading of files and includes (order, cycles, a file listed twice).
#include "GameEventSupport.h"

#include "core/ModFolder.h"
#include "core/Utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using EventFileTest = CGameEventTest;

// ReadEvent adds the closing brace and fills a fresh event, so each case sees only the keys in its
// own body and the defaults for the rest. A new key needs one more row here, and its default
// belongs in the empty block's checks.
TEST_F(EventFileTest, BlocksGiveTheirFields) {
    StoreTexts({{"EVT_KNOWN_NAME", "A Known Name"}});
    struct Case {
        const char* name;
        const char* body;
        // A lambda converts to this plain function pointer only while it captures nothing, so a
        // check can use the event it is given and globals, but no local of the test.
        void (*check)(const CVQGameEvent&);
    };
    const Case cases[] = {
        {"empty block", "",
         [](const CVQGameEvent& e) {
             EXPECT_EQ(e.GetEventID(), 0);
             EXPECT_EQ(e.ownerCountry, 0);
             EXPECT_EQ(e.picture, "events_empty");
             // An event without a province holds -1, while an event without a country holds 0;
             // code that asks whether one is set must use the right value for each.
             EXPECT_EQ(e.province, -1);
             for (int i = 0; i < 4; ++i) EXPECT_FALSE(e.HasCommands(i));
             EXPECT_FALSE(e.random || e.persistent || e.invention || e.aiEvent);
         }},
        {"random no", "random = no", [](const CVQGameEvent& e) { EXPECT_FALSE(e.random); }},
        {"random maybe", "random = maybe", [](const CVQGameEvent& e) { EXPECT_FALSE(e.random); }},
        {"random yes", "random = yes", [](const CVQGameEvent& e) { EXPECT_TRUE(e.random); }},
        {"ai event in any case", "name = ai_event",
         [](const CVQGameEvent& e) {
             EXPECT_TRUE(e.aiEvent);
             // The comparison ignores case, so the check does not depend on whether the name keeps
             // the file's spelling.
             EXPECT_TRUE(EqualNoCase(e.name.c_str(), "ai_event")) << e.name;
         }},
        {"name from the table", "name = EVT_KNOWN_NAME", [](const CVQGameEvent& e) { EXPECT_EQ(e.name, "A Known Name"); }},
        {"fields", "id = 77 country = GER province = 5 style = 2 offset = 9 persistent = yes invention = yes",
         [](const CVQGameEvent& e) {
             EXPECT_EQ(e.GetEventID(), 77);
             EXPECT_EQ(e.ownerCountry, CountryIdFromTag("GER"));
             EXPECT_EQ(e.province, 5);
             EXPECT_EQ(e.style, 2);
             EXPECT_EQ(e.offset, 9);
             EXPECT_TRUE(e.persistent && e.invention);
         }},
        {"unknown tag", "country = QQQ", [](const CVQGameEvent& e) { EXPECT_EQ(e.ownerCountry, 0); }},
        {"repeated action appends, keeps the caption without a name",
         "action_a = { name = First command = { type = money value = 1 } }"
         " action_a = { command = { type = money value = 2 } }",
         [](const CVQGameEvent& e) {
             // ASSERT leaves the lambda when the count is wrong, so commands[1] below is not read
             // from a shorter list. Two commands mean that the second action_a block added to the
             // first instead of replacing it.
             ASSERT_EQ(e.GetAction(0).commands.size(), 2u);
             EXPECT_EQ(e.GetAction(0).caption, "First");
             EXPECT_FLOAT_EQ(e.GetAction(0).commands[1]->value, 2.0f);
         }},
        {"repeated action with a name replaces the caption",
         "action_b = { name = First ai_chance = 20 } action_b = { name = Second }",
         [](const CVQGameEvent& e) {
             EXPECT_EQ(e.GetAction(1).caption, "Second");
             // The second action_b block gives no ai_chance, so the 20 from the first one stays: a
             // repeated block changes only the keys it names.
             EXPECT_EQ(e.GetAction(1).aiChance, 20);
         }},
        {"dates", "date = { year = 1937 month = march day = 4 } deathdate = { year = 1938 month = may day = 1 }",
         [](const CVQGameEvent& e) {
             EXPECT_EQ(e.date.GetYear(), 1937);
             // One date block sets both date and statedDate, and they are equal right after
             // reading.
             EXPECT_EQ(e.statedDate.GetTotalHours(), e.date.GetTotalHours());
             EXPECT_EQ(e.deathDate.GetYear(), 1938);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The event is a temporary that lives until the end of this statement, so a check must not
        // keep the reference or a pointer into the event.
        c.check(*ReadEvent(c.body));
    }
}

// An unknown key is not skipped: Read throws, both for a key of the event block itself and for one
// inside an action block, and the message tells the two levels apart.
TEST_F(EventFileTest, UnknownKeysEndReading) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"colour = red", "unknown lhs in game-event"},
        {"action_c = { chance = 5 }", "unknown lhs in command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        try {
            ReadEvent(c.body);
            // Reached only when ReadEvent returns normally. ADD_FAILURE does not end the test, so
            // the next case still runs.
            ADD_FAILURE() << "no failure";
        } catch (const CTriggerParseFailure& failure) {
            // Only a part of the message is looked for, so other text around it does not matter.
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
        }
    }
}

TEST_F(EventFileTest, LongTextsAreCutToTheirFields) {
    const std::string longWord(2000, 'x');
    auto event = ReadEvent("name = " + longWord + " desc = " + longWord + " picture = " + longWord);
    // The word has 2000 characters, more than either field takes, and the sizes must equal the
    // limits exactly: a cut one character short would fail as well.
    EXPECT_EQ(event->name.size(), CVQGameEvent::kMaxName);
    EXPECT_EQ(event->picture.size(), CVQGameEvent::kMaxPicture);
    // The reader's tokens stop short of the description's capacity.
    EXPECT_GT(event->description.size(), CVQGameEvent::kMaxName);
    EXPECT_LE(event->description.size(), CVQGameEvent::kMaxDescription);
}

// The check runs while the event is read, so the pictures must be in the folder before ReadEvent
// is called. A report shows the event's name and id as Strike(4), followed by the file name handed
// to Read.
TEST_F(EventFileTest, PictureCheckReportsDefaultAndMissingPictures) {
    m_folder.Write("gfx/events_pics/present.bmp", "BM");
    m_folder.Write("mod/gfx/events_pics/modonly.bmp", "BM");
    struct Case {
        const char* picture;
        const char* mod;
        const char* report;  // null: none
    };
    // The last four rows fix the search order's effect. A picture found only in the mod folder
    // counts only while that mod is set, and a picture found only in the base folder is still
    // accepted under a mod.
    const Case cases[] = {
        {"Default", "", "Missing event picture for Strike(4) in db\\events\\test.txt"},
        {"absent", "", "Wrong name for event picture for Strike(4) in db\\events\\test.txt"},
        {"present", "", nullptr},
        {"modonly", "mod", nullptr},
        {"modonly", "", "Wrong name for event picture"},
        {"present", "mod", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " mod '" + c.mod + "'");
        g_modFolder = c.mod;
        // Boxes from earlier cases would otherwise be counted too, and the test for exactly one
        // report would fail from the second report on.
        m_boxes.ClearShown();
        ReadEvent(std::string("id = 4 name = Strike picture = ") + c.picture);
        const auto reports = Reports();
        if (!c.report) {
            EXPECT_TRUE(reports.empty());
        } else {
            // Stops before reports[0] when the list is empty.
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find(c.report), std::string::npos) << reports[0];
        }
    }
    // g_modFolder is a global that outlives the test, so it goes back to empty for the tests that
    // follow.
    g_modFolder.clear();
}

TEST_F(EventFileTest, DeadlineIsTheDeathDateOrTheDatePlusOffset) {
    // Twenty days after 20 December fall in January, so the sum has to carry into 1937 and not
    // just raise the day.
    auto late = ReadEvent("date = { year = 1936 month = december day = 20 } offset = 20");
    const CGameDate deadline = late->GetDeadline();
    EXPECT_EQ(deadline.GetYear(), 1937);
    EXPECT_EQ(deadline.GetTotalHours(), late->date.GetTotalHours() + 20 * 24);
    // The date plus 400 days would lie in 1937, but the death date one month after the event's
    // date is the deadline.
    auto dead = ReadEvent("date = { year = 1936 month = june day = 1 } offset = 400"
                          " deathdate = { year = 1936 month = july day = 1 }");
    EXPECT_EQ(dead->GetDeadline().GetTotalHours(), dead->deathDate.GetTotalHours());
    // This death date lies before the event's own date and is passed over: the deadline is the
    // date plus 3 days, or 72 hours.
    auto early = ReadEvent("date = { year = 1937 month = june day = 1 } offset = 3"
                           " deathdate = { year = 1936 month = july day = 1 }");
    EXPECT_EQ(early->GetDeadline().GetTotalHours(), early->date.GetTotalHours() + 72);
}

TEST_F(EventFileTest, ActionNamesFallBackToTheTable) {
    StoreTexts({{"EVENTACT31B", "Second choice"}});
    // action_b has no name, so its text comes from the table under EVENTACT, the event's id and
    // the action's letter: EVENTACT31B for index 1 of event 31.
    auto event = ReadEvent("id = 31 action_a = { name = Yes } action_b = { }");
    EXPECT_EQ(event->GetActionName(0), "Yes");
    EXPECT_EQ(event->GetActionName(1), "Second choice");
    // The actions have indices 0 to 3; an index past them gives an empty name.
    EXPECT_EQ(event->GetActionName(4), "");
}

TEST_F(EventFileTest, IncludesLoadDepthFirstAndEachFileOnce) {
    m_folder.Write("db/events/a.txt",
                   "event = { id = 1 }\ninclude = \"db\\events\\b.txt\"\nevent = { id = 2 }\n"
                   "include = \"db\\events\\A.TXT\"\ninclude = \"db\\\\events/b.txt\"\n");
    m_folder.Write("db/events/b.txt", "event = { id = 3 }\ninclude = \"db\\events\\c.txt\"\n"
                                      "include = \"db\\events\\a.txt\"\n");
    m_folder.Write("db/events/c.txt", "event = { id = 4 }\ninclude = \"db\\events\\c.txt\"\n");
    CVQGameEventServer& server = m_world.Events();
    server.LoadEventDatabase("db\\events\\a.txt");
    std::vector<int> ids;
    for (const auto& event : server.GetEvents()) ids.push_back(event->GetEventID());
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(server.GetFiles(),
              (std::vector<std::string>{"db\\events\\a.txt", "db\\events\\b.txt", "db\\events\\c.txt"}));
    // The saved file list read back (included files listed too) adds nothing.
    for (const std::string& file : std::vector<std::string>(server.GetFiles()))
        server.LoadEventDatabase(file.c_str());
    // The loop above walks a copy of the list, because a load that added a file to the server's
    // own list could invalidate the loop's iterators.
    EXPECT_EQ(server.GetEvents().size(), 4u);
    EXPECT_EQ(server.GetFiles().size(), 3u);
}

// Two kinds of problem end differently: a file that cannot be found gives a message box and a
// normal return, while an unknown key at the top level of a file throws.
TEST_F(EventFileTest, FileProblemsAreReported) {
    CVQGameEventServer& server = m_world.Events();
    server.LoadEventDatabase("db\\events\\none.txt");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("missing eventdatabase:db\\events\\none.txt"), std::string::npos);
    // The missing file keeps its place in the list although it gave no event.
    EXPECT_EQ(server.GetFiles().size(), 1u);

    m_folder.Write("db/events/bad.txt", "event = { id = 9 }\nbanner = 3\n");
    try {
        server.LoadEventDatabase("db\\events\\bad.txt");
        ADD_FAILURE() << "no failure";
    } catch (const CTriggerParseFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("unknown data defined in event database"), std::string::npos);
    }
}

TEST_F(EventFileTest, ADuplicateIdKeepsBothEventsAndTheLaterEntry) {
    m_folder.Write("db/events/twice.txt", "event = { id = 12 name = One }\nevent = { id = 12 name = Two }\n");
    {
        // The server has its own scope so that its end can be tested: FindGameEvent takes no
        // server, and after the closing brace it must find nothing under 12. Two events shared
        // that id, so neither may leave an entry behind.
        CVQGameEventServer server;
        server.LoadEventDatabase("db\\events\\twice.txt");
        ASSERT_EQ(server.GetEvents().size(), 2u);
        ASSERT_NE(FindGameEvent(12), nullptr);
        EXPECT_EQ(FindGameEvent(12)->name, "Two");
    }
    EXPECT_EQ(FindGameEvent(12), nullptr);
}

TEST_F(EventFileTest, TablesHoldRandomAndInventionEvents) {
    m_folder.Write("db/events/kinds.txt", "event = { id = 1 random = yes }\nevent = { id = 2 invention = yes }\n"
                                          "event = { id = 3 random = yes }\n");
    CVQGameEventServer& server = m_world.Events();
    server.LoadEventDatabase("db\\events\\kinds.txt");
    ASSERT_EQ(server.GetRandomTable().size(), 2u);
    // The table keeps loading order and leaves out event 2, so index 1 is event 3.
    EXPECT_EQ(server.GetRandomTable()[1], CVQID(kIdTypeScriptedEvent, 3));
    ASSERT_EQ(server.GetInventionTable().size(), 1u);
    // The fixture starts with an empty scheduler, so a check found here would come from the
    // loading itself.
    EXPECT_TRUE(PendingChecks().empty());
}

}  // namespace
