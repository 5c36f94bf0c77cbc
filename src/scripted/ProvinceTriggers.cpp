// The conditions on places: owner and controller of a province or its map area, the capital,
// the capital's continent, land battles, revolt risk, buildings, where a division stands and the
// garrison of a province or its land area.
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Diagnostics.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "military/Unit.h"
#include "scripted/TriggerLeaves.h"
#include "world/AreaGraph.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Province.h"

#include <string>

namespace {

// Negative selectors share one field with country ids, so a selector above 0 is a country and
// these values are special cases. -2 and -3 change how a holder is compared in HolderPasses, while
// -1 matters where the capital trigger words its texts. For finding the country itself, 0 and
// every negative value lead to the asked country.
constexpr int kSelectorEnemy = -2;
constexpr int kSelectorAllied = -3;
constexpr int kSelectorOwnCapital = -1;
constexpr int kLandCombat = 1;

// A null province gives an empty name, so callers can pass the result of a lookup straight in.
// Otherwise the index makes the text key: province 300 is looked up as "PROV300".
std::string ProvinceName(const CProvince* province) {
    if (!province) return std::string();
    return g_text.Lookup(("PROV" + std::to_string(province->GetIndex())).c_str());
}

// The country a selector names: a country id above 0 (which may not exist), else the asked one.
// Numbers past the last country id name none.
CVQCountry* SelectedCountry(int selector, CVQCountry* country) {
    // A positive selector does not fall back to the asked country: when it names no country the
    // result is null and the callers answer false. The upper bound is tested first so that
    // GetCountry is not asked for an id past the table.
    if (selector > 0) return selector < kCountryCount ? GetCountry(selector) : nullptr;
    return country;
}

// Whether a province's holder (owner or controller) passes the selector's test against X.
bool HolderPasses(const CVQCountry* holder, const CVQCountry& x, int selector) {
    // A province without a holder passes under no selector, not even the enemy one.
    if (!holder) return false;
    // For -2 and -3, x is the asked country, because SelectedCountry passes it through for
    // selectors that are not positive.
    if (selector == kSelectorEnemy) return holder->IsAtWarWith(x.GetIndex());
    // X counts as its own ally here, so a province it holds itself passes without any alliance.
    if (selector == kSelectorAllied) return holder == &x || holder->GetRelation(x.GetIndex()).allied != 0;
    return holder == &x;
}

// The owned/control rule on one province with its reasons.
bool HeldBy(const CProvinceTrigger& trigger, CVQCountry* country, bool byOwner) {
    // Owner and controller triggers share this path and differ just in byOwner, which picks both
    // the holder and the wording of the reasons. A change to the rule therefore reaches both.
    const CProvince* province = GetProvince(trigger.m_province);
    const CVQCountry* x = SelectedCountry(trigger.m_selector, country);
    const CVQCountry* holder =
        province ? (byOwner ? province->GetOwner() : province->GetController()) : nullptr;
    // This covers a missing province, a province without a holder and a missing country at once.
    // The code below dereferences x and relies on it.
    if (!holder || !x) {
        TriggerReason(byOwner ? "Invalid arguments in owned." : "Invalid arguments in control.");
        return false;
    }
    if (HolderPasses(holder, *x, trigger.m_selector)) return true;
    // The name is looked up after the test has failed, so a passing trigger does no text work. The
    // wording follows the selector: the enemy and allied reasons take just the province, the last
    // one also takes the tag of x.
    const std::string name = ProvinceName(province);
    if (trigger.m_selector == kSelectorEnemy)
        TriggerReason(
            byOwner ? "Province %s is not owned by the enemy" : "Province %s is not controlled by the enemy",
            name);
    else if (trigger.m_selector == kSelectorAllied)
        TriggerReason(byOwner ? "Province %s is not owned by allied forces"
                              : "Province %s is not controlled by allied forces",
                      name);
    else
        TriggerReason(byOwner ? "Province %s is not owned by %s" : "Province %s is not controlled by %s",
                      name, x->GetTag());
    return false;
}

// The area rule: every province of the map area passes, the first that fails decides.
bool AreaHeldBy(const CProvinceTrigger& trigger, CVQCountry* country, bool byOwner) {
    // The named province leads to its area, but it must have a holder itself. If it has none, the
    // answer is false before any other province of the area is examined.
    const CProvince* province = GetProvince(trigger.m_province);
    const CVQCountry* x = SelectedCountry(trigger.m_selector, country);
    const CVQCountry* holder =
        province ? (byOwner ? province->GetOwner() : province->GetController()) : nullptr;
    if (!holder || !x) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    // The province is known to exist here, since a holder was found through it. It is also
    // examined again as a member if the area's list contains it.
    for (const CProvince* member : GetAreaRecord(province->GetAreaRecordIndex()).provinces) {
        const CVQCountry* memberHolder =
            member ? (byOwner ? member->GetOwner() : member->GetController()) : nullptr;
        // A null entry or a member without a holder gives a null holder, which fails the whole
        // area. Unlike the single-province rule, this failure leaves no reason text.
        if (!HolderPasses(memberHolder, *x, trigger.m_selector)) return false;
    }
    return true;
}

// Shared by the four owned and control triggers, which supply the plain and the negated text key.
// The province name goes in before the country name; the capital trigger passes its two names the
// other way round, so arguments must stay in step with the texts.
void DescribeHeld(CProvinceTrigger& trigger, CVQCountry* country, char* buffer, bool negated, int indent,
                  size_t size, const char* key, const char* notKey) {
    const CProvince* province = GetProvince(trigger.m_province);
    if (!province) return;
    DescribeLeaf(trigger, country, buffer, negated, indent, size, key, notKey, ProvinceName(province),
                 CountryNameFromId(trigger.m_selector));
}

}  // namespace

