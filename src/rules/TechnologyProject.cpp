/*
 * Moves a country's research project forward day by day, and reads it from and writes it to script
 * blocks. AdvanceDay settles the team's pay, has ComputeProgress work out the factors of the
 * current component, and adds the gain to that component's progress. ComputeDay holds the formula
 * and is shared with EstimateDays, which simulates the same research on a progress array of its
 * own. Project and team point at each other, so SetTeam changes both ends of the link and either
 * destructor undoes it.
 */
#include "rules/TechnologyProject.h"

#include "military/MiscValues.h"
#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/NormalRandom.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "persistence/ScriptReader.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kProjectError = "unknown lhs in scenario file (tech project)";
constexpr const char* kProjectCut = "Tech project : The file ends inside a block";

constexpr int32_t kKeywordProject = 595;
constexpr int32_t kProjectKeywordTechTeam = 748;
constexpr int32_t kKeywordProgress = 706;
constexpr int32_t kKeywordOngoing = 804;

constexpr int kResearchTypeRocketry = 6;
constexpr int kResearchTypeNuclearPhysics = 9;
constexpr int kResearchTypeNuclearEngineering = 10;
constexpr int kDifficultyCategoryResearch = 3;
// A simulation that has not ended by then never will (the data gives no progress).
constexpr int kEstimateDayLimit = 100000;


// The text is looked up on the first call and the answer kept for the run. DifficultyFactor checks
// it against the range of modifier kinds before using it as an index.
int TechGroupModifierKind() {
    static const int kind = ModifierTypeFromText("tech_group_mod");
    return kind;
}

// The factors of one day's research of a component; ComputeProgress keeps them in the project.
struct SDayFactors {
    float difficultyFactor = 0.0f;
    float baseTeamFactor = 0.0f;
    float blueprintFactor = 0.0f;
    float dateFactorPercent = 0.0f;
    float teamFactor = 0.0f;
    float dailyProgress = 0.0f;
    bool specialised = false;
};

// t = (1 + m) x (0.2 d + 0.4) x x1 x x2 within 0.1 .. 20; a research expense of 0 makes x1 infinite
// and so t 20, and a value that is no number (0 x infinity) counts as 20 as well.
float DifficultyFactor(const CVQCountry& country, const CTechnologyApp& application, int difficulty) {
    // With expense_research 1 the logarithm is log10(10) = 1, so a research_mod of 1 makes x1 1.
    // Difficulty 8 then gives t = 0.2 x 8 + 0.4 = 2 when no modifier applies.
    const double x1 = 1.0 / (std::log10(9.0 * country.expense_research + 1.0) * country.research_mod);
    const double x2 = 1.0 / (1.0 + GetDifficultyModifier(country.GetIndex(), kDifficultyCategoryResearch));
    const int kind = TechGroupModifierKind();
    const double m = kind >= 0 && kind < kModifierKindCount
                         ? SumModifiers(country.GetIndex(), g_modifiers.lists[kind], application.area)
                         : 0.0;
    const double t = (1.0 + m) * (0.2 * difficulty + 0.4) * x1 * x2;
    // This test has to come before the clamp: a value that is no number compares false with both
    // bounds and would pass through unchanged.
    if (std::isnan(t)) return 20.0f;
    return static_cast<float>(std::clamp(t, 0.1, 20.0));
}

// Divides the team factor by the difficulty factor, then multiplies by the date, blueprint and
// general factors. A team of skill 7 has 0.6 + 0.7 = 1.3, doubled to 2.6 by its speciality;
// against a difficulty factor of 2 that makes p 1.3. The caller passes the skill points, so that
// an unpaid team can count with 0.
SDayFactors ComputeDay(const CVQCountry& country, const CTechnologyApp& application,
                       const CTechnologyComponent& component, const CTechnologyTeam& team, float skillPoints,
                       int32_t totalDays) {
    SDayFactors day;
    day.difficultyFactor = DifficultyFactor(country, application, component.difficulty);
    float f = 0.6f + skillPoints * 0.1f;
    day.baseTeamFactor = f;
    if (team.HasResearchType(component.researchType)) {
        day.specialised = true;
        f *= 2.0f;
    }
    // The site bonuses come after the speciality doubles the team's share.
    if (component.researchType == kResearchTypeRocketry) f += country.GetRocketTestLevel();
    // The root flattens the bonus: a reactor total of 4 adds 2, a total of 16 adds 4. A negative
    // total is raised to 0, as its root would be no number.
    if (component.researchType == kResearchTypeNuclearPhysics ||
        component.researchType == kResearchTypeNuclearEngineering)
        f += std::sqrt(std::max(0.0f, country.GetNuclearReactorTotal()));
    day.teamFactor = f;
    float p = f / day.difficultyFactor;
    // A year counts 360 days, and the product is taken in 64 bits so that a large year cannot
    // overflow. Positive means the application is ahead of its year, negative that its year has
    // begun.
    const int64_t ahead = int64_t{application.year} * 360 - totalDays;
    if (ahead != 0) {
        // Ahead of the year MiscResearch(6) is the floor of the factor; after it MiscResearch(7)
        // is the ceiling. There days is negative, so a positive MiscResearch(4) raises the factor
        // daily. On the exact day no date factor applies and dateFactorPercent stays 0.
        const float days = static_cast<float>(ahead);
        const float factor = ahead > 0 ? std::max(1.0f + days * MiscResearch(1), MiscResearch(6))
                                       : std::min(1.0f - days * MiscResearch(4), MiscResearch(7));
        day.dateFactorPercent = factor * 100.0f;
        p *= factor;
    }
    if (country.blueprints.Contains(application.GetID())) {
        day.blueprintFactor = MiscResearch(0);
        p *= MiscResearch(0);
    }
    day.dailyProgress = MiscResearch(5) * p;
    return day;
}

