// The conditions on one country itself: identity, computer play, major power, government,
// ideology and policy, national ideas, ministers and leaders, dissent, difficulty, intelligence,
// belligerence and puppet status.
#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/politics/DomesticPolicy.h"
#include "country/politics/Minister.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Modifiers.h"
#include "rules/Personality.h"
#include "scripted/TriggerLeaves.h"

#include <algorithm>
#include <cmath>

namespace {

// Both numbers select what CIntelDiffTrigger::Score reads: this one the difficulty modifier, the
// next one the list in g_modifiers.
constexpr int kIntelligenceDifficulty = 9;
constexpr int kModifierIntelligence = 21;

// The tags "ENG", "FRA", "GER", "ITA", "SOV", "JAP" and "USA".
int Clamp09(int value) {
    // Forces a policy position into the range that can index either side of g_ideologyMatrix.
    return std::clamp(value, 0, 9);
}

// The ideology 0-9 the table gives for the democratic and political-left positions; -1 without
// a policy.
int IdeologyOf(const CVQCountry& country) {
    // Callers that compare ranges must handle the -1 first, as it lies below the lowest ideology.
    if (!country.policy) return -1;
    const int entry =
        g_ideologyMatrix[Clamp09(country.policy->democratic)][Clamp09(country.policy->political_left)];
    // The table entry is clamped as well, so callers can rely on 0 to 9 whatever the table holds.
    return Clamp09(entry);
}

bool IsYes(const CToken& token) {
    return KeyIs(token.GetText(), "yes");
}
bool IsNo(const CToken& token) {
    return KeyIs(token.GetText(), "no");
}

const CMinister* FindMinisterById(int id) {
    return FindMinister(CVQID(kIdTypeMinister, id));
}

// The position indexes country.ministers directly and must be below kMinisterPositions. A post
// whose minister cannot be found answers false, so an empty post matches no id.
bool HoldsMinister(const CVQCountry& country, int position, int ministerId) {
    const CMinister* minister = FindMinister(country.ministers[static_cast<size_t>(position)]);
    return minister && minister->GetID().id == ministerId;
}

// Shared by the minister conditions, which differ in their text keys. For an id without a minister
// nothing is written to the buffer, since there is no name to show.
void DescribeMinister(CTrigger& leaf, int ministerId, CVQCountry* country, char* buffer, bool negated,
                      int indent, size_t size, const char* key, const char* notKey) {
    if (const CMinister* minister = FindMinisterById(ministerId))
        DescribeLeaf(leaf, country, buffer, negated, indent, size, key, notKey, minister->GetName());
}

// The name lookups may give null, which must not reach a %s in a formatted text; an empty string
// takes its place.
const char* OrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

// The tag is turned into an id once, while the script is read, so checks compare plain numbers.
void CTagTrigger::SetValue(CToken token) {
    m_country = CountryIdFromTag(token.GetText());
}

bool CIsCountryTrigger::Evaluate(CVQCountry* country) {
    return country && country->GetIndex() == m_country;
}

void CIsCountryTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    // Without the named country no line is written, whereas CCountryExistTrigger describes itself
    // even then, because the missing country is its subject.
    if (!GetCountry(m_country)) return;
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_IS_COUNTRY", "TCNOT_IS_COUNTRY",
                 CountryTagFromId(m_country));
}

// Does not use the country passed in; the answer is the same whichever country is being checked. A
// reason is reported on failure alone.
bool CCountryExistTrigger::Evaluate(CVQCountry*) {
    if (GetCountry(m_country)) return true;
    TriggerReason("Country %s does not exist.", CountryTagFromId(m_country));
    return false;
}

void CCountryExistTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                    size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_COUNTRY_EXISTS", "TCNOT_COUNTRY_EXISTS",
                 CountryNameFromId(m_country));
}

// One value serves two forms: yes or no asks about the country being checked, and any other word
// is taken as the tag of a country to ask about.
void CAITrigger::SetValue(CToken token) {
    if (IsYes(token))
        m_flag = 1;
    else if (IsNo(token))
        m_flag = 0;
    else
        m_country = CountryIdFromTag(token.GetText());
}

