// Map sprites and unit sprites: keys from definition file names, the definition reader with its
// fatal errors and hostile values, loading every definition, unit sprites taking a definition,
// hit tests through the map view, and the direction of a screen move.
#include "engine/draw/UnitSprite.h"

#include "EngineTestSupport.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "platform/MessageBox.h"
#include "world/GameMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kGermany = 3;  // "GER"

// Sets up a 128 x 96 screen with the view at the map's corner, plus pictures and a palette for
// definitions to name. No definition file is written here, because the first CUnitSprite reads the
// whole folder; a test has to write its own .spr files before creating one.
class UnitSpriteTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(128, 96);
        BuildKeywordMap();
        // Turns the reader's fatal errors into exceptions, which BadDefinitionsAreFatalErrors
        // catches as std::runtime_error.
        CScriptReader::SetFailHandler(ThrowReport);
        m_guard = std::make_unique<CMessageBoxPolicyGuard>(&m_boxes);
        m_savedView = g_viewRect;
        g_viewRect = CRect(0, 0, 127, 95);
        g_mapCentre = CPoint(127 / 2, 95 / 2);  // the view's origin at the map's (0, 0)
        g_mapZoom = 0;
        // A 32 x 8 strip of four frames (colours 10, 20, 30, 40), the first column of each
        // frame transparent, and a 16 x 4 picture.
        std::vector<uint8_t> strip(32 * 8);
        // The picture is 32 wide, so i % 32 is the column and dividing by 8 gives the frame. Pixel
        // 9 is column 1 of frame 1 and gets 10 * 2 = 20; pixel 8 is that frame's first column and
        // gets 0.
        for (int i = 0; i < 32 * 8; ++i)
            strip[static_cast<size_t>(i)] = i % 8 == 0 ? 0 : static_cast<uint8_t>(10 * (1 + (i % 32) / 8));
        m_folder.Write("gfx/map/units/bmp/walk.bmp", EncodeBmp8(32, 8, strip, RampColours()));
        m_folder.Write("gfx/map/units/bmp/small.bmp",
                       EncodeBmp8(16, 4, std::vector<uint8_t>(64, 50), RampColours()));
        m_folder.Write("gfx/palette/units.act", EncodeAct(RampColours()));
    }
    void TearDown() override {
        // Definitions are global and hold pictures, so they go before the base class takes the
        // video down, and the next test reads its own folder afresh.
        FreeUnitSpriteDefinitions();
        g_viewRect = m_savedView;
        g_mapCentre = CPoint();
        g_mapZoom = 0;
        CScriptReader::SetFailHandler(nullptr);
        m_guard.reset();
        CVideoTest::TearDown();
    }

    // A map sprite read from the definition text.
    std::unique_ptr<CSpriteWorld> ReadDefinition(const std::string& text) {
        auto sprite = std::make_unique<CSpriteWorld>();
        CScriptReader reader;
        reader.OpenText(text, "gfx\\map\\units\\test.spr");
        // If the fail handler throws out of Read, the unique_ptr frees the half-read sprite.
        sprite->Read(&reader);
        return sprite;
    }

    // Declared before the guard, which points to it: members are destroyed in reverse order, so
    // the policy outlives the guard.
    CScriptedMessageBoxPolicy m_boxes;
    std::unique_ptr<CMessageBoxPolicyGuard> m_guard;
    CRect m_savedView;
};

