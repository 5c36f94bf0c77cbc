#include "ai/Preferences.h"

#include "core/Utilities.h"

#include <iterator>

namespace {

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
