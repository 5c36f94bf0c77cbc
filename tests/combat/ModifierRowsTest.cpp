// The modifier rows of land and air divisions: which rows apply, their values, the order in
// which they fold into the two fire factors; stacking; the combat-event roll; shore support.
#include "CombatWorld.h"

#include <algorithm>

namespace {

// Trait numbers are bit positions: a leader holds one when m_traits has the bit 1 << number set.
constexpr int kTraitJungle = 19, kTraitOffDoc = 2;

// The battle tests share one path: set the world's numbers, place a battle, join units to its two
// sides, call PrepareRound once, then read the rows and factors it left on a division. The numbers
// must be in place before PrepareRound, which turns them into rows.
class ModifierRowsTest : public CCombatWorldTest {
protected:
    // Returns the first row of that kind, or null when the kind is not listed, which the tests use
    // to tell a missing row from one worth 0. The pointer leads into the division's own list, so
    // read it before the round is prepared again or the unit goes away.
    static const std::pair<int, float>* Row(const CDivision& d, int kind) {
        for (const auto& row : d.m_battleModifiers)
            if (row.first == kind) return &row;
        return nullptr;
    }

    // A one-division attacker in province 3 that came from province 2, and a defender.
    CVQLandCombat* AttackIn3(CVQUnit*& attacker) {
        // The attacker stands in the battle province itself, so m_prevprov alone tells where it
        // came from. The unit is handed back through the reference because the rows are read from
        // its divisions after PrepareRound, which the caller must still call.
        CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_log);
        attacker = Army(kGermany, 3, 1);
        attacker->m_prevprov = 2;
        Join(*battle, attacker, true);
        Join(*battle, Army(kFrance, 3, 1), false);
        return battle;
    }

    std::vector<int> m_log;
};

TEST_F(ModifierRowsTest, TerrainRowsWithAndWithoutTheLeadersTrait) {
    SetWar(kGermany, kFrance);
    // Value of the trait's bonus. It shows up in the attack factor only: 1 - 0.2 = 0.8 without the
    // trait, 0.8 + 0.1 = 0.9 with it, while the terrain row itself stays at -0.2.
    g_global->miscCombat[65] = 0.1f;
    struct Case {
        const char* name;
        int terrain;
        int column;  // the attacker's column of that terrain
        int trait;
        int kind;
        float attackFactor;
    };
    // The column indexes the country's modifiers and the kind indexes the division's rows; the two
    // numberings differ, as with jungle's column 11 and kind 13. Trait 21 shows that merely having
    // a trait is not enough.
    const Case cases[] = {
        {"jungle", kTerrainJungle, 11, -1, 13, 0.8f},
        {"jungle with the jungle trait", kTerrainJungle, 11, kTraitJungle, 13, 0.9f},
        {"jungle with another trait", kTerrainJungle, 11, 21, 13, 0.8f},
        {"forest", kTerrainForest, 10, -1, 9, 0.8f},
        {"plains", kTerrainClear, 17, -1, 27, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*m_map)[3].SetTerrain(c.terrain);
        // Country modifiers are whole percentages, so -20 becomes a row of -0.2.
        Country(kGermany).modifiers[0][c.column] = -20;
        CVQUnit* attacker = nullptr;
        CVQLandCombat* battle = AttackIn3(attacker);
        // A trait of -1 means none; it must not reach the shift, as shifting by a negative count
        // is undefined.
        attacker->GetDefaultLeader().m_traits = c.trait >= 0 ? 1 << c.trait : 0;
        battle->PrepareRound();
        const CDivision& d = *attacker->m_divisions[0];
        const auto* row = Row(d, c.kind);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->second, -0.2f);
        EXPECT_NEAR(d.m_roundAttack, c.attackFactor, 1e-5f);
        // Terrain weighs on the attack factor alone; the defence factor stays at 1.
        EXPECT_NEAR(d.m_roundDefence, 1.0f, 1e-5f);
        // Put back by hand, since the country outlives the pass: a column left at -20 would still
        // be set when later cases run. The battle goes too, so that the next case places a new one
        // in province 3.
        Country(kGermany).modifiers[0][c.column] = 0;
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, NightRowIsTheCountrysPercentageAsAFraction) {
    SetWar(kGermany, kFrance);
    // An hour at which the battle province lies in darkness.
    CGameDate date = GetCurrentDate();
    // Steps on from the current date an hour at a time and stops at the first dark hour. After 24
    // steps without one the loop simply ends, hence the assertion that follows.
    for (int hour = 0; hour < 24 && !CProvince::GetNightState(&(*m_map)[3], date); ++hour) date.AddHours(1);
    ASSERT_TRUE(CProvince::GetNightState(&(*m_map)[3], date));
    // The clock has to be moved before PrepareRound, as the night row depends on the hour of the
    // round.
    g_gameClock->SetDate(date);
    Country(kGermany).modifiers[0][6] = -30;  // the attacker's night column
    CVQUnit* attacker = nullptr;
    CVQLandCombat* battle = AttackIn3(attacker);
    battle->PrepareRound();
    const CDivision& d = *attacker->m_divisions[0];
    const auto* row = Row(d, 19);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->second, -0.3f);
    EXPECT_NEAR(d.m_roundAttack, 0.7f, 1e-5f);
    Country(kGermany).modifiers[0][6] = 0;
}

