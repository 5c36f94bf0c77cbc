#include "CountryTestSupport.h"

#include "country/economy/CommandedUnits.h"
#include "country/economy/Economy.h"
#include "country/economy/PlantSums.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "world/Building.h"

#include <functional>
#include <memory>

namespace {

constexpr int kPayer = 4;
constexpr int kLender = 5;
constexpr int kFootType = 0;
constexpr int kGunBrigade = 3;

// A country of five national provinces: 1-3 in the capital's area 1, 4 and 5 in area 2 headed
// by 4; one division model of 10 manpower and one brigade model of 4.
class ExpensesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        rules.miscEconomy[1] = 1.0f;  // supplies per IC
        rules.miscEconomy[2] = 1.0f;
        rules.miscEconomy[3] = 1.0f;  // money per IC
        rules.miscEconomy[9] = 1.0f;
        rules.miscEconomy[66] = 1.0f;
        rules.divisionModels[kFootType].push_back(std::make_unique<CLandDivisionTemplate>());
        rules.divisionModels[kFootType].back()->manpower = 10.0f;
        rules.brigadeModels[kGunBrigade].push_back(std::make_unique<CLandDivisionTemplate>());
        rules.brigadeModels[kGunBrigade].back()->manpower = 4.0f;
        m_world.MakeProvinces(8);
        m_world.Map().Link(1, 2);
        m_world.Map().Link(2, 3);
        m_world.Map().Link(4, 5);
        for (int id = 4; id <= 5; ++id) m_world.Province(id).landAreaMainProvince = 4;
        payer = &m_world.AddCountry(kPayer);
        payer->capital = 1;
        for (int id = 1; id <= 5; ++id) {
            m_world.Map().SetOwner(id, kPayer);
            m_world.Map().SetController(id, kPayer);
            payer->nationalprovinces.push_back(id);
            m_world.Province(id).effectivity = 1.0f;
        }
        payer->ownedprovinces = payer->controlledprovinces = payer->nationalprovinces;
        m_world.BuildLandAreas();
        // Sliders at 5: free market and freedom give 5 % and 4 %, no defence-lobby share.
        CVQDomesticPolicy& policy = *payer->policy;
        policy.free_market = policy.freedom = policy.democratic = policy.interventionism = 5;
        policy.defense_lobby = policy.professional_army = 5;
        payer->expense_military = payer->expense_research = payer->expense_nuclear = 0.0f;
        payer->expense_synthetic = payer->expense_synthetic_rares = payer->expense_nuclear_power = 0.0f;
    }
    void TearDown() override { g_ruleProduction = true; }

    CDivision* Waiting(int type) {
        payer->divisions.push_back(std::make_unique<CDivision>(type, "waiting"));
        return payer->divisions.back().get();
    }

    CCountryWorld m_world;
    CVQCountry* payer = nullptr;
};

TEST_F(ExpensesTest, ReinforcementManpowerCountsWhatTheCountryCommands) {
    CVQCountry& lender = m_world.AddCountry(kLender);
    payer->AdoptUnit(MakeUnit(kUnitLand, kPayer))->AddDivision(kFootType, "half")->m_strength = 50.0f;
    CVQUnit* lent = payer->AdoptUnit(MakeUnit(kUnitLand, kPayer));
    lent->AddDivision(kFootType, "lent away");
    lent->m_controller = kLender;
    lender.AdoptUnit(MakeUnit(kUnitLand, kLender))->AddDivision(kFootType, "borrowed");
    lender.AdoptUnit(MakeUnit(kUnitLand, kLender))->AddDivision(kFootType, "lender's own");
    lender.GetUnitList().GetTailNode()->value->m_controller = CVQUnit::kNoController;
    CVQUnit* fleet = lender.AdoptUnit(MakeUnit(kUnitNaval, kLender));
    fleet->AddDivision(kFootType, "ship");
    fleet->m_controller = kPayer;
    lender.GetUnitList().GetHead()->m_controller = kPayer;
    Waiting(kFootType);
    CDivision* brigade = Waiting(31);
    brigade->m_brigadeType = kGunBrigade;

    // Half of 10, the borrowed land unit's 10, the waiting division's 10 and the brigade's 4;
    // not the unit lent away, not the lender's own, not a fleet placed under command.
    EXPECT_FLOAT_EQ(payer->GetReinforcementManpower(), 29.0f);
    EXPECT_FLOAT_EQ(lender.GetReinforcementManpower(), 20.0f)
        << "its own unit and the payer's unit placed under it; not what it lent out";

    // The day's wear takes a share of the pool and of what the forces hold.
    m_world.Rules().miscEconomy[45] = 0.1f;
    payer->manpower = 100.0f;
    payer->UpdateProvinceProduction();
    EXPECT_FLOAT_EQ(payer->manpower, 100.0f - (100.0f + 29.0f) * 0.1f);
    EXPECT_FLOAT_EQ(payer->GetManpowerDemand(), 29.0f);
}

