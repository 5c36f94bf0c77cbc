// The top level of scenarios and saved games: each object handed to its owner, and the map,
// interface and end-of-year blocks that have no owner object.
#include "combat/BattleHistory.h"
#include "combat/Combat.h"
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/ReadingStream.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "country/CountryKinds.h"
#include "engine/Startup.h"
#include "events/Scheduler.h"
#include "frontend/LoadingBar.h"
#include "persistence/SavedGame.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "report/EndOfYearReport.h"
#include "report/Graph.h"
#include "report/Page.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "engine/Input.h"
#include "shell/Player.h"
#include "shell/Tutorial.h"
#include "world/MapModes.h"
#include "world/MapSize.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

std::vector<std::string> g_eventFileNames;

namespace {

// Files being read through "include", innermost last: a file that is already open is not read
// again, so a file including itself (or a ring of files) ends.
std::vector<std::string> g_includeStack;
constexpr size_t kMaxIncludeDepth = 16;

std::string LowerPath(std::string path) {
    for (char& c : path) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/') c = '\\';
    }
    return path;
}

bool KeyIs(const CScriptReader& reader, const char* name) { return EqualNoCase(reader.GetKey().GetText(), name); }

bool ValueIsBlock(const CScriptReader& reader) { return reader.GetValue().Is(kTokenOpenBrace); }

bool ValueIsText(const CToken& value) { return value.Is(kTokenWord) || value.Is(kTokenNumber); }

void RequireBlock(CScriptReader& reader) {
    if (!ValueIsBlock(reader)) reader.Fail("No left curly");
}

// A province number of the map block: "all" or a number (a word reads as province 0).
void SetUnenterable(const CToken& value, uint8_t flag) {
    NoteLandShapeChanged();
    if (EqualNoCase(value.GetText(), "all")) {
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].unenterable = flag;
        return;
    }
    const int id = ParseScriptInt(value.GetText());
    if (id >= 0 && id < g_provinceCount) g_provinces[id].unenterable = flag;
}

}  // namespace

int CScriptReader::ReadFile() {
    struct SReading {
        explicit SReading(const CTokenStream& stream) : previous(SetReadingStream(&stream)) {}
        ~SReading() { SetReadingStream(previous); }
        const CTokenStream* previous;
    } reading(m_stream);
    for (;;) {
        const int result = ReadTopLevelObject();
        if (result == -1) break;
        if (result == -2) {
            // The rest of the file is left unread; what was read stays in the game.
            ReportParsingErrorAt("The file cannot be read on from here", m_key.GetText(), m_stream);
            return 0;
        }
    }
    // Every block reader stops at the end of the file as at its "}": a file cut off inside a
    // block would otherwise pass for whole.
    if (m_stream.GetOpenBlocks() > 0 && !m_cutReported) {
        ReportParsingErrorAt("The file ends inside a block begun at line",
                             std::to_string(m_stream.GetOutermostBlockLine()).c_str(), m_stream);
        m_cutReported = true;
    }
    return 0;
}

void CScriptReader::ReportCut(const char* object) {
    if (!m_cutReported) ReportParsingErrorAt("The file ends inside the object", object, m_stream);
    m_cutReported = true;
}

