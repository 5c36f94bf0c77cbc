// The spy results as the espionage server hands them to the target: the charge, the lost spy
// and the detection penalty per code and outcome, each code's effect and the messages each
// machine's player reads.
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "events/CommandEvents.h"
#include "events/Scheduler.h"
#include "platform/Timer.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "screens/IntelligenceWindow.h"
#include "shell/GameMessages.h"
#include "world/Areas.h"

namespace {

constexpr int kSpyT = 2;  // the target
constexpr int kSpyA = 3;  // the acting country
constexpr float kSpyMoney = 1000.0f;

// The tests hand ready-made result events straight to a country's HandleEvent and then read what
// changed on both sides: money and spies on the actor, relations on both, the effect on the target
// and the posted messages. Nothing waits in the scheduler, so a check can follow the call at once.
class SpyResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cost table is a global that outlives the test, so it is saved before anything below
        // can change it, and TearDown puts it back.
        m_savedCosts = g_spyMissionCosts;
        m_world.Rules();
        g_spyMissionCosts.assign(34, 0.0f);
        // Entries 0 to 16 each get a base cost of their own, such as 50 for entry 4 and 170 for
        // entry 16, so the money left shows which entry was charged.
        for (int m = 0; m <= 16; ++m) g_spyMissionCosts[static_cast<size_t>(m)] = 10.0f * static_cast<float>(m + 1);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(7, 3, 5, 1939));
        m_world.AddCountry(kSpyT);
        m_world.AddCountry(kSpyA);
        T().SetName("Target");
        A().SetName("Actor");
        A().money = kSpyMoney;
        A().NumberOfSpies[kSpyT] = 3;
        StoreTexts({{"SPY_FOUND", "found"}, {"EMPTYLINE", "-"}, {"SPY_FOUND3", "%s caught %s"}});
        ClearPostedMessages();
    }
    void TearDown() override {
        g_intelligenceWindow = nullptr;
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        CGameClock::Stop();
        g_spyMissionCosts = m_savedCosts;
    }

    CVQCountry& T() { return *GetCountry(kSpyT); }
    CVQCountry& A() { return *GetCountry(kSpyA); }
    float Cost(int entry) { return A().GetDiplomacy().GetSpyMissionCost(entry); }

    // The result as the server's copy reaches the target.
    int Send(uint16_t code, bool success, bool undetected, int target = kSpyT, int actor = kSpyA) {
        CVQTwoCountryEventData record;
        record.header = CommandHeader(code, CVQID(kIdTypeCountry, target));
        record.target = target;
        record.actor = actor;
        record.bytes[0] = success;
        record.bytes[1] = undetected;
        record.bytes[2] = 1;
        CVQTwoCountryEvent event(record);
        return GetCountry(target)->HandleEvent(&event);
    }

    std::vector<int> PostedKinds() {
        std::vector<int> kinds;
        for (const SPostedMessage& m : GetPostedMessages()) kinds.push_back(m.kind);
        return kinds;
    }

    std::vector<float> m_savedCosts;
    CCountryWorld m_world;
};

// Charge, spy loss and relation follow separate rules. A failed and detected 481 costs entry 4, a
// spy and 10 relation; a failed 482 that stays undetected costs entry 6 and a spy but no relation;
// a failed 489 loses neither spy nor relation; 491 lowers relations by 50 even when undetected.
TEST_F(SpyResultsTest, ChargeSpyLossAndDetectionPerCodeAndOutcome) {
    struct Case {
        uint16_t code;
        bool success;
        bool undetected;
        int costEntry;  // -1: nothing charged
        int spies;      // the actor's spies in the target afterwards
        float relation;
    };
    const Case cases[] = {
        {480, true, true, -1, 4, 0.0f},     {480, false, false, -1, 3, -10.0f}, {481, false, false, 4, 2, -10.0f},
        {481, true, true, 4, 3, 0.0f},      {482, false, true, 6, 2, 0.0f},     {484, true, false, 12, 3, -10.0f},
        {485, false, false, -1, 2, 0.0f},   {486, false, true, 1, 2, 0.0f},     {487, true, false, 13, 3, -10.0f},
        {488, false, false, 7, 2, -10.0f},  {489, false, false, 14, 3, 0.0f},   {491, false, true, 5, 2, -50.0f},
        {493, false, false, 15, 3, 0.0f},
    };
    for (const Case& c : cases) {
        // Results add up, so each row starts afresh; otherwise the second row would begin with the
        // 4 spies of the first.
        A().money = kSpyMoney;
        A().NumberOfSpies[kSpyT] = 3;
        T().GetRelation(kSpyA).relation = A().GetRelation(kSpyT).relation = 0.0f;
        Send(c.code, c.success, c.undetected);
        const float charged = c.costEntry < 0 ? 0.0f : Cost(c.costEntry);
        EXPECT_FLOAT_EQ(A().money, kSpyMoney - charged) << c.code;
        EXPECT_EQ(A().NumberOfSpies[kSpyT], c.spies) << c.code;
        EXPECT_FLOAT_EQ(T().GetRelation(kSpyA).relation, c.relation) << c.code;
        EXPECT_FLOAT_EQ(A().GetRelation(kSpyT).relation, c.relation) << c.code;
    }
}

