// A country's tables about itself and its neighbours that no single event changes: starting
// relations, national ideas, the holders of the government posts, the border tables, the daily
// drift of relations through trade, the trade reach toward every other country, the belligerence
// of a war and the check of its units; and the steps the clock handlers run for them.
#include "country/Country.h"

#include "core/BudgetShares.h"
#include "core/GameClock.h"
#include "core/Utilities.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "world/AreaGraph.h"
#include "world/AreaPath.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The first country whose hourly upkeep finds this set clears it and runs its own RebuildAreas;
// countries handled later in that hour see it cleared.
bool g_areasRebuildRequested = false;

namespace {

constexpr int kAliensCountry = 163;
// Daily supply consumption among a division model's values.
constexpr int kModelSupplyConsumption = 5;
constexpr float kRelationLimit = 200.0f;
// Lies outside 0..9, so StartingRelation finds no rule for it and IsDemocratic refuses it.
constexpr int kNoGovernment = -1;
// Countries whose enemies gain the larger belligerence when war comes.
constexpr int kFixedNations[] = {1, 2, 3, 6, 7, 11, 49};

float ClampRelation(float value) {
    return std::clamp(value, -kRelationLimit, kRelationLimit);
}

bool IsDemocratic(int government) {
    return government >= 3 && government <= 6;
}

// 0 for 0-2, 1 for the democracies 3-6, 2 for 7-9.
int GovernmentGroup(int government) {
    // A negative type would land in group 0, so StartingRelation checks the range before it asks.
    return government <= 2 ? 0 : government <= 6 ? 1 : 2;
}

// The starting relation between two governments, or `c` where the pair has no rule.
float StartingRelation(int g1, int g2, float c) {
    if (g1 < 0 || g1 > 9 || g2 < 0 || g2 > 9) return c;
    const int group2 = GovernmentGroup(g2);
    // Here the row is chosen by the asking country's type alone: type 1 gets -100 against a
    // democracy and against 7-9 alike. A partner of the same group has no rule and keeps `c`.
    if (g1 <= 2) {
        static constexpr float kAuthoritarian[3] = {-150.0f, -100.0f, -50.0f};
        return group2 == 0 ? c : kAuthoritarian[g1];
    }
    if (IsDemocratic(g1)) {
        static constexpr float kDemocracy[10] = {-150, -100, -50, 0, 0, 0, 0, -25, -100, -150};
        return group2 == 1 ? c : kDemocracy[g2];
    }
    // Indexed by g1 - 7 and the other's group: type 8 against a democracy reads kLeft[1][1], which
    // is -50. Group 2 must be caught before the lookup, because the rows have only two columns.
    static constexpr float kLeft[3][2] = {{-50, -25}, {-100, -50}, {-150, -100}};
    return group2 == 2 ? c : kLeft[g1 - 7][group2];
}



// The land areas a land path search from `start` for the country's trade reach would find: the
// areas it may pass (first ring included) and every land neighbour of those, which a search may
// enter as its goal. The start itself is always there. One walk serves every other country.
// Sorted, for lookup: only membership is read, and vectors spare this daily walk a tree's nodes.
std::vector<const CVQOwnerArea*> TradeReachFrom(CVQOwnerArea* start, const CVQCountry& country) {
    std::vector<const CVQOwnerArea*> reach{start};
    std::vector<const CVQOwnerArea*> passed{start};  // sorted
    std::vector<CVQOwnerArea*> open{start};
    CTAEffectivityCallback callback(&country);
    // Each area enters `open` at most once, when it is added to `passed`, so the walk ends even
    // though neighbours point back at each other.
    while (!open.empty()) {
        CVQOwnerArea* area = open.back();
        open.pop_back();
        for (auto* entry = area->neighbours.GetHeadNode(); entry; entry = entry->next) {
            CVQOwnerArea* next = entry->removed || !entry->value ? nullptr : entry->value->area;
            // A neighbour of the start that may not be passed is left out of the result;
            // UpdateAreaEffectivity covers those with its own IsNeighbor test.
            if (!next || next->kind != kOwnerAreaLand) continue;
            // Beyond the first ring any land neighbour can end a path.
            if (area != start) reach.push_back(next);
            // lower_bound serves both as the lookup and as the insert position that keeps `passed`
            // sorted. A refused area is not remembered, so it is judged again when met from
            // another side.
            const auto at = std::lower_bound(passed.begin(), passed.end(), next);
            if ((at != passed.end() && *at == next) || callback.GetCost(next) < 0.0f) continue;
            passed.insert(at, next);
            reach.push_back(next);
            open.push_back(next);
        }
    }
    // An area can be pushed once as a goal and again as a passable one, or from several
    // neighbours. The caller's binary_search needs the sorted order.
    std::sort(reach.begin(), reach.end());
    reach.erase(std::unique(reach.begin(), reach.end()), reach.end());
    return reach;
}

}  // namespace

