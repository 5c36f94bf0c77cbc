/*
 * Checks how a construction marker is read from script text, written back, and turned into
 * progress and time-left texts. The bodies go through a real script reader, and saved forms
 * through a real file in a work folder. Reading a marker with an end date also posts an expiry
 * event to the global scheduler, so the fixture empties that queue before and after each test. The
 * keyword map has to be built before the first read, and the reader's fail handler is swapped for
 * one that throws, which lets a test catch a refused key.
 */
#include "world/Construction.h"
#include "world/ConstructionList.h"

#include "../core/WorkFolder.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Leaves the reader by exception, so a refused key unwinds straight to the test and nothing after
// it is parsed.
[[noreturn]] void ThrowConstructionReport(const std::string& report) {
    throw std::runtime_error(report);
}

class ConstructionTest : public ::testing::Test {
protected:
    // The scheduler is global: an event left by an earlier test would be counted by Expiries().
    void SetUp() override {
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        m_previousFail = CScriptReader::SetFailHandler(ThrowConstructionReport);
    }
    // The fail handler is a static of the reader, so the old one has to go back or later tests
    // would get the throwing one.
    void TearDown() override {
        CScriptReader::SetFailHandler(m_previousFail);
        g_scheduler.RemoveAll();
    }

    // The body starts after the block's opening brace and must carry its closing one, which is why
    // the texts in these tests end in an unmatched "}". Read() answers 0 when the block was taken.
    static void ReadBody(CVQConstruction& construction, const std::string& body) {
        CScriptReader reader;
        reader.OpenText(body, "construction");
        EXPECT_EQ(construction.Read(&reader), 0);
    }

    // The expiry records waiting in the queue, with their dates.
    static std::vector<std::pair<CVQConstructionSpriteEventData, CGameDate>> Expiries() {
        std::vector<std::pair<CVQConstructionSpriteEventData, CGameDate>> found;
        // The queue may hold events of other kinds; the cast picks out the expiries. The pairs
        // hold copies of the records.
        g_scheduler.ForEach([&found](CVQEvent* event) {
            if (const auto* expiry = dynamic_cast<CVQConstructionSpriteEvent*>(event))
                found.emplace_back(expiry->GetRecord(), event->GetDate());
        });
        return found;
    }

    // Writes the marker's tree to a file and returns the file's text. The tree from ToScript() is
    // released here, after the writer is done with it. The writer lives in its own scope and is
    // closed before the file is read, so the text is complete.
    std::string Saved(CVQConstruction& construction) {
        CLSList* tree = construction.ToScript();
        {
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("construction.txt"));
            tree->Write(writer, 0);
            EXPECT_TRUE(writer.Close());
        }
        CLScript::Release(tree);
        return m_folder.Read("construction.txt");
    }

    CWorkFolder m_folder;
    CScriptReader::FailHandler m_previousFail = nullptr;
};

