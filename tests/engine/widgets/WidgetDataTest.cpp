// The sample world holds every picture, palette and text the widgets name, in the shapes the
// widgets cut them into.
#include "WidgetTestSupport.h"
#include "core/DiskFile.h"
#include "engine/draw/Palette.h"
#include "engine/widgets/GenericButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the sample world's files against what the widgets need from them. One test gathers
// picture paths with their frame counts and heights, partly from a fixed list and partly built
// from the widgets' own tables and naming patterns, then loads each picture and measures it. The
// others look up palettes and text keys by name. Every loop names the entry at fault when a check
// fails.
class WidgetDataTest : public CWidgetTest {};

TEST_F(WidgetDataTest, PicturesHaveTheirFrames) {
    struct Case {
        std::string path;
        int frames;
        int frameHeight;  // 0: any
    };
    std::vector<Case> cases = {
        {"GFX\\interface\\menu\\scrollbar_top.bmp", 4, 0},
        {"GFX\\interface\\menu\\scrollbar_bottom.bmp", 4, 0},
        {"GFX\\interface\\menu\\scrollbar_bar.bmp", 4, 0},
        {"GFX\\interface\\frontend\\scrollbar_top.bmp", 4, 0},
        {"GFX\\interface\\frontend\\scrollbar_bottom.bmp", 4, 0},
        {"GFX\\interface\\frontend\\scrollbar_bar.bmp", 4, 0},
        {"gfx\\interface\\eyr\\scrollbar_dark_pilupp.bmp", 4, 0},
        {"gfx\\interface\\eyr\\scrollbar_dark_pilner.bmp", 4, 0},
        {"gfx\\interface\\eyr\\scrollbar_dark_knapp.bmp", 4, 0},
        {"gfx\\empty.bmp", 4, 0},
        {"gfx\\interface\\btn_pil_up.bmp", 4, 0},
        {"gfx\\interface\\btn_pil_down.bmp", 4, 0},
        {"gfx\\interface\\btn_slider.bmp", 4, 0},
        {"gfx\\interface\\btn_dropdown.bmp", 4, 0},
        {"gfx\\interface\\btn_saveload.bmp", 4, 0},
        {"gfx\\interface\\forward.bmp", 4, 0},
        {"gfx\\interface\\back.bmp", 4, 0},
        {"gfx\\interface\\symbols.bmp", 7, 0},
        {"gfx\\interface\\prickar.bmp", 5, 0},
        {"gfx\\interface\\middle.bmp", 1, 0},
        {"gfx\\interface\\sidebar_bg.bmp", 1, 0},
        {"gfx\\interface\\bg_listheader.bmp", 1, 0},
        {"gfx\\interface\\balk.bmp", 1, 0},
        {"gfx\\interface\\mincap.bmp", 1, 0},
        {"gfx\\interface\\maxcap.bmp", 1, 0},
        {"gfx\\interface\\pics\\unknown.bmp", 1, 0},
        {"gfx\\map\\shields\\shield_MIN.bmp", 4, 0},
        {"gfx\\map\\shields\\shield_BAF.bmp", 4, 0},
    };
    // Type 16 uses tiles 16 pixels high, while types 8 and 7 both use tiles of 8.
    for (const int type : {16, 8, 7}) {
        const char* const* files = WindowFrameFiles(type);
        for (int tile = 0; tile < CWindowFrameSet::kTileCount; ++tile)
            cases.push_back({files[tile], 1, type == 16 ? 16 : 8});
    }
    // Builds 2 * 4 * 3 = 24 paths, such as tb_plain_c.bmp at 24 pixels high and tbsmall_dis_r.bmp
    // at 18.
    for (const char* bar : {"tb", "tbsmall"})
        for (const char* state : {"plain", "over", "down", "dis"})
            for (const char* piece : {"c", "l", "r"})
                cases.push_back({std::string("gfx\\interface\\") + bar + "_" + state + "_" + piece + ".bmp",
                                 1, std::string(bar) == "tb" ? 24 : 18});
    // Taking the widths from the table the buttons use means a width added there is checked here
    // as well.
    for (const int width : kStockButtonWidths) cases.push_back({StockButtonPicture(width), 4, 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A missing file ends the whole test here, before the picture is loaded and measured.
        ASSERT_TRUE(FileExists(c.path.c_str()));
        CImage picture(c.path.c_str(), kLoadNormal, 0, false);
        EXPECT_EQ(picture.GetPath(), c.path);
        EXPECT_GT(picture.GetWidth(), 0);
        // Frames lie side by side and must divide the width evenly: with 7 frames a width of 70
        // passes, while 72 leaves 2 over.
        EXPECT_EQ(picture.GetWidth() % c.frames, 0);
        if (c.frameHeight) {
            EXPECT_EQ(picture.GetHeight(), c.frameHeight);
            // Bar pieces are told apart by the ending of their names, because their widths differ
            // from their heights. A new window tile named with such an ending would skip the
            // square check.
            const bool barPiece = c.path.find("_c.bmp") != std::string::npos ||
                                  c.path.find("_l.bmp") != std::string::npos ||
                                  c.path.find("_r.bmp") != std::string::npos;
            if (!barPiece) {
                // These entries have one frame, so the picture's width is also the frame's.
                EXPECT_EQ(picture.GetWidth(), c.frameHeight);  // window tiles are square
            }
        }
    }
    // Stock buttons are as wide per frame as their name says; the bars as the width rule expects.
    CImage wide(StockButtonPicture(86).c_str(), kLoadNormal, 0, false);
    // Four frames of 86 make 344 pixels.
    EXPECT_EQ(wide.GetWidth(), 4 * 86);
    CImage cap("gfx\\interface\\tb_plain_l.bmp", kLoadNormal, 0, false);
    CImage centre("gfx\\interface\\tb_plain_c.bmp", kLoadNormal, 0, false);
    EXPECT_EQ(cap.GetWidth(), 8);
    EXPECT_EQ(centre.GetWidth(), 16);
}

TEST_F(WidgetDataTest, ThePalettesOfTheWidgetsExist) {
    for (const char* name :
         {"dialogue.act", "tb.bmp", "tb2.bmp", "shield palette.bmp", "leader_minister_palette.bmp"}) {
        SCOPED_TRACE(name);
        // The file check needs the folder in the path, while GetPalette takes the bare name.
        ASSERT_TRUE(FileExists((std::string("gfx\\palette\\") + name).c_str()));
        CPalette* palette = GetPalette(name);
        // Samples two entries: the first must have full green, and entry 128 must not be black, so
        // a palette of zeros fails both.
        EXPECT_EQ(palette->GetColour(0).green, 255);
        const CPalette::SColour c = palette->GetColour(128);
        EXPECT_NE(c.red + c.green + c.blue, 0);
    }
}

TEST_F(WidgetDataTest, EveryTextKeyOfTheWidgetsHasARow) {
    for (const char* key : {"OK", "CANCEL", "DROPDOWN_NO_SELECTION", "INVAND"})
        EXPECT_FALSE(g_text.IsMissing(key)) << key;
    // The spaces at both ends belong to the text and must survive loading, since the row is
    // compared exactly.
    EXPECT_STREQ(g_text.Lookup("INVAND"), " and ");
}

}  // namespace
