// The checked formatter for texts of the text tables used as printf-style formats. A text
// table is data that a mod can replace, so its formats never reach printf: each conversion is
// rendered only when its argument has the matching kind, anything else is printed literally,
// and no conversion reads past the arguments given.
//
//     std::string line = FormatText(g_text.Lookup(key), playerName, playerNumber);
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// One typed argument of FormatText.
class CFormatArg {
public:
    enum class EKind : uint8_t { Signed, Unsigned, Char, Float, Text };

    CFormatArg(char c) : m_kind(EKind::Char), m_bits(static_cast<unsigned char>(c)), m_width(8) {}
    CFormatArg(bool b) : m_kind(EKind::Signed), m_bits(b ? 1 : 0), m_width(32) {}
    template <std::integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    CFormatArg(T value)
        : m_kind(std::is_signed_v<T> ? EKind::Signed : EKind::Unsigned),
          m_bits(static_cast<uint64_t>(value)),
          m_width(sizeof(T) * 8 < 32 ? 32 : static_cast<uint8_t>(sizeof(T) * 8)) {}
    template <class E>
        requires std::is_enum_v<E>
    CFormatArg(E value) : CFormatArg(static_cast<std::underlying_type_t<E>>(value)) {}
    template <std::floating_point T>
    CFormatArg(T value) : m_kind(EKind::Float), m_float(static_cast<double>(value)) {}
    CFormatArg(const char* text) : m_kind(EKind::Text), m_text(text ? text : "(null)") {}
    CFormatArg(const std::string& text) : m_kind(EKind::Text), m_text(text) {}
    CFormatArg(std::string_view text) : m_kind(EKind::Text), m_text(text) {}
    // Other pointers would quietly become booleans; they are not format arguments.
    template <class T>
    CFormatArg(const T*) = delete;

    EKind GetKind() const { return m_kind; }
    // The integer as the signed or unsigned value of its own width (C's reinterpretation).
    int64_t AsSigned() const;
    uint64_t AsUnsigned() const;
    double AsFloat() const { return m_float; }
    std::string_view AsText() const { return m_text; }

private:
    EKind m_kind;
    uint64_t m_bits = 0;
    uint8_t m_width = 0;  // bits of the integer type: 8 (char), 32 or 64
    double m_float = 0.0;
    std::string_view m_text;
};

// Renders the format with the given arguments.
std::string FormatTextArgs(const char* format, const CFormatArg* args, size_t count);

template <class... Args>
std::string FormatText(const char* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatTextArgs(format, nullptr, 0);
    } else {
        const CFormatArg list[] = {CFormatArg(args)...};
        return FormatTextArgs(format, list, sizeof...(Args));
    }
}
