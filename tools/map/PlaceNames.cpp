// Place names in the manner of a region's tongue: a first part and an ending, both from the
// tongue's short lists, joined into one word. Regions without a list of their own take names of
// two or three open syllables.
#include "PlaceNames.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace maptool {

namespace {

// Builds a province name by turning a number into picks from word lists. The region's text selects
// a tongue or none, Mix scrambles the id and an attempt counter into a draw, and NameOf cuts the
// name out of that draw. UniqueName repeats this with the next attempt until the caller's set
// accepts the name. No random state is kept between calls, so the result depends only on the
// arguments and on what the set already holds. Changing the length or order of a list changes the
// names that existing ids receive.
struct STongue {
    // Must not be empty: NameOf takes a remainder by its size and later writes to the name's first
    // letter.
    std::vector<std::string_view> firsts;
    std::vector<std::string_view> endings;
};

// 30 first parts and 15 endings give at most 450 plain names. Like the other tongues, this one is
// filled during static initialisation, so no other source file's static initialiser may ask for a
// name.
const STongue kEnglish{
    {"Ash", "Brad", "Brook", "Cal", "Chester", "Dun", "Elm", "Fair", "Glen", "Hart", "Hol", "Kings", "Lang", "Mar",
     "Mill", "New", "Oak", "Pen", "Red", "Rother", "Shel", "Stan", "Thorn", "Wal", "West", "Whit", "Wood", "Wyn",
     "Bar", "Craw"},
    {"ford", "ton", "by", "ham", "wick", "field", "bury", "ley", "mouth", "dale", "well", "stead", "worth", "more",
     "bridge"}};
const STongue kGerman{
    {"Alt", "Bern", "Eich", "Falk", "Gruen", "Hohen", "Kron", "Lin", "Mark", "Neu", "Ober", "Rot", "Schoen", "Stein",
     "Wald", "Wolf", "Kirch", "Hassel", "Lauen", "Ebers", "Rosen", "Bach", "Dorn", "Linden", "Mittel"},
    {"burg", "dorf", "hausen", "heim", "stadt", "feld", "berg", "au", "bach", "tal", "rode", "stein", "hagen", "ow",
     "witz"}};
const STongue kFrench{
    {"Beau", "Mont", "Char", "Val", "Bel", "Roche", "Font", "Clair", "Bois", "Mar", "Lor", "Pont", "Cour", "Ver",
     "Sau", "Mir", "Lan", "Bre", "Cha", "Ro"},
    {"ville", "court", "mont", "lac", "ac", "eux", "ignac", "ay", "ieu", "ier", "onne", "elles", "ois", "and",
     "iers"}};
const STongue kItalian{
    {"Castel", "Monte", "Villa", "Ponte", "Rocca", "Borgo", "Torre", "Campo", "Val", "Fonte", "Pietra", "Serra",
     "Colle", "Ter", "Sal"},
    {"franco", "nuovo", "rosso", "fiore", "alto", "bello", "vecchio", "lungo", "verde", "chiaro", "mare", "secco",
     "piano", "ana", "ino"}};
const STongue kSpanish{
    {"Villa", "Monte", "Valde", "Torre", "Campo", "Alca", "Cara", "Mira", "Sala", "Pena", "Alba", "Cabe", "Cuen",
     "Olme", "Sierra"},
    {"lobos", "rrubia", "flores", "mayor", "nueva", "real", "blanca", "seca", "verde", "hermosa", "alta", "llana",
     "castro", "ona", "ejo"}};
const STongue kPortuguese{
    {"Vila", "Monte", "Porto", "Campo", "Serra", "Agua", "Ribeira", "Torre", "Barra", "Pedra", "Lagoa", "Rio",
     "Cabo", "Mato", "Sao"},
    {"nova", "alegre", "branco", "verde", "grande", "formosa", "velha", "linda", "seca", "funda", "claro", "real",
     "preto", "doce", "fundo"}};
const STongue kSlavic{
    {"Bel", "Kras", "Nov", "Vol", "Star", "Kamen", "Zel", "Bor", "Gor", "Lip", "Dob", "Sos", "Vys", "Bog", "Mir",
     "Rad", "Cher", "Yar", "Ozer", "Tol"},
    {"ograd", "ovo", "insk", "ava", "ets", "ino", "ovka", "ov", "ica", "any", "yn", "ovec", "ilov", "sk", "ask"}};
const STongue kNordic{
    {"Alv", "Berg", "Dal", "Eke", "Fjell", "Hag", "Kvarn", "Lind", "Mal", "Ny", "Ros", "Sand", "Sjo", "Stor", "Vik",
     "Ask", "Borg", "Hol", "Tor", "Ul"},
    {"by", "stad", "vik", "holm", "berg", "dal", "sund", "heim", "fors", "ness", "torp", "ang", "rud", "lund",
     "havn"}};
const STongue kFinnish{
    {"Kal", "Jar", "Kuu", "Lah", "Mets", "Oul", "Pii", "Rau", "Sal", "Tai", "Vaa", "Hame", "Ilo", "Kos", "Lou"},
    {"vesi", "koski", "niemi", "lahti", "joki", "salo", "maki", "lampi", "harju", "saari", "linna", "kyla", "vaara",
     "suo", "ranta"}};
const STongue kHungarian{
    {"Bala", "Keszt", "Szent", "Kis", "Nagy", "Fel", "Also", "Haj", "Tisza", "Duna", "Vas", "Sar", "Pus", "Ber",
     "Tor"},
    {"falva", "haza", "var", "hely", "szeg", "fold", "kut", "halom", "dor", "telek", "egyhaza", "lak", "hida", "ret",
     "monostor"}};
// The space belongs to the first part, because NameOf joins the two without one: "Wadi " and
// "Nasir" give "Wadi Nasir". For the same reason the endings here begin with a capital.
const STongue kArabic{
    {"Al ", "Bir ", "Dar ", "Ras ", "Wadi ", "Tel ", "Ain ", "Qasr ", "Jebel ", "Kafr ", "Umm ", "Bab ", "Suq ",
     "Abu ", "Beni "},
    {"Hamra", "Nasir", "Salam", "Khalid", "Zahra", "Karim", "Amal", "Rashid", "Malik", "Sabah", "Nur", "Jamil",
     "Farid", "Mansur", "Qadir"}};

struct SRegionTongue {
    std::string_view region;
    const STongue* tongue;
};
// The text must match kRegions letter for letter. A misspelt row raises no error; its region just
// falls back to open syllables, as "Japan" does by having no row.
const SRegionTongue kRegionTongues[] = {
    {"England", &kEnglish},          {"Scotland", &kEnglish},
    {"Ireland", &kEnglish},          {"Canada", &kEnglish},
    {"Eastern Canada", &kEnglish},   {"Western Canada", &kEnglish},
    {"Northern Canada", &kEnglish},  {"Northeast US", &kEnglish},
    {"Midwest US", &kEnglish},       {"Northwest US", &kEnglish},
    {"Southcentral US", &kEnglish},  {"Southeast US", &kEnglish},
    {"Southwest US", &kEnglish},     {"Alaska", &kEnglish},
    {"Australia", &kEnglish},        {"South Africa", &kEnglish},
    {"Germany", &kGerman},           {"Austria", &kGerman},
    {"Switzerland", &kGerman},       {"Benelux", &kGerman},
    {"France", &kFrench},            {"Italy", &kItalian},
    {"Spain", &kSpanish},            {"Mexico", &kSpanish},
    {"Central America", &kSpanish},  {"Caribbean", &kSpanish},
    {"Andes", &kSpanish},            {"Gran Chaco", &kSpanish},
    {"Grand Colombia", &kSpanish},   {"Patagonia", &kSpanish},
    {"Rio de la Plata", &kSpanish},  {"Portugal", &kPortuguese},
    {"Brazil", &kPortuguese},        {"Brazilian Highlands", &kPortuguese},
    {"Amazonas", &kPortuguese},      {"Poland", &kSlavic},
    {"Russia", &kSlavic},            {"Belarus", &kSlavic},
    {"Ukraine", &kSlavic},           {"Balkan", &kSlavic},
    {"Czechoslovakia", &kSlavic},    {"Romania", &kSlavic},
    {"Urals", &kSlavic},             {"Tomsk", &kSlavic},
    {"Novosibirsk", &kSlavic},       {"Krasnoyarsk", &kSlavic},
    {"Irkutsk", &kSlavic},           {"Far East Siberia", &kSlavic},
    {"Northern Permafrost", &kSlavic}, {"White Sea Tundra", &kSlavic},
    {"Sweden", &kNordic},            {"Norway", &kNordic},
    {"Denmark", &kNordic},           {"Iceland", &kNordic},
    {"Greenland", &kNordic},         {"Finland", &kFinnish},
    {"Baltic States", &kFinnish},    {"Hungary", &kHungarian},
    {"Middle East", &kArabic},       {"Egypt", &kArabic},
    {"Libya", &kArabic},             {"Algeria", &kArabic},
    {"Morocco", &kArabic},           {"Tunisia", &kArabic},
    {"Sahara", &kArabic},            {"Sudan", &kArabic},
};

// The tongue of each sea region's coasts; the open oceans and the seas of Asia and the Pacific
// take the open syllables.
const SRegionTongue kSeaTongues[] = {
    {"North Sea", &kEnglish},          {"Celtic Sea", &kEnglish},
    {"Northeast Atlantic", &kEnglish}, {"Northwest Atlantic", &kEnglish},
    {"North Atlatic", &kEnglish},      {"Grand Banks Shelf", &kEnglish},
    {"Eastern Seaboard", &kEnglish},   {"Canadian Arctic", &kEnglish},
    {"West Coast of North America", &kEnglish}, {"Bering Sea", &kEnglish},
    {"Great Australian Bight", &kEnglish}, {"Tasman Sea", &kEnglish},
    {"Coral Sea", &kEnglish},          {"Cape of Good Hope", &kEnglish},
    {"Baltic Sea", &kNordic},          {"Ice Sea", &kNordic},
    {"Western Ice Sea", &kNordic},     {"Black Sea", &kSlavic},
    {"Sea of Okhotsk", &kSlavic},      {"Western Mediterranean", &kFrench},
    {"Central Mediterranean", &kItalian}, {"Eastern Mediterranean", &kItalian},
    {"Iberian West Coast", &kPortuguese}, {"Brazilian Coast", &kPortuguese},
    {"Southcentral Atlantic", &kPortuguese}, {"Mozambique Channel", &kPortuguese},
    {"Eastern Atlantic", &kFrench},    {"Coast of Madagascar", &kFrench},
    {"Mexican Gulf", &kSpanish},       {"Carribean", &kSpanish},
    {"Sargassos", &kSpanish},          {"West Coast of South America", &kSpanish},
    {"Southwest Atlantic Ocean", &kSpanish}, {"Arabian Sea", &kArabic},
};

// Waters by the coast and waters of the open sea.
constexpr std::string_view kCoastalWaters[] = {"Bank", "Shoals", "Sound", "Roads", "Grounds", "Reach", "Shallows"};
constexpr std::string_view kOpenWaters[] = {"Deep", "Rise", "Basin", "Trough", "Ridge", "Plain", "Swell"};

// Open syllables for the regions without a tongue of their own.
constexpr std::string_view kSyllables[] = {"ka", "ma", "ta", "ra", "sa", "na", "lo", "ki", "bu", "de", "zi", "ha",
                                           "mo", "te", "ru", "ya", "go", "li", "wa", "en", "ba", "ko", "mi", "su"};
// The draw picks evenly among six places, so the repeated entry comes up half the time and "n",
// "r" and "m" about one time in six each.
constexpr std::string_view kSyllableEnds[] = {"", "", "", "n", "r", "m"};

// A well-mixed 64-bit value of the id and the attempt (splitmix64), the same on every machine.
uint64_t Mix(uint64_t value) {
    // Without this addition an input of 0 would stay 0, since the shifts and multiplications below
    // all map 0 to itself.
    value += 0x9E3779B97F4A7C15ull;
    // Unsigned overflow wraps by definition in C++. Each step can be undone (the multipliers are
    // odd), so two different inputs never give the same draw.
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// N is deduced from the argument, so one function serves both tongue tables despite their
// different lengths.
template <size_t N>
const STongue* TongueOf(const SRegionTongue (&table)[N], const std::string& region) {
    for (const SRegionTongue& row : table)
        if (row.region == region) return row.tongue;
    // Not an error: NameOf reads null as the order to use open syllables.
    return nullptr;
}

// Reads the parts from different shifts of one draw, so that they vary separately. With kEnglish
// and draw 458774, the remainder by 30 is 14 ("Mill"), and the draw shifted by 16 is 7 ("ley"),
// which gives "Milley".
std::string NameOf(const STongue* tongue, uint64_t draw) {
    std::string name;
    if (tongue) {
        name = tongue->firsts[draw % tongue->firsts.size()];
        std::string_view ending = tongue->endings[(draw >> 16) % tongue->endings.size()];
        // "Mill" and "ley" make "Milley": no word spells one letter three times running.
        const size_t n = name.size();
        // The length and emptiness tests come first because they guard the indexing after them.
        // Only the local view is shortened; the tongue's list keeps its ending.
        if (n >= 2 && !ending.empty() && name[n - 1] == name[n - 2] && name[n - 1] == ending[0]) ending.remove_prefix(1);
        name += ending;
    } else {
        const int syllables = 2 + static_cast<int>((draw >> 40) % 2);
        // Draw 0x300000201 has bit 40 clear, so it takes two syllables: remainder 9 is "de", then
        // 2 after the shift by 8 is "ta". The closing pick is 3, "n", and the name becomes
        // "Detan".
        for (int i = 0; i < syllables; ++i) name += kSyllables[(draw >> (8 * i)) % std::size(kSyllables)];
        name += kSyllableEnds[(draw >> 32) % std::size(kSyllableEnds)];
    }
    // Matters for the syllable names, which start in lower case. The cast is needed because
    // toupper is undefined for negative char values.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// The first name from the draws of province `id` that `taken` does not hold, each the tongue's
// name and the water's word when one is given. A tongue's lists give a few hundred names; past
// them the name takes a side of the compass.
std::string UniqueName(const STongue* tongue, int id, std::string_view water, std::set<std::string>& taken) {
    constexpr std::string_view kSides[] = {"North ", "South ", "East ", "West ", "Upper ", "Lower "};
    for (uint64_t attempt = 0;; ++attempt) {
        // The id sits above the low 16 bits and the attempt within them, so the attempts of one
        // province never reach the inputs of another: id 5, attempt 3 gives 327683. The mask keeps
        // a long search from spilling into the id.
        const uint64_t draw = Mix(static_cast<uint64_t>(id) << 16 | (attempt & 0xFFFF));
        std::string name = NameOf(tongue, draw);
        // Attempts 0 to 63 try plain names; from 64 on each carries a side, which multiplies the
        // supply by six.
        if (attempt >= 64) name = std::string(kSides[(draw >> 48) % std::size(kSides)]) + name;
        if (!water.empty()) name += " " + std::string(water);
        // Tests and reserves in one step, on the complete name including side and water. A name
        // taken earlier pushes a later province to another draw, so repeatable results need the
        // same calls in the same order with the same starting set.
        if (taken.insert(name).second) return name;
    }
}

// Region names that a province cannot show as they are.
struct SShownSeaName {
    std::string_view region;
    std::string_view shown;
};
// The last two rows exist for length: "West Coast of North America" has 27 letters, one over
// kLongestSeaName, and its replacement 25. The lookup does not check the limit, so a longer new
// region needs a row here.
constexpr SShownSeaName kShownSeaNames[] = {
    {"North Atlatic", "North Atlantic"},
    {"Carribean", "Caribbean Sea"},
    {"Sargassos", "Sargasso Sea"},
    {"West Coast of North America", "North American West Coast"},
    {"West Coast of South America", "South American West Coast"},
};

}  // namespace

// Unlike the two makers below, this neither consults nor fills a set of taken names; a caller that
// needs the name reserved must insert it.
std::string ShownSeaName(const std::string& region) {
    for (const SShownSeaName& row : kShownSeaNames)
        if (row.region == region) return std::string(row.shown);
    return region;
}

std::string MakePlaceName(const std::string& region, int id, std::set<std::string>& taken) {
    return UniqueName(TongueOf(kRegionTongues, region), id, {}, taken);
}

// For ids from 0 up, the complement sets the high bits, so this input never equals one that
// UniqueName mixes for the same province.
std::string MakeSeaName(const std::string& region, int id, bool coastal, std::set<std::string>& taken) {
    // The water's word from its own draw, so that names of one tongue vary in both parts.
    const uint64_t draw = Mix(~static_cast<uint64_t>(id));
    // Chosen once, before the search, so every attempt keeps the same word: a remainder of 2 gives
    // "Sound" by the coast and "Basin" in the open sea.
    const std::string_view water = coastal ? kCoastalWaters[draw % std::size(kCoastalWaters)]
                                           : kOpenWaters[draw % std::size(kOpenWaters)];
    return UniqueName(TongueOf(kSeaTongues, region), id, water, taken);
}

}  // namespace maptool
