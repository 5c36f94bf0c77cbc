// The rule files every game reads before its scenario: the ideology matrix, building and convoy
// costs, diplomacy and espionage costs and the values of "db\misc.txt".
#include "persistence/RuleFiles.h"

#include "core/Keywords.h"
#include "core/Utilities.h"
#include "country/economy/BuildingTypes.h"
#include "country/Country.h"
#include "country/politics/DomesticPolicy.h"
#include "country/economy/ProductionCosts.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/ModifierDescriptions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Reads each top-level "key = { ... }" of the file through the block reader.
template <class ReadBlock>
void ReadTopLevelBlocks(const char* path, ReadBlock readBlock) {
    CScriptReader reader;
    // A file that cannot be opened is passed over without an error, so whatever the caller's
    // tables held before the call still stands.
    if (!reader.Open(path, "r")) return;
    while (reader.NextTopLevelPair()) {
        // The reader stands on the pair just read: its key names the block and its value is the
        // opening brace, which the callback checks before it reads on.
        readBlock(reader);
    }
    reader.Close();
}

// The pairs of one cost block; unknownMessage ends the program at any other key.
template <class TakePair>
void ReadCostBlock(CScriptReader& reader, const char* unknownMessage, TakePair takePair) {
    // A key with anything but a block after it changes nothing, and its value is ignored.
    if (!reader.GetValue().Is(kTokenOpenBrace)) return;
    while (reader.NextPair()) {
        // The callback answers whether it knows the key. It gives false only for an unknown one,
        // and that answer alone leads to the fatal error.
        if (!takePair(reader.GetKey().GetText(), reader.GetValue())) reader.Fail(unknownMessage);
    }
    return;
}

// Sizes and placement flags are cleared before the read, but build time, cost and manpower are
// not: a type whose block leaves one of those out keeps the value it already had.
void ReadBuildingCosts() {
    static constexpr const char* kMessage = "Unknown Type in building_costs.txt";
    // Sizes and placement flags belong to the game being loaded: a type whose block leaves
    // them out has none.
    std::fill(std::begin(g_buildingSize), std::end(g_buildingSize), 0.0f);
    std::fill(std::begin(g_buildingOnlyInProvinces), std::end(g_buildingOnlyInProvinces), false);
    std::fill(std::begin(g_buildingInAlliedProvinces), std::end(g_buildingInAlliedProvinces), false);
    ReadTopLevelBlocks("db\\building_costs.txt", [](CScriptReader& reader) {
        const int type = DevelopmentBuildingTypeFromKeyword(reader.GetKey().GetText());
        // The type indexes the building arrays below, so it must lie from 1 to
        // kProductionBuildingTypes - 1. Type 0, a negative type and any type past the production
        // range end the program before anything is stored.
        if (type <= 0 || type >= kProductionBuildingTypes) reader.Fail(kMessage);
        ReadCostBlock(reader, kMessage, [type](const char* key, const CToken& value) {
            if (EqualNoCase(key, "buildtime"))
                g_buildingBuildTime[type] = static_cast<int16_t>(ParseScriptInt(value.GetText()));
            else if (EqualNoCase(key, "cost"))
                g_buildingCost[type] = ParseScriptFloat(value.GetText());
            else if (EqualNoCase(key, "manpower"))
                g_buildingManpower[type] = ParseScriptFloat(value.GetText());
            else if (EqualNoCase(key, "size"))
                g_buildingSize[type] = ParseScriptFloat(value.GetText());
            else if (EqualNoCase(key, "only_buildable_in_provinces"))
                g_buildingOnlyInProvinces[type] = EqualNoCase(value.GetText(), "yes");
            else if (EqualNoCase(key, "buildable_in_allied_provinces"))
                g_buildingInAlliedProvinces[type] = EqualNoCase(value.GetText(), "yes");
            else
                return false;
            // Reached after any known key, whatever its value was; only the last branch above
            // answers false.
            return true;
        });
    });
}