TEST_F(SpyResultsTest, AMissionCostingMoreThanTheMoneyRuleAllowsIsNotCharged) {
    g_spyMissionCosts[4] = 200000.0f;
    Send(481, true, true);
    EXPECT_FLOAT_EQ(A().money, kSpyMoney);
}

// A smear adds 2 dissent (10 to 12 in EspionageTest), so 99 would pass the limit and is cut to
// 100. Spies stop at 100 too, and a successful recruiting there changes nothing.
TEST_F(SpyResultsTest, EffectsOfSmearMassMediaAndRecruitingAtTheLimit) {
    T().dissent = 99.0f;
    Send(481, true, true);
    EXPECT_FLOAT_EQ(T().dissent, 100.0f);
    T().belligerence = 1.0f;
    Send(484, true, true);
    EXPECT_FLOAT_EQ(T().belligerence, 3.0f);
    A().NumberOfSpies[kSpyT] = 100;
    Send(480, true, true);
    EXPECT_EQ(A().NumberOfSpies[kSpyT], 100);
    // Recruiting at home raises the counter-intelligence level.
    Send(480, true, true, kSpyA, kSpyA);
    EXPECT_EQ(A().NumberOfSpies[kSpyA], 1);
}

TEST_F(SpyResultsTest, ResultsForCountriesOutOfPlayChangeNothing) {
    // SetUp adds no country 77. The event still reaches the target, which has to drop it before
    // any dissent or charge is applied.
    Send(481, true, false, kSpyT, 77);
    EXPECT_FLOAT_EQ(T().dissent, 0.0f);
    EXPECT_FLOAT_EQ(A().money, kSpyMoney);
}

TEST_F(SpyResultsTest, SabotageSetsBackTheItemAtTheHourAndEnergyPosition) {
    for (float progress : {0.5f, 0.15f, 0.9f}) {
        auto item = std::make_unique<CDevelopment>();
        item->progress = progress;
        T().developments.push_back(std::move(item));
    }
    T().energy = 4.7f;
    // The item is picked by total hours plus whole energy, modulo the queue length, and 4.7 energy
    // counts as 4. Working the index out here keeps the test independent of the date in SetUp.
    const size_t hit = static_cast<size_t>((GetCurrentDate().GetTotalHours() + 4) % 3);
    const float before[3] = {0.5f, 0.15f, 0.9f};
    Send(482, true, true);
    for (size_t i = 0; i < 3; ++i) {
        // The item hit loses 0.2 but never falls below zero: 0.5 becomes 0.3, 0.9 becomes 0.7 and
        // 0.15 becomes 0.
        const float expected = i != hit ? before[i] : before[i] <= 0.2f ? 0.0f : before[i] - 0.2f;
        EXPECT_NEAR(T().developments[i]->progress, expected, 1e-6) << i;
    }
}

TEST_F(SpyResultsTest, SabotageOfAnEmptyQueueOnlyTellsTheActor) {
    g_humanPlayerFlags[kSpyA] = 1;
    // An empty queue does not spare the actor the charge of entry 6. The result is detected, but
    // only the actor is flagged as human, so just its own message is posted.
    Send(482, true, false);
    EXPECT_EQ(PostedKinds(), std::vector<int>{171});
    EXPECT_FLOAT_EQ(A().money, kSpyMoney - Cost(6));
}

TEST_F(SpyResultsTest, StealingTakesACandidateTheActorLacksAtTheHourPosition) {
    for (int id : {1, 2, 3, 4}) T().techapps.AddTail(CVQID(17, id));
    A().techapps.AddTail(CVQID(17, 1));
    A().blueprints.AddTail(CVQID(17, 2));
    // Applications and blueprints both count as held, which rules out 1 and 2 and leaves 3 and 4.
    // The hour total plus 1234, modulo those two candidates, gives 0 for 3 or 1 for 4.
    const int pick = static_cast<int>((GetCurrentDate().GetTotalHours() + 1234) % 2);
    Send(486, true, true);
    ASSERT_EQ(A().blueprints.GetCount(), 2);
    EXPECT_EQ(A().blueprints.GetAtIndex(1), CVQID(17, 3 + pick));

    // Everything held: nothing taken, and the actor reads a failure.
    g_humanPlayerFlags[kSpyA] = 1;
    // This adds the candidate not taken above: 4 if the pick was 0, 3 if it was 1. With none left,
    // even a result marked as a success adds nothing.
    A().blueprints.AddTail(CVQID(17, 4 - pick));
    Send(486, true, true);
    EXPECT_EQ(A().blueprints.GetCount(), 3);
    EXPECT_EQ(PostedKinds(), std::vector<int>{163});
}