int CScriptReader::ReadTopLevelObject() {
    SetCurrentCountry(nullptr);
    const bool atEnd = m_stream.Peek().Is(kTokenEnd);
    const int result = ReadAssignment();
    // A key the file ends after is an object cut off.
    if (result == -1 && !atEnd) ReportCut(m_key.GetText());
    if (result == 0) {
        // A "}" where an object should begin: consumed and reported, and reading goes on.
        m_stream.Next();
        ReportParsingErrorAt("A closing brace stands where an object should begin", "}", m_stream);
        return 0;
    }
    if (result != 1) return result;

    // The objects a game holds once: a second one would silently overwrite the first.
    for (const char* single : {"globaldata", "header", "map", "interface", "eyr", "battlehistory", "name", "saved"})
        if (KeyIs(*this, single)) {
            if (std::find(m_objectsRead.begin(), m_objectsRead.end(), single) != m_objectsRead.end())
                ReportParsingErrorAtToken("An object given a second time:", single, m_stream);
            else
                m_objectsRead.emplace_back(single);
        }
    if (KeyIs(*this, "country")) return ReadCountryObject();
    if (KeyIs(*this, "province")) return ReadProvinceObject();
    if (KeyIs(*this, "globaldata")) {
        if (!ValueIsBlock(*this)) Fail("No left curly");
        if (g_global && m_carryOver)
            ReadCarriedFlags();
        else if (g_global)
            g_global->Read(this);
        else
            SkipBlock();
        return 0;
    }
    if (KeyIs(*this, "eyr")) {
        RequireBlock(*this);
        return ReadEyrBlock();
    }
    if (KeyIs(*this, "name")) {
        const char* key = m_value.GetText();
        const char* text = g_text.IsMissing(key) ? key : g_text.Lookup(key);
        m_scenarioName.assign(text, strnlen(text, CToken::kTextSize - 1));
        if (g_global) {
            g_global->scenarioName = m_scenarioName;
            g_global->panel.clear();
            g_global->savedCountry = 0;
        }
        return 0;
    }
    if (KeyIs(*this, "panel")) {
        if (g_global) g_global->panel = m_value.GetText();
        return 0;
    }
    if (KeyIs(*this, "saved")) {
        if (g_global) g_global->savedCountry = CountryIdFromTag(m_value.GetText());
        return 0;
    }
    if (KeyIs(*this, "map")) {
        RequireBlock(*this);
        ReadMapBlock();
        return 0;
    }
    if (KeyIs(*this, "interface")) {
        RequireBlock(*this);
        return ReadInterfaceBlock();
    }
    if (KeyIs(*this, "header")) {
        RequireBlock(*this);
        auto information = std::make_unique<CVQScenarioInformation>();
        CVQScenarioInformation* read = information.get();
        ReplaceScenarioInformation(std::move(information));
        read->Read(*this);
        return 0;
    }
    if (KeyIs(*this, "battlehistory")) {
        if (!ValueIsBlock(*this)) return 0;
        if (g_battleHistory)
            g_battleHistory->ReadFromScript(*this);
        else
            SkipBlock();
        return 0;
    }
    if (KeyIs(*this, "combat")) {
        // A running battle: one that cannot be rebuilt stops the file here.
        if (!ValueIsBlock(*this)) return 0;
        return CVQCombat::ReadFromScript(*this) ? 0 : -2;
    }
    if (KeyIs(*this, "include")) return ReadIncludeObject();
    if (KeyIs(*this, "event")) {
        if (!ValueIsText(m_value)) return 0;
        // The event server keeps the file list; without one the name is only kept.
        if (g_gameEventServer)
            g_gameEventServer->LoadEventDatabase(m_value.GetText());
        else if (std::none_of(g_eventFileNames.begin(), g_eventFileNames.end(), [this](const std::string& name) {
                     return EqualNoCase(name.c_str(), m_value.GetText());
                 }))
            g_eventFileNames.emplace_back(m_value.GetText());
        return 0;
    }
    if (KeyIs(*this, "history") || KeyIs(*this, "sleepevent")) {
        if (!ValueIsBlock(*this)) return 0;
        std::vector<CVQID> ids;
        ReadIdList(kIdTypeScriptedEvent, ids);
        if (g_gameEventServer) {
            CList<CVQID>& list = KeyIs(*this, "history") ? g_gameEventServer->history : g_gameEventServer->sleeping;
            for (const CVQID& id : ids) list.AddTail(id);
        }
        return 0;
    }
    if (KeyIs(*this, "waiting_event")) {
        if (!ValueIsBlock(*this)) return 0;
        if (g_gameEventServer)
            ReadWaitingEvent(*this);
        else
            SkipBlock();
        return 0;
    }
    if (KeyIs(*this, "delayed_events")) {
        if (ValueIsBlock(*this)) ReadDelayedEvents(*this);
        return 0;
    }
    Fail("Illegal top level object");
}

