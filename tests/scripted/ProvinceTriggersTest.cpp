// The conditions on places: owner and controller selectors, map areas, the capital and its
// fallback, continents, land battles, buildings, divisions and garrisons.
#include "TriggerWorld.h"

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Areas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Germany is 3, France 2 and Italy 6, and provinces 1 to 4 start out owned and controlled by
// Germany. Tests change single provinces from there, so a different starting position here would
// shift the expected results of many cases below.
class ProvinceTriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.MakeProvinces(8);
        // The addresses are kept while more countries are added, so the world must not move a
        // country once it has made it.
        m_ger = &m_world.AddCountry(3);
        m_fra = &m_world.AddCountry(2);
        m_ita = &m_world.AddCountry(6);
        m_reb = &m_world.AddCountry(kRebelCountry);
        m_ger->tag = "GER";
        m_fra->tag = "FRA";
        // One map area of provinces 1-3, another of 4.
        for (int id = 1; id <= 3; ++id) m_registry.Register("Ruhr", &m_world.Province(id));
        m_registry.Register("Saar", &m_world.Province(4));
        // The table is built from what is registered at this moment, so all Register calls come
        // before it, and the provinces they point to before those.
        BuildAreaTable(m_registry);
        for (int id = 1; id <= 4; ++id) Hold(id, 3);
    }
    // The area table is not a member of the fixture and would reach into the next test with
    // pointers to this world's provinces.
    void TearDown() override { ResetMapGroupings(); }

    // A negative controller stands for the owner: Hold(7, 6) gives Italy both, while Hold(6, 2, 3)
    // is a French province under German control.
    void Hold(int id, int owner, int controller = -1) {
        m_world.Map().SetOwner(id, owner);
        m_world.Map().SetController(id, controller < 0 ? owner : controller);
    }
    // The tree is parsed anew for each question and dies with the statement. country may be null
    // when the condition names its own country.
    bool Holds(const std::string& text, CVQCountry* country) {
        return CTriggerWorld::Parse(text)->Evaluate(country);
    }

    CTriggerWorld m_world;
    CAreaRegistry m_registry;
    CVQCountry* m_ger = nullptr;
    CVQCountry* m_fra = nullptr;
    CVQCountry* m_ita = nullptr;
    CVQCountry* m_reb = nullptr;
};

