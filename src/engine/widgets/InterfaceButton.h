// The buttons of the in-game button area, described in "config\buttons.txt" rather than built
// by code: lighted, press, hold and generic buttons, stored in a table by button id. The human
// player reads the file once when it is made and gives the buttons it handles itself as their
// handler; a button whose block lists others under `up` belongs to a radio group.
#pragma once

#include "core/List.h"
#include "engine/widgets/GenericButton.h"

#include <cstdint>
#include <memory>
#include <string>

class CButtonHandler;
class CScriptReader;
class CVQInterfaceBaseBtn;

// Slots of the button table: button ids 0 to 67.
constexpr int kInterfaceButtonSlots = 68;
constexpr int kNoButtonId = -1;

struct SButtonName {
    const char* name;
    int id;
};

// The names of "config\buttons.txt" and the ids they stand for, searched in this order. Ids 9
// and 10 have no name.
inline constexpr SButtonName kButtonNames[] = {
    {"BUTTON_LOCATE_ARMIES", 0},
    {"BUTTON_LOCATE_NAVIES", 1},
    {"BUTTON_VIEW_TECH", 2},
    {"BUTTON_VIEW_PROD", 3},
    {"BUTTON_VIEW_DIP", 4},
    {"BUTTON_ZOOM_IN", 5},
    {"BUTTON_ZOOM_OUT", 6},
    {"BUTTON_SHOW_ALL", 7},
    {"BUTTON_SHOW_OWN", 8},
    {"BUTTON_SPLIT_ARMY", 11},
    {"BUTTON_CREATE_DETACHMENT", 12},
    {"BUTTON_CREATE_UNIT", 13},
    {"BUTTON_REORGANISE_ARMY", 14},
    {"BUTTON_DISBAND_ARMY", 15},
    {"BUTTON_UNLOAD_ARMY", 16},
    {"BUTTON_BUILD_ARMY", 17},
    {"BUTTON_BUILD_NAVY", 18},
    {"BUTTON_DECLARE_WAR", 19},
    {"BUTTON_OFFER_PEACE", 20},
    {"BUTTON_SAVE_GAME", 21},
    {"BUTTON_LOAD_GAME", 22},
    {"BUTTON_GAME_SETTING", 23},
    {"BUTTON_EXIT_HALVEN", 24},
    {"BUTTON_VIEW_STATISTICS", 25},
    {"BUTTON_VIEW_INT", 64},
    {"BUTTON_VIEW_TRADE", 65},
    {"BUTTON_MAPMODE_WEATHER", 32},
    {"BUTTON_MAPMODE_POLITICAL", 33},
    {"BUTTON_MAPMODE_NORMAL", 34},
    {"BUTTON_MAPMODE_D", 35},
    {"BUTTON_MAPMODE_E", 36},
    {"BUTTON_MAPMODE_F", 37},
    {"BUTTON_MAPMODE_G", 38},
    {"BUTTON_MAPMODE_H", 39},
    {"BUTTON_MAPMODE_I", 40},
    {"BUTTON_MAPMODE_J", 41},
    {"BUTTON_MAPMODE_K", 42},
    {"BUTTON_MAPMODE_L", 43},
    {"BUTTON_VP", 44},
    {"BUTTON_VIEW_PROVINCES", 26},
    {"BUTTON_VIEW_ARMY", 27},
    {"BUTTON_VIEW_NAVY", 28},
    {"BUTTON_VIEW_AIR", 29},
    {"BUTTON_VIEW_COMBAT", 30},
    {"BUTTON_VIEW_FORCEPOOL", 31},
    {"BUTTON_QUICK_SAVE", 46},
    {"BUTTON_QUICK_LOAD", 47},
    {"BUTTON_SELECT_ALL", 48},
    {"BUTTON_REORGANISE", 49},
    {"BUTTON_VIEW_PROVINCE", 50},
    {"BUTTON_ENTER_PROVINCE", 51},
    {"BUTTON_VIEW_COUNTRY", 52},
    {"BUTTON_SEND_DIPLOMAT", 53},
    {"BUTTON_VIEW_PORT", 54},
    {"BUTTON_CANCEL_CONSTRUCTION", 45},
    {"BUTTON_PAUSE", 56},
    {"BUTTON_VIEW_EYR_PAGE", 55},
    {"BUTTON_EDITOR_CITY", 57},
    {"BUTTON_EDITOR_PORT", 58},
    {"BUTTON_EDITOR_UNIT", 59},
    {"BUTTON_EDITOR_MANUFACTORY", 60},
    {"BUTTON_EDITOR_FORT", 61},
    {"BUTTON_EDITOR_AA", 62},
    {"BUTTON_EDITOR_TERRAIN", 63},
    {"BUTTON_SHOW_ARROWS", 66},
    {"BUTTON_POP_NOTIFICATION", 67},
};

struct SShortcutName {
    const char* name;
    int code;
};

// Named values of `shortcut` (the game's key codes; function keys without Shift). Any other
// value stands for the code of its first character.
inline constexpr SShortcutName kShortcutNames[] = {
    {"enter", 13}, {"esc", 14}, {"del", 7},  {"space", 32}, {"f1", 255}, {"f2", 354}, {"f3", 353},
    {"f4", 352},   {"f5", 351}, {"f6", 350}, {"f7", 349},   {"f8", 348}, {"f9", 347}, {"f10", 346},
};

