// The simple pages: the main menu (page 0) every route starts from, the tutorial chapters
// (page 2) and the credits (page 13) that scroll "db\credits.txt" until a click or a key.
#pragma once

#include "frontend/FrontEndPage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CNewListBox;
class CNewListBoxString;
class CSprite;
class CVQBtn;

class CFrontEndMain : public CFrontEndPageBase {
public:
    static constexpr int kButtonCount = 5;

    CFrontEndMain();
    ~CFrontEndMain() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return m_nextPage; }

    CVQBtn& GetButton(int index) { return *m_buttons[static_cast<size_t>(index)]; }

private:
    // Ends the program: no more screen output, and the main loop stops.
    void Quit();

    std::array<std::unique_ptr<CVQBtn>, kButtonCount> m_buttons;
    int m_nextPage = -1;
};

class CFrontEndTutorial : public CFrontEndPageBase {
public:
    static constexpr int kButtonCount = 7;

    CFrontEndTutorial();
    ~CFrontEndTutorial() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return m_nextPage; }
    std::string GetGameFile() const override { return m_gameFile; }

    CVQBtn& GetButton(int index) { return *m_buttons[static_cast<size_t>(index)]; }
    CVQBtn& GetCheckBox() { return *m_checkBox; }

private:
    void StartChapter(int chapter);

    std::array<std::unique_ptr<CVQBtn>, kButtonCount> m_buttons;
    std::unique_ptr<CVQBtn> m_checkBox;
    std::unique_ptr<CNewListBox> m_description;
    std::array<std::unique_ptr<CNewListBox>, 6> m_chapterTexts;
    int m_nextPage = -1;
    std::string m_gameFile;
};

// One line of "db\credits.txt" as the credits page shows it.
struct SCreditsLine {
    std::string text;
    CFont* font = nullptr;
};
// The lines of a credits text: "-" lines skipped, "-END" stops, "#0" to "#8" choose the font.
std::vector<SCreditsLine> ParseCredits(const std::string& text);

class CFrontCredits : public CFrontEndPageBase {
public:
    static constexpr int kSlots = 55;

    CFrontCredits();
    ~CFrontCredits() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return 0; }

    // The line text of a visible slot (1 to 54; the blank line " " too).
    std::string GetSlotText(int slot) const;
    int GetLineCount() const;
    int GetPixelsToScroll() const { return m_pixelsToScroll; }

private:
    void Scroll();

    std::unique_ptr<CNewListBox> m_lines;
    std::unique_ptr<CSprite> m_top;
    std::unique_ptr<CSprite> m_bottom;
    std::unique_ptr<CSprite> m_logo;
    std::unique_ptr<CNewListBoxString> m_blank;
    std::array<CNewListBoxString*, kSlots> m_slots{};
    int m_pixelsToScroll = 0;
    int m_nextLine = 0;
};
