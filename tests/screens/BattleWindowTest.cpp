/*
 * Exercises the battle window and the bombardment window, their division rows, and the tables for
 * modifiers and combat events. A test builds a battle from the fixture's units, opens a window by
 * watching the battle or by selecting a unit, then draws or sends a mouse move and reads back
 * lists, pictures, positions and roll-over texts. Drawing and input are kept apart because they
 * refresh different things: a draw updates pictures and figures, while list contents and the
 * change to another window wait for the next input. Battles belong to the map's provinces, so
 * units have to leave them before they are deleted.
 */
#include "combat/CombatKinds.h"
#include "combat/NavalCombat.h"
#include "engine/sound/PatternList.h"
#include "engine/widgets/StatusBar.h"
#include "screens/BattleWindow.h"
#include "screens/ProvinceListSlot.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include "UnitWindowTestSupport.h"

namespace {

constexpr int kBwLandBattleProvince = 1;
constexpr int kBwSea = 4;

// The unit window's world with an enemy army beside the player's in province 1 and an enemy fleet
// in sea 4; battles are made on demand and ended with the fixture.
class BattleWindowTest : public CUnitWindowWorld {
protected:
    // Both enemy units belong to country 2. They get an ID and finish development before divisions
    // and a location are given to them, and battles later find them again by that ID.
    BattleWindowTest() : m_enemyArmy(2), m_enemyFleet(2) {
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_enemyArmy), static_cast<CVQUnit*>(&m_enemyFleet)}) {
            unit->AssignNewID();
            unit->FinishDevelopment();
        }
        m_enemyArmy.AddDivision(0, "Raiders");
        m_enemyArmy.SetLocation(kBwLandBattleProvince);
        m_enemyFleet.AddDivision(22, "Escorts");
        m_enemyFleet.SetLocation(kBwSea);
        // The casts are unchecked, so the windows registered under these two numbers have to be
        // CBattleWindow objects or derived from it.
        m_battleWindow = static_cast<CBattleWindow*>(m_player->GetWindow(CBattleWindow::kWindowNumber));
        m_bombardmentWindow = static_cast<CBattleWindow*>(m_player->GetWindow(CBombardmentWindow::kWindowNumber));
    }
    // The order matters. The window closes while its battle still exists, the units leave the
    // battles before those are deleted, and the enemy units leave the map while both they and the
    // base class's world are still alive.
    ~BattleWindowTest() override {
        m_player->ShowWindow(0);
        for (CVQCombat* battle : m_battles) EndBattle(*battle);
        CProvinceFixture::DeleteCombats();
        m_enemyArmy.SetLocation(0);
        m_enemyFleet.SetLocation(0);
    }
    // Builds a battle and hands it to the province's combat list. IDs count up from 9400 by the
    // number of battles held, so the second one gets 9401; after EndAll the count starts at 9400
    // again, which cannot clash because the earlier battles are gone.
    CVQCombat& Battle(int type, CVQUnit& attacker, CVQUnit& defender, int province) {
        std::unique_ptr<CVQCombat> made =
            MakeCombat(type, CVQID(kIdTypeFirstDynamic, 9400 + static_cast<int>(m_battles.size())), province);
        // The reference is taken before release() empties the pointer. It stays usable until
        // DeleteCombats runs, so a test must not touch its battle after EndAll.
        CVQCombat& battle = *made;
        m_map[province].MakeCombatList().AddHead(made.release());
        battle.AddUnit(&attacker, true);
        battle.AddUnit(&defender, false);
        m_battles.push_back(&battle);
        return battle;
    }
    CVQCombat& LandBattle() { return Battle(kBattleLand, m_army, m_enemyArmy, kBwLandBattleProvince); }
    // Takes the units out of both sides without deleting the battle. The loop walks a snapshot of
    // the IDs because RemoveUnit changes the side's own list, and an ID that no longer leads to a
    // unit is skipped.
    static void EndBattle(CVQCombat& battle) {
        for (bool attacker : {true, false})
            for (const CVQID& id : battle.GetSide(attacker).SnapshotUnits())
                if (auto* unit = dynamic_cast<CVQUnit*>(LookupDynamicObject(id))) battle.RemoveUnit(unit, attacker);
    }
    // Ends every battle made so far and deletes them.
    void EndAll() {
        for (CVQCombat* battle : m_battles) EndBattle(*battle);
        // Emptying the list keeps the destructor from calling EndBattle on battles that have been
        // deleted by then.
        m_battles.clear();
        CProvinceFixture::DeleteCombats();
    }
    // Shows the battle window on the battle as a combat list row does: no selection, watched.
    void Watch(CVQCombat& battle, int window = CBattleWindow::kWindowNumber) {
        // Selection and watched battle are both set before ShowWindow, since the window settles
        // which battle it shows while opening. A unit left selected could decide that choice
        // instead of the watched ID.
        m_player->GetSelection().Clear();
        m_player->m_watchedBattle = battle.GetID();
        m_player->ShowWindow(window);
    }
    // Sends a mouse move straight to the active window. The tests use it mainly as the input that
    // makes a window compare its lists and its battle with the current state, so a window must be
    // open.
    int MoveMouse(int x, int y) {
        CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, x, y);
        return m_player->m_activeWindow->HandleEvent(&move);
    }
    // Reads the division names in list order. Rows hold a division's ID and not a pointer, so a
    // row of another class or one whose division is gone gives "?" and the number of names still
    // equals the number of rows.
    static std::vector<std::string> RowNames(const CNewListBox& list) {
        std::vector<std::string> names;
        for (auto* node = list.GetHeadNode(); node; node = node->next) {
            auto* row = dynamic_cast<CIWBattleSlot*>(node->value);
            auto* division = row ? dynamic_cast<CDivision*>(LookupDynamicObject(row->GetDivisionId())) : nullptr;
            names.emplace_back(division ? division->GetName() : "?");
        }
        return names;
    }
    // Counts the live entries for a pattern. Nodes marked removed can still be linked in the list,
    // so they must not be counted.
    static int TimesListed(const CPattern* pattern) {
        int count = 0;
        for (auto* node = g_patternList.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value == pattern) ++count;
        return count;
    }

    CVQLandUnit m_enemyArmy;
    CVQNavalUnit m_enemyFleet;
    std::vector<CVQCombat*> m_battles;
    CBattleWindow* m_battleWindow = nullptr;
    CBattleWindow* m_bombardmentWindow = nullptr;
};

