/*
 * Checks the yes-or-no rules a country applies before it acts: diplomatic actions, war
 * declarations, policy sliders, spy missions and unit merging. The fixture builds a world with two
 * countries, a clock standing at a fixed date and free actions, so the rules start from a known
 * state. The tests then change relations, spies, divisions or dates and ask the rule again, mostly
 * from tables of cases. The ideology matrix, the action costs and the clock are globals: SetUp
 * fills them anew, and TearDown empties the costs and stops the clock.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/ModifierDescriptions.h"

#include <functional>

namespace {

constexpr int kDrSelf = 4;
constexpr int kDrTarget = 5;
const CGameDate kDrToday(0, 0, 0, 1940);

// Members are public because the lambdas in the case tables get the fixture by reference and reach
// into it from outside the class.
class DiplomaticRulesTest : public ::testing::Test {
public:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        rules.miscEconomy[84] = 30.0f;
        rules.miscEconomy[90] = 10.0f;
        // The merge test depends on this 4: four divisions together pass, a fifth fails.
        rules.miscCombat[48] = 4.0f;
        SetIDGenerator(CVQID(), 0);
        // The clock has to run before SetDate, which goes through g_gameClock. The manual timer
        // keeps real time out of the date arithmetic.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(kDrToday);
        m_world.MakeProvinces(6);
        self = &m_world.AddCountry(kDrSelf);
        target = &m_world.AddCountry(kDrTarget);
        self->money = 1000.0f;
        // Government 4 everywhere, with enough interventionism not to count as cautious.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        self->policy->interventionism = 5;
        // One entry for each action type, 0 to 27. A cost of zero keeps the price gate open until
        // a test sets a price.
        g_diplomaticActionCosts.assign(28, 0.0f);
    }
    void TearDown() override {
        g_diplomaticActionCosts.clear();
        CGameClock::Stop();
    }
    // The relation as self holds it. The target's entry toward self is a separate object, reached
    // through target->GetRelation(kDrSelf).
    CVQDipRelation& Entry() { return self->GetRelation(kDrTarget); }
    // The country takes the unit first, then it gets its id and province. Tests use the returned
    // pointer without deleting it.
    CVQUnit* Make(CVQCountry& country, int kind, int province = 1) {
        CVQUnit* unit = country.AdoptUnit(MakeUnit(kind, country.GetIndex()));
        unit->AssignNewID();
        unit->SetLocation(province);
        return unit;
    }

    CCountryWorld m_world;
    CVQCountry* self = nullptr;
    CVQCountry* target = nullptr;
};

CGameDate MonthsAgo(int months) {
    CGameDate date = kDrToday;
    // The cast makes the product 64-bit before it is negated, so the step back is a signed number
    // of hours.
    date.AddHours(-static_cast<int64_t>(months) * CGameDate::kHoursPerMonth);
    return date;
}

TEST_F(DiplomaticRulesTest, EachActionOpensOnItsOwnStateAndCloses) {
    struct Case {
        const char* name;
        int type;
        std::function<void(DiplomaticRulesTest&)> open;  // the state that makes it available
    };
    const Case cases[] = {
        {"0 declare war", 0, [](DiplomaticRulesTest&) {}},
        {"8 ask access", 8, [](DiplomaticRulesTest&) {}},
        {"9 cancel access", 9, [](DiplomaticRulesTest& t) { t.Entry().access = 1; }},
        {"10 revoke access", 10, [](DiplomaticRulesTest& t) { t.target->GetRelation(kDrSelf).access = 1; }},
        {"14 guarantee after 60 months", 14, [](DiplomaticRulesTest& t) { t.Entry().guaranteed = MonthsAgo(60); }},
        {"19 non-aggression", 19, [](DiplomaticRulesTest&) {}},
        {"20 cancel non-aggression", 20, [](DiplomaticRulesTest& t) { t.Entry().nonAggression = 1; }},
        {"22 cancel trade", 22, [](DiplomaticRulesTest& t) { t.Entry().trade = 1; }},
        {"24 sue for peace", 24, [](DiplomaticRulesTest& t) { t.Entry().war = 1; }},
        {"25 release puppet", 25, [](DiplomaticRulesTest& t) { t.target->overlord = kDrSelf; }},
        {"18 trade", 18, [](DiplomaticRulesTest&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows leave their state behind: row 10 writes the target's entry and row 25 its overlord.
        // Both directions and the overlord are therefore cleared for each row.
        self->GetRelation(kDrTarget) = CVQDipRelation();
        target->GetRelation(kDrSelf) = CVQDipRelation();
        target->overlord = 0;
        // One month short of the 60 that row 14 sets, so the guarantee action starts closed and
        // opens through its own row.
        Entry().guaranteed = MonthsAgo(59);
        // Taken before the row's state is applied, but judged at the end of the loop, since some
        // types are open from the start.
        const bool closedBefore = !self->IsDiplomaticActionAvailable(c.type, 0, kDrTarget, CVQID());
        c.open(*this);
        EXPECT_TRUE(self->IsDiplomaticActionAvailable(c.type, 0, kDrTarget, CVQID()));
        // The price gate: a cost above the money closes it.
        g_diplomaticActionCosts[static_cast<size_t>(c.type)] = -4000.0f;  // half for a computer: 2000
        EXPECT_FALSE(self->IsDiplomaticActionAvailable(c.type, 0, kDrTarget, CVQID()));
        g_diplomaticActionCosts[static_cast<size_t>(c.type)] = 0.0f;
        // Until the waiting period toward the target is over, the gated ones stay shut.
        self->diplomaticdates[kDrTarget] = kDrToday;
        // A date of tomorrow means the wait is still running. Declaring war, type 0, is the one
        // row that ignores it.
        self->diplomaticdates[kDrTarget].AddDays(1);
        EXPECT_EQ(self->IsDiplomaticActionAvailable(c.type, 0, kDrTarget, CVQID()), c.type == 0);
        self->diplomaticdates[kDrTarget] = CGameDate();
        // Types 0, 8, 18 and 19 need no special state, so nothing was closed before their row.
        if (c.type != 0 && c.type != 8 && c.type != 19 && c.type != 18) {
            EXPECT_TRUE(closedBefore);
        }
    }
    // Both ends just outside 0 to 27 must be refused.
    EXPECT_FALSE(self->IsDiplomaticActionAvailable(28, 0, kDrTarget, CVQID()));
    EXPECT_FALSE(self->IsDiplomaticActionAvailable(-1, 0, kDrTarget, CVQID()));
    EXPECT_FALSE(self->IsDiplomaticActionAvailable(8, 0, 77, CVQID())) << "a target not in play";
    EXPECT_TRUE(self->IsDiplomaticActionAvailable(12, 0, kDrTarget, CVQID()));
}

TEST_F(DiplomaticRulesTest, WarDeclarationChecksInOrder) {
    struct Case {
        const char* name;
        std::function<void(DiplomaticRulesTest&)> set;
        bool skipNonAggression;
        bool allowed;
    };
    // Rows that expect a refusal with the skip flag set show that the flag lifts the pact and not
    // alliance, access, war or a pending declaration.
    const Case cases[] = {
        {"plain", [](DiplomaticRulesTest&) {}, false, true},
        {"allied", [](DiplomaticRulesTest& t) { t.Entry().allied = 1; }, true, false},
        {"access", [](DiplomaticRulesTest& t) { t.Entry().access = 1; }, true, false},
        {"at war", [](DiplomaticRulesTest& t) { t.Entry().war = 1; }, true, false},
        {"declaration pending", [](DiplomaticRulesTest& t) { t.Entry().warDeclared = 1; }, true, false},
        {"pact, skipped", [](DiplomaticRulesTest& t) { t.Entry().nonAggression = 1; }, true, true},
        {"pact", [](DiplomaticRulesTest& t) { t.Entry().nonAggression = 1; }, false, false},
        {"own puppet", [](DiplomaticRulesTest& t) { t.target->overlord = kDrSelf; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry() = CVQDipRelation();
        target->overlord = 0;
        c.set(*this);
        EXPECT_EQ(self->CanDeclareWarOn(kDrTarget, c.skipNonAggression), c.allowed);
    }
    // The skip flag is set here too, so the refusals come from the country ids themselves.
    EXPECT_FALSE(self->CanDeclareWarOn(kDrSelf, true));
    EXPECT_FALSE(self->CanDeclareWarOn(0, true));
    EXPECT_FALSE(self->CanDeclareWarOn(kRebelCountry, true));
}

TEST_F(DiplomaticRulesTest, DemocraciesNeedTheTargetsBelligerenceTruncated) {
    for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
    // Replaces the interventionism of 5 from SetUp, so that the belligerence threshold applies to
    // this country.
    self->policy->democratic = 9;
    self->policy->interventionism = 0;
    const float threshold = self->policy->GetRequiredBelligerence(0);
    // Guards the test itself: a threshold above 1 leaves a whole part of at least 1, and a value
    // just below it is still positive.
    ASSERT_GT(threshold, 1.0f);
    // Were the threshold 12.7, whole would be 12: belligerence 11.99 is refused and 12 is enough,
    // although it lies below 12.7.
    const float whole = static_cast<float>(static_cast<int>(threshold));
    target->belligerence = whole - 0.01f;
    EXPECT_FALSE(self->CanDeclareWarOn(kDrTarget, false));
    target->belligerence = whole;
    EXPECT_TRUE(self->CanDeclareWarOn(kDrTarget, false)) << "the threshold is truncated first";
}

TEST_F(DiplomaticRulesTest, FreedomOutsideTheRangeMayOnlyStepBack) {
    for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 0);  // freedom 0-1
    self->policy->freedom = 8;
    struct Case {
        int slider, value;
        bool allowed;
    };
    // From 8, with 0 to 1 allowed, 7 is a step back and 1 lies in the range; staying at 8 or going
    // on to 9 is refused. The other refusals use a slider or value out of bounds.
    const Case cases[] = {{2, 7, true}, {2, 8, false}, {2, 9, false}, {2, 1, true}, {2, -1, false},
                          {2, 10, false}, {7, 3, false}, {-1, 3, false}, {0, 9, true}};
    for (const Case& c : cases) EXPECT_EQ(self->IsPolicyValueAllowed(c.slider, c.value), c.allowed) << c.slider << " " << c.value;
    // Changed today: the full waiting period is still ahead.
    self->policy->date = kDrToday;
    self->policy->date.AddDays(30);
    // The same step to 7 passed in the table above, so the date alone refuses it.
    EXPECT_FALSE(self->IsPolicyValueAllowed(2, 7));
}

TEST_F(DiplomaticRulesTest, SpyMissionsFollowTheSpiesOfTheCallingCountry) {
    struct Case {
        int mission, spies;
        bool friendly, allowed;
    };
    // Mission 3 runs the other way round: open with 0 spies, closed with 100. The friendly flag
    // shuts mission 0 but not mission 14.
    const Case cases[] = {
        {0, 1, false, true}, {0, 0, false, false}, {0, 1, true, false}, {3, 0, false, true}, {3, 100, false, false},
        {9, 5, false, false}, {10, 5, false, false}, {11, 5, false, false}, {14, 1, true, true}, {16, 1, false, true},
        {16, 0, false, false}, {8, 1, false, false},  // the target owns no province
    };
    for (const Case& c : cases) {
        self->NumberOfSpies[kDrTarget] = c.spies;
        self->spyFriendly[kDrTarget] = c.friendly;
        EXPECT_EQ(self->CanStartSpyMission(c.mission, 0, kDrTarget), c.allowed) << c.mission << " " << c.spies;
    }
    // Against itself: more spies at home, or counter-espionage with some.
    self->NumberOfSpies[kDrSelf] = 0;
    // With no spies at home, mission 3 is open, while 15 needs some and 0 is refused against
    // oneself.
    EXPECT_TRUE(self->CanStartSpyMission(3, 0, kDrSelf));
    EXPECT_FALSE(self->CanStartSpyMission(15, 0, kDrSelf));
    EXPECT_FALSE(self->CanStartSpyMission(0, 0, kDrSelf));
}

TEST_F(DiplomaticRulesTest, MergingNeedsOneProvinceAndKeepsAirGroupsSmallAndAlike) {
    CVQUnit* a = Make(*self, kUnitAir);
    CVQUnit* b = Make(*self, kUnitAir);
    a->AddDivision(13, "fighters");
    b->AddDivision(13, "fighters");
    EXPECT_TRUE(self->CanMergeSelectedUnits({a, b}));
    EXPECT_FALSE(self->CanMergeSelectedUnits({a})) << "two units at least";
    // Now a holds types 13 and 20 but b only 13, so they differ. Once b gets a 20 as well, the
    // mixed pair is accepted.
    CDivision* rocket = a->AddDivision(20, "rockets");
    EXPECT_FALSE(self->CanMergeSelectedUnits({a, b})) << "missiles only with missiles";
    b->AddDivision(20, "rockets");
    EXPECT_TRUE(self->CanMergeSelectedUnits({a, b}));
    // Brings the total from four divisions to five, one above the limit set in SetUp.
    b->AddDivision(13, "one too many");
    EXPECT_FALSE(self->CanMergeSelectedUnits({a, b})) << "combat value 48 divisions at most";
    (void)rocket;
    CVQUnit* elsewhere = Make(*self, kUnitLand, 2);
    CVQUnit* here = Make(*self, kUnitLand, 1);
    EXPECT_FALSE(self->CanMergeSelectedUnits({here, elsewhere}));
    // Same province as here, so the owner is the difference that refuses the merge.
    CVQUnit* foreign = Make(*target, kUnitLand, 1);
    EXPECT_FALSE(self->CanMergeSelectedUnits({here, foreign}));
}

}  // namespace
