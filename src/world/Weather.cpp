#include "world/Weather.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>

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

int ProvinceIdCount() { return GetProvinceCount() > 0 ? GetProvinceCount() : kProvinceIdLimit; }

}  // namespace

CWeatherPattern::CWeatherPattern() = default;

int CWeatherPattern::Read(CScriptReader* reader) {
    const int count = ProvinceIdCount();
    for (;;) {
        const int result = reader->ReadAssignment();
        if (result != 1) {
            if (reader->EndsBlock()) break;
            continue;
        }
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
                const int id = ParseScriptInt(value.GetText());
                // A centre outside the map would index past the province array at every step.
                if (id < 0 || id >= count) {
                    ReportParsingErrorAt("Weather pattern centre out of range:", value.GetText(), reader->GetStream());
                    break;
                }
                centre = id;
                break;
            }
            case kKeywordProvinces: {
                if (!value.Is(kTokenOpenBrace)) reader->Fail("unknown lhs in scenario file (weather pattern)");
                std::vector<int> ids;
                reader->ReadIntListPlain(ids);
                for (int id : ids) {
                    if (id < 1 || id >= count) {
                        ReportParsingErrorAt("Weather pattern province out of range:", std::to_string(id).c_str(),
                                             reader->GetStream());
                        continue;
                    }
                    provinces.push_back(id);
                }
                break;
            }
            case kKeywordHeading: {
                const int named = value.GetId() - kKeywordNorth;
                if (named >= 0 && named < 8) heading = named;
                break;
            }
            case kKeywordId: {
                if (!value.Is(kTokenOpenBrace)) reader->Fail("unknown lhs in scenario file (weather pattern)");
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail("unknown lhs in scenario file (weather pattern)");
                SetID(id);
                break;
            }
            default:
                reader->Fail("unknown lhs in scenario file (weather pattern)");
        }
    }
    if (GetID().IsNull()) {
        ++g_nextDynamicId.id;
        SetID(CVQID(kIdTypeTechnology, g_nextDynamicId.id));
    }
    return 0;
}

CLSList* CWeatherPattern::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    auto* ids = new CLSList;
    for (int id : provinces) ids->Add(new CLInteger(id));
    list->Add(new CLSymbol(kKeywordProvinces, ids));
    list->Add(new CLSymbol(kKeywordCentre, new CLInteger(centre)));
    list->Add(new CLSymbol(kKeywordSpeed, new CLInteger(speed)));
    if (special) list->Add(new CLSymbol(kKeywordSpecial, new CLBool(true)));
    list->Add(new CLSymbol(kKeywordHeading, new CLIdentifier(kKeywordNorth + (heading & 7))));
    return list;
}

CWeatherPattern* AddWeatherPattern() {
    auto pattern = std::make_unique<CWeatherPattern>();
    pattern->AssignNewID();
    g_weatherPatterns.push_back(std::move(pattern));
    return g_weatherPatterns.back().get();
}

CLSList* WriteWeatherBlock(bool weatherStatic) {
    auto* list = new CLSList;
    if (weatherStatic) list->Add(new CLSymbol(kKeywordWeatherStatic, new CLBool(true)));
    for (const auto& pattern : g_weatherPatterns) list->Add(new CLSymbol(kKeywordPattern, pattern->ToScript()));
    return list;
}

int ReadWeatherBlock(CScriptReader& reader, bool& weatherStatic) {
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            if (reader.EndsBlock()) break;
            continue;
        }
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
