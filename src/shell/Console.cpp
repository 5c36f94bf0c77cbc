/*
 * Edits one input line from key-up events while the console is open and runs it as a command.
 * Execute records the line in the history, splits it into words and hands them to the first usable
 * row of kConsoleCommands whose word matches; that row's function checks its own arguments and
 * answers through Print. The history is kept newest first and mixes typed lines (kind 0) with
 * others, so recall has to count past those. Error lines go both to the history and to a ring that
 * can be read back. Commands look up the local country when they run and must allow for null.
 */
#include "shell/Console.h"

#include "ai/AIKing.h"
#include "ai/AIPlan.h"
#include "ai/AIRequest.h"
#include "ai/TickSampler.h"
#include "ai/operations/General.h"
#include "core/Diagnostics.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "scripted/GameEvent.h"
#include "shell/CheatSwitches.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <string_view>

CConsole* g_console = nullptr;

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyReturn = 13;
constexpr int kCaretWidth = 8;
constexpr int kCaretHeight = 16;
// These texts are print formats: a doubled percent sign comes out as one, which leaves marks such
// as %007 in the shown line.
constexpr const char* kUnknownCommand = "%%007?unknown %%006command %%005error\n";
constexpr const char* kNotNetworkGame = "%%007Not A Network Game\n";
constexpr int kAlienCountry = 163;
constexpr float kStockpileGift = 5000.0f;
constexpr float kMoneyGift = 500.0f;
constexpr float kConvoyShipGift = 100.0f;
constexpr float kDissentGift = 25.0f;

