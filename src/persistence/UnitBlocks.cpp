// The unit blocks: armies, fleets and air units with their divisions, commander, path and the
// units they carry, and the mission block inside each. After a block the unit gets an identity,
// its path and pending move, and an air unit holding more divisions than the rules allow is split.
#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"
#include "persistence/Game.h"
#include "persistence/LeaderBlocks.h"
#include "persistence/RuleBlockKeys.h"
#include "persistence/UnitBlocks.h"
#include "persistence/BlockPairs.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptPair.h"
#include "rules/Global.h"
#include "scripted/Command.h"
#include "world/Province.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

CLIdentifier* Yes() { return new CLIdentifier(kKeywordYes); }

// Which kinds read a key: bits of kUnitAir (1), kUnitLand (2), kUnitNaval (4). A key a kind does
// not read is passed over with its whole value.
constexpr int kAll = kUnitAir | kUnitLand | kUnitNaval;

// A raider draws its next raid 24 hours and up to 4 more ahead, less its leader's skill (0 or more).
constexpr int kLongestRaidWaitHours = 28;

struct SUnitKey {
    const char* key;
    int kinds;
};
constexpr SUnitKey kUnitBlockKeys[] = {
    {"id", kAll},           {"name", kAll},         {"location", kAll},      {"home", kAll},
    {"prevprov", kAll},     {"base", kUnitAir | kUnitNaval},                 {"mission", kAll},
    {"date", kAll},         {"movetime", kAll},     {"arrival_delay", kAll}, {"development", kAll},
    {"stand_ground", kUnitLand | kUnitNaval},       {"scorch_ground", kUnitLand},
    {"paratrooper", kUnitLand},                     {"prioritized", kAll},   {"can_upgrade", kAll},
    {"can_reinforce", kAll}, {"morale", kAll},      {"control", kAll},       {"owner", kAll},
    {"leader", kAll},       {"unit_detected", kAll}, {"movement", kAll},     {"retreat", kAll},
    {"division", kAll},     {"dig_in", kUnitLand},  {"attack", kAll},        {"invasion", kUnitLand},
    {"target", kUnitLand},  {"staging_province", kUnitLand},                 {"infantry", kUnitLand},
    {"cavalry", kUnitLand}, {"artillery", kUnitLand}, {"patrol", kUnitNaval}, {"port", kUnitNaval},
    {"next_raid", kUnitNaval},
    {"landunit", kUnitAir | kUnitNaval},            {"airunit", kUnitNaval},
};

bool KindReads(const char* key, int kind) {
    for (const SUnitKey& row : kUnitBlockKeys)
        if (EqualNoCase(row.key, key)) return (row.kinds & kind) != 0;
    return false;
}

bool IsProvince(int id) { return id >= 1 && id < g_provinceCount; }

// A province key's value: 0, with a parsing report, for an id off the map.
int ReadProvinceValue(CScriptReader& reader, const CToken& value) {
    const int id = ParseScriptInt(value.GetText());
    if (id == 0 || IsProvince(id)) return id;
    ReportParsingErrorAt("Province out of range: ", value.GetText(), reader.GetStream());
    return 0;
}

const char* UnitKey(const CVQUnit& unit) { return unit.IsArmy() ? "landunit" : unit.IsFleet() ? "navalunit" : "airunit"; }

// What the reader keeps for the closing steps.
struct SUnitRead {
    int location = 0;
    int base = 0;
    bool retreat = false;
    bool development = false;
    std::vector<int> movement;
};

std::unique_ptr<CDivision> MakeDivisionOfKind(int kind) {
    switch (kind) {
        case kUnitAir: return std::make_unique<CAirDivision>(0, "");
        case kUnitNaval: return std::make_unique<CNavalDivision>(0, "");
        default: return std::make_unique<CLandDivision>(0, "");
    }
}

// "unit_detected" = { country = TAG date = { ... } }: the country's detection date.
void ReadDetection(CScriptReader& reader, CVQUnit& unit) {
    int country = -1;
    CGameDate date;
    ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        if (EqualNoCase(key, "country")) {
            // An unknown tag reads as country 0 too: only country 0's own tag names it.
            const int id = CountryIdFromTag(value.GetText());
            country = id != 0 || EqualNoCase(value.GetText(), CountryTagFromId(0)) ? id : -1;
        } else if (EqualNoCase(key, "date") && value.Is(kTokenOpenBrace)) {
            date.Read(reader);
        } else if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
        }
    });
    if (country >= 0 && country < CVQUnit::kCountries) unit.m_detected[static_cast<size_t>(country)] = date;
}

