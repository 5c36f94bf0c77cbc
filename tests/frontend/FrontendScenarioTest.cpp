// The scenario panel: the header read afresh (its options alone listed), the shields laid out
// left and right of the vs picture, the choice of a shield, and the nation change of event 22,
// which the next reading of the header keeps.
#include "frontend/FrontendScenario.h"

#include "../core/WorkFolder.h"
#include "core/Keywords.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "frontend/FrontEndRows.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A 1024 x 768 back buffer (the panel's x0 is 0), the settings and the shield pictures.
class ScenarioPanelTest : public ::testing::Test {
protected:
    // The folder gfx/map has to be made first: a recursive copy creates its target folder but not
    // that folder's parents. The path cache is dropped after the last copy, so that the pictures
    // are looked for again. The keyword map is built before a test reads a header.
    ScenarioPanelTest() {
        BuildKeywordMap();
        std::filesystem::create_directories(m_folder.GetRoot() / "gfx" / "map");
        std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "gfx" / "palette", m_folder.GetRoot() / "gfx" / "palette",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "gfx" / "map" / "shields",
                              m_folder.GetRoot() / "gfx" / "map" / "shields", std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "gfx" / "dummy.bmp", m_folder.GetRoot() / "gfx");
        InvalidateDataPathCache();
        g_backBuffer = new CImage(1024, 768, 32);
        g_settings = &m_settings;
    }
    // The header, the nation replacements and the two pointers are global and would reach into the
    // next test. g_settings points at a member that is destroyed right after this body.
    ~ScenarioPanelTest() override {
        DeleteScenarioInformation();
        ClearNationReplacements();
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_settings = nullptr;
    }

    // A game file whose header has the nations (tags; "+" before a tag: a "bottom" nation).
    void WriteHeader(const std::string& file, const std::vector<std::string>& nations, const std::string& extra = "") {
        // The extra text goes inside the header block, ahead of the nations. {"ENG", "+GER"}
        // becomes "ENG = { }" and "GER = { bottom = yes }", in the order given. A tag must not be
        // empty, as its first character is looked at.
        std::string text = "name = \"Test\"\nheader = {\n" + extra + "\n";
        for (const std::string& tag : nations)
            text += tag[0] == '+' ? tag.substr(1) + " = { bottom = yes }\n" : tag + " = { }\n";
        m_folder.Write(file, text + "}\n");
    }
    // The positions come in shield order, which the tests expect to be the order of the nations in
    // the header, not the order from left to right.
    static std::vector<int> ShieldXs(const CFrontendScenario& panel) {
        std::vector<int> xs;
        for (int i = 0; i < panel.GetShieldCount(); ++i) xs.push_back(panel.GetShield(i)->GetPosition().x);
        return xs;
    }

    CWorkFolder m_folder;
    CSettings m_settings;
};

