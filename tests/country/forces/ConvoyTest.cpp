// Convoys: their needs and priority, losses and detection, the saved block, the convoy events
// and the country's convoy handlers, and the hourly route check: its markers, and the trade
// convoys it re-routes on the host through events a client runs alike.
#include "CountryTestSupport.h"

#include "AIListener.h"

#include "core/GameClock.h"
#include "country/diplomacy/Treaty.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/ConvoyRoutes.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

#include <algorithm>

namespace {

constexpr int kConvoyHome = 1;
constexpr int kConvoyEnemy = 2;

// Provinces 1 to 4 are home land, 5 to 7 are sea, and the enemy holds nothing until a test gives
// it something. No links or areas are made here, so paths are set by hand and a test that needs
// areas has to add them itself.
class ConvoyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 10, 5, 1940));
        // With ten days, a detection made today is recent and one from 30 days ago is not. The
        // saved block test depends on this.
        m_world.Rules().miscEconomy[75] = 10.0f;  // detection period, days
        m_world.MakeProvinces(10);
        m_home = &m_world.AddCountry(kConvoyHome);
        m_enemy = &m_world.AddCountry(kConvoyEnemy);
        for (int id : {1, 2, 3, 4}) m_world.Province(id).SetOwner(m_home);
        for (int id : {1, 2, 3, 4}) m_world.Province(id).SetController(m_home);
        for (int id : {5, 6, 7}) m_world.Province(id).SetTerrain(kTerrainSea);
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        // Provinces hold bare pointers to convoys, so their lists are emptied before the world and
        // its countries are destroyed.
        for (int id = 0; id < 10; ++id) m_world.Province(id).convoys.clear();
        if (g_gameClock) CGameClock::Stop();
    }

    void SetWar() {
        m_home->GetRelation(kConvoyEnemy).war = 1;
        m_enemy->GetRelation(kConvoyHome).war = 1;
    }

    // The convoy is left in its owner's list, and the reference stays good until something removes
    // and deletes it. Only home and enemy are told apart: any other owner number would still end
    // up in the enemy's list.
    CConvoy& AddConvoy(const std::vector<int>& path, bool supply, int owner = kConvoyHome) {
        auto* convoy = new CConvoy(owner);
        convoy->AssignNewID();
        convoy->SetPath(path);
        convoy->m_supply = supply;
        (owner == kConvoyHome ? m_home : m_enemy)->convoys.AddTail(convoy);
        return *convoy;
    }

    // Serves the convoy events that carry one number. The convoy's identity is written both as the
    // addressee and as the object, and the tests pass the result directly to HandleEvent.
    static std::unique_ptr<CVQEvent> ConvoyEvent(uint16_t type, const CConvoy& convoy, int32_t value) {
        CVQConvoyEventData record;
        record.header.type = type;
        record.header.addressee = convoy.GetID();
        record.object = convoy.GetID();
        record.value = value;
        return std::make_unique<CVQConvoyEvent>(record);
    }

    CWorkFolder m_folder;
    CCountryWorld m_world;
    CVQCountry* m_home = nullptr;
    CVQCountry* m_enemy = nullptr;
};

TEST_F(ConvoyTest, NeedsAndPriority) {
    // A supply convoy over a path of three provinces between friendly ports needs (3 + 1) x 2.
    CConvoy& convoy = AddConvoy({1, 5, 2}, true);
    EXPECT_EQ(convoy.GetBaseTransportNeed(), 8);
    convoy.m_transports = 12;
    convoy.UpdatePriorityScore();
    EXPECT_EQ(convoy.m_priority, 0) << "at peace with everyone";

    SetWar();
    // Only the controller changes while home stays the owner, so it is control of the end port
    // that raises the need from 8 to 12.
    m_world.Province(2).SetController(m_enemy);
    EXPECT_EQ(convoy.GetBaseTransportNeed(), 12) << "an enemy-held end port";
    m_world.Province(2).SetController(m_home);

    CGameDate attacked = GetCurrentDate();
    attacked.AddDays(-5);
    // The attack date, five days back, has to be in place before the score is updated, since the
    // score is worked out at that call and then kept in m_priority.
    convoy.m_attackDate = attacked;
    convoy.UpdatePriorityScore();
    // The sum is 6 + 1 + 4 + 1 + 1 = 13, where the same convoy scored 0 before the war.
    EXPECT_EQ(convoy.m_priority, 12 / 2 + 1 + 4 + 1 + 1);
}

TEST_F(ConvoyTest, LossesNeverExceedTheShipsAndTheDetectionDateIsKept) {
    CConvoy& convoy = AddConvoy({1, 5, 2}, true);
    convoy.m_transports = 3;
    convoy.m_escorts = 1;
    auto losses = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_LOSSES_, convoy.GetID());
    // The field at 34 holds lost escorts and the one at 38 lost transports. Both ask for more than
    // the convoy has, 5 of 1 escort and 9 of 3 transports, so each loss is cut to what is there.
    losses->SetID(Rec::kPayload, convoy.GetID()).SetI32(34, 5).SetI32(38, 9).SetI32(42, 5);
    // The listener must exist before the event is handled, or the notice would go unheard.
    CAIListener listener({AIN_CONVOY_LOSSES});
    convoy.HandleEvent(losses.get());
    // The computer players hear of lost transports: here the last three.
    EXPECT_EQ(listener.heard, std::vector<std::string>{"convoyLosses " + std::to_string(kConvoyHome) + " 5"});
    EXPECT_EQ(convoy.m_transports, 0);
    EXPECT_EQ(convoy.m_escorts, 0);
    EXPECT_EQ(convoy.m_transportsLost, 3);
    EXPECT_EQ(convoy.m_escortsLost, 1);
    EXPECT_EQ(convoy.m_attackDate.GetTotalHours(), GetCurrentDate().GetTotalHours());
    EXPECT_EQ(CountQueued(_CVQEVT_CONVOY_REQ_PATH_), 1) << "the host asks for a new route";
    // The country's totals take the ships really lost, 3 and 1, and not the 9 and 5 named in the
    // event.
    EXPECT_EQ(g_global->convoyShips[kConvoyHome].transportsLost, 3);
    EXPECT_EQ(g_global->convoyShips[kConvoyHome].escortsLost, 1);

    // A detecting country outside the table is ignored.
    auto detected = std::make_unique<CVQRecordEvent>(494, convoy.GetID());
    detected->SetI32(Rec::kPayload, 9999);
    convoy.HandleEvent(detected.get());
    detected->SetI32(Rec::kPayload, kConvoyEnemy);
    convoy.HandleEvent(detected.get());
    EXPECT_EQ(convoy.GetLastDetectedDay(kConvoyEnemy), GetCurrentDate().GetTotalDays());

    listener.heard.clear();
    // The same losses meet an empty convoy. They are cut to zero, and a loss of no transports is
    // not reported to the computer players.
    convoy.HandleEvent(losses.get());
    EXPECT_EQ(listener.heard, std::vector<std::string>{}) << "no transport was left to lose";
}

