#include "persistence/SavedCountryFigures.h"

#include "core/Diagnostics.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

CLSList* StrengthFiguresToScript(const CVQCountry& country) {
    auto* list = new CLSList;
    list->Add(Pair("land", new CLFloat(country.landStrength)));
    list->Add(Pair("naval", new CLFloat(country.navalStrength)));
    list->Add(Pair("air", new CLFloat(country.airStrength)));
    list->Add(Pair("fighters", new CLInteger(country.readyFighters)));
    return list;
}

namespace {

// The count starts every figure at 0.1 and only adds to it (printed with four decimals, so the
// least figure saved may read a hair below); no map holds units enough to come near the top,
// which keeps sums over every country and ratios of two figures finite.
constexpr float kLeastStrength = 0.0999f;
constexpr float kMostStrength = 1.0e7f;
constexpr int kMostFighters = 10000000;

}  // namespace

bool ReadStrengthFigures(CScriptReader& reader, const char* blockName, SStrengthFigures& figures) {
    bool sound = true;
    while (reader.NextPairInBlock(blockName)) {
        const char* key = reader.GetKey().GetText();
        const bool block = reader.GetValue().Is(kTokenOpenBrace);
        if (EqualNoCase(key, "land"))
            sound &= reader.ReadNumberInRange(figures.land, kLeastStrength, kMostStrength);
        else if (EqualNoCase(key, "naval"))
            sound &= reader.ReadNumberInRange(figures.naval, kLeastStrength, kMostStrength);
        else if (EqualNoCase(key, "air"))
            sound &= reader.ReadNumberInRange(figures.air, kLeastStrength, kMostStrength);
        else if (EqualNoCase(key, "fighters"))
            sound &= reader.ReadNumberInRange(figures.fighters, 0, kMostFighters);
        else
            ReportParsingErrorAtToken("An unknown key in the strength figures:", key, reader.GetStream());
        if (block) reader.SkipBlock();
    }
    return sound;
}

namespace {

struct SPending {
    std::vector<std::pair<int, int>> reach;
    bool strength = false;
    int fallback = 0;
};

std::array<SPending, kCountryCount>& Pending() {
    static std::array<SPending, kCountryCount> pending;
    return pending;
}

SPending* PendingOf(const CVQCountry& country) {
    const int index = country.GetIndex();
    return index >= 0 && index < kCountryCount ? &Pending()[static_cast<size_t>(index)] : nullptr;
}

// A search gives (200 - cost + 5) * 100 for a province it reaches at a cost of 0 to 200, else 0.
constexpr int kMostSupplyReach = 20500;

int ReachSlots() { return std::clamp(g_provinceCount, 0, kCountryProvinceSlots); }

// The entries (province, standing value) where the standing table differs from a search on the
// game as a load gives it back: the load's start sets the fallback capital to the capital before
// it searches. The search changes only the country's table and capitals, which are put back.
std::vector<std::pair<int, int>> DifferencesFromAFreshSearch(CVQCountry& country) {
    const int slots = ReachSlots();
    const std::vector<int> standing(country.supplyReach, country.supplyReach + slots);
    const int capital = country.capital;
    const int fallback = country.capitalFallback;
    const bool fallbackSaved = SavesCapitalFallback(country);
    country.UpdateCapitalFallback();
    if (fallbackSaved) country.capitalFallback = fallback;
    CVQLogisticPath search;
    search.FindForCountry(&country);
    std::vector<std::pair<int, int>> differences;
    for (int id = 0; id < slots; ++id)
        if (country.supplyReach[id] != standing[static_cast<size_t>(id)]) differences.emplace_back(id, standing[static_cast<size_t>(id)]);
    std::copy(standing.begin(), standing.end(), country.supplyReach);
    country.capital = capital;
    country.capitalFallback = fallback;
    return differences;
}

// A whole number without sign, decimals or exponent.
bool IsWholeNumber(const CToken& token) {
    const char* text = token.GetText();
    if (!token.Is(kTokenNumber) || !*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

}  // namespace

CLSList* SupplyReachToScript(CVQCountry& country) {
    const std::vector<std::pair<int, int>> differences = DifferencesFromAFreshSearch(country);
    if (differences.empty()) return nullptr;
    auto* list = new CLSList;
    for (const auto& [id, value] : differences) {
        list->Add(new CLInteger(id));
        list->Add(new CLInteger(value));
    }
    return list;
}

void ReadSupplyReach(CScriptReader& reader, const CVQCountry& country) {
    SPending* pending = PendingOf(country);
    CTokenStream& stream = reader.GetStream();
    std::vector<int> numbers;
    for (;;) {
        if (stream.Peek().Is(kTokenEnd)) break;
        stream.Next();
        const CToken& token = stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) break;
        if (token.Is(kTokenComma)) continue;
        if (!IsWholeNumber(token)) {
            // The pairs after it could no longer be told apart: the rest is dropped.
            ReportParsingErrorAtToken("A supply reach entry is no whole number; the rest of the list is dropped:",
                                      token.GetText(), stream);
            if (token.Is(kTokenOpenBrace)) reader.SkipBlock();
            reader.SkipBlock();
            break;
        }
        const std::string text = token.GetText();
        // Past 32 bits a number is out of every range below.
        numbers.push_back(text.size() > 10 ? INT_MAX : static_cast<int>(std::min<int64_t>(std::stoll(text), INT_MAX)));
        if (numbers.size() % 2 != 0) continue;
        const int id = numbers[numbers.size() - 2];
        const int value = numbers.back();
        if (id >= ReachSlots())
            ReportParsingErrorAtToken("A supply reach entry names a province beyond the map:", std::to_string(id).c_str(),
                                      stream);
        else if (value > kMostSupplyReach)
            ReportParsingErrorAtToken("A supply reach value beyond what a search gives:", std::to_string(value).c_str(),
                                      stream);
        else if (pending)
            pending->reach.emplace_back(id, value);
    }
    if (numbers.size() % 2 != 0)
        ReportParsingErrorAtToken("The supply reach list ends with a province without its value:",
                                  std::to_string(numbers.back()).c_str(), stream);
}

void PutBackSavedSupplyReach(CVQCountry& country) {
    SPending* pending = PendingOf(country);
    if (!pending) return;
    for (const auto& [id, value] : pending->reach) country.supplyReach[id] = value;
    pending->reach.clear();
}

bool SavesCapitalFallback(const CVQCountry& country) {
    if (country.capitalFallback <= 0 || country.capitalFallback >= g_provinceCount) return false;
    return country.capitalFallback != country.capital ||
           (country.MustResetCapital() && !country.controlledprovinces.empty());
}

void NoteSavedCapitalFallback(const CVQCountry& country, int province) {
    if (SPending* pending = PendingOf(country)) pending->fallback = province;
}

int PutBackSavedCapitalFallback(CVQCountry& country) {
    SPending* pending = PendingOf(country);
    if (!pending || pending->fallback <= 0) return 0;
    country.capitalFallback = std::exchange(pending->fallback, 0);
    return country.capitalFallback;
}

void NoteSavedStrength(const CVQCountry& country) {
    if (SPending* pending = PendingOf(country)) pending->strength = true;
}

bool TakeSavedStrengthNote(const CVQCountry& country) {
    SPending* pending = PendingOf(country);
    return pending && std::exchange(pending->strength, false);
}

void ForgetSavedCountryFigures() {
    for (SPending& pending : Pending()) pending = SPending();
}
