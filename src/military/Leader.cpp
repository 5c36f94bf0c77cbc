// The leader's career: skill, experience, promotion, traits, availability, rank and trait names,
// the tooltip of the leader windows, and the leader table a country keeps.
#include "military/Leader.h"

#include "combat/BattleHistory.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/LeaderBlocks.h"
#include "rules/Global.h"
#include "shell/Settings.h"

#include <algorithm>

int CVQLeader::s_liveLeaders = 0;

namespace {

constexpr int kLeaderTraitCount = 31;  // bits 0..30 have names; 31 stands for any other keyword
constexpr float kTopImportance = 10000000.0f;
constexpr size_t kTooltipBattles = 5;

constexpr const char* kTraitTextKeys[kLeaderTraitCount] = {
    "TRAIT_LOGWIZ", "TRAIT_DEFDOC", "TRAIT_OFFDOC", "TRAIT_WINSPE",  "TRAIT_TRICKS",   "TRAIT_ENGINE",
    "TRAIT_FORBUS", "TRAIT_PNZLED", "TRAIT_COMMAN", "TRAIT_OLDGRD",  "TRAIT_SEAWOL",   "TRAIT_BLKRUN",
    "TRAIT_SUPTAC", "TRAIT_SPOTTE", "TRAIT_TNKBUS", "TRAIT_CRPBOM",  "TRAIT_NGHTFL",   "TRAIT_FLTDES",
    "TRAIT_DSRFOX", "TRAIT_JUNGLE", "TRAIT_URBAN",  "TRAIT_FOREST",  "TRAIT_MOUNTAIN", "TRAIT_HILLS",
    "TRAIT_COUNTER", "TRAIT_ASSAULT", "TRAIT_ENCIRCL", "TRAIT_AMBUSH", "TRAIT_DELAY", "TRAIT_TATICAL",
    "TRAIT_BREAK",
};

// By kind (land, naval, air) and rank 0..3.
constexpr const char* kRankTextKeys[3][4] = {
    {"RANKNAME_1", "RANKNAME_2", "RANKNAME_3", "RANKNAME_4"},
    {"RANKNAME_N1", "RANKNAME_N2", "RANKNAME_N3", "RANKNAME_N4"},
    {"RANKNAME_A1", "RANKNAME_A2", "RANKNAME_A3", "RANKNAME_A4"},
};

// Experience factor by rank 0..2; rank 3 and others keep the factor.
constexpr float kRankExperienceFactors[3] = {0.1f, 0.33f, 0.66f};

// Callers pass -1 for a skill, trait or rank that did not change. Without a battle history nothing
// is recorded, but the change to the leader still goes ahead.
void Record(const CVQLeader& leader, int skill, int trait, int lostTrait, int rank) {
    if (!g_battleHistory) return;
    CRecordedLeaderEvent event;
    event.leader = leader.GetID();
    event.date = GetCurrentDate();
    event.skill = skill;
    event.trait = trait;
    event.lostTrait = lostTrait;
    event.rank = rank;
    g_battleHistory->AddLeaderEvent(event);
}

bool GameIsRunning() { return g_game && g_game->m_endState == 0 && g_game->m_winnerSet == 0; }

}  // namespace

CVQLeader::CVQLeader() { ++s_liveLeaders; }

// The unit is checked for being alive before it is touched, and its leader pointer is cleared only
// if it still names this leader. The country tables and the global pool are cleaned only while a
// game is running.
CVQLeader::~CVQLeader() {
    // A unit never keeps a freed commander.
    if (CVQUnit::IsLiveUnit(m_unit) && m_unit->m_leader == this) m_unit->m_leader = nullptr;
    if (GameIsRunning()) {
        for (CVQCountry* country : g_countries) {
            if (!country) continue;
            country->dormant_leaders.Remove(this);
            country->leadertable.Remove(this);
        }
        if (g_global) g_global->leaderPool.Remove(this);
    }
    m_name = "deleted";
    --s_liveLeaders;
}

float CVQLeader::ExperienceThreshold(int skill) {
    // The last entry is a barrier that ordinary experience does not reach, so asking for the level
    // after skill 10 still gives an answer. The clamp keeps any other skill inside the table.
    static constexpr float kThresholds[] = {0, 10, 20, 40, 80, 120, 180, 250, 330, 430, 600, 100000000.0f};
    return kThresholds[std::clamp(skill, 0, 11)];
}