bool SameWord(std::string_view a, std::string_view b) {
    // Only whole words match: "load" does not answer to "loads".
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative values, which a plain char can
    // hold.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The words of a typed line, as "%s" conversions take them. The line is at most 100 characters,
// so every word is bounded by it.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    // Runs of blanks count as one separator, and a blank line gives no words at all, which Execute
    // handles before it looks at the first word.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A "%d" conversion of the word: an optional sign and at least one digit; the rest of the word
// is not read. Values beyond int are held to its range.
bool ReadNumber(const std::string& word, int& value) {
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    // No digit was read: "abc" fails and leaves the caller's value as it was, while "12abc" gives
    // 12.
    if (end == word.c_str()) return false;
    // Where long is wider than int the clamp prevents a wrapped value; where both have the same
    // size, strtol has already stopped at the limits.
    value = static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
    return true;
}

// The words of a line after the command word.
struct SCommandLine {
    std::vector<std::string> words;  // the command word first
    size_t Count() const { return words.size(); }
    // Does no range check, so callers test Count first. Word 0 always exists inside a command,
    // because Execute returns early on a line without words.
    const std::string& Word(size_t i) const { return words[i]; }
    // "%s %d ...": true when the word at i reads as a number.
    bool Number(size_t i, int& value) const { return i < words.size() && ReadNumber(words[i], value); }
};

CVQCountry* LocalCountry() { return CConsole::FindLocalCountry(); }

// Every existing country whose tag is the word, any case, in id order.
std::vector<CVQCountry*> CountriesWithTag(const std::string& tag) {
    // More than one country can match, and the callers differ: RunNuke serves all of them, RunTech
    // takes the last and RunInfo the first.
    std::vector<CVQCountry*> found;
    for (int id = 0; id < kCountryCount; ++id)
        if (CVQCountry* country = GetCountry(id); country && SameWord(CountryTagFromId(id), tag)) found.push_back(country);
    return found;
}

void Toggle(CConsole& console, uint8_t& flag, const char* on, const char* off) {
    // The switch is flipped first, so the text printed describes the new state.
    flag = flag ? 0 : 1;
    console.Print(flag ? on : off);
}

// ---- Network administration

void RunLanguage(CConsole& console, const SCommandLine& line) {
    int language = -1;
    if (!line.Number(1, language) || language < 0 || language >= CText::kLanguageCount) {
        console.Print("%%007usage :  %%077language num should be between 0 - %d\n", CText::kLanguageCount - 1);
        return;
    }
    g_language = language;
    // Loaded before the answer is looked up, so the confirmation already comes in the new
    // language.
    g_text.Load(language);
    console.Print("%s", g_text.Lookup("LANGUAGE"));
}

void RunMessAll(CConsole& console, const SCommandLine& line) {
    if (!g_network || !g_network->IsNetworkGame()) {
        console.Print(kNotNetworkGame);
        return;
    }
    if (line.Count() < 2) {
        console.Print("%%007Usage: %%077messall message\n");
        return;
    }
    CVQChatEventData record;
    record.header.type = APPMSG_CHATSTRING;
    record.header.addressee = g_everyoneID;
    record.sender = g_network->GetLocalPlayerNumber();
    record.addressedPlayer = -1;
    record.audience = 0;
    record.text = line.Word(1).substr(0, CVQChatEventData::kMaxTextLength);
    CVQEvent::PostBroadcast(std::make_unique<CVQChatEvent>(record));
    console.Print("%%070 Message sent to all players\n");
}

// addplayer and removeplayer check their arguments only: groups are not kept.
void RunGroupCommand(CConsole& console, const SCommandLine& line, bool adding) {
    int group = 0;
    // The count is tested first because the tag is read from word 2 further down; the group must
    // be 0 to 9.
    if (line.Count() < 3 || !line.Number(1, group) || group < 0 || group > 9) {
        console.Print(adding ? "%%007Usage: %%077addplayer group COUNTRYTAG\n"
                             : "%%007Usage: %%077removeplayer group COUNTRYTAG\n");
        return;
    }
    if (!g_network || !g_network->IsNetworkGame()) {
        console.Print(kNotNetworkGame);
        return;
    }
    // The id is checked before it indexes g_humanPlayerFlags below.
    const int id = CountryIdFromTag(line.Word(2).c_str());
    if (id <= 0 || !GetCountry(id)) {
        console.Print("%%007 Wrong CountryTAG\n");
        return;
    }
    // Flag 1 marks the local player, as FindLocalCountry reads it; only countries flagged 2 pass
    // here, which the messages set apart from AI and local ones.
    if (g_humanPlayerFlags[id] != 2) {
        console.Print(adding ? "%%007 Can't add ai or local player in group\n"
                             : "%%007 Can't remove ai or local player from group\n");
        return;
    }
    console.Print(adding ? "%%070player added to group %%550#%d\n" : "%%070player has been removed from group %%550#%d\n",
                  group);
}

void RunAddPlayer(CConsole& console, const SCommandLine& line) { RunGroupCommand(console, line, true); }
void RunRemovePlayer(CConsole& console, const SCommandLine& line) { RunGroupCommand(console, line, false); }

void RunListPlayers(CConsole& console, const SCommandLine&) {
    const SPlayerSlot* slots = g_network ? g_network->GetPlayerSlots() : nullptr;
    if (!g_network || !g_network->IsNetworkGame() || !slots) {
        console.Print(kNotNetworkGame);
        return;
    }
    console.Print("%%070Name        %%770Tag       %%707Country");
    // Walks the whole slot table instead of the player count and leaves out slots without a name,
    // so gaps between players do no harm.
    for (int i = 0; i < kMaxPlayers; ++i) {
        const SPlayerSlot& slot = slots[i];
        if (!slot.hasName) continue;
        console.Print("%%070%s        %%770%s       %%707%s", slot.name, CountryTagFromId(slot.country),
                      CountryNameFromId(slot.country));
    }
}

void RunHelp(CConsole& console, const SCommandLine&) {
    static constexpr const char* kHelp[] = {
        "%%070     Help\n",          "%%070----------------\n",
        "%%070creategroup %%077name (0-9)\n", "%%070closegroup %%077(0-9)\n",
        "%%070messall %%077'text'\n", "%%070messgroup %%077'text'\n",
        "%%070addplayer %%077 Group(0-9) CountryTag\n", "%%070removeplayer %%077CountryTag\n",
        "%%070listplayers\n",        "%%070load %%077filename\n",
        "%%070save %%077filename\n", "%%070----------------\n",
        "%%070READY.\n",
    };
    for (const char* line : kHelp) console.Print(line);
}

// A typed game name: one word that stays inside the scenarios folder once "*", "+" and "?"
// are dropped. Empty when it would leave the folder.
std::string ScenarioFileName(const std::string& word) {
    std::string name;
    for (char c : word)
        if (c != '*' && c != '+' && c != '?') name += c;
    // Tested after the characters are dropped, so the check sees the name that will be used.
    // "my*game" becomes "mygame.vqg"; "***", "a/b" and "a\b" give an empty name, which the callers
    // answer with their usage text.
    if (name.empty() || name.find_first_of("\\/") != std::string::npos || !IsSafeDataPath(name)) return {};
    return name + ".vqg";
}

void RunLoad(CConsole& console, const SCommandLine& line) {
    // Word 1 is read only when it exists; a missing word and a refused name both end in the usage
    // text.
    const std::string name = line.Count() < 2 ? std::string() : ScenarioFileName(line.Word(1));
    if (name.empty() || !g_game) {
        console.Print("\n");
        console.Print("%%007Usage : %%077load filename\n");
        return;
    }
    // The world cannot be ended from inside its own input handling: the switch runs at the end
    // of the frame, and the player keeps its country.
    const CVQCountry* own = LocalCountry();
    // Country 0 is passed on when there is no local player.
    g_game->RequestScenarioSwitch(name.c_str(), own ? own->GetIndex() : 0, false);
    console.Print("\n");
}

void RunSave(CConsole& console, const SCommandLine& line) {
    const std::string name = line.Count() < 2 ? std::string() : ScenarioFileName(line.Word(1));
    if (name.empty()) {
        console.Print("\n");
        console.Print("%%007Usage : %%077save filename\n");
        return;
    }
    // No option file goes with a console save.
    const std::string path = "scenarios\\" + name;
    CScriptWriter writer;
    // Each step runs only if the one before succeeded, and WriteSavedGame reports success as 0.
    // Close is part of the test, so a failure at the end of writing also counts as a failed save.
    const bool saved = writer.Open(path.c_str()) && writer.WriteSavedGame() == 0 && writer.Close();
    if (!saved) LogError("The game could not be saved to %s", path.c_str());
    console.Print("\n");
}

void RunNothing(CConsole& console, const SCommandLine&) { console.Print("\n"); }

// ---- Cheats and debugging

void RunTeleport(CConsole& console, const SCommandLine& line) {
    int province = 0;
    // Valid provinces run from 1 to the count less one; 0 is refused.
    if (!line.Number(1, province) || province <= 0 || province >= GetProvinceCount()) {
        console.Print("\n");
        console.Print("%%007Usage : %%077teleport prov\n");
        return;
    }
    // Only the first unit of the selection is moved, directly and without an order to march.
    if (g_player && !g_player->GetSelection().IsEmpty())
        if (CVQUnit* unit = g_player->GetSelection().GetHead()) unit->EnterProvince(province);
    console.Print("\n%%777Ok\n");
}

// Runs a scripted-event or technology command with the failure reasons printed.
struct SReportingErrors {
    explicit SReportingErrors(CConsole& console) : console(console), was(console.IsReportingErrors()) {
        // The previous setting is kept and put back by the destructor, so these objects can be
        // nested and an early return cannot leave reporting switched on.
        console.SetReportErrors(true);
    }
    ~SReportingErrors() { console.SetReportErrors(was); }
    CConsole& console;
    bool was;
};

void RunEvent(CConsole& console, const SCommandLine& line) {
    int eventId = 0;
    if (!line.Number(1, eventId)) {
        console.Print("\n%%007Usage :  %%077event eid (cid)\n");
        return;
    }
    // Takes at most the two words after the command word. "event 12 ABC x" passes "12" and "ABC";
    // "event 12" passes "12" alone. The number test above ensures that there are at least two
    // words, so the range cannot be reversed.
    std::vector<std::string> arguments(line.words.begin() + 1, line.words.begin() + std::min<size_t>(line.Count(), 3));
    std::string usage;
    {
        SReportingErrors reporting(console);
        // Runs inside its own block so that the old reporting setting is back before the result is
        // printed. An empty result means there is no usage text to show.
        usage = RunEventConsoleCommand(arguments);
    }
    console.Print(usage.empty() ? "\n" : usage.c_str());
}

void RunAlienAttack(CConsole& console, const SCommandLine& line) {
    int id = 0;
    // A word that is no number gives a null province, which leads to the same empty answer as an
    // id that does not fit.
    CProvince* province = line.Number(1, id) ? GetProvince(id) : nullptr;
    const CVQCountry* own = LocalCountry();
    // The target must be land and must not be the local player's own capital.
    if (province && id > 0 && province->IsLand() && !(own && own->capital == id)) {
        // One fixed country id is used, so the command works only while that country does not
        // exist.
        if (GetCountry(kAlienCountry)) {
            console.Print("\n%%007But they are already here!\n");
            return;
        }
        CVQCountry* owner = GetCountry(province->GetOwnerId());
        // Read first: the new country takes the province over.
        const int defender = province->GetControllerId();
        if (owner) {
            // The record names one former owner and one first province: the owner's identity goes
            // into entry 1, and the province id is the one that was typed.
            auto create = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_COUNTRY_, owner->GetID(), 1);
            create->SetI32(Rec::kCreateNew, kAlienCountry)
                .SetI32(Rec::kCreateOwner, owner->GetIndex())
                .SetU16(Rec::kCreateCount, 1)
                .SetU16(Rec::CreateOwnerTypeAt(1), owner->GetID().type)
                .SetI32(Rec::CreateOwnerIdAt(1), owner->GetID().id)
                .SetI32(Rec::kCreateFirstProvince, id);
            // Processed at once and not queued, because the next line needs the new country to
            // exist already.
            CVQEvent::ProcessBroadcastNow(std::move(create));
            // Looked up again, since the creation may not have produced the country. War is
            // declared on whoever controlled the province before, who need not be its owner.
            if (CVQCountry* aliens = GetCountry(kAlienCountry)) aliens->RequestDeclareWar(defender);
        }
    }
    console.Print("\n");
}