TEST_F(ConstructionTest, ReadsSavedBlocksInAnyOrder) {
    struct Case {
        const char* body;
        int action, level, province, flags, x, y, country;
        uint8_t success;
    };
    // Keys that a body leaves out must show up as 0, such as the level in the first row. The
    // second row has another key order and a lower-case tag, which still finds GER.
    const Case cases[] = {
        {"id = { type = 4713 id = 9 } action = 3 province = 12 flags = 5 startdate = { year = 1938 } "
         "enddate = { year = 1939 } x = 40 y = 50 tag = ENG }",
         3, 0, 12, 5, 40, 50, CountryIdFromTag("ENG"), 0},
        {"tag = ger y = 2 level = 7 success = yes x = 1 province = 3 action = 2 }", 2, 7, 3, 0, 1, 2,
         CountryIdFromTag("GER"), 1},
        // Only "yes" is a success; an unknown tag is no country.
        {"success = no tag = QQQ }", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new marker for each body, so no value can be left over from the case before.
        CVQConstruction construction;
        ReadBody(construction, c.body);
        EXPECT_EQ(construction.markerAction, c.action);
        EXPECT_EQ(construction.markerLevel, c.level);
        EXPECT_EQ(construction.province, c.province);
        EXPECT_EQ(construction.flags, c.flags);
        EXPECT_EQ(construction.x, c.x);
        EXPECT_EQ(construction.y, c.y);
        EXPECT_EQ(construction.country, c.country);
        EXPECT_EQ(construction.success, c.success);
    }
}

TEST_F(ConstructionTest, SavedFormReadsBackAndPrintsTheSame) {
    CVQConstruction original;
    original.SetID(CVQID(4713, 21));
    original.markerAction = 4;
    original.province = 812;
    original.flags = 3;
    // The arguments are hour, day, month and year, with day and month counted from 0: this is hour
    // 6 of the third day of May 1939.
    original.startDate = CGameDate(6, 2, 4, 1939);
    original.endDate = CGameDate(0, 17, 9, 1940);
    original.x = 1200;
    original.y = -3;
    original.country = CountryIdFromTag("ITA");
    const std::string saved = Saved(original);
    EXPECT_NE(saved.find("ITA"), std::string::npos) << saved;

    // The saved text holds the whole block, while ReadBody() wants what follows the opening brace.
    const size_t open = saved.find('{');
    ASSERT_NE(open, std::string::npos) << saved;
    original.ClearID();  // the copy takes the identity over
    CVQConstruction copy;
    ReadBody(copy, saved.substr(open + 1));
    EXPECT_EQ(copy.GetID(), CVQID(4713, 21));
    EXPECT_EQ(copy.markerAction, 4);
    EXPECT_EQ(copy.province, 812);
    EXPECT_EQ(copy.flags, 3);
    EXPECT_EQ(copy.startDate.GetTotalHours(), original.startDate.GetTotalHours());
    EXPECT_EQ(copy.endDate.GetTotalHours(), original.endDate.GetTotalHours());
    EXPECT_EQ(copy.x, 1200);
    EXPECT_EQ(copy.y, -3);
    EXPECT_EQ(copy.country, original.country);
    // Comparing the two texts also covers written values that have no check of their own above.
    EXPECT_EQ(Saved(copy), saved);
}

TEST_F(ConstructionTest, PostsItsExpiryForTheFinalProvinceWhateverTheKeyOrder) {
    // In the third body the province is given twice and the identity comes last. When its end date
    // is read neither is settled, yet the record must name province 77, not 5, and construction
    // 4713/30.
    const char* const bodies[] = {
        "id = { type = 4713 id = 30 } province = 77 enddate = { year = 1941 month = march day = 4 } }",
        // The end date before the province: the expiry still names province 77.
        "id = { type = 4713 id = 30 } enddate = { year = 1941 month = march day = 4 } province = 77 }",
        "enddate = { year = 1941 month = march day = 4 } province = 5 province = 77 id = { type = 4713 id = "
        "30 } }",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Each body must account for exactly one expiry, so the one from the previous body has to
        // go first.
        g_scheduler.RemoveAll();
        {
            CVQConstruction construction;
            ReadBody(construction, body);
            const auto expiries = Expiries();
            ASSERT_EQ(expiries.size(), 1u);
            const CVQConstructionSpriteEventData& record = expiries[0].first;
            EXPECT_EQ(record.header.type, _CVQEVT_EXPIRE_CONSTRUCTION_);
            EXPECT_EQ(record.header.addressee, CVQID(kIdTypeProvince, 77));
            EXPECT_EQ(record.province, 77);
            EXPECT_EQ(record.construction, CVQID(4713, 30));
            // March is month 2 counted from 0, the day is taken as written, and an hour that is
            // not given is 0.
            EXPECT_EQ(expiries[0].second.GetTotalHours(), CGameDate(0, 4, 2, 1941).GetTotalHours());
        }
    }
    // Without an end date there is nothing to expire.
    g_scheduler.RemoveAll();
    CVQConstruction undated;
    ReadBody(undated, "province = 4 }");
    EXPECT_TRUE(Expiries().empty());
}

TEST_F(ConstructionTest, AnUnexpectedKeyStopsTheLoad) {
    // Besides an unknown key, these give a plain value where a block is due (startdate, id), a
    // block where a number is due (x), and an unknown key inside the id block.
    for (const char* body : {"province = 4 colour = 2 }", "startdate = 1938 }", "id = 7 }", "x = { y = 3 } }",
                             "id = { type = 4713 name = 2 } }"}) {
        SCOPED_TRACE(body);
        CVQConstruction construction;
        CScriptReader reader;
        reader.OpenText(body, "construction");
        try {
            construction.Read(&reader);
            // Reached only if Read() returned, which means the fail handler was not called.
            ADD_FAILURE() << "the load went on";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("construction: Unexpected field"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(ConstructionTest, ProgressCountsWholeDaysFromStartToEnd) {
    struct Case {
        CGameDate start, end, today;
        int percent;
    };
    // Months have 30 days, so a year is 360. The start of month 6 is day 180, and 180 * 100 / 360
    // gives 50; day 29 of month 3 is 3 * 30 + 29 = 119, and 11900 / 360 is cut to 33.
    const Case cases[] = {
        {CGameDate(0, 0, 0, 1940), CGameDate(0, 0, 0, 1941), CGameDate(0, 0, 0, 1940), 0},
        {CGameDate(0, 0, 0, 1940), CGameDate(0, 0, 0, 1941), CGameDate(0, 0, 6, 1940), 50},
        // 119 of 360 days: integer division.
        {CGameDate(0, 0, 0, 1940), CGameDate(0, 0, 0, 1941), CGameDate(0, 29, 3, 1940), 33},
        {CGameDate(0, 0, 0, 1940), CGameDate(0, 0, 0, 1941), CGameDate(0, 0, 0, 1941), 100},
        // Hours within the end day do not count: the end day is complete.
        {CGameDate(0, 0, 0, 1940), CGameDate(20, 5, 0, 1940), CGameDate(1, 5, 0, 1940), 100},
        // Starting and ending on the same day is complete, not a division by zero.
        {CGameDate(3, 9, 2, 1940), CGameDate(18, 9, 2, 1940), CGameDate(5, 9, 2, 1940), 100},
        // Outside the span the bar stays within 0..100.
        {CGameDate(0, 0, 0, 1940), CGameDate(0, 0, 0, 1941), CGameDate(0, 0, 0, 1939), 0},
        {CGameDate(0, 0, 0, 1940), CGameDate(0, 0, 0, 1941), CGameDate(0, 0, 0, 1942), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.today.GetTotalDays() << " in " << c.start.GetTotalDays() << ".."
                                        << c.end.GetTotalDays());
        CVQConstruction construction;
        construction.startDate = c.start;
        construction.endDate = c.end;
        EXPECT_EQ(construction.GetProgressPercent(c.today), c.percent);
    }
}

// The tooltip counts whole months left; under a month it has a text of its own, and once the
// end date has come it is empty. Nothing answers before the marker has been drawn.
TEST_F(ConstructionTest, TooltipTellsTheMonthsLeft) {
    // The texts are stored here so that the expected strings don't depend on a loaded text table;
    // %d takes the number of months.
    g_text.Store("CONSTRUCTIONREMAIN", "%d months left");
    g_text.Store("CONSTRUCTIONREMAIN2", "Less than a month left");
    struct Case {
        CGameDate today;
        const char* text;
    };
    const CGameDate end(0, 0, 6, 1941);
    // The end is the first day of month 6. From day 10 of month 5 there are 20 days left, too few
    // for a month. On the fourth row a single hour is left, which still counts as time remaining;
    // at the end hour itself the text is empty.
    const Case cases[] = {
        {CGameDate(0, 10, 4, 1941), "1 months left"},  // 1 month and 20 days
        {CGameDate(0, 10, 5, 1941), "Less than a month left"},
        {CGameDate(0, 0, 6, 1940), "12 months left"},
        {CGameDate(23, 29, 5, 1941), "Less than a month left"},
        {end, ""},
        {CGameDate(0, 0, 7, 1941), ""},
    };
    CVQConstruction construction;
    construction.endDate = end;
    for (const Case& c : cases) EXPECT_EQ(construction.GetTimeLeftText(c.today), c.text) << c.today.GetTotalHours();

    CVQConstructionList list;
    list.AddTail(new CVQConstruction);
    // The answer is a null pointer, not an empty text, both from the marker itself and from the
    // list that holds it.
    EXPECT_EQ(list.GetHead()->GetRollOverText(0, 0), nullptr);
    EXPECT_EQ(list.Describe(0, 0), nullptr);
}

}  // namespace
