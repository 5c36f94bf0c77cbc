/*
 * Fills pies as fans of triangles in 32-bit pictures and lays them out with titles and legends on
 * a report page. SPieChartRecord::AddEntry feeds the pie and the legend together, but the pie's
 * pixels change only in Render, which RenderCharts calls when the page opens. Draw just copies
 * finished pictures to g_backBuffer, so an entry added to an open page needs another RenderCharts
 * before its slice shows.
 */
#include "engine/widgets/PieChart.h"

#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullTurn = 6.28318f;
constexpr float kAngleStep = 0.01f;  // of a full turn, between rim points
constexpr int kColumnWidth = 400;
constexpr int kRowHeight = 280;
constexpr int kLegendLineHeight = 20;

// Null becomes an empty string; a text of 300 bytes is cut to 255.
std::string Bounded(const char* text) {
    std::string bounded = text ? text : "";
    if (bounded.size() > kPieChartTextLength) bounded.resize(kPieChartTextLength);
    return bounded;
}

// Draws the sprite with its origin at the point of the back buffer.
void DrawOnScreen(CSprite& sprite, int x, int y) {
    if (!g_backBuffer) return;
    // Target and clip are set again for each draw, so the sprite follows whatever g_backBuffer
    // points to now.
    sprite.SetOrigin(x, y);
    sprite.SetTarget(g_backBuffer);
    sprite.SetClipRect({0, 0, g_backBuffer->GetWidth(), g_backBuffer->GetHeight()});
    sprite.Draw(0);
}

}  // namespace

CPieChart::CPieChart(int width, int height) : CSprite(width, height, 32) {}

int CPieChart::Draw(int layer) {
    CSprite::Draw(layer);
    return 0;
}

void CPieChart::Render() {
    if (!m_image) return;
    m_image->Clear();
    // A share is a part of the whole: a negative or non-finite value counts as nothing, so the
    // slices never run past a full turn.
    std::vector<float> values;
    double sum = 0.0;
    for (const CPieChartEntry& entry : m_entries) {
        const float value = std::isfinite(entry.value) && entry.value > 0.0f ? entry.value : 0.0f;
        values.push_back(value);
        sum += value;
    }
    // With nothing to weigh, entries share equally: three zeros give a third each. With no entries
    // the sum stays 0 and the later check leaves the picture cleared.
    if (sum == 0.0) {
        std::fill(values.begin(), values.end(), 1.0f);
        sum = static_cast<double>(values.size());
    }
    const CPoint centre(m_frameWidth / 2, m_image->GetHeight() / 2);
    const float radius = static_cast<float>(m_frameWidth) * 0.5f;
    CPoint rim(centre.x, centre.y + static_cast<int>(-radius));
    if (!(sum > 0.0)) return;
    float start = 0.0f;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const float share = static_cast<float>(values[i] / sum);
        const float end = start + share;
        // Runs one step past the share while min() stops at the slice's end, so the last triangle
        // closes the slice exactly: a share of 0.025 gives points at 0, 0.01, 0.02 and 0.025.
        for (float o = 0.0f; o < share + kAngleStep; o += kAngleStep) {
            const float angle = std::min(end, start + o) * kFullTurn;
            const CPoint next(centre.x + static_cast<int>(std::sin(angle) * radius),
                              centre.y + static_cast<int>(-(std::cos(angle) * radius)));
            m_image->FillTriangle(centre, rim, next, m_entries[i].colour);
            // The last rim point carries over to the next slice, so neighbours meet without a gap.
            rim = next;
        }
        start = end;
    }
}

void SPieChartRecord::AddEntry(const char* text, uint32_t colour, float value) {
    if (pie) pie->AddEntry(colour, value);
    SPieLegendItem item;
    item.text = Bounded(text);
    item.colour = colour;
    item.swatch = std::make_unique<CPieChart>(CVQPieChart::kSwatchSize, CVQPieChart::kSwatchSize);
    // A lone entry takes the full turn whatever its positive value.
    item.swatch->AddEntry(colour, 100.0f);
    item.swatch->Render();
    legend.push_back(std::move(item));
}

int CVQPieChart::AddChart(const char* title) {
    SPieChartRecord record;
    record.title = Bounded(title);
    record.pie = std::make_unique<CPieChart>(kPieSize, kPieSize);
    // Growing the vector can move the records, so a reference from GetChart must not be kept
    // across AddChart.
    m_charts.push_back(std::move(record));
    return static_cast<int>(m_charts.size()) - 1;
}

void CVQPieChart::RenderCharts() {
    for (SPieChartRecord& chart : m_charts)
        if (chart.pie) chart.pie->Render();
}

int CVQPieChart::Draw(int layer) {
    CVQPage::Draw(layer);
    if (!g_backBuffer) return 0;
    CFont* titleFont = GetWidgetFont("eurostilecond20bold.bmp");
    CFont* legendFont = GetWidgetFont("eurostilecond14.bmp");
    for (size_t i = 0; i < m_charts.size(); ++i) {
        SPieChartRecord& chart = m_charts[i];
        // Chart 3 lands at column 1, row 1: x = 400, y = 280.
        const int x = static_cast<int>(i % 2) * kColumnWidth;
        const int y = static_cast<int>(i / 2) * kRowHeight;
        titleFont->DrawCentred(chart.title.c_str(), x + 300, y + 120, g_backBuffer, 0, nullptr);
        if (chart.pie) DrawOnScreen(*chart.pie, x + 200, y + 145);
        int line = y + 145;
        for (SPieLegendItem& item : chart.legend) {
            if (item.swatch) DrawOnScreen(*item.swatch, x + 410, line);
            legendFont->DrawLeft(item.text.c_str(), x + 430, line, g_backBuffer, 0, nullptr);
            line += kLegendLineHeight;
        }
    }
    return 0;
}