bool CAITrigger::Evaluate(CVQCountry* country) {
    // A named country takes precedence over the yes/no flag and has to exist. It passes when its
    // human player flag is 0.
    if (m_country != 0) {
        const CVQCountry* named = GetCountry(m_country);
        return named && g_humanPlayerFlags[named->GetIndex()] == 0;
    }
    if (!country) return false;
    // Compares two truth values, so "no" works as the exact opposite: for a human player's country
    // the left side is false, which equals a flag of 0, and the condition holds.
    return (g_humanPlayerFlags[country->GetIndex()] == 0) == (m_flag != 0);
}

void CMajorTrigger::SetValue(CToken token) {
    // Any word other than yes counts as no.
    m_flag = IsYes(token) ? 1 : 0;
}

bool CMajorTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    const bool major = CVQCountry::IsInFixedNationSet(country->GetIndex());
    return major == (m_flag != 0);
}

void CMajorTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    // The flag and the outer negation are combined into one key: yes without negation and no with
    // negation both give TC_MAJOR, the other two cases TC_NOT_MAJOR. The same key is then passed
    // for both forms, so DescribeLeaf cannot turn it round again.
    const char* key = negated == (m_flag != 0) ? "TC_NOT_MAJOR" : "TC_MAJOR";
    DescribeLeaf(*this, country, buffer, negated, indent, size, key, key);
}

// Stores 0 for communist and 2 for democratic; every other word falls into group 1, misspelt ones
// included.
void CGovernmentTypeTrigger::SetValue(CToken token) {
    if (KeyIs(token.GetText(), "communist"))
        m_group = 0;
    else if (KeyIs(token.GetText(), "democratic"))
        m_group = 2;
    else
        m_group = 1;
}

bool CGovernmentTypeTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    const int ideology = IdeologyOf(*country);
    // Has to come before the range tests, as -1 would otherwise satisfy the first one and put a
    // country without a policy into group 1.
    if (ideology < 0) return false;
    // The ten ideologies split into three ranges: 0 to 2 are group 1, 3 to 6 group 2, and 7 to 9
    // group 0. An ideology of 5, for example, passes the first two tests and matches "democratic".
    if (ideology <= 2) return m_group == 1;
    if (ideology >= 7) return m_group == 0;
    return m_group == 2;
}

void CGovernmentTypeTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                      size_t size) {
    const char* align = m_group == 0 ? "ALIGN_C" : (m_group == 2 ? "ALIGN_D" : "ALIGN_F");
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_GOV_TYPE", "TCNOT_GOV_TYPE",
                 g_text.Lookup(align));
}

void CIdeologyTrigger::SetValue(CToken token) {
    // An unknown word leaves the ideology as it was.
    const int ideology = MinisterCategoryFromText(token.GetText());
    // The category found is turned back into its keyword and compared with the word read. This
    // tells a real match from whatever category the lookup gives for a word it does not know.
    if (KeyIs(token.GetText(), MinisterCategoryKeyword(ideology))) m_ideology = ideology;
}

bool CIdeologyTrigger::Evaluate(CVQCountry* country) {
    return country && IdeologyOf(*country) == m_ideology;
}

void CIdeologyTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_IDEOLOGY", "TCNOT_IDEOLOGY",
                 OrEmpty(MinisterCategoryName(m_ideology)));
}

// Reads the two keys in either order. The slider is not checked against its range here; the
// conditions that use it do that when they are evaluated. Returning false tells ReadTriggerBlock
// that the key is not one of this block's.
void CPolicyTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "type")) {
            m_slider = PolicySliderFromKeyword(LookupKeywordId(value.GetText()));
        } else if (KeyIs(key, "value")) {
            m_value = ParseScriptInt(value.GetText());
        } else {
            return false;
        }
        return true;
    });
}