// Ships move between the country's pool and the convoy without being made or lost: after each row
// the escorts add up to 10 and the transports to 20.
TEST_F(ConvoyTest, PoolMovesAndPathEvents) {
    CConvoy& convoy = AddConvoy({1, 5, 2}, false);
    m_home->escorts = 10.0f;
    m_home->transports = 20.0f;
    struct Case {
        uint16_t type;
        int value;
        int escorts, transports;
        float escortPool, transportPool;
    };
    const Case kCases[] = {
        {_CVQEVT_ADD_ESCORTS_, 4, 4, 0, 6.0f, 20.0f},
        {_CVQEVT_ADD_TRANSPORTS_, 7, 4, 7, 6.0f, 13.0f},
        {_CVQEVT_REM_ESCORTS_, 1, 3, 7, 7.0f, 13.0f},
        {_CVQEVT_REM_TRANSPORTS_, 2, 3, 5, 7.0f, 15.0f},
    };
    // The rows build on one another. Escorts go 10 to 6 and back to 7 in the pool, transports 20
    // to 13 and back to 15, so a row cannot be moved or dropped alone.
    for (const Case& c : kCases) {
        convoy.HandleEvent(ConvoyEvent(c.type, convoy, c.value).get());
        EXPECT_EQ(convoy.m_escorts, c.escorts) << c.type;
        EXPECT_EQ(convoy.m_transports, c.transports) << c.type;
        EXPECT_FLOAT_EQ(m_home->escorts, c.escortPool) << c.type;
        EXPECT_FLOAT_EQ(m_home->transports, c.transportPool) << c.type;
    }

    auto path = [&](std::vector<uint16_t> provinces) {
        CVQUnitMovePathEventData record;
        record.header.type = _CVQEVT_CONVOY_PATH_;
        record.header.addressee = convoy.GetID();
        record.moveKind = 1;
        record.provinces = std::move(provinces);
        // The record is encoded and wrapped in the base event class, so the handler gets the path
        // as data and not as a ready typed record.
        return std::make_unique<CVQEvent>(EncodeRecord(record).value());
    };
    convoy.HandleEvent(path({3, 6, 7, 4}).get());
    EXPECT_EQ(convoy.m_path, (std::vector<int>{3, 6, 7, 4}));
    // The ports follow the path: its first province becomes the start and its last one the end.
    EXPECT_EQ(convoy.m_start, 3);
    EXPECT_EQ(convoy.m_end, 4);
    // Ids on this map run from 0 to 9. One bad province refuses the whole list; the convoy does
    // not take the valid part 3, 6.
    convoy.HandleEvent(path({3, 6, 900}).get());
    EXPECT_EQ(convoy.m_path, (std::vector<int>{3, 6, 7, 4})) << "a province off the map refuses the path";
}

TEST_F(ConvoyTest, SavedBlockKeepsRecentDetectionsAndRefusesShortPaths) {
    CConvoy& convoy = AddConvoy({1, 5, 2}, true);
    convoy.m_transports = 8;
    convoy.MarkDetected(kConvoyEnemy);
    CGameDate old = GetCurrentDate();
    old.AddDays(-30);
    // Written directly because MarkDetected would enter today's date. At 30 days the entry is past
    // the ten-day period and must be left out of the saved text.
    convoy.m_detected[3] = old;
    const std::string printed = Printed(convoy.ToScript(), m_folder);
    EXPECT_NE(printed.find("unit_detected"), std::string::npos);
    // Equal first and last positions mean the word occurs exactly once. The check above is needed
    // too, since two failed searches would also compare equal.
    EXPECT_EQ(printed.find("unit_detected"), printed.rfind("unit_detected")) << "only the recent detection";

    CConvoy read(kConvoyHome);
    CScriptReader reader;
    OpenBody(reader, printed);
    EXPECT_EQ(read.Read(&reader), 0);
    EXPECT_EQ(read.m_path, convoy.m_path);
    EXPECT_EQ(read.m_transports, 8);
    EXPECT_TRUE(read.m_supply);
    EXPECT_EQ(read.GetLastDetectedDay(kConvoyEnemy), GetCurrentDate().GetTotalDays());
    read.ClearID();

    struct Case {
        const char* name;
        const char* body;
    };
    // Each body begins after the block's opening brace, which is why it ends with one closing
    // brace more than it opens. A single province gives no two ends, and 4000 is off the map of
    // ten; either way the read returns -2.
    for (const Case& c : {Case{"one province", "transports = 3 path = { 1 } }"},
                          Case{"off the map", "transports = 3 path = { 1 5 4000 } }"}}) {
        CConvoy bad(kConvoyHome);
        CScriptReader badReader;
        badReader.OpenText(c.body, "block.txt");
        EXPECT_EQ(bad.Read(&badReader), -2) << c.name;
    }
}

