// The console: its keys, history and recall, the command table with the cheat refusal of games
// with other players, the cheat switches and what the commands print and write.
#include "shell/Console.h"

#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "shell/CheatSwitches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kConsoleUnknownLine = "%007?unknown %006command %005error\n";

// Countries GER (played here) and ENG (a remote human, earlier in id order) exist; the working
// folder holds one text table with a "LANGUAGE" row per language.
class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() {
        m_root = std::filesystem::current_path() / "console_data";
        std::filesystem::create_directories(m_root / "config");
        std::ofstream table(m_root / "config" / "text.csv");
        // Ten language columns, l0 to l9, stand between the key and the closing x. Column l3
        // differs in form, so the language test can tell which one was read.
        table << "#KEY;l0;l1;l2;l3;l4;l5;l6;l7;l8;l9;x\nLANGUAGE;English;L1;L2;Language three;L4;L5;L6;L7;L8;L9;x\n";
        table.close();
        SetDataRoot(m_root);
        m_german = CountryIdFromTag("GER");
        m_english = CountryIdFromTag("ENG");
        // GER goes first, so m_saved[0] and m_countries[0] belong to it and index 1 to ENG; the
        // destructor and German() rely on this order.
        for (int id : {m_german, m_english}) {
            m_saved.push_back(g_countries[id]);
            m_countries[id == m_german ? 0 : 1].SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = &m_countries[id == m_german ? 0 : 1];
        }
        // 2 marks a human on another machine, 1 the player of this one; the group commands and the
        // gifts tell the two apart.
        g_humanPlayerFlags[m_english] = 2;
        g_humanPlayerFlags[m_german] = 1;
        g_console = &m_console;
        g_scheduler.RemoveAll();
    }
    ~ConsoleTest() override {
        g_countries[m_german] = m_saved[0];
        g_countries[m_english] = m_saved[1];
        g_humanPlayerFlags[m_english] = 0;
        g_humanPlayerFlags[m_german] = 0;
        g_console = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        g_scheduler.RemoveAll();
        ClearCheatSwitches();
        // ClearCheatSwitches leaves these three as they are, so they are reset by hand or would
        // stay on for the next test.
        g_cheatShowProvinceIds = g_cheatShowCoordinates = g_cheatDebugAI = 0;
        g_language = 0;
        SetDataRoot({});
    }

    // A network game of the given number of players (0: none).
    void Network(int players) {
        // With 0 players both globals become null, which the console takes as no network game; the
        // peer's fields are still filled in, but no global points to them.
        g_network = players ? &m_network : nullptr;
        g_peer = players ? &m_peer : nullptr;
        m_peer.m_networkGame = 1;
        m_peer.m_playerCount = players;
        m_peer.m_ownSlot = 0;
    }
    // Runs the line; the newest printed line.
    std::string Run(const std::string& line) {
        // The newest line stands at the front of the history. A command that prints several lines
        // therefore returns its last, and tests look at index 1 for the one before.
        m_console.Execute(line);
        return m_console.GetHistory().front().text;
    }
    void Key(int key) {
        CVQInputEvent event(_CVQEVT_KEYUP_, key, 0, 0, 0);
        EXPECT_EQ(m_console.HandleEvent(&event), kEventConsumed);
    }
    CVQCountry& German() { return m_countries[0]; }

    CConsole m_console;
    CVQCountry m_countries[2];
    std::vector<CVQCountry*> m_saved;
    int m_german = 0;
    int m_english = 0;
    CNetwork m_network;
    CPeer2Peer m_peer;
    std::filesystem::path m_root;
};

