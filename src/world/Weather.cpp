/*
 * Keeps the weather patterns, groups of provinces under rain or snow around a centre, and moves
 * the whole map's weather on by one step. StepWeather seeds the random generator, lets each
 * province follow the season of its climate, then walks the patterns, which shed provinces, raise
 * storms, shift their centre and spread to neighbours. The weather itself is stored in the
 * provinces and a pattern holds just their ids, so the two must be changed together. The order of
 * random draws is part of the result. The script functions save and restore the patterns.
 */
#include "world/Weather.h"

#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "world/MapInit.h"
#include "world/Province.h"

#include <algorithm>
#include <cstdint>

// Each pattern is held by pointer, so the address AddWeatherPattern returns stays valid when the
// vector grows.
std::vector<std::unique_ptr<CWeatherPattern>> g_weatherPatterns;

namespace {

constexpr int32_t kKeywordWeatherStatic = 473;
constexpr int32_t kKeywordSpecial = 454;
constexpr int32_t kKeywordSpeed = 467;
constexpr int32_t kKeywordProvinces = 481;
constexpr int32_t kKeywordPattern = 933;
constexpr int32_t kKeywordCentre = 934;
constexpr int32_t kKeywordHeading = 935;
constexpr int32_t kKeywordNorth = 936;  // then the other seven headings clockwise

constexpr int kProvinceIdLimit = 10000;  // the id range while no map is loaded

constexpr const char* kWaitedKey = "waited";

int ProvinceIdCount() {
    return GetProvinceCount() > 0 ? GetProvinceCount() : kProvinceIdLimit;
}

}  // namespace

CWeatherPattern::CWeatherPattern() = default;

// Reads the pairs of one pattern block into this object. Bad centres and province ids are reported
// and skipped, leaving the rest of the pattern usable. Provinces are appended, so reading into a
// pattern that already has some adds to them.
int CWeatherPattern::Read(CScriptReader* reader) {
    const int count = ProvinceIdCount();
    while (reader->NextPairInBlock("pattern")) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        switch (key) {
            case kKeywordSpecial:
                special = value.GetId() == kKeywordYes;
                break;
            case kKeywordSpeed:
                speed = ParseScriptInt(value.GetText());
                break;
            case kKeywordCentre: {
                // Id 0 is accepted here, though not in the province list, because a centre of 0
                // marks a pattern that has lost its centre and is breaking up.
                const int id = ParseScriptInt(value.GetText());
                // A centre outside the map would index past the province array at every step.
                if (id < 0 || id >= count) {
                    ReportParsingErrorAt("Weather pattern centre out of range:", value.GetText(),
                                         reader->GetStream());
                    break;
                }
                centre = id;
                break;
            }
            case kKeywordProvinces: {
                if (!value.Is(kTokenOpenBrace))
                    reader->Fail("unknown lhs in scenario file (weather pattern)");
                std::vector<int> ids;
                reader->ReadIntListPlain(ids);
                for (int id : ids) {
                    if (id < 1 || id >= count) {
                        ReportParsingErrorAt("Weather pattern province out of range:",
                                             std::to_string(id).c_str(), reader->GetStream());
                        continue;
                    }
                    provinces.push_back(id);
                }
                break;
            }
            case kKeywordHeading: {
                // The eight heading keywords are consecutive, so the offset from the first is the
                // heading: 938 - 936 = 2. Other values leave the heading unchanged.
                const int named = value.GetId() - kKeywordNorth;
                if (named >= 0 && named < 8) heading = named;
                break;
            }
            case kKeywordId: {
                if (!value.Is(kTokenOpenBrace))
                    reader->Fail("unknown lhs in scenario file (weather pattern)");
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail("unknown lhs in scenario file (weather pattern)");
                SetID(id);
                break;
            }
            default:
                // How long it has waited to move on: the next steps depend on it.
                if (EqualNoCase(reader->GetKey().GetText(), kWaitedKey)) {
                    stepsSinceMove = std::max(0, ParseScriptInt(value.GetText()));
                    break;
                }
                reader->Fail("unknown lhs in scenario file (weather pattern)");
        }
    }
    // A pattern the weather step made has no identity, and keeps none: one taken from the
    // generator would move it on every load and differ between the machines of a network game.
    return 0;
}