// Each kind owns four consecutive entries, one per rank: land from 30, air from 34, naval from 38.
// A naval leader (kind 1) of rank 2 reads entry 40. Ranks outside 0..3 use the entry of rank 3,
// and an unknown kind may lead one division.
int CommandLimitOf(int kind, int rank) {
    int first;
    switch (kind) {
        case 0: first = 30; break;
        case 2: first = 34; break;
        case 1: first = 38; break;
        default: return 1;
    }
    return static_cast<int>(MiscCombat(first + (rank >= 0 && rank <= 3 ? rank : 3)));
}

int CVQLeader::GetCommandLimit() const {
    return CommandLimitOf(m_kind, m_rank);
}

bool CVQLeader::IsAvailable() const {
    // A leader in command stays available whatever the dates say.
    if (m_unit) return true;
    const int year = GetCurrentDate().GetYear();
    if (year < m_startYear) return false;
    const bool historicalDeaths = g_settings && g_settings->GetRecordInt(kSettingsHistoricalDeaths) > 0;
    // The end year counts only while historical deaths are switched on. Without settings they
    // count as off.
    if (historicalDeaths && year >= m_endYear) return false;
    return !m_dormant;
}

void CVQLeader::SetSkill(int skill) {
    skill = std::clamp(skill, 0, kMaxSkill);
    // Recorded before the assignment, because the test needs the old skill: a first skill set from
    // 0 is not an event.
    if (m_skill != 0) Record(*this, skill, -1, 0, -1);
    m_skill = skill;
    m_changed = true;
    // Experience is only ever raised here. A caller that lowers the skill has to bring it down
    // itself, as Promote does.
    m_experience = std::max(m_experience, ExperienceThreshold(m_skill));
}

void CVQLeader::GainExperience(float amount) {
    const float gap = static_cast<float>(m_maxSkill - m_skill);
    // The further below the maximum, the faster the growth. Skill 2 of 5 gives 3 * 3 * 0.2 + 1 =
    // 2.8, and rank 1 cuts that to 0.924, so an amount of 10 adds 9.24.
    float factor = gap * gap * 0.2f + 1.0f;
    if (m_skill >= m_maxSkill) factor /= 3.0f;
    if (m_rank >= 0 && m_rank <= 2) factor *= kRankExperienceFactors[m_rank];
    m_experience += factor * amount;
    if (m_experience > ExperienceThreshold(m_skill + 1)) {
        if (m_skill < m_maxSkill) {
            // At most one level is gained per call. The surplus stays, and can lift the skill
            // again on the next gain.
            SetSkill(m_skill + 1);
        } else {
            const int rank = m_rank;
            Promote(true);
            // Promote does nothing at rank 0, and then the experience must not be reset, hence the
            // comparison with the old rank.
            if (m_rank != rank) m_experience = ExperienceThreshold(m_skill);
        }
    }
    m_changed = true;
}

// Rank 0 is the highest, so a promotion lowers the number. Unless keepSkill is set, it costs one
// skill level.
void CVQLeader::Promote(bool keepSkill) {
    if (m_rank == 0) return;
    --m_rank;
    Record(*this, -1, -1, 0, m_rank);
    if (!keepSkill) {
        if (m_skill > 0) SetSkill(m_skill - 1);
        if (m_maxSkill < m_skill) SetSkill(m_maxSkill);
        // SetSkill never lowers experience, so it is set here: a leader with skill 4 and 100
        // experience drops to skill 3 and 40.
        m_experience = ExperienceThreshold(m_skill);
    }
    m_changed = true;
}

void CVQLeader::UpdateRankFromDates() {
    const int year = GetCurrentDate().GetYear();
    for (int rank = 0; rank < 4; ++rank) {
        // The search runs from the highest rank down and stops at the first whose year has come,
        // so a leader may skip ranks. The second test means this never demotes.
        if (m_rankYears[static_cast<size_t>(rank)] <= year && rank < m_rank) {
            m_rank = rank;
            m_changed = true;
            return;
        }
    }
}

