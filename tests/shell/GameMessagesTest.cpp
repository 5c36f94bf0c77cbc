/*
 * Posts messages of chosen kinds and checks what they leave behind: the record of posted requests,
 * the history log, the shown boxes and the sounds played. A test stores templates in the global
 * text table, calls a poster, then reads those records back, so each expected string is a template
 * filled with the poster's values. The kind table, the records and the sound pointer are globals,
 * which the fixture resets before and after each test. Stored texts are not removed afterwards, so
 * a test stores or loads the ones it depends on. The last test swaps the made-up templates for the
 * sample world's own texts.
 */
#include "core/Text.h"
#include "engine/sound/Sound.h"
#include "shell/GameLog.h"
#include "shell/GameMessages.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The numbers serve both as the kind handed to the posters and as the index into g_messageKinds,
// so they have to follow the order of that table. The notes beside them give the state after
// ResetMessageKinds, which the tests rely on unless they change the mode first.
constexpr int kEventOtherKind = 1;   // EVENTOTHER, log, normal box
constexpr int kTheyInfluenceKind = 19;  // THEYINFL, off
constexpr int kPeaceProposalKind = 22;  // PEACEPROP, a proposal
constexpr int kPeaceAcceptKind = 23;    // PEACEACCEPT, box, goto
constexpr int kConvoyLossKind = 112;    // CONVOYLOSS, log
constexpr int kTheySankKind = 139;      // THEYSNCOM, log, detail
constexpr int kWeSankKind = 138;        // WESNCOM, log, detail

// Takes the place of the real sound object. Play does not call the base class, it only appends its
// arguments, so a test can check which slot was asked for and how often.
class CRecordingSound : public CDirectSound {
public:
    void Play(int slot, int loop, int volume, int pan) override { plays.push_back({slot, loop, volume, pan}); }
    // The order of the fields must match the braces in Play. All four are ints, so a swapped pair
    // would still compile and put the values under the wrong names.
    struct SPlay {
        int slot, loop, volume, pan;
    };
    // Holds the plays in call order. The list starts empty in each test because GoogleTest builds
    // a new fixture, and with it a new m_sound, for each one.
    std::vector<SPlay> plays;
};

// Constructor and destructor run around each test, so the cleanup also happens when a failed
// assertion leaves a test early.
class GameMessagesTest : public ::testing::Test {
protected:
    GameMessagesTest() {
        // The old pointer has to be saved before it is overwritten, as the destructor puts it
        // back.
        m_savedSound = g_sound;
        g_sound = &m_sound;
        // Clearing here as well as in the destructor keeps the exact counts in the tests, such as
        // one log entry or one box, independent of what ran earlier in the same process.
        ResetMessageKinds();
        ClearGameLog();
        ClearPostedMessages();
        ClearShownMessageBoxes();
        g_text.Store("EVENTOTHER_LOG", "%s happened");
        g_text.Store("PEACEACCEPT_LOG", "%s and %s made peace");
        g_text.Store("PEACEACCEPT_HEADER", "Peace");
        g_text.Store("PEACEACCEPT_1", "Dear %s,");
        // Two conversions, while part 1 has one: the subject goes into part 1 and the two
        // remaining values into this part, in the order given.
        g_text.Store("PEACEACCEPT_2", "%s accepts, %s agrees.");
        // An empty part after the first ends the box text. Part 4 is stored with words in it so
        // that a builder that skipped the gap and carried on would show them and fail the test.
        g_text.Store("PEACEACCEPT_3", "");
        g_text.Store("PEACEACCEPT_4", "never shown");
        // Both sinking kinds get identical templates, so a difference between their history lines
        // can come only from the order in which the values are handed over.
        for (const char* stem : {"THEYSNCOM", "WESNCOM"}) {
            const std::string s = stem;
            g_text.Store((s + "_LOG").c_str(), "%s sank %s");
            g_text.Store((s + "_HEADER").c_str(), "Sunk");
            // The brackets make the subject visible even when it is empty: it then shows as "[]".
            g_text.Store((s + "_1").c_str(), "[%s] %s lost %s");
            g_text.Store((s + "_2").c_str(), "");
        }
    }
    ~GameMessagesTest() override {
        ResetMessageKinds();
        ClearGameLog();
        ClearPostedMessages();
        ClearShownMessageBoxes();
        // m_sound is destroyed right after this body, so g_sound must stop pointing at it here.
        g_sound = m_savedSound;
    }

