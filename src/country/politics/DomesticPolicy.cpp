/*
 * Holds a country's policy sliders and works out when they may move, what a move costs in dissent
 * and what each position brings. Scripts write positions as 1 to 10 while the code counts from 0
 * to 9, and Read and ToScript shift between the two. The lock date kept by CBoostable feeds both
 * the permission and the price of a change, together with tunable figures from the global rules.
 * The government type is looked up in one shared matrix by the democratic and political-left
 * positions, so LoadIdeologyMatrix has to run before the types can differ.
 */
#include "country/politics/DomesticPolicy.h"

#include "core/ExcelParse.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/Personality.h"

#include <algorithm>
#include <cmath>

// The first index is the democratic position, the second the political-left one. Until the table
// is loaded every pair gives 4, the same answer Category gives for positions off the matrix.
int g_ideologyMatrix[10][10] = {
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
};
// When set, sliders may move at any time and without dissent, whatever the lock date says.
bool g_policyChangesFree = false;

namespace {

constexpr int32_t kKeyDate = 266;
// The order must match the slider numbers: PolicySliderFromKeyword returns the place in this array
// as the slider, and ToScript picks the key by slider.
constexpr int32_t kSliderKeys[kPolicySliderCount] = {1024, 1025, 1026, 1027, 1028, 1029, 1030};

// These are places in miscEconomy, not the figures themselves.
constexpr int kEconomyLockDays = 84;
constexpr int kEconomyDissentAtOnce = 88;
constexpr int kEconomyDissentAfterLock = 89;
constexpr int kEconomyHumanDissentLimit = 90;

// Indexed by slider, then 0 for the left end and 1 for the right; the entries are text keys, not
// display names.
constexpr const char* kSliderEnds[kPolicySliderCount][2] = {
    {"DOMNAME_DEM_L", "DOMNAME_DEM_R"}, {"DOMNAME_POL_L", "DOMNAME_POL_R"},
    {"DOMNAME_FRE_L", "DOMNAME_FRE_R"}, {"DOMNAME_FRM_L", "DOMNAME_FRM_R"},
    {"DOMNAME_PRO_L", "DOMNAME_PRO_R"}, {"DOMNAME_DEF_L", "DOMNAME_DEF_R"},
    {"DOMNAME_INT_L", "DOMNAME_INT_R"},
};

// Without the global rules each figure reads as 0, which is one way GetChangeDissent can meet a
// lock length of zero.
float Economy(int index) {
    return g_global ? g_global->miscEconomy[index] : 0.0f;
}

// x of a position: -5..4.
int Offset(int position) {
    return position - 5;
}
// x': the offset without a middle, -5..-1 and 1..5.
int Step(int position) {
    // Position 4 gives -1 and position 5 gives 1, so a slider has no neutral place on this scale.
    const int x = Offset(position);
    return x >= 0 ? x + 1 : x;
}

int Category(int democratic, int politicalLeft) {
    // The bounds matter because GetEffectsText passes a position plus delta, which can fall to -1
    // or reach 10.
    if (democratic < 0 || democratic > 9 || politicalLeft < 0 || politicalLeft > 9) return 4;
    return g_ideologyMatrix[democratic][politicalLeft];
}

// Whole days from today to the lock date.
int DaysToLock(const CGameDate& lock) {
    // The result is negative once the lock date has passed.
    return lock.GetTotalDays() - GetCurrentDate().GetTotalDays();
}

void AppendLine(std::string& text, const char* key, double number) {
    number += 0.0;  // the figures are whole-number products: no negative zero
    // Only the plus sign is supplied here; a negative number brings its own minus, and zero gets
    // neither.
    text += FormatText(g_text.Lookup(key), number > 0.0 ? "+" : "", number);
    text += '\n';
}

void AppendText(std::string& text, const char* key) {
    text += g_text.Lookup(key);
    text += '\n';
}

}  // namespace

// The policy's own ToScript takes this new list and appends the sliders to it.
CLSList* CBoostable::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeyDate, date.ToScript()));
    return list;
}

bool CBoostable::IsChangeAllowed() const {
    // The comparison is by hours and includes the lock's last hour, so a change is allowed from
    // that hour on.
    return GetCurrentDate().GetTotalHours() >= date.GetTotalHours();
}

