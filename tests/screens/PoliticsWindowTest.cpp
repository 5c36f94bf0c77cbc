// The politics window: the action list for each state of the two countries, what confirming an
// action sends, the roll-over reasons and costs, the dialogs' choices and the window's own input
// (dialog from a selected row, OK and Cancel, the minister pop-up), on the sample world's texts.
#include "ProductionTestSupport.h"

#include "core/TextFormat.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "country/politics/DomesticPolicy.h"
#include "country/politics/Minister.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/TextFit.h"
#include "events/CommandEvents.h"
#include "events/EventRecords.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/MessageBox.h"
#include "rules/ModifierDescriptions.h"
#include "rules/Personality.h"
#include "screens/AllianceMenu.h"
#include "screens/ConfirmDialog.h"
#include "screens/CountryList.h"
#include "screens/DiplomaticActions.h"
#include "screens/MinisterReplacement.h"
#include "screens/NegotiationsDialog.h"
#include "screens/PeaceDialog.h"
#include "screens/PoliticsWindow.h"
#include "screens/TreatyInfoSlot.h"
#include "screens/UnitInfoSlot.h"
#include "shell/Player.h"

#include "ProvinceFixture.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <strings.h>

namespace {

// The two ids double as indexes into g_countries. Country 8 is m_others[0] and country 9 is
// m_others[1], so code that swaps the ids has to swap the array places too.
constexpr int kPolTarget = 8;
constexpr int kPolThird = 9;
// The clock is set to this date, and the tests measure guarantees and diplomatic dates from it.
const CGameDate kPolToday(0, 0, 0, 1940);

// Stands in for the message boxes: each one is answered with OK at once and its text is kept in
// order, so a test can run through a refusal without waiting for anyone and then compare what was
// said.
class CPolBoxes : public IMessageBoxPolicy {
public:
    EMessageBoxResult Show(const SMessageBox& box) override {
        texts.push_back(box.text);
        return EMessageBoxResult::Ok;
    }
    std::vector<std::string> texts;
};

// PrepareWorld sets up the global state (costs, the two countries, the ideology matrix, the box
// policy) and ClearWorld takes it back, so an entry added to one needs its counterpart in the
// other. SetUp adds what needs the player to exist: a policy with interventionism 5 and money of
// 1000. Many tests count on these figures without naming them.
class PoliticsWindowTest : public CScreenWindowTest<CPoliticsWindow, CPoliticsWindow::kWindowNumber> {
public:
    // The cases' lambdas set the state through the fixture.
    using CScreenWindowTest::m_player;
    using CScreenWindowTest::m_window;

    void PrepareWorld() override {
        // One cost for each of the 28 action codes, at 0. Texts with a cost line therefore show 0
        // until a test sets an entry, and such an entry is negative, being what the action takes.
        g_diplomaticActionCosts.assign(28, 0.0f);
        for (int id : {kPolTarget, kPolThird}) {
            auto& country = m_others[id == kPolTarget ? 0 : 1];
            country.SetID(CVQID(kIdTypeCountry, id));
            country.SetName(CountryNameFromId(id));
            country.policy = std::make_unique<CVQDomesticPolicy>(&country);
            g_countries[id] = &country;
        }
        g_gameClock->SetDate(kPolToday);
        // A government that is neither cautious nor democratic: its wars need no belligerence.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 1);
        m_previousBoxes = SetMessageBoxPolicy(&m_boxes);
    }
    void SetUp() override {
        CScreenWindowTest::SetUp();
        m_player->policy = std::make_unique<CVQDomesticPolicy>(m_player.get());
        m_player->policy->interventionism = 5;
        m_player->money = 1000.0f;
    }
    // The countries hold plain pointers to m_alliance, which is a member of this fixture. They are
    // let go here so that clearing the player's state does not run into it.
    void ReleasePlayerState() override {
        m_player->alliance = nullptr;
        for (auto& other : m_others) other.alliance = nullptr;
    }
    void ClearWorld() override {
        for (int id : {kPolTarget, kPolThird}) g_countries[id] = nullptr;
        g_diplomaticActionCosts.clear();
        // Puts 4 into every cell of the ideology matrix in place of the 1 that PrepareWorld or a
        // test left there, since the matrix is global.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        SetMessageBoxPolicy(m_previousBoxes);
    }

    CVQCountry& Target() { return m_others[0]; }
    CVQDipRelation& Relation() { return m_player->GetRelation(kPolTarget); }
    void Select(int country) { m_window->SetCountry(GetCountry(country)); }
    // The request events the server saw, by type.
    std::vector<SProductionRequest> Requests(uint16_t type) {
        // Requests are posted and reach the recorder only when the scheduler runs, so that comes
        // first. The result is a copy and stays as it is when a test clears the recorder for its
        // next step.
        g_scheduler.RunAllDue();
        std::vector<SProductionRequest> found;
        for (const auto& r : m_recorder.requests)
            if (r.type == type) found.push_back(r);
        return found;
    }
    // Picks the action row and lets the window make its dialog.
    void ChooseAction(int type) {
        // Selecting the row does not make the dialog; the tick at the end does. If the list has no
        // row of this type nothing is selected, which is why callers check GetDialog before they
        // use it.
        for (auto* node = m_window->GetActionList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CDiplomaticAction*>(node->value); row && row->GetType() == type)
                m_window->GetActionList()->SelectRow(row);
        SendTick(*m_window);
    }

