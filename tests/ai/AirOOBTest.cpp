// The air order of battle: which task force of which type each division is put into.
#include "AirWorld.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace air_world;

class AirOOBTest : public CAirWorldTest {
protected:
    // The sizes come in the order in which the planner formed the task forces, so the expected
    // lists depend on that order too.
    std::vector<int> Sizes(const CAirOOBPlanner& planner) {
        std::vector<int> sizes;
        for (const auto& desired : planner.GetDesired()) sizes.push_back(static_cast<int>(desired->divisions.size()));
        return sizes;
    }
};

TEST_F(AirOOBTest, OneDivisionGoesToTheBestAveragingTypeTheEarlierOnATie) {
    struct Case {
        CAirTaskForceType first, second;
        const char* expected;
    };
    // The division brings 10 for the first weight and 5 for the second, so fighters win in either
    // order. On a tie the later type does not displace the earlier one, and a negative average can
    // still be the best.
    const Case cases[] = {
        {Type("fighters", 1.0f, 0.0f), Type("bombers", 0.0f, 1.0f), "fighters"},
        {Type("bombers", 0.0f, 1.0f), Type("fighters", 1.0f, 0.0f), "fighters"},
        {Type("first", 1.0f, 0.0f), Type("second", 1.0f, 0.0f), "first"},
        // A division nobody wants still seeds a task force of the least bad type.
        {Type("bad", -1.0f, 0.0f), Type("worse", -2.0f, 0.0f), "bad"},
    };
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 10.0f, 5.0f}});
    for (const Case& c : cases) {
        Types() = {c.first, c.second};
        CAirOOBPlanner planner(AI(kFirst));
        planner.Update(AI(kFirst));
        ASSERT_EQ(planner.GetDesired().size(), 1u) << c.expected;
        EXPECT_EQ(planner.GetDesired()[0]->type->name, c.expected);
        // The division points at an object held by the planner, which ends with this iteration;
        // the next planner's update has to replace the pointer.
        EXPECT_EQ(unit.m_divisions[0]->m_desiredTaskForce, planner.GetDesired()[0].get());
        EXPECT_TRUE(planner.GetPool().empty());
    }
}

TEST_F(AirOOBTest, ADivisionThatLowersTheTotalFormsItsOwnTaskForce) {
    // The range term counts every member at the task force's shortest range.
    Types() = {Type("ranged", 0.0f, 0.0f, {}, 1.0f)};
    struct Case {
        float secondRange;
        std::vector<int> sizes;
    };
    // Alone the first division counts its range of 1000. With a partner of range 100 both count
    // 100, a total of 200, so they stay apart. With a partner of 1000 the total rises to 2000 and
    // they join.
    const Case cases[] = {{100.0f, {1, 1}}, {1000.0f, {2}}};
    for (const Case& c : cases) {
        m_units.clear();
        AI(kFirst).GetUnitList().RemoveAll();
        AddAir(kFirst, 2, {{12, 0.0f, 0.0f, 1000.0f}, {12, 0.0f, 0.0f, c.secondRange}});
        CAirOOBPlanner planner(AI(kFirst));
        planner.Update(AI(kFirst));
        EXPECT_EQ(Sizes(planner), c.sizes) << c.secondRange;
    }
}

TEST_F(AirOOBTest, ATaskForceTakesNoMoreThanOneUnitHolds) {
    // Each further equal division raises the total, so only this limit of 2 can close the first
    // task force.
    g_global->miscCombat[kMergeLimitValue] = 2.0f;
    Types() = {Type("fighters", 1.0f, 0.0f)};
    AddAir(kFirst, 2, {{12, 5.0f}, {12, 5.0f}, {12, 5.0f}});
    CAirOOBPlanner planner(AI(kFirst));
    planner.Update(AI(kFirst));
    EXPECT_EQ(Sizes(planner), (std::vector<int>{2, 1}));
}

TEST_F(AirOOBTest, WithoutTypesTheBuildEndsAndThePoolStaysUnplaced) {
    Types().clear();
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 5.0f}, {12, 5.0f}});
    CAirOOBPlanner planner(AI(kFirst));
    planner.Update(AI(kFirst));
    EXPECT_TRUE(planner.GetDesired().empty());
    // With nothing to place them in, the build must stop although the pool is not empty, and the
    // divisions keep no task force.
    EXPECT_EQ(planner.GetPool().size(), 2u);
    EXPECT_EQ(unit.m_divisions[0]->m_desiredTaskForce, nullptr);
}