void RunTech(CConsole& console, const SCommandLine& line) {
    int technology = 0;
    if (!line.Number(1, technology)) {
        console.Print("\n%%007Usage :  %%077tech eid (cid)\n");
        return;
    }
    CVQCountry* country = LocalCountry();
    // The tag is optional. With several matches the last one counts, and an unknown tag leaves the
    // local country as the target.
    if (line.Count() >= 3)
        if (const auto tagged = CountriesWithTag(line.Word(2)); !tagged.empty()) country = tagged.back();
    if (country) {
        SReportingErrors reporting(console);
        auto steal = std::make_unique<CVQIntEvent>(_CVQEVT_STEAL_TECH_, country->GetID(), technology);
        // Handled before the reporting object goes out of scope, so reasons for a failure are
        // still printed.
        CVQEvent::ProcessNow(std::move(steal));
    }
    console.Print("\n");
}

void RunRevolt(CConsole& console, const SCommandLine& line) {
    int id = 0;
    // The range is tested before the province is fetched, and a province without an owner starts
    // no revolt.
    if (line.Number(1, id) && id > 0 && id < GetProvinceCount())
        if (const CProvince* province = GetProvince(id); province && province->GetOwnerId() > 0) StartRevolt(id);
    console.Print("\n");
}

void RunAcceptAll(CConsole& console, const SCommandLine&) {
    g_aiAlwaysAccepts = !g_aiAlwaysAccepts;
    console.Print(g_aiAlwaysAccepts ? "[CHEAT] AI now folds to all demands and suggestions!\n"
                                    : "[CHEAT] AI no longer folds to all demands and suggestions!\n");
}