// A pass reads the units commanded abroad from one walk: each country's manpower must come out
// bit for bit as without it (the same values added in the same order), strengths are read when
// asked, and a closed pass leaves nothing stale behind for the next one.
TEST_F(ExpensesTest, ACommandedUnitsPassSumsAsTheWalkDoes) {
    constexpr int kLenders[] = {kLender, kLender + 1, kLender + 2};
    std::vector<CVQUnit*> borrowed;
    float strength = 13.7f;
    for (int id : kLenders) {
        CVQCountry& lender = m_world.AddCountry(id);
        for (int n = 0; n < 3; ++n) {
            CVQUnit* unit = lender.AdoptUnit(MakeUnit(kUnitLand, id));
            unit->AddDivision(kFootType, "borrowed")->m_strength = strength;
            unit->m_controller = n == 1 ? kLenders[0] : kPayer;  // one lent on to the first lender
            borrowed.push_back(unit);
            strength = strength * 1.37f + 0.11f;
        }
    }
    payer->AdoptUnit(MakeUnit(kUnitLand, kPayer))->AddDivision(kFootType, "own")->m_strength = 33.3f;
    CVQUnit* lentAway = payer->AdoptUnit(MakeUnit(kUnitLand, kPayer));
    lentAway->AddDivision(kFootType, "lent away")->m_strength = 71.9f;
    lentAway->m_controller = kLenders[1];

    const auto readAll = [this, &kLenders] {
        std::vector<float> values{payer->GetReinforcementManpower()};
        for (int id : kLenders) values.push_back(g_countries[id]->GetReinforcementManpower());
        return values;
    };
    const std::vector<float> walked = readAll();
    {
        CCommandedUnitsPass pass;
        EXPECT_EQ(readAll(), walked);
        CCommandedUnitsPass inner;
        EXPECT_EQ(readAll(), walked);
        // Strengths change under an open pass and are read as they are.
        borrowed[0]->m_divisions.front()->m_strength = 1.0f;
        inner.Close();
        inner.Close();  // a second close must not end the outer pass
        const float payerNow = payer->GetReinforcementManpower();
        pass.Close();
        EXPECT_EQ(payerNow, payer->GetReinforcementManpower());
        EXPECT_LT(payerNow, walked[0]);
    }
    // Command changed after the pass closed: the next pass walks again and sees it.
    borrowed[2]->m_controller = CVQUnit::kNoController;
    const float withoutIt = payer->GetReinforcementManpower();
    CCommandedUnitsPass next;
    EXPECT_EQ(payer->GetReinforcementManpower(), withoutIt);
    EXPECT_LT(withoutIt, walked[0]);
}

