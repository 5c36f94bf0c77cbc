// The trade window: which countries each tab lists and in what order, when its offer may go out,
// the lists that follow the world, the province and convoy rows, and the agreement menu with the
// commands it hands to the player, on the sample world's pictures and texts.
#include "ProductionTestSupport.h"

#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "military/Convoy.h"
#include "rules/ModifierDescriptions.h"
#include "screens/CountryList.h"
#include "screens/DiplomaticActions.h"
#include "screens/TradeWindow.h"
#include "screens/TreatyInfoSlot.h"
#include "shell/MapMenu.h"

#include "ProvinceFixture.h"

#include <functional>
#include <string>

namespace {

// Countries beside the player (7, "SOV"): 8 SPA at war with it, 9 SWE a vassal of TUR, 10 TUR,
// 11 JAP the player's vassal, 12 CHI, 13 POL; 0, 163 and 443 exist but are never partners.
constexpr int kTwAtWar = 8, kTwForeignVassal = 9, kTwTurkey = 10, kTwVassal = 11, kTwChina = 12, kTwPoland = 13;
// The position of an id here is also the index of its country object in m_others, and both loops
// over the table rely on that pairing. The array of countries takes its size from this table, so a
// new id needs no second change.
constexpr int kTwIds[] = {0, kTwAtWar, kTwForeignVassal, kTwTurkey, kTwVassal, kTwChina, kTwPoland, 163, 443};
const CGameDate kTwToday(0, 0, 0, 1938);

// The lambdas in the case tables reach the world through a TradeWindowTest reference. A test body
// is a member of a derived class and may not use protected members through a reference to its
// base, so the fixture's members are public and the two inherited ones are brought in with using.
class TradeWindowTest : public CScreenWindowTest<CTradeWindow, CTradeWindow::kWindowNumber> {
public:
    using CScreenWindowTest::m_player;
    using CScreenWindowTest::m_window;

    void PrepareWorld() override {
        // Actions 0 to 27 start out free of charge, so money plays no part until a case writes a
        // cost at an index such as 21.
        g_diplomaticActionCosts.assign(28, 0.0f);
        g_gameClock->SetDate(kTwToday);
        // The name is copied before the next line replaces it, so that ClearWorld can put the same
        // text back for the tests that follow.
        m_savedTurkeyName = g_text.Lookup("TUR");
        g_text.Store("TUR", "albania");  // a lower-case name sorts as if it were upper case
        for (size_t i = 0; i < std::size(kTwIds); ++i) {
            CVQCountry& c = m_others[i];
            c.SetID(CVQID(kIdTypeCountry, kTwIds[i]));
            g_countries[kTwIds[i]] = &c;
        }
        // Sweden, under Turkey, drops out of the list of partners, while Japan, under the player
        // itself, stays in it. The two overlords together cover both sides of that rule.
        Other(kTwForeignVassal).overlord = kTwTurkey;
        Other(kTwVassal).overlord = CScreenWindowTest::kCountry;
    }
    // The base class goes first because the lines after it work on m_player. The 100 money is the
    // amount that the costs of -150 and -50 are measured against in the offer test.
    void SetUp() override {
        CScreenWindowTest::SetUp();
        m_player->money = 100.0f;
        m_player->GetRelation(kTwAtWar).war = 1;
    }
    // AddTreaty and AddConvoy create their objects with new and leave them in these two lists, so
    // the lists are emptied by deleting.
    void ReleasePlayerState() override {
        if (g_global) g_global->treaties.DeleteAll();
        m_player->convoys.DeleteAll();
    }
    // The global table points at members of this fixture, which end with the test. The entries are
    // cleared so that no pointer to a dead country stays behind.
    void ClearWorld() override {
        for (int id : kTwIds) g_countries[id] = nullptr;
        g_diplomaticActionCosts.clear();
        g_text.Store("TUR", m_savedTurkeyName.c_str());
    }

