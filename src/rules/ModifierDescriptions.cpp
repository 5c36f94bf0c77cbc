/*
 * Turns the modifier items of one personality or idea into lines of display text.
 * DescribeModifiers walks the kinds in order and gives each kind a CDescription that knows the
 * kind's neutral value; DescribeItem sets the amount of an item there and then picks the wording
 * by kind and item class. The amount has to be set before a line is added, because the line
 * methods read it from the object. Labels come from g_text, and the item lists, technologies and
 * action costs are read from shared tables that must be filled beforehand.
 */
#include "rules/ModifierDescriptions.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Development.h"
#include "military/DivisionTemplate.h"
#include "rules/ModifierItem.h"
#include "rules/Modifiers.h"
#include "rules/Personality.h"
#include "rules/Technology.h"

#include <cmath>
#include <iterator>

// Indexed by action number, in the order of kDiplomaticActionKeys. An action past the end of the
// vector is shown with a base cost of 0.
std::vector<float> g_diplomaticActionCosts;

namespace {

constexpr size_t kDescriptionSize = 16384;
constexpr size_t kLineSize = 4096;
// A backslash and a percent sign. It goes into the lines as a %s argument, so the formatter does
// not take its percent sign for a directive.
constexpr const char* kPercent = "\\%";
// The plus-minus sign as one Latin-1 byte; in UTF-8 it would take two bytes.
constexpr const char* kPlusMinus = "\xB1";

// The position is the mission number, 0 to 16, in the same order as kSpyMissions in
// ModifierItem.cpp. A change of order in one table needs the same change in the other, or items
// get the wrong label.
constexpr const char* kSpyMissionKeys[] = {
    "SPY_CHANGE_MODE_SLEEP", "SPY_STEAL_TECH",          "SPY_MINISTER_ASSASSINATION", "SPY_INCREASE_INTELLIGENCE_FOUNDING",
    "SPY_SMEAR_CAMPAIGN",    "SPY_COUP",                "SPY_SABOTAGE_INDUSTRY",      "SPY_NUCLEAR_SABOTAGE",
    "SPY_FOUND_PARTISANS",   "SPY_DESTROY_AA",          "SPY_DESTROY_FLEET_BASE",     "SPY_DESTROY_AIR_BASE",
    "SPY_MASSMEDIA",         "SPY_DISRUPT_TECHTEAM",    "SPY_CHANGE_MODE",            "SPY_COUNTER_ESPIONAGE",
    "SPY_NAVAL_INTELLIGENCE",
};

// The position is the action number, 0 to 27. It must keep the order of kDiplomaticActions, which
// turns script words into these numbers, and of g_diplomaticActionCosts.
constexpr const char* kDiplomaticActionKeys[] = {
    "DIP_DECLARE_WAR",         "DIP_OFFER_ALLIANCE",          "DIP_BRING_TO_ALLIANCE",     "DIP_JOIN_ALLIANCE",
    "DIP_LEAVE_ALLIANCE",      "DIP_BAN_FROM_ALLIANCE",       "DIP_INFLUENCE_NATION",      "DIP_COUP_NATION",
    "DIP_ASK_FOR_MILITARY_ACCESS", "DIP_CANCEL_MILITARY_ACCESS", "DIP_REVOKE_MILITARY_ACCESS", "DIP_ASSUME_MILITARY_CONTROL",
    "DIP_CANCEL_MILITARY_CONTROL", "DIP_SEND_EXPEDITIONARY_FORCE", "DIP_GUARANTEE_INDEPENDENCE", "DIP_ANNEX_NATION",
    "DIP_PUPPET_REGIME",       "DIP_DEMAND_TERRITORY",        "DIP_TRADE",                 "DIP_OFFER_NON_AGGRESSION",
    "DIP_CANCEL_NA",           "DIP_OFFER_TA",                "DIP_CANCEL_TA",             "DIP_CANCEL_PT",
    "DIP_SUE_FOR_PEACE",       "DIP_RELEASE_PUPPET",          "LIBERATE_NATION",           "DONTSENDFORCES",
};

// Kinds 20 to 34: one A line each.
constexpr const char* kPlainKindKeys[] = {
    "T_ARMY_INTELLIGENCE", "T_INTEL_DIFF",           "EE_SUPPLY_CONSUMPTION", "T_ESE",
    "T_LEADER_XP",         "T_DIVISION_XP",          "T_COLONIAL_MP",         "T_COLONIAL_IC",
    "T_STAND_GROUND_DISSENT", "T_RETOOLING_TIME",    "T_RETOOLING_COST",      "T_GEARING_SPEED",
    "T_GEARING_MAX",       "T_MILITARY_SALARIES",    "T_REMOTE_PLACEMENT_MIN_IC",
};

// Labels for the production categories 0 to 5, in the order of kProductionCategories.
constexpr const char* kCategoryKeys[] = {"CG_NEED", "T_IC", "SUPPLY_IRO", "REINFORCEMENT_COST", "UPGRADE_COST",
                                         "INFRA_REBUILD_COST"};
// Labels for resources 0 to 4. The script words also know "supplies" as number 5, which has no
// label here and therefore prints no line.
constexpr const char* kResourceKeys[] = {"OIL_PRODUCTION", "ENERGY_PRODUCTION", "METAL_PRODUCTION",
                                         "RARE_MATERIALS_PRODUCTION", "MONEY_PRODUCTION"};
// The order of the lines for an item that covers all resources: money, energy, metal, rare
// materials, oil.
constexpr int kAllResourcesOrder[] = {4, 1, 2, 3, 0};

// Gives null for an index outside the table, including the -1 of items without a sub-value. The
// size is deduced from the array, so the range grows with the table.
template <size_t N>
const char* KeyAt(const char* const (&table)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : nullptr;
}

const char* SpyMissionKey(int mission) {
    // Every mission outside the table takes the counter-espionage wording.
    const char* key = KeyAt(kSpyMissionKeys, mission);
    return key ? key : "SPY_COUNTER_ESPIONAGE";
}

const char* Text(const char* key) {
    return g_text.Lookup(key);
}

// The number and sign of one item: the percentage away from the neutral value of its kind.
struct SAmount {
    const char* sign = "";
    int percent = 0;
};

// The percentage is rounded rather than cut: 1.15 is stored as a float slightly below 1.15, and
// truncation would give 14. With neutral 1, an effect of 1.1 gives "+" and 10, while 0.9 gives -10
// and an empty sign, because the number brings its own minus. The sign follows the exact effect,
// so 1.001 reads +0 and only the neutral value itself gets the plus-minus sign.
SAmount AmountOf(float effect, float neutral) {
    SAmount amount;
    amount.percent = static_cast<int>(std::lround((static_cast<double>(effect) - neutral) * 100.0));
    amount.sign = effect < neutral ? "" : effect == neutral ? kPlusMinus : "+";
    return amount;
}

// Collects the lines of one modifier kind. The amount stays in force until the next SetAmount,
// which lets an item that covers a whole table print many lines with the same number.
class CDescription {
public:
    explicit CDescription(float neutral) : m_neutral(neutral) {}