TEST_F(ConvoyTest, CreatingAndCancellingMovesThePools) {
    m_home->escorts = 5.0f;
    m_home->transports = 30.0f;
    CVQCreateConvoyEventData record;
    record.header = CommandHeader(_CVQEVT_CREATE_CONVOY_, m_home->GetID());
    // The event brings the identity of the convoy to be made, which lets the test look it up with
    // Find afterwards.
    record.convoy = CVQID(kIdTypeFirstDynamic, 7000);
    record.startPort = 1;
    record.endPort = 2;
    // This one value turns on the supply and oil marks of the new convoy and leaves metal off.
    record.flag = 1;
    CVQCreateConvoyEvent create(record);
    EXPECT_EQ(m_home->HandleEvent(&create), kEventConsumed);
    CConvoy* convoy = CConvoy::Find(record.convoy);
    ASSERT_NE(convoy, nullptr);
    EXPECT_TRUE(convoy->m_supply);
    EXPECT_TRUE(convoy->m_oil);
    EXPECT_FALSE(convoy->m_metal);
    // Handling the same creation again finds identity 7000 taken, so the list stays at one convoy.
    m_home->HandleEvent(&create);
    EXPECT_EQ(m_home->convoys.GetCount(), 1) << "an identity in use makes nothing";

    convoy->HandleEvent(ConvoyEvent(_CVQEVT_ADD_ESCORTS_, *convoy, 3).get());
    // By now 3 of the 5 escorts and 10 of the 30 transports have left the pools. Cancelling has to
    // bring both back, to 5 and 30.
    convoy->HandleEvent(ConvoyEvent(_CVQEVT_ADD_TRANSPORTS_, *convoy, 10).get());
    auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_CANCEL_, m_home->GetID());
    cancel->SetID(Rec::kIdentityObject, record.convoy);
    // Once this is handled the identity no longer finds a convoy, so the local pointer must not be
    // used any more.
    m_home->HandleEvent(cancel.get());
    EXPECT_EQ(CConvoy::Find(record.convoy), nullptr);
    EXPECT_FLOAT_EQ(m_home->escorts, 5.0f);
    EXPECT_FLOAT_EQ(m_home->transports, 30.0f);
}

TEST_F(ConvoyTest, RouteCheckMarksEveryConvoyOnItsPath) {
    AddConvoy({1, 5, 6, 2}, true);
    AddConvoy({3, 5, 4}, false);
    // This mark has no convoy beside it and province 7 is on neither path, so the check must clear
    // it while marking the others.
    m_world.Province(7).convoyCountries = {kConvoyEnemy};  // a stale mark
    CheckConvoyRoutes();
    // Owners are listed once for each convoy and not once for each country: two home convoys cross
    // province 5, so home stands there twice.
    EXPECT_EQ(m_world.Province(5).convoyCountries, (std::vector<int>{kConvoyHome, kConvoyHome}));
    EXPECT_EQ(m_world.Province(5).convoys.size(), 2u);
    EXPECT_EQ(m_world.Province(6).convoys.size(), 1u);
    EXPECT_TRUE(m_world.Province(7).convoyCountries.empty());
    CheckConvoyRoutes();
    EXPECT_EQ(m_world.Province(5).convoys.size(), 2u) << "rebuilt, not added to";
}

// The check clears only what it marked before: a convoy that sailed another way, or whose port
// area was deleted in between, leaves no mark behind and no freed area is touched.
TEST_F(ConvoyTest, AConvoyTakenOffTheMarkersLeavesNoneWhereItsPathPassedTwice) {
    // Province 5 is on the path twice and so gets two marks for one convoy. Removal must take out
    // both, along with the matching entries in convoyCountries, which runs parallel to convoys.
    CConvoy& convoy = AddConvoy({1, 5, 6, 5, 2}, true);
    CheckConvoyRoutes();
    ASSERT_EQ(m_world.Province(5).convoys.size(), 2u);
    convoy.RemoveFromMarkers();
    for (int id : {5, 6}) {
        EXPECT_TRUE(m_world.Province(id).convoys.empty()) << id;
        EXPECT_TRUE(m_world.Province(id).convoyCountries.empty()) << id << ": the owner of no convoy listed";
    }
}

// The marks come off where the last check made them, whatever the convoy's path and ports are
// now: a new path leaves the old one's provinces clean, an area no province names any more keeps
// no pointer to the convoy, and the other convoys' marks stay, each beside its own owner.
TEST_F(ConvoyTest, AConvoyTakenOffTheMarkersLeavesNoneWhereTheLastCheckMarkedIt) {
    // The areas are made by hand and owned by the test, while the provinces hold plain pointers to
    // them. Those pointers have to be cleared before the test ends.
    auto first = std::make_unique<CVQOwnerArea>(kOwnerAreaLand);
    auto second = std::make_unique<CVQOwnerArea>(kOwnerAreaLand);
    m_world.Province(1).area = first.get();
    m_world.Province(2).area = second.get();
    CConvoy& convoy = AddConvoy({1, 5, 6, 2}, true);
    CConvoy& other = AddConvoy({1, 5, 2}, true, kConvoyEnemy);
    CheckConvoyRoutes();
    // In an area, convoys[0] lists the convoys that start there and convoys[1] those that end
    // there. Both convoys end in province 2, hence two.
    ASSERT_EQ(second->convoys[1].GetCount(), 2);
    ASSERT_EQ(m_world.Province(5).convoyCountries.size(), 2u);

    // No check runs after the path changes, so the marks still lie on 1, 5, 6 and 2. Removal that
    // followed the present path would look at 3, 7 and 4 and miss them.
    convoy.SetPath({3, 7, 4});
    // The area itself lives on and still lists the convoy, but it can no longer be reached through
    // a province.
    m_world.Province(2).area = nullptr;
    convoy.RemoveFromMarkers();
    for (int id : {1, 5, 6, 2, 3, 7, 4})
        EXPECT_EQ(std::count(m_world.Province(id).convoys.begin(), m_world.Province(id).convoys.end(), &convoy), 0) << id;
    EXPECT_FALSE(first->convoys[0].Contains(&convoy));
    EXPECT_FALSE(second->convoys[1].Contains(&convoy)) << "an area no province names";
    EXPECT_EQ(m_world.Province(5).convoys, (std::vector<CConvoy*>{&other}));
    // Home's entry must go together with the home convoy. If the wrong owner were taken out, the
    // enemy's convoy would be left standing beside home's number.
    EXPECT_EQ(m_world.Province(5).convoyCountries, (std::vector<int>{kConvoyEnemy}));
    EXPECT_TRUE(m_world.Province(6).convoyCountries.empty());
    EXPECT_TRUE(first->convoys[0].Contains(&other));
    EXPECT_TRUE(second->convoys[1].Contains(&other));
    m_world.Province(1).area = nullptr;
    // One more check while both areas still exist lets it drop the marks it made in them, before
    // the test frees them.
    CheckConvoyRoutes();
}

