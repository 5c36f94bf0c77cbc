// A country's units coming into play and leaving it, and the annexation of another country.
#include "country/Country.h"
#include "ai/AIAgent.h"
#include "ai/UnitPlacement.h"

#include "core/GameClock.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Convoy.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/GameEvent.h"
#include "shell/GameMessages.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

CVQID g_annexedIdentity;
CVQID g_annexerIdentity;
bool g_annexing = false;

namespace {

// The country a unit names as its home ("MIN" once that country is gone).
constexpr int kNoHomeCountry = 164;
// The rebels rising in the player's land (REVOLT).
constexpr int kRevoltMessage = 125;
// Nationalism of provinces taken with backdating counts from three years back.
constexpr int kBackdateHours = 25920;
// Of a country that stands in for another, this one keeps its own units when annexed by it.
constexpr int kVichyCountry = 47;

CVQCountry* HomeOrOwner(const CVQUnit& unit) {
    CVQCountry* home = GetCountry(unit.m_homeCountry);
    return home ? home : GetCountry(unit.m_owner);
}

bool SameAllianceOrNone(const CVQCountry* a, const CVQCountry* b) {
    return a && b && a->alliance == b->alliance;
}

void GiveLeaderTo(CVQLeader* leader, CVQCountry* country) {
    leader->m_country = country;
    leader->m_countryId = country ? country->GetIndex() : 0;
}

// A leader of no country goes back to the rules' pool. One the pool already holds, or one that
// has not changed since the scenario gave it, is deleted instead: the scenario's files bring it
// back when it is needed.
void ReturnLeaderToPool(CVQLeader* leader) {
    leader->m_unit = nullptr;
    if (!g_global) {
        leader->m_country = nullptr;
        return;
    }
    if (g_global->leaderPool.Contains(leader) || !leader->m_changed) {
        g_global->leaderPool.Remove(leader);
        DeleteLeader(leader);
        return;
    }
    leader->m_country = nullptr;
    g_global->leaderPool.AddTail(leader);
}

// The unit passes to the country at once on this machine; the flags keep its commander with it
// and refit its divisions to their models under the new owner.
void PassUnit(CVQUnit& unit, CVQCountry& to, bool keepLeader, bool refit) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SWITCH_ALLEGIANCE_, to.GetID());
    event->SetID(Rec::kUnitObject, unit.GetID())
        .SetU8(Rec::kUnitFirst, keepLeader ? 1 : 0)
        .SetU8(Rec::kUnitSecond, refit ? 1 : 0);
    CVQEvent::ProcessNow(std::move(event));
}

// A division that changed hands takes its model's values again with its new owner's bonuses,
// its brigade or a ship's attachments with them (a brigade left recorded without its values
// would be a brigade the division does not have), keeping what it has lost: its strength (within
// the new maximum) and its organisation.
void RefitToModel(CDivision& division) {
    const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(division.m_type, division.m_model) : nullptr;
    if (!model) return;
    const float strength = division.m_strength;
    const float organisation = division.m_organisation;
    if (auto* ship = dynamic_cast<CNavalDivision*>(&division)) {
        constexpr int kSlots = CNavalDivision::kAttachmentSlots;
        std::array<std::pair<int, int>, kSlots> attached{};
        const int count = std::clamp(ship->m_attachmentCount, 0, kSlots);
        for (int i = 0; i < count; ++i) attached[static_cast<size_t>(i)] = {ship->m_attachmentTypes[i], ship->m_attachmentModels[i]};
        ship->ApplyModelAndBrigade(*model, 0, 0, false);
        for (int i = 0; i < count; ++i) ship->SetBrigade(attached[static_cast<size_t>(i)].first, attached[static_cast<size_t>(i)].second);
    } else {
        division.ApplyModelAndBrigade(*model, division.m_brigadeType, division.m_brigadeModel, false);
    }
    division.m_strength = std::min(division.m_maxStrength, strength);
    division.m_organisation = std::max(0.0f, organisation);
}

}  // namespace

