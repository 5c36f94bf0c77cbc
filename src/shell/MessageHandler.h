// The message settings page g_messageHandler of the in-game settings dialog: the listed message
// kinds under their headings, five radio buttons for the display of the selected kind, and OK,
// CANCEL, DEFAULT and ALLPAUSE. The page lives for the whole run, empty; Open fills it for the
// dialog's window and Close empties it. CANCEL brings back the flags the page found at Open.
#pragma once

#include "core/VQObj.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CNewRadioButton;
class CSprite;
class CVQGenericButton;
class CWindow;
struct MessageKindInfo;

// One kind's row: its settings text wrapped to 222 pixels and the icon of its display mode.
class CMessageHandEntry : public CNewListBoxEntry {
public:
    static constexpr int kWrapWidth = 222;
    static constexpr int kTextInset = 20;

    CMessageHandEntry(int kind, const char* text, CFont* font);
    ~CMessageHandEntry() override;

    // A left release inside the row marks it clicked; then the plain row's handling.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override { return kWrapWidth; }
    // Tells kind rows from the heading rows.
    int GetTag() const override { return 1; }

    // The picture's sprite as the row's icon; none for an empty path.
    void SetIcon(const char* path);
    CSprite* GetIcon() const { return m_icon.get(); }
    int GetKind() const { return m_kind; }
    bool IsClicked() const { return m_clicked != 0; }
    void SetClicked(bool clicked) { m_clicked = clicked ? 1 : 0; }
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    int m_kind;
    CFont* m_font;
    std::vector<std::string> m_lines;
    std::unique_ptr<CSprite> m_icon;
    uint8_t m_clicked = 0;
};

// The icon picture of a display mode; empty for mode 1 (off).
const char* MessageModeIcon(int mode);

class CMessageHandler : public CDrawable {
public:
    static constexpr int kModes = 5;
    static constexpr int kListSize = 254;

    CMessageHandler();
    ~CMessageHandler() override;

    // Builds the page for the dialog's window and saves every kind's flags; answers 2.
    int Open(CWindow* parent);
    // Deletes what Open made.
    void Close();
    // 0 while the page is not built; 1 for OK and CANCEL (the dialog closes the page); 3 when a
    // radio button changed the selected kind's mode.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // The radio button of the selected kind's mode is pressed, the others released.
    void SelectModeButton();
    // Every kind row shows the icon of its kind's current mode.
    void RefreshIcons();

    bool IsBuilt() const { return m_built != 0; }
    int GetSelectedKind() const { return m_selectedKind; }
    CNewListBox* GetListBox() const { return m_listBox.get(); }
    CNewRadioButton* GetRadioGroup() const { return m_radio.get(); }
    CVQGenericButton* GetButton(int index) const { return m_buttons[static_cast<size_t>(index)].get(); }
    // The four buttons in this order.
    enum EButton : int { kOk = 0, kCancel = 1, kDefault = 2, kAllPause = 3 };

private:
    // Sets the current flags of the selected kind and then of every kind as the function says,
    // as DEFAULT and ALLPAUSE do.
    int ChangeAll(CVQGenericButton& button, CVQEvent* event, void (*change)(MessageKindInfo&));
    // Modes 1 and 2 cannot be chosen for a proposal kind.
    void LockModesForProposals();
    void Place();

    CMessageHandEntry* m_selectedRow = nullptr;
    CWindow* m_parent = nullptr;
    std::unique_ptr<CNewListBox> m_listBox;
    std::unique_ptr<CNewRadioButton> m_radio;
    uint8_t m_built = 0;
    int m_selectedKind = -1;
    std::array<std::unique_ptr<CVQGenericButton>, 4> m_buttons;
    std::unique_ptr<CSprite> m_background;
};

// The one page object; it exists for the whole run.
extern CMessageHandler g_messageHandler;