void RunFullControl(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatFullControl, "[CHEAT ON] You have now total control!\n",
           "[CHEAT OFF] You have lost total control!\n");
}
void RunShowId(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatShowProvinceIds, "[CHEAT ON] Province ID's now shown!\n", "[CHEAT ON] Province ID's off!\n");
}
void RunShowXY(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatShowCoordinates, "[CHEAT ON] Coordinates now shown!\n", "[CHEAT ON] Coordinates off!\n");
}
void RunHandsOff(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatHandsOff, "[CHEAT ON] Hand Offs!\n", "[CHEAT OFF] Hands Off!\n");
}
void RunNoFog(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatNoFog, "[CHEAT ON] The fog of war is now gone!\n",
           "[CHEAT OFF] A misty fog of war suddenly appears!\n");
    // Visibility worked out under the old setting has to be thrown away, or the switch would not
    // show on the map straight away.
    if (g_player) g_player->InvalidateVisibility();
}
void RunDebugAI(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatDebugAI, "[CHEAT ON] AI info displayed!\n", "[CHEAT OFF] AI info hidden!\n");
}
void RunNoRevolts(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatNoRevolts, "[CHEAT ON] All rebels have been defeated!\n",
           "[CHEAT OFF] Rebels are hiding in the closet again!\n");
}
void RunNoWar(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatNoWar, "[CHEAT ON] The AI is a chicken and won't declare war!\n",
           "[CHEAT OFF] The AI gets courageous and may declare war again!\n");
}
void RunFreedom(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatFreedom, "[CHEAT ON] You can now do any reform you like!\n",
           "[CHEAT OFF] You can no longer change your country freely!\n");
}
void RunViewTech(CConsole& console, const SCommandLine&) {
    Toggle(console, g_cheatViewTech, "[CHEAT ON] You can now see all other nations techresearch!\n",
           "[CHEAT OFF] You can no longer see other nations techresearch!\n");
}

// Adapts functions without parameters to the signature the command table needs.
void RunStatistics(CConsole& console, void (*command)()) {
    command();
    console.Print("\n");
}
void RunJStart(CConsole& console, const SCommandLine&) { RunStatistics(console, ConsoleJStart); }
void RunAStart(CConsole& console, const SCommandLine&) { RunStatistics(console, ConsoleAStart); }
void RunFStart(CConsole& console, const SCommandLine&) { RunStatistics(console, ConsoleFStart); }
void RunJStop(CConsole& console, const SCommandLine&) { RunStatistics(console, ConsoleJStop); }
void RunAStop(CConsole& console, const SCommandLine&) { RunStatistics(console, ConsoleAStop); }
void RunFStop(CConsole& console, const SCommandLine&) { RunStatistics(console, ConsoleFStop); }

