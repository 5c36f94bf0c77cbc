// CGameSettings, the settings dialog of the in-game options menu: game speed, counters, autosave,
// message-box button delay, notifier duration and the two volumes, edited on copies; OK writes
// them into the settings record and saves it, CANCEL drops them. The volumes are heard at once
// while their sliders move. A button opens the message settings page over the dialog.
#pragma once

#include "core/Geometry.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CNewRadioButton;
class CSlider;
class CSprite;
class CVQGenericButton;

// A row of values of which one is chosen, shown by a radio group below the list while active.
class CSettingBtnEntry : public CNewListBoxEntry {
public:
    static constexpr int kCountersRow = 2;  // the one row a shared network game leaves free

    CSettingBtnEntry(const char* label, std::vector<const char*> values, int id, int* copy, CPoint groupAt);
    ~CSettingBtnEntry() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override;

    bool m_active = false;
    int GetId() const { return m_id; }
    CNewRadioButton& GetGroup() { return *m_group; }

private:
    std::string m_label;
    std::vector<const char*> m_values;
    int m_id;
    int* m_copy;  // the dialog's copy this row edits
    std::unique_ptr<CNewRadioButton> m_group;
};

// A volume row: a slider 0..100 below the list while active.
class CSettingSliderEntry : public CNewListBoxEntry {
public:
    CSettingSliderEntry(const char* label, int value, CPoint centreTop);
    ~CSettingSliderEntry() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override;
    int GetValue() const;
    CSlider& GetSlider() { return *m_slider; }

    bool m_active = false;

private:
    std::string m_label;
    std::unique_ptr<CSlider> m_slider;
};

class CGameSettings : public CDrawable {
public:
    enum ERow { kSpeedRow, kCountersRow, kAutosaveRow, kDelayRow, kNotifierRow, kSoundRow, kMusicRow, kRowCount };

    // Over the options menu's background (its top-left corner and width).
    CGameSettings(int parentX, int parentY, int parentWidth, int parentHeight);
    ~CGameSettings() override;

    // The answer of the part that took the event.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    bool IsDone() const { return m_done != 0; }
    bool IsMessagePageOpen() const { return m_messagePageOpen != 0; }

    CNewListBoxEntry* GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }
    CVQGenericButton* GetOkButton() const { return m_ok.get(); }
    CVQGenericButton* GetCancelButton() const { return m_cancel.get(); }
    CVQGenericButton* GetMessagesButton() const { return m_messages.get(); }
    CNewListBox& GetList() { return *m_list; }

private:
    void PreviewVolumes();
    void Accept();
    void Cancel();
    void Activate(CNewListBoxEntry* row);

    int m_x;
    int m_y;
    int m_width;
    int m_speed, m_counters, m_autosave, m_delay, m_notifier;
    std::unique_ptr<CNewListBox> m_list;
    std::array<CNewListBoxEntry*, kRowCount> m_rows{};  // owned by the list
    CNewListBoxEntry* m_activeRow = nullptr;
    uint8_t m_messagePageOpen = 0;
    uint8_t m_done = 0;
    std::unique_ptr<CVQGenericButton> m_ok;
    std::unique_ptr<CVQGenericButton> m_cancel;
    std::unique_ptr<CVQGenericButton> m_messages;
    // The frame the message page lays itself out on: the menu's background.
    std::unique_ptr<CWindow> m_pageFrame;
};