// The first component below its requirement, or the count when all are complete.
int CurrentComponent(const CTechnologyApp& application, const std::array<float, 5>& progress) {
    // An application takes at most five components, so the index stays within the five places of
    // progress.
    const int count = application.GetComponentCount();
    for (int i = 0; i < count; ++i)
        if (progress[static_cast<size_t>(i)] < ComponentRequirement(application.GetComponent(i)->doubleTime))
            return i;
    return count;
}

}  // namespace

float ComponentRequirement(bool doubleTime) {
    return doubleTime ? 200.0f : 100.0f;
}

// The back pointer is cleared only if it still names this project; the team may have moved to
// another one.
CTechnologyProject::~CTechnologyProject() {
    if (team && team->m_project == this) team->m_project = nullptr;
}

// Keeps the link one to one. If project A with team T takes team U from project B, T loses its
// project, B loses its team, and A and U then point at each other. Null just releases the present
// team.
void CTechnologyProject::SetTeam(CTechnologyTeam* newTeam) {
    if (team == newTeam) return;
    if (team && team->m_project == this) team->m_project = nullptr;
    team = newTeam;
    if (!team) return;
    if (team->m_project && team->m_project != this) team->m_project->team = nullptr;
    team->m_project = this;
}

// Refreshes the stored factors and answers the index of the current component. Without a team,
// application or country it answers 0, and when all components are complete the component count;
// in both cases the factors stay at zero, which AdvanceDay relies on.
int CTechnologyProject::ComputeProgress() {
    difficultyFactor = baseTeamFactor = blueprintFactor = requirement = 0.0f;
    dateFactorPercent = teamFactor = dailyProgress = 0.0f;
    specialised = false;
    if (!team || !application || !country) return 0;
    const int i = CurrentComponent(*application, progress);
    if (i >= application->GetComponentCount()) return i;
    const CTechnologyComponent& component = *application->GetComponent(i);
    requirement = ComponentRequirement(component.doubleTime);
    // An unpaid team still works, but with the base factor of 0.6 alone. Paid skill is rounded to
    // a whole number, halves to even: 6.5 counts as 6, 7.5 as 8.
    const float skillPoints = paid ? static_cast<float>(std::rint(team->m_skill)) : 0.0f;
    const SDayFactors day =
        ComputeDay(*country, *application, component, *team, skillPoints, GetCurrentDate().GetTotalDays());
    difficultyFactor = day.difficultyFactor;
    baseTeamFactor = day.baseTeamFactor;
    blueprintFactor = day.blueprintFactor;
    dateFactorPercent = day.dateFactorPercent;
    teamFactor = day.teamFactor;
    dailyProgress = day.dailyProgress;
    specialised = day.specialised;
    return i;
}

// The pay is settled before ComputeProgress because paid decides whether the team's skill counts
// today.
void CTechnologyProject::AdvanceDay() {
    if (!country) return;
    const float cost = team ? team->GetDailyCost() * country->expense_research : 0.0f;
    const int id = country->GetIndex();
    // The range test comes first, as it guards the index into the flags. A country not played by a
    // human is treated as paid and is charged nothing.
    const bool computerRun = id < 0 || id >= kCountryCount || g_humanPlayerFlags[id] == 0;
    if (computerRun) {
        paid = true;
    } else if (cost > country->money) {
        paid = false;
    } else {
        paid = true;
        country->m_researchSpending += cost;
        if (cost <= 100000.0f) country->money -= cost;
    }
    const int i = ComputeProgress();
    // Zero here means there is nothing to research. Going on would be unsound: with five complete
    // components i is 5, one past the end of progress.
    if (!(baseTeamFactor > 0.0f)) return;
    float gain = dailyProgress;
    // The random draw shifts the team factor, not the finished gain: with a team factor of 2.6 a
    // draw of 0.26 makes the day 10 percent better.
    if (g_researchRandom.IsOn()) gain = dailyProgress * (teamFactor + g_researchRandom.Next()) / teamFactor;
    float& current = progress[static_cast<size_t>(i)];
    // Points above the requirement are lost, not carried to the next component: 98 plus a gain of
    // 5 ends at 100.
    current = std::min(current + gain, requirement);
}