// The leader pair: a leader block (a new leader, or the values of one that exists) or the id of
// a leader not commanding yet.
void ReadUnitLeader(CScriptReader& reader, CVQUnit& unit) {
    const CToken& value = reader.GetValue();
    if (value.Is(kTokenOpenBrace)) {
        if (CVQLeader* leader = ReadLeaderBlock(reader)) {
            // Taking command marks a leader changed; one read with its unit keeps the mark it
            // was saved with, so that a loaded game saves as it was.
            const bool changed = leader->m_changed;
            unit.SetLeader(leader->GetID());
            leader->m_changed = changed;
        }
        return;
    }
    const CVQID id(kIdTypeLeader, ParseScriptInt(value.GetText()));
    auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(id));
    if (!leader || leader->m_unit) return;
    CVQCountry* country = reader.GetCurrentCountry();
    if (country) country->dormant_leaders.Remove(leader);
    leader->m_country = country;
    unit.SetLeader(id);
}

// An army or air unit carried by the unit being read, built for the carrier's country.
void ReadCarriedUnit(CScriptReader& reader, CVQUnit& carrier, int kind) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    std::unique_ptr<CVQUnit> made = MakeUnit(kind, carrier.m_owner);
    made->SetOwner(carrier.m_owner);
    made->FinishDevelopment();
    made->Read(&reader);
    CVQUnit* unit = made.release();
    if (CVQCountry* country = GetCountry(carrier.m_owner)) country->GetUnitList().AddTail(unit);
    carrier.LoadCarried(unit);
}

// Splits off what an air unit holds beyond the rules' maximum into new air units of the same
// country and place, made and filled through events as any new air unit is. Every machine reads
// the same file and numbers what it makes from the file's counter, so each splits alike on its
// own and nothing is sent; the divisions move straight from unit to unit, keeping their state.
void SplitAirUnit(CScriptReader& reader, CVQUnit& unit) {
    // A maximum below 1 would never end the split: it counts as 1.
    const int maximum = std::max(1, g_global ? g_global->maxAirGroupDivisions : 4);
    if (unit.GetDivisionCount() <= maximum) return;
    ReportParsingErrorAt("Air unit contains too many units: ", FormatID(unit.GetID()).c_str(), reader.GetStream());
    CVQCountry* country = GetCountry(unit.m_owner);
    if (!country) return;
    std::vector<CVQID> surplus;
    for (size_t i = static_cast<size_t>(maximum); i < unit.m_divisions.size(); ++i)
        surplus.push_back(unit.m_divisions[i]->GetID());
    for (size_t first = 0; first < surplus.size(); first += static_cast<size_t>(maximum)) {
        const CVQID id = TakeNewIdentity();
        auto build = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_AIR_, country->GetID());
        build->SetI32(Rec::kBuildProvince, unit.GetLocation()).SetID(Rec::kBuildUnit, id);
        CVQEvent::ProcessNow(std::move(build));
        const size_t end = std::min(surplus.size(), first + static_cast<size_t>(maximum));
        for (size_t i = first; i < end; ++i) {
            auto add = std::make_unique<CVQRecordEvent>(_CVQEVT_ADD_DIVISION_, country->GetID());
            add->SetID(Rec::kAddDivisionUnit, id)
                .SetID(Rec::kAddDivisionDivision, surplus[i])
                .SetI32(Rec::kAddDivisionDays, -1);
            CVQEvent::ProcessNow(std::move(add));
        }
    }
}

}  // namespace

// ---- The mission block.