void RunDifRules(CConsole& console, const SCommandLine&) {
    CVQCountry* country = LocalCountry();
    if (!country) {
        console.Print("\n");
        return;
    }
    // The event is chosen from the state before the change; it is processed at once, so the
    // message below already reads the new state.
    const uint16_t type = country->godMode ? _CVQEVT_DISABLE_GODMODE_ : _CVQEVT_ENABLE_GODMODE_;
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQGenericEvent>(type, country->GetID()));
    console.Print(country->godMode ? "[CHEAT ON] Playing like a god (Orvel Tamsin#22)!\n"
                                   : "[CHEAT OFF] Playing like everybody else...\n");
}

// The stockpile gifts: the resource index (-1 manpower), the amount and the thanks.
struct SGift {
    // The word must also have a row in kConsoleCommands that leads to RunGift: Execute matches
    // there first, and RunGift then finds the gift by the same word.
    const char* word;
    int resource;
    float amount;
    const char* thanks;
};
constexpr SGift kGifts[] = {
    {"manpower", -1, kStockpileGift, "[CHEAT] Yeah, gimme those men!\n"},
    {"oil", kResourceOil, kStockpileGift, "[CHEAT] Thanks for the oil!\n"},
    {"metal", kResourceMetal, kStockpileGift, "[CHEAT] Thanks for the metal!\n"},
    {"energy", kResourceEnergy, kStockpileGift, "[CHEAT] Thanks for the energy!\n"},
    {"rare", kResourceRareMaterials, kStockpileGift, "[CHEAT] Thanks for the rare materials!\n"},
    {"supplies", kResourceSupplies, kStockpileGift, "[CHEAT] Thanks for the supplies!\n"},
    {"money", kResourceMoney, kMoneyGift, "[CHEAT] Thanks for the dough!\n"},
};

void RunGift(CConsole& console, const SCommandLine& line) {
    CVQCountry* country = LocalCountry();
    for (const SGift& gift : kGifts) {
        if (!SameWord(gift.word, line.Word(0))) continue;
        // Without a local country nobody receives the gift, and the answer is a blank line.
        if (!country) break;
        // A negative index means manpower, which is added by its own call and not through the
        // stockpile.
        if (gift.resource < 0)
            country->AddManpower(gift.amount);
        else
            country->AddToStockpile(gift.amount, gift.resource);
        console.Print(gift.thanks);
        return;
    }
    console.Print("\n");
}

void RunNuke(CConsole& console, const SCommandLine& line) {
    // Without a tag the bomb goes to the local country. With one, each country that carries the
    // tag gets a bomb and a line of its own, and an unknown tag only prints a blank line.
    if (line.Count() < 2) {
        if (CVQCountry* country = LocalCountry()) {
            ++country->nuke;
            console.Print("[CHEAT] Thanks for the nuclear bomb!\n");
            return;
        }
        console.Print("\n");
        return;
    }
    for (CVQCountry* country : CountriesWithTag(line.Word(1))) {
        ++country->nuke;
        console.Print("[CHEAT] %s is happy with the nuclear bomb!\n", CountryNameFromId(country->GetIndex()));
    }
    console.Print("\n");
}

void RunConvoyShips(CConsole& console, const SCommandLine& line) {
    CVQCountry* country = LocalCountry();
    // One function serves two table rows, so the typed word decides. The conditional further down
    // yields the chosen field itself, not a copy, so the addition changes the country.
    const bool escorts = SameWord(line.Word(0), "escorts");
    if (!country) {
        console.Print("\n");
        return;
    }
    (escorts ? country->escorts : country->transports) += kConvoyShipGift;
    console.Print(escorts ? "[CHEAT] Thanks for the escorts!\n" : "[CHEAT] Thanks for the transports!\n");
}

void RunDissent(CConsole& console, const SCommandLine&) {
    CVQCountry* country = LocalCountry();
    if (!country) {
        console.Print("\n");
        return;
    }
    // The new total goes through SetDissent and is not written to the field: a dissent of 10 asks
    // for 35.
    country->SetDissent(country->dissent + kDissentGift);
    console.Print("[CHEAT] Thanks for the dissent!\n");
}

