/*
 * Draws line graphs of yearly values over a grid, with a row of check-box legends below that show
 * or hide the lines. A line is itself a legend that also holds its values, so one object takes the
 * click, keeps the ticked state and supplies the points. Each Draw places the legends, hands the
 * lines their origin, derives one scale from the largest value of all lines and then joins the
 * points of the ticked ones. The country graph identifies lines by tag, so reading, adding a year
 * and renaming all go through FindLine.
 */
#include "report/Graph.h"

#include "core/GameDate.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

constexpr const char* kCheckBox = "gfx\\interface\\eyr\\eyr_btn_check_false.bmp";
constexpr const char* kVerticalGrid = "gfx\\interface\\eyr\\eyr_graph_vline.bmp";
constexpr const char* kHorizontalGrid = "gfx\\interface\\eyr\\eyr_graph_hline.bmp";
constexpr const char* kLegendFont = "eurostilecond14.bmp";
constexpr int kFlagFrames = 25;
constexpr int kTicks = 5;
// Legends stand five to a row.
constexpr int kLegendStep = 157;
constexpr int kLegendRowEnd = 821;
constexpr int kLegendRowHeight = 20;

// Gives null when the picture is absent. Width, Height and DrawAt accept that null, so a graph
// without its pictures still lays out its legends and lines.
std::unique_ptr<CSprite> GridSprite(const char* path, int x, int y) {
    if (!DataFileExists(path)) return nullptr;
    auto sprite = std::make_unique<CSprite>(path, false);
    sprite->SetPosition(x, y);
    return sprite;
}

int Width(const CSprite* sprite) { return sprite ? sprite->GetFrameWidth() : 0; }
int Height(const CSprite* sprite) { return sprite ? sprite->GetFrameHeight() : 0; }

void DrawAt(CSprite* sprite, int layer) {
    if (!sprite || !g_backBuffer) return;
    sprite->SetTarget(g_backBuffer);
    sprite->Draw(layer);
}

const char* TagOrMin(int countryId) {
    // The range test comes first so that only ids below kCountryCount reach the tag lookup; an id
    // outside it, or one with an empty tag, becomes "MIN".
    const char* tag = countryId >= 0 && countryId < kCountryCount ? CountryTagFromId(countryId) : nullptr;
    return tag && *tag ? tag : "MIN";
}

// The nations whose lines a country graph keeps: existing countries the scenario offers.
bool IsGraphNation(int countryId) {
    return GetCountry(countryId) && g_scenarioInformation && g_scenarioInformation->HasNation(countryId);
}

}  // namespace

// ---- Legend

CVQGraphLegend::CVQGraphLegend(const char* name, uint32_t colour, int countryId)
    : m_colour(colour), m_countryId(countryId) {
    if (DataFileExists(kCheckBox)) {
        LoadImageFile(kCheckBox, false);
        InitFrames();
    }
    SetName(name);
    // A check box stays down while ticked.
    SetAutoRelease(false);
    if (countryId != 0 && GetCountry(countryId)) {
        const std::string flag = CVQCountry::GetFlagBitmapName(countryId);
        if (DataFileExists(flag)) {
            m_flag = std::make_unique<CSprite>(flag.c_str(), true);
            m_flag->SetFrameCount(kFlagFrames);
        }
    }
}

CVQGraphLegend::~CVQGraphLegend() = default;

void CVQGraphLegend::SetName(const char* name) {
    m_name = name ? name : "";
    if (m_name.size() > kNameLength) m_name.resize(kNameLength);
}

void CVQGraphLegend::SetTicked(bool ticked) {
    // The state is what IsTicked reads and the picture is what the player sees, so both are set
    // together.
    SetState(ticked ? 1 : 0);
    ticked ? ShowPressed() : ShowNormal();
}

