// The conditions on research, named flags, the history of scripted events, the calendar and
// chance.
#include "ai/Preferences.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "core/VQObj.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "rules/Global.h"
#include "rules/TechnologyTeam.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "scripted/TriggerLeaves.h"

namespace {

CVQID TechnologyId(int id) {
    return CVQID(kIdTypeTechnology, id);
}

// The technology's name; null when no technology has the id.
const char* TechnologyName(int id) {
    // The cast yields null both when the lookup finds nothing and when the object has no name to
    // give, so callers need a single null test before they write a line.
    const auto* object = dynamic_cast<const CVQObj*>(LookupIdentity(TechnologyId(id)));
    return object ? object->GetName() : nullptr;
}

const CTechnologyTeam* FindTeam(int id) {
    // An object of another class under the id also comes back as null, so a non-null result is a
    // team.
    return dynamic_cast<const CTechnologyTeam*>(LookupDynamicObject(CVQID(kIdTypeTechTeam, id)));
}

bool TeamWorksThisYear(const CTechnologyTeam& team) {
    const int year = GetCurrentDate().GetYear();
    // The end year is exclusive: a team with start 1936 and end 1940 works from 1936 through 1939
    // and is gone in 1940. Equal start and end years give a team that never works.
    return team.m_startYear <= year && year < team.m_endYear;
}

}  // namespace

void CTechKnownTrigger::Parse(CScriptReader& reader) {
    // Zero means that no country was named, and Evaluate then examines the country it is asked
    // about.
    m_country = 0;
    const CToken& value = reader.GetValue();
    // Two spellings are read here: a bare number, or a block with "country" and "value". That is
    // why the keyword table lists this trigger as taking either form, and why the value token has
    // to be looked at before anything is read from the block.
    if (!value.Is(kTokenOpenBrace)) {
        // A number is the technology; any other single token reads as 0 and opens no block.
        m_technology = ParseScriptInt(value.GetText());
        return;
    }
    // Cleared first, so a block without a "value" key leaves technology 0 and nothing from an
    // earlier read.
    m_technology = 0;
    ReadTriggerBlock(reader, [&](const char* key, const CToken& token) {
        if (KeyIs(key, "country"))
            m_country = CountryIdFromTag(token.GetText());
        else if (KeyIs(key, "value"))
            m_technology = ParseScriptInt(token.GetText());
        else
            return false;
        // The result tells ReadTriggerBlock whether the key belongs to this trigger; a new key
        // needs its own branch above the one that returns false.
        return true;
    });
}

bool CTechKnownTrigger::Evaluate(CVQCountry* country) {
    // A named country replaces the one being asked about. If it cannot be found the condition is
    // false, so the same condition inside a "not" block holds.
    const CVQCountry* examined = m_country != 0 ? GetCountry(m_country) : country;
    return examined && examined->techapps.Contains(TechnologyId(m_technology));
}

void CTechKnownTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    const char* name = TechnologyName(m_technology);
    // An id without a technology adds no line, as there is no name to put into the text.
    if (!name) return;
    // The two pairs of texts take different arguments, tag and name here but only the name below,
    // so keys and arguments have to be changed together.
    if (m_country != 0) {
        if (!GetCountry(m_country)) return;
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_OTHER_TECH_KNOWN",
                     "TCNOT_OTHER_TECH_KNOWN", CountryTagFromId(m_country), name);
    } else {
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_TECH_KNOWN", "TCNOT_TECH_KNOWN",
                     name);
    }
}

bool CTechActiveTrigger::Evaluate(CVQCountry* country) {
    // A technology counts as active unless it is listed in the country's deactivate set. Whether
    // the country knows it is not examined; that is the other trigger's question. A null country
    // gives false.
    return country && !country->deactivate.Contains(TechnologyId(m_value));
}

void CTechActiveTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    if (const char* name = TechnologyName(m_value))
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_TECH_ACTIVE", "TCNOT_TECH_ACTIVE",
                     name);
}

bool CTechTeamExistTrigger::Evaluate(CVQCountry*) {
    const CTechnologyTeam* team = FindTeam(m_value);
    // The country plays no part: the answer depends on the team and the current year alone.
    return team && TeamWorksThisYear(*team);
}

void CTechTeamExistTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                     size_t size) {
    const CTechnologyTeam* team = FindTeam(m_value);
    // The line is written only while the team works; in other years, or for an id with no team,
    // the buffer stays as it was.
    if (team && TeamWorksThisYear(*team))
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_TEAM_EXISTS", "TCNOT_TEAM_EXISTS",
                     team->GetName());
}

