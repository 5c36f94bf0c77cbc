/*
 * Checks the daily upkeep that a country gives its divisions and buildings, and how divisions
 * finished for the pool are reported. At the centre is UpgradeDivisions: with true it puts a day's
 * work into strength and newer models, with false it leaves the divisions alone and only adds up
 * their needs, though buildings are repaired in that call too. The fixture uses round costs, times
 * and factors, so that a day's change can be worked out by hand. Field divisions come from Unit
 * and pool divisions from Reserve; the country owns both. Player flags, posted messages and
 * building tables are global and outlive a test.
 */
#include "CountryTestSupport.h"

#include "combat/Combat.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "shell/GameMessages.h"
#include "world/Building.h"

#include <climits>

namespace {

constexpr int kDuKeeper = 4;
constexpr int kDuInfantry = 0;
constexpr int kDuDestroyer = 22;
// SetUp pushes no templates for this type, so it stands for a division whose cost and build time
// cannot be looked up.
constexpr int kDuWithoutModels = 7;

// Province 3 is a naval base on land, 7 the sea; the country's supply reaches both fully.
class DivisionUpkeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        // Plain values keep these rules from bending the results; the strengths and progress
        // expected below hold for this setup only.
        for (int k : {25, 26, 27, 28, 29, 36, 37}) rules.miscEconomy[k] = 1.0f;
        rules.miscEconomy[87] = 0.0f;
        for (int type : {kDuInfantry, kDuDestroyer})
            for (int model = 0; model < 3; ++model) {
                std::unique_ptr<CDivisionTemplate> record;
                if (type == kDuInfantry)
                    record = std::make_unique<CLandDivisionTemplate>();
                else
                    record = std::make_unique<CNavalDivisionTemplate>();
                record->cost = 10.0f;
                // The ten days are where the regained tenth comes from: one day restores 100 / 10
                // = 10 points of strength.
                record->buildTime = 10;
                record->manpower = 1.0f;
                record->upgradeCostFactor = record->upgradeTimeFactor = 1.0f;
                rules.divisionModels[type].push_back(std::move(record));
            }
        m_world.MakeProvinces(8);
        m_world.Map().SetRow(7, {kTerrainSea, 3, {}});
        m_world.Province(3).hasNavalBase = 1;
        country = &m_world.AddCountry(kDuKeeper);
        g_humanPlayerFlags[kDuKeeper] = 2;  // a person plays it, on another machine
        // Industry and manpower are plentiful for a single division and the whole share goes to
        // reinforcement, so neither limits the day's gain.
        country->ic = 100;
        country->reinforcement = 1.0f;
        country->manpower = 1000.0f;
        country->tcCapacity = 10;
        country->supplyReach[3] = country->supplyReach[7] = 10000;
        // These tables are global, so the old values are kept and put back in TearDown; otherwise
        // later tests in the same program would run with the 30 days and the cost of 2.
        m_savedBuildTime = g_buildingBuildTime[kBuildingTypeIndustry];
        m_savedCost = g_buildingCost[kBuildingTypeIndustry];
        g_buildingBuildTime[kBuildingTypeIndustry] = 30;
        g_buildingCost[kBuildingTypeIndustry] = 2.0f;
    }
    void TearDown() override {
        g_buildingBuildTime[kBuildingTypeIndustry] = m_savedBuildTime;
        g_buildingCost[kBuildingTypeIndustry] = m_savedCost;
    }

    // Returns the division and not its unit. It starts at half strength so that there is something
    // to regain, and the unit's base is the province it stands in, even when that is the sea.
    CDivision* Unit(int kind, int province, int type) {
        CVQUnit* unit = country->AdoptUnit(MakeUnit(kind, kDuKeeper));
        unit->AssignNewID();
        unit->SetLocation(province);
        unit->m_base = province;
        CDivision* division = unit->AddDivision(type, "division");
        division->m_strength = 50.0f;
        return division;
    }
    // Puts a division straight into the pool, with neither an ID nor an event. The pool owns it,
    // so the pointer returned is good until the pool is cleared; adding more divisions does not
    // move it, because the pool holds pointers and not the divisions themselves.
    CDivision* Reserve(int type, int model) {
        auto division = std::make_unique<CDivision>(type, "reserve");
        division->m_model = model;
        division->m_country = kDuKeeper;
        country->divisions.push_back(std::move(division));
        return country->divisions.back().get();
    }

    CCountryWorld m_world;
    CVQCountry* country = nullptr;
    int16_t m_savedBuildTime = 0;
    float m_savedCost = 0.0f;
};