    // Gives the message part of a history line, without what stands before the first " : ". A line
    // "abc : The fair happened" gives "The fair happened", the 3 being the length of the
    // separator; a line without one comes back whole. An index past the end throws from at() and
    // fails the test.
    static std::string LineText(size_t index) {
        const std::string& line = GetGameLogEntries().at(index).record->text;
        const size_t separator = line.find(" : ");
        return separator == std::string::npos ? line : line.substr(separator + 3);
    }

    CRecordingSound m_sound;
    CDirectSound* m_savedSound = nullptr;
};

// The kind is in log mode, so the post stops at the history line: no box is recorded and no sound
// is played.
TEST_F(GameMessagesTest, LogKindLeavesOneHistoryLineAndNoBox) {
    PostMessageWith1Arg(kEventOtherKind, 3, "The fair");
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "The fair happened");
    EXPECT_EQ(GetGameLogEntries()[0].kind, kEventOtherKind);
    // This poster takes neither a place nor a unit, so the record holds -1 and a default CVQID,
    // the values that stand for none given.
    EXPECT_EQ(GetGameLogEntries()[0].record->province, -1);
    EXPECT_EQ(GetGameLogEntries()[0].record->identity, CVQID());
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    EXPECT_TRUE(m_sound.plays.empty());
}

// A kind that is off still has its request recorded, but nothing after that step happens: no
// template, no line, no box and no sound.
TEST_F(GameMessagesTest, OffKindShowsNothingAndBuildsNoTemplate) {
    // A marker value: PrepareMessageText has to return false before it writes to this global,
    // otherwise the comparison below fails.
    g_messageTemplate = "untouched";
    PostMessageWith2Args(kTheyInfluenceKind, 3, "a", "b");
    EXPECT_FALSE(PrepareMessageText(kTheyInfluenceKind));
    // -1 and kMessageKindCount are the nearest numbers outside the table on either side. Both must
    // be refused like a kind that is off, without indexing the table.
    EXPECT_FALSE(PrepareMessageText(-1));
    EXPECT_FALSE(PrepareMessageText(kMessageKindCount));
    EXPECT_EQ(g_messageTemplate, "untouched");
    EXPECT_TRUE(GetGameLogEntries().empty());
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    EXPECT_TRUE(m_sound.plays.empty());
    ASSERT_EQ(GetPostedMessages().size(), 1u);  // the request itself is still on record
}

// Follows one post through both halves. The history line is filled without the subject, while the
// box gets the subject first and then the two values.
TEST_F(GameMessagesTest, BoxKindLeavesItsLogLineThenABoxThatEndsAtTheFirstEmptyPart) {
    PostMessageWithSubjectAnd2ArgsAt(kPeaceAcceptKind, 4, "Leader", "Ruritania", "Grand Fenwick", 17);
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "Ruritania and Grand Fenwick made peace");
    EXPECT_EQ(GetGameLogEntries()[0].record->province, 17);
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    const SShownMessageBox& box = GetShownMessageBoxes()[0];
    // Header and parts are joined with semicolons. "Leader" fills part 1, the two countries fill
    // part 2, and the empty part 3 ends the text, so there is no trailing semicolon and no part 4.
    EXPECT_EQ(box.text, "Peace;Dear Leader,;Ruritania accepts, Grand Fenwick agrees.");
    EXPECT_EQ(box.boxClass, kMessageBoxGoto);
    EXPECT_EQ(box.country, 4);
    EXPECT_EQ(box.province, 17);
    EXPECT_EQ(g_messageKinds[kPeaceAcceptKind].box, 1);  // the log half restored the flag
    // One play, although the post leaves both a line and a box: the history half must not add a
    // sound of its own.
    ASSERT_EQ(m_sound.plays.size(), 1u);
    EXPECT_EQ(m_sound.plays[0].slot, 23);
    EXPECT_EQ(m_sound.plays[0].loop, 0);
    EXPECT_EQ(m_sound.plays[0].pan, 128);
}