    CVQCountry m_others[2];
    CVQAlliance m_alliance;
    CPolBoxes m_boxes;
    IMessageBoxPolicy* m_previousBoxes = nullptr;
};

// The codes are compared in the order of the rows, so a new action has to be placed as well as
// listed. Against the plain foreign list, war replaces 0 by 24 and 15 and drops 21 and 18, a pact
// turns 19 into 20, and an alliance of the target inserts 3 after 1.
TEST_F(PoliticsWindowTest, ActionListFollowsTheStateOfTheTwoCountries) {
    struct Case {
        const char* name;
        std::function<void(PoliticsWindowTest&)> set;
        int selected;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"own country", [](PoliticsWindowTest&) {}, kCountry, {26}},
        {"plain foreign", [](PoliticsWindowTest&) {}, kPolTarget, {0, 6, 21, 18, 19, 1, 13, 8, 14}},
        {"at war", [](PoliticsWindowTest& t) { t.Relation().war = 1; }, kPolTarget, {24, 15, 6, 19, 1, 13, 8, 14}},
        {"pact", [](PoliticsWindowTest& t) { t.Relation().nonAggression = 1; }, kPolTarget,
         {0, 6, 21, 18, 20, 1, 13, 8, 14}},
        {"target in an alliance", [](PoliticsWindowTest& t) { t.Target().alliance = &t.m_alliance; }, kPolTarget,
         {0, 6, 21, 18, 19, 1, 3, 13, 8, 14}},
        {"fellow member, player leads",
         [](PoliticsWindowTest& t) {
             // The first member added leads the alliance. With the player first the list contains
             // 5; the next case adds the same two in the other order, and 5 is gone while the rest
             // stays.
             t.m_alliance.GetMembers().AddTail(kCountry);
             t.m_alliance.GetMembers().AddTail(kPolTarget);
             t.m_player->alliance = t.Target().alliance = &t.m_alliance;
         },
         kPolTarget, {0, 6, 21, 18, 19, 2, 4, 27, 5, 11, 13, 8, 14}},
        {"fellow member led by the target",
         [](PoliticsWindowTest& t) {
             t.m_alliance.GetMembers().AddTail(kPolTarget);
             t.m_alliance.GetMembers().AddTail(kCountry);
             t.m_player->alliance = t.Target().alliance = &t.m_alliance;
         },
         kPolTarget, {0, 6, 21, 18, 19, 2, 4, 27, 11, 13, 8, 14}},
        {"player controls the target's army, not allied",
         [](PoliticsWindowTest& t) {
             // The player's ally here is the third country, so the target is no fellow member: 2
             // is offered in place of 1, and control of the target's army brings 12 without 4, 27,
             // 5 or 11.
             t.m_alliance.GetMembers().AddTail(kCountry);
             t.m_alliance.GetMembers().AddTail(kPolThird);
             t.m_player->alliance = &t.m_alliance;
             t.Target().control[kCountry] = true;
         },
         kPolTarget, {0, 6, 21, 18, 19, 2, 12, 13, 8, 14}},
        {"access both ways", [](PoliticsWindowTest& t) {
             // Access is kept separately for each direction. With both flags set the offer 8 gives
             // way to 9 and 10.
             t.Relation().access = 1;
             t.Target().GetRelation(kCountry).access = 1;
         }, kPolTarget, {0, 6, 21, 18, 19, 1, 13, 9, 10, 14}},
        {"trade agreement", [](PoliticsWindowTest& t) { t.Relation().trade = 1; }, kPolTarget,
         {0, 6, 21, 18, 19, 1, 13, 8, 14, 22}},
        {"puppet", [](PoliticsWindowTest& t) { t.Target().overlord = kCountry; }, kPolTarget,
         {0, 6, 21, 18, 19, 1, 13, 8, 14, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one world, so relations, overlord, control and alliances go back to
        // their plain state before each case sets its own. A case that touches another field needs
        // that field reset here too.
        Relation() = CVQDipRelation();
        Target().GetRelation(kCountry) = CVQDipRelation();
        Target().overlord = 0;
        Target().control[kCountry] = false;
        m_player->alliance = Target().alliance = nullptr;
        m_alliance.GetMembers().RemoveAll();
        c.set(*this);
        Select(c.selected);
        const std::vector<int> codes = m_window->GetActionList()->Codes();
        EXPECT_EQ(codes, c.codes);
        for (int never : {7, 16, 23}) EXPECT_EQ(std::count(codes.begin(), codes.end(), never), 0);
    }
}

// Every action's name in the sample world's texts fits its row of the action list: a longer one
// runs past the list into the window's frame.
TEST_F(PoliticsWindowTest, EveryActionsNameFitsItsRow) {
    for (int type = 0; type < kDiplomaticActionCount; ++type) {
        if (type == 7 || type == 16 || type == 23) continue;  // never listed
        // The row is built on its own, outside a list, because its text and width depend on the
        // type and the country alone. Codes that the window doesn't list are skipped, since their
        // names need not fit.
        CDiplomaticAction row(type, kPolTarget);
        CFont* font = GetWidgetFont("eurostilecond14.bmp");
        ASSERT_NE(font, nullptr);
        EXPECT_LE(font->GetTextWidth(row.GetText().c_str()), row.GetWidth()) << type << " " << row.GetText();
    }
}

// Every action's dialog, drawn where the window puts it, writes its texts so that they read on
// its picture (4.5:1 against the pixels under each).
TEST_F(PoliticsWindowTest, EveryActionsDialogReadsOnItsPicture) {
    int drawn = 0;
    for (int type = 0; type < kDiplomaticActionCount; ++type) {
        std::unique_ptr<CIWAction> dialog = CreateActionDialog(type, kPolTarget);
        if (!dialog) continue;
        ++drawn;
        dialog->SetPosition(416, 104);
        // The ground is cleared for each dialog, and the faint texts gathered so far are thrown
        // away before drawing. What TakeFaintTexts returns afterwards belongs to this dialog
        // alone, and the checks are switched off again at once so that later drawing is not
        // recorded.
        g_backBuffer->Fill(0);
        SetTextChecks(true);
        TakeFaintTexts();
        dialog->Draw(0);
        std::vector<std::string> faint = TakeFaintTexts();
        SetTextChecks(false);
        // The chance's colour runs from red to green through dark ambers: between about 10 and 60
        // it falls under 4.5:1 even on this near-black face, and no one ground carries the whole
        // run. Its line is let pass.
        const std::string chance = std::string("\"") + g_text.Lookup("T_CHANCE") + ":";
        std::erase_if(faint, [&](const std::string& text) { return text.rfind(chance, 0) == 0; });
        EXPECT_TRUE(faint.empty()) << type << " " << testing::PrintToString(faint);
    }
    // One code of the 28 yields no dialog and is passed over by the loop, so 27 must have been
    // drawn. Without this count a factory that returned nothing would let the test pass with no
    // check made.
    EXPECT_EQ(drawn, kDiplomaticActionCount - 1) << "every code but 23 has its dialog";
}

TEST_F(PoliticsWindowTest, ClaimedTerritoryAddsTheDemandAfterWar) {
    CProvinceFixture map(4);
    // The demand needs both halves: the target owns province 2, and the player counts it among his
    // national provinces. Code 17 then comes directly after the declaration of war. Owner and
    // claim are cleared at the end, before the local map goes.
    map[2].owner = map[2].controller = &Target();
    m_player->nationalprovinces = {2};
    Select(kPolTarget);
    const std::vector<int> codes = m_window->GetActionList()->Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 17);
    map[2].owner = map[2].controller = nullptr;
    m_player->nationalprovinces.clear();
}

TEST_F(PoliticsWindowTest, ConfirmedActionsLeaveAsTheirRequests) {
    Select(kPolTarget);
    struct Case {
        int type;
        uint16_t request;
    };
    const Case cases[] = {{0, _CVQEVT_REQ_SETUP_WAR_}, {8, _CVQEVT_REQ_OFFER_MILITARY_ACCESS_},
                          {10, _CVQEVT_REQ_REVOKE_MILITARY_ACCESS_}, {14, 226}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Clearing the recorder inside the loop makes the count of 1 apply to this action alone;
        // requests of the actions before it would otherwise add up.
        m_recorder.requests.clear();
        m_window->ExecuteDiplomaticAction(c.type);
        EXPECT_EQ(Requests(c.request).size(), 1u);
    }
    // Cancelling access goes to the diplomacy server naming the target first, the player second.
    m_recorder.requests.clear();
    m_window->ExecuteDiplomaticAction(9);
    const auto cancel = Requests(_CVQEVT_REQ_CANCEL_MILITARY_ACCESS_);
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].addressee, kDiplomacyServerID);
    EXPECT_EQ(cancel[0].I32(Rec::kFirstCountry), kPolTarget);
    EXPECT_EQ(cancel[0].I32(Rec::kSecondCountry), kCountry);
    EXPECT_EQ(cancel[0].data[Rec::kTwoCountryBytes], 1);
}

TEST_F(PoliticsWindowTest, RefusedInvitationAndJoinShowABoxAndSendNothing) {
    Select(kPolTarget);
    m_recorder.requests.clear();
    m_window->ExecuteDiplomaticAction(2);  // the player has no alliance
    m_window->ExecuteDiplomaticAction(3);  // the target has none
    // Runs whatever might be waiting before the recorder is checked. An empty recorder then shows
    // that nothing was sent, and not merely that nothing has arrived yet.
    g_scheduler.RunAllDue();
    EXPECT_TRUE(m_recorder.requests.empty());
    ASSERT_EQ(m_boxes.texts.size(), 2u);
    EXPECT_EQ(m_boxes.texts[0], g_text.Lookup("DWCANTINVITE"));
    EXPECT_EQ(m_boxes.texts[1], g_text.Lookup("DWCANTJOIN"));
}

TEST_F(PoliticsWindowTest, RefusingForcesTogglesTheFlagThroughItsEvent) {
    Select(kPolTarget);
    auto dialog = CreateActionDialog(27, kPolTarget);
    auto* forces = dynamic_cast<CIWEExpiditionaryForcesAction*>(dialog.get());
    ASSERT_NE(forces, nullptr);
    EXPECT_STREQ(forces->TitleKey(), "WE_DONT_WANT");
    // The flag changes when the event is delivered, so each call is followed by a scheduler run.
    // The dialog made earlier works its title out from the flag at each call, which is why the
    // same object answers with the other key after the change and a second call turns the flag
    // back.
    m_window->ExecuteDiplomaticAction(27);
    g_scheduler.RunAllDue();
    EXPECT_TRUE(m_player->dontWantExpForces[kPolTarget]);
    EXPECT_STREQ(forces->TitleKey(), "DO_WE_NEED");
    m_window->ExecuteDiplomaticAction(27);
    g_scheduler.RunAllDue();
    EXPECT_FALSE(m_player->dontWantExpForces[kPolTarget]);
}

// After the annexation the window goes back to the player's own country, whose list holds the
// single action 26. A selection left on the annexed country would still offer actions towards it.
TEST_F(PoliticsWindowTest, AnnexingReselectsTheOwnCountry) {
    Select(kPolTarget);
    m_window->ExecuteDiplomaticAction(15);
    EXPECT_EQ(m_window->GetSelectedCountry(), kCountry);
    EXPECT_EQ(m_window->GetActionList()->Codes(), std::vector<int>{26});
}

TEST_F(PoliticsWindowTest, CostAboveTheMoneyWinsEveryRollOver) {
    Select(kPolTarget);
    // Costs are kept negative: what the action takes from the country.
    g_diplomaticActionCosts[6] = -5000.0f;
    g_diplomaticActionCosts[0] = -5000.0f;
    for (int type : {0, 6}) {
        // The cost comes back positive although it is stored as a negative figure. It must exceed
        // the 1000 that SetUp gives the player, for otherwise the roll-over would show the usual
        // text and the comparison would test nothing. Action 0 has refusal reasons of its own, so
        // it shows that the cost comes before them.
        const int cost = m_player->GetDiplomacy().GetActionCost(type, 0, kPolTarget);
        ASSERT_GT(cost, 1000);
        EXPECT_EQ(m_window->GetActionRollOverText(type), FormatText(g_text.Lookup("DIPROL_COST"), static_cast<float>(cost)));
    }
}

TEST_F(PoliticsWindowTest, WarReasonsComeInTheirOrderWithoutCost) {
    Select(kPolTarget);
    const std::string name = CountryNameFromId(kPolTarget);
    // Allied before access, access before the pact.
    Relation().allied = 1;
    Relation().access = 1;
    Relation().nonAggression = 1;
    // Three reasons hold at once here, and each step removes the one that was just shown to bring
    // the next one up. The order is therefore alliance, access, pact and then puppet. A refused
    // declaration carries the reason alone, without a cost line.
    EXPECT_EQ(m_window->GetActionRollOverText(0), FormatText(g_text.Lookup("DIPROL_WAR2"), name));
    Relation().allied = 0;
    EXPECT_EQ(m_window->GetActionRollOverText(0), g_text.Lookup("DIPROL_WAR3"));
    Relation().access = 0;
    EXPECT_EQ(m_window->GetActionRollOverText(0), FormatText(g_text.Lookup("DIPROL_WAR5"), name));
    Relation().nonAggression = 0;
    Target().overlord = kCountry;
    Relation().war = 1;  // a war already under way keeps the declaration shut
    EXPECT_EQ(m_window->GetActionRollOverText(0), FormatText(g_text.Lookup("DIPROL_WAR6"), name));
    Target().overlord = 0;
    Relation().war = 0;
    // Open: the reason and the cost line.
    const std::string open = m_window->GetActionRollOverText(0);
    // With nothing in the way the text is the reason, an empty line and the price. The price is 0
    // because PrepareWorld set the costs to 0.
    EXPECT_EQ(open, FormatText("%s\n \n%s: %.f", g_text.Lookup("DIPROL_WAR0"), g_text.Lookup("RESOURCE_MONEY"), 0.0f));
}