TEST_F(DivisionUpkeepTest, ReinforcementByPlaceAndFlag) {
    struct Case {
        const char* name;
        int kind, province, type;
        bool apply;
        float repairMod;
        float strength;  // after one day, from 50
    };
    // Where a day's work is done, 50 + 10 = 60. The type without models and the repair factor of 0
    // are the rows where a division by zero could creep in, which is why the loop also checks that
    // the need stays finite.
    const Case cases[] = {
        {"an army regains a tenth of its build", kUnitLand, 3, kDuInfantry, true, 1.0f, 60.0f},
        {"a fleet in port", kUnitNaval, 3, kDuDestroyer, true, 1.0f, 60.0f},
        {"a fleet at sea", kUnitNaval, 7, kDuDestroyer, true, 1.0f, 50.0f},
        {"without the apply flag nothing changes", kUnitLand, 3, kDuInfantry, false, 1.0f, 50.0f},
        {"a type without models", kUnitLand, 3, kDuWithoutModels, true, 1.0f, 50.0f},
        {"no repair factor reinforces nothing", kUnitLand, 3, kDuInfantry, true, 0.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        country->repair_mod = c.repairMod;
        CDivision* division = Unit(c.kind, c.province, c.type);
        // Noted anew for each row, since the earlier rows that did reinforce may have used some of
        // it.
        const float manpower = country->manpower;
        country->UpgradeDivisions(c.apply);
        EXPECT_FLOAT_EQ(division->m_strength, c.strength);
        EXPECT_TRUE(std::isfinite(country->reinforcementNeed));
        if (!c.apply && c.repairMod > 0.0f) {
            EXPECT_GT(country->reinforcementNeed, 0.0f) << "the needs are filled all the same";
            EXPECT_FLOAT_EQ(country->manpower, manpower);
        }
        // The unit is removed after its row, or it would add to the need and take part in the
        // reinforcement of the next one. The head is copied out first, so the loop does not walk
        // the list that DeleteUnit changes.
        for (CVQUnit* unit : std::vector<CVQUnit*>{country->GetUnits().GetHead()}) country->DeleteUnit(unit);
    }
}

TEST_F(DivisionUpkeepTest, ArmiesLentToTheCountryAreReinforcedByIt) {
    constexpr int kDuLender = 5, kDuStranger = 6;
    CVQCountry& lender = m_world.AddCountry(kDuLender);
    m_world.AddCountry(kDuStranger);
    country->repair_mod = 1.0f;
    // The army is adopted by the lender, so the country must recognise it by its controller and
    // not by its owner.
    CVQUnit* army = lender.AdoptUnit(MakeUnit(kUnitLand, kDuLender));
    army->AssignNewID();
    army->SetLocation(3);
    CDivision* division = army->AddDivision(kDuInfantry, "lent");
    struct Case {
        const char* name;
        int controller;
        float strength;  // after one day, from 50
    };
    // Only m_controller differs between the rows. The lender's own upkeep is never run, so a
    // strength of 50 means that the country left the army alone.
    const Case cases[] = {
        {"under the country's command", kDuKeeper, 60.0f},
        {"commanded by its owner", CVQUnit::kNoController, 50.0f},
        {"lent to another country", kDuStranger, 50.0f},
    };
    for (const Case& c : cases) {
        // Set back for each row, because the first one raises it to 60.
        division->m_strength = 50.0f;
        army->m_controller = c.controller;
        country->UpgradeDivisions(true);
        EXPECT_FLOAT_EQ(division->m_strength, c.strength) << c.name;
    }
    lender.DeleteUnit(army);
}

TEST_F(DivisionUpkeepTest, TwoModelsBehindUpgradeInAQuarterOfTheTime) {
    country->upgrading = 1.0f;
    float progress[2] = {};
    for (int behind = 1; behind <= 2; ++behind) {
        // The division holds model 0, so a list ending in 1 puts it one step behind and a list
        // ending in 2 puts it two steps behind.
        country->models[kDuInfantry] = behind == 1 ? std::vector<short>{0, 1} : std::vector<short>{0, 1, 2};
        CDivision* division = Reserve(kDuInfantry, 0);
        country->UpgradeDivisions(true);
        progress[behind - 1] = division->m_upgradeProgress;
        EXPECT_EQ(division->m_model, 0) << "not finished in a day";
        // Clearing the pool destroys the division, which is why its progress was copied out above.
        // The next pass again has a single division, so the two passes do not share the industry
        // between them.
        country->divisions.clear();
    }
    // Guards the division in the next line, and makes sure that the ratio is not taken from two
    // upgrades that never started.
    ASSERT_GT(progress[0], 0.0f);
    // Four times the progress in a day is a quarter of the time. The ratio keeps the test
    // independent of how fast an upgrade runs as such.
    EXPECT_NEAR(progress[1] / progress[0], 4.0f, 1e-3);

    country->models[kDuInfantry] = {0, 1};
    CDivision* division = Reserve(kDuInfantry, 0);
    country->UpgradeDivisions(false);
    EXPECT_FLOAT_EQ(division->m_upgradeProgress, 0.0f) << "the set-up call only counts";
    EXPECT_EQ(country->upgradingDivisions, 1);
    EXPECT_GT(country->upgradeNeed, 0.0f);
}

// A model number from a saved game beyond what a model list holds never upgrades: 65535 is not
// model 0 one step on, and the largest int has no next model.
TEST_F(DivisionUpkeepTest, ModelsBeyondTheListsRangeHaveNoNewerModel) {
    country->models[kDuInfantry] = {0, 1};
    struct Case {
        int model;
        bool upgrades;
    };
    // The low 16 bits of -65537 are those of -1, just as with 65535. Cut down to a short, either
    // would become -1, and one step on from that is model 0, which is in the list. The number must
    // therefore be compared at its full width.
    for (const Case c : {Case{0, true}, Case{65535, false}, Case{-65537, false}, Case{INT_MAX, false}}) {
        CDivision* division = Reserve(kDuInfantry, c.model);
        EXPECT_EQ(country->CanUpgrade(*division), c.upgrades) << c.model;
        country->divisions.clear();
    }
}

// A finished upgrade takes the new model or attachment at once and keeps the strength; only the
// player of this machine hears of it. A ship never takes a newer model of its own, only its
// attachments do.
TEST_F(DivisionUpkeepTest, FinishedUpgradesTakeTheNewModelAndTellOnlyTheLocalPlayer) {
    constexpr int kDuArtillery = 1;
    constexpr int kDuShipGuns = 20;
    CVQGlobal& rules = m_world.Rules();
    for (int brigade : {kDuArtillery, kDuShipGuns})
        for (int model = 0; model < 2; ++model) {
            std::unique_ptr<CDivisionTemplate> record;
            if (brigade == kDuArtillery)
                record = std::make_unique<CLandDivisionTemplate>();
            else
                record = std::make_unique<CNavalDivisionTemplate>();
            record->cost = 10.0f;
            record->buildTime = 10;
            record->modelIndex = model;
            record->upgradeCostFactor = record->upgradeTimeFactor = 1.0f;
            rules.brigadeModels[brigade].push_back(std::move(record));
        }
    for (int model = 0; model < 3; ++model) rules.divisionModels[kDuInfantry][model]->modelIndex = model;
    g_text.Store("UFIN_BRIG_STRING", "Refitted brigade of");
    rules.miscEconomy[107] = 2.0f;  // a destroyer's attachment slots
    country->upgrading = 1.0f;
    // Reinforcement gets no industry, so a strength of 50 after the call shows that the upgrade
    // itself neither costs nor restores any.
    country->reinforcement = 0.0f;
    // Ten times the fixture's industry, so that all the upgrades of one call can finish on the
    // same day.
    country->ic = 1000;
    country->models[kDuInfantry] = {0, 1};
    country->models[kDuDestroyer] = {0, 1};
    // Division and brigade models share one array: the brigades' lists follow those of the
    // division types, so a brigade's index is kCountryDivisionTypes plus its type.
    country->models[kCountryDivisionTypes + kDuArtillery] = {0, 1};
    country->models[kCountryDivisionTypes + kDuShipGuns] = {0, 1};
    for (int local : {1, 2}) {
        SCOPED_TRACE(local == 1 ? "played here" : "played elsewhere");
        g_humanPlayerFlags[kDuKeeper] = local;
        ClearPostedMessages();
        CDivision* army = Unit(kUnitLand, 3, kDuInfantry);
        ASSERT_TRUE(army->SetBrigade(kDuArtillery, 0));
        // So close to 1 that a single day finishes both. Afterwards progress is expected at
        // exactly 0, so nothing of the day's surplus is carried into the next upgrade.
        army->m_upgradeProgress = army->m_brigadeUpgradeProgress[0] = 0.9999f;
        CDivision* ship = Unit(kUnitNaval, 3, kDuDestroyer);
        ASSERT_TRUE(ship->SetBrigade(kDuShipGuns, 0));
        // The ship's own progress is as far on as the others, and model 1 is in its list. That it
        // stays at model 0 is therefore a rule for ships and not a lack of time or of a newer
        // model.
        ship->m_upgradeProgress = 0.9999f;
        ship->m_brigadeUpgradeProgress[0] = 0.9999f;

        country->UpgradeDivisions(true);
        EXPECT_EQ(army->m_model, 1);
        EXPECT_EQ(army->GetBrigadeType(0), kDuArtillery);
        EXPECT_EQ(army->GetBrigadeModel(0), 1);
        EXPECT_FLOAT_EQ(army->m_strength, 50.0f);
        EXPECT_FLOAT_EQ(army->m_upgradeProgress, 0.0f);
        EXPECT_FLOAT_EQ(army->m_brigadeUpgradeProgress[0], 0.0f);
        EXPECT_EQ(ship->m_model, 0) << "no newer model of its own";
        EXPECT_EQ(ship->GetBrigadeCount(), 1) << "the attachment is swapped, not added";
        EXPECT_EQ(ship->GetBrigadeModel(0), 1);

        // The detail button shows the upgraded division in the division window.
        std::vector<std::string> firsts;
        for (const SPostedMessage& message : GetPostedMessages()) {
            EXPECT_EQ(message.kind, 7);
            EXPECT_EQ(message.window, 20);
            EXPECT_TRUE(message.identity == army->GetID() || message.identity == ship->GetID());
            // The argument at index 1 carries the division's name, with the refit text before it
            // when a brigade was upgraded.
            if (message.args.size() > 1) firsts.push_back(message.args[1]);
        }
        // One message for each finished upgrade: the army's model, its brigade and the ship's
        // attachment. The last two read the same because Unit gives every division the same name,
        // so the identities checked above are what ties them to the army or the ship.
        if (local == 1)
            EXPECT_EQ(firsts, (std::vector<std::string>{"division", "Refitted brigade of division",
                                                        "Refitted brigade of division"}));
        else
            EXPECT_TRUE(firsts.empty());
        while (!country->GetUnits().IsEmpty()) country->DeleteUnit(country->GetUnits().GetHead());
    }
    g_humanPlayerFlags[kDuKeeper] = 0;
}

TEST_F(DivisionUpkeepTest, RepairByTheCombatsOfTheProvince) {
    struct Case {
        const char* name;
        int combatType;  // 0: none
        bool needed, repaired;
    };
    // Need and repair are decided separately, so a combat can stop one and allow the other; the
    // rows cover all four combinations.
    const Case cases[] = {
        {"no combat", 0, true, true},
        {"air combat: needed, not repaired", 3, true, false},
        {"artillery bombardment: repaired, not needed", 9, false, true},
        {"land combat: neither", 1, false, false},
    };
    country->repairShare = 1.0f;
    country->controlledprovinces = {2};
    country->ownedprovinces = {2};
    m_world.Province(2).AssignController(country);
    uint32_t next = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProvince& p = m_world.Province(2);
        p.AddBuilding(kBuildingTypeIndustry, 4.0f);
        // The building is set back to 2 of its 4 levels for each row, because a row that repairs
        // raises it.
        p.buildings[kBuildingTypeIndustry]->currentSize = 2.0f;
        // The counter gives each combat an ID of its own, from 501 on. DeleteCombats at the end of
        // the row clears them away, so that none affects the repair of the next row.
        if (c.combatType) p.MakeCombatList().AddTail(new CVQCombat(c.combatType, CVQID(kIdTypeFirstDynamic, ++next), 2));
        // False is enough here: buildings are repaired even in the call that only counts the
        // divisions' needs.
        country->UpgradeDivisions(false);
        EXPECT_EQ(country->repairNeed > 0.0f, c.needed);
        const float level = p.GetBuilding(kBuildingTypeIndustry).currentSize;
        EXPECT_TRUE(std::isfinite(level));
        EXPECT_EQ(level > 2.0f, c.repaired);
        // Repair must stop at the size that was built and not run past it.
        EXPECT_LE(level, 4.0f);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(DivisionUpkeepTest, UnusedIcNeverCountsAnOverspentSlider) {
    struct Case {
        float production, reinforcement, upgrading, repair;
        float reinforcementNeed, upgradeNeed, repairNeed;
        int unused;
    };
    // With 100 industry, each slider leaves its share less its need, but never less than 0. In the
    // first row production leaves all its 50, as nothing is being built, upgrading leaves 30 - 10
    // = 20, and reinforcement, with 20 against a need of 50, leaves 0: together 70. Counting the
    // shortfall of 30 would give 40.
    const Case cases[] = {
        {0.5f, 0.2f, 0.3f, 0.0f, 50.0f, 10.0f, 0.0f, 70},
        {0.0f, 0.5f, 0.5f, 0.0f, 10.0f, 10.0f, 0.0f, 80},
        {0.0f, 0.1f, 0.1f, 0.1f, 90.0f, 90.0f, 90.0f, 0},
    };
    for (const Case& c : cases) {
        country->production = c.production;
        country->reinforcement = c.reinforcement;
        country->upgrading = c.upgrading;
        country->repairShare = c.repair;
        country->reinforcementNeed = c.reinforcementNeed;
        country->upgradeNeed = c.upgradeNeed;
        country->repairNeed = c.repairNeed;
        EXPECT_EQ(country->GetUnusedIC(), c.unused);
    }
}

TEST_F(DivisionUpkeepTest, PriorityOrder) {
    CDivision* garrison = Reserve(kDivisionGarrison, 0);
    CDivision* armour = Reserve(5, 1);
    CDivision* infantry = Reserve(kDuInfantry, 0);
    CDivision* veteran = Reserve(kDuInfantry, 0);
    veteran->m_experience = 30.0f;
    std::vector<CDivision*> list;
    // Without the upgrade flag the kind of division decides first and experience next: the veteran
    // is inserted last but moves ahead of the plain infantry, and the garrison falls to the end.
    for (CDivision* division : {garrison, armour, infantry, veteran}) country->InsertDivisionByPriority(list, division, false);
    EXPECT_EQ(list, (std::vector<CDivision*>{armour, veteran, infantry, garrison}));
    std::vector<CDivision*> upgrades;
    // With the flag the oldest model comes first, whatever the type. Garrison and infantry both
    // have model 0 and keep the order in which they were inserted; the armour with model 1 goes
    // last.
    for (CDivision* division : {garrison, armour, infantry}) country->InsertDivisionByPriority(upgrades, division, true);
    EXPECT_EQ(upgrades, (std::vector<CDivision*>{garrison, infantry, armour})) << "by model, ties in order";
}

// A division finished for the pool is named in the history line, and its detail button hands
// it to the deployment window; only the player of this machine is told.
TEST_F(DivisionUpkeepTest, ADivisionFinishedForThePoolTellsThePlayerHere) {
    for (const int flag : {2, 1}) {
        SCOPED_TRACE(flag == 1 ? "played here" : "played elsewhere");
        g_humanPlayerFlags[kDuKeeper] = flag;
        auto order = std::make_unique<CDivisionDevelopment>();
        order->type = kDuInfantry;
        order->model = 1;
        order->size = 3;
        order->owner = country;
        order->SetName("1st Infantry");
        order->AssignNewID();
        // Taken before the order is moved into the list, after which the local pointer is empty.
        const CVQID itemId = order->GetID();
        country->developments.push_back(std::move(order));
        CVQDeployDevelopmentEventData record;
        record.header = CommandHeader(_CVQEVT_DEPLOY_TO_POOL_, country->GetID());
        record.item = itemId;
        // The event brings the new division's ID with it: 9002 in the first pass and 9001 in the
        // second. The two never clash, and the check below can tell that the division at the back
        // of the pool is the one just made.
        record.division = CVQID(kIdTypeFirstDynamic, 9000 + flag);
        CVQDeployDevelopmentEvent deploy(record);
        ClearPostedMessages();
        EXPECT_EQ(country->HandleEvent(&deploy), kEventConsumed);
        // Back to the fixture's value before a failed ASSERT or the continue can leave the loop
        // body.
        g_humanPlayerFlags[kDuKeeper] = 2;
        ASSERT_FALSE(country->divisions.empty());
        const CDivision& made = *country->divisions.back();
        EXPECT_EQ(made.GetID(), record.division);
        // Messages of other kinds are left out, so the count below concerns the finished division
        // alone.
        std::vector<const SPostedMessage*> finished;
        for (const SPostedMessage& message : GetPostedMessages())
            if (message.kind == 3) finished.push_back(&message);
        if (flag != 1) {
            EXPECT_TRUE(finished.empty());
            continue;
        }
        ASSERT_EQ(finished.size(), 1u);
        ASSERT_EQ(finished[0]->args.size(), 2u);
        EXPECT_EQ(finished[0]->args[1], made.GetName());
        EXPECT_EQ(finished[0]->identity, made.GetID());
        // Finished divisions open window 18, while the upgrade messages above use 20.
        EXPECT_EQ(finished[0]->window, 18);
    }
    // TearDown only restores the building tables, so this test empties the global queue and the
    // posted messages itself.
    country->developments.clear();
    g_scheduler.RemoveAll();
    ClearPostedMessages();
}

}  // namespace