TEST_F(ConvoyTest, RouteCheckClearsTheMarksOfAnEarlierPathAndItsPortAreas) {
    auto first = std::make_unique<CVQOwnerArea>(kOwnerAreaLand);
    auto second = std::make_unique<CVQOwnerArea>(kOwnerAreaLand);
    auto gone = std::make_unique<CVQOwnerArea>(kOwnerAreaLand);
    m_world.Province(1).area = first.get();
    m_world.Province(2).area = second.get();
    m_world.Province(3).area = gone.get();
    CConvoy& convoy = AddConvoy({1, 5, 6, 2}, true);
    AddConvoy({3, 7, 4}, true);
    CheckConvoyRoutes();
    EXPECT_EQ(first->convoys[0].GetCount(), 1);
    EXPECT_EQ(second->convoys[1].GetCount(), 1);
    EXPECT_EQ(gone->convoys[0].GetCount(), 1);

    convoy.SetPath({2, 7, 4});
    // The province lets go of the area before the area is freed. The next check then has to clear
    // old marks without reaching into the deleted one.
    m_world.Province(3).area = nullptr;
    gone.reset();
    CheckConvoyRoutes();
    for (int id : {5, 6}) {
        EXPECT_TRUE(m_world.Province(id).convoys.empty()) << id;
        EXPECT_TRUE(m_world.Province(id).convoyCountries.empty()) << id;
    }
    // Both convoys now pass 7: the one with the new path 2, 7, 4 and the other one on 3, 7, 4.
    EXPECT_EQ(m_world.Province(7).convoys.size(), 2u);
    EXPECT_EQ(m_world.Province(7).convoyCountries, (std::vector<int>{kConvoyHome, kConvoyHome}));
    EXPECT_TRUE(first->convoys[0].IsEmpty());
    EXPECT_TRUE(second->convoys[1].IsEmpty());
    EXPECT_EQ(second->convoys[0].GetCount(), 1) << "the convoy now starts there";
    for (int id : {1, 2}) m_world.Province(id).area = nullptr;
    // The areas are no longer named by any province but are still alive, so this last check can
    // release its marks there before they are freed.
    CheckConvoyRoutes();
}

}  // namespace

namespace {

// The giver pays the full amount and the receiver gets it times the efficiency. With 0.5, home
// gives 10 oil and the enemy receives 5; the enemy pays 20 money and home receives 10.
TEST_F(ConvoyTest, TradeDeliveryMovesEachGoodByTheDeal) {
    CVQTreaty treaty(CVQTreaty::kTrade, CVQID(kIdTypeFirstDynamic, 7100));
    treaty.m_country1 = kConvoyHome;
    treaty.m_country2 = kConvoyEnemy;
    // The sign is read from the first country's side: below zero it gives, above zero it receives.
    treaty.m_amounts[kResourceOil] = -10.0f;    // home gives oil
    treaty.m_amounts[kResourceMoney] = 20.0f;   // and is paid
    treaty.m_efficiency = 0.5f;
    m_home->oil = 100.0f;
    m_home->money = 0.0f;
    m_enemy->oil = 0.0f;
    m_enemy->money = 100.0f;
    CConvoy& convoy = AddConvoy({1, 5, 2}, false);
    convoy.m_trade = true;
    // The treaty is a local object in no list, so the convoy reaches it through its identity
    // alone.
    convoy.m_treatyId = treaty.GetID();
    convoy.DeliverTradeGoods();
    EXPECT_FLOAT_EQ(m_home->oil, 90.0f);
    EXPECT_FLOAT_EQ(m_enemy->oil, 5.0f);
    EXPECT_FLOAT_EQ(m_enemy->money, 80.0f);
    EXPECT_FLOAT_EQ(m_home->money, 10.0f);
    // The day's traded goods: given first, received after, by resource.
    EXPECT_FLOAT_EQ(m_home->tradeGoodsToday[kResourceOil], 10.0f);
    // The array has two halves. Goods given stand at the resource's own index, goods received at
    // that index plus kResourceCount.
    EXPECT_FLOAT_EQ(m_enemy->tradeGoodsToday[kResourceCount + kResourceOil], 5.0f);
    EXPECT_FLOAT_EQ(m_enemy->tradeGoodsToday[kResourceMoney], 20.0f);
    EXPECT_FLOAT_EQ(m_home->tradeGoodsToday[kResourceCount + kResourceMoney], 10.0f);
    // The treaty is destroyed at the end of this test, while the convoy lives on in home's list
    // until the world goes, so the convoy stops being a trade convoy first.
    convoy.m_trade = false;
}

TEST_F(ConvoyTest, APuppetKeepsAThousandOfEachGood) {
    constexpr int kConvoyPuppet = 3;
    CVQCountry& puppet = m_world.AddCountry(kConvoyPuppet);
    puppet.overlord = kConvoyHome;
    m_world.Province(8).SetOwner(&puppet);
    m_world.Province(8).SetController(&puppet);
    // The link puts the capital 1 and the end port 2 into one land area of the overlord. It has to
    // be made before the areas are built.
    m_world.Map().Link(1, 2);
    puppet.capital = 8;
    m_home->capital = 1;
    m_world.BuildLandAreas();
    CConvoy& convoy = AddConvoy({8, 6, 2}, false);
    convoy.m_rareMaterials = convoy.m_metal = convoy.m_energy = false;
    // With 100 ships more than needed, carrying room is not the limit. What holds the delivery
    // back is the stock the puppet keeps: 1100 - 1000 = 100 oil moved.
    convoy.m_transports = convoy.GetBaseTransportNeed() + 100;
    puppet.oil = 1100.0f;
    m_home->oil = 0.0f;
    convoy.DeliverTradeGoods();
    EXPECT_FLOAT_EQ(puppet.oil, 1000.0f);
    EXPECT_FLOAT_EQ(m_home->oil, 100.0f);
    EXPECT_FLOAT_EQ(convoy.m_delivered[0], 100.0f);
}

}  // namespace

