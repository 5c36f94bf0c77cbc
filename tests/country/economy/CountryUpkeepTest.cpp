/*
 * Exercises the figures a country keeps about itself and others: relations, national ideas,
 * minister posts, border tables and belligerence. The fixture builds a world with two countries
 * and sets the clock to 1939; a test then writes its inputs straight into fields and globals,
 * calls a country method and compares what it leaves. Table-driven cases mostly reuse the same
 * countries, so a loop first rewrites what the previous case changed. The kept border tables
 * differ: there the cases build on one another.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "world/Building.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "country/diplomacy/Treaty.h"
#include "platform/Timer.h"
#include "rules/Personality.h"

#include <array>
#include <functional>

namespace {

constexpr int kCuFirst = 4;
constexpr int kCuSecond = 5;
constexpr int kCuThird = 6;

// Writes the number into row `government`, column 0 of the shared matrix and points both policy
// values at that cell. As the row equals the number, countries of different governments don't
// disturb each other: 1 uses [1][0] and 3 uses [3][0].
void SetGovernmentOf(CVQCountry& country, int government) {
    g_ideologyMatrix[government][0] = government;
    country.policy->democratic = government;
    country.policy->political_left = 0;
}

class CountryUpkeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(3, 4, 5, 1939));
        first = &m_world.AddCountry(kCuFirst);
        second = &m_world.AddCountry(kCuSecond);
    }
    // The clock, the idea list and the player flags are globals and would carry over into the next
    // test.
    void TearDown() override {
        CGameClock::Stop();
        g_ideas.clear();
        g_humanPlayerFlags[kCuFirst] = g_humanPlayerFlags[kCuSecond] = 0;
    }

    CCountryWorld m_world;
    CVQCountry* first = nullptr;
    CVQCountry* second = nullptr;
};

// InitRelations is called on one side and must set both directions. A relation other than 0 is
// kept, so 12 stays 12 where 0 would become -100. War changes the result for unlike governments (0
// and 2 give -200) but not for alike ones (2 and 2 still give 25).
TEST_F(CountryUpkeepTest, StartingRelationsByGovernments) {
    struct Case {
        const char* name;
        int g1, g2;
        bool atWar;
        float before;
        float after;
    };
    const Case cases[] = {
        {"two of type 1", 1, 1, false, 0.0f, 25.0f},
        {"type 1 and a democracy", 1, 3, false, 0.0f, -100.0f},
        {"a democracy and type 7", 3, 7, false, 0.0f, -25.0f},
        {"a democracy and type 9", 5, 9, false, 0.0f, -150.0f},
        {"type 9 and type 2", 9, 2, false, 0.0f, -150.0f},
        {"type 8 and a democracy", 8, 4, false, 0.0f, -50.0f},
        {"two democracies of different types", 3, 6, false, 0.0f, 0.0f},
        {"alike at war still start friendly", 2, 2, true, 0.0f, 25.0f},
        {"unlike in one group at war", 0, 2, true, 0.0f, -200.0f},
        {"a relation already set is untouched", 1, 3, false, 12.0f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGovernmentOf(*first, c.g1);
        SetGovernmentOf(*second, c.g2);
        // Fresh records on both sides keep the value and the war flag of the previous case out of
        // this one.
        first->GetRelation(kCuSecond) = second->GetRelation(kCuFirst) = CVQDipRelation();
        first->GetRelation(kCuSecond).relation = second->GetRelation(kCuFirst).relation = c.before;
        first->GetRelation(kCuSecond).war = c.atWar;
        first->InitRelations();
        EXPECT_FLOAT_EQ(first->GetRelation(kCuSecond).relation, c.after);
        EXPECT_FLOAT_EQ(second->GetRelation(kCuFirst).relation, c.after);
    }
}

// The id decides the pick: with n candidates the index is max(0, id % (n + 1) - 1). Slot 0 has
// ideas 1, 2 and 5, so id 7 gives 7 % 4 - 1 = 2 and idea 5, id 6 gives 1 and idea 2, and id 8
// gives -1, raised to 0, and idea 1.
TEST_F(CountryUpkeepTest, NationalIdeasAreChosenByCountryId) {
    g_ideas.resize(6);
    g_ideas[0].personalityString = "NONE";
    // Ideas of position 3 compete for slot 0 as well as slot 1, which makes idea 5 a candidate for
    // both. Idea 4 has position 0 but drops out through its category.
    const int positions[] = {3, 0, 0, 1, 0, 3};
    for (int i = 0; i < 6; ++i) {
        g_ideas[i].isIdea = true;
        g_ideas[i].position = positions[i];
        if (i > 0) g_ideas[i].personalityString = "idea" + std::to_string(i);
    }
    g_ideas[4].categories = {9};  // not for this government
    g_ideas[0].position = 3;
    struct Case {
        int id;
        int slot0;  // chosen among 1, 2, 5 for slot 0
    };
    const Case cases[] = {{7, 5}, {8, 1}, {6, 2}};
    SetGovernmentOf(*first, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CVQCountry& country = m_world.AddCountry(c.id == kCuFirst ? 40 : c.id);
        SetGovernmentOf(country, 4);
        // Slots holding the NONE entry are open to a pick. Idea 3 sitting in slot 2 does not bar
        // it from slot 1, where id 7 gets it too.
        country.nationalIdeas.fill(&g_ideas[0]);
        country.nationalIdeas[2] = &g_ideas[3];  // a real idea stays
        country.PickNationalIdeas();
        EXPECT_EQ(country.nationalIdeas[0], &g_ideas[static_cast<size_t>(c.slot0)]);
        EXPECT_EQ(country.nationalIdeas[2], &g_ideas[3]);
        // Slot 1: candidates 3 and 5.
        const int n = 2;
        // The same rule with two candidates: id 8 gives 8 % 3 - 1 = 1 and idea 5, while ids 7 and
        // 6 give 0 and idea 3.
        EXPECT_EQ(country.nationalIdeas[1], &g_ideas[std::max(0, c.id % (n + 1) - 1) == 0 ? 3 : 5]);
    }
}

// Ministers of posts 0 and 1 for a country of government 4.
class MinisterPostsTest : public CountryUpkeepTest {
protected:
    // The returned pointer stays valid through later calls, because a growing vector moves the
    // unique_ptrs and not the ministers they own. The id is assigned here since posts and waiting
    // lists refer to ministers by id.
    CMinister* Make(int position, int category, int year, bool ruling) {
        auto minister = std::make_unique<CMinister>();
        minister->AssignNewID();
        minister->position = position;
        minister->category = category;
        minister->year = year;
        if (ruling) minister->cabinet.push_back(0);
        m_ministers.push_back(std::move(minister));
        return m_ministers.back().get();
    }
    void Wait(CVQCountry& country, CMinister* minister) {
        country.ministerReplacements.AddTail(new CMinisterReplacement(minister->GetID(), minister->position));
    }
    std::vector<std::unique_ptr<CMinister>> m_ministers;
};

// Category 4 would match government 4 exactly, but that minister belongs to 1945. Of the two who
// may serve, category 5 lies nearer than 8 and also has a cabinet entry. Filling the post takes 2
// off the dissent and stamps the post with the current date.
TEST_F(MinisterPostsTest, AnEmptyPostTakesTheBestAvailableMinister) {
    SetGovernmentOf(*first, 4);
    first->dissent = 40.0f;
    CMinister* future = Make(1, 4, 1945, true);
    CMinister* far = Make(1, 8, 1930, false);
    CMinister* near = Make(1, 5, 1930, true);
    Wait(*first, future);
    Wait(*first, far);
    Wait(*first, near);
    first->FillMinisterPositions(0.0f);
    EXPECT_EQ(first->ministers[1], near->GetID());
    EXPECT_NE(first->ministers[1], future->GetID()) << "a minister of a later year never serves";
    EXPECT_FLOAT_EQ(first->dissent, 38.0f);
    EXPECT_EQ(first->minister_changed[1].GetTotalHours(), GetCurrentDate().GetTotalHours());
}

// The local player's flag moves between two countries while a third one fills its post. A result
// that followed the flag would give the machines of one game different ministers.
TEST_F(MinisterPostsTest, ThePostsDoNotDependOnWhichCountryIsLocal) {
    for (int local = 0; local < 2; ++local) {
        g_humanPlayerFlags[kCuFirst] = local == 0 ? 1 : 0;
        g_humanPlayerFlags[kCuSecond] = local == 1 ? 1 : 0;
        CVQCountry& country = m_world.AddCountry(10 + local);
        SetGovernmentOf(country, 4);
        // The holder matches government 4 exactly; the rival's cabinet entry does not make up for
        // being of category 5.
        CMinister* sitting = Make(2, 4, 1930, false);
        CMinister* waiting = Make(2, 5, 1930, true);
        country.ministers[2] = sitting->GetID();
        Wait(country, sitting);
        Wait(country, waiting);
        country.FillMinisterPositions(0.0f);
        EXPECT_EQ(country.ministers[2], sitting->GetID()) << "listed and fit: the holder stays";
    }
    g_humanPlayerFlags[kCuFirst] = g_humanPlayerFlags[kCuSecond] = 0;
}

// The holder of category 9 loses the post to an exact match. Without a new list entry the country
// would keep no reference to the one replaced.
TEST_F(MinisterPostsTest, AReplacedHolderJoinsTheWaitingList) {
    SetGovernmentOf(*first, 4);
    CMinister* sitting = Make(3, 9, 1930, false);
    CMinister* better = Make(3, 4, 1930, false);
    first->ministers[3] = sitting->GetID();
    Wait(*first, better);
    first->FillMinisterPositions(0.0f);
    EXPECT_EQ(first->ministers[3], better->GetID());
    bool listed = false;
    for (auto* node = first->ministerReplacements.GetHeadNode(); node; node = node->next)
        listed |= node->value->minister == sitting->GetID() && node->value->position == 3;
    EXPECT_TRUE(listed);
}

TEST_F(MinisterPostsTest, HeadOfStateFitsTheGovernment) {
    struct Case {
        int category, government;
        bool fits;
    };
    // For post 0 the fit is not a matter of equal numbers: category 7 serves governments 6, 7 and
    // 9 but not 5, and category 3 serves 6.
    const Case cases[] = {{7, 6, true}, {7, 7, true}, {7, 9, true}, {7, 5, false}, {8, 6, false},
                          {2, 3, true}, {1, 3, false}, {5, 2, true}, {5, 1, false}, {3, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " under " << c.government);
        SetGovernmentOf(*first, c.government);
        EXPECT_EQ(first->CanReplaceMinister(Make(0, c.category, 1930, false), 0), c.fits);
    }
}

// Shares count the links from own land to foreign land. Provinces 1 and 2 have four: 3, 4 and 5
// lead to the second country and 6 to the third, giving 3/4 and 1/4. The link from 1 to 2 is
// internal and doesn't count.
TEST_F(CountryUpkeepTest, BorderTables) {
    m_world.MakeProvinces(9);
    CVQCountry& third = m_world.AddCountry(kCuThird);
    // First owns 1 and 2; 1 borders 3 and 4 (second), 2 borders 5 (second) and 6 (third).
    for (auto [a, b] : {std::pair{1, 3}, {1, 4}, {2, 5}, {2, 6}, {1, 2}}) m_world.Map().Link(a, b);
    // Indexed by province id, so entry 0 is filler. Province 7 touches no land of the first
    // country; it matters because it is on that country's national list.
    const int owners[] = {0, kCuFirst, kCuFirst, kCuSecond, kCuSecond, kCuSecond, kCuThird, kCuThird, 0};
    for (int id = 1; id <= 7; ++id) m_world.Province(id).AssignOwner(GetCountry(owners[id]));
    first->nationalprovinces = {1, 7};
    m_world.Province(2).AddBuilding(kBuildingTypeAirBase, 1.0f);
    m_world.Province(1).hasNavalBase = 1;
    first->UpdateNeighborCountries();
    EXPECT_FLOAT_EQ(first->borderShare[kCuSecond], 0.75f);
    EXPECT_FLOAT_EQ(first->borderShare[kCuThird], 0.25f);
    EXPECT_TRUE(first->neighbours[kCuSecond]);
    EXPECT_TRUE(first->neighbours[kCuThird]);
    EXPECT_FALSE(first->neighbours[kCuFirst]);
    EXPECT_TRUE(first->holdsNationalProvince[kCuThird]);
    EXPECT_FALSE(first->holdsNationalProvince[kCuSecond]);
    EXPECT_EQ(first->airBaseCount, 1);
    EXPECT_EQ(first->navalBaseCount, 1);
    EXPECT_FLOAT_EQ(third.borderShare[kCuFirst], 0.0f) << "not computed for it";
}

// The hourly rebuild keeps the tables while nothing they read has changed; after each kind of
// change the kept tables must equal tables worked out afresh.
TEST_F(CountryUpkeepTest, KeptBorderTablesFollowEveryChangeTheyRead) {
    m_world.MakeProvinces(10);
    m_world.Map().SetRow(9, {kTerrainSea, kAreaNone, CPoint()});
    CVQCountry& third = m_world.AddCountry(kCuThird);
    for (auto [a, b] : {std::pair{1, 3}, {1, 4}, {2, 5}, {2, 6}, {1, 2}, {6, 7}, {3, 8}, {8, 9}}) m_world.Map().Link(a, b);
    const int owners[] = {0, kCuFirst, kCuFirst, kCuSecond, kCuSecond, kCuSecond, kCuThird, kCuThird, 0};
    for (int id = 1; id <= 8; ++id) {
        m_world.Province(id).AssignOwner(GetCountry(owners[id]));
        m_world.Province(id).SetController(GetCountry(owners[id]));
        m_world.Province(id).continent = id == 8 ? 2 : 1;
    }
    m_world.Map().SetPort(8, 9);
    m_world.BuildLandAreas();
    first->capital = 1;
    // Floats are compared exactly, since kept and fresh tables must come from the same inputs
    // through the same method.
    struct SKept {
        std::vector<bool> holds, neighbours;
        std::vector<float> shares;
        float coastal = 0.0f;
        int homePorts = 0, navalBases = 0, airBases = 0;
        bool operator==(const SKept&) const = default;
    };
    auto read = [&] {
        SKept kept;
        kept.holds.assign(std::begin(first->holdsNationalProvince), std::end(first->holdsNationalProvince));
        kept.neighbours.assign(std::begin(first->neighbours), std::end(first->neighbours));
        kept.shares.assign(std::begin(first->borderShare), std::end(first->borderShare));
        kept.coastal = first->coastalShare;
        kept.homePorts = first->homePortCount;
        kept.navalBases = first->navalBaseCount;
        kept.airBases = first->airBaseCount;
        return kept;
    };
    // Cores change through the event, not by hand, so the handler itself must make the kept tables
    // give way.
    auto addCore = [&](int province) {
        CVQRecordEvent event(_CVQEVT_ADD_CORE_, first->GetID());
        event.SetI32(26, province);
        first->HandleEvent(&event);
    };
    auto removeCore = [&](int province) {
        CVQRecordEvent event(_CVQEVT_REMOVE_CORE_, first->GetID());
        event.SetI32(26, province);
        first->HandleEvent(&event);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Order matters, as the changes add up: province 8 is won before the capital moves there, and
    // core 7 is added before it is dropped. Handing province 3 to the third country turns shares
    // of 3/4 and 1/4 into 1/2 each; losing province 2 then leaves three links from province 1, two
    // to the second country and one to the third.
    const Case cases[] = {
        {"a neighbour changes hands", [&] { m_world.Province(3).AssignOwner(&third); }},
        {"an own province is lost", [&] { m_world.Province(2).AssignOwner(second); }},
        {"a port is won", [&] {
             m_world.Province(8).AssignOwner(first);
             m_world.Province(8).SetController(first);
         }},
        {"an owner set by the reader", [&] { m_world.Province(4).SetOwner(&third); }},
        {"an air base is built", [&] { m_world.Province(1).AddBuilding(kBuildingTypeAirBase, 1.0f); }},
        {"a naval base is built", [&] { m_world.Province(8).SetNavalBase(MakeBuilding(kBuildingTypeNavalBase)); }},
        {"a core province is added", [&] { addCore(7); }},
        {"a core province is dropped", [&] { removeCore(7); }},
        {"the capital moves to the port's continent", [&] { first->capital = 8; }},
        {"the capital moves back", [&] { first->capital = 1; }},
        {"the port joins the capital's area", [&] {
             m_world.Province(3).SetController(first);
             m_world.BuildLandAreas();
         }},
        {"a neighbour is emptied", [&] { m_world.Province(4).Reset(); }},
    };
    first->UpdateNeighborCountries();
    SKept before = read();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // This update may keep its tables; the one after the epoch is cleared has to rebuild them.
        // A change that went unnoticed makes the two readings differ.
        first->UpdateNeighborCountries();
        const SKept kept = read();
        first->neighbourTablesEpoch = 0;  // forget what the tables were made from
        first->UpdateNeighborCountries();
        EXPECT_TRUE(kept == read());
        EXPECT_FALSE(kept == before) << "the change is one the tables show";
        before = kept;
    }
}

// With an agreement, an update adds 0.1 below the cap. At 50.05 the rise stops but the value is
// not pulled down, and two democracies go on past 50. The second country's -30 is overwritten with
// the first's value even when nothing moves.
TEST_F(CountryUpkeepTest, RelationsDriftThroughTrade) {
    struct Case {
        const char* name;
        int g1, g2;
        float before;
        bool trade;
        float after;
    };
    const Case cases[] = {
        {"below the cap", 3, 0, 10.0f, true, 10.1f},
        {"above the cap of 50 it stops", 3, 0, 50.05f, true, 50.05f},
        {"two democracies go on", 3, 4, 150.0f, true, 150.1f},
        {"without agreement nothing moves", 3, 0, 10.0f, false, 10.0f},
    };
    CVQTreaty deal;
    deal.m_country1 = kCuFirst;
    deal.m_country2 = kCuSecond;
    deal.m_amounts[0] = -3.0f;
    deal.m_amounts[4] = 1.0f;
    // The list holds the address of a local object, so it must be emptied before the test returns.
    first->treaties.AddTail(&deal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGovernmentOf(*first, c.g1);
        SetGovernmentOf(*second, c.g2);
        first->GetRelation(kCuSecond).relation = c.before;
        second->GetRelation(kCuFirst).relation = -30.0f;
        first->GetRelation(kCuSecond).trade = c.trade;
        first->UpdateTradeRelations();
        EXPECT_NEAR(first->GetRelation(kCuSecond).relation, c.after, 1e-4);
        EXPECT_NEAR(second->GetRelation(kCuFirst).relation, c.after, 1e-4) << "both directions made equal";
    }
    first->treaties.RemoveAll();
}

// Belligerence starts at 1 and the table gives the rise: 25 for country 7, 10 for others, 4
// instead of 10 for a democracy facing an enemy at 6, 20 after a peace treaty, and nothing against
// another version of the same country.
TEST_F(CountryUpkeepTest, WarBelligerence) {
    struct Case {
        const char* name;
        int enemy;
        int government;
        float enemyBelligerence;
        int regular;  // the enemy's regular id
        bool peaceTreaty;
        float gain;
    };
    const Case cases[] = {
        {"a fixed nation", 7, 0, 0.0f, 0, false, 25.0f},
        {"any other", kCuSecond, 0, 0.0f, 0, false, 10.0f},
        {"a democracy against a belligerent enemy", kCuSecond, 4, 6.0f, 0, false, 4.0f},
        {"after a peace treaty", kCuSecond, 0, 0.0f, 0, true, 20.0f},
        {"the same country under another tag", kCuSecond, 0, 0.0f, kCuFirst, false, 0.0f},
    };
    m_world.AddCountry(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGovernmentOf(*first, c.government);
        CVQCountry& enemy = *GetCountry(c.enemy);
        enemy.belligerence = c.enemyBelligerence;
        enemy.regular_id = c.regular;
        // Otherwise the peace treaty of one case would still count in the next.
        m_world.Rules().treaties.DeleteAll();
        if (c.peaceTreaty) {
            auto* treaty = new CVQTreaty();
            treaty->m_type = CVQTreaty::kOther;
            treaty->m_country1 = c.enemy;
            treaty->m_country2 = kCuFirst;
            m_world.Rules().treaties.AddTail(treaty);
        }
        first->belligerence = 1.0f;
        first->AddWarBelligerence(c.enemy);
        EXPECT_FLOAT_EQ(first->belligerence, 1.0f + c.gain);
    }
    m_world.Rules().treaties.DeleteAll();
}

// Two tags are versions of one country when either names the other as its regular id or both name
// the same third one. A country is not a version of itself, even if it names itself.
TEST_F(CountryUpkeepTest, SameRegularCountry) {
    CVQCountry& version = m_world.AddCountry(kCuThird);
    struct Case {
        const char* name;
        int ownRegular, otherRegular, asked;
        bool same;
    };
    const Case cases[] = {
        {"itself, even when it names itself", kCuFirst, 0, kCuFirst, false},
        {"the other stands for it", 0, kCuFirst, kCuThird, true},
        {"both stand for a third", 9, 9, kCuThird, true},
        {"it stands for the other", kCuThird, 0, kCuThird, true},
        {"unrelated", 0, 0, kCuThird, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An id of 0 names nobody, so two zeros are not a shared regular country, as the last case
        // shows.
        first->regular_id = c.ownRegular;
        version.regular_id = c.otherRegular;
        EXPECT_EQ(first->IsSameRegularCountry(c.asked), c.same);
    }
}

}  // namespace
