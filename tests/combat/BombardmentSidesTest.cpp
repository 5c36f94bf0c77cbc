// The modifier rows of the bombing, ground-target and artillery sides: interception, forts,
// stacking of ships in port, surprise, the stacking floor, and the artillery rows.
#include "CombatWorld.h"

#include "combat/Bombardment.h"
#include "world/Building.h"

#include <optional>

namespace {

// A test here places a bombardment in a province, joins both sides and calls PrepareRound, which
// fills in the divisions for the coming round. The results are then read from the divisions
// themselves: m_battleModifiers lists pairs of kind and value, and m_roundAttack and
// m_roundDefence hold the resulting factors. Province, supply, weather and surprise must be set
// before PrepareRound, or the rows will not show them.
class BombardmentSidesTest : public CCombatWorldTest {
protected:
    void SetUp() override {
        CCombatWorldTest::SetUp();
        SetWar(kGermany, kFrance);
    }

    // The province's combat list takes over the battle, so the returned pointer is borrowed and is
    // dead after DeleteCombats.
    CVQCombat* PlaceKind(int type, int province = 3) {
        ++g_nextDynamicId.id;
        std::unique_ptr<CVQCombat> made = MakeCombat(type, g_nextDynamicId, province);
        CVQCombat* battle = made.get();
        (*m_map)[province].MakeCombatList().AddHead(made.release());
        return battle;
    }

