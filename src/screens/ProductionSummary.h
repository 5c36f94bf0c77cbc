// CAutoProdWindow, the production window's automation settings: six switches of the settings
// record (automatic sliders, their minimum and maximum, three automatic priorities and the
// automatic naval units), which apply to every game on this machine.
#pragma once

#include "engine/draw/Sprite.h"

#include <array>
#include <memory>

class CVQBtn;
class CVQCountry;
class CVQGenericButton;

class CAutoProdWindow : public CSprite {
public:
    enum EBox { kAutoSliders, kAdvanced, kPrioProduction, kPrioUpgrade, kPrioReinforce, kNavalUnits, kBoxCount };

    explicit CAutoProdWindow(CVQCountry* country);
    ~CAutoProdWindow() override;

    // 1 when the close button was clicked (the production window deletes this one).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y);
    const char* GetDisabledRollOverText(int, int) { return nullptr; }
    // Over the window's picture.
    bool Contains(int x, int y);

    CVQBtn* GetBox(int box) const { return m_boxes[static_cast<size_t>(box)].get(); }
    CVQGenericButton* GetCloseButton() const { return m_close.get(); }
    // The settings record's offset of each box's switch.
    static int SwitchOf(int box);

private:
    // Shows the box by its switch, offers it the event and stores a change; true when it changed.
    bool OfferBox(int box, CVQEvent* event, int& answer);

    CVQCountry* m_country;
    std::array<std::unique_ptr<CVQBtn>, kBoxCount> m_boxes;
    std::unique_ptr<CVQGenericButton> m_close;
};