TEST_F(SpyResultsTest, DisruptingHalvesTheWholeProgressOfAllButTheLastComponent) {
    CTechnologyApp app;
    for (bool doubled : {false, true, false}) {
        auto component = std::make_unique<CTechnologyComponent>();
        component->doubleTime = doubled;
        app.AddComponent(std::move(component));
    }
    auto project = std::make_unique<CTechnologyProject>();
    project->application = &app;
    // The results are whole numbers: 51.7 gives 25 and 181 gives 90, whether or not the component
    // is doubled. The third component is the last one, so 99.9 is not halved and only drops to 99.
    project->progress = {51.7f, 181.0f, 99.9f, 0.0f, 0.0f};
    CTechnologyProject* target = project.get();
    T().application.push_back(std::move(project));
    Send(487, true, true);
    EXPECT_FLOAT_EQ(target->progress[0], 25.0f);
    EXPECT_FLOAT_EQ(target->progress[1], 90.0f);
    EXPECT_FLOAT_EQ(target->progress[2], 99.0f);
    // The project points at the local app, which dies with this test while the world lives on, so
    // the project is dropped first.
    T().application.clear();
}

TEST_F(SpyResultsTest, NuclearSabotageNeedsABomb) {
    g_humanPlayerFlags[kSpyA] = 1;
    Send(488, true, true);
    EXPECT_EQ(T().nuke, 0);
    // Without a bomb the count stayed at 0 instead of going negative. Both results are sent as
    // successes, yet the first posts 175 and only the second, which destroys a bomb, posts 174.
    T().nuke = 2;
    Send(488, true, true);
    EXPECT_EQ(T().nuke, 1);
    EXPECT_EQ(PostedKinds(), (std::vector<int>{175, 174}));
}

TEST_F(SpyResultsTest, CounterEspionageCatchesOneSpyOfTheTarget) {
    g_humanPlayerFlags[kSpyA] = 1;
    T().NumberOfSpies[kSpyA] = 1;
    // A hunts T's spies: the result addressed to T names A as the actor.
    Send(485, true, true);
    EXPECT_EQ(T().NumberOfSpies[kSpyA], 0);
    Send(485, true, true);
    EXPECT_EQ(T().NumberOfSpies[kSpyA], 0);
    EXPECT_EQ(PostedKinds(), (std::vector<int>{156, 157}));
}

// The intelligence window's report follows these results: tests/screens/IntelligenceWindowTest.cpp.
TEST_F(SpyResultsTest, ChangingTheModeTwiceRestoresItAndCostsTwice) {
    g_humanPlayerFlags[kSpyA] = 1;
    // The success flag does not matter here: the failed result turns the mode on and the
    // successful one turns it off again, each charged at entry 14.
    Send(489, false, false);
    EXPECT_TRUE(A().spyFriendly[kSpyT]);
    Send(489, true, true);
    EXPECT_FALSE(A().spyFriendly[kSpyT]);
    EXPECT_FLOAT_EQ(A().money, kSpyMoney - 2 * Cost(14));
    EXPECT_EQ(PostedKinds(), (std::vector<int>{199, 198}));
}

TEST_F(SpyResultsTest, TheReportDatesTheEntryAndOnlyACountryIdNamesOne) {
    CGameDate later = GetCurrentDate();
    later.AddHours(192);
    for (int named : {kSpyT, -1, kCountryCount}) {
        CVQSetAllowedToSendDateEventData record;
        record.header = CommandHeader(490, A().GetID());
        // The event is addressed to the actor, and this field only names the country whose report
        // date is set. -1 and kCountryCount are no country ids and must not be used as an index,
        // yet the event is still consumed.
        record.target = named;
        record.date = later.ToStamp();
        CVQSetAllowedToSendDateEvent event(record);
        EXPECT_EQ(A().HandleEvent(&event), kEventConsumed);
    }
    EXPECT_EQ(A().spyDates[kSpyT].GetTotalHours(), later.GetTotalHours());
}

