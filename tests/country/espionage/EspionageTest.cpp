// The host's daily espionage: the sharing of the money, the draws it makes every day, recruiting
// at home, missions only where spies are, naval intelligence and the reports eight days on.
#include "CountryTestSupport.h"
#include "NetworkStack.h"

#include "core/GameClock.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/GameMessages.h"

namespace {

constexpr int kSpyHome = 3;
constexpr int kSpyTarget = 2;
constexpr int kSpyThird = 6;
constexpr uint32_t kSpySeed = 4711;
// Enough money that every share buys far more than one spy.
constexpr float kSpyRich = 1.0e6f;

class EspionageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedCosts = g_spyMissionCosts;
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        g_global->miscEconomy[79] = 0.1f;
        g_global->miscEconomy[80] = 0.0f;  // no spy is ever caught unless a test says so
        // Costs 100 and chances 50 for every mission; no chance gained per spy level.
        g_spyMissionCosts.assign(34, 100.0f);
        for (int m = 17; m < 34; ++m) g_spyMissionCosts[static_cast<size_t>(m)] = 50.0f;
        g_spyMissionCosts[31] = 0.0f;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(5, 10, 3, 1938));
        CreateSessionServers();
        for (int id : {kSpyThird, kSpyTarget, kSpyHome}) m_world.AddCountry(id);
        VQSrand(kSpySeed);
    }
    void TearDown() override {
        DeleteSessionServers();
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        CGameClock::Stop();
        g_spyMissionCosts = m_savedCosts;
    }

    CVQCountry& C(int id) { return *GetCountry(id); }

    // The home country works one mission against the target with certain success: the spies
    // there, full priority, a tiny cost (always attempted) and a chance above 100. Recruiting
    // buys nothing: the spies' upkeep exceeds any share.
    void PrepareMission(int mission) {
        C(kSpyHome).NumberOfSpies[kSpyTarget] = 5;
        C(kSpyHome).spy_priority[kSpyTarget] = 10;
        C(kSpyHome).spy_mission[kSpyTarget] = mission;
        g_global->miscEconomy[79] = 1.0e7f;
        g_spyMissionCosts[static_cast<size_t>(mission)] = 0.01f;
        g_spyMissionCosts[static_cast<size_t>(17 + mission)] = 250.0f;
    }

    // A unit of the target with one division of the type.
    template <class Unit>
    CVQUnit* AddTargetUnit(int divisionType) {
        auto unit = std::make_unique<Unit>(kSpyTarget);
        unit->AssignNewID();
        unit->AddDivision(divisionType, "division");
        return C(kSpyTarget).AdoptUnit(std::move(unit));
    }

    std::vector<float> m_savedCosts;
    CCountryWorld m_world;
};

TEST_F(EspionageTest, WithoutPrioritiesTheMoneyGoesHomeAndRecruitsThereWhateverTheChance) {
    g_spyMissionCosts[20] = 0.0f;  // recruiting never succeeds abroad
    C(kSpyHome).DailyEspionage(kSpyRich);
    EXPECT_EQ(C(kSpyHome).spy_priority[kSpyHome], 1);
    EXPECT_EQ(C(kSpyHome).NumberOfSpies[kSpyHome], 1);
    EXPECT_EQ(C(kSpyHome).NumberOfSpies[kSpyTarget], 0);
    EXPECT_FLOAT_EQ(C(kSpyHome).GetRelation(kSpyHome).relation, 0.0f);

    // The report comes from the server as an immediate event, dated eight days on.
    g_scheduler.RunAllDue();
    CGameDate expected = GetCurrentDate();
    expected.AddHours(7 * 24 + 24);
    EXPECT_EQ(C(kSpyHome).spyDates[kSpyHome].GetTotalHours(), expected.GetTotalHours());
}

TEST_F(EspionageTest, PrioritiesTowardCountriesOutOfPlayAreReset) {
    C(kSpyHome).spy_priority[100] = 7;
    C(kSpyHome).spy_priority[kSpyTarget] = 4;
    C(kSpyHome).DailyEspionage(0.0f);
    EXPECT_EQ(C(kSpyHome).spy_priority[100], 0);
    EXPECT_EQ(C(kSpyHome).spy_priority[kSpyTarget], 4);
    EXPECT_EQ(C(kSpyHome).spy_priority[kSpyHome], 0);
}

