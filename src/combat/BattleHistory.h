// CBattleHistory g_battleHistory: the record of the battles of one game and of the changes of its
// leaders, made at every game start and deleted when the game ends. Battles feed it as units join
// and as they start and end; leaders feed it when they change. The leader windows and the
// end-of-year report read it; saved games keep it as the `battlehistory` block.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CLSList;
class CScriptReader;
class CVQCombat;
class CVQLeader;
class CVQUnit;

// A change of a leader: -1 where nothing changed.
struct CRecordedLeaderEvent {
    CVQID leader;
    CGameDate date;
    int skill = -1;
    int trait = -1;
    int lostTrait = -1;
    int rank = -1;
};

struct CRecordedBattle;

struct CRecordedBattleSide {
    int maxDivisions = 0;
    bool winner = false;
    std::vector<CVQID> leaders;      // commanding leaders
    std::vector<CVQID> unitLeaders;  // leaders of the units that took part
    int nation = -1;                 // the side's first country; -1 none
    CRecordedBattle* battle = nullptr;
    std::vector<CVQID> sunk;  // the side's units destroyed in the battle
};

struct CRecordedBattle {
    CRecordedBattle();
    CRecordedBattleSide attackers;
    CRecordedBattleSide defenders;
    CGameDate startDate;
    CGameDate endDate;
    float importance = 0.0f;
    int province = 0;
    CVQID battle;
    bool stillActive = true;
    bool toBeDeleted = false;  // an air unit took part: not kept
    bool naval = false;
};

// Exactly one of the two is set.
struct CRecordedEvent {
    std::unique_ptr<CRecordedLeaderEvent> leaderEvent;
    std::unique_ptr<CRecordedBattle> battle;
};

class CBattleHistory {
public:
    CBattleHistory() = default;
    virtual ~CBattleHistory() = default;
    CBattleHistory(const CBattleHistory&) = delete;
    CBattleHistory& operator=(const CBattleHistory&) = delete;

    void AddLeaderEvent(const CRecordedLeaderEvent& event);
    CRecordedBattle& GetOrCreateBattle(const CVQCombat& battle);
    CRecordedBattle* FindBattle(const CVQID& battle) const;
    void RemoveBattle(const CRecordedBattle* record);

    // The side's leader commands: listed once among the side's leaders.
    void RecordLeader(const CVQCombat& battle, const CVQLeader& leader, bool attacker);
    void RecordUnit(const CVQCombat& battle, const CVQUnit& unit, bool attacker);
    void ReopenBattle(const CVQCombat& battle);
    void RecordBattleEnd(const CVQCombat& battle);

    // That leader's leader events and the ended battles whose units it led, in record order.
    std::vector<const CRecordedEvent*> GetLeaderEvents(const CVQID& leader) const;
    // The sides of ended battles fought by the country.
    std::vector<const CRecordedBattleSide*> GetCountryEvents(int country) const;
    // The line of the leader's career that the record makes; empty for none.
    std::string DescribeLeaderEvent(const CVQLeader& leader, const CRecordedEvent& record, bool richText) const;

    // The `battlehistory` block: replaces every record; an unknown key is passed over with its
    // value and reading goes on.
    int ReadFromScript(CScriptReader& reader);
    CLSList* WriteToScript() const;

    const std::vector<std::unique_ptr<CRecordedEvent>>& GetRecords() const { return m_records; }

private:
    using BattleKey = std::pair<int, int>;
    static BattleKey KeyOf(const CVQID& id) { return {id.type, id.id}; }
    void Index(CRecordedBattle& record);
    void Unindex(const CRecordedBattle& record);

    std::vector<std::unique_ptr<CRecordedEvent>> m_records;
    std::map<BattleKey, CRecordedBattle*> m_byBattle;
};

// Exists while a game exists.
extern CBattleHistory* g_battleHistory;