// An unknown slider reads as 0 here and is ignored by SetSlider.
int CVQDomesticPolicy::GetSlider(int slider) const {
    switch (slider) {
        case kSliderDemocratic:
            return democratic;
        case kSliderPoliticalLeft:
            return political_left;
        case kSliderFreedom:
            return freedom;
        case kSliderFreeMarket:
            return free_market;
        case kSliderProfessionalArmy:
            return professional_army;
        case kSliderDefenseLobby:
            return defense_lobby;
        case kSliderInterventionism:
            return interventionism;
        default:
            return 0;
    }
}

void CVQDomesticPolicy::SetSlider(int slider, int position) {
    switch (slider) {
        case kSliderDemocratic:
            democratic = position;
            break;
        case kSliderPoliticalLeft:
            political_left = position;
            break;
        case kSliderFreedom:
            freedom = position;
            break;
        case kSliderFreeMarket:
            free_market = position;
            break;
        case kSliderProfessionalArmy:
            professional_army = position;
            break;
        case kSliderDefenseLobby:
            defense_lobby = position;
            break;
        case kSliderInterventionism:
            interventionism = position;
            break;
        default:
            break;
    }
}

int CVQDomesticPolicy::GetGovernmentType() const {
    return Category(democratic, political_left);
}

bool CVQDomesticPolicy::IsChangeAllowed() const {
    if (g_policyChangesFree || CBoostable::IsChangeAllowed()) return true;
    const int d = DaysToLock(date);
    const float lockDays = Economy(kEconomyLockDays);
    if (static_cast<float>(d) == lockDays) return false;  // changed today
    // A computer player waits until less than a third of the lock is left: of 365 days that is
    // about 121.7, so it may move with 121 days to go but not with 122.
    if (m_owner && m_owner->IsAI()) return lockDays / 3.0f > static_cast<float>(d);
    // Others may break the lock from the next day on, as long as dissent is below the limit;
    // GetChangeDissent sets the price. Without an owner dissent counts as 0.
    return Economy(kEconomyHumanDissentLimit) > (m_owner ? m_owner->dissent : 0.0f);
}

float CVQDomesticPolicy::GetChangeDissent() const {
    // Computer-run countries change policy for free. Asked by the table every machine shares: a
    // network client holds plain countries where the host holds computer players.
    if (g_policyChangesFree || (m_owner && !IsHumanCountry(m_owner->GetIndex()))) return 0.0f;
    const float afterLock = Economy(kEconomyDissentAfterLock);
    if (date.GetTotalHours() < GetCurrentDate().GetTotalHours()) return afterLock;
    const float lockDays = Economy(kEconomyLockDays);
    // Without a lock length there is no share of it left to pay for.
    if (!(lockDays > 0.0f)) return afterLock;
    const float d = static_cast<float>(DaysToLock(date));
    // The price slides evenly from the full figure down to the after-lock one. With a lock of 300
    // days, 150 left, 10 at once and 2 after the lock, it is 2 + 0.5 * 8 = 6.
    return afterLock + d / lockDays * (Economy(kEconomyDissentAtOnce) - afterLock);
}

float CVQDomesticPolicy::GetRequiredBelligerence(int delta) const {
    if (democratic < 5) return 0.0f;
    // With interventionism 3 and delta 0 this is 60 - 1 = 59. At position 9 the product is 0, so
    // the floor of 2 applies and leaves 1.
    const float c = std::round(std::max(2.0f, static_cast<float>((9 - interventionism - delta) * 10))) - 1.0f;
    float s = 0.0f;
    // An unknown modifier name leaves the sum at 0, and the range check keeps it from indexing
    // outside the lists.
    const int kind = ModifierTypeFromText("do_war_bell_mod");
    if (m_owner && kind >= 0 && kind < kModifierKindCount)
        s = SumModifiersOfList(m_owner->GetIndex(), g_modifiers.lists[kind]);
    // Modifiers scale the figure: a sum of -0.25 turns 59 into 44.25. The floor of 0.01 keeps
    // large reductions from making it zero or negative.
    return c * std::max(0.01f, s + 1.0f);
}