    // The value of the division's record of the kind; none when it is not listed.
    static std::optional<float> Record(const CDivision& d, int kind) {
        // An optional is needed because a row listed with 0 differs from a row that is not listed,
        // and several cases below turn on that difference.
        for (const auto& [k, v] : d.m_battleModifiers)
            if (k == kind) return v;
        return std::nullopt;
    }
};

TEST_F(BombardmentSidesTest, InterceptionCountsTheAirBattlesOfTheUnit) {
    CVQCombat* bombing = PlaceKind(kBattleStrategic);
    CVQUnit* bombers = AirGroup(kGermany, 3, 1);
    Join(*bombing, bombers, true);
    // With both terms at 1 the value is 1 x 0.1 + 0.01 = 0.11.
    EXPECT_NEAR(GetInterceptionValue(*bombers), 0.11f, 1e-6f) << "no air battle: m = o = 1";
    bombing->PrepareRound();
    // The round lists the same figure as a loss, so row 50 carries it with a minus sign.
    ASSERT_TRUE(Record(*bombers->m_divisions[0], 50));
    EXPECT_NEAR(*Record(*bombers->m_divisions[0], 50), -0.11f, 1e-6f);

    CVQCombat* air = PlaceKind(kBattleAir);
    CVQUnit* fighters = AirGroup(kFrance, 3, 1);
    bombers->m_divisions[0]->m_strength = 5.0f;
    fighters->m_divisions[0]->m_strength = 10.0f;
    // The bombers are now in two battles at once, and the value is taken from the air battle
    // although the bombing is still going on.
    Join(*air, bombers, true);
    Join(*air, fighters, false);
    // Both strengths are raised by one: (10 + 1) / (5 + 1) = 11/6, then times 0.1 plus 0.01, about
    // 0.193.
    EXPECT_NEAR(GetInterceptionValue(*bombers), 11.0f / 6.0f * 0.1f + 0.01f, 1e-6f);
    // The 0.11 is no general minimum: outside a battle the value is plain 0.
    EXPECT_EQ(GetInterceptionValue(*AirGroup(kGermany, 3, 1)), 0.0f) << "a unit in no battle";
}

TEST_F(BombardmentSidesTest, GroundTargetRows) {
    // This is the figure that the stacking case expects back: the third ship in port brings a row
    // of -0.1.
    g_global->miscCombat[29] = -0.1f;
    struct Case {
        const char* name;
        bool owner;
        int kind;
        int divisions;
        bool surprised;
        // The kind of row to look for. An empty value beside it means that the row must be
        // missing, not that it is 0.
        int record;
        std::optional<float> value;
        float defence;
    };
    // No mission suits the battle: every common factor carries the 0.1 of a mission that does not.
    const float m = 1.1f;
    const Case cases[] = {
        {"an owned province lists its fort even at 0", true, kUnitLand, 1, false, 10, 0.0f, m},
        {"no owner, no fort record", false, kUnitLand, 1, false, 10, std::nullopt, m},
        {"two ships in port: no stacking", true, kUnitNaval, 2, false, 32, std::nullopt, m},
        {"three ships in port: stacking", true, kUnitNaval, 3, false, 32, -0.1f, 0.9f * m},
        {"three armies: never stacking", true, kUnitLand, 3, false, 32, std::nullopt, m},
        {"a surprised air unit loses a third", true, kUnitAir, 1, true, 42, -0.33f, 0.67f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProvince& province = (*m_map)[4];
        // Province 4 serves all the cases, so its owner is remembered here and put back at the end
        // of the round.
        CVQCountry* owner = province.owner;
        if (!c.owner) province.owner = nullptr;
        CVQCombat* battle = PlaceKind(kBattleSea, 4);
        Join(*battle, AirGroup(kGermany, 4, 1), true);
        CVQUnit* target = c.kind == kUnitAir    ? AirGroup(kFrance, 4, c.divisions)
                          : c.kind == kUnitLand ? Army(kFrance, 4, c.divisions)
                                                : AddUnit(kUnitNaval, kFrance, 4, c.divisions, 21);
        Join(*battle, target, false);
        // Set after the joining and before PrepareRound, which turns the flag into row 42.
        battle->GetDefenders().m_surprised = c.surprised;
        battle->PrepareRound();
        const CDivision& d = *target->m_divisions[0];
        // Presence is compared first, so a row that should be missing fails the case even if its
        // value is 0.
        EXPECT_EQ(Record(d, c.record).has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_NEAR(*Record(d, c.record), *c.value, 1e-6f);
        }
        EXPECT_NEAR(d.m_roundDefence, c.defence, 1e-5f);
        province.owner = owner;
        // Removes the battle so that the next case finds the province without one.
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(BombardmentSidesTest, BombingStackingIsHeldAtMinusThreeQuarters) {
    // One whole point lost per division too many, strong enough to pass the limit with ten
    // divisions.
    g_global->miscCombat[28] = -1.0f;
    CVQCombat* battle = PlaceKind(kBattleStrategic);
    CVQUnit* bombers = AirGroup(kGermany, 3, 10);
    Join(*battle, bombers, true);
    battle->PrepareRound();
    // No enemy division: e = S - 2 = 8, 8 x -1 / 10 = -0.8, held at -0.75.
    ASSERT_TRUE(Record(*bombers->m_divisions[0], 32));
    EXPECT_NEAR(*Record(*bombers->m_divisions[0], 32), -0.75f, 1e-6f);
    for (const auto& d : bombers->m_divisions) {
        // Whatever the rows add up to, a bombing division keeps at least 0.01 of both factors, so
        // neither drops to zero or below.
        EXPECT_GE(d->m_roundAttack, 0.01f);
        EXPECT_GE(d->m_roundDefence, 0.01f);
    }
}

TEST_F(BombardmentSidesTest, ArtilleryRows) {
    // These settings come back in the table: 0.3 as the attacker's multiple, -0.2 as the
    // defender's and -1 for lack of supply.
    g_global->miscCombat[75] = 0.3f;
    g_global->miscCombat[12] = -0.2f;
    g_global->miscCombat[65] = 0.5f;
    g_global->miscCombat[21] = -1.0f;
    constexpr int kTraitJungle = 19;
    struct Case {
        const char* name;
        bool attacker;
        int terrain;
        bool outOfSupply;
        int digIn;
        float fort;
        int record;
        std::optional<float> value;
    };
    // Ten steps of digging in give 0.2, so a step counts 0.02. The fort of level 2 costs the
    // attacker 0.99 x 0.25 = 0.2475.
    const Case cases[] = {
        {"the attacker's multiple", true, kTerrainForest, false, 0, 0.0f, 41, 0.3f},
        {"the defender's multiple", false, kTerrainForest, false, 0, 0.0f, 41, -0.2f},
        {"out of supply", true, kTerrainForest, true, 0, 0.0f, 34, -1.0f},
        {"dug in counts twice", false, kTerrainForest, false, 10, 0.0f, 6, 0.2f},
        {"a fort only lowers the attacker", true, kTerrainForest, false, 0, 2.0f, 10, -0.99f * 0.25f},
        {"jungle is listed without the leader's bonus", true, kTerrainJungle, false, 0, 0.0f, 13, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProvince& province = (*m_map)[3];
        province.terrain = c.terrain;
        province.AddBuilding(kBuildingTypeLandFort, c.fort);
        CVQCombat* battle = PlaceKind(kBattleArtillery);
        // The guns stay in province 2, while the battle and its defenders are in province 3.
        CVQUnit* guns = Army(kGermany, 2, 1);
        CVQUnit* held = Army(kFrance, 3, 1);
        // The leader has the jungle trait in every case, yet the jungle row is expected at 0,
        // which shows that the trait adds nothing to artillery.
        guns->GetDefaultLeader().AddTrait(kTraitJungle);
        guns->m_inSupply = !c.outOfSupply;
        held->m_digIn = c.digIn;
        Join(*battle, guns, true);
        Join(*battle, held, false);
        battle->PrepareRound();
        // The row is looked up on the side that the case is about; the other side's rows are not
        // checked.
        const CDivision& d = *(c.attacker ? guns : held)->m_divisions[0];
        ASSERT_TRUE(Record(d, c.record).has_value());
        EXPECT_NEAR(*Record(d, c.record), *c.value, 1e-5f);
        if (c.outOfSupply) {
            // A row of -1 leaves 1 - 1 = 0, and the artillery factor may really reach 0, unlike
            // the bombing factors with their 0.01.
            EXPECT_EQ(d.m_roundAttack, 0.0f) << "an unsupplied gun deals nothing";
        }
        // Adding the negative size takes the fort away again, so forts do not pile up from case to
        // case.
        province.AddBuilding(kBuildingTypeLandFort, -c.fort);
        province.terrain = kTerrainForest;
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(BombardmentSidesTest, WeatherRowsReadEachSidesOwnColumn) {
    // Rain over the battles: every country's attacker column says -10 %, its defender column -30 %,
    // so a side that read the other's column would list the other figure.
    constexpr int kRainRecord = 21;
    const int attackColumn = CombatModifierKind(true, 1), defenceColumn = CombatModifierKind(false, 1);
    // Both numbers serve as indexes into the modifier table, so a negative one has to stop the
    // test here.
    ASSERT_GE(attackColumn, 0);
    ASSERT_GE(defenceColumn, 0);
    struct Case {
        const char* name;
        int battleType, province;
        bool air;  // bombers against an air group on the ground, else guns against an army
    };
    const Case cases[] = {
        {"artillery", kBattleArtillery, 3, false},
        {"naval bombing", kBattleSea, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*m_map)[c.province].weather = 2;
        CVQCombat* battle = PlaceKind(c.battleType, c.province);
        CVQUnit* attacker = c.air ? AirGroup(kGermany, c.province, 1) : Army(kGermany, 2, 1);
        CVQUnit* defender = c.air ? AirGroup(kFrance, c.province, 1) : Army(kFrance, 3, 1);
        for (const CVQUnit* unit : {attacker, defender}) {
            // The table belongs to a country and a division type, so the row is chosen by the
            // unit's owner and by the type of its first division.
            auto& row = Country(unit->m_owner).modifiers[unit->m_divisions[0]->m_type];
            // The table holds whole percentages: -10 here is listed as -0.1 in the division's
            // record.
            row[attackColumn] = -10;
            row[defenceColumn] = -30;
        }
        Join(*battle, attacker, true);
        Join(*battle, defender, false);
        battle->PrepareRound();
        const struct {
            const char* side;
            const CVQUnit* unit;
            float value;
        } sides[] = {{"attacker", attacker, -0.1f}, {"defender", defender, -0.3f}};
        // Both sides are checked in the same battle, since a mix-up of the columns could spoil one
        // side and leave the other right.
        for (const auto& s : sides) {
            const auto record = Record(*s.unit->m_divisions[0], kRainRecord);
            ASSERT_TRUE(record.has_value()) << s.side;
            EXPECT_NEAR(*record, s.value, 1e-6f) << s.side;
        }
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(BombardmentSidesTest, ArtilleryLeaderQualifiesByTheArmysOrganisedDivisions) {
    for (int n = 30; n <= 33; ++n) g_global->miscCombat[n] = 2.0f;  // land leaders command two
    CVQCombat* battle = PlaceKind(kBattleArtillery);
    CVQUnit* guns = Army(kGermany, 2, 3);
    // Three divisions stand in the army but two count. Were the broken one included, 3 would
    // exceed the limit of 2 and the leader would give no bonus.
    guns->m_divisions[2]->m_organisation = 0.2f;  // broken: not counted by the army
    CVQLeader& leader = guns->GetDefaultLeader();
    leader.m_kind = 0;
    leader.m_skill = 4;
    Join(*battle, guns, true);
    Join(*battle, Army(kFrance, 3, 1), false);
    battle->PrepareRound();
    const auto bonus = Record(*guns->m_divisions[0], 14);
    ASSERT_TRUE(bonus.has_value()) << "two counted divisions are within the limit of two";
    // Skill 4 gives 0.2, which is 0.05 for a point of skill.
    EXPECT_NEAR(*bonus, 0.2f, 1e-6f);
}

}  // namespace
