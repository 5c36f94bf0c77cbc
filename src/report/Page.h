// CVQPage: the base of the end-of-year report's pages, and CVQTextPage, a page of text rows.
// A page draws its number, fills itself when it is opened and lets go of what it made when it
// is closed; the report builds every page once and gives it its number.
#pragma once

#include "core/VQObj.h"

#include <memory>
#include <string>

class CLSList;
class CNewListBox;

// Texts the report keeps are cut to these lengths (bytes, without the terminator).
constexpr size_t kPageTitleLength = 511;

class CVQPage : public CDrawable {
public:
    // The horizontal anchor of a fresh page; its left edge lies this far left of it.
    static constexpr int kAnchorX = 512;
    static constexpr int kAnchorY = 128;
    static constexpr int kColumnOffset = 472;
    // Where every page's number is centred.
    static constexpr int kNumberX = 512;
    static constexpr int kNumberY = 720;

    explicit CVQPage(const char* title = "");

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int Read(CScriptReader*) override { return 0; }
    // Draws the page number (index + 1) at the bottom centre.
    int Draw(int layer = 0) override;
    virtual void Open() {}
    virtual void Close() {}
    virtual void AddYear() {}
    virtual int GetLeft() const { return m_x - kColumnOffset; }
    virtual int GetTop() const { return m_y; }
    virtual const char* GetRollOverText(int, int) { return nullptr; }
    virtual const char* GetDisabledRollOverText(int, int) { return nullptr; }
    // The page's saved form; null when it keeps nothing.
    virtual CLSList* ToScript() { return nullptr; }
    virtual void RenameLine(int, int) {}
    virtual int OnDoubleClick(int, int) { return 0; }
    virtual int OnClick(int, int) { return 0; }
    virtual void SetPosition(int x, int y) {
        m_x = x;
        m_y = y;
    }

    int GetX() const { return m_x; }
    const std::string& GetTitle() const { return m_title; }
    int GetPageNumber() const { return m_pageNumber; }
    void SetPageNumber(int number) { m_pageNumber = number; }

private:
    std::string m_title;
    int m_x = kAnchorX;
    int m_y = kAnchorY;
    int m_pageNumber = 0;
};

// A page of wrapped text rows in one list box.
class CVQTextPage : public CVQPage {
public:
    static constexpr int kWidth = 944;
    static constexpr int kHeight = 540;
    static constexpr int kPageRows = 30;  // rows Page Up and Page Down move

    explicit CVQTextPage(const char* title, std::unique_ptr<CNewListBox> list = nullptr);
    ~CVQTextPage() override;

    int HandleEvent(CVQEvent* event) override;
    // The rows of a "history" block: one "name" string per row.
    int Read(CScriptReader* reader) override;
    int Draw(int layer = 0) override;
    // A fresh, empty list box.
    void Open() override;
    // One "name" string per row; double quotes in a row become single quotes, in the row too.
    CLSList* ToScript() override;

    // Wraps the text into rows of the box's width, in the box's text colour.
    void AppendText(const char* text);
    CNewListBox* GetList() const { return m_list.get(); }

private:
    std::unique_ptr<CNewListBox> m_list;
};

// The game's message history; it keeps its rows from the start of the game to its end.
class CVQEYRHistoryPage : public CVQTextPage {
public:
    explicit CVQEYRHistoryPage(const char* title);
    void Open() override {}
};