bool COwnedTrigger::Evaluate(CVQCountry* country) {
    return HeldBy(*this, country, true);
}

void COwnedTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeHeld(*this, country, buffer, negated, indent, size, "TC_OWNED", "TCNOT_OWNED");
}

bool CControlTrigger::Evaluate(CVQCountry* country) {
    return HeldBy(*this, country, false);
}

void CControlTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeHeld(*this, country, buffer, negated, indent, size, "TC_CONTROLLED", "TCNOT_CONTROLLED");
}

bool CAreaOwnedTrigger::Evaluate(CVQCountry* country) {
    return AreaHeldBy(*this, country, true);
}

// The area form uses the same text keys as the single-province form, so a change to those texts
// shows in both.
void CAreaOwnedTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeHeld(*this, country, buffer, negated, indent, size, "TC_OWNED", "TCNOT_OWNED");
}

bool CAreaControlTrigger::Evaluate(CVQCountry* country) {
    return AreaHeldBy(*this, country, false);
}

void CAreaControlTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeHeld(*this, country, buffer, negated, indent, size, "TC_CONTROLLED", "TCNOT_CONTROLLED");
}

bool CCapitalInProvinceTrigger::Evaluate(CVQCountry* country) {
    const CProvince* province = GetProvince(m_province);
    const CVQCountry* x = SelectedCountry(m_selector, country);
    // A province without a controller is treated as a bad argument, even if it is the country's
    // capital.
    if (!province || !province->GetController() || !x) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    // The capital while X controls it, else its fallback.
    if (x->GetCapitalProvince() == m_province) return true;
    const int tagOf = m_selector == kSelectorOwnCapital ? province->GetOwnerId() : x->GetIndex();
    TriggerReason("Province %s is not capital of %s", ProvinceName(province), CountryTagFromId(tagOf));
    return false;
}

void CCapitalInProvinceTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                         size_t size) {
    const CProvince* province = GetProvince(m_province);
    if (!province) return;
    std::string text;
    // The tag of the asked country is needed just for -1, so a null country stops the description
    // in this case alone. A positive selector gives that country's name, and 0, -2 or -3 leave the
    // text empty.
    if (m_selector == kSelectorOwnCapital) {
        if (!country) return;
        text = country->GetTag();
    } else if (m_selector > 0) {
        text = CountryNameFromId(m_selector);
    }
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_CAPITALINPROV", "TCNOT_CAPITALINPROV",
                 text, ProvinceName(province));
}

// The name is turned into a continent value once, at reading, so Evaluate compares values and not
// text.
void CContinentTrigger::SetValue(CToken token) {
    m_continent = ContinentFromName(token.GetText());
}

bool CContinentTrigger::Evaluate(CVQCountry* country) {
    // The reason below prints the country's tag, so a null country has to leave before it, without
    // a reason.
    if (!country) return false;
    // This reads the stored capital field, where the capital trigger asks GetCapitalProvince(). A
    // country whose capital is not a known province takes the same way out as one on the wrong
    // continent.
    const CProvince* capital = GetProvince(country->capital);
    if (capital && capital->continent == m_continent) return true;
    TriggerReason("The capital of %s is not in desired continent.", country->GetTag());
    return false;
}

void CContinentTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_CONTINENT", "TCNOT_CONTINENT",
                 GetContinentText(m_continent));
}

// Any land battle in the province counts, whoever fights it. The asked country takes no part in
// the test, yet it must not be null.
bool CCombatInProvinceTrigger::Evaluate(CVQCountry* country) {
    const CProvince* province = m_value > 0 ? GetProvince(m_value) : nullptr;
    if (!country || !province) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    const CVQCombatList* combats = province->GetCombatList();
    if (!combats) return false;
    // The loop header has no step because it.Next() both returns the entry and moves on. A
    // continue placed before that call would loop forever.
    for (auto it = combats->Begin(); it.IsValid();) {
        const CVQCombat* combat = it.Next().Get();
        if (combat && combat->GetType() == kLandCombat) return true;
    }
    return false;
}

void CCombatInProvinceTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                        size_t size) {
    const CProvince* province = GetProvince(m_value);
    if (!province) return;
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_BATTLE_IN_PROV", "TCNOT_BATTLE_IN_PROV",
                 ProvinceName(province));
}

// The keys may come in any order, and a repeated key overwrites the earlier value. Returning false
// tells ReadTriggerBlock that the key is not one of this trigger's.
void CRevoltRiskTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "value"))
            m_value = ParseScriptFloat(value.GetText());
        else if (KeyIs(key, "province"))
            m_province = ParseScriptInt(value.GetText());
        else
            return false;
        return true;
    });
}

// The fraction is cut from the risk but not from the wanted value. A risk of 4.9 counts as 4, so
// it passes a value of 4 and fails both 4.5 and 5. The asked country plays no part.
bool CRevoltRiskTrigger::Evaluate(CVQCountry*) {
    const CProvince* province = GetProvince(m_province);
    if (!province) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    // The risk counts in whole points.
    return static_cast<float>(static_cast<int>(province->revoltRisk)) >= m_value;
}

void CRevoltRiskTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    const CProvince* province = GetProvince(m_province);
    if (!province) return;
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_REVOLTRISK", "TCNOT_REVOLTRISK",
                 ProvinceName(province), static_cast<double>(m_value));
}

// The building is given as a slot number and stored unchecked; Evaluate tests its range each time.
void CProvinceBuildingTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "province"))
            m_province = ParseScriptInt(value.GetText());
        else if (KeyIs(key, "building"))
            m_building = ParseScriptInt(value.GetText());
        else if (KeyIs(key, "size"))
            m_size = ParseScriptInt(value.GetText());
        else
            return false;
        return true;
    });
}

bool CProvinceBuildingTrigger::Evaluate(CVQCountry* country) {
    const CProvince* province = GetProvince(m_province);
    // The slot comes straight from the script, so it must be checked before GetBuilding is called
    // with it below.
    const bool validSlot = m_building >= 0 && m_building < kProvinceBuildingSlots;
    if (!province || !province->GetOwner() || !country || !validSlot) {
        TriggerReason("Invalid arguments in owned.");
        return false;
    }
    // The asked country must own the province itself; control of it or an ally's ownership is not
    // enough.
    if (province->GetOwner() != country) {
        TriggerReason("Province not owned by calling nation.");
        return false;
    }
    // The current size is compared with its fraction, unlike the revolt risk: with size 3 wanted,
    // 2.5 fails and 3.0 passes.
    return province->GetBuilding(m_building).currentSize >= static_cast<float>(m_size);
}

void CProvinceBuildingTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                        size_t size) {
    const CProvince* province = GetProvince(m_province);
    if (!province || !country) return;
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_PROVINCE_BUILDING",
                 "TCNOT_PROVINCE_BUILDING", ProvinceName(province), CountryNameFromId(country->GetIndex()));
}

void CDivisionInProvinceTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        // The id is a nested block that ReadTriggerID takes from the same reader. An "id" without
        // an opening brace falls through to the last branch and is handled as an unknown key.
        if (KeyIs(key, "id") && value.Is(kTokenOpenBrace))
            ReadTriggerID(m_division, reader);
        else if (KeyIs(key, "province"))
            m_province = ParseScriptInt(value.GetText());
        else
            return false;
        return true;
    });
}