TEST_F(ConsoleTest, CheatWordsAreUnknownOnlyWhileOtherPlayersTakePart) {
    struct Word {
        const char* word;
        bool cheat;
    };
    // Words are run without arguments, so some answer with a usage line; anything but the unknown
    // line counts as a known word. DEBUGAI in capitals also checks that case does not matter.
    static constexpr Word kWords[] = {
        {"language", false}, {"messall", false},     {"addplayer", false},  {"removeplayer", false},
        // load ends the game on the typing machine alone: refused with others, like the cheats.
        {"listplayers", false}, {"help", false},     {"load", true},        {"save", false},
        {"goto", false},     {"at", false},          {"teleport", true},    {"event", true},
        {"alienattack", true}, {"tech", true},       {"revolt", true},      {"acceptall", true},
        {"fullcontrol", true}, {"showid", true},     {"showxy", true},      {"handsoff", true},
        {"jstart", true},    {"astart", true},       {"fstart", true},      {"jstop", true},
        {"astop", true},     {"fstop", true},        {"nofog", true},       {"DEBUGAI", true},
        {"norevolts", true}, {"nowar", true},        {"difrules", true},    {"manpower", true},
        {"oil", true},       {"metal", true},        {"energy", true},      {"rare", true},
        {"supplies", true},  {"money", true},        {"nuke", true},        {"freedom", true},
        {"viewtech", true},  {"escorts", true},      {"transports", true},  {"dissent", true},
        {"info", true},      {"ai", true},           {"savestats", true},   {"dump", true},
    };
    for (const int players : {0, 1, 2}) {
        Network(players);
        for (const Word& w : kWords) {
            const std::string printed = Run(w.word);
            // Both directions are checked at once: for oil with 1 player both sides are false,
            // with 2 both are true, and for help the left side must stay false throughout.
            EXPECT_EQ(printed == kConsoleUnknownLine, w.cheat && players == 2) << w.word << " with " << players;
        }
        ClearCheatSwitches();
    }
    EXPECT_EQ(Run("creategroup 1"), kConsoleUnknownLine) << "named by the help text only";
}

// No network is set up, so the last cases show the order of checks: addplayer looks at its
// arguments first and reports the missing network once group and tag are given, while messall
// reports it without any argument.
TEST_F(ConsoleTest, MissingArgumentsPrintTheUsageLines) {
    struct Case {
        const char* line;
        const char* printed;
    };
    static constexpr Case kCases[] = {
        {"language", "%007usage :  %077language num should be between 0 - 9\n"},
        {"language 10", "%007usage :  %077language num should be between 0 - 9\n"},
        {"event", "\n%007Usage :  %077event eid (cid)\n"},
        {"tech", "\n%007Usage :  %077tech eid (cid)\n"},
        {"tech x", "\n%007Usage :  %077tech eid (cid)\n"},
        {"info", "\n%007Usage :  %077info cid\n"},
        {"info XXQ", "%007Unknown country!\n"},
        {"dump", "\n%007Usage :  %077dump cid\n"},
        {"load", "%007Usage : %077load filename\n"},
        {"save", "%007Usage : %077save filename\n"},
        {"save ..", "%007Usage : %077save filename\n"},
        {"teleport", "%007Usage : %077teleport prov\n"},
        {"messall", "%007Not A Network Game\n"},
        {"addplayer 1", "%007Usage: %077addplayer group COUNTRYTAG\n"},
        {"removeplayer x GER", "%007Usage: %077removeplayer group COUNTRYTAG\n"},
        {"addplayer 1 GER", "%007Not A Network Game\n"},
        {"listplayers", "%007Not A Network Game\n"},
        {"   ", "\n"},
    };
    for (const Case& c : kCases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
    // The usage lines of load, save and teleport follow an empty line.
    Run("load");
    EXPECT_EQ(m_console.GetHistory()[1].text, "\n");
}

TEST_F(ConsoleTest, GroupCommandsAcceptOnlyARemoteHuman) {
    // Without a network game these commands would stop at the network message before they tell a
    // remote human from the local player.
    Network(2);
    // The tag is accepted in small letters. ENG passes with flag 2, GER fails with flag 1, and a
    // tag without a country gets a message of its own.
    EXPECT_EQ(Run("addplayer 3 eng"), "%070player added to group %550#3\n");
    EXPECT_EQ(Run("addplayer 3 GER"), "%007 Can't add ai or local player in group\n");
    EXPECT_EQ(Run("removeplayer 3 ENG"), "%070player has been removed from group %550#3\n");
    EXPECT_EQ(Run("removeplayer 3 GER"), "%007 Can't remove ai or local player from group\n");
    EXPECT_EQ(Run("addplayer 3 XXQ"), "%007 Wrong CountryTAG\n");
}

TEST_F(ConsoleTest, TogglesFlipTheirSwitchAndSayWhich) {
    struct Case {
        const char* word;
        uint8_t* flag;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {"fullcontrol", &g_cheatFullControl, "[CHEAT ON] You have now total control!\n",
         "[CHEAT OFF] You have lost total control!\n"},
        {"showid", &g_cheatShowProvinceIds, "[CHEAT ON] Province ID's now shown!\n", "[CHEAT ON] Province ID's off!\n"},
        {"showxy", &g_cheatShowCoordinates, "[CHEAT ON] Coordinates now shown!\n", "[CHEAT ON] Coordinates off!\n"},
        {"handsoff", &g_cheatHandsOff, "[CHEAT ON] Hand Offs!\n", "[CHEAT OFF] Hands Off!\n"},
        {"nofog", &g_cheatNoFog, "[CHEAT ON] The fog of war is now gone!\n",
         "[CHEAT OFF] A misty fog of war suddenly appears!\n"},
        {"debugai", &g_cheatDebugAI, "[CHEAT ON] AI info displayed!\n", "[CHEAT OFF] AI info hidden!\n"},
        {"norevolts", &g_cheatNoRevolts, "[CHEAT ON] All rebels have been defeated!\n",
         "[CHEAT OFF] Rebels are hiding in the closet again!\n"},
        {"nowar", &g_cheatNoWar, "[CHEAT ON] The AI is a chicken and won't declare war!\n",
         "[CHEAT OFF] The AI gets courageous and may declare war again!\n"},
        {"freedom", &g_cheatFreedom, "[CHEAT ON] You can now do any reform you like!\n",
         "[CHEAT OFF] You can no longer change your country freely!\n"},
        {"viewtech", &g_cheatViewTech, "[CHEAT ON] You can now see all other nations techresearch!\n",
         "[CHEAT OFF] You can no longer see other nations techresearch!\n"},
    };
    // Each word runs twice, from 0 to 1 and back to 0, so every case leaves its switch as it found
    // it.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.word), c.on) << c.word;
        EXPECT_EQ(*c.flag, 1) << c.word;
        EXPECT_EQ(Run(c.word), c.off) << c.word;
        EXPECT_EQ(*c.flag, 0) << c.word;
    }
    EXPECT_EQ(Run("acceptall"), "[CHEAT] AI now folds to all demands and suggestions!\n");
    EXPECT_TRUE(g_aiAlwaysAccepts);
    EXPECT_EQ(Run("acceptall"), "[CHEAT] AI no longer folds to all demands and suggestions!\n");
    EXPECT_FALSE(g_aiAlwaysAccepts);
}

