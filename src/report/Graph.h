// The report's graph pages: yearly values of countries drawn as lines over a grid, each line
// with a check-box legend that shows or hides it. No page of the report is a graph; a saved
// game's yearly blocks are read through a scratch graph of the nations and dropped.
#pragma once

#include "engine/widgets/Button.h"
#include "report/Page.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLSList;
class CScriptReader;

// A line's check box with its name, colour and country flag beside it.
class CVQGraphLegend : public CVQBtn {
public:
    static constexpr size_t kNameLength = 255;

    // The name is a text key; country 0 draws no flag.
    CVQGraphLegend(const char* name, uint32_t colour, int countryId);
    ~CVQGraphLegend() override;

    // Flag, name and underline to the right of the box, then the box.
    int Draw(int layer = 0) override;

    const std::string& GetName() const { return m_name; }
    void SetName(const char* name);
    uint32_t GetColour() const { return m_colour; }
    int GetCountryId() const { return m_countryId; }
    // A ticked line is drawn; the box latches down while ticked.
    bool IsTicked() const { return GetState() != 0; }
    void SetTicked(bool ticked);

private:
    std::string m_name;
    uint32_t m_colour;
    int m_countryId;
    std::unique_ptr<CSprite> m_flag;
};

// One country's values, a value per year, with its legend.
class CVQLine : public CVQGraphLegend {
public:
    static constexpr int kStartValues = 301;
    static constexpr float kHighestValue = 1000000.0f;

    CVQLine(const char* name, uint32_t colour, int countryId);

    // The numbers of a list after its "{", each held to 0..1,000,000; "," between them and
    // tokens that are no number are passed over.
    int Read(CScriptReader* reader) override;
    // Every value as a float literal.
    CLSList* ToScript() const;
    void AddValue(float value);

    const std::vector<float>& GetValues() const { return m_values; }
    float GetLargest() const { return m_largest; }
    CPoint origin;

private:
    std::vector<float> m_values;
    float m_largest = 0.0f;
};

class CVQGraph : public CVQPage {
public:
    // The grid's pictures and where they lie.
    static constexpr int kGridX = 100;
    static constexpr int kGridY = 110;
    static constexpr int kPlotWidth = 864;  // pixels the whole run of values spans

    CVQGraph();
    ~CVQGraph() override;

    // The first line's legend that answers.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // One pair per line: its name and its values.
    CLSList* ToScript() override;
    virtual void AddLine(std::unique_ptr<CVQLine> line);
    virtual std::string FormatValue(int value) const;

    // The line of that name (letter case aside), or null.
    CVQLine* FindLine(const std::string& name) const;
    const std::vector<std::unique_ptr<CVQLine>>& GetLines() const { return m_lines; }

    // The largest value of all lines, at least 0, and the pixels per unit it gives a grid of
    // that height; a graph of nothing but zeros has scale 0, its lines on the base line.
    float GetLargestValue() const;
    static float Scale(int gridHeight, float largest);
    // The five value labels from the top tick down; a label equal to one above it is empty
    // (not drawn).
    std::vector<std::string> ValueLabels(float largest) const;
    // The points of a line's polyline: at most `steps` steps (the last line's value count − 1)
    // over the plot's width; none when there is nothing to join.
    static std::vector<CPoint> Polyline(const CVQLine& line, int steps, float scale);

protected:
    std::vector<std::unique_ptr<CVQLine>> m_lines;

private:
    int GridHeight() const;
    CPoint Origin() const;

    std::unique_ptr<CSprite> m_vertical;
    std::unique_ptr<CSprite> m_horizontal;
};

// A graph with one line per selectable nation of the scenario: the lines read from the saved
// game's yearly blocks by country tag.
class CVQMajorCountryGraph : public CVQGraph {
public:
    // A line for each existing country the scenario offers, named by its tag, in its map colour,
    // ticked.
    void AddNationLines();
    // Pairs TAG = { values } up to the block's "}"; a tag no country has is fatal. A tag without
    // a line is read into a scratch line and dropped.
    int Read(CScriptReader* reader) override;
    // A value of 0 for every nation's line.
    void AddYear() override;
    // The old country's line takes the new country's tag.
    void RenameLine(int newCountry, int oldCountry) override;
};
