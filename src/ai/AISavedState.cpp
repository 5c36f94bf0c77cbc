#include "ai/AISavedState.h"

#include "ai/AIKing.h"
#include "ai/AISubscriber.h"
#include "ai/AgentSavedParts.h"
#include "ai/AdmiralSavedState.h"
#include "ai/FrontSavedState.h"
#include "ai/GarrisonSavedState.h"
#include "ai/GeneralSavedState.h"
#include "ai/HolderSavedState.h"
#include "ai/AirMarshalSavedState.h"
#include "ai/ForeignMinisterSavedState.h"
#include "ai/RequestSavedState.h"
#include "ai/TraderSavedState.h"
#include "ai/TransportSavedState.h"
#include "ai/operations/Admiral.h"
#include "ai/operations/Front.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/General.h"
#include "core/GameDate.h"
#include "core/AgentIdentities.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Where the agents a load makes beyond the saved ones are numbered.
constexpr int32_t kStepAside = 1 << 30;

// An agent is known again after a load by what it is and, for a general, by its area: the king makes one of each minister, and one general for each area.
struct SAgentKey {
    std::string type;
    int place = 0;
    bool operator<(const SAgentKey& other) const {
        return type != other.type ? type < other.type : place < other.place;
    }
};

struct SAgentEntry {
    SAgentKey key;
    int id = 0;
    std::vector<SSavedTick> ticks;
};

struct SSavedState {
    bool randomGiven = false;
    uint32_t random = 0;
    int lastAgent = 0;
    std::vector<SAgentEntry> agents;
    std::unique_ptr<SAdmiralSaved> admiral;
    SFrontSaved fronts;
    SGeneralSaved generals;
    std::unique_ptr<SAirMarshalSaved> airMarshal;
    SRequestSaved requests;
    STransportSaved transport;
    SHolderSaved holders;
    SGarrisonSaved garrison;
    STraderSaved trader;
    // The king's pools and the countries it prepares war against, in the order they were added.
    bool poolsGiven = false;
    float money = 0.0f;
    float manpower = 0.0f;
    std::vector<std::pair<int, float>> warPreparation;
    // The invasion targets the king found out of range, which it looks at again only now and then.
    std::vector<int> strategyProvinces;
    // Whether the air marshal had had its first tick, which only waits an hour.
    bool airMarshalTicked = false;
    // The units of the country no agent held.
    std::vector<CVQID> unheld;
};

void ReadUnheld(CScriptReader& reader, SSavedState& state) {
    CVQID unit;
    while (reader.NextPairInBlock("unheld")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "type")) {
            int type = 0;
            reader.ReadNumberInRange(type, 0, 65533);
            unit.type = static_cast<uint16_t>(type);
        } else if (EqualNoCase(key, "id")) {
            reader.ReadNumberInRange(unit.id, 0, INT_MAX);
        } else {
            reader.Fail("Computer player unit : Unexpected field");
        }
    }
    if (!unit.IsNull()) state.unheld.push_back(unit);
}

// The king's start hands out every unit; those no agent held when the game was saved (a fleet
// split off a moment before, which the king's next tick collects) go back to no agent. Only the
// country's own: another computer player's unit stays with its holder.
void ReleaseUnheld(CAIKing& king, const SSavedState& state) {
    for (const CVQID& id : state.unheld) {
        CVQUnit* unit = FindSavedUnitFor(king, id, kUnitAir | kUnitLand | kUnitNaval);
        if (!unit || !unit->m_agent) continue;
        if (CAIAgent::IsLiveAgent(unit->m_agent)) ReleaseByKind(unit->m_agent, unit);
        unit->m_agent = nullptr;
    }
}

void ReadWarPreparation(CScriptReader& reader, SSavedState& state) {
    std::pair<int, float> entry{0, 0.0f};
    while (reader.NextPairInBlock("warpreparation")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "country"))
            reader.ReadNumberInRange(entry.first, 1, kCountryCount - 1);
        else if (EqualNoCase(key, "weight"))
            reader.ReadNumberInRange(entry.second, -FLT_MAX, FLT_MAX);
        else
            reader.Fail("Computer player war preparation : Unexpected field");
    }
    if (entry.first > 0) state.warPreparation.push_back(entry);
}

std::array<std::unique_ptr<SSavedState>, kCountryCount>& Pending() {
    static std::array<std::unique_ptr<SSavedState>, kCountryCount> pending;
    return pending;
}

