// The conditions on a country's numbers: stockpiles, convoy pool, industry, manpower, nuclear
// weapons, victory points (its own, in a range, or a grand alliance's), the share of its points,
// national provinces or industry that others hold, its losses and the size of its forces.
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "report/YearStatistics.h"
#include "rules/Global.h"
#include "scripted/TriggerLeaves.h"
#include "world/Building.h"
#include "world/Province.h"

#include <cmath>

namespace {

// The victory-point sum: the points of the controlled provinces and the country's own points.
int64_t VictoryPointSum(const CVQCountry& country) {
    // Summed in 64 bits, so adding many provinces does not overflow before a trigger compares the
    // total.
    int64_t sum = 0;
    for (int id : country.controlledprovinces)
        if (const CProvince* province = GetProvince(id)) sum += province->GetPoints();
    // The country's own points are cut toward zero, so 12.9 adds 12. A value that is not finite,
    // or is 2.0e9 or more in size, adds nothing, because converting a float outside the integer's
    // range is undefined.
    const float own = country.victoryPoints;
    if (std::isfinite(own) && std::fabs(own) < 2.0e9f) sum += static_cast<int64_t>(own);
    return sum;
}

// Divisions of the kind (1 air, 2 land, 4 naval) in the country's units and outside them.
int64_t CountDivisionsOfKind(const CVQCountry& country, int kindBit) {
    // Divisions inside a unit are counted by the unit's kind, all of them at once, while those
    // held directly by the country are judged by their own kind. The iterator moves on inside
    // Next, which is why the loop has no step of its own.
    int64_t count = 0;
    for (auto it = country.GetUnitList().Begin(); it.IsValid();) {
        const CVQUnit* unit = it.Next().Get();
        if (unit && unit->m_kind == kindBit) count += static_cast<int64_t>(unit->m_divisions.size());
    }
    for (const auto& division : country.divisions)
        if (division && division->GetKind() == kindBit) ++count;
    return count;
}

// 0 is the axis, 1 the allies and any other number the comintern. The answer is null before the
// rules object exists, so callers must test it.
const CVQAlliance* GrandAlliance(int which) {
    if (!g_global) return nullptr;
    return which == 0 ? g_global->axis : which == 1 ? g_global->allies : g_global->comintern;
}

// The share L / T in single precision at least percent / 100; no total, no share.
bool ShareAtLeast(float lost, float total, int percent) {
    // Without this test an empty total would divide 0 by 0. It also means that a country with
    // nothing to lose fails even a threshold of 0 percent. With 30 lost of 120 the share is 0.25,
    // which meets 25 percent but not 26.
    if (total == 0.0f) return false;
    return lost / total >= static_cast<float>(percent) / 100.0f;
}

}  // namespace

bool CStockpileTrigger::Evaluate(CVQCountry* country) {
    return country && country->GetStock(m_resource) >= static_cast<float>(m_value);
}

void CStockpileTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, m_key, m_notKey, m_value);
}

bool CConvoyPoolTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    // The pool is compared as a whole number, so 19.9 counts as 19 and fails a threshold of 20. A
    // pool that is not finite counts as 0 and can still meet a threshold of 0.
    const float pool = country->transports;
    const double whole = std::isfinite(pool) ? std::trunc(static_cast<double>(pool)) : 0.0;
    return whole >= static_cast<double>(m_value);
}

void CConvoyPoolTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_CONVOY_POOL", "TCNOT_CONVOY_POOL",
                 m_value);
}

bool CICTrigger::Evaluate(CVQCountry* country) {
    return country && country->ic >= m_value;
}

void CICTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_IC", "TCNOT_IC", m_value);
}

bool CManpowerTrigger::Evaluate(CVQCountry* country) {
    // The comparison is strict, unlike the stockpile, industry and nuclear ones: with a threshold
    // of 100, exactly 100 manpower does not pass.
    return country && country->manpower > static_cast<float>(m_value);
}

void CManpowerTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_MANPOWER", "TCNOT_MANPOWER", m_value);
}

bool CNukeTrigger::Evaluate(CVQCountry* country) {
    return country && country->nuke >= m_value;
}

void CNukeTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_NUKES", "TCNOT_NUKES", m_value);
}

bool CVPTrigger::Evaluate(CVQCountry* country) {
    // The sum takes in controlled provinces, owned or not, so occupied land raises it and land
    // held by others does not count.
    return country && VictoryPointSum(*country) >= m_value;
}

void CVPTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_VP", "TCNOT_VP", m_value);
}

void CVPRangeTrigger::Parse(CScriptReader& reader) {
    // The two bounds are read independently and in either order; one that the block leaves out
    // keeps the value it had. Returning false tells ReadTriggerBlock that the key was not taken
    // here.
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "min"))
            m_min = ParseScriptInt(value.GetText());
        else if (KeyIs(key, "max"))
            m_max = ParseScriptInt(value.GetText());
        else
            return false;
        return true;
    });
}

