/*
 * Checks the ratings a computer country gives another one: the chance that a coup, an access
 * request or an alliance succeeds, its main enemy, the weight of a resource and how much it wants
 * a war. The fixture levels the ideology matrix and puts interventionism at 5, so a result moves
 * with the few fields a test sets. The war desire tests lay out strengths, wars and guarantees by
 * hand, then rate the same targets with and without a CWarDesirePass from the same seed. Military
 * strength and the age of a guarantee have tests here too.
 */
#include "CountryTestSupport.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/WarDesirePass.h"
#include "military/Unit.h"
#include "platform/Timer.h"

#include <optional>
#include <vector>

namespace {

constexpr int kAcAsked = 4;
constexpr int kAcProposer = 5;

class AcceptanceChancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // Arguments run hour, day, month, year, and months count from 0, so this is July 1940, the
        // month the out-of-season test depends on.
        g_gameClock->SetDate(CGameDate(0, 0, 6, 1940));
        // One value in each cell keeps the governments of the two countries from shifting a
        // rating.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        m_world.MakeProvinces(4);
        asked = &m_world.AddComputer(kAcAsked);
        proposer = &m_world.AddComputer(kAcProposer);
        asked->ai = std::make_unique<CVQPreferences>();
        asked->policy->interventionism = 5;
    }
    void TearDown() override { CGameClock::Stop(); }

    CCountryWorld m_world;
    CVQCountry* asked = nullptr;
    CVQCountry* proposer = nullptr;
};

TEST_F(AcceptanceChancesTest, EachPointOfTheTargetsDissentAddsToTheCoupChance) {
    struct Case {
        float dissent;
        int chance;
    };
    // 0.4 x 81.75 is 32.7 and truncates to 32, 1 x 81.75 gives 81, and 2 x 81.75 is 163.5, which
    // the cap brings down to 100.
    for (const Case c : {Case{0.0f, 0}, Case{0.4f, 32}, Case{1.0f, 81}, Case{2.0f, 100}}) {
        proposer->dissent = c.dissent;
        EXPECT_EQ(asked->GetCoupChance(kAcProposer), c.chance) << c.dissent << ": 81.75 a point, truncated";
    }
    proposer->dissent = 1.0f;
    // Ten points take 81.75 down to a value that truncates to 71, about one point of chance for
    // each point of belligerence.
    asked->belligerence = 10.0f;
    EXPECT_EQ(asked->GetCoupChance(kAcProposer), 71) << "the plotter's belligerence counts against it";
    EXPECT_EQ(asked->GetCoupChance(99), 0) << "a target not in play";
}

TEST_F(AcceptanceChancesTest, MilitaryAccessFromAComputerAtEqualStrengthIs55AndTheOverlordAlwaysGetsIt) {
    EXPECT_EQ(asked->GetMilitaryAccessAcceptChance(kAcProposer), 55);
    // 20 points of neutrality cost 15 points of chance, 0.75 each, the same rate as in the
    // alliance test below.
    asked->ai->neutrality = 20.0f;
    EXPECT_EQ(asked->GetMilitaryAccessAcceptChance(kAcProposer), 40);
    // The neutrality of 20 stays in place, so the 100 shows that the overlord check overrides the
    // sum; an overlord other than the asker gives 0 the same way.
    asked->overlord = kAcProposer;
    EXPECT_EQ(asked->GetMilitaryAccessAcceptChance(kAcProposer), 100);
    asked->overlord = 7;
    EXPECT_EQ(asked->GetMilitaryAccessAcceptChance(kAcProposer), 0);
}

