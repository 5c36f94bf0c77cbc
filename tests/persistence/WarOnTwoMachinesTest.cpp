// A war on two machines (TwoMachineHarness.h): convoy raids, whose fight only the host holds, and
// the war's other steps must leave the same game on the host and on the client.
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Convoy.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sea zone of the English supply convoy's path (Scapa Flow to the Channel) where the German
// submarines lie in this copy of the sample world.
constexpr int kRaidedSea = 2944;

// The keys kept per machine, and what this machine's player was told (its report's history).
const std::vector<std::string>& PerMachineKeysAndTheReport() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all = kPerMachineKeys;
        all.push_back("eyr");
        return all;
    }();
    return keys;
}

class WarOnTwoMachinesTest : public ::testing::Test {
protected:
    void SetUp() override { m_harness = std::make_unique<CTwoMachineHarness>("vq_war_two_machines_"); }
    void TearDown() override { m_harness.reset(); }

    STwoMachineRun Play(bool host, int days, const std::vector<TwoMachineBatch>& hostBatches,
                        const std::function<void(int hour)>& orders, const STwoMachineExtras& extras) {
        STwoMachineRun run = m_harness->Play(host, days, hostBatches, orders, "scenarios\\1936.vqg", extras);
        for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
        return run;
    }

    std::unique_ptr<CTwoMachineHarness> m_harness;
};

// The German submarine flotilla, found by its name.
CVQUnit* GermanSubmarines() {
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    if (!germany) return nullptr;
    for (auto* node = germany->GetUnitList().GetHeadNode(); node; node = node->next)
        if (CVQUnit* unit = node->removed ? nullptr : node->value; unit && std::string(unit->GetName()) == "1. U-Flottille")
            return unit;
    return nullptr;
}

// Germany goes to war with England in the first hour, and its submarines raid the convoy lane
// from the next.
void RaidTheEnglishLane(int hour) {
    if (hour == 0) {
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        germany->RequestDeclareWar(CountryIdFromTag("ENG"));
    }
    if (hour != 1) return;
    CVQUnit* submarines = GermanSubmarines();
    ASSERT_NE(submarines, nullptr);
    ASSERT_EQ(submarines->GetLocation(), kRaidedSea);
    SMissionOrder order;
    order.type = kMissionConvoyRaid;
    order.target = kRaidedSea;
    order.unit = submarines->GetID();
    order.percentage = 0.2f;
    order.night = true;
    order.start = GetCurrentDate();
    order.end = CGameDate(0, 0, 0, 9999);
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(submarines->GetID(), order));
}

// Germany is a person's (no computer player takes the submarines home). The flotilla lies on the
// last sea zone before the English convoys' port, which no re-routing avoids, and its fights
// cost it a day of stocks each: applied on the host in its hour while the client applied them
// after its hour's upkeep, they left the two machines' stocks apart.
TEST_F(WarOnTwoMachinesTest, ConvoyRaidsTakeEffectAtTheSamePointOfTheHourOnBothMachines) {
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("scenarios") / "data" / "1936_countries.txt",
                                         "location = 418\n\t\tbase = 418",
                                         "location = " + std::to_string(kRaidedSea) + "\n\t\tbase = 418"))
        << "the sample world has no German submarine flotilla at its base";
    // Sharper eyes than the sample world's boats have, so the raids find the convoys they lie on.
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("db") / "units" / "divisions" / "submarine.txt",
                                         "surfacedetectioncapability = 2", "surfacedetectioncapability = 60"));
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("GER");
    const STwoMachineRun host = Play(true, 6, {}, RaidTheEnglishLane, extras);
    ASSERT_FALSE(host.save.empty());
    const auto sent = [&host](int type) { return std::count(host.sentTypes.begin(), host.sentTypes.end(), type); };
    // Each fight with a found convoy gives the raider its experience and costs it its stocks.
    EXPECT_GE(sent(_CVQEVT_GAIN_UNIT_EXP_), 2) << "the submarines fought fewer than two raids";
    EXPECT_GE(sent(_CVQEVT_DIVISION_STOCK_LOSSES_), 2);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, extras);
    ASSERT_FALSE(client.save.empty());
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, PerMachineKeysAndTheReport()), "");
}

}  // namespace
