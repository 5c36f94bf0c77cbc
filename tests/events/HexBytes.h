// Golden bytes written as hex text in the tests: "1a 00 ff" -> {0x1a, 0x00, 0xff}.
#pragma once

#include "events/EventRecords.h"

#include <string_view>

// Spaces separate fields for the reader and are skipped.
inline EventBlock Hex(std::string_view text) {
    EventBlock out;
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        const int nibble = c <= '9' ? c - '0' : c - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    return out;
}