TEST_F(ModifierRowsTest, WeatherRowReadsEachSidesOwnColumn) {
    SetWar(kGermany, kFrance);
    (*m_map)[3].weather = 2;  // rain: listed as kind 21
    // Both countries get both columns, with different values. A side that read the other side's
    // column would show -0.3 instead of -0.1 or the reverse, whichever country it belongs to.
    for (int country : {kGermany, kFrance}) {
        Country(country).modifiers[0][CombatModifierKind(true, 1)] = -10;
        Country(country).modifiers[0][CombatModifierKind(false, 1)] = -30;
    }
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_log);
    CVQUnit* attacker = Army(kGermany, 3, 1);
    CVQUnit* defender = Army(kFrance, 3, 1);
    attacker->m_prevprov = 2;
    Join(*battle, attacker, true);
    Join(*battle, defender, false);
    battle->PrepareRound();
    const struct {
        const char* name;
        const CVQUnit* unit;
        float value;
    } cases[] = {{"attacker", attacker, -0.1f}, {"defender", defender, -0.3f}};
    for (const auto& c : cases) {
        // Both sides list rain under the same kind, 21; only the column behind the value depends
        // on the side.
        const auto* row = Row(*c.unit->m_divisions[0], 21);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_FLOAT_EQ(row->second, c.value) << c.name;
    }
}

