#include "core/Diagnostics.h"
#include "core/Random.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "core/ModFolder.h"
#include "scripted/GameEvent.h"
#include "shell/Player.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

CVQGameEventServer* g_gameEventServer = nullptr;

namespace {

constexpr CVQID kEventCheckAddress{kIdTypeServer, 6};

// Paths are compared as the path layer matches them: any letter case, either separator, and
// a run of separators as one.
std::string PathKey(const std::string& path) {
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        const bool separator = c == '/' || c == '\\';
        if (separator && !key.empty() && key.back() == '\\') continue;
        key += separator ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

bool HasId(const CList<CVQID>& list, const CVQID& id) { return list.Contains(id); }

std::unique_ptr<CVQEvent> MakeCheck(const CVQID& addressee, const CVQID& scripted, int countryId) {
    return std::make_unique<CVQGameEventEvent>(_CVQEVT_EXECUTE_EVENT_, addressee, scripted,
                                               CVQID(kIdTypeCountry, countryId), VQRand());
}

}  // namespace

// A new game starts without a random pick carried over from the last one.
CVQGameEventServer::CVQGameEventServer() { g_lastRandomTarget = 0; }

CVQGameEventServer::~CVQGameEventServer() {
    // Events first: each leaves the identity registry as it goes.
    m_events.clear();
    sleeping.RemoveAll();
    history.RemoveAll();
}

void CVQGameEventServer::PostCheck(const CVQID& event, int countryId, const CGameDate& date) {
    auto check = MakeCheck(kEventCheckAddress, event, countryId);
    // Pending checks travel in saved games as delayed events.
    check->SetDelayed(true);
    CVQEvent::PostLocalAt(std::move(check), date);
}

void CVQGameEventServer::LoadEventDatabase(const char* path) {
    if (!path) return;
    const std::string file = path;
    // A file already in the list is not read again: an include cycle ends here, and a saved game
    // that lists included files beside the files including them loads each once.
    if (!m_loadedKeys.insert(PathKey(file)).second) return;
    m_files.push_back(file);
    LoadFile(file);
}

void CVQGameEventServer::LoadFile(const std::string& path) {
    std::FILE* probe = OpenDataFileModFirst(g_modFolder, path, "rb");
    if (!probe) {
        ShowCriticalError("missing eventdatabase:%s\n", path.c_str());
        return;
    }
    std::fclose(probe);
    CScriptReader reader;
    reader.Open(path.c_str(), "r");
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            if (result == -2) continue;
            if (reader.EndsTopLevel()) break;
            continue;
        }
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "event")) {
            if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("unknown data defined in event database");
            auto event = std::make_unique<CVQGameEvent>();
            event->Read(reader, path);
            if (!event->random && event->offset != 0)
                event->date.AddDays(VQRand() % event->offset);
            AddEvent(std::move(event));
        } else if (EqualNoCase(key, "include")) {
            const std::string included = reader.GetValue().GetText();
            LoadEventDatabase(included.c_str());
        } else {
            reader.Fail("unknown data defined in event database");
        }
    }
    reader.Close();
}

void CVQGameEventServer::AddEvent(std::unique_ptr<CVQGameEvent> event) {
    if (!event) return;
    CVQGameEvent& added = *event;
    m_events.push_back(std::move(event));
    if (added.invention) {
        m_inventions.push_back(added.GetID());
        return;
    }
    if (added.random) {
        m_random.push_back(added.GetID());
        return;
    }
    const CGameDate& now = GetCurrentDate();
    if (now.GetTotalHours() >= added.GetDeadline().GetTotalHours() || HasId(history, added.GetID())) return;
    // A saved game brings its pending checks back as delayed events; new ones would double them.
    if (GetScenarioSavedFlag()) return;
    CGameDate first = added.date;
    if (first.GetTotalHours() <= now.GetTotalHours()) {
        first = now;
        first.AddHours(CGameDate::kHoursPerDay);
    }
    if (added.ownerCountry == 0) {
        for (int id = 0; id < kCountryCount; ++id) PostCheck(added.GetID(), id, first);
    } else {
        PostCheck(added.GetID(), added.ownerCountry, first);
    }
}

void CVQGameEventServer::ScheduleRandomEvent(CVQCountry& country) { ScheduleRandomEvent(country.GetIndex()); }

void CVQGameEventServer::ScheduleRandomEvent(int countryId) {
    if (!IsAuthoritative() || m_random.empty()) return;
    if (countryId <= 0 || countryId >= kCountryCount || countryId == 163 || countryId == 443) return;
    if (!g_humanPlayerFlags[countryId]) return;
    CVQCountry* country = GetCountry(countryId);
    if (!country) return;
    CVQGameEvent* chosen = nullptr;
    for (int tries = 0; tries < 100 && !chosen; ++tries) {
        const size_t slot = static_cast<size_t>(VQRand()) % m_random.size();
        CVQGameEvent* event = FindGameEvent(m_random[slot].id);
        if (!event || event->active) continue;
        if (event->ownerCountry != 0 && event->ownerCountry != countryId) continue;
        event->country = country;
        if (event->EvaluateTrigger()) chosen = event;
    }
    if (!chosen) return;
    const int government = country->policy ? country->policy->GetGovernmentType() : 0;
    const int m = government >= 3 && government <= 6 ? 133 : 400;
    CGameDate when = GetCurrentDate();
    when.AddDays(VQRand() % m + m / 2);
    PostCheck(chosen->GetID(), countryId, when);
}

