// A running battle in the saved game: its identity, kind, place and date, its sides by unit
// identity, the naval distance and positions, the running combat event, the sunk ships, the
// surprise flags and the round. A restored battle resumes in the round it was saved in.
#include "combat/CombatKinds.h"

#include "combat/CombatList.h"

#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr const char* kCombatTypeKeywords[12] = {
    "",
    "land",
    "naval",
    "air",
    "tactical_bomber",
    "naval_bomber",
    "strategic_bomber",
    "naval_port_strike",
    "naval_airbase_strike",
    "artillery_bombardment",
    "port_strike",
    "runway_cratering",
};
constexpr int kNoCombatEvent = 7;

int CombatTypeOf(const char* word) {
    for (int type = 1; type < static_cast<int>(std::size(kCombatTypeKeywords)); ++type)
        if (EqualNoCase(word, kCombatTypeKeywords[type])) return type;
    return 0;
}

int CombatEventOf(const char* word) {
    for (int kind = 0; kind < kNoCombatEvent; ++kind)
        if (EqualNoCase(word, CombatEventKeyword(kind))) return kind;
    return kNoCombatEvent;
}

bool IsBlock(const CScriptReader& reader) { return reader.GetValue().Is(kTokenOpenBrace); }

// A list of identity literals after its "{": each "{ type = .. id = .. }" in turn, up to the
// closing "}" or the end of the input; other tokens are passed over.
bool ReadIdentityList(CScriptReader& reader, std::vector<CVQID>& ids) {
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        const CToken& next = stream.Peek();
        if (next.Is(kTokenEnd)) return true;
        if (next.Is(kTokenCloseBrace)) {
            stream.Next();
            return true;
        }
        if (!next.Is(kTokenOpenBrace)) {
            stream.Next();
            continue;
        }
        stream.Next();
        CVQID id;
        if (ReadID(id, reader) != 0) return false;
        ids.push_back(id);
    }
}

CLSList* IdentityList(const CVQCombatant& side) {
    auto* list = new CLSList;
    for (const CVQID& id : side.SnapshotUnits()) list->Add(id.ToScriptNode());
    return list;
}

// What a saved record restores on every machine.
struct SSavedBattle {
    CVQID id;
    int type = 0;
    int province = 0;
    CGameDate date;
    std::vector<CVQID> attackers, defenders, sunk;
    float distance = 1.0f;
    float positions[2] = {0.5f, 0.5f};  // attacker, defender
    bool hasEvent = false;
    int eventKind = kNoCombatEvent;
    CGameDate eventUntil;
    int surprises = 0;
    bool surprised[2] = {false, false};  // attacker, defender
    int round = 0;
};

// The event block after its "{": only its kind and end date.
void ReadEventBlock(CScriptReader& reader, SSavedBattle& saved) {
    saved.hasEvent = true;
    saved.eventKind = kNoCombatEvent;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "type"))
            saved.eventKind = CombatEventOf(reader.GetValue().GetText());
        else if (EqualNoCase(key, "date") && IsBlock(reader))
            saved.eventUntil.Read(reader);
        else
            reader.Fail("CombatEvent : Unexpected field");
    }
    return;
}

// The pairs of the block after its "{"; false when a pair is not the block's.
bool ReadSavedBattle(CScriptReader& reader, SSavedBattle& saved) {
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result == 0) {
            reader.GetStream().Next();
            return true;
        }
        if (result == -1) return false;  // cut off by the end of the input: not a whole battle
        if (result != 1) return false;
        const char* key = reader.GetKey().GetText();
        const char* value = reader.GetValue().GetText();
        const bool block = IsBlock(reader);
        if (EqualNoCase(key, "id") && block) {
            if (ReadID(saved.id, reader) != 0) return false;
        } else if (EqualNoCase(key, "type")) {
            if (const int type = CombatTypeOf(value)) saved.type = type;
        } else if (EqualNoCase(key, "province") && !block) {
            saved.province = ParseScriptInt(value);
        } else if (EqualNoCase(key, "date") && block) {
            saved.date.Read(reader);
        } else if ((EqualNoCase(key, "attackers") || EqualNoCase(key, "defenders")) && block) {
            if (!ReadIdentityList(reader, EqualNoCase(key, "attackers") ? saved.attackers : saved.defenders))
                return false;
        } else if (EqualNoCase(key, "distance") && !block) {
            saved.distance = ParseScriptFloat(value);
        } else if (EqualNoCase(key, "attacker_position") && !block) {
            saved.positions[0] = ParseScriptFloat(value);
        } else if (EqualNoCase(key, "defender_position") && !block) {
            saved.positions[1] = ParseScriptFloat(value);
        } else if (EqualNoCase(key, "event") && block) {
            ReadEventBlock(reader, saved);
        } else if (EqualNoCase(key, "sunk") && block) {
            CVQID id;
            if (ReadID(id, reader) != 0) return false;
            saved.sunk.push_back(id);
        } else if (EqualNoCase(key, "surprise") && !block) {
            if (saved.surprises < 2) saved.surprised[saved.surprises] = EqualNoCase(value, "yes");
            ++saved.surprises;
        } else if (EqualNoCase(key, "frequency") && !block) {
            saved.round = ParseScriptInt(value);
        } else if (EqualNoCase(key, "morale") && block) {
            reader.SkipBlock();
        } else {
            return false;
        }
    }
}