// The AI report of one country: its king's money, money holders, money requests and generals.
void PrintKingReport(CConsole& console, const CAIKing& king) {
    console.Print("%%777AI King: %d ducats\n", static_cast<int>(king.GetMoney()));
    const auto& holders = king.GetHolders(kRequestMoney);
    console.Print("%%777AI Money Owners: %d agents\n", static_cast<int>(holders.size()));
    int shown = 0;
    // Read from the back of the list, at most two entries; null holders are passed over without
    // using up one of the two places.
    for (auto it = holders.rbegin(); it != holders.rend() && shown < 2; ++it) {
        if (!*it) continue;
        console.Print("%%666%.2f - %s (%.2f ducats)\n", (*it)->GetPriority(), (*it)->TypeName(), (*it)->GetMoney());
        ++shown;
    }
    const auto& requests = king.GetRequests(kRequestMoney);
    // Counts the whole list, including entries the loop below leaves out. With 12 requests of
    // which 3 ask for nothing, the title says 12 and 8 of the other 9 are printed.
    console.Print("%%777AI Money Requests: %d plans\n", static_cast<int>(requests.size()));
    shown = 0;
    for (const auto& request : requests) {
        if (shown >= 8) break;
        // Amounts of practically zero are treated as no request, and a request without a requester
        // has no name or priority to print.
        if (!request || request->amount <= 0.000001f || !request->requester) continue;
        console.Print("%%666%.2f - %s (%.2f ducats)\n", request->requester->GetPriority(), request->requester->TypeName(),
                      request->amount);
        ++shown;
    }
    int plans = 0;
    for (const CAIGeneral* general : king.GetGenerals())
        if (general) plans += general->CountSubPlans();
    // The first number includes null entries of the list; the second adds up sub-plans of the
    // generals that exist.
    console.Print("%%666%d generals with %d plans\n", static_cast<int>(king.GetGenerals().size()), plans);
}

void RunInfo(CConsole& console, const SCommandLine& line) {
    if (line.Count() < 2) {
        console.Print("\n%%007Usage :  %%077info cid\n");
        return;
    }
    const auto tagged = CountriesWithTag(line.Word(1));
    if (tagged.empty()) {
        console.Print("%%007Unknown country!\n");
        return;
    }
    // The report covers a single country: the one with the lowest id among those that carry the
    // tag.
    const CVQCountry* country = tagged.front();
    console.Print("%%777Country: %s\n", CountryNameFromId(country->GetIndex()));
    // Other machines stop after the name; the king's report is given only where the game is
    // authoritative.
    if (!IsAuthoritative()) return;
    // The cast alone is not enough: the country must also be run by the AI at this moment and have
    // a king.
    if (const auto* computer = dynamic_cast<const CVQAI*>(country); computer && computer->IsAI() && computer->king)
        PrintKingReport(console, *computer->king);
}

void RunAI(CConsole& console, const SCommandLine& line) {
    // The file is read only from the "ai" folder: the reader refuses any other path.
    if (line.Count() >= 2)
        if (CVQCountry* country = LocalCountry()) country->ReadAIFile(line.Word(1).c_str(), false);
    console.Print("\n");
}

void RunSaveStats(CConsole& console, const SCommandLine&) {
    console.Print(WriteStatisticsFile("statistics.csv") ? "\n%%077Stats saved to statistics.csv\n"
                                                        : "\n%%007ERROR! File already open.\n");
}

void RunDump(CConsole& console, const SCommandLine& line) {
    // The money requests go to the debugging trace, which shows nothing.
    console.Print(line.Count() < 2 ? "\n%%007Usage :  %%077dump cid\n" : "\n");
}

struct SConsoleCommand {
    const char* word;
    bool refused;  // not there while a network game holds more than one player
    void (*run)(CConsole&, const SCommandLine&);
};

// Execute takes the first row that matches, in any case, so "debugai" finds "debugAI". Several
// rows may share a function, which then tells them apart by word 0. A command that bends the rules
// or changes the world on this machine alone needs the refused mark.
constexpr SConsoleCommand kConsoleCommands[] = {
    {"language", false, RunLanguage},
    {"messall", false, RunMessAll},
    {"addplayer", false, RunAddPlayer},
    {"removeplayer", false, RunRemovePlayer},
    {"listplayers", false, RunListPlayers},
    {"help", false, RunHelp},
    {"load", true, RunLoad},  // ends the game on this machine alone: never with others playing
    {"save", false, RunSave},
    {"goto", false, RunNothing},
    {"at", false, RunNothing},
    {"teleport", true, RunTeleport},
    {"event", true, RunEvent},
    {"alienattack", true, RunAlienAttack},
    {"tech", true, RunTech},
    {"revolt", true, RunRevolt},
    {"acceptall", true, RunAcceptAll},
    {"fullcontrol", true, RunFullControl},
    {"showid", true, RunShowId},
    {"showxy", true, RunShowXY},
    {"handsoff", true, RunHandsOff},
    {"jstart", true, RunJStart},
    {"astart", true, RunAStart},
    {"fstart", true, RunFStart},
    {"jstop", true, RunJStop},
    {"astop", true, RunAStop},
    {"fstop", true, RunFStop},
    {"nofog", true, RunNoFog},
    {"debugAI", true, RunDebugAI},
    {"norevolts", true, RunNoRevolts},
    {"nowar", true, RunNoWar},
    {"difrules", true, RunDifRules},
    {"manpower", true, RunGift},
    {"oil", true, RunGift},
    {"metal", true, RunGift},
    {"energy", true, RunGift},
    {"rare", true, RunGift},
    {"supplies", true, RunGift},
    {"money", true, RunGift},
    {"nuke", true, RunNuke},
    {"freedom", true, RunFreedom},
    {"viewtech", true, RunViewTech},
    {"escorts", true, RunConvoyShips},
    {"transports", true, RunConvoyShips},
    {"dissent", true, RunDissent},
    {"info", true, RunInfo},
    {"ai", true, RunAI},
    {"savestats", true, RunSaveStats},
    {"dump", true, RunDump},
};

}  // namespace

