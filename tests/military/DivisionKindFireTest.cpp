// Air and naval fire with the battle's seeded generator: the draws in their order, aircraft
// against submarines, the carrier's strike rules and hits that get through every defence.
#include "UnitTestSupport.h"

#include "combat/Combat.h"
#include "core/Random.h"

namespace {

// Predicts air and naval losses by taking the same seeded draws as the battle, then applying the
// damage factors by hand. After one draw for the shot count, each shot takes two for the defence
// roll and then those for its damage, whose number and ranges depend on the kinds fighting. The
// expected values hold only while that order does, so a new draw in the fire code must be added to
// the mirrors at the same place. Later tests draw nothing and work out fighting power from
// organisation, terrain, weather, forts and dig-in.
struct SKindFireLosses {
    float organisation = 0.0f, strength = 0.0f, supplies = 0.0f, oil = 0.0f;
};

}  // namespace

class DivisionKindFireTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        // Defence never stops a shot (d = 0), every damage factor counts once.
        for (int n = 80; n <= 89; ++n) g_global->miscCombat[n] = 1.0f;
        g_global->miscCombat[107] = 1.0f;
        g_global->miscCombat[129] = 4.0f;
    }

    // Each call makes a new unit in province 2 with a single division, so cases that call it in a
    // loop start with fresh divisions and need no clearing. Organisation is 50 of 50, which the
    // carrier's cost and the fighting power cases build on.
    CDivision& Add(int kind, int owner, int type) {
        CVQUnit& unit = AddUnit(kind, owner, 2);
        CDivision* division = unit.AddDivision(type, "Division");
        division->m_organisation = division->m_maxOrganisation = 50.0f;
        return *division;
    }

    // The braces fill the struct by position, so the order here must stay organisation, strength,
    // supplies, oil.
    static SKindFireLosses Pending(const CDivision& d) {
        return {d.m_pendingOrganisationLoss, d.m_pendingStrengthLoss, d.m_pendingSuppliesLoss, d.m_pendingOilLoss};
    }
};

TEST_F(DivisionKindFireTest, AircraftEngageASubmarineOnlyWhenItIsSeen) {
    CDivision& bomber = Add(kUnitAir, kFirst, 16);
    bomber.m_navalAttack = 1.0f;
    CDivision& submarine = Add(kUnitNaval, kSecond, 28);
    // The limit is three times the visibility. Draws 0 to 30 engage, 31 in 100, or about 19 of the
    // 60 seeds; the bounds at the end only rule out nearly none and nearly all.
    submarine.m_visibility = 10.0f;  // engaged when 30 >= the draw
    int engaged = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        submarine.m_pendingOrganisationLoss = submarine.m_pendingStrengthLoss = 0.0f;
        CVQCombat battle(kBattleNaval, CVQID(), 2);
        battle.m_random.Seed(seed);
        CRandomGenerator mirror(seed);
        bomber.FireAt(1.0f, 1.0f, submarine, true, battle);

        mirror.Next();  // the shot count: exactly one shot
        SKindFireLosses expected;
        // An unseen submarine costs the shot this one draw and takes no damage, so the expected
        // losses stay zero.
        if (30 >= static_cast<int>(mirror.Next() % 100)) {
            ++engaged;
            mirror.Next();  // rounding the defence
            mirror.Next();  // the defence roll, always through
            // Organisation base 2 to 7 and strength base 1 to 3, drawn in this order.
            const float w = static_cast<float>(mirror.Next() % 6 + 2);
            const float v = static_cast<float>(mirror.Next() % 3 + 1);
            mirror.Next();  // stock damage: none at sea
            // Two rare multipliers on strength alone, each ten times the usual one: 10 draws in
            // 100 give 15 in place of 1.5, and 5 in 100 give 30 in place of 3. With a strength
            // base of 2 the loss is 3 x 2 x 1.5 = 9 as a rule, and 30 x 2 x 15 = 900 when both
            // come up.
            const float naval = mirror.Next() % 100 <= 9 ? 15.0f : 1.5f;
            const float submerged = mirror.Next() % 100 <= 4 ? 30.0f : 3.0f;
            expected.organisation = 3.0f * w * 1.5f;
            expected.strength = submerged * v * naval;
        }
        EXPECT_FLOAT_EQ(submarine.m_pendingOrganisationLoss, expected.organisation) << seed;
        EXPECT_FLOAT_EQ(submarine.m_pendingStrengthLoss, expected.strength) << seed;
    }
    EXPECT_GT(engaged, 5);
    EXPECT_LT(engaged, 55);
}

