// A computer country invades an island of the sample world: Germany, run by the computer with
// its invasion planning on and a transport flotilla in Kiel, declares war on an island country,
// stages an army in a North Sea port, ships it across and lands it on the island.
#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "ai/TickSampler.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "military/Unit.h"
#include "world/Province.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kBerlin = 425;

// An island country Germany declares war on, a province of its island, and what the German AI
// file says besides "invasion = yes".
struct SIslandWar {
    const char* name;
    const char* enemy;
    int islandProvince;
    const char* germanInvasionPrefs;
};

const SIslandWar kIslandWars[] = {
    // Ireland has no ally: Germany fights no land war.
    {"Ireland", "IRE", 1722, ""},
    // France, England's ally, joins the war and a land front opens in Germany's home area, which
    // stops invasion planning unless the AI file says to ignore it. Each province of Great Britain
    // needs more divisions than the few Germany can spare from that front, so the king rightly
    // aims at England's lightly held province on the island of Ireland.
    {"England", "ENG", 12, "\tignore = yes\n"},
};

// The land provinces an army could reach on foot from `start`: every link but an impassable one.
std::set<int> ReachableOnFoot(int start) {
    std::set<int> seen{start};
    std::vector<int> open{start};
    while (!open.empty()) {
        const CProvince* at = GetProvince(open.back());
        open.pop_back();
        if (!at) continue;
        for (int i = 0; i < at->GetNeighbourCount(); ++i) {
            const CProvince* next = GetProvince(at->GetNeighbourId(i));
            if (at->GetNeighbour(i).kind == kAdjacencyImpassable || !next || !next->IsLand()) continue;
            if (seen.insert(next->GetIndex()).second) open.push_back(next->GetIndex());
        }
    }
    return seen;
}

// What Germany's armies were seen doing, at the start of each hour of the game.
struct SInvasionWatch {
    bool noComputerPlayer = false;
    std::set<int> island;          // the provinces of the island, looked up in the first hour
    std::set<int> stagedArmies;    // waiting for ships in a staging port
    std::map<int, int> shippedTo;  // invading armies seen aboard, by the province they sail for
    std::map<int, int> landedOn;   // of those, the ones seen ashore where they sailed for
    int firstLandingHour = -1;
    std::string germany;  // the country's name, as the invasion log writes it
};
SInvasionWatch g_watch;

void WageIslandWar(const SIslandWar& war, int hour) {
    const int germanyId = CountryIdFromTag("GER");
    auto* germany = dynamic_cast<CVQAI*>(GetCountry(germanyId));
    if (!germany || !germany->king) {
        g_watch.noComputerPlayer = true;
        return;
    }
    if (hour == 0) {
        germany->RequestDeclareWar(CountryIdFromTag(war.enemy));
        g_watch.island = ReachableOnFoot(war.islandProvince);
        g_watch.germany = germany->GetName();
    }
    for (auto* node = germany->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* army = node->removed ? nullptr : node->value;
        if (!army || army->m_deleted || !army->IsArmy()) continue;
        const int id = army->GetID().id;
        if (army->m_stagingProvince > 0) g_watch.stagedArmies.insert(id);
        if (army->m_invasion && army->m_carrier) g_watch.shippedTo[id] = army->m_invasionTarget;
        const auto shipped = g_watch.shippedTo.find(id);
        if (shipped != g_watch.shippedTo.end() && !army->m_carrier &&
            army->GetLocation() == shipped->second) {
            g_watch.landedOn[id] = shipped->second;
            if (g_watch.firstLandingHour < 0) g_watch.firstLandingHour = hour;
        }
    }
}

// The days the game lasts; another number by hand, e.g. VQ_INVASION_DAYS=60, also prints the log.
int InvasionDays() {
    const char* text = std::getenv("VQ_INVASION_DAYS");
    const int days = text ? std::atoi(text) : 0;
    return days > 0 ? days : 25;
}

// True when the log holds `text` at the start of a line, after the line's date stamp.
bool HasDatedLine(const std::string& log, const std::string& text) {
    static const std::regex stamp("(^|\n)\\d{4}-\\d\\d-\\d\\d : $");
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const size_t from = at >= 14 ? at - 14 : 0;
        if (std::regex_search(log.substr(from, at - from), stamp)) return true;
    }
    return false;
}

