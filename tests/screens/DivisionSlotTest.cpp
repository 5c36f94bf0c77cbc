/*
 * Checks the row that shows one division in a list: which value column lies under a point, how
 * many stars, icons and meters are drawn, what the roll-over texts say and what a click does. Most
 * tests change the division's fields directly, draw a fresh row at a fixed place and then question
 * its sprites. The order matters, because the row takes its appearance from the division and the
 * active window when it is drawn. The column lookup is a plain function and is tested without the
 * game world.
 */
#include "core/Text.h"
#include "screens/DivisionSlot.h"

#include "UnitWindowTestSupport.h"

#include <cstring>

namespace {

using DivisionSlotTest = CUnitWindowWorld;

// The row of the division at (300, 200), drawn once.
std::unique_ptr<CIWDivisionSlot> DrawnRow(const CDivision& division, CInformationWindow* owner) {
    auto row = std::make_unique<CIWDivisionSlot>(division, owner);
    // The position is set before drawing; the places and points expected in the tests count from
    // (300, 200).
    row->SetPosition(300, 200);
    row->Draw(0);
    return row;
}

const char* TextOver(CIWDivisionSlot& row, CSprite* sprite) {
    if (!sprite) return nullptr;
    const CPoint at = sprite->GetPosition();
    // Asks one pixel inside the sprite's upper left corner, which lies on the sprite and not on
    // its edge.
    return row.GetRollOverText(at.x + 1, at.y + 1);
}

TEST(DivisionValueColumnTest, ColumnsOfEachKindAndNothingOutsideTheBand) {
    struct Case {
        int kind, x, y;
        const char* key;
    };
    // The cases sit on the edges. Land columns run from x 92 to 211 and from y 31 to 44, so 91,
    // 212, 30 and 45 find nothing. Naval columns begin at 116, and air columns run from 80 to 219.
    const Case cases[] = {
        {kUnitLand, 92, 31, "UIW_HARDATTACK"}, {kUnitLand, 91, 31, nullptr},        {kUnitLand, 211, 44, "UIW_AIRDEFENCE"},
        {kUnitLand, 212, 40, nullptr},         {kUnitLand, 150, 30, nullptr},       {kUnitLand, 150, 45, nullptr},
        {kUnitNaval, 115, 35, nullptr},        {kUnitNaval, 116, 35, "UIW_SEAATTACK"}, {kUnitNaval, 170, 35, "UIW_SEADEFENCE"},
        {kUnitAir, 80, 35, "UIW_AIRATTACK"},   {kUnitAir, 219, 35, "UIW_SURFACEDEFENCE"}, {kUnitAir, 79, 35, nullptr},
    };
    for (const Case& c : cases) {
        const char* key = DivisionValueColumnKey(c.kind, c.x, c.y);
        // A null key in the table means that no column may be found at the point.
        if (c.key)
            EXPECT_STREQ(key, c.key) << c.kind << " at " << c.x << "," << c.y;
        else
            EXPECT_EQ(key, nullptr) << c.kind << " at " << c.x << "," << c.y;
    }
}

// The fraction is dropped at both steps: 39 has 3 whole tens, and half of that gives 1 star, while
// 19 has 1 and gives none. 100 has 10 and gives 5.
TEST_F(DivisionSlotTest, StarsCountWholeTensOfExperienceHalved) {
    struct Case {
        float experience;
        int stars;
    };
    const Case cases[] = {{19.0f, 0}, {20.0f, 1}, {39.0f, 1}, {100.0f, 5}};
    CDivision& guards = *m_army.m_divisions.front();
    for (const Case& c : cases) {
        guards.m_experience = c.experience;
        EXPECT_EQ(DrawnRow(guards, m_window)->GetStarsDrawn(), c.stars) << c.experience;
    }
}

TEST_F(DivisionSlotTest, MeterTextsShowTheMaximumOnlyWhenNotAHundredAndNoRegainAtFullOrganisation) {
    CDivision& guards = *m_army.m_divisions.front();
    guards.m_maxOrganisation = 40.0f;
    // Organisation is set to the effective maximum and not to the plain 40, so nothing is left to
    // regain and the text must contain +0.00.
    guards.m_organisation = guards.GetEffectiveMaxOrganisation();
    guards.m_strength = 80.0f;
    struct Case {
        float maxStrength;
        const char* strength;
    };
    // Strength is 80 in both cases. A maximum of 100 is left out of the text, and 90 is written
    // after the slash.
    const Case cases[] = {{100.0f, "Strength : 80"}, {90.0f, "Strength : 80/90"}};
    for (const Case& c : cases) {
        guards.m_maxStrength = c.maxStrength;
        auto row = DrawnRow(guards, m_window);
        EXPECT_STREQ(TextOver(*row, row->GetStrengthMeter()), c.strength);
        const char* organisation = TextOver(*row, row->GetOrganisationMeter());
        ASSERT_NE(organisation, nullptr);
        EXPECT_NE(std::strstr(organisation, "+0.00"), nullptr) << organisation;
    }
}

TEST_F(DivisionSlotTest, AttachmentsStandFromTheRightAndUnknownTypesShowTheFirstFrame) {
    CNavalDivision& ship = static_cast<CNavalDivision&>(*m_fleet.m_divisions.front());
    // The middle type, 60, is the unknown one and has to fall back to frame 0, while type 3 shows
    // frame 3.
    const int types[] = {3, 60, 7};
    for (int i = 0; i < 3; ++i) ship.m_attachmentTypes[i] = types[i];
    ship.m_attachmentCount = 3;
    auto row = DrawnRow(ship, m_window);
    for (int i = 0; i < 3; ++i) {
        CSprite* icon = row->GetBrigadeIcon(i);
        ASSERT_NE(icon, nullptr);
        // The icons go leftwards in steps of 16: x is 504, 488 and 472, with y at 204 for the
        // three of them.
        EXPECT_EQ(icon->GetPosition(), CPoint(300 + 204 - 16 * i, 204)) << i;
    }
    EXPECT_EQ(row->GetBrigadeIcon(0)->GetCurrentFrame(), 3);
    EXPECT_EQ(row->GetBrigadeIcon(1)->GetCurrentFrame(), 0);
    // Three attachments fill the indexes 0 to 2, so index 3 has no icon.
    EXPECT_EQ(row->GetBrigadeIcon(3), nullptr);
}

TEST_F(DivisionSlotTest, TheKillsWindowsShowTheRecordedFlagInPlaceOfTheMeters) {
    CDivision& guards = *m_army.m_divisions.front();
    guards.m_country = 1;
    // The fuel icon is checked together with the strength meter, so the division is given some
    // consumption to show.
    guards.m_fuelConsumption = 1.0f;
    struct Case {
        int window;
        bool meters;
    };
    const Case cases[] = {{0, true}, {16, false}, {25, false}};
    for (const Case& c : cases) {
        // Set before the row is drawn, since the active window decides between meters and flag.
        m_player->m_activeWindowNumber = c.window;
        auto row = DrawnRow(guards, m_window);
        EXPECT_EQ(Shown(row->GetStrengthMeter()), c.meters) << c.window;
        EXPECT_EQ(Shown(row->GetFuelIcon()), c.meters) << c.window;
        // The row may have no flag sprite, in which case just the meters and the fuel icon are
        // checked.
        if (row->GetFlag()) {
            EXPECT_EQ(Shown(row->GetFlag()), !c.meters) << c.window;
        }
    }
    m_player->m_activeWindowNumber = 0;
}

TEST_F(DivisionSlotTest, ARowWhoseDivisionIsGoneDrawsAndAnswersNothing) {
    auto row = DrawnRow(*m_army.m_divisions.front(), m_window);
    ASSERT_TRUE(Shown(row->GetPlate()));
    // The row outlives its division here, as it can in a window left open. It must notice this at
    // the next draw and not use the old division.
    m_army.TakeDivision(m_army.m_divisions.front().get());
    row->Draw(0);
    EXPECT_FALSE(Shown(row->GetPlate()));
    EXPECT_EQ(row->GetRollOverText(310, 210), nullptr);
    // The release falls inside the area where the row was drawn, so it goes unhandled because the
    // division is gone and not because the click missed.
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, 310, 210);
    EXPECT_EQ(row->HandleEvent(&up), kEventNotHandled);
}

TEST_F(DivisionSlotTest, AClickOnThePlateOpensTheDivisionWindowOnIt) {
    auto row = DrawnRow(*m_army.m_divisions.front(), m_window);
    // The point (450, 240) is on the plate. A release alone is enough to open the window.
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, 300 + 150, 200 + 40);
    row->HandleEvent(&up);
    EXPECT_EQ(m_player->m_activeWindowNumber, CIWDivisionSlot::kDivisionWindow);
    EXPECT_EQ(m_player->m_pendingDivision, m_army.m_divisions.front()->GetID());
}

}  // namespace
