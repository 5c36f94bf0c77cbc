// The province row: everything it shows is read from the province at each drawing.
#include "screens/ProvinceListSlot.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "military/Unit.h"
#include "combat/CombatList.h"
#include "military/UnitList.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

using namespace unit_window;

namespace {

constexpr int kBattleWindow = 3;
// While the window of this number is active, HandleEvent only passes on the plate's answer and
// leaves the map selection alone.
constexpr int kTradeWindow = 23;

// The resource pictures in their layout order, with the resource each shows (0 oil, 1 energy,
// 2 metal, 3 rare materials, as the output query numbers them) and its roll-over name.
struct SResourcePicture {
    const char* picture;
    int resource;
    // A pointer to member lets one loop read a different amount of the same province, as in
    // province.*resource.amount.
    float CProvince::*amount;
    const char* nameKey;
};
// The position in this table is also the position in m_resources: the constructor, Draw and
// GetRollOverText pair the two by index. kRollOverOrder holds positions of this table too, so
// moving a row means changing that list as well.
constexpr SResourcePicture kResourcePictures[] = {
    {"gfx\\interface\\icon_steel.bmp", 2, &CProvince::metal, "RESOURCE_METAL"},
    {"gfx\\interface\\icon_coal.bmp", 1, &CProvince::energy, "RESOURCE_ENERGY"},
    {"gfx\\interface\\icon_oil.bmp", 0, &CProvince::oil, "RESOURCE_OIL"},
    {"gfx\\interface\\icon_rubber.bmp", 3, &CProvince::rareMaterials, "RESOURCE_RARE_MATERIALS"},
};
// The roll-over asks the pictures oil, metal, rare materials, energy.
constexpr int kRollOverOrder[] = {2, 0, 3, 1};

// A negative effectivity counts as 0, so it never turns an amount negative on its way into
// GetResourceOutput.
float Efficiency(const CProvince& province) { return std::max(0.0f, province.effectivity); }

}  // namespace

bool ProvinceHasBattle(const CProvince& province) { return province.combatList && !province.combatList->IsEmpty(); }

int CountLandDivisions(const CVQUnitList& units) {
    // Nodes marked removed can still be linked in the list, so the mark is tested before the unit
    // is used. Two armies of 3 and 2 divisions give 5; a unit that is no army adds nothing.
    int count = 0;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy())
            count += static_cast<int>(node->value->m_divisions.size());
    return count;
}

// Each amount is scaled by the efficiency before it goes into GetResourceOutput, and the four
// results are added without weights. At efficiency 0.5 an amount of 8 goes in as 4.
float ProvinceResourceKey(const CProvince& province) {
    float sum = 0.0f;
    for (const SResourcePicture& resource : kResourcePictures)
        sum += province.GetResourceOutput(resource.resource, province.*resource.amount * Efficiency(province));
    return sum;
}

float ProvinceIndustryKey(const CProvince& province) {
    if (!province.GetOwner() || !province.GetController()) return 0.0f;
    return province.GetIndustryOutput();
}

CIWProvSlot::CIWProvSlot(int province, bool compact) : m_province(province), m_compact(compact) {
    // HandleEvent tests the plate for null, and Draw tests the mark and the resource pictures.
    m_plate = Button("gfx\\interface\\plate_prov.bmp");
    m_mark = Picture("gfx\\interface\\icon_prov.bmp", 2);
    m_battleMarker = Picture("gfx\\interface\\icon_combat.bmp");
    for (size_t i = 0; i < m_resources.size(); ++i) m_resources[i] = Picture(kResourcePictures[i].picture);
    m_constructionMarker = Picture("gfx\\interface\\icon_upgrade.bmp");
}

CIWProvSlot::~CIWProvSlot() = default;

const CProvince* CIWProvSlot::FindProvince() const {
    // Index 0 means no province, so valid rows run from 1 to g_provinceCount - 1; callers must
    // test for null.
    return m_province > 0 && m_province < g_provinceCount ? &g_provinces[m_province] : nullptr;
}

int CIWProvSlot::HandleEvent(CVQEvent* event) {
    if (!m_plate) return kEventNotHandled;
    // The plate gets the event before the other tests because WasClicked below reports on it.
    const int answer = m_plate->HandleEvent(event);
    const CProvince* province = FindProvince();
    if (!m_plate->WasClicked() || !province || !g_player || g_player->m_activeWindowNumber == kTradeWindow) return answer;
    SelectMapProvince(m_province);
    ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
    g_mapDirty = true;
    // With window 3 active the click still selects and scrolls the map, but that window is not
    // replaced.
    if (g_player->m_activeWindowNumber != kBattleWindow) g_player->ShowWindow(kProvinceWindow);
    return answer;
}