namespace {

constexpr int kConvoyAlly = 3;

TEST_F(ConvoyTest, TheRaidersCountryIsCreditedWithTheSunkShips) {
    // Ten transports and four escorts cover the 6 and 2 in the event, so nothing is cut and the
    // totals show the numbers as sent.
    CConvoy& convoy = AddConvoy({1, 5, 2}, false);
    convoy.m_transports = 10;
    convoy.m_escorts = 4;
    CVQUnit* raider = m_enemy->AdoptUnit(MakeUnit(kUnitNaval, kConvoyEnemy));
    // The event names the raider by identity, so the fleet needs one before the event is built.
    // Its country is then found through the unit.
    raider->AssignNewID();
    auto losses = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_LOSSES_, convoy.GetID());
    losses->SetID(Rec::kPayload, convoy.GetID()).SetI32(34, 2).SetI32(38, 6).SetI32(42, 5).SetID(46, raider->GetID());
    convoy.HandleEvent(losses.get());
    EXPECT_EQ(g_global->convoyShips[kConvoyEnemy].transportsSunk, 6);
    EXPECT_EQ(g_global->convoyShips[kConvoyEnemy].escortsSunk, 2);
    EXPECT_EQ(g_global->convoyShips[kConvoyHome].transportsLost, 6);
    EXPECT_EQ(g_global->convoyShips[kConvoyEnemy].transportsLost, 0);
}

TEST_F(ConvoyTest, AResourceConvoyCarriesWhatItsStartAreaMakesLessItsIndustry) {
    // The link makes 3 and 4 one land area. Without it the industry in 4 would not draw on the
    // mine in 3, where the convoy starts.
    m_world.Map().Link(3, 4);
    m_home->nationalprovinces = {1, 2, 3, 4};
    m_world.BuildLandAreas();
    CProvince& mine = m_world.Province(3);
    mine.oil = 10.0f;
    mine.rareMaterials = 4.0f;
    mine.effectivity = 0.5f;
    mine.oilStock = 3.0f;
    CProvince& works = m_world.Province(4);
    works.metal = 6.0f;
    works.effectivity = 1.0f;
    works.AddBuilding(kBuildingTypeIndustry, 1.0f);  // burns 0.5 rare materials, 2 energy, 1 metal
    CConvoy& convoy = AddConvoy({3, 5, 1}, false);
    convoy.UpdateCargoFromTradeDeal();
    // Effectivity scales the daily output but not the stock lying in the province: 10 x 0.5 + 3 =
    // 8.
    EXPECT_FLOAT_EQ(convoy.m_cargo[kResourceOil], 10.0f * 0.5f + 3.0f);
    // The mine yields 4 x 0.5 = 2 rare materials, and the industry burns 0.5 of them before the
    // convoy gets the remaining 1.5.
    EXPECT_FLOAT_EQ(convoy.m_cargo[kResourceRareMaterials], 2.0f - 0.5f);
    EXPECT_FLOAT_EQ(convoy.m_cargo[kResourceMetal], 6.0f - 1.0f);
    EXPECT_FLOAT_EQ(convoy.m_cargo[kResourceEnergy], 0.0f) << "the industry never takes more than there is";
    // At peace the owner's peace-time factor scales the output, down to nothing.
    for (const float factor : {0.5f, 0.0f}) {
        m_home->peacetime_ic_mod = factor;
        convoy.UpdateCargoFromTradeDeal();
        // The stock of 3 is not touched by the peace-time factor either: the cargo is 2.5 + 3 =
        // 5.5 at a factor of 0.5, and 3 at a factor of 0.
        EXPECT_FLOAT_EQ(convoy.m_cargo[kResourceOil], 10.0f * 0.5f * factor + 3.0f) << factor;
    }
}

// Adds an ally holding province 8, so that a home convoy can deliver to a foreign capital. Home
// starts with stocks of 100 supplies and 100 oil, which makes each amount moved easy to read off.
class ConvoyDeliveryListTest : public ConvoyTest {
protected:
    void SetUp() override {
        // The base setup creates the map and the home country, so it has to run before anything
        // here uses them.
        ConvoyTest::SetUp();
        m_ally = &m_world.AddCountry(kConvoyAlly);
        m_world.Province(8).SetOwner(m_ally);
        m_world.Province(8).SetController(m_ally);
        m_world.Province(1).portSeaZone = 6;
        m_world.Map().Link(1, 2);
        m_home->capital = 1;
        m_ally->capital = 8;
        m_world.BuildLandAreas();
        m_home->supplies = 100.0f;
        m_home->oil = 100.0f;
    }
    // A supply convoy from the capital to the ally's capital, with ships enough to sail.
    CConvoy& SupplyRun() {
        CConvoy& convoy = AddConvoy({1, 6, 8}, true);
        convoy.m_rareMaterials = convoy.m_metal = convoy.m_energy = false;
        convoy.m_transports = convoy.GetBaseTransportNeed();
        return convoy;
    }
    // A promise has two parts that belong together: the province stands in needProvinces, and the
    // amounts are kept under the same province number. Emptying needProvinces is enough to take
    // the ally off the list.
    void Promise(float supplies, float oil) {
        m_home->needProvinces = {8};
        m_home->supplyNeed[8] = supplies;
        m_home->oilNeed[8] = oil;
    }

    CVQCountry* m_ally = nullptr;
};