// The rest of the global data (treaties, wars, alliances) is the new scenario's: reading it
// here would replace them.
void CScriptReader::ReadCarriedFlags() {
    while (NextPairInBlock("globaldata")) {
        if (KeyIs(*this, "flags") && ValueIsBlock(*this)) {
            if (!g_global->flags) g_global->flags = std::make_unique<CFlags>();
            g_global->flags->Parse(*this);
        } else if (ValueIsBlock(*this)) {
            SkipBlock();
        }
    }
}

int CScriptReader::ReadCountryObject() {
    // Every country key moves the set-up's bar, whatever its block holds.
    if (g_loadingBar)
        ShowLoadingProgress(*g_loadingBar, std::min(g_loadingBar->m_percent + 1, 95), "INIT_SCENARIO");
    if (!ValueIsBlock(*this)) return 0;
    if (m_stream.Peek().Is(kTokenCloseBrace)) {
        m_stream.Next();
        return 0;
    }
    int result = ReadAssignment();
    if (result == 1 && KeyIs(*this, "tag") && !m_value.Is(kTokenWord)) result = ReadAssignment();
    if (result == -1) {
        ReportCut("country");
        return -1;
    }
    if (result != 1 || !KeyIs(*this, "tag")) Fail("tag HAS to be first in country");
    const int id = CountryIdFromTag(m_value.GetText());
    if (id <= 0) Fail("unknown tag");
    const std::string once = std::string("country ") + m_value.GetText();
    if (std::find(m_objectsRead.begin(), m_objectsRead.end(), once) != m_objectsRead.end())
        ReportParsingErrorAtToken("A country given a second time:", m_value.GetText(), m_stream);
    else
        m_objectsRead.push_back(once);
    if (!g_countries[id]) CreateSpecialCountry(id);
    CVQCountry* country = g_countries[id];
    if (!country) {
        SkipBlock();
        return 0;
    }
    SetCurrentCountry(country);
    country->Read(this);
    SetCurrentCountry(nullptr);
    // The block may have changed what the shield shows (a country in god mode).
    country->LoadShield(id);
    return 0;
}

int CScriptReader::ReadProvinceObject() {
    if (!ValueIsBlock(*this)) return 0;
    if (m_stream.Peek().Is(kTokenCloseBrace)) {
        m_stream.Next();
        return 0;
    }
    const int result = ReadAssignment();
    if (result == -1) {
        ReportCut("province");
        return -1;
    }
    if (result != 1 || !KeyIs(*this, "id")) Fail("id HAS to be first in province");
    // A word for the id would leave the block's keys to be read as top-level objects.
    if (!m_value.Is(kTokenNumber)) Fail("illegal province id");
    const int id = ParseScriptInt(m_value.GetText());
    if (id < 0 || id >= g_provinceCount) Fail("illegal province id");
    return g_provinces[id].Read(this);
}

int CScriptReader::ReadIncludeObject() {
    if (!ValueIsText(m_value)) return 0;
    const std::string path = m_value.GetText();
    const std::string lowered = LowerPath(path);
    const std::string self = LowerPath(m_stream.GetPath());
    const bool open = std::find(g_includeStack.begin(), g_includeStack.end(), lowered) != g_includeStack.end() ||
                      self == lowered;
    if (open || g_includeStack.size() >= kMaxIncludeDepth) {
        ReportParsingErrorAt("The file includes itself; the include is not read", path.c_str(), m_stream);
        return 0;
    }
    g_includeStack.push_back(lowered);
    if (g_includeStack.size() == 1) g_includeStack.insert(g_includeStack.begin(), self);
    CScriptReader included;
    if (included.Open(path.c_str(), "r")) included.ReadFile();
    included.Close();
    g_includeStack.pop_back();
    if (g_includeStack.size() == 1) g_includeStack.clear();
    return 0;
}