TEST_F(ScenarioPanelTest, ShieldsStandLeftAndRightOfTheVsPicture) {
    std::vector<std::string> twelve;
    for (int id = 1; id <= 12; ++id) twelve.push_back(CountryTagFromId(id));
    // Twelve shields at the usual step of 72 would put the last at 288 + 11 * 72 = 1080, off a
    // screen 1024 wide. At a step of 36 it stands at 684.
    std::vector<int> twelveXs;
    for (int i = 0; i < 12; ++i) twelveXs.push_back(288 + 36 * i);
    struct Case {
        const char* name;
        std::vector<std::string> nations;
        std::vector<int> xs;
        int halfSize;  // of the left-hand shields
        bool vs;
        int vsLeft, vsRight;  // the gap the vs picture is centred in
    };
    // Plain nations start at 288 and step 72 to the right; "bottom" nations start at 944 and step
    // 72 to the left. Two on each side leave a gap from 288 + 2 * 72 = 432 to 944 - 2 * 72 = 800.
    // With no plain nation the gap begins at 288, and with no "bottom" nation there is no vs
    // picture.
    const Case cases[] = {
        {"two and two", {"ENG", "+GER", "FRA", "+ITA"}, {288, 944, 360, 872}, 0, true, 432, 800},
        {"one left", {"POL"}, {288}, 0, false, 0, 0},
        {"twelve", twelve, twelveXs, 1, false, 0, 0},
        {"all bottom", {"+ENG", "+GER"}, {944, 872}, 0, true, 288, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so it must be written before the panel is made: the
        // constructor reads the header. The panel is given the name without its ending.
        WriteHeader("scenarios/t.vqg", c.nations);
        CFrontendScenario panel("scenarios\\t");
        EXPECT_EQ(panel.GetHeaderName(), "Test");
        EXPECT_EQ(ShieldXs(panel), c.xs);
        for (int i = 0; i < panel.GetShieldCount(); ++i) {
            // Shield i belongs to nation i of the case, so the "+" tells its side. Only plain
            // nations are expected to shrink; a "bottom" shield keeps shift 0.
            const bool bottom = c.nations[static_cast<size_t>(i)][0] == '+';
            EXPECT_EQ(panel.GetShield(i)->GetSizeShift(), bottom ? 0 : c.halfSize) << i;
            EXPECT_EQ(panel.GetShield(i)->GetPosition().y, 768 / 2 - 304);
        }
        ASSERT_EQ(panel.GetVsPicture() != nullptr, c.vs);
        if (c.vs) {
            // The picture's width is asked for rather than fixed. In the first case a picture 100
            // wide would stand at 432 + (800 - 432 - 100) / 2 = 566.
            EXPECT_EQ(panel.GetVsPicture()->GetPosition().x,
                      c.vsLeft + (c.vsRight - c.vsLeft - panel.GetVsPicture()->GetFrameWidth()) / 2);
        }
        EXPECT_EQ(panel.GetSelected(), -1);
        panel.Draw(0);
    }
}

TEST_F(ScenarioPanelTest, ThirtyThreeNationsShowThirtyTwoShieldsAndReportTheRest) {
    std::vector<std::string> nations;
    // One nation more than there are places, the smallest count that reaches both the cut and the
    // message in Error.txt.
    for (int id = 1; id <= 33; ++id) nations.push_back(CountryTagFromId(id));
    WriteHeader("scenarios/many.vqg", nations);
    CFrontendScenario panel("scenarios\\many");
    EXPECT_EQ(panel.GetShieldCount(), kMaxShields);
    EXPECT_NE(m_folder.Read("Error.txt").find("More selectable nations"), std::string::npos);
}

TEST_F(ScenarioPanelTest, OnlyTheReadHeadersOptionsAreListed) {
    // Stands for an option left by a header read before; it must be gone after the first panel is
    // made.
    m_settings.AddOption(CParseOption{"earlier", "", 1});
    WriteHeader("scenarios/opt.vqg", {"ENG"}, "option = { tag = \"fog\" name = \"Fog\" status = yes }");
    WriteHeader("scenarios/none.vqg", {"ENG"});
    {
        CFrontendScenario panel("scenarios\\opt");
        ASSERT_EQ(m_settings.GetParseOptions().size(), 1u);
        EXPECT_EQ(m_settings.GetParseOptions()[0].tag, "fog");
    }
    // A header without options must empty the list too, so the clearing cannot depend on an option
    // being found.
    CFrontendScenario panel("scenarios\\none");
    EXPECT_TRUE(m_settings.GetParseOptions().empty());
}

TEST_F(ScenarioPanelTest, ASavedGamesHeaderSetsItsGivenOptions) {
    // Both start values differ from what a wrong result would show: the share must turn from 0 to
    // 1, while the aggressiveness, missing from the header, must still be 1.
    m_settings.SetRecordInt(kSettingsAiAggressiveness, 1);
    m_settings.SetRecordInt(kSettingsShareCountry, 0);
    WriteHeader("scenarios/s.vqg", {"ENG"}, "saved = yes set_difficulty = 3 set_gamespeed = 6 share_country = 1");
    CFrontendScenario saved("scenarios\\s");
    EXPECT_EQ(m_settings.GetDifficultyLevel(), 3);
    EXPECT_EQ(m_settings.GetGameSpeed(), 6) << "a saved game's speed is taken as it is";
    EXPECT_EQ(m_settings.GetShareCountryOption(), 1);
    EXPECT_EQ(m_settings.GetAiAggressiveness(), 1) << "not given: unchanged";
    // A scenario's header (not saved) forces nothing here.
    WriteHeader("scenarios/n.vqg", {"ENG"}, "set_difficulty = 0");
    CFrontendScenario scenario("scenarios\\n");
    // The 3 is what the saved game left in the settings; had this header's 0 been applied, it
    // would show here.
    EXPECT_EQ(m_settings.GetDifficultyLevel(), 3);
}

TEST_F(ScenarioPanelTest, AClickChoosesAShieldAndASecondClickReleasesIt) {
    WriteHeader("scenarios/t.vqg", {"ENG", "GER", "FRA"});
    CFrontendScenario panel("scenarios\\t");
    // Press and release are sent to the same point, and the answer to the release is returned.
    auto click = [&](int x, int y) {
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        panel.HandleEvent(&press);
        return panel.HandleEvent(&release);
    };
    const CPoint ger = panel.GetShield(1)->GetPosition();
    // The clicks land 2 pixels inside the shield's corner. Without a loaded picture they would
    // miss, and the failures below would point at the wrong cause.
    ASSERT_GT(panel.GetShield(1)->GetFrameWidth(), 4);
    click(ger.x + 2, ger.y + 2);
    EXPECT_EQ(panel.GetSelected(), 1);
    EXPECT_EQ(panel.GetSelectedNation(), CountryIdFromTag("GER"));
    const CPoint eng = panel.GetShield(0)->GetPosition();
    click(eng.x + 2, eng.y + 2);
    EXPECT_EQ(panel.GetSelected(), 0);
    EXPECT_EQ(panel.GetShield(1)->GetState(), 0) << "the other shield is released";
    click(eng.x + 2, eng.y + 2);
    EXPECT_EQ(panel.GetSelected(), -1);
    // SelectNation takes a country id while GetSelected answers a shield's index: FRA is the third
    // nation, hence 2. The id -1 clears the choice.
    panel.SelectNation(CountryIdFromTag("FRA"));
    EXPECT_EQ(panel.GetSelected(), 2);
    panel.SelectNation(-1);
    EXPECT_EQ(panel.GetSelected(), -1);
}

TEST_F(ScenarioPanelTest, TheNationChangeReplacesTheShieldAndTheNextReadingKeepsIt) {
    WriteHeader("scenarios/t.vqg", {"ENG", "GER", "FRA"});
    CFrontendScenario panel("scenarios\\t");
    const int ger = CountryIdFromTag("GER");
    const int spa = CountryIdFromTag("SPA");
    // The nation to be replaced is chosen first, so that the loss of the choice can be seen after
    // the change.
    panel.SelectNation(ger);
    // The record carries the new nation as target and the old one as actor; swapping them would
    // ask for the reverse change. The event is handed straight to the panel, without the
    // scheduler.
    auto change = [&](int to, int from) {
        CVQTwoCountryEventData record;
        record.header.type = _CVQEVT_FRONTEND_COUNTRY_CHANGE_;
        record.target = to;
        record.actor = from;
        CVQTwoCountryEvent event(record);
        return panel.HandleEvent(&event);
    };
    // Ids outside the country table change nothing; nor does a nation the header already holds.
    for (const int bad : {0, -3, 444, 9999, CountryIdFromTag("FRA")}) {
        // A refused change is still consumed, so the answer does not tell success from refusal;
        // the shield and the replacement table do. An entry of 0 means that the slot has no
        // replacement.
        EXPECT_EQ(change(bad, ger), kEventConsumed);
        EXPECT_EQ(panel.GetShield(1)->m_nation, ger) << bad;
        EXPECT_EQ(GetNationReplacement(1), 0) << bad;
    }
    EXPECT_EQ(change(spa, ger), kEventConsumed);
    EXPECT_EQ(panel.GetShield(1)->m_nation, spa);
    // 512 + 72 - 224 = 360, the second place on the left: the new shield stands exactly where the
    // old one stood.
    EXPECT_EQ(panel.GetShield(1)->GetPosition().x, 512 + 72 - 224);
    EXPECT_EQ(panel.GetSelected(), -1) << "the chosen nation went";
    // Replacements are kept by the nation's slot in the header, here 1, which is how a later
    // reading can apply them without knowing the old tag.
    EXPECT_EQ(GetNationReplacement(1), spa);
    ASSERT_NE(g_scenarioInformation, nullptr);
    EXPECT_EQ(g_scenarioInformation->playerNations[1], spa);

    // The game reads the header again: the nation of slot 1 is the replacement.
    CScriptReader reader;
    ASSERT_TRUE(reader.Open("scenarios\\t.vqg"));
    CVQScenarioInformation again;
    // The first call passes over the file's name line and the second reaches the header, whose
    // block is then left for Read.
    reader.ReadAssignment();
    reader.ReadAssignment();
    again.Read(reader);
    EXPECT_EQ(again.playerNations, (std::vector<int>{CountryIdFromTag("ENG"), spa, CountryIdFromTag("FRA")}));
    // The nation's own entry must follow the replacement as well as the list of ids: the new id
    // finds one and the old id finds none.
    EXPECT_NE(again.GetNation(spa), nullptr);
    EXPECT_EQ(again.GetNation(ger), nullptr);
}

}  // namespace

