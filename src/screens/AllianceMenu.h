// The alliance menu under the selected country's panel of the politics and intelligence windows:
// sentences, one row per wrapped line with a small icon, on how the country is tied to others
// (overlord and puppets, treaties, alliance, wars, access, guarantees, claims, military control).
// Rebuilt from scratch whenever a window selects a country.
#pragma once

#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>
#include <vector>

class CAllianceMenu;
class CSprite;
class CVQAlliance;

// Sentences wrap before reaching this width in pixels.
constexpr int kAllianceLineWidth = 326;

class CVQAllianceEntry : public CNewListBoxEntry {
public:
    // Wraps the text and appends itself, then one row of icon frame 0 for each further line.
    CVQAllianceEntry(CFont* font, const char* text, int frame, CAllianceMenu* menu);
    // A row of one line already wrapped.
    CVQAllianceEntry(CFont* font, std::string line, CAllianceMenu* menu);
    ~CVQAllianceEntry() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override { return 344; }

    const std::vector<std::string>& GetLines() const { return m_lines; }
    int GetFrame() const { return m_frame; }
    const char* GetIconRollOver() const { return m_rollOver; }

private:
    CFont* m_font;
    std::unique_ptr<CSprite> m_icon;
    int m_frame;
    std::vector<std::string> m_lines;
    CAllianceMenu* m_menu;
    const char* m_rollOver = nullptr;
};

class CAllianceMenu : public CNewListBox {
public:
    CAllianceMenu();
    ~CAllianceMenu() override;
    const char* GetRollOverText(int x, int y) override;

    void AddRelationLines(int country);
    void AddGuaranteeAndControlLines(int country);
    void AddAllianceLine(int country, const CVQAlliance& alliance);
    void AddWarLine(int country, const CVQAlliance& side, const CVQAlliance& other);
    // Every row's text in order, for the tests.
    std::vector<std::string> RowTexts() const;
    std::vector<int> RowFrames() const;

    CFont* GetSentenceFont() const { return m_font; }
    void AddSentence(const std::string& text, int frame);

private:
    CFont* m_font;
};

// Appends the names of the countries except the excluded one: ", " and a colour code between
// them, the text of "DIAND" before the last; a line feed once the running width passes 99,999.
void AppendCountryNames(std::string& buffer, const std::vector<int>& countries, int excluded);

// A new menu for the country: puppet lines, treaties, then relation, guarantee and control lines.
std::unique_ptr<CAllianceMenu> FillAllianceMenu(int country);
