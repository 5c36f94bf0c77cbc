// The sample world's interface buttons, unit sprites, unit counter pictures, arrow graphics and
// battle progress pictures load as the game loads them, without a report. The data folders are seen read-only from a
// temporary working folder, where any report would be written.
#include "WidgetTestSupport.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/UnitSprite.h"
#include "engine/widgets/InterfaceButton.h"
#include "engine/widgets/StatusBar.h"
#include "persistence/ScriptReader.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class MapSampleDataTest : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        CScriptReader::SetFailHandler(ThrowReport);
        m_guard = std::make_unique<CMessageBoxPolicyGuard>(&m_boxes);
    }
    void TearDown() override {
        for (const SMessageBox& box : m_boxes.GetShown()) ADD_FAILURE() << box.title << ": " << box.text;
        m_guard.reset();
        CScriptReader::SetFailHandler(nullptr);
        FreeUnitSpriteDefinitions();
        FreeMapArrowGraphics();
        FreeBattleProgressBitmaps();
        CWidgetTest::TearDown();
    }

    CScriptedMessageBoxPolicy m_boxes;
    std::unique_ptr<CMessageBoxPolicyGuard> m_guard;
};

TEST_F(MapSampleDataTest, TheButtonFileLoads) {
    CInterfaceButtonTable table;
    LoadInterfaceButtons(table);
    int buttons = 0;
    for (CVQInterfaceBaseBtn* button : table.m_buttons) {
        if (!button) continue;
        ++buttons;
        SCOPED_TRACE(button->GetId());
        ASSERT_NE(button->GetImage(), nullptr);
        EXPECT_NE(button->GetImage()->GetPath(), kDummyPicturePath);
        EXPECT_GT(button->GetFrameWidth(), 0);
        // Every kind's background holds four frames, lighted buttons' too.
        EXPECT_EQ(button->GetFrameCount(), 4);
        EXPECT_EQ(button->GetFrameWidth() * 4, button->GetImage()->GetWidth());
        if (!button->IsGeneric() && !button->IsLighted()) {
            ASSERT_NE(button->GetIcon().GetImage(), nullptr);
            EXPECT_NE(button->GetIcon().GetImage()->GetPath(), kDummyPicturePath);
        }
        EXPECT_FALSE(button->GetUpperText().empty());
        EXPECT_EQ(button->GetUpperText().find("UNKNOWN STRING"), std::string::npos);
        EXPECT_EQ(button->GetLowerText().find("UNKNOWN STRING"), std::string::npos);
        if (button->IsGeneric()) {
            // The caption changed the private copy of the background.
            CImage background(button->GetImage()->GetPath().c_str(), kLoadNormal, 0, false);
            int changed = 0;
            for (int y = 0; y < background.GetHeight(); ++y)
                for (int x = 0; x < button->GetFrameWidth(); ++x)
                    changed += background.GetPixel(x, y) != button->GetImage()->GetPixel(x, y);
            EXPECT_GT(changed, 10);
        }
    }
    EXPECT_GE(buttons, 20);
    // The map modes form one radio group.
    CVQInterfaceBaseBtn* normal = GetInterfaceButton(table, 34);
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(normal->GetUpList().Contains(32));
    EXPECT_TRUE(normal->GetUpList().Contains(33));
}

TEST_F(MapSampleDataTest, TheUnitSpriteDefinitionsLoad) {
    CUnitSprite unit;
    ASSERT_NE(g_unitSpriteDefs, nullptr);
    EXPECT_GE(g_unitSpriteDefs->size(), 5u);
    for (const auto& definition : g_unitSpriteDefinitionStore) {
        const CSpriteWorld& sprite = definition->GetSprite();
        ASSERT_NE(sprite.GetImage(), nullptr);
        SCOPED_TRACE(sprite.GetImage()->GetPath());
        EXPECT_NE(sprite.GetImage()->GetPath(), kDummyPicturePath);
        EXPECT_TRUE(sprite.GetImage()->HasFrameData());
        EXPECT_GT(sprite.GetFrameWidth(), 8);
        EXPECT_EQ(sprite.GetFrameWidth() * sprite.GetFrameCount(), sprite.GetImage()->GetWidth());
        EXPECT_LT(definition->GetKey().type, 31);
    }
    // Infantry walking has four frames, in the neutral colour too (the tag "MIN").
    unit.SetKey(164, 0, 1, 10, 1);
    EXPECT_EQ(unit.GetSprite().GetFrameCount(), 4);
}