bool CTechTeamActiveTrigger::Evaluate(CVQCountry*) {
    const CTechnologyTeam* team = FindTeam(m_value);
    // The team itself decides through IsAvailableTo; the year range is not tested here.
    return team && team->IsAvailableTo();
}

void CTechTeamActiveTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                      size_t size) {
    // Any existing team gets a line, whatever its years, unlike in the trigger above.
    if (const CTechnologyTeam* team = FindTeam(m_value))
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_TEAM_ACTIVE", "TCNOT_TEAM_ACTIVE",
                     team->GetName());
}

void CFlagTrigger::SetValue(CToken token) {
    m_name = token.GetText();
    // Evaluate and Describe both use the shortened name, so two script names that agree in their
    // first kMaxName characters mean the same flag.
    if (m_name.size() > CFlag::kMaxName) m_name.resize(CFlag::kMaxName);
}

bool CFlagTrigger::Evaluate(CVQCountry*) {
    // Without the global state or its flag set, every flag reads as not set.
    return g_global && g_global->flags && g_global->flags->IsSet(m_name.c_str());
}

void CFlagTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_FLAG", "TCNOT_FLAG", m_name);
}

bool CLocalFlagTrigger::Evaluate(CVQCountry* country) {
    // Local flags are kept in the country's ai object, so a country that has none has no local
    // flag set.
    return country && country->ai && country->ai->localFlags.IsSet(m_name.c_str());
}

void CLocalFlagTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_LOCAL_FLAG", "TCNOT_LOCAL_FLAG", m_name);
}

bool CEventOccurredTrigger::Evaluate(CVQCountry*) {
    // A sleeping event never counts as having happened.
    if (g_gameEventServer && !g_gameEventServer->IsSleeping(m_value) &&
        g_gameEventServer->HasHappened(m_value))
        return true;
    // Reached for a missing event server, a sleeping event and one that never happened; the reason
    // text is the same for all three.
    TriggerReason("Event %d has not occurred.", m_value);
    return false;
}

void CEventOccurredTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent,
                                     size_t size) {
    if (const CVQGameEvent* event = FindGameEvent(m_value))
        DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_EVENT_OCCURRED",
                     "TCNOT_EVENT_OCCURRED", event->name);
}

bool CYearTrigger::Evaluate(CVQCountry*) {
    // Holds from the given year onwards: 1940 is false in 1939 and true in 1940 and 1941. A single
    // year takes this trigger together with a "not" block holding the following year.
    return GetCurrentDate().GetYear() >= m_value;
}

void CYearTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_YEAR", "TCNOT_YEAR", m_value);
}

bool CMonthTrigger::Evaluate(CVQCountry*) {
    // Only the month number is compared, so the condition turns false again when a new year
    // begins. Year 1940 combined with month 6 therefore fails in month 3 of 1941; the pair does
    // not mean "since that month".
    return GetCurrentDate().GetMonth() >= m_value;
}

void CMonthTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_MONTH", "TCNOT_MONTH", m_value);
}

bool CDayTrigger::Evaluate(CVQCountry*) {
    // Looks at the day number alone, without regard to month or year.
    return GetCurrentDate().GetDay() >= m_value;
}

void CDayTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, "TC_DAY", "TCNOT_DAY", m_value);
}

bool CRandomChanceTrigger::Roll(CRandomGenerator& random) const {
    return random.Next() % 100 <= m_value;
}

bool CRandomChanceTrigger::Evaluate(CVQCountry*) {
    // Each call draws anew and moves the check generator on, so asking the same node twice can
    // give two answers. An "and" or "or" that has already been decided by an earlier child does
    // not draw at all.
    return Roll(GetTriggerRandom());
}

void CRandomChanceTrigger::Describe(CVQCountry*, char* buffer, bool negated, int indent, size_t size) {
    // The roll for the mark is made here on the display generator, so opening a panel leaves the
    // check generator where it was. The colour is a sample and can change each time the line is
    // described.
    DescribeLeafAs(Roll(GetTriggerDisplayRandom()), buffer, negated, indent, size, "TC_RANDOM_CHANCE",
                   "TCNOT_RANDOM_CHANCE", m_value);
}

void CRandomChanceTrigger::AppendMark(CVQCountry*, char* buffer, bool negated, size_t size) {
    // Overridden because the base version calls Evaluate, which would draw from the check
    // generator merely to colour a mark.
    AppendTriggerText(buffer, size, Roll(GetTriggerDisplayRandom()) == negated ? kRedMark : kGreenMark);
}
