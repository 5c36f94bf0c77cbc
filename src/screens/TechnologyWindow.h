// CTechnologyWindow, the human player's full-screen research window (window 15): the research
// slots with their teams on the left, the nine area buttons and the overview button on top, and
// in the centre one of the area's tree with the chosen application's detail, the running
// project's detail or the overview. Every order leaves through the player's country; the window
// keeps only which rows, panels and selections exist.
#pragma once

#include "engine/draw/Sprite.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CIWProjectDetail;
class CIWTechTeamSlot;
class CTechIcon;
class CTechnologyApp;
class CTechnologyTeam;
class CTechOverview;
class CTechTree;
class CVQGenericButton;

// The team list: its selected row is the selected team. A row is marked selected only while its
// team exists.
class CTTListBox : public CNewListBox {
public:
    CTTListBox(int width, int height);
    void RemoveAll() override;
    void OnRowClicked(CNewListBoxEntry* row) override;
    // Null clears the selection.
    void SelectRow(CIWTechTeamSlot* row);
    CIWTechTeamSlot* GetSelected() const { return m_selected; }
    // The selected row's place from the head, -1 without one.
    int GetSelectedIndex() const;

private:
    CIWTechTeamSlot* m_selected = nullptr;
};

// The application chosen in the tree: its name and year, components, blueprint state and
// effects, at fixed places below the tree.
class CIWTechDetail : public CSprite {
public:
    explicit CIWTechDetail(const CTechnologyApp& application);
    ~CIWTechDetail() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y);
    CTechnologyApp* GetApplication() const;
    const CVQID& GetApplicationId() const { return m_application; }
    const std::vector<std::unique_ptr<CTechIcon>>& GetIcons() const { return m_icons; }

private:
    CVQID m_application;
    std::unique_ptr<CNewListBox> m_effects;
    std::vector<std::unique_ptr<CTechIcon>> m_icons;
    std::unique_ptr<CSprite> m_blueprints;
};

class CTechnologyWindow : public CInformationWindow {
public:
    const CSprite* GetScreenBackground() const override { return m_background.get(); }
    static constexpr int kCategories = 9;

    explicit CTechnologyWindow(CVQPlayer* owner);
    ~CTechnologyWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override {}
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool ShowContextMenu(int, int) override { return false; }

    CTTListBox* GetTeamList() const { return m_teamList.get(); }
    void RebuildTeamList();
    // The selection list of candidate teams for a slot; the current team (id not 0) first.
    void OpenTeamSelection(const CTechnologyTeam* current, int slot);
    // A shown tree is built again for its category; its selection is lost.
    void RebuildTechTree();
    // Compares the rows with the slots (the writes run in the country's hour) and rebuilds the
    // rows when they differ or are fewer than the active slots.
    void CheckTeamList();
    std::vector<std::pair<int, const CTechnologyTeam*>> ExpectedTeamRows() const;
    // The "~ date" of the selected team's research of the detail's application; empty when none
    // is shown or the research rules cannot tell.
    std::string GetEstimateText() const;

    CVQCountry* GetCountry() const;
    bool ResearchOn() const;
    int GetCategory() const { return m_category; }
    CTechTree* GetTree() const { return m_tree.get(); }
    CIWTechDetail* GetTechDetail() const { return m_techDetail.get(); }
    CIWProjectDetail* GetProjectDetail() const { return m_projectDetail.get(); }
    CTechOverview* GetOverview() const { return m_overview.get(); }
    CNewListBox* GetSelectionList() const { return m_selectionList.get(); }
    bool IsSelectionOpen() const { return m_selectionOpen; }
    int GetSelectionSlot() const { return m_selectionSlot; }
    CVQGenericButton* GetCategoryButton(int i) const { return m_categoryButtons[static_cast<size_t>(i)].get(); }
    CVQGenericButton* GetOverviewButton() const { return m_overviewButton.get(); }
    CVQGenericButton* GetStartButton() const { return m_startButton.get(); }
    CVQGenericButton* GetCancelButton() const { return m_cancelButton.get(); }
    CVQGenericButton* GetAbandonButton() const { return m_abandonButton.get(); }
    // The application the tree has chosen when it may be abandoned now, else null.
    CTechnologyApp* GetAbandonable() const;

private:
    void ShowTree(int category);
    void ShowOverview();
    void DeleteProjectDetail(bool clearSelection);
    // Steps of the event order.
    int HandleAbandon(CVQEvent* event);
    int HandleSelection(CVQEvent* event);
    bool HandleStart(CVQEvent* event, int& result);
    void FollowSelectedRow();
    int HandleTreeAndDetail(CVQEvent* event, int result);
    int HandleProjectDetail(CVQEvent* event, int result, bool started);
    const CTechnologyTeam* SelectedTeam() const;

    int m_category = -1;
    std::unique_ptr<CVQGenericButton> m_overviewButton;
    std::unique_ptr<CTechOverview> m_overview;
    std::unique_ptr<CSprite> m_overlay;
    std::unique_ptr<CSprite> m_background;
    std::array<std::unique_ptr<CVQGenericButton>, kCategories> m_categoryButtons;
    std::unique_ptr<CTTListBox> m_teamList;
    std::unique_ptr<CVQGenericButton> m_startButton;
    std::unique_ptr<CVQGenericButton> m_cancelButton;
    bool m_selectionOpen = false;
    std::unique_ptr<CSprite> m_selectionBackground;
    std::unique_ptr<CNewListBox> m_selectionList;
    std::unique_ptr<CTechTree> m_tree;
    std::unique_ptr<CIWTechDetail> m_techDetail;
    std::unique_ptr<CIWProjectDetail> m_projectDetail;
    std::unique_ptr<CVQGenericButton> m_abandonButton;
    int m_selectionSlot = 0;
};

// The window while it exists (the icons and rows ask it what the player looks at).
extern CTechnologyWindow* g_technologyWindow;
