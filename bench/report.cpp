// The end-of-year report over a late-game world of 444 countries and 3,000 divisions: the book
// built as a game starts and each of its 31 pages opened once (aim: 50 ms in all), and a
// history of 50,000 messages appended, written and read back (aim: 1 s each).
#include "core/Keywords.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "report/EndOfYearReport.h"
#include "rules/Global.h"
#include "shell/Player.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// This slot of g_countries belongs to the player, so the loop that fills the other slots skips it.
constexpr int kReportBenchPlayer = 2;
constexpr int kReportBenchArmies = 300;
constexpr int kReportBenchDivisionsPerArmy = 10;

// The constructor points process-wide tables at objects this struct owns and the destructor
// unhooks them again, so only one world may live at a time.
struct SReportBenchWorld {
    SReportBenchWorld() {
        // The interface buttons come from the sample world; the history is written in a folder of
        // its own, never into the sample world.
        root = std::filesystem::temp_directory_path() / "vq_bench_report";
        std::filesystem::create_directories(root / "config");
        // Overwriting lets a run start over a folder that an interrupted run left behind; without
        // it the copy would throw.
        std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / "config" / "buttons.txt",
                                   root / "config" / "buttons.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        SetDataRoot(root);
        InvalidateDataPathCache();
        BuildKeywordMap();
        rules = std::make_unique<CVQGlobal>();
        // Must be set before the country loop, which writes the losses through g_global.
        g_global = rules.get();
        player = std::make_unique<CVQPlayer>(kReportBenchPlayer);
        g_countries[kReportBenchPlayer] = player.get();
        // Ids run from 1 to kCountryCount - 2, so the first and last slots stay as they were.
        for (int id = 1; id < kCountryCount - 1; ++id) {
            if (id == kReportBenchPlayer) continue;
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = countries.back().get();
            // The figures repeat every eleven ids: 11 gets 0, 13 gets 2 and 24 gets 2 again, so
            // the report meets both zeros and ties.
            for (int k = 0; k < 3; ++k) g_global->losses[k][id][0] = static_cast<float>(id % 11);
        }
        for (int a = 0; a < kReportBenchArmies; ++a) {
            armies.push_back(std::make_unique<CVQLandUnit>(kReportBenchPlayer));
            for (int d = 0; d < kReportBenchDivisionsPerArmy; ++d) armies.back()->AddDivision(d % 12, "division");
            // The player's list takes a raw pointer while armies keeps ownership, which is why the
            // destructor empties the list before freeing the armies.
            player->GetUnitList().AddTail(armies.back().get());
        }
        window = dynamic_cast<CSummaryWindow*>(player->GetWindow(CSummaryWindow::kWindowNumber));
    }
    // Users go before what they use: the unit list is emptied before the armies die, and each
    // country's slot is cleared while GetIndex can still be asked of it. The rules go last, with
    // the members.
    ~SReportBenchWorld() {
        player->GetUnitList().RemoveAll();
        armies.clear();
        for (auto& country : countries) g_countries[country->GetIndex()] = nullptr;
        countries.clear();
        player.reset();
        g_countries[kReportBenchPlayer] = nullptr;
        g_global = nullptr;
        g_reportShown = 0;
        SetDataRoot({});
        std::filesystem::remove_all(root);
    }
    CVQEndOfYearReport& Report() { return window->GetReport(); }

    std::filesystem::path root;
    std::unique_ptr<CVQGlobal> rules;
    std::unique_ptr<CVQPlayer> player;
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::vector<std::unique_ptr<CVQLandUnit>> armies;
    // Not owned here; it comes from the player and must not be used after player is reset.
    CSummaryWindow* window = nullptr;
};

// The world is built once, outside the timing; each pass rebuilds the pages of the same report.
void BM_BuildReportAndOpenEveryPage(benchmark::State& state) {
    SReportBenchWorld world;
    for (auto _ : state) {
        world.Report().BuildPages();
        for (int page = 0; page < CVQEndOfYearReport::kPageCount; ++page) world.Report().GoToPage(page);
        // No further GoToPage follows the last page within a pass, so it is closed here, and the
        // closing is timed too.
        world.Report().CloseCurrentPage();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildReportAndOpenEveryPage)->Unit(benchmark::kMillisecond);

// The pages are built before the first message is added, so that build is part of the time
// wherever this runs inside a timed loop. The day number makes each message of one call different.
void AppendHistory(CVQEndOfYearReport& report, int count) {
    report.BuildPages();
    for (int i = 0; i < count; ++i)
        report.AddHistory(("Day " + std::to_string(i) + ": our forces took the province.").c_str());
}

// ReportToScript takes no report, so the caller must have a world standing with its history
// already appended.
void WriteHistory(const char* file) {
    CScriptWriter writer;
    writer.Open(file);
    writer.WriteTopLevelObject("eyr", ReportToScript());
    writer.Close();
}

constexpr int kHistoryMessages = 50000;

void BM_AppendFiftyThousandHistoryMessages(benchmark::State& state) {
    SReportBenchWorld world;
    for (auto _ : state) AppendHistory(world.Report(), kHistoryMessages);
}
BENCHMARK(BM_AppendFiftyThousandHistoryMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filling the history happens before the timed loop; each of the three passes writes the same file
// name again.
void BM_SaveFiftyThousandHistoryMessages(benchmark::State& state) {
    SReportBenchWorld world;
    AppendHistory(world.Report(), kHistoryMessages);
    for (auto _ : state) WriteHistory("bench_history.vqg");
}
BENCHMARK(BM_SaveFiftyThousandHistoryMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadFiftyThousandHistoryMessages(benchmark::State& state) {
    SReportBenchWorld world;
    AppendHistory(world.Report(), kHistoryMessages);
    WriteHistory("bench_history.vqg");
    for (auto _ : state) {
        // A new reader for each pass starts again at the head of the file, which was written once
        // before the timing.
        CScriptReader reader;
        reader.Open("bench_history.vqg");
        // A result of 0 means carry on, and the first other result ends the pass. The body is
        // empty because the reading is done in the condition.
        while (reader.ReadTopLevelObject() == 0) {
        }
    }
}
BENCHMARK(BM_LoadFiftyThousandHistoryMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
