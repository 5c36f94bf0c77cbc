// Synthesises the sample music: one 16-bit mono PCM wave per song of a description
// (tools/music.txt), written as "<name>.wav" into the output folder. tools/make_music.sh
// encodes the waves to the MP3 files of data/music. Running it again gives the same bytes.
//
//   make_music tools/music.txt <output folder>

#include "core/Random.h"
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses a description of songs and renders each one by adding its voices into a single buffer of
// doubles. ReadSongs checks the whole description first, so a bad line stops the program before
// the output folder is created. For each song main then calls RenderVoice once per voice on the
// same mix; all voices start at time 0 and the mix grows to the longest. WaveFile clips the sum
// and converts it to samples only at the end, so voices may exceed full scale together on the way.
constexpr int kRate = 22050;
constexpr double kAttackSeconds = 0.01;
constexpr double kReleaseSeconds = 0.04;
constexpr double kDrumSeconds = 0.09;

// A rest has sounding false: it takes up its beats but adds nothing to the mix.
struct SNote {
    double hertz = 0;  // 0: a rest, or a drum hit when the voice is a drum
    bool sounding = false;
    double beats = 0;
};

struct SVoice {
    std::string kind;
    // Percent of full scale, 0 to 100.
    int level = 0;
    std::vector<SNote> notes;
};

struct SSong {
    std::string name;
    double beatsPerMinute = 0;
    std::vector<SVoice> voices;
};

// "C4" is middle C; A4 is 440 Hz.
bool ParsePitch(const std::string& text, double& hertz) {
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
    int semitone = kSemitones[text[0] - 'A'];
    size_t at = 1;
    // The size check above guarantees text[1]. The flat sign is a small b, so it cannot be
    // confused with the note B.
    if (text[at] == '#')
        ++semitone, ++at;
    else if (text[at] == 'b')
        --semitone, ++at;
    // Exactly one octave digit must be left. "C#" fails here because nothing follows the sign.
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '8') return false;
    // C4 gives (4 + 1) * 12 + 0 = 60 and A4 gives 69, the reference for 440 Hz. Cb4 gives 59, the
    // same as B3, so accidentals may cross the octave.
    const int midi = (text[at] - '0' + 1) * 12 + semitone;
    hertz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// Reads "pitch/beats": "A4/0.5" is half a beat of A4, "-/2" a rest of two beats and "x/1" a drum
// hit. The note is filled in as parsing goes, so it is usable only when the result is true.
bool ParseNote(const std::string& text, const std::string& kind, SNote& note) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    const std::string pitch = text.substr(0, slash);
    try {
        // stod throws when no number follows the slash; that counts as a bad note, not as an error
        // of the program.
        note.beats = std::stod(text.substr(slash + 1));
    } catch (...) {
        return false;
    }
    if (note.beats <= 0 || note.beats > 16) return false;
    if (pitch == "-") return true;
    note.sounding = true;
    if (kind == "drum") return pitch == "x";
    return ParsePitch(pitch, note.hertz);
}

// Rises quickly, settles to 60 % and falls away at the end of the note.
double Envelope(double t, double length) {
    // The three factors are multiplied, so in a note shorter than 50 ms the rise and the release
    // overlap and it stays quieter.
    const double attack = std::min(1.0, t / kAttackSeconds);
    const double decay = 0.6 + 0.4 * std::exp(-t * 6.0);
    const double release = std::clamp((length - t) / kReleaseSeconds, 0.0, 1.0);
    return attack * decay * release;
}

double Triangle(double phase) {
    // Position within the period, 0 to 1. The result is 1 at 0, 0 at a quarter and -1 at a half,
    // so a note begins at the peak; the envelope, 0 at t = 0, keeps that from being a jump.
    const double x = std::fmod(phase / (2 * std::numbers::pi), 1.0);
    return 4 * std::abs(x - 0.5) - 1;
}

