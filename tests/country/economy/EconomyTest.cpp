/*
 * Follows a country's economy through its day: industry from provinces, stocks and their
 * transfers, expenses, dissent and the production queue. The fixture gives country 4 five
 * provinces in two separate land areas, with the capital in the first, and sets a few rule values.
 * Tests then fill stocks and buildings and either call one daily step directly or send the event
 * that starts a whole day. UpdateDailyEconomy turns building levels and stocks into industry,
 * UpdateProvinceProduction moves resources, and RunProductionQueue spends stocks on queued items.
 */
#include "CountryTestSupport.h"

#include "../../events/NetworkRole.h"

#include "core/Text.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/Development.h"
#include "country/economy/Economy.h"
#include "country/economy/ProductionCosts.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "shell/GameMessages.h"
#include "world/Building.h"

#include <cmath>

namespace {

constexpr int kHome = 4;
constexpr int kMaster = 5;

class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        rules.miscEconomy[0] = 1.0f;   // TC per IC
        rules.miscEconomy[9] = 1.0f;   // industry share of owned land
        rules.miscEconomy[10] = 0.5f;  // of occupied land
        rules.miscEconomy[82] = 0.0f;
        rules.miscEconomy[91] = 0.0f;
        m_world.MakeProvinces(8);
        // Provinces 1-3 in area 1 with the capital 1; 4 and 5 in area 2 headed by 4.
        m_world.Map().Link(1, 2);
        m_world.Map().Link(2, 3);
        m_world.Map().Link(4, 5);
        // With no link between 3 and 4, this area is cut off from the capital, so its output
        // gathers at province 4 and not in the national stock.
        for (int id = 4; id <= 5; ++id) m_world.Province(id).landAreaMainProvince = 4;
        home = &m_world.AddCountry(kHome);
        g_humanPlayerFlags[kHome] = 2;  // a person plays it, on another machine
        home->capital = 1;
        for (int id = 1; id <= 5; ++id) {
            m_world.Map().SetOwner(id, kHome);
            m_world.Map().SetController(id, kHome);
            home->nationalprovinces.push_back(id);
            m_world.Province(id).effectivity = 1.0f;
        }
        // The province lists as the changes of hands keep them.
        home->ownedprovinces = home->controlledprovinces = home->nationalprovinces;
        // Has to follow the links and controllers, from which the areas are worked out.
        m_world.BuildLandAreas();
    }
    // One test switches this global rule off; the others count on production running.
    void TearDown() override { g_ruleProduction = true; }

    void Industry(int id, float level) { m_world.Province(id).AddBuilding(1, level); }

    CCountryWorld m_world;
    CVQCountry* home = nullptr;
};

// Most stocks stop at 0, so oil of 30 less 50 leaves 0. Money may go into debt, 30 less 50 giving
// -20, but a change of -200000 is refused outright and leaves 30. Resource number 9 names no stock
// and reads as 0.
TEST_F(EconomyTest, StockpilesKeepTheirFloors) {
    struct Case {
        int resource;
        float before, amount, after;
    };
    const Case cases[] = {
        {kResourceOil, 30, -50, 0},
        {kResourceMoney, 30, -50, -20},
        {kResourceMoney, 30, -200000, 30},
        {kResourceSupplies, 5, 2.5f, 7.5f},
    };
    for (const Case& c : cases) {
        *home->StockOf(c.resource) = c.before;
        home->AddToStockpile(c.amount, c.resource);
        EXPECT_FLOAT_EQ(home->GetStockpile(c.resource), c.after) << c.resource << " " << c.amount;
    }
    home->manpower = 3;
    home->AddManpower(-5);
    EXPECT_EQ(home->manpower, 0.0f);
    EXPECT_EQ(home->GetStockpile(9), 0.0f);
}