// The table's last kind is 54, so -1 and 55 on either side give null. The six kinds in the loop do
// have an entry, but with a null picture, and must be absent from the row order; otherwise the
// window would reserve a place for a picture that does not exist.
TEST(BattleModifierTableTest, KindsOutsideTheTableHaveNoEntryAndOnlyPicturedKindsJoinTheRow) {
    EXPECT_EQ(BattleModifierKind(-1), nullptr);
    EXPECT_EQ(BattleModifierKind(55), nullptr);
    ASSERT_NE(BattleModifierKind(54), nullptr);
    EXPECT_STREQ(BattleModifierKind(54)->rowKey, "BM_CARPET_BOMBER");
    for (int kind : {27, 49, 51, 52, 53, 54}) {
        EXPECT_EQ(BattleModifierKind(kind)->picture, nullptr) << kind;
        EXPECT_EQ(std::count(BattleModifierRowOrder().begin(), BattleModifierRowOrder().end(), kind), 0) << kind;
    }
    EXPECT_EQ(CombatEventPicture(7), nullptr);
    EXPECT_EQ(CombatEventPicture(-1), nullptr);
}

// Thirteen flags are set and two have no picture, which leaves eleven modifiers. The first stands
// at x 128 and the others alternate left and right in steps of 24: index 1 at 104, index 2 at 152,
// and index 9 at 128 - 5 * 24 = 8. The eleventh is still in the list but parked at (-100, -100).
TEST_F(BattleWindowTest, TheFirstTenModifiersInRowOrderGrowFromTheCentreAndTheRestStayOffTheScreen) {
    CVQCombat& battle = LandBattle();
    // Set in scrambled order; 27 and 49 have no picture.
    for (int kind : {45, 0, 50, 27, 3, 41, 49, 46, 10, 20, 30, 40, 2}) battle.m_roundModifierSeen[kind] = 1;
    Watch(battle);
    ASSERT_EQ(m_player->m_activeWindowNumber, CBattleWindow::kWindowNumber);
    m_battleWindow->Draw(0);
    const std::vector<CBattleModifier>& shown = m_battleWindow->GetShownModifiers();
    struct Expected {
        const char* key;
        int x;
        int y;
    };
    const Expected expected[] = {
        {"CRB_AMPH", 128, 280},   {"CRB_BLI", 104, 280},    {"CRB_CARR", 152, 280},   {"CRB_FORT", 80, 280},
        {"CRB_PARATROOP", 176, 280}, {"CRB_DEFDOC", 56, 280}, {"CRB_SEAWOL", 200, 280}, {"CRB_AIRCOMBAT", 32, 280},
        {"CRB_EXPERI", 224, 280}, {"CRB_MULTIP", 8, 280},   {"CRB_BCOMAR", -100, -100},
    };
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_STREQ(shown[i].windowKey, expected[i].key) << i;
        ASSERT_NE(shown[i].picture, nullptr) << i;
        EXPECT_EQ(shown[i].picture->GetPosition(), CPoint(expected[i].x, expected[i].y)) << i;
    }
    // The roll-over names the picture under the mouse; the eleventh cannot be pointed at.
    const CPoint first = shown[0].picture->GetPosition();
    const char* text = m_battleWindow->GetRollOverText(first.x + 10, first.y + 10);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), g_text.Lookup("CRB_AMPH"));
    // Index 9 is the tenth picture and the last one on the screen, at (8, 280).
    const CPoint ninth = shown[9].picture->GetPosition();
    text = m_battleWindow->GetRollOverText(ninth.x + 10, ninth.y + 10);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), g_text.Lookup("CRB_MULTIP"));
    // A flag cleared between two drawings leaves the row at once.
    battle.m_roundModifierSeen[0] = 0;
    // Ten modifiers remain after kind 0 is cleared, so the others move up one place and the former
    // eleventh comes from off the screen to index 9.
    m_battleWindow->Draw(0);
    EXPECT_STREQ(m_battleWindow->GetShownModifiers()[0].windowKey, "CRB_BLI");
    EXPECT_EQ(m_battleWindow->GetShownModifiers()[9].picture->GetPosition(), CPoint(8, 280));
}

