// Countries coming into being during play: a country released from another with its provinces,
// government, people, technologies and a share of the stocks. Runs alike on every machine, so
// nothing here may depend on what one machine alone has drawn.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/CountryKinds.h"
#include "country/Diplomacy.h"
#include "country/DomesticPolicy.h"
#include "country/CountryTagTable.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/ScenarioInformation.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/CommandExecution.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// A country that owns no province keeps its capital here.
constexpr int kNoProvinceCapital = 399;
// At most this many transports go with a released country.
constexpr int kReleasedTransportCap = 10;
constexpr float kReleasedShare = 0.1f;
// Secret weapons never pass to a released country; aircraft need an air base, ships a coast.
constexpr int kAreaNaval = 2;
constexpr int kAreaAircraft = 3;
constexpr int kAreaSecretWeapons = 6;
constexpr int kNewNationMessage = 51;
// A "democratic" slider this far from the parent's makes a government of its own.
constexpr int kSliderGap = 3;
// Victory points of the released country's cores under which the parent's unrest is halved.
constexpr float kUnrestPoints = 4.0f;

bool IsResearchTypeWithheld(int type) { return type == 6 || type == 9 || type == 10; }

// Whether a technology of the parent passes to the released country.
bool PassesToReleased(const CTechnologyApp& tech, bool hasAirBase, bool hasCoast) {
    if (tech.area == kAreaSecretWeapons) return false;
    if (tech.area == kAreaAircraft && !hasAirBase) return false;
    if (tech.area == kAreaNaval && !hasCoast) return false;
    for (int i = 0; i < tech.GetComponentCount(); ++i)
        if (const CTechnologyComponent* component = tech.GetComponent(i);
            component && IsResearchTypeWithheld(component->researchType))
            return false;
    return true;
}

// "democratic" and "political_left" far enough from the parent's. The first value at least 3
// away counting from (game hour + id) mod 10: every peer takes the same one.
void ChooseOwnGovernment(CVQDomesticPolicy& policy, const CVQDomesticPolicy& parent, int id) {
    const int start = (GetCurrentDate().GetHour() + id) % 10;
    for (int step = 0; step < 10; ++step) {
        const int value = (start + step) % 10;
        if (std::abs(value - parent.democratic) >= kSliderGap) {
            policy.democratic = value;
            break;
        }
    }
    int left = 9 - parent.political_left;
    if (left > parent.political_left)
        while (left - parent.political_left < kSliderGap && left < 9) ++left;
    else if (left < parent.political_left)
        while (parent.political_left - left < kSliderGap && left > 0) --left;
    policy.political_left = left;
}

// The first cell of the ideology matrix that gives the government type.
void TakeGovernmentType(CVQDomesticPolicy& policy, int type) {
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            if (g_ideologyMatrix[row][column] == type) {
                policy.democratic = row;
                policy.political_left = column;
                return;
            }
}

void DropTechTeamsOf(CVQCountry& a, int countryId) {
    std::vector<CTechnologyTeam*> leaving;
    for (auto* node = a.tech_team.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_country == countryId) leaving.push_back(node->value);
    for (CTechnologyTeam* team : leaving) {
        if (team->IsAvailableTo()) {
            if (team->m_project) a.RequestCancelProject(team->m_project->GetID());
            std::replace(a.team_slots.begin(), a.team_slots.end(), team->GetID(), CVQID());
        }
        a.tech_team.Remove(team);
        const bool pooled = g_global && g_global->techTeamPool.Contains(team);
        if (!pooled) delete team;
    }
}

void TakeCreationInfo(CVQCountry& c, const CVQCountryCreationInfo* info) {
    if (!info) return;
    c.regular_id = info->regular_id;
    c.intrinsic_gov_type = info->intrinsic_gov_type;
    const CMinisterPersonality* ideas[3] = {info->nationalidentity, info->socialpolicy, info->nationalculture};
    for (int slot = 0; slot < 3; ++slot) {
        if (!ideas[slot]) continue;
        CVQChangeIdeaEventData idea;
        idea.header.type = _CVQEVT_CHANGE_IDEA_;
        idea.header.addressee = c.GetID();
        idea.name = ideas[slot]->personalityString;
        idea.slot = slot;
        auto change = std::make_unique<CVQChangeIdeaEvent>(idea);
        change->SetSend(true);
        change->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(change));
    }
}

