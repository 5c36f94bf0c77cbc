// The fixed name tables the map tool checks its description against: the country tags by id,
// the region names by index, continents and climates.
#pragma once

namespace maptool {

// These arrays turn a number into a name by position alone: the country id, region, continent or
// climate is the subscript, so "GER" at index 3 is country 3 and "REB" closes the list at 443.
// Index 0 holds a dash form, and real entries start at 1. Inserting, removing or reordering an
// entry therefore renumbers everything behind it. The two continent tables share one index, and
// the two region constants at the end restate positions inside kRegions, so these must change
// together. A bound larger than its list still compiles and leaves null pointers at the tail; a
// smaller one does not compile.
constexpr const char* kTags[444] = {
    "---", "ENG", "FRA", "GER", "HOL", "POR", "ITA", "SOV", "SPA", "SWE", "TUR", "JAP", "CHI", "POL", "NOR", "BEL",
    "DEN", "SCH", "CUB", "GRE", "BUL", "YUG", "HUN", "ROM", "AUS", "CZE", "IRE", "EST", "LAT", "LIT", "FIN", "PER",
    "AFG", "BRA", "ARG", "MEX", "COL", "VEN", "PRU", "ECU", "URU", "PAR", "BOL", "CHL", "NZL", "CAN", "AST", "VIC",
    "MAN", "USA", "ETH", "IND", "SPR", "CHC", "KOR", "INO", "CRO", "SLO", "ALB", "SIA", "SAU", "MON", "GUA", "COS",
    "NIC", "DOM", "PHI", "BHU", "BRU", "EGY", "SAL", "HAI", "HON", "ICL", "IRQ", "JOR", "LEB", "LIB", "LUX", "MTN",
    "NEP", "OMN", "PAN", "SAR", "SER", "SIK", "SAF", "SYR", "TAN", "TIB", "YEM", "ALG", "ARM", "AZB", "BUR", "BLR",
    "GEO", "IDC", "KAZ", "KYG", "LBY", "MLY", "MOR", "PAL", "RUS", "SIB", "SLV", "TAJ", "TUN", "TRK", "UKR", "UZB",
    "ANG", "ARA", "BEN", "BOS", "CAL", "CAM", "CGX", "CMB", "CON", "CSA", "CSX", "CXB", "CYN", "CYP", "DDR", "DFR",
    "EAF", "EQA", "EUS", "FLA", "GAB", "GLD", "GUI", "GUY", "ISR", "KUR", "LAO", "MAD", "MAL", "MEN", "MOZ", "NAM",
    "NIG", "OTT", "PAK", "PRI", "PRK", "QUE", "RHO", "RSI", "SCA", "SCO", "SIE", "SOM", "SUD", "TEX", "TRA", "VIE",
    "WLL", "ALS", "AXI", "ALI", "MIN", "U00", "U01", "U02", "U03", "U04", "U05", "U06", "U07", "U08", "U09", "U10",
    "U11", "U12", "U13", "U14", "U15", "U16", "U17", "U18", "U19", "U20", "U21", "U22", "U23", "U24", "U25", "U26",
    "U27", "U28", "U29", "U30", "U31", "U32", "U33", "U34", "U35", "U36", "U37", "U38", "U39", "U40", "U41", "U42",
    "U43", "U44", "U45", "U46", "U47", "U48", "U49", "U50", "U51", "U52", "U53", "U54", "U55", "U56", "U57", "U58",
    "U59", "U60", "U61", "U62", "U63", "U64", "U65", "U66", "U67", "U68", "U69", "U70", "U71", "U72", "U73", "U74",
    "U75", "U76", "U77", "U78", "U79", "U80", "U81", "U82", "U83", "U84", "U85", "U86", "U87", "U88", "U89", "U90",
    "U91", "U92", "U93", "U94", "U95", "U96", "U97", "U98", "U99", "UA0", "UA1", "UA2", "UA3", "UA4", "UA5", "UA6",
    "UA7", "UA8", "UA9", "UB0", "UB1", "UB2", "UB3", "UB4", "UB5", "UB6", "UB7", "UB8", "UB9", "UC0", "UC1", "UC2",
    "UC3", "UC4", "UC5", "UC6", "UC7", "UC8", "UC9", "UD0", "UD1", "UD2", "UD3", "UD4", "UD5", "UD6", "UD7", "UD8",
    "UD9", "UE0", "UE1", "UE2", "UE3", "UE4", "UE5", "UE6", "UE7", "UE8", "UE9", "UF0", "UF1", "UF2", "UF3", "UF4",
    "UF5", "UF6", "UF7", "UF8", "UF9", "UG0", "UG1", "UG2", "UG3", "UG4", "UG5", "UG6", "UG7", "UG8", "UG9", "UH0",
    "UH1", "UH2", "UH3", "UH4", "UH5", "UH6", "UH7", "UH8", "UH9", "UI0", "UI1", "UI2", "UI3", "UI4", "UI5", "UI6",
    "UI7", "UI8", "UI9", "UJ0", "UJ1", "UJ2", "UJ3", "UJ4", "UJ5", "UJ6", "UJ7", "UJ8", "UJ9", "UK0", "UK1", "UK2",
    "UK3", "UK4", "UK5", "UK6", "UK7", "UK8", "UK9", "UL0", "UL1", "UL2", "UL3", "UL4", "UL5", "UL6", "UL7", "UL8",
    "UL9", "UM0", "UM1", "UM2", "UM3", "UM4", "UM5", "UM6", "UM7", "UM8", "UM9", "UN0", "UN1", "UN2", "UN3", "UN4",
    "UN5", "UN6", "UN7", "UN8", "UN9", "UO0", "UO1", "UO2", "UO3", "UO4", "UO5", "UO6", "UO7", "UO8", "UO9", "UP0",
    "UP1", "UP2", "UP3", "UP4", "UP5", "UP6", "UP7", "UP8", "UP9", "USN", "UAU", "UCH", "UBO", "UTC", "UGS", "UCS",
    "UIC", "UPR", "UER", "UTO", "UIR", "UTL", "UPS", "UES", "URO", "UAP", "UPE", "REB",
};

// The order carries meaning: 1 to 93 are land regions, 94 is "Lake", and 95 ("Black Sea") to 147
// are sea regions, so a new land region cannot simply go at the end. The spelling is a key as
// well. PlaceNames.cpp looks regions up by exact text, so "North Atlatic" and "Carribean" must
// stay as they are here unless the rows there change too. "Caribbean" (19) is the land region and
// "Carribean" (112) the sea, two entries that differ only in their letters.
constexpr const char* kRegions[148] = {
    "-", "Afghanistan", "Alaska", "Algeria", "Amazonas", "American Pacific", "Anatolia", "Andes",
    "Asian Pacific", "Australia", "Austria", "Balkan", "Baltic States", "Benelux", "Belarus",
    "Bismarck Archipelago", "Brazil", "Brazilian Highlands", "Canada", "Caribbean", "Central Africa",
    "Central America", "Central Asia", "China", "Czechoslovakia", "Denmark", "Diego Garcia Island",
    "East Africa", "Egypt", "England", "Ethiopia", "Far East Siberia", "Finland", "France", "Germany",
    "Gran Chaco", "Grand Colombia", "Greenland", "Horn of Africa", "Hungary", "Iceland", "India",
    "Indochine", "Indonesia", "Ireland", "Irkutsk", "Italy", "Japan", "Kaukasus", "Kazakstan", "Korea",
    "Krasnoyarsk", "Libya", "Madagascar", "Mexico", "Middle East", "Midwest US", "Morocco", "New Guinea",
    "North Solomon Islands", "Northeast US", "Northern Permafrost", "Northwest US", "Norway",
    "Novosibirsk", "Patagonia", "Persia", "Philippines", "Poland", "Portugal", "Rio de la Plata",
    "Romania", "Russia", "Sahara", "Scotland", "South Africa", "South Solomon Islands",
    "Southcentral US", "Southeast US", "Southwest Africa", "Southwest US", "Spain", "Sudan", "Sweden",
    "Switzerland", "Tomsk", "Tunisia", "Ukraine", "Urals", "West Africa", "White Sea Tundra",
    "Eastern Canada", "Western Canada", "Northern Canada", "Lake", "Black Sea", "Baltic Sea",
    "Western Mediterranean", "Central Mediterranean", "Eastern Mediterranean", "South China Sea",
    "Philippine Sea", "Moluccas", "Java Sea", "Coral Sea", "East China Sea", "North Sea",
    "Northeast Atlantic", "North Atlatic", "Northwest Atlantic", "Ice Sea", "Tasman Sea", "Carribean",
    "Great Australian Bight", "Sargassos", "Mexican Gulf", "Canadian Arctic", "Grand Banks Shelf",
    "Eastern Seaboard", "Central Mid-Atlantic Ridge", "Bismarck Sea", "Bay of Bengal", "Bering Sea",
    "Central Pacific Ocean", "East Indian Ocean", "Home Islands", "North Pacific Ocean",
    "Sea of Okhotsk", "West Coast of North America", "Arabian Sea", "Cape of Good Hope",
    "Coast of Madagascar", "East Pacific Ocean", "Mozambique Channel", "South Pacific Ocean",
    "South Indian Ocean", "West Indian Ocean", "Pacific-Antarctic Ridge", "Southeast Pacific Ocean",
    "West Coast of South America", "Southeast Atlantic Ocean", "Southwest Atlantic Ocean",
    "Western Ice Sea", "Brazilian Coast", "Southcentral Atlantic", "Eastern Atlantic", "Celtic Sea",
    "Iberian West Coast",
};

// The index is shared with kContinentKeys: 3 is "Europe" here and "CON_Europe" there.
constexpr const char* kContinents[7] = {"-", "North America", "South America", "Europe", "Asia", "Oceania", "Africa"};
// Entry i is the key for entry i of kContinents. The keys cannot be built from the names, since
// "North America" becomes "CON_NAmerica", so a continent added to one table needs its own line in
// the other, at the same index.
constexpr const char* kContinentKeys[7] = {"CON_-",    "CON_NAmerica", "CON_SAmerica", "CON_Europe",
                                           "CON_Asia", "CON_Oceania",  "CON_Africa"};
// The climate is known by its position, 1 "Arctic" to 8 "Arid", so a new climate belongs at the
// end, with the bound raised from 9.
constexpr const char* kClimates[9] = {"-",           "Arctic",        "Subarctic",   "Temperate", "Muddy",
                                      "Mediterranean", "Subtropical", "Tropical", "Arid"};

// The position of "Lake" in kRegions. Nothing ties the number to the table at compile time, so an
// entry inserted before "Lake" must raise this by one.
constexpr int kLakeRegion = 94;
// The position of "Black Sea", directly behind "Lake". From here to the end of kRegions every
// entry is a sea, so an index of at least 95 marks a sea region and one below 94 (other than 0) a
// land region.
constexpr int kFirstSeaRegion = 95;

}  // namespace maptool
