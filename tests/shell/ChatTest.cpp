// The chat entry line's recipients and audience, and the lines this machine shows.
#include "shell/Chat.h"

#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/GameLog.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// This machine plays country 1 in slot 0; slot 1 an ally (2), slot 2 an enemy (3), slot 3 the
// same country, slot 4 a player who left.
class ChatTest : public ::testing::Test {
protected:
    // The globals are pointed at members of this fixture, so the destructor has to clear them
    // before those members are destroyed.
    ChatTest() {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_interface = &m_interface;
        g_network = &m_network;
        g_peer = &m_peer;
        m_peer.m_networkGame = 1;
        m_peer.m_playerCount = 5;
        m_peer.m_ownSlot = 0;
        const std::array<const char*, 5> names = {"Me", "One", "Two", "Three", "Gone"};
        const std::array<int, 5> countries = {1, 2, 3, 1, 4};
        for (int i = 0; i < 5; ++i) {
            SPlayerSlot& slot = m_peer.m_slots[i];
            slot.playerNumber = i;
            slot.name = names[static_cast<size_t>(i)];
            slot.hasName = true;
            slot.country = countries[static_cast<size_t>(i)];
        }
        // Slot 4 keeps its name and country from the loop; this flag alone marks it as having
        // left.
        m_peer.m_slots[4].left = 1;
        m_player = std::make_unique<CVQPlayer>(1);
        for (int id = 1; id <= 4; ++id) m_saved[id] = g_countries[id];
        g_countries[1] = m_player.get();
        for (int id = 2; id <= 4; ++id) {
            m_countries[id].SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = &m_countries[id];
        }
        // These two relations decide the marks expected below: country 2 sits in slot 1 and counts
        // as ally, country 3 in slot 2 and counts as enemy.
        m_player->GetRelation(2).allied = 1;
        m_player->GetRelation(3).war = 1;
        g_text.Store("TCHAT_ALLIES", "To allies");
        // Marks and audience live in globals that outlast a chat line, so a choice made by an
        // earlier test would otherwise carry over.
        g_chatRecipients.fill(0);
        g_chatAudience = kChatAll;
        ClearGameLog();
    }
    // The country table is restored before the player is freed, so entry 1 does not point at a
    // destroyed object in between.
    ~ChatTest() override {
        for (int id = 1; id <= 4; ++id) g_countries[id] = m_saved[id];
        m_player.reset();
        g_network = nullptr;
        g_peer = nullptr;
        g_interface = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        ClearGameLog();
        SetDataRoot({});
    }

    // Presses and releases at the button's centre, in whole pixels. s_chat has to point at the
    // chat line that holds the button, because the release goes through it.
    static void Click(CVQBtn& button) {
        const CPoint at = button.GetPosition();
        const int x = at.x + button.GetFrameWidth() / 2;
        const int y = at.y + button.GetFrameHeight() / 2;
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        button.HandleEvent(&press);  // the line offers the release; the press reaches the button
        s_chat->HandleEvent(&release);
    }
    std::vector<int> Marked() const {
        std::vector<int> marked;
        for (int i = 0; i < 5; ++i)
            if (g_chatRecipients[static_cast<size_t>(i)]) marked.push_back(i);
        return marked;
    }

    CSettings m_settings;
    CInterface m_interface;
    CNetwork m_network;
    CPeer2Peer m_peer;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_countries[5];
    CVQCountry* m_saved[5] = {};
    static inline CChat* s_chat = nullptr;
};

