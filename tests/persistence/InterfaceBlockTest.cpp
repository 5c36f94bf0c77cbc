/*
 * Feeds short pieces of save text to CScriptReader and checks what they do to the view globals and
 * to the player that g_player points at. The fixture routes the reader's failure reports into an
 * exception, so a test can catch one or let it fail the test. Since the state under test is
 * global, the fixture saves much of it before each test and puts it back afterwards. A test that
 * reads an interface block therefore sets g_player first, because that pointer decides whether the
 * block is applied or skipped.
 */
#include "core/Identity.h"
#include "core/Keywords.h"
#include "engine/Input.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "shell/Player.h"
#include "shell/Tutorial.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A type of its own, so the catch in the last test takes only reader reports and any other
// exception still fails the test.
struct InterfaceBlockFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ThrowInterfaceBlockFailure(const std::string& report) { throw InterfaceBlockFailure(report); }

// The script text must name this same number beside id 42, or the lookup will not find m_army.
constexpr uint16_t kUnitIdType = kIdTypeFirstDynamic;

class InterfaceBlockTest : public ::testing::Test {
protected:
    InterfaceBlockTest() : m_army(2) {
        BuildKeywordMap();
        CScriptReader::SetFailHandler(ThrowInterfaceBlockFailure);
        m_savedPlayer = g_player;
        m_army.SetID(CVQID(kUnitIdType, 42));
        m_savedMouse = g_mousePos;
        m_savedCentre = g_mapCentre;
        m_savedZoom = g_mapZoom;
        m_savedLimits = g_scrollLimits;
        g_scrollLimits = CRect(-1, -1, -1, -1);
    }
    ~InterfaceBlockTest() override {
        CScriptReader::SetFailHandler(nullptr);
        // Tests point g_player at a player local to their body, which is already destroyed when
        // this runs.
        g_player = m_savedPlayer;
        g_mousePos = m_savedMouse;
        g_mapZoom = m_savedZoom;
        g_scrollLimits = m_savedLimits;
        // The limits must be back first: ScrollMapTo holds its target to g_scrollLimits, so limits
        // left by a test could clip the saved centre.
        ScrollMapTo(m_savedCentre.x, m_savedCentre.y);
        g_mapMode = 0;
        g_mapModeCountry = 0;
    }

    // Reads the text's top-level objects; the answer of the last one.
    static int ReadObjects(const std::string& text, int count) {
        // One reader serves the whole count, so each read goes on where the previous one ended.
        CScriptReader reader;
        reader.OpenText(text, "save.vqg");
        int answer = 0;
        for (int i = 0; i < count; ++i) answer = reader.ReadTopLevelObject();
        return answer;
    }

    static std::vector<int> GroupIds(const CVQPlayer& player, int group) {
        std::vector<int> ids;
        // Next() hands out the entry and also advances, which is why the loop header has no step.
        for (auto it = player.m_unitGroups[group].Begin(); it.IsValid();) ids.push_back(it.Next().Get().id);
        return ids;
    }

    // As a fixture member it outlives the players local to the test bodies, whose groups may refer
    // to it.
    CVQLandUnit m_army;
    CVQPlayer* m_savedPlayer = nullptr;
    CPoint m_savedMouse;
    CPoint m_savedCentre;
    int m_savedZoom = 0;
    CRect m_savedLimits;
};

