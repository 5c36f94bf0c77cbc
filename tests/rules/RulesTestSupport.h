// Shared helpers of the rules database tests: a work folder as the data root, script readers over
// text, the fail handler that throws, and a clock at a fixed date.
#pragma once

#include "../core/WorkFolder.h"

#include "core/GameClock.h"
#include "core/Keywords.h"
#include "persistence/ScriptReader.h"
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// A work folder whose parsing-error log starts afresh with its header.
class CRulesFolder : public CWorkFolder {
public:
    CRulesFolder() { OpenParsingErrorLog(); }
    // Copies a folder of the sample world (data/) into the work folder.
    void CopyData(const char* folder) const {
        std::filesystem::create_directories(GetRoot() / folder);
        std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / folder, GetRoot() / folder,
                              std::filesystem::copy_options::recursive);
        InvalidateDataPathCache();
    }
};

[[noreturn]] inline void ThrowRulesReport(const std::string& report) {
    throw std::runtime_error(report);
}

// While it lives, the reader's fatal error throws its report instead of ending the program.
class CThrowingFail {
public:
    CThrowingFail() : m_previous(CScriptReader::SetFailHandler(ThrowRulesReport)) {}
    ~CThrowingFail() { CScriptReader::SetFailHandler(m_previous); }

private:
    CScriptReader::FailHandler m_previous;
};

// The report of the fatal error that running `read` raises; empty when none.
template <class F>
std::string FailureOf(F&& read) {
    CThrowingFail guard;
    try {
        read();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// A game clock driven by hand at the given date, stopped when it goes.
class CFixedClock {
public:
    explicit CFixedClock(const CGameDate& date) {
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(date);
    }
    ~CFixedClock() { CGameClock::Stop(); }
    void Set(const CGameDate& date) { g_gameClock->SetDate(date); }
};