float CVQDomesticPolicy::GetConsumerGoodsFactor() const {
    // Free market 7 is step 3 and gives 1.12. Defense lobby 3 is offset -2 and adds 0.20, making
    // 1.32; from position 5 up the lobby adds nothing.
    float factor = 1.0f + 4.0f * static_cast<float>(Step(free_market)) / 100.0f;
    const int lobby = Offset(defense_lobby);
    if (lobby < 0) factor += -10.0f * static_cast<float>(lobby) / 100.0f;
    return factor;
}

std::string CVQDomesticPolicy::GetEffectsText(int slider, int delta) const {
    std::string text;
    // The text previews the position after a move of delta, and the policy itself stays unchanged.
    const int s = GetSlider(slider) + delta;
    const double x = Offset(s);
    const double step = Step(s);
    switch (slider) {
        case kSliderDemocratic:
            AppendText(text, IsDemocraticGovernment(Category(s, political_left)) ? "DOMESTIC_DEM_DEM"
                                                                                 : "DOMESTIC_DEM_ADEM");
            // The factor stretches positions 0 to 9 over roughly 0 to 10.
            AppendLine(text, "DOMESTIC_DOW_COST", s * 1.1111112);
            AppendLine(text, "DOMESTIC_PART_RISK", -step);
            AppendLine(text, "DOMESTIC_CG_DEMAND", 4 * step);
            break;
        case kSliderPoliticalLeft:
            AppendText(text, IsDemocraticGovernment(Category(democratic, s)) ? "DOMESTIC_DEM_DEM"
                                                                             : "DOMESTIC_DEM_ADEM");
            AppendText(text, "DOMESTIC_POL_GOV");
            break;
        case kSliderFreedom:
            AppendLine(text, "DOMESTIC_FRE_DISN", 10 * x);
            AppendLine(text, "DOMESTIC_FRE_DISO", -10 * x);
            AppendLine(text, "DOMESTIC_FRE_CINT", -10 * x);
            AppendLine(text, "DOMESTIC_DISSENT_GROWTH", 2 * step);
            AppendLine(text, "DOMESTIC_TEAM_SALARY", 4 * step);
            AppendLine(text, "DOMESTIC_ARMY_SALARY", 4 * step);
            break;
        case kSliderFreeMarket:
            AppendLine(text, "DOMESTIC_FRM_CGM", 4 * step);
            // A step is never 0, so exactly one of these two lines appears.
            if (step > 0) AppendLine(text, "DOMESTIC_FRM_PRC", -4 * step);
            if (step < 0) AppendLine(text, "DOMESTIC_FRM_IC", -5 * step);
            AppendLine(text, "DOMESTIC_TEAM_SALARY", 5 * step);
            AppendLine(text, "DOMESTIC_ARMY_SALARY", 5 * step);
            AppendLine(text, "DOMESTIC_UPG_COST", -5 * step);
            AppendLine(text, "DOMESTIC_CG_DEMAND", 4 * step);
            break;
        case kSliderProfessionalArmy:
            AppendLine(text, "DOMESTIC_GEARING_BONUS", -2 * step);
            AppendLine(text, "DOMESTIC_ORG_BONUS", 2 * step);
            AppendLine(text, "DOMESTIC_ARMY_SALARY", 4 * step);
            // This one counts down from the raw position: 50 at position 0, 5 at position 9.
            AppendLine(text, "DOMESTIC_UPG_COST", (10 - s) * 5.0);
            break;
        case kSliderDefenseLobby:
            if (x >= 0) AppendLine(text, "DOMESTIC_DEF_PRC", -4 * step);
            if (x < 0) AppendLine(text, "DOMESTIC_DEF_CGM", -10 * x);
            AppendLine(text, "DOMESTIC_DISSENT_GROWTH", -2 * step);
            AppendLine(text, "DOMESTIC_PRA_MAN", 2 * step);
            break;
        case kSliderInterventionism:
            AppendLine(text, "DOMESTIC_INT_COST", -10 * x);
            AppendLine(text, "DOMESTIC_INT_REL", -20 * x);
            AppendLine(text, "DOMESTIC_DOW_COST", (9 - s) * 1.1111112);
            AppendLine(text, "DOMESTIC_CG_DEMAND", (10 - s) * 10.0);
            if (democratic >= 5) {
                text += FormatText(g_text.Lookup("DOMESTIC_REQ_BELLIGERENCE"),
                                   static_cast<int>(GetRequiredBelligerence(delta)));
                text += '\n';
                const bool atWar = m_owner && m_owner->GetWarSummary() != 0;
                AppendText(text,
                           atWar || interventionism >= 5 ? "DOMESTIC_CAN_ALLY" : "DOMESTIC_CANNOT_ALLY");
            }
            break;
        default:
            break;
    }
    return text;
}

