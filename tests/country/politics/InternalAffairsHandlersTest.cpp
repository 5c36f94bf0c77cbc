// The internal-affairs handlers: dissent and nuclear dissent, loyalty and skill clamps, merged
// trade agreements, purges (lists left sound, huge counts), the civil-war split, pooled
// divisions changing hands and buildings.
#include "EffectTestSupport.h"

#include "core/Random.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"
#include "world/Building.h"

namespace {

constexpr int kAffairsCountry = 8;
constexpr int kAffairsPartner = 9;

// Several lists point at the same objects here: a treaty is in the global list and in both
// countries' lists, a leader may be in a table and a pool. Only one place may delete them, which
// is m_treaties for treaties, g_leaders for leaders and TearDown for ministers.
class InternalAffairsTest : public CEffectHandlerFixture {
protected:
    InternalAffairsTest() : CEffectHandlerFixture(kAffairsCountry, kAffairsPartner) {}

    // The base class comes last, because the lists emptied here belong to g_global and to the
    // countries. Treaties leave the global list before they are deleted, so it never holds a
    // dangling pointer.
    void TearDown() override {
        if (g_global) {
            for (CVQTreaty* treaty : m_treaties) g_global->treaties.Remove(treaty);
            for (CVQTreaty* treaty : m_treaties) delete treaty;
            g_global->leaderPool.RemoveAll();
            // Next steps the iterator on and yields the element, so the loop needs no increment,
            // and the iterator has already moved past a minister when he is deleted.
            for (auto it = g_global->ministerPool.Begin(); it.IsValid();) delete it.Next().Get();
            g_global->ministerPool.RemoveAll();
        }
        for (CVQCountry* c : {country, other}) {
            c->leadertable.RemoveAll();
            // Only the values are deleted here; the nodes remain until RemoveAll, so reading
            // node->next afterwards is valid.
            for (auto* node = c->ministerReplacements.GetHeadNode(); node; node = node->next) delete node->value;
            c->ministerReplacements.RemoveAll();
        }
        g_leaders.clear();
        CEffectHandlerFixture::TearDown();
    }
    int SendIdentity(uint16_t type, const CVQID& object, int32_t value) {
        CVQIdentityEventData record;
        record.object = object;
        record.value = value;
        return Send(*country, type, record);
    }

    CVQLeader& Leader(int loyalty, int id) {
        g_leaders.push_back(std::make_unique<CVQLeader>());
        CVQLeader& leader = *g_leaders.back();
        leader.SetID(CVQID(kIdTypeLeader, id));
        leader.m_loyalty = loyalty;
        leader.m_countryId = kAffairsCountry;
        return leader;
    }
    // Unlike a leader, a minister is a plain allocation kept by the global pool, and one that a
    // handler has removed from it is no longer TearDown's concern.
    CMinister& Minister(int loyalty) {
        auto* minister = new CMinister;
        minister->AssignNewID();
        minister->loyalty = loyalty;
        minister->country = kAffairsCountry;
        g_global->ministerPool.AddTail(minister);
        return *minister;
    }
    // The treaty is entered in three lists and noted in m_treaties for deletion. If a handler
    // deletes it, the test has to take it out of m_treaties as well.
    CVQTreaty& Trade(int first, int second, float oil, bool overseas) {
        auto* treaty = new CVQTreaty;
        treaty->m_type = CVQTreaty::kTrade;
        treaty->AssignNewID();
        treaty->m_country1 = first;
        treaty->m_country2 = second;
        treaty->m_amounts[0] = oil;
        treaty->m_isOversea = overseas;
        g_global->treaties.AddTail(treaty);
        country->treaties.AddTail(treaty);
        other->treaties.AddTail(treaty);
        m_treaties.push_back(treaty);
        return *treaty;
    }