// The expected naval order by type number is 26, 21, 27, 22, 22, 25, so it is a ranking of its own
// and not numeric order. The two destroyer divisions share a type and keep the order in which they
// were added. In the two strikes the attackers' list keeps just types 26 and 27, while the
// defenders' list still shows a division of type 22.
TEST_F(BattleWindowTest, ShipsAreListedBySizeClassAndAStrikeListsOnlyTheAttackersCarriers) {
    m_fleet.m_divisions.clear();
    for (auto [type, name] : std::initializer_list<std::pair<int, const char*>>{
             {22, "Destroyers A"}, {26, "Carrier"}, {25, "Light"}, {21, "Battleship"}, {27, "Escort carrier"}, {22, "Destroyers B"}})
        m_fleet.AddDivision(type, name);
    struct Case {
        int type;
        std::vector<std::string> attackers;
    };
    const Case cases[] = {
        {kBattleNaval, {"Carrier", "Battleship", "Escort carrier", "Destroyers A", "Destroyers B", "Light"}},
        {kBattlePortStrike, {"Carrier", "Escort carrier"}},
        {kBattleAirBaseStrike, {"Carrier", "Escort carrier"}},
    };
    for (const Case& c : cases) {
        CVQCombat& battle = Battle(c.type, m_fleet, m_enemyFleet, kBwSea);
        // Strikes open in the bombardment window and the naval battle in the battle window, so the
        // window under test is read back from the player afterwards.
        Watch(battle, c.type == kBattleNaval ? CBattleWindow::kWindowNumber : CBombardmentWindow::kWindowNumber);
        auto* window = static_cast<CBattleWindow*>(m_player->m_activeWindow);
        ASSERT_EQ(window->GetBattleId(), battle.GetID()) << c.type;
        EXPECT_EQ(RowNames(window->GetList(true)), c.attackers) << c.type;
        EXPECT_EQ(RowNames(window->GetList(false)), std::vector<std::string>{"Escorts"}) << c.type;
        window->Draw(0);
        // The figure counts every division of the side's units, carriers or not.
        EXPECT_EQ(window->GetDivisionFigure(true), "6") << c.type;
        // Rows that stay as they were are not refilled on input.
        CNewListBoxEntry* firstRow = window->GetList(true).GetHead();
        // The first row is compared by address: a refill would put newly made rows in the list
        // even if the names came out the same.
        MoveMouse(500, 500);
        EXPECT_EQ(window->GetList(true).GetHead(), firstRow) << c.type;
        // Closing the window and ending the battle lets the next case open afresh on a battle of
        // its own, without the fleet still taking part in the last one.
        m_player->ShowWindow(0);
        EndAll();
    }
}

// The land list follows the unit's own division order, unlike the ship list. With two divisions
// this round and a command limit of 3 the figure reads "2/3".
TEST_F(BattleWindowTest, LandDivisionsKeepUnitOrderAndAJoiningDivisionRefillsTheListAtTheNextInput) {
    CVQCombat& battle = LandBattle();
    battle.GetAttackers().m_divisionsThisRound = 2;
    battle.GetAttackers().m_commandLimit = 3;
    Watch(battle);
    EXPECT_EQ(RowNames(m_battleWindow->GetList(true)), (std::vector<std::string>{"Guards", "Panzers"}));
    m_battleWindow->Draw(0);
    EXPECT_EQ(m_battleWindow->GetDivisionFigure(true), "2/3");
    m_enemyArmy.AddDivision(2, "Reserves");
    // Checked before any input on purpose: the new division is in the unit already, but the list
    // still holds one row until the mouse moves.
    EXPECT_EQ(m_battleWindow->GetList(false).GetCount(), 1);
    MoveMouse(500, 500);
    EXPECT_EQ(RowNames(m_battleWindow->GetList(false)), (std::vector<std::string>{"Raiders", "Reserves"}));
}