TEST_F(ModifierRowsTest, EnvelopmentGrowsWithTheProvincesAttackedFrom) {
    SetWar(kGermany, kFrance);
    g_global->miscCombat[19] = 0.1f;
    struct Case {
        std::vector<int> provinces;
        float value;  // 0: no row
    };
    // The value does not grow evenly with the list: two provinces give no row, three give the
    // setting once (0.1) and four give it three times (0.3).
    const Case cases[] = {{{3, 2}, 0.0f}, {{3, 2, 4}, 0.1f}, {{3, 2, 4, 1}, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provinces.size());
        CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_log);
        std::vector<CVQUnit*> attackers;
        for (int p : c.provinces) {
            attackers.push_back(Army(kGermany, p, 1));
            // Set for all the armies, including those standing outside the battle province.
            attackers.back()->m_prevprov = 2;
            Join(*battle, attackers.back(), true);
        }
        Join(*battle, Army(kFrance, 3, 1), false);
        battle->PrepareRound();
        const auto* row = Row(*attackers[0]->m_divisions[0], 8);
        // An exact comparison is enough here, because the value is the literal from the table and
        // not a computed one.
        if (c.value == 0.0f) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_NEAR(row->second, c.value, 1e-5f);
        }
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, FortRowIsHeldAtMinusPointNinetyNineAndNeverPositive) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        float fortValue;  // combat value 21
        bool listed;
        float value;
    };
    // With five levels the products are 5 x -0.05 = -0.25, 5 x -0.5 = -2.5, held at -0.99, and 5 x
    // 0.05 = 0.25, which is cut to 0 and so leaves no row.
    const Case cases[] = {
        {"a fort of 5 at -0.05 a level", -0.05f, true, -0.25f},
        {"held at -0.99", -0.5f, true, -0.99f},
        {"a positive value becomes 0, unlisted", 0.05f, false, 0.0f},
    };
    (*m_map)[3].AddBuilding(kBuildingTypeLandFort, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_global->miscCombat[21] = c.fortValue;
        CVQUnit* attacker = nullptr;
        CVQLandCombat* battle = AttackIn3(attacker);
        battle->PrepareRound();
        const CDivision& d = *attacker->m_divisions[0];
        const auto* row = Row(d, 10);
        EXPECT_EQ(row != nullptr, c.listed);
        if (row) {
            EXPECT_NEAR(row->second, c.value, 1e-5f);
        }
        // Checked whether or not a row is listed: the attacker's defence factor is 0.75, 0.01 and
        // 1 in the three cases. The limit of -0.99 is what keeps it above zero.
        EXPECT_NEAR(d.m_roundDefence, 1.0f + c.value, 1e-5f);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, DugInRowIsTheDefendersHoursAHundredthEach) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        int attackerHours, defenderHours;
        bool listed;
        float value;
    };
    // Ten hours at a hundredth each make 0.1. In the last case only the attacker has hours, so a
    // row on either side would mean that they were counted.
    const Case cases[] = {
        {"ten hours dug in", 0, 10, true, 0.1f},
        {"not dug in: no row", 0, 0, false, 0.0f},
        {"an attacker's own digging counts for nothing", 20, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_log);
        CVQUnit* attacker = Army(kGermany, 3, 1);
        CVQUnit* defender = Army(kFrance, 3, 1);
        attacker->m_digIn = c.attackerHours;
        defender->m_digIn = c.defenderHours;
        Join(*battle, attacker, true);
        Join(*battle, defender, false);
        battle->PrepareRound();
        // Holds in all the cases, as the row belongs to the defender alone.
        EXPECT_EQ(Row(*attacker->m_divisions[0], 6), nullptr);
        const auto* row = Row(*defender->m_divisions[0], 6);
        EXPECT_EQ(row != nullptr, c.listed);
        if (row) {
            EXPECT_NEAR(row->second, c.value, 1e-6f);
        }
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, RiverRowIsListedEvenAtZero) {
    SetWar(kGermany, kFrance);
    // The attacker stands in province 1, so its way into the battle province 3 leads over this
    // river link. AttackIn3 would not do, as it puts the attacker in province 3 already.
    m_map->Link(1, 3, kAdjacencyRiver);
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_log);
    CVQUnit* attacker = Army(kGermany, 1, 1);
    Join(*battle, attacker, true);
    Join(*battle, Army(kFrance, 3, 1), false);
    battle->PrepareRound();
    const auto* row = Row(*attacker->m_divisions[0], 22);
    ASSERT_NE(row, nullptr);
    // Unlike the fort and dug-in rows, which vanish at 0, this one stays listed, and the battle
    // marks the kind as seen.
    EXPECT_EQ(row->second, 0.0f);
    EXPECT_EQ(battle->m_roundModifierSeen[22], 1);
}