// The parts of a name may come in any order and case, parted by spaces or a dot. A part that is
// absent or has an unknown value gets its default: type 31, country 0, action 4, direction 10,
// level 1. So "t-hq c-.spr" gives the same key as "t-hq.spr" would.
TEST_F(UnitSpriteTest, FileNamesGiveTheKey) {
    struct Case {
        const char* name;
        SUnitSpriteKey key;  // type, country, action, direction, level
    };
    const Case cases[] = {
        {"t-panzer c-ger a-walk d-ne.spr", {5, kGermany, 1, 1, 1}},
        {"T-Infantry C-GER A-Stand D-N.SPR", {0, kGermany, 0, 0, 1}},
        {"t-cas c-ger d-r a-die.spr", {17, kGermany, 3, 9, 1}},
        {"t-escort_carrier l-3.spr", {30, 0, 4, 10, 3}},
        {"l-12 t-rocket.spr", {28, 0, 4, 10, 12}},
        {"t-heavy_cruiser.c-ger.spr", {21, kGermany, 4, 10, 1}},
        {"t-unknown a-jump d-up.spr", {31, 0, 4, 10, 1}},
        {"c-xyz t-hq.spr", {11, 0, 4, 10, 1}},
        {"t-hq c-.spr", {11, 0, 4, 10, 1}},
        {"plain.spr", {31, 0, 4, 10, 1}},
        {"", {31, 0, 4, 10, 1}},
    };
    for (const Case& c : cases) {
        const SUnitSpriteKey key = UnitSpriteKeyFromFileName(c.name);
        EXPECT_EQ(key.type, c.key.type) << c.name;
        EXPECT_EQ(key.country, c.key.country) << c.name;
        EXPECT_EQ(key.action, c.key.action) << c.name;
        EXPECT_EQ(key.direction, c.key.direction) << c.name;
        EXPECT_EQ(key.level, c.key.level) << c.name;
    }
}