TEST_F(SpyResultsTest, MessagesGoToTheActorsPlayerAndDetectionsToTheOthers) {
    struct Case {
        int local;
        bool undetected;
        std::vector<int> kinds;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {kSpyA, false, {169}, {"Target", "found"}},
        {kSpyA, true, {169}, {"Target", "-"}},
        {kSpyT, false, {191}, {"Actor", "Target", "Target caught Actor"}},
        {kSpyT, true, {}, {}},
    };
    for (const Case& c : cases) {
        ClearPostedMessages();
        // One side at a time is the human player. The actor reads 169 either way, with a second
        // argument telling whether it was found out; the target reads 191, and only on a
        // detection.
        g_humanPlayerFlags[kSpyA] = c.local == kSpyA ? 1 : 0;
        g_humanPlayerFlags[kSpyT] = c.local == kSpyT ? 1 : 0;
        Send(481, false, c.undetected);
        EXPECT_EQ(PostedKinds(), c.kinds) << c.local << " " << c.undetected;
        if (!c.kinds.empty()) {
            EXPECT_EQ(GetPostedMessages()[0].args, c.args);
        }
    }
    // The text still stands after the last round, which was undetected and posted nothing. The
    // pattern takes the target first and then the actor, the reverse of the first two message
    // arguments.
    EXPECT_STREQ(T().spyMessageText, "Target caught Actor");
}

TEST_F(SpyResultsTest, AnAssassinationKillsOnlyWithAReplacementAtHand) {
    g_humanPlayerFlags[kSpyA] = 1;
    // The rules' pool owns ministers; a killed one is deleted from it.
    auto* sitting = new CMinister;
    sitting->AssignNewID();
    sitting->SetName("Sitting");
    sitting->position = 1;
    g_global->ministerPool.AddTail(sitting);
    T().ministers[1] = sitting->GetID();
    auto send = [&](int position) {
        CVQAssassinMinisterEventData record;
        record.header = CommandHeader(492, T().GetID());
        record.target = kSpyT;
        record.actor = kSpyA;
        record.bytes[0] = 1;
        record.bytes[1] = 1;
        record.position = position;
        CVQAssassinMinisterEvent event(record);
        T().HandleEvent(&event);
    };
    // No replacement is waiting yet, so a result marked as a success still posts 177 and spares
    // the minister, but the mission is charged.
    send(1);
    CMinister waiting;
    waiting.AssignNewID();
    waiting.position = 1;
    waiting.category = T().GetGovernmentType();
    T().ministerReplacements.AddTail(new CMinisterReplacement(waiting.GetID(), 1));
    // A candidate for position 1 with the target's government type now exists, so the killing goes
    // through. The pool deletes the sitting minister, and its pointer must not be used after this
    // call.
    send(1);
    EXPECT_EQ(PostedKinds(), (std::vector<int>{177, 176}));
    EXPECT_FLOAT_EQ(A().money, kSpyMoney - 2 * Cost(2));
    // A position off the cabinet changes nothing.
    send(kMinisterPositions);
    EXPECT_FLOAT_EQ(A().money, kSpyMoney - 2 * Cost(2));
}

TEST_F(SpyResultsTest, PartisansRaiseTheUnrestOfTheAreaWhateverTheOutcome) {
    m_world.MakeProvinces(5);
    CAreaRegistry registry;
    for (int id = 1; id <= 3; ++id) registry.Register("Ruhr", &m_world.Province(id));
    registry.Register("Saar", &m_world.Province(4));
    BuildAreaTable(registry);
    const int area = m_world.Province(1).GetAreaRecordIndex();
    m_world.Province(2).revoltRisk = 25.0f;
    m_world.Province(3).revoltRisk = 19.0f;
    auto send = [&](int areaIndex) {
        CVQFoundPartisansEventData record;
        record.header = CommandHeader(483, T().GetID());
        record.target = kSpyT;
        record.actor = kSpyA;
        // The province field carries an index into the area table here, not a province id.
        record.province = areaIndex;
        CVQFoundPartisansEvent event(record);
        T().HandleEvent(&event);
    };
    send(area);
    // Unrest rises by 10 unless it is already high: 0 becomes 10 and 19 becomes 29, while 25
    // stays. Province 4 lies in another area and keeps 0. The spy is lost, 3 down to 2, although
    // the unrest rose.
    EXPECT_FLOAT_EQ(m_world.Province(1).revoltRisk, 10.0f);
    EXPECT_FLOAT_EQ(m_world.Province(2).revoltRisk, 25.0f);
    EXPECT_FLOAT_EQ(m_world.Province(3).revoltRisk, 29.0f);
    EXPECT_FLOAT_EQ(m_world.Province(4).revoltRisk, 0.0f);
    EXPECT_EQ(A().NumberOfSpies[kSpyT], 2);
    // No area, or one past the table: nothing at all.
    send(0);
    send(10000);
    EXPECT_FLOAT_EQ(m_world.Province(1).revoltRisk, 10.0f);
    EXPECT_FLOAT_EQ(A().money, kSpyMoney - Cost(8));
    // The area table is shared state built from this test's provinces, so it is reset before
    // another test can meet it.
    ResetMapGroupings();
}

}  // namespace