class IslandInvasionTest : public ::testing::TestWithParam<SIslandWar> {
protected:
    void SetUp() override {
        m_harness = std::make_unique<CTwoMachineHarness>("vq_island_invasion_");
        g_watch = {};
        // This copy of the sample world lets Germany plan invasions...
        Edit(m_harness->Root() / "ai" / "GER.ai", "\tinvasion = no\n",
             std::string("\tinvasion = yes\n") + GetParam().germanInvasionPrefs);
        // ...and gives it six transport ships in Kiel, the port of its home area.
        std::string flotilla =
            "\tnavalunit = {\n\t\tname = \"Transportflotte\"\n\t\tlocation = 412\n\t\tbase = 412\n";
        for (int ship = 1; ship <= 6; ++ship)
            flotilla += "\t\tdivision = { name = \"Transport " + std::to_string(ship) +
                        "\" type = transport model = 0 }\n";
        flotilla += "\t}\n";
        const std::string fleet = "\tnavalunit = {\n\t\tname = \"Flottenkommando\"";
        Edit(m_harness->Root() / "scenarios" / "data" / "1936_countries.txt", fleet, flotilla + fleet);
        m_log.emplace(m_harness->Root());
    }
    void TearDown() override {
        m_log.reset();
        m_harness.reset();
    }

    void Edit(const std::filesystem::path& path, const std::string& from, const std::string& to) {
        ASSERT_TRUE(m_harness->EditWorldFile(std::filesystem::relative(path, m_harness->Root()), from, to))
            << path << " has no " << from;
    }

    std::string InvasionLog() const { return m_log->Read(); }

    std::unique_ptr<CTwoMachineHarness> m_harness;
    std::optional<CInvasionLogFolder> m_log;
};

TEST_P(IslandInvasionTest, GermanyStagesShipsAndLandsAnArmyOnTheIsland) {
    ASSERT_FALSE(HasFailure());
    const SIslandWar& war = GetParam();
    const int days = InvasionDays();
    const STwoMachineRun run =
        m_harness->Play(true, days, {}, [&war](int hour) { WageIslandWar(war, hour); });
    for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
    const std::string log = InvasionLog();
    if (std::getenv("VQ_INVASION_DAYS")) {
        std::cout << days << " days: staged " << g_watch.stagedArmies.size() << ", shipped "
                  << g_watch.shippedTo.size() << ", landed " << g_watch.landedOn.size()
                  << ", first landing in hour " << g_watch.firstLandingHour << "\n"
                  << log;
        for (const auto& [army, province] : g_watch.landedOn)
            std::cout << army << " landed on " << province << "\n";
    }

    ASSERT_FALSE(g_watch.noComputerPlayer) << "Germany had no computer player";
    // An island: no German army walks there from Berlin.
    ASSERT_EQ(g_watch.island.count(war.islandProvince), 1u);
    ASSERT_EQ(g_watch.island.count(kBerlin), 0u);

    EXPECT_FALSE(g_watch.stagedArmies.empty()) << "no German army waited for ships\n" << log;
    EXPECT_FALSE(g_watch.shippedTo.empty()) << "no German army went aboard\n" << log;
    std::set<int> islandLandings;
    for (const auto& [army, province] : g_watch.landedOn)
        if (g_watch.island.count(province) != 0) islandLandings.insert(province);
    EXPECT_FALSE(islandLandings.empty()) << "no German army landed on the island\n" << log;

    // The king's decision and the transport minister's launch are dated lines of the invasion log.
    // (This world loads no text tables, so every country's name reads alike: in the war on England
    // a line may be England's own.)
    for (const char* decision : {" initializing invasion of ", " launching invasion with "})
        EXPECT_TRUE(HasDatedLine(log, g_watch.germany + decision)) << decision << "is not in the log:\n"
                                                                   << log;
}

INSTANTIATE_TEST_SUITE_P(SampleWorld, IslandInvasionTest, ::testing::ValuesIn(kIslandWars),
                         [](const ::testing::TestParamInfo<SIslandWar>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