// The battle's pattern goes into the list ahead of the other one, so finding it last proves that
// opening the window moved it to the end. Watching the same battle twice must not add a second
// entry, and closing the window must take out this pattern alone.
TEST_F(BattleWindowTest, TheShownBattlesPatternIsListedOnceAtTheEndWhileTheWindowIsOpen) {
    CVQCombat& battle = LandBattle();
    battle.m_animation = CreateBattlePattern(kBattleLand, 10, 10);
    ASSERT_NE(battle.m_animation, nullptr);
    auto other = CreateBattlePattern(kBattleNaval, 20, 20);
    g_patternList.AddTail(battle.m_animation.get());
    g_patternList.AddTail(other.get());
    Watch(battle);
    Watch(battle);  // again on the same battle
    EXPECT_EQ(TimesListed(battle.m_animation.get()), 1);
    // Walks the whole list and keeps the last entry that is not marked removed, because a removed
    // node may still sit at the tail.
    const CPattern* last = nullptr;
    for (auto* node = g_patternList.GetHeadNode(); node; node = node->next)
        if (!node->removed) last = node->value;
    EXPECT_EQ(last, battle.m_animation.get());
    m_player->ShowWindow(0);
    EXPECT_EQ(TimesListed(battle.m_animation.get()), 0);
    EXPECT_EQ(TimesListed(other.get()), 1);
    // The list holds a bare pointer while this test owns the pattern, so it has to be hidden
    // before the owner goes out of scope.
    HideBattlePattern(other.get());
}

TEST_F(BattleWindowTest, WithoutABattleToShowTheCombatListOpensInstead) {
    struct Case {
        const char* what;
        CVQUnit* selected;
        bool watchUnknown;
    };
    // A battle does exist here, so the window must not fall back on just any battle when the
    // selection or the watched ID leads to none.
    LandBattle();
    const Case cases[] = {
        {"a selected fleet in no battle", &m_fleet, false},
        {"nothing selected, the watched battle unknown", nullptr, true},
    };
    for (const Case& c : cases) {
        m_player->ShowWindow(0);
        m_player->GetSelection().Clear();
        if (c.selected) m_player->SelectUnit(c.selected);
        // No battle in this fixture gets ID 9999, as they are numbered from 9400, so the lookup
        // has to fail.
        if (c.watchUnknown) m_player->m_watchedBattle = CVQID(kIdTypeFirstDynamic, 9999);
        m_player->ShowWindow(CBattleWindow::kWindowNumber);
        EXPECT_EQ(m_player->m_activeWindowNumber, CBattleWindow::kCombatListWindow) << c.what;
        EXPECT_TRUE(m_battleWindow->GetBattleId().IsNull()) << c.what;
    }
}

// Where the window goes depends on how it was opened: with the army selected it gives way to the
// unit window, and with a merely watched battle to the combat list.
TEST_F(BattleWindowTest, ABattleThatEndsHandsOverAtTheNextInput) {
    struct Case {
        bool select;
        int window;
    };
    for (const Case& c : {Case{true, CUnitWindow::kWindowNumber}, Case{false, CBattleWindow::kCombatListWindow}}) {
        CVQCombat& battle = LandBattle();
        m_player->GetSelection().Clear();
        if (c.select) {
            m_player->SelectUnit(&m_army);
            m_player->ShowWindow(CBattleWindow::kWindowNumber);
        } else {
            Watch(battle);
        }
        ASSERT_EQ(m_battleWindow->GetBattleId(), battle.GetID()) << c.select;
        // From here on the battle object is deleted and its reference is dead, so the checks below
        // ask the window alone.
        EndAll();
        // Drawing without a battle must cope with the missing object and show nothing, yet leave
        // the window active. The change to another window happens on input, not in the middle of a
        // draw.
        m_battleWindow->Draw(0);
        EXPECT_TRUE(m_battleWindow->GetShownModifiers().empty());
        EXPECT_FALSE(Shown(m_battleWindow->GetIllustration()));
        EXPECT_EQ(m_battleWindow->GetRollOverText(100, 150), nullptr);
        EXPECT_EQ(m_player->m_activeWindowNumber, CBattleWindow::kWindowNumber);
        MoveMouse(500, 500);
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window) << c.select;
        m_player->ShowWindow(0);
    }
}

