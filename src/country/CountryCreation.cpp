// Countries coming into being during play: a country released from another with its provinces,
// government, people, technologies and a share of the stocks. Runs alike on every machine, so
// nothing here may depend on what one machine alone has drawn.
#include "country/Country.h"

#include "core/GameClock.h"
#include "ai/AISubscriber.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "country/politics/MinisterReplacement.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Treaty.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Text.h"
#include "events/EventBytes.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "persistence/Game.h"
#include "events/net/Peer2Peer.h"
#include "military/Convoy.h"
#include "military/Unit.h"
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
// Applied in ShareStocksWith to the five stocks and to the transports: with 500 oil, 50 goes to
// the new country and 450 stays behind.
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

// One component of a withheld type is enough for PassesToReleased to hold back the whole
// technology, however many other components it has.
bool IsResearchTypeWithheld(int type) { return type == 6 || type == 9 || type == 10; }

// Whether a technology of the parent passes to the released country.
bool PassesToReleased(const CTechnologyApp& tech, bool hasAirBase, bool hasCoast) {
    // The three area tests are independent: a naval technology needs a coast but no air base, an
    // aircraft one an air base but no coast. Areas not named here go straight on to the component
    // check.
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
    // Hour 14 with id 37 gives 51 % 10 = 1. Against a parent at 3 the values 1 to 5 are all closer
    // than 3, so 6 is taken. Both inputs are the same on every machine, which a random draw would
    // not ensure.
    const int start = (GetCurrentDate().GetHour() + id) % 10;
    // Ten steps visit each digit once. For a parent between 0 and 9, either 0 or 9 is at least 3
    // away, so a value is found before the loop runs out.
    for (int step = 0; step < 10; ++step) {
        const int value = (start + step) % 10;
        if (std::abs(value - parent.democratic) >= kSliderGap) {
            policy.democratic = value;
            break;
        }
    }
    // Starts from the mirror of the parent's value and moves further away if the gap is still
    // under 3. Parent 4 mirrors to 5 and climbs to 7; parent 5 mirrors to 4 and drops to 2; parent
    // 2 mirrors to 7, which is far enough already. As 9 is odd, a whole number never mirrors onto
    // itself, so one of the two branches applies.
    int left = 9 - parent.political_left;
    if (left > parent.political_left)
        while (left - parent.political_left < kSliderGap && left < 9) ++left;
    else if (left < parent.political_left)
        while (parent.political_left - left < kSliderGap && left > 0) --left;
    policy.political_left = left;
}

// The first cell of the ideology matrix that gives the government type.
void TakeGovernmentType(CVQDomesticPolicy& policy, int type) {
    // Rows are searched from 0 up and columns within each row, so where several cells hold the
    // type, the one with the lowest "democratic" value wins. If no cell holds it, the policy keeps
    // the values it came with.
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            if (g_ideologyMatrix[row][column] == type) {
                policy.democratic = row;
                policy.political_left = column;
                return;
            }
}

void DropTechTeamsOf(CVQCountry& a, int countryId) {
    // The teams are gathered before any is taken out, so the removals below do not disturb the
    // walk over the same list.
    std::vector<CTechnologyTeam*> leaving;
    for (auto* node = a.tech_team.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_country == countryId) leaving.push_back(node->value);
    for (CTechnologyTeam* team : leaving) {
        if (team->IsAvailableTo()) {
            // The project is reached through the team, so its cancellation has to be requested
            // before the team can be deleted below.
            if (team->m_project) a.RequestCancelProject(team->m_project->GetID());
            // Slots holding the team are blanked, not erased, so the other slots keep their
            // positions.
            std::replace(a.team_slots.begin(), a.team_slots.end(), team->GetID(), CVQID());
        }
        a.tech_team.Remove(team);
        // A team that the global pool also holds must outlive this country's list, so it is only
        // unlisted. A team outside the pool is deleted here, and no pointer to it may be used
        // afterwards.
        const bool pooled = g_global && g_global->techTeamPool.Contains(team);
        if (!pooled) delete team;
    }
}

