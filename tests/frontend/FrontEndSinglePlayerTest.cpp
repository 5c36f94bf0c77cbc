// The single-player page: the player-name lines of a saved game, the file picked from a list
// with its panel and nation lines, the option-change lines, and the start that marks the chosen
// nation as this machine's player.
#include "frontend/FrontEndSinglePlayer.h"
#include "engine/sound/Song.h"
#include "platform/MusicStream.h"

#include "FrontEndPanelFixture.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RadioButton.h"
#include "events/Scheduler.h"
#include "frontend/FrontEndRows.h"
#include "frontend/FrontendOptions.h"
#include "frontend/FrontendScenario.h"
#include "rules/Global.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> LinesOf(CNewListBox& box) {
    std::vector<std::string> lines;
    for (auto* node = box.GetHeadNode(); node; node = node->next)
        if (auto* line = dynamic_cast<CNewListBoxString*>(node->value)) lines.push_back(line->GetFullText());
    return lines;
}

CFrontEndEntry* Row(CNewListBox& list, const std::string& name) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CFrontEndEntry*>(node->value); row && row->GetRowName() == name) return row;
    return nullptr;
}

TEST(PlayerLineTest, ANationIsNamedOnlyByAWholeLineForThePlayer) {
    g_text.Store("GER", "Germany");
    g_text.Store("ENG", "England");
    struct Case {
        const char* line;
        const char* player;
        const char* nation;  // tag; null: none
    };
    const Case cases[] = {
        {"Germany : Anna", "anna", "GER"},
        {"ENGLAND : ANNA", "Anna", "ENG"},
        {"Germany : Bert", "Anna", nullptr},
        {"Germany: Anna", "Anna", nullptr},   // no blank before the colon
        {"Germany :Anna", "Anna", nullptr},   // none after it
        {": Anna", "Anna", nullptr},          // a colon at the start
        {"Germany :", "", nullptr},           // and at the end
        {"Germany Anna", "Anna", nullptr},    // no colon
        {"Utopia : Anna", "Anna", nullptr},   // no such nation
    };
    for (const Case& c : cases)
        EXPECT_EQ(NationOfPlayerLine(c.line, c.player), c.nation ? CountryIdFromTag(c.nation) : 0) << c.line;
}

class SinglePlayerPageTest : public CFrontEndPanelFixture {
protected:
    SinglePlayerPageTest() {
        g_text.Store("GER", "Germany");
        g_text.Store("ENG", "England");
        m_settings.SetPlayerName("Anna");
        m_folder.Write("scenarios/europe.vqg",
                       "name = \"Europe\"\nheader = { ENG = { songs = \"brit.txt\" } GER = { } }\n");
        m_folder.Write("scenarios/save games/mine.vqg",
                       "name = \"Mine\"\nheader = { saved = yes ENG = { playername = \"England : Bert\" }\n"
                       "GER = { playername = \"Germany : ANNA\" } }\n");
    }
    ~SinglePlayerPageTest() override {
        g_scheduler.RemoveAll();
        ClearHumanPlayerFlags();
    }
};

TEST_F(SinglePlayerPageTest, ASavedGameWithThePlayersNameChoosesItsNationAndLocksTheOthers) {
    CFrontEndSinglePlayer page;
    CFrontEndEntry* saved = Row(page.GetSavedGameList(), "mine");
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(Row(page.GetScenarioList(), "europe"), nullptr);
    EXPECT_EQ(Row(page.GetScenarioList(), "europe")->GetTitle(), "Europe");
    page.PickFile(*saved);
    EXPECT_EQ(page.GetGameFile(), "scenarios\\save games\\mine");
    ASSERT_NE(page.GetScenarioPanel(), nullptr);
    const CFrontendScenario& panel = *page.GetScenarioPanel();
    EXPECT_EQ(panel.GetSelectedNation(), CountryIdFromTag("GER"));
    EXPECT_EQ(panel.GetShield(0)->m_locked, 1);
    EXPECT_EQ(panel.GetShield(1)->m_locked, 0);
    EXPECT_NE(page.GetInfoPanel(), nullptr);
    EXPECT_EQ(LinesOf(page.GetDescriptionBox()), (std::vector<std::string>{"England : Bert", "Germany : ANNA"}));

    // A second file's lines come below; its panel starts with no nation chosen.
    page.PickFile(*Row(page.GetScenarioList(), "europe"));
    EXPECT_EQ(page.GetScenarioPanel()->GetSelected(), -1);
    EXPECT_EQ(page.GetInfoPanel(), nullptr);
    EXPECT_EQ(LinesOf(page.GetDescriptionBox()).size(), 2u);
}

// The chosen nation's song list replaces the last game's; a name that leaves the music folder
// is refused, and the list is left empty rather than holding the old songs.
TEST_F(SinglePlayerPageTest, TheNationsSongListReplacesTheLastOrIsEmptied) {
    m_folder.Write("music/brit.txt", "rule.ogg\nmarch.ogg\n");
    m_folder.Write("scenarios/odd.vqg", "name = \"Odd\"\nheader = { ENG = { songs = \"..\\\\brit.txt\" } GER = { } }\n");
    CSong song(nullptr, 1);
    CSong* const saved = g_song;
    g_song = &song;
    CFrontEndSinglePlayer page;
    page.PickFile(*Row(page.GetScenarioList(), "europe"));
    LoadNationSongList(CountryIdFromTag("ENG"));
    EXPECT_EQ(song.GetList(3), (std::vector<std::string>{"rule.ogg", "march.ogg"}));
    page.PickFile(*Row(page.GetScenarioList(), "odd"));
    LoadNationSongList(CountryIdFromTag("ENG"));
    EXPECT_TRUE(song.GetList(3).empty());
    g_song = saved;
}