TEST_F(ConsoleTest, ANewGameClearsEverySwitchButTheDisplayOnes) {
    for (const char* word : {"fullcontrol", "showid", "showxy", "handsoff", "nofog", "debugAI", "norevolts", "nowar",
                             "freedom", "viewtech", "acceptall"})
        Run(word);
    ClearCheatSwitches();
    // The switches hold 0 or 1, so a sum of 3 means that all three are still on.
    EXPECT_EQ(g_cheatShowProvinceIds + g_cheatShowCoordinates + g_cheatDebugAI, 3);
    // The values are unsigned, so they cannot cancel out: a sum of 0 means each of the seven is
    // off.
    EXPECT_EQ(g_cheatFullControl + g_cheatHandsOff + g_cheatNoFog + g_cheatNoRevolts + g_cheatNoWar + g_cheatFreedom +
                  g_cheatViewTech,
              0);
    EXPECT_FALSE(g_aiAlwaysAccepts);
}

TEST_F(ConsoleTest, GiftsGoToTheLocalPlayerNotAnEarlierRemoteHuman) {
    // ENG is flagged human too, so a search that stopped at the first human could hand it the
    // money; its stockpile is checked to be 0 after the gifts.
    EXPECT_EQ(Run("money"), "[CHEAT] Thanks for the dough!\n");
    EXPECT_EQ(Run("OIL"), "[CHEAT] Thanks for the oil!\n");
    EXPECT_EQ(Run("escorts"), "[CHEAT] Thanks for the escorts!\n");
    German().dissent = 90.0f;
    EXPECT_EQ(Run("dissent"), "[CHEAT] Thanks for the dissent!\n");
    const float manpower = German().manpower;
    Run("manpower");
    EXPECT_FLOAT_EQ(German().GetStockpile(kResourceMoney), 500.0f);
    EXPECT_FLOAT_EQ(German().GetStockpile(kResourceOil), 5000.0f);
    EXPECT_FLOAT_EQ(German().escorts, 100.0f);
    EXPECT_FLOAT_EQ(German().dissent, 100.0f);
    EXPECT_FLOAT_EQ(German().manpower, manpower + 5000.0f);
    EXPECT_FLOAT_EQ(m_countries[1].GetStockpile(kResourceMoney), 0.0f);

    // With a second player the word is refused and has no effect: the money stays at 500 instead
    // of rising to 1000.
    Network(2);
    EXPECT_EQ(Run("money"), kConsoleUnknownLine);
    EXPECT_FLOAT_EQ(German().GetStockpile(kResourceMoney), 500.0f);
}

