/*
 * Reads semicolon-separated tables forward, cell by cell, from one buffered stream. Cell reads and
 * skips all draw on NextChar, so they share one position and see CR LF as a single line feed.
 * ReadCell also records what ended the cell and whether it was cut; the skips leave that record as
 * it was.
 */
#include "core/ExcelParse.h"

#include "core/Diagnostics.h"
#include "core/ModFolder.h"
#include "platform/DataPath.h"

#include <climits>
#include <cstdint>

namespace {
constexpr size_t kExcelBufferSize = 4096;
constexpr size_t kIntCellSize = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

int ParseIntLikeAtoi(const char* text) {
    if (!text) return 0;
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        // Digits stop counting once the value passes 2147483648, so it stays below 22 thousand
        // million and cannot overflow 64 bits, while "-2147483648" still comes out exact.
        if (value <= static_cast<int64_t>(INT_MAX) + 1) value = value * 10 + (*text - '0');
        ++text;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

CExcelParse::CExcelParse(const char* path) {
    if (path) m_file = OpenDataFileModFirst(g_modFolder, path, "rb");
    if (!m_file) {
        ShowCriticalError("excel file not found\n");
        return;
    }
    std::setvbuf(m_file, nullptr, _IOFBF, kExcelBufferSize);
}

CExcelParse::~CExcelParse() {
    if (m_file) std::fclose(m_file);
}

int CExcelParse::NextChar() {
    if (!m_file) return EOF;
    const int c = std::fgetc(m_file);
    if (c != '\r') return c;
    const int after = std::fgetc(m_file);
    if (after == '\n') return '\n';
    // Only one character is ever pushed back; a CR without LF is then returned as ordinary cell
    // text.
    if (after != EOF) std::ungetc(after, m_file);
    return c;
}

bool CExcelParse::ReadCell(char* buffer, size_t size) {
    if (size == 0) buffer = nullptr;
    size_t stored = 0;
    m_lastCellCut = false;
    bool ended = false;
    for (;;) {
        const int c = NextChar();
        if (c == EOF) {
            m_lastCellEnd = ECellEnd::EndOfFile;
            break;
        }
        if (c == ';' || c == '\n') {
            m_lastCellEnd = c == ';' ? ECellEnd::Separator : ECellEnd::LineEnd;
            ended = true;
            break;
        }
        // With size 4, "abcd" stores "abc" and sets the cut flag; with no buffer, any character
        // sets it.
        if (buffer && stored + 1 < size)
            buffer[stored++] = static_cast<char>(c);
        else
            m_lastCellCut = true;
    }
    if (buffer) buffer[stored] = '\0';
    return ended;
}

// A line feed ends a cell too, so skipping runs on into the next row: in "a;b", line feed, "c;d",
// three cells skipped leave "d" next.
bool CExcelParse::SkipCells(int n) {
    for (int i = 0; i < n; ++i) {
        int c;
        do {
            c = NextChar();
            if (c == EOF) return false;
        } while (c != ';' && c != '\n');
    }
    return true;
}

bool CExcelParse::SkipLines(int n) {
    for (int i = 0; i < n; ++i) {
        int c;
        do {
            c = NextChar();
            if (c == EOF) return false;
        } while (c != '\n');
    }
    return true;
}

bool CExcelParse::ReadInt(int& out) {
    char cell[kIntCellSize];
    if (!ReadCell(cell)) return false;
    // An empty cell or one without leading digits succeeds with 0.
    out = ParseIntLikeAtoi(cell);
    return true;
}

int CExcelParse::CountLines() {
    if (!m_file) return 0;
    std::rewind(m_file);
    int count = 0;
    // A last line without a line feed is not counted.
    for (int c; (c = std::fgetc(m_file)) != EOF;)
        if (c == '\n') ++count;
    std::rewind(m_file);
    return count;
}
