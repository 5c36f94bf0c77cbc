// The division window: which buttons it enables, renaming on close, stepping through the unit,
// the brigade pop-up and the figures of its roll-over texts.
#include "DeployWorld.h"

#include "combat/Combat.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NewListBox.h"
#include "military/DivisionTemplate.h"
#include "screens/DeploySlots.h"
#include "screens/DivisionWindow.h"

namespace {

// Extends the deployment world with an army of three supplied divisions, in the order Guards,
// Second, Third. The tests change the division or the player, let the window tick or draw, and
// read its buttons, texts and pictures.
class DivisionWindowTest : public CDeployWorld {
protected:
    DivisionWindowTest() {
        // The army is supplied from its own stock.
        for (auto& division : m_army.m_divisions) division->m_supplies = 10.0f;
        m_second = Named(m_army.AddDivision(kInfantry, "Second"));
        m_third = Named(m_army.AddDivision(kInfantry, "Third"));
        // Runs after the two divisions are added, so that they are supplied as well.
        for (auto& division : m_army.m_divisions) division->m_supplies = 10.0f;
    }
    CDivisionWindow& Window() { return *static_cast<CDivisionWindow*>(m_player->GetWindow(CDivisionWindow::kWindowNumber)); }
    // The division's identifier is stored before the window opens, since that is how the window
    // knows what to show. The draw puts the sprites in place and the tick brings the button states
    // up to date.
    void Show(const CDivision& division) {
        m_player->m_pendingDivision = division.GetID();
        m_player->ShowWindow(CDivisionWindow::kWindowNumber);
        Window().Draw(0);
        Tick(Window());
    }
    // A button that does not exist counts as not enabled.
    static bool Enabled(const CVQBtn* button) { return button && !button->IsDisabled(); }

