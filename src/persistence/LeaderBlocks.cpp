// Leaders in scenarios and saved games: the "leader" block (in a country block, inside the unit
// it commands, or in a leader table), the leader table block and the per-country leaders file.
#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "persistence/LeaderBlocks.h"
#include "persistence/BlockPairs.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptPair.h"
#include "platform/DataPath.h"
#include "scripted/Command.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kTraitCount = 31;  // bits 0..30; bit 31 stands for an unknown trait, never written
// The index is the value held in m_kind, both when Read looks a keyword up and when ToScript
// writes one, so the order must stay.
constexpr const char* kCategoryKeywords[3] = {"general", "admiral", "commander"};

// The position of a keyword is the trait number that ToScript passes to HasTrait; moving an entry
// would save leaders under the wrong trait names.
constexpr const char* kLeaderTraitKeywords[kTraitCount] = {
    "logistics_wizard",  "defensive_doctrine",   "offensive_doctrine", "winter_specialist",
    "trickster",         "engineer",             "fortress_buster",    "panzer_leader",
    "commando",          "old_guard",            "seawolf",            "blockade_runner",
    "superior_tactician", "spotter",             "tank_buster",        "carpet_bomber",
    "night_flyer",       "fleet_destroyer",      "desert_fox",         "jungle_expert",
    "urban_fighter",     "forest_fighter",       "mountain_expert",    "hills_fighter",
    "counterattack_expert", "assault_expert",    "encirclement_expert", "ambush_expert",
    "delay_expert",      "tactical_withdrawal_expert", "breakthrough_expert",
};

// Keys whose value, when taken, marks the leader it goes to as changed.
constexpr const char* kMarkingKeys[] = {"rank",    "max_skill", "loyalty",   "ideal_rank", "picture",
                                        "category", "type",      "startyear", "endyear",    "dormant"};

// Accepted keys that leave the changed mark alone. Read reports a key found in neither list as
// unexpected, so a new key must be added to one of them.
constexpr const char* kOtherKeys[] = {"id",    "name",  "location", "rank_year", "skill",  "experience",
                                      "trait", "origin", "changed", "special",   "remark"};

bool IsLeaderKey(const char* key) {
    auto is = [key](const char* known) { return EqualNoCase(known, key); };
    return std::any_of(std::begin(kMarkingKeys), std::end(kMarkingKeys), is) ||
           std::any_of(std::begin(kOtherKeys), std::end(kOtherKeys), is);
}

bool MarksChange(const char* key) {
    return std::any_of(std::begin(kMarkingKeys), std::end(kMarkingKeys),
                       [key](const char* marking) { return EqualNoCase(marking, key); });
}

}  // namespace

// Builds the block that Read takes back, as a new list that the caller receives. Values that are
// zero, false or empty are mostly left out, while the ranks, years and skills are written even
// when zero.
CLSList* CVQLeader::ToScript() const {
    auto* list = new CLSList;
    list->Add(Pair("id", GetID().ToScriptNode()));
    list->Add(Pair("name", new CLString(m_name.c_str())));
    if (!m_picture.empty()) list->Add(Pair("picture", new CLString(m_picture.c_str())));
    // A kind other than 1 or 2 is written as "general", which also keeps the index inside the
    // three keywords.
    list->Add(Pair("category", new CLIdentifier(kCategoryKeywords[m_kind == 1 ? 1 : m_kind == 2 ? 2 : 0])));
    if (m_province != 0) list->Add(Pair("location", new CLInteger(m_province)));
    list->Add(Pair("rank", new CLInteger(m_rank)));
    // The pairs carry no rank, so their order tells it: highest rank first, as Read expects. Years
    // 1939, 1938, 1936 and 1930 for ranks 0 to 3 are written as 1930, 1936, 1938, 1939.
    for (int rank = 3; rank >= 0; --rank) list->Add(Pair("rank_year", new CLInteger(m_rankYears[static_cast<size_t>(rank)])));
    list->Add(Pair("max_skill", new CLInteger(m_maxSkill)));
    if (m_dormant) list->Add(Pair("dormant", new CLIdentifier(kKeywordYes)));
    list->Add(Pair("startyear", new CLInteger(m_startYear)));
    list->Add(Pair("endyear", new CLInteger(m_endYear)));
    list->Add(Pair("skill", new CLInteger(m_skill)));
    if (m_experience != 0.0f) list->Add(Pair("experience", new CLFloat(m_experience)));
    for (int trait = 0; trait < kTraitCount; ++trait)
        if (HasTrait(trait)) list->Add(Pair("trait", new CLIdentifier(kLeaderTraitKeywords[trait])));
    // Only a leader without a country object needs its tag here; for the others the country comes
    // from the reader that reads the block.
    if (!m_country) list->Add(Pair("origin", new CLString(CountryTagFromId(m_countryId))));
    if (m_changed) list->Add(Pair("changed", new CLIdentifier(kKeywordYes)));
    return list;
}

