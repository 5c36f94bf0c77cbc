// The conditions between countries: wars, alliances, access, pacts, guarantees, trade, puppets
// and military control; being at war, under attack or attacked by a country; the relation value;
// and membership of the three grand alliances.
#include "core/GameDate.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "rules/Global.h"
#include "scripted/TriggerLeaves.h"

#include <algorithm>

namespace {

// Sixty months are five years at the twelve months a year counted in CGuaranteeTrigger::Evaluate.
// The test there is strictly below this value, so month 59 still counts and month 60 no longer
// does.
constexpr int kGuaranteeMonths = 60;

// A null alliance counts as not belonging to one, so a country without any alliance passes mode 0
// of CBigAllianceTrigger and fails mode 1.
bool IsGrandAlliance(const CVQAlliance* alliance) {
    return alliance && alliance->IsFixedAlliance();
}

}  // namespace

// ResolvePair fills p and q from the trigger and the asked country, and when it fails the answer
// is false with no reason written here. Otherwise the answer is the war flag in p's own relation
// entry for q; q's entry for p is not consulted. The reason text is written just before returning
// false.
bool CWarTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    if (!ResolvePair(country, p, q)) return false;
    if (p->GetRelation(q->GetIndex()).war) return true;
    TriggerReason("%s and %s are not at war..", CountryTagFromId(p->GetIndex()),
                  CountryTagFromId(q->GetIndex()));
    return false;
}

void CWarTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_WAR", "TCNOT_WAR");
}

bool CAlliedTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    if (!ResolvePair(country, p, q)) return false;
    if (p->GetRelation(q->GetIndex()).allied) return true;
    TriggerReason("%s and %s are not allied..", CountryTagFromId(p->GetIndex()),
                  CountryTagFromId(q->GetIndex()));
    return false;
}

void CAlliedTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_ALLIED", "TCNOT_ALLIED");
}

// The direction is the reverse of the war and alliance tests: the entry read is the one q keeps
// about p. Swapping the two countries asks a different question, so keep the order in which
// ResolvePair returns them.
bool CAccessTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    return ResolvePair(country, p, q) && q->GetRelation(p->GetIndex()).access != 0;
}

void CAccessTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_ACCESS", "TCNOT_ACCESS");
}

// As with access, this reads q's entry for p, and any non-zero value counts as a pact.
bool CNonAggressionTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    return ResolvePair(country, p, q) && q->GetRelation(p->GetIndex()).nonAggression != 0;
}

void CNonAggressionTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                     size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_NON_AGGRESSION", "TCNOT_NON_AGGRESSION");
}

// A guarantee is stored as the date it was given, so it holds by age rather than by a flag. The
// hours since that date in p's entry for q are turned into a CGameDate and read back as years and
// months. An elapsed date of year 4, month 11 gives 11 + 48 = 59 and holds; year 5, month 0 gives
// 60 and does not.
bool CGuaranteeTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    if (!ResolvePair(country, p, q)) return false;
    // The cast makes the subtraction run in 64 bits, so the difference between two distant dates
    // is not limited to the range of int.
    const int64_t since =
        static_cast<int64_t>(GetCurrentDate().GetTotalHours()) - p->GetRelation(q->GetIndex()).guaranteed.GetTotalHours();
    CGameDate elapsed;
    elapsed.SetFromHours(since);
    return elapsed.GetMonth() + 12 * elapsed.GetYear() < kGuaranteeMonths;
}

void CGuaranteeTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_GUARANTEE", "TCNOT_GUARANTEE");
}

// Trade is not kept in the relation entries, so the list of treaties is searched for a trade
// treaty that has both countries in it. Either country may stand in either slot, which makes the
// answer the same for both orders of the pair.
bool CTradeTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    if (!ResolvePair(country, p, q) || !g_global) return false;
    const int a = p->GetIndex(), b = q->GetIndex();
    // Next() both hands out the entry and moves on, which is why the loop header has no step and
    // the continue below cannot get stuck on one entry.
    for (auto it = g_global->treaties.Begin(); it.IsValid();) {
        const CVQTreaty* treaty = it.Next().Get();
        if (!treaty || treaty->m_type != CVQTreaty::kTrade) continue;
        const bool hasA = treaty->m_country1 == a || treaty->m_country2 == a;
        const bool hasB = treaty->m_country1 == b || treaty->m_country2 == b;
        if (hasA && hasB) return true;
    }
    return false;
}

void CTradeTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_TRADE", "TCNOT_TRADE");
}

// p is the subject and q the master: the test compares p's overlord with q's index. Exchanging the
// two would ask whether q is the puppet.
bool CPuppetTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    return ResolvePair(country, p, q) && p->overlord == q->GetIndex();
}

void CPuppetTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_PUPPET", "TCNOT_PUPPET");
}

// The control table of P has Q's entry set: Q holds military control over P.
bool CMilitaryControlTrigger::Evaluate(CVQCountry* country) {
    CVQCountry *p = nullptr, *q = nullptr;
    return ResolvePair(country, p, q) && p->control[q->GetIndex()];
}

void CMilitaryControlTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                       size_t size) {
    DescribePair(country, buffer, negated, indent, size, "TC_MILITARY_CONTROL", "TCNOT_MILITARY_CONTROL");
}

// There are two forms. With a country named, the answer is whether that country is at war, and
// m_flag is not looked at. Without one, the asked country's state is compared with m_flag, so a
// flag of 0 is true for a country at peace.
bool CAtWarTrigger::Evaluate(CVQCountry* country) {
    if (m_country != 0) {
        const CVQCountry* named = GetCountry(m_country);
        return named && named->GetWarSummary() != 0;
    }
    // A missing country gives false for both flag values; it does not count as being at peace.
    return country && (country->GetWarSummary() != 0) == (m_flag != 0);
}

void CAtWarTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    if (m_country != 0)
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_AT_WAR_WITH", "TCNOT_AT_WAR_WITH",
                     CountryNameFromId(m_country));
    else
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_AT_WAR", "TCNOT_AT_WAR");
}

// Being at war is not enough: the country must stand among the defenders of some war. One that is
// fighting only as an attacker gets false. An m_country of 0 means the asked country.
bool CUnderAttackTrigger::Evaluate(CVQCountry* country) {
    const CVQCountry* examined = m_country != 0 ? GetCountry(m_country) : country;
    // The war summary settles the common case of a country at peace before the whole war list is
    // walked.
    if (!examined || examined->GetWarSummary() == 0 || !g_global) return false;
    for (auto it = g_global->wars.Begin(); it.IsValid();) {
        const CVQWar* war = it.Next().Get();
        if (war && war->GetDefenders().IsMember(examined->GetIndex())) return true;
    }
    return false;
}

void CUnderAttackTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_UNDER_ATTACK", "TCNOT_UNDER_ATTACK",
                 CountryNameFromId(m_country));
}

// m_country is the attacker and the asked country the defender. The early tests drop pairs that
// are not at war with each other; the walk then settles who attacked whom, since the relation flag
// alone does not tell the sides apart.
bool CAttackedByTrigger::Evaluate(CVQCountry* country) {
    if (m_country == 0 || !country || !g_global) return false;
    const CVQCountry* attacker = GetCountry(m_country);
    if (!attacker || attacker->GetWarSummary() == 0 || !country->GetRelation(m_country).war) return false;
    for (auto it = g_global->wars.Begin(); it.IsValid();) {
        const CVQWar* war = it.Next().Get();
        // Both memberships must hold in the same war. An attacker in one war and a defender in
        // another do not make a match.
        if (war && war->GetAttackers().IsMember(m_country) &&
            war->GetDefenders().IsMember(country->GetIndex()))
            return true;
    }
    return false;
}

void CAttackedByTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_ATTACK", "TCNOT_ATTACK",
                 CountryNameFromId(m_country));
}

// The handler returns true for the keys it has consumed and false for any other, which tells
// ReadTriggerBlock that the key was not taken here.
void CRelationTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "value"))
            m_value = ParseScriptInt(value.GetText());
        else if (KeyIs(key, "which"))
            m_which = CountryIdFromTag(value.GetText());
        else
            return false;
        return true;
    });
}

bool CRelationTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    // The relation is limited to -200..200 before the comparison. A stored 250 counts as 200, so
    // it meets an m_value of 200 but not one of 201, while an m_value of -200 or lower is met by
    // any relation.
    const float relation = std::clamp(country->GetRelation(m_which).relation, -200.0f, 200.0f);
    return relation >= static_cast<float>(m_value);
}

void CRelationTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_RELATION", "TCNOT_RELATION",
                 CountryNameFromId(m_which), m_value);
}

void CBigAllianceTrigger::Parse(CScriptReader& reader) {
    static constexpr const char* kModes[] = {"no", "yes", "allies", "axis", "comintern"};
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "country")) {
            // The value is tried as a country tag first, and an id of 0 means it was not one. It
            // is then read as a number, which is how -1 or a plain country id gets in.
            const int id = CountryIdFromTag(value.GetText());
            m_country = id != 0 ? id : ParseScriptInt(value.GetText());
        } else if (KeyIs(key, "alliance")) {
            // The position of the word in kModes is the mode, so "axis" gives 3. Evaluate and
            // Describe switch on these numbers, so the order of the table must stay as it is. A
            // word that is not in the table leaves m_mode unchanged.
            for (int mode = 0; mode < 5; ++mode)
                if (KeyIs(value.GetText(), kModes[mode])) m_mode = mode;
        } else {
            return false;
        }
        return true;
    });
}

// The country is picked first, then m_mode chooses the test: 0 for membership of no grand
// alliance, 1 for membership of any, and 2 to 4 for one particular alliance. The last three
// compare the country's alliance pointer with the one held in g_global.
bool CBigAllianceTrigger::Evaluate(CVQCountry* country) {
    // 0 and -1 name the asked country; any other number must be a country id.
    const bool valid = m_country >= -1 && m_country < kCountryCount;
    const CVQCountry* examined = !valid ? nullptr : (m_country > 0 ? GetCountry(m_country) : country);
    if (!examined) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    const CVQAlliance* alliance = examined->alliance;
    const char* tag = examined->GetTag().c_str();
    switch (m_mode) {
        case 0:
            if (IsGrandAlliance(alliance)) return false;
            TriggerReason("%s is not part of a Grand Alliance", tag);
            return true;
        case 1:
            if (!IsGrandAlliance(alliance)) return false;
            TriggerReason("%s is part of a Grand Alliance", tag);
            return true;
        case 2:
            // The test for a null alliance matters here: without it, a country outside any
            // alliance would match whenever the global pointer is null too. Modes 3 and 4 rely on
            // the same guard.
            if (!g_global || !alliance || alliance != g_global->allies) return false;
            TriggerReason("%s is part of the Allies", tag);
            return true;
        case 3:
            if (!g_global || !alliance || alliance != g_global->axis) return false;
            TriggerReason("%s is part of the Axis", tag);
            return true;
        case 4:
            if (!g_global || !alliance || alliance != g_global->comintern) return false;
            TriggerReason("%s is part of the Comintern", tag);
            return true;
        // A mode outside 0 to 4 puts no condition on the country, so any valid one passes.
        default:
            return true;
    }
}

void CBigAllianceTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    // The text stays empty when m_country is 0, so the line then names no country. For -1 it is
    // the asked country's tag, and without an asked country nothing is written at all.
    std::string text;
    if (m_country == -1) {
        if (!country) return;
        text = country->GetTag();
    } else if (m_country > 0) {
        text = CountryNameFromId(m_country);
    }
    if (m_mode == 0 || m_mode == 1) {
        // Mode 0 reads "not part of", so its keys are the other way round.
        const bool notKey = (m_mode == 0) != negated;
        const char* key = notKey ? "TCNOT_BIGALLIANCE" : "TC_BIGALLIANCE";
        // The negation has already gone into the choice of key, so the same key is given for both
        // cases; otherwise DescribeLeaf's choice between its two keys would apply it a second
        // time. For mode 0 without negation notKey is true and the TCNOT_ key is used; with
        // negation it is false and the plain key is used.
        DescribeLeaf(*this, country, buffer, negated, indent, size, key, key, text);
        return;
    }
    // Only the three named alliances are left at this point. Other modes write no line.
    if (m_mode < 2 || m_mode > 4) return;
    const CVQAlliance* alliance = !g_global     ? nullptr
                                  : m_mode == 2 ? g_global->allies
                                  : m_mode == 3 ? g_global->axis
                                                : g_global->comintern;
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_SPECIFICBIGALLIANCE",
                 "TCNOT_SPECIFICBIGALLIANCE", text, alliance ? alliance->GetName() : "");
}
