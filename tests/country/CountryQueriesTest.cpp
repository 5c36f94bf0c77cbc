/*
 * Checks the questions a country can answer about itself and the free functions for brigade rules,
 * each against a small world built by hand. The fixture starts a global clock, makes provinces and
 * adds one country. Each test then writes rule tables, province control or country lists directly
 * and compares the answers with literal values. Rules and world state live in the fixture, so
 * later steps of a test build on what earlier ones left there.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "platform/Timer.h"
#include "rules/CountryCreation.h"
#include "military/DivisionTemplate.h"
#include "world/Building.h"

namespace {

constexpr int kCqAsker = 4;

class CountryQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        // The clock is global, so each test starts it here and TearDown stops it again. The year
        // 1941 lies before the 1950 expiry that Release writes.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1941));
        m_world.MakeProvinces(12);
        asker = &m_world.AddCountry(kCqAsker);
    }
    void TearDown() override { CGameClock::Stop(); }

    // Edits the rule entry in place and returns it, so a caller can change one more field in the
    // same statement. Only the fields set here are overwritten, and id must be a valid index.
    CVQCountryCreationInfo& Release(int id, std::vector<int> minimum, int capital, int government = 4) {
        CVQCountryCreationInfo& info = m_world.Rules().countryCreationInfo[static_cast<size_t>(id)];
        info.minimum = std::move(minimum);
        info.capital = capital;
        info.liberate = true;
        info.expirydate = CGameDate(0, 0, 0, 1950);
        info.intrinsic_gov_type = government;
        return info;
    }
    // Sets the controller only; ownership and the national list stay as they were.
    void Control(std::initializer_list<int> ids) {
        for (int id : ids) m_world.Province(id).AssignController(asker);
    }

    CCountryWorld m_world;
    // Taken from the reference AddCountry returns. One test adds a second country and keeps using
    // this pointer, so it must survive further additions.
    CVQCountry* asker = nullptr;
};

TEST_F(CountryQueriesTest, CountriesToRelease) {
    Control({1, 2, 5, 6, 7, 8, 9});
    asker->nationalprovinces = {7, 8, 9};
    Release(20, {1, 2, 3, 4}, 1);        // half held and the capital: 0.75
    Release(21, {5, 6, 11, 10, 3}, 10);  // 40 %, capital not held
    // Identical to 20 except for the flag, so the flag alone keeps it out.
    Release(22, {1, 2, 3, 4}, 1).liberate = false;
    Release(23, {7, 8, 9}, 7);           // all its provinces are this country's own
    std::vector<int> list;
    asker->CollectLiberatableCountries(list);
    EXPECT_EQ(list, std::vector<int>{20});

    // Two versions of one country that both fit the government group: neither stays.
    Release(30, {1, 2, 3}, 1, 4);
    // The regular_id link is what makes 31 a version of 30. Both have two of three provinces and
    // the capital held.
    Release(31, {1, 2, 3}, 1, 5).regular_id = 30;
    list.clear();
    asker->CollectLiberatableCountries(list);
    EXPECT_EQ(list, std::vector<int>{20});
    // Only one fits: the other version goes.
    m_world.Rules().countryCreationInfo[31].intrinsic_gov_type = 8;
    list.clear();
    asker->CollectLiberatableCountries(list);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(list, (std::vector<int>{20, 30}));
}

TEST_F(CountryQueriesTest, NearestAirBaseKeepsTheFirstOfEqualDistance) {
    m_world.Map().SetRow(1, {kTerrainClear, 2, CPoint(0, 0)});
    m_world.Map().SetRow(2, {kTerrainClear, 2, CPoint(1000, 0)});
    m_world.Map().SetRow(3, {kTerrainClear, 2, CPoint(-1000, 0)});
    m_world.Map().SetRow(4, {kTerrainClear, 2, CPoint(5000, 0)});
    for (int id : {2, 3, 4}) {
        m_world.Province(id).AssignOwner(asker);
        m_world.Province(id).AssignController(asker);
    }
    EXPECT_EQ(asker->FindNearestAirBase(1), 0) << "no air base";
    for (int id : {4, 3, 2}) m_world.Province(id).AddBuilding(kBuildingTypeAirBase, 1.0f);
    // Provinces 3 and 2 both lie 1000 from province 1, and 3 comes first in this list, so it wins
    // the tie. Province 4 leads the list but is 5000 away, so order counts only between equals.
    asker->controlledprovinces = {4, 3, 2};
    EXPECT_EQ(asker->FindNearestAirBase(1), 3);
    EXPECT_EQ(asker->FindNearestFreeAirBase(1), 3);
}

TEST_F(CountryQueriesTest, BrigadeSlotsAndBuildableModels) {
    m_world.Rules().miscEconomy[110] = 2.0f;
    // The expected count of 3 for type 30 shows the fraction being dropped: 3.7 is not rounded to
    // 4.
    m_world.Rules().miscEconomy[103] = 3.7f;
    const std::pair<int, int> slots[] = {{0, 1}, {11, 1}, {12, 0}, {13, 0}, {14, 1}, {18, 0}, {20, 0},
                                         {21, 2}, {30, 3}, {31, 0}, {-1, 0}, {99, 0}};
    for (auto [type, count] : slots) EXPECT_EQ(GetBrigadeSlotCount(type), count) << type;

    // Model 0 is known but obsolete, 1 and 2 are known and current, and 3 is not in the list, so
    // only 1 and 2 can be built.
    asker->models[3] = {0, 1, 2};
    asker->obsolete_models[3] = {0};
    const std::pair<int, bool> buildable[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (auto [model, ok] : buildable) EXPECT_EQ(asker->IsDivisionModelBuildable(3, model), ok) << model;
    EXPECT_FALSE(asker->IsDivisionModelBuildable(31, 0));
    EXPECT_FALSE(asker->IsDivisionModelBuildable(-1, 0));
}

TEST_F(CountryQueriesTest, BrigadesAttachToDivisionsOfTheirKind) {
    CVQGlobal& rules = m_world.Rules();
    rules.divisionModels[0].push_back(std::make_unique<CLandDivisionTemplate>());
    rules.brigadeModels[1].push_back(std::make_unique<CLandDivisionTemplate>());
    rules.brigadeModels[2].push_back(std::make_unique<CAirDivisionTemplate>());
    // The table is indexed by division first, while CanAttachBrigade takes the brigade first. Both
    // pairs are allowed here, so only the land or air kind can tell them apart.
    rules.allowedBrigades[0][1] = rules.allowedBrigades[0][2] = true;
    EXPECT_TRUE(CanAttachBrigade(1, 0));
    EXPECT_FALSE(CanAttachBrigade(2, 0)) << "an air brigade on a land division";
    rules.allowedBrigades[0][1] = false;
    EXPECT_FALSE(CanAttachBrigade(1, 0)) << "not allowed by the rules";
    EXPECT_FALSE(CanAttachBrigade(51, 0));
    EXPECT_FALSE(CanAttachBrigade(1, 31));
}

TEST_F(CountryQueriesTest, PeaceProvincesText) {
    StoreTexts({{"PEACEPROV", "[%s]"}, {"INVAND", " and "}});
    CVQCountry& other = m_world.AddCountry(5);
    for (int id : {1, 2, 3}) {
        m_world.Province(id).SetName(("P" + std::to_string(id)).c_str());
        m_world.Province(id).AssignOwner(&other);
    }
    asker->nationalprovinces = {1, 2};
    EXPECT_EQ(std::string(asker->GetPeaceProvincesText(5)), "[P1] and [P2]");
    // Province 4 is national but was never given to country 5, so it is missing from the text.
    // With three names, a comma joins the first two and INVAND the last.
    asker->nationalprovinces = {1, 2, 3, 4};
    EXPECT_EQ(std::string(asker->GetPeaceProvincesText(5)), "[P1], [P2] and [P3]");
    EXPECT_EQ(std::string(asker->GetPeaceProvincesText(77)), "") << "no such country";
}

}  // namespace