int CConsole::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (event->GetType() == _CVQEVT_TOGGLE_CONSOLE_) {
        m_drawnHeight = kShownHeight;
        m_open = !m_open;
        // Reported as not handled although it was used, so other receivers see the toggle too.
        return kEventNotHandled;
    }
    if (!m_open) {
        // The toggle sets the full height on closing as well; the next event to arrive while the
        // console is closed brings it down to 0, and that stops the drawing.
        m_drawnHeight = 0;
        return kEventNotHandled;
    }
    if (event->GetType() != _CVQEVT_KEYUP_) return kEventNotHandled;
    OnKey(EventValue(event, 0));
    // While the console is open it swallows each key-up, even of keys it has no use for, so typing
    // does not trigger anything behind it.
    return kEventConsumed;
}

void CConsole::OnKey(int key) {
    switch (key) {
        case kKeyUp:
            // m_recall counts back through the typed lines from 1, the newest, and is 0 when none
            // is recalled. After typing A, B and C, Up shows C, then B; Down returns to C and
            // stays there.
            if (m_typedLines > 0 && m_recall < m_typedLines) {
                ++m_recall;
                RecallCommand();
            }
            return;
        case kKeyDown:
            if (m_recall > 1) {
                --m_recall;
                RecallCommand();
            }
            return;
        case kKeyBackspace:
            if (!m_input.empty()) m_input.pop_back();
            return;
        case kKeyReturn:
            // Runs before the input is cleared, because it reads the command from m_input.
            // Resetting the recall makes the next Up start at the newest line again.
            Execute();
            m_recall = 0;
            m_input.clear();
            return;
        default: break;
    }
    // Codes outside 0 to 255 must not reach the cast, which would turn them into some other
    // character. A full line ignores further characters until something is erased.
    if (m_input.size() >= kInputLength || key < 0 || key > 255) return;
    const char c = static_cast<char>(key);
    // The percent sign is not accepted, so typed text cannot contain one of the marks the
    // console's own texts use. Lines handed to Execute as a string do not pass this filter.
    if (std::isalnum(static_cast<unsigned char>(c)) || std::string_view(" ()*+,-./_").find(c) != std::string_view::npos)
        m_input += c;
}

void CConsole::RecallCommand() {
    int n = 0;
    // Walks from the newest line and counts typed ones only, so output and error lines in between
    // do not shift the result. If no line has that number the input stays as it is.
    for (const SHistoryLine& line : m_history)
        if (line.kind == 0 && ++n == m_recall) {
            m_input = line.text.substr(0, kInputLength);
            return;
        }
}

int CConsole::Draw(int) {
    DrawConsole();
    return 0;
}

void CConsole::DrawConsole() {
    if (m_drawnHeight != kShownHeight || !g_backBuffer) return;
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    // At least 1, because the loop below moves up by this height and would never end at 0.
    const int height = std::max(font->GetCellHeight(), 1);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    g_backBuffer->DarkenRect(0, 0, g_backBuffer->GetWidth() / 2, kShownHeight);
    const std::string input = FormatText("%%070%s", m_input);
    // The returned position is where the typed text ends, and the caret is drawn from there.
    const int caretX = font->DrawLeft(input.c_str(), 0, kShownHeight - height, g_backBuffer, white, nullptr);
    int y = kShownHeight - 2 * height;
    for (const SHistoryLine& line : m_history) {
        // Lines fill the area upward from the row above the input, newest at the bottom, and stop
        // before the top row. At a height of 14 the first two sit 28 and 42 above the lower edge.
        if (y <= height) break;
        font->DrawLeft(line.text.c_str(), 0, y, g_backBuffer, white, nullptr);
        y -= height;
    }
    ++m_blink;
    // The counter advances once per draw, so the caret is hidden for four draws and shown for
    // four; its pace follows the frame rate.
    if (m_blink & 4) {
        const uint32_t previous = g_backBuffer->GetLineColour();
        g_backBuffer->SetLineColour(white);
        for (int x = caretX; x < caretX + kCaretWidth; ++x)
            g_backBuffer->DrawLine(x, kShownHeight - kCaretHeight, x, kShownHeight - 1);
        // The back buffer's line colour is shared with other drawing, so it is put back.
        g_backBuffer->SetLineColour(previous);
    }
}

