/*
 * Checks the arithmetic of production, from a country's build times, costs and manpower to the
 * daily life of a queue item and its saved text. The fixture fills the rule tables with round
 * numbers, and nearly all expected values follow from them together with the policy sliders. An
 * item is funded for a day by Advance, delivers through CompleteUnit and forecasts its end with
 * UpdateCompletionDate. The block tests read script text into the country's queue, print it and
 * read it again, with g_scenarioInformation deciding whether the text counts as a scenario or a
 * saved game. Several tables are globals, so TearDown puts them back for the next test.
 */
#include "CountryTestSupport.h"

#include "country/economy/Development.h"
#include "events/servers/ServerEvents.h"
#include "country/economy/ProductionCosts.h"
#include "military/DivisionTemplate.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Modifiers.h"

#include <cmath>
#include <functional>

namespace {

constexpr int kProducer = 7;
constexpr int kInfantryType = 0;
// Brigade type 0 has no model in this fixture and adds nothing where it is passed, so the
// artillery needs an index of its own.
constexpr int kArtilleryBrigade = 1;

// A modifier that counts for every country.
class CEverActiveModifier : public CMinisterModifierItem {
public:
    bool IsActive(const SModifierArgs&) const override { return true; }
};

// The numbers the tests build on: infantry model 0 costs 5 a day for 10 days, model 1 costs 6 for
// 12 days, and the artillery brigade costs 1 for 20 days. The country's gearing limit is 1.0 x
// 1.02 x 0.3 = 0.306, which sets the floor of a serial run at 0.694 of the first unit's time.
class ProductionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        rules.miscEconomy[5] = 0.3f;
        rules.miscEconomy[6] = 0.1f;
        rules.miscEconomy[7] = 0.5f;
        rules.miscEconomy[8] = 0.1f;
        rules.miscEconomy[40] = 0.25f;
        rules.miscEconomy[43] = 0.5f;
        rules.miscEconomy[44] = 2.0f;
        // The order of the calls gives the model numbers, since AddModel appends: the 5 IC
        // infantry is model 0 and the 6 IC one model 1.
        AddModel(rules.divisionModels[kInfantryType], 5.0f, 10, 2.0f, 2);
        AddModel(rules.divisionModels[kInfantryType], 6.0f, 12, 3.0f, 2);
        AddModel(rules.brigadeModels[kArtilleryBrigade], 1.0f, 20, 0.5f, 0);
        country = &m_world.AddCountry(kProducer);
        g_humanPlayerFlags[kProducer] = 2;  // a person plays it, on another machine
        country->gearing_limit = 1.0f;
        country->gearing_efficiency = 1.0f;
        country->policy->professional_army = 4;  // factor 1.02
        for (int16_t& days : g_buildingBuildTime) days = 10;
        // A factor of 1 keeps the building times at the 10 days set above.
        for (float& factor : country->building_eff_mod) factor = 1.0f;
        g_convoyBuildTime[0] = 10;
        g_convoyBuildTime[1] = 10;
    }
    void TearDown() override {
        // These tables outlive the fixture, so a modifier or build time left here would change the
        // results of later tests. g_scenarioInformation may still point at a local of the test
        // body, which is gone by now.
        for (auto& list : g_modifiers.lists) list.clear();
        for (int16_t& days : g_buildingBuildTime) days = 0;
        g_convoyBuildTime[0] = g_convoyBuildTime[1] = 0;
        g_scenarioInformation = nullptr;
    }

    static void AddModel(std::vector<std::unique_ptr<CDivisionTemplate>>& list, float cost, int days,
                         float manpower, int maxSpeedStep) {
        list.emplace_back(MakeDivisionTemplate(2));
        list.back()->cost = cost;
        list.back()->buildTime = days;
        list.back()->manpower = manpower;
        list.back()->maxSpeedStep = maxSpeedStep;
    }

    // The effect is a signed fraction added to a sum: -1.5 alone takes a factor from 1 to -0.5.
    static void AddModifier(int kind, float effect) {
        auto item = std::make_unique<CEverActiveModifier>();
        item->kind = kind;
        item->effect = effect;
        g_modifiers.lists[kind].push_back(std::move(item));
    }

    CRulesFolder m_folder;
    CCountryWorld m_world;
    CVQCountry* country = nullptr;
};

