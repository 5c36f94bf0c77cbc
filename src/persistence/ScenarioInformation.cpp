/*
 * Turns the header block of a scenario or saved game into a CVQScenarioInformation and back into
 * script form for a save, and keeps hold of the header in use. Read walks the block pair by pair
 * and hands a nation block to ReadNation, which takes its defaults from the start year, so the
 * start date has to stand before the nations. ToScript builds the block from the header together
 * with the settings, the clock, the game and the identity counters, in an order that Read can take
 * back. g_scenarioInformation only points at the header; its owner is g_global or, without one,
 * g_ownedInformation.
 */
#include "persistence/ScenarioInformation.h"

#include "frontend/FrontendScenario.h"

#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "persistence/Game.h"
#include "persistence/ScriptReader.h"
#include "persistence/VersionRecord.h"
#include "persistence/ScriptPair.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cctype>

CVQScenarioInformation* g_scenarioInformation = nullptr;

namespace {

// The header of a game read while no rules object holds it.
std::unique_ptr<CVQScenarioInformation> g_ownedInformation;

bool KeyIs(const CScriptReader& reader, const char* name) { return EqualNoCase(reader.GetKey().GetText(), name); }

bool IsTextValue(const CToken& value) { return value.Is(kTokenWord); }

// Whatever is not the word yes counts as no, so "tutorial = 1" leaves the flag at 0.
bool IsYesWord(const CToken& value) { return value.Is(kKeywordYes); }

// Text that does not begin with a number gives 0, not an error: "set_difficulty = hard" stores 0,
// which differs from an option left unset (-1).
int NumberOf(const CToken& value) { return ParseScriptInt(value.GetText()); }

// The name of the player who plays the nation: in a network game the first player of the table
// who chose it and has not left (every machine holds the host's table, names included, so their
// saves stay equal); otherwise this machine's player.
std::string PlayerNameOf(int countryId) {
    if (g_peer && g_peer->m_networkGame) {
        // The clamp keeps the loop within kMaxPlayers whatever count the peer holds.
        const int used = std::clamp(g_peer->m_playerCount, 0, kMaxPlayers);
        for (int i = 0; i < used; ++i) {
            const SPlayerSlot& slot = g_peer->m_slots[i];
            if (slot.hasName && !slot.left && slot.country == countryId) return slot.name;
        }
        // There is no fallback to this machine's own name here: it would differ from peer to peer,
        // and so would the saves.
        return std::string();
    }
    return g_settings ? g_settings->GetPlayerName() : std::string();
}

// "Germany : Hans" for a nation a player plays, so that the single-player page and the lobby
// choose it again for the same player when the game is loaded; empty for the others.
std::string PlayerLineOf(int countryId) {
    const char* tag = CountryTagFromId(countryId);
    // The tag is tested for null before the text lookup uses it. A nation without a localised name
    // gets no line at all.
    if (!IsHumanCountry(countryId) || !tag || g_text.IsMissing(tag)) return std::string();
    const std::string player = PlayerNameOf(countryId);
    return player.empty() ? std::string() : std::string(g_text.Lookup(tag)) + " : " + player;
}


// The keys of the header itself besides "name": an option block that meets one has lost its "}".
bool IsHeaderKey(const char* key) {
    // A key that Read learns to take belongs in this list too; otherwise an option block that lost
    // its brace would not recognise it as the header going on.
    static constexpr const char* kKeys[] = {
        "set_ai_aggresive", "set_difficulty", "set_gamespeed", "share_country", "democracy_war", "ictakeover",
        "teamtakeover", "historicaldeaths", "historicalevents", "startdate", "enddate", "selectable", "tutorial",
        "combat", "free", "saved", "optionfile", "tutorialfile", "optionmode", "startyear", "endyear", "option",
        "id", "desc", "picture", "which"};
    for (const char* known : kKeys)
        if (EqualNoCase(key, known)) return true;
    // A country tag also opens an entry of the header, so it ends a damaged option just as the
    // listed keys do.
    return CountryIdFromTag(key) >= 1;
}

bool LessNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which accented letters have where char is signed.
        const int x = std::tolower(static_cast<unsigned char>(*a));
        const int y = std::tolower(static_cast<unsigned char>(*b));
        // Stops at the first difference or at the common end. Equal texts give false, as a sort's
        // ordering must; "Iran" comes before "Iraq" because n is less than q, and a text comes
        // before its own extension because its terminator is 0.
        if (x != y || x == 0) return x < y;
    }
}