namespace {

// The pixels of the back buffer in the rows [top, bottom).
std::vector<uint32_t> InfoPanelRows(int top, int bottom) {
    std::vector<uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 1024; ++x) pixels.push_back(g_backBuffer->GetPixel(x, y));
    return pixels;
}

// The information panel shows the chosen nation's shield on its own picture, not a second copy
// overlapping the panel's row of shields.
TEST_F(ScenarioPanelTest, TheInformationPanelsShieldLeavesTheRowOfShieldsAlone) {
    WriteHeader("scenarios/t.vqg", {"ENG", "GER"});
    CFrontendScenario panel("scenarios\\t");
    const int eng = CountryIdFromTag("ENG");
    panel.SelectNation(eng);
    ASSERT_NE(g_scenarioInformation, nullptr);
    // The row: from above the shields (and the border) down to the names under them.
    const int top = 768 / 2 - 330;
    // The strip runs from y 54 to 154; the shields stand at 768 / 2 - 304 = 80, well inside it.
    const int bottom = 768 / 2 - 230;
    g_backBuffer->Fill(0);
    panel.Draw(0);
    // The scenario panel drawn by itself gives the pictures to compare with, one of the strip and
    // one of everything below it.
    const std::vector<uint32_t> alone = InfoPanelRows(top, bottom);
    const std::vector<uint32_t> below = InfoPanelRows(bottom, 768);

    CFrontendInfo info(*g_scenarioInformation, eng, nullptr);
    g_backBuffer->Fill(0);
    info.Draw(0);
    panel.Draw(0);
    EXPECT_TRUE(InfoPanelRows(top, bottom) == alone);
    // Guards the check above, which would also pass if the information panel drew nothing at all.
    EXPECT_FALSE(InfoPanelRows(bottom, 768) == below) << "the information panel's shield is drawn below the row";
}