    // Finds the country through m_others and not through g_countries, so it still works after a
    // case has cleared the global entry. An id that is missing from kTwIds yields the object of
    // country 0, so pass ids from that table.
    CVQCountry& Other(int id) {
        for (size_t i = 0; i < std::size(kTwIds); ++i)
            if (kTwIds[i] == id) return m_others[i];
        return m_others[0];
    }
    // The treaty belongs to the global list once it is added. The reference lets the caller change
    // its type or amounts, and it is good until the treaty is removed. Callers put the player
    // first or second on purpose, since either side makes the agreement its own.
    CVQTreaty& AddTreaty(int first, int second) {
        auto* treaty = new CVQTreaty(CVQTreaty::kTrade, CVQCountry::DrawIdentity());
        treaty->m_country1 = first;
        treaty->m_country2 = second;
        m_global.treaties.AddTail(treaty);
        return *treaty;
    }
    // The new id is needed because a row knows its convoy by id: ConvoyRows looks the object up
    // again with it.
    CConvoy& AddConvoy(bool trade) {
        auto* convoy = new CConvoy(CScreenWindowTest::kCountry);
        convoy->AssignNewID();
        convoy->m_trade = trade;
        m_player->convoys.AddTail(convoy);
        return *convoy;
    }
    // Gives one number for each convoy row from top to bottom, 1 for a trade convoy and 0 for
    // another. A row whose convoy can't be found also counts as 0, and entries of other kinds are
    // passed over.
    std::vector<int> ConvoyRows() const {
        std::vector<int> kinds;
        for (auto* node = m_window->GetConvoyList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CIWConvoyInfoSlot*>(node->value)) {
                const auto* convoy = dynamic_cast<CConvoy*>(LookupDynamicObject(row->GetConvoyId()));
                kinds.push_back(convoy && convoy->m_trade ? 1 : 0);
            }
        return kinds;
    }