TEST_F(EspionageTest, EveryCountryInPlayCostsOneCatchDrawAndThreeRecruitDraws) {
    // No money: nobody is recruited and no mission is tried, yet the draws are made.
    C(kSpyHome).NumberOfSpies[kSpyTarget] = 4;
    C(kSpyHome).spy_mission[kSpyTarget] = 4;
    C(kSpyHome).spy_priority[kSpyTarget] = 10;
    C(kSpyHome).DailyEspionage(0.0f);
    CRandomGenerator expected(kSpySeed);
    for (int draw = 0; draw < 3 * 4; ++draw) expected.Next();
    EXPECT_EQ(GetSharedRandom().GetState(), expected.GetState());
    EXPECT_EQ(C(kSpyHome).NumberOfSpies[kSpyTarget], 4);
}

TEST_F(EspionageTest, NoMissionIsTriedWhereThereAreNoSpies) {
    PrepareMission(4);
    C(kSpyHome).NumberOfSpies[kSpyTarget] = 0;
    C(kSpyHome).money = 1000.0f;
    const float dissent = C(kSpyTarget).dissent;
    C(kSpyHome).DailyEspionage(kSpyRich);
    EXPECT_FLOAT_EQ(C(kSpyTarget).dissent, dissent);
    EXPECT_FLOAT_EQ(C(kSpyHome).money, 1000.0f);
    EXPECT_EQ(C(kSpyHome).NumberOfSpies[kSpyTarget], 0);
}

TEST_F(EspionageTest, MissionsNineToElevenRecruitAsMissionThree) {
    for (int mission : {3, 9, 10, 11}) {
        PrepareMission(mission);
        C(kSpyHome).DailyEspionage(kSpyRich);
        EXPECT_EQ(C(kSpyHome).NumberOfSpies[kSpyTarget], 6) << "mission " << mission;
        // A success is never detected.
        EXPECT_FLOAT_EQ(C(kSpyTarget).GetRelation(kSpyHome).relation, 0.0f) << "mission " << mission;
    }
}

TEST_F(EspionageTest, SmearCampaignReachesTheTargetThroughTheServer) {
    PrepareMission(4);
    C(kSpyHome).money = 1000.0f;
    C(kSpyTarget).dissent = 10.0f;
    C(kSpyHome).DailyEspionage(kSpyRich);
    EXPECT_FLOAT_EQ(C(kSpyTarget).dissent, 12.0f);
    EXPECT_FLOAT_EQ(C(kSpyHome).money, 1000.0f - C(kSpyHome).GetDiplomacy().GetSpyMissionCost(4));
}

TEST_F(EspionageTest, NavalIntelligenceDetectsAFleetWithDivisionsButNoArmy) {
    PrepareMission(16);
    CVQUnit* ship = AddTargetUnit<CVQNavalUnit>(21);
    CVQUnit* soldiers = AddTargetUnit<CVQLandUnit>(0);
    ASSERT_EQ(ship->GetDivisionCount(), 1);
    ASSERT_TRUE(ship->IsFleet());
    ASSERT_EQ(CVQUnit::Find(ship->GetID()), ship);
    C(kSpyHome).DailyEspionage(kSpyRich);
    EXPECT_EQ(ship->m_detected[kSpyHome].GetTotalHours(), GetCurrentDate().GetTotalHours());
    EXPECT_EQ(soldiers->m_detected[kSpyHome].GetTotalHours(), CGameDate().GetTotalHours());
}

TEST_F(EspionageTest, NavalIntelligenceAgainstACountryWithoutFleetsDetectsNothing) {
    PrepareMission(16);
    CVQUnit* soldiers = AddTargetUnit<CVQLandUnit>(0);
    C(kSpyHome).DailyEspionage(kSpyRich);
    EXPECT_EQ(soldiers->m_detected[kSpyHome].GetTotalHours(), CGameDate().GetTotalHours());
}

// A client draws nothing and recruits nobody; the priorities the day's shares normalise are the
// country's state, written alike on every machine.
TEST_F(EspionageTest, ANetworkClientRunsNoEspionageButKeepsThePrioritiesAlike) {
    {
        const SNetworkStack client(ENetworkSeat::kClient);
        C(kSpyHome).DailyEspionage(kSpyRich);
    }
    EXPECT_EQ(C(kSpyHome).spy_priority[kSpyHome], 1);
    EXPECT_EQ(C(kSpyHome).NumberOfSpies[kSpyHome], 0);
    EXPECT_EQ(GetSharedRandom().GetState(), CRandomGenerator(kSpySeed).GetState());
}

}  // namespace
