// Small utilities used across the game: the diminishing-returns function, upper-casing of
// displayed text (Windows-1252, or Windows-1251 when the texts are Cyrillic), the short text
// form of a decimal number, and bounded text copies into fixed fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The real n for which step * n * (n + 1) / 2 = value, times step; negative values mirror.
// 3 with step 1 gives 2, 6 gives 3.
float SolveTriangular(float value, float step);

// Copies the source into the destination of the given size (cut to fit, always terminated)
// and upper-cases it: Windows-1252 letters normally; with the Cyrillic-text flag of the
// settings set, the Windows-1251 lower-case letters (224-255 and 184) instead.
void ToUpperText(const char* source, char* destination, size_t destinationSize);
template <size_t N>
void ToUpperText(const char* source, char (&destination)[N]) {
    ToUpperText(source, destination, N);
}
// The Windows-1252 capital of one byte.
unsigned char UpperCase1252(unsigned char c);

// Two decimals, trailing zeros (and a bare decimal point) removed: 2.5, 3, 1234.57, -0.5.
std::string FloatToText(float value);

// Copies at most size - 1 bytes of the source and terminates; answers false when it was cut.
bool CopyText(char* destination, size_t size, const char* source);
template <size_t N>
bool CopyText(char (&destination)[N], const char* source) {
    return CopyText(destination, N, source);
}
// The first limit bytes of the text at most; empty for a null text.
std::string BoundedText(const char* text, size_t limit);
// A text from another machine (a player's name, a chat line) as the plain characters it shows:
// without control bytes and without the signs the fonts read as codes (the section and percent
// signs of colours, the backslash of escapes), so that it cannot break or recolour what it is
// drawn into.
std::string PlainPeerText(std::string_view text);

// Equality of two texts with ASCII letters compared without regard to case.
bool EqualNoCase(const char* a, const char* b);
// The order of two texts letter by letter with capitals folded to small letters, as the classic
// case-blind comparison orders them: below 0, 0 or above 0.
int CompareNoCase(const char* a, const char* b);
// The text ends with the ending, ASCII letters compared without regard to case.
bool EndsWithNoCase(const std::string& text, const char* ending);