// The creation record's capital when this country owns it; otherwise, while none is set, the
// first owned province (399 without any). The fallback capital follows.
void PlaceCreatedCapital(CVQCountry& c, const CVQCountryCreationInfo* info) {
    if (info && info->capital > 0 &&
        std::find(c.ownedprovinces.begin(), c.ownedprovinces.end(), info->capital) != c.ownedprovinces.end())
        c.capital = info->capital;
    else if (c.capital == 0)
        c.capital = c.ownedprovinces.empty() ? kNoProvinceCapital : c.ownedprovinces.front();
    c.capitalFallback = c.capital;
}

void TakeReleasedPolicy(CVQCountry& c, const CVQCountry& parent, bool keepUnits, bool defaultGovernment) {
    CVQDomesticPolicy* policy = c.policy.get();
    if (!policy || !parent.policy) return;
    const CVQDomesticPolicy& from = *parent.policy;
    if (keepUnits && !defaultGovernment) {
        for (int slider = 0; slider < kPolicySliderCount; ++slider)
            policy->SetSlider(slider, std::clamp(from.GetSlider(slider), 0, 9));
        return;
    }
    if (c.intrinsic_gov_type == 4 && !defaultGovernment)
        ChooseOwnGovernment(*policy, from, c.GetIndex());
    else
        TakeGovernmentType(*policy, defaultGovernment ? 4 : c.intrinsic_gov_type);
    for (int slider = kSliderFreedom; slider < kPolicySliderCount; ++slider) {
        int value = std::clamp(from.GetSlider(slider), 0, 9);
        policy->SetSlider(slider, value);
        // Stepping up, round from 9 to 0, to the first value the government allows.
        for (int step = 0; step < 10 && !c.IsPolicyValueAllowed(slider, value); ++step) {
            value = (value + 1) % 10;
            policy->SetSlider(slider, value);
        }
    }
}

void GiveTechnologiesTo(const CVQCountry& a, CVQCountry& made, bool hasAirBase, bool hasCoast) {
    for (auto it = a.techapps.Begin(); it.IsValid(); it = it.Next()) {
        CTechnologyApp* tech = FindTechnologyApp(it.Get());
        if (!tech || !PassesToReleased(*tech, hasAirBase, hasCoast)) continue;
        made.techapps.AddTail(it.Get());
        if (!IsNetworkClient() && tech->effects) ExecuteCommands(*tech->effects, &made, nullptr, nullptr);
    }
    for (auto it = a.deactivate.Begin(); it.IsValid(); it = it.Next())
        if (!made.deactivate.Contains(it.Get())) made.deactivate.AddTail(it.Get());
}

void ShareStocksWith(CVQCountry& a, CVQCountry& made) {
    for (float CVQCountry::*stock : {&CVQCountry::supplies, &CVQCountry::oil, &CVQCountry::metal, &CVQCountry::energy,
                                     &CVQCountry::rare_materials}) {
        made.*stock = std::max(0.0f, made.*stock + a.*stock * kReleasedShare);
        a.*stock = std::max(0.0f, a.*stock * (1.0f - kReleasedShare));
    }
    const int given =
        static_cast<int>(std::min(static_cast<float>(static_cast<int>(a.transports)) * kReleasedShare,
                                  static_cast<float>(kReleasedTransportCap)));
    made.transports += static_cast<float>(given);
    a.transports -= static_cast<float>(given);
}