// The information panel shows the nation's own propaganda poster at (cx - 216, cy - 200), or the
// neutral one for a nation without a poster; the pixels are those of the poster's file (the
// shield on the poster's top-left corner left out).
TEST_F(ScenarioPanelTest, TheInformationPanelShowsTheNationsPosterOrTheNeutralOne) {
    const std::filesystem::path posters = m_folder.GetRoot() / "scenarios" / "data";
    std::filesystem::create_directories(posters);
    // Finding the prefix at position 0 means that the name begins with it, so only the posters are
    // copied. Their folder has to exist by now, or the copy would not put them inside it.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VQ_DATA_DIR) / "scenarios" / "data"))
        if (entry.path().filename().string().rfind("propaganda_", 0) == 0) std::filesystem::copy(entry.path(), posters);
    InvalidateDataPathCache();
    WriteHeader("scenarios/t.vqg", {"GER", "JAP", "HOL"});
    CFrontendScenario panel("scenarios\\t");
    ASSERT_NE(g_scenarioInformation, nullptr);
    const int left = 1024 / 2 - 216, top = 768 / 2 - 200;
    constexpr int kPoster = 256;
    constexpr int kShieldCorner = 40;
    // Collects the 256 x 256 square at (296, 184) without its 40 x 40 top-left corner: 65536 -
    // 1600 = 63936 pixels. The same lambda reads the expected and the shown picture, so both leave
    // out the same pixels.
    auto posterPixels = [&] {
        std::vector<uint32_t> pixels;
        for (int y = top; y < top + kPoster; ++y)
            for (int x = left; x < left + kPoster; ++x)
                if (x >= left + kShieldCorner || y >= top + kShieldCorner) pixels.push_back(g_backBuffer->GetPixel(x, y));
        return pixels;
    };
    const struct {
        const char* tag;
        const char* poster;
    } cases[] = {
        {"GER", "scenarios\\data\\propaganda_GER.bmp"},
        {"JAP", "scenarios\\data\\propaganda_JAP.bmp"},
        {"HOL", "scenarios\\data\\propaganda_min.bmp"},
    };
    std::vector<std::vector<uint32_t>> shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The expected picture is the file itself, drawn through the same back buffer at the same
        // place, so both sides pass through the same conversion of colours.
        CSprite poster(c.poster, false);
        ASSERT_NE(poster.GetImage(), nullptr);
        EXPECT_EQ(poster.GetImage()->GetWidth(), kPoster);
        EXPECT_EQ(poster.GetImage()->GetHeight(), kPoster);
        g_backBuffer->Fill(0);
        poster.MoveAndDraw(left, top);
        const std::vector<uint32_t> expected = posterPixels();

        CFrontendInfo info(*g_scenarioInformation, CountryIdFromTag(c.tag), nullptr);
        // Without this the poster drawn for comparison would still be in the buffer, and a panel
        // that drew nothing would pass.
        g_backBuffer->Fill(0);
        info.Draw(0);
        shown.push_back(posterPixels());
        EXPECT_TRUE(shown.back() == expected);
    }
    // Each poster is a picture of its own.
    EXPECT_FALSE(shown[0] == shown[1]);
    EXPECT_FALSE(shown[0] == shown[2]);
}

}  // namespace
