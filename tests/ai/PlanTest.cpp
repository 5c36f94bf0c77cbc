// Plans, strength records and the AI's diagnostics: the top-plan chain, strength history
// upkeep, the tick samplers and the invasion log.
#include "AIWorld.h"

#include "ai/AIPlan.h"
#include "ai/StrengthHistory.h"
#include "ai/TickSampler.h"
#include "ai/operations/Admiral.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace {

using namespace ai_world;

// Supplies a type and nothing else, so the ownership, priority, watching and cancelling seen in
// the tests are those of CAIMilitaryPlan and its bases.
class CChainPlan : public CAIMilitaryPlan {
public:
    explicit CChainPlan(CAIKing* king) : CAIMilitaryPlan(king) {}
    int GetPlanType() const override { return kPlanInvasion; }
};

using PlanTest = CAIWorldTest;

// The chain runs from the king through top and middle to leaf. Priority and watched units are held
// once, at the top plan, and read from below, while a cancel travels the other way, from the leaf
// up through its parents.
TEST_F(PlanTest, SubPlansShareTheTopPlanAndACancelledLeafCancelsItsActiveAncestors) {
    CAIKing& king = StartKing(kFirst);
    // Each plan is linked both ways, to its owner and into the owner's peons, before Start runs,
    // so a starting plan can already find its top plan. The owner is a CAIAgent because the first
    // plan hangs from the king and the others from a plan.
    auto make = [&](CAIAgent* owner) {
        auto* plan = new CChainPlan(&king);
        plan->SetOwner(owner);
        owner->AddPeon(plan);
        plan->Start();
        return plan;
    };
    CChainPlan* top = make(&king);
    CChainPlan* middle = make(top);
    CChainPlan* leaf = make(middle);
    EXPECT_EQ(top->GetTopPlan(), top);
    EXPECT_EQ(leaf->GetTopPlan(), top);
    // Set on the top plan alone. The leaf reads the same 2.5, so its lead over the top plan is 2.5
    // - 2.5 = 0.
    top->SetPriority(2.5f);
    EXPECT_FLOAT_EQ(leaf->GetPriority(), 2.5f);
    EXPECT_FLOAT_EQ(leaf->HasPriorityOver(top), 0.0f) << "one tree, one priority";
    EXPECT_STREQ(leaf->TypeName(), "_CAI_PLAN_INVASION_");

    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    ASSERT_TRUE(leaf->WatchUnit(&army));
    EXPECT_TRUE(top->GetWatchedUnits().Contains(&army)) << "a sub-plan watches through its top plan";
    EXPECT_TRUE(middle->IsWatchingUnit(&army));

    // Cancelling marks the ancestors at once but leaves all three objects in place, which is why
    // they can still be asked IsCancelled here. They are gone only after RunImmediate.
    leaf->Cancel();
    EXPECT_TRUE(middle->IsCancelled());
    EXPECT_TRUE(top->IsCancelled());
    RunImmediate();
    // The plans may already be freed, so the pointers are only handed to the static check and must
    // not be dereferenced from here on.
    for (CAIAgent* plan : {static_cast<CAIAgent*>(top), static_cast<CAIAgent*>(middle), static_cast<CAIAgent*>(leaf)})
        EXPECT_FALSE(CAIAgent::IsLiveAgent(plan));
    // The unit keeps its own list of watchers. An entry left behind would point at a plan that no
    // longer exists.
    EXPECT_TRUE(army.m_watchers.IsEmpty());
}

// Kill withdraws in two stages. The plan's own slot and its place among the money holders go at
// once, while the army request stays in the king's list with its requester set to null until the
// king next processes requests. Code that walks the list in between has to accept a null
// requester.
TEST_F(PlanTest, AKilledPlanWithdrawsItsRequests) {
    CAIKing& king = StartKing(kFirst);
    auto* plan = new CChainPlan(&king);
    plan->SetOwner(&king);
    king.AddPeon(plan);
    plan->Start();
    king.RequestArmy(plan, 2.0f, &(*m_map)[1], 0);
    king.AddMoneyHolder(plan);
    plan->Kill();
    EXPECT_EQ(plan->RequestSlot(kRequestArmy), nullptr);
    EXPECT_TRUE(king.GetHolders(kRequestMoney).empty());
    ASSERT_EQ(king.GetRequests(kRequestArmy).size(), 1u);
    EXPECT_EQ(king.GetRequests(kRequestArmy).front()->requester, nullptr);
    RunImmediate();
    AdvanceHours(2);
    EXPECT_TRUE(king.GetRequests(kRequestArmy).empty()) << "dropped at the next processing";
}