void RaiseUnrestForRelease(CVQCountry& p, const CVQCountry& made) {
    float points = 0.0f;
    for (int id : made.nationalprovinces)
        if (const CProvince* province = GetProvince(id)) points += static_cast<float>(province->GetPoints());
    const int democratic = p.policy ? p.policy->democratic : 0;
    float unrest = static_cast<float>(10 - democratic) * 0.5f;
    if (points < kUnrestPoints) unrest *= 0.5f;
    p.dissent = std::clamp(p.dissent + unrest, 0.0f, 100.0f);
}

}  // namespace

int CVQCountry::OnCreateCountry(CVQEvent* event) {
    CVQCreateCountryEventData record;
    if (!DecodeRecord(event->GetData(), record)) return kEventConsumed;
    const int newId = record.newCountry;
    CVQCountry* parent = GetCountry(record.owner);
    // A slot outside the table or already taken, or a parent gone, makes no country.
    if (newId < 0 || newId >= kCountryCount || GetCountry(newId) || !parent) return kEventConsumed;
    const bool keepUnits = record.settings[1] != 0;
    const bool defaultGovernment = record.settings[2] != 0;
    const bool noUnrest = record.settings[3] != 0;

    DropTechTeamsOf(*this, newId);
    CVQCountry* made = CreateSpecialCountry(newId);
    if (!made) return kEventConsumed;
    const CVQCountryCreationInfo* info = GetCountryCreationInfo(newId);
    TakeCreationInfo(*made, info);

    bool hasAirBase = false, hasCoast = false;
    bool first = true;
    for (int id : record.provinces) {
        CProvince* province = GetProvince(id);
        if (!province) continue;
        if (first) made->capital = made->capitalFallback = id;
        first = false;
        province->SetController(made, keepUnits);
        province->controlDate = CGameDate();
        hasAirBase = hasAirBase || (province->buildings[kBuildingTypeAirBase] &&
                                    province->buildings[kBuildingTypeAirBase]->size > 0.0f);
        hasCoast = hasCoast || province->IsCoastal();
    }
    PlaceCreatedCapital(*made, info);
    if (keepUnits) belligerence = std::max(0.0f, belligerence - static_cast<float>(record.provinces.size()));

    if (g_scenarioInformation && !g_scenarioInformation->HasNation(newId))
        g_scenarioInformation->playerNations.push_back(newId);
    if (info)
        for (const std::vector<int>* list : {&info->minimum, &info->extra})
            made->nationalprovinces.insert(made->nationalprovinces.end(), list->begin(), list->end());
    made->ChooseAIFile();
    TakeReleasedPolicy(*made, *parent, keepUnits, defaultGovernment);
    PlaceCreatedCapital(*made, nullptr);
    made->StartAI();

    made->overlord = 0;
    made->GetDiplomacy().InitRelations();
    for (CVQCountry* other : g_countries)
        if (other) other->GetRelation(newId).tag = newId;
    RecomputeRelationFlags();
    if (g_humanPlayerFlags[newId] == 1 || g_humanPlayerFlags[GetIndex()] == 1)
        PostMessageWithSubjectAnd2ArgsAt(kNewNationMessage, newId, CountryNameFromId(newId),
                                         CountryNameFromId(GetIndex()), 0);

    if (g_global) {
        CList<CMinister*> pooled;
        g_global->CollectMinistersForTag(newId, pooled);
        if (pooled.IsEmpty()) g_global->LoadMinistersForTag(newId);
    }
    made->AddPooledMinisters();
    made->FillMinisterPositions(0.0f);
    made->InitRelations();
    if (g_global) {
        g_global->LoadTechTeamsForTag(newId);
        g_global->GiveTechTeamsToCountry(newId);
        g_global->LoadLeadersForTag(newId);
        g_global->GiveLeadersToCountry(newId);
    }

    GiveTechnologiesTo(*this, *made, hasAirBase, hasCoast);
    made->AddManpower(static_cast<float>(made->ownedprovinces.size()));
    ShareStocksWith(*this, *made);
    made->ChooseAIFile();
    RebuildAreas();
    if (!noUnrest) RaiseUnrestForRelease(*parent, *made);
    return kEventConsumed;
}