TEST_F(ConvoyDeliveryListTest, AForeignReceiverTakesWhatTheListPromises) {
    struct Case {
        const char* name;
        bool listed;
        bool supplyNeeded;
        float supplies, oil;  // moved
    };
    // Eight ships carry 5 of each; a promise of 40 supplies is kept whatever they carry.
    const Case kCases[] = {
        {"not on the list", false, false, 5.0f, 5.0f},
        {"promised supplies, no oil", true, true, 40.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_home->needProvinces.clear();
        if (c.listed) Promise(40.0f, 0.0f);
        m_home->supplies = m_home->oil = 100.0f;
        m_ally->supplies = m_ally->oil = 0.0f;
        // These counters add up over deliveries, so each case starts them from zero.
        std::fill(std::begin(m_home->resConvoyOut), std::end(m_home->resConvoyOut), 0.0f);
        std::fill(std::begin(m_ally->resConvoyIn), std::end(m_ally->resConvoyIn), 0.0f);
        CConvoy& convoy = SupplyRun();
        EXPECT_EQ(convoy.IsSupplyNeeded(), c.supplyNeeded);
        // Oil is not needed in either case: the ally is unlisted in the first, and the promise is
        // for 0 oil in the second. A listed receiver then gets no oil at all, though the ships
        // could carry some.
        EXPECT_FALSE(convoy.IsOilNeeded());
        convoy.DeliverTradeGoods();
        EXPECT_FLOAT_EQ(m_ally->supplies, c.supplies);
        EXPECT_FLOAT_EQ(m_ally->oil, c.oil);
        EXPECT_FLOAT_EQ(m_home->supplies, 100.0f - c.supplies);
        EXPECT_FLOAT_EQ(convoy.m_delivered[3], c.supplies);
        // What left one national stock and came into another.
        EXPECT_FLOAT_EQ(m_home->resConvoyOut[kResourceSupplies], c.supplies);
        EXPECT_FLOAT_EQ(m_ally->resConvoyIn[kResourceSupplies], c.supplies);
        EXPECT_FLOAT_EQ(m_ally->resConvoyIn[kResourceOil], c.oil);
        // The convoy leaves the list before it is deleted, so the country keeps no pointer to
        // freed memory.
        m_home->convoys.Remove(&convoy);
        delete &convoy;
    }

    // A convoy from an outer area sizes itself by the larger promise: base (3 + 1), then
    // ((40 / 2 - 5) / 2 + 1) / 3 = 2 more.
    CConvoy& outer = AddConvoy({3, 6, 8}, false);
    // The promise of 40 supplies from the last case is still in force. The base is 4 and not 8
    // because this is no supply convoy, and the fraction of the added ships is dropped: 8.5 / 3
    // gives 2.
    outer.UpdateRequiredTransports();
    EXPECT_EQ(outer.m_transportsNeeded, 4 + 2);
}

TEST_F(ConvoyDeliveryListTest, TheDaysTransportDeliversAndAsksPathsForConvoysWithoutOne) {
    Promise(40.0f, 0.0f);
    CConvoy& working = SupplyRun();
    CConvoy& lost = AddConvoy({1}, true);  // no path yet
    // Both counters start with leftover values, so the zeros checked after the run show that they
    // were cleared and not merely never used.
    m_home->tradeGoodsToday[3] = 7.0f;
    m_home->resConvoyIn[kResourceOil] = 9.0f;
    // A convoy that cannot sail would deliver nothing and make the amounts below meaningless, so
    // the test stops here in that case.
    ASSERT_TRUE(working.IsOperational());
    m_home->RunConvoyTransport();
    EXPECT_FLOAT_EQ(m_home->tradeGoodsToday[3], 0.0f) << "yesterday's counters are cleared";
    EXPECT_FLOAT_EQ(m_home->resConvoyIn[kResourceOil], 0.0f);
    EXPECT_FLOAT_EQ(m_ally->supplies, 40.0f);
    EXPECT_FLOAT_EQ(working.m_delivered[3], 40.0f);
    EXPECT_FLOAT_EQ(lost.m_delivered[3], 0.0f);
    EXPECT_EQ(CountQueued(_CVQEVT_CONVOY_REQ_PATH_), 1) << "only the convoy without a path asks";
}

}  // namespace