void TakeCreationInfo(CVQCountry& c, const CVQCountryCreationInfo* info) {
    // Without a creation record the country keeps what CreateSpecialCountry gave it.
    if (!info) return;
    c.regular_id = info->regular_id;
    c.intrinsic_gov_type = info->intrinsic_gov_type;
    // The position in this array is the slot number written into the event: national identity 0,
    // social policy 1, national culture 2. Reordering it would put ideas in the wrong slots. A
    // null entry leaves its slot as it is.
    const CMinisterPersonality* ideas[3] = {info->nationalidentity, info->socialpolicy, info->nationalculture};
    for (int slot = 0; slot < 3; ++slot) {
        if (!ideas[slot]) continue;
        CVQChangeIdeaEventData idea;
        idea.header.type = _CVQEVT_CHANGE_IDEA_;
        idea.header.addressee = c.GetID();
        idea.name = ideas[slot]->personalityString;
        idea.slot = slot;
        // Every machine runs the creation, so each takes the ideas here and none sends them: a
        // client's copy would be an order for a country it does not play, and would wait for the
        // host while the rest of the creation runs.
        auto change = std::make_unique<CVQChangeIdeaEvent>(idea);
        change->SetSend(false);
        change->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(change));
    }
}

// The creation record's capital when this country owns it; otherwise, while none is set, the
// first owned province (399 without any). The fallback capital follows.
void PlaceCreatedCapital(CVQCountry& c, const CVQCountryCreationInfo* info) {
    // The record's capital counts only if the country really received that province. If it did
    // not, a capital that is already set stays, and the first owned province is used only when the
    // capital is still 0.
    if (info && info->capital > 0 &&
        std::find(c.ownedprovinces.begin(), c.ownedprovinces.end(), info->capital) != c.ownedprovinces.end())
        c.capital = info->capital;
    else if (c.capital == 0)
        c.capital = c.ownedprovinces.empty() ? kNoProvinceCapital : c.ownedprovinces.front();
    // Written on each path, even when the capital itself did not change, so the two fields agree
    // after every call.
    c.capitalFallback = c.capital;
}

// There are two ways through. With units kept and no default government, all sliders are copied
// from the parent. Otherwise the two government values are chosen first, and the remaining sliders
// are then copied and fitted to that government.
void TakeReleasedPolicy(CVQCountry& c, const CVQCountry& parent, bool keepUnits, bool defaultGovernment) {
    CVQDomesticPolicy* policy = c.policy.get();
    if (!policy || !parent.policy) return;
    const CVQDomesticPolicy& from = *parent.policy;
    if (keepUnits && !defaultGovernment) {
        // The clamp keeps an out-of-range slider of the parent from spreading: 12 becomes 9 and -1
        // becomes 0.
        for (int slider = 0; slider < kPolicySliderCount; ++slider)
            policy->SetSlider(slider, std::clamp(from.GetSlider(slider), 0, 9));
        return;
    }
    // Intrinsic type 4 picks values at a distance from the parent's. Other types, and a requested
    // default government, are looked up in the ideology matrix, the default government as type 4.
    if (c.intrinsic_gov_type == 4 && !defaultGovernment)
        ChooseOwnGovernment(*policy, from, c.GetIndex());
    else
        TakeGovernmentType(*policy, defaultGovernment ? 4 : c.intrinsic_gov_type);
    // Runs after the government values are set, because IsPolicyValueAllowed is asked about this
    // country as it now stands. Sliders before kSliderFreedom are left alone here.
    for (int slider = kSliderFreedom; slider < kPolicySliderCount; ++slider) {
        int value = std::clamp(from.GetSlider(slider), 0, 9);
        policy->SetSlider(slider, value);
        // Stepping up, round from 9 to 0, to the first value the government allows.
        for (int step = 0; step < 10 && !c.IsPolicyValueAllowed(slider, value); ++step) {
            // From 8, with 1 as the first allowed value, the slider goes 9, 0, 1. After ten
            // refusals it has come full circle and holds the parent's clamped value again, so the
            // loop ends even when nothing is allowed.
            value = (value + 1) % 10;
            policy->SetSlider(slider, value);
        }
    }
}

