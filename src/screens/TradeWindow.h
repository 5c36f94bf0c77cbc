// CTradeWindow, the player's full-screen trade window (window 23): the resource position, the
// filtered list of possible partners with the embedded offer of a trade agreement, the running
// agreements with their menu, the convoys and the provinces that hold resource pools, the convoy
// manager and the automation panel. Orders leave as requests and events of the player's country.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CAutoTradeWindow;
class CConvoy;
class CConvoyWindow;
class CCountryListBox;
class CIWOfferTradeAgreementAction;
class CSprite;
class CTradeWindow;
class CVQBtn;
class CVQCancelButton;
class CVQGenericButton;
class CVQOKButton;

// A province pool or stockpile as a row prints it: in full up to 9,999, else thousands with "K".
std::string FormatPoolValue(float value);

// A province with resource pools; the player's capital row shows the national stockpiles.
class CIWProvinceSlot : public CNewListBoxEntry {
public:
    explicit CIWProvinceSlot(int province);
    ~CIWProvinceSlot() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override { return 48; }
    int GetWidth() const override { return 200; }

    int GetProvince() const { return m_province; }
    // The five figures the row shows: oil, rare materials, energy, metal, supplies; empty when the
    // province is gone.
    std::vector<std::string> ShownValues() const;

private:
    int m_province;
    std::array<std::unique_ptr<CSprite>, 5> m_icons;
};

// One of the player's convoys.
class CIWConvoyInfoSlot : public CNewListBoxEntry {
public:
    CIWConvoyInfoSlot(const CConvoy& convoy, CTradeWindow* window);
    ~CIWConvoyInfoSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 32; }
    int GetWidth() const override { return 200; }
    const char* GetRollOverText(int x, int y) override;

    const CVQID& GetConvoyId() const { return m_convoy; }
    // The colours of the route text and of the ship counts for the convoy as it stands.
    uint32_t RouteColour() const;
    uint32_t CountColour() const;

private:
    CVQID m_convoy;
    CTradeWindow* m_window;  // not owned
    std::array<std::unique_ptr<CSprite>, 5> m_icons;
    std::string m_text;
};

class CTradeWindow : public CInformationWindow {
public:
    const CSprite* GetScreenBackground() const override { return m_background.get(); }
    static constexpr int kWindowNumber = 23;
    static constexpr int kTabs = 14;
    static constexpr int kLargeIcons = 7;
    static constexpr int kOfferAction = 21;

    explicit CTradeWindow(CVQPlayer* owner);
    ~CTradeWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    // The agreement menu over an agreement row.
    bool ShowContextMenu(int x, int y) override;

    void ApplyFilter(int tab);
    void RebuildAgreementList();
    void RebuildConvoyList();
    void RebuildProvinceList();
    // Opens a fresh convoy manager with the convoy's edit window.
    void OpenConvoyDetail(const CConvoy& convoy);
    // The player's convoy to edit, with the manager opened when it is closed.
    void OpenConvoy(const CConvoy& convoy);

    // The resource index a tab 8..13 sorts by; -1 for the other tabs.
    static int TabResource(int tab);
    // Whether the OK button of the offer may be used now (the dialog aside).
    bool MayOffer() const;

    int GetPartner() const { return m_partner; }
    int GetTab() const { return m_tab; }
    // The countries of the list in order.
    std::vector<int> ListedCountries() const;
    CCountryListBox* GetCountryList() const { return m_countryList.get(); }
    CNewListBox* GetAgreementList() const { return m_agreements.get(); }
    CNewListBox* GetConvoyList() const { return m_convoyList.get(); }
    CNewListBox* GetProvinceList() const { return m_provinces.get(); }
    CVQBtn* GetTabButton(int tab) const { return m_tabs[static_cast<size_t>(tab)].get(); }
    CIWOfferTradeAgreementAction* GetOffer() const { return m_offer.get(); }
    CVQOKButton* GetOkButton() const { return m_ok.get(); }
    CVQCancelButton* GetCancelButton() const { return m_cancel.get(); }
    CVQBtn* GetConvoyButton() const { return m_convoyButton.get(); }
    CConvoyWindow* GetConvoyWindow() const { return m_convoys.get(); }
    CVQGenericButton* GetAutomationButton() const { return m_automationButton.get(); }
    CAutoTradeWindow* GetAutomationWindow() const { return m_automation.get(); }

private:
    CVQCountry* Own() const;
    void NewOffer();
    void ProposeOffer();
    // -1: a deal went out and the event ends here.
    int HandleOffer(CVQEvent* event, int result);
    void RefreshLists();
    void PlaceOfferButtons();
    void DrawResources();
    int CountTradeTreaties() const;
    int CountPoolProvinces() const;
    // The capital row's province: the capital, or the fallback capital when another owns it.
    int CapitalRowProvince() const;

    std::unique_ptr<CSprite> m_background;
    std::unique_ptr<CIWOfferTradeAgreementAction> m_offer;
    std::unique_ptr<CVQOKButton> m_ok;
    std::unique_ptr<CVQCancelButton> m_cancel;
    std::unique_ptr<CCountryListBox> m_countryList;
    std::array<std::unique_ptr<CVQBtn>, kTabs> m_tabs;
    int m_tab = 0;
    int m_partner = 0;
    std::unique_ptr<CNewListBox> m_agreements;
    std::unique_ptr<CNewListBox> m_convoyList;
    std::unique_ptr<CNewListBox> m_provinces;
    std::unique_ptr<CVQBtn> m_convoyButton;
    std::unique_ptr<CConvoyWindow> m_convoys;
    std::unique_ptr<CVQGenericButton> m_automationButton;
    std::unique_ptr<CAutoTradeWindow> m_automation;
    std::array<std::unique_ptr<CSprite>, kLargeIcons> m_icons;
    std::string m_rollOver;
};