// A liberal or conservative democracy (governments 3 to 6) below interventionism 5 gives no
// guarantee; the figure is the policy's own interventionism, the one its slider shows.
TEST_F(PoliticsWindowTest, CautiousGovernmentsGuaranteeFromInterventionismFive) {
    Select(kPolTarget);
    struct Case {
        int government;
        int interventionism;
        bool refused;
    };
    const Case cases[] = {{4, 4, true}, {4, 5, false}, {3, 0, true}, {6, 4, true}, {7, 0, false}, {2, 0, false}, {5, 9, false}};
    const std::string granted = FormatText(g_text.Lookup("DIPROL_GUARANTEE"), CountryNameFromId(kPolTarget));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "government " << c.government << ", interventionism " << c.interventionism);
        // With every cell set to the same government it doesn't matter which cell the player's
        // policy picks, and the ASSERT below confirms that the wanted type came out. The
        // interventionism can then be varied without changing the government.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), c.government);
        m_player->policy->interventionism = c.interventionism;
        ASSERT_EQ(m_player->GetGovernmentType(), c.government);
        const std::string text = m_window->GetActionRollOverText(14);
        if (c.refused)
            EXPECT_EQ(text, g_text.Lookup("DIPROL_GUARANTEE_NOGO"));
        else
            EXPECT_EQ(text.rfind(granted, 0), 0u) << text;
    }
    // Puts back the 1 that PrepareWorld chose, so that the government no longer depends on the
    // last case.
    for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 1);
}

TEST_F(PoliticsWindowTest, WhichTextsCarryTheCostLine) {
    Select(kPolTarget);
    const std::string costLine = std::string("\n \n") + g_text.Lookup("RESOURCE_MONEY");
    struct Case {
        int type;
        bool cost;
    };
    const Case cases[] = {{6, true}, {7, true}, {8, true}, {19, true}, {21, true}, {18, true},
                          {13, false}, {4, false}, {15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each listed action has to give some text, and the cost line is looked for by its heading
        // after the empty line, not by its amount. That keeps the check valid whatever the price
        // is: 6 carries the line, while 13 gives its text without one.
        const std::string text = m_window->GetActionRollOverText(c.type);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find(costLine) != std::string::npos, c.cost);
    }
    // A puppet of a third country trades only with its master: no cost line.
    Target().overlord = kPolThird;
    EXPECT_EQ(m_window->GetActionRollOverText(21), FormatText(g_text.Lookup("DIPROL_SAT"), CountryNameFromId(kPolTarget)));
    for (int none : {20, 22, 23, 26, 27}) EXPECT_EQ(m_window->GetActionRollOverText(none), "");
}

TEST_F(PoliticsWindowTest, FactoryMakesOneDialogPerCodeFromTheTable) {
    const auto& table = DiplomaticActionTable();
    for (int code = 0; code < kDiplomaticActionCount; ++code) {
        SCOPED_TRACE(code);
        // The table is indexed by code elsewhere in this loop, so row n has to hold code n. An
        // entry put in the middle would give every later action the wrong key and dialog.
        EXPECT_EQ(table[static_cast<size_t>(code)].code, code);
        // The row text the country's vocabulary gives is the table key's text.
        EXPECT_EQ(GetDiplomaticActionName(code), g_text.Lookup(table[static_cast<size_t>(code)].key));
        auto dialog = CreateActionDialog(code, kPolTarget);
        const EActionDialog kind = table[static_cast<size_t>(code)].dialog;
        EXPECT_EQ(dialog != nullptr, kind != EActionDialog::kNone);
        if (dialog) {
            EXPECT_EQ(dialog->GetType(), code);
        }
    }
    // Codes just outside 0 to 27 yield no dialog instead of reading past the table.
    EXPECT_EQ(CreateActionDialog(-1, kPolTarget), nullptr);
    EXPECT_EQ(CreateActionDialog(28, kPolTarget), nullptr);
}

TEST_F(PoliticsWindowTest, EveryKeyOfTheTablesHasItsText) {
    for (const SDiplomaticActionInfo& action : DiplomaticActionTable()) {
        SCOPED_TRACE(action.code);
        EXPECT_FALSE(g_text.IsMissing(action.key));
        // A title is optional in the table; a null one is skipped, while the key must be there for
        // each action.
        if (action.title) {
            EXPECT_FALSE(g_text.IsMissing(action.title));
        }
    }
    for (int post = 0; post < CPoliticsWindow::kMinisterPosts; ++post) EXPECT_FALSE(g_text.IsMissing(MinisterPositionTextKey(post)));
    for (int slot = 0; slot < CPoliticsWindow::kIdeaSlots; ++slot) EXPECT_FALSE(g_text.IsMissing(NationalIdeaTextKey(slot)));
    for (int tab = 0; tab < kCountryListTabs; ++tab) EXPECT_FALSE(g_text.IsMissing(CountryListTabKey(tab)));
    // The index just past the last tab gives null, which lets a caller notice the end of the tabs.
    EXPECT_EQ(CountryListTabKey(kCountryListTabs), nullptr);
}

TEST_F(PoliticsWindowTest, ChanceColourRunsFromRedToGreen) {
    struct Case {
        int chance;
        SChanceColour colour;
    };
    // Each point of chance moves 2.5 from red to green while blue stays 0. At 40 that makes 250 -
    // 100 = 150 red and 100 green.
    for (const Case& c : {Case{0, {250, 0, 0}}, Case{100, {0, 250, 0}}, Case{40, {150, 100, 0}}}) {
        const SChanceColour got = ChanceColour(c.chance);
        EXPECT_EQ(got.red, c.colour.red);
        EXPECT_EQ(got.green, c.colour.green);
        EXPECT_EQ(got.blue, 0);
    }
    // A country played by a person shows no acceptance chance; the coup's chance is the player's own.
    g_humanPlayerFlags[kPolTarget] = 2;
    // The value -1 stands for "no chance to show". Action 1 gets it as long as a person plays the
    // target, and a chance again once the flag is cleared, whereas action 6 has none even against
    // a country without a human player.
    EXPECT_EQ(ActionDialogChance(1, kCountry, kPolTarget), -1);
    EXPECT_GE(ActionDialogChance(7, kCountry, kPolTarget), 0);
    g_humanPlayerFlags[kPolTarget] = 0;
    EXPECT_GE(ActionDialogChance(1, kCountry, kPolTarget), 0);
    EXPECT_EQ(ActionDialogChance(6, kCountry, kPolTarget), -1);
}

TEST_F(PoliticsWindowTest, WarWarningNamesTheAlliesButNeverTheTarget) {
    m_alliance.GetMembers().AddTail(kPolTarget);
    m_alliance.GetMembers().AddTail(kPolThird);
    Target().alliance = &m_alliance;
    CIWAction dialog(0, kPolTarget, "dip_declare_war.bmp");
    const std::string text = dialog.ContentText();
    EXPECT_NE(text.find(g_text.Lookup("DW_ALLIES")), std::string::npos);
    EXPECT_NE(text.find(CountryNameFromId(kPolThird)), std::string::npos);
    // The target's name may well stand earlier in the warning, so only the part from the allies'
    // heading onwards is searched for it. ContentText reads the alliance at each call, and the
    // last check uses the same dialog to see the heading vanish once the alliance is gone.
    const std::string allies = text.substr(text.find(g_text.Lookup("DW_ALLIES")));
    EXPECT_EQ(allies.find(CountryNameFromId(kPolTarget)), std::string::npos);
    Target().alliance = nullptr;
    EXPECT_EQ(dialog.ContentText().find(g_text.Lookup("DW_ALLIES")), std::string::npos);
}

TEST_F(PoliticsWindowTest, SelectedRowOpensItsDialogAndCancelClosesIt) {
    Select(kPolTarget);
    ChooseAction(6);
    ASSERT_NE(m_window->GetDialog(), nullptr);
    EXPECT_EQ(m_window->GetDialog()->GetType(), 6);
    // The buttons take their places while the window is drawn, so their centres are read after it
    // and not before.
    m_window->Draw(0);
    const CPoint cancel = Centre(*m_window->GetCancelButton());
    EXPECT_EQ(m_window->GetCancelButton()->GetPosition().x, 440);
    Click(cancel.x, cancel.y);
    EXPECT_EQ(m_window->GetDialog(), nullptr);
    // Cancel also clears the selected row. The next tick makes a dialog from a selected row, so
    // one left behind would bring the dialog straight back.
    EXPECT_EQ(m_window->GetActionList()->GetSelected(), nullptr);
    // A row that closes while its dialog is open takes the dialog with it.
    ChooseAction(6);
    ASSERT_NE(m_window->GetDialog(), nullptr);
    // A diplomatic date three days ahead of the clock closes action 6 towards this country. The
    // window notices at the next tick and drops the open dialog. The date is emptied at the end so
    // that the actions are open again.
    m_player->diplomaticdates[kPolTarget] = kPolToday;
    m_player->diplomaticdates[kPolTarget].AddDays(3);
    SendTick(*m_window);
    EXPECT_EQ(m_window->GetDialog(), nullptr);
    m_player->diplomaticdates[kPolTarget] = CGameDate();
}

TEST_F(PoliticsWindowTest, OkCarriesTheActionOut) {
    Select(kPolTarget);
    ChooseAction(14);
    ASSERT_NE(m_window->GetDialog(), nullptr);
    m_window->Draw(0);
    // Cleared after the dialog is open and drawn, so that the single request counted below comes
    // from the click on OK.
    m_recorder.requests.clear();
    const CPoint ok = Centre(*m_window->GetOkButton());
    Click(ok.x, ok.y);
    EXPECT_EQ(Requests(226).size(), 1u);
    EXPECT_EQ(m_window->GetDialog(), nullptr);
}