// The new country's bonuses are not copied as numbers. Each technology that passes is listed and
// its effects are run on the new country, so whatever is withheld by PassesToReleased brings no
// effect either.
void GiveTechnologiesTo(const CVQCountry& a, CVQCountry& made, bool hasAirBase, bool hasCoast) {
    for (auto it = a.techapps.Begin(); it.IsValid(); it.Next()) {
        CTechnologyApp* tech = FindTechnologyApp(it.Get());
        if (!tech || !PassesToReleased(*tech, hasAirBase, hasCoast)) continue;
        made.techapps.AddTail(it.Get());
        if (tech->effects) ExecuteCommands(*tech->effects, &made, nullptr, nullptr);
    }
    // The deactivations are merged without the area and component filter used above. The Contains
    // test keeps an entry the new country already has from being listed twice.
    for (auto it = a.deactivate.Begin(); it.IsValid(); it.Next())
        if (!made.deactivate.Contains(it.Get())) made.deactivate.AddTail(it.Get());
}

void ShareStocksWith(CVQCountry& a, CVQCountry& made) {
    for (float CVQCountry::*stock : {&CVQCountry::supplies, &CVQCountry::oil, &CVQCountry::metal, &CVQCountry::energy,
                                     &CVQCountry::rare_materials}) {
        // The new country's part is worked out before the parent's stock is reduced. In the other
        // order a stock of 500 would hand over 45 instead of 50. The floor at zero means a
        // negative stock is not passed on as a debt, and the parent's own negative stock becomes 0
        // in the next line.
        made.*stock = std::max(0.0f, made.*stock + a.*stock * kReleasedShare);
        a.*stock = std::max(0.0f, a.*stock * (1.0f - kReleasedShare));
    }
    // Transports move in whole numbers. 57 gives 5.7, cut to 5; 250 would give 25 but is capped at
    // 10; 8 gives none. The parent loses exactly what is given, so the total stays the same.
    const int given =
        static_cast<int>(std::min(static_cast<float>(static_cast<int>(a.transports)) * kReleasedShare,
                                  static_cast<float>(kReleasedTransportCap)));
    made.transports += static_cast<float>(given);
    a.transports -= static_cast<float>(given);
}

// The unrest falls with the parent's "democratic" value and is halved when the cores lost are
// worth little. It reads the released country's cores, so they have to be filled in before this is
// called.
void RaiseUnrestForRelease(CVQCountry& p, const CVQCountry& made) {
    float points = 0.0f;
    for (int id : made.nationalprovinces)
        if (const CProvince* province = GetProvince(id)) points += static_cast<float>(province->GetPoints());
    // A parent without a policy counts as 0, which gives the full 5 points of unrest.
    const int democratic = p.policy ? p.policy->democratic : 0;
    // At "democratic" 4 this is (10 - 4) * 0.5 = 3 points. If the cores together hold only 2
    // victory points, that is halved to 1.5.
    float unrest = static_cast<float>(10 - democratic) * 0.5f;
    if (points < kUnrestPoints) unrest *= 0.5f;
    p.dissent = std::clamp(p.dissent + unrest, 0.0f, 100.0f);
}

}  // namespace