void ReadConvoyCosts() {
    static constexpr const char* kMessage = "Unknown Type in convoy_costs.txt";
    ReadTopLevelBlocks("db\\convoy_costs.txt", [](CScriptReader& reader) {
        const char* kind = reader.GetKey().GetText();
        // Transports are 0 and escorts 1. Any other kind gets 2, a slot that does not exist: its
        // block is still read and its keys checked, but the index tests below keep it from storing
        // anything.
        const int index = EqualNoCase(kind, "transports") ? 0 : EqualNoCase(kind, "escorts") ? 1 : 2;
        ReadCostBlock(reader, kMessage, [index](const char* key, const CToken& value) {
            if (EqualNoCase(key, "buildtime")) {
                if (index < 2) g_convoyBuildTime[index] = static_cast<int16_t>(ParseScriptInt(value.GetText()));
                return true;
            }
            if (EqualNoCase(key, "cost") || EqualNoCase(key, "size")) {
                // A value that is no finite number of 0 or more counts as 0.
                float number = ParseScriptFloat(value.GetText());
                // The finite test is needed beside the sign test because a NaN is not less than 0
                // and would otherwise pass. So -5 and NaN both become 0, while 2.5 stays.
                if (!std::isfinite(number) || number < 0.0f) number = 0.0f;
                // The key picks the array and the kind picks the slot: "size" under "escorts" goes
                // to g_convoySize[1].
                if (index < 2) (EqualNoCase(key, "cost") ? g_convoyCost : g_convoySize)[index] = number;
                return true;
            }
            // Manpower is accepted but stored nowhere. Any other key gives false here and so ends
            // the program.
            return EqualNoCase(key, "manpower");
        });
    });
}

void ReadCostList(const char* path, const char* unknownMessage, std::vector<float>& costs) {
    // Cleared before the file is opened, so a file that cannot be opened leaves an empty list and
    // not the costs of an earlier game.
    costs.clear();
    ReadTopLevelBlocks(path, [&](CScriptReader& reader) {
        // Both the diplomacy and the spy cost file are read through here, so the spy costs too
        // must stand under the key "diplomacy".
        if (!EqualNoCase(reader.GetKey().GetText(), "diplomacy")) reader.Fail(unknownMessage);
        if (reader.GetValue().Is(kTokenOpenBrace)) reader.ReadFloatList(costs);
    });
}

void ReadMiscFile() {
    // The values live in the global object, so without one the file is not even opened.
    if (!g_global) return;
    ReadTopLevelBlocks("db\\misc.txt", [](CScriptReader& reader) {
        const char* key = reader.GetKey().GetText();
        // The test for a block is part of each match below, so a known key with a plain value,
        // such as "economy = 5", falls through to the fatal error just as an unknown key does.
        const bool block = reader.GetValue().Is(kTokenOpenBrace);
        if (EqualNoCase(key, "research") && block)
            reader.ReadFloatArray(g_global->miscResearch, std::size(g_global->miscResearch));
        else if (EqualNoCase(key, "economy") && block)
            reader.ReadFloatArray(g_global->miscEconomy, std::size(g_global->miscEconomy));
        else if (EqualNoCase(key, "combat") && block)
            reader.ReadFloatArray(g_global->miscCombat, std::size(g_global->miscCombat));
        else
            reader.Fail("Unknown Type 'misc.txt'");
    });
}

}  // namespace

// The resource values and "misc.txt" go into the global object and are skipped when there is none;
// the cost tables are filled either way.
void LoadGameRuleFiles() {
    LoadIdeologyMatrix();
    ReadBuildingCosts();
    ReadConvoyCosts();
    ReadCostList("db\\diplo_costs.txt", "Unknown Type in 'diplo_costs.txt'", g_diplomaticActionCosts);
    if (g_global) g_global->LoadResourceValues();
    ReadCostList("db\\spy_costs.txt", "Unknown Type in 'spy_costs.txt'", g_spyMissionCosts);
    ReadMiscFile();
}