int CVQGraphLegend::Draw(int layer) {
    if (!g_backBuffer) return 0;
    const CPoint at = GetPosition();
    const int w = GetFrameWidth();
    const int h = GetFrameHeight();
    // The room the flag takes before the text. With a box 16 wide and a flag 20 wide, f is 22: the
    // flag starts at x + 20 and the name at x + 41. Without a flag f stays 0 and the name starts
    // at x + 19.
    int f = 0;
    if (m_flag && m_countryId != 0 && GetCountry(m_countryId)) {
        m_flag->SetTarget(g_backBuffer);
        m_flag->SetPosition(at.x + w + 4, at.y);
        m_flag->Draw(layer);
        f = m_flag->GetFrameWidth() + 2;
    }
    CFont* font = GetWidgetFont(kLegendFont);
    const char* text = g_text.Lookup(m_name.c_str());
    font->DrawLeft(text, at.x + w + f + 3, at.y + h / 2 - font->GetCellHeight() / 2, g_backBuffer,
                   CVideo::MapColour(255, 255, 255), nullptr);
    const int end = at.x + w + font->GetTextWidth(text) + f + 3;
    // The line colour belongs to the shared back buffer, so it is put back once the underline is
    // drawn.
    const uint32_t saved = g_backBuffer->GetLineColour();
    g_backBuffer->SetLineColour(m_colour);
    // Two neighbouring pixel rows make a thicker underline. It has the colour of the polyline,
    // which is how a reader matches a name to its line.
    g_backBuffer->DrawLine(at.x, at.y + h + 1, end, at.y + h + 1);
    g_backBuffer->DrawLine(at.x, at.y + h, end, at.y + h);
    g_backBuffer->SetLineColour(saved);
    SetTarget(g_backBuffer);
    return CVQBtn::Draw(layer);
}

// ---- Line

CVQLine::CVQLine(const char* name, uint32_t colour, int countryId)
    : CVQGraphLegend(name, colour, countryId), m_values(kStartValues, 0.0f) {}

// Appends after the 301 starting zeros, so the first added value has index 301. m_largest is kept
// up to date here and only ever grows. std::clamp needs a real number, which is why Read replaces
// nan before calling.
void CVQLine::AddValue(float value) {
    value = std::clamp(value, 0.0f, kHighestValue);
    m_values.push_back(value);
    if (value > m_largest) m_largest = value;
}

int CVQLine::Read(CScriptReader* reader) {
    std::vector<float> values;
    reader->ReadFloatList(values);
    // A value that is no number (nan) reads as 0.
    for (float value : values) AddValue(std::isnan(value) ? 0.0f : value);
    return 0;
}

CLSList* CVQLine::ToScript() const {
    auto* list = new CLSList;
    for (float value : m_values) list->Add(new CLFloat(value));
    return list;
}

// ---- Graph

CVQGraph::CVQGraph() : CVQPage("") {
    // The vertical grid has to be loaded first, because its height decides where the horizontal
    // one goes.
    m_vertical = GridSprite(kVerticalGrid, kGridX, kGridY);
    m_horizontal = GridSprite(kHorizontalGrid, kGridX, kGridY + Height(m_vertical.get()) - 4);
}

CVQGraph::~CVQGraph() = default;

int CVQGraph::GridHeight() const { return Height(m_vertical.get()); }

// With a vertical grid 500 high the origin is (102, 606); with no picture the height is 0 and it
// is (102, 106).
CPoint CVQGraph::Origin() const {
    // The horizontal grid lies at x 100 below the vertical one; without pictures the base line
    // still lies there.
    return CPoint(kGridX + 2, kGridY + GridHeight() - 4);
}

void CVQGraph::AddLine(std::unique_ptr<CVQLine> line) {
    if (line) m_lines.push_back(std::move(line));
}

std::string CVQGraph::FormatValue(int value) const { return FormatText("%d", value); }

// Returns the first match, so of two lines with the same name the later one is never found. The
// pointer stays owned by the graph.
CVQLine* CVQGraph::FindLine(const std::string& name) const {
    for (const auto& line : m_lines)
        if (strcasecmp(line->GetName().c_str(), name.c_str()) == 0) return line.get();
    return nullptr;
}