int CVQDomesticPolicy::Read(CScriptReader* reader) {
    // Keys may come in any order; a repeated slider keeps its last value, and one not named keeps
    // what it had.
    while (reader->NextPairInBlock(nullptr)) {
        const int32_t key = reader->GetKey().GetId();
        const bool isBlock = reader->GetValue().Is(kTokenOpenBrace);
        if (key == kKeyDate && isBlock) {
            date.Read(*reader);
            continue;
        }
        const int slider = PolicySliderFromKeyword(key);
        if (slider == kPolicySliderCount || isBlock) reader->Fail("unknown lhs in policy");
        // Held to the file's 1-10 before the shift, so no figure of the file can overflow it.
        SetSlider(slider, std::clamp(ParseScriptInt(reader->GetValue().GetText()), 1, 10) - 1);
    }
    return 0;
}

CLSList* CVQDomesticPolicy::ToScript() {
    CLSList* list = CBoostable::ToScript();
    for (int slider = 0; slider < kPolicySliderCount; ++slider)
        list->Add(new CLSymbol(kSliderKeys[slider], new CLInteger(GetSlider(slider) + 1)));
    return list;
}

void LoadIdeologyMatrix() {
    CExcelParse table("db\\ideology_matrix.csv");
    // If the table cannot be opened, the matrix keeps its present values.
    if (!table.IsOpen()) return;
    table.SkipLines(1);
    int row = 0;
    char cell[64];
    while (row < 10) {
        const bool more = table.ReadCell(cell);
        // A last cell that holds text is still used even when the read reports the end.
        if (!more && !cell[0]) break;
        if (EqualNoCase(cell, "EOF")) break;
        if (cell[0] == '#') {
            // The rest of a comment line is skipped only if the cell ended at a separator. After a
            // line end the skip would swallow the next row.
            if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator && !table.SkipLines(1)) break;
            continue;
        }
        // Rows run from democratic 9 down to 0, cells from political_left 9 down to 0.
        const int democratic = 9 - row;
        for (int column = 0; column < 10; ++column) {
            if (column > 0) {
                // A short row must not read on into the next line, so its remaining cells are
                // looked up as empty names.
                if (table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator)
                    cell[0] = '\0';
                else
                    table.ReadCell(cell);
            }
            // The table runs backwards: its first cell lands in [9][9], the second in [9][8].
            g_ideologyMatrix[democratic][9 - column] = MinisterCategoryFromShortName(cell);
        }
        ++row;
        if (table.GetLastCellEnd() == CExcelParse::ECellEnd::EndOfFile) break;
        // Cells beyond the tenth are skipped so that the next read starts on a new row.
        if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator && !table.SkipLines(1)) break;
    }
}

// An unknown keyword gives kPolicySliderCount, the place past the last key, which Read uses as its
// failure test.
int PolicySliderFromKeyword(int32_t keywordId) {
    const int32_t* found = std::find(std::begin(kSliderKeys), std::end(kSliderKeys), keywordId);
    return static_cast<int>(found - std::begin(kSliderKeys));
}

const char* PolicySliderLeftName(int slider) {
    // Callers must expect null for a slider out of range; the right-hand name follows the same
    // rule.
    if (slider < 0 || slider >= kPolicySliderCount) return nullptr;
    return g_text.Lookup(kSliderEnds[slider][0]);
}

const char* PolicySliderRightName(int slider) {
    if (slider < 0 || slider >= kPolicySliderCount) return nullptr;
    return g_text.Lookup(kSliderEnds[slider][1]);
}
