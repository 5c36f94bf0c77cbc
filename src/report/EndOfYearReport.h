// The end-of-year report: CVQEndOfYearReport, the book of 31 pages with its back and forward
// buttons and page chooser, and CSummaryWindow, the player's window 19 that shows it. Pages
// fill themselves when opened, so the report shows the game as it is when looked at; only the
// history page keeps text of its own, which the saved game carries.
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDropDown;
class CLSList;
class CSprite;
class CVQBtn;
class CVQEYRHistoryPage;
class CVQPage;

// Set while the report shows a page; the player's input routing reads it.
extern uint8_t g_reportShown;

class CVQEndOfYearReport {
public:
    static constexpr int kPageCount = 31;
    static constexpr int kBackButtonId = 3;
    static constexpr int kForwardButtonId = 4;
    static constexpr int kHistoryPage = 30;

    CVQEndOfYearReport();
    virtual ~CVQEndOfYearReport();
    CVQEndOfYearReport(const CVQEndOfYearReport&) = delete;
    CVQEndOfYearReport& operator=(const CVQEndOfYearReport&) = delete;

    virtual int HandleEvent(CVQEvent* event);
    virtual int Draw(int layer = 0);

    // Makes the 31 pages afresh (an empty history); a report built before loses its pages.
    void BuildPages();
    // Leaves the shown page for page n (0 to 30; others are ignored), whose rows are made afresh.
    void GoToPage(int index);
    void OpenCurrentPage();
    // A page chosen from outside the report (an interface button carrying its index): the
    // report is opened when it is not shown, then the page is shown. Indices outside the book
    // are ignored.
    void ShowPage(int index);
    void CloseCurrentPage();
    // A double click on the shown page: the page's own jump.
    int DoubleClick(int x, int y);
    // The page n, or null.
    CVQPage* GetPage(int index) const;
    CVQEYRHistoryPage* GetHistoryPage() const;
    // Appends a game message to the history page, wrapped to its width.
    void AddHistory(const char* text);

    bool IsBuilt() const { return m_built; }
    int GetCurrentIndex() const { return m_current; }
    CVQBtn* GetBackButton() const { return m_back.get(); }
    CVQBtn* GetForwardButton() const { return m_forward.get(); }
    CDropDown* GetChooser() const { return m_chooser.get(); }

private:
    std::vector<std::unique_ptr<CVQPage>> m_pages;
    int m_current = 0;
    std::unique_ptr<CDropDown> m_chooser;
    std::unique_ptr<CSprite> m_background;
    std::unique_ptr<CVQBtn> m_back;
    std::unique_ptr<CVQBtn> m_forward;
    bool m_built = false;
};

class CSummaryWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 19;

    explicit CSummaryWindow(CVQPlayer* owner);
    ~CSummaryWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // Pauses a running single-player game, then shows the current page.
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    CVQEndOfYearReport& GetReport() { return *m_report; }
    bool DidNotPause() const { return m_didNotPause; }

private:
    std::unique_ptr<CVQEndOfYearReport> m_report;
    bool m_didNotPause = true;
};

// The report of the human player of this machine; null without one.
CVQEndOfYearReport* GetPlayerReport();
// The saved game's report block: { history = { name = "..." ... } }, the history empty without
// a built report.
CLSList* ReportToScript();
