// The pictures, palettes and fonts of the sample world load as start-up loads them. Reads
// data/ only: every file is checked to exist first, so no error report is ever written there.
#include "EngineTestSupport.h"
#include "core/DiskFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SampleDataTest : public ::testing::Test {
protected:
    // The data root comes first, because the files of each test are looked up under it.
    void SetUp() override {
        SetDataRoot(VQ_DATA_DIR);
        g_video = new CVideo;
        ASSERT_TRUE(g_video->SetVideoMode(64, 48, 16, 1));
    }
    // Fonts, palettes and images are held in globals. They are dropped after each test, so the
    // next one reads the files again and does not find what an earlier one loaded.
    void TearDown() override {
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        ClearImageCache();
        SetDataRoot({});
    }
};

TEST_F(SampleDataTest, TheSevenFontsHaveEveryPrintableCharacter) {
    for (const SFontFile& entry : kStartupFonts)
        ASSERT_TRUE(FileExists((std::string("gfx\\fonts\\") + entry.file).c_str()));
    LoadStartupFonts(0);
    for (const SFontFile& entry : kStartupFonts) {
        SCOPED_TRACE(entry.file);
        EXPECT_EQ(entry.font->GetCellHeight(), entry.cellHeight);
        EXPECT_GE(entry.font->GetGlyphWidth(' '), 3);
        // Characters 33 to 126 are the printable ASCII ones after the space. The space has no
        // strokes, so only its width is checked, above.
        for (int c = 33; c < 127; ++c) {
            const CFont::Glyph* glyph = entry.font->GetGlyph(static_cast<unsigned char>(c));
            ASSERT_NE(glyph, nullptr) << c;
            EXPECT_GT(glyph->width, 1) << c;
            EXPECT_FALSE(glyph->runs.empty()) << c;
            // The glyph must be narrower than its cell; one as wide as the cell would fail.
            EXPECT_LT(glyph->width, entry.font->GetCellWidth()) << c;
        }
    }
    // Compares two faces with each other, so the fonts cannot all have been filled from the same
    // file.
    EXPECT_GT(g_font24Bold.GetTextWidth("Tarnholm"), g_font14.GetTextWidth("Tarnholm"));
}

// The narrow face that long names under the nations' shields take: every printable character,
// the regular face's height, and narrower wherever a glyph's strokes allow.
TEST_F(SampleDataTest, TheNarrowFaceHasEveryPrintableCharacterAndIsNarrower) {
    LoadStartupFonts(0);
    CFont narrow;
    // Loaded with the cell height of the regular face, since the narrow one has to fit into the
    // same line of text.
    ASSERT_TRUE(narrow.Load("gfx\\fonts\\eurostilecond14narrow.bmp", g_font14.GetCellHeight()));
    for (int c = 33; c < 127; ++c) {
        const CFont::Glyph* glyph = narrow.GetGlyph(static_cast<unsigned char>(c));
        ASSERT_NE(glyph, nullptr) << c;
        EXPECT_FALSE(glyph->runs.empty()) << c;
        EXPECT_LE(glyph->width, g_font14.GetGlyphWidth(static_cast<unsigned char>(c))) << c;
    }
    // Single glyphs may keep their width, so the gain is measured over whole names: each must come
    // out more than 6 pixels shorter.
    for (const char* name : {"Soviet Union", "United States"})
        EXPECT_LT(narrow.GetTextWidth(name), g_font14.GetTextWidth(name) - 6) << name;
    // "m" would lose its middle stroke folded: it keeps its width.
    EXPECT_EQ(narrow.GetGlyphWidth('m'), g_font14.GetGlyphWidth('m'));
}

TEST_F(SampleDataTest, StartupPalettesAndPicturesLoad) {
    for (const char* name : {"palette.act", "arrows.act", "statusbar.act", "dialogue.act", "blob.bmp",
                             "cred_backgroundpic_palette.bmp", "arrow.bmp", "tb.bmp", "tb2.bmp"}) {
        ASSERT_TRUE(FileExists((std::string("gfx\\palette\\") + name).c_str())) << name;
        CPalette* palette = GetPalette(name);
        // Entries 0 and 1 are checked for one fixed component each. Entry 200 only has to differ
        // from black, which shows that the later part of the table was read too.
        EXPECT_EQ(palette->GetColour(0).green, 255) << name;
        EXPECT_EQ(palette->GetColour(1).red, 0) << name;
        EXPECT_NE(palette->GetColour(200).red + palette->GetColour(200).green + palette->GetColour(200).blue,
                  0)
            << name;
    }
    struct Case {
        const char* path;
        int width, height;
    };
    for (const Case& c : {Case{"gfx\\dummy.bmp", 16, 16}, Case{"gfx\\load_1024.bmp", 1024, 768},
                          Case{"gfx\\interface\\cursor_inactive.bmp", 32, 32},
                          Case{"gfx\\interface\\cursor_active.bmp", 32, 32}}) {
        ASSERT_TRUE(FileExists(c.path)) << c.path;
        CImage picture(c.path, kLoadNormal, 0, false);
        EXPECT_EQ(picture.GetPath(), c.path);
        EXPECT_EQ(picture.GetWidth(), c.width) << c.path;
        EXPECT_EQ(picture.GetHeight(), c.height) << c.path;
        // The same file goes through a second reader, and both must find the same size.
        CBitmap own(c.path);
        EXPECT_EQ(own.GetWidth(), c.width) << "own reader: " << c.path;
    }
    // The call answers 1, and the loaded cursor is then looked for at index 1 of g_cursorImages.
    EXPECT_EQ(g_video->LoadCursorImage("gfx\\interface\\cursor_active.bmp"), 1);
    ASSERT_NE(g_cursorImages[1]->GetSurface(), nullptr);
}

}  // namespace