    CDivision* m_second = nullptr;
    CDivision* m_third = nullptr;
};

// Each condition is switched on by itself and then taken back, so a disabled button can be traced
// to one cause.
TEST_F(DivisionWindowTest, ButtonsAreEnabledByTheDivisionsState) {
    m_armyDivision->m_brigadeType = kArtillery;
    Show(*m_armyDivision);
    EXPECT_TRUE(Enabled(Window().GetDisbandButton()));
    EXPECT_TRUE(Enabled(Window().GetDetachButton())) << "an unlocked brigade on own supplied ground";
    // In battle: nothing may be disbanded, detached or attached.
    CVQCombat battle(1, CVQID(), 1);
    // The army's list holds a pointer to this local battle, so it is emptied again before the test
    // ends.
    m_army.m_battles.AddTail(&battle);
    Tick(Window());
    EXPECT_FALSE(Enabled(Window().GetDisbandButton()));
    EXPECT_FALSE(Enabled(Window().GetDetachButton()));
    m_army.m_battles.RemoveAll();
    // A locked division keeps its brigade.
    m_armyDivision->m_locked = true;
    Tick(Window());
    EXPECT_FALSE(Enabled(Window().GetDetachButton()));
    m_armyDivision->m_locked = false;
    // Attaching needs a fitting brigade in the pool.
    m_armyDivision->m_brigadeType = 0;
    Show(*m_armyDivision);
    EXPECT_FALSE(Enabled(Window().GetAttachButton())) << "the pool holds no brigade";
    // The window stays open and finds the new brigade at the next tick.
    AddPoolBrigade(kArtillery);
    Tick(Window());
    EXPECT_TRUE(Enabled(Window().GetAttachButton()));
}

TEST_F(DivisionWindowTest, NuclearButtonsFollowTheStockAndTheCarrierRule) {
    CDivision* bomber = Named(m_air.AddDivision(14, "Bombers"));
    Show(*bomber);
    m_player->nuke = 0;
    Tick(Window());
    EXPECT_FALSE(Enabled(Window().GetLoadNukeButton())) << "no bomb in stock";
    m_player->nuke = 1;
    Tick(Window());
    EXPECT_TRUE(Enabled(Window().GetLoadNukeButton()));
    // A path with one province in it is enough to make the unit count as moving.
    m_air.m_path = {1};
    Tick(Window());
    EXPECT_FALSE(Enabled(Window().GetLoadNukeButton())) << "a moving unit";
    m_air.m_path.clear();
    // Draws again so that the button is in its place for the click, then drops the types noted so
    // far.
    Window().Draw(0);
    TakeTypes();
    Click(Window(), Window().GetLoadNukeButton());
    EXPECT_TRUE(bomber->HasNuke()) << "the bomb event names the division and every machine runs it";
    // The bomb moved from the country's stock to the division, so the stock falls from 1 to 0.
    EXPECT_EQ(m_player->nuke, 0);
}

TEST_F(DivisionWindowTest, RenamingOnCloseOnlyForAChangeBeyondLetterCase) {
    struct Case {
        const char* typed;
        const char* expectedName;
    };
    // GUARDS differs from Guards only in letter case, so the old name stays. Iron Guards is a real
    // change and is taken over.
    const Case cases[] = {{"GUARDS", "Guards"}, {"Iron Guards", "Iron Guards"}};
    for (const Case& c : cases) {
        Show(*m_armyDivision);
        Window().GetNameBox().SetText(c.typed);
        TakeTypes();
        m_player->ShowWindow(0);
        // The rename may still be waiting in the scheduler when the window closes, so the due
        // events are run before the name is read.
        g_scheduler.RunAllDue();
        EXPECT_STREQ(m_armyDivision->GetName(), c.expectedName) << c.typed;
    }
}

// From Third, going forward wraps to Guards and going back wraps to Third again. One more step
// back gives Second, which shows that ordinary steps work too.
TEST_F(DivisionWindowTest, ForwardAndBackWrapInsideTheUnit) {
    Show(*m_third);
    Window().Forward();
    EXPECT_EQ(m_player->m_pendingDivision, m_armyDivision->GetID()) << "after the last comes the first";
    Window().Back();
    EXPECT_EQ(m_player->m_pendingDivision, m_third->GetID()) << "before the first comes the last";
    Window().Back();
    EXPECT_EQ(m_player->m_pendingDivision, m_second->GetID());
}

TEST_F(DivisionWindowTest, TheAttachPopupListsFittingBrigadesAndAttachesOne) {
    CDivision* brigade = AddPoolBrigade(kArtillery);
    CDivision* late = AddPoolBrigade(kArtillery);
    // The clock stands at 1940, so this brigade has not arrived yet and just one of the two can be
    // offered.
    late->m_date = CGameDate(0, 0, 0, 1990);
    Show(*m_armyDivision);
    Click(Window(), Window().GetAttachButton());
    ASSERT_NE(Window().GetPopup(), nullptr);
    EXPECT_EQ(Window().GetPopup()->GetList().GetCount(), 1) << "the brigade still on its way is not offered";
    // The pop-up has only now been opened, and its row needs a draw before its plate can be
    // clicked.
    Window().Draw(0);
    auto* row = dynamic_cast<CIWRedeploymentSlot*>(Window().GetPopup()->GetList().GetHead());
    ASSERT_NE(row, nullptr);
    TakeTypes();
    Click(Window(), row->GetPlate());
    EXPECT_TRUE(Has(TakeTypes(), _CVQEVT_ADD_BRIGADE_));
    // The click both posted the event and had it carried out, so the division already has the
    // brigade here.
    EXPECT_EQ(m_armyDivision->GetBrigadeType(), kArtillery);
    EXPECT_FALSE(InPool(brigade));
    EXPECT_EQ(Window().GetPopup(), nullptr) << "the pop-up closes with the attached brigade";
}

TEST_F(DivisionWindowTest, BrigadePicturesFollowTheBrigadesType) {
    struct Case {
        int type;
        const char* path;
    };
    // The last case repeats the first after the fallback picture, which shows that the window does
    // not stay with a picture once chosen.
    const Case cases[] = {
        {1, "gfx\\interface\\models\\ill_bri_1_0.bmp"},
        {2, "gfx\\interface\\models\\ill_bri_2_0.bmp"},
        {51, "auxiliarybig"},  // no picture of its own
        {1, "gfx\\interface\\models\\ill_bri_1_0.bmp"},
    };
    Show(*m_armyDivision);
    for (const Case& c : cases) {
        m_armyDivision->m_brigadeType = c.type;
        // Drawing alone must pick up the new type; the window is not shown again.
        Window().Draw(0);
        EXPECT_EQ(Window().GetBrigadePicturePath(0), c.path) << c.type;
    }
}

TEST_F(DivisionWindowTest, DisbandTextGivesTheManpowerReturned) {
    // Without a model there is no manpower figure to work from, so the result is 0.
    EXPECT_EQ(CDivisionWindow::DisbandManpower(*m_armyDivision), 0.0f) << "no model record";
    auto model = std::make_unique<CLandDivisionTemplate>();
    model->manpower = 10.0f;
    m_rules.divisionModels[kInfantry].push_back(std::move(model));
    m_armyDivision->m_strength = 50.0f;
    // The division is at half strength, so 50 of 100 returns half of the model's 10 manpower,
    // which is 5.
    EXPECT_FLOAT_EQ(CDivisionWindow::DisbandManpower(*m_armyDivision), 5.0f);
    m_rules.divisionModels[kInfantry].clear();
}

// A convoy button that does not apply is moved to a negative x, so its position tells whether it
// is offered. The three divisions belong to one fleet, and only their types differ.
TEST_F(DivisionWindowTest, ConvoyButtonsOnlyForDestroyersAndTransportsOneStepFurtherLeft) {
    CDivision* transports = Named(m_fleet.AddDivision(30, "Transports"));
    CDivision* battleship = Named(m_fleet.AddDivision(21, "Battleship"));
    CDivision* destroyers = m_fleet.m_divisions.front().get();
    struct Case {
        CDivision* division;
        bool escort;
        bool transport;
    };
    const Case cases[] = {{destroyers, true, false}, {transports, false, true}, {battleship, false, false}};
    for (const Case& c : cases) {
        Show(*c.division);
        EXPECT_EQ(Window().GetEscortButton()->GetPosition().x >= 0, c.escort) << c.division->GetName();
        EXPECT_EQ(Window().GetTransportButton()->GetPosition().x >= 0, c.transport) << c.division->GetName();
    }
    // Disband at 192, the kills button at 152, so the next free place is 112 and the escort
    // button stands at 72.
    Show(*destroyers);
    // The buttons are set 40 apart: 192, 152, 112 and 72. The place at 112 stays free, so the
    // escort button is two steps from the kills button.
    EXPECT_EQ(Window().GetKillsButton()->GetPosition(), CPoint(152, 592));
    EXPECT_EQ(Window().GetEscortButton()->GetPosition(), CPoint(72, 592));
}

TEST_F(DivisionWindowTest, AVanishedDivisionSendsThePlayerToTheMap) {
    Show(*m_third);
    // Removes the division while its window is open. The next tick must find that the stored
    // identifier leads nowhere and switch to window 0.
    m_army.TakeDivision(m_third);
    Tick(Window());
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

}  // namespace