TEST_F(MapSampleDataTest, TheUnitCounterPicturesLoadWithTheirFrameCounts) {
    struct SCounterPictureCase {
        const char* path;
        int frames;
        bool framesDiffer;  // every frame a picture of its own
        int maxHeight;      // 0: any
    };
    const SCounterPictureCase cases[] = {
        // Drawn on the counter's 7-pixel status bar.
        {"gfx\\interface\\hq.bmp", 1, true, 7},
        {"gfx\\interface\\profsmall.bmp", 3, true, 7},
        // Flags wave through the same frames as the countries' flags.
        {"gfx\\map\\flags\\flag_retreat.bmp", 25, false, 0},
        {"gfx\\map\\flags\\flag_exiled.bmp", 25, false, 0},
        // One frame per division type; types of one family share a picture.
        {"gfx\\map\\qav_counter_strip.bmp", 31, false, 0},
        {"gfx\\map\\direction_counter_battle.bmp", 8, true, 0},
        {"gfx\\map\\direction_counter.bmp", 8, true, 0},
        {"gfx\\map\\defense.bmp", 1, true, 0},
        {"gfx\\map\\qav_counter_size.bmp", 4, true, 0},
    };
    for (const SCounterPictureCase& c : cases) {
        SCOPED_TRACE(c.path);
        CSpriteWorld sprite(c.path, false);
        sprite.SetFrameCount(c.frames);
        ASSERT_NE(sprite.GetImage(), nullptr);
        EXPECT_NE(sprite.GetImage()->GetPath(), kDummyPicturePath);
        const int width = sprite.GetImage()->GetWidth();
        const int height = sprite.GetImage()->GetHeight();
        EXPECT_EQ(sprite.GetFrameCount(), c.frames);
        ASSERT_GT(sprite.GetFrameWidth(), 0);
        EXPECT_EQ(sprite.GetFrameWidth() * c.frames, width);
        if (c.maxHeight > 0) {
            EXPECT_LE(height, c.maxHeight);
        }
        // Read the indices again from a picture of our own: no frame is empty, and where each
        // frame stands for something else no two are alike (a strip cut at the wrong count).
        CImage picture(c.path, kLoadNormal, 0, false);
        ASSERT_EQ(picture.GetWidth(), width);
        std::set<std::vector<uint32_t>> distinct;
        for (int frame = 0; frame < c.frames; ++frame) {
            std::vector<uint32_t> pixels;
            int drawn = 0;
            for (int y = 0; y < height; ++y)
                for (int x = frame * sprite.GetFrameWidth(); x < (frame + 1) * sprite.GetFrameWidth(); ++x) {
                    pixels.push_back(picture.GetPixel(x, y));
                    drawn += pixels.back() != 0;
                }
            EXPECT_GT(drawn, 0) << "frame " << frame;
            distinct.insert(pixels);
        }
        if (c.framesDiffer) {
            EXPECT_EQ(distinct.size(), static_cast<size_t>(c.frames));
        }
    }
}

TEST_F(MapSampleDataTest, TheArrowGraphicsAndBattleProgressPicturesLoad) {
    LoadMapArrowGraphics();
    ASSERT_NE(g_arrowSprite, nullptr);
    EXPECT_NE(g_arrowSprite->GetImage()->GetPath(), kDummyPicturePath);
    EXPECT_EQ(g_arrowSprite->GetFrameCount(), 8);
    for (int kind = 0; kind < kArrowKindCount; ++kind) {
        // Bright in the middle of the arrow, darker at its edges; the travelled part lighter.
        const auto brightness = [](uint32_t c) { return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255); };
        EXPECT_GT(brightness(g_arrowDarkColours[kind][128]), brightness(g_arrowDarkColours[kind][0])) << kind;
        EXPECT_GT(brightness(g_arrowLightColours[kind][128]), brightness(g_arrowDarkColours[kind][128]))
            << kind;
    }
    LoadBattleProgressBitmaps();
    for (CSprite* sprite : {g_battleProgressA, g_battleProgressB, g_battleProgressMarker}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_NE(sprite->GetImage()->GetPath(), kDummyPicturePath);
    }
    EXPECT_EQ(g_battleProgressA->GetFrameWidth(), g_battleProgressB->GetFrameWidth());
}

}  // namespace