CLSList* CMission::ToScript() const {
    auto* list = new CLSList;
    list->Add(Pair("type", new CLIdentifier(MissionKeyword(m_type))));
    list->Add(Pair("target", new CLInteger(m_target)));
    list->Add(Pair("missionscope", new CLInteger(m_scope)));
    list->Add(Pair("percentage", new CLFloat(m_percentage)));
    list->Add(Pair("night", YesNo(m_night)));
    list->Add(Pair("day", YesNo(m_day)));
    if (m_start.GetYear() != 0) list->Add(Pair("startdate", m_start.ToScript()));
    if (m_end.GetYear() != 0) list->Add(Pair("enddate", m_end.ToScript()));
    // Setting a mission puts its task location at the target, and the reader takes that when the
    // block names none: another location (a unit stopped on its way) is written as well.
    if (m_task != 0 || m_taskTarget != m_target) {
        list->Add(Pair("task", new CLInteger(m_task)));
        list->Add(Pair("location", new CLInteger(m_taskTarget)));
    }
    return list;
}

int CMission::Read(CScriptReader& reader) {
    bool located = false;
    const int result = ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        const int number = ParseScriptInt(value.GetText());
        if (EqualNoCase(key, "startdate") || EqualNoCase(key, "enddate")) {
            if (value.Is(kTokenOpenBrace)) (EqualNoCase(key, "startdate") ? m_start : m_end).Read(reader);
            return;
        }
        // The values a mission order from a peer may not carry stop the reading as well: a type
        // of no known keyword, a scope beyond the continent, a task other than none and going to
        // the location. (A percentage read is always a finite number.)
        constexpr int kWidestScope = 3;
        if (EqualNoCase(key, "type")) {
            m_type = MissionTypeFromKeyword(value.GetText());
            if (m_type < 0) reader.Fail("Mission : Unknown type");
        }
        // A province off the map names none.
        else if (EqualNoCase(key, "target")) m_target = GetProvince(number) ? number : 0;
        else if (EqualNoCase(key, "missionscope")) {
            m_scope = number;
            if (number < 0 || number > kWidestScope) reader.Fail("Mission : Illegal scope");
        } else if (EqualNoCase(key, "percentage")) {
            m_percentage = ParseScriptFloat(value.GetText());
        } else if (EqualNoCase(key, "night")) m_night = value.Is(kKeywordYes);
        else if (EqualNoCase(key, "day")) m_day = value.Is(kKeywordYes);
        else if (EqualNoCase(key, "task")) {
            m_task = number;
            if (number != 0 && number != 1) reader.Fail("Mission : Illegal task");
        } else if (EqualNoCase(key, "location")) {
            m_taskTarget = GetProvince(number) ? number : 0;
            located = true;
        } else if (!EqualNoCase(key, "frequency")) {
            reader.Fail("unknown lhs in mission");
        }
        if (value.Is(kTokenOpenBrace)) reader.SkipBlock();
    });
    if (!located) m_taskTarget = m_target;
    return result;
}

// ---- The unit block.

void CVQUnit::LoadCarried(CVQUnit* unit) {
    if (!unit || unit == this) return;
    unit->SetLocation(0);
    unit->m_carrier = this;
    if (std::find(m_carried.begin(), m_carried.end(), unit) == m_carried.end()) m_carried.push_back(unit);
}