// Creates the country in dependent steps: slot and creation record, provinces, cores, policy,
// relations, people, technologies and stocks, and unrest last. The government is modelled on the
// country named in the record and the unrest falls on it, while technologies and stocks come from
// the country that received the event.
int CVQCountry::OnCreateCountry(CVQEvent* event) {
    CVQCreateCountryEventData record;
    // A record that cannot be decoded is consumed with nothing changed, as are the refusals below.
    // They all come before the first change to the game.
    if (!DecodeRecord(event->GetData(), record)) return kEventConsumed;
    const int newId = record.newCountry;
    CVQCountry* parent = GetCountry(record.owner);
    // A slot outside the table or already taken, or a parent gone, makes no country.
    if (newId < 0 || newId >= kCountryCount || GetCountry(newId) || !parent) return kEventConsumed;
    const bool keepUnits = record.settings[1] != 0;
    const bool defaultGovernment = record.settings[2] != 0;
    const bool noUnrest = record.settings[3] != 0;

    // Done after the checks, so a refused creation costs this country no research team.
    DropTechTeamsOf(*this, newId);
    CVQCountry* made = CreateSpecialCountry(newId);
    if (!made) return kEventConsumed;
    const CVQCountryCreationInfo* info = GetCountryCreationInfo(newId);
    // Has to come before TakeReleasedPolicy, which reads the intrinsic government type copied
    // here.
    TakeCreationInfo(*made, info);

    bool hasAirBase = false, hasCoast = false;
    bool first = true;
    for (int id : record.provinces) {
        CProvince* province = GetProvince(id);
        if (!province) continue;
        // A provisional capital, taken from the first id that resolves to a province; unknown ids
        // before it do not use up the turn. PlaceCreatedCapital may replace it after the loop.
        if (first) made->capital = made->capitalFallback = id;
        first = false;
        province->SetController(made, keepUnits);
        province->controlDate = CGameDate();
        // One province with a working air base is enough for the whole country. An air base entry
        // of size 0 does not count.
        hasAirBase = hasAirBase || (province->buildings[kBuildingTypeAirBase] &&
                                    province->buildings[kBuildingTypeAirBase]->size > 0.0f);
        hasCoast = hasCoast || province->IsCoastal();
    }
    // Runs after the loop because it searches the owned provinces, which the handover above must
    // have settled first.
    PlaceCreatedCapital(*made, info);
    // One point less for each province listed in the record, not below 0: 5 with three provinces
    // becomes 2, and with eight becomes 0.
    if (keepUnits) belligerence = std::max(0.0f, belligerence - static_cast<float>(record.provinces.size()));

    if (g_scenarioInformation && !g_scenarioInformation->HasNation(newId))
        g_scenarioInformation->playerNations.push_back(newId);
    // Both lists of the record become cores, the minimum first. RaiseUnrestForRelease later adds
    // up the victory points of exactly this list.
    if (info)
        for (const std::vector<int>* list : {&info->minimum, &info->extra})
            made->nationalprovinces.insert(made->nationalprovinces.end(), list->begin(), list->end());
    NoteHoldingsChanged();
    made->ChooseAIFile();
    TakeReleasedPolicy(*made, *parent, keepUnits, defaultGovernment);
    // With no record passed, this fills in a capital only if it is still 0, and brings the
    // fallback into line again.
    PlaceCreatedCapital(*made, nullptr);
    made->StartAI();

    made->overlord = 0;
    made->GetDiplomacy().InitRelations();
    // Every country present needs its entry toward the new id to carry that id. Empty slots of the
    // table are skipped.
    for (CVQCountry* other : g_countries)
        if (other) other->GetRelation(newId).tag = newId;
    RecomputeRelationFlags();
    // Only the message depends on the human player flags; the game state changed in this function
    // does not.
    if (g_humanPlayerFlags[newId] == 1 || g_humanPlayerFlags[GetIndex()] == 1)
        PostMessageWithSubjectAnd2Args(kNewNationMessage, newId, CountryNameFromId(newId),
                                       CountryNameFromId(GetIndex()), "");

    if (g_global) {
        // The ministers are loaded only when the pool has none for this tag, so repeating the
        // creation steps for a tag does not load them a second time.
        CList<CMinister*> pooled;
        g_global->CollectMinistersForTag(newId, pooled);
        if (pooled.IsEmpty()) g_global->LoadMinistersForTag(newId);
    }
    // The ministers are added before the positions are filled, so the new country has candidates
    // to choose from.
    made->AddPooledMinisters();
    made->FillMinisterPositions(0.0f);
    made->InitRelations();
    if (g_global) {
        g_global->LoadTechTeamsForTag(newId);
        g_global->GiveTechTeamsToCountry(newId);
        g_global->LoadLeadersForTag(newId);
        g_global->GiveLeadersToCountry(newId);
    }

    // Both flags were gathered while the provinces were handed over, so this cannot move above
    // that loop.
    GiveTechnologiesTo(*this, *made, hasAirBase, hasCoast);
    // One unit of manpower for each province owned: 12 provinces add 12.
    made->AddManpower(static_cast<float>(made->ownedprovinces.size()));
    ShareStocksWith(*this, *made);
    // Chosen a second time, now that policy, ministers, technologies and stocks are in place.
    made->ChooseAIFile();
    RebuildAreas();
    if (!noUnrest) RaiseUnrestForRelease(*parent, *made);
    return kEventConsumed;
}


// ---- A country taking another id and tag -----------------------------------------------------

