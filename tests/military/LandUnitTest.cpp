// Armies: the counter picture, the speed through a province, moving while fighting, the
// retreat choice, stack figures and the divisions fit to count.
#include "UnitTestSupport.h"

#include "combat/Combat.h"
#include "country/CountryTagTable.h"
#include "engine/draw/UnitSprite.h"
#include "world/TerrainTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// Tests armies on a small map where provinces 1 to 3 are controlled by the first country and 4 and
// 5 by the second, with province 6 as sea. The fixture neutralises the terrain factors and
// supplies sprite definitions if there are none, and puts the global tables back afterwards. Its
// helpers build armies, register counter pictures, and place a unit in a battle by adding to its
// battle list. The tests set division fields directly, then ask the army for its picture, speed,
// permitted moves, retreat province or stack figures.
class LandUnitTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        LayOutTwoCountriesAndASea();
        for (int id = 1; id <= 5; ++id) m_map->SetController(id, id <= 3 ? kFirst : kSecond);
        // The factors are global, so they are saved for TearDown. At 1.0 they leave a speed
        // unchanged, and a test that needs a movement cost sets its own.
        m_savedTerrainFactors.assign(std::begin(g_terrainFactors), std::end(g_terrainFactors));
        for (double& factor : g_terrainFactors) factor = 1.0;
        // Remembers whether the definitions were already there, so that TearDown frees them only
        // if this fixture made them.
        m_hadSpriteDefinitions = g_unitSpriteDefs != nullptr;
        if (!m_hadSpriteDefinitions) g_unitSpriteDefs = std::make_unique<CUnitSpriteDefs>();
    }

    void TearDown() override {
        // The units hold plain pointers to battles owned by m_battles, so their lists are emptied
        // before the battles are destroyed.
        for (auto& unit : m_units) unit->m_battles.RemoveAll();
        m_battles.clear();
        // The definitions hold plain pointers to the pictures, so the keys go before m_pictures
        // frees what they point to.
        for (const SUnitSpriteKey& key : m_addedPictures) g_unitSpriteDefs->erase(key);
        m_pictures.clear();
        if (!m_hadSpriteDefinitions) g_unitSpriteDefs.reset();
        std::copy(m_savedTerrainFactors.begin(), m_savedTerrainFactors.end(), std::begin(g_terrainFactors));
        // Undone in reverse, so a country changed twice gets its first value back: going 5, 7, 9
        // saves 5 and 7, and restoring 7 then 5 ends at 5.
        for (auto it = m_savedCounterCountries.rbegin(); it != m_savedCounterCountries.rend(); ++it)
            g_countryTagTable[it->first].counterCountry = it->second;
        CUnitWorldTest::TearDown();
    }

    // The divisions are added in the order of the list, and the tests rely on this when they index
    // m_divisions.
    CVQLandUnit& Army(std::initializer_list<int> types, int province = 1, int owner = kFirst) {
        CVQUnit& unit = AddUnit(kUnitLand, owner, province);
        for (int type : types) AddDivision(unit, type);
        return *unit.AsLand();
    }

    // The counter sheets hold a standing picture of the row for the colour at the level.
    void AddPicture(int colour, int row, int level = 1) {
        // The key's type field takes the sheet row, not a division type; the two differ for types
        // 9, 10 and 11.
        SUnitSpriteKey key;
        key.type = row;
        key.country = colour;
        key.action = 0;
        key.level = level;
        // m_pictures owns the sprite and the definitions get a bare pointer, so the key is also
        // noted for removal in TearDown.
        m_pictures.push_back(std::make_unique<CUnitSprite>());
        (*g_unitSpriteDefs)[key] = m_pictures.back().get();
        m_addedPictures.push_back(key);
    }

    void SetCounterCountry(int country, int colour) {
        // The old value must be saved before it is overwritten, or TearDown would restore the
        // test's own colour.
        m_savedCounterCountries.emplace_back(country, g_countryTagTable[country].counterCountry);
        g_countryTagTable[country].counterCountry = colour;
    }

    // The battle's province may differ from the unit's, which is how a test makes an army attack
    // next door. The number 9000 plus the count keeps the ids distinct within a test.
    void JoinBattle(CVQUnit& unit, int province) {
        m_battles.push_back(std::make_unique<CVQCombat>(
            kBattleLand, CVQID(kIdTypeFirstDynamic, 9000 + static_cast<int>(m_battles.size())), province));
        unit.m_battles.AddTail(m_battles.back().get());
    }

    std::vector<double> m_savedTerrainFactors;
    std::vector<std::unique_ptr<CVQCombat>> m_battles;
    std::vector<std::unique_ptr<CUnitSprite>> m_pictures;
    std::vector<SUnitSpriteKey> m_addedPictures;
    std::vector<std::pair<int, int>> m_savedCounterCountries;
    bool m_hadSpriteDefinitions = false;
};

