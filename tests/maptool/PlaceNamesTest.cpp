// The made-up names of the land provinces without a city: the same for the same province on every
// run, never one already taken (even past what a tongue's lists give), and plain words.
#include "PlaceNames.h"

#include <gtest/gtest.h>

#include <cctype>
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
            EXPECT_EQ(maptool::MakePlaceName(c.region, id, again), name) << "another run names province " << id;
        }
        EXPECT_EQ(taken.size(), static_cast<size_t>(c.provinces) + 2) << "a name was given twice";
    }
}

}  // namespace
