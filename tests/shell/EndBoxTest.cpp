/*
 * Checks which ending a finished game gets, how the end box and the info box fill their lists, and
 * how the info box closes. The fixture puts its own end date, countries, alliances and texts
 * behind the globals that the boxes read, so the expected words are the ones it stores in the text
 * table. The tests then read the lists back from the boxes. The info box is opened through the
 * interface's window list, which the destructor empties before it drops the interface.
 */
#include "core/Text.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/EndBox.h"
#include "shell/Interface.h"
#include "shell/StartupBox.h"

#include "ListBoxLines.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Countries 1 and 2 in one alliance, 3 in another, 4 in none.
class EndBoxTest : public ::testing::Test {
protected:
    EndBoxTest() {
        SetDataRoot(VQ_DATA_DIR);
        g_scheduler.RemoveAll();
        m_savedGlobal = g_global;
        g_global = &m_global;
        m_global.endDate = CGameDate(0, 1, 0, 1948);
        m_savedInformation = g_scenarioInformation;
        g_scenarioInformation = &m_information;
        for (int id = 1; id <= 4; ++id) {
            m_saved[id] = g_countries[id];
            g_countries[id] = &m_countries[id];
            m_countries[id].SetID(CVQID(kIdTypeCountry, id));
        }
        // Countries 1 and 2 share one alliance object, which makes either an ally of the other
        // when it wins.
        m_countries[1].alliance = m_countries[2].alliance = &m_axis;
        m_countries[3].alliance = &m_allies;
        g_interface = &m_interface;
        g_text.Store("END_GOOD_HEADER", "Well done");
        g_text.Store("END_GOOD_1", "You led %t.");
        g_text.Store("END_GOOD_2", "victory");
        g_text.Store("END_BAD_HEADER", "Alas");
        g_text.Store("END_BAD_1", "");
        g_text.Store("END_BAD_2", "defeat");
        g_text.Store("MESS_MASTERCALL1", "sir");
        for (const char* stem : {"STANDARDGAME_INFO", "SCENARIOMISS_INFO"}) {
            const std::string s = stem;
            g_text.Store((s + "_HEADER").c_str(), "Info");
            for (int part = 1; part <= 6; ++part)
                g_text.Store((s + "_" + std::to_string(part)).c_str(),
                             ("part" + std::to_string(part)).c_str());
        }
        // Has to follow the loop, which stores plain part1 under the same key; the %s is where the
        // date of the last day goes.
        g_text.Store("STANDARDGAME_INFO_1", "until %s");
        g_text.Store("RESUME_BUTTON", "Resume");
    }
    ~EndBoxTest() override {
        m_interface.GetWindowList().DeleteAll();
        g_interface = nullptr;
        for (int id = 1; id <= 4; ++id) g_countries[id] = m_saved[id];
        g_global = m_savedGlobal;
        g_scenarioInformation = m_savedInformation;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CVQScenarioInformation m_information;
    CVQScenarioInformation* m_savedInformation = nullptr;
    CAxis m_axis;
    CAllies m_allies;
    CVQCountry m_countries[5];
    CVQCountry* m_saved[5] = {};
    CInterface m_interface;
};

TEST_F(EndBoxTest, TheEndingIsGoodForTheWinnerAndItsAlliesOnly) {
    // Winner 0 stands for none, and 7 is an id for which the fixture sets up no country; both give
    // the bad ending. Country 4 wins without an alliance, so being the winner is enough by itself.
    struct Case {
        const char* name;
        int player;
        int winner;
        const char* stem;
    };
    const Case cases[] = {
        {"the winner itself", 4, 4, "END_GOOD"}, {"an ally of the winner", 1, 2, "END_GOOD"},
        {"another alliance", 3, 2, "END_BAD"},   {"no alliance", 4, 3, "END_BAD"},
        {"no winner", 1, 0, "END_BAD"},          {"a winner that does not exist", 1, 7, "END_BAD"},
    };
    for (const Case& c : cases) EXPECT_STREQ(CEndBox::EndStem(c.player, c.winner), c.stem) << c.name;
}

TEST_F(EndBoxTest, EndTextKeepsAllThreePartsWithTheSecondInCapitalsAndTheFormOfAddress) {
    // Player 1 shares the alliance of winner 2, so the END_GOOD texts are used. List 1 gets the
    // header, list 2 part 1 with %t replaced by sir, list 3 part 2 in capitals.
    CEndBox good(1, 2);
    good.SetText();
    EXPECT_EQ(ListBoxLines(*good.GetList(1)), std::vector<std::string>{"Well done"});
    EXPECT_EQ(ListBoxLines(*good.GetList(2)), std::vector<std::string>{"You led sir."});
    EXPECT_EQ(ListBoxLines(*good.GetList(3)), std::vector<std::string>{"VICTORY"});
    CEndBox bad(3, 2);
    bad.SetText();
    EXPECT_EQ(ListBoxLines(*bad.GetList(3)), std::vector<std::string>{"DEFEAT"})
        << "an empty part 1 does not end it";
}

TEST_F(EndBoxTest, InfoBoxShowsSixPartsWithTheFourthAndSixthInCapitalsAndItsButtonCloses) {
    char lastDay[200] = {};
    CGameDate last = m_global.endDate;
    // The text names the day before the end date, hence 24 hours are taken off.
    last.AddHours(-24);
    FormatDate(lastDay, last, sizeof lastDay);
    // Fields are joined by semicolons and the header counts as the first, so six fields end at
    // part5 and the stored part6 is left out. List 4 therefore shows part3.
    EXPECT_EQ(CInfoBox::BuildText("STANDARDGAME_INFO"),
              std::string("Info;until ") + lastDay + ";part2;part3;part4;part5");
    OpenInfoBox(1);
    ASSERT_EQ(m_interface.GetWindowList().GetCount(), 1);
    auto* box = dynamic_cast<CInfoBox*>(m_interface.GetWindowList().GetHead());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ListBoxLines(*box->GetList(4)), std::vector<std::string>{"PART3"});
    EXPECT_EQ(ListBoxLines(*box->GetList(6)), std::vector<std::string>{"PART5"});
    EXPECT_TRUE(ListBoxLines(*box->GetList(7)).empty()) << "a standard game lists no conditions";
    // The legends stand centred one under the other, the first 46 pixels and three legends
    // above the bottom.
    for (int i = 0; i < 3; ++i) {
        const CSprite& legend = *box->GetLegend(i);
        ASSERT_GT(legend.GetFrameHeight(), 0);
        EXPECT_EQ(legend.GetPosition().x, CScenarioBox::kWidth / 2 - legend.GetFrameWidth() / 2);
        // For i = 0 the top lies three heights plus 46 above the lower edge, for i = 2 one height
        // plus 46.
        EXPECT_EQ(legend.GetPosition().y, box->GetHeight() - (3 - i) * legend.GetFrameHeight() - 46);
    }
    const auto* button = dynamic_cast<const CVQGenericButton*>(box->GetButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetCaption(), "Resume");
    box->Draw(0);
    const CPoint at = button->GetPosition();
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, at.x + button->GetFrameWidth() / 2,
                        at.y + button->GetFrameHeight() / 2);
    // The click closes the box by its answer and not by an event, so the scheduler has to be empty
    // afterwards.
    EXPECT_EQ(box->HandleEvent(&click), kEventHandledDelete);
    EXPECT_TRUE(g_scheduler.IsIdle());
}

}  // namespace