bool CVPRangeTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    const int64_t sum = VictoryPointSum(*country);
    // Both ends belong to the range: with 10 to 20, sums of 10 and 20 pass. A minimum above the
    // maximum can never be met.
    return sum >= m_min && sum <= m_max;
}

void CVPRangeTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_VP_RANGE", "TCNOT_VP_RANGE", m_min,
                 m_max);
}

bool CAllianceVPTrigger::Evaluate(CVQCountry*) {
    // The country being asked plays no part. With no alliance to examine the condition fails, even
    // for a threshold of 0, instead of comparing an empty total.
    const CVQAlliance* alliance = GrandAlliance(m_which);
    if (!alliance) return false;
    int64_t total = 0;
    // Members are found by walking the whole country table and comparing alliance pointers, so the
    // total follows the membership as it stands at the moment of the test.
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* member = g_countries[id];
        if (member && member->alliance == alliance) total += VictoryPointSum(*member);
    }
    return total >= m_value;
}

void CAllianceVPTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, m_key, m_notKey, m_value);
}

CVQCountry* CLossTrigger::Examined(CVQCountry* country) const {
    // The loss conditions look at the named country if there is one, else at the country the
    // trigger is evaluated for. The result can be null when neither exists, so each caller tests
    // it.
    CVQCountry* named = GetCountry(m_country);
    return named ? named : country;
}

void CLossTrigger::DescribeAs(CVQCountry* country, char* buffer, bool negated, int indent, size_t size,
                              const char* key, const char* notKey) {
    // Without a named country nothing is written and the buffer stays as it was, because the text
    // needs that country's tag.
    if (!GetCountry(m_country)) return;
    DescribeLeaf(*this, country, buffer, negated, indent, size, key, notKey, m_value,
                 CountryTagFromId(m_country));
}

bool CLostVPTrigger::Evaluate(CVQCountry* country) {
    const CVQCountry* examined = Examined(country);
    if (!examined) return false;
    int64_t total = 0, lost = 0;
    // The walk goes over owned provinces, and one counts as lost when its controller is not the
    // owner, which includes having no controller. With provinces worth 10, 5 and 5 and one of the
    // fives lost, the share is 5 / 20, so 25 percent passes and 30 does not.
    for (int id : examined->ownedprovinces) {
        const CProvince* province = GetProvince(id);
        if (!province) continue;
        total += province->GetPoints();
        if (province->GetController() != examined) lost += province->GetPoints();
    }
    return ShareAtLeast(static_cast<float>(lost), static_cast<float>(total), m_value);
}

void CLostVPTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeAs(country, buffer, negated, indent, size, "TC_LOST_VP", "TCNOT_LOST_VP");
}

bool CLostNationalTrigger::Evaluate(CVQCountry* country) {
    const CVQCountry* examined = Examined(country);
    if (!examined) return false;
    int total = 0, lost = 0;
    for (int id : examined->ownedprovinces) {
        const CProvince* province = GetProvince(id);
        // Only national provinces that the country still owns enter the count. Each weighs the
        // same whatever its points: 3 lost of 12 is 25 percent.
        if (!province || !examined->IsNationalProvince(id)) continue;
        ++total;
        if (province->GetController() != examined) ++lost;
    }
    return ShareAtLeast(static_cast<float>(lost), static_cast<float>(total), m_value);
}

void CLostNationalTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                    size_t size) {
    DescribeAs(country, buffer, negated, indent, size, "TC_LOST_NATIONAL", "TCNOT_LOST_NATIONAL");
}

bool CLostICTrigger::Evaluate(CVQCountry* country) {
    const CVQCountry* examined = Examined(country);
    if (!examined) return false;
    // Both sums are whole numbers, cut after every addition.
    int total = 0, lost = 0;
    // Fractions are dropped at every step instead of at the end, so two provinces of 1.5 make 1
    // and then 2, not 3. The result therefore depends on the order of the provinces. A sum that is
    // not finite or reaches 2.0e9 in size leaves the previous one standing, which keeps the
    // conversion to int defined.
    auto addTo = [](int sum, float amount) {
        const double next = std::trunc(static_cast<double>(sum) + static_cast<double>(amount));
        return std::isfinite(next) && std::fabs(next) < 2.0e9 ? static_cast<int>(next) : sum;
    };
    for (int id : examined->ownedprovinces) {
        const CProvince* province = GetProvince(id);
        if (!province || !examined->IsNationalProvince(id)) continue;
        // The building's current size is used, so the share follows the industry as it stands now.
        const float ic = province->GetBuilding(kBuildingTypeIndustry).currentSize;
        total = addTo(total, ic);
        if (province->GetController() != examined) lost = addTo(lost, ic);
    }
    return ShareAtLeast(static_cast<float>(lost), static_cast<float>(total), m_value);
}

void CLostICTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeAs(country, buffer, negated, indent, size, "TC_LOST_IC", "TCNOT_LOST_IC");
}

bool CLossesTrigger::Evaluate(CVQCountry* country) {
    const CVQCountry* examined = Examined(country);
    // The figure comes from the year statistics table, in the row of the examined country; nothing
    // is counted here.
    return examined &&
           g_yearStatistics[examined->GetIndex()][kYearStatisticsLosses] >= static_cast<float>(m_value);
}

void CLossesTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeAs(country, buffer, negated, indent, size, "TC_LOSSES", "TCNOT_LOSSES");
}

bool CArmyTrigger::Evaluate(CVQCountry* country) {
    // Land divisions count both inside units and outside them, so a division not yet placed in a
    // unit already helps to meet the size.
    return country && CountDivisionsOfKind(*country, kUnitLand) >= m_value;
}

void CArmyTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_ARMY_SIZE", "TCNOT_ARMY_SIZE", m_value);
}

void CStrengthRatioTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "country"))
            m_country = CountryIdFromTag(value.GetText());
        else if (KeyIs(key, "value"))
            m_factor = ParseScriptFloat(value.GetText());
        else
            return false;
        return true;
    });
}

bool CStrengthRatioTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    const CVQCountry* other = GetCountry(m_country);
    // A country that does not exist counts as having no divisions, so with any ordinary factor
    // even an asker without divisions passes. Otherwise a factor of 1.5 against 10 divisions asks
    // for at least 15.
    const float theirs = other ? static_cast<float>(CountDivisionsOfKind(*other, m_kindBit)) : 0.0f;
    return static_cast<float>(CountDivisionsOfKind(*country, m_kindBit)) >= m_factor * theirs;
}

void CStrengthRatioTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                     size_t size) {
    // The text shows the factor as a percentage: 1.5 is written as 150.
    DescribeLeaf(*this, country, buffer, negated, indent, size, m_key, m_notKey,
                 static_cast<double>(m_factor) * 100.0, CountryNameFromId(m_country));
}

void CDivisionTrigger::Parse(CScriptReader& reader) {
    // Both fields are cleared first, so the short form, which gives only a number, leaves country
    // 0, and Evaluate then examines the asking country.
    m_country = 0;
    m_size = 0;
    const CToken& value = reader.GetValue();
    if (!value.Is(kTokenOpenBrace)) {
        // A number is the size; any other single token reads as 0 and opens no block.
        m_size = ParseScriptInt(value.GetText());
        return;
    }
    ReadTriggerBlock(reader, [&](const char* key, const CToken& token) {
        if (KeyIs(key, "country"))
            m_country = CountryIdFromTag(token.GetText());
        else if (KeyIs(key, "value") || KeyIs(key, "size"))
            m_size = ParseScriptInt(token.GetText());
        else
            return false;
        return true;
    });
}

bool CDivisionTrigger::Evaluate(CVQCountry* country) {
    // A named country that does not exist makes the condition fail; there is no fallback to the
    // asker as in the loss conditions. The type is checked against the table's size before it is
    // used as an index.
    const CVQCountry* examined = m_country != 0 ? GetCountry(m_country) : country;
    if (!examined || m_type < 0 || m_type >= kCountryDivisionTypes) return false;
    return examined->divisionCountByType[m_type] >= m_size;
}

void CDivisionTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    const char* typeName = GetDivisionTypeShortName(m_type);
    // The text arguments must not be null, so a type without a short name is shown as an empty
    // one.
    if (!typeName) typeName = "";
    if (m_country != 0) {
        if (!GetCountry(m_country)) return;
        // The arguments follow the order of the text: tag, size and type here, but size and type
        // in the text without a country.
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_OTHER_DIVISION",
                     "TCNOT_OTHER_DIVISION", CountryTagFromId(m_country), m_size, typeName);
    } else {
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DIVISION", "TCNOT_DIVISION", m_size,
                     typeName);
    }
}

void CDivisionExistsTrigger::Parse(CScriptReader& reader) {
    ReadTriggerID(m_division, reader);
}

bool CDivisionExistsTrigger::Evaluate(CVQCountry*) {
    // The cast rejects an identity that belongs to something other than a division, as well as one
    // that is not found. The asking country does not matter: the division may belong to anyone.
    return dynamic_cast<const CDivision*>(LookupDynamicObject(m_division)) != nullptr;
}

void CDivisionExistsTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                      size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DIVISION_EXISTS", "TCNOT_DIVISION_EXISTS",
                 static_cast<int>(m_division.type), m_division.id);
}