// Units lent by the rebels, or by an enemy at war without a pact, are not the commander's to
// reinforce; an enemy bound by a pact and a friend lend theirs. The same with and without a pass.
TEST_F(ExpensesTest, OnlyCountriesThatMayLendAddTheirCommandedUnits) {
    struct Case {
        const char* name;
        int lender;
        bool war, pact, counts;
    };
    const Case cases[] = {
        {"a friend", kLender, false, false, true},
        {"an enemy", kLender + 1, true, false, false},
        {"an enemy bound by a pact", kLender + 2, true, true, true},
        {"the rebels", kRebelCountry, false, false, false},
    };
    const float alone = payer->GetReinforcementManpower();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQCountry& lender = m_world.AddCountry(c.lender);
        CVQUnit* unit = lender.AdoptUnit(MakeUnit(kUnitLand, c.lender));
        unit->AddDivision(kFootType, "lent")->m_strength = 50.0f;
        unit->m_controller = kPayer;
        lender.GetRelation(kPayer).war = payer->GetRelation(c.lender).war = c.war ? 1 : 0;
        lender.GetRelation(kPayer).nonAggression = payer->GetRelation(c.lender).nonAggression = c.pact ? 1 : 0;
        const float walked = payer->GetReinforcementManpower();
        {
            CCommandedUnitsPass pass;
            EXPECT_EQ(payer->GetReinforcementManpower(), walked);
        }
        EXPECT_EQ(walked > alone, c.counts) << walked << " against " << alone;
        unit->m_controller = CVQUnit::kNoController;
    }
}

TEST_F(ExpensesTest, MilitarySalariesByIndustryAndArmyPolicy) {
    Waiting(kFootType);  // 10 manpower
    struct Case {
        int ic, army;
        float factor;  // of the IC below 100
        float policy;  // free market, freedom and the army slider counted from its middle
    };
    const Case cases[] = {
        {120, 5, 1.0f, 1.09f},
        {60, 5, 0.7f, 1.09f},
        {100, 6, 1.0f, 1.09f + 0.08f},
        {100, 4, 1.0f, 1.09f - 0.04f},
    };
    for (const Case& c : cases) {
        payer->ic = c.ic;
        payer->policy->professional_army = c.army;
        EXPECT_NEAR(payer->GetMilitarySalaries(), 10.0f * c.factor * 1.04f * c.policy, 1e-4f)
            << c.ic << " IC, army " << c.army;
    }
}

TEST_F(ExpensesTest, ConsumerGoodsAndWhoPaysForResearch) {
    payer->ic = 100;
    // Consumer share 1.58 x 0.2 at peace; income 104 with free market at 5.
    const float share = 1.58f * 0.2f;
    struct Case {
        float dissent, need, expected;
    };
    const Case cases[] = {
        {0.0f, 0.8f, 104.0f * share},
        {0.0f, 0.5f, 104.0f * share},
        {10.0f, 0.8f, 0.8f * 104.0f * share * 2.0f},
        {10.0f, 0.25f, 0.25f * 104.0f * share * 2.0f},
    };
    for (const Case& c : cases) {
        payer->dissent = c.dissent;
        payer->expense_consumer_need = c.need;
        EXPECT_NEAR(payer->GetMoneyExpenses(), c.expected, 1e-3f) << c.dissent << " " << c.need;
    }

    payer->expense_consumer_need = 0.0f;
    payer->expense_research = 1.0f;
    m_world.Rules().miscResearch[2] = 2.0f;
    CTechnologyTeam team;
    team.m_skill = 5.0f;
    team.m_country = kPayer;
    payer->application.push_back(std::make_unique<CTechnologyProject>());
    payer->application.back()->SetTeam(&team);
    payer->application.push_back(std::make_unique<CTechnologyProject>());  // no team, no cost
    EXPECT_NEAR(payer->GetResearchCost(), 10.0f * 1.09f, 1e-4f);
    g_humanPlayerFlags[kPayer] = 0;
    EXPECT_EQ(payer->GetMoneyExpenses(), 0.0f) << "a computer-run country pays no research";
    g_humanPlayerFlags[kPayer] = 1;
    EXPECT_NEAR(payer->GetMoneyExpenses(), 10.9f, 1e-4f);
    payer->application.clear();

    m_world.Rules().miscEconomy[71] = 2.0f;
    m_world.Province(2).AddBuilding(9, 1);
    payer->expense_nuclear = 1.0f;
    EXPECT_EQ(payer->GetNuclearProgramCost(), 0.0f) << "without the bomb programme";
    payer->abomb_production = true;
    EXPECT_NEAR(payer->GetNuclearProgramCost(), 2.0f * 1.04f, 1e-4f);
    EXPECT_NEAR(payer->GetMoneyExpenses(), 2.0f * 1.04f, 1e-4f);
}