    CVQCountry m_others[std::size(kTwIds)];
    std::string m_savedTurkeyName;
};

// Each case compares the whole list with the expected ids, so a missing country, an extra one and
// a wrong order all fail. It also checks that the filter presses the button of its own tab.
TEST_F(TradeWindowTest, TabsListThePossiblePartnersInNameOrAmountOrder) {
    // Oil to spare (0.9 of the surplus): Japan most, Turkey and China alike, Poland too little.
    Other(kTwVassal).resProduction[kResourceOil] = 20.0f;
    Other(kTwTurkey).resProduction[kResourceOil] = 10.0f;
    Other(kTwChina).resProduction[kResourceOil] = 10.0f;
    // 0.9 of 1.1 is 0.99, and Poland is left out of the oil tab. Turkey and China have 9 each and
    // are listed, 10 before 12, after Japan's 18.
    Other(kTwPoland).resProduction[kResourceOil] = 1.1f;
    // The country at war has the most oil of all, so its absence from the list comes from the war
    // and not from the amount.
    Other(kTwAtWar).resProduction[kResourceOil] = 50.0f;
    struct Case {
        const char* name;
        // An empty function means that the case runs on the world as it was prepared; the loop
        // tests for that before calling.
        std::function<void(TradeWindowTest&)> set;
        int tab;
        std::vector<int> listed;
    };
    const Case cases[] = {
        // Names: albania (TUR), China, Japan, Poland; the vassal is a partner, the others are not.
        {"every partner by name", {}, 0, {kTwTurkey, kTwChina, kTwVassal, kTwPoland}},
        {"oil: most first, equal amounts by id", {}, 11, {kTwVassal, kTwTurkey, kTwChina}},
        {"nobody sells energy", {}, 8, {}},
        {"under an overlord only the overlord",
         [](TradeWindowTest& t) { t.m_player->overlord = kTwPoland; }, 0, {kTwPoland}},
        {"an export block hides the oil", [](TradeWindowTest& t) { t.Other(kTwVassal).blocked_export[kResourceOil] = 1.0f; },
         11, {kTwTurkey, kTwChina}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the earlier cases changed. Without it the overlord set by the fourth case
        // would still be there in the fifth and leave Poland as the one possible partner.
        m_player->overlord = 0;
        Other(kTwVassal).blocked_export[kResourceOil] = 0.0f;
        if (c.set) c.set(*this);
        m_window->ApplyFilter(c.tab);
        EXPECT_EQ(m_window->ListedCountries(), c.listed);
        EXPECT_EQ(m_window->GetTabButton(c.tab)->GetState(), 1);
    }
}

// Each case first makes Turkey the partner in a world where the offer is allowed, and then changes
// that world. A refusal therefore comes from the case's own change and not from a partner that was
// never chosen.
TEST_F(TradeWindowTest, TheOfferMayGoOutOnlyWhenEveryRuleAllowsIt) {
    struct Case {
        const char* name;
        std::function<void(TradeWindowTest&)> set;
        bool allowed;
    };
    // Costs are negative amounts. With 100 money, -150 would leave -50 and is refused, while -50
    // leaves 50 and is allowed. The blocked case sets a date in 1939, a year after the clock's
    // 1938.
    const Case cases[] = {
        {"a partner at peace", {}, true},
        {"no partner", [](TradeWindowTest& t) { t.m_player->GetRelation(kTwTurkey).war = 0, g_countries[kTwTurkey] = nullptr; }, false},
        {"the cost above the money", [](TradeWindowTest&) { g_diplomaticActionCosts[21] = -150.0f; }, false},
        {"the cost within the money", [](TradeWindowTest&) { g_diplomaticActionCosts[21] = -50.0f; }, true},
        {"at war", [](TradeWindowTest& t) { t.m_player->GetRelation(kTwTurkey).war = 1; }, false},
        {"the partner serves another", [](TradeWindowTest& t) { t.Other(kTwTurkey).overlord = kTwPoland; }, false},
        {"the player serves another", [](TradeWindowTest& t) { t.m_player->overlord = kTwPoland; }, false},
        {"the player serves the partner", [](TradeWindowTest& t) { t.m_player->overlord = kTwTurkey; }, true},
        {"diplomacy still blocked",
         [](TradeWindowTest& t) { t.m_player->diplomaticdates[kTwTurkey] = CGameDate(0, 0, 0, 1939); }, false},
    };
    m_player->ShowWindow(CTradeWindow::kWindowNumber);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "no partner" case clears this entry, so it is put back before the filter below makes
        // the list again; otherwise Turkey would have no row to select.
        g_countries[kTwTurkey] = &Other(kTwTurkey);
        g_diplomaticActionCosts[21] = 0.0f;
        m_player->GetRelation(kTwTurkey).war = 0;
        Other(kTwTurkey).overlord = 0;
        m_player->overlord = 0;
        m_player->diplomaticdates[kTwTurkey] = CGameDate();
        m_window->ApplyFilter(0);
        // The row is looked up by country id, so the test doesn't depend on where the sorting
        // places Turkey.
        for (auto* node = m_window->GetCountryList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CIWCountryInfoSlot*>(node->value); row && row->GetCountryId() == kTwTurkey)
                m_window->GetCountryList()->SelectRow(row);
        // Selecting a row is not enough by itself here: the tick lets the window take the selected
        // country as its partner and have an offer for it.
        SendTick(*m_window);
        ASSERT_EQ(m_window->GetPartner(), kTwTurkey);
        ASSERT_NE(m_window->GetOffer(), nullptr);
        // An offer that confirms by itself: OK then follows the rules alone.
        if (CIWOfferTradeAgreementAction* offer = m_window->GetOffer()) {
            offer->SetRoute(false, false, 0);
            offer->GetSlider(kResourceMoney)->SetValue(10.0f);
        }
        // The rule is changed after the partner is selected. Done earlier, a war or an overlord
        // would take Turkey out of the list and the selection would fail instead of the offer.
        if (c.set) c.set(*this);
        // MayOffer is asked at once and answers for the changed world, while the OK button is
        // checked after a tick, when the window has brought it up to date.
        EXPECT_EQ(m_window->MayOffer(), c.allowed);
        SendTick(*m_window);
        EXPECT_EQ(m_window->GetOkButton()->IsDisabled(), !c.allowed);
    }
    // The loop restores the entry at the start of the following case, so this line does it for
    // whichever case stands last.
    g_countries[kTwTurkey] = &Other(kTwTurkey);
}

TEST_F(TradeWindowTest, OkProposesTheAgreementAndCancelDropsItEachLeavingAFreshOffer) {
    m_player->ShowWindow(CTradeWindow::kWindowNumber);
    SendTick(*m_window);
    ASSERT_EQ(m_window->GetPartner(), kTwTurkey) << "the first row of the list is the partner";
    CIWOfferTradeAgreementAction* offer = m_window->GetOffer();
    ASSERT_NE(offer, nullptr);
    offer->SetRoute(false, false, 0);
    m_window->Draw(0);
    // A narrow dialog: OK at the middle place, Cancel at the left.
    EXPECT_EQ(m_window->GetOkButton()->GetPosition(), CPoint(616, 454));
    EXPECT_EQ(m_window->GetCancelButton()->GetPosition(), CPoint(356, 454));
    offer->GetSlider(kResourceMoney)->SetValue(10.0f);
    SendTick(*m_window);
    ASSERT_FALSE(m_window->GetOkButton()->IsDisabled());
    // Forgets what was recorded while the window opened, so that the count below belongs to the
    // click alone.
    m_recorder.requests.clear();
    Click(Centre(*m_window->GetOkButton()).x, Centre(*m_window->GetOkButton()).y);
    g_scheduler.RunAllDue();
    // A proposal is recognised by its event type, by the action at 26 and by the partner at 38.
    // Exactly one is expected, so a click that sends the offer twice fails as well.
    int proposals = 0;
    for (const SProductionRequest& r : m_recorder.requests)
        if (r.type == _CVQEVT_DIPLOMATIC_EVENT_ && r.I32(26) == CTradeWindow::kOfferAction && r.I32(38) == kTwTurkey) ++proposals;
    EXPECT_EQ(proposals, 1);
    ASSERT_NE(m_window->GetOffer(), nullptr);
    EXPECT_EQ(m_window->GetOffer()->GetSlider(kResourceMoney)->GetValue(), 0.0f) << "a fresh offer";

    // The window has a fresh offer after OK, so the test asks for it again instead of using the
    // earlier pointer, and sets its route and money anew.
    m_window->GetOffer()->SetRoute(false, false, 0);
    m_window->GetOffer()->GetSlider(kResourceMoney)->SetValue(10.0f);
    m_recorder.requests.clear();
    m_window->Draw(0);
    Click(Centre(*m_window->GetCancelButton()).x, Centre(*m_window->GetCancelButton()).y);
    g_scheduler.RunAllDue();
    // Cancel must send nothing at all, and the slider back at 0 shows that the 10 money was
    // dropped with the old offer.
    EXPECT_TRUE(m_recorder.requests.empty());
    EXPECT_EQ(m_window->GetOffer()->GetSlider(kResourceMoney)->GetValue(), 0.0f);
}

// The world is changed behind the window's back, with no call that tells it so. A single tick must
// be enough for the province, agreement and convoy lists to catch up.
TEST_F(TradeWindowTest, ListsFollowTheWorldOnTheNextEvent) {
    CProvinceFixture map(6);
    m_player->capital = 1;
    map[1].SetOwner(m_player.get());
    m_player->ownedprovinces = {1, 2, 3};
    for (int id : {2, 3}) map[id].SetOwner(m_player.get());
    map[4].SetOwner(&Other(kTwVassal));
    Other(kTwVassal).ownedprovinces = {4};
    m_player->ShowWindow(CTradeWindow::kWindowNumber);
    // No pools anywhere: the capital's row alone.
    EXPECT_EQ(m_window->GetProvinceList()->GetCount(), 1);
    EXPECT_EQ(m_window->GetAgreementList()->GetCount(), 0);
    EXPECT_EQ(m_window->GetConvoyList()->GetCount(), 0);

    map[3].metalStock = 5.0f;
    map[4].oilStock = 2.0f;  // the vassal's pool counts too
    CVQTreaty& mine = AddTreaty(CScreenWindowTest::kCountry, kTwTurkey);
    AddTreaty(kTwTurkey, kTwChina);  // not the player's
    // The player is a party to this one, but its type is not a trade agreement, so the agreement
    // list must leave it out.
    AddTreaty(kTwChina, CScreenWindowTest::kCountry).m_type = CVQTreaty::kNonAggression;
    // The trade convoy is added first although its row is expected last, so the order checked
    // below can't simply be the order of adding.
    AddConvoy(true);
    AddConvoy(false);
    SendTick(*m_window);
    // The capital, province 3 with its metal and the vassal's province 4 with its oil make three
    // rows. Province 2 belongs to the player but has an empty pool and gets none.
    EXPECT_EQ(m_window->GetProvinceList()->GetCount(), 3);
    EXPECT_EQ(m_window->GetAgreementList()->GetCount(), 1);
    EXPECT_EQ(ConvoyRows(), (std::vector<int>{0, 1})) << "the player's own convoys before its trade convoys";

    // A treaty that ends leaves a row that finds nothing: the list is made again.
    m_global.treaties.RemoveAndDelete(&mine);
    // One agreement ends and another begins before the tick, so the number of rows stays at one.
    // Comparing counts would not show the change; the row's first country, now China, does.
    AddTreaty(kTwChina, CScreenWindowTest::kCountry);
    SendTick(*m_window);
    ASSERT_EQ(m_window->GetAgreementList()->GetCount(), 1);
    const auto* row = dynamic_cast<CIWTreatyInfoSlot*>(m_window->GetAgreementList()->GetHead());
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->GetTreaty(), nullptr);
    EXPECT_EQ(row->GetTreaty()->m_country1, kTwChina);
}