// ---- Counter picture.

TEST_F(LandUnitTest, CounterShowsTheLeadingTypeByTheRowTable) {
    struct SCase {
        std::initializer_list<int> types;
        // The strip is the leading type itself, while the row is where the sheet keeps its
        // picture. They differ here for types 9, 10 and 11, which use rows 10, 11 and 9.
        int row, strip;
    };
    const SCase cases[] = {
        {{2, 2, 5, 5}, 5, 5},   // mobile as many as the most numerous: armour outnumbers light armour
        {{0, 0, 0, 5}, 0, 0},   // infantry strictly more
        {{0, 3, 3, 4}, 3, 3},   // mechanized outnumber light armour and armour together
        {{4, 4, 5, 0}, 4, 4},   // armour does not outnumber light armour
        {{0, 9, 9}, 10, 9},     // garrison shows row 10
        {{11}, 9, 11},          // militia row 9
        {{10, 10, 0}, 11, 10},  // HQ row 11
        {{1, 0}, 1, 1},         // a tie goes to the later type
        {{6, 6}, 6, 6},
        {{}, 4, 4},             // nothing counted: armour's count 0 ties the mobile 0
    };
    SetCounterCountry(kFirst, 0);
    // Every row expected in the table gets a picture, so no fallback can hide a wrong choice.
    for (int row : {0, 1, 3, 4, 5, 6, 9, 10, 11}) AddPicture(0, row);
    for (const SCase& c : cases) {
        CVQLandUnit& army = Army(c.types);
        army.UpdateCounterSprite();
        EXPECT_EQ(army.m_counterPicture.row, c.row) << "army of " << c.types.size();
        EXPECT_EQ(army.m_counterPicture.strip, c.strip) << "army of " << c.types.size();
    }
}

TEST_F(LandUnitTest, CounterFallsBackToNeutralColourLevelOneAndABasicRow) {
    SetCounterCountry(kFirst, kFirst);
    AddPicture(kFirst, 5, 1);
    AddPicture(kFirst, 5, 3);
    CVQLandUnit& armour = Army({5});
    // Model index 2 asks for level 3, which was added above.
    armour.m_divisions[0]->m_model = 2;
    armour.UpdateCounterSprite();
    EXPECT_EQ(armour.m_counterPicture.colour, kFirst);
    EXPECT_EQ(armour.m_counterPicture.row, 5);
    EXPECT_EQ(armour.m_counterPicture.level, 3) << "the highest model index + 1";

    armour.m_divisions[0]->m_model = 3;  // no picture at level 4
    armour.UpdateCounterSprite();
    EXPECT_EQ(armour.m_counterPicture.level, 1);

    // The owner's colour also has row 5, yet the neutral one is expected below: the colour gives
    // way before the row does. With no row 4 in either colour, light armour ends at row 5 of
    // colour 164.
    AddPicture(164, 5, 1);
    CVQLandUnit& light = Army({4});  // no light armour picture in any colour
    light.UpdateCounterSprite();
    EXPECT_EQ(light.m_counterPicture.colour, 164);
    EXPECT_EQ(light.m_counterPicture.row, 5) << "light armour falls back to armour";

    // Neither row 1 nor row 0 has a picture in either colour, so the result is row 0 without a
    // sprite to show.
    CVQLandUnit& cavalry = Army({1});
    cavalry.UpdateCounterSprite();
    EXPECT_EQ(cavalry.m_counterPicture.row, 0) << "no picture at all: row 0, the refresh ends";
}