TEST_F(ExpensesTest, EachKindOfPlantCostsItsOwnLevelsAtItsOwnRate) {
    payer->expense_consumer_need = 0.0f;
    CVQGlobal& rules = m_world.Rules();
    rules.miscEconomy[72] = 2.0f;  // nuclear power
    rules.miscEconomy[73] = 3.0f;  // synthetic oil
    rules.miscEconomy[74] = 4.0f;  // synthetic rare materials
    m_world.Province(2).effectivity = 0.5f;
    // Levels times effectivity: nuclear power 1, synthetic oil 2 + 1, synthetic rares 5.
    m_world.Province(3).AddBuilding(kBuildingTypeNuclearPower, 1);
    m_world.Province(3).AddBuilding(kBuildingTypeSyntheticOil, 2);
    m_world.Province(2).AddBuilding(kBuildingTypeSyntheticOil, 2);
    m_world.Province(2).AddBuilding(kBuildingTypeSyntheticRares, 10);
    struct Case {
        const char* paid;
        float nuclearPower, synthetic, syntheticRares, expected;  // money per IC 1.04
    };
    const Case cases[] = {
        {"nuclear power", 1.0f, 0.0f, 0.0f, 1.0f * 1.04f * 2.0f},
        {"synthetic oil", 0.0f, 1.0f, 0.0f, 3.0f * 1.04f * 3.0f},
        {"synthetic rares", 0.0f, 0.0f, 1.0f, 5.0f * 1.04f * 4.0f},
        {"all three, half", 0.5f, 0.5f, 0.5f, 0.5f * 1.04f * (2.0f + 9.0f + 20.0f)},
    };
    for (const Case& c : cases) {
        payer->expense_nuclear_power = c.nuclearPower;
        payer->expense_synthetic = c.synthetic;
        payer->expense_synthetic_rares = c.syntheticRares;
        EXPECT_NEAR(payer->GetMoneyExpenses(), c.expected, 1e-4f) << c.paid;
    }
}

