// Revolt rolls, rebel armies and the release of absorbed countries from the rebels' hands, with
// the shared generator seeded and the events that go out captured.
#include "CountryTestSupport.h"
#include "NetworkStack.h"

#include "core/GameClock.h"
#include "core/Random.h"
#include "events/CommandEvents.h"
#include "events/RecordEvents.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/Servers.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "world/Weather.h"

namespace {

constexpr int kHolder = 5;
constexpr int kClaimant = 20;
constexpr int kSecondClaimant = 21;

class RevoltsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scheduler.RemoveAll();
        m_world.Rules();
        m_world.MakeProvinces(8);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(m_now);
        SetIDGenerator(CVQID(), 0);
        m_world.AddCountry(kHolder);
        m_world.AddCountry(kRebelCountry);
        g_console = &m_console;
    }
    void TearDown() override {
        g_console = nullptr;
        g_weatherPatterns.clear();  // the month's weather steps made them
        g_scheduler.RemoveAll();
        CGameClock::Stop();
    }

    CVQGlobal& Rules() { return *g_global; }
    CVQCountry& Holder() { return *g_countries[kHolder]; }
    // The province held by the country since `hours` ago, with the resistance.
    void Hold(int province, int controller, int32_t hours, int resistance = 100) {
        CProvince& p = m_world.Province(province);
        p.controller = GetCountry(controller);
        p.controlDate.SetFromHours(m_now.GetTotalHours() - hours);
        p.effectiveResistance = resistance;
        if (controller == kHolder) Holder().controlledprovinces.push_back(province);
    }
    // Rebel armies raised since the last flush of the outgoing events. A revolt's events are
    // queued decisions: they are sent as the scheduler runs them.
    int RevoltCount() const {
        g_scheduler.RunAllDue();
        return static_cast<int>(Sent(_CVQEVT_CREATE_ARMY_).size());
    }
    std::vector<std::vector<uint8_t>> Sent(uint16_t type) const {
        std::vector<std::vector<uint8_t>> sent;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            const auto data = node->value->GetData();
            if (ReadEventType(data) == type) sent.emplace_back(data.begin(), data.end());
        }
        return sent;
    }
    // Seeds the shared generator so that its next draw satisfies the test.
    template <class Test>
    static void SeedFor(Test test) {
        uint32_t seed = 1;
        while (!test(CRandomGenerator(seed).Next())) ++seed;
        VQSrand(seed);
    }
    // A country that may be released while the rebels hold provinces 1 and 2.
    void PrepareBreakaway(int32_t heldHours) {
        Holder().ownedprovinces = {1, 2, 3};
        for (int id : {1, 2, 3}) m_world.Province(id).owner = &Holder();
        Hold(1, kRebelCountry, heldHours);
        Hold(2, kRebelCountry, heldHours);
        Hold(3, kHolder, heldHours);
        for (int claimant : {kClaimant, kSecondClaimant}) {
            CVQCountryCreationInfo& info = Rules().countryCreationInfo[claimant];
            info.revolt = true;
            info.date = CGameDate(0, 0, 0, 1936);
            info.expirydate = CGameDate(0, 0, 0, 1950);
            info.minimum = {1, 2};
            info.extra = {3};
        }
        m_world.Province(1).revoltClaimants = {kClaimant, kSecondClaimant};
    }

    CCountryWorld m_world;
    CConsole m_console;
    const CGameDate m_now{5, 10, 4, 1941};
};

TEST_F(RevoltsTest, RevoltDaysComeEveryFourteenDaysByCountry) {
    struct Case {
        int day, country;
        bool revolt;
    };
    const Case cases[] = {{0, 14, true}, {9, 5, true}, {23, 5, true}, {10, 5, false}, {0, 0, true}, {28, 0, true}};
    for (const Case& c : cases) EXPECT_EQ(IsRevoltDay(c.day, c.country), c.revolt) << c.day << " " << c.country;
}