    void SetAmount(const SAmount& amount) { m_amount = amount; }

    // T: the localised text itself is the format.
    void T(const char* key) { Add(FormatText(Text(key), m_amount.sign, m_amount.percent)); }
    // D: the same, with the fraction.
    void D(const char* key) { Add(FormatText(Text(key), m_amount.sign, m_amount.percent / 100.0)); }
    void A(const char* key) { Add(FormatText("- %s:  %s%d%s\n", Text(key), m_amount.sign, m_amount.percent, kPercent)); }
    void B(const char* key, const char* second) {
        Add(FormatText("- %s (%s):  %s%d%s\n", Text(key), Text(second), m_amount.sign, m_amount.percent, kPercent));
    }
    // The name is shown as given and only the key is looked up. A null or empty name prints
    // nothing, so callers can loop over a range of type numbers that has gaps.
    void N(const char* name, const char* key) {
        if (!name || !*name) return;
        Add(FormatText("- %s %s:  %s%d%s\n", name, Text(key), m_amount.sign, m_amount.percent, kPercent));
    }
    void C(const char* key) {
        Add(FormatText("- %s:  %s%d%s %s\n", Text(key), m_amount.sign, m_amount.percent, kPercent, Text("T_CHANCE")));
    }
    void G(const char* key, const char* government) {
        Add(FormatText("- %s (%s):  %s%d%s %s\n", Text(key), Text(government), m_amount.sign, m_amount.percent,
                       kPercent, Text("T_CHANCE")));
    }
    // Cuts the single line first and the collected text second. A line that is cut loses its line
    // break; once the text is full, further lines change nothing.
    void Add(std::string line) {
        if (line.size() >= kLineSize) line.resize(kLineSize - 1);
        m_text += line;
        if (m_text.size() >= kDescriptionSize) m_text.resize(kDescriptionSize - 1);
    }