// Adds the voice to what the mix already holds and lengthens it where needed. The seed decides the
// noise of the drum hits.
void RenderVoice(const SVoice& voice, double secondsPerBeat, uint32_t seed, std::vector<double>& mix) {
    CRandomGenerator random(seed);
    double start = 0;
    for (const SNote& note : voice.notes) {
        const double length = note.beats * secondsPerBeat;
        if (note.sounding) {
            // A drum hit is cut to kDrumSeconds, but the next note still waits for the full
            // length: at 120 beats per minute a one-beat hit sounds for 0.09 s and the voice moves
            // on by 0.5 s.
            const double sounding = voice.kind == "drum" ? std::min(length, kDrumSeconds) : length;
            // Frames come from the running time in seconds, not from a sum of rounded lengths, so
            // rounding does not pile up and the voices stay together.
            const size_t first = static_cast<size_t>(start * kRate);
            const size_t frames = static_cast<size_t>(sounding * kRate);
            if (mix.size() < first + frames) mix.resize(first + frames, 0.0);
            for (size_t i = 0; i < frames; ++i) {
                const double t = static_cast<double>(i) / kRate;
                const double phase = 2 * std::numbers::pi * note.hertz * t;
                double v = 0;
                // The fundamental plus its octave at a quarter of the strength; the sum can pass
                // 1, which WaveFile clips.
                if (voice.kind == "lead") v = std::sin(phase) + 0.25 * std::sin(2 * phase);
                if (voice.kind == "bass") v = Triangle(phase);
                // Scales 0 to kVQRandMax onto -1 to 1 and lets it die away fast: after 0.09 s the
                // factor is e^-3.6, about 0.03.
                if (voice.kind == "drum")
                    v = (random.Next() / static_cast<double>(kVQRandMax) * 2 - 1) * std::exp(-t * 40);
                mix[first + i] += v * Envelope(t, sounding) * voice.level / 100.0;
            }
        }
        start += length;
    }
    // Pads with silence, so that a closing rest or the time after a last drum hit counts toward
    // the song's length.
    const size_t end = static_cast<size_t>(start * kRate);
    if (mix.size() < end) mix.resize(end, 0.0);
}

std::string WaveFile(const std::vector<double>& wave) {
    std::vector<int16_t> samples;
    samples.reserve(wave.size());
    // Clamping comes before the conversion, since a louder sum would not fit in int16_t. Full
    // scale becomes 32767 or -32767.
    for (double v : wave) samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
    return wavfile::EncodeMono16(samples, kRate);
}

bool ReadSongs(const char* path, std::vector<SSong>& songs) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_music: cannot read %s\n", path);
        return false;
    }
    std::string line;
    // The song being filled, or null between songs. It points into the vector, which grows only on
    // a "song" line, where the pointer is set anew.
    SSong* song = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word) || word[0] == '#') continue;
        bool good = true;
        if (word == "song") {
            songs.emplace_back();
            song = &songs.back();
            good = static_cast<bool>(fields >> song->name >> song->beatsPerMinute) &&
                   song->beatsPerMinute >= 30 && song->beatsPerMinute <= 300;
        } else if (word == "end") {
            good = song != nullptr;
            song = nullptr;
        } else {
            SVoice voice;
            voice.kind = word;
            // The test of song comes first: a voice line outside a song is bad, and song is not
            // dereferenced below.
            good = song && (word == "lead" || word == "bass" || word == "drum") && (fields >> voice.level) &&
                   voice.level >= 0 && voice.level <= 100;
            // Stops at the first bad note. That note is still pushed, but the voice is then
            // dropped and the whole read fails.
            for (std::string text; good && fields >> text;) {
                SNote note;
                good = ParseNote(text, word, note);
                voice.notes.push_back(note);
            }
            if (good) song->voices.push_back(voice);
        }
        if (!good) {
            std::fprintf(stderr, "make_music: %s line %d: bad description\n", path, number);
            return false;
        }
    }
    if (song) std::fprintf(stderr, "make_music: %s: the last song has no end\n", path);
    return song == nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_music <description> <output folder>\n");
        return 2;
    }
    std::vector<SSong> songs;
    if (!ReadSongs(argv[1], songs)) return 1;
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    for (const SSong& song : songs) {
        std::vector<double> mix;
        uint32_t seed = 1;
        // Seeds count up from 1 within each song, so two drum voices differ and a song's noise
        // does not depend on the songs before it.
        for (const SVoice& voice : song.voices) RenderVoice(voice, 60.0 / song.beatsPerMinute, seed++, mix);
        std::ofstream out(folder / (song.name + ".wav"), std::ios::binary);
        out << WaveFile(mix);
        if (!out) {
            std::fprintf(stderr, "make_music: cannot write %s.wav\n", song.name.c_str());
            return 1;
        }
    }
    return 0;
}