TEST_F(PoliticsWindowTest, TradeAgreementBandsAndConvoys) {
    Select(kPolTarget);
    CIWOfferTradeAgreementAction dialog(kPolTarget, "gfx\\interface\\dip_offer_trade.bmp");
    // Money and supplies reach just under +100 whatever the surplus.
    EXPECT_FLOAT_EQ(dialog.GetSlider(kResourceMoney)->GetUpperCap(), 0.9999f);
    EXPECT_FLOAT_EQ(dialog.GetSlider(kResourceSupplies)->GetUpperCap(), 0.9999f);
    // A target that blocks money imports keeps the money slider at 0 or below.
    Target().blocked_import[kResourceMoney] = 1.0f;
    dialog.UpdateBands();
    EXPECT_FLOAT_EQ(dialog.GetSlider(kResourceMoney)->GetUpperCap(), 0.5f);
    Target().blocked_import[kResourceMoney] = 0.0f;
    // A resource the target has no surplus of cannot be asked for.
    EXPECT_FLOAT_EQ(dialog.GetSlider(kResourceOil)->GetLowerCap(), 0.5f);
    // Oil 30, metal -45, money 100: 45 / 2 + 1 convoys; money travels without convoys.
    dialog.GetSlider(kResourceOil)->SetValue(30.0f);
    dialog.GetSlider(kResourceMetal)->SetValue(-45.0f);
    dialog.GetSlider(kResourceMoney)->SetValue(100.0f);
    // The larger of the two directions counts, not their sum: oil gives 30 one way and metal 45
    // the other. With whole numbers 45 / 2 is 22, plus 1 makes 23, while a sum of 75 would have
    // given 38. The 100 of money adds nothing.
    EXPECT_EQ(dialog.UpdateConvoysNeeded(), 23);
    // By convoy: OK needs the convoys and the route's legs in free transports, and no blockade.
    dialog.SetRoute(true, false, 2);
    // The route has 2 legs, so the deal needs 23 + 2 = 25 free transports. One fewer refuses it
    // and exactly 25 is enough.
    m_player->transports = 24.0f;
    EXPECT_FALSE(dialog.CanConfirm());
    m_player->transports = 25.0f;
    EXPECT_TRUE(dialog.CanConfirm());
    // The second argument is the blockade. It refuses the deal although the 25 transports are
    // still there.
    dialog.SetRoute(true, true, 2);
    EXPECT_FALSE(dialog.CanConfirm());
    // By land only a non-zero slider counts.
    dialog.SetRoute(false, false, 0);
    EXPECT_TRUE(dialog.CanConfirm());
    for (int i = 0; i < CIWOfferTradeAgreementAction::kSliders; ++i) dialog.GetSlider(i)->SetValue(0.0f);
    EXPECT_FALSE(dialog.CanConfirm());
    // The deal is an agreement of the six amounts without items.
    dialog.GetSlider(kResourceEnergy)->SetValue(-12.5f);
    // Asked for after all six sliders went to 0 and energy alone moved to -12.5, so the deal shows
    // that one amount with its sign, and -1 in every place for an item.
    const CTradeDeal* deal = dialog.GetTradeDeal();
    ASSERT_NE(deal, nullptr);
    EXPECT_TRUE(deal->agreement);
    EXPECT_FLOAT_EQ(deal->energy, -12.5f);
    for (const auto& line : deal->items)
        for (int item : line) EXPECT_EQ(item, -1);
}

TEST_F(PoliticsWindowTest, SendForceListsOwnUnitsLandAirNaval) {
    CVQNavalUnit fleet(kCountry);
    CVQAirUnit air(kCountry);
    CVQLandUnit army(kCountry);
    CVQLandUnit lent(kCountry);
    // The units join the country's list in the order naval, air, land, so the expected order of
    // land, air, naval can come only from the dialog. The second land unit is owned by the player
    // but controlled by the target and therefore is not listed.
    for (CVQUnit* unit : std::initializer_list<CVQUnit*>{&fleet, &air, &army, &lent}) {
        unit->AssignNewID();
        m_player->GetUnitList().AddTail(unit);
    }
    lent.m_controller = kPolTarget;
    CIWSendForceAction dialog(kPolTarget);
    std::vector<CVQID> listed;
    for (auto* node = dialog.GetList()->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CIWUnitInfoSlot*>(node->value)) {
            listed.push_back(row->GetUnitId());
            EXPECT_EQ(row->GetTag(), 1);
        }
    EXPECT_EQ(listed, (std::vector<CVQID>{army.GetID(), air.GetID(), fleet.GetID()}));
    // Nothing is chosen when the dialog opens, so it can't be confirmed. The head of the list is
    // the army, which makes it the chosen unit at place 0 afterwards.
    EXPECT_FALSE(dialog.CanConfirm());
    dialog.GetList()->SetChosen(dialog.GetList()->GetHead());
    EXPECT_EQ(dialog.GetSelectedUnit(0), &army);
    // The units are local to this test. They leave the country's list before they go out of scope,
    // so the list keeps no pointers to them.
    m_player->GetUnitList().RemoveAll();
}

TEST_F(PoliticsWindowTest, AllianceNamesUseCommasColourAndAnd) {
    std::string three;
    // The last argument is a country to leave out, and -1 leaves out none. With three names the
    // first is followed by a comma and the colour mark, and the last is joined by the word for
    // "and". Without the player two names remain, so neither comma nor colour mark appears.
    AppendCountryNames(three, {kCountry, kPolTarget, kPolThird}, -1);
    EXPECT_EQ(three, std::string(CountryNameFromId(kCountry)) + ", \xA7Y" + CountryNameFromId(kPolTarget) +
                         g_text.Lookup("DIAND") + CountryNameFromId(kPolThird));
    std::string two;
    AppendCountryNames(two, {kCountry, kPolTarget, kPolThird}, kCountry);
    EXPECT_EQ(two, std::string(CountryNameFromId(kPolTarget)) + g_text.Lookup("DIAND") + CountryNameFromId(kPolThird));
}

TEST_F(PoliticsWindowTest, LongSentencesWrapIntoRowsOfOneLine) {
    CAllianceMenu menu;
    CFont* font = menu.GetSentenceFont();
    ASSERT_NE(font, nullptr);
    std::string words;
    while (font->GetTextWidth(words.c_str()) < 3 * kAllianceLineWidth) words += "word ";
    menu.AddSentence(words, 3);
    const std::vector<int> frames = menu.RowFrames();
    ASSERT_GE(frames.size(), 3u);
    // The icon belongs to the sentence and not to the line, so only the first row carries frame 3
    // and the rows it wraps into have frame 0. The text is at least three line widths long, so at
    // least three rows must come out.
    EXPECT_EQ(frames[0], 3);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], 0);
    for (const std::string& row : menu.RowTexts()) EXPECT_LT(font->GetTextWidth(row.c_str()), kAllianceLineWidth);
    // A first word as wide as a line leaves the icon's row empty.
    CAllianceMenu wide;
    std::string long_word;
    while (font->GetTextWidth(long_word.c_str()) < kAllianceLineWidth) long_word += "W";
    wide.AddSentence(long_word + " end", 1);
    const std::vector<std::string> rows = wide.RowTexts();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "");
    // The icon stays with the first row even though the text of that row is empty and the long
    // word starts in the second.
    EXPECT_EQ(wide.RowFrames()[0], 1);
}

TEST_F(PoliticsWindowTest, GuaranteesOlderThanSixtyMonthsLeaveTheMenu) {
    const auto guaranteeLines = [&] {
        // The menu is filled anew at each call, because the age of a guarantee is judged while
        // filling. Rows are recognised by the beginning of their text, which leaves the country's
        // name and the rest open.
        auto menu = FillAllianceMenu(kCountry);
        int count = 0;
        for (const std::string& row : menu->RowTexts())
            if (row.rfind(g_text.Lookup("DIGUAR"), 0) == 0) ++count;
        return count;
    };
    CGameDate date = kPolToday;
    // Starts 59 months back, where the guarantee is still listed. Taking off one more month makes
    // exactly 60, and the line is gone, so the limit itself already counts as too old.
    date.AddHours(-59 * static_cast<int64_t>(CGameDate::kHoursPerMonth));
    Relation().guaranteed = date;
    EXPECT_EQ(guaranteeLines(), 1);
    date.AddHours(-static_cast<int64_t>(CGameDate::kHoursPerMonth));
    Relation().guaranteed = date;
    EXPECT_EQ(guaranteeLines(), 0);
}

TEST_F(PoliticsWindowTest, SpyRankingPutsTheHigherIdFirstOnEqualPriority) {
    int priorities[444] = {};
    priorities[5] = 3;
    priorities[9] = 3;
    priorities[20] = 7;
    // Rank 1 goes to the highest priority, here the 7 of country 20. Countries 5 and 9 tie at 3,
    // and the higher id 9 comes second, so no two countries share a rank. A country with priority
    // 0 has rank 0, which means unranked, and is left out of the count of 3.
    EXPECT_EQ(SpyPriorityRank(priorities, 20), 1);
    EXPECT_EQ(SpyPriorityRank(priorities, 9), 2);
    EXPECT_EQ(SpyPriorityRank(priorities, 5), 3);
    EXPECT_EQ(SpyPriorityRank(priorities, 6), 0);
    EXPECT_EQ(CountPrioritisedCountries(priorities), 3);
}

