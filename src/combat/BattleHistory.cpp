/*
 * Keeps one ordered list of records, m_records, each either a leader's change or a battle, with
 * m_byBattle pointing from a battle's identity to its record. The first leader or unit reported
 * for a battle creates its record; ReopenBattle may fold it into a recent older one, and
 * RecordBattleEnd closes it with winner, losses and importance. Both of them drop air battles and
 * battles where no divisions were counted. The queries and the career text pass over battles still
 * active. The script functions turn the same list into keyed blocks and back, rebuilding the index
 * as they read.
 */
#include "combat/BattleHistory.h"

#include "combat/Combat.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/CountryTagTable.h"
#include "military/DivisionTemplate.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

CBattleHistory* g_battleHistory = nullptr;

namespace {

// The block's keys, looked up once.
struct SHistoryKeys {
    int32_t recordedBattle = LookupKeywordId("recordedbattle");
    int32_t recordedLeaderEvent = LookupKeywordId("recordedleaderevent");
    int32_t maxDivisions = LookupKeywordId("maxdivisions");
    int32_t unitLeader = LookupKeywordId("unitleader");
    int32_t isNaval = LookupKeywordId("isnaval");
    int32_t stillActive = LookupKeywordId("stillactive");
    int32_t winner = LookupKeywordId("winner");
    int32_t toBeDeleted = LookupKeywordId("tobedeleted");
    int32_t importance = LookupKeywordId("importance");
    int32_t attackers = LookupKeywordId("attackers");
    int32_t defenders = LookupKeywordId("defenders");
    int32_t nation = LookupKeywordId("nation");
    int32_t leader = LookupKeywordId("leader");
    int32_t sunk = LookupKeywordId("sunk");
    int32_t date = LookupKeywordId("date");
    int32_t skill = LookupKeywordId("skill");
    int32_t trait = LookupKeywordId("trait");
    int32_t lostTrait = LookupKeywordId("lost_trait");
    int32_t rank = LookupKeywordId("rank");
};

// The lookups run at the first call, not at program start, so the keyword table has to be filled
// before the history is first read or written.
const SHistoryKeys& Keys() {
    static const SHistoryKeys keys;
    return keys;
}

void AddOnce(std::vector<CVQID>& list, const CVQID& id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

bool Holds(const std::vector<CVQID>& list, const CVQID& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

int NumberOf(const CToken& value) { return static_cast<int>(ParseScriptFloat(value.GetText())); }

// Reads an identity block after its "{"; a malformed one leaves the null identity.
CVQID ReadIdentity(CScriptReader& reader) {
    CVQID id;
    if (ReadID(id, reader) != 0) return CVQID();
    return id;
}

// Passes over a value: a block to its end, anything else is already read.
void SkipValue(CScriptReader& reader) {
    if (reader.GetValue().Is(kTokenOpenBrace)) reader.SkipBlock();
}

// Reads a block's pairs to its end: each goes to `take` (key id, value, whether a block follows),
// and one it does not take is passed over with its value.
template <class Take>
void ReadPairs(CScriptReader& reader, Take&& take) {
    // On true, `take` must have read a following block to its end; on false it must have read
    // nothing, since SkipValue then acts on the pair's value. Otherwise the reader is left inside
    // a nested block.
    while (reader.NextPair()) {
        const CToken& value = reader.GetValue();
        if (!take(reader.GetKey().GetId(), value, value.Is(kTokenOpenBrace))) SkipValue(reader);
    }
    return;
}

void ReadSide(CScriptReader& reader, CRecordedBattleSide& side) {
    const SHistoryKeys& k = Keys();
    ReadPairs(reader, [&](int32_t key, const CToken& value, bool block) {
        if (key == k.maxDivisions)
            side.maxDivisions = NumberOf(value);
        else if (key == k.winner)
            side.winner = NumberOf(value) != 0;
        else if (key == k.nation)
            side.nation = NumberOf(value);
        else if (block && (key == k.leader || key == k.unitLeader || key == k.sunk))
            (key == k.leader ? side.leaders : key == k.unitLeader ? side.unitLeaders : side.sunk)
                .push_back(ReadIdentity(reader));
        else
            return false;
        return true;
    });
}

void ReadBattle(CScriptReader& reader, CRecordedBattle& battle) {
    const SHistoryKeys& k = Keys();
    // Keys may come in any order, and a missing one leaves the member's default: a block without
    // stillactive reads as an active battle.
    ReadPairs(reader, [&](int32_t key, const CToken& value, bool block) {
        if (block && key == kKeywordStartDate)
            battle.startDate.Read(reader);
        else if (block && key == kKeywordEndDate)
            battle.endDate.Read(reader);
        else if (block && (key == k.attackers || key == k.defenders))
            ReadSide(reader, key == k.attackers ? battle.attackers : battle.defenders);
        else if (key == kKeywordProvince)
            battle.province = NumberOf(value);
        else if (key == k.importance)
            battle.importance = ParseScriptFloat(value.GetText());
        else if (key == k.isNaval)
            battle.naval = NumberOf(value) != 0;
        else if (key == k.stillActive)
            battle.stillActive = NumberOf(value) != 0;
        else if (key == k.toBeDeleted)
            battle.toBeDeleted = NumberOf(value) != 0;
        else if (block && key == kKeywordId)
            battle.battle = ReadIdentity(reader);
        else
            return false;
        return true;
    });
}

void ReadLeaderEvent(CScriptReader& reader, CRecordedLeaderEvent& event) {
    const SHistoryKeys& k = Keys();
    ReadPairs(reader, [&](int32_t key, const CToken& value, bool block) {
        if (block && key == k.date)
            event.date.Read(reader);
        else if (block && key == k.leader)
            event.leader = ReadIdentity(reader);
        else if (key == k.skill)
            event.skill = NumberOf(value);
        else if (key == k.trait)
            event.trait = NumberOf(value);
        else if (key == k.lostTrait)
            event.lostTrait = NumberOf(value);
        else if (key == k.rank)
            event.rank = NumberOf(value);
        else
            return false;
        return true;
    });
}

// Returns a new list that is not freed here. The winner key is left out for a loser, as its
// absence reads back as false, and each identity gets its own pair so that ReadSide can append
// them in the same order.
CLSList* SideToScript(const CRecordedBattleSide& side) {
    const SHistoryKeys& k = Keys();
    auto* list = new CLSList;
    list->Add(new CLSymbol(k.maxDivisions, new CLInteger(side.maxDivisions)));
    if (side.winner) list->Add(new CLSymbol(k.winner, new CLInteger(1)));
    list->Add(new CLSymbol(k.nation, new CLInteger(side.nation)));
    for (const CVQID& id : side.leaders) list->Add(new CLSymbol(k.leader, id.ToScriptNode()));
    for (const CVQID& id : side.unitLeaders) list->Add(new CLSymbol(k.unitLeader, id.ToScriptNode()));
    for (const CVQID& id : side.sunk) list->Add(new CLSymbol(k.sunk, id.ToScriptNode()));
    return list;
}

std::string Text(const char* key) { return g_text.Lookup(key); }

// Rich text is opened by the byte 0xA7 and a code letter and closed by two 0xA7 bytes; plain text
// comes back unchanged.
std::string Wrapped(const std::string& text, char code, bool rich) {
    if (!rich) return text;
    return std::string("\xA7") + code + text + "\xA7\xA7";
}

std::string DateText(const CGameDate& date) { return FormatDateText(date, 128); }

// Tells the sides apart by address, so `side` must be a member of this very battle; a copy of the
// attackers would get the attackers back as its opponent.
const CRecordedBattleSide& OtherSide(const CRecordedBattle& battle, const CRecordedBattleSide& side) {
    return &side == &battle.attackers ? battle.defenders : battle.attackers;
}

}  // namespace

// The sides point back at their battle, so a side handed out by GetCountryEvents leads to its date
// and province. A record must stay where it was built: in a copy the sides would still point at
// the old object.
CRecordedBattle::CRecordedBattle() {
    attackers.battle = this;
    defenders.battle = this;
}

// A record with a null identity stays in the list but out of the index, so FindBattle cannot reach
// it. If two records share an identity, the one indexed last holds the entry.
void CBattleHistory::Index(CRecordedBattle& record) {
    if (!record.battle.IsNull()) m_byBattle[KeyOf(record.battle)] = &record;
}

// Another record may have taken over the identity, and erasing by key alone would then hide that
// one. The key comes from record.battle, so call this before changing the identity.
void CBattleHistory::Unindex(const CRecordedBattle& record) {
    auto it = m_byBattle.find(KeyOf(record.battle));
    if (it != m_byBattle.end() && it->second == &record) m_byBattle.erase(it);
}

void CBattleHistory::AddLeaderEvent(const CRecordedLeaderEvent& event) {
    auto record = std::make_unique<CRecordedEvent>();
    record->leaderEvent = std::make_unique<CRecordedLeaderEvent>(event);
    m_records.push_back(std::move(record));
}

CRecordedBattle* CBattleHistory::FindBattle(const CVQID& battle) const {
    auto it = m_byBattle.find(KeyOf(battle));
    return it == m_byBattle.end() ? nullptr : it->second;
}

// The returned reference stays good while other records are added, because the list holds pointers
// and its growth moves those, not the battles.
CRecordedBattle& CBattleHistory::GetOrCreateBattle(const CVQCombat& battle) {
    if (CRecordedBattle* found = FindBattle(battle.GetID())) return *found;
    auto record = std::make_unique<CRecordedEvent>();
    record->battle = std::make_unique<CRecordedBattle>();
    CRecordedBattle& made = *record->battle;
    made.startDate = GetCurrentDate();
    made.province = battle.GetProvince();
    made.battle = battle.GetID();
    m_records.push_back(std::move(record));
    Index(made);
    return made;
}

void CBattleHistory::RemoveBattle(const CRecordedBattle* record) {
    // Leader events have a null battle pointer, so a null passed on to the comparison below would
    // match and erase every one of them.
    if (!record) return;
    Unindex(*record);
    std::erase_if(m_records, [&](const auto& held) { return held->battle.get() == record; });
}

// Stores GetID(), whereas RecordUnit stores GetRecordID() in unitLeaders. DescribeLeaderEvent
// searches each list with the matching identity, so the two must not be mixed.
void CBattleHistory::RecordLeader(const CVQCombat& battle, const CVQLeader& leader, bool attacker) {
    CRecordedBattle& record = GetOrCreateBattle(battle);
    AddOnce((attacker ? record.attackers : record.defenders).leaders, leader.GetID());
}

void CBattleHistory::RecordUnit(const CVQCombat& battle, const CVQUnit& unit, bool attacker) {
    CRecordedBattle& record = GetOrCreateBattle(battle);
    CRecordedBattleSide& side = attacker ? record.attackers : record.defenders;
    // The count is the whole side's at this moment, not the unit's, and the maximum keeps the
    // peak: reports of 3, 7 and 5 divisions leave 7.
    const int divisions = (attacker ? battle.GetAttackers() : battle.GetDefenders()).CountDivisions();
    side.maxDivisions = std::max(side.maxDivisions, divisions);
    if (unit.IsAir()) record.toBeDeleted = true;
    AddOnce(side.unitLeaders, unit.GetCommander().GetRecordID());
    // A battle counts as naval once a fleet has joined the defenders; an attacking fleet alone
    // does not make it so.
    if (unit.IsFleet() && !attacker) record.naval = true;
}

// Tidies the battle's record and merges it into an older one if it continues that. Afterwards the
// identity may lead to a different record or to none, so a pointer got from FindBattle earlier
// must be fetched again.
void CBattleHistory::ReopenBattle(const CVQCombat& battle) {
    CRecordedBattle* record = FindBattle(battle.GetID());
    if (!record) return;
    // RecordBattleEnd makes the same test; if the record goes here and no later report makes a new
    // one, that call finds nothing and returns.
    if (record->toBeDeleted || (record->attackers.maxDivisions == 0 && record->defenders.maxDivisions == 0)) {
        RemoveBattle(record);
        return;
    }
    for (CRecordedBattleSide* side : {&record->attackers, &record->defenders}) {
        // Leaves just the last leader listed: A, B, C becomes C. The size test also keeps end() -
        // 1 from being formed on an empty list.
        if (side->leaders.size() >= 2) side->leaders.erase(side->leaders.begin(), side->leaders.end() - 1);
        const CVQCombatant& fighting = side == &record->attackers ? battle.GetAttackers() : battle.GetDefenders();
        // A side with no countries keeps the nation it had, -1 at first. This must be settled
        // before the search below, which compares the attackers' nation.
        if (!fighting.m_countries.empty()) side->nation = fighting.m_countries.front();
    }
    // A battle that picks up where a recent one in the province ended continues its record.
    const int32_t today = GetCurrentDate().GetTotalDays();
    CRecordedBattle* earlier = nullptr;
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        CRecordedBattle* candidate = (*it)->battle.get();
        if (!candidate || candidate == record) continue;
        // The walk goes from the newest record back and stops at the first other battle begun more
        // than 30 days ago: 30 days still counts, 31 ends the search, however recently that battle
        // ended.
        if (today - candidate->startDate.GetTotalDays() > 30) break;
        // The end may lie at most 3 days back. The attackers' nation has to match; the defenders'
        // is not compared.
        if (candidate->province == record->province && !candidate->stillActive &&
            today - candidate->endDate.GetTotalDays() < 4 && candidate->attackers.nation == record->attackers.nation) {
            earlier = candidate;
            break;
        }
    }
    if (!earlier) return;
    // Taken out under its old identity, because the next line changes the key it is filed under.
    Unindex(*earlier);
    earlier->battle = record->battle;
    // Being active again hides the record from the queries until it ends anew. Its start date and
    // sunk units stay, so length and losses are later reckoned over the joined battle.
    earlier->stillActive = true;
    // `from` points into the newer record, so everything must be carried over before RemoveBattle
    // destroys it. Peaks are compared, not added: 6 divisions and then 4 give 6.
    for (auto [into, from] : {std::pair{&earlier->attackers, &record->attackers}, std::pair{&earlier->defenders, &record->defenders}}) {
        for (const CVQID& id : from->unitLeaders) AddOnce(into->unitLeaders, id);
        for (const CVQID& id : from->leaders) AddOnce(into->leaders, id);
        into->maxDivisions = std::max(into->maxDivisions, from->maxDivisions);
    }
    RemoveBattle(record);
    Index(*earlier);
}

void CBattleHistory::RecordBattleEnd(const CVQCombat& battle) {
    CRecordedBattle* record = FindBattle(battle.GetID());
    if (!record) return;
    if (record->toBeDeleted || (record->attackers.maxDivisions == 0 && record->defenders.maxDivisions == 0)) {
        RemoveBattle(record);
        return;
    }
    const int winner = battle.GetWinner();
    // 1 means the attackers won and 0 the defenders; any other value leaves both flags false.
    record->attackers.winner = winner == 1;
    record->defenders.winner = winner == 0;
    record->endDate = GetCurrentDate();
    record->stillActive = false;
    for (const CVQID& id : battle.m_sunk) {
        const CVQUnit* unit = CVQUnit::Find(id);
        if (!unit) continue;
        // The owner may be the side's recorded nation or stand in its present list of countries,
        // so the recorded nation still counts after it has left that list.
        const auto fights = [&](const CRecordedBattleSide& side, const CVQCombatant& fighting) {
            return unit->m_owner == side.nation ||
                   std::find(fighting.m_countries.begin(), fighting.m_countries.end(), unit->m_owner) !=
                       fighting.m_countries.end();
        };
        if (fights(record->attackers, battle.GetAttackers())) record->attackers.sunk.push_back(id);
        if (fights(record->defenders, battle.GetDefenders())) record->defenders.sunk.push_back(id);
    }
    // The square root of the length times the smaller side's peak, plus 3 for each unit sunk: nine
    // days, peaks of 4 and 10 and one loss give 3 x 4 + 3 = 15. Anything under 2 days counts as 2,
    // and a side without counted divisions makes the first term zero.
    const int days = std::max(2, record->endDate.GetTotalDays() - record->startDate.GetTotalDays());
    const int smaller = std::min(record->attackers.maxDivisions, record->defenders.maxDivisions);
    record->importance = std::sqrt(static_cast<float>(days)) * static_cast<float>(smaller) +
                         3.0f * static_cast<float>(record->attackers.sunk.size() + record->defenders.sunk.size());
}

// The pointers are borrowed and end with their record, which a removal, a merge or a fresh read
// can cause. Battles are matched by unitLeaders, so having commanded the side is not enough by
// itself.
std::vector<const CRecordedEvent*> CBattleHistory::GetLeaderEvents(const CVQID& leader) const {
    std::vector<const CRecordedEvent*> found;
    for (const auto& record : m_records) {
        if (record->leaderEvent && record->leaderEvent->leader == leader) found.push_back(record.get());
        if (!record->battle || record->battle->stillActive) continue;
        if (Holds(record->battle->attackers.unitLeaders, leader)) found.push_back(record.get());
        if (Holds(record->battle->defenders.unitLeaders, leader)) found.push_back(record.get());
    }
    return found;
}

// Compares just the one nation recorded for a side, so a country that fought as a further partner
// does not find the battle.
std::vector<const CRecordedBattleSide*> CBattleHistory::GetCountryEvents(int country) const {
    std::vector<const CRecordedBattleSide*> found;
    for (const auto& record : m_records) {
        if (!record->battle || record->battle->stillActive) continue;
        if (record->battle->attackers.nation == country) found.push_back(&record->battle->attackers);
        if (record->battle->defenders.nation == country) found.push_back(&record->battle->defenders);
    }
    return found;
}

std::string CBattleHistory::DescribeLeaderEvent(const CVQLeader& leader, const CRecordedEvent& record,
                                                bool richText) const {
    if (const CRecordedLeaderEvent* event = record.leaderEvent.get()) {
        const std::string date = DateText(event->date);
        const std::string name = leader.m_name;
        // An event makes one line, and the order of these tests picks it: with both a rank and a
        // skill set, the promotion is told and the skill left out.
        if (event->rank != -1)
            return FormatText(g_text.Lookup("HIST_PROMOTE"), name, GetRankName(leader.m_kind, event->rank), date);
        if (event->skill != -1) return FormatText(g_text.Lookup("HIST_SKILL"), name, event->skill, date);
        if (event->trait != -1)
            return FormatText(g_text.Lookup("HIST_GAIN_TRAIT"), name, GetTraitName(event->trait), date);
        if (event->lostTrait != -1)
            return FormatText(g_text.Lookup("HIST_LOOSE_TRAIT"), name, GetTraitName(event->lostTrait), date);
        return std::string();
    }
    const CRecordedBattle* battle = record.battle.get();
    if (!battle || battle->stillActive) return std::string();
    const CVQID id = leader.GetRecordID();
    const CRecordedBattleSide* side = Holds(battle->attackers.unitLeaders, id)   ? &battle->attackers
                                      : Holds(battle->defenders.unitLeaders, id) ? &battle->defenders
                                                                                 : nullptr;
    if (!side) return std::string();
    const CRecordedBattleSide& other = OtherSide(*battle, *side);
    const std::string result = Wrapped(Text(side->winner ? "HIST_WINNING" : "HIST_LOSING"), side->winner ? 'M' : 'N',
                                       richText);
    const int smaller = std::min(battle->attackers.maxDivisions, battle->defenders.maxDivisions);
    const int larger = std::max(battle->attackers.maxDivisions, battle->defenders.maxDivisions);
    // The size word leans on the weaker side: peaks of 4 and 10 give 3.2 + 2 = 5.2, cut to 5,
    // which is HIST_CORPS on land and HIST_SMALLFLEET at sea.
    const int s = static_cast<int>(0.8f * static_cast<float>(smaller) + 0.2f * static_cast<float>(larger));
    const char* sizeKey = battle->naval ? (s < 5 ? "HIST_FLOTTILA" : s < 14 ? "HIST_SMALLFLEET" : "HIST_LARGEFLEET")
                                        : (s < 3 ? "HIST_DIVISION" : s < 6 ? "HIST_CORPS" : s < 15 ? "HIST_ARMY" : "HIST_ARMYG");
    const std::string size = Text(sizeKey);
    const std::string role = Text(Holds(side->leaders, leader.GetID()) ? "HIST_LEAD" : "HIST_PART");
    const char* tag = other.nation >= 0 ? CountryTagFromId(other.nation) : "MIN";
    const std::string enemy = Wrapped(Text(tag), 'Y', richText);
    const std::string date = battle->startDate.GetTotalDays() == battle->endDate.GetTotalDays()
                                 ? FormatText(g_text.Lookup("HIST_DATE"), DateText(battle->startDate))
                                 : FormatText(g_text.Lookup("HIST_DATE2"), DateText(battle->startDate),
                                              DateText(battle->endDate));
    const CProvince* province = GetProvince(battle->province);
    std::string placeName = province ? province->GetName() : std::string();
    if (placeName.size() > 99) placeName.resize(99);
    const std::string place = Wrapped(placeName, 'Y', richText);
    std::string line =
        battle->naval
            ? FormatText(g_text.Lookup("HIST_LEADERNAVAL"), role, result, place, size, date, enemy)
            : FormatText(g_text.Lookup("HIST_LEADERLAND"), role, result,
                         Text(side == &battle->attackers ? "HIST_ATTACK" : "HIST_DEFENSE"), place, size, date, enemy);
    for (const CRecordedBattleSide* losses : {side, &other}) {
        if (losses->sunk.empty()) continue;
        std::string names;
        for (const CVQID& id : losses->sunk) {
            const CVQUnit* unit = CVQUnit::Find(id);
            if (!unit) continue;
            if (!names.empty()) names += ", ";
            names += unit->GetName();
            // A unit without a dominant type (mixed ships, no divisions left) has no type to name.
            if (const char* type = GetDivisionTypeName(unit->GetDominantDivisionType()))
                names += std::string(" (") + type + ")";
        }
        line += FormatText(g_text.Lookup("HIST_LOSTSHIP"), Text(losses == side ? "HIST_WE" : "HIST_THEY")) + names + ".";
    }
    return line + "\n";
}

int CBattleHistory::ReadFromScript(CScriptReader& reader) {
    // The index holds bare pointers into the records, so both are emptied together.
    m_records.clear();
    m_byBattle.clear();
    const SHistoryKeys& k = Keys();
    // An unknown entry is passed over; the records after it are still read.
    ReadPairs(reader, [&](int32_t key, const CToken&, bool block) {
        auto record = std::make_unique<CRecordedEvent>();
        if (block && key == k.recordedBattle) {
            record->battle = std::make_unique<CRecordedBattle>();
            ReadBattle(reader, *record->battle);
            // The identity comes from the block, so this has to follow ReadBattle. It may precede
            // the push_back, as moving the owning pointer does not move the battle.
            Index(*record->battle);
        } else if (block && key == k.recordedLeaderEvent) {
            record->leaderEvent = std::make_unique<CRecordedLeaderEvent>();
            ReadLeaderEvent(reader, *record->leaderEvent);
        } else {
            return false;
        }
        m_records.push_back(std::move(record));
        return true;
    });
    return 0;
}

// Records go out in list order and are read back in it; ReopenBattle's search from the newest back
// relies on that order.
CLSList* CBattleHistory::WriteToScript() const {
    const SHistoryKeys& k = Keys();
    auto* list = new CLSList;
    for (const auto& record : m_records) {
        if (const CRecordedLeaderEvent* event = record->leaderEvent.get()) {
            auto* block = new CLSList;
            block->Add(new CLSymbol(k.date, event->date.ToScript()));
            block->Add(new CLSymbol(k.leader, event->leader.ToScriptNode()));
            if (event->rank != -1) block->Add(new CLSymbol(k.rank, new CLInteger(event->rank)));
            if (event->trait != -1) block->Add(new CLSymbol(k.trait, new CLInteger(event->trait)));
            if (event->skill != -1) block->Add(new CLSymbol(k.skill, new CLInteger(event->skill)));
            if (event->lostTrait != -1) block->Add(new CLSymbol(k.lostTrait, new CLInteger(event->lostTrait)));
            list->Add(new CLSymbol(k.recordedLeaderEvent, block));
            continue;
        }
        const CRecordedBattle* battle = record->battle.get();
        if (!battle) continue;
        if (battle->stillActive && battle->attackers.maxDivisions == 0 && battle->defenders.maxDivisions == 0) continue;
        auto* block = new CLSList;
        block->Add(new CLSymbol(kKeywordId, battle->battle.ToScriptNode()));
        block->Add(new CLSymbol(kKeywordStartDate, battle->startDate.ToScript()));
        block->Add(new CLSymbol(kKeywordEndDate, battle->endDate.ToScript()));
        block->Add(new CLSymbol(kKeywordProvince, new CLInteger(battle->province)));
        block->Add(new CLSymbol(k.stillActive, new CLInteger(battle->stillActive ? 1 : 0)));
        block->Add(new CLSymbol(k.importance, new CLFloat(battle->importance)));
        block->Add(new CLSymbol(k.isNaval, new CLInteger(battle->naval ? 1 : 0)));
        // The mark is saved too, so an air battle still running at the save is dropped when it
        // ends after loading.
        if (battle->toBeDeleted) block->Add(new CLSymbol(k.toBeDeleted, new CLInteger(1)));
        block->Add(new CLSymbol(k.attackers, SideToScript(battle->attackers)));
        block->Add(new CLSymbol(k.defenders, SideToScript(battle->defenders)));
        list->Add(new CLSymbol(k.recordedBattle, block));
    }
    return list;
}