// A game file gives an army its owner before its divisions, so the picture chosen then is stale;
// the refresh at the game's start must choose it again from the divisions.
TEST_F(LandUnitTest, RefreshingTheCounterChoosesThePictureFromTheDivisions) {
    SetCounterCountry(kFirst, kFirst);
    AddPicture(kFirst, 0, 1);
    AddPicture(kFirst, 0, 2);
    CVQLandUnit& army = Army({0, 0});
    // Only the second division has the higher model, so level 2 shows that the highest index
    // counts, not that of the first division.
    army.m_divisions[1]->m_model = 1;
    // Blanks the picture to stand for the stale state, so the values below must come from the
    // refresh.
    army.m_counterPicture = SCounterPicture{};
    army.RefreshCounter();
    EXPECT_EQ(army.m_counterPicture.colour, kFirst);
    EXPECT_EQ(army.m_counterPicture.row, 0);
    EXPECT_EQ(army.m_counterPicture.level, 2) << "the highest model index + 1";
}

TEST_F(LandUnitTest, ParatroopersInBattleAreDrawnNeutral) {
    SetCounterCountry(kFirst, kFirst);
    AddPicture(kFirst, 6);
    AddPicture(164, 6);
    CVQLandUnit& paras = Army({6, 6});
    // The flag alone does not change the colour; the first checks hold it to the owner's until a
    // battle is joined.
    paras.m_paratrooper = true;
    paras.UpdateCounterSprite();
    EXPECT_EQ(paras.m_counterPicture.colour, kFirst) << "not fighting: the owner's colour";
    EXPECT_EQ(paras.m_counterPicture.display[0], 0);

    JoinBattle(paras, 1);
    paras.UpdateCounterSprite();
    EXPECT_EQ(paras.m_counterPicture.colour, 164);
    EXPECT_EQ(paras.m_counterPicture.row, 6);
    EXPECT_EQ(paras.m_counterPicture.display[0], 2);
    EXPECT_EQ(paras.m_counterPicture.display[1], 10);
}

TEST_F(LandUnitTest, NewOwnerRecoloursTheCounter) {
    SetCounterCountry(kFirst, kFirst);
    SetCounterCountry(kSecond, kSecond);
    AddPicture(kFirst, 0);
    AddPicture(kSecond, 0);
    CVQLandUnit& army = Army({0});
    army.UpdateCounterSprite();
    EXPECT_EQ(army.m_counterPicture.colour, kFirst);
    // No UpdateCounterSprite call follows, so the change of owner must choose the picture again
    // itself.
    army.SetOwner(kSecond);
    EXPECT_EQ(army.m_counterPicture.colour, kSecond);
}

// ---- Speed.