// A leader commands the army's divisions fit to fight: a broken division does not count against
// the command limit for the leader's own rows nor for combined arms.
TEST_F(ModifierRowsTest, LandLeaderQualifiesByTheArmysOrganisedDivisions) {
    SetWar(kGermany, kFrance);
    for (int n = 30; n <= 33; ++n) g_global->miscCombat[n] = 2.0f;  // land leaders command two
    g_global->miscCombat[13] = 0.1f;                                  // the attacker's combined arms
    struct Case {
        const char* name;
        float thirdOrganisation;
        bool qualifies;
    };
    // The limit is two. Three fit divisions exceed it, so neither row appears; with the third at
    // 0.2 organisation only two count, and both rows do.
    const Case cases[] = {{"three fit divisions", 30.0f, false}, {"the third one broken", 0.2f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_log);
        CVQUnit* attacker = Army(kGermany, 3, 3);
        attacker->m_prevprov = 2;
        attacker->m_divisions[0]->m_softness = 50.0f;  // half hard: a combined-arms share of 1
        attacker->m_divisions[2]->m_organisation = c.thirdOrganisation;
        CVQLeader& leader = attacker->GetDefaultLeader();
        leader.m_kind = 0;
        leader.m_skill = 4;
        Join(*battle, attacker, true);
        Join(*battle, Army(kFrance, 3, 1), false);
        battle->PrepareRound();
        // The rows are read from the first division, a fit one in both cases, so what changes is
        // the army's count and not the division's own state.
        const CDivision& d = *attacker->m_divisions[0];
        const auto* bonus = Row(d, 14);
        EXPECT_EQ(bonus != nullptr, c.qualifies);
        if (bonus) {
            // The combined-arms setting times the share: 0.1 x 1 = 0.1.
            EXPECT_NEAR(bonus->second, 0.1f, 1e-6f);
        }
        // The leader's own row is checked for presence only, and must come and go together with
        // the combined-arms row.
        EXPECT_EQ(Row(d, 44) != nullptr, c.qualifies);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, StackingShareAgainstCombatValue94) {
    struct Case {
        float cv94;
        int divisions;
        float share;
    };
    // The counts 1, 3, 6 and 10 are running sums of 1, 2, 3 and 4, and the share rises by 2 at
    // each step: 10 = 1 + 2 + 3 + 4 is the fourth step, so 4 x 2 = 8. A setting of 0 or below
    // gives a share of 0.
    const Case cases[] = {{0.5f, 1, 2.0f}, {0.5f, 3, 4.0f}, {0.5f, 6, 6.0f}, {0.5f, 10, 8.0f},
                          {0.0f, 10, 0.0f}, {-1.0f, 10, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cv94) + " " + std::to_string(c.divisions));
        g_global->miscCombat[94] = c.cv94;
        EXPECT_NEAR(StackingShare(c.divisions), c.share, 1e-5f);
    }
}

