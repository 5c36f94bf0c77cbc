// The sample world's supply-efficiency line: the supply map's roll-over gives it a share (0 to
// 1) and the unit window a figure out of 100; both must print the figure they are given.
#include "core/Text.h"
#include "core/TextFormat.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SupplyEfficiencyTextTest, PrintsTheFigureItIsGiven) {
    SetDataRoot(VQ_DATA_DIR);
    CText texts;
    texts.Load(0);
    const char* format = texts.Lookup("ESE_TXT2");
    ASSERT_FALSE(texts.IsMissing("ESE_TXT2"));
    struct Case {
        float value;
        const char* shown;
    };
    const Case kCases[] = {{1.0f, "1.00"}, {0.5f, "0.50"}, {0.0f, "0.00"}, {85.0f, "85.00"}};
    for (const Case& c : kCases) {
        const std::string text = FormatText(format, c.value);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << "a share is no percentage: " << text;
    }
    SetDataRoot({});
}

}  // namespace