CVQUnit* CVQCountry::CreateUnit(int kind, int province, const CVQID& id, const CGameDate& date,
                                const CVQID& leader, const CVQID& agent, const char* name) {
    // Ids come from events: never a unit off the map, never a second object under one identity.
    const CProvince* place = province > 0 ? ::GetProvince(province) : nullptr;
    if (!place) return nullptr;
    // A fleet enters only water or a port; elsewhere it would stand on land, listed nowhere.
    if (kind == kUnitNaval && place->IsLand() && !place->HasBuilding(kBuildingTypeNavalBase)) return nullptr;
    if (!id.IsNull() && LookupDynamicObject(id)) return nullptr;
    // Rebels rising in the player's land: held by the player, or by the rebels in the player's own.
    if (kind == kUnitLand && GetIndex() == kRebelCountry && place->GetController()) {
        const int controller = place->GetController()->GetIndex();
        const CVQCountry* owner = place->GetOwner();
        if (IsLocalPlayerCountry(controller) ||
            (controller == kRebelCountry && owner && IsLocalPlayerCountry(owner->GetIndex())))
            PostMessageWithSubjectAnd1ArgAt(kRevoltMessage, controller, "", place->GetName(), province);
    }
    std::unique_ptr<CVQUnit> made = MakeUnit(kind, GetIndex());
    if (!id.IsNull()) made->SetID(id);
    made->m_date = date;
    made->SetOwner(GetIndex());
    const int own = GetIndex();
    made->m_morale = own == 0 || own == kPseudoCountry || own == kRebelCountry ? 1.0f : 0.5f;
    made->UpdateStatusBar();
    if (IsAuthoritative() && !agent.IsNull())
        made->m_agent = dynamic_cast<CAIAgent*>(LookupIdentity(agent));
    if (!leader.IsNull()) made->SetLeader(leader);
    CVQUnit* unit = made.release();
    m_units.AddTail(unit);
    // A fleet enters as at the end of a move, so a new fleet in a port is drawn there; the
    // computer players hear of it when it is finished, as of any new unit.
    if (kind == kUnitNaval) {
        const CUnitPlacement placing(unit);
        unit->EnterProvince(province);
    } else
        unit->SetLocation(province);
    if (kind != kUnitLand) unit->SetBase(province);
    unit->FinishDevelopment();
    if (name && *name) {
        unit->SetName(name);
    } else {
        unit->SetName("");
        CVQUnitServer::NameUnit(unit);
    }
    if (kind == kUnitLand && own == kRebelCountry) NotifyArmyCreated(::GetProvince(province));
    return unit;
}

CVQUnit* CVQCountry::CreateLandUnit(int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                                    const CVQID& agent, const char* name) {
    return CreateUnit(kUnitLand, province, id, date, leader, agent, name);
}

CVQUnit* CVQCountry::CreateNavalUnit(int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                                     const CVQID& agent, const char* name) {
    return CreateUnit(kUnitNaval, province, id, date, leader, agent, name);
}

CVQUnit* CVQCountry::CreateAirUnit(int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                                   const CVQID& agent, const char* name) {
    return CreateUnit(kUnitAir, province, id, date, leader, agent, name);
}

void CVQCountry::DeselectUnit(CVQUnit* unit) {
    if (!unit) return;
    // Only the player at this machine has a selection, and it may hold any country's unit: the
    // unit leaves it there and the selection window follows.
    if (g_player) {
        g_player->DeselectUnit(unit);
        return;
    }
    if (IsLocalHuman()) unit->Deselect();
}

void CVQCountry::ReleaseUnitFromCombats(CVQUnit* unit) {
    if (!unit) return;
    for (CList<CVQCombat*>* list : {&unit->m_battles, &unit->m_bombardments}) {
        std::vector<CVQCombat*> combats;
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) combats.push_back(node->value);
        for (CVQCombat* combat : combats) {
            combat->ForgetUnit(unit);
            list->Remove(combat);
        }
    }
}

