// The nuclear strike: which divisions a bomb destroys, who is hit, what the strike posts (dissent,
// industry floor, victory points, manpower) and that it reads everything before anything runs.
#include "CombatWorld.h"

#include "combat/Bombardment.h"
#include "world/Building.h"

#include <algorithm>

namespace {

class NuclearStrikeTest : public CCombatWorldTest {
protected:
    void SetUp() override {
        CCombatWorldTest::SetUp();
        SetWar(kGermany, kFrance);
    }

    // A strategic bombardment of province 4 (French, with a port) by one bomber carrying a bomb.
    CVQCombat* Strike(float damageFactor) {
        // This factor is the N of the cases below; it belongs to the bombing country, not to the
        // bomb.
        Country(kGermany).nuke_damage = damageFactor;
        // The shared id counter goes up first, so each battle gets an id of its own.
        ++g_nextDynamicId.id;
        std::unique_ptr<CVQCombat> made = MakeCombat(kBattleStrategic, g_nextDynamicId, 4);
        // The plain pointer is taken before release() empties the unique_ptr; from then on the
        // province's combat list holds the battle.
        CVQCombat* battle = made.get();
        (*m_map)[4].MakeCombatList().AddHead(made.release());
        m_bomber = AirGroup(kGermany, 4, 1);
        m_bomber->m_mission = std::make_unique<CMission>();
        m_bomber->m_mission->m_type = kMissionNuclear;
        m_bomber->m_mission->m_target = 4;
        m_bomber->m_divisions[0]->m_nuke = true;
        Join(*battle, m_bomber, true);
        return battle;
    }

    // A seed whose first draw / 32767 lies in [low, high).
    static uint32_t SeedFor(float low, float high) {
        for (uint32_t seed = 1; seed < 1000000; ++seed) {
            CRandomGenerator random(seed);
            const float r = static_cast<float>(random.Next()) / 32767.0f;
            if (r >= low && r < high) return seed;
        }
        return 0;
    }

    // Decodes the waiting events of one type in scheduler order without running them. Data must be
    // the type that belongs to the event, and the call has to come before the queue is run or
    // dropped.
    template <class Data>
    static std::vector<Data> Queued(int type) {
        std::vector<Data> found;
        g_scheduler.ForEach([&](const CVQEvent* event) {
            if (event && event->GetType() == type) found.push_back(DecodeEvent<Data>(*event));
        });
        return found;
    }