TEST_F(PoliticsWindowTest, PanelAsksForAPriorityOncePerEmptySum) {
    CIWCountryDetailedInformation panel(kPolTarget);
    // Drawing happens every frame, so the panel has to remember that it already asked. Five
    // drawings with a sum of 0 send one request; without that memory they would send five.
    for (int frame = 0; frame < 5; ++frame) panel.DrawMode(kIntelligenceMode);
    EXPECT_EQ(panel.GetPriorityRequests(), 1);
    EXPECT_EQ(Requests(478).size(), 1u);
    // Once the sum changed and fell back to 0, one more request.
    m_player->spy_priority[kCountry] = 1;
    // This drawing lets the panel see the sum at 1. Had the value gone up and down between two
    // drawings, the panel would not have noticed a change and would not ask again. Of the two
    // drawings that follow at 0, just the first asks.
    panel.DrawMode(kIntelligenceMode);
    m_player->spy_priority[kCountry] = 0;
    panel.DrawMode(kIntelligenceMode);
    panel.DrawMode(kIntelligenceMode);
    EXPECT_EQ(panel.GetPriorityRequests(), 2);
}

// An intelligence row shows the spy count as the frame of the strip the spies' state picks
// (sleeping before a mission under way before idle) at (x + 145, y), and the priority as the
// priority strip's frame at (x + 182, y); a value past a strip shows its last frame.
TEST_F(PoliticsWindowTest, IntelligenceRowsShowTheirFiguresAsFramesOfTheDigitStrips) {
    struct Case {
        const char* what;
        bool sleeping;
        int mission, spies, priority;
        CVQPlayer::ESpyDigits strip;
        int spyFrame, priorityFrame;
    };
    const Case cases[] = {
        {"idle", false, 0, 42, 7, CVQPlayer::kSpiesIdle, 42, 7},
        {"on a mission", false, 6, 3, 10, CVQPlayer::kSpiesOnMission, 3, 10},
        {"sleeping on a mission", true, 6, 100, 0, CVQPlayer::kSpiesSleeping, 100, 0},
        {"past the strips", false, 0, 250, 12, CVQPlayer::kSpiesIdle, 100, 10},
    };
    // Each strip holds one frame per value and fits between its place and the next button of
    // the row (the plus button 22 pixels on, the minus button 24), within the row's height.
    const struct {
        CVQPlayer::ESpyDigits strip;
        int frames, room;
    } strips[] = {{CVQPlayer::kSpiesOnMission, 101, 22},
                  {CVQPlayer::kSpiesIdle, 101, 22},
                  {CVQPlayer::kSpiesSleeping, 101, 22},
                  {CVQPlayer::kSpyPriority, 11, 24}};
    for (const auto& s : strips) {
        const CSprite* strip = m_player->GetSpyDigits(s.strip);
        ASSERT_NE(strip, nullptr) << s.strip;
        ASSERT_NE(strip->GetImage(), nullptr) << s.strip;
        EXPECT_EQ(strip->GetFrameCount(), s.frames) << s.strip;
        // The frames must divide the picture without a remainder, since a leftover pixel would
        // shift the later figures. The spy strips need 101 frames for 0 to 100 and the priority
        // strip 11 for 0 to 10, which is why 250 spies show frame 100 and a priority of 12 shows
        // frame 10.
        EXPECT_EQ(strip->GetFrameWidth() * s.frames, strip->GetImage()->GetWidth()) << s.strip;
        EXPECT_LE(strip->GetFrameWidth(), s.room) << s.strip;
        EXPECT_LE(strip->GetImage()->GetHeight(), 24) << s.strip;
    }
    constexpr int kRowX = 300, kRowY = 200;
    // The pixels of a figure's box: 21 x 14 from its corner.
    auto box = [](int x, int y) {
        std::vector<uint32_t> pixels;
        for (int j = 0; j < 14; ++j)
            for (int i = 0; i < 21; ++i) pixels.push_back(g_backBuffer->GetPixel(x + i, y + j));
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite* spyStrip = m_player->GetSpyDigits(c.strip);
        CSprite* priorityStrip = m_player->GetSpyDigits(CVQPlayer::kSpyPriority);
        ASSERT_NE(spyStrip, nullptr) << "the sample world's strip";
        ASSERT_NE(priorityStrip, nullptr);
        // The wanted figures are drawn straight from the strips on an empty ground and read back
        // as pixels, then the row is drawn on an equally empty ground at the same place. Comparing
        // both boxes checks strip, frame and position in one go. The row has to set the frames
        // itself, as it uses the player's same strips.
        g_backBuffer->Fill(0);
        spyStrip->SetFrame(c.spyFrame);
        spyStrip->MoveAndDraw(kRowX + 145, kRowY);
        priorityStrip->SetFrame(c.priorityFrame);
        priorityStrip->MoveAndDraw(kRowX + 182, kRowY);
        const std::vector<uint32_t> spiesWanted = box(kRowX + 145, kRowY);
        const std::vector<uint32_t> priorityWanted = box(kRowX + 182, kRowY);

        m_player->spyFriendly[kPolTarget] = c.sleeping;
        m_player->spy_mission[kPolTarget] = c.mission;
        m_player->NumberOfSpies[kPolTarget] = c.spies;
        m_player->spy_priority[kPolTarget] = c.priority;
        CIWCountryInfoSlot row(kPolTarget, kIntelligenceMode);
        row.SetPosition(kRowX, kRowY);
        g_backBuffer->Fill(0);
        row.Draw(0);
        // Compares the whole boxes as one yes or no, so a failure does not print the 21 x 14 = 294
        // pixels of each side.
        EXPECT_TRUE(box(kRowX + 145, kRowY) == spiesWanted);
        EXPECT_TRUE(box(kRowX + 182, kRowY) == priorityWanted);
    }
    m_player->spyFriendly[kPolTarget] = false;
    m_player->spy_mission[kPolTarget] = 0;
    m_player->NumberOfSpies[kPolTarget] = 0;
    m_player->spy_priority[kPolTarget] = 0;
}

TEST_F(PoliticsWindowTest, PriorityButtonsWorkOnlyInTheIntelligenceRows) {
    for (int mode : {kPoliticsMode, kIntelligenceMode}) {
        SCOPED_TRACE(mode);
        m_recorder.requests.clear();
        CIWCountryInfoSlot row(kPolTarget, mode);
        // The buttons where the intelligence drawing puts them; the politics rows have none.
        EXPECT_EQ(row.GetPlusButton() != nullptr, mode == kIntelligenceMode);
        // A politics row has no plus button, so this fixed point near the other case's button is
        // clicked instead. The click must then send nothing, while in the intelligence row it
        // sends one request.
        CPoint at(205, 205);
        if (CVQBtn* plus = row.GetPlusButton()) {
            plus->SetPosition(200, 200);
            at = Centre(*plus);
        }
        Press(row, at.x, at.y);
        Release(row, at.x, at.y);
        EXPECT_EQ(Requests(478).size(), mode == kIntelligenceMode ? 1u : 0u);
    }
}

TEST_F(PoliticsWindowTest, TreatyRowSignsAndFrames) {
    CVQTreaty treaty;
    treaty.AssignNewID();
    treaty.m_country1 = kCountry;
    treaty.m_country2 = kPolTarget;
    treaty.m_amounts[kResourceOil] = 5.0f;
    treaty.m_amounts[kResourceMoney] = -3.0f;
    treaty.m_active = true;
    CIWTreatyInfoSlot row(treaty.GetID());
    float amounts[6] = {};
    // The amounts are given from the player's side. As first country of the treaty he sees the
    // stored signs turned round, so oil 5 becomes -5 and money -3 becomes 3; as second country he
    // sees them as they are stored.
    ASSERT_TRUE(row.GetPlayerAmounts(amounts));
    EXPECT_FLOAT_EQ(amounts[kResourceOil], -5.0f);
    EXPECT_FLOAT_EQ(amounts[kResourceMoney], 3.0f);
    treaty.m_country1 = kPolTarget;
    treaty.m_country2 = kCountry;
    ASSERT_TRUE(row.GetPlayerAmounts(amounts));
    EXPECT_FLOAT_EQ(amounts[kResourceOil], 5.0f);
    struct Case {
        float value;
        int frame;
    };
    for (const Case& c : {Case{0.5f * 9.0f, 4}, Case{1.0f * 9.0f, 9}, Case{3.9f * 0.25f, 0}, Case{40.0f * 0.25f, 9},
                          Case{-2.0f, 0}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.value);
        // The value is cut down to a whole frame and held between 0 and 9: 4.5 gives 4, 0.975
        // gives 0, 10 gives 9 and -2 gives 0. NaN gives 0 too, which needs its own care because a
        // comparison with NaN is false and an ordinary limit check can let it through.
        EXPECT_EQ(StripFrame(c.value), c.frame);
    }
    treaty.m_active = false;
    ASSERT_NE(row.GetRollOverText(0, 0), nullptr);
    EXPECT_STREQ(row.GetRollOverText(0, 0), g_text.Lookup("NEG_TA_INACTIVE"));
}

TEST_F(PoliticsWindowTest, MinisterPostsZeroAndOneNeverOpenThePopup) {
    EXPECT_FALSE(HasReplacementMinister(0));
    EXPECT_FALSE(HasReplacementMinister(1));
    // An empty post opens the pop-up with nobody to choose; Cancel closes it.
    Select(kCountry);
    // The post is empty in this world, so the list has no rows, but the pop-up opens all the same.
    // It has to be drawn before its Cancel button is clicked, since the click is aimed at the
    // button's place.
    m_window->OpenMinisterReplacement(4);
    ASSERT_NE(m_window->GetReplacement(), nullptr);
    EXPECT_TRUE(m_window->GetReplacement()->GetList()->IsEmpty());
    m_window->Draw(0);
    const CPoint cancel = Centre(*m_window->GetReplacement()->GetCancel());
    Click(cancel.x, cancel.y);
    EXPECT_EQ(m_window->GetReplacement(), nullptr);
}