namespace {

// The callback given to the scheduler receives nothing but the event, so the two ids travel
// through these variables. OnChangeTag sets them just before the pass; outside it their values are
// stale.
CVQID g_retagOld;
CVQID g_retagNew;

// One row groups the event codes that share a layout. The fields are byte offsets into the event
// data, each the start of a four-byte id. An initializer_list does not own its elements, so rows
// belong in the static table below, which keeps them alive.
struct SRetagRow {
    std::initializer_list<int> codes;
    std::initializer_list<size_t> fields;
};

// The i32 payload fields that hold a country id, by event code.
const SRetagRow kRetagRows[] = {
    {{22, 180, 211, 212, 213, 226, 227, 228, 229, 242, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276,
      277, 278, 279, 280, 281, 406, 480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 491, 492, 493, 498},
     {26, 30}},
    {{85, 145, 150, 151, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 186, 199, 200, 210, 222, 223,
      238, 239, 282, 284, 313, 379, 499},
     {26}},
    {{101, 102, 143, 161, 162, 362}, {34}},
    {{138, 179}, {38}},
    {{144, 204, 304, 305, 342}, {34, 38}},
    {{201, 202, 203, 214, 215, 216, 217, 218, 219, 220, 221, 230, 231, 232, 233, 234, 235, 236, 237}, {26, 38}},
    {{205}, {82, 86}},
    {{207, 208, 209, 225, 241}, {50, 54}},
    {{224, 240}, {26, 46, 50}},
    {{244, 418}, {30}},
};
// The id lists of 133-136: a u16 count at 41, the ids from 43.
constexpr size_t kRetagListCount = 41, kRetagListFirst = 43;

// Changes the field only if it holds the old id, so events about other countries pass through
// untouched. The bounds test works on the end of the field: in a block of 30 bytes, offset 26
// still fits and offset 30 does not.
void RetagField(std::span<uint8_t> data, size_t at, int32_t oldId, int32_t newId) {
    if (at + 4 > data.size()) return;  // a short block keeps what it has
    if (EventBytes::ReadI32(data, at) == oldId) EventBytes::WriteI32(data, at, newId);
}

// Unassigned or displaced, a leader of the old tag goes back to the pool when the pool gave it,
// else it is deleted.
void ReturnOrDeleteLeader(CVQLeader* leader) {
    if (!leader) return;
    // The unit link is cut for both outcomes, so a leader who goes back to the pool does not point
    // at a unit he has left.
    leader->m_unit = nullptr;
    if (g_global && g_global->leaderPool.Contains(leader)) {
        leader->m_country = nullptr;
        return;
    }
    DeleteLeader(leader);
}

// An alliance (or a war side) takes the new id in place of the old; answers whether it held the old.
bool RetagAlliance(CVQAlliance& alliance, int oldId, int newId, bool keepPlainOnes) {
    CList<int>& members = alliance.GetMembers();
    // An alliance without members is left as it is, its exception field included.
    if (members.IsEmpty()) return false;
    bool found = false;
    if (alliance.GetLeader() == oldId) {
        // The new id goes to the front of the list, so {5, 8, 9} led by 5 becomes {20, 8, 9}.
        // Adding before removing keeps the list from being empty in between.
        members.AddHead(newId);
        members.Remove(oldId);
        found = true;
    } else if (!(keepPlainOnes && !alliance.m_warSide && alliance.m_pendingOffers == 0 && members.GetCount() < 2 &&
                 !alliance.IsFixedAlliance()) &&
               members.Contains(oldId)) {
        // An ordinary member moves to the end: {8, 5, 9} becomes {8, 9, 20}. With keepPlainOnes
        // set, this is skipped for an alliance of fewer than two members that is no war side, is
        // not fixed and has no pending offers.
        members.AddTail(newId);
        members.Remove(oldId);
        found = true;
    }
    if (alliance.m_exception == oldId) alliance.m_exception = newId;
    return found;
}

// The leaders, ministers and research teams of the old tag leave; those of the new tag come.
void ReplacePeopleAfterRetag(CVQCountry& x) {
    for (auto* node = x.GetUnits().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        // Only an assigned leader: the embedded default leader belongs to its unit.
        CVQLeader* commander = unit ? unit->m_leader : nullptr;
        if (!commander) continue;
        // The unit lets go of its commander before the battles choose again and before he may be
        // deleted. Each side he led picks anew, so none keeps pointing at him.
        unit->ClearLeader();
        // A battle led by the commander picks another leader.
        for (auto* battle = unit->m_battles.GetHeadNode(); battle; battle = battle->next)
            if (battle->value && !battle->removed)
                for (CVQCombatant* side : {&battle->value->GetAttackers(), &battle->value->GetDefenders()})
                    if (side->GetLeader() == commander) side->PickLeader();
        ReturnOrDeleteLeader(commander);
    }
    // A leader can stand in both lists. Collecting each pointer once keeps ReturnOrDeleteLeader
    // from deleting him twice.
    std::vector<CVQLeader*> listed;
    for (CList<CVQLeader*>* list : {&x.dormant_leaders, static_cast<CList<CVQLeader*>*>(&x.leadertable)})
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value &&
                std::find(listed.begin(), listed.end(), node->value) == listed.end())
                listed.push_back(node->value);
    // Both lists are emptied before any leader in them is deleted, so they hold no freed pointers
    // in the meantime.
    x.dormant_leaders.RemoveAll();
    x.leadertable.RemoveAll();
    for (CVQLeader* leader : listed) ReturnOrDeleteLeader(leader);

