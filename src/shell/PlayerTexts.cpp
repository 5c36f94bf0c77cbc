// The player's shared text makers: the delayed texts of the status-bar fields, the strength
// listing of the player's units and the short form of large status numbers. They only read the
// country and its units.
#include "shell/Player.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/ProductionCosts.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Global.h"

#include <algorithm>

namespace {

constexpr size_t kUnitListTextSize = 8192;
constexpr size_t kDivisionLineSize = 256;
constexpr int kFirstThousand = 99999;
// The status-bar fields that show a resource's tooltip, with the resource number they ask.
constexpr int kResourceOfField[10] = {0, 2, 3, 4, -1, 1, -1, 5, -1, -1};
constexpr int kManpowerField = 4;
constexpr int kIcField = 6;
constexpr int kDissentField = 8;
constexpr int kTcField = 9;
constexpr int kManpowerAgeingValue = 45;  // the rules' economy value of the daily manpower ageing
constexpr int kOffMapIcSlot = 1;          // industrial capacity among the off-map values

// Appends while the text fits a buffer of that size with its terminator; the rest is cut.
void AppendBounded(std::string& text, const std::string& piece, size_t size) {
    if (text.size() + 1 >= size) return;
    text.append(piece, 0, size - 1 - text.size());
}

std::string Line(const char* key, float value) { return FormatText(g_text.Lookup(key), value); }

std::string ManpowerBreakdown(const CVQCountry& country) {
    const float demand = country.GetManpowerDemand();
    const float free = country.manpower;
    std::string text = Line("MANPOWER_TOTAL", free + demand);
    auto add = [&text](const std::string& line) { text += "\n" + line; };
    add(Line("MANPOWER_STATIC", demand));
    add(Line("MANPOWER_MILITARY", country.GetReinforcementManpower()));
    add(Line("MANPOWER_PROVINCIAL", country.GetBuildingManpower()));
    add(Line("MANPOWER_DEVELOPMENT", country.GetProductionManpower()));
    add(Line("MANPOWER_FREE", free));
    add(Line("MANPOWER_DRO", country.GetProvinceManpowerIncome()));
    const float ageing = (demand + free) * MiscEconomy(kManpowerAgeingValue);
    add(Line("MANPOWER_AGE", ageing));
    // The day's change so far and the change the next day brings.
    const float changeToday = country.manpower - country.previousStocks[6];
    add(FormatText(g_text.Lookup("MANPOWER_DC"), changeToday, country.GetProvinceManpowerIncome() - ageing));
    if (g_global && !g_global->ruleProduction) {
        add(Line("MANPOWER_IC_USE", country.icBase - country.GetFreeIc()));
    } else if (const float offMap = country.offMapProduction[kOffMapIcSlot]; offMap != 0.0f) {
        add(Line("RES_OFFMAP", offMap));
    }
    return text;
}

}  // namespace

std::string CVQPlayer::GetStatusBarText(int field) const {
    if (field < 0 || field > 9) return {};
    if (const int resource = kResourceOfField[field]; resource >= 0) return GetResourceTooltip(resource);
    switch (field) {
        case kManpowerField:
            return ManpowerBreakdown(*this);
        case kIcField:
            return GetIcTooltip();
        case kDissentField:
            return FormatText(g_text.Lookup("DAILY_DISSENT"), GetDailyDissentChange(consumer));
        case kTcField:
            return GetTcTooltip();
        default:
            return {};
    }
}

std::string FormatStatusNumber(int n) {
    if (n <= kFirstThousand) return FormatText("%d", n);
    const int thousands = n / 1000 + (n % 1000 >= 500 ? 1 : 0);
    return FormatText("%d%s", thousands, g_text.Lookup("CHAR_THOUSAND"));
}

void FormatUnitListStrengths(const CVQUnitList& units, std::string& text) {
    const int player = g_player ? g_player->GetIndex() : -1;
    bool first = true;
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_owner != player) continue;
        if (!first) AppendBounded(text, "\n", kUnitListTextSize);
        first = false;
        float strength = 0.0f;
        for (const auto& division : unit->m_divisions) strength += division->m_strength;
        AppendBounded(text, FormatText("%s        (%.f/%.f)", unit->GetName(), strength, unit->GetAverageOrganisation()),
                      kUnitListTextSize);
        if (unit->IsArmy() && unit->m_digIn > 0)
            AppendBounded(text, FormatText(g_text.Lookup("DIGIN_MSG"), unit->m_digIn),
                          kUnitListTextSize);
        for (const auto& division : unit->m_divisions) {
            std::string line = FormatText("\n- %s (%.f/%.f)  %s", division->GetName(), division->m_strength,
                                          division->m_organisation, GetDivisionTypeShortName(division->m_type));
            if (!division->HasNoBrigade()) line += FormatText("-%s", GetBrigadeTypeShortName(division->GetBrigadeType(0)));
            line.resize(std::min(line.size(), kDivisionLineSize - 1));
            AppendBounded(text, line, kUnitListTextSize);
        }
    }
}
