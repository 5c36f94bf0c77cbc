// A small world for the trigger tests: countries and provinces (the country tests' world), a
// console that keeps the reasons, a manual game clock, a stub text table that shows each
// condition's key and arguments, and the tree read from trigger text. Everything is put back after
// each test.
#pragma once

#include "../country/CountryTestSupport.h"

#include "core/GameClock.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "persistence/ScriptReader.h"
#include "platform/Timer.h"
#include "report/YearStatistics.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "scripted/Trigger.h"
#include "scripted/TriggerLeaves.h"
#include "shell/Console.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The reader's fatal error, caught instead of ending the program.
struct CTriggerParseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowTriggerFailure(const std::string& report) {
    throw CTriggerParseFailure(report);
}

class CTriggerWorld : public CCountryWorld {
public:
    CTriggerWorld() {
        m_savedConsole = g_console;
        g_console = &m_console;
        // The conditions' reasons are kept as they would be while a console command fires.
        m_console.SetReportErrors(true);
        m_savedFailHandler = CScriptReader::SetFailHandler(ThrowTriggerFailure);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        SetDate(CGameDate(0, 0, 0, 1936));
        Rules().flags = std::make_unique<CFlags>();
        m_savedServer = g_gameEventServer;
        g_gameEventServer = &m_events;
        SeedTriggerRandom(1);
    }
    ~CTriggerWorld() {
        g_gameEventServer = m_savedServer;
        CGameClock::Stop();
        CScriptReader::SetFailHandler(m_savedFailHandler);
        g_console = m_savedConsole;
        for (auto& row : g_yearStatistics) row[0] = 0.0f;
    }

    void SetDate(const CGameDate& date) { g_gameClock->SetDate(date); }

    // The tree of a trigger block's body (the closing brace is added).
    static std::unique_ptr<CAndTrigger> Parse(const std::string& body) {
        auto root = std::make_unique<CAndTrigger>();
        CScriptReader reader;
        reader.OpenText(body + " }", "events.txt");
        root->Parse(reader);
        return root;
    }
    // The single condition of a block.
    static std::unique_ptr<CAndTrigger> One(const std::string& text) { return Parse(text); }

    // The lines the node appends, into a buffer of the size.
    static std::string Described(CTrigger& node, CVQCountry* country, bool negated = false, int indent = 0,
                                 size_t size = 32876) {
        std::vector<char> buffer(size + 1, '\0');
        node.Describe(country, buffer.data(), negated, indent, size);
        return std::string(buffer.data());
    }

    std::vector<std::string> Reasons() const { return m_console.GetErrorLines(); }
    uint64_t ReasonCount() const { return m_console.GetErrorLineTotal(); }
    void ClearReasons() { m_console.ClearErrorLines(); }

    CVQGameEventServer& Events() { return m_events; }

private:
    CConsole m_console;
    CConsole* m_savedConsole = nullptr;
    CScriptReader::FailHandler m_savedFailHandler = nullptr;
    CVQGameEventServer m_events;
    CVQGameEventServer* m_savedServer = nullptr;
};

// The text of every condition key as "KEY args" so tests read the protocol, not English.
inline void StoreStubTriggerTexts(std::initializer_list<const char*> keys) {
    for (const char* key : keys) g_text.Store(key, (std::string(key) + "\n").c_str());
}
