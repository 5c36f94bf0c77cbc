/*
 * Keeps the game's message records in one list and passes each new one on to the history strip
 * and, in a running game, to the player's end-of-year report. The list owns the records while the
 * strip's rows only refer to them, so removal takes rows away before records. The same code swaps
 * the "%t" mark in message texts for a form of address chosen by the player's victory points.
 */
#include "shell/GameLog.h"

#include "core/Text.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "report/EndOfYearReport.h"
#include "shell/MessageHistory.h"
#include "shell/Player.h"

namespace {

std::vector<SGameLogEntry>& GameLog() {
    static std::vector<SGameLogEntry> log;
    return log;
}

}  // namespace

void AddGameLogEntry(std::unique_ptr<CHistoryLog> record, int kind) {
    if (!record) return;
    // Taken before the move empties the pointer. The record itself stays at this address when the
    // list grows or shifts, so a row may go on referring to it.
    const CHistoryLog* kept = record.get();
    GameLog().push_back({std::move(record), kind});
    if (g_messageHistory) g_messageHistory->AddRow(kept, kind);
    // The report's history is the game's own: only messages of a running game go there.
    CVQEndOfYearReport* report = GetPlayerReport();
    if (report && report->IsBuilt() && !(g_frontEnd && g_frontEnd->IsActive()) && g_game)
        report->AddHistory(kept->text.c_str());
}

void AddGameLogEntry(const std::string& text, int kind) { AddGameLogEntry(std::make_unique<CHistoryLog>(text), kind); }

const std::vector<SGameLogEntry>& GetGameLogEntries() { return GameLog(); }

void ClearGameLog() {
    // Rows go before the records they read, as in RemoveOldestLogEntry.
    if (g_messageHistory) g_messageHistory->RemoveAllRows();
    GameLog().clear();
}

void RemoveOldestLogEntry() {
    if (GameLog().empty()) return;
    // The row goes first: it reads its record while it lives.
    if (g_messageHistory) g_messageHistory->RemoveOldestRow();
    GameLog().erase(GameLog().begin());
}

std::string ReplaceMasterCall(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] != 't') {
            result += text[i];
            continue;
        }
        const int q = g_player ? static_cast<int>(g_player->victoryPoints / 100.0f) : 0;
        static constexpr const char* kKeys[] = {"MESS_MASTERCALL1", "MESS_MASTERCALL2", "MESS_MASTERCALL3",
                                                "MESS_MASTERCALL4", "MESS_MASTERCALL5", "MESS_MASTERCALL6"};
        // 250 points give q = 2 and so index 2, "MESS_MASTERCALL3"; from 500 points on it is the
        // last key. No player counts as 0 points and takes the first.
        const int index = q < 1 ? 0 : q < 2 ? 1 : q < 3 ? 2 : q < 4 ? 3 : q < 5 ? 4 : 5;
        result += g_text.Lookup(kKeys[index]);
        // Steps over the 't'; the loop's own increment passes the '%'.
        ++i;
    }
    return result;
}