TEST_F(RevoltsTest, OnlyProvincesHeldFifteenDaysAboveTheThresholdRevolt) {
    Rules().miscEconomy[101] = 20.0f;
    Rules().miscEconomy[102] = 2.0f;
    struct Case {
        const char* name;
        int32_t hours;
        int resistance;
        int revolts;
    };
    const Case cases[] = {
        {"14 days", 14 * 24 + 23, 100, 0},
        {"15 days", 15 * 24, 100, 2},
        {"at the threshold", 30 * 24, 20, 0},
    };
    for (const Case& c : cases) {
        Holder().controlledprovinces.clear();
        Hold(1, kHolder, c.hours, c.resistance);
        Hold(2, kHolder, c.hours, c.resistance);
        VQSrand(5);
        g_scheduler.FlushOutgoing();
        Holder().RollRevolts();
        EXPECT_EQ(RevoltCount(), c.revolts) << c.name;
    }
}

TEST_F(RevoltsTest, AChanceOfOneRevoltsAboutOnceInAHundredRolls) {
    Rules().miscEconomy[101] = 10.0f;
    Rules().miscEconomy[102] = 1.0f;
    Hold(1, kHolder, 30 * 24, 11);
    Hold(2, kHolder, 30 * 24, 11);
    VQSrand(77);
    int revolts = 0;
    for (int i = 0; i < 1000; ++i) {
        g_scheduler.FlushOutgoing();
        Holder().RollRevolts();
        revolts += RevoltCount();
    }
    EXPECT_GT(revolts, 8) << "2,000 rolls";
    EXPECT_LT(revolts, 40);
}

TEST_F(RevoltsTest, ARevoltRaisesOneMilitiaArmyAsTheRebels) {
    const int32_t before = g_nextDynamicId.id;
    StartRevolt(4);
    g_scheduler.RunAllDue();
    const auto division = Sent(_CVQEVT_CREATE_DIVISION_);
    const auto army = Sent(_CVQEVT_CREATE_ARMY_);
    const auto add = Sent(_CVQEVT_ADD_DIVISION_);
    ASSERT_EQ(division.size(), 1u);
    ASSERT_EQ(army.size(), 1u);
    ASSERT_EQ(add.size(), 1u);
    const CVQID divisionId(g_nextDynamicId.type, before + 1);
    const CVQID armyId(g_nextDynamicId.type, before + 2);
    EXPECT_EQ(ReadIdentity(division[0], 18), CVQID(kIdTypeCountry, kRebelCountry));
    EXPECT_EQ(ReadIdentity(division[0], 26), divisionId);
    EXPECT_EQ(division[0][34], 11) << "militia";
    EXPECT_EQ(ReadIdentity(army[0], Rec::kBuildUnit), armyId);
    EXPECT_EQ(EventBytes::ReadI32(army[0], Rec::kBuildProvince), 4);
    EXPECT_EQ(ReadIdentity(add[0], Rec::kAddDivisionUnit), armyId);
    EXPECT_EQ(ReadIdentity(add[0], Rec::kAddDivisionDivision), divisionId);

    g_scheduler.FlushOutgoing();
    StartRevolt(0);
    EXPECT_TRUE(Sent(_CVQEVT_CREATE_ARMY_).empty()) << "province 0";
}

// The rebels' division and army take identities that no object holds: those a game file gave its
// own objects (the fixed alliances at 9001 and up) are passed over.
TEST_F(RevoltsTest, ARevoltsDivisionAndArmyPassOverIdentitiesAlreadyHeld) {
    const uint16_t type = g_nextDynamicId.type;
    const int32_t before = g_nextDynamicId.id;
    CVQDynamicObject treaty;
    treaty.SetID(CVQID(type, before + 1));
    CIdentity alliance;
    alliance.SetID(CVQID(type, before + 3));
    StartRevolt(4);
    g_scheduler.RunAllDue();
    const auto division = Sent(_CVQEVT_CREATE_DIVISION_);
    const auto army = Sent(_CVQEVT_CREATE_ARMY_);
    ASSERT_EQ(division.size(), 1u);
    ASSERT_EQ(army.size(), 1u);
    EXPECT_EQ(ReadIdentity(division[0], 26), CVQID(type, before + 2));
    EXPECT_EQ(ReadIdentity(army[0], Rec::kBuildUnit), CVQID(type, before + 4));
    EXPECT_EQ(LookupDynamicObject(CVQID(type, before + 1)), &treaty);
    EXPECT_EQ(LookupIdentity(CVQID(type, before + 3)), &alliance);
}