CLSList* CVQUnit::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("id", GetID().ToScriptNode()));
    list->Add(Pair("name", new CLString(GetName())));
    list->Add(Pair("location", new CLInteger(GetLocation())));
    if (m_prevprov != 0) list->Add(Pair("prevprov", new CLInteger(m_prevprov)));
    // Only the saving machine saves (the host's autosave): the unit is left as it is.
    if (const int home = m_home != 0 ? m_home : FindHomeProvince(); home != 0)
        list->Add(Pair("home", new CLInteger(home)));
    if (m_base != 0) list->Add(Pair("base", new CLInteger(m_base)));
    list->Add(Pair("mission", m_mission ? m_mission->ToScript() : CMission().ToScript()));
    list->Add(Pair("date", m_date.ToScript()));
    if (m_development) list->Add(Pair("development", Yes()));
    if (m_standGround) list->Add(Pair("stand_ground", Yes()));
    if (m_scorchGround) list->Add(Pair("scorch_ground", Yes()));
    if (m_prioritized) list->Add(Pair("prioritized", Yes()));
    if (!m_canUpgrade) list->Add(Pair("can_upgrade", new CLIdentifier(kKeywordNo)));
    if (!m_canReinforce) list->Add(Pair("can_reinforce", new CLIdentifier(kKeywordNo)));
    list->Add(Pair("morale", new CLFloat(m_morale)));
    if (GetCountry(m_controller) && m_controller != m_owner)
        list->Add(Pair("control", new CLString(CountryTagFromId(m_controller))));
    if (m_paratrooper) list->Add(Pair("paratrooper", Yes()));
    if (m_pendingOwner != 0) list->Add(Pair("owner", new CLString(CountryTagFromId(m_pendingOwner))));
    if (m_leader) list->Add(Pair("leader", m_leader->ToScript()));
    const float fade = g_global ? g_global->GetDetectionFadeTime() : 0.0f;
    const int today = GetCurrentDate().GetTotalDays();
    for (int country = 0; country < kCountries; ++country) {
        const CGameDate& seen = m_detected[static_cast<size_t>(country)];
        if (static_cast<float>(seen.GetTotalDays()) + fade <= static_cast<float>(today)) continue;
        auto* detected = new CLSList;
        detected->Add(Pair("country", new CLString(CountryTagFromId(country))));
        detected->Add(Pair("date", seen.ToScript()));
        list->Add(Pair("unit_detected", detected));
    }
    if (!m_path.empty()) {
        list->Add(Pair("movetime", m_movetime.ToScript()));
        auto* path = new CLSList;
        for (int province : m_path) path->Add(new CLInteger(province));
        list->Add(Pair("movement", path));
        if (m_retreating) list->Add(Pair("retreat", Yes()));
    }
    for (const auto& division : m_divisions)
        if (division) list->Add(Pair("division", division->ToScript()));
    if (GetCurrentDate().GetTotalHours() < m_arrivalDelay.GetTotalHours())
        list->Add(Pair("arrival_delay", m_arrivalDelay.ToScript()));

    if (IsArmy()) {
        list->Add(Pair("dig_in", new CLFloat(static_cast<float>(m_digIn))));
        list->Add(Pair("attack", m_lastStrike.ToScript()));
        if (m_invasion) list->Add(Pair("invasion", Yes()));
        if (m_invasionTarget > 0) list->Add(Pair("target", new CLInteger(m_invasionTarget)));
        if (m_stagingProvince > 0) list->Add(Pair("staging_province", new CLInteger(m_stagingProvince)));
        return list;
    }
    // A fleet's or air group's last strike holds off its next one (a port strike a day, an air
    // battle two hours) and tells submarine hunters of a raider; one that never struck has none.
    if (m_lastStrike.GetYear() != 0) list->Add(Pair("attack", m_lastStrike.ToScript()));
    if (IsFleet() && m_patrol) list->Add(Pair("patrol", Yes()));
    // A raider waits until the hour after this date; one already behind raids as none would.
    if (const CVQNavalUnit* fleet = AsNaval();
        fleet && fleet->m_nextRaidDate.GetYear() != 0 &&
        GetCurrentDate().GetTotalHours() <= fleet->m_nextRaidDate.GetTotalHours())
        list->Add(Pair("next_raid", fleet->m_nextRaidDate.ToScript()));
    // Carried units travel inside their carrier's block; one of another country says whose it is.
    for (int pass = 0; pass < 2; ++pass)
        for (CVQUnit* carried : m_carried) {
            if (!carried || (pass == 0) != carried->IsArmy() || (IsAir() && !carried->IsArmy())) continue;
            if (carried->m_owner != m_owner) carried->m_pendingOwner = carried->m_owner;
            list->Add(Pair(UnitKey(*carried), carried->ToScript()));
        }
    return list;
}