float Clamped01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// The state every machine restores: before the start, so that the start carries the saved round
// and a naval start keeps the saved distance and positions.
void Restore(CVQCombat& battle, const SSavedBattle& saved) {
    if (saved.hasEvent) {
        battle.m_combatEvent = saved.eventKind < kNoCombatEvent ? saved.eventKind : -1;
        battle.m_combatEventUntil = saved.eventUntil;
    }
    battle.m_round = saved.round;
    battle.m_firstRound = saved.round <= 0;
    battle.GetAttackers().m_surprised = saved.surprised[0];
    battle.GetDefenders().m_surprised = saved.surprised[1];
    if (auto* naval = dynamic_cast<CVQNavalCombat*>(&battle)) {
        naval->m_distance = Clamped01(saved.distance);
        naval->GetNavalSide(true).m_positioning = Clamped01(saved.positions[0]);
        naval->GetNavalSide(false).m_positioning = Clamped01(saved.positions[1]);
    }
    battle.m_sunk.insert(battle.m_sunk.end(), saved.sunk.begin(), saved.sunk.end());
    battle.m_restored = true;
}

}  // namespace

CLSList* CVQCombat::WriteToScript() const {
    auto* list = new CLSList;
    list->Add(Pair("id", GetID().ToScriptNode()));
    if (m_type >= 1 && m_type < static_cast<int>(std::size(kCombatTypeKeywords)))
        list->Add(Pair("type", new CLIdentifier(kCombatTypeKeywords[m_type])));
    list->Add(Pair("province", new CLInteger(m_province)));
    list->Add(Pair("date", m_startDate.ToScript()));
    list->Add(Pair("attackers", IdentityList(*m_attackers)));
    list->Add(Pair("defenders", IdentityList(*m_defenders)));
    if (const auto* naval = dynamic_cast<const CVQNavalCombat*>(this)) {
        list->Add(Pair("distance", new CLFloat(naval->m_distance)));
        list->Add(Pair("attacker_position",
                       new CLFloat(static_cast<const CVQNavalCombatant&>(GetAttackers()).m_positioning)));
        list->Add(Pair("defender_position",
                       new CLFloat(static_cast<const CVQNavalCombatant&>(GetDefenders()).m_positioning)));
    }
    // No running event writes no block: a "none" must not come back as a breakthrough.
    if (m_combatEvent >= 0 && m_combatEvent < kNoCombatEvent) {
        auto* event = new CLSList;
        event->Add(Pair("type", new CLIdentifier(CombatEventKeyword(m_combatEvent))));
        event->Add(Pair("date", m_combatEventUntil.ToScript()));
        list->Add(Pair("event", event));
    }
    for (const CVQID& id : m_sunk) list->Add(Pair("sunk", id.ToScriptNode()));
    list->Add(Pair("surprise", YesNo(m_attackers->m_surprised)));
    list->Add(Pair("surprise", YesNo(m_defenders->m_surprised)));
    list->Add(Pair("frequency", new CLInteger(m_round)));
    return list;
}

// Whether the host's joins will leave the battle both its sides (a strategic bombardment needs
// attackers only). Every machine reads the same units, so each knows without waiting for the host.
bool KeepsItsSides(const SSavedBattle& saved) {
    const bool strategic = saved.type == kBattleStrategic;
    if (saved.attackers.empty() || (saved.defenders.empty() && !strategic)) return false;
    std::vector<const CVQUnit*> joined;
    const auto joins = [&joined](const std::vector<CVQID>& side) {
        int count = 0;
        for (const CVQID& id : side) {
            const CVQUnit* unit = CVQUnit::Find(id);
            if (!unit || unit->m_deleted || std::find(joined.begin(), joined.end(), unit) != joined.end()) continue;
            joined.push_back(unit);
            ++count;
        }
        return count;
    };
    const int attackers = joins(saved.attackers);
    const int defenders = joins(saved.defenders);
    return attackers > 0 && (defenders > 0 || strategic);
}

bool CVQCombat::ReadFromScript(CScriptReader& reader, CVQCombat** restored) {
    if (restored) *restored = nullptr;
    SSavedBattle saved;
    if (!ReadSavedBattle(reader, saved)) return false;
    if (saved.type < 1 || saved.type > 11) return false;
    if (saved.province < 1 || saved.province >= GetProvinceCount()) return false;
    CProvince* province = ::GetProvince(saved.province);
    if (!province) return false;
    CVQCombat* battle = province->StartCombat(saved.date, saved.type, saved.id);
    if (!battle) return false;
    // A battle read without an identity gets a new one.
    if (battle->GetID().IsNull()) battle->AssignNewID();
    const CVQID id = battle->GetID();
    Restore(*battle, saved);
    if (!KeepsItsSides(saved)) {
        // Dropped on every machine: out of the province's list, and the list with it when it is
        // left empty.
        if (CVQCombatList* list = province->GetCombatList()) {
            list->RemoveAndDelete(battle);
            if (list->IsEmpty()) province->combatList.reset();
        }
        return true;
    }
    if (IsCombatAuthority()) {
        for (const CVQID& unit : saved.attackers)
            if (CVQUnit* u = CVQUnit::Find(unit)) battle->JoinAsAttacker(u);
        for (const CVQID& unit : saved.defenders)
            if (CVQUnit* u = CVQUnit::Find(unit)) battle->JoinAsDefender(u);
        // Every machine fights a restored battle: the start reaches the peers like the joins.
        CVQEvent::ProcessBroadcastNow(
            std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_STARTED_, id, saved.type, id, saved.date));
    }
    if (restored) *restored = CVQCombat::Find(id);
    return true;
}
