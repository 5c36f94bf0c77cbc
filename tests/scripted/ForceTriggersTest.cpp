// The conditions on a country's numbers: stockpiles against manpower's strict test, victory-point
// sums and ranges, alliance totals, loss shares with their truncation, losses and force sizes.
#include "TriggerWorld.h"

#include "country/diplomacy/Diplomacy.h"
#include "military/Unit.h"
#include "report/YearStatistics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Evaluates conditions parsed from script text against a small world with Germany, France and six
// provinces. Each test writes the numbers straight into countries, provinces or statistics, using
// Place for provinces, and then asks through Holds. Most tables pair a value that is just met with
// one just missed, so a changed comparison or rounding shows up as a failed row.
class ForceTriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.MakeProvinces(6);
        m_ger = &m_world.AddCountry(3);
        m_fra = &m_world.AddCountry(2);
    }

    // The condition is parsed anew for each call and lives only until the answer is returned. The
    // country may be null; a stockpile condition then fails even at 0.
    bool Holds(const std::string& text, CVQCountry* country) {
        return CTriggerWorld::Parse(text)->Evaluate(country);
    }

    // Province owned by the owner and controlled by the controller, with its points and industry.
    void Place(int id, CVQCountry* owner, CVQCountry* controller, int points, float industry = 0.0f) {
        CProvince& p = m_world.Province(id);
        p.AssignOwner(owner);
        p.AssignController(controller);
        p.points = points;
        // Without industry no building is added at all, rather than one of size 0.
        if (industry > 0.0f) {
            p.AddBuilding(kBuildingTypeIndustry, industry);
        }
    }

    CTriggerWorld m_world;
    CVQCountry* m_ger = nullptr;
    CVQCountry* m_fra = nullptr;
};