TEST_F(ProductionTest, PolicyFactorAddsBothSliders) {
    struct Case {
        int freeMarket, defenseLobby;
        float factor;
    };
    // Steps above 4 take 0.04 off for either slider, and steps below it add nothing. 9 and 9 give
    // 1 - 5 x 0.04 - 5 x 0.04 = 0.60; 0 and 7 give 1 - 3 x 0.04 = 0.88.
    for (const Case& c : {Case{9, 9, 0.60f}, Case{5, 4, 0.96f}, Case{4, 4, 1.0f}, Case{0, 7, 0.88f}}) {
        country->policy->free_market = c.freeMarket;
        country->policy->defense_lobby = c.defenseLobby;
        EXPECT_NEAR(country->GetPolicyCostFactor(), c.factor, 1e-6f) << c.freeMarket << "/" << c.defenseLobby;
    }
}

TEST_F(ProductionTest, ProfessionalArmyFactorNeverOne) {
    // A step is worth 0.02, but between 4 and 5 the factor jumps from 1.02 to 0.98, so no setting
    // is neutral. Expected values elsewhere must therefore carry the 1.02 of the fixture's setting
    // 4.
    const std::pair<int, float> cases[] = {{0, 1.10f}, {4, 1.02f}, {5, 0.98f}, {9, 0.90f}};
    for (const auto& [stored, factor] : cases) {
        country->policy->professional_army = stored;
        EXPECT_NEAR(country->GetProfessionalArmyFactor(), factor, 1e-6f) << stored;
    }
}

