// The interface buttons of "config\buttons.txt": the parser (kinds, ids, shortcuts, pictures,
// radio lists, unknown names, the fatal errors, input that ends early), the table's ownership,
// radio groups and hold repeat driven by input events, and the tutorial rules.
#include "engine/widgets/InterfaceButton.h"

#include "EngineTestSupport.h"
#include "WidgetTestSupport.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kBackFrame = 8;  // frame width and height of the test background
// Placed puts buttons here and Click aims 4 pixels further in, at (44, 24), which is inside a
// frame of 8 x 8.
constexpr int kAreaLeft = 40;
constexpr int kAreaTop = 20;

// The button names and their ids in search order, written out independently of the code's table:
// the ids are what "config\buttons.txt" and the player's handlers agree on.
const SButtonName kExpectedButtonNames[] = {
    {"BUTTON_LOCATE_ARMIES", 0},
    {"BUTTON_LOCATE_NAVIES", 1},
    {"BUTTON_VIEW_TECH", 2},
    {"BUTTON_VIEW_PROD", 3},
    {"BUTTON_VIEW_DIP", 4},
    {"BUTTON_ZOOM_IN", 5},
    {"BUTTON_ZOOM_OUT", 6},
    {"BUTTON_SHOW_ALL", 7},
    {"BUTTON_SHOW_OWN", 8},
    {"BUTTON_SPLIT_ARMY", 11},
    {"BUTTON_CREATE_DETACHMENT", 12},
    {"BUTTON_CREATE_UNIT", 13},
    {"BUTTON_REORGANISE_ARMY", 14},
    {"BUTTON_DISBAND_ARMY", 15},
    {"BUTTON_UNLOAD_ARMY", 16},
    {"BUTTON_BUILD_ARMY", 17},
    {"BUTTON_BUILD_NAVY", 18},
    {"BUTTON_DECLARE_WAR", 19},
    {"BUTTON_OFFER_PEACE", 20},
    {"BUTTON_SAVE_GAME", 21},
    {"BUTTON_LOAD_GAME", 22},
    {"BUTTON_GAME_SETTING", 23},
    {"BUTTON_EXIT_HALVEN", 24},
    {"BUTTON_VIEW_STATISTICS", 25},
    {"BUTTON_VIEW_INT", 64},
    {"BUTTON_VIEW_TRADE", 65},
    {"BUTTON_MAPMODE_WEATHER", 32},
    {"BUTTON_MAPMODE_POLITICAL", 33},
    {"BUTTON_MAPMODE_NORMAL", 34},
    {"BUTTON_MAPMODE_D", 35},
    {"BUTTON_MAPMODE_E", 36},
    {"BUTTON_MAPMODE_F", 37},
    {"BUTTON_MAPMODE_G", 38},
    {"BUTTON_MAPMODE_H", 39},
    {"BUTTON_MAPMODE_I", 40},
    {"BUTTON_MAPMODE_J", 41},
    {"BUTTON_MAPMODE_K", 42},
    {"BUTTON_MAPMODE_L", 43},
    {"BUTTON_VP", 44},
    {"BUTTON_VIEW_PROVINCES", 26},
    {"BUTTON_VIEW_ARMY", 27},
    {"BUTTON_VIEW_NAVY", 28},
    {"BUTTON_VIEW_AIR", 29},
    {"BUTTON_VIEW_COMBAT", 30},
    {"BUTTON_VIEW_FORCEPOOL", 31},
    {"BUTTON_QUICK_SAVE", 46},
    {"BUTTON_QUICK_LOAD", 47},
    {"BUTTON_SELECT_ALL", 48},
    {"BUTTON_REORGANISE", 49},
    {"BUTTON_VIEW_PROVINCE", 50},
    {"BUTTON_ENTER_PROVINCE", 51},
    {"BUTTON_VIEW_COUNTRY", 52},
    {"BUTTON_SEND_DIPLOMAT", 53},
    {"BUTTON_VIEW_PORT", 54},
    {"BUTTON_CANCEL_CONSTRUCTION", 45},
    {"BUTTON_PAUSE", 56},
    {"BUTTON_VIEW_EYR_PAGE", 55},
    {"BUTTON_EDITOR_CITY", 57},
    {"BUTTON_EDITOR_PORT", 58},
    {"BUTTON_EDITOR_UNIT", 59},
    {"BUTTON_EDITOR_MANUFACTORY", 60},
    {"BUTTON_EDITOR_FORT", 61},
    {"BUTTON_EDITOR_AA", 62},
    {"BUTTON_EDITOR_TERRAIN", 63},
    {"BUTTON_SHOW_ARROWS", 66},
    {"BUTTON_POP_NOTIFICATION", 67},
};