TEST_F(PoliticsWindowTest, IdeasOfCategoryThreeSuitEverySlot) {
    // g_ideas is global, so the full list is copied first and put back at the end. Candidates are
    // pointers to ideas, and they must not be used after the list has been assigned again.
    std::vector<CMinisterPersonality> saved = g_ideas;
    g_ideas.clear();
    CMinisterPersonality any;
    any.isIdea = true;
    any.position = kNoIdeaSlot;
    any.personalityString = "any_slot";
    CMinisterPersonality second;
    second.isIdea = true;
    second.position = 1;
    second.personalityString = "second_slot";
    g_ideas = {any, second};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const auto candidates = IdeaCandidates(slot, nullptr);
        // Slot 1 suits both ideas, the other slots only the one that is tied to none. That idea
        // stands first in the list and stays first among the candidates.
        EXPECT_EQ(candidates.size(), slot == 1 ? 2u : 1u);
        EXPECT_EQ(candidates.front()->personalityString, "any_slot");
    }
    // The idea now in office is named by its address inside g_ideas, so the pointer has to come
    // from the list itself and not from the local copy.
    EXPECT_EQ(IdeaCandidates(1, &g_ideas[0]).size(), 1u) << "the current idea is left out";
    g_ideas = saved;
}

TEST_F(PoliticsWindowTest, ButtonOpensTheWindowOnTheMapOwnerAndAnAgreementDialog) {
    CProvinceFixture map(4);
    map[3].owner = map[3].controller = &Target();
    g_selectedProvince = 3;
    m_player->OnButton(4);
    ASSERT_EQ(m_player->m_activeWindowNumber, CPoliticsWindow::kWindowNumber);
    EXPECT_EQ(m_window->GetSelectedCountry(), kPolTarget);
    EXPECT_EQ(g_selectedProvince, 0) << "the map selection is cleared";
    // The trade agreement dialog at its place, OK under it once a slider moved.
    ChooseAction(21);
    auto* offer = dynamic_cast<CIWOfferTradeAgreementAction*>(m_window->GetDialog());
    ASSERT_NE(offer, nullptr);
    // Sets a route without convoys, blockade or legs, so that the OK button depends on the sliders
    // alone and not on the small map or the player's transports.
    offer->SetRoute(false, false, 0);
    m_window->Draw(0);
    EXPECT_EQ(offer->GetPosition().x, 416);
    EXPECT_EQ(offer->GetPosition().y, 104);
    EXPECT_EQ(m_window->GetOkButton()->GetPosition().x, 700);
    EXPECT_EQ(m_window->GetOkButton()->GetPosition().y, 354);
    EXPECT_EQ(m_window->GetCancelButton()->GetPosition().x, 440);
    // The OK button is switched on and off by the tick, so one is sent before each look at it:
    // first with all sliders at 0, then with money at 10.
    SendTick(*m_window);
    EXPECT_TRUE(m_window->GetOkButton()->IsDisabled()) << "nothing offered yet";
    offer->GetSlider(kResourceMoney)->SetValue(10.0f);
    SendTick(*m_window);
    EXPECT_FALSE(m_window->GetOkButton()->IsDisabled());
    // The dialog's picture is on the back buffer where the window keeps it.
    ASSERT_NE(g_backBuffer, nullptr);
    // One pixel just inside the dialog's corner is compared with one 40 pixels to its left. They
    // only have to differ, which leaves the exact colours to the screenshot test.
    const uint32_t corner = g_backBuffer->GetPixel(416 + 2, 104 + 2);
    const uint32_t outside = g_backBuffer->GetPixel(416 - 40, 104 + 2);
    EXPECT_NE(corner, outside);
    m_recorder.requests.clear();
    const CPoint ok = Centre(*m_window->GetOkButton());
    Click(ok.x, ok.y);
    EXPECT_EQ(Requests(_CVQEVT_DIPLOMATIC_EVENT_).size(), 1u) << "the proposal went to the target";
    map[3].owner = map[3].controller = nullptr;
}

// The window on screen: the influence dialog at its place with OK and Cancel under it, saved
// as a screenshot and read back at chosen pixels. Set VQ_POLITICS_PICTURE=<file> to keep a copy.
TEST_F(PoliticsWindowTest, ScreenshotShowsTheDialogWithItsButtons) {
    m_player->OnButton(4);
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);
    Select(kPolTarget);
    ChooseAction(6);
    ASSERT_NE(m_window->GetDialog(), nullptr);
    // Anything drawn earlier is wiped, so the colours found in the screenshot come from this one
    // drawing of the window.
    g_backBuffer->Fill(0);
    m_window->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    // Keeping a copy is optional and has no part in the checks. Without the variable the picture
    // stays in the test folder, and an older copy under the given name is overwritten.
    if (const char* keep = std::getenv("VQ_POLITICS_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };
    // The sample world's colours (tools/gfx/widgets.txt): the dialog's near-black ground inside its
    // bevel, the generic buttons' bevel face.
    constexpr uint32_t kGround = RgbOf(8, 7, 5), kButtonFace = RgbOf(150, 138, 108);
    // The point lies 8 pixels in and 158 down from the dialog's corner, on its plain ground. The
    // second point, 30 pixels left of the dialog, must not have that colour, or a window filled
    // with the same colour would pass.
    EXPECT_EQ(at(416 + 8, 104 + 8 + 150), kGround) << "the dialog at (416, 104)";
    EXPECT_NE(at(416 - 30, 104 + 150), kGround) << "left of the dialog lies the window's frame";
    const CPoint ok = m_window->GetOkButton()->GetPosition();
    const CPoint cancel = m_window->GetCancelButton()->GetPosition();
    EXPECT_EQ(ok.x, 700);
    EXPECT_EQ(ok.y, 354);
    EXPECT_EQ(cancel.x, 440);
    EXPECT_EQ(at(ok.x + 3, ok.y + 12), kButtonFace);
    EXPECT_EQ(at(cancel.x + 3, cancel.y + 12), kButtonFace);
}

// The confirmation box on screen: "My Lord!" at the top, the question from row 50, the two
// warning lines below it, then OK (right) and Cancel (left); nothing between question and warnings.
TEST_F(PoliticsWindowTest, ConfirmationBoxStacksHeadingQuestionWarningsAndButtons) {
    // Made by hand and not given to a window, so the test draws it directly and deletes it at the
    // end.
    auto* dialog = new CConfirmDialog(kConfirmDisband, *m_player, "Disband the division?");
    g_backBuffer->Fill(0);
    dialog->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    if (const char* keep = std::getenv("VQ_CONFIRM_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    const int x = dialog->GetX();
    const int y = dialog->GetY();
    const int h = dialog->GetQuestionHeight();
    ASSERT_GT(h, 0);
    constexpr uint32_t kWhite = RgbOf(255, 255, 255), kButtonFace = RgbOf(150, 138, 108);
    // Counts the pure white pixels in a band of rows, with 16 pixels left out at the side so that
    // the frame is not counted. Text in a band gives a count above 0, and a band that should be
    // free gives exactly 0.
    auto whiteIn = [&](int top, int bottom) {
        int count = 0;
        for (int row = top; row < bottom; ++row)
            for (int column = x + 16; column < x + 304; ++column) count += Rgb(&shot, column, row) == kWhite ? 1 : 0;
        return count;
    };
    EXPECT_GT(whiteIn(y + 18, y + 42), 0) << "heading";
    EXPECT_GT(whiteIn(y + 50, y + 50 + h), 0) << "question";
    // Everything below the question moves with its height h. The free band runs from y + h + 52 to
    // y + h + 67, and the first warning is looked for from y + h + 70 on, so a longer question has
    // to push both down together.
    EXPECT_EQ(whiteIn(y + 50 + h + 2, y + h + 68), 0) << "gap";
    EXPECT_GT(whiteIn(y + h + 70, y + h + 84), 0) << "first warning";
    EXPECT_GT(whiteIn(y + h + 84, y + h + 90), 0) << "second warning";
    for (auto* node = dialog->GetButtons()->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        ASSERT_NE(button, nullptr);
        const CPoint at = button->GetPosition();
        // The buttons' positions are relative to the dialog, so its own corner is added before a
        // pixel is read from the screenshot.
        EXPECT_EQ(Rgb(&shot, x + at.x + 3, y + at.y + 12), kButtonFace) << button->GetId();
    }
    delete dialog;
}

TEST_F(PoliticsWindowTest, CountryListIsSortedByNameWithTheSelectionMarked) {
    CCountryListBox list;
    FillCountryList(list, 0, kPolTarget, kPoliticsMode);
    std::vector<int> ids;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        ids.push_back(static_cast<CIWCountryInfoSlot*>(node->value)->GetCountryId());
    EXPECT_EQ(ids.size(), 3u) << "the player and the two others";
    // Looking at neighbours is enough to prove the whole order. Names are compared without regard
    // to case, and equal names fall back on the lower id, which leaves one possible order.
    for (size_t i = 1; i < ids.size(); ++i) {
        const int order = strcasecmp(CountryNameFromId(ids[i - 1]), CountryNameFromId(ids[i]));
        EXPECT_TRUE(order < 0 || (order == 0 && ids[i - 1] < ids[i])) << ids[i - 1] << " before " << ids[i];
    }
    EXPECT_EQ(SelectedCountryOf(list), kPolTarget);
    // A tab that admits none of them leaves the list empty.
    FillCountryList(list, 1, kPolTarget, kPoliticsMode);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(SelectedCountryOf(list), -1);
}

TEST_F(PoliticsWindowTest, MinusRaisesTheStoredPolicyValue) {
    Select(kCountry);
    m_player->policy->interventionism = 5;
    m_window->Draw(0);
    SendTick(*m_window);
    CVQBtn* minus = m_window->GetMinusButton(6);
    ASSERT_FALSE(minus->IsDisabled());
    // The slider runs against the stored value: a value of 5 is shown at 9 - 5 = 4. Pushing the
    // slider down with the minus button therefore asks for the stored value 6.
    EXPECT_FLOAT_EQ(m_window->GetSlider(6)->GetValue(), 4.0f) << "the slider shows 9 minus the value";
    m_recorder.requests.clear();
    const CPoint at = Centre(*minus);
    Click(at.x, at.y);
    const auto requests = Requests(_CVQEVT_REQ_CHANGE_POLICY_);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].I32(Rec::kPolicySlider), 6);
    EXPECT_EQ(requests[0].I32(Rec::kPolicyValue), 6);
    EXPECT_EQ(requests[0].I32(Rec::kPolicyCountry), kCountry);
    // A foreign country's sliders have no buttons.
    Select(kPolTarget);
    m_window->Draw(0);
    // The buttons are not destroyed for a foreign country but placed at a negative x, off the
    // screen, where they can't be clicked.
    EXPECT_LT(m_window->GetMinusButton(6)->GetPosition().x, 0);
}

TEST_F(PoliticsWindowTest, AppointingAMinisterCostsDissentAnIdeaDoesNot) {
    CMinister minister;
    minister.AssignNewID();
    minister.country = kCountry;
    m_player->dissent = 10.0f;
    CIWMinisterSlot row(minister.GetID(), 4);
    // Choosing only posts the appointment; the post, the last appointed minister and the dissent
    // change when the scheduler runs. The dissent goes from 10 to 11 for the minister and stays at
    // 11 after the idea.
    row.Choose();
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_player->ministers[4], minister.GetID());
    EXPECT_EQ(m_player->m_lastAppointedMinister, minister.GetID());
    EXPECT_FLOAT_EQ(m_player->dissent, 11.0f);
    CMinisterPersonality idea;
    idea.isIdea = true;
    idea.position = 1;
    idea.personalityString = "no_idea_of_the_tables";
    CIWMinisterSlot ideaRow(&idea, 1);
    ideaRow.Choose();
    g_scheduler.RunAllDue();
    EXPECT_FLOAT_EQ(m_player->dissent, 11.0f);
    // Takes the local minister's id out of the post, since the minister itself ends with this
    // test.
    m_player->ministers[4] = CVQID();
}