// The player slots whose identity types a saved game's header lists.
constexpr int kMaxIdentityPlayers = 32;

int LocalPlayerNumber() { return g_network ? g_network->GetLocalPlayerNumber() : 0; }

// Puts the tag in place of the first "%s" only: "%s_41_DESC" with "GER" gives "GER_41_DESC". A
// pattern without "%s" comes back unchanged.
std::string Format(const char* pattern, const char* tag) {
    std::string text = pattern;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, tag);
    return text;
}

}  // namespace

int EndYearFromValue(int value) {
    // The index is the end-date choice, so 2 gives 1952. Numbers outside 0 to 4, negative ones
    // included, pass through: 1950 stays 1950.
    static constexpr int kYears[5] = {1940, 1946, 1952, 1958, 1964};
    return value >= 0 && value < 5 ? kYears[value] : value;
}

void CVQSelectableNation::SetCountry(int id, int startYear) {
    countryId = id;
    const char* tag = CountryTagFromId(id);
    const char* yearKey = nullptr;
    // The tests run from the latest year down, so a start year takes the nearest earlier set of
    // texts: 1943 uses the 41 key and 1940 the 39 key. The 36 key needs exactly 1936; 1937, 1938
    // and years before 1936 have no key of their own and go to the general one.
    if (startYear >= 1945)
        yearKey = "%s_45_DESC";
    else if (startYear == 1944)
        yearKey = "%s_44_DESC";
    else if (startYear >= 1941)
        yearKey = "%s_41_DESC";
    else if (startYear >= 1939)
        yearKey = "%s_39_DESC";
    else if (startYear == 1936)
        yearKey = "%s_36_DESC";
    desc = yearKey ? Format(yearKey, tag) : std::string();
    // A nation without a text for its period falls back to the general key, so desc may name a key
    // that the start year alone would not suggest.
    if (!yearKey || g_text.IsMissing(desc.c_str())) desc = Format("%s_DESC", tag);
    countrytactics = desc;
    picture = Format("scenarios\\data\\propaganda_%s.bmp", tag);
    if (!DataFileExists(picture)) picture = "scenarios\\data\\propaganda_min.bmp";
}

// Expects countryId to be set already, since the defaults come from it. Repeated vpcondition
// entries add up, while for the other fields a later entry replaces the earlier one. The answer is
// 0 in every case; an unknown key ends in Fail.
int CVQSelectableNation::ReadNation(CScriptReader& reader, int startYear) {
    vpcondition.clear();
    // The defaults go in before the loop so that the block's own desc, picture and countrytactics
    // override them. Done afterwards, this call would wipe what the file says.
    SetCountry(countryId, startYear);
    while (reader.NextPair()) {
        const CToken& value = reader.GetValue();
        if (KeyIs(reader, "avi")) {
            avi = value.GetText();
        } else if (KeyIs(reader, "songs")) {
            songs = value.GetText();
        } else if (KeyIs(reader, "countrytactics")) {
            countrytactics = value.GetText();
        } else if (KeyIs(reader, "desc") || KeyIs(reader, "scenariotactics")) {
            // Both keys set the same field. A value of another token kind is passed over and the
            // default key stays.
            if (IsTextValue(value)) desc = value.GetText();
        } else if (KeyIs(reader, "picture")) {
            // A picture must stay among the game's files.
            if (IsTextValue(value) && IsSafeDataPath(value.GetText())) picture = value.GetText();
        } else if (KeyIs(reader, "playername")) {
            if (IsTextValue(value)) playername = value.GetText();
        } else if (KeyIs(reader, "vpcondition")) {
            // Conditions past the seventh are dropped without a message, and the rest of the block
            // reads on.
            if (value.Is(kTokenNumber) && vpcondition.size() < kMaxVictoryConditions)
                vpcondition.push_back(NumberOf(value));
        } else if (KeyIs(reader, "countrydifficulty")) {
            countrydifficulty = NumberOf(value);
        } else if (KeyIs(reader, "countryeconomy")) {
            countryeconomy = NumberOf(value);
        } else if (KeyIs(reader, "countrymilitary")) {
            countrymilitary = NumberOf(value);
        } else if (KeyIs(reader, "countrydiplomacy")) {
            countrydiplomacy = NumberOf(value);
        } else if (KeyIs(reader, "bottom")) {
            bottom = IsYesWord(value) ? 1 : 0;
        } else {
            reader.Fail("Selectable Nation : Unexpected field");
        }
    }
    return 0;
}