void CConsole::AddErrorLine(std::string line) {
    // The history gets its copy first, because the next line moves the text away.
    PushLine(1, line);
    // The running total picks the place, so once the ring is full each new line overwrites the
    // oldest.
    m_errorLines[static_cast<size_t>(m_errorTotal) % kErrorLineCount] = std::move(line);
    ++m_errorTotal;
}

std::vector<std::string> CConsole::GetErrorLines() const {
    std::vector<std::string> lines;
    const size_t total = static_cast<size_t>(m_errorTotal);
    // Gives the lines oldest first. In a ring of 4 after 6 errors, the walk starts at 2 and reads
    // places 2, 3, 0 and 1.
    const size_t first = total > kErrorLineCount ? total - kErrorLineCount : 0;
    for (size_t i = first; i < total; ++i) lines.push_back(m_errorLines[i % kErrorLineCount]);
    return lines;
}

void CConsole::ClearErrorLines() {
    for (std::string& line : m_errorLines) line.clear();
    // Must be reset along with the texts, since it decides how many are read back and where the
    // next one goes. The copies in the history stay.
    m_errorTotal = 0;
}

void CConsole::PushLine(int kind, std::string text) {
    if (m_history.size() >= kHistoryLineCount) {
        // m_typedLines always equals the number of kind 0 lines in the history, so dropping the
        // oldest line has to lower it if that line was typed.
        if (m_history.back().kind == 0) --m_typedLines;
        m_history.pop_back();
    }
    // Cut to one character less than the print buffer holds, which leaves room for the terminator.
    if (text.size() >= kPrintBufferSize) text.resize(kPrintBufferSize - 1);
    if (kind == 0) ++m_typedLines;
    m_history.insert(m_history.begin(), SHistoryLine{kind, std::move(text)});
    // Dropping a typed line can leave the recall position beyond the last one, so it is pulled
    // back.
    m_recall = std::min(m_recall, m_typedLines);
}

CVQCountry* CConsole::FindLocalCountry() {
    // The first country flagged as the local human decides. The answer is null when there is none,
    // or when the flagged country does not exist.
    for (int id = 0; id < kCountryCount; ++id)
        if (g_humanPlayerFlags[id] == 1) return GetCountry(id);
    return nullptr;
}

void CConsole::Execute(const std::string& line) {
    // Replaces whatever the player was typing, and the input is empty afterwards.
    m_input = line.substr(0, kInputLength);
    Execute();
    m_input.clear();
}

void CConsole::Execute() {
    const std::string line = m_input;
    // Recorded before the command runs, so the command stands ahead of its own output. A blank
    // line is recorded as well and can be recalled.
    PushLine(0, line);
    SCommandLine command{SplitWords(line)};
    if (command.words.empty()) {
        Print("\n");
        return;
    }
    const bool othersPlay = IsMultiplayerSession();
    for (const SConsoleCommand& row : kConsoleCommands) {
        // A refused row is passed over as if it did not exist, so the player sees the
        // unknown-command text and no reason.
        if (row.refused && othersPlay) continue;
        if (!SameWord(row.word, command.Word(0))) continue;
        row.run(*this, command);
        return;
    }
    Print(kUnknownCommand);
}

bool WriteStatisticsFile(const char* path) {
    const std::string target = path ? path : "";
    if (target.empty() || !IsSafeDataPath(target)) return false;
    // Written under a temporary name and renamed only when complete, so a failure halfway leaves
    // an earlier statistics file as it was.
    const std::string temporary = target + ".tmp";
    std::FILE* file = OpenDataFile(temporary, "wb");
    if (!file) return false;
    std::string text = "Tag;Country;TotalIC;Coal;Oil;Steel;RareMaterials;\r\n";
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* country = GetCountry(id);
        if (!country) continue;
        // The values must follow the column titles: energy goes under Coal and metal under Steel,
        // and fractions are cut off. The line ends are spelled out because the file is opened in
        // binary mode.
        text += FormatText("%s;%s;%d;%d;%d;%d;%d;\r\n", CountryTagFromId(id), CountryNameFromId(id), country->ic,
                           static_cast<int>(country->resProduction[kResourceEnergy]),
                           static_cast<int>(country->resProduction[kResourceOil]),
                           static_cast<int>(country->resProduction[kResourceMetal]),
                           static_cast<int>(country->resProduction[kResourceRareMaterials]));
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closed even after a short write. Closing flushes buffered data and can fail itself, so its
    // result counts too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !RenameDataFile(temporary, target)) {
        // The unfinished temporary file is removed whichever of the three steps failed.
        RemoveDataFile(temporary);
        return false;
    }
    return true;
}