TEST_F(PoliticsWindowTest, OpeningOnAnOccupiedCapitalShowsItsController) {
    CProvinceFixture map(4);
    // Province 3 belongs to the target; the third country holds it as its capital.
    map[3].owner = &Target();
    map[3].controller = &m_others[1];
    // As capital of the country that holds it, province 3 stands for its controller and not for
    // its owner. Once the capital is moved to province 2, the same province leads to the owner
    // again.
    m_others[1].capital = 3;
    g_selectedProvince = 3;
    m_player->OnButton(4);
    EXPECT_EQ(m_window->GetSelectedCountry(), kPolThird);
    // Held by the third country but not its capital: the owner is shown.
    m_player->ShowWindow(0);
    m_others[1].capital = 2;
    g_selectedProvince = 3;
    m_player->OnButton(4);
    EXPECT_EQ(m_window->GetSelectedCountry(), kPolTarget);
    map[3].owner = map[3].controller = nullptr;
    m_others[1].capital = 0;
}

// ---- The deal ----------------------------------------------------------------------------------------

class PoliticsDealTest : public PoliticsWindowTest {
public:
    // The base goes first because it makes the player whom the provinces point to. Ownership is
    // written twice, in the provinces and in the player's own list, and both have to agree. The
    // alliance flag is likewise set in both directions.
    void SetUp() override {
        PoliticsWindowTest::SetUp();
        m_map = std::make_unique<CProvinceFixture>(10);
        // The player owns and holds provinces 1 (its capital) to 7; they are allied with the target.
        m_player->capital = 1;
        for (int id = 1; id <= 7; ++id) {
            (*m_map)[id].owner = (*m_map)[id].controller = m_player.get();
            m_player->ownedprovinces.push_back(id);
        }
        Relation().allied = 1;
        Target().GetRelation(kCountry).allied = 1;
    }
    // Undoes the set-up in reverse: the provinces let go of the player, the map is freed, and only
    // then does the base take the player down.
    void TearDown() override {
        for (int id = 1; id <= 7; ++id) (*m_map)[id].owner = (*m_map)[id].controller = nullptr;
        m_player->ownedprovinces.clear();
        m_map.reset();
        PoliticsWindowTest::TearDown();
    }
    // Gives the values of the deal's entries in their order; rows that are no entries are passed
    // over.
    static std::vector<int> DealValues(const CIWTradeSide& side) {
        std::vector<int> values;
        for (auto* node = side.GetDeal()->GetHeadNode(); node; node = node->next)
            if (const auto* entry = dynamic_cast<const CNegEntry*>(node->value)) values.push_back(entry->GetValue());
        return values;
    }
    // Returns null when the value is not on offer. The tests use that to show that an item is
    // withheld, and otherwise have to check the result before clicking it.
    static CNegEntry* Item(const CIWTradeSide& side, int value) {
        for (auto* node = side.GetItems()->GetHeadNode(); node; node = node->next)
            if (auto* entry = dynamic_cast<CNegEntry*>(node->value); entry && entry->GetValue() == value) return entry;
        return nullptr;
    }
    std::unique_ptr<CProvinceFixture> m_map;
};

TEST_F(PoliticsDealTest, EmptyDealIsAllEmptyAndAmountsArePlayerMinusTarget) {
    CIWNegotiationsAction dialog(kPolTarget);
    const CTradeDeal* empty = dialog.GetTradeDeal();
    for (const auto& line : empty->items)
        for (int item : line) EXPECT_EQ(item, -1);
    EXPECT_FALSE(empty->agreement);
    EXPECT_FLOAT_EQ(empty->money, 0.0f);
    // Sliders: supplies, oil, energy, rare materials, metal, money.
    dialog.GetPlayerSide()->GetSlider(1)->SetValue(40.0f);
    dialog.GetTargetSide()->GetSlider(1)->SetValue(15.0f);
    dialog.GetPlayerSide()->GetSlider(5)->SetValue(20.0f);
    dialog.GetTargetSide()->GetSlider(5)->SetValue(20.0f);
    const CTradeDeal* deal = dialog.GetTradeDeal();
    EXPECT_FLOAT_EQ(deal->oil, 25.0f);
    EXPECT_FLOAT_EQ(deal->money, 0.0f);
}