TEST_F(LandUnitTest, SpeedTakesTheSlowestDivisionAndItsHalvings) {
    struct SCase {
        const char* name;
        void (*prepare)(CVQLandUnit&);
        float speed;
    };
    // The halvings act on the army's slowest speed, not on the division that has the trouble. In
    // the fuel and supply rows the faster division is the one lacking stock, yet 6 drops to 3;
    // halving its own 10 would leave the army at 5. With all three, 6 / 8 = 0.75 is raised to 1.
    // The floor comes before the factor 0.75, so the lowest result here is 0.75.
    const SCase cases[] = {
        {"plain", [](CVQLandUnit&) {}, 6.0f * 0.75f},
        {"disorganised", [](CVQLandUnit& a) { a.m_divisions[1]->m_organisation = 0.5f; }, 3.0f * 0.75f},
        {"disorganised but retreating",
         [](CVQLandUnit& a) {
             a.m_divisions[1]->m_organisation = 0.5f;
             a.m_retreating = true;
         },
         6.0f * 0.75f},
        {"out of fuel without fuel use", [](CVQLandUnit& a) { a.m_divisions[0]->m_outOfFuel = true; }, 6.0f * 0.75f},
        {"out of fuel",
         [](CVQLandUnit& a) {
             a.m_divisions[0]->m_outOfFuel = true;
             a.m_divisions[1]->m_fuelConsumption = 1.0f;
         },
         3.0f * 0.75f},
        {"out of supplies", [](CVQLandUnit& a) { a.m_divisions[0]->m_outOfStock = true; }, 3.0f * 0.75f},
        {"all three",
         [](CVQLandUnit& a) {
             a.m_divisions[0]->m_organisation = 0.0f;
             a.m_divisions[0]->m_outOfFuel = true;
             a.m_divisions[0]->m_outOfStock = true;
             a.m_divisions[0]->m_fuelConsumption = 1.0f;
         },
         1.0f * 0.75f},
        {"never below one", [](CVQLandUnit& a) { a.m_divisions[1]->m_maxSpeed = 0.2f; }, 1.0f * 0.75f},
    };
    for (const SCase& c : cases) {
        // A new army for each row, since prepare changes its divisions for good.
        CVQLandUnit& army = Army({0, 2});
        army.m_divisions[0]->m_maxSpeed = 10.0f;
        army.m_divisions[1]->m_maxSpeed = 6.0f;
        c.prepare(army);
        EXPECT_FLOAT_EQ(army.GetSpeedInProvince(1), c.speed) << c.name;
    }
    // An empty army returns 1 directly, without the factor 0.75.
    EXPECT_FLOAT_EQ(Army({}).GetSpeedInProvince(1), 1.0f) << "no divisions";
}

TEST_F(LandUnitTest, SpeedFollowsTerrainWeatherAndTheDesertFox) {
    CVQLandUnit& army = Army({0});
    army.m_divisions[0]->m_maxSpeed = 8.0f;
    Province(2).SetTerrain(kTerrainDesert);
    // A movement cost of 2 halves the speed: 8 / 2 = 4 before the factor 0.75.
    g_terrainFactors[kTerrainDesert] = 2.0;
    EXPECT_FLOAT_EQ(army.GetSpeedInProvince(2), 4.0f * 0.75f) << "divided by the movement cost";

    // The modifiers are percentages and multiply one another: 4 x 1.5 x 0.5 = 3, where adding +50
    // and -50 would have left 4.
    Country(kFirst).modifiers[0][40] = 50;  // infantry in the desert
    Province(2).weather = kWeatherRaining;
    Country(kFirst).modifiers[0][36] = -50;  // infantry in the rain
    EXPECT_FLOAT_EQ(army.GetSpeedInProvince(2), 4.0f * 1.5f * 0.5f * 0.75f);

    g_leaders.push_back(std::make_unique<CVQLeader>());
    CVQLeader& fox = *g_leaders.back();
    // SetLeader takes an id, so the leader needs one and must already be in g_leaders.
    fox.AssignNewId();
    fox.AddTrait(18);
    army.SetLeader(fox.GetID());
    EXPECT_FLOAT_EQ(army.GetSpeedInProvince(2), 3.0f * 0.75f * 1.2f);
    EXPECT_FLOAT_EQ(army.GetSpeedInProvince(1), 8.0f * 0.75f) << "only in the desert";
    m_global->miscCombat[33] = 0.0f;  // the fox can lead none of it
    // These values are the command limits. With all at 0 the leader can command no division, and
    // the speed loses the factor 1.2, falling from 2.7 to 2.25.
    for (int n = 30; n <= 41; ++n) m_global->miscCombat[n] = 0.0f;
    EXPECT_FLOAT_EQ(army.GetSpeedInProvince(2), 3.0f * 0.75f);
}

