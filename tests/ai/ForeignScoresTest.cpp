// The foreign minister's action scores: the alliance rows (a neutral country befriending nobody,
// the war term, a fifth outside alliances), influence across governments, guarantees by the
// strong, military access weighed by strength, the technology deal it prepares, and the countries
// on the way to its other areas and its enemies.
#include "ForeignWorld.h"

#include "country/diplomacy/TradeDeal.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace ai_world;

// The fourth country is added for every test by the fixture's SetUp; the fifth exists only where a
// test adds it itself.
constexpr int kFsFourth = 4;
constexpr int kFsFifth = 5;

// Extends the foreign minister's world with a fourth country and with helpers for governments,
// wars, technologies and a look ahead at the random draws. The tests compare scores with sums
// built from the same draws the minister is about to use, so a change in the number or order of
// draws inside a rating breaks them.
class ForeignScoresTest : public CForeignWorldTest {
protected:
    void SetUp() override {
        CForeignWorldTest::SetUp();
        // The matrix is global and MakeGovernmentZero overwrites this entry, so it is kept here
        // and put back in TearDown; otherwise later tests would run with the changed government.
        m_savedMatrix = g_ideologyMatrix[0][0];
        AddCountry(kFsFourth);
    }
    void TearDown() override {
        g_ideologyMatrix[0][0] = m_savedMatrix;
        // Next moves the iterator on and yields the element it just left, so each war is deleted
        // only after the iterator has passed it.
        for (auto it = g_global->wars.Begin(); it.IsValid();) delete it.Next().Get();
        g_global->wars.RemoveAll();
        m_technologies.clear();
        CForeignWorldTest::TearDown();
    }

    // Government type 0 for the country (type 4 for every other one).
    void MakeGovernmentZero(int id) {
        g_ideologyMatrix[0][0] = 0;
        Other(id).policy->democratic = Other(id).policy->political_left = 0;
    }
    // The war is allocated here and owned through the global list; TearDown, or a test that clears
    // the list itself, deletes it. No relation's war flag is set here, so a test that needs the
    // flag sets it separately.
    CVQWar& AddWar(std::initializer_list<int> attackers, std::initializer_list<int> defenders) {
        auto* war = new CVQWar();
        for (int id : attackers) war->GetAttackers().GetMembers().AddTail(id);
        for (int id : defenders) war->GetDefenders().GetMembers().AddTail(id);
        g_global->wars.AddTail(war);
        return *war;
    }
    void AddTechnology(int id, std::vector<int> required = {}) {
        m_technologies.push_back(std::make_unique<CTechnologyApp>());
        m_technologies.back()->SetID(CVQID(kIdTypeTechnology, id));
        for (int need : required) m_technologies.back()->required.push_back(CVQID(kIdTypeTechnology, need));
    }
    // The next draws of the computer players' generator, from a copy.
    static std::vector<int> NextDraws(int count) {
        // Drawing from a copy leaves the real generator where it was, so the rating called next
        // gets these same numbers. Call this before the rating: afterwards the generator has moved
        // on, unless it is seeded again.
        CRandomGenerator copy = GetAIRandom();
        std::vector<int> draws;
        for (int k = 0; k < count; ++k) draws.push_back(copy.Next());
        return draws;
    }

    int m_savedMatrix = 4;
    std::vector<std::unique_ptr<CTechnologyApp>> m_technologies;
};

