// CIWProvSlot, the one-line view of a province that the windows listing or naming provinces
// share: the name on a plate with an owner/controller mark and, in the full form, battle and
// construction markers, industry, resource pictures and land divisions. A click selects the
// province on the map and opens the province window.
#pragma once

#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>

class CProvince;
class CSprite;
class CVQBtn;
class CVQUnitList;

// The divisions of every army of the list, counted whatever their state.
int CountLandDivisions(const CVQUnitList& units);
// What the province's controller gets of its resources (energy, metal, oil, rare materials)
// at the province's efficiency.
float ProvinceResourceKey(const CProvince& province);
// A battle is fought in the province.
bool ProvinceHasBattle(const CProvince& province);
// The industry the province gives; 0 without owner or controller.
float ProvinceIndustryKey(const CProvince& province);

class CIWProvSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 224;
    static constexpr int kProvinceWindow = 4;

    CIWProvSlot(int province, bool compact);
    ~CIWProvSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return m_compact ? 20 : 24; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    // Moves every picture off the screen: the row is not shown.
    void Park();

    int GetProvince() const { return m_province; }
    bool IsCompact() const { return m_compact; }
    CVQBtn* GetPlate() const { return m_plate.get(); }
    CSprite* GetMark() const { return m_mark.get(); }
    CSprite* GetBattleMarker() const { return m_battleMarker.get(); }
    // Metal, energy, oil and rare materials, the order they are laid out in.
    CSprite* GetResourcePicture(int i) const { return m_resources[static_cast<size_t>(i)].get(); }

private:
    const CProvince* FindProvince() const;

    int m_province;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_mark;
    std::unique_ptr<CSprite> m_battleMarker;
    std::array<std::unique_ptr<CSprite>, 4> m_resources;
    std::unique_ptr<CSprite> m_constructionMarker;
    bool m_compact;
    std::string m_text;
};
