// Pie charts: CPieChart, a sprite whose picture is a pie of coloured slices, and CVQPieChart, the
// end-of-year report page that holds titled pies with colour legends, two to a row.
#pragma once

#include "engine/draw/Sprite.h"
#include "report/Page.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CPieChartEntry {
    float value = 0.0f;
    uint32_t colour = 0;  // a screen pixel value
};

class CPieChart : public CSprite {
public:
    // An empty 32-bit picture of that size; no entries.
    CPieChart(int width, int height);

    int Draw(int layer = 0) override;
    void AddEntry(uint32_t colour, float value) { m_entries.push_back({value, colour}); }
    // Clears the picture and fills the slices clockwise from the top, in entry order.
    void Render();

    const std::vector<CPieChartEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<CPieChartEntry> m_entries;
};

// Titles and legend texts keep at most this many characters.
constexpr size_t kPieChartTextLength = 255;

struct SPieLegendItem {
    std::string text;
    uint32_t colour = 0;
    std::unique_ptr<CPieChart> swatch;  // 16 x 16, one full slice of the colour
};

struct SPieChartRecord {
    std::string title;
    std::unique_ptr<CPieChart> pie;  // 200 x 200
    std::vector<SPieLegendItem> legend;

    // A slice of the pie and its legend item with a rendered swatch.
    void AddEntry(const char* text, uint32_t colour, float value);
};

class CVQPieChart : public CVQPage {
public:
    static constexpr int kPieSize = 200;
    static constexpr int kSwatchSize = 16;

    CVQPieChart() = default;
    explicit CVQPieChart(const char* title) : CVQPage(title) {}

    int Draw(int layer = 0) override;
    // Opening the page renders the pies; closing it deletes the charts.
    void Open() override { RenderCharts(); }
    void Close() override { Clear(); }

    // A chart with the title and an empty pie and legend; its index.
    int AddChart(const char* title);
    SPieChartRecord& GetChart(int index) { return m_charts[static_cast<size_t>(index)]; }
    int GetChartCount() const { return static_cast<int>(m_charts.size()); }
    void RenderCharts();
    void Clear() { m_charts.clear(); }

private:
    std::vector<SPieChartRecord> m_charts;
};
