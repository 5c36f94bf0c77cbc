// The conditions between countries: the two-country preamble, guarantees across a leap of years,
// trade agreements, wars and attacks, relation values and the grand alliances.
#include "TriggerWorld.h"

#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The world holds ENG as 1, FRA as 2 and GER as 3, with tags set because the recorded reasons
// print them; ITA is left out to serve as the missing country. Several tests hang local wars,
// treaties or alliances on g_global and must detach them before returning, or the global state
// would keep pointers to dead objects.
class DiplomacyTriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_eng = &m_world.AddCountry(1);
        m_fra = &m_world.AddCountry(2);
        m_ger = &m_world.AddCountry(3);
        m_eng->tag = "ENG";
        m_fra->tag = "FRA";
        m_ger->tag = "GER";
    }

    bool Holds(const std::string& text, CVQCountry* country) {
        return CTriggerWorld::Parse(text)->Evaluate(country);
    }

    CTriggerWorld m_world;
    CVQCountry* m_eng = nullptr;
    CVQCountry* m_fra = nullptr;
    CVQCountry* m_ger = nullptr;
};

TEST_F(DiplomacyTriggersTest, PreambleTakesTheAskedCountryForAMissingSide) {
    // War is recorded on both sides, so the cases below depend on which countries are picked and
    // not on whose record is read.
    m_ger->GetRelation(2).war = 1;
    m_fra->GetRelation(3).war = 1;
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
    };
    // A single named country is paired with the asked one, so the same text holds for GER and
    // fails for ENG. With no name at all the condition fails, and a named country that does not
    // exist is not replaced by the asked one.
    const Case cases[] = {
        {"war = { }", m_ger, false},
        {"war = { country = FRA }", m_ger, true},  // FRA against the asked country
        {"war = { country = FRA }", m_eng, false},
        {"war = { country = GER country = FRA }", m_eng, true},
        {"war = { country = GER country = ENG country = FRA }", m_eng, true},  // the first and the last
        {"war = { country = GER country = ITA }", m_ger, false},               // ITA does not exist
        {"war = { country = FRA }", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
}

TEST_F(DiplomacyTriggersTest, AccessAndPactsReadTheSecondCountrysRecord) {
    // The record belongs to FRA and points at ENG, yet the script names ENG first. Swapping the
    // names reads ENG's record about FRA, which was never set, and so fails.
    m_fra->GetRelation(1).access = 1;  // France may pass through England
    m_fra->GetRelation(3).nonAggression = 1;
    EXPECT_TRUE(Holds("access = { country = ENG country = FRA }", nullptr));
    EXPECT_FALSE(Holds("access = { country = FRA country = ENG }", nullptr));
    EXPECT_TRUE(Holds("non_aggression = { country = GER country = FRA }", nullptr));
    EXPECT_FALSE(Holds("non_aggression = { country = FRA country = GER }", nullptr));
}

TEST_F(DiplomacyTriggersTest, GuaranteeCountsSixtyMonths) {
    // The arguments are hour, day, month and year, with day and month counted from 0; (0, 29, 11,
    // 1940) is thus the thirtieth day of the twelfth month.
    CGameDate given(0, 0, 0, 1936);
    // Here the first named country's record is read, the giver's, unlike access and
    // non_aggression, which read the second's.
    m_eng->GetRelation(2).guaranteed = given;
    struct Case {
        CGameDate now;
        bool holds;
    };
    // From the start of 1936, four years and eleven months make 59 full months, so the guarantee
    // lasts through the final hour of 1940. The first hour of 1941 completes 5 * 12 = 60 and ends
    // it.
    const Case cases[] = {
        {CGameDate(0, 0, 0, 1936), true},    {CGameDate(0, 29, 11, 1940), true},  // 59 months and 29 days
        {CGameDate(23, 29, 11, 1940), true},                                      // the last hour
        {CGameDate(0, 0, 0, 1941), false},                                        // 60 months
        {CGameDate(0, 0, 0, 1950), false},
    };
    for (const Case& c : cases) {
        m_world.SetDate(c.now);
        EXPECT_EQ(Holds("guarantee = { country = ENG country = FRA }", nullptr), c.holds) << c.now.GetYear();
    }
}

TEST_F(DiplomacyTriggersTest, TradeNeedsATradeAgreementOfBoth) {
    // A pact between exactly the two countries asked about shows that the type of treaty matters
    // and not just its members.
    CVQTreaty pact;
    pact.m_type = CVQTreaty::kNonAggression;
    pact.m_country1 = 1;
    pact.m_country2 = 3;
    g_global->treaties.AddTail(&pact);
    EXPECT_FALSE(Holds("trade = { country = ENG country = GER }", nullptr));
    CVQTreaty trade;
    trade.m_type = CVQTreaty::kTrade;
    // The agreement lists GER before FRA while the script names FRA first, so the order of the
    // members must not matter.
    trade.m_country1 = 3;
    trade.m_country2 = 2;
    g_global->treaties.AddTail(&trade);
    EXPECT_TRUE(Holds("trade = { country = FRA country = GER }", nullptr));
    // Each name is only checked for membership, so a country named twice matches an agreement it
    // has with somebody else. ENG named twice fails because its one treaty is not a trade
    // agreement.
    EXPECT_TRUE(Holds("trade = { country = GER country = GER }", nullptr));
    EXPECT_FALSE(Holds("trade = { country = ENG country = ENG }", nullptr));
    // The list holds the addresses of the two local treaties, so it is emptied while they still
    // exist.
    g_global->treaties.RemoveAll();
}

TEST_F(DiplomacyTriggersTest, PuppetAndMilitaryControl) {
    // Both facts are stored on the subject country, which the script names first; the overlord or
    // controller comes second. Control is indexed by the controller's id, here 3 for GER.
    m_fra->overlord = 3;
    m_fra->control[3] = true;
    EXPECT_TRUE(Holds("puppet = { country = FRA country = GER }", nullptr));
    EXPECT_FALSE(Holds("puppet = { country = GER country = FRA }", nullptr));
    EXPECT_TRUE(Holds("military_control = { country = FRA country = GER }", nullptr));
    EXPECT_FALSE(Holds("military_control = { country = GER country = FRA }", nullptr));
}

TEST_F(DiplomacyTriggersTest, AtWarUnderAttackAndAttackedBy) {
    // A war shows up in the global list, in each country's war summary and in the relation
    // records. Nothing here derives one from another, so the test fills in all three by hand.
    CVQWar war;
    war.GetAttackers().GetMembers().AddTail(3);
    war.GetDefenders().GetMembers().AddTail(2);
    war.GetAttackers().m_warSide = war.GetDefenders().m_warSide = true;
    g_global->wars.AddTail(&war);
    m_ger->SetWarSummary(1);
    m_fra->SetWarSummary(1);
    m_fra->GetRelation(3).war = 1;
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
    };
    // For "atwar" and "under_attack" a tag replaces the asked country, so "atwar = ENG" fails
    // although GER is asked and at war. For "attack" the tag names the attacker and the asked
    // country is the victim: it holds for FRA against GER and not the other way round.
    const Case cases[] = {
        {"atwar = yes", m_fra, true},         {"atwar = no", m_fra, false},
        {"atwar = no", m_eng, true},          {"atwar = GER", m_eng, true},
        {"atwar = ENG", m_ger, false},        {"under_attack = FRA", m_eng, true},
        {"under_attack = GER", m_fra, false}, {"attack = GER", m_fra, true},
        {"attack = FRA", m_ger, false},       {"attack = ITA", m_fra, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
    // "attack" without a tag never holds.
    CAttackedByTrigger noTag;
    EXPECT_FALSE(noTag.Evaluate(m_fra));
    g_global->wars.RemoveAll();
}

TEST_F(DiplomacyTriggersTest, RelationIsHeldWithinTwoHundred) {
    struct Case {
        float relation;
        int value;
        bool holds;
    };
    // 250 counts as 200 and -250 as -200, so -200 is still reached but -199 is not. 199.5 fails
    // against 200, so the relation is not rounded up, and an equal value holds.
    const Case cases[] = {{250.0f, 200, true},
                          {-250.0f, -200, true},
                          {-250.0f, -199, false},
                          {199.5f, 200, false},
                          {10.0f, 10, true}};
    for (const Case& c : cases) {
        m_ger->GetRelation(2).relation = c.relation;
        EXPECT_EQ(Holds("relation = { which = FRA value = " + std::to_string(c.value) + " }", m_ger), c.holds)
            << c.relation << " " << c.value;
    }
}

TEST_F(DiplomacyTriggersTest, GrandAllianceModesAndTheirMessages) {
    CVQAlliance axis, allies, comintern;
    // Membership is decided by which of these global pointers the country's alliance equals, so
    // empty alliance objects are enough.
    g_global->axis = &axis;
    g_global->allies = &allies;
    g_global->comintern = &comintern;
    m_ger->alliance = &axis;
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
        const char* reason;
    };
    // The reason is recorded when the condition holds, and an ordinary failure stays silent; only
    // the missing country is reported on failure. A named country may be given by tag or by
    // number, and its tag is the one printed.
    const Case cases[] = {
        {"big_alliance = { alliance = no }", m_fra, true, "FRA is not part of a Grand Alliance"},
        {"big_alliance = { alliance = no }", m_ger, false, nullptr},
        {"big_alliance = { alliance = yes }", m_ger, true, "GER is part of a Grand Alliance"},
        {"big_alliance = { alliance = axis }", m_ger, true, "GER is part of the Axis"},
        {"big_alliance = { alliance = allies }", m_ger, false, nullptr},
        {"big_alliance = { country = GER alliance = comintern }", m_fra, false, nullptr},
        {"big_alliance = { country = 3 alliance = axis }", m_fra, true, "GER is part of the Axis"},
        {"big_alliance = { alliance = axis }", nullptr, false, "Invalid arguments in control."},
    };
    for (const Case& c : cases) {
        m_world.ClearReasons();
        EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
        // A null reason stands for an empty list, so the silent cases also prove that nothing was
        // recorded.
        const std::vector<std::string> expected =
            c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{};
        EXPECT_EQ(m_world.Reasons(), expected) << c.text;
    }
    g_global->axis = g_global->allies = g_global->comintern = nullptr;
}

TEST_F(DiplomacyTriggersTest, PairTextsNameTheCountriesAsRead) {
    g_text.Store("TC_ACCESS", "%s may pass through %s\n");
    g_text.Store("ENG", "England");
    g_text.Store("FRA", "France");
    // The names fill the text in script order, ENG then FRA, although the condition itself reads
    // FRA's record. No asked country is needed, since both sides are named.
    const std::string text =
        CTriggerWorld::Described(*CTriggerWorld::Parse("access = { country = ENG country = FRA }"), nullptr);
    EXPECT_NE(text.find("England may pass through France\n"), std::string::npos) << text;
}

}  // namespace