int CVQCountry::RemoveUnit(const CVQID& id) {
    CVQUnit* unit = CVQUnit::Find(id);
    if (!unit) return 0;
    if (unit->IsFleet() || unit->IsAir()) {
        // What a fleet or a carrier holds goes first: armies, then air units.
        std::vector<CVQID> carried;
        for (int pass = 0; pass < 2; ++pass)
            for (CVQUnit* held : unit->m_carried)
                if (held && (pass == 0) == held->IsArmy()) carried.push_back(held->GetID());
        for (const CVQID& held : carried) RemoveUnit(held);
    }
    // The owning agent lets the unit go before the AI hears of its deletion.
    if (!unit->m_deleted) NotifyUnitDeleted(unit);
    if (auto* node = m_units.Find(unit)) {
        if (m_units.IsLocked()) node->value = nullptr;
        m_units.RemoveAt(node);
    }
    if (unit->m_carrier) {
        std::erase(unit->m_carrier->m_carried, unit);
        unit->m_carrier = nullptr;
    }
    if (unit->m_selected) DeselectUnit(unit);
    unit->SetLocation(0);

    if (CVQLeader* commander = unit->m_leader) {
        CVQCountry* home = HomeOrOwner(*unit);
        CVQCountry* holder = unit->GetControllingCountry();
        if (!holder) holder = this;
        const bool quiet = unit->m_emptied;
        if (home && home != this && !quiet) {
            dormant_leaders.Remove(commander);
            if (!holder->dormant_leaders.Contains(commander)) {
                GiveLeaderTo(commander, holder);
                holder->dormant_leaders.AddTail(commander);
            } else if (commander->m_dormant) {
                commander->m_dormant = false;
                commander->m_changed = true;
            }
        } else if (!(home && home->dormant_leaders.Contains(commander)) && !holder->dormant_leaders.Contains(commander)) {
            holder->dormant_leaders.AddTail(commander);
        }
        commander->m_unit = nullptr;
    }
    unit->m_changeDate = GetCurrentDate();
    unit->m_leader = nullptr;
    ReleaseUnitFromCombats(unit);

    if (unit->m_deleted) return 0;
    unit->m_deleted = true;
    auto kill = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_, unit->GetID());
    kill->SetID(Rec::kIdentityObject, unit->GetID());
    g_scheduler.Push(std::move(kill), true);
    return 0;
}

void CVQCountry::EndWarWith(int countryId) {
    if (countryId < 0 || countryId >= kCountryCount) return;
    wardates[countryId] = GetCurrentDate();
    GetRelation(countryId).war = 0;
}

void CancelEventsOfAnnexed(CVQEvent* event) {
    if (!event || g_annexedIdentity.IsNull()) return;
    if (event->GetAddressee() == g_annexedIdentity || event->GetSecondID() == g_annexedIdentity)
        event->SetAddressee(CVQID());
}

void CVQCountry::AnnexCountry(int annexedId, bool backdate, bool keepForeignControl) {
    // Ids come from events and scripts: only a country in the table is annexed. A country left
    // without provinces annexes itself.
    if (annexedId < 0 || annexedId >= kCountryCount) return;
    if (annexedId == kRebelCountry || g_annexing) return;
    if (g_scenarioInformation) std::erase(g_scenarioInformation->selectable, annexedId);
    CVQCountry* annexed = GetCountry(annexedId);
    if (annexed) {
        g_annexing = true;
        AbsorbCountry(*annexed, backdate, keepForeignControl);
    }
    g_annexing = true;
    for (CVQCountry* country : g_countries)
        if (country && country != annexed) country->CheckUnits();
    ++g_controlChangeCount;
    g_annexing = false;
    g_mapDirty = true;
    if (annexed && annexed != this) {
        UpdateNeighborCountries();
        RecomputeRelationFlags();
    }
}

