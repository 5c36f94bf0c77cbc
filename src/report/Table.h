// The report's sortable tables: the cell kinds (CVQColumn and its family), a row of cells
// (CVQTableEntry), the column header (CVQTableHeader) and the table page (CVQTable), which
// sorts by any column, adds a totals row, keeps its top row across visits and hands a double
// click on a row to the page's own action.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/RadioButton.h"
#include "report/Page.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CSprite;

// Colour codes of the report's texts: the byte 0xA7 and a letter.
inline constexpr const char* kColourZ = "\xA7Z\xA7Z";
inline constexpr const char* kColourG = "\xA7G\xA7G";
inline constexpr const char* kColourR = "\xA7R\xA7R";
// The plain code every cell text starts with, and the player's own.
inline constexpr const char* kColourPlain = "%000";
inline constexpr const char* kColourPlayer = "%024";

// The longest text a cell keeps, and the longest text a string cell adds after its colour code.
constexpr size_t kCellTextLength = 511;
constexpr size_t kStringCellTextLength = 251;

class CVQColumn {
public:
    CVQColumn() : m_text(kColourPlain) {}
    virtual ~CVQColumn() = default;
    CVQColumn(const CVQColumn&) = delete;
    CVQColumn& operator=(const CVQColumn&) = delete;

    virtual float GetValue() const { return 0.0f; }
    // True when this cell sorts before the other.
    virtual bool Less(const CVQColumn*) const { return false; }
    virtual bool IsNumeric() const { return false; }
    virtual bool HasImage() const { return false; }
    virtual bool IsMoney() const { return false; }
    virtual bool IsPercent() const { return false; }
    // Called before every draw.
    virtual void Update() {}
    virtual CSprite* GetFlag() const { return nullptr; }
    virtual int GetImageFrame() const { return 0; }
    virtual int GetDate() const { return 0; }

    const std::string& GetText() const { return m_text; }

protected:
    void SetText(std::string text);

private:
    std::string m_text;
};

class CVQStringColumn : public CVQColumn {
public:
    explicit CVQStringColumn(const char* text = nullptr);
    bool Less(const CVQColumn* other) const override;
};

// A number shown with a format; numbers sort largest first.
class CVQNumberColumn : public CVQColumn {
public:
    float GetValue() const override { return m_value; }
    bool Less(const CVQColumn* other) const override { return other && m_value > other->GetValue(); }
    bool IsNumeric() const override { return true; }

protected:
    CVQNumberColumn(float value, const char* format);
    float m_value;
};

class CVQIntegerColumn : public CVQNumberColumn {
public:
    explicit CVQIntegerColumn(float value) : CVQNumberColumn(value, "%.f") {}
};

class CVQNumericalColumn : public CVQNumberColumn {
public:
    explicit CVQNumericalColumn(float value) : CVQNumberColumn(value, "%.1f") {}

protected:
    CVQNumericalColumn(float value, const char* format) : CVQNumberColumn(value, format) {}
};

class CVQPercentColumn : public CVQNumericalColumn {
public:
    explicit CVQPercentColumn(float value) : CVQNumericalColumn(value, "%.1f\\%%") {}
    bool IsPercent() const override { return true; }
};

class CVQMoneyColumn : public CVQNumericalColumn {
public:
    explicit CVQMoneyColumn(float value) : CVQNumericalColumn(value, "%.2f $") {}
    bool IsMoney() const override { return true; }
};

// A number in groups of three digits: 1.234.567.
class CVQIntegerColumn2 : public CVQNumberColumn {
public:
    explicit CVQIntegerColumn2(float value);
};
std::string FormatThousands(float value);

// A country's colour-coded name and its flag; a country that no longer exists keeps its tag's
// name with the plain code.
class CVQCountryColumn : public CVQStringColumn {
public:
    explicit CVQCountryColumn(int countryId);
    ~CVQCountryColumn() override;
    CSprite* GetFlag() const override { return m_flag.get(); }

private:
    std::unique_ptr<CSprite> m_flag;
};

// A division's upgrade state, rebuilt from the division before every draw.
class CVQUpgradeColumn : public CVQStringColumn {
public:
    explicit CVQUpgradeColumn(const CVQID& division) : m_division(division) { Update(); }
    void Update() override;

private:
    CVQID m_division;
};

// A date in total game hours; earlier dates sort first.
class CVQDateColumn : public CVQColumn {
public:
    CVQDateColumn(int totalHours, const char* text);
    bool Less(const CVQColumn* other) const override { return other && m_hours < other->GetDate(); }
    int GetDate() const override { return m_hours; }

private:
    int m_hours;
};