// The sums are kept between questions: after each kind of change that can touch them, the kept
// answer must be the one a fresh walk gives, and the change must have moved it.
TEST_F(ExpensesTest, KeptPlantSumsFollowEveryChangeOfLevelEffectivityAndHolding) {
    CVQCountry& other = m_world.AddCountry(kLender);
    m_world.Map().SetOwner(6, kLender);
    m_world.Map().SetController(6, kLender);
    other.ownedprovinces = other.controlledprovinces = {6};
    auto plants = [this](int id, float level) {
        for (int type : {kBuildingTypeNuclearPower, kBuildingTypeSyntheticOil, kBuildingTypeSyntheticRares})
            m_world.Province(id).AddBuilding(type, level);
    };
    auto level = [this](int id, int type) { return m_world.Province(id).buildings[type]; };
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a level set", [&] { level(2, kBuildingTypeSyntheticOil)->SetLevel(0.5f); }},
        {"a plant built", [&] { m_world.Province(4).AddBuilding(kBuildingTypeNuclearPower, 3.0f); }},
        {"a plant replaced", [&] { m_world.Province(2).SetBuilding(MakeBuilding(kBuildingTypeSyntheticRares)); }},
        {"a province given away", [&] { m_world.Province(3).SetOwner(&other, false); }},
        {"a province taken", [&] { m_world.Province(6).SetOwner(payer, false); }},
        {"a province occupied", [&] { m_world.Province(2).SetController(&other, true); }},
        {"a province's state cleared", [&] { m_world.Province(2).ClearDynamicState(); }},
        {"the day's effectivity step", [&] {
             CVQTimeEvent day(_CVQEVT_TIMER_DAY_, m_world.Province(2).GetID(), 24, 0);
             m_world.Province(2).HandleEvent(&day);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from the same holdings, written directly, so the sums are forgotten.
        for (int id = 1; id <= 6; ++id) {
            CVQCountry* holder = id == 6 ? &other : payer;
            if (m_world.Province(id).GetOwner() != holder) m_world.Province(id).SetOwner(holder, false);
            if (m_world.Province(id).GetController() != holder) m_world.Province(id).SetController(holder, false);
            m_world.Province(id).effectivity = 0.5f;
        }
        plants(2, 2.0f);
        plants(3, 4.0f);
        plants(6, 8.0f);
        ForgetPlantSums();
        const SPlantSums before = GetPlantSums(*payer);
        c.make();
        const SPlantSums kept = GetPlantSums(*payer);
        ForgetPlantSums();
        const SPlantSums fresh = GetPlantSums(*payer);
        EXPECT_EQ(kept.nuclearPower, fresh.nuclearPower) << c.change;
        EXPECT_EQ(kept.syntheticOil, fresh.syntheticOil) << c.change;
        EXPECT_EQ(kept.syntheticRares, fresh.syntheticRares) << c.change;
        EXPECT_FALSE(before.nuclearPower == fresh.nuclearPower && before.syntheticOil == fresh.syntheticOil &&
                     before.syntheticRares == fresh.syntheticRares)
            << c.change << ": the change left the sums as they were";
    }
}

TEST_F(ExpensesTest, TransfersToTheOverlordAndPlannedIndustryNeed) {
    struct Case {
        int resource;
        float expense, withTransfers;
    };
    payer->resMaster[kResourceOil] = -500.0f;
    payer->oilUsage = 2.0f;
    payer->energyUsage = 5.0f;
    payer->industryNeed[kResourceEnergy] = 40.0f;
    payer->supplyUsage = 3.0f;
    payer->alliedSupplyUsage = 1.0f;
    const Case cases[] = {
        {kResourceOil, 502.0f, -498.0f},
        {kResourceEnergy, 5.0f, 40.0f},
        {kResourceSupplies, 4.0f, 4.0f},
        {9, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(payer->GetResourceExpense(c.resource), c.expense) << c.resource;
        EXPECT_FLOAT_EQ(payer->GetResourceExpenseWithTransfers(c.resource), c.withTransfers) << c.resource;
    }
}

TEST_F(ExpensesTest, ResourceAndDissentTexts) {
    StoreTexts({{"RES_DRO", "net %.1f"},
                {"RES_DRO_PROD", "|prod %.1f"},
                {"RES_DRO_OFFSHORE", "|offshore %.1f"},
                {"RES_DRO_TRADE_OUT", "|out %.1f"},
                {"RES_DRO_MASTER", "|master %.1f"},
                {"RES_DRO_USAGE", "|use %.1f"},
                {"RES_DRO_ALLIED_USAGE", "|allied %.1f"},
                {"MPINCOME_TOOLTIP", "mp %.1f"},
                {"EXPENSES_TOOLTIP", "spent %.1f"},
                {"RES_OFFMAP", "free %.1f"},
                {"DAILY_DISSENT", "dissent %.2f"}});
    payer->resProduction[kResourceOil] = 10.0f;
    payer->resTradeOut[kResourceOil] = 2.0f;
    payer->resMaster[kResourceOil] = -3.0f;
    payer->oilUsage = 1.0f;
    payer->free.oil = 4.0f;
    EXPECT_STREQ(payer->GetResourceTooltip(kResourceOil),
                 "net 8.0|prod 10.0|out -2.0|master 3.0|use -1.0\nfree 4.0");

    payer->resOffshore[kResourceMetal] = 6.0f;
    payer->metalUsage = 2.0f;
    EXPECT_STREQ(payer->GetResourceTooltip(kResourceMetal), "net 4.0|offshore 6.0|use -2.0");
    payer->resBuilding[13][kResourceMetal] = -1.5f;
    const std::string withPlant = payer->GetResourceTooltip(kResourceMetal);
    EXPECT_EQ(withPlant.rfind("net 2.5|offshore 6.0\n ", 0), 0u) << withPlant;
    EXPECT_NE(withPlant.find(": -1.50|use -2.0"), std::string::npos) << withPlant;
    payer->resBuilding[13][kResourceMetal] = 0.0f;

    // Money always shows the manpower income and the spending, even at 0.
    EXPECT_STREQ(payer->GetResourceTooltip(kResourceMoney), "net 0.0\nmp 0.0\nspent -0.0");
    payer->ic = 10;
    payer->dissent = 5.0f;
    payer->expense_consumer_need = 0.5f;
    EXPECT_STREQ(payer->GetResourceTooltip(kResourceMoney), "net -3.3\nmp 0.0\nspent -3.3");

    m_world.Rules().miscEconomy[4] = 2.0f;
    payer->expense_consumer_need = 0.25f;
    EXPECT_STREQ(payer->GetDailyDissentText(), "dissent 0.50");
    // A replaced text cannot make the formatter read what it was not given.
    g_text.Store("DAILY_DISSENT", "%s %n");
    EXPECT_STREQ(payer->GetDailyDissentText(), "%s %n");
}

TEST_F(ExpensesTest, SuppliesFromIndustry) {
    payer->industrial_modifier = 1.0f;
    payer->supply = 0.5f;
    payer->peacetime_ic_mod = 0.8f;
    payer->ic = 10;
    m_world.Province(1).AddBuilding(1, 10);
    struct Case {
        const char* what;
        float energy;
        int ic;
        float expected;
    };
    // 10 IC of industry x supply share 0.5 x peacetime 0.8; energy short of the IC cuts it in
    // proportion, none stops it.
    const Case cases[] = {
        {"enough", 1000.0f, 10, 4.0f},
        {"half the energy", 10.0f, 10, 2.0f},
        {"no energy", 0.0f, 10, 0.0f},
        {"no IC", 1000.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        payer->supplies = 0.0f;
        payer->energy = c.energy;
        payer->metal = payer->rare_materials = 1000.0f;
        payer->ic = c.ic;
        payer->UpdateProvinceProduction();
        EXPECT_FLOAT_EQ(payer->supplies, c.expected) << c.what;
        EXPECT_FLOAT_EQ(payer->resProduction[kResourceSupplies], c.expected) << c.what;
    }
    EXPECT_NEAR(payer->GetSupplyOutput(0.5f), 0.0f, 1e-6f) << "no IC";
    payer->ic = 10;
    EXPECT_FLOAT_EQ(payer->GetSupplyOutput(0.5f), 5.0f);

    // A cut-off area's industry fills its head province up to a month of its need; the rest
    // goes to the national stock.
    m_world.Province(1).AddBuilding(1, 0);
    m_world.Province(5).AddBuilding(1, 10);
    m_world.Province(4).landAreaSupplyNeed = 0.1f;
    payer->supplies = 0.0f;
    payer->energy = 1000.0f;
    payer->UpdateProvinceProduction();
    EXPECT_FLOAT_EQ(m_world.Province(4).supplyStock, 3.0f);
    EXPECT_FLOAT_EQ(payer->supplies, 1.0f);
    EXPECT_FLOAT_EQ(payer->resProduction[kResourceSupplies], 4.0f);
}

TEST_F(ExpensesTest, CutOffAreasFeedTheirOwnIndustry) {
    for (bool rule : {true, false}) {
        g_ruleProduction = rule;
        CProvince& head = m_world.Province(4);
        head.energyStock = 100.0f;
        head.metalStock = 3.0f;
        head.rareMaterialsStock = 100.0f;
        m_world.Province(5).AddBuilding(1, 4);
        payer->energy = payer->metal = payer->rare_materials = 0.0f;
        payer->UpdateProvinceProduction();
        // Twice the area's 4 IC of energy, at most the 3 metal there, half of it in rare materials.
        EXPECT_FLOAT_EQ(payer->energy, 8.0f) << rule;
        EXPECT_FLOAT_EQ(payer->metal, 3.0f) << rule;
        EXPECT_FLOAT_EQ(payer->rare_materials, 2.0f) << rule;
        EXPECT_FLOAT_EQ(head.energyStock, 92.0f) << rule;
        EXPECT_EQ(head.metalStock, 0.0f) << rule;
        EXPECT_FLOAT_EQ(head.rareMaterialsStock, 98.0f) << rule;
        EXPECT_FLOAT_EQ(payer->resOffshore[kResourceEnergy], 8.0f) << rule;
        EXPECT_FLOAT_EQ(payer->resOffshore[kResourceRareMaterials], 2.0f) << rule;
    }
}

}  // namespace
