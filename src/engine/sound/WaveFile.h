// The chunk walk of RIFF "WAVE" files for the sound effects: where the format record and the
// sample data lie in a file's bytes. Nothing is read outside the bytes given.
#pragma once

#include "platform/SoundMixer.h"

#include <cstddef>
#include <cstdint>

struct SWaveChunks {
    SWaveFormat format;
    size_t dataOffset = 0;  // of the sample data within the file's bytes
    size_t dataSize = 0;
};

// The shortest "fmt " chunk taken (the format record without its bits per sample).
constexpr uint32_t kWaveFormatChunkMin = 14;

// Walks the chunks of a "RIFF"/"WAVE" file: the first "fmt " chunk is the format, the first
// "data" chunk of non-zero length the samples; chunks are padded to even lengths and may come
// in either order. Answers false for another kind of file, a "fmt " chunk shorter than 14
// bytes, a chunk that runs past the end of the file or of its RIFF size, or when the chunks
// end before both were found.
bool ParseWaveFile(const uint8_t* bytes, size_t size, SWaveChunks& chunks);