int CVQCountry::GetGovernmentType() const {
    return policy ? policy->GetGovernmentType() : kNoGovernment;
}

bool CVQCountry::IsInFixedNationSet(int countryId) {
    return std::find(std::begin(kFixedNations), std::end(kFixedNations), countryId) != std::end(kFixedNations);
}

// Two ids belong together when the other's regular_id names this country, when both share one
// regular_id, or when this country's regular_id names the other. With regular_id 40 here, country
// 40 matches, and so does country 41 if its regular_id is 40 too. Zero means no link and never
// matches. For a country that does not exist, the creation info supplies the value.
bool CVQCountry::IsSameRegularCountry(int other) const {
    if (other == GetIndex()) return false;
    int r = 0;
    if (const CVQCountry* country = GetCountry(other))
        r = country->regular_id;
    else if (const CVQCountryCreationInfo* info = GetCountryCreationInfo(other))
        r = info->regular_id;
    if (r != 0 && (r == GetIndex() || r == regular_id)) return true;
    return regular_id != 0 && other == regular_id;
}

// Fills only relations that are still 0, so values set earlier stay. Both directions are written
// at once, which means that the country asking first decides the pair: type 5 against type 8 gives
// -100, while 8 against 5 would give -50.
void CVQCountry::InitRelations() {
    const int g1 = GetGovernmentType();
    for (int j = 0; j < kCountryCount; ++j) {
        CVQCountry* other = g_countries[j];
        if (!other || ClampRelation(GetRelation(j).relation) != 0.0f) continue;
        const int g2 = other->GetGovernmentType();
        // War supplies the value only for pairs without a rule. Types 1 and 2 at war start at
        // -200, but types 1 and 5 at war get the table's -100.
        float c = GetRelation(j).war ? -kRelationLimit : 0.0f;
        c = StartingRelation(g1, g2, c);
        // Alike governments start friendly, also at war.
        if (g1 == g2) c = 25.0f;
        if (c == 0.0f) continue;
        GetRelation(j).relation = other->GetRelation(GetIndex()).relation = ClampRelation(c);
    }
}

void CVQCountry::PickNationalIdeas() {
    // Stays null when no idea is called "none"; the slot test below then treats null slots as the
    // free ones.
    const CMinisterPersonality* none = nullptr;
    for (const CMinisterPersonality& idea : g_ideas)
        if (EqualNoCase(idea.personalityString.c_str(), "none")) {
            none = &idea;
            break;
        }
    const int government = GetGovernmentType();
    for (int slot = 0; slot < kIdeaSlots; ++slot) {
        // Only slots that still hold the "none" idea are filled, so a chosen idea is never
        // replaced here.
        if (nationalIdeas[slot] != none) continue;
        std::vector<const CMinisterPersonality*> candidates;
        for (const CMinisterPersonality& idea : g_ideas) {
            if (&idea == none || (idea.position != slot && idea.position != kNoIdeaSlot)) continue;
            // An idea with no categories is open to every government.
            if (!idea.categories.empty() &&
                std::find(idea.categories.begin(), idea.categories.end(), government) == idea.categories.end())
                continue;
            candidates.push_back(&idea);
        }
        if (candidates.empty()) continue;
        // The choice rests on the country id alone, so every peer picks the same idea.
        const int n = static_cast<int>(candidates.size());
        // The remainder runs from 0 to n, and taking 1 off gives -1 to n - 1, with -1 raised to 0.
        // With 4 candidates, id 7 gives 7 % 5 - 1 = 1, the second one, while ids 5 and 6 both give
        // the first. The order of g_ideas therefore matters: peers agree only if theirs is the
        // same.
        nationalIdeas[slot] = candidates[static_cast<size_t>(std::max(0, GetIndex() % (n + 1) - 1))];
    }
}

