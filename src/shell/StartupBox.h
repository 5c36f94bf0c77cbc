// The framed boxes that tell the player what a game is about and how it ended. CScenarioBox holds
// what they share: eight text lists under the player's shield, one button at the bottom and,
// for some, the alliances' legends with their victory points. CStartupBox opens when a game has
// been set up (its button starts the game clock, or in a network game reports this player
// started); CInfoBox shows the scenario during the game; CEndBox (shell/EndBox.h) ends it.
#pragma once

#include "engine/widgets/Window.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CNewListBox;
class CSprite;
class CVQBtn;

class CScenarioBox : public CWindow {
public:
    static constexpr int kWidth = 320;
    static constexpr int kFrameType = 16;
    static constexpr int kListCount = 8;
    static constexpr int kListHeight = 320;
    static constexpr int kConditionList = 7;
    static constexpr int kButtonMargin = 16;

    // The box owns the button; it stands centred at the bottom.
    void SetButton(std::unique_ptr<CVQBtn> button);
    CVQBtn* GetButton() const { return m_button.get(); }
    // List 1 to 8.
    CNewListBox* GetList(int index) const { return m_lists[static_cast<size_t>(index - 1)].get(); }
    int GetCountryId() const { return m_countryId; }
    // The alliance legends (Axis, Allies, Comintern); none in the start box.
    CSprite* GetLegend(int index) const { return m_legends[static_cast<size_t>(index)].get(); }

    // Splits the text at ";" into at most eight parts; the parts numbered in `upper` (1-based)
    // in capitals.
    static std::vector<std::string> SplitParts(const std::string& text, std::initializer_list<int> upper);
    static std::vector<std::string> SplitParts(const std::string& text, int upper) {
        return SplitParts(text, {upper});
    }
    // The header and the parts of the stem's keys from "_1" on, up to `parts` of them; every part
    // after the first ends the text at the first empty one.
    static std::string JoinParts(const char* stem, int parts);
    // The text formatted with the day before the game's end.
    static std::string WithLastDay(const std::string& text);

protected:
    // Lists 1 to 8 in their fonts (list 6 in the bold white font when asked) and the shield of
    // the country.
    CScenarioBox(int countryId, bool boldList6, bool legends);
    ~CScenarioBox() override;

    // Spreads the parts over the lists.
    void Distribute(const std::vector<std::string>& parts);
    // Lists the events that end a scenario with its own goals in list 7 (the scrolling list).
    void ListVictoryConditions();
    // Sizes and places the box, draws the lists (all but the scrolling one), the shields and the
    // legends into its picture, keeps a copy of the picture and adds the box to the interface.
    void FillBox(bool scrollingList);
    // The kept picture, the scrolling list, the totals and the button, then the window.
    int DrawBox(int layer, bool scrollingList);
    // The scrolling list's share of an event, in screen places for that moment.
    int OfferToScrollingList(CVQEvent* event);

    int m_countryId;
    std::array<std::unique_ptr<CNewListBox>, kListCount> m_lists;
    std::unique_ptr<CSprite> m_shield;
    std::unique_ptr<CVQBtn> m_button;
    std::array<std::unique_ptr<CSprite>, 3> m_legends;
    std::vector<uint8_t> m_savedPixels;  // the picture after filling, under what changes

private:
    int LineHeight(int index) const;
    int TextHeight(int index) const;
    void PlaceButton(bool draw);
    void DrawTotals();
};

class CStartupBox : public CScenarioBox {
public:
    static constexpr int kButtonHotKey = 13;  // Return

    explicit CStartupBox(int countryId);

    // The introduction of the stem's texts, spread over the lists.
    void SetText(const char* stem);
    // Lists the victory conditions, sizes and places the box, draws the fixed lists and the
    // shields into its picture and adds it to the interface's open windows.
    void Fill();

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override { return DrawBox(layer, true); }

    // The joined texts of the stem (header and parts 1 to 4, then the stand-up line), formatted
    // with the day before the game's end.
    static std::string BuildText(const char* stem);
};

class CInfoBox : public CScenarioBox {
public:
    explicit CInfoBox(int countryId);

    // The scenario's texts (header and parts 1 to 5), spread over the lists.
    void SetText(const char* stem);
    void Fill();

    // The button closes the box.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override { return DrawBox(layer, true); }

    static std::string BuildText(const char* stem);
};

// Opens the start box for the country with the stem's texts and its "BOX_BUTTON" button; without
// an interface to show it in, starts the game clock at once.
void OpenStartupBox(int countryId, const char* stem);
// Opens the information box of the scenario with its "RESUME_BUTTON" button.
void OpenInfoBox(int countryId);
