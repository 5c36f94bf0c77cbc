/*
 * Builds an eight-province world with two countries and checks how a country draws and returns
 * supplies and oil, and how alliance changes move its land between supply areas. The fixture sets
 * up the map, the holders, the areas and the clock; each test then sets stocks directly, calls one
 * country method or event handler and compares the fields left behind. Which store pays depends on
 * the head of the drawing province's land area: the capital leads to the national stockpiles,
 * another head to that province's own stock. The clock is shared state that matters, because the
 * hour decides whether needs are recorded or cleared. The later tests also cover bomb dates, spy
 * mission chances, the events sent when a division is removed, and the combat modifier columns by
 * weather.
 */
#include "CountryTestSupport.h"
#include "NetworkStack.h"

#include "core/GameClock.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/net/NetEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "military/Unit.h"
#include "country/diplomacy/Diplomacy.h"
#include "platform/Timer.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

namespace {

constexpr int kCsSupplied = 4;
constexpr int kCsFriend = 5;

// Land 1-2 (the capital area, capital 1), a foreign province 3 between them and land 4-5 of the
// same country, an island 6 that is the friend's capital, and sea 7.
class CountrySupplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // Hour 5 is an ordinary hour, so a test that wants the day's first hour has to call
        // SetHour(0) itself.
        SetHour(5);
        m_world.MakeProvinces(8);
        m_world.Map().SetRow(7, {kTerrainSea, 3, {}});
        // Province 6 appears in no link, which is what makes it an island. The chain 1-2-3-4-5
        // makes province 3 the one land route between the two parts of the country.
        for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 7}}) m_world.Map().Link(a, b);
        country = &m_world.AddCountry(kCsSupplied);
        ally = &m_world.AddCountry(kCsFriend);
        country->capital = 1;
        ally->capital = 6;
        // Indexed by province id. Entry 0 is a filler because the loop starts at 1, and the sea
        // province 7 gets no holder.
        const int holders[] = {0, kCsSupplied, kCsSupplied, kCsFriend, kCsSupplied, kCsSupplied, kCsFriend};
        for (int id = 1; id <= 6; ++id) {
            CProvince& p = m_world.Province(id);
            CVQCountry* holder = GetCountry(holders[id]);
            UpdateAreasOnControllerChange(&p, holder, nullptr);
            p.AssignOwner(holder);
            p.AssignController(holder);
        }
        BuildSeaAndLakeAreas();
        // Runs after every holder is assigned, since areas depend on who controls the land. The
        // head provinces are written by hand afterwards, so a rebuild placed later could replace
        // them.
        RebuildAreas();
        // Province 4 heads land 4-5 and holds a stock; the island is its own head.
        m_world.Province(4).landAreaMainProvince = m_world.Province(5).landAreaMainProvince = 4;
        m_world.Province(6).landAreaMainProvince = 6;
    }
    void TearDown() override {
        DestroyAllAreas();
        CGameClock::Stop();
    }
    // Varies the hour alone and keeps the same day, so moving from hour 5 to hour 0 does not
    // change the date.
    static void SetHour(int hour) { g_gameClock->SetDate(CGameDate(hour, 3, 2, 1940)); }

    CCountryWorld m_world;
    CVQCountry* country = nullptr;
    CVQCountry* ally = nullptr;
};

