// CIWAdjacencySlot, one row of the neighbour lists of the province and sea-zone windows: the
// neighbour's name, a picture of the border between the two (plain, river, sea crossing, canal,
// impassable) and a combat marker while the neighbour has a battle. A click selects the neighbour
// and opens its window; the roll-over describes the crossing.
#pragma once

#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>

class CNewListBox;
class CProvince;
class CSprite;

class CIWAdjacencySlot : public CNewListBoxEntry {
public:
    static constexpr int kRowHeight = 14;
    static constexpr int kBorderKinds = 5;
    static constexpr int kSeaWindow = 1;
    static constexpr int kProvinceWindow = 4;

    CIWAdjacencySlot(int province, int kind);
    ~CIWAdjacencySlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kRowHeight; }
    // Wider in the sea-zone window, where the names are shown longer.
    int GetWidth() const override;
    const char* GetRollOverText(int x, int y) override;

    int GetProvince() const { return m_province; }
    int GetKind() const { return m_kind; }
    // The name as the row shows it in the window that is active.
    std::string GetShownName() const;
    CSprite* GetBorderPicture() const { return m_border.get(); }

private:
    int m_province;
    int m_kind;
    std::unique_ptr<CSprite> m_combat;
    std::unique_ptr<CSprite> m_border;
    std::string m_rollOver;
};

// Empties the list and adds a row per neighbour of the province, in table order, that is water
// (or land, without the flag) and not closed to everyone, at most `most` rows; scrolls to the top.
void FillNeighbourRows(CNewListBox& list, const CProvince& province, bool water, int most);
// True when a unit row of the list names a unit that is gone: the list is then built again.
bool HasVanishedUnitRow(const CNewListBox& list);
