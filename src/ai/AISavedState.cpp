#include "ai/AISavedState.h"

#include "ai/AIKing.h"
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
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Where the agents a load makes beyond the saved ones are numbered.
constexpr int32_t kStepAside = 1 << 30;

struct STick {
    int hours = 0;
    int argument = 0;
    bool operator<(const STick& other) const {
        return hours != other.hours ? hours < other.hours : argument < other.argument;
    }
};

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
    std::vector<STick> ticks;
};

struct SSavedState {
    bool randomGiven = false;
    uint32_t random = 0;
    int lastAgent = 0;
    std::vector<SAgentEntry> agents;
};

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
// neither.
std::map<SAgentKey, CAIAgent*> KnownAgents(CAIKing& king) {
    std::map<SAgentKey, CAIAgent*> known;
    std::vector<SAgentKey> shared;
    known[KeyOf(king)] = &king;
    for (auto* node = king.GetPeons().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !CAIAgent::IsLiveAgent(node->value)) continue;
        const SAgentKey key = KeyOf(*node->value);
        if (!known.emplace(key, node->value).second) shared.push_back(key);
    }
    for (const SAgentKey& key : shared) known.erase(key);
    return known;
}

// The ticks queued for the agent, in date order.
std::vector<STick> TicksOf(const CAIAgent& agent) {
    std::vector<STick> ticks;
    const CVQID id = agent.GetID();
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (!event || event->GetType() != _CVQEVT_AI_TICK_ || event->GetAddressee() != id) return;
        if (const auto* tick = dynamic_cast<const CVQIntEvent*>(event))
            ticks.push_back({event->GetDate().GetTotalHours(), tick->GetValue()});
    });
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

void ReadTick(CScriptReader& reader, SAgentEntry& entry) {
    STick tick;
    while (reader.NextPairInBlock("tick")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "hours"))
            reader.ReadNumberInRange(tick.hours, 0, INT_MAX);
        else if (EqualNoCase(key, "argument"))
            reader.ReadNumberInRange(tick.argument, INT_MIN, INT_MAX);
        else
            reader.Fail("Computer player tick : Unexpected field");
    }
    entry.ticks.push_back(tick);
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
            ReadTick(reader, entry);
        } else {
            reader.Fail("Computer player : Unexpected field");
        }
    }
    if (entry.id > 0 && !entry.key.type.empty()) state.agents.push_back(std::move(entry));
}

}  // namespace

CLSList* WriteComputerPlayerState(CVQCountry& country) {
    auto* computer = dynamic_cast<CVQAI*>(&country);
    if (!computer || !computer->king || !computer->king->IsActive()) return nullptr;
    CAIKing& king = *computer->king;
    auto* list = new CLSList;
    // The stream is the agents' of every country: each block holds it, and a load takes it from
    // the last block read.
    list->Add(Pair("random", new CLInteger(static_cast<int32_t>(GetAIRandom().GetState()))));
    list->Add(Pair("lastagent", new CLInteger(GetLastAIAgentId())));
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
        for (const STick& tick : TicksOf(*agent)) {
            auto* block = new CLSList;
            block->Add(Pair("hours", new CLInteger(tick.hours)));
            block->Add(Pair("argument", new CLInteger(tick.argument)));
            entry->Add(Pair("tick", block));
        }
        list->Add(Pair("agent", entry));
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
        CAIAgent& agent = *found->second;
        const CVQID saved(kIdTypeAIAgent, entry.id);
        const CIdentity* holder = LookupIdentity(saved);
        if (holder && holder != &agent) continue;
        // The ticks the agent's start queued give way to the saved ones.
        const CVQID fresh = agent.GetID();
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event && event->GetType() == _CVQEVT_AI_TICK_ && event->GetAddressee() == fresh)
                event->SetAddressee(CVQID());
        });
        if (fresh != saved) agent.SetID(saved);
        for (const STick& tick : entry.ticks) {
            CGameDate date;
            date.SetFromHours(tick.hours);
            CVQEvent::PostLocalAt(std::make_unique<CVQIntEvent>(_CVQEVT_AI_TICK_, saved, tick.argument), date);
        }
    }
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
    g_scheduler.Rekey();
    SetLastAIAgentId(highest);
    if (state->randomGiven) GetAIRandom().Seed(state->random);
    return true;
}

void ForgetComputerPlayerStates() {
    for (auto& state : Pending()) state.reset();
}
