#include "core/Keywords.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/UnitInfoSlot.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CVQEvent> SlotClick(int type, CPoint at) {
    return std::make_unique<CVQInputEvent>(static_cast<uint16_t>(type), 0, 0, at.x, at.y);
}

// The screen's own back buffer and pixel format for a test's span, so a row's colours are real
// ones; the pictures and palettes made for its format go with it.
class CUnitRowScreen {
public:
    // The video makes its own back buffer only where none is set: the one found is put aside
    // and given back, so that no buffer outlives the tests.
    CUnitRowScreen() : m_savedBackBuffer(g_backBuffer) {
        g_backBuffer = nullptr;
        g_video = new CVideo;
        m_open = g_video->SetVideoMode(1024, 768, 16, 1);
        LoadStartupFonts(0);
    }
    ~CUnitRowScreen() {
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        ClearImageCache();
        g_backBuffer = m_savedBackBuffer;
    }
    CUnitRowScreen(const CUnitRowScreen&) = delete;
    CUnitRowScreen& operator=(const CUnitRowScreen&) = delete;
    bool IsOpen() const { return m_open; }

private:
    CImage* m_savedBackBuffer;
    bool m_open = false;
};

TEST(UnitPlateTest, PlateFollowsTheSlowestDivisions) {
    struct Case {
        int kind;  // 0 land, 1 air, 2 naval
        std::vector<int> types;
        const char* plate;
    };
    const Case kCases[] = {
        {0, {0, 2}, "gfx\\interface\\plate_unit_slow.bmp"},  // infantry and armour
        {0, {2, 10}, "gfx\\interface\\plate_unit_fast.bmp"},  // armour and a fast type
        {0, {0, 0}, "gfx\\interface\\plate_unit_medium.bmp"},
        {0, {}, "gfx\\interface\\plate_unit_fast.bmp"},
        {0, {0, 31}, "gfx\\interface\\plate_unit_slow.bmp"},
        {1, {}, "gfx\\interface\\plate_unit.bmp"},
        {1, {12, 13}, "gfx\\interface\\plate_unit_fast.bmp"},
        {1, {15, 15}, "gfx\\interface\\plate_unit_slower.bmp"},
        {1, {16}, "gfx\\interface\\plate_unit_slow.bmp"},
        {1, {14}, "gfx\\interface\\plate_unit_faster.bmp"},
        {1, {14, 16}, "gfx\\interface\\plate_unit.bmp"},
        {2, {22}, "gfx\\interface\\plate_unit_naval.bmp"},
    };
    for (const Case& c : kCases) {
        std::unique_ptr<CVQUnit> unit;
        if (c.kind == 0) unit = std::make_unique<CVQLandUnit>(1);
        if (c.kind == 1) unit = std::make_unique<CVQAirUnit>(1);
        if (c.kind == 2) unit = std::make_unique<CVQNavalUnit>(1);
        for (int type : c.types) unit->AddDivision(type, "d");
        EXPECT_STREQ(UnitPlatePicture(*unit), c.plate) << c.kind << " with " << c.types.size();
    }
}