TEST_F(TradeWindowTest, ProvinceRowsPrintPoolsAndTheCapitalRowTheStockpiles) {
    CProvinceFixture map(4);
    m_player->capital = 1;
    map[1].SetOwner(m_player.get());
    map[1].oilStock = 123.0f;  // the capital row shows the nation's stocks instead
    m_player->oil = 9999.0f;
    m_player->rare_materials = 10000.0f;
    m_player->energy = 0.0f;
    m_player->metal = 25499.0f;
    m_player->supplies = 12.4f;
    // The values stand in the order oil, rare materials, energy, metal, supplies. Up to 9999 the
    // number is printed in full and from 10000 in thousands: 25499 becomes 25K, and 12.4 becomes
    // 12.
    EXPECT_EQ(CIWProvinceSlot(1).ShownValues(), (std::vector<std::string>{"9999", "10K", "0", "25K", "12"}));
    map[2].oilStock = 9999.0f;
    map[2].rareMaterialsStock = 10000.0f;
    EXPECT_EQ(CIWProvinceSlot(2).ShownValues(), (std::vector<std::string>{"9999", "10K", "0", "0", "0"}));
    // Another country holds the capital: the fallback capital's row shows the stocks.
    map[1].SetOwner(&Other(kTwChina));
    // With China in province 1, the stocks move to the row of province 2, and the row of province
    // 1 goes back to its own pool, the 123 set at the start.
    m_player->capitalFallback = 2;
    EXPECT_EQ(CIWProvinceSlot(2).ShownValues()[0], "9999");
    EXPECT_EQ(CIWProvinceSlot(1).ShownValues()[0], "123");
    EXPECT_TRUE(CIWProvinceSlot(9).ShownValues().empty()) << "no province, nothing shown";
}

