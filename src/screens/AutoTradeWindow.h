// CAutoTradeWindow, the trade window's automation panel: the player's switches for automatic
// trade offers and answers, the country's export and import blocks (requests that act at once)
// and the four import weights, which the country takes only when the panel is closed.
#pragma once

#include "engine/draw/Sprite.h"

#include <array>
#include <memory>
#include <string>

class CSlider;
class CVQBtn;
class CVQCountry;
class CVQGenericButton;

class CAutoTradeWindow : public CSprite {
public:
    static constexpr int kResources = 6;  // oil, energy, metal, rare materials, money, supplies
    static constexpr int kWeights = 4;    // oil, energy, metal, rare materials
    // The message kinds whose pause flag the switches write.
    static constexpr int kWeAddKind = 83;
    static constexpr int kTradeAddKind = 85;
    static constexpr int kTradeDeleteKind = 88;

    explicit CAutoTradeWindow(CVQCountry* country);
    ~CAutoTradeWindow() override;

    // 1 when closed by its button (the trade window deletes it then).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y);

    CVQBtn* GetCreateBox() const { return m_create.get(); }
    CVQBtn* GetReplyBox() const { return m_reply.get(); }
    CVQBtn* GetExportBox(int resource) const { return m_export[static_cast<size_t>(resource)].get(); }
    CVQBtn* GetImportBox(int resource) const { return m_import[static_cast<size_t>(resource)].get(); }
    CSlider* GetWeightSlider(int k) const { return m_sliders[static_cast<size_t>(k)].get(); }
    CVQGenericButton* GetCloseButton() const { return m_close.get(); }

private:
    // Puts the widgets where the panel's position puts them.
    void PlaceWidgets();
    // Offers the event to a block box shown with the flag; true when the click changed it.
    static bool OfferBox(CVQBtn& box, bool flag, CVQEvent* event, int& answer);
    // Offers the event to a settings switch; true when the click changed it.
    static bool OfferSwitch(CVQBtn& box, int settingsOffset, CVQEvent* event, int& answer);

    CVQCountry* m_country;  // not owned
    std::unique_ptr<CVQBtn> m_create;
    std::unique_ptr<CVQBtn> m_reply;
    std::array<std::unique_ptr<CVQBtn>, kResources> m_export;
    std::array<std::unique_ptr<CVQBtn>, kResources> m_import;
    std::array<std::unique_ptr<CSprite>, kResources> m_icons;
    std::array<std::unique_ptr<CSprite>, kWeights> m_weightIcons;
    std::array<std::unique_ptr<CSlider>, kWeights> m_sliders;
    std::unique_ptr<CVQGenericButton> m_close;
    std::string m_rollOver;
};