// A civil war's war and its two sides take identities that no object holds either.
TEST_F(RevoltsTest, ACivilWarsWarAndSidesPassOverIdentitiesAlreadyHeld) {
    Holder().ownedprovinces = {1};
    m_world.Province(1).owner = &Holder();
    Hold(1, kHolder, 3000);
    CVQCountryCreationInfo& info = Rules().countryCreationInfo[kClaimant];
    info.regular_id = kHolder;
    info.minimum = {1};
    const uint16_t type = g_nextDynamicId.type;
    const int32_t before = g_nextDynamicId.id;
    CVQDynamicObject treaty;
    treaty.SetID(CVQID(type, before + 1));
    CIdentity alliance;
    alliance.SetID(CVQID(type, before + 3));
    g_scheduler.FlushOutgoing();
    CVQIntEvent civilWar(_CVQEVT_CIVIL_WAR_, Holder().GetID(), kClaimant);
    Holder().HandleEvent(&civilWar);
    const auto wars = Sent(_CVQEVT_EXEC_SETUP_WAR_);
    ASSERT_EQ(wars.size(), 1u);
    CVQWarEventData war;
    ASSERT_TRUE(DecodeRecord(wars[0], war));
    EXPECT_EQ(war.attackerSide, CVQID(type, before + 2));
    EXPECT_EQ(war.defenderSide, CVQID(type, before + 4));
    EXPECT_EQ(war.war, CVQID(type, before + 5));
    EXPECT_EQ(LookupDynamicObject(CVQID(type, before + 1)), &treaty);
    EXPECT_EQ(LookupIdentity(CVQID(type, before + 3)), &alliance);
}

// The rebels' army is the host's queued decision: nothing of it runs or is sent before the
// scheduler's turn, which on a network host comes behind the hour's work still to run.
TEST_F(RevoltsTest, ARevoltWaitsInTheQueueForItsTurn) {
    g_scheduler.FlushOutgoing();
    StartRevolt(4);
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 3);
    g_scheduler.RunAllDue();
    EXPECT_EQ(g_scheduler.GetOutgoing().GetCount(), 3);
    EXPECT_EQ(RevoltCount(), 1);
}

TEST_F(RevoltsTest, NoRevoltsStillDrawsAndASingleProvinceDoesNotRoll) {
    Rules().miscEconomy[102] = 1.0f;
    Hold(1, kHolder, 30 * 24);
    VQSrand(9);
    uint32_t state = GetSharedRandom().GetState();
    Holder().RollRevolts();
    EXPECT_EQ(GetSharedRandom().GetState(), state) << "one province: no roll";

    Hold(2, kHolder, 30 * 24);
    g_cheatNoRevolts = 1;
    g_scheduler.FlushOutgoing();
    CRandomGenerator expected(GetSharedRandom().GetState());
    expected.Next();
    expected.Next();
    Holder().RollRevolts();
    EXPECT_EQ(GetSharedRandom().GetState(), expected.GetState()) << "both rolls drawn";
    EXPECT_EQ(RevoltCount(), 0) << "no army";
    g_cheatNoRevolts = 0;
}

TEST_F(RevoltsTest, ABreakawayWaitsNinetyDaysAndReleasesOneCountry) {
    struct Case {
        const char* name;
        int32_t held;
        bool passingRoll;
        bool released;
    };
    const Case cases[] = {
        {"exactly 90 days", 2160, true, false},
        {"one hour more", 2161, true, true},
        {"one hour more, a failed roll", 2161, false, false},
    };
    for (const Case& c : cases) {
        g_scheduler.RemoveAll();
        PrepareBreakaway(c.held);
        m_world.Province(1).revoltClaimants = {kClaimant};
        SeedFor([&](int draw) { return (draw % 100 < 34) == c.passingRoll; });
        EXPECT_EQ(Holder().CheckBreakaway(), c.released) << c.name;
        EXPECT_EQ(Sent(_CVQEVT_CREATE_COUNTRY_).size(), c.released ? 1u : 0u) << c.name;
    }
}