TEST_F(ForceTriggersTest, StockpilesHoldAtTheValueAndManpowerAboveIt) {
    m_ger->oil = 100.0f;
    m_ger->manpower = 100.0f;
    m_ger->money = 99.5f;
    m_ger->transports = 12.9f;
    m_ger->ic = 40;
    m_ger->nuke = 2;
    struct Case {
        const char* text;
        bool holds;
    };
    const Case cases[] = {
        {"oil = 100", true},    {"manpower = 100", false}, {"manpower = 99", true},
        {"money = 100", false}, {"convoypool = 12", true}, {"convoypool = 13", false},
        {"ic = 40", true},      {"ic = 41", false},        {"nuke = 2", true},
        {"nuke = 3", false},    {"energy = 0", true},      {"energy = 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, m_ger), c.holds) << c.text;
    EXPECT_FALSE(Holds("oil = 0", nullptr));
}

TEST_F(ForceTriggersTest, VictoryPointsOfControlledProvincesAndTheCountry) {
    Place(1, m_ger, m_ger, 4);
    Place(2, m_ger, m_ger, 3);
    // The country's own points are cut to 3 before they are added: 4 + 3 + 3 = 10. Rounding, or
    // adding 3.9 uncut, would bring the sum closer to 11.
    m_ger->victoryPoints = 3.9f;
    struct Case {
        const char* text;
        bool holds;
    };
    // An empty range runs from 0 to 0, so it fails for Germany's 10 and holds for France, which
    // controls nothing.
    const Case cases[] = {
        {"vp = 10", true},
        {"vp = 11", false},
        {"range = { min = 10 max = 10 }", true},
        {"range = { min = 11 max = 20 }", false},
        {"range = { }", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, m_ger), c.holds) << c.text;
    EXPECT_TRUE(Holds("range = { }", m_fra));  // a sum of 0
}

TEST_F(ForceTriggersTest, AllianceTotalsIgnoreTheAskedCountry) {
    CVQAlliance axis;
    // The global pointer tells the condition which alliance is the axis, and each member's own
    // pointer makes it count. The total is 5 + 4 = 9, although France, the country asked, belongs
    // to no alliance.
    g_global->axis = &axis;
    Place(1, m_ger, m_ger, 5);
    CVQCountry& ita = m_world.AddCountry(6);
    Place(2, &ita, &ita, 4);
    m_ger->alliance = &axis;
    ita.alliance = &axis;
    EXPECT_TRUE(Holds("axis = 9", m_fra));
    EXPECT_FALSE(Holds("axis = 10", nullptr));
    EXPECT_FALSE(Holds("allies = 0", m_ger));  // no such alliance in this world
    // The alliance is a local, so the global must let go of it before the test returns.
    g_global->axis = nullptr;
}

TEST_F(ForceTriggersTest, LossShares) {
    // Germany owns 1-4: 1 and 2 national; France controls 2 and 3.
    Place(1, m_ger, m_ger, 2, 3.7f);
    Place(2, m_ger, m_fra, 2, 2.6f);
    Place(3, m_ger, m_fra, 4);
    Place(4, m_ger, m_ger, 0);
    m_ger->nationalprovinces = {1, 2};
    struct Case {
        const char* text;
        bool holds;
    };
    // Germany owns 2 + 2 + 4 + 0 = 8 points and has lost 2 + 4 = 6 of them, or 75 percent; one of
    // its two national provinces is gone, or 50. For industry 2 of 5 is 40 percent. Without the
    // cutting it would be 2.6 of 6.3, about 41.3, and the row with 41 would hold.
    const Case cases[] = {
        {"lost_VP = { value = 75 }", true},  // 6 of 8
        {"lost_VP = { value = 76 }", false},
        {"lost_national = { value = 50 }", true},
        {"lost_national = { value = 51 }", false},
        {"lost_national = { value = 0 }", true},
        // Industry sums are cut to whole numbers after each addition: 3 + 2 = 5, lost 2.
        {"lost_IC = { value = 40 }", true},
        {"lost_IC = { value = 41 }", false},
        {"lost_VP = { country = GER value = 75 }", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Holds(c.text, m_ger), c.holds) << c.text;
    }
    // The country named in the block is the one measured, so France gets Germany's answer.
    EXPECT_TRUE(Holds("lost_VP = { country = GER value = 75 }", m_fra));
    // No points at all: no share.
    EXPECT_FALSE(Holds("lost_VP = { value = 0 }", m_fra));
    // France has no national provinces, so even a share of 0 fails; for Germany 0 holds because
    // there is something to divide by.
    EXPECT_FALSE(Holds("lost_national = { value = 0 }", m_fra));
}

TEST_F(ForceTriggersTest, LossesReadTheYearStatistics) {
    // The first index is the country's number, 3 for Germany.
    g_yearStatistics[3][0] = 500.0f;
    EXPECT_TRUE(Holds("losses = { value = 500 }", m_ger));
    EXPECT_FALSE(Holds("losses = { value = 501 }", m_ger));
    EXPECT_TRUE(Holds("losses = { country = GER value = 500 }", m_fra));
}

TEST_F(ForceTriggersTest, ForceSizesAndRatios) {
    CVQLandUnit& army = static_cast<CVQLandUnit&>(*m_ger->AdoptUnit(std::make_unique<CVQLandUnit>(3)));
    army.AddDivision(0, "a");
    army.AddDivision(0, "b");
    // This division stands in the country's own list, outside any unit, and is counted too: 2 + 1
    // = 3.
    m_ger->divisions.push_back(std::make_unique<CDivision>(1, "c"));
    CVQLandUnit& french = static_cast<CVQLandUnit&>(*m_fra->AdoptUnit(std::make_unique<CVQLandUnit>(2)));
    for (int i = 0; i < 6; ++i) french.AddDivision(0, "f");
    struct Case {
        const char* text;
        bool holds;
    };
    // Germany's 3 divisions against France's 6 give 0.5. Where the other side has nothing to
    // compare with, the condition holds whatever the value: Italy is not in this world, and France
    // has no ships.
    const Case cases[] = {
        {"army = 3", true},
        {"army = 4", false},
        {"land_percentage = { country = FRA value = 0.5 }", true},
        {"land_percentage = { country = FRA value = 0.51 }", false},
        {"land_percentage = { country = FRA }", false},
        {"land_percentage = { country = ITA value = 100 }", true},
        {"naval_percentage = { country = FRA value = 1 }", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, m_ger), c.holds) << c.text;
}

TEST_F(ForceTriggersTest, DivisionTypeCountsNumberOrBlock) {
    // The counters are set by hand, as the condition reads them and not the divisions themselves;
    // no division exists in this test.
    m_ger->divisionCountByType[0] = 2;
    m_fra->divisionCountByType[0] = 5;
    struct Case {
        const char* text;
        bool holds;
    };
    // A plain number asks about the evaluated country, a block about the one it names, with the
    // threshold given as size or value. A missing country fails even at size 0, unlike in
    // land_percentage, where it makes the condition hold.
    const Case cases[] = {
        {"infantry = 2", true},
        {"infantry = 3", false},
        {"infantry = { country = FRA size = 5 }", true},
        {"infantry = { country = FRA value = 6 }", false},
        {"infantry = { country = ITA size = 0 }", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, m_ger), c.holds) << c.text;
    // A named country that does not exist shows no line.
    EXPECT_EQ(CTriggerWorld::Described(*CTriggerWorld::Parse("infantry = { country = ITA size = 1 }"), m_ger),
              "");
}

}  // namespace
