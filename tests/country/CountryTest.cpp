/*
 * Checks a country object on its own: its starting values, its range limits and bookkeeping, what
 * its end does to other countries, whether the local player runs it, and where two kinds of date
 * event are stored. Tests that need only the object build a CVQCountry on the stack, while those
 * that depend on g_countries or on events get theirs from CCountryWorld, which owns and deletes
 * it. A rules object has to be filled before the country is constructed, because the constructor
 * reads it. The world resets the human flags and country entries at the end, but network pointers
 * set by a test must be cleared by that test.
 */
#include "CountryTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"

#include <numeric>

namespace {

// Each test gets a fresh world. Only the test of the defaults asks it for a rules object; the
// others build their countries without asking for one.
class CountryTest : public ::testing::Test {
protected:
    CCountryWorld m_world;
};

// The rules are given recognisable values before the country is constructed, so a match afterwards
// shows that the constructor took them over.
TEST_F(CountryTest, NewCountryHasTheDefaults) {
    CVQGlobal& rules = m_world.Rules();
    rules.miscResearch[8] = 2.5f;
    rules.unitModifiers[2][7] = 13;
    // An inner cell and the far corner of the table, so a copy that stops short or mixes up rows
    // and columns is noticed.
    rules.unitModifiers[30][47] = -4;
    // One land type, one air type and one land brigade get a model. The template kinds expected
    // below follow from these: 2 for land, 1 for air, and 4 for types left without a model, such
    // as division type 5 and brigade 50.
    rules.divisionModels[0].push_back(std::make_unique<CLandDivisionTemplate>());
    rules.divisionModels[14].push_back(std::make_unique<CAirDivisionTemplate>());
    rules.brigadeModels[3].push_back(std::make_unique<CLandDivisionTemplate>());
    CVQCountry country;

    // A country built directly has no identity yet; AddCountry in the other tests provides one.
    EXPECT_EQ(country.GetID(), CVQID(0, 0));
    EXPECT_FLOAT_EQ(country.manpower, 10.0f);
    EXPECT_FLOAT_EQ(country.dissent, 0.0f);
    EXPECT_EQ(country.intrinsic_gov_type, 4);
    EXPECT_EQ(country.aiFile, "minor_default.ai");
    EXPECT_FLOAT_EQ(country.icBase, 1.0f);
    EXPECT_FLOAT_EQ(country.consumer, 0.4f);
    EXPECT_FLOAT_EQ(country.expenseCopy[0], 0.75f);
    EXPECT_FLOAT_EQ(country.tradeFactors[2], 0.1f);
    EXPECT_FLOAT_EQ(country.pairFactor[443], 1.0f);
    EXPECT_EQ(country.supplyReach[9999], 9999);
    EXPECT_EQ(country.team_slots, std::vector<CVQID>(3));
    ASSERT_NE(country.policy, nullptr);
    ASSERT_NE(country.ai, nullptr);
    for (bool allowed : country.canUpgradeDivisionType) EXPECT_TRUE(allowed);
    for (bool allowed : country.canUpgradeBrigadeType) EXPECT_TRUE(allowed);
    for (bool allowed : country.allowed_brigades) EXPECT_FALSE(allowed);
    for (bool allowed : country.allowed_buildings) EXPECT_FALSE(allowed);
    // Types 11 and 30 are the only divisions a new country may build.
    for (int type = 0; type < kCountryDivisionTypes; ++type)
        EXPECT_EQ(country.allowed_divisions[type], type == 11 || type == 30) << type;

    // Samples on either side of the places where the default changes, such as 3 with a half beside
    // 4 with the full value, and 21 with a quarter between 20 and 22.
    const struct {
        int mission;
        float efficiency;
    } missions[] = {{0, 1.0f},   {3, 0.5f},  {4, 1.0f},  {20, 0.5f},
                    {21, 0.25f}, {22, 1.0f}, {27, 0.5f}, {29, 1.0f}};
    for (const auto& m : missions)
        EXPECT_FLOAT_EQ(country.mission_efficiency[m.mission], m.efficiency) << m.mission;

    // Each type's list starts with model 0 alone and is not empty.
    for (const auto& list : country.models) EXPECT_EQ(list, std::vector<short>{0});
    EXPECT_EQ(country.modifiers[2][7], 13);
    EXPECT_EQ(country.modifiers[30][47], -4);

    // Templates by the kind of each type's first model; a type without models is naval.
    EXPECT_EQ(country.divisionTemplates[0]->kind, 2);
    EXPECT_EQ(country.divisionTemplates[14]->kind, 1);
    EXPECT_EQ(country.divisionTemplates[5]->kind, 4);
    EXPECT_EQ(country.divisionTemplates[14]->type, 14);
    EXPECT_EQ(country.brigadeTemplates[3]->kind, 2);
    EXPECT_EQ(country.brigadeTemplates[50]->kind, 4);
}

TEST_F(CountryTest, DissentStaysWithinItsRange) {
    CVQCountry country;
    // Below the range gives 0, above it gives 100, and a value inside is kept unchanged.
    for (const auto& [given, stored] : {std::pair{-5.0f, 0.0f}, {250.0f, 100.0f}, {42.5f, 42.5f}}) {
        country.SetDissent(given);
        EXPECT_FLOAT_EQ(country.dissent, stored) << given;
    }
}

// Oil and supply needs add up per province and share one list of provinces. Province 7 gets 1.5 +
// 2.0 = 3.5 oil and 4.0 supply but appears once, ahead of 9, which came later.
TEST_F(CountryTest, NeedsListEachProvinceOnce) {
    CVQCountry country;
    country.AddOilNeed(7, 1.5f);
    country.AddOilNeed(7, 2.0f);
    country.AddSupplyNeed(7, 4.0f);
    country.AddSupplyNeed(9, 1.0f);
    country.AddOilNeed(-1, 1.0f);  // no such province
    // The slot count is one past the last valid index, so this call and the one with -1 must be
    // refused before the arrays are touched.
    country.AddSupplyNeed(kCountryProvinceSlots, 1.0f);
    EXPECT_FLOAT_EQ(country.oilNeed[7], 3.5f);
    EXPECT_FLOAT_EQ(country.supplyNeed[7], 4.0f);
    EXPECT_EQ(country.needProvinces, (std::vector<int>{7, 9}));
}

TEST_F(CountryTest, BuildingResourceTotalSumsEveryBuildingType) {
    CVQCountry country;
    country.resBuilding[0][kResourceMetal] = 1.0f;
    country.resBuilding[36][kResourceMetal] = 2.5f;
    country.resBuilding[5][kResourceOil] = 7.0f;
    EXPECT_FLOAT_EQ(country.GetBuildingResourceTotal(kResourceMetal), 3.5f);
    EXPECT_FLOAT_EQ(country.GetBuildingResourceTotal(kResourceOil), 7.0f);
    EXPECT_FLOAT_EQ(country.GetBuildingResourceTotal(6), 0.0f);
}

// Both the divisions inside units and those in the country's own pool are counted. Type 3 appears
// twice in the army and once in the pool, which makes 3.
TEST_F(CountryTest, DivisionsAreCountedByType) {
    CVQCountry& country = m_world.AddCountry(1);
    CVQUnit* army = country.AdoptUnit(MakeUnit(kUnitLand, 1));
    army->AddDivision(3, "a");
    army->AddDivision(3, "b");
    army->AddDivision(0, "c");
    country.divisions.push_back(std::make_unique<CDivision>(3, "loose"));
    // 31 is just past the division types, so this entry must be left out. The four that remain are
    // three of type 3 and one of type 0.
    country.divisions.push_back(std::make_unique<CDivision>(31, "brigade"));
    country.CountDivisionsByType();
    EXPECT_EQ(country.divisionCountByType[3], 3);
    EXPECT_EQ(country.divisionCountByType[0], 1);
    EXPECT_EQ(
        std::accumulate(std::begin(country.divisionCountByType), std::end(country.divisionCountByType), 0),
        4);
}

TEST_F(CountryTest, DestructionPassesLeadersAndClearsTheEntry) {
    CVQCountry& dying = m_world.AddCountry(1);
    CVQCountry& heir = m_world.AddCountry(2);
    // The test owns the leaders, because they must outlive the dying country for their new country
    // to be checked.
    auto commanding = std::make_unique<CVQLeader>();
    auto dormant = std::make_unique<CVQLeader>();
    auto own = std::make_unique<CVQLeader>();
    for (CVQLeader* leader : {commanding.get(), dormant.get(), own.get()}) {
        leader->m_country = &dying;
        leader->m_countryId = 1;
    }
    CVQUnit* heirsUnit = heir.AdoptUnit(MakeUnit(kUnitLand, 2));
    // This leader belongs to the dying country but commands a unit of the heir. The next one is in
    // the heir's dormant list; these are the two ways in which a leader passes over.
    heirsUnit->m_leader = commanding.get();
    heir.dormant_leaders.AddTail(dormant.get());
    // One unit of each kind, with a division in it, plus a loose division below, give the
    // destructor something of each sort to release.
    for (int kind : {kUnitNaval, kUnitLand, kUnitAir})
        dying.AdoptUnit(MakeUnit(kind, 1))->AddDivision(0, "x");
    dying.AdoptUnit(MakeUnit(kUnitLand, 1))->m_leader = own.get();
    dying.divisions.push_back(std::make_unique<CDivision>(0, "loose"));

    // Erases the owning pointer, so the destructor runs here and the reference named dying must
    // not be used afterwards.
    m_world.Destroy(dying);

    EXPECT_EQ(g_countries[1], nullptr);
    EXPECT_EQ(g_countries[2], &heir);
    for (CVQLeader* leader : {commanding.get(), dormant.get()}) {
        EXPECT_EQ(leader->m_country, &heir);
        EXPECT_EQ(leader->m_countryId, 2);
    }
    EXPECT_EQ(own->m_countryId, 1);  // commanded the dying country's own unit
    // The leaders are freed when this function returns, before the fixture destroys the heir. The
    // list has to drop its pointer to one of them first.
    heir.dormant_leaders.RemoveAll();
}

// A country is locally human only with flag 1. In a network game the first slot that holds the
// country must also be the local one.
TEST_F(CountryTest, LocalHumanFollowsTheFirstSlotThatHoldsTheCountry) {
    struct Case {
        const char* name;
        int flag;
        bool network;
        std::vector<int> slotCountries;  // by slot
        int localSlot;
        bool expected;
    };
    // Each row starts from its own flag and slots. In the row with 5, 3, 5 the local slot 2 does
    // hold the country, but slot 0 is found first and decides against it. When no slot holds the
    // country, the flag alone decides, as in single player.
    const Case cases[] = {
        {"computer-run", 0, false, {}, 0, false},
        {"computer-run in a network game", 0, true, {5}, 0, false},
        {"human elsewhere", 2, false, {}, 0, false},
        {"single player", 1, false, {}, 0, true},
        {"own slot", 1, true, {3, 5}, 1, true},
        {"another slot", 1, true, {5, 3}, 1, false},
        {"first of two slots decides", 1, true, {5, 3, 5}, 2, false},
        {"no slot holds it", 1, true, {3, 4}, 0, true},
    };
    CVQCountry& country = m_world.AddCountry(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_humanPlayerFlags[5] = c.flag;
        std::unique_ptr<CNetwork> network;
        std::unique_ptr<CPeer2Peer> peer;
        // Without these objects both globals stay null, which is how the rows for single player
        // are set up.
        if (c.network) {
            network = std::make_unique<CNetwork>();
            peer = std::make_unique<CPeer2Peer>();
            g_network = network.get();
            g_peer = peer.get();
            g_peer->m_networkGame = 1;
            g_peer->m_ownSlot = c.localSlot;
            for (size_t slot = 0; slot < c.slotCountries.size(); ++slot)
                g_peer->m_slots[slot].country = c.slotCountries[slot];
        }
        EXPECT_EQ(country.IsLocalHuman(), c.expected);
        // The objects die at the end of this pass. Clearing the globals first keeps the next row
        // from meeting dangling pointers or looking like a network game.
        g_network = nullptr;
        g_peer = nullptr;
    }
}

TEST_F(CountryTest, AreaListsKeepAlliedAreasOnce) {
    CVQCountry country;
    // Made-up addresses are enough because the lists only store and compare the pointers. Adding
    // or removing an area here must therefore not dereference it.
    auto* land = reinterpret_cast<CVQLandArea*>(0x10);
    auto* allied = reinterpret_cast<CAlliedArea*>(0x20);
    EXPECT_EQ(country.AddLandArea(land), 1);
    // Land areas may repeat: the second add returns a count of 2, and removing the area takes away
    // one entry only. Allied areas are kept once, so their second removal finds nothing and
    // returns false.
    EXPECT_EQ(country.AddLandArea(land), 2);
    country.RemoveLandArea(land);
    EXPECT_EQ(country.landAreas.GetCount(), 1);
    country.AddAlliedArea(allied);
    country.AddAlliedArea(allied);
    EXPECT_EQ(country.GetAlliedAreas().GetCount(), 1);
    EXPECT_TRUE(country.RemoveAlliedArea(allied));
    EXPECT_FALSE(country.RemoveAlliedArea(allied));
    // The remaining entry is not a real area, so it is taken out before the country's destructor
    // sees the list.
    country.landAreas.RemoveAll();
}

}  // namespace