TEST_F(DivisionKindFireTest, AircraftOnAnArmyTakeItsStocksByTheirOwnFill) {
    CDivision& bomber = Add(kUnitAir, kFirst, 15);
    bomber.m_softAttack = 1.0f;
    bomber.m_maxSupplyStock = 10.0f;
    bomber.m_supplies = 5.0f;  // half full
    bomber.m_maxOilStock = 0.0f;  // no stock counts as full
    CDivision& infantry = Add(kUnitLand, kSecond, 0);
    infantry.m_softness = 100.0f;
    // Dug in for 8 hours: E = 4 shelters the army's organisation by half of it, its strength by all.
    for (const int digIn : {0, 8})
    for (uint32_t seed : {2u, 9u, 41u}) {
        // The same army is used for every seed and dig-in, so its pending losses are zeroed below
        // before each run.
        infantry.m_unit->m_digIn = digIn;
        const float organisationShelter = digIn > 0 ? 2.0f : 1.0f;
        const float strengthShelter = digIn > 0 ? 4.0f : 1.0f;
        infantry.m_pendingOrganisationLoss = infantry.m_pendingStrengthLoss = 0.0f;
        infantry.m_pendingSuppliesLoss = infantry.m_pendingOilLoss = 0.0f;
        CVQCombat battle(kBattleTactical, CVQID(), 2);
        battle.m_random.Seed(seed);
        CRandomGenerator mirror(seed);
        bomber.FireAt(1.0f, 1.0f, infantry, true, battle);
        mirror.Next();
        mirror.Next();
        mirror.Next();
        const float w = static_cast<float>(mirror.Next() % 6 + 2);
        const float v = static_cast<float>(mirror.Next() % 3 + 1);
        // The division is on whole numbers, so the stock base is 2 for remainders 0 to 9 and 3 for
        // 10 to 19, never a value between.
        const float stock = static_cast<float>(2 + (mirror.Next() % 20) / 10);
        const SKindFireLosses losses = Pending(infantry);
        // Not on a ground-attack mission.
        EXPECT_FLOAT_EQ(losses.strength, 1.0f * v * 0.1f / strengthShelter) << seed << " dug in " << digIn;
        // With a base of 4 the army loses 2 organisation in the open and 1 when dug in.
        EXPECT_FLOAT_EQ(losses.organisation, w * 0.5f / organisationShelter) << seed << " dug in " << digIn;
        // The bomber's own fill scales what it destroys, supplies and oil apart: with a stock base
        // of 2, half-full supplies give 2 x 0.4 x 0.5 = 0.4, while the oil loss is the full 0.8.
        // Dig-in shelters neither stock.
        EXPECT_FLOAT_EQ(losses.supplies, stock * 0.4f * 0.5f) << seed;
        EXPECT_FLOAT_EQ(losses.oil, stock * 0.4f) << seed;
        ASSERT_FALSE(infantry.m_references.empty());
        EXPECT_EQ(infantry.m_references.back(), bomber.GetID());
    }
}

TEST_F(DivisionKindFireTest, ATricksterCommanderHalvesTheBombersShotsWithinItsLimit) {
    CDivision& bomber = Add(kUnitAir, kFirst, 15);
    bomber.m_softAttack = 2.0f;  // two shots at a soft target, one under the trickster
    CDivision& infantry = Add(kUnitLand, kSecond, 0);
    infantry.m_softness = 100.0f;
    struct Case {
        int traits;
        float limit;
        int draws;  // the shot count's draw, then five per shot: the defence roll's two and the damage's three
    };
    infantry.m_unit->GetDefaultLeader().m_rank = 0;
    // Trait bit 4 halves two shots to one while value 30 is 5. With that limit at 0 the trait does
    // nothing and both shots are fired.
    for (const Case& c : {Case{0, 5.0f, 1 + 2 * 5}, Case{1 << 4, 5.0f, 1 + 5}, Case{1 << 4, 0.0f, 1 + 2 * 5}}) {
        infantry.m_unit->GetDefaultLeader().m_traits = c.traits;
        g_global->miscCombat[30] = c.limit;
        CVQCombat battle(kBattleTactical, CVQID(), 2);
        battle.m_random.Seed(11);
        bomber.FireAt(1.0f, 1.0f, infantry, true, battle);
        CRandomGenerator mirror(11);
        for (int i = 0; i < c.draws; ++i) mirror.Next();
        // The number of shots is read from the generator: if the battle took 6 or 11 draws as
        // expected, its next value is the mirror's next value.
        EXPECT_EQ(battle.m_random.Next(), mirror.Next()) << c.traits << " " << c.limit;
    }
}