namespace {

constexpr int kRcExporter = 11;  // capital port 1 on sea 20, island port 2 on sea 21
constexpr int kRcImporter = 12;  // capital port 3 and port 4, both on sea 22, one land area
constexpr int kRcRaider = 13;    // holds the land that closes the strait to its enemies
constexpr int kRcStrait = 290;
constexpr int kRcStraitHolder = 294;

// One game world of the trade convoy route check, on one machine that plays host or client.
// Seas 20-21-22; the strait 290 links 21 and 22.
class CTradeRouteWorld {
public:
    // A plain class and not a fixture, because the test builds a fresh world for each row of its
    // table. The constructor and destructor do the work of SetUp and TearDown.
    CTradeRouteWorld() {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 1, 1940));
        // Ids start at 0, so one more than the highest id is needed for province 294 to exist.
        m_world.MakeProvinces(kRcStraitHolder + 1);
        CProvinceFixture& map = m_world.Map();
        for (int sea : {20, 21, 22, kRcStrait}) map.SetRow(sea, {kTerrainSea, 5, CPoint()});
        // Sea 20 touches 22 directly, so port 1 reaches the importer without the strait. From port
        // 2 the way is either through 290 or round by 20, which is why a closed strait favours
        // port 1.
        for (auto [a, b] : {std::pair{3, 4}, {1, 20}, {2, 21}, {3, 22}, {4, 22}, {20, 21}, {20, 22}, {21, kRcStrait},
                            {kRcStrait, 22}})
            map.Link(a, b);
        for (auto [port, sea] : {std::pair{1, 20}, {2, 21}, {3, 22}, {4, 22}}) map.SetPort(port, sea);
        map[3].points = 5;  // the importer's main port
        for (int id : {kRcExporter, kRcImporter, kRcRaider}) m_world.AddCountry(id);
        for (auto [province, holder] : {std::pair{1, kRcExporter}, {2, kRcExporter}, {3, kRcImporter},
                                        {4, kRcImporter}, {kRcStraitHolder, kRcRaider}})
            Hand(province, holder);
        for (auto [country, capital] : {std::pair{kRcExporter, 1}, {kRcImporter, 3}, {kRcRaider, kRcStraitHolder}})
            GetCountry(country)->capital = GetCountry(country)->capitalFallback = capital;
        BuildAreas();
        m_treaty = std::make_unique<CVQTreaty>(CVQTreaty::kTrade, CVQID(kIdTypeFirstDynamic, 7300));
        m_treaty->m_country1 = kRcImporter;
        m_treaty->m_country2 = kRcExporter;
    }
    ~CTradeRouteWorld() {
        // The fleets leave their ports while the map and its areas still exist.
        for (CVQUnit* fleet : m_fleets) fleet->SetLocation(0);
        g_scheduler.RemoveAll();
        // Both globals point at members of this object, so they are cleared before those members
        // are destroyed.
        g_network = nullptr;
        g_peer = nullptr;
        DestroyAllAreas();
        CGameClock::Stop();
    }

    // Changes owner and controller but leaves the areas as they were. A caller that wants the land
    // areas to follow must call BuildAreas afterwards.
    void Hand(int province, int country) {
        m_world.Map().SetOwner(province, country);
        m_world.Map().SetController(province, country);
    }
    void BuildAreas() {
        m_world.BuildLandAreas();
        BuildSeaAndLakeAreas();
    }
    static void SetWar(int a, int b) {
        GetCountry(a)->GetRelation(b).war = 1;
        GetCountry(b)->GetRelation(a).war = 1;
    }
    // An idle fleet of the raider lying in the port.
    void Moor(int port) {
        CVQUnit* fleet = GetCountry(kRcRaider)->AdoptUnit(MakeUnit(kUnitNaval, kRcRaider));
        fleet->AddDivision(21, "cruiser");
        fleet->SetLocation(port);
        // Remembered so that the destructor can take the fleet out of the port again.
        m_fleets.push_back(fleet);
    }
    void RemovePort(int province) { m_world.Map().SetPort(province, 0); }

    // The exporter's convoy that carries the agreement along the path.
    CConvoy& AddTradeConvoy(const std::vector<int>& path) {
        auto* convoy = new CConvoy(kRcExporter);
        convoy->AssignNewID();
        convoy->SetPath(path);
        convoy->m_trade = true;
        convoy->m_treatyId = m_treaty->GetID();
        GetCountry(kRcExporter)->convoys.AddTail(convoy);
        return *convoy;
    }

    void PlayHost() { Play(1); }
    void PlayClient() { Play(0); }

    // What this machine sent, as the other machines rebuild it from the packets; the copies go.
    static std::vector<std::unique_ptr<CVQEvent>> TakeSent() {
        std::vector<std::unique_ptr<CVQEvent>> sent;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            if (std::unique_ptr<CVQEvent> event = node->value->CreateEvent(false)) {
                event->SetSenderPlayer(0);
                sent.push_back(std::move(event));
            }
        // This empties the local queue as well as the outgoing list, so queued events must be
        // counted before this function is called.
        g_scheduler.RemoveAll();
        return sent;
    }

    const CVQTreaty& Treaty() const { return *m_treaty; }

    // The ports whose areas mark the convoy as starting there and ending there (0 for none).
    static std::vector<int> StartAndEndMarks(const CConvoy& convoy) {
        std::vector<int> marks;
        for (int side : {0, 1}) {
            int port = 0;
            // The lowest port number wins, so the result names the area and not the exact port:
            // while 3 and 4 share an area, a convoy ending at 4 is reported as 3.
            for (int id : {1, 2, 3, 4})
                if (const CVQOwnerArea* area = GetProvince(id)->GetArea();
                    area && area->convoys[side].Contains(const_cast<CConvoy*>(&convoy)) && !port)
                    port = id;
            marks.push_back(port);
        }
        return marks;
    }

private:
    // The host flag is the one thing that differs between the two roles; both are a network game
    // of two players.
    void Play(uint8_t host) {
        m_peer.m_networkGame = 1;
        m_peer.m_host = host;
        m_peer.m_playerCount = 2;
        g_network = &m_network;
        g_peer = &m_peer;
    }

    CCountryWorld m_world;
    CNetwork m_network;
    CPeer2Peer m_peer;
    std::unique_ptr<CVQTreaty> m_treaty;
    std::vector<CVQUnit*> m_fleets;
};