int CVQUnit::Read(CScriptReader* readerPointer) {
    CScriptReader& reader = *readerPointer;
    SUnitRead read;
    m_development = false;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);
        if (!KindReads(key, m_kind)) {
            if (block) reader.SkipBlock();
            continue;
        }
        const int number = ParseScriptInt(value.GetText());
        const float real = ParseScriptFloat(value.GetText());
        const bool yes = value.Is(kKeywordYes);
        bool nested = false;  // the branch reads the value's block itself
        if (EqualNoCase(key, "id")) {
            nested = true;
            CVQID id;
            if (block && ReadID(id, reader) == 0 && !id.IsNull()) SetID(id);
        } else if (EqualNoCase(key, "name")) {
            if (value.Is(kTokenWord)) SetName(value.GetText());
        } else if (EqualNoCase(key, "location")) {
            // A province off the map counts as one the unit may not stand in.
            const CProvince* province = IsProvince(number) ? &g_provinces[number] : nullptr;
            const CVQCountry* country = reader.GetCurrentCountry();
            if (!value.Is(kTokenNumber)) {
                // Only a number moves the unit.
            } else if (number == 0) {
                read.location = 0;  // aboard a carrier
            } else if (!province || province->unenterable) {
                if (!province) ReportParsingErrorAt("Unit location out of range: ", value.GetText(), reader.GetStream());
                read.location = country && IsProvince(country->capital) ? country->capital : 0;
            } else {
                read.location = number;
            }
        } else if (EqualNoCase(key, "home")) {
            m_home = ReadProvinceValue(reader, value);
        } else if (EqualNoCase(key, "prevprov")) {
            m_prevprov = ReadProvinceValue(reader, value);
        } else if (EqualNoCase(key, "base")) {
            read.base = ReadProvinceValue(reader, value);
        } else if (EqualNoCase(key, "target")) {
            m_invasionTarget = ReadProvinceValue(reader, value);
        } else if (EqualNoCase(key, "staging_province")) {
            m_stagingProvince = ReadProvinceValue(reader, value);
        } else if (EqualNoCase(key, "mission")) {
            nested = true;
            if (!block) continue;
            if (!m_mission) m_mission = std::make_unique<CMission>();
            m_mission->Read(reader);
        } else if (EqualNoCase(key, "date") || EqualNoCase(key, "movetime") || EqualNoCase(key, "arrival_delay") ||
                   EqualNoCase(key, "attack") || EqualNoCase(key, "next_raid") || EqualNoCase(key, "port")) {
            nested = true;
            CGameDate dropped;
            CVQNavalUnit* fleet = AsNaval();
            CGameDate& date = EqualNoCase(key, "date")                ? m_date
                              : EqualNoCase(key, "movetime")          ? m_movetime
                              : EqualNoCase(key, "attack")            ? m_lastStrike
                              : EqualNoCase(key, "arrival_delay")     ? m_arrivalDelay
                              : EqualNoCase(key, "next_raid") && fleet ? fleet->m_nextRaidDate
                                                                      : dropped;
            // A port given as anything but a date block is passed over as it always was.
            if (block) {
                date.Read(reader);
                if (fleet && &date == &fleet->m_nextRaidDate &&
                    date.GetTotalHours() > GetCurrentDate().GetTotalHours() + kLongestRaidWaitHours) {
                    // Later than any raid could wait the fleet would never raid again.
                    ReportParsingErrorAtToken("A date beyond the longest wait from the game's date for", "next_raid",
                                              reader.GetStream());
                    date = CGameDate();
                }
            } else if (!EqualNoCase(key, "port"))
                ReportParsingErrorAtToken("A date block is expected for", key, reader.GetStream());
        } else if (EqualNoCase(key, "development")) {
            if (yes) read.development = m_development = true;
            else if (!value.Is(kKeywordNo)) reader.Fail("Illegal Argument");
        } else if (EqualNoCase(key, "stand_ground")) {
            m_standGround = yes;
        } else if (EqualNoCase(key, "scorch_ground")) {
            m_scorchGround = yes;
        } else if (EqualNoCase(key, "paratrooper")) {
            m_paratrooper = yes;
        } else if (EqualNoCase(key, "prioritized")) {
            m_prioritized = yes;
        } else if (EqualNoCase(key, "can_upgrade")) {
            m_canUpgrade = yes;
        } else if (EqualNoCase(key, "can_reinforce")) {
            m_canReinforce = yes;
        } else if (EqualNoCase(key, "morale")) {
            m_morale = real;
        } else if (EqualNoCase(key, "control")) {
            m_controller = CountryIdFromTag(value.GetText());
        } else if (EqualNoCase(key, "owner")) {
            m_pendingOwner = CountryIdFromTag(value.GetText());
        } else if (EqualNoCase(key, "leader")) {
            nested = true;
            ReadUnitLeader(reader, *this);
        } else if (EqualNoCase(key, "unit_detected")) {
            nested = true;
            if (block) ReadDetection(reader, *this);
        } else if (EqualNoCase(key, "movement")) {
            nested = true;
            read.movement.clear();
            if (block) reader.ReadIntList(read.movement);
        } else if (EqualNoCase(key, "retreat")) {
            read.retreat = yes;
        } else if (EqualNoCase(key, "division")) {
            nested = true;
            if (!block) reader.Fail("No left curly");
            std::unique_ptr<CDivision> division = MakeDivisionOfKind(m_kind);
            division->m_country = m_owner;
            division->m_unit = this;
            division->Read(&reader);
            AddDivision(std::move(division));
        } else if (EqualNoCase(key, "landunit") || EqualNoCase(key, "airunit")) {
            nested = true;
            ReadCarriedUnit(reader, *this, EqualNoCase(key, "landunit") ? kUnitLand : kUnitAir);
        } else if (EqualNoCase(key, "dig_in")) {
            // Hours dug in: at most 40 (with engineers); a bad value digs nothing in.
            m_digIn = std::isfinite(real) ? static_cast<int>(std::clamp(real, 0.0f, 40.0f)) : 0;
        } else if (EqualNoCase(key, "invasion")) {
            m_invasion = yes;
        } else if (EqualNoCase(key, "infantry") || EqualNoCase(key, "cavalry") || EqualNoCase(key, "artillery")) {
            const int index = EqualNoCase(key, "infantry") ? 0 : EqualNoCase(key, "cavalry") ? 1 : 2;
            if (value.Is(kTokenNumber)) m_armyNumbers[index] = real;
        } else if (EqualNoCase(key, "patrol")) {
            if (yes) m_patrol = 1;
        }
        if (block && !nested) reader.SkipBlock();
    }

    // 1. An identity of its own.
    if (GetID().IsNull()) AssignNewID();
    // 2. The base of a fleet or air unit.
    if (read.base != 0 && !IsArmy()) SetBase(read.base);
    // 3, 4.
    UpdateStatusBar();
    SetLocation(read.location);
    // A unit still being built finishes at its date.
    if (read.development && IsAuthoritative()) {
        auto finished = std::make_unique<CVQRecordEvent>(_CVQEVT_UNIT_FINISH_, GetID());
        finished->SetSend(true);
        finished->SetRunLocally(true);
        CVQEvent::PostAt(std::move(finished), m_date);
    }
    // 5. The path: a province off the map leaves the unit standing.
    if (!read.movement.empty()) {
        if (!std::all_of(read.movement.begin(), read.movement.end(), IsProvince)) {
            ReportParsingErrorAt("Unit movement out of range: ", FormatID(GetID()).c_str(), reader.GetStream());
        } else {
            // The retreat with its flag picture and mission, then the path as a move order, so
            // that the unit moves on as it did when saved.
            if (read.retreat && !m_retreating) BeginRetreat();
            SetMovePath(true, read.movement);
            if (IsAuthoritative()) {
                auto move = MakeServerMoveUpdateEvent(GetID(), GetNextPathProvince());
                SetPendingMoveEvent(move.get());
                CVQEvent::PostLocalAt(std::move(move), m_movetime);
            }
        }
    }
    // 6. An air unit holding too many divisions is split.
    if (IsAir()) SplitAirUnit(reader, *this);
    return 0;
}

// The country block's units: air units not on a carrier, every fleet, armies on no carrier.
void WriteCountryUnits(CVQCountry& country, CLSList& list) {
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (!unit || unit->m_deleted || unit->m_carrier) continue;
        list.Add(Pair(UnitKey(*unit), unit->ToScript()));
    }
}

// A unit block of the country block: a new unit of the kind for the country, read and put on the map.
void ReadCountryUnit(CScriptReader& reader, CVQCountry& country, int kind) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No Left curly");
    std::unique_ptr<CVQUnit> made = MakeUnit(kind, country.GetIndex());
    made->SetOwner(country.GetIndex());
    made->Read(&reader);
    made->FinishDevelopment();
    CVQUnit* unit = made.release();
    country.GetUnitList().AddTail(unit);
}