// Builds a new list that is handed to the caller. The waiting count and the special mark are
// written when they differ from 0 and false, so Read has to cope without them.
CLSList* CWeatherPattern::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    auto* ids = new CLSList;
    for (int id : provinces) ids->Add(new CLInteger(id));
    list->Add(new CLSymbol(kKeywordProvinces, ids));
    list->Add(new CLSymbol(kKeywordCentre, new CLInteger(centre)));
    list->Add(new CLSymbol(kKeywordSpeed, new CLInteger(speed)));
    if (stepsSinceMove != 0) list->Add(Pair(kWaitedKey, new CLInteger(stepsSinceMove)));
    if (special) list->Add(new CLSymbol(kKeywordSpecial, new CLBool(true)));
    // The mask keeps the keyword among the eight headings that Read accepts.
    list->Add(new CLSymbol(kKeywordHeading, new CLIdentifier(kKeywordNorth + (heading & 7))));
    return list;
}

CWeatherPattern* AddWeatherPattern() {
    auto pattern = std::make_unique<CWeatherPattern>();
    g_weatherPatterns.push_back(std::move(pattern));
    return g_weatherPatterns.back().get();
}

CLSList* WriteWeatherBlock(bool weatherStatic) {
    auto* list = new CLSList;
    if (weatherStatic) list->Add(new CLSymbol(kKeywordWeatherStatic, new CLBool(true)));
    for (const auto& pattern : g_weatherPatterns)
        list->Add(new CLSymbol(kKeywordPattern, pattern->ToScript()));
    return list;
}

// Patterns are added to those already in the list, which is not cleared here. The static flag
// keeps the caller's value when the block does not mention it.
int ReadWeatherBlock(CScriptReader& reader, bool& weatherStatic) {
    while (reader.NextPairInBlock("weather")) {
        const int32_t key = reader.GetKey().GetId();
        if (key == kKeywordWeatherStatic) {
            weatherStatic = reader.GetValue().GetId() == kKeywordYes;
        } else if (key == kKeywordPattern && reader.GetValue().Is(kTokenOpenBrace)) {
            AddWeatherPattern()->Read(&reader);
        } else {
            reader.Fail("unknown lhs in scenario file (weather )");
        }
    }
    return 0;
}

// The order of the keys is the order of the weather codes, 0 to 6. StepSeason relies on the same
// order when it adds or takes away 1.
const char* WeatherTextKey(int code) {
    static constexpr const char* kKeys[] = {"WEATHER_CLEAR",   "WEATHER_FROZEN", "WEATHER_RAINING",
                                            "WEATHER_SNOWING", "WEATHER_STORM",  "WEATHER_BLIZZARD",
                                            "WEATHER_MUDDY"};
    return code >= 0 && code <= 6 ? kKeys[code] : nullptr;
}

std::string GetWeatherText(int code) {
    const char* key = WeatherTextKey(code);
    return key ? g_text.Lookup(key) : std::string();
}

// ---------------------------------------------------------------------------------------------
// The weather step