// Answers a share from 0 to 1, weighted by requirement: 100 of 100 and 50 of 200 give 150 / 300 =
// 0.5. No application or no components gives 0.
float CTechnologyProject::GetAverageProgress() const {
    if (!application) return 0.0f;
    float done = 0.0f;
    float needed = 0.0f;
    for (int i = 0; i < application->GetComponentCount(); ++i) {
        done += progress[static_cast<size_t>(i)];
        needed += ComponentRequirement(application->GetComponent(i)->doubleTime);
    }
    return needed > 0.0f ? done / needed : 0.0f;
}

// Simulates the research from zero with a paid team and no random draw; only the date moves on,
// the country stays as it is today. One component of 100 points at 30 a day takes 4 days. Answers
// -1 if an argument is null or the day limit is reached unfinished.
int CTechnologyProject::EstimateDays(const CVQCountry* country, const CTechnologyApp* application,
                                     const CTechnologyTeam* team) {
    if (!country || !application || !team) return -1;
    std::array<float, 5> progress{};
    // Half points round to even, as the day's progress rounds them.
    const float skillPoints = static_cast<float>(std::rint(team->m_skill));
    const int32_t today = GetCurrentDate().GetTotalDays();
    for (int days = 0; days < kEstimateDayLimit; ++days) {
        const int i = CurrentComponent(*application, progress);
        if (i >= application->GetComponentCount()) return days;
        const CTechnologyComponent& component = *application->GetComponent(i);
        const SDayFactors day =
            ComputeDay(*country, *application, component, *team, skillPoints, today + days);
        // A day without gain does not end the simulation, since the date factor may change on
        // later days.
        if (day.dailyProgress > 0.0f) {
            float& current = progress[static_cast<size_t>(i)];
            current = std::min(current + day.dailyProgress, ComponentRequirement(component.doubleTime));
        }
    }
    // The loop tests for completion at the start of a day, so work finished on its last day is
    // caught here.
    return CurrentComponent(*application, progress) >= application->GetComponentCount() ? kEstimateDayLimit
                                                                                        : -1;
}

// Team and application are looked up by identity while reading, so both must exist before the
// project is read.
int CTechnologyProject::Read(CScriptReader* reader) {
    size_t progressCount = 0;
    while (reader->NextPair(kProjectCut)) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        const bool isBlock = value.Is(kTokenOpenBrace);
        const bool wantsBlock = key == kKeywordId || key == kKeywordProject || key == kProjectKeywordTechTeam;
        if (isBlock != wantsBlock) reader->Fail(kProjectError);
        switch (key) {
            case kKeywordId: {
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail(kProjectError);
                SetID(id);
                break;
            }
            case kKeywordProject: {
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail(kProjectError);
                application = FindTechnologyApp(id);
                break;
            }
            case kProjectKeywordTechTeam: {
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail(kProjectError);
                // Another kind of object under that identity is no team.
                SetTeam(dynamic_cast<CTechnologyTeam*>(LookupDynamicObject(id)));
                break;
            }
            case kKeywordProgress:
                // One value per component; an application has at most five.
                if (progressCount < progress.size())
                    progress[progressCount] = ParseScriptFloat(value.GetText());
                ++progressCount;
                break;
            case kKeywordStatus:
                // The value is accepted as a keyword or as plain text, the form ToScript writes.
                // Anything else counts as halted.
                status = value.GetId() == kKeywordOngoing || EqualNoCase(value.GetText(), "ongoing");
                break;
            default:
                reader->Fail(kProjectError);
        }
    }
    if (GetID().IsNull()) {
        ++g_nextDynamicId.id;
        SetID(CVQID(kIdTypeTechnology, g_nextDynamicId.id));
    }
    // ReadCountryProject sets the country beforehand, and that one is kept.
    if (!country) country = reader->GetCurrentCountry();
    // The factors are not part of the script, so they are worked out again once team, application,
    // country and progress are in place.
    ComputeProgress();
    return 0;
}

CLSList* CTechnologyProject::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    list->Add(new CLSymbol(kKeywordProject, (application ? application->GetID() : CVQID()).ToScriptNode()));
    if (team) list->Add(new CLSymbol(kProjectKeywordTechTeam, team->GetID().ToScriptNode()));
    const int count = application ? application->GetComponentCount() : 0;
    // The values carry no index; Read assigns them to the components by their order.
    for (int i = 0; i < count; ++i)
        list->Add(new CLSymbol(kKeywordProgress, new CLFloat(progress[static_cast<size_t>(i)])));
    list->Add(new CLSymbol(kKeywordStatus, new CLString(status ? "ongoing" : "halted")));
    return list;
}

// The country is set before Read, whose closing ComputeProgress needs it. A project whose
// application is not found is reported and dropped, but only after its block has been read to the
// end; its destructor then frees the team.
bool ReadCountryProject(CScriptReader& reader, CVQCountry& country) {
    auto project = std::make_unique<CTechnologyProject>();
    project->country = &country;
    project->Read(&reader);
    if (!project->application) {
        ReportParsingErrorAt("Tech project : No such application", reader.GetKey().GetText(),
                             reader.GetStream());
        return false;
    }
    country.application.push_back(std::move(project));
    return true;
}
