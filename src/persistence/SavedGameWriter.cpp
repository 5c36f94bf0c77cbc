// The saved-game writer: the top-level objects in the order that the reader and the front end's
// listing expect, and the small carry-over file of a scenario switch.
#include "combat/BattleHistory.h"
#include "combat/Combat.h"
#include "ai/AISavedState.h"
#include "ai/Preferences.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "country/Country.h"
#include "events/Scheduler.h"
#include "persistence/Game.h"
#include "persistence/ProvinceBlock.h"
#include "persistence/SavedGame.h"
#include "persistence/SavedCountryFigures.h"
#include "persistence/SavedSupplyUse.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptWriter.h"
#include "persistence/ScriptPair.h"
#include "report/EndOfYearReport.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "engine/Input.h"
#include "shell/Player.h"
#include "shell/Tutorial.h"
#include "world/MapModes.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The countries in the order they were made: the order in which every country hears of each
// game-wide event, and so of the draws of the day. A loaded game makes them in the order they
// are written. A country outside the receiver chain comes after, by id.
std::vector<CVQCountry*> CountriesInOrderMade() {
    // Walks the receiver chain from its head and keeps the countries only: removed nodes and
    // receivers of other kinds turn into null at the cast. An object that the country table does
    // not hold under its own index is left out. If A, B and C were made in that order, the chain
    // gives C, B, A and the reversal restores A, B, C.
    std::vector<CVQCountry*> made;
    if (g_countryObjects)
        for (auto* node = g_countryObjects->GetHeadNode(); node; node = node->next)
            if (auto* country = dynamic_cast<CVQCountry*>(node->removed ? nullptr : node->value))
                if (GetCountry(country->GetIndex()) == country) made.push_back(country);
    // The chain takes each new country at its head.
    std::reverse(made.begin(), made.end());
    // The search through the list already built keeps a country from being listed, and so written,
    // twice.
    for (int id = 0; id < kCountryCount; ++id)
        if (g_countries[id] && std::find(made.begin(), made.end(), g_countries[id]) == made.end())
            made.push_back(g_countries[id]);
    return made;
}

// The live player comes first, then the country noted in the global data, and 0 when there is
// neither.
int PlayerCountryId() { return g_player ? g_player->GetIndex() : (g_global ? g_global->savedCountry : 0); }

}  // namespace

// The notes and figures dropped here outlive a single load. Left in place, they could be put back
// into a game whose own file never held them.
void ResetSavedGameState() {
    g_eventFileNames.clear();
    ForgetComputerPlayerStates();
    ForgetSavedSupplyUse();
    ForgetSavedCountryFigures();
    ForgetSavedProvinceFigures();
}

CLSList* BuildInterfaceBlock() {
    auto* list = new CLSList;
    list->Add(Pair("mouse", g_mousePos.ToScript()));
    list->Add(Pair("map", g_mapCentre.ToScript()));
    list->Add(Pair("mapmode", new CLInteger(g_mapMode)));
    list->Add(Pair("zoom", new CLInteger(g_mapZoom)));
    // The key is written only while the scenario flag is set. A player that is no tutorial, or no
    // player at all, gives 0.
    if (GetScenarioInformationFlag()) {
        const auto* tutorial = dynamic_cast<const CVQTutorial*>(g_player);
        list->Add(Pair("tutorial", new CLInteger(tutorial ? tutorial->GetStartedParts() : 0)));
    }
    // Digit keys 1 to 9, then 0.
    static constexpr const char* kGroupKeys[kUnitGroupCount] = {"group1", "group2", "group3", "group4", "group5",
                                                                "group6", "group7", "group8", "group9", "group0"};
    for (int slot = 0; slot < kUnitGroupCount; ++slot) {
        auto* group = new CLSList;
        // Without a player all ten group keys are still written, each with an empty list.
        if (g_player) {
            // The groups are stored by digit, the keys are written from 1 up: slot 0 takes group
            // 1, slot 8 takes group 9, and slot 9 gives (9 + 1) % 10 = 0, which matches "group0".
            const CList<CVQID>& ids = g_player->m_unitGroups[(slot + 1) % kUnitGroupCount];
            // The loop header has no step of its own because Next moves the iterator on.
            for (auto it = ids.Begin(); it.IsValid();) {
                const CVQID id = it.Next().Get();
                auto* entry = new CLSList;
                entry->Add(new CLSymbol(kKeywordType, new CLInteger(id.type)));
                entry->Add(new CLSymbol(kKeywordId, new CLInteger(id.id)));
                // Each unit becomes an "id" entry that itself holds a type and an id, as both are
                // needed to name it.
                group->Add(new CLSymbol(kKeywordId, entry));
            }
        }
        list->Add(Pair(kGroupKeys[slot], group));
    }
    return list;
}

