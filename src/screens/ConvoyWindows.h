// The convoy manager: CConvoyWindow lists the player's convoys (trade convoys aside) with buttons
// for their ships, the totals, two buttons that open CConvoyCreationWindow for a supply or a
// resource convoy, and the automatic convoy settings; CConvoyInfoWindow edits one convoy. Every
// change is a request to the host-side servers; the windows keep convoys by identity.
#pragma once

#include "core/VQID.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/NewListBox.h"
#include "screens/ProvinceListSlot.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CConvoy;
class CConvoyWindow;
class CVQBtn;
class CVQCountry;
class CVQGenericButton;
class CVQOwnerArea;
class CVQOKButton;
class CVQCancelButton;

// Posts a convoy request (ships, goods, deletion) to every server; the host checks and carries it.
void PostConvoyRequest(uint16_t type, const CVQID& convoy, int value);
// The player's home area: its capital's, or its fallback capital's when it lost the capital.
const CVQOwnerArea* HomeArea(const CVQCountry& country);
// The count a ship button sends: 5 with Shift, held to what there is to move, at least 1.
int ShipRequestCount(int available);
// A line for each good the convoy carries each day (energy, rare materials, oil, metal,
// supplies); empty when it carries none.
std::string ConvoyCargoLines(const CConvoy& convoy);

class CIWConvoySlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 40;

    CIWConvoySlot(const CConvoy& convoy, CConvoyWindow* window);
    ~CIWConvoySlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;

    const CVQID& GetConvoyId() const { return m_convoy; }
    // The ship buttons: 0 plus escorts, 1 minus escorts, 2 plus transports, 3 minus transports.
    CVQBtn* GetShipButton(int index) const { return m_buttons[static_cast<size_t>(index)].get(); }

private:
    CVQID m_convoy;
    CConvoyWindow* m_window;  // not owned
    std::array<std::unique_ptr<CVQBtn>, 4> m_buttons;
    std::unique_ptr<CSprite> m_escortPicture;
    std::unique_ptr<CSprite> m_transportPicture;
    std::string m_text;
};

class CConvoyLocationSlot : public CIWProvSlot {
public:
    CConvoyLocationSlot(int province, int step);
    int HandleEvent(CVQEvent* event) override;
    const char* GetRollOverText(int x, int y) override;
    int GetStep() const { return m_step; }

private:
    int m_step;
    std::string m_text;
};

class CConvoyCreationWindow : public CSprite {
public:
    static constexpr int kSupply = 0;
    static constexpr int kResource = 1;

    explicit CConvoyCreationWindow(int kind);
    ~CConvoyCreationWindow() override;

    // 0 not taken, 1 cancelled, 2 the request was sent, 3 taken.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Fill();
    const char* GetRollOverText(int x, int y);
    const char* GetDisabledRollOverText(int x, int y);

    int GetStep() const { return m_step; }
    int GetStart() const { return m_start; }
    // The provinces the list offers, in order.
    std::vector<int> ListedProvinces() const;
    CNewListBox& GetList() { return *m_list; }

private:
    std::unique_ptr<CVQOKButton> m_ok;
    std::unique_ptr<CVQCancelButton> m_cancel;
    int m_kind;
    int m_step = 0;
    std::unique_ptr<CNewListBox> m_list;
    int m_start = 0;
    int m_end = 0;
};

class CConvoyInfoWindow : public CSprite {
public:
    static constexpr int kGoods = 5;  // oil, rare materials, energy, metal, supplies

    CConvoyInfoWindow();
    ~CConvoyInfoWindow() override;

    // 0 not taken, 1 to be closed, 3 taken.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void UpdateAmounts();
    const char* GetRollOverText(int x, int y);

    const CVQID& GetConvoyId() const { return m_convoy; }
    CVQBtn* GetGoodsBox(int k) const { return m_boxes[static_cast<size_t>(k)].get(); }
    CVQBtn* GetShipButton(int index) const { return m_buttons[static_cast<size_t>(index)].get(); }
    CVQGenericButton* GetDeleteButton() const { return m_delete.get(); }
    float GetCarried(int k) const { return m_carried[static_cast<size_t>(k)]; }
    float GetAvailable(int k) const { return m_available[static_cast<size_t>(k)]; }

private:
    CVQID m_convoy;
    std::array<std::unique_ptr<CVQBtn>, kGoods> m_boxes;
    std::array<float, kGoods> m_carried{};
    std::array<float, kGoods> m_available{};
    std::unique_ptr<CIWProvSlot> m_startRow;
    std::unique_ptr<CIWProvSlot> m_endRow;
    std::array<std::unique_ptr<CVQBtn>, 4> m_buttons;  // as the convoy row's
    std::unique_ptr<CVQGenericButton> m_delete;
    std::unique_ptr<CVQGenericButton> m_close;
    std::string m_text;
};

class CConvoyWindow : public CSprite {
public:
    CConvoyWindow();
    ~CConvoyWindow() override;

    // 0 not taken, 1 to be closed, 3 taken.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Fill();
    // Makes the convoy the player's convoy to edit and opens its edit window.
    void OpenConvoy(const CConvoy& convoy);
    const char* GetRollOverText(int x, int y);
    const char* GetDisabledRollOverText(int x, int y);

    // Which creation buttons the player may use now.
    static bool MayCreateSupplyConvoy(const CVQCountry& country);
    static bool MayCreateResourceConvoy(const CVQCountry& country);

    CNewListBox& GetList() { return *m_list; }
    CConvoyCreationWindow* GetCreationWindow() const { return m_creation.get(); }
    CConvoyInfoWindow* GetEditWindow() const { return m_edit.get(); }
    CVQGenericButton* GetSupplyButton() const { return m_supplyButton.get(); }
    CVQGenericButton* GetResourceButton() const { return m_resourceButton.get(); }
    CVQBtn* GetBox(int k) const { return m_boxes[static_cast<size_t>(k)].get(); }

private:
    bool ListIsStale() const;

    std::unique_ptr<CNewListBox> m_list;
    std::unique_ptr<CConvoyCreationWindow> m_creation;
    std::unique_ptr<CConvoyInfoWindow> m_edit;
    std::unique_ptr<CVQGenericButton> m_resourceButton;
    std::unique_ptr<CVQGenericButton> m_supplyButton;
    std::unique_ptr<CVQGenericButton> m_close;
    std::array<std::unique_ptr<CVQBtn>, 3> m_boxes;  // resource, supply, upkeep
    std::string m_text;
};