    // The pool owns its entries; the lists by position only point at them.
    x.ministerReplacements.DeleteAll();
    x.ministers.fill(CVQID());
    for (auto& list : x.replacementsByPosition) list.RemoveAll();

    // Copied out first because the loop below removes teams from the list it was filled from.
    std::vector<CTechnologyTeam*> teams;
    for (auto* node = x.tech_team.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) teams.push_back(node->value);
    for (CTechnologyTeam* team : teams) {
        // The project is cancelled while the team still exists, since the event takes the
        // project's id from it.
        if (team->m_project) {
            auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_CANCEL_PROJECT_, x.GetID());
            cancel->SetID(Rec::kIdentityObject, team->m_project->GetID()).SetI32(Rec::kIdentityValue, 0);
            cancel->SetRunLocally(true);
            CVQEvent::ProcessNow(std::move(cancel));
        }
        x.tech_team.Remove(team);
        if (!(g_global && g_global->techTeamPool.Contains(team))) delete team;
    }
    // OnChangeTag has already given the country its new id, so everything loaded from here on
    // belongs to the new tag.
    const int id = x.GetIndex();
    if (g_global) {
        g_global->LoadTechTeamsForTag(id);
        g_global->GiveTechTeamsToCountry(id);
        g_global->LoadLeadersForTag(id);
        g_global->GiveLeadersToCountry(id);
        CList<CMinister*> pooled;
        g_global->CollectMinistersForTag(id, pooled);
        if (pooled.IsEmpty()) g_global->LoadMinistersForTag(id);
    }
    x.AddPooledMinisters();
    x.FillMinisterPositions(0.0f);
    x.ChooseAIFile();
}

}  // namespace

// Called by the scheduler for each waiting event. It changes the addressee and then the ids inside
// the payload, as an event sent to another country can still name the old one.
void RetagQueuedEvent(CVQEvent* event) {
    if (!event) return;
    if (event->GetAddressee() == g_retagOld) event->SetAddressee(g_retagNew);
    const int32_t oldId = g_retagOld.id, newId = g_retagNew.id;
    std::span<uint8_t> data = event->GetData();
    const int code = event->GetType();
    if (code >= 133 && code <= 136) {
        if (kRetagListCount + 2 > data.size()) return;
        // The count is not checked against the block's length here; RetagField skips ids that lie
        // beyond the end. A count of 3 covers the offsets 43, 47 and 51.
        const size_t count = EventBytes::ReadU16(data, kRetagListCount);
        for (size_t i = 0; i < count; ++i) RetagField(data, kRetagListFirst + 4 * i, oldId, newId);
        return;
    }
    for (const SRetagRow& row : kRetagRows)
        if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) {
            for (size_t at : row.fields) RetagField(data, at, oldId, newId);
            // The first row with the code settles it, so a code belongs in one row with all its
            // fields. Codes in no row keep their payload.
            return;
        }
}