// The host re-routes a trade convoy through port events every machine runs, then asks for a
// path; a client that runs its own hour and then what the host sent holds the same ports and, in
// that hour, the same markers. When no port serves, the host sends the cancellation of the
// agreement and no port event.
TEST(TradeRouteCheckTest, TheHostsNewPortsReachTheClientAsEvents) {
    using Ports = std::vector<std::pair<int, int>>;  // event type, port
    struct Case {
        const char* name;
        std::vector<int> path;
        void (*change)(CTradeRouteWorld&);
        Ports sent;
        int start, end;  // on both machines afterwards
        bool pathRequest;
        int cancelledWith;  // the addressee of the cancellation; 0 none
    };
    const Case kCases[] = {
        {"a safe import port is kept, its path asked again, and no port is sent", {1, 20, 22, 3},
         [](CTradeRouteWorld&) {}, {}, 1, 3, true, 0},
        {"an enemy fleet lies in the import port: the other port of its area", {1, 20, 22, 3},
         [](CTradeRouteWorld& w) {
             w.SetWar(kRcRaider, kRcImporter);
             // Ports 3 and 4 lie in one area, so 4 can take over. The start port is still good,
             // and a single event goes out.
             w.Moor(3);
         },
         {{_CVQEVT_CONVOY_SET_END_, 4}}, 1, 4, true, 0},
        {"the import port taken by the importer's enemy: both ports anew", {2, 21, 22, 4},
         [](CTradeRouteWorld& w) {
             w.SetWar(kRcRaider, kRcImporter);
             w.Hand(4, kRcRaider);
             // Rebuilding cuts 4 out of the importer's area, where port 3 alone remains.
             w.BuildAreas();
         },
         {{_CVQEVT_CONVOY_SET_START_, 1}, {_CVQEVT_CONVOY_SET_END_, 3}}, 1, 3, true, 0},
        {"the strait closed on the path: another own start port", {2, 21, kRcStrait, 22, 4},
         [](CTradeRouteWorld& w) {
             w.Hand(4, kRcExporter);  // ceded: the end is the exporter's own safe port
             w.BuildAreas();
             // The raider holds the land beside the strait, so its war with the exporter closes
             // 290 and makes the stored path unusable. Port 1 reaches 22 by way of 20.
             w.SetWar(kRcRaider, kRcExporter);
         },
         {{_CVQEVT_CONVOY_SET_START_, 1}}, 1, 4, true, 0},
        {"every port of the import area watched: the importer is told", {1, 20, 22, 3},
         [](CTradeRouteWorld& w) {
             w.SetWar(kRcRaider, kRcImporter);
             w.Moor(3);
             // With a fleet in each port, the import area has nothing to offer. The convoy keeps
             // its ports 1 and 3, and no path is asked for.
             w.Moor(4);
         },
         {}, 1, 3, false, kRcImporter},
        {"the strait closed and no own port left: the start's holder is told", {2, 21, kRcStrait, 22, 4},
         [](CTradeRouteWorld& w) {
             w.Hand(4, kRcExporter);
             // Port 1 was the way out in the earlier strait case. Without it the exporter has no
             // other start port, and the agreement ends.
             w.RemovePort(1);
             w.BuildAreas();
             w.SetWar(kRcRaider, kRcExporter);
         },
         {}, 2, 4, false, kRcExporter},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CTradeRouteWorld world;
        CConvoy& convoy = world.AddTradeConvoy(c.path);
        // The change comes after the convoy is placed, so the convoy still has the ports and path
        // from before the trouble.
        c.change(world);

        // The host's hour marks the convoy where it lies and holds the re-routing for the end of
        // the hour's work, where the client runs what the host sends.
        world.PlayHost();
        CheckConvoyRoutes();
        EXPECT_EQ(convoy.m_start, c.path.front());
        EXPECT_EQ(convoy.m_end, c.path.back());
        const std::vector<int> hostMarks = CTradeRouteWorld::StartAndEndMarks(convoy);
        int held = 0;
        g_scheduler.ForEach([&held](const CVQEvent* event) {
            held += event->GetType() == _CVQEVT_TIMER_HOUR_ && event->GetAddressee() == kTradeConvoyCheckAddress;
        });
        EXPECT_EQ(held, 1);
        // The held check is thrown away and called directly on the next line. Emptying the queue
        // also means that the events counted below come from that call alone.
        g_scheduler.RemoveAll();
        CheckTradeConvoyRoutes();
        // New ports do not move the area marks at once; those still show where the convoy lay when
        // the hour began.
        EXPECT_EQ(CTradeRouteWorld::StartAndEndMarks(convoy), hostMarks) << "the marks wait for the next hour";
        EXPECT_EQ(convoy.m_start, c.start);
        EXPECT_EQ(convoy.m_end, c.end);
        int pathRequests = 0;
        std::vector<CVQID> cancelled;
        g_scheduler.ForEach([&](const CVQEvent* event) {
            if (event->GetType() == _CVQEVT_CONVOY_REQ_PATH_) {
                ++pathRequests;
                EXPECT_EQ(FieldID(*event, Rec::kIdentityObject), convoy.GetID());
                EXPECT_EQ(FieldI32(*event, Rec::kIdentityValue), 1);
                EXPECT_TRUE(event->IsRunLocally() && !event->IsSend()) << "the host answers its own request";
            } else if (event->GetType() == _CVQEVT_DIPLOMATIC_EVENT_) {
                cancelled.push_back(event->GetAddressee());
                EXPECT_TRUE(event->IsSend() && event->IsRunLocally()) << "every machine cancels";
                EXPECT_EQ(FieldI32(*event, 26), 22) << "cancel trade agreement";
                EXPECT_EQ(FieldI32(*event, 30), 2);
                EXPECT_EQ(FieldI32(*event, 34), kRcExporter);
                // The record names the country being told in the same way as the addressee does,
                // so the two must agree.
                EXPECT_EQ(FieldI32(*event, 38), c.cancelledWith);
                EXPECT_EQ(FieldID(*event, 46), world.Treaty().GetID());
            }
        });
        EXPECT_EQ(pathRequests, c.pathRequest ? 1 : 0);
        EXPECT_EQ(cancelled, c.cancelledWith ? std::vector<CVQID>{CVQID(kIdTypeCountry, c.cancelledWith)}
                                             : std::vector<CVQID>{});
        // The cancellation is not in this list: it is still queued and was counted above. A row
        // that ends in a cancellation therefore expects nothing here.
        std::vector<std::unique_ptr<CVQEvent>> sent = CTradeRouteWorld::TakeSent();
        Ports ports;
        for (const auto& event : sent) {
            EXPECT_EQ(event->GetAddressee(), convoy.GetID()) << event->GetType();
            ports.emplace_back(event->GetType(), FieldI32(*event, Rec::kIdentityValue));
        }
        EXPECT_EQ(ports, c.sent);

        // The client's convoy as it was before the hour: its own check moves no port and sends
        // nothing; what the host sent brings it to the host's ports.
        convoy.m_start = c.path.front();
        convoy.m_end = c.path.back();
        world.PlayClient();
        CheckConvoyRoutes();
        EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
        // The client does not even queue the held trade check, so it can never choose ports of its
        // own.
        EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
        EXPECT_EQ(convoy.m_start, c.path.front());
        // The host marked its areas before changing any port, so a client starting from the old
        // ports arrives at the same marks.
        EXPECT_EQ(CTradeRouteWorld::StartAndEndMarks(convoy), hostMarks);
        // The client runs the port events in the order the host sent them, and they alone bring
        // its convoy to the host's ports.
        for (const auto& event : sent) event->Process();
        EXPECT_EQ(convoy.m_start, c.start);
        EXPECT_EQ(convoy.m_end, c.end);
    }
}

}  // namespace
