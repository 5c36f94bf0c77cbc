/*
 * Expands printf-style formats from an array of typed arguments rather than C varargs.
 * FormatTextArgs walks the format once, copies plain text and parses each conversion into an
 * SConversion; Matches then compares it with the argument's kind, and Render rebuilds a pattern
 * for snprintf. A conversion that is unknown, too large, without an argument or of the wrong kind
 * comes out as written, so the format's own text never reaches snprintf unchecked.
 */
#include "core/TextFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// A width or precision beyond this is not a sensible text-table format; it prints literally
// so that a bad table cannot make the game allocate without bound.
constexpr int kMaxField = 1024;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}
bool IsIntegerConversion(char c) {
    return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o';
}
bool IsFloatConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}

// Integer conversions and 'c' accept either signedness and characters, because Render picks
// AsSigned or AsUnsigned by the conversion and casts the result. Text and floating-point values
// never stand in for another kind.
bool Matches(char conversion, CFormatArg::EKind kind) {
    using K = CFormatArg::EKind;
    if (IsIntegerConversion(conversion)) return kind == K::Signed || kind == K::Unsigned || kind == K::Char;
    if (IsFloatConversion(conversion)) return kind == K::Float;
    if (conversion == 'c') return kind == K::Char || kind == K::Signed || kind == K::Unsigned;
    if (conversion == 's') return kind == K::Text;
    return false;
}

// snprintf with a format that this file built itself, into a string of the right size.
template <class... T>
void AppendPrintf(std::string& out, const std::string& pattern, T... values) {
    // The first call only measures. Its count leaves out the terminator, so the string grows by n
    // + 1 for the second call to write into and then drops that last byte.
    const int n = std::snprintf(nullptr, 0, pattern.c_str(), values...);
    if (n <= 0) return;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n) + 1);
    std::snprintf(&out[start], static_cast<size_t>(n) + 1, pattern.c_str(), values...);
    out.resize(start + static_cast<size_t>(n));
}

struct SConversion {
    std::string flags;
    // -1 means not given, which differs from 0: "%.0f" prints no decimals, while "%f" uses the
    // default number.
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

void Render(std::string& out, const SConversion& c, const CFormatArg& arg) {
    std::string pattern = "%" + c.flags;
    if (c.width >= 0) pattern += std::to_string(c.width);
    if (IsIntegerConversion(c.conversion)) {
        if (c.precision >= 0) {
            pattern += '.';
            pattern += std::to_string(c.precision);
        }
        // The format's own length modifiers were dropped while parsing, so "%hd" becomes "%lld";
        // the "ll" must agree with the 64-bit casts here.
        if (c.conversion == 'd' || c.conversion == 'i')
            AppendPrintf(out, pattern + "lld", static_cast<long long>(arg.AsSigned()));
        else
            AppendPrintf(out, pattern + "ll" + c.conversion, static_cast<unsigned long long>(arg.AsUnsigned()));
    } else if (IsFloatConversion(c.conversion)) {
        if (c.precision >= 0) {
            pattern += '.';
            pattern += std::to_string(c.precision);
        }
        AppendPrintf(out, pattern + c.conversion, arg.AsFloat());
    } else if (c.conversion == 'c') {
        // Only the low byte is printed: 321 gives 65, the letter A.
        AppendPrintf(out, pattern + "c", static_cast<int>(static_cast<unsigned char>(arg.AsUnsigned())));
    } else {  // 's'
        const std::string_view text = arg.AsText();
        size_t length = text.size();
        if (c.precision >= 0 && static_cast<size_t>(c.precision) < length) length = static_cast<size_t>(c.precision);
        // The length goes in as the precision, so snprintf stops there and the view needs no
        // terminator.
        AppendPrintf(out, pattern + ".*s", static_cast<int>(length), text.data());
    }
}

// Reads a run of digits; -1 when there is none, kMaxField + 1 when it is too large.
int ReadNumber(const char*& p) {
    if (*p < '0' || *p > '9') return -1;
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once past the limit the value stops growing but digits are still consumed, so it cannot
        // overflow: "99999" stays at 9999.
        if (value <= kMaxField) value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

}  // namespace

// The stored bits are cut to the argument's width before widening: 32 set bits read as -1 here and
// as 4294967295 in AsUnsigned.
int64_t CFormatArg::AsSigned() const {
    switch (m_width) {
    case 8: return static_cast<signed char>(m_bits);
    case 32: return static_cast<int32_t>(m_bits);
    default: return static_cast<int64_t>(m_bits);
    }
}

uint64_t CFormatArg::AsUnsigned() const {
    switch (m_width) {
    case 8: return static_cast<unsigned char>(m_bits);
    case 32: return static_cast<uint32_t>(m_bits);
    default: return m_bits;
    }
}

std::string FormatTextArgs(const char* format, const CFormatArg* args, size_t count) {
    std::string out;
    if (!format) return out;
    size_t next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        SConversion c;
        while (IsFlag(*p)) c.flags += *p++;
        c.width = ReadNumber(p);
        if (*p == '.') {
            ++p;
            c.precision = ReadNumber(p);
            // A point without digits counts as precision 0.
            if (c.precision < 0) c.precision = 0;
        }
        while (IsLengthModifier(*p)) ++p;
        c.conversion = *p;
        if (!c.conversion) {  // a format ending inside a conversion: the rest prints as it is
            out.append(start);
            break;
        }
        ++p;
        const std::string_view literal(start, static_cast<size_t>(p - start));
        const bool known = IsIntegerConversion(c.conversion) || IsFloatConversion(c.conversion) ||
                           c.conversion == 'c' || c.conversion == 's';
        // Checked before an argument is taken, so "%p %d" with the single argument 7 prints "%p
        // 7".
        if (!known || c.width > kMaxField || c.precision > kMaxField) {
            out += literal;  // "%n", "%p", "%*d" and the like take no argument and print as written
            continue;
        }
        if (next >= count) {
            out += literal;
            continue;
        }
        // A mismatched argument is still used up, which keeps later ones aligned: "%s %d" with 5
        // and 7 prints "%s 7".
        const CFormatArg& arg = args[next++];
        if (!Matches(c.conversion, arg.GetKind()))
            out += literal;
        else
            Render(out, c, arg);
    }
    return out;
}