// An area is told by its lowest province: its main province is not always chosen alike when a
// loaded game groups its provinces again.
int LowestProvince(CVQOwnerArea& area) {
    int lowest = 0;
    for (auto* node = area.GetProvinces().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && (lowest == 0 || node->value->GetIndex() < lowest)) lowest = node->value->GetIndex();
    return lowest;
}

SAgentKey KeyOf(CAIAgent& agent) {
    SAgentKey key{agent.TypeName(), 0};
    if (CAIMinister* minister = agent.AsMinister())
        if (CAIGeneral* general = minister->AsGeneral())
            if (CVQOwnerArea* area = general->GetArea()) key.place = LowestProvince(*area);
    return key;
}

// The king and the agents it directs itself, by their keys; a key two agents share names
// neither. The fronts keep their own blocks: they share the garrison minister's plan name, which
// would otherwise drop the minister and its next tick from every save of a country at war.
std::map<SAgentKey, CAIAgent*> KnownAgents(CAIKing& king) {
    std::map<SAgentKey, CAIAgent*> known;
    std::vector<SAgentKey> shared;
    known[KeyOf(king)] = &king;
    const std::unordered_set<const CAIAgent*> fronts(king.GetFronts().begin(), king.GetFronts().end());
    for (auto* node = king.GetPeons().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !CAIAgent::IsLiveAgent(node->value)) continue;
        if (fronts.count(node->value)) continue;
        const SAgentKey key = KeyOf(*node->value);
        if (!known.emplace(key, node->value).second) shared.push_back(key);
    }
    for (const SAgentKey& key : shared) known.erase(key);
    return known;
}

void ReadAgent(CScriptReader& reader, SSavedState& state) {
    SAgentEntry entry;
    while (reader.NextPairInBlock("agent")) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "type")) {
            if (value.Is(kTokenOpenBrace)) reader.Fail("Computer player : a type is a word");
            entry.key.type = value.GetText();
        } else if (EqualNoCase(key, "place")) {
            reader.ReadNumberInRange(entry.key.place, 0, INT_MAX);
        } else if (EqualNoCase(key, "id")) {
            reader.ReadNumberInRange(entry.id, 1, INT_MAX);
        } else if (EqualNoCase(key, "tick")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadTickEntry(reader, entry.ticks);
        } else {
            reader.Fail("Computer player : Unexpected field");
        }
    }
    if (entry.id > 0 && !entry.key.type.empty()) state.agents.push_back(std::move(entry));
}

bool IsPlanEntry(const CAISubscriber* entry) {
    const auto* agent = dynamic_cast<const CAIAgent*>(entry);
    return agent && agent->IsPlan();
}

bool StartedLater(const CAISubscriber* a, const CAISubscriber* b) {
    return static_cast<const CAIAgent*>(a)->GetID().id > static_cast<const CAIAgent*>(b)->GetID().id;
}

}  // namespace

std::vector<SSavedTick> QueuedTicks(const CAIAgent& agent) {
    std::vector<SSavedTick> ticks;
    const CVQID id = agent.GetID();
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (!event || event->GetType() != _CVQEVT_AI_TICK_ || event->GetAddressee() != id) return;
        if (const auto* tick = dynamic_cast<const CVQIntEvent*>(event))
            ticks.push_back({event->GetDate().GetTotalHours(), tick->GetValue()});
    });
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

void AddTickEntries(CLSList& list, const CAIAgent& agent) {
    for (const SSavedTick& tick : QueuedTicks(agent)) {
        auto* block = new CLSList;
        block->Add(Pair("hours", new CLInteger(tick.hours)));
        block->Add(Pair("argument", new CLInteger(tick.argument)));
        list.Add(Pair("tick", block));
    }
}

void ReadTickEntry(CScriptReader& reader, std::vector<SSavedTick>& ticks) {
    SSavedTick tick;
    while (reader.NextPairInBlock("tick")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "hours"))
            reader.ReadNumberInRange(tick.hours, 0, INT_MAX);
        else if (EqualNoCase(key, "argument"))
            reader.ReadNumberInRange(tick.argument, INT_MIN, INT_MAX);
        else
            reader.Fail("Computer player tick : Unexpected field");
    }
    ticks.push_back(tick);
}

