// The AI's diagnostics: tick samplers that count how often a routine ran, per line, country
// and label (one copy each for the admiral, the air AI and the fronts, reset and dumped by the
// console), and the invasion log "invasions.txt".
#pragma once

#include <map>
#include <string>

class CAITickSampler {
public:
    struct SEntry {
        double total = 0.0;
        int count = 0;
    };

    void Record(int line, const std::string& label, const std::string& country, int elapsed);
    // The start command: empties the three tables.
    void Reset();
    // The stop command: the tables as trace lines, lines in ascending order, then countries and
    // labels by name.
    std::string Dump() const;

    std::map<int, SEntry> lines;
    std::map<std::string, SEntry> countries;
    std::map<std::string, SEntry> labels;
};

// One sample, built where the measured routine starts and recorded on its way out.
struct CAITickSample {
    int line = 0;
    std::string label;    // at most 1023 characters
    std::string country;  // the AI country being worked on
    int elapsed = 0;      // not measured: stays 0
    CAITickSample(int line, std::string label, std::string country);
    void Record(CAITickSampler& sampler) const { sampler.Record(line, label, country, elapsed); }
};

// The three copies: the admiral's ("astart"/"astop"), the air AI's ("jstart"/"jstop") and the
// fronts' ("fstart"/"fstop").
CAITickSampler& GetAdmiralSampler();
CAITickSampler& GetAirSampler();
CAITickSampler& GetFrontSampler();

// The console commands; they do nothing in a network game with more than one player.
void ConsoleAStart();
void ConsoleAStop();
void ConsoleJStart();
void ConsoleJStop();
void ConsoleFStart();
void ConsoleFStop();

// Appends one line to "invasions.txt", dated "YYYY-MM-DD : " by the game clock when it runs
// (month and day from 0, as the clock keeps them), flushed at once. A file that cannot be opened
// loses the line; the next call tries again.
void WriteInvasionLog(const std::string& text);
// Closes the log (a test that moves the working folder reopens it).
void CloseInvasionLog();