// Only a later empty part ends the text. Part 1 keeps its place, which gives two semicolons in a
// row between the header and part 2.
TEST_F(GameMessagesTest, PartOneIsKeptEvenWhenEmpty) {
    g_text.Store("PEACEACCEPT_1", "");
    // Called directly rather than through a poster, so g_messageTemplate can be seen with its
    // conversions still unfilled.
    ASSERT_TRUE(PrepareMessageText(kPeaceAcceptKind));
    EXPECT_EQ(g_messageTemplate, "Peace;;%s accepts, %s agrees.");
}

// The same two values, Bismarck then Hood, go to both kinds. For 139 the line turns them round and
// reads "Hood sank Bismarck"; for 138 it keeps them and reads "Bismarck sank Hood". The box keeps
// the given order for both kinds.
TEST_F(GameMessagesTest, DetailPostersSwapTheHistoryValuesOfTheTheySankKindsOnly) {
    struct Case {
        int kind;
        const char* line;
    };
    const Case cases[] = {{kTheySankKind, "Hood sank Bismarck"}, {kWeSankKind, "Bismarck sank Hood"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both cases run in one fixture, so the log and the boxes are emptied for the counts of
        // one to hold the second time round. The posted requests are not counted here and may pile
        // up.
        ClearGameLog();
        ClearShownMessageBoxes();
        // By default these kinds only log. Box mode gives both outputs from one post, so the
        // swapped line and the unswapped box can be compared.
        SetMessageKindMode(g_messageKinds[static_cast<size_t>(c.kind)], kModeBox);
        const CVQID unit(5, 77);
        PostMessageWith2ArgsAtPosition(c.kind, 2, "ignored", "Bismarck", "Hood", unit, 5);
        ASSERT_EQ(GetGameLogEntries().size(), 1u);
        EXPECT_EQ(LineText(0), c.line);
        EXPECT_EQ(GetGameLogEntries()[0].record->window, 5);
        EXPECT_EQ(GetGameLogEntries()[0].record->identity, unit);
        ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
        const SShownMessageBox& box = GetShownMessageBoxes()[0];
        // The subject passed in was "ignored", yet the brackets are empty: this poster does not
        // hand its subject on to the box.
        EXPECT_EQ(box.text, "Sunk;[] Bismarck lost Hood");
        EXPECT_EQ(box.window, 5);
        EXPECT_EQ(box.identity, unit);
        // A message posted this way is located by its window and unit identity, so the province
        // stays at -1.
        EXPECT_EQ(box.province, -1);
    }
}

// A proposal behaves like neither a log kind nor a box kind: it plays slot 23, the same as the
// peace accept box, and leaves its history line, but no message box is recorded.
TEST_F(GameMessagesTest, ProposalKindPlaysTheBoxSoundAndLeavesALineButNoBox) {
    // The fixture does not store this text. It has one conversion because "Sir" is the subject,
    // which the history line leaves out.
    g_text.Store("PEACEPROP_LOG", "%s offers peace");
    PostMessageWithSubjectAnd1Arg(kPeaceProposalKind, 6, "Sir", "Ruritania");
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "Ruritania offers peace");
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    ASSERT_EQ(m_sound.plays.size(), 1u);
    EXPECT_EQ(m_sound.plays[0].slot, 23);
}

// One post must give one sound, and both slots must turn up over the run. If the choice is an even
// draw, sixteen posts all landing on one slot happens about once in 32768 runs.
TEST_F(GameMessagesTest, ConvoyLossBoxesPlayOneOfTheirTwoSoundsOnly) {
    SetMessageKindMode(g_messageKinds[kConvoyLossKind], kModeBox);
    for (int i = 0; i < 16; ++i) PostMessageWith1Arg(kConvoyLossKind, 1, "x");
    ASSERT_EQ(m_sound.plays.size(), 16u);
    bool heard[2] = {false, false};
    for (const auto& play : m_sound.plays) {
        // The assertion leaves the test on any other slot, which keeps the index slot - 12 below
        // at 0 or 1.
        ASSERT_TRUE(play.slot == 12 || play.slot == 13) << play.slot;
        heard[play.slot - 12] = true;
    }
    EXPECT_TRUE(heard[0] && heard[1]);
}