void CVQCountry::AbsorbCountry(CVQCountry& b, bool backdate, bool keepForeignControl) {
    CVQCountry& a = *this;
    const int t = b.GetIndex();
    const bool same = IsSameRegularCountry(t);
    // Units go to the annexer as they are only when it is another country.
    const bool handsOver = same && t != kVichyCountry && &a != &b;

    // With team takeover the annexer hires the annexed country's tech teams, idle.
    if (&a != &b && g_settings && g_settings->GetRecordInt(kSettingsTeamTakeover) != 0) {
        for (auto* node = b.tech_team.GetHeadNode(); node; node = node->next) {
            CTechnologyTeam* team = node->value;
            if (node->removed || !team) continue;
            if (team->m_project) team->m_project->SetTeam(nullptr);
            team->m_country = a.GetIndex();
            if (team->m_origin == 0) team->m_origin = t;
            a.tech_team.AddTail(team);
        }
        b.tech_team.RemoveAll();
    }

    // Every country forgets its ties to the annexed one; units and leaders it lent come home.
    for (CVQCountry* c : g_countries) {
        if (!c) continue;
        c->relationFlags[t] = false;
        if (c->overlord == t) c->overlord = 0;
        for (auto* node = c->GetUnits().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->value;
            if (node->removed || !unit) continue;
            if (HomeOrOwner(*unit) == &b) unit->m_homeCountry = kNoHomeCountry;
            if (c != &b && unit->m_leader && (unit->m_leader->m_country == &b || unit->m_leader->m_countryId == t)) {
                GiveLeaderTo(unit->m_leader, c);
                unit->m_leader->m_unit = nullptr;
            }
            for (auto& division : unit->m_divisions)
                if (division->m_type < kCountryDivisionTypes && division->GetModel()) {
                    division->m_country = c->GetIndex();
                    RefitToModel(*division);
                }
        }
        if (c != &b)
            for (auto* node = c->dormant_leaders.GetHeadNode(); node; node = node->next)
                if (node->value && (node->value->m_country == &b || node->value->m_countryId == t))
                    GiveLeaderTo(node->value, c);
    }

    std::vector<CVQUnit*> walk;
    for (auto* node = b.GetUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) walk.push_back(node->value);
    for (CVQUnit* unit : walk) {
        if (unit->m_leader && handsOver) GiveLeaderTo(unit->m_leader, &a);
        if (unit->m_selected) b.DeselectUnit(unit);
        if (CVQLeader* commander = unit->m_leader) {
            commander->m_unit = nullptr;
            unit->m_leader = nullptr;
            if (CVQCountry* home = HomeOrOwner(*unit)) {
                if (!home->dormant_leaders.Contains(commander)) home->dormant_leaders.AddTail(commander);
                GiveLeaderTo(commander, home);
            } else {
                ReturnLeaderToPool(commander);
            }
        }
        unit->m_changeDate = GetCurrentDate();
        unit->m_leader = nullptr;
        if (handsOver && !unit->m_divisions.empty()) {
            SwitchAllegiance(*unit, a);
            continue;
        }
        if (unit->IsFleet() && b.alliance && b.alliance->GetMemberCount() > 1) {
            for (auto* node = b.alliance->GetMembers().GetHeadNode(); node; node = node->next)
                if (CVQCountry* member = GetCountry(node->value); member && member != &b) {
                    PassUnit(*unit, *member, true, false);
                    break;
                }
            if (unit->m_owner != t && !unit->m_divisions.empty()) continue;
        }
        unit->SetLocation(0);
        b.ReleaseUnitFromCombats(unit);
        unit->m_owner = -1;
    }

    if (!same) a.belligerence = std::max(0.0f, a.belligerence + static_cast<float>(b.ownedprovinces.size()) / 2.0f);

    const std::vector<int> owned = b.ownedprovinces;
    for (int id : owned) {
        CProvince* p = ::GetProvince(id);
        if (!p) continue;
        CVQCountry* holder = p->GetController();
        CVQCountry* heir = !holder || holder == &b || holder->GetIndex() == kRebelCountry ? &a : holder;
        if (a.alliance)
            for (auto* node = a.alliance->GetMembers().GetHeadNode(); node; node = node->next) {
                CVQCountry* member = GetCountry(node->value);
                if (member && member != &b && member->IsNationalProvince(id)) {
                    heir = member;
                    break;
                }
            }
        const int holderId = holder ? holder->GetIndex() : 0;
        if (!keepForeignControl && holder && holderId != 0 && holderId != kPseudoCountry &&
            holderId != kRebelCountry && holder != &b && !SameAllianceOrNone(holder, &a)) {
            p->SetOwner(holder, false);
        } else {
            if (holder && a.alliance && holder->alliance == a.alliance) p->SetController(heir, false);
            p->SetOwner(heir, false);
        }
        if (p->GetController() != &a && p->GetOwner() == &b && !(p->GetController() && a.IsAtWarWith(p->GetControllerId())))
            p->SetController(&a, false);
        if (p->GetOwner() == &a && backdate) {
            CGameDate date = GetCurrentDate();
            date.AddHours(-kBackdateHours);
            p->nationalismDate = date;
        }
    }
    const std::vector<int> controlled = b.controlledprovinces;
    for (int id : controlled)
        if (CProvince* p = ::GetProvince(id); p && p->GetOwner()) p->SetController(p->GetOwner(), false);

    b.StopAI();
    b.leadertable.RemoveAll();
    // Taken off the list first: a deleted leader leaves every list it is on.
    std::vector<CVQLeader*> unassigned;
    for (auto* node = b.dormant_leaders.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) unassigned.push_back(node->value);
    b.dormant_leaders.RemoveAll();
    for (CVQLeader* leader : unassigned) {
        leader->m_countryId = t;
        ReturnLeaderToPool(leader);
    }
    // The teams still here go home, or back to the pool, idle: the project they leave stays here.
    for (auto* node = b.tech_team.GetHeadNode(); node; node = node->next) {
        CTechnologyTeam* team = node->value;
        if (node->removed || !team) continue;
        if (team->m_project) team->m_project->SetTeam(nullptr);
        if (team->m_origin == 0) team->m_origin = t;
        CVQCountry* home = GetCountry(team->m_origin);
        if (home && home != &b) {
            team->m_country = team->m_origin;
            home->tech_team.AddTail(team);
        } else if (g_global) {
            g_global->ReturnTechTeam(team);
        }
    }
    b.tech_team.RemoveAll();

    // A country annexing itself keeps what it has: its pools are not moved onto themselves.
    const bool other = &a != &b;
    if (same && other) {
        for (auto& division : b.divisions) {
            division->m_country = a.GetIndex();
            division->m_owner = &a;
            if (division->m_type != kNoDivisionType) RefitToModel(*division);
            division->m_strength = std::min(division->m_strength, division->m_maxStrength);
            division->m_organisation = std::max(0.0f, division->m_organisation);
            division->m_unit = nullptr;
            division->m_location = 0;
            division->SetName("");
            a.divisions.push_back(std::move(division));
        }
        b.divisions.clear();
        for (auto& item : b.developments) {
            item->owner = &a;
            a.developments.push_back(std::move(item));
        }
        b.developments.clear();
    }

    if (other) {
        for (int resource : {kResourceOil, kResourceRareMaterials, kResourceMetal, kResourceEnergy, kResourceSupplies}) {
            float* mine = a.StockOf(resource);
            *mine = std::max(0.0f, *mine + b.GetStock(resource));
        }
        // A debt that deep is not inherited.
        if (b.money >= -100000.0f) a.money += b.money;
    }

    if (same && other) {
        // B's convoys break up: their ships return to B's pools, which the annexer takes next.
        std::vector<CConvoy*> dissolved;
        for (auto* node = b.convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) dissolved.push_back(node->value);
        for (CConvoy* convoy : dissolved) {
            b.transports += static_cast<float>(convoy->m_transports);
            b.escorts += static_cast<float>(convoy->m_escorts);
            b.convoys.Remove(convoy);
            delete convoy;
        }
        a.transports += std::floor(b.transports);
        a.escorts += std::floor(b.escorts);
        a.AddManpower(b.manpower);
    }
    for (auto* node = a.dormant_leaders.GetHeadNode(); node; node = node->next)
        if (node->value) GiveLeaderTo(node->value, &a);

    EndTiesOf(b);

    if (!b.IsLocalHuman()) {
        g_annexedIdentity = b.GetID();
        g_annexerIdentity = a.GetID();
        g_scheduler.ForEach(CancelEventsOfAnnexed);
        if (g_combatServer) g_combatServer->CancelHeldOfAnnexed(t);
    }
    // The player's window may list what the annexed country had.
    if (g_player && g_player->m_activeWindowNumber != CVQPlayer::kProductionWindow &&
        g_player->m_activeWindowNumber != CVQPlayer::kTechnologyWindow)
        g_player->ShowWindow(g_player->m_activeWindowNumber);
    // The battles the annexed country fought in go on under the annexer's name.
    if (&a != &b)
        for (int id = 0; id < g_provinceCount; ++id)
            if (CVQCombatList* combats = g_provinces[id].GetCombatList())
                for (auto* node = combats->GetHeadNode(); node; node = node->next)
                    if (!node->removed && node->value)
                        for (bool attacker : {true, false})
                            std::replace(node->value->GetSide(attacker).m_countries.begin(),
                                         node->value->GetSide(attacker).m_countries.end(), t, a.GetIndex());
    b.annexed = true;
    // The player's country stays while the game ends for it.
    if (b.IsLocalHuman()) {
        CVQEvent::ProcessNow(std::make_unique<CVQWinnerEvent>(a.GetIndex()));
        return;
    }
    // A scripted event fired for the country and still waiting for its choice outlives it: it must
    // not name the deleted country when it is saved or answered.
    if (g_gameEventServer)
        for (const auto& event : g_gameEventServer->GetEvents())
            if (event && event->country == &b) event->country = nullptr;
    g_countries[t] = nullptr;
    if (g_countryObjects && g_countryObjects->Contains(&b)) g_countryObjects->RemoveAndDelete(&b);
}