// Each row changes one thing in a plain pair, rates the alliance and is then undone. A score of -1
// means the alliance is ruled out, 0 that it gives nothing; -2 marks rows whose score depends on a
// draw, so only those two values are excluded.
TEST_F(ForeignScoresTest, AllianceRowsThatRuleAnAllianceOutOrGiveNothing) {
    AddCountry(kFsFifth);
    AddUnit(kUnitLand, kFirst, 1, 0);  // the country has land divisions
    struct Case {
        const char* name;
        std::function<void()> setUp;
        float score;  // -2: anything but -1 and 0
    } const kCases[] = {
        {"befriend 0 at neutrality 100", [&] { Own().ai->neutrality = 100.0f; }, 0.0f},
        {"befriend 1 at neutrality 100", [&] {
             // The same neutrality as the row before, but a befriend value of merely 1 is enough
             // to lift the score off 0.
             Own().ai->neutrality = 100.0f;
             Own().ai->befriend.push_back({kSecond, 1});
         }, -2.0f},
        {"own neutrality 150", [&] { Own().ai->neutrality = 150.0f; }, -1.0f},
        {"target neutrality 150", [&] { AI(kSecond).ai->neutrality = 150.0f; }, -1.0f},
        {"already allied", [&] { Own().GetRelation(kSecond).allied = 1; }, -1.0f},
        {"at war", [&] { Own().GetRelation(kSecond).war = 1; }, -1.0f},
        {"the main enemy", [&] { Own().ai->combat.push_back({kSecond, 100}); }, -1.0f},
        {"another's puppet", [&] { Own().overlord = kFsFourth; }, -1.0f},
        {"it fights an ally", [&] {
             // The ally is the second of the two defenders, so looking at the leader of the other
             // side alone would miss it.
             AddWar({kSecond}, {kFsFourth, kFsFifth});
             Other(kFsFifth).GetRelation(kFirst).allied = 1;
         }, -1.0f},
        {"it fights one the country made peace with 59 months ago", [&] {
             // This row and the next fix the bound: peace made 59 months ago still rules the
             // alliance out, 60 months no longer does. The target defends here, whereas it attacks
             // in the row above.
             AddWar({kFsFifth}, {kSecond});
             Own().wardates[kFsFifth] = MonthsAgo(59);
         }, -1.0f},
        {"it fights one the country made peace with 60 months ago", [&] {
             AddWar({kFsFifth}, {kSecond});
             Own().wardates[kFsFifth] = MonthsAgo(60);
         }, -2.0f},
    };
    for (const Case& c : kCases) {
        c.setUp();
        const float score = m_minister->RateAlliance(kSecond);
        if (c.score == -2.0f) {
            EXPECT_NE(score, -1.0f) << c.name;
            EXPECT_NE(score, 0.0f) << c.name;
        } else {
            EXPECT_EQ(score, c.score) << c.name;
        }
        // Back to a plain pair.
        Own().ai = std::make_unique<CVQPreferences>();
        AI(kSecond).ai = std::make_unique<CVQPreferences>();
        // These values live outside the preferences replaced above, so they are reset by hand. A
        // new row that touches other state must have it restored here too, or it leaks into the
        // rows after it.
        Own().GetRelation(kSecond).allied = Own().GetRelation(kSecond).war = 0;
        Own().overlord = 0;
        Other(kFsFifth).GetRelation(kFirst).allied = 0;
        Own().wardates[kFsFifth] = CGameDate();
        for (auto it = g_global->wars.Begin(); it.IsValid();) delete it.Next().Get();
        g_global->wars.RemoveAll();
    }
}

TEST_F(ForeignScoresTest, TwoCountriesOutsideAlliancesScoreAFifthOfTheAlliance) {
    Own().ai->befriend.push_back({kSecond, 200});
    // The expected sum below has no term for a target bordering the main enemy, so the test first
    // makes sure that there is no such border.
    const int enemy = Own().FindMainEnemy();
    ASSERT_FALSE(Other(kSecond).neighbours[enemy]);
    // The same seed is set before both ratings and before the look ahead, so all three see the
    // same first draw and the alliance is the only difference between the scores.
    GetAIRandom().Seed(99);
    const float alone = m_minister->RateAlliance(kSecond);
    MakeAlliance({kSecond, kFsFourth});
    GetAIRandom().Seed(99);
    const float inAlliance = m_minister->RateAlliance(kSecond);
    GetAIRandom().Seed(99);
    // The draw c and befriend, less 100 - 20 x interventionism 4.
    const float expected = static_cast<float>(NextDraws(1)[0] % 50 - 50) + 200.0f - 20.0f;
    // With a first draw of 30, for example, the sum is 30 - 50 + 200 - 20 = 160 inside an
    // alliance, and 32 when both countries stand outside.
    EXPECT_FLOAT_EQ(inAlliance, expected);
    EXPECT_FLOAT_EQ(alone, 0.2f * expected);
}

