// The game log (the message history's records) and the form of address that message texts carry.
// The log owns the records; the message history strip, while there is one, shows a row for each.
#pragma once

#include "core/VQID.h"

#include <memory>
#include <string>
#include <vector>

// One line of the message history: its text and what using the line opens.
struct CHistoryLog {
    explicit CHistoryLog(std::string line) : text(std::move(line)) {}

    std::string text;
    int province = -1;   // province to centre the map on; -1 for none
    int window = -1;     // side window of the player to open; -1 for none
    CVQID identity{};    // the object the line is about; null for none
};

struct SGameLogEntry {
    std::unique_ptr<CHistoryLog> record;
    int kind = -1;  // the message kind; -1 for a line that is no game message
};

// Appends a record to the game log, which then owns it, and its row to the history strip.
void AddGameLogEntry(std::unique_ptr<CHistoryLog> record, int kind);
// A record with only a text.
void AddGameLogEntry(const std::string& text, int kind);
const std::vector<SGameLogEntry>& GetGameLogEntries();
// Empties the log and the strip's rows.
void ClearGameLog();
// Drops the oldest record and its row; nothing when the log is empty. The player keeps the
// history at about a hundred lines with it.
void RemoveOldestLogEntry();

// Replaces every "%t" of the text by the form of address that the player's victory points give
// (the texts of "MESS_MASTERCALL1" to "MESS_MASTERCALL6"). Inserted texts are not scanned again,
// so a form of address that itself holds "%t" cannot make the text grow without end.
std::string ReplaceMasterCall(const std::string& text);