TEST_F(ChatTest, AudienceButtonsMarkTheirPlayersAndAPlayerButtonMakesTheChoiceCustom) {
    CChat chat(264);
    s_chat = &chat;
    EXPECT_EQ(chat.GetPlayerButton(4), nullptr) << "a player who left gets no button";
    ASSERT_NE(chat.GetPlayerButton(0), nullptr);
    EXPECT_TRUE(chat.GetPlayerButton(0)->IsDisabled()) << "the own button";
    // The own slot 0 and the departed slot 4 appear in no expected list. The none button has no
    // audience value of its own and is expected to give kChatCustom.
    struct Case {
        CChat::EAudienceButton button;
        std::vector<int> marked;
        int audience;
    } kCases[] = {
        {CChat::kAll, {1, 2, 3}, kChatAll},
        {CChat::kNone, {}, kChatCustom},
        {CChat::kAllies, {1}, kChatAllies},
        {CChat::kEnemies, {2}, kChatEnemies},
        {CChat::kSameCountry, {3}, kChatSameCountry},
    };
    // The cases share one chat line, so each click also has to replace the marks of the case
    // before: none must clear the 1, 2 and 3 set by all.
    for (const Case& c : kCases) {
        Click(*chat.GetAudienceButton(c.button));
        EXPECT_EQ(Marked(), c.marked) << c.button;
        EXPECT_EQ(g_chatAudience, c.audience) << c.button;
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(chat.GetPlayerButton(slot)->GetState(), g_chatRecipients[static_cast<size_t>(slot)]) << c.button;
    }
    // One toggle after "all" makes the choice custom.
    Click(*chat.GetAudienceButton(CChat::kAll));
    Click(*chat.GetPlayerButton(2));
    EXPECT_EQ(Marked(), (std::vector<int>{1, 3}));
    EXPECT_EQ(g_chatAudience, kChatCustom);
    // The marks outlive the line.
    s_chat = nullptr;
    // The second line takes its button states from the global marks 1 and 3, so button 1 starts in
    // state 1 and button 2 in state 0.
    CChat reopened(8);
    EXPECT_EQ(reopened.GetPlayerButton(1)->GetState(), 1);
    EXPECT_EQ(reopened.GetPlayerButton(2)->GetState(), 0);
    CVQInputEvent escape(_CVQEVT_KEYUP_, 14, 0, 0, 0);
    EXPECT_EQ(reopened.HandleEvent(&escape), kEventHandledDelete);
}

TEST_F(ChatTest, OnlyLinesForThisPlayerFromKnownSendersAreShownAndTheyExpire) {
    auto timer = std::make_unique<CManualTimer>();
    // Taken before the move, after which the unique_ptr is empty; the test needs it to advance the
    // clock by hand.
    CManualTimer* manual = timer.get();
    CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
    CChatShowText shown;
    struct Case {
        int sender, recipient, audience;
        // The last case traces the cleaning of a player's text: byte 0xA7, the percent sign, the
        // backslash and the line feed go, while the R, 900 and n next to them stay as plain
        // letters and digits.
        const char* text;
        const char* expected;  // null: not shown
    } kCases[] = {
        {1, 0, kChatAllies, "hello", "One (To allies):hello"},
        {1, 2, kChatAll, "hello", nullptr},          // for another player
        {-1, -1, kChatAll, "hello", "hello"},        // a line without sender
        {7, 0, kChatAll, "hello", nullptr},          // a sender outside the slots
        {1, 0, 9, "hello", "One ():hello"},          // an audience without text
        {1, 0, kChatAllies, "\xA7R%900he\\nl\nlo", "One (To allies):R900henllo"},  // a player's words: plain text
    };
    std::vector<std::string> expected;
    for (const Case& c : kCases) {
        // The event itself is addressed to everyone; whether this machine shows it depends on
        // addressedPlayer, where 0 is the own slot.
        CVQChatEventData record;
        record.header.type = APPMSG_CHATSTRING;
        record.header.addressee = g_everyoneID;
        record.sender = c.sender;
        record.addressedPlayer = c.recipient;
        record.audience = c.audience;
        record.text = c.text;
        CVQChatEvent event(record);
        // The answer is the same for shown and hidden lines, so showing one does not consume the
        // event.
        EXPECT_EQ(shown.HandleEvent(&event), kEventNotHandled);
        if (c.expected) expected.push_back(c.expected);
    }
    std::vector<std::string> lines;
    for (auto* node = shown.GetLines().GetHeadNode(); node; node = node->next) lines.push_back(node->value->GetText());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(GetGameLogEntries().size(), expected.size());
    EXPECT_NE(shown.GetLines().GetHeadNode()->value->GetFlag(), nullptr) << "the sender's flag";

    CVQGenericEvent tick(_CVQEVT_TICK_ANIMATIONS_, g_everyoneID);
    // One firing short of the lifetime keeps the four lines, and the next firing removes them. A
    // tick event follows each advance before the count is read.
    manual->FireTimes(CChatText::kLifeUnits * CPlayerInfoTimer::kTicksPerUnit - 1);
    shown.HandleEvent(&tick);
    EXPECT_EQ(shown.GetLines().GetCount(), 4);
    manual->FireTimes(1);
    shown.HandleEvent(&tick);
    EXPECT_EQ(shown.GetLines().GetCount(), 0);
    CGameClock::Stop();
}

}  // namespace
