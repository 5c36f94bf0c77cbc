// Two machines of a network game on the sample world: the host plays game days of a copy of data/
// and records what each of its frames flushed; the client plays the same scenario from its own
// copy, getting exactly those batches over the in-memory wire, frame by frame, as its main loop
// would. Both save; the saves must be byte-identical but for what each machine keeps for itself.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/NormalRandom.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/politics/DomesticPolicy.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/NetTransportMemory.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "shell/Settings.h"
#include "world/MapInit.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"

#include "SaveDiff.h"

#include "SavedGameSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TwoMachinePacket = std::vector<uint8_t>;
using TwoMachineBatch = std::vector<TwoMachinePacket>;

constexpr int kTwoMachineSeed = 1936;
constexpr const char* kTwoMachineSave = "scenarios\\save games\\lockstep.vqg";

// What each machine keeps for itself: its own identity counter, and the scripted events' pending
// checks, which only the host runs (each machine schedules them for itself).
// The shared generator's state is each machine's own too: only the host draws from it. Only the
// host reads the AI files, so the countries' AI preferences are its own as well, and so are the
// sea-transport marks its computer players put on their armies.
const std::vector<std::string> kPerMachineKeys = {"header/id",  "delayed_events",
                                                  "globaldata/random", "country/ai",
                                                  "country/landunit/target", "country/landunit/staging_province"};

// What one machine did: the batches it flushed, frame by frame, and its save.
struct STwoMachineRun {
    std::vector<TwoMachineBatch> batches;
    std::vector<int> sentTypes;
    std::string save;
    std::vector<uint32_t> researchStream;
};

class TwoMachineGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        m_root = fs::temp_directory_path() / ("vq_two_machines_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        for (const char* folder : {"db", "scenarios", "gfx", "map", "ai"})
            fs::copy(fs::path(VQ_DATA_DIR) / folder, m_root / folder, fs::copy_options::recursive);
        SetDataRoot(m_root);
        InvalidateDataPathCache();
    }
    void TearDown() override {
        SetDataRoot({});
        fs::remove_all(m_root);
    }

    // The world every machine builds before its game: the map, the province table, the rules.
    void BuildWorld() { BuildSessionWorld(m_root); }
    void TearWorldDown() {
        g_weatherPatterns.clear();
        TearSessionWorldDown();
        g_scheduler.RemoveAll();
    }

    // The packets this machine's flush sends, in order; then flushed.
    static TwoMachineBatch TakeBatch() {
        TwoMachineBatch batch;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            node->value->StampDate(GetCurrentDate());
            const std::span<const uint8_t> packet = node->value->GetPacket();
            batch.emplace_back(packet.begin(), packet.end());
        }
        g_scheduler.FlushOutgoing();
        return batch;
    }

    static std::vector<int> TypesOf(const TwoMachineBatch& batch) {
        std::vector<int> types;
        for (const TwoMachinePacket& packet : batch)
            if (packet.size() >= 4) types.push_back(packet[2] | (packet[3] << 8));
        return types;
    }

    // One machine's game. The host plays `days` game days and calls `orders` at the start of each
    // hour (its player's and AI's orders); the client plays the host's batches.
    STwoMachineRun Play(bool host, int days, const std::vector<TwoMachineBatch>& hostBatches,
                        const std::function<void(int hour)>& orders = {},
                        const std::string& gameFile = "scenarios\\1936.vqg") {
        STwoMachineRun run;
        BuildWorld();
        CNetwork network;
        CPeer2Peer peer;
        CMemoryNetwork wire;
        std::unique_ptr<CMemoryTransport> hostEnd;
        g_network = &network;
        g_peer = &peer;
        if (!host) {
            // The client's peer talks to a host end the test drives.
            hostEnd = wire.MakeTransport();
            EXPECT_TRUE(hostEnd->StartHost(0, 4));
            peer.SetTransportFactory([&wire] { return wire.MakeTransport(); });
            ConnectToHost("127.0.0.1", hostEnd->GetPort());
            while (hostEnd->Receive()) {
            }
            peer.PumpNetwork();
        }
        peer.m_networkGame = 1;
        peer.m_host = host ? 1 : 0;
        peer.m_playerCount = 2;
        peer.m_ownSlot = host ? 0 : 1;
        {
            CVQGame game(gameFile.c_str(), kTwoMachineSeed);
            g_game = &game;
            EXPECT_TRUE(game.Init());
            SeedRandom(kTwoMachineSeed);
            g_gameClock->SetDate(g_global->GetStartDate());
            const auto frame = [&](const TwoMachineBatch* received) {
                if (received) {
                    for (const TwoMachinePacket& packet : *received) {
                        std::vector<uint8_t> message{kNetMessageEvent};
                        message.insert(message.end(), packet.begin(), packet.end());
                        hostEnd->Broadcast(message, 0);
                    }
                    peer.PumpNetwork();
                }
                g_scheduler.RunAllDue();
                TwoMachineBatch sent = TakeBatch();
                for (int type : TypesOf(sent)) run.sentTypes.push_back(type);
                run.batches.push_back(std::move(sent));
            };
            if (host) {
                peer.StartGame();
                frame(nullptr);
                for (int hour = 0; hour < days * 24; ++hour) {
                    if (orders) orders(hour);
                    // The host's clock turns an hour into its date step, sent to everyone.
                    auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
                    step->SetSend(true);
                    step->SetRunLocally(true);
                    g_scheduler.Push(std::move(step), true);
                    frame(nullptr);
                }
            } else {
                for (const TwoMachineBatch& batch : hostBatches) frame(&batch);
            }
            // One name on both machines: the save names its own option file.
            EXPECT_TRUE(game.Save(kTwoMachineSave));
            std::ifstream in(m_root / "scenarios" / "save games" / "lockstep.vqg", std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            run.save = bytes.str();
            run.researchStream = g_researchRandom.GetState();
            game.Shutdown();
            g_game = nullptr;
        }
        peer.LeaveNetworkGame();
        g_network = nullptr;
        g_peer = nullptr;
        TearWorldDown();
        return run;
    }

    fs::path m_root;
};

