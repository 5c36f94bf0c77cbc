// The player's lists of forces: the army, navy and air lists (side windows 11, 12, 13) group the
// units of one kind by where they stand or are based; the kills windows (16 for a division, 25
// for a fleet) list the ships that were sunk by them; the combat list (10) shows every battle in
// progress the player may see, sorted by one of five buttons.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <vector>

class CVQCombat;

// The group header of a base in the navy and air lists: the province's name and the base's size.
class CIWBaseSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 224;
    static constexpr int kHeight = 20;

    CIWBaseSlot(int province, bool naval);
    ~CIWBaseSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    int GetProvince() const { return m_province; }

private:
    int m_province;
    bool m_naval;
    std::unique_ptr<CVQBtn> m_plate;
};

class CIWAirBaseSlot : public CIWBaseSlot {
public:
    explicit CIWAirBaseSlot(int province) : CIWBaseSlot(province, false) {}
};

class CIWNavyBaseSlot : public CIWBaseSlot {
public:
    explicit CIWNavyBaseSlot(int province) : CIWBaseSlot(province, true) {}
};

// One of windows 11 (armies by province), 12 (fleets by base port) and 13 (air units by base).
class CUnitListWindow : public CInformationWindow {
public:
    CUnitListWindow(CVQPlayer* owner, int unitKind);
    ~CUnitListWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override { Rebuild(); }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    void Rebuild();
    // The places listed, each once, in the list's order.
    std::vector<int> CollectPlaces() const;
    CNewListBox& GetList() { return *m_list; }
    int GetUnitKind() const { return m_kind; }

private:
    int m_kind;
    std::unique_ptr<CNewListBox> m_list;
};

class CArmyListWindow : public CUnitListWindow {
public:
    static constexpr int kWindowNumber = 11;
    explicit CArmyListWindow(CVQPlayer* owner);
};

class CNavyListWindow : public CUnitListWindow {
public:
    static constexpr int kWindowNumber = 12;
    explicit CNavyListWindow(CVQPlayer* owner);
};

class CAirListWindow : public CUnitListWindow {
public:
    static constexpr int kWindowNumber = 13;
    explicit CAirListWindow(CVQPlayer* owner);
};

// Windows 16 (the player's pending division) and 25 (the player's kills unit).
class CKillsWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 16;

    explicit CKillsWindow(CVQPlayer* owner, bool forUnit = false);
    ~CKillsWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    const char* GetRollOverText(int, int) override { return nullptr; }
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }

    CNewListBox& GetList() { return *m_list; }
    const CVQID& GetShownId() const { return m_shown; }

private:
    bool m_forUnit;
    CVQID m_shown;
    std::unique_ptr<CSprite> m_separator;
    std::unique_ptr<CNewListBoxEntry> m_topRow;
    std::unique_ptr<CNewListBox> m_list;
};

class CUnitKillsWindow : public CKillsWindow {
public:
    static constexpr int kWindowNumber = 25;
    explicit CUnitKillsWindow(CVQPlayer* owner) : CKillsWindow(owner, true) {}
};

class CCombatListWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 10;
    static constexpr int kSortCount = 5;
    enum ESort { kByName = 0, kLandFirst = 1, kAirFirst = 2, kNavalFirst = 3, kBombardmentFirst = 4 };

    explicit CCombatListWindow(CVQPlayer* owner);
    ~CCombatListWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override { RefreshList(); }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    void RefreshList();
    // The battles listed, in province order.
    static std::vector<CVQCombat*> ListedBattles();
    // The battle goes before the listed one in the sort.
    static bool Precedes(int sort, const CVQCombat& added, const CVQCombat& listed);
    // Whether the rows still stand for the battles that would be listed.
    bool IsStale() const;

    CNewListBox& GetList() { return *m_list; }
    int GetSort() const { return m_sort; }
    CVQBtn* GetSortButton(int sort) const { return m_sortButtons[static_cast<size_t>(sort)].get(); }

private:
    int m_sort = kByName;
    std::array<std::unique_ptr<CVQBtn>, kSortCount> m_sortButtons;
    std::unique_ptr<CNewListBox> m_list;
};