TEST_F(ConsoleTest, NukeWithATagArmsThatCountry) {
    // Starting at 3 shows that the command adds one, giving 4, rather than setting the count to 1.
    m_countries[1].nuke = 3;
    Run("nuke eng");
    EXPECT_EQ(m_countries[1].nuke, 4);
    // With a tag, another line follows the one that names the country, so the text is looked for
    // at index 1.
    EXPECT_EQ(m_console.GetHistory()[1].text,
              std::string("[CHEAT] ") + CountryNameFromId(m_english) + " is happy with the nuclear bomb!\n");
    EXPECT_EQ(Run("nuke"), "[CHEAT] Thanks for the nuclear bomb!\n");
    EXPECT_EQ(German().nuke, 1);
}

TEST_F(ConsoleTest, LanguageReloadsTheTextsInRange) {
    EXPECT_EQ(Run("language 3"), "Language three");
    EXPECT_EQ(g_language, 3);
    EXPECT_EQ(Run("language 10"), "%007usage :  %077language num should be between 0 - 9\n");
    EXPECT_EQ(g_language, 3);
    // Loads the first column again; the destructor resets the number but not the texts.
    Run("language 0");
}

TEST_F(ConsoleTest, MessAllSendsItsFirstWordToEveryone) {
    Network(2);
    // Set after Network, which puts the own slot back to 0; slot 1 lets the sender check tell a
    // real slot number from a default 0.
    m_peer.m_ownSlot = 1;
    EXPECT_EQ(Run("messall hello there"), "%070 Message sent to all players\n");
    ASSERT_FALSE(g_scheduler.IsImmediateEmpty());
    CVQEvent* sent = nullptr;
    g_scheduler.ForEach([&](CVQEvent* event) { sent = event; });
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetType(), APPMSG_CHATSTRING);
    EXPECT_TRUE(sent->IsSend());
    EXPECT_TRUE(sent->IsRunLocally());
    CVQChatEventData record;
    // The fields are read once decoding has succeeded. From "hello there" the first word remains;
    // the sender is the own slot, and -1 names no single player.
    ASSERT_TRUE(DecodeRecord(sent->GetData(), record));
    EXPECT_EQ(record.text, "hello");
    EXPECT_EQ(record.sender, 1);
    EXPECT_EQ(record.addressedPlayer, -1);
}

TEST_F(ConsoleTest, TheInputLineKeepsAHundredAllowedCharacters) {
    CVQGenericEvent toggle(_CVQEVT_TOGGLE_CONSOLE_, g_everyoneID);
    m_console.HandleEvent(&toggle);
    ASSERT_TRUE(m_console.IsOpen());
    // Sends i from 0 to 100. The last key is dropped, so the line ends with i = 99, and 99 % 26 =
    // 21 gives 'v'.
    for (int i = 0; i < 101; ++i) Key('a' + i % 26);
    EXPECT_EQ(m_console.GetInputLine().size(), 100u);
    EXPECT_EQ(m_console.GetInputLine().back(), 'a' + 99 % 26);
    // Key 8 deletes one character and leaves 99. The '!' is not allowed and is ignored, so the '_'
    // takes the free place and the length is 100 again.
    Key(8);
    Key('!');
    Key('_');
    EXPECT_EQ(m_console.GetInputLine().size(), 100u);
    EXPECT_EQ(m_console.GetInputLine().back(), '_');
    m_console.HandleEvent(&toggle);
    CVQInputEvent key(_CVQEVT_KEYUP_, 'x', 0, 0, 0);
    EXPECT_EQ(m_console.HandleEvent(&key), kEventNotHandled) << "closed: keys pass";
}

TEST_F(ConsoleTest, RecallWalksTheTypedLinesAndTheHistoryKeepsTwoHundred) {
    CVQGenericEvent toggle(_CVQEVT_TOGGLE_CONSOLE_, g_everyoneID);
    m_console.HandleEvent(&toggle);
    for (const char* line : {"goto", "at", "help"}) m_console.Execute(line);
    // Key 1 steps to older lines: help, at, goto.
    for (int i = 0; i < 3; ++i) Key(1);
    EXPECT_EQ(m_console.GetInputLine(), "goto");
    Key(1);
    EXPECT_EQ(m_console.GetInputLine(), "goto") << "no older typed line";
    // Key 2 steps to newer lines. From position 3 it reaches 1 after two steps and stays there for
    // the other three.
    for (int i = 0; i < 5; ++i) Key(2);
    EXPECT_EQ(m_console.GetInputLine(), "help");
    EXPECT_EQ(m_console.GetRecallPosition(), 1);
    // Key 13 runs the recalled help, which counts as a fourth typed line, and empties the input.
    Key(13);
    EXPECT_EQ(m_console.GetTypedLineCount(), 4);
    EXPECT_EQ(m_console.GetInputLine(), "");

    // "goto" and "at" print one line each: the history fills up with typed and printed lines.
    while (m_console.GetHistory().size() < CConsole::kHistoryLineCount) m_console.Execute("goto");
    const int typed = m_console.GetTypedLineCount();
    // The oldest line is the typed "goto": the next line drops it and the recall range shrinks.
    ASSERT_EQ(m_console.GetHistory().back().kind, 0);
    // The history is full, so one printed line pushes out the oldest; as that one was typed, the
    // recall count has to drop by one, or recall could step onto a line that is no longer there.
    m_console.Print("x");
    EXPECT_EQ(m_console.GetHistory().size(), CConsole::kHistoryLineCount);
    EXPECT_EQ(m_console.GetTypedLineCount(), typed - 1);
}

