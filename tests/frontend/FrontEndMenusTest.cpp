// The main menu's keys, the tutorial's chapters and nations, and the credits: the lines read
// from the credits text, and their scrolling that starts again after one blank line.
#include "frontend/FrontEndMenus.h"
#include "frontend/FrontendScenario.h"

#include "FrontEndPanelFixture.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/widgets/Button.h"
#include "frontend/FrontEnd.h"
#include "rules/Global.h"

#include <string>
#include <vector>

namespace {

// Covers the credits parser on its own, then drives menu pages with made-up events instead of a
// running event loop. A page test builds a page, feeds it the ticks it swallows at first, and only
// then sends a key or a click. The outcome is read from the event's return value, from the page
// number the page asks for next, and from the globals a choice changes. Those globals outlive a
// page, so tests set them to a telling value first and put some of them back afterwards.
TEST(CreditsTest, LinesAreReadAsTheirMarksSay) {
    const std::string longLine(300, 'x');
    // The text mixes line endings and marks: the carriage return is dropped, a line starting with
    // a minus is left out even behind a font mark, and -END stops the reading before "never". An
    // unknown mark such as #9 stays in the text with the default font, and an empty line is kept
    // as a line. The 300 letters are cut to 254.
    const std::string text = "Plain\r\n-hidden\n#7Title\n#7-hidden too\n#0small\n#9odd\n!spacer\n\n" + longLine +
                             "\n-END\nnever\n";
    const std::vector<SCreditsLine> lines = ParseCredits(text);
    struct Expected {
        std::string text;
        const char* font;
    };
    const Expected expected[] = {
        {"Plain", "eurostilecond14.bmp"},  {"Title", "eurostilecond20bold.bmp"}, {"small", "arial8.bmp"},
        {"#9odd", "eurostilecond14.bmp"},  {"!spacer", "eurostilecond14.bmp"},    {"", "eurostilecond14.bmp"},
        {std::string(254, 'x'), "eurostilecond14.bmp"},
    };
    // Stops the test on a wrong count, since the loop below indexes expected by the parsed lines.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].font, GetWidgetFont(expected[i].font)) << i;
    }
}

class MenuPagesTest : public CFrontEndPanelFixture {
protected:
    // Uses up the events a new page ignores. Without this, the first key or click of a test would
    // have no effect.
    static void Swallow(CFrontEndPageBase& page) {
        CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
        for (int i = 0; i < CFrontEndPageBase::kSwallowedEvents; ++i) page.HandleEvent(&tick);
    }
    // Sends the release of a key, the event these pages act on, and returns the page's answer.
    static int Key(CFrontEndPageBase& page, int key) {
        CVQInputEvent event(_CVQEVT_KEYUP_, key, 0, 0, 0);
        return page.HandleEvent(&event);
    }
};

TEST_F(MenuPagesTest, TheMainMenusKeysChooseItsPagesAndEscapeQuits) {
    struct Case {
        int key;
        int page;
    };
    const Case cases[] = {{'t', 2}, {'s', 3}, {'m', 4}, {'c', 13}};
    for (const Case& c : cases) {
        // Each key gets a new menu, because kEventHandledDelete means the page is finished and is
        // to be deleted.
        CFrontEndMain menu;
        Swallow(menu);
        EXPECT_EQ(Key(menu, c.key), kEventHandledDelete) << c.key;
        EXPECT_EQ(menu.GetNextPage(), c.page);
        EXPECT_TRUE(menu.IsForward());
    }
    // The button does as its key.
    CFrontEndMain menu;
    Swallow(menu);
    const CPoint credits = menu.GetButton(3).GetPosition();
    // Four pixels in from the top left corner is enough to land on the button.
    EXPECT_EQ(Click(menu, credits.x + 4, credits.y + 4), kEventHandledDelete);
    EXPECT_EQ(menu.GetNextPage(), 13);

    g_videoReady = true;
    g_screenOutput = 1;
    CFrontEndMain quitting;
    Swallow(quitting);
    // Quitting differs from choosing a page: the key is reported as not handled, and the effect
    // shows in the two globals set just above.
    EXPECT_EQ(Key(quitting, 14), kEventNotHandled);
    EXPECT_FALSE(g_videoReady);
    EXPECT_EQ(g_screenOutput, 0);
    // Set again so that later tests do not run with the output switched off.
    g_screenOutput = 1;
}