void CVQLeader::AddTrait(int trait) {
    if (trait < 0 || HasTrait(trait)) return;
    Record(*this, -1, trait, -1, -1);
    // The shift is done unsigned so that bit 31 can be set. Numbers of 32 and above fold back onto
    // the lower bits.
    m_traits = static_cast<int>(static_cast<uint32_t>(m_traits) | (1u << (trait % 32)));
    m_changed = true;
}

std::string GetRankName(int kind, int rank) {
    // An unknown kind takes the land names, and a rank outside 0..2 takes the last one.
    const int row = kind == 1 ? 1 : kind == 2 ? 2 : 0;
    const int column = rank >= 0 && rank <= 2 ? rank : 3;
    return g_text.Lookup(kRankTextKeys[row][column]);
}

std::string GetTraitName(int trait) {
    if (trait < 0 || trait >= kLeaderTraitCount) return std::string();
    return g_text.Lookup(kTraitTextKeys[trait]);
}

std::string CVQLeader::GetTooltip() const {
    std::string text = GetRankName(m_kind, m_rank) + " " + m_name + "\n";
    const char* limitKey = "CANCOMMAND";
    // The wording follows the unit under command, not the leader's kind, so a leader without a
    // unit gets the general text.
    if (m_unit && m_unit->IsFleet()) limitKey = "CANCOMMANDN";
    else if (m_unit && m_unit->IsAir()) limitKey = "CANCOMMANDA";
    text += FormatText(g_text.Lookup(limitKey), GetCommandLimit()) + "\n";
    text += FormatText(g_text.Lookup("LEADER_SKILL"), m_skill);
    // The shown progress counts from the skill's threshold; the leader keeps its own value.
    const float floor = ExperienceThreshold(m_skill);
    const float experience = std::max(m_experience, floor);
    const float gap = ExperienceThreshold(m_skill + 1) - floor;
    // Skill 3 with 60 experience lies between 40 and 80, so it shows 50 percent.
    const float progress = gap < 1.0f ? 1.0f : (experience - floor) / gap;
    text += FormatText(g_text.Lookup("LEADER_EXP"), static_cast<double>(progress) * 100.0);
    for (int trait = 0; trait < kLeaderTraitCount; ++trait)
        if (HasTrait(trait)) text += GetTraitName(trait) + "\n";
    if (!g_battleHistory) return text;
    std::vector<const CRecordedEvent*> battles;
    for (const CRecordedEvent* record : g_battleHistory->GetLeaderEvents(GetRecordID()))
        if (record && record->battle) battles.push_back(record);
    while (battles.size() > kTooltipBattles) {
        // The least important battle goes first; one of the top importance never does.
        float least = kTopImportance;
        auto dropped = battles.end();
        for (auto it = battles.begin(); it != battles.end(); ++it) {
            // The comparison is strict, so among equally unimportant battles the first in the list
            // is dropped.
            if ((*it)->battle->importance < least) {
                least = (*it)->battle->importance;
                dropped = it;
            }
        }
        // When every remaining battle has top importance, none can be dropped and more than five
        // are shown. The break also prevents erasing the end iterator.
        if (dropped == battles.end()) break;
        battles.erase(dropped);
    }
    for (const CRecordedEvent* record : battles)
        text += "---\n" + g_battleHistory->DescribeLeaderEvent(*this, *record, false);
    return text;
}

int CVQLeaderTable::Read(CScriptReader& reader) { return ReadLeaderTable(reader, *this); }

CLSList* CVQLeaderTable::ToScript() const { return LeaderTableToScript(*this); }

// An id that belongs to some other kind of object gives null, thanks to the checked cast.
CVQLeader* FindLeader(const CVQID& id) { return dynamic_cast<CVQLeader*>(LookupIdentity(id)); }

// Tries the identity lookup first and scans g_leaders only if that fails. The pointer from the
// scan is borrowed, as g_leaders keeps ownership.
CVQLeader* FindKnownLeader(const CVQID& id) {
    if (id.IsNull()) return nullptr;
    if (CVQLeader* leader = FindLeader(id)) return leader;
    for (const auto& known : g_leaders)
        if (known && known->GetID() == id) return known.get();
    return nullptr;
}
