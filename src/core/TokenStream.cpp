#include "core/TokenStream.h"

#include "core/CoreSettings.h"
#include "core/Diagnostics.h"
#include "core/ReadingStream.h"
#include "core/ModFolder.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kReadBufferSize = 64 * 1024;
constexpr size_t kWriteBufferSize = 64 * 1024;
constexpr int kMaxTokenLength = CToken::kTextSize - 1;
constexpr unsigned char kDirectiveByte = 0xA4;

constexpr bool IsWhiteSpace(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

constexpr std::array<uint8_t, 256> kCharClass = [] {
    std::array<uint8_t, 256> table{};
    table['='] = kTokenEquals;
    table['"'] = kTokenQuote;
    table['{'] = kTokenOpenBrace;
    table['}'] = kTokenCloseBrace;
    table['('] = kTokenOpenParen;
    table[')'] = kTokenCloseParen;
    table[','] = kTokenComma;
    table['!'] = kTokenComment;
    table['#'] = kTokenComment;
    table[';'] = kTokenComment;
    table[kDirectiveByte] = kTokenDirective;
    return table;
}();

// Bytes that continue a word: class 0 and not white space.
constexpr std::array<bool, 256> kWordByte = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = kCharClass[byte] == 0 && !IsWhiteSpace(static_cast<unsigned char>(byte));
    return table;
}();

constexpr std::array<unsigned char, 256> kLowerCase = [] {
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    return table;
}();

bool IsNumberText(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keyword lookups

std::map<std::string, int32_t, CKeywordLess> g_keywordMap;
const char* g_keywordNames[kLastKeywordId + 1];

namespace {

// The tokenizer classifies every word it reads, and searching the ordered map took half of the
// tokenizing time; this hash index over the same keywords (letter case folded) answers the same
// ids. Built with g_keywordMap by BuildKeywordMap and, like it, never changed afterwards.
struct SKeywordSlot {
    const char* text = nullptr;
    uint32_t length = 0;
    int32_t id = 0;
};

constexpr size_t kKeywordIndexSize = 4096;  // a power of two, well above twice the keyword count
size_t g_longestKeyword = 0;
std::array<SKeywordSlot, kKeywordIndexSize> g_keywordIndex;

uint32_t FoldedHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (char c : text) hash = (hash ^ kLowerCase[static_cast<unsigned char>(c)]) * 16777619u;
    return hash;
}

bool EqualFolded(std::string_view a, const char* b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (kLowerCase[static_cast<unsigned char>(a[i])] != kLowerCase[static_cast<unsigned char>(b[i])]) return false;
    return true;
}

void IndexKeyword(const CKeyword& keyword) {
    const std::string_view text(keyword.text);
    g_longestKeyword = std::max(g_longestKeyword, text.size());
    for (size_t slot = FoldedHash(text);; ++slot) {
        SKeywordSlot& entry = g_keywordIndex[slot & (kKeywordIndexSize - 1)];
        if (!entry.text) {
            entry = {keyword.text, static_cast<uint32_t>(text.size()), keyword.id};
            return;
        }
    }
}

}  // namespace