// Supplies are paid out partially: with 3 in stock and 5 asked, the answer is false, yet the 3 are
// gone. An exact match of 5 and 5 counts as success.
TEST_F(CountrySupplyTest, CapitalDrawsEmptyTheStockpileAsFarAsItGoes) {
    struct Case {
        const char* name;
        int province;
        float stock, amount;
        bool answer;
        float left;
    };
    const Case cases[] = {
        {"more than there is", 2, 3.0f, 5.0f, false, 0.0f},
        {"exactly what there is", 2, 5.0f, 5.0f, true, 0.0f},
        {"a unit at sea draws at the capital", 7, 8.0f, 5.0f, true, 3.0f},
        {"a negative amount takes nothing", 2, 8.0f, -5.0f, true, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        country->supplies = c.stock;
        // Reset for each case because the counter adds up over draws, and the check below expects
        // this draw alone.
        country->supplyConsumedToday = 0.0f;
        EXPECT_EQ(country->DrawSupplies(&m_world.Province(c.province), c.amount), c.answer);
        EXPECT_FLOAT_EQ(country->supplies, c.left);
        // The day's consumption records what was asked, not what was paid: the short draw of 5
        // from a stock of 3 still counts 5. A negative request counts as 0.
        EXPECT_FLOAT_EQ(country->supplyConsumedToday, std::max(0.0f, c.amount));
    }
    EXPECT_FALSE(country->DrawSupplies(&m_world.Province(0), 1.0f)) << "province 0";
}

// Unlike supplies, oil is all or nothing: 5 asked from 3 is refused and the 3 stay. Province 0
// also differs, since an oil draw there succeeds while a supply draw there fails.
TEST_F(CountrySupplyTest, OilIsTakenOnlyWhenAllOfItIsThere) {
    struct Case {
        float stock, amount;
        bool answer;
        float left;
    };
    const Case cases[] = {{3.0f, 5.0f, false, 3.0f}, {5.0f, 5.0f, true, 0.0f}, {8.0f, 5.0f, true, 3.0f}};
    for (const Case& c : cases) {
        country->oil = c.stock;
        EXPECT_EQ(country->DrawOil(&m_world.Province(2), c.amount, 0.0f), c.answer);
        EXPECT_FLOAT_EQ(country->oil, c.left);
    }
    EXPECT_TRUE(country->DrawOil(&m_world.Province(0), 1.0f, 0.0f)) << "province 0 takes nothing";
}

// Province 5 draws from province 4, the head of its land area. The answer and the payment follow
// different rules at the boundary: 20 asked from 20 empties the stock but still answers false,
// while 5 from 25 leaves 20 and answers true.
TEST_F(CountrySupplyTest, SourceProvinceMustHoldMoreThanTheDraw) {
    struct Case {
        float stock, amount;
        bool answer;
        float left;
    };
    const Case cases[] = {{25.0f, 5.0f, true, 20.0f}, {20.0f, 20.0f, false, 0.0f}};
    for (const Case& c : cases) {
        m_world.Province(4).supplyStock = c.stock;
        country->supplies = 100.0f;
        EXPECT_EQ(country->DrawSupplies(&m_world.Province(5), c.amount), c.answer);
        EXPECT_FLOAT_EQ(m_world.Province(4).supplyStock, c.left);
        EXPECT_FLOAT_EQ(country->supplies, 100.0f) << "the national stockpile is not touched";
    }
}

// Needs are stored as a whole day's worth of the hourly draw, so a draw of 2 becomes 2 * 24 = 48.
// The same draws are made at hour 5 first to show that they leave the needs at zero.
TEST_F(CountrySupplyTest, NeedIsRecordedAtHourZeroOnly) {
    m_world.Province(4).supplyStock = 50.0f;
    country->supplies = 50.0f;
    country->DrawSupplies(&m_world.Province(5), 2.0f);
    country->DrawSupplies(&m_world.Province(2), 2.0f);
    EXPECT_FLOAT_EQ(m_world.Province(4).landAreaSupplyNeed, 0.0f);
    EXPECT_FLOAT_EQ(m_world.Province(1).landAreaSupplyNeed, 0.0f);
    SetHour(0);
    country->DrawSupplies(&m_world.Province(5), 2.0f);
    country->DrawSupplies(&m_world.Province(2), 2.0f);
    // The last argument is the hourly need. It is larger than the amount drawn, so the recorded
    // need is 3 * 24 = 72 and not 1 * 24 = 24.
    country->DrawOil(&m_world.Province(2), 1.0f, 3.0f);
    // Province 4 is both the source and the head of the drawing province's area: both shares.
    EXPECT_FLOAT_EQ(m_world.Province(4).landAreaSupplyNeed, 96.0f);
    EXPECT_FLOAT_EQ(m_world.Province(1).landAreaSupplyNeed, 48.0f);
    EXPECT_FLOAT_EQ(m_world.Province(1).landAreaOilNeed, 72.0f) << "the hourly need when larger";
}

// The convoys' per-province tallies live for one day: the day's first hour clears every one, and a
// tally begun that day starts from nothing.
TEST_F(CountrySupplyTest, TheProvincesNeedsLastOneDay) {
    struct Case {
        int province;
        float oil, supplies;
    };
    // Covers oil alone, supplies alone and both together, plus the last valid slot, so that a
    // clearing loop that stops one short would be noticed.
    const Case cases[] = {{2, 1.5f, 0.0f}, {5, 0.0f, 4.0f}, {6, 2.0f, 3.0f}, {kCountryProvinceSlots - 1, 7.0f, 1.0f}};
    auto noted = [&] {
        for (const Case& c : cases) {
            if (c.oil > 0.0f) country->AddOilNeed(c.province, c.oil);
            if (c.supplies > 0.0f) country->AddSupplyNeed(c.province, c.supplies);
        }
    };
    auto expectTallies = [&](bool held, const char* when) {
        for (const Case& c : cases) {
            EXPECT_FLOAT_EQ(country->oilNeed[c.province], held ? c.oil : 0.0f) << when << ", " << c.province;
            EXPECT_FLOAT_EQ(country->supplyNeed[c.province], held ? c.supplies : 0.0f) << when << ", " << c.province;
        }
        // Provinces 6 and the last slot are noted for both oil and supplies, yet the list must
        // hold four entries, so a province is listed once however many tallies it has.
        EXPECT_EQ(country->needProvinces.size(), held ? std::size(cases) : 0u) << when;
    };
    CVQGenericEvent hour(_CVQEVT_TIMER_HOUR_, country->GetID());
    noted();
    country->OnTimerHour(&hour);
    expectTallies(true, "a later hour");
    SetHour(0);
    country->OnTimerHour(&hour);
    expectTallies(false, "the day's first hour");
    // Repeats the same amounts after the clearing. If an old tally had survived, province 2 would
    // now hold 3.0 of oil instead of 1.5.
    noted();
    expectTallies(true, "a new day's tallies");
    // Checks every slot outside the cases, so a tally written to the wrong province cannot pass
    // unseen.
    for (int slot = 0; slot < kCountryProvinceSlots; ++slot)
        if (std::none_of(std::begin(cases), std::end(cases), [&](const Case& c) { return c.province == slot; })) {
            ASSERT_EQ(country->oilNeed[slot], 0.0f) << slot;
            ASSERT_EQ(country->supplyNeed[slot], 0.0f) << slot;
        }
}

// At an allied capital the ally's stockpile pays, and the draw succeeds even when the stock falls
// short: 5 supplies asked from 3 answer true and leave 0, not a negative stock.
TEST_F(CountrySupplyTest, FriendlyCapitalPaysWhateverIsAsked) {
    CVQAlliance pact;
    country->alliance = ally->alliance = &pact;
    ally->supplies = 3.0f;
    ally->oil = 10.0f;
    EXPECT_TRUE(country->DrawSupplies(&m_world.Province(6), 5.0f));
    EXPECT_FLOAT_EQ(ally->supplies, 0.0f);
    EXPECT_TRUE(country->DrawOil(&m_world.Province(6), 4.0f, 0.0f));
    EXPECT_FLOAT_EQ(ally->oil, 6.0f);
    // The oil drawn is charged to the ally, but the tally is kept by the drawing country under the
    // province where it drew, and it is noted at hour 5 too.
    EXPECT_FLOAT_EQ(country->oilNeed[6], 4.0f);
    // The pact is a local object, so both pointers must be cleared before it goes out of scope;
    // TearDown runs after that.
    country->alliance = ally->alliance = nullptr;
}

// Membership decides whose land leads home: the far land 4-5 reaches the capital through the
// friend's province 3 only while both are allies, so joining and leaving redraw its supply area.
TEST_F(CountrySupplyTest, JoiningAndLeavingAnAllianceRedrawTheSupplyAreas) {
    // Registered in the global list because the events name the alliance by its ID. The test owns
    // it and must unlink and delete it at the end.
    auto* pact = new CVQAlliance(false);
    g_global->alliances.AddTail(pact);
    pact->GetMembers().AddTail(kCsFriend);
    ally->alliance = pact;
    for (int id : {3, 4, 5}) m_world.Province(id).supplyStock = 0.0f;
    CProvince& far = m_world.Province(4);
    // The head that the area itself reports while the country is alone. It is kept as the value to
    // expect whenever the land is cut off again, and it must differ from 1 or the checks would
    // prove nothing.
    const int ownHead = far.area->GetMainProvince();
    ASSERT_NE(ownHead, 1);
    // The addressee is the country whose handler the test calls, and the second country is carried
    // in the record. When joining, the existing member is addressed and the second country is the
    // one that enters; when leaving, both are the same country.
    auto alliance = [&](uint16_t type, int addressee, int second = kCsSupplied) {
        auto event = std::make_unique<CVQRecordEvent>(type, CVQID(kIdTypeCountry, addressee));
        event->SetID(Rec::kAllianceID, pact->GetID()).SetI32(Rec::kAllianceSecond, second);
        return event;
    };

    ally->OnExecJoinAlliance(alliance(_CVQEVT_EXEC_JOIN_ALLIANCE_, kCsFriend).get());
    ASSERT_EQ(country->alliance, pact);
    EXPECT_EQ(far.landAreaMainProvince, 1) << "through the ally's land to the capital";

    country->OnExecLeaveAlliance(alliance(_CVQEVT_EXEC_LEAVE_ALLIANCE_, kCsSupplied).get());
    ASSERT_EQ(country->alliance, nullptr);
    EXPECT_EQ(far.landAreaMainProvince, ownHead) << "cut off from the capital again";

    // Joins again so that the ban starts from a connected area; otherwise the last check would
    // hold without the ban doing anything.
    ally->OnExecJoinAlliance(alliance(_CVQEVT_EXEC_JOIN_ALLIANCE_, kCsFriend).get());
    EXPECT_EQ(far.landAreaMainProvince, 1);
    pact->GetMembers().AddTail(7);  // a third member, so that a ban leaves an alliance behind
    country->OnExecBannedFromAlliance(alliance(_CVQEVT_EXEC_BANNED_FROM_ALLIANCE_, kCsSupplied, kCsFriend).get());
    ASSERT_EQ(country->alliance, nullptr);
    EXPECT_EQ(far.landAreaMainProvince, ownHead) << "a banned member is cut off too";
    // Remaining pointers and the list entry go before the delete, so nothing still refers to the
    // freed alliance.
    ally->alliance = nullptr;
    g_global->alliances.Remove(pact);
    delete pact;
}

// A country made a puppet by a partner of its own alliance still leaves part of its land to that
// alliance's leader: the hand-over asks only that the former alliance keeps members.
TEST_F(CountrySupplyTest, APuppetOfItsOwnAllyStillHandsFarLandToTheLeader) {
    constexpr int kCsLeader = 3;
    CVQCountry& leader = m_world.AddCountry(kCsLeader);
    auto* pact = new CVQAlliance(false);
    g_global->alliances.AddTail(pact);
    // The leader is put first in the member list, and the assertion after the loop confirms that
    // it is the one the alliance reports.
    for (CVQCountry* member : {&leader, ally, country}) {
        pact->GetMembers().AddTail(member->GetIndex());
        member->alliance = pact;
    }
    ASSERT_EQ(pact->GetLeader(), kCsLeader);
    g_gameClock->SetDate(CGameDate(0, 3, 2, 1940));
    // The choice of land is drawn from the date's total hours, so the fixed date makes the outcome
    // repeatable. The assertion guards that precondition if the date is ever changed.
    ASSERT_LT(GetCurrentDate().GetTotalHours() % 100, 50) << "the draw marks the first area";
    // The hand-over works by area, so the capital's land and the far land get different indices: 1
    // for provinces 1 and 2, and 2 for provinces 4 and 5.
    for (int id : {1, 2}) m_world.Province(id).SetAreaIndex(1);
    for (int id : {4, 5}) m_world.Province(id).SetAreaIndex(2);
    country->ownedprovinces = {1, 2, 4, 5};

    auto puppet = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, country->GetID());
    // Fields are written by raw offset, four bytes apart. Offset 34 holds the country that becomes
    // the overlord and offset 38 the one made a puppet.
    puppet->SetI32(26, 16).SetI32(30, 0).SetI32(34, kCsFriend).SetI32(38, kCsSupplied).SetI32(42, 1);
    country->OnDiplomaticEvent(puppet.get());

    EXPECT_EQ(country->overlord, kCsFriend);
    EXPECT_EQ(m_world.Province(4).GetController(), &leader) << "the far land goes to the leader";
    EXPECT_EQ(m_world.Province(5).GetController(), &leader);
    EXPECT_EQ(m_world.Province(1).GetController(), country) << "the capital's land stays";
    for (CVQCountry* member : {&leader, ally, country}) member->alliance = nullptr;
    g_global->alliances.Remove(pact);
    delete pact;
}