CLSList* CVQSelectableNation::NationToScript() const {
    auto* list = new CLSList;
    list->Add(Pair("songs", new CLString(songs.c_str())));
    list->Add(Pair("desc", new CLString(desc.c_str())));
    list->Add(Pair("picture", new CLString(picture.c_str())));
    list->Add(Pair("countrytactics", new CLString(countrytactics.c_str())));
    // The flag and the player name are written only when set. Read starts from a fresh nation, so
    // a missing entry comes back as 0 and as an empty name.
    if (bottom) list->Add(Pair("bottom", YesNo(true)));
    if (!playername.empty()) list->Add(Pair("playername", new CLString(playername.c_str())));
    return list;
}

CVQScenarioInformation::CVQScenarioInformation() = default;

CVQScenarioInformation::~CVQScenarioInformation() = default;

bool CVQScenarioInformation::HasNation(int countryId) const { return GetNation(countryId) != nullptr; }

// Takes any number: an id out of range and an empty slot both give null. The nation stays owned by
// the header, so the pointer is good only until DeleteNations or a later block for the same
// country frees it.
CVQSelectableNation* CVQScenarioInformation::GetNation(int countryId) const {
    if (countryId < 0 || countryId >= kCountryCount) return nullptr;
    return m_nations[static_cast<size_t>(countryId)].get();
}

// Only the nation objects go. playerNations and nationCount keep their values, so code that walks
// playerNations has to expect null from GetNation, as ToScript does.
void CVQScenarioInformation::DeleteNations() {
    for (auto& nation : m_nations) nation.reset();
}

void CVQScenarioInformation::MoveNation(int newId, int oldId) {
    // GetNation refuses an old id that is out of range or has no nation; the new id needs its own
    // range check because it is used as an index below.
    if (newId == oldId || !GetNation(oldId) || newId < 0 || newId >= kCountryCount) return;
    // A filled target would lose its nation: the move is refused.
    if (GetNation(newId)) return;
    m_nations[static_cast<size_t>(newId)] = std::move(m_nations[static_cast<size_t>(oldId)]);
    // The texts and picture are picked anew for the new country, so any the file gave for the old
    // one are lost. The other fields, such as songs and playername, move along unchanged.
    m_nations[static_cast<size_t>(newId)]->SetCountry(newId, GetStartYear());
    // Entries past the player slots keep the old id. With playerNations {3, 7}, moving 7 to 9
    // leaves {3, 9}, so the player who held the second slot still holds it. nationCount needs no
    // change, as one slot empties and one fills.
    const size_t slots = std::min(playerNations.size(), static_cast<size_t>(kPlayerSlots));
    for (size_t i = 0; i < slots; ++i)
        if (playerNations[i] == oldId) playerNations[i] = newId;
}