TEST_F(AcceptanceChancesTest, NeutralityCutsAlliancesUnlessTheProposerIsBefriended) {
    asked->GetRelation(kAcProposer).relation = 200.0f;
    struct Case {
        float neutrality;
        int befriend;
        int chance;
    };
    // 200 / 1.5 - 0.75 x neutrality, no interventionism term at 5.
    for (const Case c : {Case{0.0f, 0, 100}, Case{100.0f, 0, 0}, Case{100.0f, 1, 58}, Case{150.0f, 5, 0}}) {
        // 200 / 1.5 is 133.3, capped at 100 with no neutrality. At 100 the sum leaves 58.3,
        // granted when the proposer has a befriend entry above 0 and refused otherwise; at 150 it
        // would leave 20.8, yet the answer is 0 even for a befriended proposer.
        asked->ai->neutrality = c.neutrality;
        asked->ai->befriend = {{kAcProposer, c.befriend}};
        EXPECT_EQ(asked->GetAllianceAcceptChance(kAcProposer), c.chance) << c.neutrality << " " << c.befriend;
    }
}

TEST_F(AcceptanceChancesTest, NoCandidateAboveTheFloorLeavesNoMainEnemy) {
    asked->GetRelation(kAcProposer).relation = -200.0f;
    EXPECT_EQ(asked->FindMainEnemy(), kAcProposer) << "the worst relation of the two";
    // Both countries in play are pushed far down, the asker's own id included, so no candidate is
    // left and the answer is 164 instead of a country of this world.
    for (int id : {kAcAsked, kAcProposer}) asked->ai->combat.push_back({id, -4000});
    EXPECT_EQ(asked->FindMainEnemy(), 164);
}

TEST_F(AcceptanceChancesTest, AZeroMoneyWeightFallsBackToTheRulesValue) {
    // The fallback has two steps: a zero weight of the country's own yields to the rules' value,
    // and when that is zero as well the result is 1.
    m_world.Rules().resourceValues[kResourceMoney] = 0.0f;
    asked->ai->trade.weights[kResourceMoney] = 0.0f;
    EXPECT_FLOAT_EQ(asked->GetResourceWeight(kResourceMoney), 1.0f);
    m_world.Rules().resourceValues[kResourceMoney] = 2.5f;
    EXPECT_FLOAT_EQ(asked->GetResourceWeight(kResourceMoney), 2.5f);
    asked->ai->trade.weights[kResourceOil] = 3.0f;
    EXPECT_FLOAT_EQ(asked->GetResourceWeight(kResourceOil), 3.0f);
}

TEST_F(AcceptanceChancesTest, AWarDesireDrawsOnlyFromTheGeneratorItIsGiven) {
    CVQUnit* army = asked->AdoptUnit(MakeUnit(kUnitLand, kAcAsked));
    army->AssignNewID();
    army->AddDivision(0, "infantry");
    asked->ai->war = 80;
    // The shared generator gets a known state before the rating, and the comparison after it shows
    // that no draw came from there. The other generator must have moved off its seed, or the
    // rating would have drawn nothing and proved little.
    VQSrand(77);
    const uint32_t shared = GetSharedRandom().GetState();
    CRandomGenerator shown(5);
    asked->RateWarDesire(kAcProposer, shown);
    EXPECT_EQ(GetSharedRandom().GetState(), shared);
    EXPECT_NE(shown.GetState(), 5u);
    EXPECT_FLOAT_EQ(asked->RateWarDesire(99, shown), -1.0f);
}