bool CDivisionInProvinceTrigger::Evaluate(CVQCountry*) {
    // The division is looked up by id at each test and no pointer is kept between tests. The cast
    // gives null when the id belongs to an object of another class, and the trigger is then false.
    const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(m_division));
    return division && division->m_unit && division->m_unit->GetLocation() == m_province;
}

void CDivisionInProvinceTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                          size_t size) {
    // There is no early return for a missing province here: ProvinceName accepts null, and the
    // line is written with an empty name.
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DIVISION_IN_PROV",
                 "TCNOT_DIVISION_IN_PROV", static_cast<int>(m_division.type), m_division.id,
                 ProvinceName(GetProvince(m_province)));
}

// Mask, area and country are set to their defaults before the block is read, so keys left out keep
// these values. Province and size are not reset here.
void CGarrisonTrigger::Parse(CScriptReader& reader) {
    m_mask = 7;
    m_area = 0;
    m_country = kAnyCountry;
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "province")) {
            m_province = ParseScriptInt(value.GetText());
        } else if (KeyIs(key, "country")) {
            m_country = CountryIdFromTag(value.GetText());
        } else if (KeyIs(key, "type")) {
            // A type that is none of the three is reported, but the mask keeps its value and
            // reading goes on, since the key itself is known.
            if (KeyIs(value.GetText(), "air"))
                m_mask = kUnitAir;
            else if (KeyIs(value.GetText(), "land"))
                m_mask = kUnitLand;
            else if (KeyIs(value.GetText(), "naval"))
                m_mask = kUnitNaval;
            else
                ReportParsingErrorAt("Invalid type parameter in garrison trigger:", value.GetText(),
                                     reader.GetStream());
        } else if (KeyIs(key, "area")) {
            m_area = KeyIs(value.GetText(), "yes") ? 1 : 0;
        } else if (KeyIs(key, "size")) {
            m_size = ParseScriptInt(value.GetText());
        } else {
            return false;
        }
        return true;
    });
}

bool CGarrisonTrigger::Evaluate(CVQCountry* country) {
    CProvince* province = GetProvince(m_province);
    if (!province) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    // Country 0 means the asked country, any other value is looked up. For kAnyCountry the lookup
    // may find nothing, which the next lines allow for.
    const CVQCountry* examined = m_country != 0 ? GetCountry(m_country) : country;
    const int examinedId = examined ? examined->GetIndex() : -1;
    // Without a country to compare owners with, the answer is false, unless units of any owner
    // count.
    if (m_country != kAnyCountry && !examined) return false;
    int64_t count = 0;
    auto countProvince = [&](CProvince& place) {
        for (auto it = place.GetUnitList().Begin(); it.IsValid();) {
            const CVQUnit* unit = it.Next().Get();
            // The kind is tested as a bit against the mask, so one mask can admit several kinds of
            // unit.
            if (!unit || !(unit->m_kind & m_mask)) continue;
            // Divisions are counted, not units: two matching units with 3 and 4 divisions add 7,
            // and a unit without divisions adds nothing.
            if (m_country == kAnyCountry || unit->m_owner == examinedId)
                count += static_cast<int64_t>(unit->m_divisions.size());
        }
    };
    // If the area is asked for but the province belongs to none, the count falls back to the
    // province alone.
    CVQOwnerArea* area = m_area ? province->GetArea() : nullptr;
    if (area) {
        for (auto it = area->GetProvinces().Begin(); it.IsValid();)
            if (CProvince* place = it.Next().Get()) countProvince(*place);
    } else {
        countProvince(*province);
    }
    // The size is a minimum: 5 divisions satisfy a size of 5. A size of 0 or less holds even for
    // an empty province, once the checks above have passed.
    return count >= m_size;
}

void CGarrisonTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    const CProvince* province = GetProvince(m_province);
    if (!province) return;
    // Both kAnyCountry and 0 use the text without a country name, so the asked country is not
    // named in the line. The two texts also take different arguments: the first begins with the
    // country, the second with the size.
    if (m_country != kAnyCountry && m_country != 0)
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_GARRISON_BY", "TCNOT_GARRISON_BY",
                     CountryNameFromId(m_country), m_size, ProvinceName(province));
    else
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_GARRISON", "TCNOT_GARRISON", m_size,
                     ProvinceName(province));
}