int CVQScenarioInformation::Read(CScriptReader& reader) {
    combat = 0;
    m_tutorial = 0;
    tutorialfile.clear();
    saved = 0;
    optionmode = 0;
    // An option the header does not name ends as kUnsetOption, so it can be told from one that the
    // header sets to 0.
    for (int* option : {&set_ai_aggresive, &set_difficulty, &set_gamespeed, &share_country, &democracy_war,
                        &ictakeover, &teamtakeover, &historicaldeaths, &historicalevents})
        *option = kUnsetOption;
    struct SPreset {
        const char* key;
        int CVQScenarioInformation::*field;
    };
    // Pairs a key with the member it fills. A new preset needs an entry here, one in the reset
    // above and one in IsHeaderKey.
    static constexpr SPreset kPresets[] = {
        {"set_ai_aggresive", &CVQScenarioInformation::set_ai_aggresive},
        {"set_difficulty", &CVQScenarioInformation::set_difficulty},
        {"set_gamespeed", &CVQScenarioInformation::set_gamespeed},
        {"share_country", &CVQScenarioInformation::share_country},
        {"democracy_war", &CVQScenarioInformation::democracy_war},
        {"ictakeover", &CVQScenarioInformation::ictakeover},
        {"teamtakeover", &CVQScenarioInformation::teamtakeover},
        {"historicaldeaths", &CVQScenarioInformation::historicaldeaths},
        {"historicalevents", &CVQScenarioInformation::historicalevents},
    };
    bool generatorSet = false;
    std::vector<CParseOption> declaredOptions;
    while (reader.NextPair()) {
        const CToken& value = reader.GetValue();
        // Kept before any branch runs, because reading a nested block through the same reader
        // replaces its current key and value.
        const bool block = value.Is(kTokenOpenBrace);
        const SPreset* preset = nullptr;
        for (const SPreset& p : kPresets)
            if (KeyIs(reader, p.key)) preset = &p;
        if (preset) {
            this->*(preset->field) = NumberOf(value);
        } else if (KeyIs(reader, "name")) {
            if (IsTextValue(value)) name = value.GetText();
        } else if (KeyIs(reader, "startdate")) {
            if (block) startdate.Read(reader);
        } else if (KeyIs(reader, "enddate")) {
            // The end date comes in two forms. A block gives its year; a number goes through
            // EndYearFromValue, so 3 means 1958 and 1950 means itself. ToScript writes the number
            // form.
            if (block) {
                CGameDate end;
                end.Read(reader);
                endYear = end.GetYear();
            } else {
                endYear = EndYearFromValue(NumberOf(value));
            }
        } else if (KeyIs(reader, "selectable")) {
            if (block) reader.ReadCountryTagList(selectable);
        } else if (KeyIs(reader, "tutorial")) {
            m_tutorial = IsYesWord(value) ? 1 : 0;
        } else if (KeyIs(reader, "combat")) {
            combat = IsYesWord(value) ? 1 : 0;
        } else if (KeyIs(reader, "free")) {
            free = IsYesWord(value) ? 1 : 0;
        } else if (KeyIs(reader, "saved")) {
            saved = 1;
        } else if (KeyIs(reader, "optionfile") || KeyIs(reader, "tutorialfile")) {
            // Game files travel between machines: a name that could leave the data folders is not taken.
            if (IsTextValue(value) && IsSafeDataPath(value.GetText()))
                (KeyIs(reader, "optionfile") ? optionfile : tutorialfile) = value.GetText();
        } else if (KeyIs(reader, "optionmode") || KeyIs(reader, "startyear") || KeyIs(reader, "endyear")) {
            optionmode = NumberOf(value);
        } else if (KeyIs(reader, "option")) {
            // A value that opens no block has nothing to read past, so the loop goes straight on
            // to the next pair.
            if (!block) continue;
            // A damaged option is dropped; the rest of the header reads on as written.
            CParseOption option;
            if (option.Read(reader, IsHeaderKey) == 0) declaredOptions.push_back(std::move(option));
        } else if (KeyIs(reader, "id")) {
            CVQID id;
            if (block) ReadID(id, reader);
            // The file's objects number on after the host's; this peer's own numbering goes on
            // after its own once the world is set up.
            if (id.type == kIdTypeFirstDynamic) {
                // Remembered so that the fallback after the loop does not start the generator over
                // what the file gave.
                SetIDGenerator(id, 0);
                generatorSet = true;
            }
            // A peer's own type is the first dynamic type plus its player number: player 2 picks
            // out the entry of type kIdTypeFirstDynamic + 2. Player 0 has the first type itself,
            // which the test above deals with.
            if (LocalPlayerNumber() > 0 && id.type == kIdTypeFirstDynamic + LocalPlayerNumber())
                RememberPlayerIdentityCounter(id.id);
        } else if (KeyIs(reader, "desc") || KeyIs(reader, "picture") || KeyIs(reader, "which")) {
            // The values are not kept, but a block still has to be read past, or its inner pairs
            // would be taken for keys of the header.
            if (block) reader.SkipBlock();
        } else {
            int countryId = CountryIdFromTag(reader.GetKey().GetText());
            // Fail does not return, so the code below can count on a known country and an open
            // block.
            if (countryId < 1 || !block) reader.Fail("ScenarioInfo : Unexpected field");
            // A nation the front end replaced stays replaced when the header is read again.
            const int replacement = GetNationReplacement(static_cast<int>(playerNations.size()));
            if (replacement > 0 && replacement < kCountryCount && !m_nations[static_cast<size_t>(replacement)])
                countryId = replacement;
            // A tag named twice keeps its later block; the earlier nation is freed.
            auto nation = std::make_unique<CVQSelectableNation>();
            nation->countryId = countryId;
            nation->ReadNation(reader, GetStartYear());
            auto& slot = m_nations[static_cast<size_t>(countryId)];
            // Only a country new to the header counts and gets a position. Blocks for GER, FRA and
            // GER again give two nations, with GER still first.
            if (!slot) {
                ++nationCount;
                playerNations.push_back(countryId);
            }
            slot = std::move(nation);
        }
    }
    // Handed over in one call after the loop, with an empty list when the header declares no
    // options.
    if (g_settings) g_settings->RefillOptions(declaredOptions);
    // A stable sort keeps countries with equal names in the order of the file.
    std::stable_sort(selectable.begin(), selectable.end(), [](int a, int b) {
        return LessNoCase(CountryNameFromId(a), CountryNameFromId(b));
    });
    // Starts from a default identity only when the file named no generator and none is running; a
    // counter already in use must not go back, or identities would be given out twice.
    if (!generatorSet && g_nextDynamicId.IsNull()) SetIDGenerator(CVQID(), 0);
    return 0;
}

