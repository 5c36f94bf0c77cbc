// The rows and shields of the front-end lists and panels: CFrontEndEntry (a game file of the
// scenario and saved-game lists, or an option row's label), FillScenarioList that lists a folder's
// game files, CPlayerEntry (a lobby's player) and CFEShieldButton (a selectable nation's shield).
#pragma once

#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>

class CFont;
class CSprite;

// What a game file's first three top-level items tell the lists.
struct SGameFileTitle {
    std::string name;   // the "name" item's text (its key looked up, else as written)
    std::string panel;  // the "panel" picture path
    int nation = 0;     // the "saved" item's country
};
// Reads no further than the third top-level item; a "name" item clears panel and nation. A file
// that does not open gives an empty title.
SGameFileTitle ReadGameFileTitle(const std::string& path);

class CFrontEndEntry : public CNewListBoxEntry {
public:
    static constexpr int kRowWidth = 174;

    // An option row's label.
    CFrontEndEntry(CFont* font, const char* label, int tag);
    // A game-file row: the panel picture when there is one, else the saved nation's flag, else
    // the multiplayer flag.
    CFrontEndEntry(const std::string& name, const std::string& folder, const std::string& panel, int nation);
    ~CFrontEndEntry() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override { return kRowWidth; }
    // Inside from the row's top to top + height and from its left to left + width + 20.
    bool ContainsPoint(int x, int y) const;

    bool IsRowChosen() const { return m_rowChosen != 0; }
    void SetRowChosen(bool chosen) { m_rowChosen = chosen ? 1 : 0; }
    const std::string& GetRowName() const { return m_name; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& GetFolder() const { return m_folder; }
    bool HasFlag() const { return m_hasFlag != 0; }
    bool HasPanel() const { return m_hasPanel != 0; }
    CSprite* GetPicture() const { return m_picture.get(); }

protected:
    CFont* m_font = nullptr;
    uint8_t m_rowChosen = 0;
    std::string m_name;
    std::string m_title;
    std::string m_folder;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_picture;
    uint8_t m_hasFlag = 0;
    uint8_t m_hasPanel = 0;
};

// The lists of the single-player page and the lobbies.
class CFEListBox : public CNewListBox {
public:
    CFEListBox(int width, int height) : CNewListBox(width, height, 0) {}
};

// Appends a row per ".vqg" file of the folder (under the mod folder when one is set), in the
// folder's order; with titles a row shows the file's "name" item. False when none was found.
bool FillScenarioList(CNewListBox& list, const std::string& folder, bool readTitles);

class CPlayerEntry : public CNewListBoxEntry {
public:
    static constexpr int kShortNameWidth = 215;

    CPlayerEntry(CFont* font, const char* name, int playerNumber);

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override;

    const std::string& GetShortName() const { return m_shortName; }
    bool IsClicked() const { return m_clicked != 0; }
    void SetClicked(bool clicked) { m_clicked = clicked ? 1 : 0; }

private:
    CFont* m_font;
    std::string m_playerName;
    std::string m_shortName;
    uint8_t m_clicked = 0;
};

// The name cut to the width: as soon as the glyphs copied pass it, the last one becomes "...".
std::string CutNameToWidth(const CFont& font, const std::string& name, int width);

class CFEShieldButton : public CVQBtn {
public:
    // The shield picture of the nation ("gfx\map\shields\shield_<tag>.bmp"), in the shield palette.
    explicit CFEShieldButton(int nation);
    ~CFEShieldButton() override;

    int Draw(int layer = 0) override;

    // Set while the scenario has more than ten selectable nations: alternate names go lower.
    void SetCrowded(bool crowded) { m_crowded = crowded ? 1 : 0; }

    uint8_t m_locked = 0;
    int m_nation = 0;

private:
    // The lag dots of other players who chose this nation.
    void DrawLag();

    std::unique_ptr<CSprite> m_dots;
    uint8_t m_crowded = 0;
};

// The number of lag dots a player's lag shows (on the host every player but one lagging past
// 2000 shows five); -1 means the text "Lagging".
int LagDots(int lag, bool host);