// A planner's pass keeps its country's main enemy (for that country only) and what it read for a
// target for that target's next rating: ratings made under it, a target asked again in between
// others, match those made without it, draw for draw.
TEST_F(AcceptanceChancesTest, WarDesiresUnderAPassMatchThoseWithout) {
    constexpr int kAcThirdParty = 8, kAcGuarantor = 9;
    CVQUnit* army = asked->AdoptUnit(MakeUnit(kUnitLand, kAcAsked));
    army->AssignNewID();
    army->AddDivision(0, "infantry");
    asked->ai->war = 80;
    m_world.Province(1).centrePosition.y = 4000;  // a capital far enough south to plan war in any month
    asked->capital = 1;
    asked->landStrength = 4.0f;
    const struct {
        int id;
        float land;
    } others[] = {{kAcProposer, 3.0f}, {6, 8.0f}, {7, 0.1f}, {kAcThirdParty, 5.0f}, {kAcGuarantor, 2.0f}};
    for (const auto& o : others) {
        // The proposer already exists, so only missing countries are added; strengths from 0.1 to
        // 8 against the asker's 4 help the targets rate apart.
        if (!g_countries[o.id]) m_world.AddComputer(o.id);
        g_countries[o.id]->landStrength = o.land;
    }
    // 6 attacks the third party, whom the asker would protect; 7 attacks the guarantor, whom the
    // asker guaranteed lately (and who guaranteed 7): its fighters add to the desire.
    for (auto [attacker, defender] : {std::pair{6, kAcThirdParty}, std::pair{7, kAcGuarantor}}) {
        auto* war = new CVQWar();
        war->GetAttackers().GetMembers().AddTail(attacker);
        war->GetDefenders().GetMembers().AddTail(defender);
        war->GetAttackers().m_warSide = war->GetDefenders().m_warSide = true;
        war->m_startDate = GetCurrentDate();
        g_global->wars.AddTail(war);
        // The per-pair war flags are set by hand in both directions, since nothing here rebuilds
        // them from the war list.
        g_countries[attacker]->GetRelation(defender).war = 1;
        g_countries[defender]->GetRelation(attacker).war = 1;
    }
    asked->ai->protect = {{kAcThirdParty, 12}};
    asked->GetRelation(kAcGuarantor).guaranteed = GetCurrentDate();
    g_countries[kAcGuarantor]->GetRelation(7).guaranteed = GetCurrentDate();
    // Main enemies by the worst relation: the pass's country keeps its own, another is not given it.
    asked->GetRelation(6).relation = -200.0f;
    g_countries[kAcProposer]->GetRelation(7).relation = -200.0f;

    // 6 and 7 come back after other targets, so a value kept for one target and wrongly used for
    // another would show up as a different desire or a different generator state.
    const int order[] = {kAcProposer, 6, 7, 6, kAcProposer, 7, 6};
    const auto rateAll = [&](uint32_t& state) {
        CRandomGenerator random(9);
        std::vector<float> desires;
        for (int target : order) desires.push_back(asked->RateWarDesire(target, random));
        state = random.GetState();
        return desires;
    };
    uint32_t stateWithout = 0, stateWith = 0;
    const std::vector<float> without = rateAll(stateWithout);
    ASSERT_NE(without[0], without[1]) << "the targets must rate apart for the comparison to mean anything";
    ASSERT_NE(without[1], without[2]);
    const int askedEnemy = asked->FindMainEnemy(), proposerEnemy = proposer->FindMainEnemy();
    ASSERT_NE(askedEnemy, proposerEnemy);
    const CWarDesirePass pass(*asked);
    EXPECT_EQ(asked->FindMainEnemy(), askedEnemy);
    EXPECT_EQ(proposer->FindMainEnemy(), proposerEnemy);
    EXPECT_EQ(asked->FindMainEnemy(), askedEnemy);
    EXPECT_EQ(rateAll(stateWith), without);
    EXPECT_EQ(stateWith, stateWithout);
}