void CIWProvSlot::Park() {
    for (CSprite* sprite : {static_cast<CSprite*>(m_plate.get()), m_mark.get(), m_battleMarker.get(),
                            m_constructionMarker.get()})
        unit_window::Park(sprite);
    // The namespace must be spelled out, since inside the class a plain Park finds the method
    // instead.
    for (auto& picture : m_resources) unit_window::Park(picture.get());
}

int CIWProvSlot::Draw(int) {
    // Everything leaves the screen first. A marker whose condition no longer holds is not placed
    // below and would otherwise keep its old spot for the roll-over tests.
    Park();
    const CProvince* province = FindProvince();
    if (!province || !g_backBuffer) return 0;
    const int x = m_x;
    const int y = m_y;
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    // Frame 1 means that owner and controller differ. GetRollOverText reads this frame back to
    // choose its text, so the two must agree.
    if (m_mark) m_mark->SetFrame(province->GetOwner() == province->GetController() ? 0 : 1);
    if (m_compact) {
        Place(m_plate.get(), x + 6, y);
        Place(m_mark.get(), x + 6, y);
        g_font14.DrawCentred(province->GetName(), x + kWidth / 2, y + 4, g_backBuffer, black, nullptr);
        return 0;
    }
    Place(m_plate.get(), x, y);
    Place(m_mark.get(), x, y);
    const SImageRect nameClip{x + 16, y + 4, x + 100, y + 100};
    {
        // The name column cuts a long name at its edge.
        const CTextCutOnPurpose cutOnPurpose;
        g_font14.DrawLeft(province->GetName(), x + 16, y + 4, g_backBuffer, black, &nameClip);
    }
    if (ProvinceHasBattle(*province)) Place(m_battleMarker.get(), x + 102, y);
    if (!province->constructions.IsEmpty()) Place(m_constructionMarker.get(), x + 112, y);
    // Rounded to the nearest whole number by adding a half before truncation: 2.5 shows 3 and 2.4
    // shows 2.
    const std::string industry = FormatText("%d", static_cast<int>(province->GetIndustryOutput() + 0.5f));
    g_font14.DrawLeft(industry.c_str(), x + 128, y + 4, g_backBuffer, black, nullptr);
    int at = x + 132 + g_font14.GetTextWidth(industry.c_str());
    for (size_t i = 0; i < m_resources.size(); ++i) {
        CSprite* picture = m_resources[i].get();
        // The raw amount decides, not the output. A skipped resource takes no room, because the
        // position advances only after a drawn picture.
        if (!picture || province->*kResourcePictures[i].amount == 0.0f) continue;
        picture->MoveAndDraw(at, y);
        at += picture->GetFrameWidth();
    }
    const std::string divisions = FormatText("%d", CountLandDivisions(province->GetUnitList()));
    g_font14.DrawRightAligned(divisions.c_str(), x + 200, y + 4, g_backBuffer, black, nullptr);
    return 0;
}

const char* CIWProvSlot::GetRollOverText(int x, int y) {
    const CProvince* province = FindProvince();
    if (!province || !Over(m_plate.get(), x, y)) return nullptr;
    if (Over(m_mark.get(), x, y)) return g_text.Lookup(m_mark->GetCurrentFrame() == 1 ? "PSL_CONTROLLED" : "PSL_OWNED");
    if (Over(m_battleMarker.get(), x, y)) return g_text.Lookup("PSL_COMBAT");
    // The pictures are asked before the fixed strips below because they may overlap: an industry
    // number 6 pixels wide puts the first picture at 138, inside the strip from 128 to 148.
    for (int i : kRollOverOrder) {
        const SResourcePicture& resource = kResourcePictures[i];
        if (!Over(m_resources[static_cast<size_t>(i)].get(), x, y)) continue;
        const float output = province->GetResourceOutput(resource.resource, province->*resource.amount * Efficiency(*province));
        // The text is kept in the member so that the returned pointer outlives this call; the next
        // resource roll-over replaces it.
        m_text = FormatText("%.2f %s", output, g_text.Lookup(resource.nameKey));
        return m_text.c_str();
    }
    if (x > m_x + 180 && x < m_x + 200) return g_text.Lookup("PSL_NODIVS");
    if (x > m_x + 128 && x < m_x + 148) return g_text.Lookup("PSL_IC");
    return nullptr;
}