TEST_F(PlanTest, PlanTypeNamesCoverTheTable) {
    EXPECT_STREQ(kPlanTypeNames[kPlanLandAttack], "_CAI_PLAN_LANDATTACK_");
    EXPECT_STREQ(kPlanTypeNames[kPlanAirLast], "_CAI_PLAN_AIR_AIR_SUPPLY_");
}

TEST_F(PlanTest, StrengthHistoryKeepsAHundredHoursOfAirAndSumsTheLandNow) {
    // Indexed by province id, so the units placed in province 2 are looked up in histories[2].
    std::vector<CStrengthHistory> histories(kProvinces);
    CVQUnit& flying = AddUnit(kUnitAir, kFirst, 2, 13);
    flying.m_base = 1;  // away from its base
    CVQUnit& parked = AddUnit(kUnitAir, kFirst, 3, 13);
    parked.m_base = 3;
    AddUnit(kUnitLand, kFirst, 2, 0);
    AddUnit(kUnitLand, kSecond, 2, 0);
    AddUnit(kUnitNaval, kFirst, 2, 22);
    // Pruning sets the land sums back to zero and recording adds to them, so pruning has to come
    // first. In the other order the sums just made would be wiped.
    PruneStrengthHistories(histories);
    RecordUnitStrengths(histories);
    EXPECT_EQ(histories[2].m_queue.size(), 1u);
    EXPECT_TRUE(histories[3].m_queue.empty()) << "idle at its base: not queued";
    // AddUnit makes a unit of two divisions, so the two armies give 2 + 2 = 4, whichever country
    // owns them.
    EXPECT_EQ(histories[2].m_landSum.land, 4) << "both armies, no fleet";
    const int32_t recorded = histories[2].m_queue.front().date.GetTotalHours();

    flying.SetLocation(0);  // gone; only the queue remembers it
    struct Case {
        int hoursLater;
        bool kept;
    };
    // The limit is inclusive: a record exactly 100 hours old stays and one of 101 hours goes. Both
    // cases work on the same queue, so the kept case has to run before the one that removes the
    // record.
    for (const Case& c : {Case{100, true}, Case{101, false}}) {
        CGameDate date;
        date.SetFromHours(recorded + c.hoursLater);
        g_gameClock->SetDate(date);
        PruneStrengthHistories(histories);
        EXPECT_EQ(histories[2].m_queue.size(), c.kept ? 1u : 0u) << c.hoursLater << " hours";
        EXPECT_EQ(histories[2].m_landSum.land, 0) << "the land sum is rebuilt every hour";
    }
}

// Records are grouped by country, and within a country they keep the order in which its units were
// made. The interleaved owners below would show either rule broken.
TEST_F(PlanTest, StrengthRecordsFollowTheCountriesInTurnAndEachListInItsOrder) {
    std::vector<CStrengthHistory> histories(kProvinces);
    // Made out of the countries' order; each air unit is told apart by its number of divisions.
    struct Made {
        int owner;
        int divisions;
    };
    for (const Made& m : {Made{kSecond, 2}, Made{kHuman, 3}, Made{kSecond, 4}, Made{kFirst, 5}, Made{kSecond, 6},
                          Made{kHuman, 7}}) {
        CVQUnit& air = AddUnit(kUnitAir, m.owner, 2, 13);
        air.m_base = 1;
        // Starts at 2 because AddUnit already made two divisions. A unit listed with 5 gets three
        // more, and one listed with 2 gets none.
        for (int d = 2; d < m.divisions; ++d) air.AddDivision(13, "Division");
    }
    // The army of kFirst is made last, yet its country names the sum, so the recording order
    // decides and not the order of creation. Three armies of two divisions give the 6 checked
    // below.
    for (int owner : {kSecond, kHuman, kFirst}) AddUnit(kUnitLand, owner, 2, 0);
    PruneStrengthHistories(histories);
    RecordUnitStrengths(histories);
    std::vector<std::pair<int, int>> queued;
    for (const CUnitStrength& record : histories[2].m_queue) queued.emplace_back(record.country, record.air);
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{
                          {kFirst, 5}, {kSecond, 2}, {kSecond, 4}, {kSecond, 6}, {kHuman, 3}, {kHuman, 7}}));
    EXPECT_EQ(histories[2].m_landSum.country, kFirst) << "the sum is named after the first army recorded";
    EXPECT_EQ(histories[2].m_landSum.land, 6);
}