bool CVQCountry::CanReplaceMinister(const CMinister* minister, int position) const {
    if (!minister) return false;
    if (minister->year > GetCurrentDate().GetYear()) return false;
    if (std::find(dormant_ministers.begin(), dormant_ministers.end(), minister->GetID()) != dormant_ministers.end())
        return false;
    const int g = GetGovernmentType();
    const int c = minister->category;
    // Posts 1 to 4 allow a distance of one category from the government, other posts except 0
    // allow three. A democracy also refuses categories outside 2..7: under government 3, category
    // 1 fails for post 5 although its distance is only 2.
    if (position != 0) {
        if (IsDemocratic(g) && (c < 2 || c > 7)) return false;
        const int d = std::abs(c - g);
        return position >= 1 && position <= 4 ? d <= 1 : d <= 3;
    }
    // Post 0 goes by blocks instead of plain distance. Categories above 6 need a government above
    // 6, or 7 under 6; categories below 3 need one below 3, or 2 under 3. The middle ones accept
    // governments 2..7 up to three steps away, so category 3 fits government 6 but not 7.
    if (c > 6) return g > 6 || (c == 7 && g == 6);
    if (c < 3) return g < 3 || (c == 2 && g == 3);
    return g >= 2 && g <= 7 && std::abs(c - g) <= 3;
}

// The minister must be listed for exactly this post and must also pass CanReplaceMinister now. A
// listed id that finds no minister gives false, since the null is refused there.
bool CVQCountry::CanAppointReplacement(const CVQID& minister, int position) const {
    // The country's own waiting list: every peer judges alike, with or without a local player.
    for (auto* node = ministerReplacements.GetHeadNode(); node; node = node->next) {
        const CMinisterReplacement* entry = node->value;
        if (node->removed || !entry || entry->minister != minister || entry->position != position) continue;
        return CanReplaceMinister(FindMinister(minister), position);
    }
    return false;
}

void CVQCountry::FillMinisterPositions(float threshold) {
    const int g = GetGovernmentType();
    const int year = GetCurrentDate().GetYear();
    auto available = [&](const CMinister* m) {
        return m && m->year <= year &&
               std::find(dormant_ministers.begin(), dormant_ministers.end(), m->GetID()) == dormant_ministers.end();
    };
    for (int post = 0; post < kMinisterPositions; ++post) {
        CMinister* sitting = FindMinister(ministers[post]);
        // A sitting minister who is missing from the waiting list is not kept by this test, but
        // still competes below as the starting best if available.
        if (sitting && available(sitting) && CanAppointReplacement(sitting->GetID(), sitting->position)) continue;
        CMinister* best = available(sitting) ? sitting : nullptr;
        // Lower scores win. The sitting minister's distance is not raised to the threshold, and a
        // challenger needs a strictly lower score, so ties leave the post as it is. With nobody
        // available, 1000 lets any normal candidate in.
        float bestScore = best ? static_cast<float>(std::abs(best->category - g)) : 1000.0f;
        bool listed = false;
        for (auto* node = ministerReplacements.GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            CMinister* m = FindMinister(node->value->minister);
            if (!m) continue;
            if (m == sitting) listed = true;
            if (m->position != post || !available(m)) continue;
            // The threshold makes near distances equal: with threshold 2, distances 0, 1 and 2 all
            // score 2, and the first on the list is taken.
            float score = std::max(threshold, static_cast<float>(std::abs(m->category - g)));
            const bool ruling = std::find(m->cabinet.begin(), m->cabinet.end(), 0) != m->cabinet.end();
            // Applies only to an empty post. With threshold 0, a minister whose cabinet list holds
            // 0 and whose distance is 3 scores -7, ahead of another with distance 0.
            if (!sitting && ruling && CanReplaceMinister(m, m->position)) score -= 10.0f;
            if (score < bestScore) {
                best = m;
                bestScore = score;
            }
        }
        // The range check guards the two arrays indexed by best->position below.
        if (!best || best == sitting || best->position < 0 || best->position >= kMinisterPositions) continue;
        // The outgoing minister goes back on the waiting list unless an entry was met during the
        // search, so he can be chosen again without being listed twice.
        if (sitting && !listed) ministerReplacements.AddTail(new CMinisterReplacement(sitting->GetID(), post));
        ministers[best->position] = best->GetID();
        minister_changed[best->position] = GetCurrentDate();
        // Each change of minister removes 5 percent of the current dissent: two changes take 20 to
        // 19 and then to 18.05.
        dissent = std::clamp(dissent - dissent * 0.05f, 0.0f, 100.0f);
    }
}