TEST_F(RevoltsTest, TheReleaseSendsItsEventsAtTheirOffsets) {
    PrepareBreakaway(3000);
    CVQUnit* rebels = g_countries[kRebelCountry]->CreateLandUnit(2, CVQID(4712, 900), GetCurrentDate(), CVQID(), CVQID(), "rebels");
    ASSERT_NE(rebels, nullptr);
    SeedFor([](int draw) { return draw % 100 < 34; });
    // A single controlled province: the revolt rolls pass, the breakaway check still runs.
    Holder().RollRevolts();

    const auto created = Sent(_CVQEVT_CREATE_COUNTRY_);
    ASSERT_EQ(created.size(), 1u) << "one release per call";
    CVQCreateCountryEventData record;
    ASSERT_TRUE(DecodeRecord(created[0], record));
    EXPECT_EQ(record.header.addressee, Holder().GetID());
    EXPECT_EQ(record.newCountry, kClaimant);
    EXPECT_EQ(record.owner, kHolder);
    EXPECT_EQ(record.provinces, (std::vector<int32_t>{1, 2})) << "the extra province is not the rebels'";
    EXPECT_EQ(record.ownerType, kIdTypeCountry);
    EXPECT_EQ(record.ownerId, kHolder);
    EXPECT_EQ(created[0].size(), 46u + 4 * 2);

    // The released country takes control of its provinces as it is made: no change of control
    // is left to send.
    EXPECT_TRUE(Sent(_CVQEVT_PROVCHANGECONTROL_).empty());
    ASSERT_NE(GetCountry(kClaimant), nullptr);
    EXPECT_EQ(m_world.Province(1).GetControllerId(), kClaimant);
    EXPECT_EQ(m_world.Province(2).GetControllerId(), kClaimant);

    EXPECT_TRUE(Sent(_CVQEVT_SWITCH_ALLEGIANCE_).empty()) << "queued to run after the step";
    g_scheduler.RunAllDue();
    const auto allegiance = Sent(_CVQEVT_SWITCH_ALLEGIANCE_);
    ASSERT_EQ(allegiance.size(), 1u);
    EXPECT_EQ(ReadIdentity(allegiance[0], Rec::kUnitObject), rebels->GetID());
}

