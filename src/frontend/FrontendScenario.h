// The scenario panel of the single-player page and the lobbies: the picked game file's header
// read, a shield per selectable nation laid out left and right of the vs picture, the nation
// choice, and the nation change (_CVQEVT_FRONTEND_COUNTRY_CHANGE_) through a pop-up menu. Also the
// chosen nation's information panel, and the nation-replacement table the header reader consults.
#pragma once

#include "core/VQObj.h"
#include "engine/widgets/NewListBox.h"
#include "persistence/ScriptReader.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CFEShieldButton;
class CSprite;
class CVQBtn;
class CVQScenarioInformation;

constexpr int kMaxShields = 32;
constexpr int kNationReplacementSlots = 444;

// The country that replaces the selectable nation of the slot (header order); 0 for none.
int GetNationReplacement(int slot);
void SetNationReplacement(int slot, int country);
void ClearNationReplacements();

class CVQNewCountryEntry : public CNewListBoxEntry {
public:
    static constexpr int kRowWidth = 160;

    explicit CVQNewCountryEntry(int nation);
    ~CVQNewCountryEntry() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override { return kRowWidth; }
    int GetNation() const { return m_nation; }

private:
    int m_nation;
    std::string m_text;
    std::unique_ptr<CSprite> m_flag;
};

class CFrontendScenario;

class CVQCountryChangeMenu {
public:
    // The first row is the replaced nation, then every nation of the list no shield shows.
    CVQCountryChangeMenu(int replaced, const std::vector<int>& selectable, const CFrontendScenario& panel);
    ~CVQCountryChangeMenu();

    void SetPosition(int x, int y);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetReplaced() const { return m_replaced; }
    CNewListBox& GetList() { return *m_list; }
    CSprite& GetPlate() { return *m_plate; }
    bool Contains(int x, int y) const;
    void Draw();

private:
    int m_x = 0;
    int m_y = 0;
    int m_replaced;
    std::unique_ptr<CSprite> m_plate;
    std::unique_ptr<CNewListBox> m_list;
};

class CFrontendScenario : public CDrawable {
public:
    // Reads the header of "<path>.vqg" and lays out the shields.
    explicit CFrontendScenario(const std::string& path);
    ~CFrontendScenario() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // Presses the nation's shield and chooses it; with no shield of that id (-1 included) every
    // enabled shield is released and none is chosen.
    void SelectNation(int nation);
    // The nation change: the header's nation and player slots move to the new nation, and its
    // shield is made again for it.
    void ReplaceNation(int newNation, int oldNation);

    int GetShieldCount() const { return m_nationCount; }
    CFEShieldButton* GetShield(int index) const;
    int GetSelected() const { return m_selected; }
    // The chosen shield's nation; -1 when none is chosen.
    int GetSelectedNation() const;
    bool HasShieldFor(int nation) const;
    CSprite* GetVsPicture() const { return m_vs.get(); }
    CVQCountryChangeMenu* GetChangeMenu() const { return m_changeMenu.get(); }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetHeaderName() const { return m_headerName; }

private:
    void ReadHeader();
    // The shield of slot i for the nation at its place.
    void MakeShield(int index, int nation, int x, bool halfSize);
    int HandleMenuEvent(CVQEvent* event);
    int HandleShieldEvent(CVQEvent* event);
    void EnableShieldsForNetwork();

    std::string m_path;
    std::array<std::unique_ptr<CFEShieldButton>, kMaxShields> m_shields;
    int m_selected = -1;
    std::unique_ptr<CSprite> m_border;
    std::unique_ptr<CSprite> m_vs;
    int m_nationCount = 0;
    std::string m_headerName;
    CScriptReader m_reader;
    std::unique_ptr<CVQCountryChangeMenu> m_changeMenu;
};

// The chosen nation's propaganda picture, shield and historical text.
class CFrontendInfo : public CDrawable {
public:
    // The toggle button is the page's; it is parked off the screen.
    CFrontendInfo(const CVQScenarioInformation& header, int nation, CVQBtn* toggle);
    ~CFrontendInfo() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNation() const { return m_nation; }

private:
    int m_nation;
    std::unique_ptr<CNewListBox> m_history;
    std::unique_ptr<CNewListBox> m_strategy;
    std::unique_ptr<CSprite> m_propaganda;
    std::unique_ptr<CSprite> m_shield;
    CVQBtn* m_toggle;
};