// A player line under any nation may name the player's nation: that nation is chosen.
TEST_F(SinglePlayerPageTest, APlayerLineUnderAnotherNationChoosesTheNationItNames) {
    m_folder.Write("scenarios/save games/other.vqg",
                   "name = \"Other\"\nheader = { saved = yes ENG = { playername = \"Germany : Anna\" }\n"
                   "GER = { } }\n");
    CFrontEndSinglePlayer page;
    CFrontEndEntry* saved = Row(page.GetSavedGameList(), "other");
    ASSERT_NE(saved, nullptr);
    page.PickFile(*saved);
    ASSERT_NE(page.GetScenarioPanel(), nullptr);
    EXPECT_EQ(page.GetScenarioPanel()->GetSelectedNation(), CountryIdFromTag("GER"));
    EXPECT_EQ(page.GetScenarioPanel()->GetShield(0)->m_locked, 1);
    EXPECT_EQ(page.GetScenarioPanel()->GetShield(1)->m_locked, 0);
}

// With the options open, what the options panel leaves still reaches the scenario panel; the
// page's own buttons wait for the options to close.
TEST_F(SinglePlayerPageTest, TheScenarioPanelTakesClicksWhileTheOptionsAreOpen) {
    CFrontEndSinglePlayer page;
    page.PickFile(*Row(page.GetScenarioList(), "europe"));
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) page.HandleEvent(&tick);
    const CPoint options = page.GetOptionsButton().GetPosition();
    Click(page, options.x + 4, options.y + 4);
    ASSERT_TRUE(page.IsOptionsShown());
    const CPoint shield = page.GetScenarioPanel()->GetShield(1)->GetPosition();
    Click(page, shield.x + 12, shield.y + 14);
    EXPECT_EQ(page.GetScenarioPanel()->GetSelectedNation(), CountryIdFromTag("GER"));
    EXPECT_TRUE(page.IsOptionsShown());
    const CPoint back = page.GetBackButton().GetPosition();
    EXPECT_NE(Click(page, back.x + 4, back.y + 4), 1) << "the back button waits for the options to close";
}

TEST_F(SinglePlayerPageTest, StartMarksTheChosenNationAsTheHumanPlayers) {
    g_humanPlayerFlags[CountryIdFromTag("SOV")] = 1;
    CFrontEndSinglePlayer page;
    page.PickFile(*Row(page.GetScenarioList(), "europe"));
    page.GetScenarioPanel()->SelectNation(CountryIdFromTag("ENG"));
    // The page's first events are swallowed; then a click on the shield and one on start.
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) page.HandleEvent(&tick);
    const CPoint shield = page.GetScenarioPanel()->GetShield(1)->GetPosition();
    Click(page, shield.x + 12, shield.y + 14);
    EXPECT_EQ(page.GetScenarioPanel()->GetSelectedNation(), CountryIdFromTag("GER"));
    page.HandleEvent(&tick);
    const CPoint start = page.GetStartButton().GetPosition();
    EXPECT_EQ(Click(page, start.x + 4, start.y + 4), kEventHandledDelete);
    EXPECT_TRUE(page.IsForward());
    EXPECT_EQ(page.GetNextPage(), 14);
    EXPECT_EQ(g_humanPlayerFlags[CountryIdFromTag("GER")], 1);
    EXPECT_EQ(g_humanPlayerFlags[CountryIdFromTag("SOV")], 0);
    EXPECT_EQ(g_humanPlayerFlags[CountryIdFromTag("ENG")], 0);
}

TEST_F(SinglePlayerPageTest, AcceptingAChangedDifficultyAddsOneGreenLine) {
    g_text.Store("FECLI_HOSTSET1", "%s");
    g_text.Store("FECLI_HOSTSET2", " is %s");
    g_text.Store("FEOPT_DIFFICULTY", "Difficulty");
    g_text.Store("FE_DIFFI1", "Hardest");
    CFrontEndSinglePlayer page;
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) page.HandleEvent(&tick);
    const CPoint options = page.GetOptionsButton().GetPosition();
    EXPECT_EQ(Click(page, options.x + 4, options.y + 4), kEventConsumed);
    ASSERT_TRUE(page.IsOptionsShown());
    EXPECT_TRUE(page.GetStartButton().IsDisabled());
    // The panel's rows, as the player changes them, then accept.
    page.GetOptionsPanel().GetRow(0)->GetRadioGroup().Select(4);
    page.GetOptionsPanel().GetRow(4)->GetRadioGroup().Select(3);  // autosave: no line
    page.GetAcceptButton().SetPosition(100, 100);
    EXPECT_EQ(Click(page, 104, 104), kEventConsumed);
    EXPECT_FALSE(page.IsOptionsShown());
    EXPECT_EQ(LinesOf(page.GetDescriptionBox()), (std::vector<std::string>{"Difficulty is Hardest"}));
}

}  // namespace