void CScriptReader::ReadMapBlock() {
    while (NextPair()) {
        if (KeyIs(*this, "yes")) {
            SetUnenterable(m_value, 0);
        } else if (KeyIs(*this, "no")) {
            SetUnenterable(m_value, 1);
        } else if (KeyIs(*this, "top") || KeyIs(*this, "bottom")) {
            const bool top = KeyIs(*this, "top");
            CPoint point;
            if (ValueIsBlock(*this)) point.Read(*this);
            // The limits are map points (-1: none); the view shifts them by its size, so a
            // figure beyond the map is held to it.
            const CPoint read = point;
            point.x = point.x < -1 ? 0 : std::min(point.x, kMapWidth - 1);
            point.y = point.y < -1 ? 0 : std::min(point.y, kMapHeight - 1);
            if (point.x != read.x || point.y != read.y)
                ReportParsingErrorAt("Scroll limit outside the map:", top ? "top" : "bottom", GetStream());
            if (top) {
                g_scrollLimits.left = point.x;
                g_scrollLimits.top = point.y;
            } else {
                g_scrollLimits.right = point.x;
                g_scrollLimits.bottom = point.y;
            }
        } else {
            Fail("unknown Map Definition");
        }
    }
    return;
}

int CScriptReader::ReadInterfaceBlock() {
    if (!g_player) {
        SkipBlock();
        return 0;
    }
    for (;;) {
        if (ReadAssignment() != 1) {
            if (EndsBlock()) return 0;
            continue;
        }
        const char* key = m_key.GetText();
        if (EqualNoCase(key, "tutorial")) {
            if (auto* tutorial = dynamic_cast<CVQTutorial*>(g_player))
                tutorial->RestoreStartedParts(std::max(0, ParseScriptInt(m_value.GetText())));
        } else if (EqualNoCase(key, "mouse")) {
            if (ValueIsBlock(*this)) g_mousePos.Read(*this);
        } else if (EqualNoCase(key, "map")) {
            CPoint centre;
            if (ValueIsBlock(*this)) centre.Read(*this);
            ScrollMapTo(centre.x, centre.y);
        } else if (EqualNoCase(key, "mapmode")) {
            const int mode = ParseScriptInt(m_value.GetText());
            // 13 is the old number of mode 0; other modes outside the table are not used.
            SetMapMode(g_player->GetIndex(), mode >= 0 && mode < kMapModeCount ? mode : 0);
        } else if (EqualNoCase(key, "zoom")) {
            const int zoom = ParseScriptInt(m_value.GetText());
            if (zoom >= 0 && zoom < kZoomSteps && zoom != g_mapZoom) {
                g_mapZoom = zoom;
                g_mapDirty = true;
                ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
            }
        } else if (std::strlen(key) == 6 && EqualNoCase(std::string(key, 5).c_str(), "group") && key[5] >= '0' &&
                   key[5] <= '9') {
            CList<CVQID>& group = g_player->m_unitGroups[key[5] - '0'];
            if (!ValueIsBlock(*this)) continue;
            for (;;) {
                if (ReadAssignment() != 1) {
                    if (EndsBlock()) break;
                    continue;
                }
                if (!KeyIs(*this, "id")) Fail("not id field in unitlist");
                CVQID id;
                if (ValueIsBlock(*this)) ReadID(id, *this);
                if (!id.IsNull() && LookupDynamicObject(id)) group.AddTail(id);
            }
        } else {
            Fail("unknown interface data");
        }
    }
}

namespace {

// Yearly values per country of the report ("air", "land", "naval") after the block's "{": read
// into a scratch graph of the nations and dropped (no page shows them).
void ReadYearGraphBlock(CScriptReader& reader) {
    CVQMajorCountryGraph scratch;
    scratch.AddNationLines();
    scratch.Read(&reader);
}

}  // namespace

int CScriptReader::ReadEyrBlock() {
    CVQEndOfYearReport* report = GetPlayerReport();
    if (!report) {
        SkipBlock();
        return 0;
    }
    // The pages are made afresh, so the history holds only what the block brings.
    report->BuildPages();
    while (NextPair("The file ends inside the report block")) {
        const char* key = m_key.GetText();
        const bool block = m_value.Is(kTokenOpenBrace);
        if (EqualNoCase(key, "history")) {
            if (block && report->GetHistoryPage()) report->GetHistoryPage()->Read(this);
        } else if (EqualNoCase(key, "air") || EqualNoCase(key, "land") || EqualNoCase(key, "naval")) {
            if (block) ReadYearGraphBlock(*this);
        } else {
            Fail("unknown EYR page");
        }
    }
    return 0;
}