// The player of country 1 with one army in province 1, its row at (300, 200) on a back buffer.
class UnitInfoSlotTest : public ::testing::Test {
protected:
    UnitInfoSlotTest() : m_map(4), m_army(1), m_other(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        m_savedGlobal = g_global;
        g_global = &m_global;
        g_backBuffer = new CImage(1024, 768, 32);
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_saved = g_countries[1];
        g_countries[1] = m_player.get();
        m_army.AssignNewID();
        m_other.AssignNewID();
        m_army.SetName("First Army");
        m_army.AddDivision(0, "Guards");
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_other)}) {
            unit->SetLocation(1);
            m_player->GetUnitList().AddTail(unit);
        }
        m_slot = std::make_unique<CIWUnitInfoSlot>(m_army, nullptr);
        m_slot->SetPosition(300, 200);
        g_shiftDown = 0;
    }
    ~UnitInfoSlotTest() override {
        m_slot.reset();
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_army.SetLocation(0);
        m_other.SetLocation(0);
        g_countries[1] = m_saved;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_global = m_savedGlobal;
        g_shiftDown = 0;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // A click on the plate away from the portrait, meters and button.
    void ClickPlate() {
        const CPoint at(300 + 150, 200 + 36);
        m_slot->HandleEvent(SlotClick(_CVQEVT_MOUSELBDOWN_, at).get());
        m_slot->HandleEvent(SlotClick(_CVQEVT_MOUSELBUP_, at).get());
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry* m_saved = nullptr;
    CVQLandUnit m_army;
    CVQLandUnit m_other;
    std::unique_ptr<CIWUnitInfoSlot> m_slot;
};

TEST_F(UnitInfoSlotTest, RowIsAsHighAsItsPlateAndTellsItsKind) {
    ASSERT_NE(m_slot->GetPlate(), nullptr);
    EXPECT_EQ(m_slot->GetHeight(), m_slot->GetPlate()->GetFrameHeight() + 2);
    EXPECT_EQ(m_slot->GetWidth(), 224);
    EXPECT_EQ(m_slot->GetRowKind(), 4711);
}

TEST_F(UnitInfoSlotTest, DivisionCountTurnsRedAboveTheCommandLimit) {
    m_slot.reset();
    CUnitRowScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    CIWUnitInfoSlot slot(m_army, nullptr);
    slot.SetPosition(300, 200);
    m_global.miscCombat[33] = 1.0f;  // a land leader of rank 3 commands one division
    m_army.m_divisions.front()->m_organisation = 50.0f;  // an organised division counts
    slot.Draw(0);
    EXPECT_EQ(slot.GetCountColour(), CVideo::MapColour(0, 0, 0));
    m_army.AddDivision(0, "Reserve");
    m_army.m_divisions.back()->m_organisation = 50.0f;
    slot.Draw(0);
    EXPECT_EQ(slot.GetCountColour(), CVideo::MapColour(196, 22, 28));
    EXPECT_NE(CVideo::MapColour(196, 22, 28), CVideo::MapColour(0, 0, 0));
}

// The meters show 0 to 100 in 26 frames; a value past either end, or not a number (a division
// read from a damaged save), shows the end frame or the empty one.
TEST_F(UnitInfoSlotTest, MetersHoldValuesOutsideTheirRange) {
    struct Case {
        float value;
        int frame;
    };
    const Case cases[] = {
        {50.0f, 13},
        {100.0f, 25},
        {-40.0f, 0},
        {1e30f, 25},
        {std::numeric_limits<float>::infinity(), 25},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    ASSERT_NE(m_slot->GetStrengthMeter(), nullptr);
    ASSERT_NE(m_slot->GetOrganisationMeter(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_army.m_divisions.front()->m_strength = c.value;
        m_army.m_divisions.front()->m_organisation = c.value;
        m_slot->Draw(0);
        EXPECT_EQ(m_slot->GetStrengthMeter()->GetCurrentFrame(), c.frame);
        EXPECT_EQ(m_slot->GetOrganisationMeter()->GetCurrentFrame(), c.frame);
    }
}

TEST_F(UnitInfoSlotTest, MissionButtonIsOffInTheReorganisationWindow) {
    m_player->ShowWindow(0);
    m_slot->HandleEvent(SlotClick(_CVQEVT_MOUSEMOVE_, CPoint(0, 0)).get());
    ASSERT_NE(m_slot->GetMissionButton(), nullptr);
    EXPECT_FALSE(m_slot->GetMissionButton()->IsDisabled());
    m_player->ShowWindow(7);
    m_slot->HandleEvent(SlotClick(_CVQEVT_MOUSEMOVE_, CPoint(0, 0)).get());
    EXPECT_TRUE(m_slot->GetMissionButton()->IsDisabled());
}

TEST_F(UnitInfoSlotTest, PlateClickSelectsAndShiftInTheMultiUnitWindowDeselects) {
    m_slot->Draw(0);
    ClickPlate();
    EXPECT_EQ(m_player->GetSelection().GetCount(), 1);
    EXPECT_TRUE(m_army.m_selected);
    EXPECT_EQ(m_player->m_activeWindowNumber, 5);

    m_player->SelectUnit(&m_other);
    m_player->ShowWindow(6);
    g_shiftDown = 1;
    ClickPlate();
    EXPECT_FALSE(m_army.m_selected);
    EXPECT_EQ(m_player->GetSelection().GetCount(), 1);
    EXPECT_TRUE(m_other.m_selected);
}

TEST_F(UnitInfoSlotTest, AGoneUnitDrawsAndAnswersNothing) {
    CVQLandUnit* brief = new CVQLandUnit(1);
    brief->AssignNewID();
    CIWUnitInfoSlot slot(*brief, nullptr);
    slot.SetPosition(300, 300);
    delete brief;
    EXPECT_EQ(slot.Draw(0), 0);
    EXPECT_EQ(slot.HandleEvent(SlotClick(_CVQEVT_MOUSELBUP_, CPoint(400, 320)).get()), kEventNotHandled);
    EXPECT_EQ(slot.GetRollOverText(400, 320), nullptr);
    EXPECT_EQ(slot.GetDisabledRollOverText(400, 320), nullptr);
}

// Pixels of the rectangle [left, right) x [top, bottom) of the back buffer that have the colour.
int UnitRowPixelsOf(int left, int top, int right, int bottom, uint32_t colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += g_backBuffer->GetPixel(x, y) == colour;
    return count;
}

TEST_F(UnitInfoSlotTest, DrawnRowShowsPlateMetersNameAndCountInPlace) {
    m_slot.reset();
    CUnitRowScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    CIWUnitInfoSlot slot(m_army, nullptr);
    slot.SetPosition(300, 200);
    const uint32_t fill = CVideo::MapColour(0, 200, 200);
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    const uint32_t red = CVideo::MapColour(196, 22, 28);
    constexpr int x0 = 300;
    constexpr int y0 = 200;
    m_global.miscCombat[33] = 1.0f;  // a land leader of rank 3 commands one division
    m_army.m_divisions.front()->m_strength = 100.0f;
    m_army.m_divisions.front()->m_organisation = 50.0f;  // an organised division counts
    auto draw = [&] {
        g_backBuffer->Fill(fill);
        slot.Draw(0);
    };
    draw();
    // The plate covers the row's 224 x 40 and nothing beside or below it (but the portrait,
    // which may hang below).
    ASSERT_NE(slot.GetPlate(), nullptr);
    const int plateWidth = slot.GetPlate()->GetFrameWidth();
    const int plateHeight = slot.GetPlate()->GetFrameHeight();
    EXPECT_EQ(UnitRowPixelsOf(x0 + 150, y0 + 30, x0 + 190, y0 + plateHeight, fill), 0);
    EXPECT_EQ(UnitRowPixelsOf(x0 + plateWidth, y0, x0 + plateWidth + 20, y0 + plateHeight, fill), 20 * plateHeight);
    EXPECT_EQ(UnitRowPixelsOf(x0 + 48, y0 + plateHeight, x0 + plateWidth, y0 + plateHeight + 10, fill),
              (plateWidth - 48) * 10);
    EXPECT_EQ(UnitRowPixelsOf(x0 - 20, y0, x0, y0 + plateHeight, fill), 20 * plateHeight);
    // The name in black from (52, 4); the division count in black at (198, 7).
    EXPECT_GT(UnitRowPixelsOf(x0 + 52, y0 + 4, x0 + 194, y0 + 18, black), 30);
    EXPECT_GT(UnitRowPixelsOf(x0 + 198, y0 + 7, x0 + 207, y0 + 21, black), 5);
    EXPECT_EQ(UnitRowPixelsOf(x0 + 198, y0 + 7, x0 + 207, y0 + 21, red), 0);
    // The strength meter at (32, 4) shows another frame when the strength falls.
    std::vector<uint32_t> full;
    for (int y = y0 + 4; y < y0 + 32; ++y)
        for (int x = x0 + 32; x < x0 + 38; ++x) full.push_back(g_backBuffer->GetPixel(x, y));
    m_army.m_divisions.front()->m_strength = 10.0f;
    draw();
    std::vector<uint32_t> weak;
    for (int y = y0 + 4; y < y0 + 32; ++y)
        for (int x = x0 + 32; x < x0 + 38; ++x) weak.push_back(g_backBuffer->GetPixel(x, y));
    EXPECT_NE(full, weak);
    // Above the commander's limit the count is red.
    m_army.AddDivision(0, "Reserve");
    m_army.m_divisions.back()->m_organisation = 50.0f;
    draw();
    EXPECT_GT(UnitRowPixelsOf(x0 + 198, y0 + 7, x0 + 207, y0 + 21, red), 20);
    EXPECT_LT(UnitRowPixelsOf(x0 + 198, y0 + 7, x0 + 207, y0 + 21, black), 8);  // edges of neighbours only
}

}  // namespace
