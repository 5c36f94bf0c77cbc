// Which AI preference file a country reads: one made for its tag and the year, one for its tag,
// or the default for major or minor countries. After a file is read in a running game the
// country's upgrade switches are announced to every peer.
#include "ai/AIFile.h"

#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "core/GameDate.h"
#include "core/ModFolder.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/CanUpgradeTypeEvent.h"
#include "events/EventCatalogue.h"
#include "persistence/Game.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kYearsBack = 10;  // a year file serves up to nine years after its year
constexpr size_t kFileNameLimit = 255;

// The major countries, which read "default.ai"; every other reads "minor_default.ai".
constexpr int kMajorCountries[] = {1, 2, 3, 6, 7, 8, 10, 11, 12, 13, 44, 45, 46, 49, 52};

// Whether the file "ai\<name>" exists where the probes look: under the mod folder when one is
// set (a file only in the plain folder is then not the country's own), else the plain folder.
bool ProbeAIFile(const std::string& name) {
    const std::string path = "ai\\" + name;
    return DataFileExists(g_modFolder.empty() ? path : ModFolderPath(g_modFolder, path));
}

// A file name from outside (a scenario, an event, the console) names a file of the ai folder.
bool IsPlainFileName(const char* name) {
    const std::string_view text(name);
    return text.find('\\') == std::string_view::npos && text.find('/') == std::string_view::npos &&
           text != ".." && text != ".";
}

}  // namespace

const char* DefaultAIFileFor(int countryId) {
    const bool major = std::find(std::begin(kMajorCountries), std::end(kMajorCountries), countryId) != std::end(kMajorCountries);
    return major ? "default.ai" : "minor_default.ai";
}

std::string FindSpecificAIFile(const char* tag, int year) {
    for (int back = 0; back < kYearsBack; ++back) {
        const std::string name = std::string(tag) + "_" + std::to_string(year - back) + ".ai";
        if (ProbeAIFile(name)) return name;
    }
    const std::string name = std::string(tag) + ".ai";
    return ProbeAIFile(name) ? name : std::string();
}

void CVQCountry::ChooseAIFile() {
    if (!IsAuthoritative()) return;
    const std::string specific = FindSpecificAIFile(CountryTagFromId(GetIndex()), GetCurrentDate().GetYear());
    // The lists that each file adds to start empty on every pass, so a yearly re-read adds
    // nothing twice.
    if (!ai) ai = std::make_unique<CVQPreferences>();
    ai->BeginFileChoice();
    // The default first; the country's own file then overlays it and announces once.
    ReadAIFile(DefaultAIFileFor(GetIndex()), !specific.empty());
    if (!specific.empty()) ReadAIFile(specific.c_str(), false);
}

void CVQCountry::ReadAIFile(const char* name, bool skipAnnouncements) {
    if (!IsAuthoritative()) return;
    if (!name || !*name) {
        ChooseAIFile();
        return;
    }
    aiFile = BoundedText(name, kFileNameLimit);
    if (!IsPlainFileName(name)) return;
    if (!ai) ai = std::make_unique<CVQPreferences>();
    CScriptReader reader;
    if (reader.Open(("ai\\" + aiFile).c_str(), "r")) ai->Read(reader);
    reader.Close();
    if (skipAnnouncements || !IsAI() || !g_game || !g_game->HasStarted()) return;
    // The air marshal's order of battle follows the new preferences.
    if (const auto* computer = dynamic_cast<const CVQAI*>(this); computer && computer->king)
        if (CAIAirMarshal* marshal = computer->king->GetAirMarshal()) marshal->UpdateAirOOB();
    for (int type = 0; type < CVQPreferences::kDivisionTypes; ++type)
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQCanUpgradeTypeEvent>(
            _CVQEVT_CAN_UPGRADE_UNIT_TYPE_, GetID(), type, ai->canUpgradeDivision[type]));
    for (int type = 0; type < CVQPreferences::kBrigadeTypes; ++type)
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQCanUpgradeTypeEvent>(
            _CVQEVT_CAN_UPGRADE_BRIGADE_TYPE_, GetID(), type, ai->canUpgradeBrigade[type]));
}