void CVQGameEventServer::RunInventionStep(CVQCountry& country) {
    if (!IsAuthoritative() || m_inventions.empty()) return;
    if (static_cast<float>(VQRand() % 360) > inventionChance) return;
    CVQGameEvent* kept = nullptr;
    int best = -1;
    for (const CVQID& id : m_inventions) {
        CVQGameEvent* event = FindGameEvent(id.id);
        // One waiting behind the hour's work is left alone, as an active one is.
        if (!event || event->active || event->held) continue;
        if (std::find(country.inventions.begin(), country.inventions.end(), id) != country.inventions.end())
            continue;
        const int draw = VQRand() % 1024;
        if (draw <= best) continue;
        event->country = &country;
        if (!event->EvaluateTrigger()) continue;
        kept = event;
        best = draw;
    }
    if (!kept) return;
    kept->country = &country;
    auto fire = MakeCheck(kept->GetID(), kept->GetID(), country.GetIndex());
    // The draw is made inside the day's step, with the hour's battle rounds and the later
    // countries' steps still to run; every other machine fires the copy after that work and
    // prepares the commands' targets from the world it leaves. A network host fires it there too.
    if (IsNetworkHost()) {
        kept->held = true;
        CVQEvent::PostBroadcast(std::move(fire));
    } else {
        CVQEvent::ProcessBroadcastNow(std::move(fire));
    }
}

void CVQGameEventServer::HandleExecuteEvent(CVQEvent* event) {
    if (event && event->GetType() == _CVQEVT_EXECUTE_EVENT_ && event->GetAddressee() == kEventCheckAddress)
        CheckAndFireEvent(event);
}

int CVQGameEventServer::CheckAndFireEvent(CVQEvent* check) {
    if (!check || !IsAuthoritative()) return kEventConsumed;
    CVQGameEventEventData record;
    if (!DecodeRecord(check->GetData(), record)) return kEventConsumed;
    CVQGameEvent* event = FindGameEvent(record.scriptedEvent.id);
    if (!event) return kEventConsumed;
    if (event->sleeping || HasId(sleeping, event->GetID())) {
        return kEventConsumed;
    }
    const CGameDate& now = GetCurrentDate();
    CVQCountry* country = GetCountry(record.country.id);
    if (!country) country = event->GetProvinceController();
    if (!country) {
        if (event->random || HasId(history, event->GetID())) return kEventConsumed;
        if (now.GetTotalHours() >= event->deathDate.GetTotalHours()) return kEventConsumed;
        CGameDate when = now;
        when.AddDays(static_cast<int64_t>(event->offset) + 1);
        PostCheck(event->GetID(), record.country.id, when);
        return kEventConsumed;
    }
    if (!event->random && HasId(history, event->GetID())) return kEventConsumed;
    // An event waiting for its choice, or for its firing behind the hour's work, is not fired
    // again: a second firing would prepare its commands anew under the first. It is looked at
    // again the next day.
    if (event->active || event->held) {
        CGameDate when = now;
        when.AddDays(1);
        PostCheck(event->GetID(), record.country.id, when);
        return kEventConsumed;
    }
    event->country = country;
    if (event->EvaluateTrigger()) {
        CVQEvent::ProcessBroadcastNow(MakeCheck(event->GetID(), event->GetID(), record.country.id));
        if (event->random) ScheduleRandomEvent(country->GetIndex());
        return kEventConsumed;
    }
    if (now.GetTotalHours() < event->deathDate.GetTotalHours()) {
        CGameDate when = now;
        // A re-check in the same hour would hold the clock; it comes the next day at the soonest.
        when.AddDays(event->offset > 0 ? event->offset : 1);
        PostCheck(event->GetID(), country->GetIndex(), when);
    } else {
    }
    return kEventConsumed;
}

void CVQGameEventServer::MarkEventDone(CVQGameEvent& event) {
    if (event.sleeping && !sleeping.Contains(event.GetID())) sleeping.AddTail(event.GetID());
    if (!history.Contains(event.GetID())) history.AddTail(event.GetID());
}

bool CVQGameEventServer::FireEventNow(int countryId, int eventId) {
    CVQGameEvent* event = FindGameEvent(eventId);
    CVQCountry* country = GetCountry(countryId);
    if (!event || !country) return false;
    event->country = country;
    CVQEvent::ProcessBroadcastNow(MakeCheck(event->GetID(), event->GetID(), countryId));
    return true;
}

std::string RunEventConsoleCommand(const std::vector<std::string>& arguments) {
    static constexpr const char* kUsage = "\n%%007Usage :  %%077event eid (cid)\n";
    if (IsMultiplayerSession() || !g_gameEventServer) return {};
    // The id must be a number; words after the tag are not read.
    char* end = nullptr;
    const long eventId = arguments.empty() ? 0 : std::strtol(arguments[0].c_str(), &end, 10);
    if (arguments.empty() || end == arguments[0].c_str()) return kUsage;
    // The local player's country: the first one a human plays here.
    int countryId = 0;
    for (int id = 0; id < kCountryCount; ++id)
        if (g_humanPlayerFlags[id] == 1) {
            countryId = id;
            break;
        }
    // The last country with the tag, else the player's.
    if (arguments.size() >= 2)
        for (int id = 0; id < kCountryCount; ++id)
            if (const char* tag = CountryTagFromId(id); tag && EqualNoCase(tag, arguments[1].c_str())) countryId = id;
    g_gameEventServer->FireEventNow(countryId, static_cast<int>(eventId));
    return {};
}