TEST_F(EconomyTest, IndustryByProvince) {
    home->energy = home->metal = home->rare_materials = 100000;
    Industry(1, 10);
    Industry(2, 4);
    m_world.Province(2).effectivity = 3.0f;  // above its cap of 1
    Industry(3, 6);
    m_world.Province(3).effectiveResistance = 50;
    m_world.Province(3).effectivity = 0.25f;  // below its cap of 0.5
    home->UpdateDailyEconomy();
    EXPECT_EQ(home->icTotalBase, 20.0f);
    EXPECT_FLOAT_EQ(home->icBase, 10 + 4 + 1.5f);
    EXPECT_FLOAT_EQ(home->icEfficiency, -1.5f) << "the capped province loses nothing";
    EXPECT_FLOAT_EQ(home->icRevoltRisk, -3.0f);
    EXPECT_EQ(home->ic, 16) << "15.5 rounds to even";

    // Without a controller the province adds its level but no industry.
    m_world.Province(2).controller = nullptr;
    // Province 2 drops out of the base, 10 + 1.5 = 11.5, while its level still counts in the total
    // of 20.
    home->UpdateDailyEconomy();
    EXPECT_EQ(home->icTotalBase, 20.0f);
    EXPECT_FLOAT_EQ(home->icBase, 11.5f);
    EXPECT_FLOAT_EQ(home->icEfficiency, -1.5f);
}

// An IC needs 2 energy, so 20 IC need 40 and a stock of 10 carries 5. The cut is reported as -15,
// while the need keeps its full size to show what was lacking.
TEST_F(EconomyTest, ShortResourcesCutTheIndustry) {
    Industry(1, 20);
    home->policy->free_market = 5;  // no policy share
    home->energy = 10;
    home->metal = 100;
    home->rare_materials = 100;
    home->UpdateDailyEconomy();
    EXPECT_EQ(home->ic, 5);
    EXPECT_FLOAT_EQ(home->icResource, -15.0f);
    EXPECT_FLOAT_EQ(home->industryNeed[kResourceEnergy], 40.0f) << "the need before the cut";
}