// Gives 0 when the objects have been written to the end and -2 at the first failure from the
// header on, which leaves a partly written file behind.
int CScriptWriter::WriteSavedGame() {
    const bool network = IsMultiplayerSession();
    CVQScenarioInformation fallback;
    // The shared scenario information is used directly when it exists, so the scenario name set
    // below changes it for the running game too. The local one only lets a header be written when
    // there is none.
    CVQScenarioInformation& header = g_scenarioInformation ? *g_scenarioInformation : fallback;
    if (g_global) header.name = g_global->scenarioName;

    WriteTopLevelObject("name", new CLString(g_global ? g_global->scenarioName.c_str() : ""));
    // A network session saves country 0 and, further down, leaves out the interface block, since
    // both belong to a single player.
    WriteTopLevelObject("saved", new CLID(CVQID(kIdTypeCountry, static_cast<uint16_t>(network ? 0 : PlayerCountryId()))));

    // From the header on, the first failure ends the file.
    auto write = [&](int breaks, const char* key, CLScript* tree) {
        // The tree was already built by the caller and has not yet been handed on when the line
        // breaks fail. Taking a reference and releasing it again frees the tree, which would
        // otherwise leak.
        if (breaks > 0 && WriteTokenRepeated(kTokenLineEnd, breaks) != 0) {
            CLScript::Release(CLScript::AddRef(tree));
            return -2;
        }
        return WriteTopLevelObject(key, tree);
    };
    if (write(0, "header", header.ToScript()) != 0) return -2;
    // The conditions stand before the call on purpose: the tree is built as an argument, so
    // without a global object it is never asked for.
    if (g_global && write(2, "globaldata", g_global->ToScript()) != 0) return -2;
    // One list serves both the unit order below and the country blocks after it. The two must
    // agree, because a province's unit list is written only where it differs from the order in
    // which the countries will be read.
    const std::vector<CVQCountry*> countries = CountriesInOrderMade();
    {
        // Has to live while the provinces turn themselves into script and no longer, hence the
        // inner block.
        const CUnitReadingOrder readingOrder(countries);
        for (int id = 0; id < g_provinceCount; ++id)
            if (IsProvinceWritten(g_provinces[id]) && write(2, "province", g_provinces[id].ToScript()) != 0) return -2;
    }
    if (WriteTokenRepeated(kTokenLineEnd, 1) != 0) return -2;
    for (CVQCountry* country : countries)
        if (write(2, "country", country->ToScript()) != 0) return -2;
    if (write(2, "eyr", ReportToScript()) != 0) return -2;
    if (write(2, "map", WriteMapBlock()) != 0) return -2;
    // Without an event server, "history" and "sleepevent" are still written, as empty lists.
    static const CList<CVQID> kNoEvents;
    const CList<CVQID>& history = g_gameEventServer ? g_gameEventServer->history : kNoEvents;
    const CList<CVQID>& sleeping = g_gameEventServer ? g_gameEventServer->sleeping : kNoEvents;
    if (write(2, "history", IdNumbers(history)) != 0) return -2;
    if (write(2, "delayed_events", g_scheduler.WriteDelayedEvents()) != 0) return -2;
    if (write(2, "sleepevent", IdNumbers(sleeping)) != 0) return -2;
    // The event server's own list counts while there is one; the names kept in g_eventFileNames
    // serve only without it.
    const std::vector<std::string>& files = g_gameEventServer ? g_gameEventServer->GetFiles() : g_eventFileNames;
    for (const std::string& file : files)
        if (write(0, "event", new CLString(file.c_str())) != 0) return -2;
    // Events fired and waiting for their choice come after the files that make them.
    if (g_gameEventServer)
        for (const auto& event : g_gameEventServer->GetEvents())
            if (event->active && write(2, "waiting_event", event->WaitingToScript()) != 0) return -2;
    if (!network && write(2, "interface", BuildInterfaceBlock()) != 0) return -2;
    if (g_battleHistory && write(2, "battlehistory", g_battleHistory->WriteToScript()) != 0) return -2;
    // The running battles, province by province.
    for (int id = 1; id < g_provinceCount; ++id) {
        // The walk starts at province 1, and a province without a combat list is passed over.
        // Removed nodes and battles that have ended are not written.
        const CVQCombatList* battles = g_provinces[id].GetCombatList();
        for (auto* node = battles ? battles->GetHeadNode() : nullptr; node; node = node->next)
            if (!node->removed && node->value && !node->value->IsEnded() &&
                write(2, "combat", node->value->WriteToScript()) != 0)
                return -2;
    }
    return 0;
}

// The outer braces are written as plain text around the flag objects. The result is a "globaldata"
// block with the global flags, then a "country" block with the player's tag and an "ai" block
// holding that country's flags. Any failed write gives -2.
int CScriptWriter::WriteTempFile() {
    if (WriteLiteral("globaldata = {\n") != 0) return -2;
    CFlags noFlags;
    // An empty set takes the place of absent flags, so the flags object is written in either case
    // and the braces around it stay balanced.
    CFlags& flags = g_global && g_global->flags ? *g_global->flags : noFlags;
    if (WriteTopLevelObject(kKeywordFlags, flags.BuildScript()) != 0 || WriteTokenRepeated(kTokenLineEnd, 1) != 0)
        return -2;
    if (WriteLiteral("}\n\n") != 0 || WriteLiteral("country = {\n") != 0) return -2;
    const int player = PlayerCountryId();
    const std::string tagLine = std::string("   tag = ") + CountryTagFromId(player) + "\n";
    if (WriteLiteral(tagLine.c_str()) != 0 || WriteLiteral("   ai = {\n") != 0) return -2;
    CVQCountry* country = GetCountry(player);
    // The same empty set serves when the country does not exist or has no computer player.
    CFlags& aiFlags = country && country->ai ? country->ai->localFlags : noFlags;
    if (WriteTopLevelObject(kKeywordFlags, aiFlags.BuildScript()) != 0 || WriteTokenRepeated(kTokenLineEnd, 1) != 0)
        return -2;
    // The player's units are written by the unit blocks once they exist.
    if (WriteLiteral("}\n") != 0 || WriteLiteral("}\n") != 0) return -2;
    return 0;
}