TEST_F(ModifierRowsTest, AirRowsAddTheLeaderBonusAndGiveDoctrineToTheAttackerOnly) {
    SetWar(kGermany, kFrance);
    g_global->miscCombat[34] = 10.0f;  // air leaders of rank 0 command ten divisions
    // The outnumbering setting is switched on, so the missing row 32 at the end is due to the
    // equal numbers and not to a setting of 0.
    g_global->miscCombat[28] = -1.0f;
    (*m_map)[3].weather = 2;           // rain
    CVQAirCombat* battle = PlaceBattle<CVQAirCombat>(3, m_log);
    CVQUnit* attacker = AirGroup(kGermany, 3, 1);
    CVQUnit* defender = AirGroup(kFrance, 3, 1);
    for (CVQUnit* unit : {attacker, defender}) {
        CVQLeader& leader = unit->GetDefaultLeader();
        leader.m_kind = 2;
        leader.m_rank = 0;
        leader.m_skill = 5;
        // Both leaders hold the doctrine trait, so its absence from the defender's rows can only
        // come from the side it fights on.
        leader.m_traits = 1 << kTraitOffDoc;
    }
    const int rainColumn = CombatModifierKind(true, 1);  // the attacker's rain column
    // The column is used as an array index below, so a negative one has to stop the test here.
    ASSERT_GE(rainColumn, 0);
    // Air divisions read their modifiers from entry 12 of the first index, where the armies above
    // use entry 0.
    Country(kGermany).modifiers[12][rainColumn] = -10;
    Country(kGermany).modifiers[12][CombatModifierKind(false, 1)] = 40;  // read by a defender only
    Join(*battle, attacker, true);
    Join(*battle, defender, false);
    battle->PrepareRound();
    const CDivision& a = *attacker->m_divisions[0];
    const CDivision& d = *defender->m_divisions[0];
    // (1 - 0.1) + 5 x 0.02, then the attacker's doctrine: 1.0 x 1.1, then no mission: x 1.1.
    EXPECT_NEAR(a.m_roundDefence, 1.21f, 1e-5f);
    ASSERT_NE(Row(a, 21), nullptr);
    // Both factors come to 1.21, by different routes: 1.0 x 1.1 x 1.1 for the attacker and 1.1 x
    // 1.1 for the defender. The factors alone would not show who got the doctrine, so the rows are
    // checked as well.
    EXPECT_NE(Row(a, 29), nullptr);
    EXPECT_EQ(Row(d, 29), nullptr) << "no doctrine in defence";
    EXPECT_NEAR(d.m_roundDefence, 1.21f, 1e-5f) << "1 + 0.1 leader bonus, no doctrine, x 1.1 mission";
    EXPECT_EQ(Row(a, 32), nullptr) << "equal numbers: no outnumbering row";
}

TEST_F(ModifierRowsTest, AirOutnumberingIsHeldAtMinusPointSeventyFourAndFactorsStayAboveAHundredth) {
    SetWar(kGermany, kFrance);
    g_global->miscCombat[28] = -1.0f;
    // Multiplied by the dissent of 100 this gives -0.99, which leaves 0.01 of the factor before
    // the mission's 1.1.
    g_global->miscCombat[23] = -0.0099f;
    Country(kGermany).dissent = 100.0f;
    CVQAirCombat* battle = PlaceBattle<CVQAirCombat>(3, m_log);
    // Ten divisions against one, enough to drive the outnumbering row to its limit.
    CVQUnit* attacker = AirGroup(kGermany, 3, 10);
    Join(*battle, attacker, true);
    Join(*battle, AirGroup(kFrance, 3, 1), false);
    battle->PrepareRound();
    const CDivision& a = *attacker->m_divisions[0];
    const auto* row = Row(a, 32);
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->second, -0.74f, 1e-5f);
    EXPECT_GE(a.m_roundAttack, 0.01f);
    EXPECT_GE(a.m_roundDefence, 0.01f);
    EXPECT_NEAR(a.m_roundDefence, 0.011f, 1e-5f) << "dissent of -0.99 leaves a hundredth, x 1.1 mission";
}