// Tests a minimum on one slider: a value of 7 is met from position 6 upward. The subtraction is
// done in 64 bits so that the lowest possible value cannot overflow. Each failure after the policy
// test leaves a reason text.
bool CDomesticTrigger::Evaluate(CVQCountry* country) {
    if (!country || !country->policy) return false;
    // Keeps a slider that was not recognised from reaching GetSlider; kNoSlider itself is already
    // out of range.
    if (m_slider < 0 || m_slider >= kNoSlider) {
        TriggerReason("Invalid policy type in domestic.");
        return false;
    }
    // Positions count from 0, the value from 1.
    if (country->policy->GetSlider(m_slider) >= static_cast<int64_t>(m_value) - 1) return true;
    TriggerReason("%s has not at least %d in %s", country->GetTag(), m_value,
                  OrEmpty(PolicySliderRightName(m_slider)));
    return false;
}

void CDomesticTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DOMESTIC", "TCNOT_DOMESTIC",
                 OrEmpty(PolicySliderLeftName(m_slider)), m_value);
}

bool CCanChangePolicyTrigger::Evaluate(CVQCountry* country) {
    if (!country || !country->policy) return false;
    if (m_slider < 0 || m_slider >= kNoSlider) {
        TriggerReason("Invalid policy type in can_change_policy.");
        return false;
    }
    // Here the value is a change, not a position: from position 4 a value of -2 asks whether
    // position 2 would be allowed. Adding in 64 bits keeps extreme script values from overflowing.
    const int64_t target = static_cast<int64_t>(country->policy->GetSlider(m_slider)) + m_value;
    // The range test must stand before the cast, since narrowing a larger number would ask about a
    // different position.
    return target >= INT32_MIN && target <= INT32_MAX &&
           country->IsPolicyValueAllowed(m_slider, static_cast<int>(target));
}

void CCanChangePolicyTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                       size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_CANCHANGEPOLICY", "TCNOT_CANCHANGEPOLICY",
                 OrEmpty(PolicySliderLeftName(m_slider)), m_value);
}

void CCheckNationalIdeaTrigger::Parse(CScriptReader& reader) {
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "country")) {
            const int id = CountryIdFromTag(value.GetText());
            // Accepts a tag or a plain number: 0 from the tag lookup means the word is no tag, and
            // it is then read as a number. A resulting 0 stands for the country being checked.
            m_country = id != 0 ? id : ParseScriptInt(value.GetText());
        } else if (KeyIs(key, "personality_string")) {
            // Ideas are searched before personalities, so a name that occurs in both lists means
            // the idea.
            m_idea = FindPersonalityByName(g_ideas, value.GetText());
            if (!m_idea) m_idea = FindPersonalityByName(g_personalities, value.GetText());
        } else {
            return false;
        }
        return true;
    });
}

bool CCheckNationalIdeaTrigger::Evaluate(CVQCountry* country) {
    // An unknown name is not refused while parsing; it shows up here at the first check.
    // m_reported stops the log entry from repeating, while the condition goes on answering false.
    if (!m_idea && !m_reported) {
        // Once per condition: a check runs every day for every country.
        m_reported = true;
        LogError("Invalid Idea personality_string !");
        TriggerReason("Invalid Idea personality_string !");
    }
    // The id can come from a free number in the script, so it is checked against kCountryCount
    // before GetCountry sees it.
    const bool validId = m_country >= 0 && m_country < kCountryCount;
    // Three cases: an id out of range examines no country, a positive id the named one, and 0 the
    // country passed in. Describe makes the same choice, so text and result concern the same
    // country.
    const CVQCountry* examined = !validId ? nullptr : (m_country > 0 ? GetCountry(m_country) : country);
    if (!examined || !m_idea) {
        TriggerReason("Invalid arguments in control.");
        return false;
    }
    // A slot matches when both the kind and the id agree; comparing the id alone could confuse an
    // idea with a personality. Empty slots are passed over.
    for (const CMinisterPersonality* slot : examined->nationalIdeas)
        if (slot && slot->isIdea == m_idea->isIdea && slot->id == m_idea->id) return true;
    return false;
}

void CCheckNationalIdeaTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                         size_t size) {
    const bool validId = m_country >= 0 && m_country < kCountryCount;
    const CVQCountry* examined = !validId ? nullptr : (m_country > 0 ? GetCountry(m_country) : country);
    // Needed before the call below, which reads through both pointers. An unknown country or idea
    // therefore gets no line.
    if (!examined || !m_idea) return;
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_NATIONAL_IDEA_SET",
                 "TCNOT_NATIONAL_IDEA_SET", examined->GetTag(), g_text.Lookup(m_idea->nameKey.c_str()));
}

// The head of state is the minister in position 0; CHeadOfGovTrigger reads position 1 in the same
// way.
bool CHeadOfStateTrigger::Evaluate(CVQCountry* country) {
    return country && HoldsMinister(*country, 0, m_value);
}

void CHeadOfStateTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeMinister(*this, m_value, country, buffer, negated, indent, size, "TC_HEAD_OF_STATE",
                     "TCNOT_HEAD_OF_STATE");
}

bool CHeadOfGovTrigger::Evaluate(CVQCountry* country) {
    return country && HoldsMinister(*country, 1, m_value);
}

void CHeadOfGovTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeMinister(*this, m_value, country, buffer, negated, indent, size, "TC_HEAD_OF_GOV",
                     "TCNOT_HEAD_OF_GOV");
}

bool CInCabinetTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    // Goes through all positions, so the heads of state and government count as cabinet members
    // too.
    for (int position = 0; position < kMinisterPositions; ++position)
        if (HoldsMinister(*country, position, m_value)) return true;
    return false;
}

void CInCabinetTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeMinister(*this, m_value, country, buffer, negated, indent, size, "TC_IN_CABINET",
                     "TCNOT_IN_CABINET");
}

// The minister must be known, have a year that has come, and not be on this country's dormant
// list. One with year 1940 fails in 1939 and can pass from 1940 on. The country serves just for
// its dormant list.
bool CMinisterExistTrigger::Evaluate(CVQCountry* country) {
    if (!country) return false;
    const CMinister* minister = FindMinisterById(m_value);
    if (!minister || minister->year > GetCurrentDate().GetYear()) return false;
    const auto& dormant = country->dormant_ministers;
    return std::find(dormant.begin(), dormant.end(), minister->GetID()) == dormant.end();
}

void CMinisterExistTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                     size_t size) {
    DescribeMinister(*this, m_value, country, buffer, negated, indent, size, "TC_MINISTER_EXISTS",
                     "TCNOT_MINISTER_EXISTS");
}

namespace {
const CVQLeader* FindLiveLeader(int id) {
    // A dead leader counts as not existing. Evaluate and Describe both go through this lookup, so
    // a leader who fails the condition gets no line of text either.
    const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity(CVQID(kIdTypeLeader, id)));
    return leader && !leader->m_dead ? leader : nullptr;
}
}  // namespace

bool CLeaderExistTrigger::Evaluate(CVQCountry*) {
    return FindLiveLeader(m_value) != nullptr;
}

void CLeaderExistTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    if (const CVQLeader* leader = FindLiveLeader(m_value))
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_LEADER_EXISTS", "TCNOT_LEADER_EXISTS",
                     leader->m_name);
}

bool CDissentTrigger::Evaluate(CVQCountry* country) {
    // The bound is inclusive: a dissent of exactly the asked value passes, 4.9 against 5 does not.
    return country && country->dissent >= static_cast<float>(m_value);
}

void CDissentTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DISSENT", "TCNOT_DISSENT", m_value);
}

// The level is a setting of the whole game, so the country passed in plays no part and may be
// null.
bool CDifficultyTrigger::Evaluate(CVQCountry*) {
    return GetDifficultyLevel() >= m_value;
}

void CDifficultyTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    // Setting 0 is named by "FE_DIFFI5", 4 by "FE_DIFFI1".
    static constexpr const char* kNames[] = {"FE_DIFFI5", "FE_DIFFI4", "FE_DIFFI3", "FE_DIFFI2", "FE_DIFFI1"};
    // Held to 0 to 4 because the level indexes the five names above.
    const int level = std::clamp(GetDifficultyLevel(), 0, 4);
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DIFFICULTY", "TCNOT_DIFFICULTY",
                 g_text.Lookup(kNames[level]));
}

// Weighs a country's own intelligence against that of its enemies, in points. With d 0.1, x 50, y
// 30, s 0.1 and f 5 the divisor is 1 and the score 55 - 30 + 10 = 35. A freedom of 9 makes the
// divisor 0.6, so the enemy part grows to 50 and about 15 remains; at 0 it is 1.5 and about 45
// remains. Without a policy the neutral 5 is used.
int CIntelDiffTrigger::Score(const CVQCountry& country) {
    const int id = country.GetIndex();
    const float d = GetDifficultyModifier(id, kIntelligenceDifficulty);
    const float x = country.intelligence;
    const float y = country.enemy_intelligence;
    // Positions lie in 0-9; held there, the divisor stays between 0.6 and 1.5.
    const int f = country.policy ? Clamp09(country.policy->freedom) : 5;
    const float s = SumModifiersOfList(id, g_modifiers.lists[kModifierIntelligence]);
    const float divisor = 1.0f + static_cast<float>(f - 5) * -10.0f / 100.0f;
    const float score = (d + 1.0f) * x - y / divisor + s * 100.0f;
    // Converting a float outside the int range is undefined in C++, so such scores are pinned to
    // the limits first. Positive infinity becomes the maximum; negative infinity and NaN, which is
    // not above 0, become the minimum.
    if (!std::isfinite(score)) return score > 0 ? INT32_MAX : INT32_MIN;
    if (score >= 2147483647.0f) return INT32_MAX;
    if (score <= -2147483648.0f) return INT32_MIN;
    // Drops the fraction towards zero: 34.9 counts as 34 and -3.7 as -3.
    return static_cast<int>(score);
}

bool CIntelDiffTrigger::Evaluate(CVQCountry* country) {
    return country && Score(*country) >= m_value;
}

void CIntelDiffTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_INTEL_DIFF", "TCNOT_INTEL_DIFF", m_value);
}

bool CBelligerenceTrigger::Evaluate(CVQCountry* country) {
    // An m_country of 0 means the country being checked. A named country that does not exist makes
    // the condition false and is not replaced by the checked one.
    const CVQCountry* examined = m_country != 0 ? GetCountry(m_country) : country;
    if (!examined) return false;
    // Inclusive like the dissent test; falling short also leaves a reason with the tag and the
    // asked value.
    if (examined->belligerence >= static_cast<float>(m_value)) return true;
    TriggerReason("%s has a belligerence lower than %d", examined->GetTag(), m_value);
    return false;
}

void CBelligerenceTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                    size_t size) {
    // The two forms need separate keys because the text about a named country takes its name as an
    // extra argument ahead of the value.
    if (m_country != 0)
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_BELLIGERENCE_OF",
                     "TCNOT_BELLIGERENCE_OF", CountryNameFromId(m_country), m_value);
    else
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_BELLIGERENCE", "TCNOT_BELLIGERENCE",
                     m_value);
}

bool CIsPuppetTrigger::Evaluate(CVQCountry* country) {
    // Unlike the belligerence condition, this one falls back to the country being checked whenever
    // the named one cannot be found.
    const CVQCountry* named = GetCountry(m_country);
    const CVQCountry* examined = named ? named : country;
    // An overlord of 0 means independent; any other value makes the country a puppet, whoever the
    // overlord is.
    return examined && examined->overlord != 0;
}

void CIsPuppetTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_IS_PUPPET", "TCNOT_IS_PUPPET",
                 CountryNameFromId(m_country));
}
