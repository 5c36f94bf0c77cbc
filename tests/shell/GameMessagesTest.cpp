#include "core/Text.h"
#include "engine/sound/Sound.h"
#include "shell/GameLog.h"
#include "shell/GameMessages.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

namespace {

constexpr int kEventOtherKind = 1;   // EVENTOTHER, log, normal box
constexpr int kTheyInfluenceKind = 19;  // THEYINFL, off
constexpr int kPeaceProposalKind = 22;  // PEACEPROP, a proposal
constexpr int kPeaceAcceptKind = 23;    // PEACEACCEPT, box, goto
constexpr int kConvoyLossKind = 112;    // CONVOYLOSS, log
constexpr int kTheySankKind = 139;      // THEYSNCOM, log, detail
constexpr int kWeSankKind = 138;        // WESNCOM, log, detail

class CRecordingSound : public CDirectSound {
public:
    void Play(int slot, int loop, int volume, int pan) override { plays.push_back({slot, loop, volume, pan}); }
    struct SPlay {
        int slot, loop, volume, pan;
    };
    std::vector<SPlay> plays;
};

class GameMessagesTest : public ::testing::Test {
protected:
    GameMessagesTest() {
        m_savedSound = g_sound;
        g_sound = &m_sound;
        ResetMessageKinds();
        ClearGameLog();
        ClearPostedMessages();
        ClearShownMessageBoxes();
        g_text.Store("EVENTOTHER_LOG", "%s happened");
        g_text.Store("PEACEACCEPT_LOG", "%s and %s made peace");
        g_text.Store("PEACEACCEPT_HEADER", "Peace");
        g_text.Store("PEACEACCEPT_1", "Dear %s,");
        g_text.Store("PEACEACCEPT_2", "%s accepts, %s agrees.");
        g_text.Store("PEACEACCEPT_3", "");
        g_text.Store("PEACEACCEPT_4", "never shown");
        for (const char* stem : {"THEYSNCOM", "WESNCOM"}) {
            const std::string s = stem;
            g_text.Store((s + "_LOG").c_str(), "%s sank %s");
            g_text.Store((s + "_HEADER").c_str(), "Sunk");
            g_text.Store((s + "_1").c_str(), "[%s] %s lost %s");
            g_text.Store((s + "_2").c_str(), "");
        }
    }
    ~GameMessagesTest() override {
        ResetMessageKinds();
        ClearGameLog();
        ClearPostedMessages();
        ClearShownMessageBoxes();
        g_sound = m_savedSound;
    }

    static std::string LineText(size_t index) {
        const std::string& line = GetGameLogEntries().at(index).record->text;
        const size_t separator = line.find(" : ");
        return separator == std::string::npos ? line : line.substr(separator + 3);
    }

    CRecordingSound m_sound;
    CDirectSound* m_savedSound = nullptr;
};

TEST_F(GameMessagesTest, LogKindLeavesOneHistoryLineAndNoBox) {
    PostMessageWith1Arg(kEventOtherKind, 3, "The fair");
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "The fair happened");
    EXPECT_EQ(GetGameLogEntries()[0].kind, kEventOtherKind);
    EXPECT_EQ(GetGameLogEntries()[0].record->province, -1);
    EXPECT_EQ(GetGameLogEntries()[0].record->identity, CVQID());
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    EXPECT_TRUE(m_sound.plays.empty());
}

TEST_F(GameMessagesTest, OffKindShowsNothingAndBuildsNoTemplate) {
    g_messageTemplate = "untouched";
    PostMessageWith2Args(kTheyInfluenceKind, 3, "a", "b");
    EXPECT_FALSE(PrepareMessageText(kTheyInfluenceKind));
    EXPECT_FALSE(PrepareMessageText(-1));
    EXPECT_FALSE(PrepareMessageText(kMessageKindCount));
    EXPECT_EQ(g_messageTemplate, "untouched");
    EXPECT_TRUE(GetGameLogEntries().empty());
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    EXPECT_TRUE(m_sound.plays.empty());
    ASSERT_EQ(GetPostedMessages().size(), 1u);  // the request itself is still on record
}

