// What a division is worth to target choice: the record of its kind, valued by the owner's
// weights from its cached production figures.
#include "UnitTestSupport.h"

#include "ai/Preferences.h"
#include "persistence/ScriptReader.h"
#include "military/DivisionTemplate.h"

// Checks the record a division gives for target choice, with one model each for land, air and
// naval types. SetUp stores the models, prepares the owner's templates and fixes the price
// factors. ExpectedValue then rebuilds the division's worth from the owner's own figures, so the
// tests compare two routes to the same number. The second test also covers the low-strength
// valuation and the cache behind the record.
class DivisionValuesTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        for (int type : {0, 13, 21}) {
            std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(type == 0 ? kUnitLand : type == 13 ? kUnitAir : kUnitNaval));
            model->type = type;
            model->cost = 2.0f;
            model->buildTime = 100;
            model->manpower = 10.0f;
            g_global->divisionModels[type].push_back(std::move(model));
        }
        // The models are stored before this call, so the templates are prepared with them in
        // place.
        Country(kFirst).InitUnitTemplates();
        Country(kFirst).buildSpeedFactor = 1.5f;
        // ExpectedValue repeats these two factors and the build speed 1.5 as literals, so a change
        // here must be made there too.
        g_global->miscEconomy[26] = 2.0f;
        g_global->miscEconomy[27] = 3.0f;
    }

    // V of a division of the type with the owner's figures: by cost below the strength threshold,
    // else by the full price.
    float ExpectedValue(int type, bool weak) {
        const CVQCountry& owner = Country(kFirst);
        const float ic = owner.GetDivisionDailyCost(type, 0);
        const float days = static_cast<float>(owner.GetDivisionBuildTime(type, 0, 1));
        // At full price the cost doubles and the days grow by 3 / 1.5 = 2, so the product is four
        // times the weak one. With ic 2, 100 days and manpower 10, the weak value is (2000 + 1000)
        // x 0.001 = 3 and the full one (8000 + 1000) x 0.001 = 9.
        const float x = weak ? ic : ic * 2.0f;
        const float y = weak ? days : 3.0f / 1.5f * days;
        return (10.0f * x * y + owner.GetDivisionManpower(type, 0, 0, 0) * 100.0f) * 0.001f;
    }
};

TEST_F(DivisionValuesTest, EachKindFillsItsValuesAndItsFlag) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CDivision& infantry = AddDivision(army, 0, 55.0f);
    infantry.m_airAttack = 2.0f;
    infantry.m_airDefence = 1.0f;
    infantry.m_softness = 40.0f;
    const CCombatValues land = infantry.GetCombatValues();
    const float v = ExpectedValue(0, false);
    // A worth of 0 would let the products below match trivially, so the test stops here in that
    // case.
    ASSERT_GT(v, 0.0f);
    EXPECT_FLOAT_EQ(land.values[5], 2.0f * 0.5f);
    // Softness 40 splits the worth: 0.4 of it goes to values[9] and the remaining 0.6 to
    // values[8].
    EXPECT_FLOAT_EQ(land.values[9], 0.4f * 1.5f * v);
    EXPECT_FLOAT_EQ(land.values[8], 0.6f * 1.5f * v);
    EXPECT_EQ(land.land, 1);
    EXPECT_EQ(land.air + land.naval, 0);
    EXPECT_EQ(land.country, CCombatValues::kNoCountry);
    EXPECT_EQ(land.date.GetTotalHours(), Now());

    CVQUnit& wing = AddUnit(kUnitAir, kFirst);
    CDivision& fighter = AddDivision(wing, 13);
    fighter.m_airAttack = 1.0f;
    fighter.m_navalAttack = 5.0f;
    fighter.m_surfaceDefence = 3.0f;
    fighter.m_transportCapability = 7.0f;
    const CCombatValues air = fighter.GetCombatValues();
    EXPECT_FLOAT_EQ(air.values[0], 1.0f);
    EXPECT_FLOAT_EQ(air.values[4], 5.0f);
    EXPECT_FLOAT_EQ(air.values[6], 2.0f * ExpectedValue(13, false));
    EXPECT_FLOAT_EQ(air.values[7], 1.25f * ExpectedValue(13, false));
    EXPECT_FLOAT_EQ(air.values[11], 7.0f);
    EXPECT_EQ(air.air, 1);

    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 0);
    CDivision& ship = AddDivision(fleet, 21, 5.0f);
    ship.m_airAttack = 4.0f;  // ships fire at full strength
    ship.m_airDefence = 3.0f;
    const CCombatValues naval = ship.GetCombatValues();
    EXPECT_FLOAT_EQ(naval.values[5], 4.0f);
    EXPECT_FLOAT_EQ(naval.values[10], 1.25f * ExpectedValue(21, false));
    EXPECT_EQ(naval.naval, 1);
}

TEST_F(DivisionValuesTest, AWreckIsValuedByItsCostAndTheFiguresAreKeptUntilDirty) {
    Country(kFirst).ai = std::make_unique<CVQPreferences>();
    {
        // The threshold as a country's AI file gives it.
        CScriptReader file;
        // The division below has strength 10, under this threshold of 20, so it is valued by plain
        // cost and days.
        file.OpenText("air_marshal = { destructionriskthreashold = 20 }", "own.ai");
        Country(kFirst).ai->Read(file);
    }
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CDivision& infantry = AddDivision(army, 0, 10.0f);
    infantry.m_softness = 100.0f;
    EXPECT_FLOAT_EQ(infantry.GetCombatValues().values[9], 2.0f * ExpectedValue(0, true));
    const float before = infantry.GetCombatValues().values[9];

    // The new cost alone does not reach the record; it is worked out again after the dirty flag is
    // set.
    g_global->divisionModels[0][0]->cost = 50.0f;
    EXPECT_FLOAT_EQ(infantry.GetCombatValues().values[9], before);  // cached
    infantry.m_statsDirty = true;
    EXPECT_FLOAT_EQ(infantry.GetCombatValues().values[9], 2.0f * ExpectedValue(0, true));
    // Guards against both sides of the previous check having kept the old cost.
    EXPECT_GT(infantry.GetCombatValues().values[9], before);
}
