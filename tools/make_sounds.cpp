// Synthesises the sound effects of the sample world: one short 16-bit mono PCM wave per line of
// a description (tools/sounds.txt), written as "<name>.wav" into the output folder. Running it
// again gives the same bytes.
//
//   make_sounds tools/sounds.txt data/sfx/wave

#include "WavFile.h"
#include "core/Random.h"
#include "engine/sound/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds short effects from one-line recipes and writes nothing unless the recipes cover every
// name in kStartupSounds. main reads them all with ReadRecipes, makes that check, then picks Tone,
// TwoTones or Noise by kind. These return waves of the requested number of frames within -1 to 1,
// already faded by Edge, and leave the loudness to WaveFile.
constexpr int kRate = 11025;
// 3 ms, which comes to 33 frames; the release below is 15 ms, or 165 frames. Multiplying before
// dividing keeps the integer division from losing more than a fraction of a frame.
constexpr int kAttackFrames = kRate * 3 / 1000;
constexpr int kReleaseFrames = kRate * 15 / 1000;

struct SRecipe {
    std::string name;
    std::string kind;
    // The starting pitch of a tone, the first pitch of "two" or the cutoff of the noise filter.
    double hertz = 0;
    // The pitch a tone glides to, or the second pitch of "two". Noise and silence ignore it, but
    // the line must still hold a number here.
    double secondHertz = 0;
    int milliseconds = 0;
    int level = 0;  // percent of full scale
};

// A short fade in and out, so that no wave starts or ends with a click.
double Edge(int frame, int frames) {
    const double in = std::min(1.0, static_cast<double>(frame) / kAttackFrames);
    const double out = std::min(1.0, static_cast<double>(frames - frame) / kReleaseFrames);
    // The smaller fade wins where they overlap. A wave under 198 frames (33 + 165) therefore never
    // reaches full strength.
    return std::min(in, out);
}

std::vector<double> Tone(const SRecipe& r, int frames) {
    std::vector<double> wave(frames);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        // A straight glide: from 400 to 800 Hz over 1000 frames, frame 500 is at 600 Hz.
        const double hertz = r.hertz + (r.secondHertz - r.hertz) * i / frames;
        wave[i] = std::sin(phase) * Edge(i, frames);
        // The phase is summed step by step, so a changing pitch bends the wave without a jump.
        phase += 2 * std::numbers::pi * hertz / kRate;
    }
    return wave;
}

// Makes each half a steady tone by giving Tone the same pitch for start and end. Each half gets
// its own fades, so the change of pitch falls in a brief dip. An odd frame goes to the second
// half: 101 gives 50 and 51.
std::vector<double> TwoTones(const SRecipe& r, int frames) {
    const int half = frames / 2;
    SRecipe first = r;
    first.secondHertz = r.hertz;
    SRecipe second = r;
    second.hertz = r.secondHertz;
    std::vector<double> wave = Tone(first, half);
    const std::vector<double> rest = Tone(second, frames - half);
    wave.insert(wave.end(), rest.begin(), rest.end());
    return wave;
}

// Noise through a one-pole low pass, dying away to about -43 dB at the end.
std::vector<double> Noise(const SRecipe& r, int frames) {
    uint32_t seed = 2166136261u;  // FNV-1a of the name: each wave has its own noise
    // The cast to uint8_t keeps the seed the same whether char is signed or not. Renaming a sound
    // changes its noise.
    for (char c : r.name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    CRandomGenerator random(seed);
    // The share of each new sample let through: about 0.43 for a cutoff of 1000 Hz, and nearer 1
    // for a higher one.
    const double pole = 1 - std::exp(-2 * std::numbers::pi * r.hertz / kRate);
    std::vector<double> wave(frames);
    double low = 0;
    // Starts above zero so that the division below stays defined when every sample is 0, as with a
    // cutoff of 0.
    double peak = 1e-9;
    for (int i = 0; i < frames; ++i) {
        const double white = random.Next() / static_cast<double>(kVQRandMax) * 2 - 1;
        low += pole * (white - low);
        wave[i] = low * std::exp(-5.0 * i / frames) * Edge(i, frames);
        peak = std::max(peak, std::abs(wave[i]));
    }
    // Filtering weakens the noise by an amount that depends on the cutoff. Scaling its peak to 1
    // makes the level mean the same as for a tone.
    for (double& v : wave) v /= peak;
    return wave;
}

std::string WaveFile(const std::vector<double>& wave, int level) {
    std::vector<int16_t> samples;
    samples.reserve(wave.size());
    for (double v : wave) {
        // At level 50 a peak of 1 becomes 16383.5, rounded to 16384.
        const long sample = std::lround(v * level / 100.0 * 32767);
        samples.push_back(static_cast<int16_t>(std::clamp(sample, -32768L, 32767L)));
    }
    return wavfile::EncodeMono16(samples, kRate);
}

bool ReadRecipes(const char* path, std::vector<SRecipe>& recipes) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_sounds: cannot read %s\n", path);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SRecipe r;
        if (!(fields >> r.name >> r.kind >> r.hertz >> r.secondHertz >> r.milliseconds >> r.level) ||
            r.milliseconds <= 0 || r.milliseconds > 2000 || r.level < 0 || r.level > 100 ||
            (r.kind != "silence" && r.kind != "tone" && r.kind != "two" && r.kind != "noise")) {
            std::fprintf(stderr, "make_sounds: %s line %d: bad description\n", path, number);
            return false;
        }
        recipes.push_back(r);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sounds <description> <output folder>\n");
        return 2;
    }
    std::vector<SRecipe> recipes;
    if (!ReadRecipes(argv[1], recipes)) return 1;
    std::set<std::string> described;
    for (const SRecipe& r : recipes) described.insert(r.name);
    // Checked before the folder is created, so an incomplete description leaves no partial set of
    // waves.
    for (const SStartupSound& sound : kStartupSounds) {
        if (!described.count(sound.name)) {
            std::fprintf(stderr, "make_sounds: no description of %s\n", sound.name);
            return 1;
        }
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    for (const SRecipe& r : recipes) {
        // Rounds down: 100 ms is 1102 frames. The 2000 ms limit keeps the product well inside int.
        const int frames = kRate * r.milliseconds / 1000;
        // The zeros are the result for "silence"; the other kinds replace them.
        std::vector<double> wave(frames, 0.0);
        if (r.kind == "tone") wave = Tone(r, frames);
        if (r.kind == "two") wave = TwoTones(r, frames);
        if (r.kind == "noise") wave = Noise(r, frames);
        std::ofstream out(folder / (r.name + ".wav"), std::ios::binary);
        out << WaveFile(wave, r.level);
        if (!out) {
            std::fprintf(stderr, "make_sounds: cannot write %s.wav\n", r.name.c_str());
            return 1;
        }
    }
    return 0;
}