TEST_F(DivisionKindFireTest, ACarrierStrikingADefenderPaysOrganisationOnceAndHitsTwiceAsHard) {
    struct Case {
        int battleType;
        bool targetDefends;
        float ownCost;
        float strengthScale;
    };
    const Case kCases[] = {
        {kBattlePortStrike, true, 5.0f, 2.0f},
        {kBattleAirBaseStrike, true, 5.0f, 2.0f},
        {kBattlePortStrike, false, 0.0f, 0.0f},  // a shot at an attacker there does no strength damage
        {kBattleNaval, true, 0.0f, 1.0f},
    };
    for (const Case& c : kCases) {
        CDivision& carrier = Add(kUnitNaval, kFirst, 26);
        // Sea and air attack are equal, so three shots are due whichever of them the battle type
        // uses.
        carrier.m_seaAttack = carrier.m_airAttack = 3.0f;  // three shots
        CDivision& target = Add(kUnitNaval, kSecond, 21);
        target.m_strength = 100.0f;
        CVQCombat battle(c.battleType, CVQID(), 2);
        battle.m_random.Seed(77);
        CRandomGenerator mirror(77);
        carrier.FireAt(1.0f, 1.0f, target, c.targetDefends, battle);
        // The cost is 5 for the whole strike, not 5 for each of the three shots, and falls only on
        // a strike against a defender.
        EXPECT_FLOAT_EQ(carrier.m_pendingOrganisationLoss, c.ownCost) << c.battleType << c.targetDefends;

        mirror.Next();
        float strength = 0.0f;
        for (int shot = 0; shot < 3; ++shot) {
            mirror.Next();
            mirror.Next();
            mirror.Next();  // organisation base
            float I = static_cast<float>(mirror.Next() % 3 + 1);
            // With a chance of 0 this is never true, but the draw is taken all the same and must
            // be mirrored to keep the next shot in step.
            if (0.0f > static_cast<float>(mirror.Next() % 100)) I *= 4.0f;  // no critical hits (C128 = 0)
            strength += I;
        }
        EXPECT_FLOAT_EQ(target.m_pendingStrengthLoss, strength * c.strengthScale) << c.battleType << c.targetDefends;
    }
}

TEST_F(DivisionKindFireTest, CriticalHitsMultiplyAShipsStrengthDamage) {
    // Value 128 is the chance in percent and value 129 the multiplier: 100 is above every draw
    // from 0 to 99, so a strength base of 2 always becomes 8.
    g_global->miscCombat[128] = 100.0f;  // every hit is critical
    CDivision& cruiser = Add(kUnitNaval, kFirst, 23);
    cruiser.m_seaAttack = 1.0f;
    CDivision& target = Add(kUnitNaval, kSecond, 25);
    CVQCombat battle(kBattleNaval, CVQID(), 2);
    battle.m_random.Seed(5);
    CRandomGenerator mirror(5);
    cruiser.FireAt(1.0f, 1.0f, target, true, battle);
    // Shot count, two for the defence roll, organisation base. The critical draw comes after the
    // strength base and needs no mirror, as nothing is read after it.
    for (int i = 0; i < 4; ++i) mirror.Next();
    const float I = static_cast<float>(mirror.Next() % 3 + 1);
    EXPECT_FLOAT_EQ(target.m_pendingStrengthLoss, I * 4.0f);
}

TEST_F(DivisionKindFireTest, AWeakGunAgainstStrongArmourScalesItsDamage) {
    CDivision& destroyer = Add(kUnitNaval, kFirst, 25);
    destroyer.m_seaAttack = 2.0f;
    CDivision& battleship = Add(kUnitNaval, kSecond, 21);
    // Attack 2 is below 14 - 4 = 10, so damage is scaled by 2 / 10: an organisation base of 5 does
    // 1.
    battleship.m_seaDefence = 14.0f;  // o < m - 4: damage x 2 / 10
    g_global->miscCombat[61] = 0.0f;
    CVQCombat battle(kBattleNaval, CVQID(), 2);
    battle.m_random.Seed(8);
    CRandomGenerator mirror(8);
    destroyer.FireAt(1.0f, 1.0f, battleship, true, battle);
    mirror.Next();
    float organisation = 0.0f;
    for (int shot = 0; shot < 2; ++shot) {
        mirror.Next();
        mirror.Next();
        organisation += static_cast<float>(mirror.Next() % 7 + 3) * 0.2f;
        mirror.Next();
        mirror.Next();
    }
    EXPECT_FLOAT_EQ(battleship.m_pendingOrganisationLoss, organisation);
}