TEST_F(AirOOBTest, OnlyARestampOfTheTypesRebuilds) {
    Types() = {Type("fighters", 1.0f, 0.0f)};
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 5.0f}, {12, 5.0f}});
    CAirOOBPlanner planner(AI(kFirst));
    planner.Update(AI(kFirst));
    const CDesiredAirTaskForce* before = unit.m_divisions[0]->m_desiredTaskForce;
    ASSERT_NE(before, nullptr);

    // The planner scores with its own copies of the types, so a change to the country's data alone
    // goes unnoticed.
    Types()[0].airkillpowerweight = 7.0f;
    planner.Refresh(AI(kFirst));
    EXPECT_EQ(planner.GetUpdateCount(), 1);
    EXPECT_EQ(planner.GetTypes()[0]->airkillpowerweight, 1.0f) << "the copy stays until the stamp changes";

    AI(kFirst).ai->airMarshal.taskForceTypesDate = CGameDate(0, 1, 0, 1939);
    planner.Refresh(AI(kFirst));
    EXPECT_EQ(planner.GetUpdateCount(), 2);
    EXPECT_EQ(planner.GetTypes()[0]->airkillpowerweight, 7.0f);
    ASSERT_EQ(planner.GetDesired().size(), 1u);
    // The rebuild must point every division at the new task force, not at the one from before.
    for (const auto& division : unit.m_divisions) EXPECT_EQ(division->m_desiredTaskForce, planner.GetDesired()[0].get());

    // A new division is a change too; an unchanged count is not.
    planner.Refresh(AI(kFirst));
    EXPECT_EQ(planner.GetUpdateCount(), 2);
    AddAir(kFirst, 3, {{12, 5.0f}});
    planner.Refresh(AI(kFirst));
    EXPECT_EQ(planner.GetUpdateCount(), 3);
}

// The grouping worked out from the divisions themselves, each score asked afresh: what the
// rebuild must give however it keeps its lookups.
struct SOobReferenceGroup {
    std::string type;
    std::vector<CVQID> divisions;
    // The comparison depends on order: the same groups formed in another sequence, or the same
    // divisions picked in another sequence, count as different.
    bool operator==(const SOobReferenceGroup&) const = default;
};

// From the planner this takes only the types and the list of divisions, never its groups. Each
// round grows one candidate group per type, keeps the one with the best average and removes its
// divisions from the pool, until the pool is empty or no type yields a group.
std::vector<SOobReferenceGroup> OobGroupsScoredAfresh(const CAirOOBPlanner& planner) {
    const auto score = [](const CAirTaskForceType& type, const std::vector<CVQID>& ids, float range) {
        float total = 0.0f;
        for (const CVQID& id : ids) total += type.ScoreDivision(*FindDivision(id), range);
        return total;
    };
    std::vector<CVQID> pool = planner.GetAirDivisions();
    std::vector<SOobReferenceGroup> groups;
    while (!pool.empty()) {
        float best = -999999.0f;
        SOobReferenceGroup chosen;
        for (const auto& type : planner.GetTypes()) {
            std::vector<CVQID> group;
            float range = CDesiredAirTaskForce::kNoMinimum;
            for (;;) {
                // An empty group starts from the lowest float, so even a division with a negative
                // score can seed it. Ordinary scores vanish beside a number that large: all
                // candidates show the same gain, and the first one in the pool becomes the seed.
                const float current = group.empty() ? -std::numeric_limits<float>::max() : score(*type, group, range);
                float bestGain = 0.0f;
                const CVQID* pick = nullptr;
                for (const CVQID& id : pool) {
                    if (std::find(group.begin(), group.end(), id) != group.end()) continue;
                    const CDivision& division = *FindDivision(id);
                    // Once the group is full every candidate gets this huge penalty, no gain is
                    // left and the group closes.
                    const float with = static_cast<int>(group.size()) >= AirDivisionsPerUnitLimit()
                                           ? -9999999.0f
                                           : [&] {
                                                 // A candidate with a shorter range pulls the whole
                                                 // group down to it, so the members already chosen
                                                 // are scored again at the new range.
                                                 const float r = std::min(range, EffectiveAirRange(division));
                                                 return type->ScoreDivision(division, r) + score(*type, group, r);
                                             }();
                    // The gain must be above zero and above the best so far. A division that adds
                    // nothing stays out, and among equals the earlier one in the pool is taken.
                    if (with - current > bestGain) {
                        bestGain = with - current;
                        pick = &id;
                    }
                }
                if (!pick) break;
                range = std::min(range, EffectiveAirRange(*FindDivision(*pick)));
                group.push_back(*pick);
            }
            // Groups grow by their total but compete by their average, so a large group does not
            // win by size alone.
            const float average = group.empty() ? 0.0f : score(*type, group, range) / static_cast<float>(group.size());
            if (average > best) {
                best = average;
                chosen = {type->name, group};
            }
        }
        if (chosen.divisions.empty()) break;
        for (const CVQID& id : chosen.divisions) std::erase(pool, id);
        groups.push_back(chosen);
    }
    return groups;
}

