// The made-up names of the land provinces without a city and of the sea provinces: the same for
// the same province on every run, never one already taken (even past what a tongue's lists give),
// and plain words; a sea's name ends in a word for coastal or for open water as the sea lies.
#include "NameTables.h"
#include "PlaceNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>

namespace {

TEST(PlaceNamesTest, NamesAreTheProvincesOwnUniqueAndPlain) {
    struct Case {
        const char* region;
        int provinces;  // more than the region's tongue has pairs for
    };
    const Case cases[] = {{"Germany", 900}, {"England", 900}, {"Sahara", 300}, {"Madagascar", 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        std::set<std::string> taken{"Berlin", "London"};
        std::set<std::string> again;
        for (int id = 1; id <= c.provinces; ++id) {
            const std::string name = maptool::MakePlaceName(c.region, id, taken);
            ASSERT_FALSE(name.empty());
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
            for (const char ch : name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch)) || ch == ' ') << name;
            for (size_t i = 2; i < name.size(); ++i)
                EXPECT_FALSE(name[i] == name[i - 1] && name[i] == name[i - 2]) << name << ": one letter three times running";
            EXPECT_EQ(maptool::MakePlaceName(c.region, id, again), name) << "another run names province " << id;
        }
        EXPECT_EQ(taken.size(), static_cast<size_t>(c.provinces) + 2) << "a name was given twice";
    }
}

TEST(PlaceNamesTest, SeaNamesAreTheProvincesOwnUniqueAndEndInTheirKindOfWater) {
    const std::set<std::string> kCoastal = {"Bank", "Shoals", "Sound", "Roads", "Grounds", "Reach", "Shallows"};
    const std::set<std::string> kOpen = {"Deep", "Rise", "Basin", "Trough", "Ridge", "Plain", "Swell"};
    struct Case {
        const char* region;
        bool coastal;
        int provinces;  // more than the region's tongue has pairs for
    };
    const Case cases[] = {{"North Sea", true, 900}, {"North Sea", false, 900}, {"Arabian Sea", true, 300},
                          {"South Pacific Ocean", false, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + (c.coastal ? ", coastal" : ", open"));
        // Land names already given, and one a sea might also draw.
        std::set<std::string> taken{"London", "Hartstead"};
        std::set<std::string> again;
        std::set<std::string> waters;
        for (int id = 1; id <= c.provinces; ++id) {
            const std::string name = maptool::MakeSeaName(c.region, id, c.coastal, taken);
            ASSERT_FALSE(name.empty());
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
            for (const char ch : name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch)) || ch == ' ') << name;
            const size_t space = name.rfind(' ');
            ASSERT_NE(space, std::string::npos) << name;
            const std::string water = name.substr(space + 1);
            EXPECT_EQ((c.coastal ? kCoastal : kOpen).count(water), 1u) << name;
            waters.insert(water);
            EXPECT_EQ(maptool::MakeSeaName(c.region, id, c.coastal, again), name) << "another run names province " << id;
        }
        EXPECT_EQ(taken.size(), static_cast<size_t>(c.provinces) + 2) << "a name was given twice";
        EXPECT_GT(waters.size(), 3u) << "the seas all take one word";
    }
}

// The province in a sea region's middle shows the region's name in the sea window's neighbour
// rows, which show no more than kLongestSeaName letters of it.
TEST(PlaceNamesTest, EverySeaRegionsNameFitsTheSeaWindowsRows) {
    for (int region = maptool::kFirstSeaRegion; region < static_cast<int>(std::size(maptool::kRegions)); ++region) {
        const std::string shown = maptool::ShownSeaName(maptool::kRegions[region]);
        EXPECT_LE(shown.size(), maptool::kLongestSeaName) << maptool::kRegions[region] << " shows as \"" << shown << "\"";
    }
}

}  // namespace
