/*
 * Turns air task force types into script text and back, and builds the six a fresh set of
 * preferences starts with. One table of weight keys drives both directions, so a weight added
 * there is read and written alike, and the plan flags share a second table whose position is the
 * plan type minus 55. Reading changes just the fields whose keys appear, so what a block leaves
 * out keeps the value the struct already had.
 */
#include "ai/AirTaskForceType.h"

#include "core/Keywords.h"
#include "core/Utilities.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"

#include <iterator>

namespace {

using T = CAirTaskForceType;

// Ties a script key to the member it fills, so that reading and writing can loop over the weights
// instead of naming each.
struct STypeFloat {
    const char* key;
    float T::*field;
};

// In the order they are written.
constexpr STypeFloat kTypeFloats[] = {
    {"desiredratio", &T::desiredratio},
    {"rangeweight", &T::rangeweight},
    {"airkillpowerweight", &T::airkillpowerweight},
    {"hardkillpowerweight", &T::hardkillpowerweight},
    {"softkillpowerweight", &T::softkillpowerweight},
    {"navalkillpowerweight", &T::navalkillpowerweight},
    {"strategickillpowerweight", &T::strategickillpowerweight},
    {"transportcapacityweight", &T::transportcapacityweight},
    {"airvulnurabilityweight", &T::airvulnurabilityweight},
    {"surfacevulnurabilityweight", &T::surfacevulnurabilityweight},
};

// The flag keys by air plan type - 55; the nuclear strike (64) has none.
constexpr const char* kPlanKeys[kAirPlanTypes] = {
    "idle",          "rebase",       "reorganize",   "air_superiority",    "interdiction",     "ground_attack",
    "logistical_strike", "runway_cratering", "strategic_bombardment", nullptr, "installation_strike",
    "naval_strike",  "port_strike",  "convoy_air_raiding", "airborne_assault", "air_supply",
};

// A name is a quoted text or a word that is no keyword.
bool IsNameToken(const CToken& token) { return token.Is(kTokenWord); }

}  // namespace

// Each pair is tried as the name, then as a weight, then as a plan flag; a key that matches none
// of them is reported.
void CAirTaskForceType::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        // A nested block is passed over whole, so its inner pairs are not taken for fields of this
        // type.
        if (value.Is(kTokenOpenBrace)) reader.SkipBlock();
        if (EqualNoCase(key, "name")) {
            // A name longer than 79 characters is not cut: it is ignored and the earlier name
            // stays.
            if (IsNameToken(value) && std::string_view(value.GetText()).size() <= kNameLimit) name = value.GetText();
            continue;
        }
        bool known = false;
        for (const STypeFloat& row : kTypeFloats)
            if (EqualNoCase(key, row.key)) {
                this->*row.field = ParseScriptFloat(value.GetText());
                known = true;
            }
        for (int i = 0; i < kAirPlanTypes && !known; ++i)
            if (kPlanKeys[i] && EqualNoCase(key, kPlanKeys[i])) {
                // Any value but yes clears the flag.
                allowedPlans[i] = value.Is(kKeywordYes);
                known = true;
            }
        if (!known) reader.Fail("ai-prefs : Unexpected field");
    }
}

// Weights are written even when zero, but flags only when set: an absent flag reads back as false
// because a new type starts with all of them cleared.
CLSList* CAirTaskForceType::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("name", new CLString(name.c_str())));
    for (const STypeFloat& row : kTypeFloats) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    for (int i = 0; i < kAirPlanTypes; ++i)
        if (kPlanKeys[i] && allowedPlans[i]) list->Add(Pair(kPlanKeys[i], YesNo(true)));
    return list;
}

// The ratios add up to 1 (0.4 + 0.2 + four times 0.1), so together the types claim the whole air
// force.
std::vector<CAirTaskForceType> DefaultAirTaskForceTypes() {
    struct SDefault {
        const char* name;
        float ratio;
        std::pair<float T::*, float> weights[5];  // a null field ends the list
        int plans[6];                             // a 0 ends the list
    };
    // The lift weight outweighs kill power: one point of transport capacity costs a fighting type
    // as much as 500 points of its kill power gain it.
    constexpr float kKill = 2000.0f, kLift = 1000000.0f;
    const SDefault kDefaults[] = {
        {"Air Superiority", 0.4f,
         {{&T::airkillpowerweight, kKill}, {&T::airvulnurabilityweight, -1.0f}, {&T::transportcapacityweight, -kLift}},
         {55, 57, 58}},
        {"Soft Bombing", 0.2f,
         {{&T::softkillpowerweight, kKill}, {&T::surfacevulnurabilityweight, -1.0f}, {&T::transportcapacityweight, -kLift}},
         {55, 57, 59, 60}},
        {"Hard Bombing", 0.1f,
         {{&T::hardkillpowerweight, kKill}, {&T::surfacevulnurabilityweight, -1.0f}, {&T::transportcapacityweight, -kLift}},
         {55, 57, 59, 60}},
        {"Strategic Bombing", 0.1f,
         {{&T::strategickillpowerweight, kKill},
          {&T::airvulnurabilityweight, -0.5f},
          {&T::surfacevulnurabilityweight, -0.5f},
          {&T::transportcapacityweight, -kLift}},
         {55, 57, 61, 62, 63, 65}},
        {"Naval Bombing", 0.1f,
         {{&T::navalkillpowerweight, kKill}, {&T::surfacevulnurabilityweight, -1.0f}, {&T::transportcapacityweight, -kLift}},
         {55, 57, 66, 67, 68}},
        {"Airlift", 0.1f,
         {{&T::transportcapacityweight, kLift},
          {&T::softkillpowerweight, -kKill},
          {&T::hardkillpowerweight, -kKill},
          {&T::strategickillpowerweight, -kKill},
          {&T::airvulnurabilityweight, -1.0f}},
         {55, 57, 69, 70}},
    };
    std::vector<CAirTaskForceType> types;
    for (const SDefault& d : kDefaults) {
        CAirTaskForceType& type = types.emplace_back();
        type.name = d.name;
        type.desiredratio = d.ratio;
        type.rangeweight = 10.0f;
        for (const auto& [field, weight] : d.weights)
            if (field) type.*field = weight;
        // Unused places are zero and skipped; Strategic Bombing fills all six. Plan 58 sets flag
        // 3, which the key table calls air_superiority.
        for (int plan : d.plans)
            if (plan) type.allowedPlans[plan - kFirstAirPlanType] = true;
    }
    return types;
}