// Posters accept numbers as well as strings. The 12 has to fit a %d here, while the posted record
// keeps it as the text "12".
TEST_F(GameMessagesTest, NumbersFillNumberConversions) {
    g_text.Store("EVENTOTHER_LOG", "%d divisions, %s");
    PostMessageWith2Args(kEventOtherKind, 1, 12, "ready");
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "12 divisions, ready");
    EXPECT_EQ(GetPostedMessages().back().args, (std::vector<std::string>{"12", "ready"}));
}

// 5000 characters exceed both limits. The formatted message keeps one character less than its
// buffer size, and the history record is cut further to 1023; that size is taken from the whole
// record, not from the part LineText returns.
TEST_F(GameMessagesTest, OverlongTextsAreCutToTheirBuffers) {
    g_text.Store("EVENTOTHER_LOG", "%s");
    PostMessageWith1Arg(kEventOtherKind, 1, std::string(5000, 'x'));
    EXPECT_EQ(g_messageText.size(), kMessageBufferSize - 1);
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(GetGameLogEntries()[0].record->text.size(), 1023u);
}

// The points choose one of six forms of address, and each %t in the text is replaced by it. The
// expected values fit one step per 100 points, held between form 1 and form 6.
TEST_F(GameMessagesTest, MasterCallFollowsThePlayersVictoryPoints) {
    for (int i = 1; i <= 6; ++i)
        g_text.Store(("MESS_MASTERCALL" + std::to_string(i)).c_str(), ("form" + std::to_string(i)).c_str());
    // The global is pointed at a local player below, so it must be put back before the test
    // returns. The checks in between are EXPECT, which carry on after a failure, so the restoring
    // line is reached.
    CVQPlayer* savedPlayer = g_player;
    CVQPlayer player(1);
    g_player = &player;
    struct Case {
        float points;
        const char* text;
    };
    // The values sit at the edges: 99 is still form 1 and 100 is form 2, 499 is form 5 and 500 is
    // form 6. A negative total stays at form 1 and 9000 stays at form 6.
    const Case cases[] = {{-40.0f, "form1 and form1"}, {99.0f, "form1 and form1"},  {100.0f, "form2 and form2"},
                          {250.0f, "form3 and form3"}, {499.0f, "form5 and form5"}, {500.0f, "form6 and form6"},
                          {9000.0f, "form6 and form6"}};
    for (const Case& c : cases) {
        player.victoryPoints = c.points;
        EXPECT_EQ(ReplaceMasterCall("%t and %t"), c.text) << c.points;
    }
    // The player still has the 9000 points of the last case, so form 6 is the one used. Its own %t
    // must come out untouched; scanning the inserted text again would never finish.
    g_text.Store("MESS_MASTERCALL6", "%t");  // a form of address is not scanned again
    EXPECT_EQ(ReplaceMasterCall("a %t b"), "a %t b");
    g_player = savedPlayer;
}

