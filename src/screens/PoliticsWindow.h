// CPoliticsWindow, the player's full-screen diplomacy and politics window (window 21): the own
// country's panel, the tabbed country list, the selected country's panel and alliance menu, its
// policy sliders, ministers and ideas, and the list of diplomatic actions against it. Choosing an
// action opens its dialog; confirming carries the action out as requests and events of the
// player's country. For the own country the policy buttons and the minister and idea pop-ups work.
#pragma once

#include "engine/widgets/InformationWindow.h"
#include "screens/CountryList.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CAllianceMenu;
class CIWAction;
class CIWCountryDetailedInformation;
class CIWMinisterReplacement;
class CSlider;
class CVQBtn;
class CVQCancelButton;
class CVQGenericButton;
class CVQLightedButton;
class CVQOKButton;

// A row of the action list: the action code, its text, the target and whether it is open now.
class CDiplomaticAction : public CNewListBoxEntry {
public:
    CDiplomaticAction(int type, int target);
    ~CDiplomaticAction() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override { return 24; }
    int GetWidth() const override { return 148; }
    int GetType() const { return m_type; }
    int GetTargetCountry() const { return m_targetCountry; }
    const std::string& GetText() const { return m_text; }
    // The availability rule asked again for the player's country.
    bool RefreshEnabled();
    bool IsEnabled() const { return m_enabled != 0; }
    bool IsRowSelected() const { return m_selected; }
    void SetRowSelected(bool selected) { m_selected = selected; }

private:
    int m_type;
    std::string m_text;
    int m_targetCountry;
    uint8_t m_enabled = 0;
    bool m_selected = false;
    std::unique_ptr<class CSprite> m_highlight;
};

// The action list: a click selects the row.
class CActionListBox : public CNewListBox {
public:
    CActionListBox();
    void OnRowClicked(CNewListBoxEntry* row) override;
    void RemoveAll() override;
    CDiplomaticAction* GetSelected() const { return m_selected; }
    // Null clears the selection.
    void SelectRow(CDiplomaticAction* row);
    std::vector<int> Codes() const;

private:
    CDiplomaticAction* m_selected = nullptr;
};

class CPoliticsWindow : public CInformationWindow {
public:
    const CSprite* GetScreenBackground() const override { return m_background.get(); }
    static constexpr int kWindowNumber = 21;
    static constexpr int kSliders = 7;
    static constexpr int kMinisterPosts = 10;
    static constexpr int kIdeaSlots = 3;

    explicit CPoliticsWindow(CVQPlayer* owner);
    ~CPoliticsWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool ShowContextMenu(int, int) override { return false; }
    void SetCountry(CVQCountry* country) override;

    void FillActionList();
    void ExecuteDiplomaticAction(int type);
    // Why the action is possible or not against the selected country, and what it costs.
    std::string GetActionRollOverText(int type);
    void FillCountryList(int tab);
    void PlaceMinisterButton(int post, int x, int y);
    void PlaceIdeaButton(int slot, int x, int y);

    int GetSelectedCountry() const { return m_selected; }
    CActionListBox* GetActionList() const { return m_actions.get(); }
    CNewListBox* GetCountryList() const { return m_countryList.get(); }
    CIWAction* GetDialog() const { return m_dialog.get(); }
    CAllianceMenu* GetAllianceMenu() const { return m_allianceMenu.get(); }
    CIWMinisterReplacement* GetReplacement() const { return m_replacement.get(); }
    CSlider* GetSlider(int i) const { return m_sliders[static_cast<size_t>(i)].get(); }
    CVQBtn* GetMinusButton(int i) const;
    CVQBtn* GetPlusButton(int i) const;
    CVQBtn* GetTab(int i) const { return m_tabs[static_cast<size_t>(i)].get(); }
    CVQLightedButton* GetMinisterButton(int post) const { return m_ministerButtons[static_cast<size_t>(post)]; }
    CVQLightedButton* GetIdeaButton(int slot) const { return m_ideaButtons[static_cast<size_t>(slot)]; }
    CVQOKButton* GetOkButton() const { return m_ok.get(); }
    CVQCancelButton* GetCancelButton() const { return m_cancel.get(); }
    CIWCountryDetailedInformation* GetOwnPanel() const { return m_ownPanel.get(); }
    // Opens the minister (post 0..9) or idea (slot 0..2) pop-up as a click on its button would.
    void OpenMinisterReplacement(int post);
    void OpenIdeaReplacement(int slot);

private:
    CVQCountry* Own() const;
    void CloseDialog();
    void CloseReplacement();
    int HandleDialog(CVQEvent* event, int result);
    int HandleOwnCountry(CVQEvent* event, int result);
    void PlaceOkCancel();
    void DrawSliders();
    void RefreshPictures();

    int m_selected = 0;
    std::unique_ptr<class CSprite> m_background;
    std::unique_ptr<class CSprite> m_frameDiplomacy;
    std::unique_ptr<class CSprite> m_framePolitics;
    std::unique_ptr<class CSprite> m_clock;
    std::array<std::unique_ptr<CSlider>, kSliders> m_sliders;
    std::array<CVQLightedButton*, kMinisterPosts> m_ministerButtons{};  // owned, made by SetPictureButton
    std::array<CVQLightedButton*, kIdeaSlots> m_ideaButtons{};         // owned, made by SetPictureButton
    std::array<std::unique_ptr<CVQBtn>, 8> m_tabs;
    std::array<std::unique_ptr<CVQBtn>, kSliders> m_minus;
    std::array<std::unique_ptr<CVQBtn>, kSliders> m_plus;
    int m_tab = 0;
    std::unique_ptr<class CCountryListBox> m_countryList;
    std::unique_ptr<CActionListBox> m_actions;
    std::unique_ptr<CIWCountryDetailedInformation> m_ownPanel;
    std::unique_ptr<CIWCountryDetailedInformation> m_selectedPanel;
    std::unique_ptr<CAllianceMenu> m_allianceMenu;
    std::unique_ptr<CIWAction> m_dialog;
    std::unique_ptr<CVQOKButton> m_ok;
    std::unique_ptr<CVQCancelButton> m_cancel;
    std::unique_ptr<CIWMinisterReplacement> m_replacement;
    std::string m_rollOver;
};
