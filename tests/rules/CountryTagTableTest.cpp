// The fixed tag table, its lookups and the country table file.
#include "RulesTestSupport.h"

#include "country/CountryTagTable.h"

#include <cstring>

namespace {

TEST(CountryTagTableTest, TagsAndIdsLookUpBothWays) {
    struct Case {
        const char* tag;
        int id;
    };
    // Case does not matter. The user tags run on without a gap: U00 to U99 are 165 to 264, then
    // UA0 to UP9 take ten for each letter, 265 to 424. An unknown or empty tag gives 0, the same
    // as "---", so a caller cannot tell them apart by the id.
    const Case cases[] = {{"eng", 1},   {"ENG", 1},   {"GER", 3},   {"REB", 443}, {"MIN", 164},
                          {"ALI", 163}, {"U00", 165}, {"U99", 264}, {"UA0", 265}, {"UP9", 424},
                          {"USN", 425}, {"UPE", 442}, {"---", 0},   {"XYZ", 0},   {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(CountryIdFromTag(c.tag), c.id) << c.tag;
    EXPECT_STREQ(CountryTagFromId(0), "---");
    EXPECT_STREQ(CountryTagFromId(443), "REB");
    EXPECT_STREQ(CountryTagFromId(164), "MIN");
    // An id outside the table, on either side, gives the tag of id 164 instead of null.
    EXPECT_STREQ(CountryTagFromId(444), "MIN");
    EXPECT_STREQ(CountryTagFromId(-1), "MIN");
}

TEST(CountryTagTableTest, EveryTagAndEveryIdStandsOnceInTheRecordOrder) {
    EXPECT_STREQ(g_countryTagTable[0].tag, "---");
    EXPECT_STREQ(g_countryTagTable[1].tag, "MIN");
    // "MIN" stands in record 1 with id 164, which moves the ids 1 to 163 one record up. From 165
    // on, record and id agree again. A record's place must therefore not be taken for its id.
    EXPECT_EQ(g_countryTagTable[1].id, 164);
    EXPECT_EQ(g_countryTagTable[2].id, 1);
    EXPECT_EQ(g_countryTagTable[164].id, 163);
    EXPECT_EQ(g_countryTagTable[165].id, 165);
    EXPECT_STREQ(g_countryTagTable[443].tag, "REB");
    bool seen[kCountryCount] = {};
    for (const CCountryTagRecord& record : g_countryTagTable) {
        ASSERT_GE(record.id, 0);
        // These bounds are asserted, not just expected, because the id is used as an index into
        // seen on the next line.
        ASSERT_LT(record.id, kCountryCount);
        EXPECT_FALSE(seen[record.id]) << record.id;
        seen[record.id] = true;
        EXPECT_EQ(std::strlen(record.tag), 3u);
        EXPECT_EQ(CountryIdFromTag(record.tag), record.id) << record.tag;
    }
}

TEST(CountryTagTableTest, ColourNamesIgnoreCaseAndUnknownOnesAreLightOrange) {
    EXPECT_EQ(ColorIndexFromName("darkblue"), 20);
    EXPECT_EQ(ColorIndexFromName("Black"), 0);
    EXPECT_EQ(ColorIndexFromName("DarkOrange"), 22);
    // An empty name is treated like an unknown one and also gives 18.
    EXPECT_EQ(ColorIndexFromName(""), 18);
    EXPECT_EQ(ColorIndexFromName("Purple"), 18);
}

class CountryTableFileTest : public ::testing::Test {
protected:
    // The table is global, so the three attributes a test loaded are set back to 0. Tags and ids
    // are fixed and stay.
    void TearDown() override {
        for (CCountryTagRecord& record : g_countryTagTable)
            record.colour = record.leaderNameCountry = record.counterCountry = 0;
    }
    CRulesFolder m_folder;
};

TEST_F(CountryTableFileTest, AttributesBelongToTheCountryIdNotTheRecordOfItsTag) {
    // The first row is a heading. The fifth cell of the GER row is ignored, and the FRA row stands
    // after "end" to show that reading has stopped.
    m_folder.Write("db/country.csv",
                   "Tag;Colour;Names;Counters\nENG;Blue;ENG;ENG;\nGER;red;ENG;FRA;free text\nend;;;\n"
                   "FRA;Green;FRA;FRA;\n");
    LoadCountryTable();
    // "ENG" (id 1) stands in record 2; its attributes are in record 1, beside "MIN".
    EXPECT_EQ(g_countryTagTable[1].colour, 12);
    EXPECT_EQ(g_countryTagTable[1].leaderNameCountry, 1);
    EXPECT_EQ(g_countryTagTable[1].counterCountry, 1);
    // The getters take an id. GER is 3: "red" in small letters still gives 16, and its names come
    // from ENG, 1, and its counters from FRA, 2.
    EXPECT_EQ(GetCountryColourIndex(3), 16);
    EXPECT_EQ(GetLeaderNameCountry(3), 1);
    EXPECT_EQ(GetCounterCountry(3), 2);
    // "end" ended the table.
    EXPECT_EQ(GetCountryColourIndex(2), 0);
    EXPECT_EQ(m_folder.Read("Error.txt"), "");
}

TEST_F(CountryTableFileTest, UnknownTagsAreReportedAndATableWithoutEndStopsAtTheFileEnd) {
    // Two unknown tags, XXX as the row's country and YYY as a name country, should make one report
    // each. The ITA row has no line end and must still be read.
    m_folder.Write("db/country.csv",
                   "Tag;Colour;Names;Counters\nXXX;Blue;ENG;ENG;\nGER;Red;YYY;GER;\nITA;Gray;ITA;ITA");
    LoadCountryTable();
    // The unknown tag's row went to id 0; the unknown name country reads 0.
    EXPECT_EQ(GetCountryColourIndex(0), 12);
    // Only the unknown cell falls back to 0. The counter country in the same row is kept.
    EXPECT_EQ(GetLeaderNameCountry(3), 0);
    EXPECT_EQ(GetCounterCountry(3), 3);
    EXPECT_EQ(GetCountryColourIndex(6), 10);
    EXPECT_EQ(GetCounterCountry(6), 6);
    const std::string errors = m_folder.Read("Error.txt");
    size_t reports = 0;
    for (size_t at = errors.find("Error in DB"); at != std::string::npos;
         at = errors.find("Error in DB", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << errors;
}

TEST_F(CountryTableFileTest, AMissingFileLeavesTheAttributesAtZero) {
    // No file was written to the folder. Loading reports that in Error.txt and returns, and the
    // attributes keep the 0 they had.
    LoadCountryTable();
    EXPECT_EQ(GetCountryColourIndex(1), 0);
    EXPECT_NE(m_folder.Read("Error.txt").find("excel file not found"), std::string::npos);
}

}  // namespace