// Orders given on the host in the first hour: two wars.
void DeclareTwoWars(int hour) {
    if (hour != 0) return;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    CVQCountry* soviets = GetCountry(CountryIdFromTag("SOV"));
    ASSERT_NE(germany, nullptr);
    ASSERT_NE(soviets, nullptr);
    germany->RequestDeclareWar(CountryIdFromTag("FRA"));
    soviets->RequestDeclareWar(CountryIdFromTag("POL"));
    // Research draws from its own stream on every machine: a project under way makes the week's
    // progress depend on it.
    ASSERT_FALSE(germany->tech_team.IsEmpty());
    CTechnologyTeam* team = germany->tech_team.GetHead();
    for (const auto& area : g_technologies) {
        if (!area) continue;
        for (const auto& application : area->applications) {
            if (!germany->CanResearchApplication(*application)) continue;
            germany->RequestStartProject(application->GetID(), team->GetID());
            return;
        }
    }
    FAIL() << "Germany has nothing to research";
}

TEST_F(TwoMachineGameTest, SevenDaysWithTwoWarsGiveTheSameSaveOnBothMachines) {
    const STwoMachineRun host = Play(true, 7, {}, DeclareTwoWars);
    ASSERT_FALSE(host.save.empty());
    ASSERT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_TIMER_DATE_), 0);
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    // The two wars were declared and reached the client (the scenario holds one ended war).
    const auto wars = [](const std::string& save) {
        size_t count = 0;
        for (const SSaveLine& line : SaveLines(save, {}))
            if (line.path == "globaldata" && line.key == "war") ++count;
        return count;
    };
    EXPECT_EQ(wars(host.save), 3u);
    // The project ran the week on both machines, drawing the same research factors.
    const auto projects = [](const std::string& save) {
        size_t count = 0;
        for (const SSaveLine& line : SaveLines(save, {}))
            if (line.path == "country/application" && line.key == "progress") ++count;
        return count;
    };
    EXPECT_NE(projects(host.save), 0u);
    EXPECT_EQ(host.researchStream, client.researchStream);
    // The scenario's production hands a finished brigade to the pool within the week, on the
    // host and on the client alike.
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_DEPLOY_TO_POOL_), 0);
    const auto brigadeItems = [](const std::string& save) {
        size_t count = 0;
        for (const SSaveLine& line : SaveLines(save, {}))
            if (line.path == "country" && line.key == "brigade_development") ++count;
        return count;
    };
    EXPECT_EQ(brigadeItems(host.save), 0u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// The host's player, in the first hour, refuses expeditionary forces from another country, pays
// the dissent of an appointment and asks for a policy step: both machines keep the same flag,
// dissent and policy.
void RefuseForces(int hour) {
    if (hour != 0) return;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    germany->PostRefuseExpeditionaryForces(CountryIdFromTag("ITA"), true);
    CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, germany->GetID(), 1.0f),
                            CVQCountry::EPosting::kBroadcastQueued);
    const int interventionism = germany->policy ? germany->policy->GetSlider(6) : 5;
    germany->RequestChangePolicy(6, interventionism > 0 ? interventionism - 1 : 1);
}

TEST_F(TwoMachineGameTest, RefusedExpeditionaryForcesReachTheClient) {
    const STwoMachineRun host = Play(true, 1, {}, RefuseForces);
    ASSERT_FALSE(host.save.empty());
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_REFUSE_EXP_FORCES_), 0);
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    const auto refusals = [](const std::string& save) {
        size_t count = 0;
        for (const SSaveLine& line : SaveLines(save, {}))
            if (line.key == "dont_want_exp_forces" && line.text.find("yes") != std::string_view::npos) ++count;
        return count;
    };
    EXPECT_EQ(refusals(host.save), 1u);
    EXPECT_EQ(refusals(client.save), 1u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A client joins from the host's saved game: both load it and play on in step.
TEST_F(TwoMachineGameTest, BothMachinesPlayOnInStepFromTheHostsSavedGame) {
    const STwoMachineRun before = Play(true, 3, {}, DeclareTwoWars);
    ASSERT_FALSE(before.save.empty());
    const fs::path saved = m_root / "scenarios" / "save games" / "lockstep.vqg";
    const fs::path joined = m_root / "scenarios" / "save games" / "joined.vqg";
    fs::copy_file(saved, joined, fs::copy_options::overwrite_existing);
    const std::string file = "scenarios\\save games\\joined.vqg";
    const STwoMachineRun host = Play(true, 3, {}, {}, file);
    ASSERT_FALSE(host.save.empty());
    const STwoMachineRun client = Play(false, 0, host.batches, {}, file);
    ASSERT_FALSE(client.save.empty());
    EXPECT_NE(host.save, before.save) << "the game went on";
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
    EXPECT_EQ(host.researchStream, client.researchStream);
}

}  // namespace