// The country object stays the same and moves to another slot; the rest of the function follows up
// the places that name it by id. The people are replaced last of these, since they are looked up
// by the new id.
int CVQCountry::OnChangeTag(CVQEvent* event) {
    // Read before SetID, after which GetIndex answers the new id and the old one could not be
    // recovered.
    const int oldId = GetIndex();
    const int newId = FieldI32(*event, Rec::kPayload);
    const bool resetCores = FieldU8(*event, Rec::kPayload + 4) != 0;
    // Taking a slot another country holds would orphan that country.
    if (newId < 0 || newId >= kCountryCount || newId == oldId || GetCountry(newId)) return kEventConsumed;

    SetID(CVQID(kIdTypeCountry, newId));
    g_countries[newId] = this;
    g_countries[oldId] = nullptr;
    SetTag(CountryTagFromId(newId));
    // The name is looked up by tag, so the new tag has to be set first.
    SetName(g_text.Lookup(GetTag().c_str()));
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->SetOwner(newId);
    // Convoys and the divisions waiting in the pool name their country by id as well.
    for (auto* node = convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->m_owner = newId;
    for (const auto& division : divisions)
        if (division) division->m_country = newId;
    // A swap, so the vacated slot takes over the flag of the slot that was empty and is not left
    // marked as played.
    std::swap(g_humanPlayerFlags[oldId], g_humanPlayerFlags[newId]);

    if (g_global) {
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next)
            if (CVQTreaty* treaty = node->removed ? nullptr : node->value) {
                if (treaty->m_country1 == oldId) treaty->m_country1 = newId;
                if (treaty->m_country2 == oldId) treaty->m_country2 = newId;
            }
        for (auto* node = g_global->alliances.GetHeadNode(); node; node = node->next)
            if (node->value && !node->removed) RetagAlliance(*node->value, oldId, newId, true);
        for (auto* node = g_global->peaceOffers.GetHeadNode(); node; node = node->next)
            if (auto* offer = dynamic_cast<CVQPeaceOffer*>(node->removed ? nullptr : node->value)) {
                if (offer->m_from == oldId) offer->m_from = newId;
                if (offer->m_to == oldId) offer->m_to = newId;
            }
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
            CVQWar* war = node->removed ? nullptr : node->value;
            if (!war) continue;
            // The defenders are searched only if the attackers did not hold the old id. Passing
            // false makes even a side with a single member take the new id.
            if (!RetagAlliance(war->GetAttackers(), oldId, newId, false))
                RetagAlliance(war->GetDefenders(), oldId, newId, false);
            war->GetAttackerTable().CopyCountry(newId, oldId);
            war->GetDefenderTable().CopyCountry(newId, oldId);
        }
    }
    for (CVQCountry* other : g_countries) {
        if (!other || other == this) continue;
        // What each country held toward the old id is carried over to the new one. The tag is
        // written after the copy so that the entry names the new id.
        other->GetRelation(newId).CopyFrom(other->GetRelation(oldId));
        other->GetRelation(newId).tag = newId;
        if (other->overlord == oldId) other->overlord = newId;
    }
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince* province = GetProvince(id);
        CVQCombatList* combats = province ? province->GetCombatList() : nullptr;
        if (!combats) continue;
        for (auto* node = combats->GetHeadNode(); node; node = node->next)
            if (CVQCombat* combat = node->removed ? nullptr : node->value)
                for (CVQCombatant* side : {&combat->GetAttackers(), &combat->GetDefenders()}) {
                    // Battles keep their own country lists. The new id goes to the end of the
                    // side's list, and a side that does not hold the old id is skipped.
                    auto listed = std::find(side->m_countries.begin(), side->m_countries.end(), oldId);
                    if (listed == side->m_countries.end()) continue;
                    side->m_countries.erase(listed);
                    side->m_countries.push_back(newId);
                }
    }
    if (g_network && g_network->GetPlayerCount() > 1)
        if (SPlayerSlot* slots = g_network->GetPlayerSlots())
            for (int i = 0; i < kMaxPlayers; ++i)
                if (slots[i].country == oldId) slots[i].country = newId;
    if (g_scenarioInformation) g_scenarioInformation->MoveNation(newId, oldId);

    // Events already waiting were addressed and filled in with the old id. Rekey comes after the
    // pass because the pass changes addressees.
    g_retagOld = CVQID(kIdTypeCountry, oldId);
    g_retagNew = GetID();
    g_scheduler.ForEach(RetagQueuedEvent);
    g_scheduler.Rekey();
    if (g_combatServer) g_combatServer->RetagHeld(oldId, newId);
    dissent = 0.0f;

    // Needs the new id set and the waiting events already changed over, since it runs project
    // cancellations of its own.
    ReplacePeopleAfterRetag(*this);
    if (resetCores)
        if (const CVQCountryCreationInfo* info = GetCountryCreationInfo(newId); info && !info->minimum.empty())
            nationalprovinces = info->minimum;
    NoteHoldingsChanged();
    RebuildAreas();
    RecomputeRelationFlags();
    return kEventConsumed;
}


