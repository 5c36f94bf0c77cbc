// The game options panel of the single-player page and the lobbies: a row per option of the
// settings record (and per scenario option), each with its values as radio buttons once clicked.
// A header in option mode 1 forces its given values and locks their rows. Accepting stores the
// rows in the settings record; in a network game only the host may, and sends them on.
#pragma once

#include "frontend/FrontEndRows.h"

#include <memory>
#include <string>
#include <vector>

class CNewRadioButton;
class CSprite;
class CVQBtn;

// One row of the settings record's options: its label, id, value texts and record word.
struct SOptionRow {
    const char* label;
    int optionId;
    int valueCount;
    const char* values[6];
    int offset;     // the settings record's word
    int valueBias;  // the word holds the row's value + this (game speed: 2)
};
extern const SOptionRow kOptionRows[14];

class COptionEntry : public CFrontEndEntry {
public:
    // valueTexts are text keys, one per value.
    COptionEntry(CFont* font, const char* label, int value, int valueCount, std::vector<std::string> valueTexts,
                 int optionId);
    ~COptionEntry() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // The radio group's selected value.
    int GetValue() const;
    int GetOptionId() const { return m_optionId; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    // The value whose text the row shows: value 0's for a negative value, the last for one past
    // the texts.
    const std::string& GetShownValueText() const;
    CNewRadioButton& GetRadioGroup() { return *m_radio; }

private:
    int m_optionId;
    int m_value;
    std::vector<std::string> m_valueTexts;
    std::unique_ptr<CNewRadioButton> m_radio;
    uint8_t m_enabled = 1;
};

class CFrontendOptions {
public:
    // The page's cancel and accept buttons (the page keeps them).
    CFrontendOptions(CVQBtn* cancel, CVQBtn* accept);
    ~CFrontendOptions();

    // Takes the header's forced values into the settings record and makes the rows from it.
    void BuildRows();
    // 1 once the panel is finished (accept, cancel or a client's OK); else the rows' answer.
    int HandleEvent(CVQEvent* event);
    int Draw(int layer = 0);

    CNewListBox* GetRows() const { return m_rows.get(); }
    COptionEntry* GetRow(int index) const;
    COptionEntry* GetCurrentRow() const { return m_current; }
    CVQBtn& GetOkButton() { return *m_ok; }

private:
    // Stores the rows in list order into the settings record and the scenario options.
    void StoreRows();
    void SendOptions() const;

    std::unique_ptr<CNewListBox> m_rows;
    std::unique_ptr<CSprite> m_box;
    CVQBtn* m_cancel;
    CVQBtn* m_accept;
    std::unique_ptr<CVQBtn> m_ok;
    COptionEntry* m_current = nullptr;
};
