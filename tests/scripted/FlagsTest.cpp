// Named flags: the "flags" block read and written back, and the set, add and test operations.
#include "../core/WorkFolder.h"

#include "core/Keywords.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "scripted/Flags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads flag blocks from text, changes flags through Set, Add and Create, and checks them by
// look-up and by the text they are written back as. Parse feeds a block to the reader, and Written
// sends the flags through a real file in the work folder and returns its contents. The keyword map
// is built before each test, ahead of any reading or writing.
class FlagsTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordMap(); }

    static void Parse(CFlags& flags, const std::string& body) {
        CScriptReader reader;
        // The body starts behind the opening brace and brings its own closing one. The extra pair
        // lies outside the block and shows whether reading stopped in time.
        reader.OpenText(body + " after = 1", "flags");
        EXPECT_EQ(flags.Parse(reader), 0);
    }
    std::string Written(CFlags& flags) {
        {
            // The inner scope closes and destroys the writer before the file is read back.
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("flags.txt"));
            writer.WriteTopLevelObject(kKeywordFlags, flags.BuildScript());
            EXPECT_TRUE(writer.Close());
        }
        return m_folder.Read("flags.txt");
    }

    CWorkFolder m_folder;
};

TEST_F(FlagsTest, BlockReadsWordsAsNumbersAndWritesInLowerCaseOrder) {
    CFlags flags;
    Parse(flags, "zulu = yes Mike = 3 alpha = no mike = 4 big = 70000 }");
    EXPECT_EQ(flags.GetValue("zulu"), 1);
    EXPECT_EQ(flags.GetValue("MIKE"), 4);  // the later of two, whatever the case
    EXPECT_EQ(flags.GetValue("alpha"), 0);
    // Values are kept in 16 bits: 70000 - 65536 = 4464, the number looked for in the written text.
    EXPECT_EQ(flags.GetValue("big"), static_cast<int16_t>(70000));
    EXPECT_FALSE(flags.IsSet("alpha"));
    EXPECT_EQ(flags.GetValue("after"), 0) << "read past the block's end";
    const std::string text = Written(flags);
    const size_t alpha = text.find("alpha = 0");
    const size_t big = text.find("big = 4464");
    // The first letter is left out because either spelling, Mike or mike, may be the one written.
    const size_t mike = text.find("ike = 4");
    const size_t zulu = text.find("zulu = 1");
    ASSERT_NE(alpha, std::string::npos) << text;
    ASSERT_NE(big, std::string::npos) << text;
    ASSERT_NE(mike, std::string::npos) << text;
    ASSERT_NE(zulu, std::string::npos) << text;
    EXPECT_LT(alpha, big);
    EXPECT_LT(big, mike);
    EXPECT_LT(mike, zulu);
    EXPECT_EQ(text.find("yes"), std::string::npos) << text;
}

// Only the host checks the triggers that ask: a name the asking added would be in its save alone.
TEST_F(FlagsTest, TestingAnUnknownNameLeavesTheFlagsAsTheyWere) {
    CFlags flags;
    flags.Set("known", 1);
    const std::string before = Written(flags);
    EXPECT_FALSE(flags.IsSet("never_seen"));
    EXPECT_EQ(Written(flags), before);
    EXPECT_EQ(Written(flags).find("never_seen"), std::string::npos);
    flags.Set("negative", -1);
    // Only a value above zero counts as set. Adding 3 to -1 gives 2, which turns the flag on.
    EXPECT_FALSE(flags.IsSet("Negative"));
    flags.Add("negative", 3);
    EXPECT_TRUE(flags.IsSet("NEGATIVE"));
    flags.Add("fresh", 2);
    EXPECT_EQ(flags.GetValue("fresh"), 2);
    flags.Create("fresh", 0);
    EXPECT_FALSE(flags.IsSet("fresh"));
}

TEST_F(FlagsTest, LongNamesAreCutAndTheFileEndEndsTheBlock) {
    CFlags flags;
    const std::string longName(300, 'n');
    CScriptReader reader;
    // There is no closing brace here, so the end of the text has to finish the block without an
    // error.
    reader.OpenText(longName + " = 5 cut = 2", "flags");
    EXPECT_EQ(flags.Parse(reader), 0);
    // Look-up cuts the name to 255 characters just as reading does, so the full name and its cut
    // form reach the same flag.
    EXPECT_EQ(flags.GetValue(longName.c_str()), 5);
    EXPECT_EQ(flags.GetValue(std::string(255, 'n').c_str()), 5);
    EXPECT_EQ(flags.GetValue("cut"), 2);
    const std::string text = Written(flags);
    EXPECT_NE(text.find(std::string(255, 'n') + " = 5"), std::string::npos);
    EXPECT_EQ(text.find(std::string(256, 'n')), std::string::npos);
}

}  // namespace