// The id of a button name, any letter case; kNoButtonId when the name is unknown.
int FindButtonId(const char* name);
// The key code of a `shortcut` value.
int ShortcutKeyCode(const char* value);

// The button table of "config\buttons.txt": one button per id, and the overlay sprite drawn over
// disabled buttons whose `shadow` is set (none is provided: nothing is drawn). The buttons in
// the slots belong to the table; a button deleted elsewhere clears its own slot.
class CInterfaceButtonTable {
public:
    CInterfaceButtonTable() = default;
    ~CInterfaceButtonTable();
    CInterfaceButtonTable(const CInterfaceButtonTable&) = delete;
    CInterfaceButtonTable& operator=(const CInterfaceButtonTable&) = delete;

    // Deletes every button in the slots; the slots become empty.
    void Clear();
    // Puts the button into the slot of its id. The button it replaces stays in the
    // interface's button list when there is an interface, and is deleted otherwise.
    void Store(std::unique_ptr<CVQInterfaceBaseBtn> button);

    CVQInterfaceBaseBtn* m_buttons[kInterfaceButtonSlots] = {};
    CSprite* m_overlay = nullptr;  // not owned
};

// Empties the table and reads "config\buttons.txt" into it (mod folder first).
void LoadInterfaceButtons(CInterfaceButtonTable& table);
// Reads the blocks of a button file from the reader into the table (the slots are not cleared).
void ReadInterfaceButtons(CScriptReader& reader, CInterfaceButtonTable& table);
// Enable of the button of that id, when there is one.
void EnableInterfaceButton(CInterfaceButtonTable& table, int id);
// The button of that id; null when none or the id is outside the table.
CVQInterfaceBaseBtn* GetInterfaceButton(const CInterfaceButtonTable& table, int id);
// The pause button's roll-over texts while a network player has paused the game.
void SetPauseButtonTexts(CVQInterfaceBaseBtn* button, const char* text);

class CVQInterfaceBaseBtn : public CVQGenericButton {
public:
    // A parked, empty button of the table; appended to the interface's button list when there
    // is an interface.
    explicit CVQInterfaceBaseBtn(CInterfaceButtonTable* table);
    ~CVQInterfaceBaseBtn() override;

    // Reads the fields of the button's block up to and including its "}".
    int Read(CScriptReader* reader) override;
    int Draw(int layer = 0) override;
    void SetPosition(int x, int y) override;
    void OnClickedLatched() override;
    void Enable() override;
    virtual void StorePoint(int x, int y) { m_point = CPoint(x, y); }
    virtual bool IsGeneric() const { return false; }
    virtual bool IsLighted() const { return false; }

    // Parks the button off the screen.
    void Hide() { SetPosition(-1000, -1000); }

    CButtonHandler* GetHandler() const { return m_handler; }
    void SetHandler(CButtonHandler* handler) { m_handler = handler; }
    const std::string& GetUpperText() const { return m_upperText; }
    void SetUpperText(const char* text);
    const std::string& GetLowerText() const { return m_lowerText; }
    void SetLowerText(const char* text);
    CPoint GetStoredPoint() const { return m_point; }
    CList<int>& GetUpList() { return m_upList; }
    CSprite& GetIcon() { return m_icon; }
    bool HasShadow() const { return m_shadow != 0; }
    // The table no longer knows the button (it was replaced in its slot).
    void DetachFromTable() { m_table = nullptr; }

protected:
    // The `background` picture's folder; its four frames are the same for every kind.
    virtual const char* BackgroundFolder() const;
    void ReadBitmap(const char* value);
    void ReadBackground(const char* value);
    void ReadUpList(CScriptReader& reader);
    // The handler is told of one click.
    void NotifyHandler();

    CButtonHandler* m_handler = nullptr;  // not owned
    std::string m_upperText;
    std::string m_lowerText;
    CPoint m_point;
    CList<int> m_upList;
    CSprite m_icon;
    CInterfaceButtonTable* m_table = nullptr;
    uint8_t m_shadow = 0;
};

// A picture that shows its state by brightness; its `background` keeps frame 0 shown.
class CVQInterfaceLightedButton : public CVQInterfaceBaseBtn {
public:
    explicit CVQInterfaceLightedButton(CInterfaceButtonTable* table);

    bool IsLighted() const override { return true; }
    void ShowNormal() override { SetShadeMode(0); }
    void ShowPressed() override { SetShadeMode(2); }
    void ShowHover() override { SetShadeMode(2); }
    void ShowDisabled() override { SetShadeMode(1); }

protected:
    const char* BackgroundFolder() const override;
};

// A four-frame picture button.
class CVQInterfacePressButton : public CVQInterfaceBaseBtn {
public:
    using CVQInterfaceBaseBtn::CVQInterfaceBaseBtn;
};

// A press button that repeats its click, faster the longer it is held.
class CVQInterfaceHoldButton : public CVQInterfaceBaseBtn {
public:
    using CVQInterfaceBaseBtn::CVQInterfaceBaseBtn;

    int HandleEvent(CVQEvent* event) override;
    int GetRepeatCounter() const { return m_repeatCounter; }

private:
    int m_repeatCounter = 0;
};

// A four-frame background with a caption drawn from a text key.
class CVQInterfaceGenericButton : public CVQInterfaceBaseBtn {
public:
    using CVQInterfaceBaseBtn::CVQInterfaceBaseBtn;

    bool IsGeneric() const override { return true; }
};