TEST_F(TradeWindowTest, ConvoyRowColoursAndTextsTellTheConvoysState) {
    CProvinceFixture map(4);
    for (int id : {1, 2}) map[id].SetOwner(m_player.get());
    map[3].SetOwner(&Other(kTwChina));
    // A resource convoy that carries no oil: it never counts as shipping from home.
    CConvoy& convoy = AddConvoy(false);
    convoy.m_oil = false;
    convoy.m_start = 1;
    convoy.m_end = 3;
    // The row is made once and the convoy is changed afterwards. Colours and texts must therefore
    // be worked out from the convoy at each call and not kept from the time the row was made.
    CIWConvoyInfoSlot row(convoy, m_window);
    const uint32_t mint = CVideo::MapColour(38, 255, 178), lightBlue = CVideo::MapColour(208, 232, 248),
                   red = CVideo::MapColour(196, 22, 28), white = CVideo::MapColour(255, 255, 255);
    struct Case {
        const char* name;
        std::vector<int> path;
        int transports;
        bool trade;
        uint32_t route;
        uint32_t counts;
    };
    // A path of three provinces needs four transports.
    const Case cases[] = {
        {"sailing abroad", {1, 2, 3}, 4, false, mint, white},
        {"a trade convoy sailing abroad", {1, 2, 3}, 4, true, lightBlue, white},
        {"transports short", {1, 2, 3}, 3, false, red, red},
        {"no path", {}, 4, false, red, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convoy.SetPath(c.path);
        convoy.m_transports = c.transports;
        convoy.m_trade = c.trade;
        // Too few transports turn both the route and the counts red, while a missing path turns
        // the route red and leaves the counts white.
        EXPECT_EQ(row.RouteColour(), c.route);
        EXPECT_EQ(row.CountColour(), c.counts);
    }
    // The texts: a trade convoy names its route and says when it is idle; a sailing convoy with
    // nothing aboard says so; a stuck one tells why only while the pointer is on the row.
    g_text.Store("TA_CONV_TO", "%s>%s for %s (%s)");
    // The last case left the convoy without a path, which is what makes the trade convoy idle
    // here. The point -50, -50 lies off the row, and the text is given all the same.
    convoy.m_trade = true;
    const std::string trade = row.GetRollOverText(-50, -50);
    EXPECT_NE(trade.find("\n(Not active)"), std::string::npos) << trade;
    convoy.m_trade = false;
    convoy.SetPath({1, 2, 3});
    convoy.m_transports = 4;
    const std::string sailing = row.GetRollOverText(-50, -50);
    EXPECT_NE(sailing.find(g_text.Lookup("CONVOY_NADA")), std::string::npos) << sailing;
    convoy.SetPath({});
    EXPECT_EQ(row.GetRollOverText(-50, -50), nullptr);
    // The row is placed so that 730, 230 lies on it, 6 to the right of its corner and 4 below. The
    // same convoy gave no text while the pointer was elsewhere.
    row.SetPosition(724, 226);
    ASSERT_NE(row.GetRollOverText(730, 230), nullptr);
    EXPECT_STREQ(row.GetRollOverText(730, 230), g_text.Lookup("CONVOY_NOPATH"));
}

TEST_F(TradeWindowTest, TheAgreementMenuCancelsOrMergesThroughThePlayer) {
    // Two agreements with Turkey, with the player on either side, and two with China give the
    // merge commands a pair for each partner.
    AddTreaty(CScreenWindowTest::kCountry, kTwTurkey).m_amounts[kResourceOil] = 2.0f;
    AddTreaty(kTwTurkey, CScreenWindowTest::kCountry).m_amounts[kResourceOil] = 3.0f;
    AddTreaty(CScreenWindowTest::kCountry, kTwChina);
    AddTreaty(CScreenWindowTest::kCountry, kTwChina);
    m_player->ShowWindow(CTradeWindow::kWindowNumber);
    m_window->Draw(0);
    CNewListBox& list = *m_window->GetAgreementList();
    ASSERT_EQ(list.GetCount(), 4);
    const CNewListBoxEntry* first = list.GetHead();
    const int x = first->GetX() + 10, y = first->GetY() + 10;
    EXPECT_FALSE(m_window->ShowContextMenu(first->GetX() - 40, y)) << "off the list";
    // A right click over the row reaches the window's menu through the player's input.
    g_mousePos = CPoint(x, y);
    m_player->HandleEvent(Input(_CVQEVT_MOUSERBUP_, x, y).get());
    auto* menu = dynamic_cast<CRightClickMenu*>(m_player->m_mapMenu.get());
    ASSERT_NE(menu, nullptr);
    std::vector<int> commands;
    // An empty entry in the menu is written as -1, so it would show up in the comparison instead
    // of being read through a null pointer.
    for (const CRightClickAction* action : menu->GetActions()) commands.push_back(action ? action->GetCommand() : -1);
    EXPECT_EQ(commands, (std::vector<int>{28, 29, 30}));
    const auto* treaty = dynamic_cast<const CIWTreatyInfoSlot*>(first)->GetTreaty();
    ASSERT_NE(treaty, nullptr);
    EXPECT_EQ(m_player->m_anchorUnit, treaty->GetID());

    // 28: the cancel request of diplomatic action 22 for that agreement.
    m_player->ExecuteRightClickCommand(28, 0);
    g_scheduler.RunAllDue();
    bool cancel = false;
    // The request is recorded and not carried out, so all four agreements are still there when
    // command 29 runs, and 4 - 1 gives the 3 expected after it.
    for (const SProductionRequest& r : m_recorder.requests)
        if (r.type == _CVQEVT_DIPLOMATIC_EVENT_ && r.I32(26) == 22 && r.I32(38) == kTwTurkey) cancel = true;
    EXPECT_TRUE(cancel);
    // 29: the two agreements with Turkey become one, China's stay.
    m_player->ExecuteRightClickCommand(29, 0);
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_global.treaties.GetCount(), 3);
    // 30: every partner.
    ASSERT_TRUE(m_window->ShowContextMenu(x, y));
    // China's pair is the one left to merge, so 3 agreements become 2, one for each partner.
    m_player->ExecuteRightClickCommand(30, 0);
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_global.treaties.GetCount(), 2);
    // The automation panel keeps the menu away.
    Click(Centre(*m_window->GetAutomationButton()).x, Centre(*m_window->GetAutomationButton()).y);
    ASSERT_NE(m_window->GetAutomationWindow(), nullptr);
    // The same point opened the menu a moment ago, so the refusal comes from the open automation
    // panel and not from the place clicked.
    EXPECT_FALSE(m_window->ShowContextMenu(x, y));
}

}  // namespace