namespace {

enum EClimate : int {
    kArctic = 1,
    kSubarctic = 2,
    kTemperate = 3,
    kMuddyClimate = 4,
    kMediterranean = 5,
    kSubtropical = 6,
    kTropical = 7,
    kArid = 8,
};

// A set of months as bits, January the lowest.
constexpr uint16_t Months(std::initializer_list<int> months) {
    uint16_t bits = 0;
    for (int m : months) bits = static_cast<uint16_t>(bits | (1u << m));
    return bits;
}
// Both ends are included and the range cannot run over the year's end. For that AllBut is used:
// AllBut(3, 9) leaves bits 0, 1, 2, 10 and 11, which is November to March.
constexpr uint16_t MonthRange(int first, int last) {
    uint16_t bits = 0;
    for (int m = first; m <= last; ++m) bits = static_cast<uint16_t>(bits | (1u << m));
    return bits;
}
constexpr uint16_t kAllMonths = 0x0FFF;
constexpr uint16_t AllBut(int first, int last) {
    return static_cast<uint16_t>(kAllMonths & ~MonthRange(first, last));
}

// The seasons of a climate in one hemisphere.
struct SSeasons {
    uint16_t winter;
    int freezeMonth;
    int thawMonth;
    uint16_t summer;
};

// By climate: north, then south. Climates without seasons are absent.
struct SClimateSeasons {
    int climate;
    SSeasons north;
    SSeasons south;
};
// Northern temperate land has an empty winter mask: provinces freeze by turns in November (10),
// are left as they are by the season from December to February, and thaw by turns in March (2).
constexpr SClimateSeasons kSeasons[] = {
    {kArctic, {AllBut(4, 8), 8, 4, MonthRange(5, 8)}, {MonthRange(3, 9), 2, 10, Months({11, 0, 1, 2})}},
    {kSubarctic, {AllBut(3, 9), 9, 3, MonthRange(4, 8)}, {MonthRange(5, 8), 4, 9, AllBut(4, 9)}},
    {kMuddyClimate, {AllBut(3, 9), 9, 3, MonthRange(4, 8)}, {MonthRange(5, 8), 4, 9, AllBut(4, 9)}},
    {kTemperate, {0, 10, 2, MonthRange(3, 9)}, {Months({6}), 5, 7, AllBut(5, 7)}},
};

bool InMonths(uint16_t months, int month) {
    return month >= 0 && month < 12 && (months >> month) & 1u;
}

// Map y grows southward, and 7200 is the line between the hemispheres.
bool IsNorth(const CProvince& province) {
    return province.centrePosition.y < 7200;
}

// The province's seasons; null for a climate that has none (every month is summer).
const SSeasons* SeasonsOf(const CProvince& province) {
    for (const SClimateSeasons& entry : kSeasons)
        if (entry.climate == province.climate) return IsNorth(province) ? &entry.north : &entry.south;
    return nullptr;
}

bool IsCold(int weather) {
    return weather == kWeatherFrozen || weather == kWeatherSnowing || weather == kWeatherBlizzard;
}
// The range takes in rain, snow, storm and blizzard, and leaves out mud, whose code is above them.
bool IsWet(int weather) {
    return weather >= kWeatherRaining && weather <= kWeatherBlizzard;
}
bool IsStormy(int weather) {
    return weather == kWeatherStorm || weather == kWeatherBlizzard;
}

// The weather a province takes when the pattern leaves it.
int ClearedWeather(int weather, int month, const CProvince& province) {
    if (IsCold(weather)) return kWeatherFrozen;
    if (province.climate == kMuddyClimate && IsThawMonth(month, province)) return kWeatherMuddy;
    return kWeatherClear;
}

// A non-negative remainder, whatever the sign of the value.
int Mod(int64_t value, int divisor) {
    const int64_t r = value % divisor;
    return static_cast<int>(r < 0 ? r + divisor : r);
}

void RemoveFirst(std::vector<int>& ids, int id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) ids.erase(it);
}

// The seasonal change of one province.
void StepSeason(CProvince& province, int month, int t, bool inPattern) {
    int& weather = province.weather;
    const SSeasons* seasons = SeasonsOf(province);
    if (seasons && (InMonths(seasons->winter, month) || (month == seasons->freezeMonth && t == 0))) {
        // Each cold code follows its warm counterpart, so adding 1 turns clear into frozen, rain
        // into snow and storm into blizzard. Mud is left alone.
        if (weather == kWeatherClear || weather == kWeatherRaining || weather == kWeatherStorm) ++weather;
    } else if (seasons && month == seasons->thawMonth && t == 0) {
        // Falling snow becomes rain, and a blizzard a storm, by taking away 1. Provinces already
        // under rain are left to their pattern, and the others turn to mud or clear.
        if (weather == kWeatherSnowing || weather == kWeatherBlizzard)
            --weather;
        else if (weather != kWeatherRaining && weather != kWeatherStorm)
            weather = province.climate == kMuddyClimate ? kWeatherMuddy : kWeatherClear;
    } else if (!seasons || InMonths(seasons->summer, month)) {
        if (weather == kWeatherSnowing || weather == kWeatherBlizzard)
            --weather;
        else if (weather == kWeatherFrozen)
            weather = kWeatherClear;
        else if (weather == kWeatherMuddy && VQRand() % 12 == 0)
            weather = kWeatherClear;
    }
    // Rain and snow last only while a pattern lists the province; otherwise they end here, leaving
    // mud, clear ground or frost.
    if (inPattern) return;
    if (weather == kWeatherRaining || weather == kWeatherStorm)
        weather =
            province.climate == kMuddyClimate && IsThawMonth(month, province) ? kWeatherMuddy : kWeatherClear;
    else if (weather == kWeatherSnowing || weather == kWeatherBlizzard)
        weather = kWeatherFrozen;
}