// The bombed province is 1 while province 2 is selected on the map, so the status text and the
// province row can only be right if they come from the battle. Opening the window also resets the
// map selection to 0.
TEST_F(BattleWindowTest, ABombardmentOpensOnTheSelectedUnitsBombardmentAndNamesItsPlace) {
    CVQCombat& bombing = Battle(4, m_air, m_enemyArmy, kBwLandBattleProvince);
    g_selectedProvince = 2;
    m_player->GetSelection().Clear();
    m_player->SelectUnit(&m_air);
    m_player->ShowWindow(CBombardmentWindow::kWindowNumber);
    ASSERT_EQ(m_player->m_activeWindowNumber, CBombardmentWindow::kWindowNumber);
    EXPECT_EQ(m_bombardmentWindow->GetBattleId(), bombing.GetID());
    EXPECT_EQ(g_selectedProvince, 0);
    EXPECT_EQ(m_player->GetStatusTexts()[0], g_text.Lookup("HEAD_LAN"));
    EXPECT_EQ(m_player->GetStatusTexts()[1], m_map[kBwLandBattleProvince].GetName());
    EXPECT_EQ(m_bombardmentWindow->GetIllustrationPath(), "gfx\\interface\\ill_battle_bombing.bmp");
    ASSERT_NE(m_bombardmentWindow->GetProvinceRow(), nullptr);
    EXPECT_EQ(m_bombardmentWindow->GetProvinceRow()->GetProvince(), kBwLandBattleProvince);
    EXPECT_TRUE(m_bombardmentWindow->GetProvinceRow()->IsCompact());
}

// The old selection must not stay drawn: its colour goes back to the map mode's own.
TEST_F(BattleWindowTest, ABombardmentRedrawsTheProvinceItDeselectsAsUnselected) {
    Battle(4, m_air, m_enemyArmy, kBwLandBattleProvince);
    // The map mode is global, so it is kept here and set again at the end for the tests that
    // follow.
    const int savedMode = g_mapMode;
    // Any earlier selection is dropped before the colour is read, so that the reference value is
    // that of an unselected province.
    DeselectMapProvince();
    SetMapMode(g_mapModeCountry, 1);
    const int unselectedColour = m_map[2].mapColour;
    ASSERT_TRUE(SelectMapProvince(2));
    // Without a visible change on selection, the comparison after the window opens would pass even
    // if nothing had been redrawn.
    ASSERT_NE(m_map[2].mapColour, unselectedColour) << "a selected province is drawn darker";
    m_player->GetSelection().Clear();
    m_player->SelectUnit(&m_air);
    // Cleared right before the window opens, so a set flag afterwards comes from the opening and
    // not from the selection above.
    g_mapDirty = false;
    m_player->ShowWindow(CBombardmentWindow::kWindowNumber);
    ASSERT_EQ(m_player->m_activeWindowNumber, CBombardmentWindow::kWindowNumber);
    EXPECT_EQ(g_selectedProvince, 0);
    EXPECT_EQ(m_map[2].mapColour, unselectedColour);
    EXPECT_TRUE(g_mapDirty) << "the map is drawn again";
    SetMapMode(g_mapModeCountry, savedMode);
}

TEST_F(BattleWindowTest, AStrategicBombardmentShowsTheControllersShieldAndNamesTheOwner) {
    // Only the owner changes; the player stays the controller. That makes the two differ, so the
    // strategic case can tell the shield (country 1) from the name (country 2).
    m_map[kBwLandBattleProvince].owner = &m_other;  // the player holds country 2's province
    m_other.SetName("Second Land");
    struct Case {
        int type;
        int shield;
        const char* rollOver;
    };
    const Case cases[] = {
        {kBattleStrategic, 1, "Second Land"},  // controller's shield, owner's name
        {kBattleLand, 2, "Second Land"},       // the defender's own
    };
    for (const Case& c : cases) {
        // The cast makes the conditional yield a CVQUnit reference whichever unit is picked, as
        // Battle expects.
        CVQCombat& battle = Battle(c.type, c.type == kBattleLand ? static_cast<CVQUnit&>(m_army) : m_air, m_enemyArmy,
                                   kBwLandBattleProvince);
        Watch(battle, c.type == kBattleLand ? CBattleWindow::kWindowNumber : CBombardmentWindow::kWindowNumber);
        auto* window = static_cast<CBattleWindow*>(m_player->m_activeWindow);
        EXPECT_EQ(window->GetShieldCountry(false), c.shield) << c.type;
        EXPECT_EQ(window->GetShieldCountry(true), 1) << c.type;
        window->Draw(0);
        CSprite* shield = window->GetShield(false);
        ASSERT_TRUE(Shown(shield)) << c.type;
        const char* text = nullptr;
        // The shield answers only on some of its pixels, so the frame is searched row by row until
        // a pixel passes the hit test and gives a text. Both loops stop at the first text; if none
        // is found, text stays null and the assertion below fails.
        for (int dy = 0; dy < shield->GetFrameHeight() && !text; ++dy)
            for (int dx = 0; dx < shield->GetFrameWidth() && !text; ++dx)
                if (shield->HitTestPixel(shield->GetPosition().x + dx, shield->GetPosition().y + dy))
                    text = window->GetRollOverText(shield->GetPosition().x + dx, shield->GetPosition().y + dy);
        ASSERT_NE(text, nullptr) << c.type;
        EXPECT_STREQ(text, c.rollOver) << c.type;
        m_player->ShowWindow(0);
        EndAll();
    }
}

