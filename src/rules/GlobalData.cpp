// The "globaldata" block of scenarios and saved games: dates, rule switches, treaties,
// alliances, weather, flags, losses and the pools.
#include "rules/Global.h"
#include "report/YearStatistics.h"

#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/diplomacy/Treaty.h"
#include "military/Unit.h"
#include "persistence/LeaderBlocks.h"
#include "persistence/SavedRandom.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "rules/TechnologyTeam.h"
#include "scripted/Flags.h"
#include "world/Weather.h"

#include <iterator>

// Read clears this and sets it again when the block has a "desc" entry; only the presence of the
// entry counts, not its text. ToScript writes "desc" back only while this is true, so the mark
// survives a save and a load.
bool g_fantasyScenario = false;

namespace {

// Ids of the keys as the script reader reports them. ToScript writes with the same constants, so
// changing one changes what is read and what is written together.
constexpr int32_t kKeywordConvoy = 12;
constexpr int32_t kKeywordSunk = 49;
constexpr int32_t kKeywordCountry = 247;
constexpr int32_t kKeywordData = 261;
constexpr int32_t kKeywordLeader = 326;
constexpr int32_t kKeywordRules = 334;
constexpr int32_t kKeywordDiplomacy = 335;
constexpr int32_t kKeywordWar = 338;
constexpr int32_t kKeywordAlliance = 343;
constexpr int32_t kKeywordTreaty = 344;
constexpr int32_t kKeywordProduction = 369;
constexpr int32_t kKeywordWeather = 435;
constexpr int32_t kKeywordDesc = 449;
constexpr int32_t kKeywordInflictedLosses = 562;  // then combat, attrition and disband losses
constexpr int32_t kKeywordAllies = 599;
constexpr int32_t kKeywordAxis = 600;
constexpr int32_t kKeywordComintern = 601;
constexpr int32_t kKeywordMinister = 714;
constexpr int32_t kKeywordTechnology = 747;
constexpr int32_t kKeywordTechTeam = 748;
constexpr int32_t kKeywordIntelligence = 853;
constexpr int32_t kKeywordDormantLeaders = 970;
constexpr int32_t kKeywordRandom = 1000;

// Values in one country's loss record. The number is part of the array type that ReadLossBlock
// takes, so a losses table of another width would not compile.
constexpr int kLossValues = 32;

// A loss block after its "{": "country" and "data", other pairs passed over.
void ReadLossBlock(CScriptReader& reader, float (&records)[444][kLossValues]) {
    // Data goes to the record of the country named last before it, so "country" has to precede
    // "data" in the block; until a country is named the target is record 0. ToScript writes the
    // two in that order.
    int country = 0;
    while (reader.NextPair()) {
        const int32_t key = reader.GetKey().GetId();
        const bool isBlock = reader.GetValue().Is(kTokenOpenBrace);
        if (key == kKeywordCountry) {
            country = CountryIdFromTag(reader.GetValue().GetText());
        } else if (key == kKeywordData && isBlock) {
            reader.ReadFloatArray(records[country], kLossValues);  // the rest is dropped
        } else if (isBlock) {
            // An unknown key with a block must have the whole block passed over, or its inner
            // pairs would be taken for pairs of the loss block.
            reader.SkipBlock();
        }
    }
}

// Matches each key against a table of member pointers, so a new switch needs one table row here
// and one line in WriteRuleSwitches. A matching key turns its switch on for "yes" and off for
// other values; switches the block does not name keep the value they had.
void ReadRuleSwitches(CScriptReader& reader, CVQGlobal& global) {
    struct Switch {
        int32_t key;
        bool CVQGlobal::*field;
    };
    static constexpr Switch kSwitches[] = {
        {kKeywordProduction, &CVQGlobal::ruleProduction},     {kKeywordDiplomacy, &CVQGlobal::ruleDiplomacy},
        {kKeywordTechnology, &CVQGlobal::ruleTechnology},     {kKeywordConvoy, &CVQGlobal::ruleConvoy},
        {kKeywordIntelligence, &CVQGlobal::ruleIntelligence},
    };
    while (reader.NextPair()) {
        const int32_t key = reader.GetKey().GetId();
        for (const Switch& s : kSwitches)
            if (s.key == key) global.*s.field = reader.GetValue().GetId() == kKeywordYes;
        // A block given as a value is consumed here so that the loop goes on with the next pair of
        // the rules block itself.
        if (reader.GetValue().Is(kTokenOpenBrace)) reader.SkipBlock();
    }
}

// Reads an object's block through its own reader; a kind whose reader is not there yet (it
// answers -2 without reading) has its block passed over and is not kept.
template <class T>
void ReadPooled(CScriptReader& reader, CList<T*>& pool) {
    // The unique_ptr frees the object on the early return; release() hands it to the pool only
    // after its block has been read.
    auto object = std::make_unique<T>();
    // Only -2 means that nothing was consumed, which is why SkipBlock has to follow it. With other
    // results the object is kept.
    if (object->Read(&reader) == -2) {
        reader.SkipBlock();
        return;
    }
    pool.AddTail(object.release());
}

}  // namespace