bool RestoreAgent(CAIAgent& agent, int id, const std::vector<SSavedTick>& ticks) {
    const CVQID saved(kIdTypeAIAgent, id);
    const CIdentity* holder = LookupIdentity(saved);
    if (holder && holder != &agent) return false;
    // The ticks the agent's start queued give way to the saved ones.
    const CVQID fresh = agent.GetID();
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event && event->GetType() == _CVQEVT_AI_TICK_ && event->GetAddressee() == fresh)
            event->SetAddressee(CVQID());
    });
    if (fresh != saved) agent.SetID(saved);
    for (const SSavedTick& tick : ticks) {
        CGameDate date;
        date.SetFromHours(tick.hours);
        CVQEvent::PostLocalAt(std::make_unique<CVQIntEvent>(_CVQEVT_AI_TICK_, saved, tick.argument), date);
    }
    return true;
}

CLSList* WriteComputerPlayerState(CVQCountry& country) {
    auto* computer = dynamic_cast<CVQAI*>(&country);
    if (!computer || !computer->king || !computer->king->IsActive()) return nullptr;
    CAIKing& king = *computer->king;
    auto* list = new CLSList;
    // The stream is the agents' of every country: each block holds it, and a load takes it from
    // the last block read.
    list->Add(Pair("random", new CLInteger(static_cast<int32_t>(GetAIRandom().GetState()))));
    list->Add(Pair("lastagent", new CLInteger(GetLastAIAgentId())));
    list->Add(Pair("money", new CLFloat(king.GetMoney())));
    list->Add(Pair("manpower", new CLFloat(king.GetManpower())));
    if (const CAIAirMarshal* marshal = king.GetAirMarshal(); marshal && CAIAgent::IsLiveAgent(marshal))
        list->Add(Pair("airmarshalticked", YesNo(!marshal->IsFirstTick())));
    for (int target : king.GetWarPreparationTargets()) {
        auto* entry = new CLSList;
        entry->Add(Pair("country", new CLInteger(target)));
        entry->Add(Pair("weight", new CLFloat(king.GetWarPreparationWeight(target))));
        list->Add(Pair("warpreparation", entry));
    }
    if (!king.GetStrategyProvinces().empty()) {
        std::vector<int> provinces;
        for (const CProvince* province : king.GetStrategyProvinces()) provinces.push_back(province->GetIndex());
        list->Add(Pair("strategy", SavedNumberList(provinces)));
    }
    std::vector<std::pair<int, CAIAgent*>> agents;
    for (const auto& [key, agent] : KnownAgents(king)) agents.emplace_back(agent->GetID().id, agent);
    // By identity, which a load gives back, not by the order the agents were made in.
    std::sort(agents.begin(), agents.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, agent] : agents) {
        const SAgentKey key = KeyOf(*agent);
        auto* entry = new CLSList;
        entry->Add(Pair("type", new CLString(key.type.c_str())));
        if (key.place != 0) entry->Add(Pair("place", new CLInteger(key.place)));
        entry->Add(Pair("id", new CLInteger(id)));
        AddTickEntries(*entry, *agent);
        list->Add(Pair("agent", entry));
    }
    if (CAIAdmiral* admiral = king.GetAdmiral(); admiral && CAIAgent::IsLiveAgent(admiral) && admiral->IsActive())
        list->Add(Pair("admiral", CAdmiralSavedState::Write(*admiral)));
    CFrontSavedState::Write(king, *list);
    CGeneralSavedState::Write(king, *list);
    if (CAIAirMarshal* marshal = king.GetAirMarshal(); marshal && CAIAgent::IsLiveAgent(marshal) && marshal->IsActive())
        list->Add(Pair("airmarshal", CAirMarshalSavedState::Write(*marshal)));
    if (HoldsStrengthTable(country)) list->Add(Pair("strength", WriteStrengthTable()));
    if (CLSList* foreign = WriteForeignMinisterState(king)) list->Add(Pair("foreignminister", foreign));
    CRequestSavedState::Write(king, *list);
    CTransportSavedState::Write(king, *list);
    CHolderSavedState::Write(king, *list);
    CGarrisonSavedState::Write(king, *list);
    CTraderSavedState::Write(king, *list);
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !CVQUnit::IsLiveUnit(unit) || unit->m_deleted || CAIAgent::IsLiveAgent(unit->m_agent)) continue;
        auto* entry = new CLSList;
        entry->Add(Pair("type", new CLInteger(unit->GetID().type)));
        entry->Add(Pair("id", new CLInteger(unit->GetID().id)));
        list->Add(Pair("unheld", entry));
    }
    return list;
}