TEST_F(LandUnitTest, MovementCostOfZeroGivesNoInfiniteOrNaNSpeed) {
    CVQLandUnit& army = Army({0});
    // Speed 0 over cost 0 would be NaN in a plain float division. The expected 0.75 is the floor
    // of 1 times the usual factor.
    army.m_divisions[0]->m_maxSpeed = 0.0f;
    g_terrainFactors[kTerrainClear] = 0.0;
    const float speed = army.GetSpeedInProvince(1);
    EXPECT_TRUE(std::isfinite(speed));
    EXPECT_FLOAT_EQ(speed, 0.75f);
}

// ---- Moving while fighting.

TEST_F(LandUnitTest, BattleMovesGoToNeighboursTheArmyMayUse) {
    CVQLandUnit& army = Army({0}, 3);
    EXPECT_TRUE(army.CanMoveToInBattle(3)) << "staying put";
    EXPECT_TRUE(army.CanMoveToInBattle(2)) << "own land next door";
    EXPECT_FALSE(army.CanMoveToInBattle(1)) << "not a neighbour";
    // Province 0 stands for no province, the same value that a failed retreat search returns.
    EXPECT_FALSE(army.CanMoveToInBattle(0));
    EXPECT_FALSE(army.CanMoveToInBattle(4)) << "a neutral's land without access";
    SetWar(kFirst, kSecond);
    EXPECT_TRUE(army.CanMoveToInBattle(4)) << "the enemy's land";

    CVQLandUnit& rebels = Army({0}, 3, kRebelCountry);
    // Rebels are refused even the province they stand in, which an ordinary army is allowed above.
    EXPECT_FALSE(rebels.CanMoveToInBattle(3));
}

TEST_F(LandUnitTest, AnArmyInABattleMovesOnlyByItsBattleRule) {
    CVQLandUnit& army = Army({0}, 3);
    EXPECT_TRUE(army.CanMoveTo(1)) << "own land, out of battle";
    // Nothing but the battle changes between the two checks of province 1, so the refusal comes
    // from being in a fight.
    JoinBattle(army, 3);
    EXPECT_FALSE(army.CanMoveTo(1)) << "in battle only a neighbour";
    EXPECT_TRUE(army.CanMoveTo(2));
}

// ---- Retreat.

TEST_F(LandUnitTest, RetreatScoresPreferThePreviousProvinceAndSkipWhatIsClosed) {
    // Owning province 4 puts it level with province 2, although the second country still controls
    // it. The tie is what lets the next checks show the effect of order and of the previous
    // province.
    m_map->SetOwner(4, kFirst);
    CVQLandUnit& army = Army({0}, 3);
    EXPECT_EQ(army.FindRetreatProvince(true), 2) << "equal scores: the first neighbour";
    army.m_prevprov = 4;
    EXPECT_EQ(army.FindRetreatProvince(true), 4) << "where it came from";
    // A closed province is skipped even when it is the one the army came from.
    Province(4).unenterable = 1;
    EXPECT_EQ(army.FindRetreatProvince(true), 2);
    Province(2).unenterable = 1;
    EXPECT_EQ(army.FindRetreatProvince(true), 0) << "nowhere to go";
}

TEST_F(LandUnitTest, RetreatAnswersForBattlesAboardAndRebels) {
    CVQLandUnit& army = Army({0}, 3);
    // The army stands in 3 and fights in 4. With false it may fall back to its own province; with
    // true it must leave it, and goes to 2.
    JoinBattle(army, 4);
    EXPECT_EQ(army.FindRetreatProvince(false), 3) << "attacking next door: back into its own province";
    EXPECT_EQ(army.FindRetreatProvince(true), 2);

    CVQLandUnit& rebels = Army({0}, 3, kRebelCountry);
    EXPECT_EQ(rebels.FindRetreatProvince(true), 0);

    m_map->SetOwner(5, kFirst);
    m_map->SetController(5, kFirst);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 6);
    AddDivision(fleet, 30);
    CVQLandUnit& aboard = Army({0}, 5);
    // The army starts ashore in 5 and this call puts it aboard the fleet in sea province 6, as the
    // check of m_carrier confirms.
    aboard.DisembarkArmy(6, fleet.AsNaval());
    ASSERT_EQ(aboard.m_carrier, &fleet);
    EXPECT_EQ(aboard.FindRetreatProvince(true), 6) << "the ship's province";
}