// Four outcomes are covered: -1 means no event and leaves the plain illustration, 0 and 6 replace
// it with the event's picture, and 7 has no picture, so the illustration stays but the backdrop
// still appears with an empty text.
TEST_F(BattleWindowTest, TheCombatEventShowsItsPictureNameAndTextOnlyForKnownKinds) {
    CVQCombat& battle = LandBattle();
    Watch(battle);
    struct Case {
        int kind;
        bool eventPicture;
        bool backdrop;
        const char* key;  // over the backdrop; "" an empty text
    };
    const Case cases[] = {
        {-1, false, false, nullptr},
        {0, true, true, "CED_AMBUSH"},
        {6, true, true, "CED_TACTICAL_WITHDRAWAL"},
        {7, false, true, ""},
    };
    for (const Case& c : cases) {
        battle.m_combatEvent = c.kind;
        m_battleWindow->Draw(0);
        // The illustration and an event picture exclude each other, so exactly one of them is
        // expected on the screen.
        EXPECT_EQ(Shown(m_battleWindow->GetIllustration()), !c.eventPicture) << c.kind;
        if (c.eventPicture) {
            EXPECT_TRUE(Shown(m_battleWindow->GetEventPicture(c.kind))) << c.kind;
        }
        EXPECT_EQ(Shown(m_battleWindow->GetEventBackdrop()), c.backdrop) << c.kind;
        // A null key marks the case without a backdrop, where there is nothing to point at. An
        // empty key is different: the roll-over must then return an empty string and not null.
        if (!c.key) continue;
        const CPoint at = m_battleWindow->GetEventBackdrop()->GetPosition();
        const char* text = m_battleWindow->GetRollOverText(at.x + 4, at.y + 4);
        ASSERT_NE(text, nullptr) << c.kind;
        EXPECT_EQ(std::string(text), *c.key ? std::string(g_text.Lookup(c.key)) : std::string()) << c.kind;
    }
    // A naval battle never shows the backdrop.
    CVQCombat& naval = Battle(kBattleNaval, m_fleet, m_enemyFleet, kBwSea);
    // A real event is set so that the missing backdrop is due to the kind of battle and not to the
    // lack of an event.
    naval.m_combatEvent = 1;
    Watch(naval);
    m_battleWindow->Draw(0);
    EXPECT_FALSE(Shown(m_battleWindow->GetEventBackdrop()));
}

