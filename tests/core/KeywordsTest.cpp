#include "core/Keywords.h"
#include "core/TokenStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class KeywordsTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordMap(); }
};

// The table is generated from the format's keyword list; a slip would silently renumber words
// in every data file and saved game.
TEST_F(KeywordsTest, TableHoldsEveryKeywordOnceWithItsFormatId) {
    ASSERT_EQ(std::size(g_keywordTable), 1491u);
    const std::set<int32_t> notKeywords = {691, 1325, 1407, 1459, 1460, 1461, 1462, 1463, 1464, 1465, 1506};
    std::set<int32_t> ids;
    std::set<std::string> texts;
    int withCapitals = 0;
    size_t longest = 0;
    for (const CKeyword& keyword : g_keywordTable) {
        EXPECT_GE(keyword.id, 11);
        EXPECT_LE(keyword.id, 1512);
        EXPECT_EQ(notKeywords.count(keyword.id), 0u) << keyword.id;
        EXPECT_TRUE(ids.insert(keyword.id).second) << "duplicate id " << keyword.id;
        EXPECT_TRUE(texts.insert(Lower(keyword.text)).second) << "duplicate text " << keyword.text;
        const std::string text = keyword.text;
        if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) ++withCapitals;
        longest = std::max(longest, text.size());
    }
    EXPECT_EQ(ids.size() + notKeywords.size(), 1502u);  // every id of 11..1512 is one or the other
    EXPECT_EQ(withCapitals, 61);
    EXPECT_EQ(longest, 30u);
}

// fixtures/keywords.txt holds the format's keyword list, one "id text" a line, written apart
// from the table: every pair must be there, with no other.
TEST_F(KeywordsTest, TableMatchesTheFormatsKeywordListPairByPair) {
    std::ifstream list(std::string(VQ_FIXTURES) + "/keywords.txt");
    ASSERT_TRUE(list.is_open());
    std::map<int32_t, std::string> expected;
    int32_t id = 0;
    std::string text;
    while (list >> id >> text) EXPECT_TRUE(expected.emplace(id, text).second) << id;
    ASSERT_EQ(expected.size(), 1491u);
    for (const auto& [keywordId, keywordText] : expected) {
        EXPECT_STREQ(GetTokenText(keywordId), keywordText.c_str()) << keywordId;
        EXPECT_EQ(LookupKeywordId(keywordText.c_str()), keywordId) << keywordText;
    }
    for (const CKeyword& keyword : g_keywordTable) {
        const auto found = expected.find(keyword.id);
        ASSERT_NE(found, expected.end()) << keyword.id;
        EXPECT_EQ(found->second, keyword.text) << keyword.id;
    }
}

TEST_F(KeywordsTest, NamedKeywordsHaveTheirIds) {
    const struct {
        int32_t id;
        const char* text;
    } kCases[] = {{11, "price"},   {12, "convoy"}, {91, "defensiveIC"}, {244, "name"}, {279, "tag"},
                  {290, "yes"},    {291, "no"},    {348, "type"},       {468, "x"},    {469, "y"},
                  {474, "status"}, {643, "option"}, {1458, "id"},       {1512, "end_military_control"}};
    for (const auto& c : kCases) {
        EXPECT_STREQ(GetTokenText(c.id), c.text);
        EXPECT_EQ(LookupKeywordId(c.text), c.id);
    }
}

TEST_F(KeywordsTest, LookupIgnoresCaseAndKnowsNoNumbers) {
    EXPECT_EQ(LookupKeywordId("Convoy"), 12);
    EXPECT_EQ(LookupKeywordId("CONVOY"), 12);
    EXPECT_EQ(LookupKeywordId("DEFENSIVEic"), 91);
    EXPECT_EQ(LookupKeywordId("convoys"), kTokenWord);
    EXPECT_EQ(LookupKeywordId("conv"), kTokenWord);
    EXPECT_EQ(LookupKeywordId("12"), kTokenWord);
    EXPECT_EQ(LookupKeywordId(""), kTokenWord);
}

// The tokenizer looks words up through a hash index; it must answer what the ordered map does.
TEST_F(KeywordsTest, LookupAgreesWithTheKeywordMap) {
    ASSERT_EQ(g_keywordMap.size(), 1491u);
    for (const CKeyword& keyword : g_keywordTable) {
        std::string upper = keyword.text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(g_keywordMap.find(upper)->second, keyword.id);
        EXPECT_EQ(LookupKeywordId(upper), keyword.id) << upper;
        EXPECT_EQ(LookupKeywordId(Lower(keyword.text)), keyword.id);
        for (const std::string& miss : {std::string(keyword.text) + "_", upper.substr(1), "x" + upper}) {
            const auto found = g_keywordMap.find(miss);
            EXPECT_EQ(LookupKeywordId(miss), found == g_keywordMap.end() ? kTokenWord : found->second) << miss;
        }
    }
}

// The tokenizer tests the number form before the keyword map; that is only the same as the
// map first while no keyword looks like a number.
TEST_F(KeywordsTest, NoKeywordIsMadeOfNumberCharacters) {
    for (const CKeyword& keyword : g_keywordTable) {
        const std::string text = keyword.text;
        EXPECT_NE(text.find_first_not_of("0123456789.-"), std::string::npos) << text;
    }
}

TEST_F(KeywordsTest, FixedTokensHaveTheirTexts) {
    const struct {
        int32_t id;
        const char* text;
    } kCases[] = {{1, "="},  {2, "\""}, {3, "{"},    {4, "}"},    {5, "("},   {6, ")"},
                  {8, ","},  {9, "#"},  {10, "\xA4"}, {1463, "\n"}, {1464, "\t"}, {1465, " "}};
    for (const auto& c : kCases) EXPECT_STREQ(GetTokenText(c.id), c.text) << c.id;
    for (int32_t id : {0, 7, 691, 1325, 1407, 1459, 1460, 1461, 1462, 1506, 1513, -1, 100000})
        EXPECT_EQ(GetTokenText(id), nullptr) << id;
}

}  // namespace