TEST_F(InterfaceBlockTest, ThePlayersBlockSetsMouseViewModeZoomTutorialAndGroups) {
    CVQTutorial player(2);
    g_player = &player;
    ASSERT_NE(LookupDynamicObject(CVQID(kUnitIdType, 42)), nullptr);
    const std::string type = std::to_string(kUnitIdType);
    ReadObjects("interface = { mouse = { x = 300 y = 200 } map = { x = 5000 y = 1200 } mapmode = 13 zoom = 2 "
                "tutorial = 4 group3 = { id = { type = " + type + " id = 42 } id = { type = " + type +
                    " id = 99 } } group0 = { id = { type = " + type + " id = 42 } } group1 = { } }",
                1);
    EXPECT_EQ(g_mousePos, CPoint(300, 200));
    EXPECT_EQ(g_mapCentre, CPoint(5000, 1200));
    EXPECT_EQ(g_mapMode, 0);  // 13 is read as 0
    // The block names no country; 2 is the number the player was constructed with.
    EXPECT_EQ(g_mapModeCountry, 2);
    EXPECT_EQ(g_mapZoom, 2);
    EXPECT_EQ(player.GetStartedParts(), 4);
    EXPECT_EQ(GroupIds(player, 3), std::vector<int>{42});  // the unit that does not exist is dropped
    EXPECT_EQ(GroupIds(player, 0), std::vector<int>{42});
    EXPECT_TRUE(GroupIds(player, 1).empty());
}

TEST_F(InterfaceBlockTest, ZoomAndMapModeOutsideTheirRangesChangeNothingHarmful) {
    CVQPlayer player(2);
    g_player = &player;
    // Starting from 1 shows that zoom = 9 is ignored, neither stored nor clamped to a nearer
    // value.
    g_mapZoom = 1;
    ReadObjects("interface = { zoom = 9 mapmode = 400 }", 1);
    EXPECT_EQ(g_mapZoom, 1);
    EXPECT_EQ(g_mapMode, 0);
}

// Scroll limits beyond the map are held to it, so the view never shifts a figure past an int.
TEST_F(InterfaceBlockTest, ScrollLimitsBeyondTheMapAreHeldToIt) {
    ReadObjects("map = { top = { x = -2147483648 y = -5 } bottom = { x = 2147483647 y = 99999 } }", 1);
    // Each side is clamped separately: x = -2147483648 and y = -5 become 0, 2147483647 becomes
    // 29951 and 99999 becomes 11519.
    EXPECT_EQ(g_scrollLimits, CRect(0, 0, 29951, 11519));
    ScrollMapTo(-2147483647, 2147483647);
    EXPECT_EQ(g_mapCentre, CPoint(0, 11519));
    ReadObjects("map = { top = { x = 100 y = -1 } bottom = { x = 200 y = 300 } }", 1);
    // A limit of -1 is kept as it stands, whereas the -5 above was raised to 0.
    EXPECT_EQ(g_scrollLimits, CRect(100, -1, 200, 300));
}

TEST_F(InterfaceBlockTest, WithoutAPlayerTheBlockIsPassedOverNestedBlocksIncluded) {
    g_player = nullptr;
    g_mousePos = CPoint(1, 1);
    CScriptReader reader;
    reader.OpenText("interface = { mouse = { x = 300 y = 200 } group1 = { id = { type = 1 id = 2 } } "
                    "bogus = 1 } interface = { }",
                    "save.vqg");
    // Even the unknown key bogus raises no report here, though with a player set an unknown key
    // does.
    EXPECT_NO_THROW(reader.ReadTopLevelObject());
    EXPECT_EQ(g_mousePos, CPoint(1, 1));
    EXPECT_NO_THROW(reader.ReadTopLevelObject());  // the next object starts where the first ended
}

TEST_F(InterfaceBlockTest, UnknownKeysAndGroupEntriesFail) {
    CVQPlayer player(2);
    g_player = &player;
    struct Case {
        const char* text;
        const char* report;
    } const cases[] = {
        {"interface = { colour = 3 }", "unknown interface data"},
        {"interface = { group5 = { unit = { type = 1 id = 2 } } }", "not id field in unitlist"},
    };
    for (const Case& c : cases) {
        try {
            ReadObjects(c.text, 1);
            // This failure is recorded without throwing, so the remaining cases still run.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const InterfaceBlockFailure& failure) {
            // Only a part of the message is matched, so the report may carry more text around it.
            EXPECT_NE(std::string(failure.what()).find(c.report), std::string::npos) << failure.what();
        }
    }
}

}  // namespace