// A settings file is outside input: any byte but 0 in a column turns the flag on as 1, so the
// text builder and the shower read the box flag alike and a box kind leaves its line and its box.
TEST_F(GameMessagesTest, SettingsBytesOtherThanZeroOrOneCountAsOn) {
    CSettings settings;
    // One kind shows a box by default and the other is off, so the bytes have to turn flags on
    // from both starting states.
    for (const int kind : {kPeaceAcceptKind, kTheyInfluenceKind}) {
        settings.SetMessageSetting(kMessageDisplaySettings, kind, 7);
        settings.SetMessageSetting(kMessageBoxSettings, kind, 2);
        // 200 does not fit a signed byte and would turn negative if read as one; it still has to
        // count as on.
        settings.SetMessageSetting(kMessagePauseSettings, kind, 200);
        // The zero shows that the flags are normalised rather than all switched on.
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
    // Checking the flags is not enough: a box value of 2 that got through could be read
    // differently by the text builder and the shower, so a real post must still give both its line
    // and its box.
    PostMessageWithSubjectAnd2ArgsAt(kPeaceAcceptKind, 4, "Leader", "Ruritania", "Grand Fenwick", 17);
    ASSERT_EQ(GetGameLogEntries().size(), 1u);
    EXPECT_EQ(LineText(0), "Ruritania and Grand Fenwick made peace");
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    EXPECT_EQ(GetShownMessageBoxes()[0].text, "Peace;Dear Leader,;Ruritania accepts, Grand Fenwick agrees.");
}

// The records of posts and boxes keep the newest ones, oldest first, and do not grow with a
// whole game's messages.
TEST_F(GameMessagesTest, PostAndBoxRecordsKeepOnlyTheNewest) {
    // Far more posts than the records may hold. The test asks only that less than half remain, so
    // the capacity can change without breaking it.
    constexpr int kPosts = 5000;
    // The running number is passed both as the first value and as the province, which lets each
    // surviving record be traced to its post.
    for (int n = 1; n <= kPosts; ++n)
        PostMessageWithSubjectAnd2ArgsAt(kPeaceAcceptKind, 4, "Leader", std::to_string(n), "Grand Fenwick",
                                         n);
    const std::vector<SPostedMessage>& posted = GetPostedMessages();
    ASSERT_FALSE(posted.empty());
    EXPECT_LT(posted.size(), static_cast<size_t>(kPosts) / 2);
    // The subject "Leader" takes index 0 of the recorded arguments, so the running number is at
    // index 1.
    EXPECT_EQ(posted.back().args.at(1), std::to_string(kPosts));
    // Each target being one higher than the one before proves order and absence of gaps at once.
    // With 5000 at the back, what is left must be the unbroken run of the latest posts.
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

// The sample world's texts of every kind the game posts, formatted with the values each poster
// hands over (an empty first value where the poster passes none, a blank where it passes the
// blank line): the box and the history line show every value that carries text, and no
// conversion is left unfilled.
TEST_F(GameMessagesTest, TheSampleWorldsMessagesShowEveryValueTheirPostersGive) {
    // The sample data is the root only while the texts load; the load comes after the fixture's
    // constructor, which stored its own templates for some of the same kinds.
    SetDataRoot(VQ_DATA_DIR);
    g_text.Load(0);
    SetDataRoot({});
    // One value for each poster function, matched up in the switch below. The order matters: the
    // check for posters with a subject tests the range kS1 to kS4At, so a new poster that takes a
    // subject has to go inside that range.
    enum EPoster { kP1, kP2, kP3, kP4, kS1, kS2, kE3, kS1At, kS2At, kS3At, kS4At, kA1, kA2 };
    struct SCase {
        int kind;
        EPoster poster;
        std::vector<std::string> values;  // the subject first where the poster takes one
    };
    // Neither of these is looked for in the output. They mark a value that the poster leaves empty
    // and one that it passes as a blank line.
    const std::string none, blank = " ";
    // A row has to hold as many values as its poster takes. Kind 5 passes "1 Industry" as its
    // subject and "Bremen" as its first value: the box must show both, the history line only
    // "Bremen".
    const std::vector<SCase> cases = {
        {1, kS2, {none, "Ruritania", "A Royal Wedding"}},
        {2, kE3, {none, "Ruritania", "The Caption", "A Royal Wedding"}},
        {3, kA1, {none, "HMS Hood"}},
        {5, kS2At, {"1 Industry", "Bremen", none}},
        {6, kS1, {"Convoy to Bremen", "Convoy to Bremen"}},
        {7, kA2, {none, "1st Infantry", "Infantry 1939"}},
        {8, kP2, {"Infantry 1936", "Infantry 1939"}},
        {9, kS2, {"Team Krupp", "Rocket Engines", none}},
        {10, kS2, {none, "Ruritania", "Rocket Engines"}},
        {11, kS2, {none, none, "Rocket Engines"}},
        {14, kS1At, {none, "Ruritania"}},
        {15, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {16, kS1At, {none, "Ruritania"}},
        {17, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {18, kS3At, {"Grand Fenwick", "very well", "Grand Fenwick", "Freedom moves to 4"}},
        {19, kS4At, {none, "Grand Fenwick", "very well", "Ruritania", "Freedom moves to 4"}},
        {20, kS3At, {"Ruritania", "very well", "Ruritania", "Freedom moves to 4"}},
        {21, kS1At, {none, "You will regret this!"}},
        {23, kS1At, {none, "Ruritania"}},
        {24, kS1At, {none, "Ruritania"}},
        {26, kS1At, {none, "Ruritania"}},
        {27, kS1At, {none, "Ruritania"}},
        {29, kS1At, {"Ruritania", "Grand Fenwick and Freedonia"}},
        {33, kS1At, {"Ruritania", "Ruritania"}},
        {34, kS1At, {none, "Ruritania"}},
        {35, kS1At, {none, "Ruritania"}},
        {36, kS2At, {none, "Ruritania", "10 Oil for 5 Money"}},
        {37, kS1At, {none, "Ruritania"}},
        {39, kS1At, {none, "Ruritania"}},
        {40, kS1At, {none, "Ruritania"}},
        {41, kS1At, {none, "Ruritania"}},
        {42, kS2At, {"Ruritania", "Ruritania", "Grand Fenwick"}},
        {43, kS2At, {"Freedonia", "Ruritania", "Grand Fenwick and Freedonia"}},
        {44, kS2At, {"Ruritania", "Grand Fenwick", "Ruritania"}},
        {45, kS2At, {"Ruritania", "Ruritania and Freedonia", "Grand Fenwick"}},
        {46, kS2At, {"Ruritania", "Grand Fenwick", "Status quo."}},
        {49, kS2, {none, "Ruritania and Freedonia", "Grand Fenwick"}},
        {50, kS2, {none, "Ruritania and Freedonia", "Grand Fenwick"}},
        {51, kS2, {"Freedonia", "Ruritania", none}},
        {52, kS1, {none, "Ruritania"}},
        {53, kS1, {none, "Ruritania"}},
        {54, kS1At, {none, "Ruritania"}},
        {55, kS1At, {none, "Ruritania"}},
        {56, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {57, kS1At, {none, "Ruritania"}},
        {58, kS1At, {none, "Ruritania"}},
        {59, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {60, kS2At, {none, "Ruritania", "1st Army"}},
        {62, kS2At, {none, "Ruritania", "1st Army"}},
        {63, kS2At, {none, "Ruritania", "1st Army"}},
        {65, kS2At, {none, "1st Army", "Ruritania"}},
        {67, kS2At, {none, "Ruritania", "Bremen and Kiel"}},
        {68, kS3At, {none, "Ruritania", "Grand Fenwick", "Bremen and Kiel"}},
        {69, kS2At, {none, "Ruritania", "Bremen and Kiel"}},
        {70, kS1At, {none, "Ruritania"}},
        {71, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {72, kS1At, {none, "Ruritania"}},
        {73, kS1At, {none, "Ruritania"}},
        {74, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {75, kS1At, {none, "Ruritania"}},
        {76, kS1At, {none, "Ruritania"}},
        {77, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {78, kS1At, {none, "Ruritania"}},
        {79, kS1At, {none, "Ruritania"}},
        {80, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {81, kS1At, {none, "Ruritania"}},
        {83, kS1At, {"Ruritania", "Ruritania"}},
        {84, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {85, kS1At, {"Ruritania", "Ruritania"}},
        {86, kS1At, {none, "Ruritania"}},
        {87, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {88, kS1At, {none, "Ruritania"}},
        {90, kS1At, {none, "Ruritania"}},
        {91, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {92, kS1At, {none, "Ruritania"}},
        {93, kS1At, {none, "Ruritania"}},
        {94, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {95, kS1At, {none, "Ruritania"}},
        {98, kS1At, {none, "Ruritania"}},
        {99, kS1At, {none, "Ruritania"}},
        {100, kS1At, {none, "Ruritania"}},
        {101, kS1At, {none, "Ruritania"}},
        {102, kS1At, {"Ruritania", "Grand Fenwick"}},
        {103, kS1At, {none, "Ruritania"}},
        {104, kS1At, {"Ruritania", "Grand Fenwick"}},
        {105, kS1At, {none, "Ruritania"}},
        {106, kS2At, {none, "Ruritania", "Grand Fenwick"}},
        {107, kA2, {none, "1st Air Fleet", "Air superiority"}},
        {108, kA2, {none, "Home Fleet", "Patrol"}},
        {110, kA1, {none, "1st Infantry"}},
        {111, kS2At, {none, "Home Fleet", "North Sea"}},
        {112, kS2At, {"North Sea", "2 transports", none}},
        {113, kS2At, {"North Sea", "2 transports", none}},
        {114, kA1, {none, "General Smith"}},
        {115, kS1, {none, "General Smith"}},
        {116, kS2At, {none, "General Smith", "Bremen"}},
        {117, kS2At, {none, "Bremen", "Ruritania"}},
        {125, kS1At, {none, "Bremen"}},
        {135, kS2At, {"1st Air Fleet", "Bremen", none}},
        {136, kS2At, {"Home Fleet", "North Sea", none}},
        {137, kS2At, {"1st Army", "Bremen", none}},
        {138, kA2, {none, "North Sea", "Ruritania"}},
        {139, kA2, {none, "North Sea", "Ruritania"}},
        {140, kA2, {none, "Bremen", "Ruritania"}},
        {141, kA2, {none, "Bremen", "Ruritania"}},
        {142, kA2, {none, "Bremen", "Ruritania"}},
        {143, kA2, {none, "Bremen", "Ruritania"}},
        {144, kS2At, {"1st Army", "Bremen", none}},
        {145, kS2At, {"1st Army", "Bremen", none}},
        {146, kS2At, {"Bremen", "Industry hit", none}},
        {147, kS3At, {"Bremen", "Ruritania", "Industry hit", none}},
        {148, kS3At, {"Bremen", "Ruritania", "Industry hit", none}},
        {149, kA2, {none, "Bremen", "Ruritania"}},
        {150, kA2, {none, "Bremen", "Ruritania"}},
        {151, kA2, {none, "North Sea", "Ruritania"}},
        {152, kA2, {none, "North Sea", "Ruritania"}},
        {153, kS1At, {"Bremen", none}},
        {154, kA2, {none, "General Smith", "Panzer Leader"}},
        {156, kP2, {"Ruritania", blank}},
        {157, kP2, {blank, blank}},
        {158, kP2, {"Silesia", "Our agent was caught."}},
        {159, kP2, {"Silesia", blank}},
        {162, kP3, {"Rocket Engines", "Ruritania", "Our agent was caught."}},
        {163, kP2, {"Ruritania", blank}},
        {164, kP2, {"Ruritania", blank}},
        {165, kP2, {"Ruritania", "Our agent was caught."}},
        {166, kP2, {"Ruritania", blank}},
        {167, kP2, {"Ruritania", "Our agent was caught."}},
        {168, kP2, {"Ruritania", blank}},
        {169, kP2, {"Ruritania", "Our agent was caught."}},
        {170, kP3, {"Steel Works", "Ruritania", blank}},
        {171, kP2, {"Ruritania", "Our agent was caught."}},
        {172, kP3, {"Team Krupp", "Ruritania", blank}},
        {173, kP3, {"Ruritania", blank, blank}},
        {174, kP2, {"Ruritania", blank}},
        {175, kP2, {"Ruritania", "Our agent was caught."}},
        {176, kP2, {"Otto Schmidt", "Ruritania"}},
        {177, kP2, {"Otto Schmidt", "Ruritania"}},
        {180, kP3, {"Freedonia", "Silesia", "Freedonia caught an agent of Ruritania."}},
        {181, kP3, {"Freedonia", "Silesia", "Freedonia caught an agent of Ruritania."}},
        {184, kP4, {"Freedonia", "Rocket Engines", "Ruritania", "Ruritania caught an agent."}},
        {186, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {187, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {188, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {189, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {190, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {191, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {192, kP4, {"Freedonia", "Steel Works", "Ruritania", "Ruritania caught an agent."}},
        {194, kP4, {"Freedonia", "Team Krupp", "Ruritania", "Ruritania caught an agent."}},
        {195, kP3, {"Freedonia", "Ruritania", "Ruritania caught an agent."}},
        {196, kP2, {"Freedonia", "Our agent was caught."}},
        {197, kP3, {"Freedonia", "Ruritania", "Our agent was caught."}},
        {198, kP1, {"Ruritania"}},
        {199, kP1, {"Ruritania"}},
        {200, kP3, {"Freedonia", "Otto Schmidt", "Ruritania"}},
        {201, kP3, {"Freedonia", "Otto Schmidt", "Ruritania"}},
        {202, kS4At, {none, "Ruritania", "Bremen", "1st Army: 3 warships", "Patrol"}},
        {203, kS1At, {"Enemy convoy sighted from Kiel to Oslo.", none}},
    };
    // Matches a percent sign, any flags, width or precision, and a conversion letter, so "%s",
    // "%-5d" and "%.2f" are all caught. A blank counts as a flag, as in printf.
    const std::regex unfilled("%[-+ #0-9.]*[sdiuxXcfg]");
    for (const SCase& c : cases) {
        // Names the kind and its stem in each failure, since the checks below are the same lines
        // for the whole table.
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + g_messageKinds[c.kind].stem);
        ClearGameLog();
        ClearShownMessageBoxes();
        // Set directly so that a kind that is off or only logs by default also gives one line and
        // one box. The fixture's destructor resets the table.
        g_messageKinds[c.kind].display = 1;
        g_messageKinds[c.kind].box = 1;
        const std::vector<std::string>& v = c.values;
        const CVQID identity(4712, 1);
        // The fixed arguments are country 4, province 7 for the posters that take a place, and
        // window 5 with the identity for those that take a position. A row with too few values
        // throws from at() instead of reading past its end.
        switch (c.poster) {
            case kP1: PostMessageWith1Arg(c.kind, 4, v.at(0)); break;
            case kP2: PostMessageWith2Args(c.kind, 4, v.at(0), v.at(1)); break;
            case kP3: PostMessageWith3Args(c.kind, 4, v.at(0), v.at(1), v.at(2)); break;
            case kP4: PostMessageWith4Args(c.kind, 4, v.at(0), v.at(1), v.at(2), v.at(3)); break;
            case kS1: PostMessageWithSubjectAnd1Arg(c.kind, 4, v.at(0), v.at(1)); break;
            case kS2: PostMessageWithSubjectAnd2Args(c.kind, 4, v.at(0), v.at(1), v.at(2)); break;
            case kE3: PostMessageWithEmptySubjectAnd3Args(c.kind, 4, v.at(0), v.at(1), v.at(2), v.at(3)); break;
            case kS1At: PostMessageWithSubjectAnd1ArgAt(c.kind, 4, v.at(0), v.at(1), 7); break;
            case kS2At: PostMessageWithSubjectAnd2ArgsAt(c.kind, 4, v.at(0), v.at(1), v.at(2), 7); break;
            case kS3At: PostMessageWithSubjectAnd3ArgsAt(c.kind, 4, v.at(0), v.at(1), v.at(2), v.at(3), 7); break;
            case kS4At:
                PostMessageWithSubjectAnd4ArgsAt(c.kind, 4, v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), 7);
                break;
            case kA1: PostMessageWith1ArgAtPosition(c.kind, 4, v.at(0), v.at(1), identity, 5); break;
            case kA2: PostMessageWith2ArgsAtPosition(c.kind, 4, v.at(0), v.at(1), v.at(2), identity, 5); break;
        }
        // Both sizes are asserted because the lines below read the first element. A failure here
        // ends the whole test, so later rows are not tried.
        ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
        ASSERT_EQ(GetGameLogEntries().size(), 1u);
        const std::string box = GetShownMessageBoxes()[0].text;
        const std::string line = LineText(0);
        EXPECT_FALSE(std::regex_search(box, unfilled)) << box;
        EXPECT_FALSE(std::regex_search(line, unfilled)) << line;
        // The history line leaves out the subject of the posters that take one.
        const bool subject = c.poster >= kS1 && c.poster <= kS4At;
        for (size_t i = 0; i < v.size(); ++i) {
            // An empty string is found in any text and a blank in nearly any, so searching for
            // them would prove nothing.
            if (v[i].find_first_not_of(' ') == std::string::npos) continue;
            EXPECT_NE(box.find(v[i]), std::string::npos) << "\"" << v[i] << "\" not in the box: " << box;
            // A subject that is also passed as a later value must still be in the history line.
            // Kind 18 has "Grand Fenwick" as subject and again as second value, so the line is
            // searched for it at index 0 too.
            const bool duplicate = std::count(v.begin(), v.end(), v[i]) > 1;
            // Values after the first are required in the line for each poster. The first is
            // excused only when it is a subject that no other value repeats.
            if (i > 0 || !subject || duplicate) {
                EXPECT_NE(line.find(v[i]), std::string::npos) << "\"" << v[i] << "\" not in the line: " << line;
            }
        }
    }
}

}  // namespace