// Turns all five switches on. Read does not call this itself, so a rule switch missing from the
// file stays as it was before the read.
void CVQGlobal::ResetRuleSwitches() {
    ruleProduction = ruleDiplomacy = ruleTechnology = ruleConvoy = ruleIntelligence = true;
}

// Works through the block one pair at a time and dispatches on the key. Entries take effect in
// file order, which matters for the start date: it sets the clock and decides which of the
// treaties after it are kept. The pools are topped up only after the loop, when it is known what
// the file itself supplied.
int CVQGlobal::Read(CScriptReader* reader) {
    DeleteDiplomaticObjects();
    // These two are set only by entries that may be absent, so they go back to false first;
    // otherwise a value from an earlier load would remain.
    g_fantasyScenario = false;
    dormantLeaders = false;
    while (reader->NextPairInBlock("globaldata")) {
        const int32_t key = reader->GetKey().GetId();
        const bool isBlock = reader->GetValue().Is(kTokenOpenBrace);
        // Reports a key whose value does not open a block. "desc", the weather and the dormant
        // leaders switch do not call it, as they accept a plain value or pass over it.
        auto requireBlock = [&] {
            if (!isBlock) reader->Fail("No Left Curly");
        };
        switch (key) {
            case kKeywordStartDate:
                requireBlock();
                // The read starts from a default date, so nothing of the previous start date can
                // mix with the new one.
                m_startDate = CGameDate();
                m_startDate.Read(*reader);
                // The clock is moved at once, so entries read later in the block already meet the
                // new date.
                if (g_gameClock) g_gameClock->SetDate(m_startDate);
                break;
            case kKeywordEndDate:
                requireBlock();
                endDate.Read(*reader);
                break;
            case kKeywordRules:
                requireBlock();
                ReadRuleSwitches(*reader, *this);
                break;
            case kKeywordDesc:
                g_fantasyScenario = true;
                if (isBlock) reader->SkipBlock();
                break;
            case kKeywordTreaty: {
                requireBlock();
                // The test below compares with m_startDate, so the start date has to come earlier
                // in the block than the treaties. A treaty starting in that very hour is kept; one
                // starting an hour later is freed when the unique_ptr goes out of scope.
                auto treaty = std::make_unique<CVQTreaty>();
                treaty->Read(reader);
                // A treaty that starts after the file's date is not in play; deleting it frees
                // its identity for the objects read after it.
                if (treaty->m_startDate.GetTotalHours() <= m_startDate.GetTotalHours())
                    treaties.AddTail(treaty.release());
                break;
            }
            case kKeywordAxis:
            case kKeywordAllies:
            case kKeywordComintern: {
                requireBlock();
                // The three fixed alliances are existing objects that are read in place rather
                // than created. If the pointer is null the block is still skipped, which keeps the
                // reader in step with the file.
                CVQAlliance* fixed = key == kKeywordAxis ? axis : key == kKeywordAllies ? allies : comintern;
                if (fixed)
                    fixed->Read(reader);
                else
                    reader->SkipBlock();
                // The list owns what it holds: a second block of the same alliance must not
                // make it a second entry.
                if (fixed && !alliances.Contains(fixed)) alliances.AddTail(fixed);
                break;
            }
            case kKeywordAlliance: {
                requireBlock();
                // An alliance under the general key becomes a new object for every block, with no
                // test for duplicates.
                auto alliance = std::make_unique<CVQAlliance>();
                alliance->Read(reader);
                alliances.AddTail(alliance.release());
                break;
            }
            case kKeywordWar: {
                requireBlock();
                auto war = CVQWar::ForReading();
                war->Read(reader);
                // The war walks take both sides as present: a war read without one is dropped
                // once the reader has reported it.
                if (war->HasBothSides()) wars.AddTail(war.release());
                break;
            }
            case kKeywordSunk: {
                requireBlock();
                auto ship = std::make_unique<CNavalDivision>(0, "");
                ship->Read(reader);
                sunkShips.AddTail(ship.release());
                break;
            }
            case kKeywordLeader:
                requireBlock();
                // A null result means there is no leader to keep, and nothing enters the pool.
                if (CVQLeader* leader = ReadLeaderBlock(*reader)) leaderPool.AddTail(leader);
                break;
            case kKeywordWeather:
                // A weather value that is not a block is passed over without a report.
                if (isBlock) ReadWeatherBlock(*reader, weatherStatic);
                break;
            case kKeywordFlags:
                requireBlock();
                // Created at the first need; a further flags block is parsed into the same object.
                if (!flags) flags = std::make_unique<CFlags>();
                flags->Parse(*reader);
                break;
            case kKeywordInflictedLosses:
            case kKeywordInflictedLosses + 1:
            case kKeywordInflictedLosses + 2:
            case kKeywordInflictedLosses + 3:
                requireBlock();
                // The four loss keys are consecutive, so the distance from the first one is the
                // table index: key 564 gives index 2, the attrition losses. Inserting a keyword id
                // between them would break this.
                ReadLossBlock(*reader, losses[key - kKeywordInflictedLosses]);
                RefreshYearStatistics();
                break;
            case kKeywordMinister:
                requireBlock();
                ReadPooled(*reader, ministerPool);
                break;
            case kKeywordTechTeam:
                requireBlock();
                ReadPooled(*reader, techTeamPool);
                break;
            case kKeywordDormantLeaders:
                dormantLeaders = reader->GetValue().GetId() == kKeywordYes;
                break;
            case kKeywordRandom:
                requireBlock();
                ReadRandomStates(*reader);
                break;
            default:
                reader->Fail("Globals : Unexpected field");
        }
    }
    // For a saved game the pools stay as the blocks above left them. Otherwise a pool that is
    // still empty is filled by its loader, while one holding even a single entry from the file is
    // left alone. Missing scenario information counts as not saved.
    const bool savedGame = scenarioInformation && scenarioInformation->saved;
    if (!savedGame) {
        if (ministerPool.IsEmpty()) LoadAllMinisters();
        if (leaderPool.IsEmpty()) LoadAllLeaders();
        if (techTeamPool.IsEmpty()) LoadAllTechTeams();
    }
    return 0;
}