void ReadComputerPlayerState(CScriptReader& reader, CVQCountry& country) {
    auto state = std::make_unique<SSavedState>();
    while (reader.NextPairInBlock("aistate")) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "random")) {
            int random = 0;
            state->randomGiven = reader.ReadNumberInRange(random, INT_MIN, INT_MAX);
            state->random = static_cast<uint32_t>(random);
        } else if (EqualNoCase(key, "lastagent")) {
            // Below the identities that agents step aside into, so that new agents number on.
            reader.ReadNumberInRange(state->lastAgent, 0, kStepAside - 1);
        } else if (EqualNoCase(key, "agent")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadAgent(reader, *state);
        } else if (EqualNoCase(key, "money")) {
            state->poolsGiven = true;
            reader.ReadNumberInRange(state->money, -FLT_MAX, FLT_MAX);
        } else if (EqualNoCase(key, "manpower")) {
            state->poolsGiven = true;
            reader.ReadNumberInRange(state->manpower, -FLT_MAX, FLT_MAX);
        } else if (EqualNoCase(key, "warpreparation")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadWarPreparation(reader, *state);
        } else if (EqualNoCase(key, "strategy")) {
            ReadSavedNumbers(reader, state->strategyProvinces);
            for (int province : state->strategyProvinces)
                if (province < 1 || province >= g_provinceCount) reader.Fail("Computer player strategy : no such province");
        } else if (EqualNoCase(key, "airmarshalticked")) {
            if (!value.Is(kKeywordYes) && !value.Is(kKeywordNo)) reader.Fail("Computer players : yes or no");
            state->airMarshalTicked = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "unheld")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadUnheld(reader, *state);
        } else if (EqualNoCase(key, "admiral")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            state->admiral = std::make_unique<SAdmiralSaved>();
            CAdmiralSavedState::Read(reader, *state->admiral);
        } else if (EqualNoCase(key, "front")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            CFrontSavedState::Read(reader, state->fronts);
        } else if (EqualNoCase(key, "general")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            CGeneralSavedState::Read(reader, state->generals);
        } else if (EqualNoCase(key, "airmarshal")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            state->airMarshal = std::make_unique<SAirMarshalSaved>();
            CAirMarshalSavedState::Read(reader, *state->airMarshal);
        } else if (EqualNoCase(key, "strength")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadStrengthTable(reader);
        } else if (EqualNoCase(key, "foreignminister")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadForeignMinisterState(reader, country);
        } else if (EqualNoCase(key, "request") || EqualNoCase(key, "holder") || EqualNoCase(key, "serve")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            if (EqualNoCase(key, "request")) CRequestSavedState::ReadRequest(reader, state->requests);
            else if (EqualNoCase(key, "holder")) CRequestSavedState::ReadHolder(reader, state->requests);
            else CRequestSavedState::ReadServe(reader, state->requests);
        } else if (EqualNoCase(key, "kingarmy")) {
            CHolderSavedState::ReadKingArmy(reader, state->holders);
        } else if (EqualNoCase(key, "garrisonarmy")) {
            CHolderSavedState::ReadGarrisonArmy(reader, state->holders);
        } else if (EqualNoCase(key, "capitalempty")) {
            CGarrisonSavedState::ReadCapitalEmpty(reader, state->garrison);
        } else if (EqualNoCase(key, "trader")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            CTraderSavedState::Read(reader, state->trader);
        } else if (EqualNoCase(key, "transport") || EqualNoCase(key, "seaplan")) {
            if (!value.Is(kTokenOpenBrace)) reader.Fail("No left curly");
            if (EqualNoCase(key, "transport")) CTransportSavedState::ReadMinister(reader, state->transport);
            else CTransportSavedState::ReadPlan(reader, state->transport);
        } else {
            reader.Fail("Computer players : Unexpected field");
        }
    }
    // Agents made when the game starts number on after the saved ones, so that each saved agent
    // can take its own identity back.
    SetLastAIAgentId(std::max(GetLastAIAgentId(), state->lastAgent));
    const int index = country.GetIndex();
    if (index > 0 && index < kCountryCount) Pending()[static_cast<size_t>(index)] = std::move(state);
}