void CVQCountry::UpdateNeighborCountries() {
    const uint64_t epoch = GetHoldingsEpoch();
    const int capitalProvince = GetCapitalProvince();
    // The tables are rebuilt only when the holdings epoch or one of the two capital values has
    // changed, which makes repeated calls cheap. Anything new the tables depend on must be part of
    // this test, or they go stale.
    if (epoch == neighbourTablesEpoch && capitalProvince == neighbourTablesCapital && capital == neighbourTablesHome)
        return;
    neighbourTablesEpoch = epoch;
    neighbourTablesCapital = capitalProvince;
    neighbourTablesHome = capital;
    std::fill(std::begin(holdsNationalProvince), std::end(holdsNationalProvince), false);
    std::fill(std::begin(neighbours), std::end(neighbours), false);
    std::fill(std::begin(borderShare), std::end(borderShare), 0.0f);
    for (int id : nationalprovinces)
        if (const CProvince* p = ::GetProvince(id); p && p->GetOwner() && p->GetOwner() != this)
            holdsNationalProvince[p->GetOwnerId()] = true;

    homePortCount = navalBaseCount = airBaseCount = 0;
    coastalShare = 0.0f;
    const CVQOwnerArea* capitalArea = GetCapitalArea();
    const CProvince* home = capital > 0 ? ::GetProvince(capital) : nullptr;
    int borders = 0;
    for (int id : ownedprovinces) {
        const CProvince* p = ::GetProvince(id);
        if (!p) continue;
        const CProvince* sea = p->IsCoastal() ? ::GetProvince(p->portSeaZone) : nullptr;
        if (sea && sea->IsSea()) coastalShare += 1.0f;
        // A home port lies either in the capital's area or on the capital's continent.
        if (p->HasPort() && ((capitalArea && p->GetArea() == capitalArea) || (home && p->continent == home->continent)))
            ++homePortCount;
        if (p->hasNavalBase) ++navalBaseCount;
        if (p->GetBuilding(kBuildingTypeAirBase).type != 0) ++airBaseCount;
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const CProvince* next = ::GetProvince(p->GetNeighbourId(i));
            const CVQCountry* holder = next ? next->GetOwner() : nullptr;
            if (!holder || holder == this) continue;
            // Counts pairs of touching provinces, not neighbouring countries. Three pairs with one
            // country and one with another give border shares of 0.75 and 0.25. Unowned neighbours
            // are left out.
            ++borders;
            neighbours[holder->GetIndex()] = true;
            borderShare[holder->GetIndex()] += 1.0f;
        }
    }
    // Turns the count of coastal provinces into a share from 0 to 1; a country without provinces
    // keeps 0 and avoids the division.
    if (!ownedprovinces.empty()) coastalShare /= static_cast<float>(ownedprovinces.size());
    if (borders > 0)
        for (float& share : borderShare) share /= static_cast<float>(borders);
}

void CVQCountry::UpdateTradeRelations() {
    const int own = GetIndex();
    for (int j = 0; j < kCountryCount; ++j) {
        CVQCountry* other = g_countries[j];
        if (!other) continue;
        CVQDipRelation& entry = GetRelation(j);
        const float v = ClampRelation(entry.relation);
        // The cap only stops further gain and never pulls a relation down. The test is v > cap, so
        // a relation of exactly 50 can still rise to 50.1.
        const float cap = IsDemocratic(GetGovernmentType()) && IsDemocratic(other->GetGovernmentType()) ? 200.0f : 50.0f;
        float gain = 0.0f;
        if (entry.trade)
            for (auto* node = treaties.GetHeadNode(); node; node = node->next) {
                const CVQTreaty* treaty = node->value;
                if (node->removed || !treaty || (treaty->m_country1 != j && treaty->m_country2 != j)) continue;
                float volume = 0.0f;
                // Amounts count by size whatever their sign. Each treaty adds a twentieth of its
                // volume up to 0.1: volume 1 gives 0.05, volume 2 or more gives 0.1, and several
                // treaties add up.
                for (float amount : treaty->m_amounts) volume += std::fabs(amount);
                gain += std::min(0.1f, volume / 20.0f);
            }
        if (gain > 0.0f && v > cap) gain = 0.0f;
        // This country's value wins: the other side's is overwritten, not averaged with it.
        entry.relation = ClampRelation(v + gain);
        // Both directions are made equal every day.
        other->GetRelation(own).relation = ClampRelation(entry.relation);
    }
}