// Out of season (a northern capital in July) a country wants a war only when a country it
// guaranteed lately calls it to help; rated under a planner's pass or without one, alike.
TEST_F(AcceptanceChancesTest, OutOfSeasonOnlyACallToHelpMakesAWarWanted) {
    constexpr int kAcAttacker = 7, kAcGuaranteed = 9;
    CVQUnit* army = asked->AdoptUnit(MakeUnit(kUnitLand, kAcAsked));
    army->AssignNewID();
    army->AddDivision(0, "infantry");
    asked->ai->war = 80;
    ASSERT_EQ(GetCurrentDate().GetMonth(), 6);
    m_world.Province(1).centrePosition.y = 2000;  // north: war is planned from April to June only
    asked->capital = 1;
    asked->landStrength = 4.0f;
    for (int id : {kAcAttacker, kAcGuaranteed}) {
        if (!g_countries[id]) m_world.AddComputer(id);
        g_countries[id]->landStrength = 2.0f;
    }
    auto* war = new CVQWar();
    war->GetAttackers().GetMembers().AddTail(kAcAttacker);
    war->GetDefenders().GetMembers().AddTail(kAcGuaranteed);
    war->GetAttackers().m_warSide = war->GetDefenders().m_warSide = true;
    war->m_startDate = GetCurrentDate();
    g_global->wars.AddTail(war);
    g_countries[kAcAttacker]->GetRelation(kAcGuaranteed).war = 1;
    g_countries[kAcGuaranteed]->GetRelation(kAcAttacker).war = 1;

    const struct {
        bool guaranteed;
        bool wanted;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases)
        for (bool underPass : {false, true}) {
            asked->GetRelation(kAcGuaranteed).guaranteed = c.guaranteed ? GetCurrentDate() : CGameDate();
            // The pass is built after the guarantee is set and ends with the iteration, so nothing
            // it kept carries over into the next case.
            std::optional<CWarDesirePass> pass;
            if (underPass) pass.emplace(*asked);
            CRandomGenerator random(9);
            EXPECT_EQ(asked->RateWarDesire(kAcAttacker, random) != -1.0f, c.wanted)
                << (c.guaranteed ? "guaranteed lately" : "no guarantee") << (underPass ? ", under a pass" : "");
        }
}

TEST_F(AcceptanceChancesTest, StrengthCountsEveryDivisionByTypeAndBrigade) {
    CVQUnit* army = asked->AdoptUnit(MakeUnit(kUnitLand, kAcAsked));
    army->AssignNewID();
    army->AddDivision(5, "armor")->m_model = 3;    // 3 + 3 / 3
    army->AddDivision(11, "militia");               // 0.2
    CVQUnit* air = asked->AdoptUnit(MakeUnit(kUnitAir, kAcAsked));
    air->AssignNewID();
    air->AddDivision(13, "fighters");               // 1, a ready fighter
    asked->UpdateMilitaryStrength();
    // Each strength starts from 0.1, as the naval one shows with no fleet: land is 0.1 + 4 + 0.2 =
    // 4.3.
    EXPECT_FLOAT_EQ(asked->landStrength, 0.1f + 4.0f + 0.2f);
    EXPECT_FLOAT_EQ(asked->airStrength, 0.1f + 1.0f);
    EXPECT_FLOAT_EQ(asked->navalStrength, 0.1f);
    EXPECT_EQ(asked->readyFighters, 1);
}

// A guarantee counts as recent for 60 whole months of elapsed time, counted as a date of the
// elapsed hours counts them (12 x year + month), a guarantee dated later counting as none elapsed.
TEST_F(AcceptanceChancesTest, AGuaranteeIsRecentForSixtyWholeMonthsAsADateOfTheElapsedHoursCounts) {
    const int32_t now = GetCurrentDate().GetTotalHours();
    // 720 hours make a month and 8640 a year, so 60 x 720 = 43200 hours is the first span that no
    // longer counts, and 43199 the last that does. Negative values date the guarantee after now;
    // the last two put it at hour 1 and hour 0 of the calendar.
    for (const int32_t elapsed : {-5000, -1, 0, 1, 719, 720, 8639, 8640, 60 * 720 - 1, 60 * 720, 60 * 720 + 1,
                                  now - 1, now}) {
        CGameDate guaranteed;
        guaranteed.SetFromHours(static_cast<int64_t>(now) - elapsed);
        asked->GetRelation(kAcProposer).guaranteed = guaranteed;
        CGameDate span;
        span.SetFromHours(static_cast<int64_t>(now) - guaranteed.GetTotalHours());
        EXPECT_EQ(asked->HasGuaranteedRecently(kAcProposer), 12 * span.GetYear() + span.GetMonth() < 60) << elapsed;
        EXPECT_EQ(asked->HasGuaranteedRecently(kAcProposer), elapsed < 60 * 720) << elapsed;
    }
}

}  // namespace