    float Neutral() const { return m_neutral; }
    const std::string& GetText() const { return m_text; }

private:
    float m_neutral;
    SAmount m_amount;
    std::string m_text;
};

// Two independent tests give six wordings. democraticGovernment has a meaning only when
// checkGovernment is set, so the case without a government test is settled first.
const char* AllianceKey(const CMinisterModifierAcceptDiploItem& item) {
    if (!item.checkGovernment) return item.checkIdeology ? "ALLIANCE_W_CLOSE_IDEOLOGY" : "ALLIANCE_W_ALL";
    if (item.democraticGovernment)
        return item.checkIdeology ? "ALLIANCE_W_CLOSE_DEMOCRACIES" : "ALLIANCE_W_DEMOCRACIES";
    return item.checkIdeology ? "ALLIANCE_W_CLOSE_DICTATORSHIPS" : "ALLIANCE_W_DICTATORSHIPS";
}

const char* GovernmentKey(bool same) {
    return same ? "GOV_SAME" : "GOV_OTHER";
}

// The cost lines of a diplomatic cost item: the modified and the base cost of the action.
void DescribeCost(CDescription& out, const CMinisterModifierIntItem& item, int itemClass) {
    // An unknown action prints nothing. The return also keeps negative numbers away from the cost
    // vector, where the cast to size_t would make them huge.
    const char* action = KeyAt(kDiplomaticActionKeys, item.subValue);
    if (!action) return;
    const float base = item.subValue < static_cast<int>(g_diplomaticActionCosts.size())
                           ? g_diplomaticActionCosts[static_cast<size_t>(item.subValue)]
                           : 0.0f;
    // The effect is an offset from the full price: -0.25 on a base of 20 gives 0.75 * 20 = 15,
    // shown as "15 (20)". In the default rounding mode nearbyint takes halves to the even number,
    // so 2.5 becomes 2.
    const int modified = static_cast<int>(std::nearbyint((static_cast<double>(item.effect) + 1.0) * base));
    const int plain = static_cast<int>(std::nearbyint(static_cast<double>(base)));
    if (itemClass == 1) {
        out.Add(FormatText("- %s:  %d (%d)\n", Text(action), modified, plain));
        return;
    }
    // Classes 2 and 3 both pass through this cast, which requires the two-option class to derive
    // from the one-option class. The class number is the only check before the static casts.
    const auto& boolItem = static_cast<const CMinisterModifierIntBoolItem&>(item);
    const char* government = Text(GovernmentKey(boolItem.option1));
    if (itemClass == 2) {
        out.Add(FormatText("- %s (%s):  %d (%d)\n", Text(action), government, modified, plain));
        return;
    }
    const auto& twoItem = static_cast<const CMinisterModifierIntBool2Item&>(item);
    const char* weaker = Text(twoItem.option2 ? "GOV_WEAKER" : "GOV_NOT_WEAKER");
    // The brackets name only the conditions the item really sets: both, one, or no brackets at all
    // when the item holds for every target.
    if (twoItem.hasOption1 && twoItem.hasOption2)
        out.Add(FormatText("- %s (%s, %s):  %d (%d)\n", Text(action), government, weaker, modified, plain));
    else if (twoItem.hasOption1 || twoItem.hasOption2)
        out.Add(FormatText("- %s (%s):  %d (%d)\n", Text(action), twoItem.hasOption1 ? government : weaker, modified,
                           plain));
    else
        out.Add(FormatText("- %s:  %d (%d)\n", Text(action), modified, plain));
}

void DescribeItem(CDescription& out, const CMinisterModifierItem& item) {
    const int kind = item.kind;
    const int itemClass = item.GetItemClass();
    // Classes 1 to 3 carry a sub-value. For the others sub stays -1, which lies outside the label
    // tables and so selects no line.
    const auto* intItem = itemClass >= 1 && itemClass <= 3 ? static_cast<const CMinisterModifierIntItem*>(&item) : nullptr;
    const int sub = intItem ? intItem->subValue : -1;
    // Research bonuses read as shorter times: the percentage and its sign are negated.
    SAmount amount = AmountOf(item.effect, out.Neutral());
    if (kind == 36) {
        // With a neutral value of 0, an effect of 0.1 becomes -10 and takes the empty sign of
        // -0.1, so it reads -10; an effect of -0.1 reads +10.
        amount.percent = -amount.percent;
        amount.sign = AmountOf(-item.effect, out.Neutral()).sign;
    }
    out.SetAmount(amount);

    switch (kind) {
        case 0: out.T("DISSENT_GROWTH"); return;
        case 1: out.T("TC_BONUS"); return;
        case 2: out.T("UNIT_ORG"); return;
        case 3: out.A("ORG_REGAIN"); return;
        case 4: out.T("DOW_BELLIGERENCE"); return;
        case 5: out.D("PEACE_BELLIGERENCE"); return;
        case 6: out.D("WAR_BELLIGERENCE"); return;
        case 8: out.A("T_FOREIGN_IC_USE"); return;
        case 9: out.A("T_FOREIGN_MANPOWER_USE"); return;
        case 10: out.A("MANPOWER_GROWTH"); return;
        case 11: out.A("LAND_UNIT_SPEED"); return;
        case 12: case 13: case 14: case 15: case 16: case 17: {
            static constexpr const char* kFilters[] = {"CIWFILTER_LAND", "CIWFILTER_AIR", "CIWFILTER_NAVAL"};
            // Attack and defence alternate, and each pair belongs to one branch: kind 15 is odd,
            // so defence, and (15 - 12) / 2 = 1 selects air.
            out.B(kind % 2 == 0 ? "OFF_COMBAT_MODIFIER" : "DEF_COMBAT_MODIFIER", kFilters[(kind - 12) / 2]);
            return;
        }
        case 18: out.A("NAVAL_DETECTION"); return;
        case 19: out.B("NAVAL_DETECTION", "PRODIW_CO"); return;
        case 35:
            // From here on the item class decides the scope: class 1 names one sub-value and gets
            // one line, while class 0 stands for the whole kind and gets a general line or one
            // line per entry.
            if (itemClass == 1) {
                if (const char* key = KeyAt(kCategoryKeys, sub)) out.A(key);
            } else if (itemClass == 0) {
                for (const char* key : kCategoryKeys) out.A(key);
            }
            return;
        case 36:
            if (itemClass == 1) {
                // The area needs both a valid number and a loaded technology object; if either is
                // missing the item prints no line.
                const CTechnology* area = sub >= 0 && sub < kTechnologyAreaCount ? g_technologies[static_cast<size_t>(sub)].get() : nullptr;
                if (area) out.N(area->GetName(), "RESEARCH");
            } else if (itemClass == 0) {
                out.A("RESEARCH_IRO");
            }
            return;
        case 37:
            // An item for all divisions has one general text, whereas the brigade case below lists
            // its types 0 to 50 by name.
            if (itemClass == 1) out.N(GetDivisionTypeName(sub), "T_CONSTRUCTION");
            if (itemClass == 0) out.T("UNIT_COST");
            return;
        case 38:
            if (itemClass == 1) out.N(GetBrigadeTypeName(sub), "T_CONSTRUCTION");
            if (itemClass == 0)
                for (int type = 0; type <= 50; ++type) out.N(GetBrigadeTypeName(type), "T_CONSTRUCTION");
            return;
        case 39:
            if (itemClass == 1) {
                if (const char* key = KeyAt(kResourceKeys, sub)) out.T(key);
            } else if (itemClass == 0) {
                for (int resource : kAllResourcesOrder) out.T(kResourceKeys[resource]);
            }
            return;
        case 40:
            if (itemClass == 1) out.N(BuildingTypeName(sub), "T_CONSTRUCTION");
            // Lists types 0 to 36; numbers without a name are left out by N.
            if (itemClass == 0)
                for (int type = 0; type <= 36; ++type) out.N(BuildingTypeName(type), "T_CONSTRUCTION");
            return;
        case 41:
            if (itemClass == 1) out.C(SpyMissionKey(sub));
            if (itemClass == 0)
                for (int mission = 0; mission <= 16; ++mission) out.C(SpyMissionKey(mission));
            return;
        case 42:
            if (itemClass == 5) out.T(AllianceKey(static_cast<const CMinisterModifierAcceptDiploItem&>(item)));
            if (itemClass == 0) out.T("ALLIANCE_W_ALL");
            return;
        case 43:
            if (itemClass == 0) {
                for (const char* key : kDiplomaticActionKeys) out.C(key);
            } else if (const char* key = KeyAt(kDiplomaticActionKeys, sub)) {
                if (itemClass == 1) out.C(key);
                if (itemClass == 2)
                    out.G(key, GovernmentKey(static_cast<const CMinisterModifierIntBoolItem&>(item).option1));
            }
            return;
        case 44:
            // Only one of these two lines can act, because intItem is null for class 0.
            if (itemClass == 0) out.T("DIPLO_COST");
            if (intItem) DescribeCost(out, *intItem, itemClass);
            return;
        case 45:
            if (itemClass == 4) {
                const auto& combat = static_cast<const CMinisterModifierDivCombatItem&>(item);
                // Division type 31 marks an item that is bound to a brigade type, so the name has
                // to come from the brigade table.
                const char* name = combat.divisionType == 31 ? GetBrigadeTypeName(combat.brigadeType)
                                                             : GetDivisionTypeName(combat.divisionType);
                out.N(name, combat.offensive ? "OFF_COMBAT_MODIFIER" : "DEF_COMBAT_MODIFIER");
            }
            return;
        default:
            // The range test guards the table of 15 keys. Other kinds that reach this point, such
            // as 7, have no wording and print nothing.
            if (kind >= 20 && kind <= 34) out.A(kPlainKindKeys[kind - 20]);
            return;
    }
}

}  // namespace

// Finds the record's items by comparing ownerId with its id. Personalities and ideas share one
// numbering, so the same comparison serves both.
std::string DescribeModifiers(const CMinisterPersonality& record) {
    std::string text;
    for (int kind = 0; kind < kModifierKindCount; ++kind) {
        // An item without effect is 1 where the effects are multiplied and 0 otherwise; the
        // percentages are measured from this value.
        const float neutral = g_modifiers.combineMode[kind] == kCombineMultiplicative ? 1.0f : 0.0f;
        CDescription lines(neutral);
        for (const auto& item : g_modifiers.lists[kind])
            if (item && item->ownerId == record.id) DescribeItem(lines, *item);
        text += lines.GetText();
        // CDescription bounds the text of one kind only, so the sum over the kinds needs its own
        // limit. Once it is reached, later kinds cannot add anything and the walk ends.
        if (text.size() >= kDescriptionSize) {
            text.resize(kDescriptionSize - 1);
            break;
        }
    }
    return text;
}