// A negative cost means the area may not be passed. The whole area is judged by its first
// province, which needs an owner and a controller, and the controller's alliance must equal the
// country's.
float CTAEffectivityCallback::GetCost(CVQOwnerArea* area) {
    const CProvince* first = area ? area->GetFirstProvince() : nullptr;
    if (!first || !first->GetOwner() || !first->GetController() || !m_country) return -1.0f;
    return m_country->alliance == first->GetController()->alliance ? 1.0f : -1.0f;
}

// Rates trade with each other country from 0 to 1, trying the cheap answers first: both at peace,
// then a land connection, then a sea route between the main ports of the capital areas. Skipped
// countries, enemies among them, keep the 0 written at the start.
void CVQCountry::UpdateAreaEffectivity() {
    std::fill(std::begin(pairFactor), std::end(pairFactor), 0.0f);
    CVQOwnerArea* a = const_cast<CVQOwnerArea*>(GetCapitalArea());
    if (!a) return;
    const CProvince* main = ::GetProvince(a->GetMainProvince());
    // 0 stands for no usable port; without one, only peace or a land connection can give a factor.
    const int h = main && main->HasPort() ? main->GetIndex() : 0;
    std::vector<const CVQOwnerArea*> reach;
    for (int j = 1; j < kCountryCount; ++j) {
        CVQCountry* other = g_countries[j];
        if (!other || j == kAliensCountry || j == kRebelCountry || GetRelation(j).war) continue;
        CVQOwnerArea* b = const_cast<CVQOwnerArea*>(other->GetCapitalArea());
        if (!b) continue;
        if (!GetWarSummary() && !other->GetWarSummary()) {
            pairFactor[j] = 1.0f;
            continue;
        }
        // Built when first needed. The result contains at least the start, so it is not empty
        // afterwards and the walk runs at most once per call.
        if (reach.empty()) reach = TradeReachFrom(a, *this);
        if (b == a || a->IsNeighbor(b) || std::binary_search(reach.begin(), reach.end(), b)) {
            pairFactor[j] = 1.0f;
            continue;
        }
        if (h == 0) continue;
        if (other->homePortCount == 0) other->UpdateNeighborCountries();
        const CProvince* theirs = ::GetProvince(b->GetMainProvince());
        const int k = theirs && theirs->HasPort() ? theirs->GetIndex() : 0;
        if (k == 0) continue;
        std::vector<int>& route = convoyPaths[j];
        // The route is kept between calls while it still joins the same two ports; changes along
        // the way do not cause a new search.
        if (route.empty() || route.back() != k || route.front() != h) {
            CVQQuickConvoyPath search;
            search.country = GetIndex();
            search.Find(nullptr, h, k);
            route = search.GetPath();
            // The own port has to stand in front, or the test above would fail on the next call
            // and search again.
            route.insert(route.begin(), h);
        }
        const int n = static_cast<int>(route.size());
        if (n <= 0) continue;
        int threatened = 0;
        float threat = 0.0f;
        for (int id : route) {
            const CProvince* p = ::GetProvince(id);
            if (!p || !p->IsSea()) continue;
            bool counted = false;
            for (auto* node = p->GetUnitList().GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->value;
                if (node->removed || !unit || !unit->IsFleet() || !IsAtWarWith(unit->m_owner)) continue;
                // Every hostile fleet adds a third of its division count, so six divisions add 2.
                // The province itself counts as threatened once, however many fleets are there.
                threat += static_cast<float>(unit->GetDivisionCount()) / 3.0f;
                counted = true;
            }
            if (counted) ++threatened;
        }
        const float r = static_cast<float>(threatened) / static_cast<float>(n);
        // Both divisions drop the remainder: 45 transports and 13 home ports give 4 + 2 = 6, and
        // the result is never below 2.
        const int e = std::max(2, static_cast<int>(transports) / 10 + homePortCount / 6);
        threat = std::max(1.0f, threat);
        // With 12 provinces, 3 of them threatened, e = 6 and threat 2, the ratio 0.5 is raised to
        // 1 and halved to 0.5; the factor is 0.75 x 0.5 = 0.375. A long route alone thus costs
        // nothing, while spare capacity on a short one offsets threat. Inside this loop the name
        // hides the vector `reach`.
        const float reach = std::max(1.0f, static_cast<float>(e) / static_cast<float>(n)) / threat;
        pairFactor[j] = std::clamp((1.0f - r) * std::min(1.0f, reach), 0.0f, 1.0f);
    }
}

