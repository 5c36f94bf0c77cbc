// The research step of a computer country: slots from the industrial capacity, free teams, the
// wanted technologies from the preference end goals, and one weighted choice per free slot.
#include "ai/ministers/AIResearcher.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "core/GameDate.h"
#include "country/CountryKinds.h"
#include "military/MiscValues.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Modifiers.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <cmath>

namespace {

// Research values of the rules: the year factors and the slot figures.
constexpr int kAheadFactorPerDay = 1;
constexpr int kBehindFactorPerDay = 4;
constexpr int kAheadFloor = 6;
constexpr int kBehindCap = 7;
constexpr int kMaxSlots = 8;
constexpr int kIcPerSlot = 9;

template <class T>
bool Holds(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsUnderResearch(const CVQCountry& country, const CTechnologyApp& technology) {
    return std::any_of(country.application.begin(), country.application.end(),
                       [&](const auto& project) { return project && project->application == &technology; });
}

bool IsTeamFree(const CTechnologyTeam& team, int year) {
    return !team.IsBusy() && team.m_startYear <= year && team.m_endYear > year;
}

// The slot names no team at work on a technology.
bool IsSlotFree(const CVQID& slot) {
    const CTechnologyTeam* team = FindTeam(slot);
    return !team || !team->m_project || !team->m_project->application;
}

float AreaModifierSum(const CVQCountry& country, int area) {
    static const int kind = ModifierTypeFromText("tech_group_mod");
    if (kind < 0 || kind >= kModifierKindCount) return 0.0f;
    return SumModifiers(country.GetIndex(), g_modifiers.lists[kind], area);
}

// What a technology's score is divided by: the area's research modifier sum + 1. A sum of -1 or
// below makes the area's research as fast as it gets; held at a small positive floor, the score
// stays a number that ranks the area first among the rest by its weight, instead of dividing by
// nothing or turning the score's sign.
float AreaDivisor(const CVQCountry& country, int area) { return std::max(AreaModifierSum(country, area) + 1.0f, 0.01f); }

// The technology's weight before the team: area preference, blueprint, year and listed value.
float WeighTechnology(const CVQCountry& country, const CVQPreferences* preferences, const CTechnologyApp& tech) {
    float w = preferences && tech.area >= 0 && tech.area < kTechnologyAreas ? preferences->techWeights[tech.area] : 1.0f;
    if (country.blueprints.Contains(tech.GetID())) w *= 2.0f;
    const int d = tech.year * 360 - GetCurrentDate().GetTotalDays();
    const float days = static_cast<float>(d);
    if (d > 0)
        w *= std::max(days * MiscResearch(kAheadFactorPerDay) + 1.0f, MiscResearch(kAheadFloor));
    else if (d < 0)
        w *= std::min(1.0f - days * MiscResearch(kBehindFactorPerDay), MiscResearch(kBehindCap));
    if (preferences)
        for (const QAVProvinceValue& entry : preferences->techPreferences)
            if (entry.id == tech.GetID().id) w *= static_cast<float>(entry.value) / 100.0f;
    return w;
}

}  // namespace

CAIResearcher::CAIResearcher(CAIKing* king) : CAIMinister(king ? king->GetCountry() : nullptr, king) {}

CAIResearcher::~CAIResearcher() = default;

void CAIResearcher::Start() {
    m_active = true;
    // A saved game holds the research its slots had: the first step waits for the first tick.
    if (GetScenarioSavedFlag() == 0) ChooseResearch();
    ScheduleTickInDays(1, 0);
}

void CAIResearcher::NotifyTick(int) {
    AITrace(" tick for 'researcher' in %s.\n", GetCountryId());
    if (!g_global || !g_global->ruleTechnology) return;
    ChooseResearch();
    ScheduleTickInDays(1, 0);
}

int CAIResearcher::CountSlots(const CVQCountry& country) {
    const int limit = static_cast<int>(MiscResearch(kMaxSlots) + 0.5f);
    if (limit < 1) return limit;
    const float perSlot = MiscResearch(kIcPerSlot);
    // Without a figure per slot the industrial capacity opens every slot.
    if (!(perSlot > 0.0f)) return limit;
    const float n = static_cast<float>(country.ic) / perSlot + 1.0f;
    return n >= static_cast<float>(limit) ? limit : std::max(1, static_cast<int>(n));
}

float CAIResearcher::ScoreTeam(const CTechnologyTeam& team, const CTechnologyApp& technology) {
    float total = 0.0f, covered = 0.0f;
    for (int i = 0; i < technology.GetComponentCount(); ++i) {
        const CTechnologyComponent* component = technology.GetComponent(i);
        if (!component) continue;
        float weight = static_cast<float>(component->difficulty) * 0.2f + 0.4f;
        if (component->doubleTime) weight *= 2.0f;
        total += weight;
        if (team.HasResearchType(component->researchType)) covered += weight;
    }
    const float share = total > 0.0f ? covered / total : 0.0f;
    return (team.m_skill * 0.1f + 0.6f) / (2.0f - share);
}

void CAIResearcher::AddWanted(const CVQID& technology) {
    const CVQCountry* country = GetCountry();
    if (!country || country->techapps.Contains(technology) || Holds(m_wanted, technology)) return;
    const CTechnologyApp* tech = FindTechnologyApp(technology);
    if (tech && IsUnderResearch(*country, *tech)) return;
    m_wanted.push_back(technology);
    if (!tech) return;
    for (const CVQID& need : tech->required) AddWanted(need);
    for (const CVQID& need : tech->orRequired) AddWanted(need);
}

void CAIResearcher::ChooseResearch() {
    CVQAI* country = GetCountry();
    if (!country) return;

    // Slots beyond those the country keeps cannot take a team.
    const int n = std::min(CountSlots(*country), static_cast<int>(country->team_slots.size()));
    std::vector<int> freeSlots;
    for (int i = 0; i < n; ++i)
        if (IsSlotFree(country->team_slots[static_cast<size_t>(i)])) freeSlots.push_back(i);
    if (freeSlots.empty()) return;

    const int year = GetCurrentDate().GetYear();
    std::vector<CTechnologyTeam*> teams;
    for (auto* node = country->tech_team.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && IsTeamFree(*node->value, year)) teams.push_back(node->value);
    if (teams.empty()) return;

    const CVQPreferences* preferences = country->ai.get();
    m_wanted.clear();
    if (preferences)
        for (const CVQID& goal : preferences->techEndGoals) AddWanted(goal);

    std::vector<CTechnologyApp*> candidates;
    for (const auto& area : g_technologies) {
        if (!area) continue;
        for (const auto& tech : area->applications) {
            if (!tech || country->techapps.Contains(tech->GetID()) || IsUnderResearch(*country, *tech)) continue;
            if (preferences && Holds(preferences->techIgnore, tech->GetID())) continue;
            candidates.push_back(tech.get());
        }
    }
    AITrace("%s have %d potential projects to research.", country->GetIndex(), static_cast<int>(candidates.size()));

    // A team's score for a technology and the technology's own weight do not change within the
    // step (starting a project touches neither): each is worked out once, when the technology is
    // first weighed. A candidate's best free team (the first of the highest score) stays its best while that
    // team is free, as teams only leave the free set: it is looked for again only once taken.
    struct SCandidate {
        CTechnologyApp* tech;
        size_t row;
        size_t team;
        float teamScore;
        bool scored;
        float weight;
        float divisor;
        bool wanted;
    };
    std::vector<SCandidate> pool;
    pool.reserve(candidates.size());
    std::vector<float> scores(candidates.size() * teams.size());
    for (size_t c = 0; c < candidates.size(); ++c)
        pool.push_back({candidates[c], c * teams.size(), teams.size(), 0.0f, false, 0.0f, 1.0f, false});
    std::vector<bool> teamTaken(teams.size(), false);
    while (!pool.empty() && !freeSlots.empty()) {
        std::erase_if(pool, [&](const SCandidate& candidate) {
            return candidate.tech->GetResearchState(*country) != kResearchable;
        });
        size_t best = pool.size(), bestTeam = teams.size();
        float bestScore = 0.0f;
        for (size_t c = 0; c < pool.size(); ++c) {
            SCandidate& candidate = pool[c];
            const CTechnologyApp& tech = *candidate.tech;
            if (!candidate.scored) {
                for (size_t t = 0; t < teams.size(); ++t) scores[candidate.row + t] = ScoreTeam(*teams[t], tech);
                candidate.weight = WeighTechnology(*country, preferences, tech);
                candidate.divisor = AreaDivisor(*country, tech.area);
                candidate.wanted = Holds(m_wanted, tech.GetID());
                candidate.scored = true;
            }
            if (candidate.team == teams.size() || teamTaken[candidate.team]) {
                candidate.team = teams.size();
                candidate.teamScore = 0.0f;
                for (size_t t = 0; t < teams.size(); ++t) {
                    if (teamTaken[t]) continue;
                    const float score = scores[candidate.row + t];
                    if (candidate.team == teams.size() || score > candidate.teamScore)
                        candidate.team = t, candidate.teamScore = score;
                }
            }
            if (candidate.team == teams.size()) continue;
            float s = candidate.weight * candidate.teamScore / candidate.divisor;
            if (candidate.wanted) s *= 2.0f;
            if (s > bestScore) best = c, bestTeam = candidate.team, bestScore = s;
        }
        if (best == pool.size()) return;
        const CTechnologyApp& chosen = *pool[best].tech;
        const CTechnologyTeam& team = *teams[bestTeam];
        teamTaken[bestTeam] = true;
        const int slot = freeSlots.front();
        freeSlots.erase(freeSlots.begin());
        country->PostActivateTeam(team.GetID(), slot);
        country->RequestStartProject(chosen.GetID(), team.GetID());
        AITrace(">>>> starts researching %s with team %s.", chosen.GetName(), team.GetName());
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(best));
    }
}