// Writes all five switches, including those that are on, so that reading the block back sets each
// one whatever its value was before. The caller receives the list as a raw pointer.
CLSList* CVQGlobal::WriteRuleSwitches() const {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordProduction, new CLBool(ruleProduction)));
    list->Add(new CLSymbol(kKeywordDiplomacy, new CLBool(ruleDiplomacy)));
    list->Add(new CLSymbol(kKeywordTechnology, new CLBool(ruleTechnology)));
    list->Add(new CLSymbol(kKeywordConvoy, new CLBool(ruleConvoy)));
    list->Add(new CLSymbol(kKeywordIntelligence, new CLBool(ruleIntelligence)));
    return list;
}

CLSList* CVQGlobal::ToScript() {
    auto* list = new CLSList;
    // The current date is written as the start date, so a loaded game resumes at the moment of
    // saving, and Read measures the treaties against that moment. Without a clock the stored start
    // date is used.
    const CGameDate now = g_gameClock ? g_gameClock->GetDate() : m_startDate;
    list->Add(new CLSymbol(kKeywordStartDate, now.ToScript()));
    list->Add(new CLSymbol(kKeywordEndDate, endDate.ToScript()));
    list->Add(new CLSymbol(kKeywordRules, WriteRuleSwitches()));
    if (g_fantasyScenario) list->Add(new CLSymbol(kKeywordDesc, new CLString("fantasy")));
    for (auto it = treaties.Begin(); it.IsValid();)
        if (CVQTreaty* treaty = it.Next().Get()) list->Add(new CLSymbol(kKeywordTreaty, treaty->ToScript()));
    for (auto* node = alliances.GetHeadNode(); node; node = node->next) {
        CVQAlliance* alliance = node->value;
        // This walk goes over the nodes directly, so it must pass over entries marked as removed
        // by itself.
        if (node->removed || !alliance) continue;
        // The fixed alliances go out under their own keys, so that Read fills the existing objects
        // again; under the general key they would come back as additional alliances.
        const int32_t kind = alliance->IsAxis()        ? kKeywordAxis
                             : alliance->IsAllies()    ? kKeywordAllies
                             : alliance->IsComintern() ? kKeywordComintern
                                                       : kKeywordAlliance;
        list->Add(new CLSymbol(kind, alliance->ToScript()));
    }
    list->Add(new CLSymbol(kKeywordWeather, WriteWeatherBlock(weatherStatic)));
    for (auto* node = wars.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) list->Add(new CLSymbol(kKeywordWar, node->value->ToScript()));
    if (flags) list->Add(new CLSymbol(kKeywordFlags, flags->BuildScript()));
    for (auto* node = sunkShips.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) list->Add(new CLSymbol(kKeywordSunk, node->value->ToScript()));
    // The generators go with the game, so that a loaded game draws on as this one would.
    list->Add(new CLSymbol(kKeywordRandom, RandomStatesToScript()));
    // Writes 4 x 444 = 1776 blocks, one for each kind and country, even where the record holds
    // only zeros. The kind is added to the first loss key, the reverse of the subtraction in Read.
    for (int kind = 0; kind < 4; ++kind) {
        for (int country = 0; country < 444; ++country) {
            auto* block = new CLSList;
            const char* tag = CountryTagFromId(country);
            // The country is added before the data because ReadLossBlock files the numbers under
            // the country it has seen last.
            block->Add(new CLSymbol(kKeywordCountry, new CLIdentifier(tag && *tag ? tag : "MIN")));
            auto* data = new CLSList;
            for (float value : losses[kind][country]) data->Add(new CLFloat(value));
            block->Add(new CLSymbol(kKeywordData, data));
            list->Add(new CLSymbol(kKeywordInflictedLosses + kind, block));
        }
    }
    for (auto it = leaderPool.Begin(); it.IsValid();)
        if (CVQLeader* leader = it.Next().Get()) list->Add(new CLSymbol(kKeywordLeader, leader->ToScript()));
    // Tech teams save themselves once their kind can; until then they are not written.
    for (auto it = techTeamPool.Begin(); it.IsValid();)
        if (auto* scripter = dynamic_cast<CLScripter*>(it.Next().Get()))
            list->Add(new CLSymbol(kKeywordTechTeam, scripter->ToScript()));
    return list;
}
