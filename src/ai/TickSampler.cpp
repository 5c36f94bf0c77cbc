/*
 * Tallies samples of AI routines and writes a dated text log. Each CAITickSampler adds a sample to
 * three tables at once, by line, country and label, and the console commands empty or trace one of
 * three process-wide samplers. The invasion log is separate: its file opens on the first write and
 * stays open until it is closed.
 */
#include "ai/TickSampler.h"

#include "ai/AIAgent.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "events/net/Network.h"

#include <cstdio>

namespace {

constexpr size_t kLabelLength = 1023;

// Returns a reference to the pointer itself, so that the writer can store the opened file and the
// closer can reset it.
std::FILE*& InvasionLog() {
    static std::FILE* file = nullptr;
    return file;
}

// A network game with a single player does not count as shared, so the console commands still work
// there.
bool IsSharedGame() { return g_network && g_network->IsNetworkGame() && g_network->GetPlayerCount() > 1; }

void AppendRows(std::string& out, const char* kind, const std::string& key, const CAITickSampler::SEntry& entry) {
    char row[1200];
    std::snprintf(row, sizeof row, "%s\t%s\t%d\t%.0f\n", kind, key.c_str(), entry.count, entry.total);
    out += row;
}

}  // namespace

CAITickSample::CAITickSample(int line, std::string label, std::string country)
    : line(line), label(std::move(label)), country(std::move(country)) {
    // Needs this->, because the plain name means the parameter, which has already been moved from.
    if (this->label.size() > kLabelLength) this->label.resize(kLabelLength);
}

void CAITickSampler::Record(int line, const std::string& label, const std::string& country, int elapsed) {
    // Indexing creates a zeroed entry at first use, and map entries do not move, so the three
    // pointers stay valid. Three samples with elapsed 0 leave a count of 3 and a total of 0.
    for (SEntry* entry : {&lines[line], &countries[country], &labels[label]}) {
        entry->total += elapsed;
        ++entry->count;
    }
}

void CAITickSampler::Reset() {
    lines.clear();
    countries.clear();
    labels.clear();
}

std::string CAITickSampler::Dump() const {
    std::string out;
    for (const auto& [line, entry] : lines) AppendRows(out, "LineSample", std::to_string(line), entry);
    for (const auto& [name, entry] : countries) AppendRows(out, "CountrySample", name, entry);
    for (const auto& [label, entry] : labels) AppendRows(out, "CountrySample", label, entry);
    return out;
}

CAITickSampler& GetAdmiralSampler() {
    static CAITickSampler sampler;
    return sampler;
}
CAITickSampler& GetAirSampler() {
    static CAITickSampler sampler;
    return sampler;
}
CAITickSampler& GetFrontSampler() {
    static CAITickSampler sampler;
    return sampler;
}

namespace {
void StartSampler(CAITickSampler& sampler) {
    if (!IsSharedGame()) sampler.Reset();
}
void StopSampler(const CAITickSampler& sampler) {
    if (!IsSharedGame()) AITrace("%s", sampler.Dump());
}
}  // namespace

void ConsoleAStart() { StartSampler(GetAdmiralSampler()); }
void ConsoleAStop() { StopSampler(GetAdmiralSampler()); }
void ConsoleJStart() { StartSampler(GetAirSampler()); }
void ConsoleJStop() { StopSampler(GetAirSampler()); }
void ConsoleFStart() { StartSampler(GetFrontSampler()); }
void ConsoleFStop() { StopSampler(GetFrontSampler()); }

void WriteInvasionLog(const std::string& text) {
    std::FILE*& file = InvasionLog();
    // Append mode keeps the lines of earlier sessions.
    if (!file) file = std::fopen("invasions.txt", "a");
    if (!file) return;
    if (g_gameClock) {
        const CGameDate& date = GetCurrentDate();
        std::fprintf(file, "%d-%02d-%02d : ", date.GetYear(), date.GetMonth(), date.GetDay());
    }
    std::fprintf(file, "%s\n", text.c_str());
    std::fflush(file);
}

void CloseInvasionLog() {
    if (std::FILE*& file = InvasionLog()) {
        std::fclose(file);
        // Without this the next write would use a closed file; null makes it open the log again.
        file = nullptr;
    }
}