TEST_F(DivisionKindFireTest, FightingPowerOfAirAndNavalDivisionsFallsWithOrganisation) {
    struct Case {
        int kind, type;
        float organisation;
        bool penalty;
        float expected;  // strength 100, attack + defence = 10
    };
    // Without the penalty the power is a tenth of the organisation here: 4 gives 0.4. The penalty
    // divides it further as organisation falls: by nothing at 50, by 1.1 at 27, and by 5 at 4,
    // which gives 0.08. The ship at 12 gets half of 1.2.
    const Case kCases[] = {
        {kUnitAir, 13, 50.0f, true, 5.0f},   {kUnitAir, 13, 4.0f, true, 0.08f},  {kUnitAir, 13, 4.0f, false, 0.4f},
        {kUnitAir, 13, 27.0f, true, 27.0f / 1.1f * 0.1f}, {kUnitNaval, 21, 12.0f, true, 0.6f},
        {kUnitNaval, 21, 0.0f, true, 0.0f},
    };
    for (const Case& c : kCases) {
        CDivision& division = Add(c.kind, kFirst, c.type);
        division.m_organisation = c.organisation;
        division.m_airAttack = division.m_seaAttack = 4.0f;
        division.m_airDefence = division.m_seaDefence = 6.0f;
        EXPECT_NEAR(division.GetAttackValue(true, c.penalty, 0, false), c.expected, 1e-4f)
            << c.type << " " << c.organisation;
    }
}

TEST_F(DivisionKindFireTest, LandFightingPowerTakesTerrainWeatherAndForts) {
    CDivision& infantry = Add(kUnitLand, kFirst, 0);
    infantry.m_organisation = 40.0f;
    infantry.m_toughness = 3.0f;
    infantry.m_defensiveness = 6.0f;
    infantry.m_softAttack = 3.0f;
    infantry.m_hardAttack = 3.0f;
    // 2.2 x 0.25 x 6 = 3.3 for the attacker, who counts toughness 3. The defender counts
    // defensiveness 6 in its place and gets 4.95. Province 0 brings in no terrain, weather or
    // fort.
    const float attackPower = (1.0f + 1.2f) * 0.25f * (3.0f + 3.0f);
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(true, true, 0, false), attackPower);
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(false, true, 0, false), (1.0f + 1.2f) * 0.25f * (6.0f + 3.0f));

    Province(3).SetTerrain(kTerrainForest);
    Province(3).weather = kWeatherMuddy;
    // Modifiers are percentages that multiply one after the other: -50 and -20 leave 0.5 x 0.8 =
    // 0.4 of the power, not 0.3, so 3.3 becomes 1.32.
    Country(kFirst).modifiers[0][10] = -50;  // attacking in forest
    Country(kFirst).modifiers[0][5] = -20;   // attacking in mud
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(true, true, 3, false), attackPower * 0.5f * 0.8f);

    Province(3).AddBuilding(3, 2.0f);  // a land fort of level 2
    g_global->miscCombat[21] = -0.25f;
    // The fort takes another quarter: 1.32 x 0.75 = 0.99.
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(true, true, 3, false), attackPower * 0.5f * 0.8f * (1.0f - 0.5f * 0.5f));
    // A defender faces no fort, and its own terrain and weather kinds are 0 here.
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(false, true, 3, false), (1.0f + 1.2f) * 0.25f * 9.0f);
    // Dug in for 10 hours: a defender is 10 % stronger, an attacker no stronger.
    infantry.m_unit->m_digIn = 10;
    // 4.95 x 1.1 = 5.445, with the fort and the attacker's modifiers still left out.
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(false, true, 3, false), (1.0f + 1.2f) * 0.25f * 9.0f * 1.1f);
    EXPECT_FLOAT_EQ(infantry.GetAttackValue(true, true, 3, false), attackPower * 0.5f * 0.8f * (1.0f - 0.5f * 0.5f));
}