// Storms rise in a province that has none and calm in one that has.
void StepStorm(CProvince& province, int q, int riseEvery, int tropicalEvery, int calmEvery) {
    int& weather = province.weather;
    if (!IsStormy(weather)) {
        if (q % riseEvery == 0 || (province.climate == kTropical && q % tropicalEvery == 0))
            weather = IsCold(weather) ? kWeatherBlizzard : kWeatherStorm;
    } else if (q % calmEvery == 0) {
        weather = weather == kWeatherBlizzard ? kWeatherSnowing : kWeatherRaining;
    }
}

// One walk of a pattern over its provinces; answers whether the centre moved.
class CPatternWalk {
public:
    CPatternWalk(CWeatherPattern& pattern, int month) : m_pattern(pattern), m_month(month) {}

    // The last random number drawn, when one was.
    bool Run(bool& drew, int& lastRandom) {
        std::vector<int>& list = m_pattern.provinces;
        size_t i = 0;
        // An index is used, not an iterator, because a visit may append to the list and move its
        // storage.
        while (i < list.size()) {
            const int id = list[i];
            // Provinces gained during this walk wait until the next step. The stop is marked by
            // id, since erasures before it shift its position.
            if (m_appended && id == m_firstAppended) break;
            const int q = VQRand();
            drew = true;
            lastRandom = q;
            if (VisitRemoves(id, q))
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        return m_moved;
    }

private:
    // Answers whether the province leaves the pattern.
    bool VisitRemoves(int id, int q) {
        CProvince* province = GetProvince(id);
        // An id without a province is dropped from the pattern.
        if (!province) return true;
        if (m_pattern.centre == 0) {
            // Without a centre the pattern dissolves: about half of the provinces that can take
            // rain leave in each step, and the others leave at once because q % 1 is always 0.
            // Nothing spreads.
            if (q % (TakesRain(m_month, *province) ? 2 : 1) != 0) return false;
            province->weather = ClearedWeather(province->weather, m_month, *province);
            return true;
        }
        bool removed = false;
        switch (WeatherRingDistance(id, m_pattern.centre)) {
            case 0:
                break;
            case 1:
                // The centre moves at most once in a walk, to the first neighbour that passes the
                // test in TryMove.
                if (!m_moved) TryMove(id, q);
                StepStorm(*province, q, 73, 24, 100);
                break;
            case 2:
                // Compared with the inner ring, storms here rise less often (1 in 100 against 1 in
                // 73) and calm sooner (1 in 48 against 1 in 100).
                StepStorm(*province, q, 100, 48, 48);
                break;
            default:
                // Beyond the second ring a province leaves in about one step of 6, or of 12 in its
                // wet season, so the pattern trails off behind a moving centre.
                if (q % (IsWetSeason(m_month, *province) ? 12 : 6) == 0) {
                    province->weather = ClearedWeather(province->weather, m_month, *province);
                    removed = true;
                }
        }
        // A province that is about to leave still spreads rain, using the same q.
        Spread(*province, q);
        return removed;
    }

    // Patience widens the choice of direction. With speed 2, a neighbour straight ahead is taken
    // from 2 waiting steps on, one an eighth of a turn to either side from 6, and any neighbour
    // from 9.
    void TryMove(int id, int q) {
        CWeatherPattern& p = m_pattern;
        const int direction = WeatherDirection(p.centre, id);
        const bool near =
            direction == p.heading || direction == (p.heading + 1) % 8 || direction == (p.heading + 7) % 8;
        bool move = (direction == p.heading && p.stepsSinceMove >= p.speed) ||
                    (p.stepsSinceMove > p.speed + 3 && near);
        if (!move && p.stepsSinceMove > p.speed + 6) {
            // Adding 7 modulo 8 turns back by one: heading 0 becomes 7 for an odd q and 1 for an
            // even one. The heading shifts by one eighth and is not set to the direction actually
            // taken.
            p.heading = (p.heading + (q % 2 != 0 ? 7 : 1)) % 8;
            move = true;
        }
        if (!move) return;
        p.centre = id;
        p.stepsSinceMove = 0;
        m_moved = true;
    }

    // Brings rain or snow to dry neighbours and adds them to the pattern. Making the neighbour wet
    // at once keeps a later visit in the same walk from adding it again through another province.
    void Spread(const CProvince& from, int q) {
        for (int n = 0; n < from.neighbourCount; ++n) {
            const int id = from.GetNeighbourId(n);
            CProvince* neighbour = GetProvince(id);
            if (!neighbour || IsWet(neighbour->weather) || !TakesRain(m_month, *neighbour)) continue;
            // The odds fall with distance from the centre: a neighbour at distance 2 needs a q
            // divisible by 6 in its wet season and by 10 outside it. The lower limit of 1 avoids a
            // division by zero when the neighbour is the centre itself. Neighbours with equal
            // divisors catch the rain together, as they share q.
            const int every = std::max(
                1, WeatherRingDistance(m_pattern.centre, id) * (IsWetSeason(m_month, *neighbour) ? 3 : 5));
            if (q % every != 0) continue;
            neighbour->weather = neighbour->weather == kWeatherFrozen ? kWeatherSnowing : kWeatherRaining;
            m_pattern.provinces.push_back(id);
            if (!m_appended) m_firstAppended = id;
            m_appended = true;
        }
    }

    CWeatherPattern& m_pattern;
    int m_month;
    bool m_moved = false;
    bool m_appended = false;
    int m_firstAppended = 0;
};

}  // namespace