bool ResumeComputerPlayerState(CAIKing& king) {
    const int index = king.GetCountryId();
    if (index <= 0 || index >= kCountryCount || !Pending()[static_cast<size_t>(index)]) return false;
    const std::unique_ptr<SSavedState> state = std::move(Pending()[static_cast<size_t>(index)]);
    const std::map<SAgentKey, CAIAgent*> known = KnownAgents(king);
    for (const SAgentEntry& entry : state->agents) {
        const auto found = known.find(entry.key);
        if (found == known.end()) continue;
        RestoreAgent(*found->second, entry.id, entry.ticks);
    }
    if (state->poolsGiven) {
        // The pools start empty; nothing is added when the saved pool is empty too.
        if (const float money = state->money - king.GetMoney(); money != 0.0f) king.AddMoney(money);
        // The pool may hold more men than the country has left (the country's are spent after the
        // pool took them): it comes back whole, not held to the country's as new men are.
        if (const float manpower = state->manpower - king.GetManpower(); manpower != 0.0f) king.SpendManpower(-manpower);
        for (int target : king.GetWarPreparationTargets()) king.RemoveWarPreparation(target);
        for (const auto& [target, weight] : state->warPreparation) king.SetWarPreparation(target, weight);
    }
    std::vector<CProvince*> strategy;
    for (int id : state->strategyProvinces)
        if (CProvince* province = GetProvince(id)) strategy.push_back(province);
    king.RestoreStrategyProvinces(std::move(strategy));
    // The admiral's roles and plans, once the agents have their identities back: its plans take
    // theirs below the saved last one.
    if (CAIAirMarshal* marshal = king.GetAirMarshal(); state->airMarshalTicked && marshal && CAIAgent::IsLiveAgent(marshal))
        marshal->SkipFirstTick();
    CAIAdmiral* admiral = king.GetAdmiral();
    if (admiral && !CAIAgent::IsLiveAgent(admiral)) admiral = nullptr;
    if (admiral && state->admiral) CAdmiralSavedState::ResumePlans(*admiral, *state->admiral);
    if (CAIAirMarshal* marshal = king.GetAirMarshal(); state->airMarshal && marshal && CAIAgent::IsLiveAgent(marshal))
        CAirMarshalSavedState::Resume(*marshal, *state->airMarshal);
    ResumeStrengthTable();
    ResumeForeignMinisterState(king);
    ReleaseUnheld(king, *state);
    if (admiral && state->admiral) CAdmiralSavedState::ResumeRoles(*admiral, *state->admiral);
    CFrontSavedState::Resume(king, state->fronts);
    CGeneralSavedState::Resume(king, state->generals);
    // The agents made at the start that the block does not name step aside into identities above
    // every saved one, keeping their order and their ticks: the next agent made then takes the
    // identity it would have taken in the saved game.
    std::vector<std::pair<int32_t, CAIAgent*>> unnamed;
    int32_t highest = state->lastAgent;
    for (const auto& [id, holder] : g_identityMap) {
        if (id.type != kIdTypeAIAgent || id.id <= state->lastAgent || id.id >= kStepAside) continue;
        auto* agent = dynamic_cast<CAIAgent*>(holder);
        // An agent on its way out is left as it is: its kill event names it.
        if (!agent || agent->IsCancelled() || agent->IsFinished())
            highest = std::max(highest, id.id);
        else
            unnamed.emplace_back(id.id, agent);
    }
    std::sort(unnamed.begin(), unnamed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, agent] : unnamed) {
        CVQID moved(kIdTypeAIAgent, kStepAside + id);
        while (LookupIdentity(moved) && moved.id < INT_MAX) ++moved.id;
        if (LookupIdentity(moved)) {
            highest = std::max(highest, id);
            continue;
        }
        const CVQID old = agent->GetID();
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event && event->GetType() == _CVQEVT_AI_TICK_ && event->GetAddressee() == old) event->SetAddressee(moved);
        });
        agent->SetID(moved);
    }
    // The sea transports once the agents they carry for are back, and the requests last, once
    // every plan that made one is.
    CTransportSavedState::Resume(king, state->transport);
    CHolderSavedState::Resume(king, state->holders);
    CGarrisonSavedState::Resume(king, state->garrison);
    CTraderSavedState::Resume(king, state->trader);
    if (state->requests.given || state->poolsGiven) CRequestSavedState::Resume(king, state->requests);
    // The plans hear first, the one started last first: each joins the head of its lists when
    // it starts, which is when it is made and numbered. The load starts them country by country,
    // so they go back in the order of their identities, highest first.
    for (CAISubscriberList& list : g_aiSubscribers) list.SortHead(IsPlanEntry, StartedLater);
    g_scheduler.Rekey();
    SetLastAIAgentId(highest);
    if (state->randomGiven) GetAIRandom().Seed(state->random);
    return true;
}

void ForgetComputerPlayerStates() {
    for (auto& state : Pending()) state.reset();
    ForgetStrengthTable();
    ForgetForeignMinisterStates();
}
