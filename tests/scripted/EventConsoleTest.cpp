// The console's "event" command: a typed line fires a scripted event for the player's country or
// the country of a tag, and malformed lines get the usage or unknown-command line.
#include "GameEventSupport.h"
#include "../events/NetworkRole.h"

#include "engine/Input.h"
#include "events/VQEvent.h"
#include "shell/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the console by whole lines through Execute and by single key events through HandleEvent,
// and checks both what it prints and which country a scripted event fires for. Each executed line
// leaves two entries in the history, the typed text and then the answer, with the newest entry
// first. The tests therefore read the answer at the front and the typed line at index 1. Country 3
// is flagged as the human player's, which makes it the target when no tag is given.
constexpr int kConsoleGerman = 3;
constexpr int kConsoleFrench = 2;

class EventConsoleTest : public CGameEventTest {
protected:
    EventConsoleTest() {
        m_german = &m_world.AddCountry(kConsoleGerman);
        m_french = &m_world.AddCountry(kConsoleFrench);
        g_humanPlayerFlags[kConsoleGerman] = 1;
    }
    // What the console printed for the last line.
    static std::string LastPrinted() {
        const auto& history = g_console->GetHistory();
        return history.empty() ? std::string() : history.front().text;
    }

    CVQCountry* m_german = nullptr;
    CVQCountry* m_french = nullptr;
};

TEST_F(EventConsoleTest, FiresForThePlayerOrTheTaggedCountry) {
    // No commands: the firing leaves the event waiting without opening a window.
    CVQGameEvent& event = Add("id = 400");
    g_console->Execute("event 400");
    EXPECT_TRUE(event.active);
    EXPECT_EQ(event.country, m_german);
    EXPECT_EQ(LastPrinted(), "\n");
    ASSERT_GE(g_console->GetHistory().size(), 2u);
    EXPECT_EQ(g_console->GetHistory()[1].kind, 0);
    EXPECT_EQ(g_console->GetHistory()[1].text, "event 400");

    event.active = false;
    // The command word and the tag are matched without regard to case, and words after the tag are
    // ignored.
    g_console->Execute("EVENT 400 fra more words");
    EXPECT_TRUE(event.active);
    EXPECT_EQ(event.country, m_french);

    // An unknown tag leaves the player's country.
    event.active = false;
    // The event still holds France from the line before, so finding Germany here shows that it
    // fired again.
    g_console->Execute("event 400 XYZ");
    EXPECT_EQ(event.country, m_german);
}

TEST_F(EventConsoleTest, MalformedLines) {
    struct Case {
        const char* line;
        const char* printed;
    };
    // An argument that is not a number gets the usage line, just as a missing one does. An empty
    // line is no error, and it is still recorded as typed.
    const Case cases[] = {
        {"event", "\n%007Usage :  %077event eid (cid)\n"},
        {"event GER", "\n%007Usage :  %077event eid (cid)\n"},
        {"creategroup 5", "%007?unknown %006command %005error\n"},
        {"", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g_console->Execute(c.line);
        EXPECT_EQ(LastPrinted(), c.printed);
        EXPECT_EQ(g_console->GetHistory()[1].text, c.line);
    }
    // An event that does not exist fires nothing and breaks nothing.
    g_console->Execute("event 4711");
    // The answer is the same as after a successful firing, so the output alone does not tell
    // whether an event fired.
    EXPECT_EQ(LastPrinted(), "\n");
}

TEST_F(EventConsoleTest, RefusedWhileOthersPlay) {
    CVQGameEvent& event = Add("id = 401");
    CNetwork network;
    CPeer2Peer peer;
    struct Case {
        int players;
        bool fired;
    };
    // With two players even a well-formed line is answered as an unknown command; a host alone may
    // still fire events.
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.players);
        SetNetworkRole(ERole::kHost, network, peer, c.players);
        event.active = false;
        g_console->Execute("event 401");
        EXPECT_EQ(event.active, c.fired);
        EXPECT_EQ(LastPrinted(), c.fired ? "\n" : "%007?unknown %006command %005error\n");
    }
    // The network objects are locals, so the role is set back before they go out of scope.
    SetNetworkRole(ERole::kSinglePlayer, network, peer);
}

// Key releases reach the console while it is open; what they type runs on return.
int PressKey(int key) {
    CVQInputEvent press(_CVQEVT_KEYUP_, key, 0, 0, 0);
    return g_console->HandleEvent(&press);
}
void TypeKeys(const std::string& keys) {
    for (char c : keys) PressKey(static_cast<unsigned char>(c));
}

TEST_F(EventConsoleTest, TypedLinesRunAndComeBack) {
    CVQGameEvent& event = Add("id = 402");
    EXPECT_EQ(PressKey('e'), kEventNotHandled) << "closed";
    CVQGenericEvent toggle(_CVQEVT_TOGGLE_CONSOLE_, g_everyoneID);
    g_console->HandleEvent(&toggle);
    ASSERT_TRUE(g_console->IsOpen());
    // The "!" is not accepted into the line, and the backspace (8) then takes off the "x", which
    // leaves "event 402".
    TypeKeys("event 4!02x");
    EXPECT_EQ(PressKey(8), kEventConsumed);
    EXPECT_EQ(g_console->GetInputLine(), "event 402");
    PressKey(13);
    EXPECT_TRUE(event.active);
    EXPECT_EQ(g_console->GetInputLine(), "");

    TypeKeys("second");
    PressKey(13);
    TypeKeys("third");
    PressKey(13);
    // Recall steps through typed lines without the printed answers between them, and stops at the
    // oldest, hence the repeated last entry. From there three presses down give second, third and
    // third again.
    const char* recalled[] = {"third", "second", "event 402", "event 402"};
    for (const char* line : recalled) {
        PressKey(kKeyUp);
        EXPECT_EQ(g_console->GetInputLine(), line);
    }
    PressKey(kKeyDown);
    PressKey(kKeyDown);
    PressKey(kKeyDown);
    EXPECT_EQ(g_console->GetInputLine(), "third") << "down stops at the newest";

    // Return empties the input line, so the 101 letters start from nothing and the length limit
    // alone decides what is kept.
    PressKey(13);
    TypeKeys(std::string(101, 'a'));
    EXPECT_EQ(g_console->GetInputLine(), std::string(CConsole::kInputLength, 'a'));
}

TEST_F(EventConsoleTest, TheHistoryKeepsTwoHundredLines) {
    // At two entries a line, 150 lines make 300 entries, enough to push out the oldest. Answers
    // sit at even indices and typed lines at odd ones, so with an even limit the last entry kept
    // is a typed "nothing".
    for (int i = 0; i < 150; ++i) g_console->Execute("nothing");
    const auto& history = g_console->GetHistory();
    EXPECT_EQ(history.size(), CConsole::kHistoryLineCount);
    EXPECT_EQ(history.back().text, "nothing");
}

}  // namespace
