/*
 * Puts provinces and a few countries into known states and checks what the province queries
 * answer: night, passage and entry, industry and resources, value, revolt, sea routes and supply.
 * Most tests run a table of cases over one province and change ownership, relations or rules
 * between them. Countries are found through the global table g_countries, so each test that needs
 * them installs its own under fixed ids and puts the old entries back. The later tests share a
 * fixture that does this together with a rules object. The supply tests go further and build real
 * land areas, because there the answers depend on which provinces hang together.
 */
#include "ProvinceFixture.h"
#include "core/GameDate.h"
#include "country/Country.h"
#include "country/politics/DomesticPolicy.h"
#include "rules/Global.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The test point is the province's unit position. Months count from 0, so month 2 is March, 5 is
// June and 11 is December, in line with the case names.
TEST(ProvinceQueriesTest, NightSideOfTheMapByHourSeasonAndPoint) {
    CProvinceFixture map(2);
    struct Case {
        const char* name;
        CGameDate date;
        CPoint point;
        bool night;
    };
    // The equinox rows move the point half way round the map or the clock by twelve hours, and
    // either change turns night into day. The solstice rows stay at the left edge and vary the
    // height: at noon in June the top edge is light while row 600 is dark, and in December the top
    // is dark and the bottom light.
    const Case cases[] = {
        {"equinox noon, left edge", CGameDate(12, 19, 2, 1939), CPoint(0, 0), true},
        {"equinox noon, half way round", CGameDate(12, 19, 2, 1939), CPoint(14976, 11519), false},
        {"equinox midnight, left edge", CGameDate(0, 19, 2, 1939), CPoint(0, 0), false},
        {"midsummer noon, top edge", CGameDate(12, 19, 5, 1939), CPoint(0, 0), false},
        {"midsummer noon, below the line", CGameDate(12, 19, 5, 1939), CPoint(0, 600), true},
        {"midwinter noon, bottom edge", CGameDate(12, 19, 11, 1939), CPoint(0, 11100), false},
        {"midwinter noon, top edge", CGameDate(12, 19, 11, 1939), CPoint(0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map[1].unitPosition = c.point;
        EXPECT_EQ(CProvince::GetNightState(&map[1], c.date), c.night);
    }
    // A null province is allowed and counts as not in the night.
    EXPECT_FALSE(CProvince::GetNightState(nullptr, cases[0].date));
}

// Two straits with different rules. 397, whose shore is 409, needs a right of entry, so mere
// neutrality closes it; 290, whose shore is 294, stays open to a neutral and closes in war.
TEST(ProvinceQueriesTest, StraitsCloseByWarOrByWelcome) {
    // 410 provinces, so that the highest id used, shore 409, exists.
    CProvinceFixture map(410);
    auto holder = std::make_unique<CVQCountry>();
    auto sailor = std::make_unique<CVQCountry>();
    holder->SetID(CVQID(kIdTypeCountry, 2));
    sailor->SetID(CVQID(kIdTypeCountry, 1));
    // Indexed by country id; slot 0 is just there to keep the numbers aligned.
    CVQCountry* saved[3] = {nullptr, g_countries[1], g_countries[2]};
    g_countries[1] = sailor.get();
    g_countries[2] = holder.get();
    map.SetRow(397, {kTerrainSea, 3, {}});
    map.SetRow(290, {kTerrainSea, 3, {}});
    map.SetController(409, 2);
    map.SetController(294, 2);
    struct Case {
        const char* name;
        bool allied;
        bool war;
        bool closed397;
        bool closed290;
    };
    const Case cases[] = {
        {"merely neutral: only the welcome strait closes", false, false, true, false},
        {"allied: both open", true, false, false, false},
        {"at war: both closed", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are set alike here. The checks after the loop set them apart to find out
        // which one counts.
        holder->GetRelation(1).allied = sailor->GetRelation(2).allied = c.allied;
        holder->GetRelation(1).war = sailor->GetRelation(2).war = c.war;
        EXPECT_EQ(map[397].IsStraitClosedFor(1), c.closed397);
        EXPECT_EQ(map[290].IsStraitClosedFor(1), c.closed290);
        // For a strait, the country's general right to use a province has to agree with the
        // strait's own answer.
        EXPECT_EQ(sailor->CanUseProvince(&map[397]), !c.closed397);
        EXPECT_FALSE(map[3].IsStraitClosedFor(1)) << "no strait";
    }
    // The sailor's own right of entry decides, not the holder's toward the sailor.
    holder->GetRelation(1).allied = true;
    // The war flags of the last case are still set here. The alliance on the sailor's side is what
    // closes or opens 397 in these two checks.
    sailor->GetRelation(2).allied = false;
    EXPECT_TRUE(map[397].IsStraitClosedFor(1)) << "only the holder welcomes";
    holder->GetRelation(1).allied = false;
    sailor->GetRelation(2).allied = true;
    EXPECT_FALSE(map[397].IsStraitClosedFor(1)) << "the sailor may enter";
    // With no controller on the shore there is nobody to close the strait.
    map.SetController(409, 0);
    EXPECT_FALSE(map[397].IsStraitClosedFor(1)) << "nobody holds the shore";
    g_countries[1] = saved[1];
    g_countries[2] = saved[2];
}

// Starts from land that country 2 owns and controls, and grants country 1 one reason at a time:
// access, being the overlord, and finally the absence of a controller. Each reason is withdrawn
// again before the next, so no answer rests on an earlier one.
TEST(ProvinceQueriesTest, UseOfLandByOwnerAndRelations) {
    CProvinceFixture map(3);
    auto owner = std::make_unique<CVQCountry>();
    auto user = std::make_unique<CVQCountry>();
    owner->SetID(CVQID(kIdTypeCountry, 2));
    user->SetID(CVQID(kIdTypeCountry, 1));
    CVQCountry* saved[3] = {nullptr, g_countries[1], g_countries[2]};
    g_countries[1] = user.get();
    g_countries[2] = owner.get();
    map.SetOwner(1, 2);
    map.SetController(1, 2);
    EXPECT_FALSE(user->CanUseProvince(&map[1])) << "another's land";
    // Access is read from the user's own relation towards the owner.
    user->GetRelation(2).access = 1;
    EXPECT_TRUE(user->CanUseProvince(&map[1])) << "with access";
    user->GetRelation(2).access = 0;
    owner->overlord = 1;
    EXPECT_TRUE(user->CanUseProvince(&map[1])) << "a vassal's land";
    owner->overlord = 0;
    EXPECT_FALSE(user->CanUseProvince(&map[2])) << "nobody's land";
    // Country 2 still owns the land, but with no controller it is open to country 1. Province 2,
    // with neither owner nor controller, was refused just above.
    map.SetController(1, 0);
    EXPECT_TRUE(user->CanUseProvince(&map[1])) << "owned but held by nobody";
    g_countries[1] = saved[1];
    g_countries[2] = saved[2];
}

namespace {

// Countries 1..3 in the country table and a rules object, all put back when the test ends.
class ProvinceValueTest : public ::testing::Test {
protected:
    // The number of provinces is a parameter because derived fixtures need higher ids than the 8
    // given here.
    explicit ProvinceValueTest(int provinces = 8) : m_map(provinces) {
        m_savedGlobal = g_global;
        g_global = &m_global;
        for (int c = 1; c <= 3; ++c) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(c)));
            m_saved[c] = g_countries[c];
            g_countries[c] = m_countries.back().get();
        }
    }
    ~ProvinceValueTest() override {
        // Areas are global and refer to the map's provinces, so they go first, while the provinces
        // and countries still exist.
        DestroyAllAreas();
        for (int c = 1; c <= 3; ++c) g_countries[c] = m_saved[c];
        g_global = m_savedGlobal;
    }
    // Ids start at 1 but the vector at 0, hence the shift.
    CVQCountry& Country(int id) { return *m_countries[id - 1]; }
    // Sets owner and controller without touching the area graph. That is enough for value tests;
    // supply tests must use Capture.
    void Hold(int id, int owner, int controller) {
        m_map.SetOwner(id, owner);
        m_map.SetController(id, controller);
    }
    // Control through the area graph, as a change of hands does it.
    void Capture(int id, int country) {
        CProvince& p = m_map[id];
        CVQCountry* now = &Country(country);
        // Must come before the assignments below: it needs the old controller, which
        // p.GetController() stops returning once the new one is set.
        UpdateAreasOnControllerChange(&p, now, p.GetController());
        p.AssignController(now);
        p.SetController(now);
        p.SetOwner(now);
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    CVQCountry* m_saved[4] = {};
};

// The share depends on who owns the land and whether it is national to the controller: 1 for
// national land, 0.5 for owned land and 0.25 for occupied land, the last two taken from the rules.
// The output is the industry size 3 times the effective industry, capped at 1.
TEST_F(ProvinceValueTest, IndustryShareFollowsOwnershipInfrastructureAndResistance) {
    m_global.miscEconomy[9] = 0.5f;
    m_global.miscEconomy[10] = 0.25f;
    m_global.miscEconomy[82] = 0.1f;
    m_global.miscEconomy[91] = 0.05f;
    CProvince& p = m_map[1];
    p.AddBuilding(kBuildingTypeInfrastructure, 2.0f);
    p.AddBuilding(kBuildingTypeIndustry, 3.0f);
    // Resistance 20 takes off a fifth, the factor 0.8 below.
    p.effectiveResistance = 20;
    p.effectivity = 1.0f;
    struct Case {
        const char* name;
        int owner;
        int controller;
        bool national;
        float share;
    };
    // In the occupied national row country 2 owns the land and country 1 holds it, and country 1's
    // national list gives the full share. Without a controller the share is 0. Without an owner it
    // is still 1, yet the effective industry is 0, because that needs both.
    const Case cases[] = {
        {"national", 1, 1, true, 1.0f},      {"owned but not national", 1, 1, false, 0.5f},
        {"occupied", 2, 1, false, 0.25f},    {"occupied national land", 2, 1, true, 1.0f},
        {"no controller", 1, 0, true, 0.0f}, {"no owner", 0, 1, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(1, c.owner, c.controller);
        Country(1).nationalprovinces.clear();
        if (c.national) Country(1).nationalprovinces.push_back(1);
        EXPECT_FLOAT_EQ(p.GetOwnershipEfficiency(), c.share);
        const float effective = c.owner && c.controller ? c.share * 1.1f * 1.15f * 0.8f : 0.0f;
        EXPECT_FLOAT_EQ(p.GetEffectiveIndustry(), effective);
        // The cap matters in the national case: 1.1 x 1.15 x 0.8 = 1.012 is cut to 1 and gives 3.
        // Owned but not national gives 0.506, so 1.518.
        EXPECT_FLOAT_EQ(p.GetIndustryOutput(), 3.0f * std::min(1.0f, effective));
    }
}

// The industrial-capacity takeover is the settings record's word, which the options panel sets;
// a scenario option that happens to carry the same tag does not turn it on.
TEST_F(ProvinceValueTest, IcTakeoverIsTheSettingsRecordWord) {
    m_global.miscEconomy[10] = 0.25f;
    // Occupied and not national, so the share is 0.25 until the takeover lifts it to 1. Land that
    // already counted in full could not show the difference.
    Hold(1, 2, 1);
    Country(1).nationalprovinces.clear();
    CSettings settings;
    CSettings* saved = g_settings;
    g_settings = &settings;
    settings.AddOption(CParseOption{"ictakeover", "", 1});
    EXPECT_FLOAT_EQ(m_map[1].GetOwnershipEfficiency(), 0.25f);
    settings.SetRecordInt(kSettingsIcTakeover, 1);
    EXPECT_FLOAT_EQ(m_map[1].GetOwnershipEfficiency(), 1.0f);
    // The settings object is local, so the global must stop pointing at it before the function
    // ends. The checks above are EXPECTs, which don't return early, so this line is reached even
    // when one fails.
    g_settings = saved;
}

// In peace the output is 10 x 2.0 x 0.5 = 10; at war the peace-time factor drops out and leaves 10
// x 2.0 = 20. Without a controller there are no factors to take and the output is 0.
TEST_F(ProvinceValueTest, ResourceOutputsTakeTheControllersFactors) {
    CProvince& p = m_map[1];
    Country(1).industrial_modifier = 2.0f;
    Country(1).peacetime_ic_mod = 0.5f;
    struct Case {
        const char* name;
        int controller;
        bool atWar;
        float output;
    };
    const Case cases[] = {
        {"in peace", 1, false, 10.0f},
        {"at war", 1, true, 20.0f},
        {"no controller", 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(1, 1, c.controller);
        Country(1).SetWarSummary(c.atWar ? 1 : 0);
        EXPECT_FLOAT_EQ(p.GetResourceOutput0(10.0f), c.output);
        EXPECT_FLOAT_EQ(p.GetResourceOutput3(10.0f), c.output);
    }
    Hold(1, 1, 1);
    Country(1).peacetime_ic_mod = 0.0f;
    Country(1).SetWarSummary(0);
    // A factor of 0 is raised to 0.01, so 10 x 2.0 x 0.01 = 0.2 remains and peace can't stop the
    // output altogether.
    EXPECT_FLOAT_EQ(p.GetResourceOutput0(10.0f), 0.2f) << "the peace-time factor keeps its floor of 0.01";
    EXPECT_EQ(p.GetResourceOutput(4, 10.0f), 0.0f) << "money is no raw resource";
}

// The amounts and weights are small and mostly different, so that each term can be told apart in
// the sums below.
TEST_F(ProvinceValueTest, NationalAndStrategicValues) {
    m_global.miscCombat[103] = 0.1f;
    m_global.miscCombat[104] = 2.0f;
    m_global.miscCombat[105] = 3.0f;
    CProvince& p = m_map[1];
    p.AddBuilding(kBuildingTypeIndustry, 4.0f);
    p.AddBuilding(3, 2.0f);  // land fort
    p.effectivity = 1.0f;
    p.oil = 2.0f;
    p.rareMaterials = 2.0f;
    p.energy = 4.0f;
    p.metal = 3.0f;
    p.points = 1;
    p.SetManpower(10.0f);
    Hold(1, 1, 1);
    Country(1).nationalprovinces = {1};
    // Effective industry 1 (no economy weights): output 4 x 1.
    EXPECT_FLOAT_EQ(p.GetNationalValue(), (4.0f * 2.0f + 10.0f * 0.1f) * 3.0f);
    // 4 + 2 + 1 + 1 + 1 + (2 + 5) + 1 = 17.
    EXPECT_FLOAT_EQ(p.GetStrategicValue(&Country(1)), 17.0f);
    EXPECT_FLOAT_EQ(p.GetStrategicValueThird(&Country(1)), 17.0f / 3.0f);
    // The same 17 halved, since country 2 has no national claim here.
    EXPECT_FLOAT_EQ(p.GetStrategicValue(&Country(2)), 8.5f)
        << "half for a country that does not hold it national";
    // No country to judge for is allowed and gives 0, without the lower limit of 1 that the third
    // otherwise keeps.
    EXPECT_EQ(p.GetStrategicValue(nullptr), 0.0f);
    EXPECT_EQ(p.GetStrategicValueThird(nullptr), 0.0f);
    // Province 2 has nothing built and no resources, yet is worth 2.5 to country 2. A third of
    // that is about 0.83, which is raised to 1.
    EXPECT_FLOAT_EQ(m_map[2].GetStrategicValue(&Country(2)), 2.5f);
    EXPECT_FLOAT_EQ(m_map[2].GetStrategicValueThird(&Country(2)), 1.0f) << "never below 1";

    Country(1).nationalprovinces.clear();
    EXPECT_EQ(p.GetNationalValue(), 0.0f) << "not national";
    Hold(1, 1, 0);
    EXPECT_EQ(p.GetNationalValue(), 0.0f) << "no controller";
}

TEST_F(ProvinceValueTest, RevoltPressureFromDissentFreedomAndRegion) {
    auto rebels = std::make_unique<CVQCountry>();
    rebels->SetID(CVQID(kIdTypeCountry, 443));
    // The rebels' country has an id above the fixture's three, so its table slot is saved and
    // restored here by hand.
    CVQCountry* savedRebels = g_countries[443];
    g_countries[443] = rebels.get();
    CProvince& p = m_map[1];
    p.revoltRisk = 5.0f;
    // Both countries get the same dissent and policies, so differing results come from whose
    // national land it is, who holds it and which continent it is on.
    for (int c : {1, 2}) {
        Country(c).dissent = 10.0f;
        Country(c).policy->freedom = 4;
        Country(c).policy->democratic = 4;
    }
    Country(1).nationalprovinces = {1};
    // a = 15; freedom 4 makes 0.9 (national) or 1.1 (not); democratic 4 makes 1.01.
    struct Case {
        const char* name;
        bool crossing;
        int owner;
        int controller;
        int continent;
        int resistance;
    };
    const Case cases[] = {
        {"national land", true, 1, 1, 0, 14},
        {"held by the rebels: the owner's view", true, 1, 443, 0, 14},
        {"owned but not national", true, 2, 2, 0, 18},
        {"owned, not national, colonial", true, 2, 2, 6, 0},
        {"no crossing flag: untouched", false, 1, 1, 0, 42},
        {"no owner: untouched", true, 0, 1, 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.hasCrossing = c.crossing ? 1 : 0;
        p.SetGroups(2, 0, c.continent, 0);
        m_map.SetOwner(1, c.owner);
        m_map.SetController(1, c.controller);
        // 42 is a marker no case computes. Finding it afterwards means the method left both fields
        // alone.
        p.resistance = p.effectiveResistance = 42;
        const int answer = p.GetRevoltPressure();
        EXPECT_EQ(p.resistance, c.resistance);
        EXPECT_EQ(p.effectiveResistance, c.resistance) << "no garrison";
        // The method returns the resistance it has set, or 0 where it does nothing. The colonial
        // case also returns 0, but there the fields really were set to 0, which the checks above
        // tell apart.
        EXPECT_EQ(answer, c.resistance == 42 ? 0 : c.resistance);
    }
    g_countries[443] = savedRebels;
}

// GetFortification returns null while the province is empty and the air base once one is built,
// whatever its name suggests. Sizes of the other buildings are read through their own getters.
TEST_F(ProvinceValueTest, BuildingSlots) {
    CProvince& p = m_map[1];
    EXPECT_EQ(p.GetFortification(), nullptr);
    p.AddBuilding(kBuildingTypeAirBase, 3.0f);
    ASSERT_NE(p.GetFortification(), nullptr);
    EXPECT_EQ(p.GetFortification()->currentSize, 3.0f);
    p.AddBuilding(2, 1.5f);  // coastal fort
    EXPECT_EQ(p.GetCoastalFortSize(), 1.5f);
    p.AddBuilding(kBuildingTypeAntiAir, 2.0f);
    // The anti-air building exists already, but its size counts once the province has an owner, as
    // the check after SetOwner shows.
    EXPECT_EQ(p.GetAntiAirSize(), 0.0f) << "no owner";
    m_map.SetOwner(1, 1);
    EXPECT_EQ(p.GetAntiAirSize(), 2.0f);

    p.SetNavalBase(MakeBuilding(kBuildingTypeNavalBase));
    EXPECT_EQ(p.GetBuilding(kBuildingTypeNavalBase).type, kBuildingTypeNavalBase);
    EXPECT_EQ(p.hasNavalBase, 1);
    p.SetNavalBase(nullptr);
    // An empty slot still yields a building to read from, with type 0, so callers test the type
    // and not a pointer.
    EXPECT_EQ(p.GetBuilding(kBuildingTypeNavalBase).type, 0);
    EXPECT_EQ(p.hasNavalBase, 1) << "never cleared";
}

class SeaPassageTest : public ProvinceValueTest {
protected:
    // Strait ids go up to 2453, so the map has to be larger than that.
    SeaPassageTest() : ProvinceValueTest(2460) {}
};

// Passage is judged by the regions of the two provinces and the straits that lead out of the
// starting one. As the cases name them, 95 is the Black Sea, 96 the Baltic, 97 to 99 the
// Mediterranean and 10 the open sea.
TEST_F(SeaPassageTest, RegionsJoinThroughTheStraits) {
    // Country 2 holds the shores of straits 290, 397 and 2430; country 3 that of 2453.
    for (int strait : {290, 397, 2430, 2453}) m_map.SetRow(strait, {kTerrainSea, 3, {}});
    // In the order of the straits above: 294 is the shore of 290, 409 of 397 and 348 of 2430.
    // Shore 900 below belongs to 2453, so the two ways from the Mediterranean to the ocean have
    // different holders.
    for (int shore : {294, 409, 348}) Hold(shore, 2, 2);
    Hold(900, 3, 3);
    struct Case {
        const char* name;
        int from;
        int to;
        bool warWith2;
        bool warWith3;
        bool allied2;
        bool sails;
    };
    // War with country 2 shuts one way out of the Mediterranean, and it takes war with country 3
    // as well to shut the other. In the Black Sea row with an alliance, 397 is open through the
    // alliance, but the ship then meets both ocean exits closed by war. Sailing within one region
    // passes no strait, and starting from the open sea succeeds even at war.
    const Case cases[] = {
        {"within the Baltic, its strait closed", 96, 96, true, false, false, true},
        {"out of the Baltic, its strait closed", 96, 10, true, false, false, false},
        {"out of the Baltic in peace", 96, 10, false, false, false, true},
        {"Black Sea to the Mediterranean, merely neutral", 95, 97, false, false, false, false},
        {"Black Sea to the Mediterranean, allied", 95, 97, false, false, true, true},
        {"Mediterranean to the Black Sea, merely neutral", 98, 95, false, false, false, false},
        {"within the Mediterranean at war", 97, 99, true, true, false, true},
        {"Mediterranean to the ocean, both exits closed", 97, 10, true, true, false, false},
        {"Mediterranean to the ocean, one exit closed", 97, 10, true, false, false, true},
        {"Black Sea to the ocean, allied, both exits closed by war", 95, 10, true, true, true, false},
        {"open sea to anywhere", 10, 95, true, true, false, true},
    };
    m_map.SetRow(1, {kTerrainSea, 3, {}});
    m_map.SetRow(2, {kTerrainSea, 3, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // War is set on both sides of each pair, as a real war would be.
        for (int other : {2, 3}) {
            const bool war = other == 2 ? c.warWith2 : c.warWith3;
            Country(1).GetRelation(other).war = Country(other).GetRelation(1).war = war;
        }
        Country(1).GetRelation(2).allied = Country(2).GetRelation(1).allied = c.allied2;
        // Just two sea provinces are used; every case gives them new regions instead of looking
        // for provinces that lie there.
        m_map[1].SetGroups(3, c.from, 0, 0);
        m_map[2].SetGroups(3, c.to, 0, 0);
        EXPECT_EQ(m_map[1].CanSailBetweenRegions(1, 2), c.sails);
    }
    // Both ways: open sea to the Black Sea passes, the way back does not while 397 is closed.
    Country(1).GetRelation(2).war = Country(2).GetRelation(1).war = false;
    Country(1).GetRelation(2).allied = Country(2).GetRelation(1).allied = false;
    m_map[1].SetGroups(3, 95, 0, 0);
    m_map[2].SetGroups(3, 97, 0, 0);
    // The first argument is the country and the second the target province, so this asks for
    // country 1's way from the Mediterranean to the Black Sea.
    EXPECT_FALSE(m_map[2].CanSailTo(1, 1));
    Country(1).GetRelation(2).allied = Country(2).GetRelation(1).allied = true;
    EXPECT_TRUE(m_map[2].CanSailTo(1, 1));
    EXPECT_TRUE(m_map[1].CanSailTo(1, 2));
    EXPECT_FALSE(m_map[3].CanSailTo(1, 2)) << "land";
    // An id beyond the map has to be refused, not used as an index.
    EXPECT_FALSE(m_map[1].CanSailTo(1, 99999)) << "no such province";
}

TEST_F(ProvinceValueTest, ColonialRegions) {
    struct Case {
        int continent;
        int region;
        bool colonial;
    };
    // Continent 6 is colonial even with the low region number 10. Elsewhere the region decides,
    // and 40 and 41 lie on either side of the limit.
    const Case cases[] = {{6, 10, true}, {1, 41, true}, {1, 76, true}, {1, 40, false}, {2, 0, false}};
    for (const Case& c : cases) {
        m_map[1].SetGroups(2, c.region, c.continent, 0);
        EXPECT_EQ(m_map[1].IsColonialRegion(), c.colonial) << c.continent << "/" << c.region;
    }
}

// A line of land 1-2-3-4-5-6: country 1 holds 1..3 with its capital at 1, country 2 holds 4 and
// 5, nobody 6; province 7 is sea.
class SupplySourceTest : public ProvinceValueTest {
protected:
    // The order matters: links first, so that captured neighbours can join into one area, then the
    // captures, the rebuild and the capital. The main provinces are worked out last because they
    // depend on both the areas and the capital. Province 6 is left out of that, as nobody holds
    // it.
    SupplySourceTest() {
        for (int id = 1; id < 6; ++id) m_map.Link(id, id + 1);
        m_map.SetRow(7, {kTerrainSea, 3, {}});
        for (int id = 1; id <= 3; ++id) Capture(id, 1);
        for (int id = 4; id <= 5; ++id) Capture(id, 2);
        RebuildAreas();
        Country(1).capital = 1;
        for (int id = 1; id <= 5; ++id) m_map[id].RecomputeLandArea();
    }
};

TEST_F(SupplySourceTest, UnitsDrawFromTheCapitalOrAFriendlyNeighbour) {
    ASSERT_EQ(m_map[3].landAreaMainProvince, 1) << "the capital supplies its area";
    // Read from the map instead of written as a number: which of country 2's provinces leads its
    // area is not what this test is about.
    const int head2 = m_map[4].landAreaMainProvince;
    ASSERT_GT(head2, 0);
    struct Case {
        const char* name;
        int province;
        bool access;
        int source;
        bool supplied;
    };
    // The source is a province id, or -1 if there is none. Province 4 without access borders
    // country 1's province 3 and takes over its source, 1. With access it uses its own area's
    // head, which has no stock yet, so a source is found but the unit is not supplied. Province 5
    // touches just foreign land and nobody's land.
    const Case cases[] = {
        {"own land with the capital", 3, false, 1, true},
        {"foreign land beside own land: the neighbour's source", 4, false, 1, true},
        {"foreign land with access", 4, true, head2, false},
        {"foreign land among foreign land", 5, false, -1, false},
        {"land of nobody", 6, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Country(1).GetRelation(2).access = c.access ? 1 : 0;
        EXPECT_EQ(m_map[c.province].GetSupplyDistance(&Country(1)), c.source);
        EXPECT_EQ(m_map[c.province].IsSuppliedFor(&Country(1)), c.supplied);
    }
    EXPECT_TRUE(m_map[7].IsSuppliedFor(&Country(1))) << "the sea";
    EXPECT_FALSE(m_map[0].IsSuppliedFor(&Country(1))) << "province 0";
    // Stock is what the access case lacked; with 5 in the head's store the same question is
    // answered with yes.
    m_map[head2].supplyStock = 5.0f;
    Country(1).GetRelation(2).access = 1;
    EXPECT_TRUE(m_map[4].IsSuppliedFor(&Country(1))) << "a stocked source";
    EXPECT_EQ(m_map[3].GetSupplyDistance(nullptr), -1);
    // Province 6 belongs to no area, so it can't supply the others even though it is the capital.
    Country(1).capital = 6;
    EXPECT_EQ(m_map[3].GetSupplyDistance(&Country(1)), -1) << "a capital without area";
}

TEST_F(SupplySourceTest, AreaHeadAndStockCrossingZero) {
    // The head while the main province lies in the same area, else the area's main province.
    m_map[2].landAreaMainProvince = 4;
    EXPECT_EQ(m_map[2].GetAreaMainProvince(), m_map[2].area->GetMainProvince());
    m_map[2].landAreaMainProvince = 3;
    EXPECT_EQ(m_map[2].GetAreaMainProvince(), 3);
    // Without an area there is nothing to check the stored value against, so it is returned as it
    // stands.
    m_map[6].landAreaMainProvince = 5;
    EXPECT_EQ(m_map[6].GetAreaMainProvince(), 5) << "no area";

    // Filling a dry store makes every province of the controller and its allies look again.
    m_map[2].landAreaMainProvince = 77;
    m_map[4].landAreaMainProvince = 77;
    m_map[3].AddSupplies(5.0f);
    EXPECT_EQ(m_map[3].supplyStock, 5.0f);
    EXPECT_EQ(m_map[2].landAreaMainProvince, 1);
    EXPECT_EQ(m_map[4].landAreaMainProvince, 77) << "not allied";
    // Draining it makes the provinces it supplied look again, and stops at 0.
    m_map[2].landAreaMainProvince = 3;
    m_map[3].AddSupplies(-50.0f);
    EXPECT_EQ(m_map[3].supplyStock, 0.0f);
    EXPECT_EQ(m_map[2].landAreaMainProvince, 1);
    // The stock has an upper limit as well: 20000 added to an empty store ends at 9999.
    m_map[3].AddSupplies(20000.0f);
    EXPECT_EQ(m_map[3].supplyStock, 9999.0f);
    // Changes at the capital itself leave the others alone.
    m_map[2].landAreaMainProvince = 77;
    // The capital's stock also rises here, but unlike the filling of province 3 above it starts no
    // new search, so the marker stays.
    m_map[1].AddSupplies(5.0f);
    EXPECT_EQ(m_map[2].landAreaMainProvince, 77);
}

}  // namespace
