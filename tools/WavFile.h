// Writes 16-bit mono PCM WAV files byte by byte; used by the sound and music tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavfile {

inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string EncodeMono16(const std::vector<int16_t>& samples, uint32_t rate) {
    std::string data;
    for (int16_t sample : samples) Put16(data, static_cast<uint16_t>(sample));
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, rate);
    Put32(out, rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

}  // namespace wavfile
