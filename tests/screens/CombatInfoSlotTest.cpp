/*
 * Exercises the rows of the combat list: the plate and mission icon chosen for a kind of battle,
 * the figures of the two sides, and what a click does. The fixture pits the player's air group
 * against a two-division army of country 2 in province 1. A row is built on one of these battles,
 * placed and drawn, and then asked for its parts or sent a mouse event. It has to withstand its
 * battle being deleted while the row lives on.
 */
#include "combat/CombatKinds.h"
#include "screens/CombatInfoSlot.h"

#include "UnitWindowTestSupport.h"

namespace {

// Several types share a plate: 3, 7, 8 and 12 use the air one, and 4, 6, 9 and 11 the bombing one.
TEST(CombatPlateTest, PlatesTellTheKindOfBattle) {
    struct Case {
        int type;
        const char* plate;
    };
    const Case cases[] = {
        {1, "gfx\\interface\\plate_battle.bmp"},         {2, "gfx\\interface\\plate_battle_naval.bmp"},
        {3, "gfx\\interface\\plate_battle_air.bmp"},     {4, "gfx\\interface\\plate_battle_bombing.bmp"},
        {6, "gfx\\interface\\plate_battle_bombing.bmp"}, {7, "gfx\\interface\\plate_battle_air.bmp"},
        {8, "gfx\\interface\\plate_battle_air.bmp"},     {9, "gfx\\interface\\plate_battle_bombing.bmp"},
        {11, "gfx\\interface\\plate_battle_bombing.bmp"}, {12, "gfx\\interface\\plate_battle_air.bmp"},
    };
    for (const Case& c : cases) EXPECT_STREQ(CombatPlatePicture(c.type), c.plate) << c.type;
}

class CombatInfoSlotTest : public CUnitWindowWorld {
protected:
    CombatInfoSlotTest() : m_enemy(2) {
        m_enemy.AssignNewID();
        m_enemy.AddDivision(0, "Raiders");
        m_enemy.AddDivision(0, "Rovers");
        m_enemy.SetLocation(1);
    }
    // Units leave the battles before these are deleted. A test that deletes a battle itself must
    // also clear m_battles, or this loop would reach a dead object.
    ~CombatInfoSlotTest() override {
        for (CVQCombat* battle : m_battles) {
            battle->RemoveUnit(&m_air, true);
            battle->RemoveUnit(&m_enemy, false);
        }
        m_enemy.SetLocation(0);
        CProvinceFixture::DeleteCombats();
    }
    // A battle of the type in province 1: the air group attacks the enemy army.
    CVQCombat& Battle(int type) {
        std::unique_ptr<CVQCombat> made =
            MakeCombat(type, CVQID(kIdTypeFirstDynamic, 9200 + static_cast<int>(m_battles.size())), 1);
        CVQCombat& battle = *made;
        m_map[1].MakeCombatList().AddHead(made.release());
        battle.AddUnit(&m_air, true);
        battle.AddUnit(&m_enemy, false);
        m_battles.push_back(&battle);
        return battle;
    }
    void SetMission(int type) {
        m_air.GetMission().m_type = type;
    }

    CVQLandUnit m_enemy;
    std::vector<CVQCombat*> m_battles;
};

// The icon's frame is the mission less 10, as long as it lies within the 12 frames: 13 gives 3,
// while 25 would give 15 and 5 would give -5, so both fall back to 0. The artillery row ignores
// the mission.
TEST_F(CombatInfoSlotTest, ABombingRowShowsTheFirstAttackersMissionAndAnArtilleryRowItsSymbol) {
    struct Case {
        int type;
        int mission;
        int frame;
        int frames;
    };
    const Case cases[] = {
        {kBattleArtillery, 13, 0, 1},  // the artillery symbol, one frame
        {4, 13, 3, 12},                // mission 13 less 10
        {4, 25, 0, 12},                // a mission beyond the strip's frames shows the first
        {4, 5, 0, 12},
    };
    for (const Case& c : cases) {
        // The mission is set before the row is built, because the icon is checked without drawing
        // the row first.
        SetMission(c.mission);
        CIWCombatInfoSlot row(Battle(c.type));
        ASSERT_NE(row.GetMissionIcon(), nullptr) << c.type;
        EXPECT_EQ(row.GetMissionIcon()->GetFrameCount(), c.frames) << c.type;
        EXPECT_EQ(row.GetMissionIcon()->GetCurrentFrame(), c.frame) << c.type << " mission " << c.mission;
    }
    CIWCombatInfoSlot land(Battle(kBattleLand));
    EXPECT_EQ(land.GetMissionIcon(), nullptr);
}

// The air group has one division and the enemy army two, so a count of units would give 1 on both
// sides and fail here.
TEST_F(CombatInfoSlotTest, SidesCountEveryDivisionOfTheirUnits) {
    CIWCombatInfoSlot row(Battle(kBattleLand));
    row.SetPosition(16, 208);
    row.Draw(0);
    EXPECT_EQ(row.GetSide(true).GetDivisionsShown(), 1);
    EXPECT_EQ(row.GetSide(false).GetDivisionsShown(), 2);
    EXPECT_EQ(row.GetSide(true).GetStrengthMeter()->GetPosition(), CPoint(16 + 32, 208 + 4));
    EXPECT_EQ(row.GetSide(false).GetOrganisationMeter()->GetPosition(), CPoint(16 + 192, 208 + 4));
}

TEST_F(CombatInfoSlotTest, ClickingABombardmentRowOpensTheBattleWindowOnIt) {
    CVQCombat& bombing = Battle(4);
    CIWCombatInfoSlot row(bombing);
    row.SetPosition(16, 208);
    row.Draw(0);
    // A selected unit could steer the window to another battle, so the click has to clear the
    // selection as well as set the watched battle.
    m_player->SelectUnit(&m_army);
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, 16 + 110, 208 + 26);
    row.HandleEvent(&up);
    EXPECT_EQ(m_player->m_activeWindowNumber, CIWCombatInfoSlot::kBattleWindow);
    EXPECT_EQ(m_player->m_watchedBattle, bombing.GetID());
    EXPECT_TRUE(m_player->GetSelection().IsEmpty());
}

TEST_F(CombatInfoSlotTest, ARowWhoseBattleEndedDrawsAndAnswersNothing) {
    CVQCombat& battle = Battle(kBattleLand);
    CIWCombatInfoSlot row(battle);
    row.SetPosition(16, 208);
    battle.RemoveUnit(&m_air, true);
    battle.RemoveUnit(&m_enemy, false);
    // The battle is about to be deleted here, so the fixture's destructor must no longer find it.
    m_battles.clear();
    CProvinceFixture::DeleteCombats();
    row.Draw(0);
    EXPECT_FALSE(Shown(row.GetPlate()));
    EXPECT_EQ(row.GetRollOverText(16 + 36, 208 + 8), nullptr);
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, 16 + 110, 208 + 26);
    row.HandleEvent(&up);
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

}  // namespace