// Float addition rounds at each step, so the same divisions added in another order, or averaged in
// one go, can differ in the last bits. Any shortcut in the unit's GetCombatValues has to reproduce
// the step-by-step sum exactly.
TEST_F(PlanTest, AUnitsRecordIsItsDivisionsRecordsAddedInTurnBitForBit) {
    struct Case {
        const char* name;
        int first;  // the unit's first three divisions (averages over three round)
        int then;   // and its fourth
    };
    const Case cases[] = {
        {"land only", 0, 5},
        {"air before land", 13, 0},
        {"naval before land", 22, 0},
        {"land before air", 0, 13},
    };
    for (const Case& c : cases) {
        CVQUnit& unit = AddUnit(kUnitLand, kFirst, 2, c.first);
        unit.AddDivision(c.first, "Division");
        unit.AddDivision(c.then, "Division");
        // The four divisions get strengths 93, 76, 59 and 42. Dividing these by 3, 7, 11 and the
        // other odd numbers gives mostly inexact fractions, so a different order of rounding has a
        // chance to show.
        float strength = 93.0f;
        for (const auto& division : unit.m_divisions) {
            division->m_strength = strength;
            division->m_softness = strength / 3.0f;
            division->m_airAttack = strength / 7.0f;
            division->m_airDefence = strength / 11.0f;
            // Its production figures as valued: so every defence value holds something to average.
            division->RefreshStats();
            division->m_statsManpower = strength / 13.0f;
            division->m_scaledCost = strength / 19.0f;
            division->m_buildFactor = strength / 23.0f;
            strength -= 17.0f;
        }
        CUnitStrength expected;
        expected.country = kFirst;
        for (const auto& division : unit.m_divisions) expected.Add(division->GetCombatValues());
        // Guards against an empty comparison: if this value were zero, a record that lost it would
        // still match.
        ASSERT_GT(expected.values[8], 0.0f) << c.name;
        const CUnitStrength& record = unit.GetCombatValues();
        // Compares the raw bytes, since EXPECT_FLOAT_EQ would let through a difference of a few
        // units in the last place.
        EXPECT_EQ(std::memcmp(record.values, expected.values, sizeof expected.values), 0) << c.name;
        EXPECT_EQ(record.air, expected.air) << c.name;
        EXPECT_EQ(record.land, expected.land) << c.name;
        EXPECT_EQ(record.naval, expected.naval) << c.name;
        EXPECT_EQ(record.country, kFirst) << c.name;
    }
}