    CVQUnit* m_bomber = nullptr;
};

TEST_F(NuclearStrikeTest, ADivisionIsDestroyedOnlyWhenTheDamageReachesOne) {
    struct Case {
        const char* name;
        float N;
        float low, high;  // the first draw
        bool destroyed;
    };
    // With N = 1 even the highest draw leaves the division alive; the upper bound of 1.01 lets a
    // draw of exactly 1.0 count. With N = 2 the border lies at a draw of about 0.8, so the two
    // narrow windows sit on either side of it.
    const Case cases[] = {
        {"N = 1 at the highest draw", 1.0f, 0.999f, 1.01f, false},
        {"N = 2 at 0.8", 2.0f, 0.8f, 0.8003f, true},
        {"N = 2 at 0.79", 2.0f, 0.79f, 0.7999f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQCombat* battle = Strike(c.N);
        CVQUnit* army = Army(kFrance, 4, 1);
        // The ids are kept because the strike may delete the objects; afterwards they are looked
        // up by id, not through old pointers.
        const CVQID armyId = army->GetID();
        const CVQID division = army->m_divisions[0]->GetID();
        const uint32_t seed = SeedFor(c.low, c.high);
        ASSERT_NE(seed, 0u);
        battle->m_random.Seed(seed);
        battle->GetAttackers().NuclearStrike();
        // The strike only posts its effects; the division is lost when the queue runs.
        RunQueued();
        EXPECT_EQ(LookupDynamicObject(division) == nullptr, c.destroyed);
        if (!c.destroyed) {
            EXPECT_EQ(army->m_divisions[0]->m_organisation, 0.0f) << "all organisation is lost";
        }
        EXPECT_FALSE(m_bomber->m_divisions[0]->m_nuke) << "the bomb is used";
        CProvinceFixture::DeleteCombats();
        // The next case's strike finds only its own units.
        if (CVQUnit* unit = CVQUnit::Find(armyId)) Country(kFrance).DeleteUnit(unit);
        Country(kGermany).DeleteUnit(m_bomber);
        DropQueued();
    }
}

TEST_F(NuclearStrikeTest, TheBombersAreSparedAndEverythingElseInTheProvinceIsHit) {
    // A factor of 100, far above the 1 and 2 of the test before, is meant to take luck out of the
    // result.
    CVQCombat* battle = Strike(100.0f);
    CVQUnit* army = Army(kFrance, 4, 2);
    CVQUnit* enemyAir = AirGroup(kFrance, 4, 1);
    CVQUnit* ownAir = AirGroup(kGermany, 4, 1);
    CVQUnit* fleet = AddUnit(kUnitNaval, kFrance, kSea, 1, 21);
    (*m_map)[4].port->AddFleet(fleet);
    const CVQID armyId = army->GetID(), airId = enemyAir->GetID(), fleetId = fleet->GetID();
    battle->GetAttackers().NuclearStrike();
    RunQueued();
    EXPECT_EQ(CVQUnit::Find(armyId), nullptr) << "an emptied unit is deleted";
    EXPECT_EQ(CVQUnit::Find(airId), nullptr);
    // A sunk ship stays listed among the sunk; its emptied fleet goes.
    EXPECT_EQ(CVQUnit::Find(fleetId), nullptr) << "ships in port are hit";
    // The second German air group has not joined the battle and is spared as well, so being spared
    // does not depend on carrying the bomb.
    EXPECT_EQ(ownAir->m_divisions.size(), 1u);
    EXPECT_EQ(m_bomber->m_divisions.size(), 1u);
    if (CVQUnit* left = CVQUnit::Find(fleetId)) (*m_map)[4].port->RemoveFleet(left);
}

TEST_F(NuclearStrikeTest, TheStrikePostsWhatItReadBeforehand) {
    CProvince& province = (*m_map)[4];
    struct Case {
        const char* name;
        bool core;
        int points;
        float industry;
        int keypointEvents;
        float industryLoss;  // the industry event's amount
    };
    // Industry of 0.3 loses only 0.2, because 0.1 has to remain. Five victory points give one key
    // point event, a single point gives none. Without a core both dissent changes are 0.
    const Case cases[] = {
        {"a core province with victory points", true, 5, 0.3f, 1, -0.2f},
        {"one victory point: none taken", false, 1, 0.3f, 0, -0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        province.points = c.points;
        province.manpower = 100.0f;
        province.AddBuilding(kBuildingTypeIndustry, c.industry);
        Country(kFrance).nationalprovinces = c.core ? std::vector<int>{4} : std::vector<int>{};
        g_global->miscCombat[103] = 1.0f;
        g_global->miscCombat[105] = 1.0f;
        CVQCombat* battle = Strike(100.0f);
        Army(kFrance, 4, 1);
        // The queue is not run here, so the checks see what was posted while the province is still
        // unchanged.
        battle->GetAttackers().NuclearStrike();
        const auto dissent = Queued<CVQDissentEventData>(_CVQEVT_NUKEDISSENT_);
        ASSERT_EQ(dissent.size(), 2u) << "the owner's and the bomber's";
        EXPECT_EQ(dissent[0].change == 0.0f, !c.core);
        // The bomber's country gets nine tenths of the owner's change with the opposite sign: 5000
        // for the owner means -4500 for the bomber.
        EXPECT_NEAR(dissent[1].change, -0.9f * dissent[0].change, 1e-3f);
        if (c.core) {
            EXPECT_NEAR(dissent[0].change, 100.0f * 100.0f * 0.5f, 1e-2f) << "the manpower before the strike";
        }
        const auto industry = Queued<CVQAddBuildingEvenData>(_CVQEVT_ADD_BUILDING_);
        ASSERT_FALSE(industry.empty());
        EXPECT_EQ(industry[0].buildingType, kBuildingTypeIndustry);
        EXPECT_NEAR(industry[0].amount, c.industryLoss, 1e-5f) << "at least 0.1 is kept";
        EXPECT_EQ(static_cast<int>(Queued<CVQProvinceKeypointsData>(_CVQEVT_PROVINCE_KEYPOINTS_).size()),
                  c.keypointEvents);
        const auto manpower = Queued<CVQProvinceIncomeData>(_CVQEVT_CHANGE_MANPOWER_PROVINCE_);
        ASSERT_EQ(manpower.size(), 1u);
        // The change is negative, so this asks for a loss of at least 2500.
        EXPECT_LE(manpower[0].change, -100.0f * 0.25f * 100.0f);
        // The posted loss never ran, so the full amount is taken off again; otherwise the next
        // case would start from 0.6 instead of 0.3.
        province.AddBuilding(kBuildingTypeIndustry, -c.industry);
        CProvinceFixture::DeleteCombats();
        DropQueued();
    }
}

TEST_F(NuclearStrikeTest, AStrategicRoundWithABombStrikesAndEndsWithoutAReport) {
    CVQCombat* battle = Strike(1.0f);
    Army(kFrance, 4, 1);
    // Taken before the round, because the battle may be gone afterwards.
    const CVQID id = battle->GetID();
    Start(*battle);
    AdvanceHours(1);
    // Either outcome is accepted: the battle has been removed, or it still exists and is marked as
    // ended.
    EXPECT_TRUE(!CVQCombat::Find(id) || battle->IsEnded());
    bool report = false;
    g_scheduler.ForEach([&](const CVQEvent* event) {
        // Only events flagged reportOnly count; a bombardment event that carries damage would not
        // fail the test.
        if (event && event->GetType() == _CVQEVT_BOMBARD_DAMAGE_ && DecodeEvent<CVQBombardData>(*event).reportOnly)
            report = true;
    });
    EXPECT_FALSE(report);
    EXPECT_FALSE(m_bomber->m_divisions[0]->m_nuke);
}

}  // namespace
