// The weather of the map: the codes every province carries, the moving weather patterns that
// spread rain, snow and storms, their saved "weather" section of the global data, and the step
// that the rules object runs every sixth game hour with a seed that every peer shares.
#pragma once

#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <memory>
#include <string>
#include <vector>

class CProvince;
class CScriptReader;
class CWeatherPattern;

class CWeatherPattern : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    CWeatherPattern();

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // Reads a "pattern" block after its "{" up to and including its "}" (or the end of the
    // file); answers 0.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    std::vector<int> provinces;  // the provinces it covers
    int stepsSinceMove = 0;      // weather steps since the centre last moved
    int speed = 3;               // steps it waits before it moves on
    int centre = 0;              // 0: none
    int heading = 2;             // 0 north, clockwise to 7 northwest
    bool special = false;        // placed by an event; not counted toward the number of patterns
};

// The patterns in the order they were made; the game session's end empties it.
extern std::vector<std::unique_ptr<CWeatherPattern>> g_weatherPatterns;

// Appends a new pattern, without an identity, and answers it.
CWeatherPattern* AddWeatherPattern();
// The "weather" section: "static" = yes when the weather is static, then one "pattern" each.
CLSList* WriteWeatherBlock(bool weatherStatic);
// Reads a "weather" section after its "{" up to and including its "}" into the patterns and
// the static flag; answers 0.
int ReadWeatherBlock(CScriptReader& reader, bool& weatherStatic);

// The weather step, every sixth game hour: seasons by climate, month and hemisphere, then the
// patterns move and spread, then at most one new pattern. Every random number comes from the
// game's generator seeded with the seed, so every peer computes the same weather.
void StepWeather(int seed);

// The helpers of the step. Months count from 0 (January).
bool IsThawMonth(int month, const CProvince& province);
bool IsWetSeason(int month, const CProvince& province);
// Rain may fall: not arid, and not a mediterranean province in its dry months.
bool TakesRain(int month, const CProvince& province);
void SeedWeatherPattern(CWeatherPattern& pattern, int random);
// 0 the same province, 1 a is a neighbour of b, 2 a neighbour of one of those, else 3.
int WeatherRingDistance(int a, int b);
// The heading 0 (north) .. 7 (northwest) from one province's box centre to the other's.
int WeatherDirection(int from, int to);

// The localised name of a weather code; empty for any other number.
std::string GetWeatherText(int code);
// The text key of a weather code; null for any other number.
const char* WeatherTextKey(int code);