// AddLand takes three loose values where Add takes a whole record, and the two must agree to the
// last bit. Each case puts the awkward number in a different value, and the last one starts from a
// sum with no divisions, where there is no count to average over.
TEST(StrengthRecordTest, AddingALandDivisionsValuesEqualsAddingItsRecord) {
    // Sums whose averages over three divisions do not come back unchanged when multiplied by three
    // and divided again: only a sum that adds the whole record keeps them.
    const float odd = 5.0f / 7.0f;
    struct Case {
        const char* name;
        int air, land, naval;
        int value;  // the averaged value set to the odd number
    };
    const Case cases[] = {
        {"land only", 0, 3, 0, 8},
        {"three air divisions", 3, 1, 0, 6},
        {"three naval divisions", 0, 1, 3, 10},
        {"empty", 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        CUnitStrength sum;
        sum.country = 7;
        sum.air = c.air;
        sum.land = c.land;
        sum.naval = c.naval;
        for (int i = 0; i < CUnitStrength::kValueCount; ++i) sum.values[i] = 1.0f / static_cast<float>(i + 3);
        sum.values[c.value] = odd;
        // The same single land division as the AddLand call below: values 5, 8 and 9 hold its
        // three arguments in their order, and the rest stays at the defaults.
        CUnitStrength division;
        division.values[5] = 0.3f;
        division.values[8] = 0.9f;
        division.values[9] = 0.7f;
        division.land = 1;
        CUnitStrength expected = sum;
        expected.Add(division);
        sum.AddLand(0.3f, 0.9f, 0.7f);
        EXPECT_EQ(std::memcmp(sum.values, expected.values, sizeof sum.values), 0) << c.name;
        EXPECT_EQ(std::tie(sum.air, sum.land, sum.naval, sum.country),
                  std::tie(expected.air, expected.land, expected.naval, expected.country))
            << c.name;
    }
}

// The land counts are powers of two, so each total shows exactly which records went into it.
// Hostile is 2 + 8 = 10, the country at war plus the rebels, for whom no relation is set here. The
// neutral 4 turns up on neither side.
TEST_F(PlanTest, ABalanceSortsRecordsByTheRelation) {
    AI(kFirst).GetRelation(kSecond).war = 1;
    AI(kFirst).GetRelation(kFirst).allied = 1;
    CStrengthBalance balance;
    balance.country = kFirst;
    CUnitStrength own, enemy, neutral, rebel;
    own.country = kFirst;
    own.land = 1;
    enemy.country = kSecond;
    enemy.land = 2;
    neutral.country = kHuman;
    neutral.land = 4;
    rebel.country = kRebelCountry;
    rebel.land = 8;
    for (const CUnitStrength* record : {&own, &enemy, &neutral, &rebel}) balance.AddRecord(*record);
    EXPECT_EQ(balance.friendly.land, 1);
    EXPECT_EQ(balance.hostile.land, 10);
    EXPECT_EQ(balance.friendly.country, kFirst) << "a sum of no country takes the record's";
}

// One sample is counted under three keys: its line, its country and its label. The dump prints
// them in that order and uses the word CountrySample for both country and label. The total is
// compared exactly, so recording must add nothing to it here.
TEST(TickSamplerTest, CountsPerLineCountryAndLabelAndResets) {
    CAITickSampler sampler;
    for (int i = 0; i < 2; ++i) CAITickSample(229, "No unit", "Germany").Record(sampler);
    EXPECT_EQ(sampler.lines[229].count, 2);
    EXPECT_EQ(sampler.lines[229].total, 0.0);
    EXPECT_EQ(sampler.Dump(), "LineSample\t229\t2\t0\nCountrySample\tGermany\t2\t0\nCountrySample\tNo unit\t2\t0\n");
    sampler.Reset();
    EXPECT_EQ(sampler.Dump(), "");
}

TEST_F(PlanTest, EveryAdmiralTickIsCountedByTheAdmiralsSampler) {
    AI(kFirst).SetName("First");
    CAIAdmiral* admiral = StartKing(kFirst).GetAdmiral();
    ASSERT_NE(admiral, nullptr);
    // The sampler outlives a single test, so counts left from earlier ticks are dropped before the
    // two ticks below are counted.
    ConsoleAStart();
    admiral->NotifyTick(0);
    admiral->NotifyTick(1);
    const CAITickSampler& sampler = GetAdmiralSampler();
    // Asserted before at() is used, which would throw on a missing key.
    ASSERT_EQ(sampler.lines.count(229), 1u);
    EXPECT_EQ(sampler.lines.at(229).count, 2);
    EXPECT_EQ(sampler.lines.at(229).total, 0.0);
    ASSERT_EQ(sampler.countries.count("First"), 1u);
    EXPECT_EQ(sampler.countries.at("First").count, 2);
    ASSERT_EQ(sampler.labels.count("No unit"), 1u);
    EXPECT_EQ(sampler.labels.at("No unit").count, 2);
    ConsoleAStart();
    EXPECT_TRUE(GetAdmiralSampler().lines.empty()) << "the start command empties the tables";
}

// The log is opened by name in the current folder, so the test moves into a folder of its own,
// named by process id to keep parallel runs apart.
TEST_F(PlanTest, InvasionLogLinesAreDatedAndFlushed) {
    const auto saved = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / ("vq_invasion_log_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "invasions.txt");
    std::filesystem::current_path(folder);
    // Closes a log that earlier code may have left open, since writes to it would go on landing in
    // the old folder. The next write then opens the file here.
    CloseInvasionLog();
    WriteInvasionLog("first");
    AdvanceHours(24);
    WriteInvasionLog("second");
    std::ifstream file("invasions.txt");  // read while the log is still open
    std::string one, two;
    std::getline(file, one);
    std::getline(file, two);
    EXPECT_EQ(one, "1938-11-28 : first");
    EXPECT_EQ(two, "1938-11-29 : second") << "the clock keeps month and day from 0";
    CloseInvasionLog();
    // The current folder is moved back before the temporary one is deleted, so the process is
    // never left standing in a removed folder.
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(folder);
}

}  // namespace