void CVQCountry::AddWarBelligerence(int enemyId) {
    const CVQCountry* enemy = GetCountry(enemyId);
    // The steps depend on their order. A democracy facing a fixed nation with belligerence 30
    // falls from 25 to 0, not to -5, and a kOther treaty between the two then still adds its 10.
    float d = IsInFixedNationSet(enemyId) ? 25.0f : 10.0f;
    if (IsSameRegularCountry(enemyId)) d = 0.0f;
    if (IsDemocratic(GetGovernmentType()) && enemy) d = std::max(0.0f, d - enemy->belligerence);
    if (g_global)
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
            const CVQTreaty* treaty = node->value;
            if (node->removed || !treaty || treaty->m_type != CVQTreaty::kOther) continue;
            if ((treaty->m_country1 == GetIndex() && treaty->m_country2 == enemyId) ||
                (treaty->m_country2 == GetIndex() && treaty->m_country1 == enemyId)) {
                d += 10.0f;
                // One matching treaty is enough; further ones add nothing.
                break;
            }
        }
    belligerence = std::max(0.0f, belligerence + d);
}

void CVQCountry::CheckUnits() {
    // Runs before the loop so that units are asked about combat after invalid combats have been
    // removed.
    if (g_combatServer) g_combatServer->RemoveInvalidCombats(this);
    // Ids are copied first because the events below can delete units while the walk goes on; each
    // id is looked up again before use.
    std::vector<CVQID> walk;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) walk.push_back(node->value->GetID());
    for (const CVQID& id : walk) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit || unit->m_deleted) continue;  // gone with an earlier one
        const bool idle = !unit->IsInBombardment() && !unit->IsInCombat();
        if (unit->m_exiled && idle && !unit->m_retreating) {
            // Units left in exile are disbanded on every peer by the host's events.
            if (!IsAuthoritative()) continue;
            // The division ids are copied for the same reason: each removal event can change
            // m_divisions.
            std::vector<CVQID> held;
            for (const auto& division : unit->m_divisions) held.push_back(division->GetID());
            for (const CVQID& division : held) {
                auto remove = std::make_unique<CVQRecordEvent>(_CVQEVT_REMOVE_DIVISION_, GetID());
                remove->SetID(Rec::kAddDivisionDivision, division).SetI32(Rec::kAddDivisionDays, -1);
                CVQEvent::ProcessBroadcastNow(std::move(remove));
            }
            // Set after the divisions have been dealt with and before the delete event for the
            // unit goes out.
            unit->m_emptied = true;
            auto remove = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITDELETE_, GetID());
            remove->SetID(Rec::kUnitObject, unit->GetID());
            CVQEvent::ProcessBroadcastNow(std::move(remove));
            continue;
        }
        // Only idle units on the authoritative machine get here, so other peers start no battle of
        // their own.
        if (!idle || !IsAuthoritative() || !g_combatServer) continue;
        // Run inside the hour's work when a country annexed itself at the start of its hour: a
        // network host checks where the other machines hear of a battle it starts.
        if (IsNetworkHost())
            g_combatServer->HoldArrivalCheck(unit, unit->GetLocation());
        else
            g_combatServer->CheckUnitArrival(unit, unit->GetLocation());
    }
}

// UpdateAreaEffectivity reads homePortCount, which the hourly upkeep refreshes through
// UpdateNeighborCountries.
void CVQCountry::OnTimerDayUpkeep() {
    UpdateTradeRelations();
    UpdateAreaEffectivity();
}

void CVQCountry::OnTimerHourUpkeep() {
    UpdateNeighborCountries();
    if (g_areasRebuildRequested) {
        // Cleared before the rebuild, so a request raised while it runs is kept for the next
        // check.
        g_areasRebuildRequested = false;
        RebuildAreas();
    }
    const CGameDate now = GetCurrentDate();
    // Spreads the costly supply search over the hours. At war a country is due once a day, id 50
    // at hour 2; at peace it is due once in kCountryCount hours, when the remainder equals its id.
    const bool due = GetWarSummary() ? now.GetHour() == GetIndex() % 24 : now.GetTotalHours() % kCountryCount == GetIndex();
    if (due) {
        // The scope object must live until the search is done, so both stay in this block.
        const CBudgetShareScope units(kShareUnits);
        CVQLogisticPath supply;
        supply.FindForCountry(this);
    }
}