TEST_F(GameMessagesTest, BoxKindLeavesItsLogLineThenABoxThatEndsAtTheFirstEmptyPart) {
    PostMessageWithSubjectAnd2ArgsAt(kPeaceAcceptKind, 4, "Leader", "Ruritania", "Grand Fenwick", 17);
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "Ruritania and Grand Fenwick made peace");
    EXPECT_EQ(GetGameLogEntries()[0].record->province, 17);
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    const SShownMessageBox& box = GetShownMessageBoxes()[0];
    EXPECT_EQ(box.text, "Peace;Dear Leader,;Ruritania accepts, Grand Fenwick agrees.");
    EXPECT_EQ(box.boxClass, kMessageBoxGoto);
    EXPECT_EQ(box.country, 4);
    EXPECT_EQ(box.province, 17);
    EXPECT_EQ(g_messageKinds[kPeaceAcceptKind].box, 1);  // the log half restored the flag
    ASSERT_EQ(m_sound.plays.size(), 1u);
    EXPECT_EQ(m_sound.plays[0].slot, 23);
    EXPECT_EQ(m_sound.plays[0].loop, 0);
    EXPECT_EQ(m_sound.plays[0].pan, 128);
}

TEST_F(GameMessagesTest, PartOneIsKeptEvenWhenEmpty) {
    g_text.Store("PEACEACCEPT_1", "");
    ASSERT_TRUE(PrepareMessageText(kPeaceAcceptKind));
    EXPECT_EQ(g_messageTemplate, "Peace;;%s accepts, %s agrees.");
}

TEST_F(GameMessagesTest, DetailPostersSwapTheHistoryValuesOfTheTheySankKindsOnly) {
    struct Case {
        int kind;
        const char* line;
    };
    const Case cases[] = {{kTheySankKind, "Hood sank Bismarck"}, {kWeSankKind, "Bismarck sank Hood"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ClearGameLog();
        ClearShownMessageBoxes();
        SetMessageKindMode(g_messageKinds[static_cast<size_t>(c.kind)], kModeBox);
        const CVQID unit(5, 77);
        PostMessageWith2ArgsAtPosition(c.kind, 2, "ignored", "Bismarck", "Hood", unit, 5);
        ASSERT_EQ(GetGameLogEntries().size(), 1u);
        EXPECT_EQ(LineText(0), c.line);
        EXPECT_EQ(GetGameLogEntries()[0].record->window, 5);
        EXPECT_EQ(GetGameLogEntries()[0].record->identity, unit);
        ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
        const SShownMessageBox& box = GetShownMessageBoxes()[0];
        EXPECT_EQ(box.text, "Sunk;[] Bismarck lost Hood");
        EXPECT_EQ(box.window, 5);
        EXPECT_EQ(box.identity, unit);
        EXPECT_EQ(box.province, -1);
    }
}

TEST_F(GameMessagesTest, ProposalKindPlaysTheBoxSoundAndLeavesALineButNoBox) {
    g_text.Store("PEACEPROP_LOG", "%s offers peace");
    PostMessageWithSubjectAnd1Arg(kPeaceProposalKind, 6, "Sir", "Ruritania");
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "Ruritania offers peace");
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    ASSERT_EQ(m_sound.plays.size(), 1u);
    EXPECT_EQ(m_sound.plays[0].slot, 23);
}

TEST_F(GameMessagesTest, ConvoyLossBoxesPlayOneOfTheirTwoSoundsOnly) {
    SetMessageKindMode(g_messageKinds[kConvoyLossKind], kModeBox);
    for (int i = 0; i < 16; ++i) PostMessageWith1Arg(kConvoyLossKind, 1, "x");
    ASSERT_EQ(m_sound.plays.size(), 16u);
    bool heard[2] = {false, false};
    for (const auto& play : m_sound.plays) {
        ASSERT_TRUE(play.slot == 12 || play.slot == 13) << play.slot;
        heard[play.slot - 12] = true;
    }
    EXPECT_TRUE(heard[0] && heard[1]);
}

TEST_F(GameMessagesTest, NumbersFillNumberConversions) {
    g_text.Store("EVENTOTHER_LOG", "%d divisions, %s");
    PostMessageWith2Args(kEventOtherKind, 1, 12, "ready");
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "12 divisions, ready");
    EXPECT_EQ(GetPostedMessages().back().args, (std::vector<std::string>{"12", "ready"}));
}

TEST_F(GameMessagesTest, OverlongTextsAreCutToTheirBuffers) {
    g_text.Store("EVENTOTHER_LOG", "%s");
    PostMessageWith1Arg(kEventOtherKind, 1, std::string(5000, 'x'));
    EXPECT_EQ(g_messageText.size(), kMessageBufferSize - 1);
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(GetGameLogEntries()[0].record->text.size(), 1023u);
}