TEST_F(ForeignScoresTest, InfluenceReachesOnlyOtherGovernments) {
    Other(kSecond).dissent = 10.0f;
    EXPECT_EQ(m_minister->RateInfluence(kSecond), -1.0f) << "same government";
    MakeGovernmentZero(kSecond);
    struct Case {
        const char* name;
        bool lastInfluenced, atWar, otherAlliance;
        float less;  // below the plain score; -1: ruled out
    } const kCases[] = {
        {"plain", false, false, false, 0.0f},
        {"influenced last", true, false, false, 40.0f},
        {"at war elsewhere", false, true, false, 30.0f},
        {"in another alliance", false, false, true, -1.0f},
    };
    for (const Case& c : kCases) {
        // Target and type are set together, so that the minister remembers an influence on this
        // very country; the other rows clear both.
        m_minister->lastTarget = c.lastInfluenced ? kSecond : 0;
        m_minister->lastType = c.lastInfluenced ? 6 : 0;
        Other(kSecond).SetWarSummary(c.atWar ? 1 : 0);
        // Nothing in the loop dissolves this alliance, so the row that makes it has to stay the
        // last one.
        if (c.otherAlliance) MakeAlliance({kSecond, kFsFourth});
        const auto draws = NextDraws(2);
        // g from two draws (the country is of the fixed set); 10 x distance 4 - 20; dissent 10;
        // less 100 - 20 x interventionism 4.
        const float g = static_cast<float>(draws[0] % 30 - 10 + draws[1] % 20);
        // Draws of 37 and 25 give g = (7 - 10) + 5 = 2 and a plain score of 40 - 20 + 10 + 2 - 20
        // = 12; the row influenced last then expects -28 and the one at war -18.
        const float plain = 40.0f - 20.0f + 10.0f + g - 20.0f;
        const float score = m_minister->RateInfluence(kSecond);
        if (c.less < 0.0f)
            EXPECT_EQ(score, -1.0f) << c.name;
        else
            EXPECT_FLOAT_EQ(score, plain - c.less) << c.name;
    }
}

TEST_F(ForeignScoresTest, OnlyAStrongCountryOfTheFixedSetGuaranteesAndNotTwiceInFiveYears) {
    Own().ai->protect.push_back({kSecond, 100});
    struct Case {
        const char* name;
        float ownStrength;
        int guaranteedMonthsAgo;
        bool scored;
    } const kCases[] = {
        {"strong, long ago", 10.0f, 120, true},
        {"ratio below 1.5", 0.3f, 120, false},
        {"guaranteed 59 months ago", 10.0f, 59, false},
        {"guaranteed 60 months ago", 10.0f, 60, true},
    };
    for (const Case& c : kCases) {
        // The table gives a total strength; 0.2 of it is left to the naval and air strengths,
        // which stay as the world set them. So 10.0 becomes a land strength of 9.8, and 0.3
        // becomes 0.1.
        Own().landStrength = c.ownStrength - 0.2f;
        Own().GetRelation(kSecond).guaranteed = MonthsAgo(c.guaranteedMonthsAgo);
        // Ranges from -50 to -1: a draw of 30 gives -20 and an expected score of 100 - 20 - 25 =
        // 55.
        const float draw = static_cast<float>(NextDraws(1)[0] % 50 - 50);
        const float score = m_minister->RateGuarantee(kSecond);
        // protect + the draw, less 125 - 25 x interventionism 4.
        EXPECT_FLOAT_EQ(score, c.scored ? 100.0f + draw - 25.0f : -1.0f) << c.name;
    }
    CAIForeignMinister outsider(&King(kSecond));
    AI(kSecond).landStrength = 10.0f;
    EXPECT_EQ(outsider.RateGuarantee(kFirst), -1.0f) << "not of the fixed set";
}

// The guarantor's strength over the guaranteed one's must be at least 1.5; two countries without
// strength have no such ratio.
TEST_F(ForeignScoresTest, GuaranteeStrengthRatio) {
    // With 100 here the score lies between 25 and 74 whatever the draw, so -1 can only mean that
    // the guarantee was ruled out.
    Own().ai->protect.push_back({kSecond, 100});
    struct Case {
        const char* name;
        float own, other;
        bool scored;
    } const kCases[] = {
        {"one and a half", 15.0f, 10.0f, true},
        {"just below", 14.9f, 10.0f, false},
        {"against no strength", 1.0f, 0.0f, true},
        {"neither has strength", 0.0f, 0.0f, false},
    };
    for (const Case& c : kCases) {
        // Naval and air strength are zeroed on both sides so that the land strengths alone form
        // the ratio: 15 to 10 is exactly 1.5 and passes, 14.9 to 10 is 1.49 and fails.
        Own().landStrength = c.own, Own().navalStrength = Own().airStrength = 0.0f;
        Other(kSecond).landStrength = c.other, Other(kSecond).navalStrength = Other(kSecond).airStrength = 0.0f;
        const float score = m_minister->RateGuarantee(kSecond);
        EXPECT_EQ(score != -1.0f, c.scored) << c.name << ": " << score;
    }
}