int CVQGraph::HandleEvent(CVQEvent* event) {
    for (const auto& line : m_lines)
        if (const int answer = line->HandleEvent(event); answer != kEventNotHandled) return answer;
    return kEventNotHandled;
}

CLSList* CVQGraph::ToScript() {
    auto* list = new CLSList;
    for (const auto& line : m_lines) list->Add(Pair(line->GetName().c_str(), line->ToScript()));
    return list;
}

// Unticked lines count as well, so ticking or hiding a line does not change the scale of the
// others.
float CVQGraph::GetLargestValue() const {
    float largest = 0.0f;
    for (const auto& line : m_lines) largest = std::max(largest, line->GetLargest());
    return largest;
}

// The 47 pixels taken off the height leave room above the highest point. A grid 547 high with a
// largest value of 1000 gives 0.5 pixels per unit.
float CVQGraph::Scale(int gridHeight, float largest) {
    // A graph of zeros has nothing to scale: its lines lie on the base line.
    return largest > 0.0f ? static_cast<float>(gridHeight - 47) / largest : 0.0f;
}

std::vector<std::string> CVQGraph::ValueLabels(float largest) const {
    std::vector<std::string> labels;
    for (int i = 0; i < kTicks; ++i) {
        // The cast drops the fraction, so small graphs repeat labels. A largest value of 2 gives
        // 2, 1.6, 1.2, 0.8 and 0.4, which become "2", "1", "", "0" and "". The empty entries keep
        // each label at the index of its tick.
        std::string text = FormatValue(static_cast<int>(static_cast<float>(kTicks - i) * largest / kTicks));
        const bool repeated = std::find(labels.begin(), labels.end(), text) != labels.end();
        labels.push_back(repeated ? std::string() : std::move(text));
    }
    return labels;
}

std::vector<CPoint> CVQGraph::Polyline(const CVQLine& line, int steps, float scale) {
    const int count = static_cast<int>(line.GetValues().size());
    // The limit to count - 1 keeps the index inside this line's values when it has fewer than the
    // last line.
    const int k = std::min(steps, count - 1);
    std::vector<CPoint> points;
    if (k <= 0) return points;
    // The width is shared among this line's own k steps, so a shorter line is also stretched over
    // the whole plot. With 301 values k is 300 and a step is 2.88 pixels, which puts point 100 at
    // 288 pixels from the origin.
    const float step = static_cast<float>(kPlotWidth) / static_cast<float>(k);
    for (int i = 0; i <= k; ++i) {
        const float y = static_cast<float>(line.origin.y) - line.GetValues()[static_cast<size_t>(i)] * scale;
        points.emplace_back(line.origin.x + static_cast<int>(static_cast<float>(i) * step),
                            std::min(static_cast<int>(y), line.origin.y - 1));
    }
    return points;
}