void CVQCountry::SwitchAllegiance(CVQUnit& unit, CVQCountry& to) { PassUnit(unit, to, false, true); }

void CVQCountry::EndTiesOf(CVQCountry& b) {
    const int t = b.GetIndex();
    if (!g_global) return;
    std::vector<CVQTreaty*> ended;
    for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
        CVQTreaty* treaty = node->value;
        if (node->removed || !treaty || (treaty->m_country1 != t && treaty->m_country2 != t)) continue;
        CVQCountry* first = GetCountry(treaty->m_country1);
        CVQCountry* second = GetCountry(treaty->m_country2);
        if (first && second) {
            if (treaty->m_type == CVQTreaty::kTrade) {
                first->GetRelation(treaty->m_country2).trade = second->GetRelation(treaty->m_country1).trade = 0;
                // The agreement's convoy sails no more: the servers cancel it, once, where the game
                // is decided.
                if (!treaty->m_tradeConvoyId.IsNull() && IsAuthoritative()) {
                    CVQIdentityEventData record;
                    record.header.type = _CVQEVT_CONVOY_CANCEL_;
                    record.header.addressee = g_allServersID;
                    record.object = treaty->m_tradeConvoyId;
                    CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(record));
                }
            }
            if (treaty->m_type == CVQTreaty::kNonAggression)
                first->GetRelation(treaty->m_country2).nonAggression =
                    second->GetRelation(treaty->m_country1).nonAggression = 0;
        }
        // Each side that still exists forgets the treaty, B included when its partner is gone.
        for (CVQCountry* side : {first, second})
            if (side) side->treaties.Remove(treaty);
        ended.push_back(treaty);
    }
    for (CVQTreaty* treaty : ended) g_global->treaties.RemoveAndDelete(treaty);

    for (auto* node = g_global->alliances.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->GetMembers().Remove(t);

    std::vector<CVQWar*> over;
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        CVQWar* war = node->value;
        if (node->removed || !war) continue;
        CVQAlliance* sides[2] = {&war->GetAttackers(), &war->GetDefenders()};
        for (int s = 0; s < 2; ++s) {
            if (!sides[s]->IsActive() || !sides[s]->Holds(t)) continue;
            sides[s]->GetMembers().Remove(t);
            for (auto* m = sides[1 - s]->GetMembers().GetHeadNode(); m; m = m->next)
                if (CVQCountry* enemy = GetCountry(m->value)) enemy->EndWarWith(t);
        }
        if (sides[0]->GetMembers().IsEmpty() || sides[1]->GetMembers().IsEmpty()) over.push_back(war);
    }
    for (CVQWar* war : over) g_global->wars.RemoveAndDelete(war);
}