TEST_F(ForeignScoresTest, MilitaryAccessIsWeighedByTheOthersStrength) {
    // This small value is the 5 subtracted in the expected score; the 200 of the next entry makes
    // the fourth country the main enemy instead of this one.
    Own().ai->combat.push_back({kSecond, 5});
    Own().ai->combat.push_back({kFsFourth, 200});  // the main enemy
    Own().GetRelation(kSecond).relation = 40.0f;
    struct Case {
        const char* name;
        bool candidate;
        float own, other;
        float k;  // -1: ruled out
    } const kCases[] = {
        {"not on the way", false, 1.0f, 1.0f, -1.0f},
        {"equal strength", true, 1.0f, 1.0f, 1.0f},
        {"a much stronger one", true, 1.0f, 10.0f, 3.0f},
        {"a much weaker one", true, 10.0f, 1.0f, 0.33f},
        {"no strength of its own", true, 0.0f, 1.0f, 3.0f},
    };
    for (const Case& c : kCases) {
        m_minister->accessCandidates.RemoveAll();
        if (c.candidate) m_minister->accessCandidates.AddTail(kSecond);
        // The weight follows the other's strength over our own but stays within bounds: ten times
        // as strong counts 3, a tenth as strong counts 0.33, and having no strength ourselves also
        // counts 3.
        Own().landStrength = c.own, Own().navalStrength = Own().airStrength = 0.0f;
        Other(kSecond).landStrength = c.other, Other(kSecond).navalStrength = Other(kSecond).airStrength = 0.0f;
        // With a draw of 25, d is 35: equal strength expects 30, the much stronger country 90 and
        // the much weaker one 9.9.
        const float d = 10.0f + static_cast<float>(NextDraws(1)[0] % 40);
        const float score = m_minister->RateMilitaryAccess(kSecond);
        EXPECT_FLOAT_EQ(score, c.k < 0.0f ? -1.0f : c.k * (d - 5.0f)) << c.name;
    }
    // The fourth is put on the list first, so that being the main enemy, and not missing from the
    // list, is what rules it out.
    m_minister->accessCandidates.AddTail(kFsFourth);
    EXPECT_EQ(m_minister->RateMilitaryAccess(kFsFourth), -1.0f) << "the main enemy";
    // The second is still on the list from the last row, so the access it already gives is the
    // reason for the -1.
    Own().GetRelation(kSecond).access = 1;
    EXPECT_EQ(m_minister->RateMilitaryAccess(kSecond), -1.0f) << "access already";
}

TEST_F(ForeignScoresTest, ATechnologyDealCarriesTheFirstFiveTheOtherMayTake) {
    // Of the eight technologies, 302 is already known to the other country, 303 is not shared and
    // 308 needs 399, which the other has not been given. That leaves 301 and 304 to 307, exactly
    // the five slots of the deal.
    for (int id = 301; id <= 307; ++id) AddTechnology(id);
    AddTechnology(308, {399});
    for (int id = 301; id <= 308; ++id) Own().techapps.AddTail(CVQID(kIdTypeTechnology, id));
    Other(kSecond).techapps.AddTail(CVQID(kIdTypeTechnology, 302));
    Own().ai->techSharing.notShared = {303};
    Own().GetRelation(kSecond).allied = 1;
    struct Case {
        const char* name;
        int favored;
        int lastType;
        bool allied, embargo;
        float best;
        bool scored;
    } const kCases[] = {
        {"favored ally", 200, 0, true, false, 0.0f, true},
        {"right after a deal", 200, 18, true, false, 0.0f, false},
        {"no tie", 200, 0, false, false, 0.0f, false},
        {"under embargo", 200, 0, true, true, 0.0f, false},
        {"50 or less", 0, 0, true, false, 0.0f, false},
        {"not above the best", 200, 0, true, false, 1000.0f, false},
    };
    for (const Case& c : kCases) {
        *m_minister->preparedTradeDeal = CTradeDeal();
        // A marker in the first slot: a rating that ends in -1 must leave the prepared deal
        // untouched, so 999 has to survive. The deal is emptied for each row, or the slots filled
        // by an earlier row would remain.
        m_minister->preparedTradeDeal->items[2][0] = 999;
        Own().ai->techSharing.favored = {{kSecond, c.favored}};
        Own().ai->techSharing.embargo = c.embargo ? std::vector<int>{kSecond} : std::vector<int>{};
        Own().GetRelation(kSecond).allied = c.allied ? 1 : 0;
        m_minister->lastType = c.lastType;
        // The score must beat the best action so far. A favored value of 200 gives between 151 and
        // 219, so 0 is beaten for any draw and 1000 for none.
        m_minister->bestActionScore = c.best;
        const auto draws = NextDraws(2);
        // Draws of 60 and 45 give 200 - 10 + 5 = 195. With a favored value of 0 the sum is at most
        // 19, so that row stays below 50 whatever is drawn.
        const float expected = static_cast<float>(c.favored - draws[0] % 50 + draws[1] % 20);
        const float score = m_minister->RateTechDeal(kSecond);
        const int* slots = m_minister->preparedTradeDeal->items[2];
        if (!c.scored) {
            EXPECT_EQ(score, -1.0f) << c.name;
            EXPECT_EQ(slots[0], 999) << c.name << ": the prepared deal stays";
            continue;
        }
        EXPECT_FLOAT_EQ(score, expected) << c.name;
        EXPECT_EQ(std::vector<int>(slots, slots + 5), (std::vector<int>{301, 304, 305, 306, 307})) << c.name;
        EXPECT_FLOAT_EQ(m_minister->preparedTradeDeal->money, 0.0f);
    }
}

