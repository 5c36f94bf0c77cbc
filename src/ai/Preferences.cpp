#include "ai/Preferences.h"

#include "core/Keywords.h"
#include "core/Utilities.h"
#include "country/CountryTagTable.h"
#include "military/DivisionTemplate.h"
#include "persistence/BlockPairs.h"
#include "persistence/ScriptReader.h"

#include <algorithm>
#include <cstdlib>

#include <iterator>

namespace {

// "upgrade" = { TYPE = yes/no ... }: a division type's keyword first, then a brigade type's;
// other keys are dropped.
void ReadUpgradeSwitches(CScriptReader& reader, CVQPreferences& preferences) {
    ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            return;
        }
        const bool allowed = value.Is(kKeywordYes);
        if (const int division = DivisionTypeFromText(key); division >= 0 && division < CVQPreferences::kDivisionTypes)
            preferences.canUpgradeDivision[division] = allowed;
        else if (const int brigade = BrigadeTypeFromText(key); brigade >= 0 && brigade < CVQPreferences::kBrigadeTypes)
            preferences.canUpgradeBrigade[brigade] = allowed;
    });
}

struct SAirMarshalKey {
    const char* key;
    float CVQAirMarshalPrefs::*field;
};

using P = CVQAirMarshalPrefs;
constexpr SAirMarshalKey kAirMarshalKeys[] = {
    {"icxdayscostfactor", &P::icxdayscostfactor},
    {"manpowercostfactor", &P::manpowercostfactor},
    {"destructionriskthreashold", &P::destructionriskthreashold},
    {"min_mission_strength_org", &P::min_mission_strength_org},
    {"airsuperioritydesirability", &P::airsuperioritydesirability},
    {"airsuperioritylosstolerance", &P::airsuperioritylosstolerance},
    {"groundattackdesirability", &P::groundattackdesirability},
    {"groundattacklosstolerance", &P::groundattacklosstolerance},
    {"inderdictiondesirability", &P::inderdictiondesirability},
    {"interdictionlosstolerance", &P::interdictionlosstolerance},
    {"logisticalstrikedesirability", &P::logisticalstrikedesirability},
    {"logisticalstrikelosstolerance", &P::logisticalstrikelosstolerance},
    {"logisticalstrikeefficency", &P::logisticalstrikeefficency},
    {"runwaycrateringdesirability", &P::runwaycrateringdesirability},
    {"runwaycrateringlosstolerance", &P::runwaycrateringlosstolerance},
    {"runwaycrateringefficency", &P::runwaycrateringefficency},
    {"strategicstrikedesirability", &P::strategicstrikedesirability},
    {"strategicstriketolerance", &P::strategicstriketolerance},
    {"strategicstrikeefficency", &P::strategicstrikeefficency},
    {"nukestrikedesirability", &P::nukestrikedesirability},
    {"nukestriketolerance", &P::nukestriketolerance},
    {"installationstrikedesirability", &P::installationstrikedesirability},
    {"installationstriketolerance", &P::installationstriketolerance},
    {"installationstrikeefficency", &P::installationstrikeefficency},
    {"navalstrikedesirability", &P::navalstrikedesirability},
    {"navalstriketolerance", &P::navalstriketolerance},
    {"portstrikedesirability", &P::portstrikedesirability},
    {"portstriketolerance", &P::portstriketolerance},
    {"convoyraiddesirability", &P::convoyraiddesirability},
    {"convoyraidtolerance", &P::convoyraidtolerance},
};

// A country value list { TAG = value ... }: the list is emptied first; a tag the table does not
// hold is skipped.
void ReadCountryValues(CScriptReader& reader, std::map<int, float>& list) {
    list.clear();
    ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            return;
        }
        const int country = CountryIdFromTag(key);
        if (country > 0 && !list.contains(country)) list[country] = static_cast<float>(std::atoi(value.GetText()));
    });
}

// "leader_ratio" = { land_general = 0.05 ... }: the ranks 0-2 of each leader kind; other keys
// (the fourth ranks) are passed over.
constexpr const char* kLeaderRatioKeys[3][3] = {
    {"land_field_marshal", "land_general", "land_lt_general"},
    {"sea_grand_admiral", "sea_admiral", "sea_vice_admiral"},
    {"air_marshal", "air_general", "air_lt_General"},
};

void ReadLeaderRatios(CScriptReader& reader, float (&ratios)[3][3]) {
    ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            return;
        }
        for (int kind = 0; kind < 3; ++kind)
            for (int rank = 0; rank < 3; ++rank)
                if (EqualNoCase(key, kLeaderRatioKeys[kind][rank]))
                    ratios[kind][rank] = static_cast<float>(std::atof(value.GetText()));
    });
}

}  // namespace

bool CVQAirMarshalPrefs::Set(const char* key, float value) {
    if (!key) return false;
    for (const SAirMarshalKey& row : kAirMarshalKeys) {
        if (!EqualNoCase(row.key, key)) continue;
        this->*row.field = value;
        return true;
    }
    return false;
}

CVQPreferences::CVQPreferences() {
    std::fill(std::begin(canUpgradeDivision), std::end(canUpgradeDivision), true);
    std::fill(std::begin(canUpgradeBrigade), std::end(canUpgradeBrigade), true);
}

int CVQPreferences::Read(CScriptReader& reader) {
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        const bool block = value.Is(kTokenOpenBrace);
        if (EqualNoCase(key, "switch"))
            yearlyFileChoice = value.Is(kKeywordYes);
        else if (EqualNoCase(key, "flags") && block)
            localFlags.Parse(reader);
        else if (EqualNoCase(key, "upgrade") && block)
            ReadUpgradeSwitches(reader, *this);
        else if (block && (EqualNoCase(key, "befriend") || EqualNoCase(key, "protect") || EqualNoCase(key, "combat") ||
                           EqualNoCase(key, "resistance")))
            ReadCountryValues(reader, EqualNoCase(key, "befriend")  ? befriend
                                      : EqualNoCase(key, "protect") ? protect
                                      : EqualNoCase(key, "combat")  ? combat
                                                                    : m_resistance);
        else if (!block && EqualNoCase(key, "neutrality"))
            neutrality = static_cast<float>(std::atof(value.GetText()));
        else if (!block && EqualNoCase(key, "war"))
            war = static_cast<float>(std::atoi(value.GetText()));
        else if (!block && EqualNoCase(key, "claim_acceptance"))
            claimAcceptance = static_cast<float>(std::atoi(value.GetText()));
        else if (block && EqualNoCase(key, "leader_ratio"))
            ReadLeaderRatios(reader, leaderRatio);
        else if (block)
            reader.SkipBlock();
    });
}
