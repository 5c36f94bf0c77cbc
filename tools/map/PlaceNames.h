// Made-up place names for the land provinces that no listed city names: each sounds like a town
// of its region's tongue (English, German, French, ...), drawn from the province id alone so that
// the same map always gets the same names, and never one already given. Sea provinces take names
// of banks, deeps and sounds in the tongue of their sea's coasts.
#pragma once

#include <set>
#include <string>

namespace maptool {

// A name for province `id` of the region (a name of kRegions), not in `taken`; it is added there.
std::string MakePlaceName(const std::string& region, int id, std::set<std::string>& taken);

// A name for sea province `id` of the sea region (a region of searegions.txt), not in `taken`; it
// is added there. A coastal sea takes the name of a coastal water (a bank, a sound), an open one
// that of the deep sea (a deep, a rise).
std::string MakeSeaName(const std::string& region, int id, bool coastal, std::set<std::string>& taken);

// The name a sea region gives the province in its middle: the region's own name, written out
// where the region's name is misspelt and shortened where it would not fit the sea window's
// neighbour rows (kLongestSeaName letters).
constexpr size_t kLongestSeaName = 26;
std::string ShownSeaName(const std::string& region);

}  // namespace maptool
