// CIWModelSlot, one row of the production window's model list (a division or brigade model, or
// a building type), and the rules of a new order that the window's order panels share.
#pragma once

#include "engine/widgets/NewListBox.h"

#include <memory>

class CSprite;

class CIWModelSlot : public CNewListBoxEntry {
public:
    CIWModelSlot(int type, int model, bool brigade, bool building);
    ~CIWModelSlot() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override { return 16; }
    int GetWidth() const override { return 200; }
    const char* GetRollOverText(int, int) override { return nullptr; }
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }

    int GetType() const { return m_type; }
    int GetModel() const { return m_model; }
    bool IsBrigade() const { return m_brigade; }
    bool IsBuilding() const { return m_building; }

private:
    int m_type;
    int m_model;
    bool m_brigade;
    bool m_building;
    std::unique_ptr<CSprite> m_highlight;
};

// The division types in the order the model list shows them.
inline constexpr int kDivisionDisplayOrder[31] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                  16, 17, 18, 19, 20, 26, 27, 21, 24, 23, 22, 25, 28, 29, 30};
// The illustration of a building type in the new-order panel, and the quick panel's picture of
// its item; the quick item's building type (0 for the convoy ships).
const char* BuildingIllustration(int type);
const char* QuickItemIllustration(int item);
int QuickItemBuildingType(int item);