// Returns 0 when this object became a leader of its own, and -3 when the id named something that
// already exists. Since the id redirects the values that follow it, pairs placed before it stay
// with this object.
int CVQLeader::Read(CScriptReader& reader) {
    CVQLeader* target = this;  // an id naming an existing leader turns the values to it
    bool namedExisting = false;
    bool changed = false;
    int rankYearsRead = 0;
    bool maxSkillRead = false;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool isNumber = value.Is(kTokenNumber);
        const int number = ParseScriptInt(value.GetText());
        if (EqualNoCase(key, "id")) {
            CVQID id;
            if (!value.Is(kTokenOpenBrace) || ReadID(id, reader) != 0) continue;
            CIdentity* holder = LookupIdentity(id);
            if (!holder) {
                if (id.type == kIdTypeLeader) {
                    SetID(id);
                    m_changed = true;
                } else {
                    // Leaders carry leader identities only; this one gets a new identity below.
                    ReportParsingErrorAt("Leader id of another type: ", FormatID(id).c_str(), reader.GetStream());
                }
            } else {
                // Set for a holder of any type. If the holder is no leader, the values still go to
                // this object, but the -3 at the end makes ReadLeaderBlock drop it.
                namedExisting = true;
                if (id.type == kIdTypeLeader)
                    if (auto* existing = dynamic_cast<CVQLeader*>(holder)) target = existing;
            }
            continue;
        }
        if (!IsLeaderKey(key)) reader.Fail("Leader : unexpected field");
        if (value.Is(kTokenOpenBrace)) {
            // Every leader value is a single token; a block is passed over whole so that its pairs
            // never count as the leader's own.
            reader.SkipBlock();
            continue;
        }
        // The mark lasts only on an existing leader reached through its id; for a new leader the
        // assignment at the end replaces it with the block's own "changed" value.
        if (MarksChange(key)) target->m_changed = true;
        if (EqualNoCase(key, "name")) {
            if (value.Is(kTokenWord)) target->m_name = value.GetText();
        } else if (EqualNoCase(key, "picture")) {
            target->m_picture = value.GetText();
        } else if (EqualNoCase(key, "category") || EqualNoCase(key, "type")) {
            int kind = -1;
            for (int i = 0; i < 3; ++i)
                if (EqualNoCase(kCategoryKeywords[i], value.GetText())) kind = i;
            if (kind < 0) reader.Fail("unknown leader type");
            target->m_kind = target->m_category = kind;
        } else if (EqualNoCase(key, "location")) {
            // The number is cut to 16 unsigned bits: 65537 becomes 1, and -1 becomes 65535.
            if (isNumber) target->m_province = static_cast<int>(static_cast<uint16_t>(number));
        } else if (EqualNoCase(key, "rank")) {
            if (isNumber) target->m_rank = number;
        } else if (EqualNoCase(key, "rank_year")) {
            // The first four fill the years of ranks 3, 2, 1 and 0 of this leader; more are ignored.
            if (rankYearsRead < 4) m_rankYears[static_cast<size_t>(3 - rankYearsRead++)] = number;
            m_changed = true;
        } else if (EqualNoCase(key, "max_skill")) {
            target->m_maxSkill = number;
            maxSkillRead = true;
        } else if (EqualNoCase(key, "dormant")) {
            target->m_dormant = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "startyear")) {
            target->m_startYear = number;
        } else if (EqualNoCase(key, "endyear")) {
            target->m_endYear = number;
        } else if (EqualNoCase(key, "skill")) {
            // The skill is held to its range; a skill beyond it says the file is damaged.
            if (!isNumber || number < 0 || number > kMaxSkill)
                ReportParsingErrorAtToken("A leader skill out of range:", value.GetText(), reader.GetStream());
            target->SetSkill(number);
        } else if (EqualNoCase(key, "experience")) {
            // A negative experience is raised to zero.
            target->m_experience = std::max(0.0f, ParseScriptFloat(value.GetText()));
        } else if (EqualNoCase(key, "trait")) {
            // Traits add up over repeated pairs, one trait in each, the form in which ToScript
            // writes them.
            target->AddTrait(TraitFromToken(value.GetId()));
        } else if (EqualNoCase(key, "origin")) {
            target->m_countryId = CountryIdFromTag(value.GetText());
        } else if (EqualNoCase(key, "changed")) {
            // Kept in a local until the loop is over, because marking keys after this pair would
            // otherwise overwrite it.
            changed = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "loyalty") || EqualNoCase(key, "ideal_rank")) {
            // Both keys fill the same field, so the later one in the block wins.
            target->m_loyalty = number;
        }
    }
    // Done after the loop so that the reader's country beats an "origin" pair wherever it stood; a
    // negative country leaves the origin in force.
    if (reader.GetCountry() >= 0) m_countryId = reader.GetCountry();
    m_country = reader.GetCurrentCountry();
    // Skill and experience may come in either order, so the minimum is applied once both are
    // known. A leader with a skill but no experience gets the threshold of that skill.
    m_experience = std::max(m_experience, ExperienceThreshold(m_skill));
    // Without a maximum the leader stays at the skill it was given.
    if (!maxSkillRead) target->m_maxSkill = target->m_skill;
    // Leaves before an identity is assigned, so an object about to be dropped uses none up.
    if (namedExisting) return -3;
    if (GetID().IsNull() || GetID().type == kIdTypeCleared) AssignNewId();
    m_changed = changed;
    return 0;
}