// The expected delays fit 720 days less 42 for each level of size, divided by the expense and
// halved when doubled. Two reactors of size 5 give 720 - 420 = 300, then 300 / 1.5 = 200, or 100
// doubled. Twenty levels would go below zero and give 0, and very long delays stop at 99999.
TEST_F(CountrySupplyTest, NextBombDate) {
    struct Case {
        const char* name;
        float reactorLevel;  // current size of each of the two reactors
        float reactorSize;   // size of each
        bool production, doubled;
        float expense;
        int days;  // after the stored date; -1 for none
    };
    const Case cases[] = {
        {"reactors of 3 and size 5 each, doubled, expense 1.5", 3.0f, 5.0f, true, true, 1.5f, 100},
        {"the same without doubling", 3.0f, 5.0f, true, false, 1.5f, 200},
        {"six sized levels in all", 3.0f, 3.0f, true, false, 1.0f, 468},
        {"eight levels: 384, where doubles would truncate to 383", 4.0f, 4.0f, true, false, 1.0f, 384},
        {"twenty levels: due at once", 10.0f, 10.0f, true, false, 1.0f, 0},
        {"no programme", 3.0f, 5.0f, false, false, 1.0f, -1},
        {"reactors below 6 in all", 2.5f, 5.0f, true, false, 1.0f, -1},
        {"no money", 3.0f, 5.0f, true, false, 0.0f, 99999},
        {"a tiny budget stops at the same delay", 3.0f, 5.0f, true, false, 1e-30f, 99999},
    };
    // Two reactors in different provinces show that levels are summed over the country: 3 + 3
    // reaches the required 6, while 2.5 + 2.5 does not.
    m_world.Province(4).AddBuilding(9, 0.0f);
    m_world.Province(5).AddBuilding(9, 0.0f);
    const CGameDate stored(0, 0, 0, 1941);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : {4, 5}) {
            CBuilding& reactor = *m_world.Province(id).buildings[9];
            // The two sizes play different parts: the current size decides whether there is a date
            // at all, and the full size sets the delay. The first case has 3 and 5 to keep them
            // apart.
            reactor.size = c.reactorSize;
            reactor.currentSize = c.reactorLevel;
        }
        country->abomb_production = c.production;
        country->double_nuke_prod = c.doubled;
        country->expense_nuclear = c.expense;
        country->nukedate = stored;
        const CGameDate next = country->GetNextNukeDate();
        if (c.days < 0) {
            // A date of zero total hours is how the method says that no bomb is coming.
            EXPECT_EQ(next.GetTotalHours(), 0);
        } else {
            EXPECT_EQ(next.GetTotalHours() - stored.GetTotalHours(), c.days * 24);
        }
    }
}

