/*
 * Checks how palettes are found, loaded, registered by name and turned into screen colours. The
 * tests write a colour table into m_folder as an ACT or BMP file, load it through CPalette::Load
 * or through GetPalette, which reuses a registered palette, and read entries or shade tables back.
 * Loaded palettes sit in the global g_paletteDB under their names. StartVideo runs before each
 * test, and a later mode set rebuilds the shade tables from the palette's current entries.
 */
#include "engine/draw/Palette.h"

#include "EngineTestSupport.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PaletteTest : public CVideoTest {
protected:
    void SetUp() override { StartVideo(); }
};

// Starts from the ramp, where entry i has red i, green 255 - i and blue i / 2, so a replaced entry
// stands out from its neighbours.
CColourTable WithEntry(int index, SRgb colour) {
    CColourTable colours = RampColours();
    colours[static_cast<size_t>(index)] = colour;
    return colours;
}

TEST_F(PaletteTest, TheFileIsChosenByTheNamesEnding) {
    struct Case {
        const char* name;
        const char* file;  // written under gfx/palette
        bool bmp;
        // The six cases differ in this value, so a palette taken from an earlier case would show.
        int red;  // of entry 7 after loading; -1: nothing read
    };
    const Case cases[] = {
        {"arrows.act", "arrows.act", false, 11}, {"ARROWS2.ACT", "arrows2.act", false, 12},
        {"blob.bmp", "blob.bmp", true, 13},      {"blob2", "blob2.bmp", true, 14},
        {"blob3.BMP", "blob3.BMP", true, 15},    {"flat.pal", "flat.pal", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For flat.pal the file does hold red 99, so the expected 0 proves that the file was
        // ignored rather than read as zeros.
        const CColourTable colours = WithEntry(7, {static_cast<uint8_t>(c.red < 0 ? 99 : c.red), 1, 2});
        m_folder.Write(std::string("gfx/palette/") + c.file,
                       c.bmp ? EncodeBmp8(1, 1, {0}, colours) : EncodeAct(colours));
        CPalette* palette = CPalette::Load(c.name);
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->GetName(), c.name);
        EXPECT_EQ(palette->GetColour(7).red, c.red < 0 ? 0 : c.red);
        EXPECT_EQ(g_paletteDB->Find(c.name), palette);
    }
}

TEST_F(PaletteTest, GetPaletteLoadsANameOnceWhateverItsCase) {
    m_folder.Write("gfx/palette/arrows.act", EncodeAct(RampColours()));
    CPalette* first = GetPalette("arrows.act");
    EXPECT_EQ(GetPalette("ARROWS.ACT"), first);
    // A direct load registers a new palette over the old one, which stays usable.
    CPalette* second = CPalette::Load("arrows.act");
    EXPECT_NE(second, first);
    EXPECT_EQ(GetPalette("arrows.act"), second);
    EXPECT_EQ(first->GetColour(3).red, 3);
}

TEST_F(PaletteTest, ScreenColoursNormalHalfAndBright) {
    m_folder.Write("gfx/palette/c.act", EncodeAct(WithEntry(5, {200, 100, 40})));
    CPalette* palette = GetPalette("c.act");
    EXPECT_EQ(palette->GetNormal()[5], Argb(200, 100, 40));
    EXPECT_EQ(palette->GetHalf()[5], Argb(100, 50, 20));
    // Bright is one and a half times normal, capped at 255: 200 gives 300 and is cut to 255, 100
    // gives 150 and 40 gives 60.
    EXPECT_EQ(palette->GetBright()[5], Argb(255, 150, 60));
    EXPECT_EQ(palette->GetShadeTable(2), palette->GetBright());
    EXPECT_EQ(palette->GetShadeTable(7), palette->GetNormal());
}