// Records the id of each call in order, so a test can check how often a handler was called as well
// as by which button.
class CCountingHandler : public CButtonHandler {
public:
    int OnButton(int id) override {
        ids.push_back(id);
        return 0;
    }
    std::vector<int> ids;
};

class InterfaceButtonTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(128, 96);
        BuildKeywordMap();
        // Turns a fatal read error into an exception, which lets FatalErrorsEndTheReading catch it
        // and look at its message.
        CScriptReader::SetFailHandler(ThrowReport);
        ResetParsingErrorBoxCount();
        // From here on message boxes go to m_boxes, where ParsingErrors reads them back.
        m_guard = std::make_unique<CMessageBoxPolicyGuard>(&m_boxes);
        // A four-frame background whose frames are colours 10, 20, 30, 40, an icon, and a
        // lighted picture of 24 x 8.
        std::vector<uint8_t> strip(static_cast<size_t>(4 * kBackFrame * kBackFrame));
        // i % 32 is the column and the division by 8 gives the frame, so byte 17 lies in frame 2
        // and gets 10 * (1 + 2) = 30.
        for (size_t i = 0; i < strip.size(); ++i)
            strip[i] = static_cast<uint8_t>(10 * (1 + (i % (4 * kBackFrame)) / kBackFrame));
        m_folder.Write("gfx/interface/button area/bg.bmp",
                       EncodeBmp8(4 * kBackFrame, kBackFrame, strip, RampColours()));
        m_folder.Write("gfx/interface/button area/icon.bmp",
                       EncodeBmp8(6, 6, std::vector<uint8_t>(36, 50), RampColours()));
        m_folder.Write("gfx/interface/piw/buildings/light.bmp",
                       EncodeBmp8(24, 8, std::vector<uint8_t>(192, 60), RampColours()));
    }
    void TearDown() override {
        // The buttons go while the interface still exists, because a button that is deleted also
        // leaves the interface's button list.
        m_table.Clear();
        delete g_interface;
        g_interface = nullptr;
        // Tests point this at a player that is a local of the test body, so it is only reset and
        // not deleted.
        g_player = nullptr;
        delete g_scenarioInformation;
        g_scenarioInformation = nullptr;
        // The hold test ends with the mouse button still down; the flag is global and would carry
        // over into the next test.
        g_leftButtonDown = 0;
        CScriptReader::SetFailHandler(nullptr);
        m_guard.reset();
        CVideoTest::TearDown();
    }

    // Parses the text as if it came from the named file; fatal errors quote that name. The table
    // is not emptied first, so a second call adds to the buttons already there, and tests that
    // need a fresh start clear it themselves.
    void Read(const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "config\\buttons.txt");
        ReadInterfaceButtons(reader, m_table);
    }
    // The texts of the parsing-error boxes shown since the last call.
    std::string ParsingErrors() {
        std::string texts;
        for (const SMessageBox& box : m_boxes.GetShown())
            if (box.title == "Parsing Error") texts += box.text;
        // Emptying the record and the count together lets each case of a loop see only its own
        // errors.
        m_boxes.ClearShown();
        ResetParsingErrorBoxCount();
        return texts;
    }
    CVQInterfaceBaseBtn* Slot(int id) const { return GetInterfaceButton(m_table, id); }
    // Buttons come out of the parser parked off the screen, so a test has to move them before a
    // click can hit. An empty slot gives null, which the caller must check. Buttons placed this
    // way all overlap, which does no harm because events are sent straight to one button.
    CVQInterfaceBaseBtn* Placed(int id) {
        CVQInterfaceBaseBtn* button = Slot(id);
        if (button) button->SetPosition(kAreaLeft, kAreaTop);
        return button;
    }
    static int Click(CVQInterfaceBaseBtn& button) {
        // The mouse position and button flag are globals kept beside the events, so they are set
        // to agree with each event: down before the press, up before the release. The result is
        // that of the release.
        g_mousePos = CPoint(kAreaLeft + 4, kAreaTop + 4);
        g_leftButtonDown = 1;
        // The temporary unique_ptr lives until the end of the full expression, so the event exists
        // for the whole call and is freed right after it.
        button.HandleEvent(
            std::make_unique<CVQInputEvent>(_CVQEVT_MOUSELBDOWN_, 0, 0, kAreaLeft + 4, kAreaTop + 4).get());
        g_leftButtonDown = 0;
        return button.HandleEvent(
            std::make_unique<CVQInputEvent>(_CVQEVT_MOUSELBUP_, 0, 0, kAreaLeft + 4, kAreaTop + 4).get());
    }
    // Sends one timer tick; the hold test counts each tick as a frame.
    static void Tick(CVQInterfaceBaseBtn& button) {
        button.HandleEvent(
            std::make_unique<CVQGenericEvent>(_CVQEVT_TIMER_TICK_LOOP_, CVQID(65535, -1)).get());
    }

    CInterfaceButtonTable m_table;
    CScriptedMessageBoxPolicy m_boxes;
    // Declared after m_boxes, whose address it holds, so that it is destroyed first even without
    // the reset in TearDown.
    std::unique_ptr<CMessageBoxPolicyGuard> m_guard;
};