// The frames mean: 0 out of range, 1 firing at an enemy, 2 aiming at a country it is not at war
// with, 3 in range but not firing. At a battle distance of 0.5 a range of 0.4 gives 0 and exactly
// 0.5 already gives 1. A missing target, an organisation of 0.2 or type 30 turns an otherwise
// firing ship into frame 3.
TEST_F(BattleWindowTest, ShipRowsShowWhetherTheyAreInRangeAndWhatTheyFireAt) {
    // The cast is unchecked, so the type passed here has to stay one for which MakeCombat builds a
    // CVQNavalCombat.
    auto& battle = static_cast<CVQNavalCombat&>(Battle(kBattleNaval, m_fleet, m_enemyFleet, kBwSea));
    battle.m_distance = 0.5f;
    CDivision& ship = *m_fleet.m_divisions.front();
    CDivision& enemy = *m_enemyFleet.m_divisions.front();
    ship.m_organisation = 50.0f;
    struct Case {
        const char* what;
        float range;
        bool target;
        bool war;
        int type;
        float organisation;
        int frame;
    };
    const Case cases[] = {
        {"short of the distance", 0.4f, true, true, 22, 50.0f, 0},
        {"just reaching it", 0.5f, true, true, 22, 50.0f, 1},
        {"in range without a target", 0.8f, false, true, 22, 50.0f, 3},
        {"in range, disorganised", 0.8f, true, true, 22, 0.2f, 3},
        {"a transport", 0.8f, true, true, 30, 50.0f, 3},
        {"at an enemy", 0.8f, true, true, 22, 50.0f, 1},
        {"at a country of no war", 0.8f, true, false, 22, 50.0f, 2},
    };
    for (const Case& c : cases) {
        ship.m_distance = c.range;
        ship.m_target = c.target ? enemy.GetID() : CVQID();
        ship.m_type = c.type;
        ship.m_organisation = c.organisation;
        // War is recorded by both countries about each other, so both records are set to keep them
        // in agreement.
        m_player->GetRelation(2).war = c.war ? 1 : 0;
        m_other.GetRelation(1).war = c.war ? 1 : 0;
        EXPECT_EQ(CIWBattleSlot::FireStatusFrame(ship, battle), c.frame) << c.what;
    }
    // The last case left a type, an organisation and relations behind; they are put back to known
    // values before the row itself is tested. With no war the ship's target is again a country it
    // is not fighting.
    m_player->GetRelation(2).war = m_other.GetRelation(1).war = 0;
    ship.m_type = 22;
    ship.m_organisation = 50.0f;
    ship.m_target = enemy.GetID();
    // Engaged only while a side has the ship among its engaged ships.
    CIWBattleSlot row(ship, battle);
    row.SetPosition(16, 336);
    row.Draw(0);
    EXPECT_EQ(row.GetPlate()->GetCurrentFrame(), 3);
    // The attacker's ship is entered in the defending side's list. That alone changes the row's
    // plate from frame 3 to frame 2 at the next draw.
    battle.GetNavalSide(false).m_detected.push_back(ship.GetID());
    row.Draw(0);
    EXPECT_EQ(row.GetPlate()->GetCurrentFrame(), 2);
    ASSERT_TRUE(Shown(row.GetFireStatus()));
    EXPECT_EQ(row.GetFireStatus()->GetPosition(), CPoint(16 + 60, 336 + 32));
    // Over the icon the row tells the range and the target.
    ship.m_distance = 0.8f;
    enemy.SetName("Escorts");
    // The point lies two pixels inside the icon, whose corner is at (60, 32) from the row's.
    // Ranges are told in percent: 0.8 appears as 80 and is within 0.5, while 0.3 appears as 30 and
    // is out of range.
    const char* text = row.GetRollOverText(16 + 62, 336 + 34);
    ASSERT_NE(text, nullptr);
    const std::string rollOver = text;
    EXPECT_NE(rollOver.find(FormatText(g_text.Lookup("INDISTANCE"), 80.0f)), std::string::npos) << rollOver;
    EXPECT_NE(rollOver.find(FormatText(g_text.Lookup("FIRESAT"), "Escorts")), std::string::npos) << rollOver;
    ship.m_distance = 0.3f;
    EXPECT_NE(std::string(row.GetRollOverText(16 + 62, 336 + 34)).find(FormatText(g_text.Lookup("OUTOFDISTANCE"), 30.0f)),
              std::string::npos);
}

TEST_F(BattleWindowTest, ADivisionRowListsItsModifiersOrWhyItDoesNotFire) {
    CVQCombat& battle = LandBattle();
    CDivision& guards = *m_army.m_divisions.front();
    guards.m_organisation = 40.0f;
    guards.m_roundAttack = 1.25f;
    guards.m_roundDefence = 0.5f;
    guards.m_battleModifiers = {{9, 0.1f}, {kBMDivisionPenalty, -0.2f}, {99, 0.3f}};
    CIWBattleSlot row(guards, battle);
    row.SetPosition(16, 336);
    row.Draw(0);
    const char* text = row.GetRollOverText(20, 340);
    ASSERT_NE(text, nullptr);
    std::string rollOver = text;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the name.
    EXPECT_EQ(rollOver.rfind("Guards\n(", 0), 0u) << rollOver;
    EXPECT_NE(rollOver.find(FormatText(g_text.Lookup("BATTLE_ATTACKMOD"), 125.0f)), std::string::npos) << rollOver;
    EXPECT_NE(rollOver.find(FormatText("%s: +10.00\n", g_text.Lookup("BM_FOREST"))), std::string::npos) << rollOver;
    EXPECT_NE(rollOver.find(FormatText("%s: -20.00\n", g_text.Lookup("BM_DIVISION_PENALTY"))), std::string::npos)
        << rollOver;
    EXPECT_NE(rollOver.find(": +30.00\n"), std::string::npos) << "a kind outside the table keeps its line";
    // A division attacking from next door says where from; without organisation it only says it
    // does not fire.
    m_army.SetLocation(2);
    // Too little organisation replaces the modifier lines with the reason for not firing, while
    // the line telling the origin stays.
    guards.m_organisation = 0.2f;
    rollOver = row.GetRollOverText(20, 340);
    EXPECT_NE(rollOver.find(FormatText(g_text.Lookup("BATTLE_ORIGIN"), m_map[2].GetName())), std::string::npos)
        << rollOver;
    EXPECT_NE(rollOver.find(g_text.Lookup("ZEROORG_MAY_NOTFIRE")), std::string::npos) << rollOver;
    EXPECT_EQ(rollOver.find(g_text.Lookup("BM_FOREST")), std::string::npos) << rollOver;
    m_army.SetLocation(1);
    // A row whose division went draws and says nothing.
    m_army.m_divisions.erase(m_army.m_divisions.begin());
    row.Draw(0);
    EXPECT_FALSE(Shown(row.GetPlate()));
    EXPECT_EQ(row.GetRollOverText(20, 340), nullptr);
}