TEST_F(ProductionTest, SerialRuns) {
    struct Case {
        const char* what;
        float m;
        int n;
        bool flat;
        int days;
    };
    // With a step of 0.1 and a floor of 0.7, five units of 10 days take 10 + 9 + 8 + 7 + 7 = 41
    // days, while a flat run takes 5 x 10 = 50. The sum is rounded to whole days, halves to the
    // even one, and never falls below 1: 0.3 would round to 0 and gives 1.
    const Case cases[] = {
        {"each unit a step cheaper down to the floor", 10.0f, 5, false, 41},
        {"industry takes the full time for each unit", 10.0f, 5, true, 50},
        {"one short unit takes a day", 0.3f, 1, false, 1},
        {"one unit rounds to the nearest day", 10.6f, 1, false, 11},
        {"halves round to even", 2.5f, 1, false, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(SerialRunDays(c.m, c.n, 0.7f, 0.1f, c.flat), c.days) << c.what;
}

TEST_F(ProductionTest, BuildTimesOfTheFourKinds) {
    // Floor 1 - 1.02 x 0.3 = 0.694, step 0.1.
    EXPECT_EQ(country->GetDivisionBuildTime(kInfantryType, 0, 5), 41);
    EXPECT_EQ(country->GetDivisionBuildTime(kInfantryType, 1, 1), 12);
    EXPECT_EQ(country->GetDivisionBuildTime(kInfantryType, 9, 1), 10) << "past the last model: the first";
    // Building type 1 is built at the flat rate, so five levels take 5 x 10 days. Type 3 below
    // gets cheaper in series: 10 + 9 + 8 + 7 + 6.94 = 40.94, rounded to 41.
    EXPECT_EQ(country->GetBuildingBuildTime(1, 5), 50);
    EXPECT_EQ(country->GetBuildingBuildTime(3, 5), 41);
    EXPECT_EQ(country->GetConvoyBuildTime(1, 5), 41);
    EXPECT_EQ(country->GetBrigadeBuildTime(kArtilleryBrigade, 0, 1), 20);
    // Both sliders at 9 give the policy factor 0.60, so the 10 days become 6.
    country->policy->free_market = 9;
    country->policy->defense_lobby = 9;
    EXPECT_EQ(country->GetDivisionBuildTime(kInfantryType, 0, 1), 6);
    // A type without models is never built: one day at no cost.
    EXPECT_EQ(country->GetDivisionBuildTime(5, 0, 3), 1);
    EXPECT_EQ(country->GetDivisionDailyCost(5, 0), 0.0f);
}

TEST_F(ProductionTest, NegativeModifierSums) {
    // Either sum makes a factor of 1 - 1.5 = -0.5, and the two kinds of unit hold it differently.
    // The division's is held at 0.01, so 10 days become 0.1 and are raised to the one-day minimum,
    // while the cost becomes 5 x 0.01 = 0.05.
    AddModifier(kModDivisionType, -1.5f);
    AddModifier(kModDivisionExtra, -1.5f);
    // The division keeps a hundredth of its time and cost.
    EXPECT_EQ(country->GetDivisionBuildTime(kInfantryType, 0, 1), 1);
    EXPECT_NEAR(country->GetDivisionDailyCost(kInfantryType, 0), 0.05f, 1e-6f);
    // The brigade's term goes negative: one day, no cost.
    EXPECT_EQ(country->GetBrigadeBuildTime(kArtilleryBrigade, 0, 3), 1);
    EXPECT_EQ(country->GetBrigadeDailyCost(kArtilleryBrigade, 0), 0.0f);
}

TEST_F(ProductionTest, OrderCostSpreadsBrigadesOnlyForHumans) {
    // The four slots not named are zero-initialised and add nothing to the cost.
    const std::array<CVQCountry::SBrigadeChoice, 5> brigades = {{{kArtilleryBrigade, 0}}};
    // A human's order spreads 1 IC a day for 20 days over the division's 10.
    const std::pair<int, float> cases[] = {{0, 5.0f}, {1, 7.0f}, {2, 7.0f}};
    // The brigade's whole cost is 1 x 20 = 20, which over the division's 10 days makes 2 a day on
    // top of 5. Controller 0, the computer, is charged the division's 5 alone.
    for (const auto& [controller, cost] : cases) {
        g_humanPlayerFlags[kProducer] = controller;
        EXPECT_FLOAT_EQ(country->GetDivisionOrderDailyCost(kInfantryType, 0, brigades), cost) << controller;
    }
}

// An item's brigade in its first slot is the one a land division keeps: a recomputed daily cost,
// after an upgrade or in the hourly estimate, carries it.
TEST_F(ProductionTest, RecomputedItemCostCountsTheFirstBrigadeSlot) {
    g_humanPlayerFlags[kProducer] = 1;
    // Two separate paths recompute an item's cost, the event handler and the estimate, and both
    // must arrive at the figure for a new order: 5 + 1 x 20 / 10 = 7.
    const std::pair<const char*, std::function<void(CDevelopment&)>> recomputes[] = {
        {"upgrade",
         [&](CDevelopment& item) {
             CVQRecordEvent upgrade(495, country->GetID());
             upgrade.SetID(26, item.GetID()).SetI32(34, 0);
             country->HandleEvent(&upgrade);
         }},
        {"hourly estimate", [&](CDevelopment& item) { country->UpdateItemEstimates(item); }},
    };
    for (const auto& [name, recompute] : recomputes) {
        auto order = std::make_unique<CDivisionDevelopment>();
        order->AssignNewID();
        order->owner = country;
        order->type = kInfantryType;
        order->extra = kArtilleryBrigade;
        // A deliberately wrong cost, so that a path which recomputes nothing fails the check.
        order->cost = 1.0f;
        // Taken before the pointer is moved into the queue; the item itself stays where it is, so
        // the reference remains good until the queue is cleared.
        CDevelopment& item = *order;
        country->GetDevelopments().push_back(std::move(order));
        recompute(item);
        EXPECT_FLOAT_EQ(item.cost, 7.0f) << name;
        country->GetDevelopments().clear();
    }
}

TEST_F(ProductionTest, ManpowerAddsTheBrigade) {
    EXPECT_FLOAT_EQ(country->GetDivisionManpower(kInfantryType, 0, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(country->GetDivisionManpower(kInfantryType, 0, kArtilleryBrigade, 0), 2.5f);
    // Type 5 has no models, yet the result is 0.1 and not 0.
    EXPECT_FLOAT_EQ(country->GetDivisionManpower(5, 0, 0, 0), 0.1f);
}

TEST_F(ProductionTest, BestModelSkipsObsoleteOnes) {
    country->models[kInfantryType].clear();
    EXPECT_EQ(country->GetBestDivisionModel(kInfantryType), -1);
    // The list is out of order on purpose: the best model is the highest number in it, not the
    // last entry, and -1 means that no usable model is left.
    country->models[kInfantryType] = {0, 3, 1};
    EXPECT_EQ(country->GetBestDivisionModel(kInfantryType), 3);
    country->obsolete_models[kInfantryType] = {3};
    EXPECT_EQ(country->GetBestDivisionModel(kInfantryType), 1);
    country->obsolete_models[kInfantryType] = {0, 1, 3};
    EXPECT_EQ(country->GetBestDivisionModel(kInfantryType), -1);
    // One array holds the models of both kinds, with the brigade types placed after the division
    // types. Without the offset this would set the models of a division type.
    country->models[kCountryDivisionTypes + kArtilleryBrigade] = {2};
    EXPECT_EQ(country->GetBestBrigadeModel(kArtilleryBrigade), 2);
}

// ---- Items

struct SItemStep {
    const char* what;
    // Runs on a fresh item before its day; the check runs after it.
    std::function<void(CDevelopment&)> setUp;
    // The share of the day's cost that was paid, handed to Advance: 1 is full funding, 0 none at
    // all.
    float fraction;
    std::function<void(const CDevelopment&)> check;
};

TEST_F(ProductionTest, ItemDaySteps) {
    CVQAI& computer = m_world.AddComputer(8);
    const SItemStep cases[] = {
        {"waiting for closure: no cost, no step",
         [](CDevelopment& d) {
             d.waitingforclosure = true;
             d.progress = 0.5f;
         },
         1.0f,
         [](const CDevelopment& d) {
             EXPECT_EQ(d.GetDailyCost(), 0.0f);
             EXPECT_EQ(d.GetResourceCost(), 0.0f);
             EXPECT_EQ(d.progress, 0.5f);
             EXPECT_EQ(d.total_progress, 0.0f);
         }},
        {"retooling is worked off before progress", [](CDevelopment& d) { d.retooling_time = 0.5f; }, 1.0f,
         [](const CDevelopment& d) {
             // The retooling uses up this day. The unit gains nothing, and the 1.2 of progress
             // stays in hand unspent.
             EXPECT_EQ(d.retooling_time, 0.0f);
             EXPECT_EQ(d.total_progress, 0.0f);
             EXPECT_FLOAT_EQ(d.progress, 1.2f);
         }},
        {"progress is capped at 3 and then spends 1", [](CDevelopment& d) { d.progress = 2.9f; }, 1.0f,
         [](const CDevelopment& d) { EXPECT_FLOAT_EQ(d.progress, 2.0f); }},
        {"full funding: a tenth of a ten-day unit", [](CDevelopment&) {}, 1.0f,
         [](const CDevelopment& d) { EXPECT_NEAR(d.total_progress, 0.1f, 1e-6f); }},
        {"speed step 1: twice the cost, root-two progress", [](CDevelopment& d) { d.speed_step = 1; }, 1.0f,
         [](const CDevelopment& d) {
             // The cost grows with 1 + step and the progress with its square root, so haste costs
             // more per unit: here 2 x 2 = 4 a day buys only about 0.141 of the unit instead of
             // 0.1.
             EXPECT_FLOAT_EQ(d.GetDailyCost(), 4.0f);
             EXPECT_NEAR(d.total_progress, 0.1f * std::sqrt(2.0f), 1e-6f);
         }},
        {"speed step 2: three times the cost, root-three progress", [](CDevelopment& d) { d.speed_step = 2; },
         1.0f,
         [](const CDevelopment& d) {
             EXPECT_FLOAT_EQ(d.GetDailyCost(), 6.0f);
             EXPECT_NEAR(d.total_progress, 0.1f * std::sqrt(3.0f), 1e-6f);
         }},
        {"a human's bonus decays on an underfunded day", [](CDevelopment& d) { d.gearing_bonus = 0.2f; },
         0.0f, [](const CDevelopment& d) { EXPECT_FLOAT_EQ(d.gearing_bonus, 0.18f); }},
        {"a computer's bonus stays",
         [&computer](CDevelopment& d) {
             d.owner = &computer;
             d.gearing_bonus = 0.2f;
         },
         0.0f, [](const CDevelopment& d) { EXPECT_FLOAT_EQ(d.gearing_bonus, 0.2f); }},
        {"a finished run costs its closure share", [](CDevelopment& d) { d.done = 1; }, 1.0f,
         [](const CDevelopment& d) {
             // The closure share is a quarter of the daily cost, 2 x 0.25 = 0.5, and paying it
             // builds nothing further.
             EXPECT_FLOAT_EQ(d.GetDailyCost(), 0.5f);
             EXPECT_EQ(d.total_progress, 0.0f);
         }},
        {"a gearing bonus raises the resources", [](CDevelopment& d) { d.gearing_bonus = 0.4f; }, 1.0f,
         [](const CDevelopment& d) { EXPECT_FLOAT_EQ(d.GetResourceCost(), 2.5f); }},
        {"a bonus that would divide by nothing counts as 1", [](CDevelopment& d) { d.gearing_bonus = 0.99f; },
         1.0f,
         [this](const CDevelopment& d) {
             // The rule is read when the cost is asked for, so it can be changed here, after the
             // day's step. 1 - 0.99 x 2 = -0.98 is no usable divisor, and the plain cost of 2
             // comes back. The old value is restored because the cases share one set of rules.
             m_world.Rules().miscEconomy[7] = 2.0f;
             EXPECT_FLOAT_EQ(d.GetResourceCost(), 2.0f);
             m_world.Rules().miscEconomy[7] = 0.5f;
         }},
    };
    for (const SItemStep& c : cases) {
        SCOPED_TRACE(c.what);
        // A new item for each case, so no progress or bonus carries over. It costs 2 a day and
        // needs 10 days, which makes one step of progress worth 0.1 of a unit.
        CDivisionDevelopment item;
        item.owner = country;
        item.cost = 2.0f;
        item.days_for_first = 10;
        c.setUp(item);
        item.Advance(c.fraction);
        c.check(item);
    }
}

TEST_F(ProductionTest, CompletingUnitsGrowsTheBonus) {
    CVQAI& computer = m_world.AddComputer(8);
    const float limit = country->GetGearingLimit();  // 1.02 x 0.3
    CDivisionDevelopment human;
    human.owner = country;
    // A quarter more than the unit needs: completing it takes exactly 1 off, and the rest counts
    // towards the next unit.
    human.total_progress = 1.25f;
    human.CompleteUnit();
    EXPECT_FLOAT_EQ(human.total_progress, 0.25f);
    EXPECT_TRUE(human.halted);
    EXPECT_FLOAT_EQ(human.gearing_bonus, 0.1f);
    // Four completions in all: 0.1, 0.2, 0.3, and then 0.4 is cut to the limit of 0.306.
    human.CompleteUnit();
    human.CompleteUnit();
    human.CompleteUnit();
    EXPECT_FLOAT_EQ(human.gearing_bonus, limit);

    // This kind of run earns no bonus, which agrees with the flat build time of industry, but it
    // halts after a unit like the others.
    CProvinceDevelopment industry;
    industry.owner = country;
    industry.total_progress = 1.0f;
    industry.CompleteUnit();
    EXPECT_TRUE(industry.halted);
    EXPECT_EQ(industry.gearing_bonus, 0.0f);

    // The limit becomes 3 x 1.02 x 0.3 = 0.918. Units then give 0.6, 0.9 and 1.2 cut to 0.918.
    // With 10 in its place the limit passes 1, and the bonus is held at 0.99 so that 1 minus the
    // bonus stays above zero.
    computer.gearing_limit = 3.0f;
    CBrigadeDevelopment ai;
    ai.owner = &computer;
    ai.CompleteUnit();
    EXPECT_FLOAT_EQ(ai.gearing_bonus, 0.6f) << "six increments for the first unit";
    ai.CompleteUnit();
    EXPECT_FLOAT_EQ(ai.gearing_bonus, 0.9f) << "three after it";
    ai.CompleteUnit();
    EXPECT_FLOAT_EQ(ai.gearing_bonus, 0.918f) << "the limit";
    computer.gearing_limit = 10.0f;
    ai.CompleteUnit();
    EXPECT_FLOAT_EQ(ai.gearing_bonus, 0.99f) << "never 1 or more";

    // A network client holds a computer-run country as a plain country: its runs gain and keep
    // their bonus as the host's do, or the two machines part.
    CVQCountry& heldByAClient = m_world.AddCountry(9);
    heldByAClient.gearing_limit = 3.0f;
    heldByAClient.gearing_efficiency = 1.0f;
    heldByAClient.policy->professional_army = 4;
    CBrigadeDevelopment client;
    client.owner = &heldByAClient;
    client.CompleteUnit();
    EXPECT_FLOAT_EQ(client.gearing_bonus, 0.6f) << "six increments for the first unit, as on the host";
    client.Advance(0.5f);
    EXPECT_FLOAT_EQ(client.gearing_bonus, 0.6f) << "an underfunded day costs a computer nothing";
}

TEST_F(ProductionTest, CompletionDateCountsTheRestOfTheRun) {
    // The date is expected relative to the current one, so the clock must not move between the
    // two. It starts at hour 5, which shows that the completion date is set to the start of a day.
    CFixedClock clock(CGameDate(5, 0, 0, 1940));
    CDivisionDevelopment item;
    item.owner = country;
    item.days_for_first = 10;
    item.size = 3;
    item.total_progress = 0.5f;
    item.UpdateCompletionDate();
    // 5 days, then units at bonus 0.1 and 0.2: 9 + 8.
    EXPECT_EQ(item.date.GetTotalDays() - GetCurrentDate().GetTotalDays(), 22);
    EXPECT_EQ(item.date.GetHour(), 0);

    StoreTexts({{"NEXTPART", "next %s "},
                {"SERIESFINISHED", "run %s"},
                {"CURR_GEARINGBONUS", "bonus %.0f of %.0f"},
                {"CURR_GEARINGBONUS_RESOURCEUSAGE", "usage %.0f"},
                {"DEV_RETOOLING", "retooling %.1f "}});
    // One unit is left now, 5 days of work instead of the 22 stored. If the status text wrote its
    // own forecast into the item, the date would change and the check below would notice.
    item.size = 2;
    item.done = 1;
    const CGameDate stored = item.date;
    const std::string text = item.GetStatusText();
    EXPECT_NE(text.find("next "), std::string::npos) << text;
    EXPECT_EQ(item.date.GetTotalHours(), stored.GetTotalHours()) << "the tooltip stores nothing";
}

// ---- Saved form

class ProductionBlockTest : public ProductionTest {
protected:
    // Reads the body as the block of the keyword; null when refused.
    CDevelopment* Read(const char* keyword, const std::string& body) {
        CScriptReader reader;
        OpenBody(reader, body);
        // The item read joins the country's queue, which owns it. The pointer returned is good
        // only until the queue is cleared.
        return ReadDevelopmentBlock(*country, keyword, reader);
    }
    std::string Print(CDevelopment& item) { return Printed(item.ToScript(), m_folder); }
};

TEST_F(ProductionBlockTest, EachKindWritesWhatItReads) {
    CVQScenarioInformation saved;
    // Marks the text as coming from a saved game, where values such as days_for_first are kept as
    // written. Without it they are computed again, as the scenario test below shows.
    saved.saved = 1;
    g_scenarioInformation = &saved;
    m_world.MakeProvinces(5);
    struct Case {
        const char* keyword;
        const char* body;
        std::vector<const char*> printed;
    };
    const Case cases[] = {
        {"division_development",
         "{ id = { type = 4712 id = 77 } name = \"First Army\" progress = 0.5 location = 3 cost = 4.5 "
         "date = { year = 1940 month = march day = 2 hour = 0 } manpower = 3 halted = yes "
         "close_when_finished = no waitingforclosure = no retooling_time = 2 state = 1 total_progress = 0.25 "
         "size = 4 done = 1 days = 80 days_for_first = 20 gearing_bonus = 0.1 speed_step = 1 type = infantry "
         "extra = artillery model = 1 brigade_model = 0 }",
         {"id = 77", "halted = yes", "close_when_finished = no", "speed_step = 1", "type = infantry",
          "extra = artillery", "retooling_time = 2"}},
        {"brigade_development",
         "{ type = artillery model = 0 size = 2 days_for_first = 5 }",
         {"type = artillery", "size = 2"}},
        {"province_development",
         "{ type = land_fort location = 2 size = 1 }",
         {"type = land_fort", "location = 2"}},
        {"convoy_development", "{ type = escorts size = 10 }", {"type = escorts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        CDevelopment* first = Read(c.keyword, c.body);
        ASSERT_NE(first, nullptr);
        const std::string printed = Print(*first);
        // The printed text carries the same identity, such as id 77, so the first item and its
        // entry in the identity maps must both go before the second read. The text was printed
        // beforehand because this deletes the item.
        country->developments.clear();
        ResetIdentityMaps();
        CDevelopment* second = Read(c.keyword, printed);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Print(*second), printed);
        // Equal printouts alone would not show a value that is lost on the first read, since both
        // would lack it. These fragments tie the output to the original text.
        for (const char* text : c.printed)
            EXPECT_NE(printed.find(text), std::string::npos) << text << " in " << printed;
        country->developments.clear();
        ResetIdentityMaps();
    }
}

TEST_F(ProductionBlockTest, ScenarioItemsRecomputeTheirFirstUnit) {
    CFixedClock clock(CGameDate(0, 0, 0, 1940));
    // The 40 days of a land fort replace the 3 in the block. The date is 10 days ahead, so 30 of
    // the 40 days count as done: 30 / 40 = 0.75.
    g_buildingBuildTime[3] = 40;
    CDevelopment* item =
        Read("province_development",
             "{ type = land_fort date = { year = 1940 month = 0 day = 10 } days_for_first = 3 }");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->days_for_first, 40);
    EXPECT_FLOAT_EQ(item->total_progress, 0.75f);
    EXPECT_EQ(item->GetID().type, kDevelopmentIdType) << "a block without identity gets a new one";

    CVQScenarioInformation saved;
    saved.saved = 1;
    g_scenarioInformation = &saved;
    // Read as a saved game, the 60 days are kept, and a progress of 30 is taken as days: 30 / 60 =
    // 0.5. Being over 1 is not enough for that, since the next test saves 1.125 and 1.5 and
    // expects them back unchanged.
    item = Read("province_development", "{ type = land_fort days_for_first = 60 total_progress = 30 }");
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->total_progress, 0.5f) << "progress kept in days by older files";
}

// A scenario item whose date has passed (or that names none) is due at once, and the game's save
// of it reads back as it was saved.
TEST_F(ProductionBlockTest, ScenarioItemsPastTheirDateAreDueAndSaveAsHeld) {
    CFixedClock clock(CGameDate(0, 0, 0, 1940));
    g_buildingBuildTime[3] = 40;
    // Months and days count from 0, and months have 30 days. Month 11, day 25 is thus 5 days
    // before the clock's date, giving (40 + 5) / 40 = 1.125. A date two years gone would give far
    // more and is held at 1.5, as is an item without a date.
    const struct {
        const char* date;
        float progress;
    } kCases[] = {
        {"date = { year = 1940 month = 0 day = 10 }", 0.75f},
        {"date = { year = 1939 month = 11 day = 25 }", 1.125f},
        {"date = { year = 1938 month = 0 day = 0 }", 1.5f},
        {"", 1.5f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.date);
        // The first read has to be that of a scenario, which derives the progress from the date;
        // the second, with the flag set, has to take it from the text.
        g_scenarioInformation = nullptr;
        CDevelopment* item = Read("province_development", std::string("{ type = land_fort ") + c.date + " }");
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->total_progress, c.progress);
        const std::string printed = Print(*item);
        country->developments.clear();
        ResetIdentityMaps();
        CVQScenarioInformation saved;
        saved.saved = 1;
        g_scenarioInformation = &saved;
        CDevelopment* loaded = Read("province_development", printed);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Print(*loaded), printed);
        country->developments.clear();
        ResetIdentityMaps();
        // `saved` ends with this pass of the loop, so the global must not go on pointing at it.
        g_scenarioInformation = nullptr;
    }
}

TEST_F(ProductionBlockTest, OutsideValuesAreHeldOrRefused) {
    CVQScenarioInformation saved;
    saved.saved = 1;
    g_scenarioInformation = &saved;
    m_world.MakeProvinces(5);
    // An unknown division, brigade or attached brigade type refuses the whole block, as does a
    // convoy size over 10000; the refused name is written to the error file. The values further
    // down are corrected instead, and the item is kept.
    EXPECT_EQ(Read("division_development", "{ type = flying_saucer }"), nullptr);
    EXPECT_EQ(Read("division_development", "{ type = infantry extra = catapult }"), nullptr);
    EXPECT_EQ(Read("brigade_development", "{ type = catapult }"), nullptr);
    EXPECT_EQ(Read("convoy_development", "{ size = 10001 }"), nullptr);
    EXPECT_NE(m_folder.Read("ParsingErrors.csv").find("catapult"), std::string::npos);

    auto* convoy =
        static_cast<CConvoyDevelopment*>(Read("convoy_development", "{ type = barges speed_step = 7 }"));
    ASSERT_NE(convoy, nullptr);
    // Unlike the types above, an unknown convoy type falls back to 0, and the speed step of 7 is
    // lowered to the maximum of 2.
    EXPECT_EQ(convoy->type, 0);
    EXPECT_EQ(convoy->speed_step, 2);

    CDevelopment* item = Read("province_development",
                              "{ location = 77 speed_step = -3 days_for_first = 0 gearing_bonus = 1.5 }");
    ASSERT_NE(item, nullptr);
    // Province 77 lies outside the five made here and becomes 0. The other values are moved to the
    // nearest bound allowed: -3 to 0, 0 days to 1, and a bonus of 1.5 to 0.99.
    EXPECT_EQ(item->location, 0);
    EXPECT_EQ(item->speed_step, 0);
    EXPECT_EQ(item->days_for_first, 1);
    EXPECT_FLOAT_EQ(item->gearing_bonus, 0.99f);
    // A day's progress is divided by days_for_first, so a 0 kept from the text would make the
    // total infinite here.
    item->Advance(1.0f);
    EXPECT_TRUE(std::isfinite(item->total_progress));

    item = Read("province_development", "{ location = 2 type = flak }");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m_world.Province(2).developments.GetCount(), 1);
    // The province keeps its own list of the items being built there. Deleting the item has to
    // take it off that list, or the province would be left with an entry for an item that no
    // longer exists.
    country->developments.clear();
    EXPECT_EQ(m_world.Province(2).developments.GetCount(), 0) << "a deleted item leaves its site";

    // An unknown key is treated more strictly than a bad value: the read fails outright, and the
    // message names the Development block for both kinds.
    for (const char* keyword : {"division_development", "convoy_development"})
        EXPECT_NE(FailureOf([&] { Read(keyword, "{ colour = red }"); }).find("Development"),
                  std::string::npos)
            << keyword;
}

}  // namespace