TEST_F(ProvinceTriggersTest, OwnerAndControllerSelectors) {
    Hold(5, kRebelCountry);
    Hold(6, 2, 3);
    // The alliance is entered on Italy's side only, while the case with province 7 asks from
    // Germany's.
    m_ita->GetRelation(3).allied = 1;
    Hold(7, 6);
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
    };
    // A tag names the country outright, and leaving data out means the asked country, as -1 does.
    // -2 means an enemy of the asked country, and -3 means that country itself or an ally.
    // Province 6 separates the two conditions: Germany holds it, so control with FRA fails while
    // owned with FRA is true.
    const Case cases[] = {
        {"owned = { province = 1 data = GER }", m_fra, true},
        {"owned = { province = 1 }", m_ger, true},
        {"owned = { province = 1 data = -1 }", m_fra, false},
        {"owned = { province = 5 data = -2 }", m_ger, true},  // the rebels are at war with everyone
        {"owned = { province = 1 data = -2 }", m_fra, false},
        {"owned = { province = 7 data = -3 }", m_ger, true},
        {"owned = { province = 7 data = -3 }", m_fra, false},
        {"control = { province = 6 data = -3 }", m_ger, true},  // held by the asked country itself
        {"control = { province = 6 data = FRA }", m_ger, false},
        {"owned = { province = 6 data = FRA }", m_ger, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
}

TEST_F(ProvinceTriggersTest, FailingOwnershipExplainsItself) {
    g_text.Store("PROV1", "Essen");
    m_world.ClearReasons();
    EXPECT_FALSE(Holds("owned = { province = 1 data = FRA }", nullptr));
    EXPECT_FALSE(Holds("control = { province = 1 data = -2 }", m_fra));
    EXPECT_FALSE(Holds("owned = { province = 0 data = FRA }", nullptr));  // the sea has no owner
    // One reason for each failed condition, in the order of the calls. The province appears by its
    // text from the table, the country by its tag, and the selector -2 as "the enemy".
    const std::vector<std::string> expected = {"Province Essen is not owned by FRA",
                                               "Province Essen is not controlled by the enemy",
                                               "Invalid arguments in owned."};
    EXPECT_EQ(m_world.Reasons(), expected);
}

TEST_F(ProvinceTriggersTest, AreaConditionsStopAtTheFirstForeignProvince) {
    EXPECT_TRUE(Holds("areacontrol = { province = 2 data = GER }", nullptr));
    // Province 2 stays German by ownership but is now under French control, so the same area fails
    // areacontrol and passes areaowned. The province in the condition only picks the area: asking
    // through 3 still finds the trouble in 2.
    Hold(2, 3, 2);
    EXPECT_FALSE(Holds("areacontrol = { province = 3 data = GER }", nullptr));
    EXPECT_TRUE(Holds("areaowned = { province = 3 data = GER }", nullptr));
    // Province 4 is an area of its own.
    EXPECT_TRUE(Holds("areacontrol = { province = 4 data = GER }", nullptr));
    // With France allied, province 2 counts for the selector -3 even though a French controller
    // still stands there.
    m_fra->GetRelation(3).allied = 1;
    EXPECT_TRUE(Holds("areacontrol = { province = 1 data = -3 }", m_ger));
    // The first province that fails decides; nothing after it is looked at.
    m_world.Province(3).SetController(nullptr);
    // Italy is no ally of Germany, so the walk ends at province 2 and never meets the null
    // controller of province 3.
    m_world.Province(2).SetController(m_ita);
    EXPECT_FALSE(Holds("areacontrol = { province = 1 data = -3 }", m_ger));
}

TEST_F(ProvinceTriggersTest, CapitalFallsBackWhileOccupied) {
    m_ger->capital = 1;
    m_ger->capitalFallback = 3;
    g_text.Store("PROV2", "Cologne");
    EXPECT_TRUE(Holds("capital_province = { province = 1 data = GER }", nullptr));
    // Germany still owns province 1 but France controls it, which is enough to make the fallback,
    // province 3, the capital.
    Hold(1, 3, 2);
    EXPECT_FALSE(Holds("capital_province = { province = 1 data = GER }", nullptr));
    EXPECT_TRUE(Holds("capital_province = { province = 3 }", m_ger));
    // The failed question about province 1 left its own reason, which would spoil the exact
    // comparison below.
    m_world.ClearReasons();
    EXPECT_FALSE(Holds("capital_province = { province = 2 data = -1 }", m_ger));
    EXPECT_EQ(m_world.Reasons(), std::vector<std::string>{"Province Cologne is not capital of GER"});
}

// The continent is that of the province holding the capital, here 1, and its name is matched in
// any case. Without a country there is no capital to look at, and the condition is false.
TEST_F(ProvinceTriggersTest, ContinentOfTheCapital) {
    m_ger->capital = 1;
    m_world.Province(1).continent = 3;
    EXPECT_TRUE(Holds("continent = europe", m_ger));
    EXPECT_FALSE(Holds("continent = Asia", m_ger));
    EXPECT_FALSE(Holds("continent = Europe", nullptr));
}

// The naval combat stands first in the list, so finding the land combat behind it shows that the
// search goes past entries of another kind.
TEST_F(ProvinceTriggersTest, LandCombatIgnoresOtherCombats) {
    CVQCombatList& list = m_world.Province(2).MakeCombatList();
    auto naval = std::make_unique<CVQCombat>(2, CVQID(), 2);
    list.AddTail(naval.get());
    EXPECT_FALSE(Holds("land_combat = 2", m_ger));
    auto land = std::make_unique<CVQCombat>(1, CVQID(), 2);
    list.AddTail(land.get());
    EXPECT_TRUE(Holds("land_combat = 2", m_ger));
    // The list holds plain pointers to combats owned by this test, and the province outlives them,
    // so the list is emptied before they are destroyed.
    list.RemoveAll();
}

TEST_F(ProvinceTriggersTest, BuildingOfTheCallingNation) {
    m_world.Province(1).AddBuilding(kBuildingTypeIndustry, 3.0f);
    m_world.ClearReasons();
    EXPECT_TRUE(Holds("province_building = { province = 1 building = 1 size = 3 }", m_ger));
    EXPECT_FALSE(Holds("province_building = { province = 1 building = 1 size = 4 }", m_ger));
    EXPECT_FALSE(Holds("province_building = { province = 1 building = 1 size = 1 }", m_fra));
    // The industry of size 3 fails the demand for 4 without giving a reason. France gets one
    // because ownership is tested first, even though a size of 1 would be met.
    EXPECT_EQ(m_world.Reasons(), std::vector<std::string>{"Province not owned by calling nation."});
}

// The province's risk is cut to whole points but the demanded value is not: 7.9 counts as 7, which
// reaches 7 but not 7.5.
TEST_F(ProvinceTriggersTest, RevoltRiskInWholePoints) {
    m_world.Province(2).revoltRisk = 7.9f;
    EXPECT_TRUE(Holds("province_revoltrisk = { province = 2 value = 7 }", nullptr));
    EXPECT_FALSE(Holds("province_revoltrisk = { province = 2 value = 7.5 }", nullptr));
}

TEST_F(ProvinceTriggersTest, DivisionByIdentity) {
    CVQLandUnit unit(3);
    CDivision* division = unit.AddDivision(0, "1st");
    division->SetID(CVQID(4712, 900));
    // The division's place is that of its unit, so the link back to the unit is needed for the
    // province question.
    division->m_unit = &unit;
    unit.SetLocation(2);
    EXPECT_TRUE(Holds("division_in_province = { id = { type = 4712 id = 900 } province = 2 }", nullptr));
    EXPECT_FALSE(Holds("division_in_province = { id = { type = 4712 id = 900 } province = 3 }", nullptr));
    EXPECT_FALSE(Holds("division_in_province = { id = { type = 4712 id = 901 } province = 2 }", nullptr));
    EXPECT_TRUE(Holds("division_exists = { type = 4712 id = 900 }", nullptr));
    EXPECT_FALSE(Holds("division_exists = { type = 4712 id = 901 }", nullptr));
    // The unit is a local of this test and leaves the province before it is destroyed, since the
    // world lives longer.
    unit.SetLocation(0);
}

TEST_F(ProvinceTriggersTest, GarrisonFiltersByCountryKindAndArea) {
    // Province 1 and 2 form a land area; 1 holds a German army of two and a French fleet of one,
    // 2 a German air group of one.
    CVQLandArea area;
    area.AddProvince(&m_world.Province(1));
    area.AddProvince(&m_world.Province(2));
    // The provinces now point to a local, so these pointers must be cleared before the test ends.
    m_world.Province(1).area = &area;
    m_world.Province(2).area = &area;
    CVQLandUnit army(3);
    army.AddDivision(0, "a");
    army.AddDivision(0, "b");
    army.SetLocation(1);
    CVQNavalUnit fleet(2);
    fleet.AddDivision(25, "c");
    fleet.SetLocation(1);
    CVQAirUnit air(3);
    air.AddDivision(13, "d");
    air.SetLocation(2);
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
    };
    // Size is the least number of divisions, counted over all countries unless one is named; that
    // is why Italy, with no unit here, can ask. Province 1 has 2 + 1 = 3, and with the whole area
    // the air division makes 4. An empty province still meets a size of 0.
    const Case cases[] = {
        {"garrison = { province = 1 size = 3 }", m_ita, true},
        {"garrison = { province = 1 size = 4 }", m_ita, false},
        {"garrison = { province = 1 type = land size = 2 }", m_ita, true},
        {"garrison = { province = 1 type = land size = 3 }", m_ita, false},
        {"garrison = { province = 1 country = FRA size = 1 }", m_ger, true},
        {"garrison = { province = 1 country = FRA size = 2 }", m_ger, false},
        {"garrison = { province = 1 area = yes size = 4 }", m_ita, true},
        {"garrison = { province = 1 area = yes type = air size = 1 }", m_ita, true},
        {"garrison = { province = 3 size = 0 }", nullptr, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
    // Units and area are locals, so they are taken out of the provinces before they go.
    army.SetLocation(0);
    fleet.SetLocation(0);
    air.SetLocation(0);
    m_world.Province(1).area = nullptr;
    m_world.Province(2).area = nullptr;
}

TEST_F(ProvinceTriggersTest, UnknownGarrisonTypeKeepsTheMask) {
    auto tree = CTriggerWorld::Parse("garrison = { province = 1 type = submarine size = 1 }");
    // GetHead gives the tree's first condition, here the only one. The unknown word neither ends
    // the parsing nor clears any of the mask's three low bits (1 + 2 + 4 = 7).
    EXPECT_EQ(dynamic_cast<CGarrisonTrigger*>(tree->GetHead())->m_mask, 7);
}

}  // namespace
