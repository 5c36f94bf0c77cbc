/*
 * Pins down the table behind the message settings: what the row of a kind holds, how its display,
 * box, pause and notification flags encode one of five modes, how saved and default flags come
 * back, and which kinds the settings page lists. The tests write to the global g_messageKinds, so
 * the fixture resets it around each of them. The last two tests load the texts from the data
 * folder and look up the lines that belong to each kind's stem.
 */
#include "shell/MessageKinds.h"

#include "core/Text.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class MessageKindsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageKinds(); }
    // Resetting on the way out as well keeps changed modes from reaching tests of other fixtures
    // that read the same table.
    void TearDown() override { ResetMessageKinds(); }
};

// Sampled rows: every class, every default mode, a shared stem and both ends of the table.
TEST_F(MessageKindsTest, SampledRowsHoldTheirStemClassCategoryStripAndDefaultMode) {
    struct Case {
        int kind;
        const char* stem;
        int mode;
        int boxClass;
        int category;
        int strip;
    };
    // The table was just reset, so the mode read from the current flags is the default one. Kinds
    // 160 and 166 share the stem SPYAS, which means that a stem does not identify a kind.
    const Case cases[] = {
        {0, "TUTORIAL", kModePause, 0, 8, 10},     {1, "EVENTOTHER", kModeLog, 0, 8, 11},
        {5, "PFIN", kModeBox, 1, 6, 13},           {19, "THEYINFL", kModeOff, 1, 4, 10},
        {21, "DECLWAR", kModePause, 1, 5, 22},     {25, "MILALLPROP", kModeBox, 4, 4, 0},
        {82, "DEALWE", kModeTab, 4, 4, 8},         {97, "ACCTOUS", kModeTab, 4, 4, 9},
        {107, "AMISFIN", kModeBox, 2, 2, 15},      {110, "DIVDEPLOY", kModeLog, 2, 0, 12},
        {113, "CONVOYLOSST", kModeBox, 1, 1, 24},  {128, "NBWINOTHER", kModeOff, 1, 2, 25},
        {153, "NUKE", kModePause, 1, 2, 30},       {160, "SPYAS", kModeBox, 0, 4, 25},
        {166, "SPYAS", kModeBox, 0, 4, 25},        {201, "SPY3ASF", kModeBox, 0, 4, 26},
        {203, "CONVOYDETECT", kModeBox, 1, 1, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const MessageKindInfo& info = *FindMessageKind(c.kind);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_STREQ(info.stem, c.stem);
        EXPECT_EQ(MessageKindMode(info), c.mode);
        EXPECT_EQ(info.boxClass, c.boxClass);
        EXPECT_EQ(info.category, c.category);
        EXPECT_EQ(info.strip, c.strip);
    }
    // Valid kinds run from 0 to kMessageKindCount - 1. A number just outside either end gives null
    // instead of a row.
    EXPECT_EQ(FindMessageKind(-1), nullptr);
    EXPECT_EQ(FindMessageKind(kMessageKindCount), nullptr);
    // The samples above cover few rows, so this loop checks the ranges over the whole table. Box
    // class 3 does not occur.
    for (const MessageKindInfo& info : g_messageKinds) {
        EXPECT_TRUE(info.boxClass == 0 || info.boxClass == 1 || info.boxClass == 2 || info.boxClass == 4);
        EXPECT_TRUE(info.category >= 0 && info.category <= 8) << info.kind;
        EXPECT_TRUE(info.strip >= 0 && info.strip <= 30) << info.kind;
    }
}

TEST_F(MessageKindsTest, ModesSetTheirFlagsAndReadBackTheSame) {
    struct Case {
        int mode;
        uint8_t display, box, pause, notification;
    };
    // The box flag before the change is 1, so mode 1 shows that it keeps it.
    const Case cases[] = {
        {kModeOff, 0, 1, 0, 0}, {kModeLog, 1, 0, 0, 0},   {kModeTab, 1, 1, 0, 1},
        {kModeBox, 1, 1, 0, 0}, {kModePause, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // This is a copy of row 3, so the table itself stays as it is. Its flags start at 1 to
        // make the clearing visible: kModeLog, for instance, has to take box, pause and
        // notification down to 0.
        MessageKindInfo info = g_messageKinds[3];
        info.box = 1;
        info.pause = 1;
        info.notification = 1;
        const MessageKindInfo before = info;
        SetMessageKindCurrentMode(info, c.mode);
        EXPECT_EQ(info.display, c.display);
        EXPECT_EQ(info.box, c.box);
        EXPECT_EQ(info.pause, c.pause);
        EXPECT_EQ(info.notification, c.notification);
        // The mode survives the round trip even for kModeOff, which leaves box at 1: display 0
        // alone decides there.
        EXPECT_EQ(MessageKindMode(info), c.mode);
        // Only the current flags change.
        EXPECT_EQ(info.savedBox, before.savedBox);
        EXPECT_EQ(info.savedNotification, before.savedNotification);
        EXPECT_EQ(info.defaultPause, before.defaultPause);
    }
    // The read-back order: off wins over everything, the tab over the pause.
    MessageKindInfo info = g_messageKinds[3];
    info.display = 0;
    info.notification = 1;
    EXPECT_EQ(MessageKindMode(info), kModeOff);
    info.display = 1;
    info.pause = 1;
    EXPECT_EQ(MessageKindMode(info), kModeTab);
}

TEST_F(MessageKindsTest, PauseFollowsTheCurrentFlagOfTheKind) {
    EXPECT_TRUE(MessageKindPauses(21));  // DECLWAR pauses by default
    EXPECT_FALSE(MessageKindPauses(3));  // BFIN is a plain box
    // The two kinds swap behaviour, so an answer taken from the default flags would be wrong for
    // both.
    SetMessageKindCurrentMode(g_messageKinds[21], kModeBox);
    SetMessageKindCurrentMode(g_messageKinds[3], kModePause);
    EXPECT_FALSE(MessageKindPauses(21));
    EXPECT_TRUE(MessageKindPauses(3));
    // Kinds outside the table simply do not pause.
    EXPECT_FALSE(MessageKindPauses(-1));
    EXPECT_FALSE(MessageKindPauses(kMessageKindCount));
}

TEST_F(MessageKindsTest, RestoringTheSavedFlagsUndoesDefaultsAndAllPauseForEveryKind) {
    // The player's choices, then what the settings page saves when it opens.
    SetMessageKindCurrentMode(g_messageKinds[1], kModeBox);
    // A restore that walked only the rows of the settings page would miss this kind.
    SetMessageKindCurrentMode(g_messageKinds[49], kModeOff);  // a kind without a page row
    SetMessageKindCurrentMode(g_messageKinds[82], kModePause);
    // The saved flags are a snapshot of this moment, so the choices have to be made before it.
    SaveMessageKindFlags();
    // This copies the whole table as the yardstick, because the rows themselves are about to
    // change.
    const auto chosen = g_messageKinds;
    for (MessageKindInfo& info : g_messageKinds) SetMessageKindCurrentMode(info, kModePause);
    EXPECT_EQ(MessageKindMode(g_messageKinds[49]), kModePause);
    RestoreMessageKindFlags();
    for (size_t i = 0; i < g_messageKinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MessageKindMode(g_messageKinds[i]), MessageKindMode(chosen[i]));
        // The box flag is compared on its own because kModeOff reads the same whether box is 0 or
        // 1.
        EXPECT_EQ(g_messageKinds[i].box, chosen[i].box);
    }
    // The defaults of kinds 1, 49 and 82 are log, box and tab, each different from the choice made
    // above, so both directions show.
    for (MessageKindInfo& info : g_messageKinds) ApplyMessageKindDefaults(info);
    EXPECT_EQ(MessageKindMode(g_messageKinds[1]), kModeLog);
    EXPECT_EQ(MessageKindMode(g_messageKinds[49]), kModeBox);
    EXPECT_EQ(MessageKindMode(g_messageKinds[82]), kModeTab);
    // The same snapshot serves a second time: neither the first restore nor applying the defaults
    // alters the saved flags.
    RestoreMessageKindFlags();
    EXPECT_EQ(MessageKindMode(g_messageKinds[1]), kModeBox);
    EXPECT_EQ(MessageKindMode(g_messageKinds[49]), kModeOff);
}

TEST_F(MessageKindsTest, PageListShowsItsHeadingsAndKindsInOrderAndLeavesTheUnlistedOut) {
    struct Section {
        const char* heading;
        // Both ends of a range count, and the ranges stand in page order, so kinds 9 to 13 come
        // before 3 to 8.
        std::vector<std::pair<int, int>> ranges;
    };
    const Section sections[] = {
        {"HEADER_MISSIONS_AND_MONARCHS", {{1, 2}}},
        {"HEADER_ECONOMICAL", {{9, 13}, {3, 8}}},
        {"HEADER_DIPLOMATIC", {{14, 48}, {51, 53}, {60, 106}}},
        {"HEADER_BATTLES_AND_MILITARY", {{107, 171}, {54, 59}, {202, 203}}},
    };
    // The position runs through the page list without gaps. Heading 0 and kinds 1 and 2 fill
    // entries 0 to 2, the economical heading is entry 3, its eleven kinds are entries 4 to 14, and
    // the next heading is entry 15.
    size_t at = 0;
    std::set<int> listed;
    for (const Section& section : sections) {
        ASSERT_LT(at, g_messagePageList.size());
        EXPECT_EQ(g_messagePageList[at].type, kPageHeading);
        EXPECT_STREQ(g_messagePageList[at].heading, section.heading);
        ++at;
        for (const auto& [first, last] : section.ranges) {
            for (int kind = first; kind <= last; ++kind, ++at) {
                ASSERT_LT(at, g_messagePageList.size());
                EXPECT_EQ(g_messagePageList[at].type, kPageKindRow);
                EXPECT_EQ(g_messagePageList[at].kind, kind);
                // The insertion fails for a kind seen before, so a kind listed twice is reported.
                EXPECT_TRUE(listed.insert(kind).second) << kind;
            }
        }
    }
    // One entry is left after the sections, and it has to be the end mark.
    ASSERT_EQ(at + 1, g_messagePageList.size());
    EXPECT_EQ(g_messagePageList[at].type, kPageEnd);
    // The ranges above leave out 0, 49, 50 and 172 to 201. The last stretch is sampled at both
    // ends and at 185.
    for (int kind : {0, 49, 50, 172, 185, 201}) EXPECT_EQ(listed.count(kind), 0u) << kind;
}

TEST_F(MessageKindsTest, TheSampleWorldHasTheTextsOfEveryKind) {
    SetDataRoot(VQ_DATA_DIR);
    CText texts;
    texts.Load(0);
    // The data root is needed just for the load, as the lookups below work on the loaded texts.
    SetDataRoot({});
    for (const MessageKindInfo& info : g_messageKinds) {
        const std::string stem = info.stem;
        std::vector<std::string> keys = {"_HEADER", "_1", "_2", "_LOG", "_BTN1", "_SETUP"};
        // Only these two box classes need a caption for a second button.
        if (info.boxClass == kMessageBoxGoto || info.boxClass == kMessageBoxDetail) keys.push_back("_BTN2");
        for (const std::string& suffix : keys) EXPECT_FALSE(texts.IsMissing((stem + suffix).c_str())) << stem + suffix;
    }
    for (const SMessagePageEntry& entry : g_messagePageList) {
        if (entry.type == kPageHeading) {
            EXPECT_FALSE(texts.IsMissing(entry.heading)) << entry.heading;
        }
    }
    for (const char* key : {"MESSAGE_HEADER", "DO_NOT_DISPLAY", "DISPLAY_IN_LOG", "DISPLAY_TAB", "DISPLAY_IN_BOX",
                            "DISPLAY_PAUSE", "OK", "CANCEL", "DEFAULT", "ALLPAUSE", "INVACCEPT", "INVDECLINE"})
        EXPECT_FALSE(texts.IsMissing(key)) << key;
}

// The settings page names each kind for the player: its line never shows the text-key stem as a
// tag (in any letter case, as "(techfinished)"), and kinds of different stems never share a line,
// so no two rows of the page read alike ("Report") unless they are the same message.
TEST_F(MessageKindsTest, TheSettingsLineOfEachKindNamesItInThePlayersWords) {
    SetDataRoot(VQ_DATA_DIR);
    CText texts;
    texts.Load(0);
    SetDataRoot({});
    auto lower = [](std::string text) {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold for letters outside ASCII, hence the step through unsigned char.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::map<std::string, std::string> stemOfLine;
    for (const MessageKindInfo& info : g_messageKinds) {
        const std::string stem = info.stem;
        const std::string line = texts.Lookup((stem + "_SETUP").c_str());
        ASSERT_FALSE(line.empty()) << stem;
        EXPECT_EQ(lower(line).find("(" + lower(stem) + ")"), std::string::npos) << stem << ": " << line;
        // An emplace on a known line changes nothing and returns the earlier entry, whose stem is
        // then compared. Kinds 160 and 166 pass this way, since both have the stem SPYAS.
        const auto [at, added] = stemOfLine.emplace(line, stem);
        EXPECT_TRUE(added || at->second == stem) << "\"" << line << "\" names both " << at->second << " and " << stem;
    }
}

}  // namespace