// Converting a float beyond the int range to int is undefined in C++, so the limits have to be
// compared before any such conversion. A metal stock of 3e9 is just past that range and must not
// cut, while 15 beside huge stocks still holds 20 IC down to 15.
TEST_F(EconomyTest, HugeStocksNeverCutTheIndustry) {
    Industry(1, 20);
    home->policy->free_market = 5;  // no policy share: 20 IC before the cut
    struct Case {
        const char* name;
        float energy, metal, rare;
        int ic;
        float cut;
    };
    // The limit is the least of energy / 2, metal and rare materials x 2.
    const Case cases[] = {
        {"every stock far past the int range", 1e20f, 1e20f, 1e20f, 20, 0.0f},
        {"the least limit just past the int range", 1e20f, 3e9f, 1e20f, 20, 0.0f},
        {"a short metal stock beside huge others still cuts", 1e20f, 15.0f, 1e20f, 15, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home->energy = c.energy;
        home->metal = c.metal;
        home->rare_materials = c.rare;
        home->UpdateDailyEconomy();
        EXPECT_EQ(home->ic, c.ic);
        EXPECT_EQ(home->icResource, c.cut);
    }
}

// Seven different values make any swap of two entries visible. The copy must be taken before the
// day's income, so entry 0 holds 11 although oil ends at 1011.
TEST_F(EconomyTest, PreviousDayStocksFollowTheSavedOrder) {
    home->oil = 11;
    home->metal = 22;
    home->energy = 33;
    home->rare_materials = 44;
    home->supplies = 55;
    home->money = 66;
    home->manpower = 77;
    home->free.oil = home->free.supplies = 1000;  // the day changes the stocks after the copy
    home->UpdateProvinceProduction();
    const struct {
        const char* stock;
        float value;
    } order[7] = {{"oil", 11}, {"metal", 22}, {"energy", 33}, {"rare materials", 44},
                  {"supplies", 55}, {"money", 66}, {"manpower", 77}};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(home->previousStocks[i], order[i].value) << i << " " << order[i].stock;
    EXPECT_FLOAT_EQ(home->oil, 1011.0f);
}

// The tooltip reads figures stored by UpdateDailyEconomy, so that runs before each reading.
// Without a policy share the text stops at the base; a slider of 3 gives 10 percent of 10 IC,
// which adds the policy part of 1.0 and the sum of 11.
TEST_F(EconomyTest, IndustryTextEndsAtTheBaseWithoutModifiers) {
    StoreTexts({{"IC_TOTALBASE", "total %.0f|"},
                {"IC_BASE", "base %d"},
                {"ROL_IC_POLICY", "|policy %.1f %.0f"},
                {"ROL_IC_SUM", "|sum %d"}});
    home->policy->free_market = 5;
    home->energy = home->metal = home->rare_materials = 1000;
    Industry(1, 10);
    home->UpdateDailyEconomy();
    EXPECT_STREQ(home->GetIcTooltip(), "total 10|base 10");
    home->policy->free_market = 3;
    home->UpdateDailyEconomy();
    EXPECT_STREQ(home->GetIcTooltip(), "total 10|base 10|policy 1.0 10|sum 11");
}

// Building 11 makes oil from energy and building 12 rare materials from oil. With the same stocks
// the human's plants run, while the computer holds back: its 4000 energy is below a reserve of
// 5000 and its 900 oil below 1000.
TEST_F(EconomyTest, SyntheticPlantsOfComputerAndHuman) {
    m_world.Rules().miscEconomy[64] = 10.0f;
    m_world.Rules().miscEconomy[65] = 10.0f;
    for (float& factor : home->building_prod_mod) factor = 1.0f;
    m_world.Province(1).AddBuilding(11, 1);
    m_world.Province(1).AddBuilding(12, 1);
    home->energy_to_oil = 0.5f;
    home->oil_to_rare_materials = 0.5f;
    CVQAI& computer = m_world.AddComputer(6);
    for (float& factor : computer.building_prod_mod) factor = 1.0f;
    computer.energy_to_oil = 0.5f;
    computer.oil_to_rare_materials = 0.5f;
    // Both countries list province 1, so they work with the very same plants.
    computer.ownedprovinces.push_back(1);
    for (CVQCountry* country : {home, static_cast<CVQCountry*>(&computer)}) {
        country->oil = 900;
        country->energy = 4000;
        country->metal = 1000;
        country->rare_materials = 0;
        country->UpdateDailyEconomy();
    }
    EXPECT_GT(home->rare_materials, 0.0f);
    EXPECT_GT(home->resBuilding[11][kResourceOil], 0.0f);
    EXPECT_EQ(computer.rare_materials, 0.0f) << "less than 1000 oil";
    EXPECT_EQ(computer.resBuilding[11][kResourceOil], 0.0f) << "an energy reserve below 5000";
    EXPECT_FLOAT_EQ(computer.oil, 900.0f);
}

// Without industry the capacity rests on its floor of 10, to which the extra 2 are added. The
// occupied factor of 0 would be a divisor, so the occupied share is checked for being finite.
TEST_F(EconomyTest, TransportCapacityHasAFloorAndNoZeroDivisor) {
    home->extra_tc = 2;
    home->tc_occupied_mod = 0.0f;
    m_world.Map().SetOwner(5, 0);
    m_world.Rules().miscEconomy[12] = 1.0f;
    home->UpdateTransportCapacity();
    EXPECT_EQ(home->tcCapacity, 12);
    EXPECT_TRUE(std::isfinite(home->tcOccupied));
}

// Zero, a negative factor and NaN are all taken as 0.01. NaN needs its own care because every
// ordering comparison with it is false, so a plain "less than 0.01" would let it through.
TEST_F(EconomyTest, CountryFactorsAreAtLeastAHundredth) {
    Industry(1, 100);
    home->energy = home->metal = home->rare_materials = 100000;
    home->policy->free_market = 5;  // no policy share
    for (float factor : {0.0f, -3.0f, std::nanf("")}) {
        SCOPED_TRACE(factor);
        home->peacetime_ic_mod = factor;
        home->tc_mod = factor;
        home->UpdateDailyEconomy();
        home->UpdateTransportCapacity();
        EXPECT_EQ(home->ic, 1) << "100 IC at peace x 0.01";
        EXPECT_EQ(home->tcCapacity, 0) << "10 TC x 0.01 rounds to 0";
        EXPECT_TRUE(std::isfinite(home->icPeacetime));
    }
}

// The area's head gathers 7 of its own, 10 from province 5 and that province's stock of 9995. The
// sum of 10012 is held at 9999, and nothing reaches the national stock. The potential still counts
// the 17 made that day.
TEST_F(EconomyTest, DisconnectedAreasHandTheirStocksToTheirHead) {
    m_world.Province(5).oil = 10;
    m_world.Province(4).oil = 7;
    m_world.Province(5).oilStock = 9995;
    home->UpdateProvinceProduction();
    EXPECT_FLOAT_EQ(m_world.Province(4).oilStock, 9999.0f) << "never past 9999";
    EXPECT_EQ(m_world.Province(5).oilStock, 0.0f);
    EXPECT_EQ(home->oil, 0.0f);
    EXPECT_FLOAT_EQ(home->potentialOil, 17.0f);

    // Once the area joins the capital's, its head's stock comes home in one day.
    m_world.Map().Link(3, 4);
    // The new link has no effect on transfers until the areas are built again.
    m_world.BuildLandAreas();
    m_world.Province(4).oil = 0;
    m_world.Province(5).oil = 0;
    home->UpdateProvinceProduction();
    EXPECT_FLOAT_EQ(home->oil, 9999.0f);
    EXPECT_EQ(m_world.Province(4).oilStock, 0.0f);
}

// Province 6 is the only bridge from 3 to 4. While its owner is an ally, the 10 oil of province 5
// reach the national stock; otherwise they stop at province 4. The alliance is part of how areas
// are joined, so they are rebuilt in each case.
TEST_F(EconomyTest, LandOfAnAllyLinksAnAreaToTheCapital) {
    // Province 6 of country 6 lies between the capital's area (1-3) and the area of 4 and 5.
    CVQCountry& ally = m_world.AddCountry(6);
    m_world.Map().SetOwner(6, 6);
    m_world.Map().SetController(6, 6);
    m_world.Map().Link(3, 6);
    m_world.Map().Link(6, 4);
    const struct {
        bool allied;
        float national, headStock;
    } cases[] = {{true, 10.0f, 0.0f}, {false, 0.0f, 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allied);
        home->GetRelation(6).allied = ally.GetRelation(kHome).allied = c.allied ? 1 : 0;
        m_world.BuildLandAreas();
        home->oil = 0.0f;
        m_world.Province(4).oilStock = 0.0f;
        m_world.Province(5).oil = 10.0f;
        home->UpdateProvinceProduction();
        EXPECT_FLOAT_EQ(home->oil, c.national);
        EXPECT_FLOAT_EQ(m_world.Province(4).oilStock, c.headStock);
    }
}

// The overlord gets what lies above 1000: 500 of 1500 oil, and none of the 900 metal. The transfer
// is booked as +500 with the master, -500 with the puppet, and as an expense of the puppet.
TEST_F(EconomyTest, PuppetsSendWhatPassesAThousand) {
    CVQCountry& master = m_world.AddCountry(kMaster);
    home->overlord = kMaster;
    home->oil = 1500;
    home->metal = 900;
    home->UpdateProvinceProduction();
    EXPECT_FLOAT_EQ(home->oil, 1000.0f);
    EXPECT_FLOAT_EQ(master.oil, 500.0f);
    EXPECT_FLOAT_EQ(master.resPuppet[kResourceOil], 500.0f);
    EXPECT_FLOAT_EQ(home->resMaster[kResourceOil], -500.0f);
    EXPECT_FLOAT_EQ(home->metal, 900.0f);
    EXPECT_FLOAT_EQ(home->GetResourceExpense(kResourceOil), 500.0f);
}

// Forty days overrun the history, which must drop its oldest entries to stay at 30. Free goods
// arrive once a day: 40 x 1 escorts, 40 x 2 transports and 40 x 3 oil.
TEST_F(EconomyTest, DaysKeepAMonthOfHistoryAndFreeShipsOnce) {
    home->free.escort = 1;
    home->free.transport = 2;
    home->free.oil = 3;
    for (int day = 0; day < 40; ++day) home->UpdateProvinceProduction();
    for (const auto& history : home->incomeHistory) EXPECT_EQ(history.size(), 30u);
    EXPECT_FLOAT_EQ(home->escorts, 40.0f);
    EXPECT_FLOAT_EQ(home->transports, 80.0f);
    EXPECT_FLOAT_EQ(home->oil, 120.0f);
    EXPECT_FLOAT_EQ(home->incomeHistory[kResourceOil].back(), 3.0f);
}

// The list of sharing countries begins with the country itself, then its allies without repeating
// it, then its overlord. Asking for it daily must not add the overlord to the alliance, so the
// member count stays 2.
TEST_F(EconomyTest, SupplyUsageLeavesTheAllianceAsItIs) {
    m_world.AddCountry(kMaster);
    CVQAlliance alliance;
    alliance.GetMembers().AddTail(kHome);
    alliance.GetMembers().AddTail(6);
    home->alliance = &alliance;
    home->overlord = kMaster;
    for (int day = 0; day < 3; ++day) {
        EXPECT_EQ(home->GetSupplySharingCountries(), (std::vector<int>{kHome, 6, kMaster}));
        home->UpdateProvinceProduction();
    }
    EXPECT_EQ(alliance.GetMemberCount(), 2);
    // The alliance is a local object, so the country must let go of it before the test returns.
    home->alliance = nullptr;
    EXPECT_EQ(home->GetSupplySharingCountries(), (std::vector<int>{kHome, kMaster}));

    home->supplyConsumedToday = 12.0f;
    home->UpdateProvinceProduction();
    EXPECT_FLOAT_EQ(home->supplyUsage, 12.0f) << "what the hourly draws took";
    EXPECT_EQ(home->supplyConsumedToday, 0.0f);
}

// The rule stops new output and any change of dissent, but not transport: the 4 metal already
// stored in province 5 still reach the head of its area.
TEST_F(EconomyTest, WithoutTheProductionRuleNothingIsMade) {
    g_ruleProduction = false;
    m_world.Province(1).oil = 10;
    m_world.Province(1).manpower = 10;
    m_world.Rules().miscEconomy[20] = 1.0f;
    m_world.Province(5).metalStock = 4;
    const float manpower = home->manpower;
    home->UpdateProvinceProduction();
    EXPECT_EQ(home->oil, 0.0f);
    EXPECT_EQ(home->manpower, manpower);
    EXPECT_FLOAT_EQ(m_world.Province(4).metalStock, 4.0f) << "stocks still move to their head";
    EXPECT_EQ(home->GetDailyDissentChange(0.1f), 0.0f);
}

// Half the need is the neutral point. At 0.25 the shortfall is 0.5 - 0.25, which the factor of 2
// turns into a rise of 0.5; above one half dissent falls.
TEST_F(EconomyTest, DissentAroundHalfTheNeed) {
    m_world.Rules().miscEconomy[4] = 2.0f;
    EXPECT_EQ(home->GetDailyDissentChange(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(home->GetDailyDissentChange(0.25f), 0.5f);
    EXPECT_LT(home->GetDailyDissentChange(0.9f), 0.0f);
}

// A deploy event hands out a single piece, even though each order here has a size of 2: escorts
// rise by 3, not 6, and a fort goes from level 2 to 3. Infrastructure is already at the limit of
// its type and stays at 2.
TEST_F(EconomyTest, FinishedPiecesGoWhereTheirKindGoes) {
    m_world.Province(2).AddBuilding(3, 2);  // a land fort of 2
    m_world.Province(1).AddBuilding(5, 2);  // infrastructure at its highest level
    for (int type : {3, 4, 5}) g_buildingSize[type] = 1.0f;
    g_convoySize[0] = 5.0f;
    g_convoySize[1] = 3.0f;
    struct Case {
        const char* what;
        std::unique_ptr<CDevelopment> item;
        float CVQCountry::*pool;  // the pool that gains ships, or null
        float ships;
        int site, building;  // the province and building type that gain a level
        float level;
    };
    auto building = [](int type, int site) {
        auto item = std::make_unique<CProvinceDevelopment>();
        item->type = type;
        item->location = site;
        return item;
    };
    auto convoy = [](int kind) {
        auto item = std::make_unique<CConvoyDevelopment>();
        item->type = kind;
        return item;
    };
    // Not const, because the loop moves each item out of its case and into the country's list.
    Case cases[] = {
        {"a level more on a building", building(3, 2), nullptr, 0, 2, 3, 3.0f},
        {"never past the level its type allows", building(5, 1), nullptr, 0, 1, 5, 2.0f},
        {"a new building", building(4, 3), nullptr, 0, 3, 4, 1.0f},
        {"escorts by the piece's size", convoy(1), &CVQCountry::escorts, 3, 0, 0, 0.0f},
        {"transports by the piece's size", convoy(0), &CVQCountry::transports, 5, 0, 0, 0.0f},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.item->owner = home;
        c.item->size = 2;
        c.item->AssignNewID();
        // Taken before the move, which leaves c.item empty; it stays valid until the list is
        // cleared.
        CDevelopment* item = c.item.get();
        home->developments.push_back(std::move(c.item));
        const float escorts = home->escorts, transports = home->transports;
        CVQDeployDevelopmentEventData record;
        record.header = CommandHeader(_CVQEVT_DEPLOY_DEVELOPMENT_, home->GetID());
        record.item = item->GetID();
        record.province = c.site;
        CVQDeployDevelopmentEvent deploy(record);
        EXPECT_EQ(home->HandleEvent(&deploy), kEventConsumed);
        if (c.pool) {
            EXPECT_FLOAT_EQ(home->*c.pool, (c.pool == &CVQCountry::escorts ? escorts : transports) + c.ships);
            EXPECT_EQ(item->done, 1);
        }
        // The sum over both pools shows that the other pool gained nothing and that buildings
        // bring no ships.
        EXPECT_FLOAT_EQ(home->escorts + home->transports, escorts + transports + c.ships);
        if (c.site) {
            const CBuilding& made = m_world.Province(c.site).GetBuilding(c.building);
            EXPECT_EQ(made.type, c.building);
            EXPECT_FLOAT_EQ(made.size, c.level);
        }
        home->developments.clear();
    }
}

// A finished convoy names its ships in the box and in the history line alike; a finished
// building without a site names itself and its detail button hands it to the deployment window.
// Only the player of this machine is told.
TEST_F(EconomyTest, FinishedConvoysAndBuildingsTellThePlayerHereWhatIsReady) {
    g_convoySize[0] = 5.0f;
    g_text.Store("CIW_TRANSPORTS", "Transports");
    for (const int flag : {2, 1}) {
        SCOPED_TRACE(flag == 1 ? "played here" : "played elsewhere");
        g_humanPlayerFlags[kHome] = flag;
        auto convoy = std::make_unique<CConvoyDevelopment>();
        convoy->type = 0;
        auto building = std::make_unique<CProvinceDevelopment>();
        building->type = 3;
        building->location = 0;
        for (CDevelopment* item :
             {static_cast<CDevelopment*>(convoy.get()), static_cast<CDevelopment*>(building.get())}) {
            item->owner = home;
            item->size = 2;
            item->lastFunding = 1.0f;
            item->AssignNewID();
        }
        // Drops messages of the previous round, so the counts below belong to this player flag
        // alone.
        ClearPostedMessages();
        home->HandOutFinishedPiece(*convoy);
        home->HandOutFinishedPiece(*building);
        g_scheduler.RemoveAll();
        if (flag != 1) {
            EXPECT_TRUE(GetPostedMessages().empty());
            continue;
        }
        ASSERT_EQ(GetPostedMessages().size(), 2u);
        const SPostedMessage& ships = GetPostedMessages()[0];
        EXPECT_EQ(ships.kind, 6);
        ASSERT_EQ(ships.args.size(), 2u);
        EXPECT_EQ(ships.args[1], "5 Transports");
        EXPECT_EQ(ships.args[0], ships.args[1]);
        const SPostedMessage& ready = GetPostedMessages()[1];
        EXPECT_EQ(ready.kind, 4);
        ASSERT_EQ(ready.args.size(), 2u);
        EXPECT_EQ(ready.args[1], building->GetName());
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // name begins with a count of 1.
        EXPECT_EQ(ready.args[1].rfind("1 ", 0), 0u) << ready.args[1];
        EXPECT_EQ(ready.identity, building->GetID());
        EXPECT_EQ(ready.window, 18);
    }
    g_humanPlayerFlags[kHome] = 2;
    ClearPostedMessages();
}

// An item costing 4 IC uses 4 metal, leaving 6 of 10. With a gearing bonus of 0.5 it uses 8,
// leaving 2, so a stock of 7 stops it and is not touched. An item is paid whole or not at all.
// Energy and rare materials are plentiful, which leaves metal as the limit.
TEST_F(EconomyTest, TheQueuePaysAnItemOnlyWhenTheStocksCarryItsWholeUse) {
    m_world.Rules().miscEconomy[7] = 1.0f;
    struct Case {
        const char* what;
        float gearing, metal;
        bool advances;
        float metalLeft;
    };
    const Case cases[] = {
        {"an item uses a metal per IC", 0.0f, 10.0f, true, 6.0f},
        {"a bonus of one half doubles the resources", 0.5f, 10.0f, true, 2.0f},
        {"stocks short of the whole use stop the item", 0.5f, 7.0f, false, 7.0f},
        {"stocks of 0.9 IC pay nothing, whatever the budget", 0.0f, 0.9f, false, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = std::make_unique<CBrigadeDevelopment>();
        item->owner = home;
        item->cost = 4.0f;
        item->days_for_first = 100;
        item->gearing_bonus = c.gearing;
        CDevelopment* queued = item.get();
        home->developments.push_back(std::move(item));
        home->energy = home->rare_materials = 1000.0f;
        home->metal = c.metal;
        home->metalUsage = 0.0f;
        home->RunProductionQueue(4.0f);
        EXPECT_EQ(queued->total_progress > 0.0f, c.advances);
        EXPECT_FLOAT_EQ(home->metal, c.metalLeft);
        EXPECT_FLOAT_EQ(home->metalUsage, c.metal - c.metalLeft);
        home->developments.clear();
    }
}

// Works on a site another country has taken end in the owner's day on every machine alike, each
// machine by itself: a client sends nothing the host would refuse, the host nothing the client
// has done already.
TEST_F(EconomyTest, WorksOnATakenSiteEndOnEveryMachineWithoutAWord) {
    constexpr int kTaker = 6;
    m_world.AddCountry(kTaker);
    m_world.Map().SetController(3, kTaker);
    CNetwork network;
    CPeer2Peer peer;
    for (ERole role : {ERole::kSinglePlayer, ERole::kHost, ERole::kClient}) {
        SCOPED_TRACE(static_cast<int>(role));
        SetNetworkRole(role, network, peer);
        auto item = std::make_unique<CProvinceDevelopment>();
        item->owner = home;
        item->location = 3;
        item->cost = 4.0f;
        item->manpower = 2.0f;
        item->days_for_first = 100;
        home->developments.push_back(std::move(item));
        home->manpower = 10.0f;
        // A budget of 0 shows that ending the works doesn't depend on funds. Running the scheduled
        // events next would expose a second refund: manpower must be 10 + 2, not 14.
        home->RunProductionQueue(0.0f);
        g_scheduler.RunAllDue();
        EXPECT_TRUE(home->developments.empty()) << "the works go on";
        EXPECT_FLOAT_EQ(home->manpower, 12.0f) << "their manpower came back once";
        EXPECT_EQ(g_scheduler.GetOutgoing().GetCount(), 0);
        g_scheduler.FlushOutgoing();
        home->developments.clear();
    }
    // The role is put back while network and peer, both local to this test, still exist.
    SetNetworkRole(ERole::kSinglePlayer, network, peer);
}

// Three stages on one country: expenses set to 0 leave the money of 10 alone, a budget of 0 pays
// nothing, and a budget smaller than the expense is spent to the last bit.
TEST_F(EconomyTest, HalfABudgetPaysHalfTheFirstExpenseAndNothingAfter) {
    m_world.Rules().miscEconomy[3] = 1.0f;   // money per IC
    m_world.Rules().miscEconomy[66] = 1.0f;  // salaries
    m_world.Rules().miscEconomy[67] = 1.0f;  // intelligence
    m_world.Rules().miscEconomy[2] = 1.0f;
    home->ic = 0;
    home->manpower = 0.0f;
    home->money = 10.0f;
    home->dissent = 50.0f;
    home->expense_consumer_need = 0.5f;
    const float need = home->GetConsumerNeedExpense(0.0f);
    EXPECT_EQ(need, 0.0f) << "no money base, no need";
    // With no income the budget is the stockpile: every expense beyond it is paid in part.
    home->expense_military = home->expense_intelligence = 0.0f;
    EXPECT_EQ(home->PayDailyExpenses(), 0.0f);
    EXPECT_FLOAT_EQ(home->money, 10.0f) << "expenses of 0 cost nothing";
    home->money = 0.0f;
    home->expense_intelligence = 1.0f;
    home->ic = 10;
    home->consumer = 0.0f;
    // Budget 0 (no stock, no consumer share): nothing is paid, also not for intelligence.
    EXPECT_EQ(home->PayDailyExpenses(), 0.0f);
    EXPECT_FLOAT_EQ(home->money, 0.0f);
    // A budget of half the intelligence expense (the consumer share of 10 IC) pays half of it.
    home->expense_consumer_need = 0.0f;
    home->dissent = 1.0f;
    home->money = 0.0f;
    home->consumer = 0.5f;
    // The money factor is read from the country, so the test doesn't depend on its size. The
    // consumer share of one half gives a budget of 5 x f against an intelligence expense of 10 x
    // f. What is paid comes off the stock, taking it from 0 to -budget, and leaves no budget over.
    const float f = home->GetExpenseMoneyFactor();
    const float budget = 10.0f * 0.5f * f;
    const float intelligence = 10.0f * f;
    EXPECT_FLOAT_EQ(home->PayDailyExpenses(), budget);
    EXPECT_FLOAT_EQ(home->money, -budget);
    EXPECT_FLOAT_EQ(home->moneyBudget, 0.0f);
    EXPECT_LT(budget, intelligence);
}

// The start event works out industry and transport capacity without consuming stocks. It returns
// "not handled" so that it also reaches the other countries.
TEST_F(EconomyTest, TheGameStartGivesTheFirstDayItsFigures) {
    Industry(1, 10);
    home->energy = home->metal = home->rare_materials = 1000;
    CVQGenericEvent start(_CVQEVT_GAME_STARTED_, CVQID(kIdTypeCountry, kHome));
    EXPECT_EQ(home->HandleEvent(&start), kEventNotHandled) << "every country takes the start";
    EXPECT_EQ(home->ic, 10);
    EXPECT_EQ(home->tcCapacity, 10);
    EXPECT_FLOAT_EQ(home->metal, 1000.0f) << "nothing is spent before the first day";
}

// One day event must run both the economy and the queue. The factor of 1000 makes the rise in
// dissent far larger than the 1 point left, so 99 stops at 100. An item of two days reaches half
// its progress.
TEST_F(EconomyTest, TheDayRunsTheEconomyAndTheQueue) {
    m_world.Rules().miscEconomy[4] = 1000.0f;
    Industry(1, 10);
    home->energy = home->metal = home->rare_materials = 1000;
    home->production = 1.0f;
    home->consumer = 0.0f;
    home->supply = 0.0f;
    home->dissent = 99.0f;
    home->expense_consumer_need = 0.0f;
    auto item = std::make_unique<CBrigadeDevelopment>();
    item->owner = home;
    item->cost = 5.0f;
    item->days_for_first = 2;
    CDevelopment* queued = item.get();
    home->developments.push_back(std::move(item));
    CVQGenericEvent day(_CVQEVT_TIMER_DAY_, CVQID(kIdTypeCountry, kHome));
    EXPECT_EQ(home->HandleEvent(&day), kEventNotHandled) << "every country takes the day";
    EXPECT_EQ(home->ic, 10);
    EXPECT_EQ(home->dissent, 100.0f);
    EXPECT_FLOAT_EQ(queued->total_progress, 0.5f);
    EXPECT_FLOAT_EQ(home->metalUsage, 5.0f) << "the item's IC in metal";
    // The second day completes the piece. The order itself stays in the list, so the plain pointer
    // is still valid, with its progress back at 0 for the next piece.
    home->HandleEvent(&day);
    EXPECT_FLOAT_EQ(queued->total_progress, 0.0f) << "the finished piece was handed out";
    EXPECT_TRUE(queued->halted) << "the next piece waits for its manpower";
}

}  // namespace