TEST_F(PoliticsDealTest, SixthProvinceIsRefusedWhileATechnologyStillGoesIn) {
    CIWNegotiationsAction dialog(kPolTarget);
    CIWTradeSide& side = *dialog.GetPlayerSide();
    ASSERT_TRUE(side.IsTabEnabled(0));
    side.ShowTab(0);
    // Provinces 2 to 7: the capital is never offered.
    EXPECT_EQ(Item(side, 1), nullptr);
    for (int id = 2; id <= 7; ++id) {
        CNegEntry* entry = Item(side, id);
        ASSERT_NE(entry, nullptr) << id;
        entry->Click();
    }
    // A deal takes five entries of one kind from a side. The clicks on 2 to 6 fill the places, and
    // the click on 7 leaves the entry where it is.
    EXPECT_EQ(DealValues(side), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_NE(Item(side, 7), nullptr) << "the sixth stays on offer";
    auto* technology = new CNegEntry(side.GetItems(), side.GetDeal(), "Radar", 4711, 0, CNegEntry::kTechnology, &side);
    InsertNegEntry(*side.GetItems(), technology);
    EXPECT_EQ(technology->Click(), kEventConsumed);
    EXPECT_TRUE(technology->IsInDeal());
    const CTradeDeal* deal = dialog.GetTradeDeal();
    // Each kind has its own line of places. Province 6 sits in the last place of the first line,
    // and the technology goes to the first place of the third line, which is why the full line of
    // provinces did not stop it.
    EXPECT_EQ(deal->items[0][4], 6);
    EXPECT_EQ(deal->items[2][0], 4711);
}

TEST_F(PoliticsDealTest, ProvinceTakenOutOnAHiddenTabComesBackWithItsTab) {
    CIWNegotiationsAction dialog(kPolTarget);
    CIWTradeSide& side = *dialog.GetPlayerSide();
    side.ShowTab(0);
    Item(side, 3)->Click();
    ASSERT_EQ(DealValues(side), std::vector<int>{3});
    // Leaves the provinces tab, so its items are not on show when the province is taken out of the
    // deal. The drawing after it gives the deal's row the place at which the click is aimed.
    side.ShowTab(CIWTradeSide::kResourcesTab);
    dialog.Draw(0);
    const CNewListBoxEntry* row = side.GetDeal()->GetHead();
    ASSERT_NE(row, nullptr);
    const int x = row->GetX() + 5;
    const int y = row->GetY() + 5;
    // The click goes through the dialog: the entry leaves the deal and is deleted after the list
    // finished with the event; the dialog never confirms on it.
    EXPECT_EQ(Release(dialog, x, y), 0);
    // The row pointer from above must not be used from here on, since its entry has been deleted.
    // The province is found again only after ShowTab has filled the items anew.
    EXPECT_TRUE(DealValues(side).empty());
    side.ShowTab(0);
    EXPECT_NE(Item(side, 3), nullptr);
}

TEST_F(PoliticsDealTest, ProvincesTabNeedsAllianceAndLandBeyondTheCapital) {
    {
        CIWNegotiationsAction dialog(kPolTarget);
        EXPECT_TRUE(dialog.GetPlayerSide()->IsTabEnabled(0));
    }
    // Whether the tab is enabled is looked at in a new dialog after each change, and the scopes
    // close one dialog before the next is made. Taking back the alliance on the target's side
    // alone is enough to shut the tab.
    Target().GetRelation(kCountry).allied = 0;
    {
        CIWNegotiationsAction dialog(kPolTarget);
        EXPECT_FALSE(dialog.GetPlayerSide()->IsTabEnabled(0));
    }
    Target().GetRelation(kCountry).allied = 1;
    // With the capital as the only province nothing could be offered, so the tab is shut although
    // the alliance holds again.
    m_player->ownedprovinces = {1};
    {
        CIWNegotiationsAction dialog(kPolTarget);
        EXPECT_FALSE(dialog.GetPlayerSide()->IsTabEnabled(0));
    }
}

// ---- Peace --------------------------------------------------------------------------------------------

class PoliticsPeaceTest : public PoliticsDealTest {
public:
    // Turns the allied world of the base into a war. The war exists as an object with the player
    // attacking and the target defending, and as a flag in both relations, and the two records
    // have to agree for the peace dialog to find what it needs.
    void SetUp() override {
        PoliticsDealTest::SetUp();
        Relation().allied = 0;
        Target().GetRelation(kCountry).allied = 0;
        // The target owns 8 (its capital) and 9.
        Target().capital = 8;
        for (int id : {8, 9}) {
            (*m_map)[id].owner = (*m_map)[id].controller = &Target();
            Target().ownedprovinces.push_back(id);
        }
        m_war = std::make_unique<CVQWar>();
        m_war->GetAttackers().GetMembers().AddTail(kCountry);
        m_war->GetDefenders().GetMembers().AddTail(kPolTarget);
        m_war->GetAttackers().m_warSide = m_war->GetDefenders().m_warSide = true;
        m_global.wars.AddTail(m_war.get());
        Relation().war = 1;
        Target().GetRelation(kCountry).war = 1;
    }
    void TearDown() override {
        // The global list holds a plain pointer to the war, so it is emptied before m_war frees
        // the object. A test may already have emptied it, which does no harm here.
        m_global.wars.RemoveAll();
        m_war.reset();
        for (int id : {8, 9}) (*m_map)[id].owner = (*m_map)[id].controller = nullptr;
        Target().ownedprovinces.clear();
        PoliticsDealTest::TearDown();
    }
    std::unique_ptr<CVQWar> m_war;
};

TEST_F(PoliticsPeaceTest, DemandListsTheTargetsLandButItsCapital) {
    CIWPeaceAction dialog(kPolTarget);
    EXPECT_EQ(dialog.GetMode(), 0);
    EXPECT_FALSE(dialog.UsesStandardButtons());
    EXPECT_TRUE(dialog.WideOkButton());
    dialog.ChooseTribute(true);
    EXPECT_EQ(dialog.GetMode(), 1);
    std::vector<int> candidates;
    for (auto* node = dialog.GetCandidates()->GetHeadNode(); node; node = node->next)
        candidates.push_back(static_cast<CVQSpoil*>(node->value)->GetProvinceId());
    // The target owns 8 and 9, and its capital 8 is not up for demand, so 9 alone remains. The
    // other way round the player's seven provinces less his capital make 6. The new owner turns
    // with the direction of the tribute.
    EXPECT_EQ(candidates, std::vector<int>{9});
    EXPECT_EQ(dialog.NewOwnerOf(9), kCountry);
    // Offering: the player's own land but its capital, to the target.
    dialog.ChooseTribute(false);
    EXPECT_EQ(dialog.GetCandidates()->GetCount(), 6);
    EXPECT_EQ(dialog.NewOwnerOf(2), kPolTarget);
}

// The player's status line follows the dialog: negotiating, then offering or demanding tribute.
TEST_F(PoliticsPeaceTest, TheStatusLineNamesThePeaceBeingMade) {
    const auto both = [](const char* key) {
        return std::array<std::string, 2>{g_text.Lookup(key), g_text.Lookup(key)};
    };
    m_player->SetStatusTexts("before", "before");
    CIWPeaceAction dialog(kPolTarget);
    EXPECT_EQ(m_player->GetStatusTexts(), both("DIPPEACE"));
    dialog.ChooseTribute(false);
    EXPECT_EQ(m_player->GetStatusTexts(), both("POOFFER"));
    dialog.ChooseTribute(true);
    EXPECT_EQ(m_player->GetStatusTexts(), both("PODEMAND"));
    // Makes sure that two of the texts really differ. If they were the same, the checks above
    // would pass even though the status line never changed.
    EXPECT_NE(both("DIPPEACE"), both("PODEMAND"));
}

TEST_F(PoliticsPeaceTest, ThereAndBackLeavesTheOfferAsItWas) {
    CIWPeaceAction dialog(kPolTarget);
    dialog.ChooseTribute(false);
    dialog.ChooseProvince(4);
    // The list is copied and not held by reference, so that it keeps the state with province 4
    // alone while 5 goes in and comes out again.
    const std::vector<int32_t> provinces = dialog.GetPeaceOffer()->m_provinces;
    const int total = dialog.GetPeaceOffer()->m_total;
    EXPECT_EQ(provinces, std::vector<int32_t>{4});
    dialog.ChooseProvince(5);
    dialog.ReturnProvince(5);
    EXPECT_EQ(dialog.GetPeaceOffer()->m_provinces, provinces);
    EXPECT_EQ(dialog.GetPeaceOffer()->m_total, total);
    // The new owners run alongside the provinces, one for each. After 5 was returned one entry
    // must be left in both lists; otherwise a province would be paired with the wrong owner.
    EXPECT_EQ(dialog.GetPeaceOffer()->m_newOwners, std::vector<int32_t>{kPolTarget});
}

// A click on the own shield sets the country apart and only computes the score again: what the
// player composed stays.
TEST_F(PoliticsPeaceTest, AShieldClickKeepsTheComposedTerms) {
    CIWPeaceAction dialog(kPolTarget);
    dialog.ChooseTribute(true);
    dialog.ChooseProvince(9);
    ASSERT_EQ(dialog.GetPeaceOffer()->m_provinces, std::vector<int32_t>{9});
    dialog.Draw(0);  // the shields take their places
    // The point lies where the drawing above has put the player's own shield. Press and release go
    // to the same place, as a click needs both.
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, 436, 124);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, 436, 124);
    dialog.HandleEvent(&press);
    dialog.HandleEvent(&release);
    EXPECT_EQ(dialog.GetPeaceOffer()->m_provinces, std::vector<int32_t>{9});
}

TEST_F(PoliticsPeaceTest, TotalIsTheRowsPlusTheTickedTerms) {
    CIWPeaceAction dialog(kPolTarget);
    dialog.ChooseTribute(true);
    dialog.ChooseProvince(9);
    const auto* row = static_cast<CVQSpoil*>(dialog.GetChosen()->GetHead());
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->GetValue(), 1);
    dialog.SetTerm(0, true);
    dialog.SetTerm(1, true);
    dialog.SetTerm(2, true);
    // The three terms are worth 50, 20 and 70, together 140, on top of the value of the one chosen
    // row. The row's own value is read from the list instead of being written here, since it
    // depends on the province.
    EXPECT_EQ(dialog.GetPeaceOffer()->m_total, row->GetValue() + 50 + 20 + 70);
    EXPECT_TRUE(dialog.GetPeaceOffer()->m_demanding);
    EXPECT_EQ(dialog.GetPeaceOffer()->m_from, kCountry);
    EXPECT_EQ(dialog.GetPeaceOffer()->m_to, kPolTarget);
}

// A demanded province the player occupies is worth in its row what the total counts for it: its
// worth to the target that owns it and gives it up (twice what it is worth to the player here).
TEST_F(PoliticsPeaceTest, AnOccupiedProvinceIsWorthInItsRowWhatTheTotalCounts) {
    (*m_map)[9].points = 10;  // worth 25: 8 to its nation, 4 to another
    (*m_map)[9].controller = m_player.get();
    Target().nationalprovinces = {9};
    CIWPeaceAction dialog(kPolTarget);
    dialog.ChooseTribute(true);
    dialog.ChooseProvince(9);
    const auto* row = static_cast<CVQSpoil*>(dialog.GetChosen()->GetHead());
    ASSERT_NE(row, nullptr);
    // The value 8 is the one for the nation that claims the province, and the target claims it
    // here. A row priced for the player would show 4 and no longer agree with the total.
    EXPECT_EQ(row->GetValue(), 8);
    EXPECT_EQ(dialog.GetPeaceOffer()->m_total, row->GetValue());
    (*m_map)[9].points = 0;
    (*m_map)[9].controller = &Target();
    // Points, controller and claim go back to what the set-up gave, so that TearDown finds the
    // world it expects.
    Target().nationalprovinces.clear();
}

TEST_F(PoliticsPeaceTest, NoTributeSendsAtOnceAndAnEndedWarCloses) {
    Select(kPolTarget);
    ChooseAction(24);
    auto* dialog = dynamic_cast<CIWPeaceAction*>(m_window->GetDialog());
    ASSERT_NE(dialog, nullptr);
    m_window->Draw(0);
    m_recorder.requests.clear();
    const CPoint at = Centre(*dialog->GetNoTributeButton());
    // This button needs no confirmation: the offer is sent and the dialog closes with the one
    // click.
    Click(at.x, at.y);
    EXPECT_EQ(Requests(_CVQEVT_REQ_CREATE_PEACE_OFFER_).size(), 1u);
    EXPECT_EQ(m_window->GetDialog(), nullptr);
    // A war that ends while the dialog is open closes the window at the next event.
    m_player->ShowWindow(CPoliticsWindow::kWindowNumber);
    // A second dialog of the test's own, not held by the window, so that it can still be ticked
    // and destroyed here when the window closes. Emptying the list of wars is what ends the war
    // for it, and the active window number falls to 0.
    CIWPeaceAction open(kPolTarget);
    m_global.wars.RemoveAll();
    SendTick(open);
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

}  // namespace