    std::vector<CVQTreaty*> m_treaties;
};

// Type 344 changes dissent alone and keeps it between 0 and 100. Type 345 moves nuclear dissent
// too, and a fall can be no larger than the nuclear part: with 10 of it, -30 lowers 40 only to 30.
// In a rise the cap touches dissent alone, so 98 + 5 stops at 100 while the nuclear part gains the
// full 5.
TEST_F(InternalAffairsTest, DissentStaysWithinItsRangeAndNuclearDissentLimitsItsRecovery) {
    struct Case {
        uint16_t code;
        float dissent, nuclear, change, expectedDissent, expectedNuclear;
    };
    const Case cases[] = {
        {344, 50.0f, 0.0f, 70.0f, 100.0f, 0.0f},
        {344, 5.0f, 0.0f, -10.0f, 0.0f, 0.0f},
        {345, 40.0f, 10.0f, -30.0f, 30.0f, 0.0f},
        {345, 40.0f, 10.0f, 5.0f, 45.0f, 15.0f},
        {345, 98.0f, 0.0f, 5.0f, 100.0f, 5.0f},
    };
    for (const Case& c : cases) {
        country->dissent = c.dissent;
        country->nuclear_dissent = c.nuclear;
        CVQDissentEventData record;
        record.change = c.change;
        EXPECT_EQ(Send(*country, c.code, record), kEventConsumed);
        EXPECT_EQ(country->dissent, c.expectedDissent) << c.code << " " << c.change;
        EXPECT_EQ(country->nuclear_dissent, c.expectedNuclear) << c.code << " " << c.change;
    }
}

TEST_F(InternalAffairsTest, LoyaltySkillAndTraitsAddAndClamp) {
    CVQLeader& leader = Leader(3, 501);
    CMinister& minister = Minister(3);
    CTechnologyTeam team;
    team.AssignNewID();
    team.m_skill = 9.0f;

    // 3 + 2 would be 5, but loyalty stops at 4; the next change of -9 stops at 0.
    SendIdentity(358, minister.GetID(), 2);
    EXPECT_EQ(minister.loyalty, 4);
    SendIdentity(358, minister.GetID(), -9);
    EXPECT_EQ(minister.loyalty, 0);
    SendIdentity(357, leader.GetID(), -9);
    EXPECT_EQ(leader.m_loyalty, 0);
    SendIdentity(357, leader.GetID(), 4);
    EXPECT_EQ(leader.m_loyalty, 4);
    EXPECT_TRUE(leader.m_changed);

    // Type 353 adds, 9 + 5 = 14 cut to 10, whereas type 352 sets the value, so 0 becomes the
    // minimum of 1 instead of leaving 10.
    SendIdentity(353, team.GetID(), 5);
    EXPECT_EQ(team.m_skill, 10.0f);
    SendIdentity(352, team.GetID(), 0);
    EXPECT_EQ(team.m_skill, 1.0f);
    // 33 is the highest research type accepted. Type 354 gives it and 355 takes it away again.
    SendIdentity(354, team.GetID(), 33);
    EXPECT_TRUE(team.m_researchTypes[33]);
    SendIdentity(355, team.GetID(), 33);
    SendIdentity(354, team.GetID(), 34);  // no such research type
    EXPECT_FALSE(team.m_researchTypes[33]);

    leader.m_skill = 2;
    // Type 348 adds, 2 + 3 = 5, and type 347 with 99 ends at the upper limit of 10.
    SendIdentity(348, leader.GetID(), 3);
    EXPECT_EQ(leader.m_skill, 5);
    SendIdentity(347, leader.GetID(), 99);
    EXPECT_EQ(leader.m_skill, 10);
    SendIdentity(349, leader.GetID(), 4);
    EXPECT_TRUE(leader.HasTrait(4));
    leader.m_changed = false;
    SendIdentity(350, leader.GetID(), 36);  // bit 4: 36 modulo 32
    EXPECT_FALSE(leader.HasTrait(4));
    leader.m_changed = false;
    SendIdentity(350, leader.GetID(), 7);  // a trait it lacks still marks the change
    EXPECT_TRUE(leader.m_changed);
    // No leader has the number 999; the event changes nothing and is consumed.
    EXPECT_EQ(SendIdentity(350, CVQID(kIdTypeLeader, 999), 1), kEventConsumed);
}

// Amounts are signed from the side of a treaty's first country. The second treaty names the
// countries the other way round, so its 4 is subtracted: 10 - 4 = 6, where a plain sum would give
// 14.
TEST_F(InternalAffairsTest, MergedTradeCountsFromTheFirstCountrysSide) {
    CVQTreaty& sells = Trade(kAffairsCountry, kAffairsPartner, 10.0f, false);
    Trade(kAffairsPartner, kAffairsCountry, 4.0f, false);
    CVQTreaty& overseas = Trade(kAffairsCountry, kAffairsPartner, 2.0f, true);
    // TearDown deletes whatever m_treaties holds, so leaving the merged treaty in it would delete
    // that treaty twice.
    m_treaties = {&sells, &overseas};  // the merged one is gone with the event

    CVQTwoCountryEventData record;
    record.target = kAffairsPartner;
    record.actor = kAffairsCountry;
    Send(*country, 406, record);
    EXPECT_EQ(sells.m_amounts[0], 6.0f);
    EXPECT_EQ(overseas.m_amounts[0], 2.0f);  // never merged with one over land
    // The merged treaty has to leave all three lists, each going from three entries to two, or one
    // of them would keep a dangling pointer.
    EXPECT_EQ(g_global->treaties.GetCount(), 2);
    EXPECT_EQ(country->treaties.GetCount(), 2);
    EXPECT_EQ(other->treaties.GetCount(), 2);
}

// 0 (and the older -1) merges with every partner; an id that names no country merges nothing.
TEST_F(InternalAffairsTest, MergeTakesOnePartnerEveryPartnerOrNobody) {
    // Each case starts with two treaties between the same countries, so 1 left means that they
    // were merged and 2 that the target was refused.
    const struct {
        int target;
        int left;
    } cases[] = {{kAffairsPartner, 1}, {0, 1}, {-1, 1}, {400, 2}, {kCountryCount + 5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CVQTreaty& kept = Trade(kAffairsCountry, kAffairsPartner, 10.0f, false);
        CVQTreaty& second = Trade(kAffairsPartner, kAffairsCountry, 4.0f, false);
        CVQTwoCountryEventData record;
        record.target = c.target;
        record.actor = kAffairsCountry;
        Send(*country, 406, record);
        EXPECT_EQ(g_global->treaties.GetCount(), c.left);
        // What is left goes before the next case; the merged one went with the event.
        m_treaties.clear();
        // One of the two may have been deleted by the handler, so only its address is used until
        // the list confirms that it still exists.
        for (CVQTreaty* treaty : {&kept, &second}) {
            if (!g_global->treaties.Contains(treaty)) continue;
            g_global->treaties.Remove(treaty);
            country->treaties.Remove(treaty);
            other->treaties.Remove(treaty);
            delete treaty;
        }
    }
}

// Loyalties are 0 for the commander, 1 for the doubtful leader and 4 for the loyal one. The
// commander is reachable only through his unit, and the doubtful one stands in two lists, so a
// purge has to clear a unit, a table and a pool before it destroys them.
TEST_F(InternalAffairsTest, PurgeLeavesEveryListSoundAndEndsWhenNothingIsLeft) {
    CVQLeader& loyal = Leader(4, 601);
    CVQLeader& doubtful = Leader(1, 602);
    country->leadertable.AddTail(&loyal);
    country->leadertable.AddTail(&doubtful);
    g_global->leaderPool.AddTail(&doubtful);
    CVQUnit* unit = country->AdoptUnit(MakeUnit(kUnitLand, kAffairsCountry));
    unit->AssignNewID();
    CVQLeader& commander = Leader(0, 603);
    unit->m_leader = &commander;

    // Two leaders: the commander first (least loyal), then the doubtful one.
    CVQPurgeEventData record;
    record.leaders = 2;
    Send(*country, 343, record);
    EXPECT_EQ(unit->m_leader, nullptr);
    EXPECT_EQ(g_leaders.size(), 1u);
    EXPECT_EQ(g_leaders[0].get(), &loyal);
    EXPECT_EQ(country->leadertable.GetCount(), 1);
    EXPECT_TRUE(g_global->leaderPool.IsEmpty());

    // Pool ministers less loyal than the cabinet go first; a huge count stops when the pool is empty.
    CMinister& seated = Minister(3);
    country->ministers[2] = seated.GetID();
    for (int loyalty : {1, 2}) {
        CMinister& waiting = Minister(loyalty);
        country->ministerReplacements.AddTail(new CMinisterReplacement(waiting.GetID(), 2));
    }
    // Starts from an empty record, so that nothing of the first purge's request is carried over.
    record = {};
    // Close to the largest 32-bit value, so the handler has to stop when candidates run out and
    // not work through the count.
    record.ministers = 2000000000;
    record.leaders = 2000000000;
    Send(*country, 343, record);
    EXPECT_TRUE(country->ministerReplacements.IsEmpty());
    // The seated minister survives: both waiting ministers, with loyalty 1 and 2 against his 3,
    // went first and left nobody to take his post.
    EXPECT_EQ(g_global->ministerPool.GetCount(), 1);
    EXPECT_EQ(g_global->ministerPool.GetHead(), &seated);
    EXPECT_TRUE(g_leaders.empty());
    EXPECT_TRUE(country->leadertable.IsEmpty());
}

// Each of the N rounds replaces the least loyal minister of the cabinet while the pool has one.
TEST_F(InternalAffairsTest, APurgeOfTwoMinistersReplacesTwo) {
    // The cabinet has loyalty 1 and 2 and those waiting 5 and 6, so nobody in the pool is less
    // loyal and both rounds fall on the cabinet. The second round must find the minister with
    // loyalty 2, not the newcomer.
    CMinister& leastLoyal = Minister(1);
    CMinister& nextLeast = Minister(2);
    country->ministers[2] = leastLoyal.GetID();
    country->ministers[3] = nextLeast.GetID();
    for (int loyalty : {5, 6}) {
        CMinister& waiting = Minister(loyalty);
        country->ministerReplacements.AddTail(new CMinisterReplacement(waiting.GetID(), 2));
    }
    // Identities are copied before the purge, since the ministers themselves may not exist after
    // it.
    const CVQID purged[] = {leastLoyal.GetID(), nextLeast.GetID()};
    CVQPurgeEventData record;
    record.ministers = 2;
    Send(*country, 343, record);
    for (const CVQID& id : purged)
        for (int position = 2; position <= 3; ++position)
            EXPECT_NE(country->ministers[position], id) << "position " << position;
}

TEST_F(InternalAffairsTest, CivilWarSplitHalvesStocksAndHandsOverConvoys) {
    country->oil = 100.0f;
    country->transports = 40.0f;
    country->escorts = 10.0f;
    country->dissent = 30.0f;
    // Province 2 is on both lists, so the partner gains only province 1, added at the end: {2}
    // becomes {2, 1} without a duplicate.
    country->nationalprovinces = {1, 2};
    other->nationalprovinces = {2};
    // Who owns the two end provinces decides what happens to a convoy. The one from 3 to 4 lies
    // wholly with the partner and changes hands, the one from 1 to 3 is broken up, and the one
    // from 1 to 1 stays.
    m_world.Map().SetOwner(3, kAffairsPartner);
    m_world.Map().SetOwner(4, kAffairsPartner);
    m_world.Map().SetOwner(1, kAffairsCountry);
    auto* through = new CConvoy;
    through->m_start = 3;
    through->m_end = 4;
    through->m_owner = kAffairsCountry;
    auto* split = new CConvoy;
    split->m_start = 1;
    split->m_end = 3;
    split->m_transports = 6;
    split->m_escorts = 2;
    auto* home = new CConvoy;
    home->m_start = 1;
    home->m_end = 1;
    for (CConvoy* convoy : {through, split, home}) country->convoys.AddTail(convoy);

    CVQIntData record;
    record.value = kAffairsPartner;
    Send(*country, 361, record);
    EXPECT_EQ(country->oil, 50.0f);
    EXPECT_EQ(other->oil, 50.0f);
    EXPECT_EQ(country->transports, 40.0f);
    EXPECT_EQ(other->transports, 46.0f);  // 20 + 20 + the split convoy's 6
    EXPECT_EQ(country->escorts, 10.0f);
    // The 2 above 10 are the escorts of the convoy that was broken up.
    EXPECT_EQ(other->escorts, 12.0f);
    EXPECT_EQ(country->dissent, 0.0f);
    EXPECT_EQ(other->nationalprovinces, (std::vector<int>{2, 1}));
    EXPECT_EQ(country->convoys.GetCount(), 1);
    EXPECT_EQ(country->convoys.GetHead(), home);
    // Asserted, because the check on the head below makes no sense with an empty list.
    ASSERT_EQ(other->convoys.GetCount(), 1);
    EXPECT_EQ(other->convoys.GetHead(), through);
    EXPECT_EQ(through->m_owner, kAffairsPartner);
}

// The country that handles the event must be the one whose pool holds the division, and the value
// names the receiver. The division itself moves, and its m_owner has to follow, since the vector
// it sits in does not tell whose it is.
TEST_F(InternalAffairsTest, PooledDivisionsChangeHandsOnlyFromThePool) {
    country->divisions.push_back(MakeDivision(0, "pooled"));
    CDivision* division = country->divisions.back().get();
    division->AssignNewID();
    CVQIdentityEventData record;
    record.object = division->GetID();
    record.value = kAffairsPartner;
    Send(*other, 362, record);  // not in the other's pool
    EXPECT_EQ(country->divisions.size(), 1u);
    Send(*country, 362, record);
    EXPECT_TRUE(country->divisions.empty());
    ASSERT_EQ(other->divisions.size(), 1u);
    EXPECT_EQ(other->divisions[0]->m_owner, other);
}

TEST_F(InternalAffairsTest, BuildingsGrowOnlyFromPositiveAmounts) {
    CProvince& province = m_world.Province(2);
    CVQAddBuildingEvenData record;
    record.province = 2;
    record.buildingType = 5;
    record.amount = -3.0f;
    // There is no building of this type yet, and a negative amount must not create one.
    Send(*country, 370, record);
    EXPECT_FALSE(province.HasBuilding(5));
    record.amount = 50.0f;  // infrastructure counts in hundredths
    Send(*country, 370, record);
    ASSERT_TRUE(province.HasBuilding(5));
    // An amount of 50 is 0.5 in size, and a new building starts with its current size equal to its
    // full size.
    EXPECT_NEAR(province.GetBuilding(5).size, 0.5f, 1e-6f);
    EXPECT_NEAR(province.GetBuilding(5).currentSize, 0.5f, 1e-6f);
    record.amount = -20.0f;
    // Once the building exists a negative amount does count: 0.5 - 0.2 = 0.3 in current size.
    Send(*country, 370, record);
    EXPECT_NEAR(province.GetBuilding(5).currentSize, 0.3f, 1e-6f);
    record.buildingType = 37;  // no such building type
    Send(*country, 370, record);
    record.buildingType = 7;
    record.amount = 1.0f;
    // A building of type 7 has to be created as a naval base, and the province's own flag has to
    // be set with it.
    Send(*country, 370, record);
    EXPECT_TRUE(province.GetBuilding(7).IsNavalBase());
    EXPECT_EQ(province.hasNavalBase, 1);
}

}  // namespace

namespace {

// The first seed (from 1) whose first draw modulo 100 lies in [low, high).
uint32_t SeedForFirstDraw(int low, int high) {
    // There is no upper limit, so the range must contain some value from 0 to 99 or the search
    // never ends. The search uses up a draw, so a caller has to seed again with the result to get
    // that draw back.
    for (uint32_t seed = 1;; ++seed) {
        VQSrand(seed);
        const int r = VQRand() % 100;
        if (r >= low && r < high) return seed;
    }
}

// With one division, a draw from 0 to 4 gives the fleet to the new holder and one from 10 to 99
// leaves it alone.
TEST_F(InternalAffairsTest, ShipsInATakenPortPassSinkOrStayByTheDraw) {
    m_world.Map().SetController(2, kAffairsCountry);
    m_world.Province(2).SetNavalBase(MakeBuilding(7));
    // GetBuilding returns a const building, and the test has to change the list of based units.
    auto* base = const_cast<CNavalBase*>(dynamic_cast<const CNavalBase*>(&m_world.Province(2).GetBuilding(7)));
    ASSERT_NE(base, nullptr);
    base->type = 7;
    // The base lists its units by identity. Clearing that list first leaves one fleet in port, so
    // a single draw settles each event.
    auto fleet = [&](int divisions) {
        CVQUnit* unit = country->AdoptUnit(MakeUnit(kUnitNaval, kAffairsCountry));
        unit->AssignNewID();
        for (int i = 0; i < divisions; ++i) unit->AddDivision(21, "ship")->AssignNewID();
        base->basedUnits.RemoveAll();
        base->basedUnits.AddTail(unit->GetID());
        return unit;
    };
    CVQPortTakeoverEventData record;
    record.province = 2;
    record.country = kAffairsPartner;

    CVQUnit* passing = fleet(1);
    // Seeded directly before the event, because any draw in between would shift the one that the
    // handler takes first.
    VQSrand(SeedForFirstDraw(0, 5));
    Send(*country, 418, record);
    EXPECT_EQ(passing->m_owner, kAffairsPartner);

    CVQUnit* staying = fleet(1);
    VQSrand(SeedForFirstDraw(10, 100));
    Send(*country, 418, record);
    EXPECT_EQ(staying->m_owner, kAffairsCountry);
    EXPECT_EQ(staying->GetDivisionCount(), 1);

    CVQUnit* large = fleet(3);  // 5 x 3 added to any draw: never touched
    VQSrand(SeedForFirstDraw(0, 1));
    Send(*country, 418, record);
    EXPECT_EQ(large->m_owner, kAffairsCountry);
    EXPECT_EQ(large->GetDivisionCount(), 3);

    // Not the controller of the port: nothing at all.
    m_world.Map().SetController(2, kAffairsPartner);
    CVQUnit* elsewhere = fleet(1);
    // The same draws that handed over the first fleet, so the unchanged owner is due to the port's
    // controller and not to chance.
    VQSrand(SeedForFirstDraw(0, 5));
    Send(*country, 418, record);
    EXPECT_EQ(elsewhere->m_owner, kAffairsCountry);
}

}  // namespace
