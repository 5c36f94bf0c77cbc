// The sample world's texts for effect lines (a technology's details, an event's answers): every
// command type's line finds its texts, and each text takes the arguments its line gives.
#include "core/Text.h"
#include "platform/DataPath.h"
#include "scripted/Command.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(EffectTextsTest, EveryEffectLineOfTheSampleWorldFindsItsTextsAndFillsThem) {
    SetDataRoot(VQ_DATA_DIR);
    InvalidateDataPathCache();
    g_text.Load(0);
    // A conversion left in a line is a text that asks for other arguments than the line gives.
    const std::regex unfilled("%[-+ #0]*[0-9]*(\\.[0-9]+)?[dsfgixuc]");
    // Which values name tables' entries, units or countries where they can; the unit-kind
    // percentages of types 107 and 108 take a negative parsed which.
    struct Variant {
        int which, parsedWhich, when;
    };
    for (int type = 0; type < kCommandTypeCount; ++type) {
        for (const Variant& v : {Variant{1, 1, 0}, Variant{-1, -1, 10}, Variant{-3, -3, 10}}) {
            CVQCommand command;
            command.type = type;
            command.which = v.which;
            command.parsedWhich = v.parsedWhich;
            command.when = v.when;
            command.where = 1;
            command.value = 2.5f;
            // The scenario switch names a file of the sample world; the others a unit.
            command.text = type == 31 ? "1936.vqg" : "1st Corps";
            const std::string line = DescribeCommand(command);
            SCOPED_TRACE("type " + std::to_string(type) + ", which " + std::to_string(v.which) + ": " + line);
            EXPECT_EQ(line.find(CText::kMissingText), std::string::npos);
            EXPECT_FALSE(std::regex_search(line, unfilled));
        }
    }
    SetDataRoot({});
    InvalidateDataPathCache();
}

}  // namespace
