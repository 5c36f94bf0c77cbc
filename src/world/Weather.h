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

class CScriptReader;

enum : int {
    kWeatherClear = 0,
    kWeatherFrozen = 1,
    kWeatherRaining = 2,
    kWeatherSnowing = 3,
    kWeatherStorm = 4,
    kWeatherBlizzard = 5,
    kWeatherMuddy = 6,
};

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

// Appends a new pattern with a new identity and answers it.
CWeatherPattern* AddWeatherPattern();
// The "weather" section: "static" = yes when the weather is static, then one "pattern" each.
CLSList* WriteWeatherBlock(bool weatherStatic);
// Reads a "weather" section after its "{" up to and including its "}" into the patterns and
// the static flag; answers 0.
int ReadWeatherBlock(CScriptReader& reader, bool& weatherStatic);

// The localised name of a weather code; empty for any other number.
std::string GetWeatherText(int code);
// The text key of a weather code; null for any other number.
const char* WeatherTextKey(int code);