// Directions count clockwise in eighths from 0, straight up, and y grows downwards, so (0, -10) is
// 0 and (10, 0) is 2. A slight slant such as (10, -1) still counts as 2, and no move at all gives
// 2 as well.
TEST_F(UnitSpriteTest, DirectionsOfScreenMoves) {
    struct Case {
        int x2, y2, direction;
    };
    const Case cases[] = {{10, 0, 2}, {0, -10, 0}, {-10, 10, 5},  {10, -10, 1}, {-10, 0, 6},
                          {0, 10, 4}, {10, 10, 3}, {-10, -10, 7}, {0, 0, 2},    {10, -1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(DirectionFromDelta(0, 0, c.x2, c.y2), c.direction) << c.x2 << "," << c.y2;
    // Only the difference counts: 90 - 100 and 110 - 100 make (-10, 10), the same move as the
    // third case.
    EXPECT_EQ(DirectionFromDelta(100, 100, 90, 110), 5);
}

TEST_F(UnitSpriteTest, DefinitionsAreReadIntoTheSprite) {
    auto sprite = ReadDefinition(
        "sprite = { bitmap = walk.bmp origin = { y = 5 x = 3 } frames = 4 speed = 7 static = yes\n"
        "           palette = units.act transparency = 2 opacity = 0 }");
    ASSERT_NE(sprite->GetImage(), nullptr);
    EXPECT_EQ(sprite->GetImage()->GetPath(), "gfx\\map\\units\\bmp\\walk.bmp");
    EXPECT_EQ(sprite->GetFrameCount(), 4);
    EXPECT_EQ(sprite->GetFrameWidth(), 8);
    // The definition names y before x, so the fields are matched by name and not by position.
    EXPECT_EQ(sprite->GetAnchor(), CPoint(3, 5));
    EXPECT_EQ(sprite->GetSpeed(), 7);
    EXPECT_TRUE(sprite->IsStatic());
    ASSERT_NE(sprite->GetDefinitionPalette(), nullptr);
    EXPECT_EQ(sprite->GetDefinitionPalette()->GetName(), "units.act");
    EXPECT_TRUE(sprite->GetImage()->HasFrameData());
    EXPECT_EQ(sprite->GetImage()->GetFrameData()->frameCount, 4);
    // The draw mode follows the transparency field; with transparency 1 the opacity decides as
    // well, as the first two cases below show.
    EXPECT_EQ(sprite->GetImage()->GetDrawMode(), kDrawLightMap);

    struct Case {
        const char* text;
        int frames;
        int drawMode;
        int speed;
    };
    // The frame count is held between 1 and the picture's width: 0 and -3 become 1, and 1000
    // becomes 16, one pixel a frame. Speed is 25 when not given. Text that ends inside the braces
    // is no error, and what was read up to there counts.
    const Case cases[] = {
        {"sprite = { bitmap = small.bmp transparency = 1 opacity = 0 }", 1, kDrawStrip, 25},
        {"sprite = { bitmap = small.bmp transparency = 1 opacity = 10 }", 1, kDrawFadingStrip, 25},
        {"sprite = { bitmap = small.bmp frames = 0 }", 1, kDrawNormal, 25},
        {"sprite = { bitmap = small.bmp frames = -3 }", 1, kDrawNormal, 25},
        {"sprite = { bitmap = small.bmp frames = 1000 speed = 2 }", 16, kDrawNormal, 2},
        {"sprite = { bitmap = small.bmp frames = 2", 2, kDrawNormal, 25},  // the file ends early
        {"sprite = { bitmap = small.bmp origin = { x = 3", 1, kDrawNormal, 25},
        {"sprite = { bitmap = small.bmp frames }", 1, kDrawNormal, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The draw mode belongs to the picture, which sprites share by path, and all the cases use
        // small.bmp. An empty cache keeps one case from seeing the mode set by another.
        ClearImageCache();
        auto other = ReadDefinition(c.text);
        EXPECT_EQ(other->GetFrameCount(), c.frames);
        EXPECT_EQ(other->GetFrameWidth(), 16 / c.frames);
        ASSERT_NE(other->GetImage(), nullptr);
        EXPECT_EQ(other->GetImage()->GetDrawMode(), c.drawMode);
        EXPECT_EQ(other->GetSpeed(), c.speed);
        EXPECT_FALSE(other->IsStatic());
    }
    // A missing picture is the stand-in picture.
    auto missing = ReadDefinition("sprite = { bitmap = nothing.bmp }");
    ASSERT_NE(missing->GetImage(), nullptr);
    EXPECT_EQ(missing->GetImage()->GetPath(), kDummyPicturePath);
}

// A sprite keyword with nothing behind it is reported like a missing one, whereas text that breaks
// off after the opening brace is accepted, as the test above shows.
TEST_F(UnitSpriteTest, BadDefinitionsAreFatalErrors) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "(Sprite keyword not found..)"},
        {"frames = 4", "(Sprite keyword not found..)"},
        {"sprite", "(Sprite keyword not found..)"},
        {"sprite = { origin = 5 }", "(No left curly)"},
        {"sprite = { colour = red }", "(SpriteWorld : Unexpected field)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadDefinition(c.text);
            // Reached only if Read came back without throwing.
            ADD_FAILURE() << "no fatal error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(UnitSpriteTest, UnitSpritesTakeTheDefinitionOfTheirKey) {
    m_folder.Write(
        "gfx/map/units/t-infantry c-ger a-walk d-n.spr",
        "sprite = { bitmap = walk.bmp frames = 4 speed = 3 origin = { x = 4 y = 8 } palette = units.act }");
    m_folder.Write("gfx/map/units/t-infantry c-ger a-stand d-n.spr", "sprite = { bitmap = small.bmp }");
    // Two files of one key: the later one (in name order) replaces the earlier definition.
    m_folder.Write("gfx/map/units/t-fighter c-.spr", "sprite = { bitmap = walk.bmp }");
    // Both fighter names give type 12 with all defaults. A space sorts before a dot, so this file
    // comes second and its definition is the one that stays.
    m_folder.Write("gfx/map/units/t-fighter.SPR", "sprite = { bitmap = small.bmp static = yes }");
    m_folder.Write("gfx/map/units/notes.txt", "not a definition");
    // A folder whose name ends in .spr is not a definition, and files inside it are not looked at.
    m_folder.Write("gfx/map/units/folder.spr/inner.spr", "sprite = { }");
    CImage mapPicture(64, 64, 32);
    g_mapViewImage = &mapPicture;

    EXPECT_EQ(g_unitSpriteCount, 0);
    {
        CUnitSprite unit;
        ASSERT_NE(g_unitSpriteDefs, nullptr);
        // Four files but three keys, since the two fighter files share one.
        EXPECT_EQ(g_unitSpriteDefs->size(), 3u);
        // One for this unit and four for the definitions read, the replaced one included: it
        // leaves the lookup but stays in the store.
        EXPECT_EQ(g_unitSpriteCount, 1 + 4);
        const CImageNode* before = unit.GetSprite().GetImage();

        // An unknown key leaves the picture as it was.
        unit.SetKey(kGermany, 5, 0, 0, 1);
        EXPECT_EQ(unit.GetSprite().GetImage(), before);

        // SetKey takes the country before the type, while SUnitSpriteKey lists the type first, so
        // this call and the key in the next line name the same definition. Both are plain
        // integers, and swapping them would compile.
        unit.SetKey(kGermany, 0, 1, 0, 1);
        const CUnitSprite* walking = FindUnitSpriteDefinition({0, kGermany, 1, 0, 1});
        ASSERT_NE(walking, nullptr);
        EXPECT_EQ(unit.GetSprite().GetImage(), walking->GetSprite().GetImage());  // shared
        EXPECT_EQ(unit.GetSprite().GetFrameCount(), 4);
        EXPECT_EQ(unit.GetSprite().GetAnchor(), CPoint(4, 8));
        EXPECT_EQ(unit.GetSprite().GetSpeed(), 3);
        EXPECT_EQ(unit.GetSprite().GetPeriod(), 3);
        // Only the range is checked, because the starting frame is not fixed: any of the four is
        // accepted.
        EXPECT_GE(unit.GetSprite().GetCurrentFrame(), 0);
        EXPECT_LT(unit.GetSprite().GetCurrentFrame(), 4);
        EXPECT_NE(unit.GetSprite().GetDefinitionPalette(), nullptr);
        EXPECT_EQ(unit.GetSprite().GetTarget(), g_backBuffer);

        // Changes the action alone; the rest of the key stays, so the lookup now finds the
        // standing infantry, which has a single frame.
        unit.SetAction(0);
        EXPECT_EQ(unit.GetSprite().GetFrameCount(), 1);
        EXPECT_EQ(unit.GetKey().action, 0);

        unit.SetKey(0, 12, 4, 10, 1);
        EXPECT_TRUE(unit.GetSprite().IsStatic());
        // Static units draw into the map picture, the others into the back buffer.
        EXPECT_EQ(unit.GetSprite().GetTarget(), &mapPicture);
        EXPECT_EQ(unit.GetSprite().GetImage()->GetPath(), "gfx\\map\\units\\bmp\\small.bmp");
    }
    // The unit is gone, but the definitions stay until FreeUnitSpriteDefinitions runs.
    EXPECT_EQ(g_unitSpriteCount, 4);
    // The definitions are read once.
    CUnitSprite second;
    EXPECT_EQ(g_unitSpriteDefinitionStore.size(), 4u);
    EXPECT_TRUE(m_boxes.GetShown().empty());
    // The global points at a local picture, so it is cleared before that picture goes out of
    // scope.
    g_mapViewImage = nullptr;
}

TEST_F(UnitSpriteTest, NoDefinitionFilesIsACriticalError) {
    CUnitSprite unit;
    ASSERT_EQ(m_boxes.GetShown().size(), 1u);
    EXPECT_NE(m_boxes.GetShown()[0].text.find(" No sprites found! "), std::string::npos);
    ASSERT_NE(g_unitSpriteDefs, nullptr);
    EXPECT_TRUE(g_unitSpriteDefs->empty());
    unit.SetKey(0, 0, 0, 0, 1);
    EXPECT_EQ(unit.GetSprite().GetImage()->GetPath(), kDummyPicturePath);
}

TEST_F(UnitSpriteTest, HitTestsGoThroughTheMapView) {
    auto sprite = ReadDefinition("sprite = { bitmap = walk.bmp frames = 4 origin = { x = 4 y = 4 } }");
    // A strip's pictures are frame data, which count as solid; the box decides.
    sprite->SetPosition(50, 40);
    struct Case {
        int zoom;
        int x, y;
        bool hit;
    };
    // The frame starts at 50 - 4 = 46 and 40 - 4 = 36. At zoom 0 the hits run from x 46 to 51, two
    // columns short of the frame's eight, and over all eight rows. At zoom 1 everything is halved:
    // the start is (23, 18), and x 23 and 24 hit while 25 misses.
    const Case cases[] = {
        {0, 46, 36, true},  {0, 51, 43, true}, {0, 52, 40, false}, {0, 45, 40, false}, {0, 50, 44, false},
        {0, 50, 35, false}, {1, 23, 18, true}, {1, 24, 19, true},  {1, 25, 18, false}, {1, 46, 36, false},
    };
    for (const Case& c : cases) {
        g_mapZoom = c.zoom;
        // The centre is scaled with the zoom to keep the view's origin at the map's (0, 0);
        // otherwise the screen positions above would shift.
        g_mapCentre = CPoint((127 / 2) << c.zoom, (95 / 2) << c.zoom);
        EXPECT_EQ(sprite->HitTestPixel(c.x, c.y), c.hit) << c.zoom << ": " << c.x << "," << c.y;
    }
    g_mapZoom = 0;
    g_mapCentre = CPoint(127 / 2, 95 / 2);
    EXPECT_TRUE(sprite->IntersectsRect(0, 0, 46, 36));  // corners touch
    // Unlike the hit test, this uses the whole frame and counts its far edge: 46 + 8 = 54 still
    // touches, 55 does not.
    EXPECT_TRUE(sprite->IntersectsRect(54, 44, 90, 90));
    EXPECT_FALSE(sprite->IntersectsRect(55, 0, 90, 90));
    EXPECT_FALSE(sprite->IntersectsRect(0, 0, 45, 90));

    // A picture that is not a strip: its transparent pixels miss.
    sprite.reset();
    // The strip sprite was freed first because pictures are shared by path. This one would
    // otherwise get the picture that already carries frame data, and its clear column would count
    // as solid.
    CSpriteWorld plain("gfx\\map\\units\\bmp\\walk.bmp", false);
    plain.SetFrameCount(4);
    plain.SetFrame(0);
    plain.SetAnchor(0, 0);
    plain.SetPosition(10, 10);
    EXPECT_FALSE(plain.HitTestPixel(10, 12));  // column 0 is transparent
    EXPECT_TRUE(plain.HitTestPixel(11, 12));
    plain.SetSolid(true);
    EXPECT_TRUE(plain.HitTestPixel(10, 12));
}

TEST_F(UnitSpriteTest, WidePicturesAnswerForAFiftyPixelBox) {
    m_folder.Write("gfx/map/units/bmp/wide.bmp",
                   EncodeBmp8(100, 20, std::vector<uint8_t>(2000, 70), RampColours()));
    m_folder.Write("gfx/map/units/bmp/flat.bmp",
                   EncodeBmp8(4000, 8, std::vector<uint8_t>(32000, 70), RampColours()));
    m_folder.Write("gfx/map/units/t-battleship.spr",
                   "sprite = { bitmap = wide.bmp origin = { x = 50 y = 10 } }");
    m_folder.Write("gfx/map/units/t-carrier.spr", "sprite = { bitmap = flat.bmp origin = { x = 9 y = 9 } }");
    CUnitSprite ship;
    ship.SetKey(0, 20, 4, 10, 1);
    ship.SetPosition(60, 40);
    struct Case {
        // The picture itself reaches from x 10 to 109, so (85, 40) lies on it and still misses:
        // only the middle 50 columns answer.
        int x, y;
        bool hit;
    };
    // The box: 50 wide from 60 - 25, 20 high from 40 - 10.
    for (const Case& c : {Case{35, 30, true}, Case{84, 49, true}, Case{85, 40, false}, Case{34, 40, false},
                          Case{60, 50, false}, Case{60, 29, false}}) {
        EXPECT_EQ(ship.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    EXPECT_TRUE(ship.IntersectsRect(84, 49, 100, 100));
    EXPECT_FALSE(ship.IntersectsRect(86, 0, 100, 100));

    // Reduced until it has no rows, a wide picture still answers (one row high, no division
    // by zero).
    CUnitSprite carrier;
    carrier.SetKey(0, 25, 4, 10, 1);
    // A shift of 4 divides by 16: the 8 rows become 0, while the width of 250 is still above 50,
    // so the narrowed box is used with a height of nothing.
    carrier.GetSprite().SetSizeShift(4);
    carrier.SetPosition(100, 50);
    EXPECT_FALSE(carrier.HitTest(0, 0));
    EXPECT_FALSE(carrier.IntersectsRect(0, 0, 1, 1));
}

}  // namespace