// g_leaders owns the new leader, and the returned pointer only refers to it. Null means that no
// leader was added, not that the reading failed.
CVQLeader* ReadLeaderBlock(CScriptReader& reader) {
    auto leader = std::make_unique<CVQLeader>();
    if (leader->Read(reader) != 0) return nullptr;  // the values went to the leader named by its id
    CVQLeader* kept = leader.get();
    g_leaders.push_back(std::move(leader));
    return kept;
}

// Null entries are skipped. The key is always "historicalleader", though ReadLeaderTable takes
// "leader" as well.
CLSList* LeaderTableToScript(const CList<CVQLeader*>& table) {
    auto* list = new CLSList;
    for (auto* node = table.GetHeadNode(); node; node = node->next)
        if (node->value) list->Add(Pair("historicalleader", node->value->ToScript()));
    return list;
}

// The table holds bare pointers to leaders owned by g_leaders, so its entries must not be used
// once that list is cleared.
int ReadLeaderTable(CScriptReader& reader, CList<CVQLeader*>& table) {
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        if (!EqualNoCase(key, "leader") && !EqualNoCase(key, "historicalleader"))
            reader.Fail("LeaderTable : unexpected field");
        if (!value.Is(kTokenOpenBrace)) return;
        // A block that only changed an existing leader yields null and adds no entry, so that
        // leader is not listed a second time through it.
        if (CVQLeader* leader = ReadLeaderBlock(reader)) table.AddTail(leader);
    });
}

// The tag is appended directly, with no separator or extension: "GER" gives db\leaders\leadersGER.
std::string LeadersFilePath(const char* tag) { return std::string("db\\leaders\\leaders") + tag; }

// Adds the leaders of the country's own file to its table; a country without such a file is left
// as it is.
void CVQCountry::ReadLeadersFile(CScriptReader& reader) {
    const std::string path = LeadersFilePath(CountryTagFromId(GetIndex()));
    // Only the base folder decides whether the file exists; the reading then prefers the mod's.
    if (!DataFileExists(path)) return;
    CScriptReader file;
    file.Open(path.c_str(), "r");
    // Must come before the table is read, since each leader takes its country number from the
    // reader of its block, here the new one.
    file.SetCountry(reader.GetCountry());
    ReadLeaderTable(file, leadertable);
    file.Close();
}