TEST_F(InterfaceButtonTest, NamesAndShortcutsFollowTheirTables) {
    struct Case {
        const char* text;
        int id;
        int key;
    };
    // The search ignores case, and a name that is not in the table, the empty one included, gives
    // -1. It cannot give 0, because 0 is the id of BUTTON_LOCATE_ARMIES.
    const Case cases[] = {
        {"BUTTON_PAUSE", 56, 0},
        {"button_view_tech", 2, 0},
        {"Button_Pop_Notification", 67, 0},
        {"BUTTON_CANCEL_CONSTRUCTION", 45, 0},
        {"BUTTON_NOPE", -1, 0},
        {"", -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindButtonId(c.text), c.id) << c.text;
    EXPECT_EQ(FindButtonId(nullptr), -1);
    // Ends the test when the sizes differ, since the loop below indexes both tables with one
    // counter.
    ASSERT_EQ(std::size(kButtonNames), std::size(kExpectedButtonNames));
    for (size_t i = 0; i < std::size(kExpectedButtonNames); ++i) {
        const SButtonName& expected = kExpectedButtonNames[i];
        // Compares by position as well, so an entry that moves within the table fails here even if
        // its id is still right.
        EXPECT_STREQ(kButtonNames[i].name, expected.name) << i;
        EXPECT_EQ(kButtonNames[i].id, expected.id) << expected.name;
        EXPECT_EQ(FindButtonId(expected.name), expected.id) << expected.name;
    }

    // Case is reused with its id left at 0 and ignored. Named keys match in either case, and f2 to
    // f10 count down from 354 to 346. Other texts give the code of their first character with its
    // case kept, so "p" is 112 and "P" is 80. That is also why "f11", which is not a named key,
    // gives 102, the code of 'f'.
    const Case keys[] = {{"enter", 0, 13}, {"ESC", 0, 14},  {"del", 0, 7},  {"Space", 0, 32}, {"f1", 0, 255},
                         {"f2", 0, 354},   {"F3", 0, 353},  {"f4", 0, 352}, {"F5", 0, 351},   {"f6", 0, 350},
                         {"f7", 0, 349},   {"F8", 0, 348},  {"f9", 0, 347}, {"f10", 0, 346},  {"p", 0, 112},
                         {"P", 0, 80},     {"f11", 0, 102}, {"x", 0, 120},  {"", 0, 0}};
    for (const Case& c : keys) EXPECT_EQ(ShortcutKeyCode(c.text), c.key) << c.text;
}

TEST_F(InterfaceButtonTest, BlocksMakeButtonsOfTheirKindInTheSlotOfTheirId) {
    struct Case {
        const char* text;
        int slot;
        int hotKey;
        int frames;
        int frameWidth;
        bool generic;
        bool lighted;
        bool hold;
    };
    // The word before the block chooses the class and the keys may come in any order. Without a
    // background a press button keeps four frames of width 0, while a lighted one has a single
    // frame. A block without an id lands in slot 0, unlike one with an unknown id, which gets no
    // slot.
    const Case cases[] = {
        {"press = { id = BUTTON_PAUSE background = bg.bmp shortcut = space }", 56, 32, 4, kBackFrame, false,
         false, false},
        {"hold = { id = BUTTON_ZOOM_IN background = \"bg.bmp\" shortcut = F5 }", 5, 351, 4, kBackFrame, false,
         false, true},
        {"press = { id = button_view_tech shortcut = p }", 2, 112, 4, 0, false, false, false},
        {"lighted = { id = BUTTON_EDITOR_CITY background = light.bmp shortcut = esc }", 57, 14, 4, 24 / 4,
         false, true, false},
        {"lighted = { id = BUTTON_EDITOR_PORT }", 58, 0, 1, 0, false, true, false},
        {"generic = { background = bg.bmp bitmap = SAVE id = BUTTON_SAVE_GAME }", 21, 0, 4, kBackFrame, true,
         false, false},
        {"press = { background = bg.bmp }", 0, 0, 4, kBackFrame, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_table.Clear();
        Read(c.text);
        CVQInterfaceBaseBtn* button = Slot(c.slot);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetId(), c.slot);
        EXPECT_EQ(button->GetHotKey(), c.hotKey);
        EXPECT_EQ(button->GetFrameCount(), c.frames);
        EXPECT_EQ(button->GetFrameWidth(), c.frameWidth);
        EXPECT_EQ(button->GetCurrentFrame(), 0);
        EXPECT_EQ(button->IsGeneric(), c.generic);
        EXPECT_EQ(button->IsLighted(), c.lighted);
        // The base class is asked about generic and lighted, but a hold button is recognised by
        // its type.
        EXPECT_EQ(dynamic_cast<CVQInterfaceHoldButton*>(button) != nullptr, c.hold);
        // Parked off the screen, latching, no handler.
        EXPECT_EQ(button->GetPosition(), CPoint(-1000, -1000));
        EXPECT_FALSE(button->IsAutoRelease());
        EXPECT_EQ(button->GetHandler(), nullptr);
        int filled = 0;
        // Adds 1 for each slot in use. A total of 1 shows that the button was entered under its
        // own id and nowhere else.
        for (CVQInterfaceBaseBtn* slot : m_table.m_buttons) filled += slot != nullptr;
        EXPECT_EQ(filled, 1);
    }
    EXPECT_EQ(ParsingErrors(), "");
}

TEST_F(InterfaceButtonTest, PicturesComeFromTheButtonAreaAndGenericCaptionsFromAPrivateCopy) {
    Read(
        "press = { id = BUTTON_VIEW_PROD background = bg.bmp bitmap = icon.bmp }\n"
        "generic = { id = BUTTON_LOAD_GAME background = bg.bmp bitmap = LOAD }\n"
        "lighted = { id = BUTTON_EDITOR_FORT background = light.bmp }");
    CVQInterfaceBaseBtn* press = Slot(3);
    CVQInterfaceBaseBtn* generic = Slot(22);
    CVQInterfaceBaseBtn* lighted = Slot(61);
    ASSERT_TRUE(press && generic && lighted);
    // The file gives bare picture names and the kind of button decides the folder: press and
    // generic buttons look in the button area, lighted ones in the buildings folder.
    EXPECT_EQ(press->GetImage()->GetPath(), "gfx\\interface\\button area\\bg.bmp");
    EXPECT_EQ(press->GetIcon().GetImage()->GetPath(), "gfx\\interface\\button area\\icon.bmp");
    EXPECT_EQ(press->GetIcon().GetFrameCount(), 1);
    EXPECT_EQ(lighted->GetImage()->GetPath(), "gfx\\interface\\piw\\buildings\\light.bmp");
    // For a generic button the bitmap value is a caption to draw and not the name of a picture, so
    // no icon is loaded.
    EXPECT_EQ(generic->GetIcon().GetImage(), nullptr);
    // The press button shares the cached background; the generic one drew into its own copy.
    EXPECT_EQ(press->GetImage(), FindCachedImage("gfx\\interface\\button area\\bg.bmp"));
    // Drawing the caption into the cached picture would show it on every button that shares this
    // background.
    EXPECT_NE(generic->GetImage(), press->GetImage());
    // The icon moves with its button.
    press->SetPosition(10, 12);
    EXPECT_EQ(press->GetIcon().GetPosition(), CPoint(10, 12));
}

TEST_F(InterfaceButtonTest, TextsShadowPointAndUpListsAreRead) {
    // The upper and lower values are text keys, so the buttons must show the stored texts and not
    // the keys.
    g_text.Store("UPPER_KEY", "View production");
    g_text.Store("LOWER_KEY", "Shortcut P");
    // The up list is written once with a comma and once with only a blank between names; both
    // separate the entries.
    Read(
        "press = { id = BUTTON_MAPMODE_WEATHER upper = UPPER_KEY lower = LOWER_KEY shadow = yes\n"
        "          up = { BUTTON_MAPMODE_POLITICAL, BUTTON_MAPMODE_NORMAL BUTTON_NOPE } }\n"
        "press = { id = BUTTON_MAPMODE_POLITICAL upper = \"\" shadow = no up = { } }");
    CVQInterfaceBaseBtn* weather = Slot(32);
    CVQInterfaceBaseBtn* political = Slot(33);
    ASSERT_TRUE(weather && political);
    EXPECT_EQ(weather->GetUpperText(), "View production");
    EXPECT_EQ(weather->GetLowerText(), "Shortcut P");
    EXPECT_TRUE(weather->HasShadow());
    EXPECT_EQ(political->GetUpperText(), "");
    EXPECT_FALSE(political->HasShadow());
    std::vector<int> up;
    weather->GetUpList().ForEachDo([&](int id) { up.push_back(id); });
    EXPECT_EQ(up, (std::vector<int>{33, 34}));  // the unknown name is skipped
    EXPECT_TRUE(political->GetUpList().IsEmpty());
    // An unknown name in an up list is reported in a box but is not fatal, so the rest of the file
    // is still read.
    EXPECT_NE(ParsingErrors().find("Unknown button name"), std::string::npos);

    SetPauseButtonTexts(weather, "Paused by Anna");
    // The given text replaces the upper line as it is, while the lower line becomes the fixed
    // shortcut hint.
    EXPECT_EQ(weather->GetUpperText(), "Paused by Anna");
    EXPECT_EQ(weather->GetLowerText(), "Shortcut Pause/Break");
    // A null button is accepted and the call does nothing, so callers need not check whether the
    // slot is filled.
    SetPauseButtonTexts(nullptr, "nobody");
    weather->StorePoint(3, 4);
    EXPECT_EQ(weather->GetStoredPoint(), CPoint(3, 4));
}

TEST_F(InterfaceButtonTest, AnUnknownIdKeepsTheButtonOutOfTheTable) {
    // The good block comes second to show that reading goes on after the bad one.
    Read("press = { id = BUTTON_NOPE background = bg.bmp }\npress = { id = BUTTON_PAUSE }");
    for (int id = 0; id < kInterfaceButtonSlots; ++id) {
        if (id == 56) continue;
        EXPECT_EQ(Slot(id), nullptr) << id;
    }
    EXPECT_NE(Slot(56), nullptr);
    // Ids just outside the range at either end give null instead of reading beyond the table.
    EXPECT_EQ(GetInterfaceButton(m_table, -1), nullptr);
    EXPECT_EQ(GetInterfaceButton(m_table, kInterfaceButtonSlots), nullptr);
    EXPECT_NE(ParsingErrors().find("BUTTON_NOPE"), std::string::npos);
}

TEST_F(InterfaceButtonTest, FatalErrorsEndTheReading) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The message tells where the reader stood. A strange word at the top level and one inside a
    // block have different texts, while a plain value in place of a block gives "(No Left Curly)"
    // both for the button and for its up list.
    const Case cases[] = {
        {"press = BUTTON_PAUSE", "(No Left Curly)"},
        {"button = { id = BUTTON_PAUSE }", "(Unexpected field)"},
        {"press = { colour = red }", "(InterfaceButton : Unexpected Field)"},
        {"press = { shadow = maybe }", "(Illegal Argument)"},
        {"press = { up = { BUTTON_PAUSE = } }", "(Illegal Argument)"},
        {"press = { up = BUTTON_PAUSE }", "(No Left Curly)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_table.Clear();
        try {
            Read(c.text);
            // Reached only when Read returns normally, which would mean the error was not treated
            // as fatal.
            ADD_FAILURE() << "no fatal error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("config\\buttons.txt"), std::string::npos);
        }
    }
}

TEST_F(InterfaceButtonTest, InputThatEndsEarlyOrStraysStopsWithoutHanging) {
    struct Case {
        const char* text;
        int slot;          // the button that is kept, -1 for none
        size_t upEntries;  // of that button
        bool reported;     // a parse error was written
    };
    // A block cut off by the end of the input keeps its button with what was read so far, here one
    // up entry in the first case. Stray closing braces are reported and skipped, so the block
    // after them still counts. An input that ends before any block opens makes no button and is
    // not reported.
    const Case cases[] = {
        {"press = { id = BUTTON_PAUSE up = { BUTTON_ZOOM_IN", 56, 1, true},
        {"press = { id = BUTTON_PAUSE", 56, 0, true},
        {"press = { id = BUTTON_PAUSE shortcut", 56, 0, true},
        {"press = { id BUTTON_PAUSE }", 0, 0, false},  // the key without "=" is dropped
        {"} } press = { id = BUTTON_PAUSE }", 56, 0, true},
        {"press =", -1, 0, false},
        {"", -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_table.Clear();
        Read(c.text);
        int filled = 0;
        for (CVQInterfaceBaseBtn* slot : m_table.m_buttons) filled += slot != nullptr;
        EXPECT_EQ(filled, c.slot < 0 ? 0 : 1);
        if (c.slot >= 0) {
            ASSERT_NE(Slot(c.slot), nullptr);
            EXPECT_EQ(static_cast<size_t>(Slot(c.slot)->GetUpList().GetCount()), c.upEntries);
        }
        // Checked in both directions: a case that should report must do so, and a quiet one must
        // stay quiet. The call also clears the record for the next case.
        EXPECT_EQ(ParsingErrors().empty(), !c.reported);
    }
}

TEST_F(InterfaceButtonTest, ASecondBlockOfAnIdReplacesTheFirst) {
    // Without an interface nothing else holds the first button: it goes.
    Read("press = { id = BUTTON_PAUSE shortcut = a }\npress = { id = BUTTON_PAUSE shortcut = b }");
    ASSERT_NE(Slot(56), nullptr);
    EXPECT_EQ(Slot(56)->GetHotKey(), 'b');

    // With one, the first stays in the interface's button list, and deleting it later leaves
    // the slot of its successor alone.
    m_table.Clear();
    g_interface = new CInterface;
    // While an interface exists, each button that is read also joins its sprite list, which is why
    // two entries are expected although the table has one slot for them.
    Read("press = { id = BUTTON_PAUSE shortcut = a }\npress = { id = BUTTON_PAUSE shortcut = b }");
    CSpriteList& list = g_interface->GetButtonSprites();
    ASSERT_EQ(list.GetCount(), 2);
    auto* first = dynamic_cast<CVQInterfaceBaseBtn*>(list.GetHead());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHotKey(), 'a');
    // Taken out of the list before it is deleted here, since the test now ends the life of the
    // replaced button.
    list.Remove(first);
    delete first;
    // The old button has the same id as the new one. Its destructor may clear the slot only if the
    // slot still points to itself, or it would wipe out the successor.
    ASSERT_NE(Slot(56), nullptr);
    EXPECT_EQ(Slot(56)->GetHotKey(), 'b');

    // A button deleted elsewhere clears its slot and leaves the interface's list.
    delete Slot(56);
    EXPECT_EQ(Slot(56), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(InterfaceButtonTest, ClicksOfARadioPairLeaveOneDown) {
    // Each of the pair names the other in its up list, and that alone makes them a radio group.
    Read(
        "press = { id = BUTTON_MAPMODE_WEATHER background = bg.bmp up = { BUTTON_MAPMODE_POLITICAL } }\n"
        "press = { id = BUTTON_MAPMODE_POLITICAL background = bg.bmp up = { BUTTON_MAPMODE_WEATHER } }\n"
        "press = { id = BUTTON_VIEW_TECH background = bg.bmp }");
    CVQInterfaceBaseBtn* weather = Placed(32);
    CVQInterfaceBaseBtn* political = Placed(33);
    CVQInterfaceBaseBtn* tech = Placed(2);
    ASSERT_TRUE(weather && political && tech);
    CCountingHandler handler;
    for (CVQInterfaceBaseBtn* button : {weather, political, tech}) button->SetHandler(&handler);

    struct Step {
        CVQInterfaceBaseBtn* clicked;
        int weatherState, politicalState;
    };
    // These buttons latch, so the clicked one stays down and brings the other up. The third step
    // returns to the first button to show that the pair works in both directions.
    const Step steps[] = {{weather, 1, 0}, {political, 0, 1}, {weather, 1, 0}};
    for (const Step& step : steps) {
        EXPECT_EQ(Click(*step.clicked), kEventConsumed);
        EXPECT_EQ(weather->GetState(), step.weatherState);
        EXPECT_EQ(weather->GetCurrentFrame(), step.weatherState ? CVQBtn::kFramePressed : CVQBtn::kFrameUp);
        EXPECT_EQ(political->GetState(), step.politicalState);
        EXPECT_EQ(political->GetCurrentFrame(),
                  step.politicalState ? CVQBtn::kFramePressed : CVQBtn::kFrameUp);
    }
    // A button without an up list comes up after its click.
    Click(*tech);
    EXPECT_EQ(tech->GetState(), 0);
    // One call per click, in click order. A button that is brought up by its partner does not call
    // the handler.
    EXPECT_EQ(handler.ids, (std::vector<int>{32, 33, 32, 2}));

    // A button that lists itself comes up with the others (its sound flag cleared), then down.
    Read(
        "press = { id = BUTTON_MAPMODE_NORMAL background = bg.bmp up = { BUTTON_MAPMODE_NORMAL, "
        "BUTTON_MAPMODE_WEATHER } }");
    CVQInterfaceBaseBtn* normal = Placed(34);
    ASSERT_NE(normal, nullptr);
    // Set beforehand so that the clearing can be seen.
    normal->SetOwnSoundPlayed(true);
    normal->OnClickedLatched();
    EXPECT_FALSE(normal->IsOwnSoundPlayed());
    // The button must go down after its list has been worked through; in the other order its own
    // entry would leave it up.
    EXPECT_EQ(normal->GetState(), 1);
    EXPECT_EQ(normal->GetCurrentFrame(), CVQBtn::kFramePressed);
    // Weather was left down by the last step above, so finding it up shows that the rest of the
    // list was handled too.
    EXPECT_EQ(weather->GetState(), 0);
}

TEST_F(InterfaceButtonTest, AHeldHoldButtonRepeatsFasterAndFaster) {
    Read("hold = { id = BUTTON_ZOOM_OUT background = bg.bmp }");
    auto* button = dynamic_cast<CVQInterfaceHoldButton*>(Placed(6));
    ASSERT_NE(button, nullptr);
    CCountingHandler handler;
    button->SetHandler(&handler);
    g_mousePos = CPoint(kAreaLeft + 4, kAreaTop + 4);
    g_leftButtonDown = 1;
    button->HandleEvent(
        std::make_unique<CVQInputEvent>(_CVQEVT_MOUSELBDOWN_, 0, 0, kAreaLeft + 4, kAreaTop + 4).get());
    // Calls counted after each tick: none for ticks 1 to 6, one per tick from 7 to 13, then two
    // per tick from 14 to 20, which makes 7 + 14 = 21. The press itself makes no call.
    const int expected[] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15, 17, 19, 21};
    for (int frame = 0; frame < 20; ++frame) {
        Tick(*button);
        EXPECT_EQ(static_cast<int>(handler.ids.size()), expected[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(button->GetRepeatCounter(), 20);

    // Disabled while down: it comes up on the next tick and the count starts again after that.
    button->Disable();
    button->SetState(1);
    Tick(*button);
    EXPECT_EQ(button->GetState(), 0);
    Tick(*button);
    EXPECT_EQ(button->GetRepeatCounter(), 0);
    // Still the 21 calls from before, so neither of the two ticks on the disabled button reached
    // the handler, although the mouse button still counts as down.
    EXPECT_EQ(handler.ids.size(), 21u);
}

TEST_F(InterfaceButtonTest, TutorialsLockButtonsAndRecordTheLastPress) {
    Read(
        "press = { id = BUTTON_VIEW_DIP background = bg.bmp }\npress = { id = BUTTON_VIEW_INT background = "
        "bg.bmp }");
    CVQInterfaceBaseBtn* diplomacy = Placed(4);
    CVQInterfaceBaseBtn* intelligence = Placed(64);
    ASSERT_TRUE(diplomacy && intelligence);
    CCommandPlayer player(1);
    g_player = &player;
    // Locks the diplomacy button by its id; the lock has an effect only while a tutorial runs.
    player.m_lockedButtons.AddTail(4);

    struct Case {
        bool tutorial;
        bool diplomacyDisabled;
        int lastPressed;
    };
    // Without a tutorial the locked button can be enabled and a press leaves no record. In a
    // tutorial it stays disabled, and the click on the other button, 64, is recorded.
    for (const Case& c : {Case{false, false, 0}, Case{true, true, 64}}) {
        delete g_scenarioInformation;
        g_scenarioInformation = new CVQScenarioInformation;
        g_scenarioInformation->m_tutorial = c.tutorial ? 1 : 0;
        player.m_lastButtonPressed = 0;
        // Disabled at the start of each round, so that the state after the call shows whether
        // enabling was allowed or refused.
        diplomacy->Disable();
        EnableInterfaceButton(m_table, 4);
        EnableInterfaceButton(m_table, 9);  // no button: nothing happens
        EXPECT_EQ(diplomacy->IsDisabled(), c.diplomacyDisabled);
        EXPECT_EQ(diplomacy->GetCurrentFrame(),
                  c.diplomacyDisabled ? CVQBtn::kFrameDisabled : CVQBtn::kFrameUp);
        Click(*intelligence);
        EXPECT_EQ(player.m_lastButtonPressed, c.lastPressed);
    }
}

TEST_F(InterfaceButtonTest, TheOverlayIsDrawnOverDisabledButtonsWithAShadow) {
    Read(
        "press = { id = BUTTON_VP background = bg.bmp shadow = yes }\n"
        "press = { id = BUTTON_SELECT_ALL background = bg.bmp }");
    CVQInterfaceBaseBtn* shadowed = Placed(44);
    CVQInterfaceBaseBtn* plain = Placed(48);
    ASSERT_TRUE(shadowed && plain);
    CSprite overlay(4, 4, 32);
    m_table.m_overlay = &overlay;
    // This position serves as a mark. Drawing the overlay moves it to the button's place, so as
    // long as it stays at (1, 1) it has not been drawn.
    overlay.SetPosition(1, 1);
    plain->Disable();
    plain->Draw();
    EXPECT_EQ(overlay.GetPosition(), CPoint(1, 1));
    shadowed->Draw();
    EXPECT_EQ(overlay.GetPosition(), CPoint(1, 1));  // enabled
    // Only now do both conditions hold, a shadow and the disabled state, and the overlay moves to
    // the button.
    shadowed->Disable();
    shadowed->Draw();
    EXPECT_EQ(overlay.GetPosition(), CPoint(kAreaLeft, kAreaTop));
    // The overlay is a local of this test while the table lives on into TearDown, so the pointer
    // must not stay behind.
    m_table.m_overlay = nullptr;
}

TEST_F(InterfaceButtonTest, TheHumanPlayerReadsTheButtonFileWhenItIsMade) {
    // Written before the player is made, because the constructor is what reads it. The button ends
    // up in the player's own table and not in the fixture's.
    m_folder.Write("config/buttons.txt",
                   "press = { id = BUTTON_QUICK_SAVE background = bg.bmp shortcut = f9 }\n");
    CCommandPlayer player(3);
    ASSERT_NE(player.m_buttonTable, nullptr);
    CVQInterfaceBaseBtn* button = GetInterfaceButton(*player.m_buttonTable, 46);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetHotKey(), 347);
}

}  // namespace
