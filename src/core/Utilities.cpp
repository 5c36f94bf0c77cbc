/*
 * Byte-wise text helpers and one numeric solver, none of which keeps state between calls.
 * Upper-casing first makes a bounded copy and then maps it in place, with the letter mapping
 * chosen by a setting on each call. The case-blind comparisons fold ASCII letters only, so
 * accented or Cyrillic letters match only when their bytes are identical.
 */
#include "core/Utilities.h"

#include "core/CoreSettings.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The system upper-casing of the code page the game's texts are written in, as a table so
// that it does not depend on the host's locale.
constexpr std::array<unsigned char, 256> MakeUpper1252() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 32);
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 32);  // not the division sign
    table[0x9A] = 0x8A;  // s caron
    table[0x9C] = 0x8C;  // oe
    table[0x9E] = 0x8E;  // z caron
    // The capital is not 32 below here: 0xFF - 32 would give 0xDF, the sharp s.
    table[0xFF] = 0x9F;  // y diaeresis
    return table;
}
constexpr std::array<unsigned char, 256> kUpper1252 = MakeUpper1252();

unsigned char UpperCase1251(unsigned char c) {
    if (c >= 224) return static_cast<unsigned char>(c - 32);
    if (c == 184) return 168;  // yo
    return c;
}

unsigned char FoldAscii(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

unsigned char UpperCase1252(unsigned char c) { return kUpper1252[c]; }

float SolveTriangular(float value, float step) {
    if (step == 0.0f) return 0.0f;
    // Mirroring negatives first keeps the square root's argument at 1 or more for a positive step.
    if (value < 0.0f) return -SolveTriangular(-value, step);
    const float q = value / step;
    // The positive root of n * (n + 1) / 2 = q. Value 6 with step 2 gives q = 3, sqrt(25) = 5 and
    // n = 2, so the result is 4.
    const double n = (std::sqrt(8.0 * static_cast<double>(q) + 1.0) - 1.0) * 0.5;
    return static_cast<float>(n) * step;
}

void ToUpperText(const char* source, char* destination, size_t destinationSize) {
    if (!destination || destinationSize == 0) return;
    CopyText(destination, destinationSize, source ? source : "");
    const bool cyrillic = IsCyrillicText();
    for (char* p = destination; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        *p = static_cast<char>(cyrillic ? UpperCase1251(c) : UpperCase1252(c));
    }
}

std::string FloatToText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    std::string result(text);
    // Without a point, as in "inf" or "nan", nothing is stripped. "100.00" loses zeros only back
    // to the point, then the point, leaving "100"; -0.001 ends as "-0".
    if (result.find('.') != std::string::npos) {
        while (!result.empty() && result.back() == '0') result.pop_back();
        if (!result.empty() && result.back() == '.') result.pop_back();
    }
    return result;
}

std::string BoundedText(const char* text, size_t limit) {
    if (!text) return {};
    size_t length = 0;
    while (length < limit && text[length]) ++length;  // never reads past the limit
    return std::string(text, length);
}

std::string PlainPeerText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte matters: as a signed char, bytes from 128 up would count as below 32
        // and be dropped.
        if (byte < 32 || byte == 127 || byte == 0xA7 || c == '%' || c == '\\') continue;
        plain.push_back(c);
    }
    return plain;
}

bool CopyText(char* destination, size_t size, const char* source) {
    if (!destination || size == 0) return false;
    if (!source) source = "";
    const size_t length = std::strlen(source);
    // One byte is kept for the terminator: with size 4, "abc" fits whole, while "abcd" becomes
    // "abc" and the answer is false.
    const size_t n = length < size ? length : size - 1;
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return n == length;
}

bool EndsWithNoCase(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    // The length test must come first, or the pointer would start before the text.
    return text.size() >= n && EqualNoCase(text.c_str() + text.size() - n, ending);
}

int CompareNoCase(const char* a, const char* b) {
    const auto fold = [](char c) { return static_cast<unsigned char>(FoldAscii(c)); };
    // Testing only a's end is enough, because a terminator in b differs from any other byte and
    // stops the loop.
    for (; *a && fold(*a) == fold(*b); ++a, ++b) {
    }
    return static_cast<int>(fold(*a)) - static_cast<int>(fold(*b));
}

bool EqualNoCase(const char* a, const char* b) {
    // Two null pointers are equal, but null and an empty text are not.
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    return *a == *b;
}