namespace {

// Two event codes with the same payload write to two different tables. Targets that are no country
// ids are still consumed but must store nothing.
TEST(CountrySendDatesTest, SendDatesGoToTheirTablesForCountryIdsOnly) {
    CCountryWorld world;
    CVQCountry& country = world.AddCountry(1);
    const CGameDate date(5, 6, 7, 1939);
    constexpr uint16_t kSendDate = _CVQEVT_SET_SEND_DATE_;
    constexpr uint16_t kSpyReport = 490;
    const std::pair<uint16_t, int> cases[] = {
        {kSendDate, 3}, {kSpyReport, 4}, {kSendDate, -1}, {kSpyReport, 444}, {kSendDate, 1 << 20}};
    for (const auto& [type, target] : cases) {
        CVQRecordEvent event(type, country.GetID());
        event.SetI32(Rec::kSendDateTarget, target).SetDate(Rec::kSendDateDate, date);
        EXPECT_EQ(country.HandleEvent(&event), kEventConsumed) << target;
    }
    // Target 3 went to the diplomatic dates and 4 to the spy dates. The crossed entries below stay
    // at zero, so neither code writes into the other's table.
    EXPECT_EQ(country.diplomaticdates[3].GetTotalHours(), date.GetTotalHours());
    EXPECT_EQ(country.spyDates[4].GetTotalHours(), date.GetTotalHours());
    EXPECT_EQ(country.spyDates[3].GetTotalHours(), 0);
    EXPECT_EQ(country.diplomaticdates[4].GetTotalHours(), 0);
}

}  // namespace
