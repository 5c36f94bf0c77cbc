// The province list: rows rebuilt on opening and on every change of sort; equal keys keep the
// order of the player's controlled-province list.
#include "screens/ProvinceListWindow.h"

#include "core/Text.h"
#include "core/Utilities.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/NewListBox.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace unit_window;

namespace {

struct SSortButton {
    const char* picture;
    int x;
    const char* rollOver;
};
// By sort mode: the picture, where it stands in the header and its roll-over key.
constexpr SSortButton kSortButtons[CProvinceListWindow::kSortCount] = {
    {"gfx\\interface\\button_sort_alphabetic.bmp", 128, "PRLI_NAME_IRO"},
    {"gfx\\interface\\button_sort_manpower.bmp", 224, "PRLI_UNIT_IRO"},
    {"gfx\\interface\\button_sort_industry.bmp", 152, "PRLI_FACT_IRO"},
    {"gfx\\interface\\button_sort_resources.bmp", 200, "PRLI_RESO_IRO"},
    {"gfx\\interface\\button_sort_combat.bmp", 176, "PRLI_COMB_IRO"},
};
// The order the buttons are offered an event in, and asked for their roll-over texts.
constexpr int kInputOrder[] = {CProvinceListWindow::kByName, CProvinceListWindow::kBattlesFirst,
                               CProvinceListWindow::kByIndustry, CProvinceListWindow::kByDivisions,
                               CProvinceListWindow::kByResources};
constexpr int kRollOverOrder[] = {CProvinceListWindow::kByName, CProvinceListWindow::kByDivisions,
                                  CProvinceListWindow::kByIndustry, CProvinceListWindow::kBattlesFirst,
                                  CProvinceListWindow::kByResources};

}  // namespace

// The key of a sort other than by name, larger first; a key that is no number counts as 0.
double CProvinceListWindow::SortKey(int sort, const CProvince& province) {
    double key = 0.0;
    switch (sort) {
        case kByDivisions: key = CountLandDivisions(province.GetUnitList()); break;
        case kByIndustry: key = ProvinceIndustryKey(province); break;
        case kByResources: key = ProvinceResourceKey(province); break;
        case kBattlesFirst: key = ProvinceHasBattle(province) ? 1.0 : 0.0; break;
        default: break;
    }
    return std::isfinite(key) ? key : 0.0;
}

CProvinceListWindow::CProvinceListWindow(CVQPlayer* owner)
    : CInformationWindow(owner), m_list(std::make_unique<CNewListBox>(224, 504, 0)) {
    for (int sort = 0; sort < kSortCount; ++sort) {
        auto& button = m_sortButtons[static_cast<size_t>(sort)];
        button = Button(kSortButtons[sort].picture);
        if (button) button->SetSolid(true);
    }
}

CProvinceListWindow::~CProvinceListWindow() = default;

void CProvinceListWindow::Fill() {
    const float fraction = m_list->GetScrollFraction();
    m_list->RemoveAll();
    CVQPlayer* player = GetOwner();
    if (player) {
        // Each key worked out once, then a stable sort: equal keys keep the controlled order, as
        // inserting each province before the first it precedes would, without asking the keys
        // of every pair.
        struct SKeyed {
            double key;
            int id;
        };
        std::vector<SKeyed> rows;
        for (int id : player->GetControlledProvinces())
            if (id > 0 && id < g_provinceCount) rows.push_back({m_sort == kByName ? 0.0 : SortKey(m_sort, g_provinces[id]), id});
        std::stable_sort(rows.begin(), rows.end(), [this](const SKeyed& a, const SKeyed& b) {
            if (m_sort == kByName) return CompareNoCase(g_provinces[a.id].GetName(), g_provinces[b.id].GetName()) < 0;
            return a.key > b.key;
        });
        for (const SKeyed& row : rows) m_list->AddTail(new CIWProvSlot(row.id, false));
    }
    m_list->ScrollToFraction(fraction);
}

void CProvinceListWindow::Open() {
    if (CVQPlayer* player = GetOwner()) SetMapMode(player->GetIndex(), g_mapMode);
    Fill();
}

int CProvinceListWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (CSprite* header = GetListHeader()) header->MoveAndDraw(0, 96);
    for (int sort = 0; sort < kSortCount; ++sort) Place(GetSortButton(sort), kSortButtons[sort].x, 96);
    if (g_backBuffer)
        g_font14.DrawLeft(g_text.Lookup("PROVLIST"), 16, 104, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    m_list->SetPosition(16, 128);
    m_list->Draw(0);
    return 0;
}

int CProvinceListWindow::HandleEvent(CVQEvent* event) {
    int answer = m_list->HandleEvent(event);
    for (int sort : kInputOrder) {
        CVQBtn* button = GetSortButton(sort);
        if (answer != kEventNotHandled || !button) continue;
        answer = button->HandleEvent(event);
        if (button->WasClicked()) {
            m_sort = sort;
            Fill();
        }
    }
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

const char* CProvinceListWindow::GetRollOverText(int x, int y) {
    for (int sort : kRollOverOrder)
        if (Over(GetSortButton(sort), x, y)) return g_text.Lookup(kSortButtons[sort].rollOver);
    return m_list->GetRollOverText(x, y);
}

const char* CProvinceListWindow::GetDisabledRollOverText(int x, int y) { return m_list->GetDisabledRollOverText(x, y); }