TEST_F(GameMessagesTest, MasterCallFollowsThePlayersVictoryPoints) {
    for (int i = 1; i <= 6; ++i)
        g_text.Store(("MESS_MASTERCALL" + std::to_string(i)).c_str(), ("form" + std::to_string(i)).c_str());
    CVQPlayer* savedPlayer = g_player;
    CVQPlayer player(1);
    g_player = &player;
    struct Case {
        float points;
        const char* text;
    };
    const Case cases[] = {{-40.0f, "form1 and form1"}, {99.0f, "form1 and form1"},  {100.0f, "form2 and form2"},
                          {250.0f, "form3 and form3"}, {499.0f, "form5 and form5"}, {500.0f, "form6 and form6"},
                          {9000.0f, "form6 and form6"}};
    for (const Case& c : cases) {
        player.victoryPoints = c.points;
        EXPECT_EQ(ReplaceMasterCall("%t and %t"), c.text) << c.points;
    }
    g_text.Store("MESS_MASTERCALL6", "%t");  // a form of address is not scanned again
    EXPECT_EQ(ReplaceMasterCall("a %t b"), "a %t b");
    g_player = savedPlayer;
}

// A settings file is outside input: any byte but 0 in a column turns the flag on as 1, so the
// text builder and the shower read the box flag alike and a box kind leaves its line and its box.
TEST_F(GameMessagesTest, SettingsBytesOtherThanZeroOrOneCountAsOn) {
    CSettings settings;
    for (const int kind : {kPeaceAcceptKind, kTheyInfluenceKind}) {
        settings.SetMessageSetting(kMessageDisplaySettings, kind, 7);
        settings.SetMessageSetting(kMessageBoxSettings, kind, 2);
        settings.SetMessageSetting(kMessagePauseSettings, kind, 200);
        settings.SetMessageSetting(kMessageNotificationSettings, kind, 0);
    }
    ApplyMessageSettings(settings);
    for (const int kind : {kPeaceAcceptKind, kTheyInfluenceKind}) {
        SCOPED_TRACE(kind);
        const MessageKindInfo& info = g_messageKinds[kind];
        EXPECT_EQ(info.display, 1);
        EXPECT_EQ(info.box, 1);
        EXPECT_EQ(info.pause, 1);
        EXPECT_EQ(info.notification, 0);
    }
    PostMessageWithSubjectAnd2ArgsAt(kPeaceAcceptKind, 4, "Leader", "Ruritania", "Grand Fenwick", 17);
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "Ruritania and Grand Fenwick made peace");
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    EXPECT_EQ(GetShownMessageBoxes()[0].text, "Peace;Dear Leader,;Ruritania accepts, Grand Fenwick agrees.");
}

// The records of posts and boxes keep the newest ones, oldest first, and do not grow with a
// whole game's messages.
TEST_F(GameMessagesTest, PostAndBoxRecordsKeepOnlyTheNewest) {
    constexpr int kPosts = 5000;
    for (int n = 1; n <= kPosts; ++n)
        PostMessageWithSubjectAnd2ArgsAt(kPeaceAcceptKind, 4, "Leader", std::to_string(n), "Grand Fenwick",
                                         n);
    const std::vector<SPostedMessage>& posted = GetPostedMessages();
    ASSERT_FALSE(posted.empty());
    EXPECT_LT(posted.size(), static_cast<size_t>(kPosts) / 2);
    EXPECT_EQ(posted.back().args.at(1), std::to_string(kPosts));
    for (size_t i = 1; i < posted.size(); ++i) ASSERT_EQ(posted[i].target, posted[i - 1].target + 1);
    const std::vector<SShownMessageBox>& boxes = GetShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_LT(boxes.size(), static_cast<size_t>(kPosts) / 2);
    EXPECT_EQ(boxes.back().province, kPosts);
    for (size_t i = 1; i < boxes.size(); ++i) ASSERT_EQ(boxes[i].province, boxes[i - 1].province + 1);
    ClearPostedMessages();
    ClearShownMessageBoxes();
    EXPECT_TRUE(GetPostedMessages().empty());
    EXPECT_TRUE(GetShownMessageBoxes().empty());
}

}  // namespace