// Every other machine makes the released country when the host's word arrives, after the hour's
// work; a network host, deciding inside that work, makes it there too, with its rebels changing
// sides after it. Not made when the hour took the province back from the rebels meanwhile.
TEST_F(RevoltsTest, AHostsReleaseWaitsBehindTheHoursWorkAsOnEveryOtherMachine) {
    const SNetworkStack host;
    CreateSessionServers();
    // Deleted however the test ends, before the stack goes.
    struct SUndo {
        ~SUndo() { DeleteSessionServers(); }
    } undo;
    CVQUnit* rebels = g_countries[kRebelCountry]->CreateLandUnit(2, CVQID(4712, 900), GetCurrentDate(), CVQID(), CVQID(), "rebels");
    ASSERT_NE(rebels, nullptr);
    for (const bool retaken : {true, false}) {
        SCOPED_TRACE(retaken ? "the province retaken within the hour" : "the rebels still hold it");
        g_scheduler.RemoveAll();
        PrepareBreakaway(3000);
        m_world.Province(1).revoltClaimants = {kClaimant};
        SeedFor([](int draw) { return draw % 100 < 34; });
        // The hour's work still due: a round of a battle, say.
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        ASSERT_TRUE(Holder().CheckBreakaway());
        EXPECT_EQ(GetCountry(kClaimant), nullptr) << "made before the hour's work";
        EXPECT_TRUE(Sent(_CVQEVT_CREATE_COUNTRY_).empty());
        ASSERT_TRUE(g_scheduler.RunOneDue());  // the hour's work; the release steps aside for it
        EXPECT_EQ(GetCountry(kClaimant), nullptr) << "made before the hour's work";
        if (retaken) m_world.Province(1).controller = &Holder();
        g_scheduler.RunAllDue();
        if (retaken) {
            EXPECT_EQ(GetCountry(kClaimant), nullptr);
            EXPECT_TRUE(Sent(_CVQEVT_CREATE_COUNTRY_).empty());
            EXPECT_EQ(rebels->m_owner, kRebelCountry);
            continue;
        }
        ASSERT_NE(GetCountry(kClaimant), nullptr);
        EXPECT_EQ(m_world.Province(1).GetControllerId(), kClaimant);
        EXPECT_EQ(m_world.Province(2).GetControllerId(), kClaimant);
        std::vector<uint16_t> order;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            if (const uint16_t type = node->value->GetType();
                type == _CVQEVT_CREATE_COUNTRY_ || type == _CVQEVT_SWITCH_ALLEGIANCE_)
                order.push_back(type);
        EXPECT_EQ(order, (std::vector<uint16_t>{_CVQEVT_CREATE_COUNTRY_, _CVQEVT_SWITCH_ALLEGIANCE_}));
        EXPECT_EQ(rebels->m_owner, kClaimant);
    }
}

TEST_F(RevoltsTest, AReceivedCreateCountryBlockMustHoldItsProvincesAndOwner) {
    CVQCreateCountryEventData record;
    record.header.type = _CVQEVT_CREATE_COUNTRY_;
    record.provinces = {4, 5, 6};
    record.ownerType = kIdTypeCountry;
    record.ownerId = 9;
    std::vector<uint8_t> block = EncodeRecord(record);
    ASSERT_EQ(block.size(), 58u);
    CVQCreateCountryEventData back;
    ASSERT_TRUE(DecodeRecord(block, back));
    EXPECT_EQ(back, record);
    EXPECT_EQ(CheckReceivedBlock(block), EBlockCheck::kAccepted);
    block.resize(56);  // the owner's identity cut short
    EXPECT_FALSE(DecodeRecord(block, back));
    EXPECT_EQ(CheckReceivedBlock(block), EBlockCheck::kCountTooLarge);
    EventBytes::WriteU16(block, 38, 60000);
    EXPECT_FALSE(DecodeRecord(block, back));
}

// A month of clock events offered as the running game offers them: hours to the provinces and the
// rules object, days also to the countries.
TEST_F(RevoltsTest, AGameMonthOfClockEventsRaisesRevoltsAndReleasesACountry) {
    PrepareBreakaway(3000);
    Rules().miscEconomy[102] = 0.5f;
    for (int id : {4, 5, 6}) {
        m_world.Province(id).owner = &Holder();
        Hold(id, kHolder, 100 * 24);
    }
    VQSrand(2024);
    g_scheduler.FlushOutgoing();
    CGameDate date = m_now;
    for (int hour = 0; hour < CGameDate::kHoursPerMonth; ++hour) {
        date.AddHours(1);
        g_gameClock->SetDate(date);
        CVQTimeEvent tick(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, hour);
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].HandleEvent(&tick);
        g_global->HandleEvent(&tick);
        if (date.GetHour() != 0) continue;
        CVQTimerEvent day(_CVQEVT_TIMER_DAY_, date);
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].HandleEvent(&day);
        g_global->HandleEvent(&day);
        Holder().HandleEvent(&day);
        g_scheduler.RunAllDue();
    }
    EXPECT_GT(RevoltCount(), 0);
    // The release makes the country, which takes control of its provinces at once.
    EXPECT_EQ(Sent(_CVQEVT_CREATE_COUNTRY_).size(), 1u);
    EXPECT_NE(GetCountry(kClaimant), nullptr);
    EXPECT_TRUE(Sent(_CVQEVT_PROVCHANGECONTROL_).empty());
}

}  // namespace