int CVQGraph::Draw(int layer) {
    CVQPage::Draw(layer);
    if (!g_backBuffer) return 0;
    const int startYear = g_scenarioInformation ? g_scenarioInformation->GetStartYear() : GetCurrentDate().GetYear();
    const CPoint origin = Origin();
    // Legends five to a row below the grid.
    int x = kGridX;
    int y = origin.y + 24;
    for (const auto& line : m_lines) {
        line->SetPosition(x, y);
        x += kLegendStep;
        // Legends stand at x 100, 257, 414, 571 and 728; the next would be 885, past the row's
        // end, so it starts a new row.
        if (x >= kLegendRowEnd) {
            x = kGridX;
            y += kLegendRowHeight;
        }
        // Must be set before Polyline runs below, since the points are measured from it.
        line->origin = CPoint(origin.x + 3, origin.y);
    }
    const float largest = GetLargestValue();
    // The last line added sets the number of steps for all of them. An empty graph gets 0, and
    // back() is not called on an empty list.
    const int steps = m_lines.empty() ? 0 : static_cast<int>(m_lines.back()->GetValues().size()) - 1;
    const float scale = Scale(GridHeight(), largest);
    const uint32_t saved = g_backBuffer->GetLineColour();
    for (const auto& line : m_lines) {
        if (!line->IsTicked()) continue;
        const std::vector<CPoint> points = Polyline(*line, steps, scale);
        g_backBuffer->SetLineColour(line->GetColour());
        for (size_t i = 1; i < points.size(); ++i)
            g_backBuffer->DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    g_backBuffer->SetLineColour(saved);
    // Hidden lines still draw their legend, otherwise they could not be ticked again. The grid
    // comes after the polylines and legends, so it lies on top of them.
    for (const auto& line : m_lines) line->Draw(layer);
    DrawAt(m_horizontal.get(), layer);
    DrawAt(m_vertical.get(), layer);

    CFont* font = GetWidgetFont(kLegendFont);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    const std::vector<std::string> labels = ValueLabels(largest);
    for (int i = 0; i < kTicks; ++i) {
        const std::string& text = labels[static_cast<size_t>(i)];
        if (!text.empty())
            font->DrawRightAligned(text.c_str(), kGridX, kGridY + (i + 1) * (GridHeight() / 6), g_backBuffer, white,
                                   nullptr);
    }
    const float years = static_cast<float>(GetCurrentDate().GetYear() - startYear);
    for (int i = 0; i < kTicks; ++i) {
        // The labels split the elapsed years into fifths from the start year. From 1936 to 1946
        // they read 1936, 1938, 1940, 1942 and 1944; the current year itself gets none.
        const int year = static_cast<int>(years / kTicks * static_cast<float>(i) + static_cast<float>(startYear));
        const int tickX = kGridX + (i + 1) * (Width(m_horizontal.get()) / 6);
        font->DrawCentred(FormatText("%%777%d", year).c_str(), tickX, origin.y + 7, g_backBuffer, white, nullptr);
    }
    return 0;
}

// ---- Country graph

void CVQMajorCountryGraph::AddNationLines() {
    // Lines are only appended, so a second call would add every nation again.
    for (int id = 0; id < kCountryCount; ++id) {
        if (!IsGraphNation(id)) continue;
        auto line = std::make_unique<CVQLine>(TagOrMin(id), MapModeColor(id), id);
        line->SetTicked(true);
        AddLine(std::move(line));
    }
}

int CVQMajorCountryGraph::Read(CScriptReader* reader) {
    while (reader->NextPair("The file ends inside a report graph")) {
        const char* tag = reader->GetKey().GetText();
        // Id 0 is taken to mean that no country has this tag.
        if (CountryIdFromTag(tag) == 0) reader->Fail("unknown country tag");
        if (!reader->GetValue().Is(kTokenOpenBrace)) continue;
        if (CVQLine* line = FindLine(tag)) {
            line->Read(reader);
        } else {
            // The values have to be read even when nobody keeps them, so that the reader stands at
            // the next pair afterwards.
            CVQLine scratch("temp", 0, 0);
            scratch.Read(reader);
        }
    }
    return 0;
}

// Every nation gets its value in the same call, which keeps the value counts of the lines in step,
// as Draw takes its steps from the last line alone.
void CVQMajorCountryGraph::AddYear() {
    for (int id = 0; id < kCountryCount; ++id)
        if (IsGraphNation(id))
            if (CVQLine* line = FindLine(TagOrMin(id))) line->AddValue(0.0f);
}

void CVQMajorCountryGraph::RenameLine(int newCountry, int oldCountry) {
    // Only the name changes: colour, country id and flag stay those the line was built with. From
    // then on FindLine answers to the new tag.
    if (CVQLine* line = FindLine(TagOrMin(oldCountry))) line->SetName(TagOrMin(newCountry));
}