bool CKeywordLess::operator()(std::string_view a, std::string_view b) const {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = kLowerCase[static_cast<unsigned char>(a[i])];
        const unsigned char y = kLowerCase[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void BuildKeywordMap() {
    g_keywordMap.clear();
    std::fill(std::begin(g_keywordNames), std::end(g_keywordNames), nullptr);
    g_keywordIndex.fill(SKeywordSlot());
    g_longestKeyword = 0;
    for (const CKeyword& keyword : g_keywordTable) {
        g_keywordMap[keyword.text] = keyword.id;
        g_keywordNames[keyword.id] = keyword.text;
        IndexKeyword(keyword);
    }
}

const char* GetTokenText(int32_t id) {
    switch (id) {
        case kTokenEquals: return "=";
        case kTokenQuote: return "\"";
        case kTokenOpenBrace: return "{";
        case kTokenCloseBrace: return "}";
        case kTokenOpenParen: return "(";
        case kTokenCloseParen: return ")";
        case kTokenComma: return ",";
        case kTokenComment: return "#";
        case kTokenDirective: return "\xA4";
        case kTokenLineEnd: return "\n";
        case kTokenTab: return "\t";
        case kTokenBlank: return " ";
        default: break;
    }
    if (id < 0 || id > kLastKeywordId) return nullptr;
    return g_keywordNames[id];
}

int32_t LookupKeywordId(std::string_view text) {
    if (text.empty() || text.size() > g_longestKeyword) return kTokenWord;
    for (size_t slot = FoldedHash(text);; ++slot) {
        const SKeywordSlot& entry = g_keywordIndex[slot & (kKeywordIndexSize - 1)];
        if (!entry.text) return kTokenWord;
        if (entry.length == text.size() && EqualFolded(text, entry.text)) return entry.id;
    }
}

// ---------------------------------------------------------------------------------------------
// CToken

void CToken::Set(int32_t id, std::string_view text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(kMaxTokenLength));
    m_id = id;
    std::memcpy(m_text, text.data(), length);
    m_text[length] = '\0';
}

void CToken::SetInteger(int32_t value) {
    m_id = kTokenNumber;
    *std::to_chars(m_text, m_text + kMaxTokenLength, value).ptr = '\0';
}

void CToken::SetFloat(float value) {
    m_id = kTokenFloat;
    // Four decimals, or as many more as it takes to read back as the same value: a saved game
    // must give back what the game held, or the next hour computes on other figures. Every
    // finite float reads back exactly within 60 decimals but the very smallest, which are 0 to
    // the game.
    // The fixed form of to_chars prints what "%.*f" prints, and from_chars reads what strtod
    // reads, both exactly; they only take less time, which a full-size save spends here.
    constexpr int kMostDecimals = 60;
    if (!std::isfinite(value)) {
        std::snprintf(m_text, sizeof m_text, "%.4f", static_cast<double>(value));
        return;
    }
    for (int decimals = 4;; ++decimals) {
        const auto printed = std::to_chars(m_text, m_text + kMaxTokenLength, static_cast<double>(value),
                                           std::chars_format::fixed, decimals);
        *printed.ptr = '\0';
        if (decimals >= kMostDecimals) break;
        double back = 0.0;
        std::from_chars(m_text, printed.ptr, back);
        if (static_cast<float>(back) == value) break;
    }
}

void CToken::SetBool(bool value) {
    m_id = kTokenBool;
    std::snprintf(m_text, sizeof m_text, "%s", value ? "yes" : "no");
}

// ---------------------------------------------------------------------------------------------
// CTokenStream

CTokenStream::CTokenStream() = default;

CTokenStream::~CTokenStream() { Close(); }

void CTokenStream::Reset() {
    m_current.Set(kTokenNone, "");
    m_lookAhead = 0;
    m_skip = 0;
    m_ended = false;
    m_lineCount = 0;
    m_tokenLine = 1;
    m_openBlocks = 0;
    m_outermostBlockLine = 0;
    m_lastResult = 0;
    m_next = m_end = nullptr;
}

bool CTokenStream::Open(const char* path, const char* mode) {
    Close();
    Reset();
    const std::string_view requested(path ? path : "");
    m_writing = std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
    if (requested.size() <= kMaxPathLength) {
        if (!g_modFolder.empty()) {
            m_path = ModFolderPath(g_modFolder, requested);
            if (m_path.size() <= kMaxPathLength) m_file = OpenDataFile(m_path, mode);
        }
        if (!m_file) {
            m_path = requested;
            m_file = OpenDataFile(requested, mode);
        }
    } else {
        // Longer paths are not supported by the format's readers: refuse, never cut.
        m_path = requested.substr(0, kMaxPathLength);
    }
    if (!m_file) {
        ShowCriticalError("Couldn't open file:%s\n", path ? path : "");
        return false;
    }
    if (m_writing) {
        std::setvbuf(m_file, nullptr, _IOFBF, kWriteBufferSize);
    } else if (!m_buffer) {
        m_buffer = std::make_unique<unsigned char[]>(kReadBufferSize);
    }
    return true;
}

void CTokenStream::OpenText(std::string text, const char* name) {
    Close();
    Reset();
    m_writing = false;
    m_memory = true;
    m_text = std::move(text);
    m_path = std::string_view(name ? name : "").substr(0, kMaxPathLength);
    m_next = reinterpret_cast<const unsigned char*>(m_text.data());
    m_end = m_next + m_text.size();
}

bool CTokenStream::Close() {
    bool ok = true;
    if (m_file) {
        if (m_writing) ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
    }
    m_memory = false;
    m_text.clear();
    m_next = m_end = nullptr;
    return ok;
}

bool CTokenStream::Refill() {
    if (!m_file || m_writing) return false;
    const size_t count = std::fread(m_buffer.get(), 1, kReadBufferSize, m_file);
    if (count == 0) return false;
    m_next = m_buffer.get();
    m_end = m_next + count;
    return true;
}

// One byte as a text-mode read gives it: a carriage return just before a line feed is dropped.
int CTokenStream::ReadByte() {
    if (AtEnd()) return kEndOfFile;
    const unsigned char byte = *m_next++;
    if (byte == '\r' && !AtEnd() && *m_next == '\n') {
        ++m_next;
        return '\n';
    }
    return byte;
}

int CTokenStream::ClassifyChar(unsigned char byte) { return kCharClass[byte]; }

int32_t CTokenStream::ClassifyWord(std::string_view text) {
    // No keyword is made only of digits, "." and "-", so testing the number form first gives
    // the same answer as the keyword map first, and spares numbers the map search.
    if (IsNumberText(text)) return kTokenNumber;
    return LookupKeywordId(text);
}

const CToken& CTokenStream::Peek() {
    if (!m_lookAhead) {
        m_lastResult = ReadToken();
        if (m_lastResult == 0) m_current.m_id = kTokenEnd;
        m_lookAhead = 1;
    }
    return m_current;
}

int CTokenStream::Next() {
    int result;
    if (m_lookAhead) {
        m_lookAhead = 0;
        result = m_lastResult;
    } else {
        result = ReadToken();
    }
    if (result == 1 && m_current.m_id == kTokenOpenBrace && m_openBlocks++ == 0) m_outermostBlockLine = m_tokenLine;
    if (result == 1 && m_current.m_id == kTokenCloseBrace && m_openBlocks > 0) --m_openBlocks;
    return result;
}

int CTokenStream::ReadToken() {
    if (m_ended) return 0;
    for (;;) {
        unsigned char byte;
        for (;;) {
            if (AtEnd()) return 0;
            byte = *m_next;
            if (!IsWhiteSpace(byte)) break;
            ++m_next;
            if (byte == '\n') ++m_lineCount;
        }
        ++m_next;
        m_tokenLine = m_lineCount + 1;
        m_current.m_text[0] = static_cast<char>(byte);
        m_current.m_text[1] = '\0';
        m_current.m_id = kCharClass[byte];
        switch (m_current.m_id) {
            case kTokenComment:
                if (!SkipComment()) return 0;
                continue;
            case kTokenDirective:
                if (!ReadDirective()) return 0;
                continue;
            case kTokenQuote:
                ReadQuoted();
                return 1;
            case kTokenNone:
                return ReadWord();
            default:
                return 1;
        }
    }
}

// Up to and including the next line feed; false at the end of the file.
int CTokenStream::SkipComment() {
    while (!AtEnd()) {
        const void* lineEnd = std::memchr(m_next, '\n', static_cast<size_t>(m_end - m_next));
        if (lineEnd) {
            m_next = static_cast<const unsigned char*>(lineEnd) + 1;
            ++m_lineCount;
            return 1;
        }
        m_next = m_end;
    }
    return 0;
}

// A directive line after the byte 0xA4. Answers 0 when it ends the input, 1 when reading goes on.
int CTokenStream::ReadDirective() {
    if (!m_line) m_line = std::make_unique<char[]>(kDirectiveLineSize);
    int read = 0;
    int kept = 0;
    for (;;) {
        const int byte = ReadByte();
        if (byte == kEndOfFile) return 0;
        if (byte == '\n') break;
        ++read;
        if (kept < kDirectiveLineSize - 1) m_line[kept++] = static_cast<char>(byte);
    }
    m_line[kept] = '\0';
    if (read < 2 || !InterpretDirective(m_line.get(), kept)) {
        m_ended = true;
        return 0;
    }
    ++m_lineCount;
    if (m_skip && !SkipSection()) return 0;
    return 1;
}

bool CTokenStream::InterpretDirective(const char* line, int length) {
    if (line[0] == 'I') {
        // The option name starts at the first blank at or after the eleventh character,
        // blank included.
        const char* name = nullptr;
        for (int i = 10; i < length; ++i) {
            if (line[i] == ' ') {
                name = line + i;
                break;
            }
        }
        if (!name) return false;
        m_skip = IsScriptOptionOn(name) ? 1 : 0;
    } else if (line[0] == 'E' || line[1] == 'L') {
        m_skip = !m_skip;
    }
    return true;
}

// Discards bytes up to and including the next byte 0xA4; false at the end of the file.
bool CTokenStream::SkipSection() {
    while (!AtEnd()) {
        const unsigned char byte = *m_next++;
        if (byte == '\n') ++m_lineCount;
        if (byte == kDirectiveByte) return true;
    }
    return false;
}

// A text cut to the token's size is reported, never taken silently for the whole.
void CTokenStream::ReportCutText() const {
    ReportParsingErrorAtToken("A text longer than 511 characters is cut to its first 511:",
                              std::string(m_current.m_text, 40).c_str(), *this);
}

// The text up to the next double quote or the end of the file, quotes removed and cut to
// 511 characters; the rest of a longer text is consumed. Line ends inside are not counted.
void CTokenStream::ReadQuoted() {
    int length = 0;
    bool cut = false;
    for (;;) {
        const int byte = ReadByte();
        if (byte == kEndOfFile || byte == '"') break;
        if (length < kMaxTokenLength)
            m_current.m_text[length++] = static_cast<char>(byte);
        else
            cut = true;
    }
    m_current.m_text[length] = '\0';
    m_current.m_id = kTokenWord;
    if (cut) ReportCutText();
}

// The first byte is in the text already. A delimiter that ends the word stays unread; a
// white-space byte that ends it is consumed. Bytes past 511 characters are consumed unkept.
int CTokenStream::ReadWord() {
    char* text = m_current.m_text;
    int length = 1;
    bool cut = false;
    for (;;) {
        if (AtEnd()) break;
        const unsigned char byte = *m_next;
        if (!kWordByte[byte]) {
            // A text-mode read gives CR LF as one line feed, which ends the line at once.
            if (IsWhiteSpace(byte) && ReadByte() == '\n') ++m_lineCount;
            break;
        }
        ++m_next;
        if (length < kMaxTokenLength)
            text[length++] = static_cast<char>(byte);
        else
            cut = true;
    }
    text[length] = '\0';
    m_current.m_id = ClassifyWord(std::string_view(text, static_cast<size_t>(length)));
    if (cut) ReportCutText();
    // A word that the end of the file ended is still a token; the end comes with the next read.
    return 1;
}

// ---------------------------------------------------------------------------------------------

namespace {
const CTokenStream* g_readingStream = nullptr;
}  // namespace

const CTokenStream* GetReadingStream() { return g_readingStream; }

const CTokenStream* SetReadingStream(const CTokenStream* stream) {
    const CTokenStream* previous = g_readingStream;
    g_readingStream = stream;
    return previous;
}

void ReportParsingErrorAtToken(const char* message, const char* expression, const CTokenStream& stream) {
    const std::string line = std::to_string(stream.GetTokenLine());
    ReportParsingError(message, expression, stream.GetPath(), line.c_str());
}

void ReportParsingErrorAt(const char* message, const char* expression, const CTokenStream& stream) {
    const std::string line = std::to_string(stream.GetLineNumber());
    ReportParsingError(message, expression, stream.GetPath(), line.c_str());
}