// Ships lost: major ships + light ships (light cruisers and destroyers).
class CVQSunkColumn : public CVQColumn {
public:
    CVQSunkColumn() = default;
    // A division that no longer resolves is not counted.
    void Add(const CVQID& division);
    bool Less(const CVQColumn* other) const override;
    const std::vector<CVQID>& GetMajor() const { return m_major; }
    const std::vector<CVQID>& GetLight() const { return m_light; }

private:
    void Refresh();
    std::vector<CVQID> m_major;
    std::vector<CVQID> m_light;
};

class CVQTable;

class CVQTableEntry : public CNewListBoxEntry, public std::vector<CVQColumn*> {
public:
    static constexpr int kRowHeight = 20;

    CVQTableEntry(CFont* font, int cells, CVQTable* table);
    ~CVQTableEntry() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override { return kRowHeight; }
    int GetWidth() const override;

    // Appends an owned cell.
    void Add(CVQColumn* cell) { push_back(cell); }
    CVQColumn* Cell(size_t index) const { return index < size() ? (*this)[index] : nullptr; }

    int province = 0;
    CVQID object;

private:
    CFont* m_font;
    CVQTable* m_table;
};

// A header button: the title drawn into its four frames.
class CVQTableHeader : public CNewRadioButton {
public:
    int Draw(int layer = 0) override;

    std::vector<std::string> titles;  // front first, as the buttons
    int left = 0, top = 0, right = 0, bottom = 0;
};

class CVQTable : public CVQPage {
public:
    static constexpr int kWidth = 944;
    static constexpr int kMaxColumns = 255;
    static constexpr int kHeaderHeight = 24;
    static constexpr int kPageRows = 20;  // rows Page Up and Page Down move

    CVQTable(const char* title, int listHeight);
    ~CVQTable() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // Sorts by the selected column, adds totals and scrolls to the row that was on top when the
    // page was last closed. Derived pages append their rows first.
    void Open() override;
    // Remembers the top row and deletes every row.
    void Close() override;
    int GetLeft() const override { return GetX() - m_edges[static_cast<size_t>(m_columns)] / 2; }
    const char* GetRollOverText(int x, int y) override;
    int OnDoubleClick(int x, int y) override;
    int OnClick(int x, int y) override;

    virtual bool HasTotals() const { return false; }
    virtual void BuildTotals();
    virtual int OnRowActivated(CVQTableEntry*) { return 0; }
    virtual int OnRowClicked(CVQTableEntry*) { return 0; }
    virtual const char* GetCellRollOverText(CVQTableEntry*, int) { return nullptr; }

    // A column of the title; its width is the title's + 12 unless a wider one is given. False
    // when the table already has its most columns.
    bool AddColumn(const char* title, bool centred, int width);
    void AddRow(CVQTableEntry* row);
    // Stable insertion sort by the column's Less, then laid into the list in that order or,
    // with the reverse flag clear, in the opposite one.
    void Sort(int column);
    // A fresh row with room for every column.
    CVQTableEntry* NewRow();

    int GetColumnCount() const { return m_columns; }
    int GetEdge(int index) const { return m_edges[static_cast<size_t>(index)]; }
    int GetTableWidth() const { return m_edges[m_columns]; }
    int GetListHeight() const { return m_listHeight; }
    CNewListBox& GetList() { return *m_list; }
    CVQTableHeader& GetHeader() { return m_header; }
    CVQTableEntry* GetTotals() const { return m_totals.get(); }
    std::vector<CVQTableEntry*> GetRows() const;
    bool IsReversed() const { return m_reverse; }
    void SetReversed(bool reverse) { m_reverse = reverse; }
    int GetSortColumn() const { return m_header.GetSelectedId(); }
    const std::string& GetRememberedText() const { return m_rememberedText; }

    // Shared by all rows: every second row drawn is shaded.
    static bool s_shade;

protected:
    // The base steps of Open without filling: sort, totals, remembered top row.
    void FinishOpen();
    // Deletes every row (the list box owns them).
    void ClearRows();
    void PlaceList();

private:
    void DrawFrame(int bottom, bool totals);

    CVQTableHeader m_header;
    std::unique_ptr<CNewListBox> m_list;
    int m_listHeight;
    std::unique_ptr<CVQTableEntry> m_totals;
    bool m_reverse = true;
    int m_sortedColumn = 0;
    int m_columns = 0;
    std::array<int, kMaxColumns + 1> m_edges{};
    std::string m_rememberedText;
    int m_rememberedId = 0;
    std::vector<std::unique_ptr<CSprite>> m_tiles;
    std::string m_rollOver;
};
