// The message-kind table: one 32-byte row per kind of game message, read by the message boxes.
// Byte 7 of a row is the kind's pause setting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using SMessageKindRow = std::array<uint8_t, 32>;
constexpr int kMessageKindPauseByte = 7;

extern std::vector<SMessageKindRow> g_messageKindTable;

// True when the kind has a row and its pause setting is non-zero; kinds outside the table
// never pause.
bool MessageKindPauses(int kind);