bool IsThawMonth(int month, const CProvince& province) {
    const SSeasons* seasons = SeasonsOf(province);
    return seasons && seasons->thawMonth == month;
}

// A wet season makes patterns last longer and spread more readily; it does not start rain itself.
// Climates not listed have none.
bool IsWetSeason(int month, const CProvince& province) {
    const bool north = IsNorth(province);
    switch (province.climate) {
        case kTropical:
            return north ? InMonths(MonthRange(4, 10), month) : InMonths(AllBut(4, 8), month);
        case kSubtropical:
            return north ? InMonths(Months({11, 0}), month) : InMonths(Months({5, 6}), month);
        case kMediterranean:
            return north ? InMonths(AllBut(2, 8), month) : InMonths(MonthRange(4, 7), month);
        default:
            return false;
    }
}

// Arid provinces never take rain. Mediterranean ones refuse it from June to September in the north
// and from December to March in the south; the others accept it all year.
bool TakesRain(int month, const CProvince& province) {
    if (province.climate == kArid) return false;
    if (province.climate != kMediterranean) return true;
    const bool dry = IsNorth(province) ? InMonths(MonthRange(5, 8), month) : InMonths(AllBut(3, 10), month);
    return !dry;
}

// Starts a pattern at the first suitable province from a random id onward. One number gives
// everything: with 100 provinces, 250 starts the search at 250 % 99 + 1 = 53, with heading 2 and
// speed 1. If no province suits, the pattern stays empty and StepWeather tries again in its next
// step.
void SeedWeatherPattern(CWeatherPattern& pattern, int random) {
    const int count = GetProvinceCount();
    // Ids 1 .. count - 1 are tried; a map without them has nowhere to start.
    if (count < 2) return;
    const int month = g_gameClock ? g_gameClock->GetDate().GetMonth() : 0;
    int id = Mod(random, count - 1) + 1;
    // The id wraps from the last province to 1, never to 0, because 0 as a centre means that there
    // is none.
    for (int tried = 0; tried < 2 * count; ++tried, id = id + 1 < count ? id + 1 : 1) {
        const CProvince* province = GetProvince(id);
        if (!province || IsWet(province->weather) || province->terrain == kTerrainInlandWater ||
            province->unenterable || !TakesRain(month, *province))
            continue;
        CProvince& centre = g_provinces[id];
        pattern.provinces.push_back(id);
        pattern.centre = id;
        pattern.heading = Mod(random, 8);
        pattern.speed = Mod(random, 5) + 1;
        centre.weather = IsCold(centre.weather) ? kWeatherSnowing : kWeatherRaining;
        return;
    }
}

// Counts steps between neighbours, but no further than 2: the answer 3 means farther away, or that
// b has no province or no neighbours. The search goes outward from b, through its neighbours and
// then theirs.
int WeatherRingDistance(int a, int b) {
    if (a == b) return 0;
    const CProvince* to = GetProvince(b);
    if (!to || to->neighbourCount <= 0) return 3;
    for (int n = 0; n < to->neighbourCount; ++n)
        if (to->GetNeighbourId(n) == a) return 1;
    for (int n = 0; n < to->neighbourCount; ++n) {
        const CProvince* middle = GetProvince(to->GetNeighbourId(n));
        if (!middle) continue;
        for (int m = 0; m < middle->neighbourCount; ++m)
            if (middle->GetNeighbourId(m) == a) return 2;
    }
    return 3;
}

