// The loading bar over the loading picture: the strip it keeps, the bar and the step's text.
#include "WidgetTestSupport.h"
#include "frontend/LoadingBar.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class LoadingBarTest : public CWidgetTest {
protected:
    static constexpr uint32_t kPicture = 0xFF808080u;
    static uint32_t Pixel(int x, int y) { return g_backBuffer->GetPixel(x, y); }
    static void FillBack(uint32_t value) { g_backBuffer->Fill(value); }
    static bool IsBlack(int x, int y) { return (Pixel(x, y) & 0x00FFFFFFu) == 0; }
    // The black pixels of the text rows (718 to 740) left of the given column.
    static int BlackTextPixels(int right) {
        int count = 0;
        for (int y = 718; y < 740; ++y)
            for (int x = 0; x < right; ++x) count += IsBlack(x, y);
        return count;
    }
};

// At 1024 x 768 the bar lies on rows 750 to 754, as long as the per cent says (a score bar's
// columns: one more than the per cent of 1024 where it divides evenly), and each draw puts the
// picture back first: a shorter bar or another text leaves no trace of the one before.
TEST_F(LoadingBarTest, EachDrawPutsThePictureBackThenDrawsTheBarAndTheText) {
    FillBack(kPicture);
    CLoadingBar bar(300);
    bar.Start();
    struct Case {
        int percent;
        const char* text;
        int blackColumns;
    };
    const Case cases[] = {{50, "Measuring the sea routes", 513}, {20, "", 205}, {150, "Done", 1024}, {-5, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        bar.m_percent = c.percent;
        bar.m_text = c.text;
        bar.Draw(0);
        for (int y : {750, 754}) {
            if (c.blackColumns > 0) {
                EXPECT_TRUE(IsBlack(0, y));
                EXPECT_TRUE(IsBlack(c.blackColumns - 1, y));
            }
            if (c.blackColumns < 1024) {
                EXPECT_EQ(Pixel(c.blackColumns, y), kPicture);
            }
        }
        EXPECT_EQ(Pixel(0, 749), kPicture);
        EXPECT_EQ(Pixel(0, 755), kPicture);
        if (*c.text) {
            EXPECT_GT(BlackTextPixels(400), 20) << "the text is drawn from column 25 of row 718";
        } else {
            EXPECT_EQ(BlackTextPixels(1024), 0) << "the text before is gone";
        }
        EXPECT_EQ(Pixel(10, 725), kPicture) << "left of the text";
    }
    // What lies above the strip is not the bar's: it stays as drawn since.
    FillBack(0xFF0000FFu);
    bar.m_percent = 0;
    bar.m_text.clear();
    bar.Draw(0);
    EXPECT_EQ(Pixel(0, 517), 0xFF0000FFu);
    EXPECT_EQ(Pixel(0, 518), kPicture);
}

}  // namespace