TEST_F(PaletteTest, FindNearestNeverAnswersTheTransparentEntry) {
    CColourTable colours;
    colours[0] = {0, 255, 0};
    colours[7] = {0, 250, 0};
    colours[9] = {0, 250, 0};
    m_folder.Write("gfx/palette/g.act", EncodeAct(colours));
    CPalette* palette = GetPalette("g.act");
    // Entry 0 matches exactly but is passed over; 7 and 9 are equally near, and the lower index
    // wins.
    EXPECT_EQ(palette->FindNearest(0, 255, 0), 7);
    // Entries 1 to 6 and 8 are black as well, so the search settles on the first one after entry
    // 0.
    EXPECT_EQ(palette->FindNearest(0, 0, 0), 1);
}

TEST_F(PaletteTest, AShortActFileFillsTheBytesItHolds) {
    // Ten whole entries and the red and green of the eleventh.
    m_folder.Write("gfx/palette/short.act", EncodeAct(RampColours()).substr(0, 3 * 10 + 2));
    CPalette* palette = GetPalette("short.act");
    EXPECT_EQ(palette->GetColour(9).red, 9);
    EXPECT_EQ(palette->GetColour(9).blue, 4);
    EXPECT_EQ(palette->GetColour(10).red, 10);
    EXPECT_EQ(palette->GetColour(10).green, 255 - 10);
    // The ramp's blue here would be 5; its byte was cut off, so the entry keeps 0.
    EXPECT_EQ(palette->GetColour(10).blue, 0);
    EXPECT_EQ(palette->GetColour(11).red, 0);
    EXPECT_EQ(palette->GetColour(200).green, 0);
}

TEST_F(PaletteTest, AMissingOrBadBmpPaletteIsReportedAndStillRegistered) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
    };
    const Case cases[] = {{"missing.bmp", ""},
                          {"bad.bmp", "XX not a bitmap at all, long enough for headers......"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) m_folder.Write(std::string("gfx/palette/") + c.name, c.bytes);
        CScriptedMessageBoxPolicy boxes{EMessageBoxResult::Ignore};
        CMessageBoxPolicyGuard guard(&boxes);
        CPalette* palette = GetPalette(c.name);
        ASSERT_EQ(boxes.GetShown().size(), 1u);
        EXPECT_NE(
            boxes.GetShown()[0].text.find(std::string("Palette 'gfx\\palette\\") + c.name + "' not found!"),
            std::string::npos)
            << boxes.GetShown()[0].text;
        // Registering even a failed palette gives the caller a usable object, with black entries,
        // instead of null.
        EXPECT_EQ(g_paletteDB->Find(c.name), palette);
        EXPECT_EQ(palette->GetColour(50).red, 0);
    }
}

TEST_F(PaletteTest, ALongerInfoHeaderIsSkipped) {
    std::string bytes = EncodeBmp8(1, 1, {0}, WithEntry(2, {77, 66, 55}));
    // Grow the info header to 56 bytes: 16 more bytes before the colour table.
    bytes[14] = 56;
    // The info header starts at byte 14, so its old end is 54. A reader that assumed 40 bytes
    // would find entry 2 at byte 62, inside the filler, and answer 17 instead of 77.
    bytes.insert(14 + 40, std::string(16, '\x11'));
    m_folder.Write("gfx/palette/v4.bmp", bytes);
    CPalette* palette = GetPalette("v4.bmp");
    EXPECT_EQ(palette->GetColour(2).red, 77);
    EXPECT_EQ(palette->GetColour(2).blue, 55);
}

TEST_F(PaletteTest, ModeSetsRebuildTheScreenTables) {
    m_folder.Write("gfx/palette/r.act", EncodeAct(WithEntry(4, {10, 20, 30})));
    CPalette* palette = GetPalette("r.act");
    ASSERT_EQ(palette->GetNormal()[4], Argb(10, 20, 30));
    palette->SetColour(4, {40, 50, 60, 0});
    EXPECT_TRUE(g_video->SetVideoMode(64, 48, 16, 1));
    EXPECT_EQ(palette->GetNormal()[4], Argb(40, 50, 60));
}

}  // namespace