TEST_F(CountrySupplyTest, SpyMissionChance) {
    // The list has 34 entries, and a mission's base chance sits at 17 plus its number. Mission 40
    // would need entry 57, past the end, and gets 0.
    g_spyMissionCosts.assign(34, 0.0f);
    g_spyMissionCosts[17 + 2] = 20.0f;
    g_spyMissionCosts[17 + 5] = 10.0f;
    // Added per spy level: three spies make two levels, so mission 2 has 20 + 2 * 4 = 28.
    g_spyMissionCosts[31] = 4.0f;
    m_world.Rules().miscEconomy[81] = 0.01f;
    // With the factor 0.01 set above, dissent of 50 raises mission 5 by half, from 10 to 15.
    // Mission 2 stays at 20 under the same dissent, so the bonus depends on the mission.
    ally->dissent = 50.0f;
    struct Case {
        const char* name;
        int mission, spies;
        int chance;
    };
    const Case cases[] = {
        {"no spies: the base chance", 2, 0, 20},
        {"three spies are two levels", 2, 3, 28},
        {"dissent helps mission 5", 5, 0, 15},
        {"a mission beyond the list", 40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        country->NumberOfSpies[kCsFriend] = c.spies;
        EXPECT_EQ(country->GetSpyMissionChance(c.mission, kCsFriend), c.chance);
    }
    // Overrides the calculation: the same mission without spies had a chance of 20. The flag is
    // global, so it is put back straight away.
    g_aiAlwaysAccepts = true;
    EXPECT_EQ(country->GetSpyMissionChance(2, kCsFriend), 100);
    g_aiAlwaysAccepts = false;
    g_spyMissionCosts.clear();
    EXPECT_EQ(country->GetSpyMissionChance(2, kCsFriend), 0) << "no list";
}

// A land division destroyed with a part refund hands half its stocks back where its province is
// supplied from, on every machine: the host sends the stocks ahead of the division's removal.
TEST_F(CountrySupplyTest, APartRefundHandsHalfTheStocksBackOnEveryMachine) {
    struct Case {
        const char* name;
        int kind;
        int type;  // of the division
        int province;
        int32_t where;  // what the stock events name: -1 for the country's stockpiles
    };
    // The last column is 4 for the far land because province 4 heads the area of province 5. The
    // air case uses 0, which matches neither the stockpile checks nor the province checks.
    const Case cases[] = {{"land in the capital's area: the stockpiles", kUnitLand, 0, 2, -1},
                          {"land beyond: the supplying province", kUnitLand, 0, 5, 4},
                          {"air: nothing back", kUnitAir, 12, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        country->supplies = 100.0f;
        country->oil = 50.0f;
        m_world.Province(4).supplyStock = 20.0f;
        m_world.Province(4).oilStock = 5.0f;
        CVQUnit* unit = country->AdoptUnit(MakeUnit(c.kind, kCsSupplied));
        unit->SetLocation(c.province);
        CDivision* division = unit->AddDivision(c.type, "Refunded");
        division->AssignNewID();
        division->m_supplies = 10.0f;
        division->m_oil = 4.0f;
        std::vector<uint16_t> sent;
        std::vector<int32_t> places;
        {
            const SNetworkStack host(ENetworkSeat::kHost, 2);
            // Empties the queue after the setup, so that what is read below comes from the refund
            // call alone.
            g_scheduler.RemoveAll();
            country->DisbandDivisionRefund(division, nullptr, false);
            for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
                sent.push_back(node->value->GetType());
                // The removal is not a resource event and has no province to decode, so it is left
                // out of the places.
                if (node->value->GetType() != _CVQEVT_KILL_DIVISION_)
                    places.push_back(DecodeEvent<CVQResourceEventData>(*node->value).province);
            }
        }
        const bool back = c.kind == kUnitLand;
        // The order matters as well as the content: both stocks must be sent before the division
        // that held them is removed.
        const std::vector<uint16_t> expected =
            back ? std::vector<uint16_t>{_CVQEVT_SUPPLIES_, _CVQEVT_OIL_, _CVQEVT_KILL_DIVISION_}
                 : std::vector<uint16_t>{_CVQEVT_KILL_DIVISION_};
        EXPECT_EQ(sent, expected);
        if (back) {
            EXPECT_EQ(places, (std::vector<int32_t>{c.where, c.where}));
        }
        const bool stockpiles = back && c.where < 0;
        const bool province = back && c.where > 0;
        // Half of 10 supplies and half of 4 oil come back: 100 + 5 and 50 + 2 nationally, or 20 +
        // 5 and 5 + 2 in province 4. The host's own values change too, not just the queue.
        EXPECT_FLOAT_EQ(country->supplies, stockpiles ? 105.0f : 100.0f);
        EXPECT_FLOAT_EQ(country->oil, stockpiles ? 52.0f : 50.0f);
        EXPECT_FLOAT_EQ(m_world.Province(4).supplyStock, province ? 25.0f : 20.0f);
        EXPECT_FLOAT_EQ(m_world.Province(4).oilStock, province ? 7.0f : 5.0f);
        EXPECT_TRUE(unit->m_divisions.empty()) << "the division is gone";
        country->DeleteUnit(unit);
    }
}

// A disband sends only the division's removal; the stocks come back in its handler. A client
// that disbands changes nothing itself: the removal runs when the host sends it back, there as on
// every machine.
TEST_F(CountrySupplyTest, ADisbandReturnsTheStocksWhereverItsRemovalRuns) {
    struct Case {
        const char* name;
        int province;
        float supplies, oil, stockAt4, oilAt4;  // after the disband
    };
    // A disband returns everything, not half: 100 + 10 and 50 + 4 in the stockpiles, or 20 + 10
    // and 5 + 4 in province 4.
    const Case cases[] = {{"in the capital's area: the stockpiles", 2, 110.0f, 54.0f, 20.0f, 5.0f},
                          {"beyond: the supplying province", 5, 100.0f, 50.0f, 30.0f, 9.0f}};
    CNetwork network;
    CPeer2Peer peer;
    peer.m_networkGame = 1;
    peer.m_host = 0;
    peer.m_playerCount = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVQEvent> received;
        DynamicID divisionId;
        // The first pass plays the client that asks for the disband and captures its event; the
        // second rebuilds the same situation and runs that event. The order is fixed, because the
        // second pass needs the event and the division ID from the first.
        for (const bool disbanding : {true, false}) {
            country->supplies = 100.0f;
            country->oil = 50.0f;
            m_world.Province(4).supplyStock = 20.0f;
            m_world.Province(4).oilStock = 5.0f;
            CVQUnit* unit = country->AdoptUnit(MakeUnit(kUnitLand, kCsSupplied));
            unit->SetLocation(c.province);
            // A second division keeps the unit from becoming empty, so the count can fall from 2
            // to 1.
            unit->AddDivision(0, "Spare");
            CDivision* division = unit->AddDivision(0, "Disbanded");
            if (disbanding) {
                division->AssignNewID();
                divisionId = division->GetID();
            } else {
                // The event finds its division by ID, so the rebuilt division must carry the ID
                // that was sent.
                division->SetID(divisionId);
            }
            division->m_supplies = 10.0f;
            division->m_oil = 4.0f;
            g_scheduler.RemoveAll();
            if (disbanding) {
                // The globals point at local objects and are set for this one call. They are
                // cleared before the assertion, which may leave the test early.
                g_network = &network;
                g_peer = &peer;
                country->DisbandDivisionRefund(division, nullptr, true);
                g_network = nullptr;
                g_peer = nullptr;
                ASSERT_EQ(g_scheduler.GetOutgoing().GetCount(), 1);
                const CVQNetEvent* sent = g_scheduler.GetOutgoing().GetHead();
                EXPECT_EQ(sent->GetType(), _CVQEVT_KILL_DIVISION_);
                // The queued event is turned back into a runnable one before the queue is emptied,
                // since the pointer refers to an entry in that queue.
                received = sent->CreateEvent();
                g_scheduler.RemoveAll();
                EXPECT_EQ(unit->m_divisions.size(), 2u) << "the client waits for the host";
                EXPECT_FLOAT_EQ(country->supplies, 100.0f);
                EXPECT_FLOAT_EQ(m_world.Province(4).supplyStock, 20.0f);
                country->DeleteUnit(unit);
                continue;
            } else {
                ASSERT_NE(received, nullptr);
                // Stops the event from being sent out again and makes Process run its handler
                // here, as on a machine that received it.
                received->SetSend(false);
                received->SetRunLocally(true);
                received->Process();
            }
            g_scheduler.RemoveAll();
            EXPECT_EQ(unit->m_divisions.size(), 1u) << (disbanding ? "disbanding machine" : "receiving machine");
            EXPECT_FLOAT_EQ(country->supplies, c.supplies);
            EXPECT_FLOAT_EQ(country->oil, c.oil);
            EXPECT_FLOAT_EQ(m_world.Province(4).supplyStock, c.stockAt4);
            EXPECT_FLOAT_EQ(m_world.Province(4).oilStock, c.oilAt4);
            country->DeleteUnit(unit);
        }
    }
}

// Both tables are indexed by the weather code, and the column with the flag off is 18 above the
// one with it on: code 0 gives 20 and 2, code 4 gives 18 and 0.
TEST(CombatModifierKindTest, ColumnsByWeatherAndSide) {
    const int clear[] = {20, 21, 19, 22, 18, 23};
    const int set[] = {2, 3, 1, 4, 0, 5};
    for (int w = 0; w < 6; ++w) {
        EXPECT_EQ(CombatModifierKind(false, w), clear[w]);
        EXPECT_EQ(CombatModifierKind(true, w), set[w]);
    }
    // Clear weather (code 0) and codes past muddy pick no column.
    for (int w : {-1, 6, 99}) {
        // 48 is the answer for a code outside 0 to 5, whichever way the flag is set. The values -1
        // and 6 test just past either end.
        EXPECT_EQ(CombatModifierKind(false, w), 48) << w;
        EXPECT_EQ(CombatModifierKind(true, w), 48) << w;
    }
}

}  // namespace