TEST_F(BattleWindowTest, TheProgressBarNamesTheSideThatLeads) {
    // The bar's pictures are loaded apart from the window and have to be there before it draws;
    // without them there would be no size to centre the bar with.
    LoadBattleProgressBitmaps();
    CVQCombat& battle = LandBattle();
    Watch(battle);
    m_battleWindow->Draw(0);
    CVQProgressBar* bar = m_battleWindow->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(Shown(bar));
    EXPECT_EQ(bar->GetPosition(), CPoint(128 - bar->GetFrameWidth() / 2, 312));
    const float share = battle.GetStrengthRatio();
    // An even battle counts as the attacker's lead: 0.5 gives the attacker's text with 50. Below
    // that the defender's text shows the remainder, so 0.4 gives 60.
    const std::string expected = share >= 0.5f ? FormatText(g_text.Lookup("BATTLE_APROGRESS"), share * 100.0f)
                                               : FormatText(g_text.Lookup("BATTLE_DPROGRESS"), 100.0f - share * 100.0f);
    const char* text = m_battleWindow->GetRollOverText(128, 312 + bar->GetFrameHeight() / 2);
    // Freed before the assertion, because a failing ASSERT leaves the test at once and would skip
    // it.
    FreeBattleProgressBitmaps();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), expected);
}

}  // namespace

namespace {

TEST_F(BattleWindowTest, DrawingPutsTheBackdropTheIllustrationAndTheModifierPicturesOnTheScreen) {
    CVQCombat& battle = LandBattle();
    // A single flag puts its picture in the first place, at (128, 280), which is where the
    // modifier pixel is read.
    battle.m_roundModifierSeen[9] = 1;
    Watch(battle);
    // The buffer is cleared before each of the two draws, so a pixel that is not zero was painted
    // by that draw.
    g_backBuffer->Fill(0);
    m_battleWindow->Draw(0);
    const uint32_t backdrop = g_backBuffer->GetPixel(236, 324);
    const uint32_t illustration = g_backBuffer->GetPixel(64 + 64, 136 + 48);
    const uint32_t modifier = g_backBuffer->GetPixel(128 + 10, 280 + 10);
    EXPECT_NE(backdrop, 0u);
    EXPECT_NE(illustration, 0u);
    EXPECT_NE(illustration, backdrop);
    EXPECT_NE(modifier, 0u);
    EXPECT_NE(modifier, backdrop);
    // With the battle gone only the side bar is drawn there.
    EndAll();
    g_backBuffer->Fill(0);
    m_battleWindow->Draw(0);
    EXPECT_NE(g_backBuffer->GetPixel(236, 324), backdrop);
    EXPECT_NE(g_backBuffer->GetPixel(64 + 64, 136 + 48), illustration);
    EXPECT_NE(g_backBuffer->GetPixel(128 + 10, 280 + 10), modifier);
}


// The picture's frame equals the brigade type, and the types at the edges show the limits: 50 is
// drawn, while 0, 51 and -3 are not and must not pick a frame outside the strip.
TEST_F(BattleWindowTest, ALandRowShowsItsBrigadeOnlyForATypeThePictureHolds) {
    CVQCombat& battle = LandBattle();
    CDivision& guards = *m_army.m_divisions.front();
    struct Case {
        int brigade;
        bool shown;
        int frame;
    } const cases[] = {{0, false, 0}, {7, true, 7}, {50, true, 50}, {51, false, 0}, {-3, false, 0}};
    for (const Case& c : cases) {
        guards.m_brigadeType = c.brigade;
        CIWBattleSlot row(guards, battle);
        row.SetPosition(16, 336);
        row.Draw(0);
        CSprite* brigade = row.GetBrigadePicture();
        // A brigade that is not shown may have no sprite at all or one parked at a negative x, and
        // both count as hidden.
        EXPECT_EQ(brigade && brigade->GetPosition().x >= 0, c.shown) << c.brigade;
        if (c.shown) {
            EXPECT_EQ(brigade->GetPosition(), CPoint(16 + 56, 336 + 32)) << c.brigade;
            EXPECT_EQ(brigade->GetCurrentFrame(), c.frame) << c.brigade;
        }
        EXPECT_FALSE(Shown(row.GetFireStatus())) << "a land row has no fire status";
    }
    guards.m_brigadeType = 0;
}

}  // namespace
