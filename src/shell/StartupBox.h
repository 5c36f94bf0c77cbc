// CStartupBox, the box that opens when a game has been set up: the scenario's introduction, the
// day up to which it runs and, for a scenario with its own goals, the events that end it. Its
// button starts the game clock (or, in a network game, reports this player started).
#pragma once

#include "engine/widgets/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNewListBox;
class CSprite;
class CVQBtn;

class CStartupBox : public CWindow {
public:
    static constexpr int kWidth = 320;
    static constexpr int kFrameType = 16;
    static constexpr int kListCount = 8;
    static constexpr int kListHeight = 320;
    static constexpr int kConditionList = 7;
    static constexpr int kButtonMargin = 16;
    static constexpr int kButtonHotKey = 13;  // Return

    explicit CStartupBox(int countryId);
    ~CStartupBox() override;

    // The introduction of the stem's texts, spread over the lists.
    void SetText(const char* stem);
    // Lists the victory conditions, sizes and places the box, draws the fixed lists and the
    // shields into its picture and adds it to the interface's open windows.
    void Fill();
    void SetButton(std::unique_ptr<CVQBtn> button);
    CVQBtn* GetButton() const { return m_button.get(); }

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // List 1 to 8.
    CNewListBox* GetList(int index) const { return m_lists[static_cast<size_t>(index - 1)].get(); }
    int GetCountryId() const { return m_countryId; }

    // The joined texts of the stem (header and parts 1 to 4, then the stand-up line), formatted
    // with the day before the game's end.
    static std::string BuildText(const char* stem);
    // Splits the text at ";" into at most eight parts; part `upper` (1-based) in capitals.
    static std::vector<std::string> SplitParts(const std::string& text, int upper);

private:
    void ListVictoryConditions();
    int LineHeight(int index) const;
    int TextHeight(int index) const;
    void PlaceButton(bool draw);

    int m_countryId;
    std::array<std::unique_ptr<CNewListBox>, kListCount> m_lists;
    std::unique_ptr<CSprite> m_shield;
    std::unique_ptr<CVQBtn> m_button;
    std::vector<uint8_t> m_savedPixels;  // the picture after filling, under the scrolling list
};

// Opens the start box for the country with the stem's texts and its "BOX_BUTTON" button; without
// an interface to show it in, starts the game clock at once.
void OpenStartupBox(int countryId, const char* stem);