TEST_F(ModifierRowsTest, AirMissionRowFollowsTheMissionsEfficiency) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        int mission;
        float efficiency;
        float row;  // 0: not listed
    };
    // Efficiency moves the row for a fitting mission: 150 % gives 0.2, and 50 % brings it down to
    // 0, unlisted. A mission that does not fit counts like none, so its 300 % has no effect and
    // the row stays at 0.1.
    const Case cases[] = {
        {"no mission", kMissionNone, 1.0f, 0.1f},
        {"air superiority at 150 %", 9, 1.5f, 0.2f},
        {"air superiority at 50 %", 9, 0.5f, 0.0f},
        {"ground attack does not fit an air battle", 10, 3.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQAirCombat* battle = PlaceBattle<CVQAirCombat>(3, m_log);
        CVQUnit* attacker = AirGroup(kGermany, 3, 1);
        if (c.mission != kMissionNone)
            attacker->GetMission().Assign(c.mission, 3, 0, 0.25f, true, true, CGameDate(), CGameDate());
        Country(kGermany).mission_efficiency[c.mission] = c.efficiency;
        Join(*battle, attacker, true);
        Join(*battle, AirGroup(kFrance, 3, 1), false);
        battle->PrepareRound();
        const CDivision& a = *attacker->m_divisions[0];
        const auto* row = Row(a, 48);
        if (c.row == 0.0f) {
            EXPECT_EQ(row, nullptr);
            EXPECT_NEAR(a.m_roundDefence, 1.0f, 1e-5f);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_NEAR(row->second, c.row, 1e-5f);
            EXPECT_NEAR(a.m_roundDefence, 1.0f + c.row, 1e-5f);
        }
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, CombatEventRollNeedsASkilledLeaderAndNoRunningEvent) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        int skill;
        int running;  // the battle's combat event before the roll
        int least, most;  // events fired over the seeds
    };
    // A running value of -1 means no event. A chance of one in ten gives about 100 events over
    // 1000 seeds, so 50 to 150 leaves wide room for chance.
    const Case cases[] = {
        {"skill 0 never", 0, -1, 0, 0},
        {"skill 10: one roll in ten", 10, -1, 50, 150},
        {"a running event blocks the roll", 10, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* attacker = nullptr;
        CVQLandCombat* battle = AttackIn3(attacker);
        attacker->GetDefaultLeader().m_skill = c.skill;
        attacker->GetDefaultLeader().m_countryId = kGermany;
        Country(kGermany).ambush = 1.0f;  // the first kind always fires once rolled
        // This test never calls PrepareRound; it names the side's leader itself, after the skill
        // is set, and calls the roll directly.
        battle->GetAttackers().SetLeader(&attacker->GetCommander());
        int fired = 0;
        for (uint32_t seed = 1; seed <= 1000; ++seed) {
            // Reset for each seed, because an event that fired stays on the battle and would block
            // the later rolls.
            battle->m_combatEvent = c.running;
            battle->m_random.Seed(seed);
            battle->GetAttackers().RollCombatEvents();
            // A fired event is seen as a change from the starting value, and must be kind 0, the
            // one whose chance was set to 1. In the blocked case the 3 has to survive untouched.
            if (battle->m_combatEvent != c.running) {
                EXPECT_EQ(battle->m_combatEvent, 0);
                ++fired;
            }
        }
        EXPECT_GE(fired, c.least);
        EXPECT_LE(fired, c.most);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(ModifierRowsTest, ShoreSupportIsCappedAtCombatValue10) {
    SetWar(kGermany, kFrance);
    g_global->miscCombat[9] = 1.0f;
    struct Case {
        float shoreValue;
        float cap;
        float support;
    };
    // In the first case the sum of 1.0 is under the cap of 2.0 and passes unchanged; in the second
    // a single division's 5.0 is already over it, so the result is the cap itself.
    const Case cases[] = {{0.5f, 2.0f, 1.0f}, {5.0f, 2.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shoreValue);
        g_global->miscCombat[10] = c.cap;
        CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 2, 21);
        for (auto& d : fleet->m_divisions) d->m_shoreBombardment = c.shoreValue;
        // The mission is built by hand, with province 4 as its target. The fleet itself lies at
        // sea, so the support comes through the mission's target and not through the fleet's own
        // position.
        fleet->m_mission = std::make_unique<CMission>();
        fleet->m_mission->m_type = kMissionShoreBombardment;
        fleet->m_mission->m_target = 4;
        CVQUnit* army = Army(kFrance, 4, 1);
        EXPECT_NEAR(SumNavalSupportForProvince(4, *army), c.support, 1e-5f);
        // Removed so that the next case counts only its own fleet; otherwise this one would still
        // be bombarding province 4.
        Country(kGermany).DeleteUnit(fleet);
    }
}

}  // namespace