TEST_F(LandUnitTest, RetreatToTheSeaNeedsRoomAboard) {
    m_map->SetOwner(5, kFirst);
    m_map->SetController(5, kFirst);
    CVQLandUnit& army = Army({0, 0}, 5);
    // The war rules out province 4, leaving the sea as the one way out of 5, so the answers below
    // depend on transport room.
    SetWar(kFirst, kSecond);  // the enemy's province 4 scores below zero
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 6);
    AddDivision(fleet, 30);
    EXPECT_EQ(army.FindRetreatProvince(true), 0) << "one transport for two divisions";
    AddDivision(fleet, 30);
    EXPECT_EQ(army.FindRetreatProvince(true), 6);
    JoinBattle(fleet, 6);
    EXPECT_EQ(army.FindRetreatProvince(true), 6) << "a fleet in battle still takes the army";
    // Another army of the owner already heading aboard takes its room first.
    CVQLandUnit& boarding = Army({0}, 5);
    // A path to 6 is enough to claim room; the second army has not boarded yet. Its one division
    // and the two retreating need three transports, so two give 0 and the third opens the way
    // again.
    boarding.m_path = {6};
    EXPECT_EQ(army.FindRetreatProvince(true), 0) << "two transports for three divisions";
    AddDivision(fleet, 30);
    EXPECT_EQ(army.FindRetreatProvince(true), 6);
}

// ---- Stacks and counts.

TEST_F(LandUnitTest, StackFactorsCountTheArmyDivisionsOfTheProvince) {
    // The province holds 3 + 2 = 5 army divisions and the air division is left out. That gives 5 x
    // 0.01 = 0.05, and the total is this army's 3 divisions x 0.05 = 0.15.
    CVQLandUnit& big = Army({0, 0, 0}, 2);
    Army({0, 0}, 2);
    AddDivision(AddUnit(kUnitAir, kFirst, 2), 12);
    EXPECT_FLOAT_EQ(big.GetStackFactor(), 0.05f);
    EXPECT_FLOAT_EQ(big.GetTotalStackFactor(), 0.15f);
    // Asked about another province, the army leaves out its own divisions: 0 while nobody is
    // there, then 0.01 for the one that arrives.
    EXPECT_FLOAT_EQ(big.GetStackFactorIn(3), 0.0f);
    Army({0}, 3);
    EXPECT_FLOAT_EQ(big.GetStackFactorIn(3), 0.01f);
    // An army without divisions gets 0 even though five others share its province.
    CVQLandUnit& empty = Army({}, 2);
    EXPECT_FLOAT_EQ(empty.GetStackFactor(), 0.0f);
    EXPECT_FLOAT_EQ(empty.GetTotalStackFactor(), 0.0f);
}

TEST_F(LandUnitTest, DivisionCountLeavesOutTheDisorganisedAndTransports) {
    CVQLandUnit& army = Army({0, 0, 30, 5});
    // An organisation of exactly 0.5 still counts here, while the speed test above treats 0.5 as
    // disorganised. Of the four, the one at 0.49 and the transport drop out, leaving 2.
    army.m_divisions[1]->m_organisation = 0.49f;
    army.m_divisions[3]->m_organisation = 0.5f;
    EXPECT_EQ(army.GetDivisionCount(), 2);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 6);
    // A transport with organisation 0 would fail both army rules, yet the fleet counts it.
    AddDivision(fleet, 30, 100.0f, 0.0f);
    EXPECT_EQ(fleet.GetDivisionCount(), 1) << "fleets count every division";
}

TEST_F(LandUnitTest, ContainingListIsTheProvincesWhileAshore) {
    CVQLandUnit& army = Army({0}, 2);
    // Compares addresses: the result must be the province's own list, not a copy.
    EXPECT_EQ(army.GetContainingList(), &Province(2).GetUnitList());
}

}  // namespace
