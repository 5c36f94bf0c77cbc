// Made-up place names for the land provinces that no listed city names: each sounds like a town
// of its region's tongue (English, German, French, ...), drawn from the province id alone so that
// the same map always gets the same names, and never one already given.
#pragma once

#include <set>
#include <string>

namespace maptool {

// A name for province `id` of the region (a name of kRegions), not in `taken`; it is added there.
std::string MakePlaceName(const std::string& region, int id, std::set<std::string>& taken);

}  // namespace maptool