// Lays four land areas in a row, A to D, with the first country holding both ends. Any way over
// land between its two areas has to cross the second country's B and the fourth's C.
class ForeignAccessTest : public ForeignScoresTest {
protected:
    // Provinces 1-2 (area A) and 6-7 (area D) are the first country's, 3-4 (B) the second's and
    // 5 (C) the fourth's, in a row.
    void SetUp() override {
        ForeignScoresTest::SetUp();
        // Province ids start at 1, so the entry at index 0 is only a filler.
        const int holders[] = {0, kFirst, kFirst, kSecond, kSecond, kFsFourth, kFirst, kFirst};
        for (int id = 1; id <= 7; ++id) m_map->SetOwner(id, holders[id]), m_map->SetController(id, holders[id]);
        const std::vector<std::vector<int>> members = {{1, 2}, {3, 4}, {5}, {6, 7}};
        for (size_t a = 0; a < members.size(); ++a)
            for (int id : members[a]) {
                // Membership is recorded both ways, in the area's list and in the province's
                // pointer; TearDown has to undo both.
                m_land[a].AddProvince(&(*m_map)[id]);
                (*m_map)[id].area = &m_land[a];
            }
        // Done only after all provinces have been given their areas, since neighbours computed
        // within the loop above would miss the areas not yet filled.
        for (auto& area : m_land) area.ComputeNeighbours(), area.ChooseMainProvince();
        Own().landAreas.AddTail(&m_land[0]);
        Own().landAreas.AddTail(&m_land[3]);
        Own().capital = 1;
        Other(kFsFourth).capital = 5;
    }
    void TearDown() override {
        // The areas are members of the fixture while the country and the map belong to the base
        // world, so all pointers to them are dropped before the base TearDown. The area's province
        // list is merely emptied, as the provinces are the map's.
        Own().landAreas.RemoveAll();
        for (auto& area : m_land) area.GetNeighbors().FreeAll(), area.GetProvinces().RemoveAll();
        for (int id = 1; id <= 7; ++id) (*m_map)[id].area = nullptr;
        ForeignScoresTest::TearDown();
    }
    // Keeps the order in which the minister lists the countries, which the test compares as well.
    std::vector<int> Candidates() {
        CList<int> list;
        m_minister->CollectAccessCandidates(list);
        std::vector<int> ids;
        for (auto it = list.Begin(); it.IsValid(); it.Next()) ids.push_back(it.Get());
        return ids;
    }
    CVQLandArea m_land[4];
};

TEST_F(ForeignAccessTest, TheCountriesOnTheWayToTheOtherAreasAndFromTheEnemiesAreListed) {
    struct Case {
        const char* name;
        bool accessToFourth, portAtHome, atWarWithFourth;
        std::vector<int> listed;
    } const kCases[] = {
        {"through both", true, false, false, {kSecond, kFsFourth}},
        {"the fourth closed", false, false, false, {}},
        {"the far area has a port", true, true, false, {}},
        {"from the enemy's capital area", false, false, true, {kSecond}},
    };
    // Granted in every row, so the fourth country's access alone decides whether the way from A to
    // D is open.
    Own().GetRelation(kSecond).access = 1;
    for (const Case& c : kCases) {
        Own().GetRelation(kFsFourth).access = c.accessToFourth ? 1 : 0;
        // Province 7 lies in D. With a port there the far area no longer depends on the way over
        // land and nobody is listed. The main province was chosen in SetUp, before this change, so
        // it is chosen again.
        m_map->SetPort(7, c.portAtHome ? kSea : 0);
        m_land[3].ChooseMainProvince();
        Own().GetRelation(kFsFourth).war = c.atWarWithFourth ? 1 : 0;
        // No war is added to the global list here, so the relation and the country's war summary
        // are both set by hand. The fourth's capital is in C, and the way from there to A crosses
        // only the second country.
        Own().SetWarSummary(c.atWarWithFourth ? 1 : 0);
        EXPECT_EQ(Candidates(), c.listed) << c.name;
    }
}

}  // namespace