TEST_F(MenuPagesTest, ATutorialChapterStartsAsGermanyOrAsJapanForTheSixth) {
    struct Case {
        int button;
        const char* file;
        const char* nation;
    };
    const Case cases[] = {{0, "Tutorial\\Chapter1", "GER"}, {4, "Tutorial\\Chapter5", "GER"}, {5, "Tutorial\\Chapter6", "JAP"}};
    for (const Case& c : cases) {
        // A leftover human player, which choosing the chapter must clear before it marks its own
        // nation.
        g_humanPlayerFlags[CountryIdFromTag("ENG")] = 1;
        SetNationReplacement(0, CountryIdFromTag("ENG"));  // left by a scenario panel
        CFrontEndTutorial tutorial;
        Swallow(tutorial);
        tutorial.Draw(0);
        const CPoint at = tutorial.GetButton(c.button).GetPosition();
        EXPECT_EQ(Click(tutorial, at.x + 4, at.y + 4), kEventHandledDelete) << c.file;
        EXPECT_EQ(tutorial.GetNextPage(), 14);
        EXPECT_EQ(tutorial.GetGameFile(), c.file);
        EXPECT_EQ(g_humanPlayerFlags[CountryIdFromTag(c.nation)], 1);
        EXPECT_EQ(g_humanPlayerFlags[CountryIdFromTag("ENG")], 0);
        EXPECT_EQ(GetNationReplacement(0), 0) << "the chapter reads its own nations";
        // Without this, the GER flag set by the first case would let the second pass even if its
        // click marked nobody.
        ClearHumanPlayerFlags();
    }
    // With the battle check box ticked, chapters 2 to 4 take no click.
    CFrontEndTutorial tutorial;
    Swallow(tutorial);
    tutorial.Draw(0);
    const CPoint box = tutorial.GetCheckBox().GetPosition();
    Click(tutorial, box.x + 2, box.y + 2);
    const CPoint second = tutorial.GetButton(1).GetPosition();
    // Button 1 is chapter 2. What matters is that the page does not end; how else the click is
    // answered is left open.
    EXPECT_NE(Click(tutorial, second.x + 4, second.y + 4), kEventHandledDelete);
    EXPECT_TRUE(tutorial.GetButton(1).IsDisabled());
    // The last button leads back to the main menu.
    const CPoint last = tutorial.GetButton(6).GetPosition();
    EXPECT_EQ(Click(tutorial, last.x + 4, last.y + 4), kEventHandledDelete);
    EXPECT_EQ(tutorial.GetNextPage(), 0);
}

TEST_F(MenuPagesTest, CreditsScrollTheirLinesAndStartAgainAfterOneBlankLine) {
    // The file has to exist before the page is built, since its two lines are already counted
    // right after construction.
    m_folder.Write("db/credits.txt", "#8Team\nAnna\n");
    CFrontCredits credits;
    ASSERT_EQ(credits.GetLineCount(), 2);
    Swallow(credits);
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    // Each tick moves the text a pixel; a line enters when the one before has scrolled its height
    // (the slots start blank).
    std::vector<std::string> entered;
    for (int i = 0; i < 400 && entered.size() < 5; ++i) {
        // New lines enter at the last slot, so a change of its text marks an entry. This works
        // because neighbouring entries differ: Team, Anna, a single space, then Team again.
        const std::string before = credits.GetSlotText(CFrontCredits::kSlots - 1);
        credits.HandleEvent(&tick);
        if (credits.GetSlotText(CFrontCredits::kSlots - 1) != before)
            entered.push_back(credits.GetSlotText(CFrontCredits::kSlots - 1));
    }
    // Guards the range below, which takes the first four entries; the loop may also end after its
    // 400 ticks.
    ASSERT_GE(entered.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(entered.begin(), entered.begin() + 4)),
              (std::vector<std::string>{"Team", "Anna", " ", "Team"}));
    credits.Draw(0);
    // A click or a key goes back.
    CVQInputEvent key(_CVQEVT_KEYUP_, 'x', 0, 0, 0);
    EXPECT_EQ(credits.HandleEvent(&key), kEventHandledDelete);
    // Leaving the credits counts as going back, whereas the main menu's choices report forward.
    EXPECT_FALSE(credits.IsForward());
}

}  // namespace