// ---- A unit changing sides -------------------------------------------------------------------

int CVQCountry::OnSwitchAllegiance(CVQEvent* event) {
    CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kUnitObject));
    // A unit that is missing, already deleted or without an existing owner ends the matter with
    // nothing changed.
    CVQCountry* from = unit && !unit->m_deleted ? GetCountry(unit->m_owner) : nullptr;
    if (!from) return kEventConsumed;
    const uint8_t keepLeader = FieldU8(*event, Rec::kUnitFirst);
    const uint8_t refit = FieldU8(*event, Rec::kUnitSecond);
    if (unit->IsFleet()) {
        // What the fleet carries is settled with its present owner first.
        const std::vector<CVQUnit*> carried = unit->m_carried;
        for (CVQUnit* held : carried) {
            if (!held) continue;
            auto each = std::make_unique<CVQRecordEvent>(_CVQEVT_SWITCH_ALLEGIANCE_, from->GetID());
            each->SetID(Rec::kUnitObject, held->GetID()).SetU8(Rec::kUnitFirst, keepLeader).SetU8(Rec::kUnitSecond, refit);
            CVQEvent::ProcessNow(std::move(each));
        }
    }
    // A leader who stays behind joins his old country's dormant leaders, unless listed there
    // already, and the link is cut at both ends. One who goes along has both his country pointer
    // and his country id changed, which must agree.
    if (CVQLeader* commander = unit->m_leader) {
        if (!keepLeader) {
            if (!from->dormant_leaders.Contains(commander)) from->dormant_leaders.AddTail(commander);
            commander->m_unit = nullptr;
            unit->ClearLeader();
        } else {
            commander->m_country = this;
            commander->m_countryId = GetIndex();
        }
    }
    // A locked list only marks the removal; the walk drops the node afterwards.
    from->GetUnits().Remove(unit);
    // Deselected through the old owner while the unit still counts as its own; SetOwner comes
    // after.
    if (unit->m_selected) from->DeselectUnit(unit);
    unit->SetOwner(GetIndex());
    if (refit) {
        unit->m_controller = CVQUnit::kNoController;
        for (const auto& division : unit->m_divisions) {
            const CDivisionTemplate* model =
                division && g_global ? g_global->GetDivisionModel(division->m_type, division->m_model) : nullptr;
            if (!model) continue;
            // Both values are kept aside because applying the model can overwrite them. Strength
            // comes back capped at the new maximum: 100 against a maximum of 80 becomes 80, while
            // 60 stays 60. Organisation is only kept from going below 0.
            const float strength = division->m_strength;
            const float organisation = division->m_organisation;
            division->ApplyModelAndBrigade(*model, division->m_brigadeType, division->m_brigadeModel, false);
            division->m_strength = std::min(division->m_maxStrength, strength);
            division->m_organisation = std::max(0.0f, organisation);
        }
    }
    if (!m_units.Contains(unit)) m_units.AddTail(unit);
    if (IsAuthoritative()) ReleaseUnitFromAgent(unit);
    if (unit->GetLocation() > 0) {
        // Entering the province it already stands in lets the place take note of the new owner.
        // The previous province is put back afterwards, so this does not count as a move.
        const int previous = unit->m_prevprov;
        unit->EnterProvince(unit->GetLocation());
        unit->m_prevprov = previous;
    }
    // Only the authoritative machine checks for a fight at the location, and not for a unit that
    // is already in combat or bombarding.
    if (IsAuthoritative() && g_combatServer && !unit->IsInCombat() && unit->m_bombardments.IsEmpty())
        g_combatServer->CheckUnitArrival(unit, unit->GetLocation());
    return kEventConsumed;
}