TEST_F(ConsoleTest, PrintedLinesAreCutToTheFormatBuffer) {
    // One place of the buffer goes to the closing zero, so 3000 characters are cut to the buffer
    // size minus 1.
    m_console.Print("%s", std::string(3000, 'x'));
    EXPECT_EQ(m_console.GetHistory().front().text.size(), CConsole::kPrintBufferSize - 1);
    m_console.PrintError("not reported");
    EXPECT_EQ(m_console.GetHistory().front().text.size(), CConsole::kPrintBufferSize - 1);
    m_console.SetReportErrors(true);
    m_console.PrintError("Event %d has not occurred.", 7);
    EXPECT_EQ(m_console.GetHistory().front().text, "Event 7 has not occurred.");
}

TEST_F(ConsoleTest, SaveStatsWritesOneRowPerCountry) {
    German().ic = 41;
    // The fractions show that values are cut, not rounded: 12.9 is written as 12 and 1.5 as 1.
    German().resProduction[kResourceEnergy] = 12.9f;
    German().resProduction[kResourceOil] = 3.2f;
    German().resProduction[kResourceMetal] = 7.0f;
    German().resProduction[kResourceRareMaterials] = 1.5f;
    EXPECT_EQ(Run("savestats"), "\n%077Stats saved to statistics.csv\n");
    std::ifstream file(m_root / "statistics.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string english = std::string("ENG;") + CountryNameFromId(m_english) + ";0;0;0;0;0;\r\n";
    const std::string german = std::string("GER;") + CountryNameFromId(m_german) + ";41;12;3;7;1;\r\n";
    // Rows follow the country ids, and these are looked up by tag, so the expected order is worked
    // out here.
    const std::string rows = m_english < m_german ? english + german : german + english;
    EXPECT_EQ(text, "Tag;Country;TotalIC;Coal;Oil;Steel;RareMaterials;\r\n" + rows);
    EXPECT_FALSE(std::filesystem::exists(m_root / "statistics.csv.tmp"));
}

TEST_F(ConsoleTest, DrawingDarkensTheLeftHalfAndBlinksTheCaret) {
    SetDataRoot(VQ_DATA_DIR);
    LoadStartupFonts(0);
    SetDataRoot(m_root);
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    g_backBuffer = screen.get();
    constexpr uint32_t kGrey = 0xff808080;
    // Print formats its text, so the doubled percent sign leaves one and the history gets %777Ok.
    m_console.Print("%%777Ok");
    CVQGenericEvent toggle(_CVQEVT_TOGGLE_CONSOLE_, g_everyoneID);
    m_console.HandleEvent(&toggle);
    // The caret (x 0 to 7 after an empty line, rows 284 to 299) shows in every fourth frame.
    for (int frame = 1; frame <= 4; ++frame) {
        // Refilled each time, or the darkening of earlier frames would add up.
        screen->Fill(kGrey);
        m_console.DrawConsole();
        // Both pixels lie in the darkened half on the same row, so they differ only when the caret
        // covers x 3.
        EXPECT_EQ(screen->GetPixel(3, 290) != screen->GetPixel(400, 290), frame == 4) << "caret in frame " << frame;
    }
    EXPECT_NE(screen->GetPixel(500, 20), kGrey) << "the left half is darkened";
    EXPECT_EQ(screen->GetPixel(600, 20), kGrey) << "the right half is not";
    EXPECT_EQ(screen->GetPixel(500, 320), kGrey) << "nor what lies below 300";

    // Closed, the console stops drawing once the next event has come.
    m_console.HandleEvent(&toggle);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 5, 5);
    m_console.HandleEvent(&move);
    screen->Fill(kGrey);
    m_console.DrawConsole();
    EXPECT_EQ(screen->GetPixel(500, 20), kGrey);
    // The screen belongs to this test, so the global must let go of it before the test ends.
    g_backBuffer = nullptr;
    UnloadStartupFonts();
}

}  // namespace