// Not const: it stores the new optionfile and refreshes the nations' player names in the header as
// it writes them.
CLSList* CVQScenarioInformation::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("name", new CLString(name.c_str())));
    list->Add(Pair("which", new CLString(GetVersionRecord().text.data())));
    list->Add(Pair("tutorial", YesNo(m_tutorial != 0)));
    // A saved lesson goes on with its own script, not the default one.
    if (!tutorialfile.empty()) list->Add(Pair("tutorialfile", new CLString(tutorialfile.c_str())));
    // The save's start date is the day it was made. It is written ahead of the nation blocks,
    // which need its year when Read meets them.
    const CGameDate now = g_gameClock ? g_gameClock->GetDate() : startdate;
    list->Add(Pair("startdate", now.ToScript()));
    list->Add(Pair("saved", YesNo(true)));
    list->Add(Pair("combat", YesNo(combat != 0)));
    list->Add(Pair("free", YesNo(free != 0)));
    list->Add(Pair("optionmode", new CLInteger(optionmode)));
    // Without settings a default-constructed set supplies the numbers, so the same keys are
    // written either way.
    const CSettings fallback;
    const CSettings& settings = g_settings ? *g_settings : fallback;
    list->Add(Pair("set_ai_aggresive", new CLInteger(settings.GetRecordInt(kSettingsAiAggressiveness))));
    list->Add(Pair("set_difficulty", new CLInteger(settings.GetRecordInt(kSettingsDifficulty))));
    list->Add(Pair("set_gamespeed", new CLInteger(settings.GetRecordInt(kSettingsGameSpeed))));
    list->Add(Pair("share_country", new CLInteger(settings.GetRecordInt(kSettingsShareCountry))));
    list->Add(Pair("democracy_war", new CLInteger(settings.GetRecordInt(kSettingsDemocracyWar))));
    // Values up to 4 are written as the choice itself, later ones as a year where g_global can
    // tell it. A choice of 3 is read back as 1958; a choice of 5 with a global end date in 1970 is
    // written as 1970 and read back as that year.
    const int endOption = settings.GetRecordInt(kSettingsEndDate);
    list->Add(Pair("enddate", new CLInteger(endOption > 4 && g_global ? g_global->endDate.GetYear() : endOption)));
    list->Add(Pair("ictakeover", new CLInteger(settings.GetRecordInt(kSettingsIcTakeover))));
    list->Add(Pair("teamtakeover", new CLInteger(settings.GetRecordInt(kSettingsTeamTakeover))));
    list->Add(Pair("historicaldeaths", new CLInteger(settings.GetRecordInt(kSettingsHistoricalDeaths))));
    list->Add(Pair("historicalevents", new CLInteger(settings.GetRecordInt(kSettingsHistoricalEvents))));
    optionfile = (g_game ? g_game->GetPath() : std::string()) + ".cfg";
    list->Add(Pair("optionfile", new CLString(optionfile.c_str())));
    // The scenario's options and their choices go with the game: reading the header refills the
    // list from its blocks, so a game loaded without them would lose every choice.
    for (const CParseOption& option : settings.GetParseOptions()) {
        auto* block = new CLSList;
        block->Add(Pair("tag", new CLString(option.tag.c_str())));
        block->Add(Pair("name", new CLString(option.description.c_str())));
        block->Add(Pair("status", YesNo(option.status != 0)));
        list->Add(Pair("option", block));
    }
    auto* tags = new CLSList;
    for (int id : selectable) tags->Add(new CLID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id))));
    list->Add(Pair("selectable", tags));
    // One entry per player's identity type in use, with the highest id given out of it: each
    // peer loading the game numbers on after its own. This machine's own is its counter.
    CVQID inUse[kMaxIdentityPlayers];
    InitDynamicTypes(inUse, kMaxIdentityPlayers);
    // The entry is a copy, so correcting its id leaves the table alone. A type whose highest id is
    // 0 has given nothing out and gets no entry.
    for (CVQID entry : inUse) {
        if (entry.type == g_nextDynamicId.type && !g_nextDynamicId.IsNull()) entry.id = g_nextDynamicId.id;
        if (entry.id <= 0) continue;
        auto* id = new CLSList;
        id->Add(new CLSymbol(kKeywordType, new CLInteger(entry.type)));
        id->Add(new CLSymbol(kKeywordId, new CLInteger(entry.id)));
        list->Add(new CLSymbol(kKeywordId, id));
    }
    // Follows playerNations because Read rebuilds that list from the order of the blocks, and with
    // it the player slots. Nations whose country object does not exist are left out.
    for (int countryId : playerNations) {
        CVQSelectableNation* nation = GetNation(countryId);
        if (!nation || !GetCountry(countryId)) continue;
        // Set anew at each save: a nation that no player holds any longer gets an empty name, and
        // NationToScript then omits the entry.
        nation->playername = PlayerLineOf(countryId);
        list->Add(Pair(CountryTagFromId(countryId), nation->NationToScript()));
    }
    return list;
}

void ReplaceScenarioInformation(std::unique_ptr<CVQScenarioInformation> information) {
    // Taken before the move, since the unique_ptr is null afterwards. The old header is freed
    // below, when the global pointer already shows the new one.
    g_scenarioInformation = information.get();
    if (g_global) {
        g_global->scenarioInformation = std::move(information);
        // Only one owner may hold a header, so one kept from the time without rules is dropped
        // here.
        g_ownedInformation.reset();
    } else {
        g_ownedInformation = std::move(information);
    }
}

void DeleteScenarioInformation() {
    // An owner lets go only of the header the global pointer shows; a different one it may hold
    // stays. The pointer is cleared last because both comparisons need it.
    if (g_global && g_global->scenarioInformation.get() == g_scenarioInformation) g_global->scenarioInformation.reset();
    if (g_ownedInformation.get() == g_scenarioInformation) g_ownedInformation.reset();
    g_scenarioInformation = nullptr;
}

uint8_t GetScenarioInformationFlag() { return g_scenarioInformation ? g_scenarioInformation->m_tutorial : 0; }

uint8_t GetScenarioSavedFlag() { return g_scenarioInformation && g_scenarioInformation->saved ? 1 : 0; }