TEST_F(AirOOBTest, ARebuildGroupsAsScoringEachDivisionAfreshDoes) {
    Types() = {Type("fighters", 1.0f, -0.25f, {}, 0.004f), Type("bombers", -0.5f, 1.0f, {}, 0.008f),
               Type("ranged", 0.1f, 0.1f, {}, 0.02f)};
    // Wings of differing strengths and ranges, more than one unit may hold of a kind.
    for (int u = 0; u < 6; ++u) {
        const auto f = static_cast<float>(u);
        // From the first unit to the last the ranges run from 600 up to 950, from 900 down to 700
        // and from 500 up to 1000, with one fixed at 750. The shortest range of a group therefore
        // depends on who has joined it.
        AddAir(kFirst, 2,
               {{12, 3.0f + f, 1.0f, 600.0f + 70.0f * f}, {13, 1.0f, 2.0f + f, 900.0f - 40.0f * f},
                {14, 0.5f * f, 4.0f - 0.5f * f, 750.0f}, {12, 5.0f - f, 0.25f * f, 500.0f + 100.0f * f}});
    }
    CAirOOBPlanner planner(AI(kFirst));
    planner.Update(AI(kFirst));
    std::vector<SOobReferenceGroup> built;
    for (const auto& desired : planner.GetDesired()) built.push_back({desired->type->name, desired->divisions});
    const std::vector<SOobReferenceGroup> expected = OobGroupsScoredAfresh(planner);
    ASSERT_GE(expected.size(), 6u);  // the limit of 4 a unit splits 24 wings
    EXPECT_TRUE(built == expected);
    for (const auto& desired : planner.GetDesired())
        for (const CVQID& id : desired->divisions) EXPECT_EQ(FindDivision(id)->m_desiredTaskForce, desired.get());
}

// The wings start with 1 for the fighters' weight and 3 for the bombers', so the planner built at
// the start makes them one bomber task force.
TEST_F(AirOOBTest, AUnitFormingOneDesiredTaskForceHasItsTypeUnscored) {
    Types() = {Type("bombers", 0.0f, 1.0f), Type("fighters", 1.0f, 0.0f)};
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 1.0f, 3.0f}, {12, 1.0f, 3.0f}});
    StartKing(kFirst);
    const CAirOOBPlanner* planner = King(kFirst).GetAirMarshal()->GetPlanner();
    ASSERT_NE(planner, nullptr);
    ASSERT_EQ(planner->GetDesired().size(), 1u);
    // Scored now, the wings would make fighters; as the desired task force they stay bombers.
    for (auto& division : unit.m_divisions) division->m_airAttack = 9.0f;
    // The unit holds exactly the divisions of one desired task force, so it takes that type
    // although 9 against 3 would now favour fighters.
    CActualAirTaskForce whole(unit);
    ASSERT_NE(whole.GetType(), nullptr);
    EXPECT_EQ(whole.GetType()->name, "bombers");
    EXPECT_TRUE(whole.IsHomogeneous());

    // Half of the task force is typed by scoring its divisions.
    (void)unit.TakeDivision(unit.m_divisions.back().get());
    // One of the two divisions is gone, so the unit no longer matches the desired task force and
    // the changed scores decide.
    CActualAirTaskForce half(unit);
    ASSERT_NE(half.GetType(), nullptr);
    EXPECT_EQ(half.GetType()->name, "fighters");
}

}  // namespace
