// The game log (the message history's lines) and the form of address that message texts carry.
// The message history window shows the log once it is built; until then the lines are kept here.
#pragma once

#include <string>
#include <vector>

// Adds a line to the game log: at the position, or at the end for -1 or a position past it.
void AddGameLogEntry(const std::string& entry, int position);
const std::vector<std::string>& GetGameLogEntries();
void ClearGameLog();

// Replaces every "%t" of the text by the form of address that the player's victory points give
// (the texts of "MESS_MASTERCALL1" to "MESS_MASTERCALL6").
std::string ReplaceMasterCall(const std::string& text);