// Answers one of eight directions, numbered like the headings, from the slope between the two
// centres.
int WeatherDirection(int from, int to) {
    CPoint a;
    CPoint b;
    GetProvinceCentre(a, from);
    GetProvinceCentre(b, to);
    // The subtraction is done in 64 bits so that it cannot overflow.
    const int64_t dx = int64_t{b.x} - a.x;
    const int64_t dy = int64_t{b.y} - a.y;
    if (dx == 0) return dy > 0 ? 0 : 4;
    // Steep above a slope of 2; near-horizontal within a slope of 1/2 either way; diagonal between.
    const double s = static_cast<double>(dy) / static_cast<double>(dx);
    int sector;
    if (s > 2.0)
        sector = 0;
    else if (s > 0.5)
        sector = 1;
    else if (s >= -0.5)
        sector = 2;
    else if (s >= -2.0)
        sector = 3;
    else
        sector = 4;
    // The slope is the same for opposite directions, so a negative dx turns the sector by half a
    // circle: (10, 0) gives 2 and (-10, 0) gives 6.
    return dx > 0 ? sector : (sector + 4) % 8;
}

// Advances the weather by one step, in a fixed order: mark the provinces in patterns, apply the
// seasons, step each pattern, then perhaps add one. The same seed, month and stored state give the
// same result, so an extra random draw anywhere here changes all that follows.
void StepWeather(int seed) {
    if (g_global && g_global->weatherStatic) return;
    VQSrand(static_cast<uint32_t>(seed));
    const int month = g_gameClock ? g_gameClock->GetDate().GetMonth() : 0;
    const int count = GetProvinceCount();
    // The marks are taken before anything changes, so StepSeason can tell supported rain from rain
    // left behind. The range check matters because ids read while no map is loaded are only held
    // below 10000.
    std::vector<uint8_t> inPattern(static_cast<size_t>(count), 0);
    for (const auto& pattern : g_weatherPatterns)
        for (int id : pattern->provinces)
            if (id >= 0 && id < count) inPattern[static_cast<size_t>(id)] = 1;

    // One walk over the provinces: the seasons leave the enterable marks as they are.
    int enterable = 0;
    for (int i = 0; i < count; ++i) {
        enterable += g_provinces[i].unenterable ? 0 : 1;
        StepSeason(g_provinces[i], month, Mod(int64_t{i} + seed, 60), inPattern[static_cast<size_t>(i)] != 0);
    }

    bool drew = false;
    int lastRandom = seed;
    // A pattern added below is not stepped until the next step.
    const size_t patterns = g_weatherPatterns.size();
    for (size_t n = 0; n < patterns; ++n) {
        CWeatherPattern& pattern = *g_weatherPatterns[n];
        const int r = VQRand();
        drew = true;
        lastRandom = r;
        const CProvince* centre = GetProvince(pattern.centre);
        const CProvince* wetProbe = centre ? centre : GetProvince(0);
        const bool wet = wetProbe && IsWetSeason(month, *wetProbe);
        bool moved = false;
        // A pattern that has lost all its provinces is kept and started afresh elsewhere.
        if (pattern.provinces.empty()) {
            SeedWeatherPattern(pattern, r);
        } else {
            // The centre is given up in about one step of 10, or of 20 in its wet season, and at
            // once when its province no longer takes rain. The walk that follows in this same step
            // then begins to dissolve the rest.
            if (pattern.centre != 0 && centre && (r % (wet ? 20 : 10) == 0 || !TakesRain(month, *centre))) {
                CProvince& dropped = g_provinces[pattern.centre];
                dropped.weather = IsCold(dropped.weather) ? kWeatherFrozen : kWeatherClear;
                RemoveFirst(pattern.provinces, pattern.centre);
                pattern.centre = 0;
            }
            moved = CPatternWalk(pattern, month).Run(drew, lastRandom);
        }
        // The count starts again at 0 in the step where the centre moves, so it is not raised
        // then.
        if (!moved) ++pattern.stepsSinceMove;
    }

    if (count <= 0) return;
    // The target scales with the share of enterable provinces: 1500 of 2000 gives 18. Special
    // patterns do not count towards it, and at most one is added in a step, so an empty map fills
    // gradually.
    const int target = std::max(1, static_cast<int>(static_cast<double>(enterable) / count * 24.0));
    const auto regular = std::count_if(g_weatherPatterns.begin(), g_weatherPatterns.end(),
                                       [](const auto& pattern) { return !pattern->special; });
    if (regular < target) SeedWeatherPattern(*AddWeatherPattern(), drew ? lastRandom : seed);
}
