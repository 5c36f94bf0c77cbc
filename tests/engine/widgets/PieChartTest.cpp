// Pie charts: slices clockwise from the top in proportion to their values, equal slices when all
// values are 0, values that cannot be shares, and the report page's layout of charts, titles and
// legends.
#include "engine/widgets/PieChart.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kYellow = 0xFFFFFF00u;

// The colour of the pie at the angle (degrees clockwise from the top), halfway out.
uint32_t ColourAt(CPieChart& pie, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const int x = 100 + static_cast<int>(std::sin(a) * 50.0f);
    const int y = 100 - static_cast<int>(std::cos(a) * 50.0f);
    return pie.GetImage()->GetPixel(x, y);
}

class PieChartTest : public CVideoTest {
protected:
    void SetUp() override { StartVideo(64, 48); }
};

TEST_F(PieChartTest, SlicesRunClockwiseFromTheTopInProportion) {
    struct Case {
        const char* name;
        std::vector<float> values;
        std::vector<uint32_t> colours;
        // The colours at 45, 135, 225 and 315 degrees.
        uint32_t quadrants[4];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"30 and 10", {30, 10}, {kRed, kBlue}, {kRed, kRed, kRed, kBlue}},
        {"all zero: equal slices",
         {0, 0, 0, 0},
         {kRed, kBlue, kGreen, kYellow},
         {kRed, kBlue, kGreen, kYellow}},
        {"one half each", {1, 1}, {kRed, kBlue}, {kRed, kRed, kBlue, kBlue}},
        {"a negative value counts as nothing", {-10, 10}, {kRed, kBlue}, {kBlue, kBlue, kBlue, kBlue}},
        {"values that are no number",
         {5, nan, infinity, -infinity},
         {kRed, kBlue, kGreen, kYellow},
         {kRed, kRed, kRed, kRed}},
        {"huge opposite values", {1e30f, -1e30f}, {kRed, kBlue}, {kRed, kRed, kRed, kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPieChart pie(200, 200);
        for (size_t i = 0; i < c.values.size(); ++i) pie.AddEntry(c.colours[i], c.values[i]);
        pie.Render();
        for (int q = 0; q < 4; ++q) EXPECT_EQ(ColourAt(pie, 45.0f + 90.0f * q), c.quadrants[q]) << q;
        // The corners lie outside the disc.
        EXPECT_EQ(pie.GetImage()->GetPixel(2, 2), g_clearPixel);
        EXPECT_EQ(pie.GetImage()->GetPixel(197, 197), g_clearPixel);
    }

    // A second render starts from a cleared picture; no entries leave it clear.
    CPieChart pie(200, 200);
    pie.Render();
    EXPECT_EQ(ColourAt(pie, 45.0f), g_clearPixel);
    pie.AddEntry(kRed, 3.0f);
    pie.Render();
    EXPECT_EQ(ColourAt(pie, 200.0f), kRed);
}

TEST_F(PieChartTest, ChartsKeepBoundedTextsAndGoWithThePage) {
    CVQPieChart page;
    const int first = page.AddChart(std::string(300, 'T').c_str());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(page.AddChart(nullptr), 1);
    SPieChartRecord& chart = page.GetChart(0);
    EXPECT_EQ(chart.title.size(), kPieChartTextLength);
    chart.AddEntry(std::string(400, 'L').c_str(), kGreen, 2.0f);
    chart.AddEntry("Oil", kBlue, 1.0f);
    ASSERT_EQ(chart.legend.size(), 2u);
    EXPECT_EQ(chart.legend[0].text.size(), kPieChartTextLength);
    EXPECT_EQ(chart.legend[1].colour, kBlue);
    // The swatch is rendered at once, the pie only when the page opens.
    EXPECT_EQ(chart.legend[1].swatch->GetImage()->GetPixel(8, 8), kBlue);
    EXPECT_EQ(chart.pie->GetEntries().size(), 2u);
    EXPECT_EQ(chart.pie->GetImage()->GetPixel(100, 60), g_clearPixel);
    page.Open();
    EXPECT_EQ(chart.pie->GetImage()->GetPixel(140, 100), kGreen);
    page.Close();
    EXPECT_EQ(page.GetChartCount(), 0);

    page.SetPosition(500, 30);
    EXPECT_EQ(page.GetLeft(), 28);
    EXPECT_EQ(page.GetTop(), 30);
}

// The layout on a full-size screen with the sample world's fonts.
class PieChartPageTest : public CWidgetTest {};

TEST_F(PieChartPageTest, ChartsAreLaidOutTwoToARow) {
    CVQPieChart page;
    const uint32_t colours[4] = {kRed, kBlue, kGreen, kYellow};
    for (int i = 0; i < 4; ++i) {
        page.AddChart("Industry");
        page.GetChart(i).AddEntry("First", colours[i], 1.0f);
        page.GetChart(i).AddEntry("Second", kRed, 0.0f);
    }
    page.Open();
    g_backBuffer->Fill(0xFFFFFFFFu);
    page.Draw(0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int x = (i % 2) * 400;
        const int y = (i / 2) * 280;
        // The pie centred on (X + 300, Y + 245); swatches down from (X + 410, Y + 145).
        EXPECT_EQ(g_backBuffer->GetPixel(x + 330, y + 275) & 0xFFFFFF, colours[i] & 0xFFFFFF);
        EXPECT_EQ(g_backBuffer->GetPixel(x + 300, y + 142) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NE(g_backBuffer->GetPixel(x + 300, y + 148) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(g_backBuffer->GetPixel(x + 418, y + 153) & 0xFFFFFF, colours[i] & 0xFFFFFF);
        EXPECT_EQ(g_backBuffer->GetPixel(x + 418, y + 173) & 0xFFFFFF, kRed & 0xFFFFFF);
        EXPECT_EQ(g_backBuffer->GetPixel(x + 418, y + 193) & 0xFFFFFF, 0xFFFFFFu);
    }
    // The fourth chart's title is centred on x = 700 at y = 400.
    int left = 1024;
    int right = -1;
    for (int y = 400; y < 420; ++y)
        for (int x = 600; x < 800; ++x)
            if ((g_backBuffer->GetPixel(x, y) & 0xFFFFFF) == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, 700.0, 3.0);
    for (int x = 600; x < 800; ++x) EXPECT_NE(g_backBuffer->GetPixel(x, 398) & 0xFFFFFF, 0u) << x;
}

}  // namespace
