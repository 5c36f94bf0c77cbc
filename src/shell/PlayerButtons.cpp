// The interface buttons of the player: where each one stands for the shown window, and what a
// click on each id does. Map modes, zoom and windows change on this machine only; the pause
// button asks every peer through its event.
#include "shell/OptMain.h"
#include "report/EndOfYearReport.h"
#include "shell/Player.h"

#include "core/Geometry.h"
#include "country/Country.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/InterfaceButton.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "screens/PopupDialog.h"
#include "shell/MapDots.h"
#include "shell/Tutorial.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include <vector>

namespace {

struct SButtonPlace {
    int id;
    int x;
    int y;  // from the top; bottom rows count up from the screen height (kFromBottom)
    bool fromBottom;
};

// The map-mode, zoom and list buttons beside the map.
constexpr SButtonPlace kMapWindowButtons[] = {
    {34, 8, 24, true},    {33, 32, 24, true},   {32, 56, 24, true},   {35, 80, 24, true},
    {36, 104, 24, true},  {37, 128, 24, true},  {38, 152, 24, true},  {39, 176, 24, true},
    {40, 200, 24, true},  {41, 224, 24, true},  {66, 185, 24, false}, {5, 230, 96, true},
    {6, 230, 48, true},   {26, 8, 62, false},   {27, 48, 62, false},  {29, 88, 62, false},
    {28, 128, 62, false}, {30, 168, 62, false}, {31, 208, 62, false},
};
// The buttons a full-screen window parks at (-100, -100); the other map-mode buttons stay hidden.
constexpr int kFullScreenParked[] = {34, 33, 32, 35, 36, 5, 66, 6, 26, 27, 28, 29, 30, 31};
constexpr int kParkedFullScreen = -100;
// The top row, shown over every window.
constexpr SButtonPlace kTopRowButtons[] = {
    {23, 952, 48, false}, {44, 16, 24, false}, {64, 250, 24, false}, {2, 380, 24, false},
    {3, 510, 24, false},  {65, 640, 24, false}, {4, 770, 24, false},  {25, 900, 24, false},
};
constexpr int kLatchingButtons[] = {44, 2, 3, 4, 25, 64, 65};
// Quick save, quick load and opening the next folded pop-up work by hot key alone.
constexpr int kHotKeyOnlyButtons[] = {46, 47, CPopupList::kOpenNextButton};
constexpr int kHotKeyOnlyPark = 10000;

// The map mode of each map-mode button.
struct SModeButton {
    int id;
    int mode;
};
constexpr SModeButton kModeButtons[] = {{32, 2},  {33, 0},  {34, 1},  {35, 6},  {36, 9},
                                        {37, 11}, {38, 14}, {39, 12}, {40, 3},  {41, 10}};
// The side window each window button opens.
struct SWindowButton {
    int id;
    int window;
};
constexpr SWindowButton kWindowButtons[] = {{2, 15},  {3, 14},  {25, 19}, {26, 9},  {44, 9},  {27, 11},
                                            {28, 12}, {29, 13}, {30, 10}, {31, 17}, {64, 22}, {65, 23}};
constexpr int kConvoyMapMode = 9;
constexpr int kUnitsMapMode = 6;
constexpr int kPoliticsWindow = 21;
constexpr int kProvinceWindow = 4;
constexpr int kMaxZoomLevel = 3;

void Place(const CInterfaceButtonTable& table, int id, int x, int y) {
    if (CVQInterfaceBaseBtn* button = GetInterfaceButton(table, id)) button->SetPosition(x, y);
}

int ScreenHeight() { return g_backBuffer ? g_backBuffer->GetHeight() : 768; }
int ScreenWidth() { return g_backBuffer ? g_backBuffer->GetWidth() : 1024; }

// A latched button lets go before it is disabled, so it does not stay down behind the lock.
void LockButton(CVQInterfaceBaseBtn& button) {
    if (!button.IsAutoRelease() && button.GetState() != 0) button.Release();
    button.Disable();
}

// Every convoy of every country but the pseudo-country draws its route again.
void RebuildConvoyRoutes() {
    for (int id = 1; id < kRebelCountry; ++id) {
        CVQCountry* country = id == kPseudoCountry ? nullptr : g_countries[id];
        if (!country) continue;
        for (auto* node = country->convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) node->value->ShowRoute();
    }
}

}  // namespace

void PlaceInterfaceButtons(CVQPlayer& player) {
    const CInterfaceButtonTable& table = *player.m_buttonTable;
    const int h = ScreenHeight();
    if (player.IsMapWindowActive()) {
        for (const SButtonPlace& place : kMapWindowButtons)
            Place(table, place.id, place.x, place.fromBottom ? h - place.y : place.y);
    } else {
        for (int id : kFullScreenParked) Place(table, id, kParkedFullScreen, kParkedFullScreen);
    }
    for (const SButtonPlace& place : kTopRowButtons) Place(table, place.id, place.x, place.y);
    for (int id : kLatchingButtons)
        if (CVQInterfaceBaseBtn* button = GetInterfaceButton(table, id)) button->SetAutoRelease(false);
    for (int id : kHotKeyOnlyButtons) Place(table, id, kHotKeyOnlyPark, kHotKeyOnlyPark);
    if (!dynamic_cast<CVQTutorial*>(&player)) return;
    for (auto* node = player.m_lockedButtons.GetHeadNode(); node; node = node->next)
        if (CVQInterfaceBaseBtn* button = node->removed ? nullptr : GetInterfaceButton(table, node->value))
            LockButton(*button);
}

void LayOutInterfaceButtons(CVQPlayer& player) {
    for (CVQInterfaceBaseBtn* button : player.m_buttonTable->m_buttons)
        if (button) button->Hide();
    PlaceInterfaceButtons(player);
}

void CVQPlayer::ChangeMapMode(int mode) {
    SetMapMode(GetIndex(), mode);
    LayOutInterfaceButtons(*this);
    InvalidateVisibility();
}

void CVQPlayer::ToggleAllPaths() {
    m_showAllPaths = m_showAllPaths ? 0 : 1;
    for (int id = 1; id < kRebelCountry; ++id) {
        CVQCountry* country = id == kPseudoCountry ? nullptr : g_countries[id];
        if (!country || !MayEnterTerritoryOf(id)) continue;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit) continue;
            if (m_showAllPaths)
                unit->ShowPathArrow();
            else if (!unit->m_selected)
                unit->Deselect();  // an unselected unit's deselection only takes its arrows down
        }
    }
}

void CVQPlayer::SelectListedUnits() {
    std::vector<CVQUnit*> listed;
    for (auto* node = m_listedUnits->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) listed.push_back(node->value);
    m_selection->Clear();
    for (CVQUnit* unit : listed)
        if (CanSelectUnit(unit)) SelectUnit(unit);
    ShowSelectionWindow();
}

void CVQPlayer::ShowProvinceOnMap(int province, int window) {
    SelectMapProvince(province);
    ShowWindow(window);
}

int CVQPlayer::OnButton(int id) {
    for (const SModeButton& button : kModeButtons) {
        if (button.id != id) continue;
        ChangeMapMode(button.mode);
        if (button.mode == kUnitsMapMode && !m_selection->IsEmpty()) {
            m_selection->Clear();
            ShowSelectionWindow();
        }
        if (button.mode == kConvoyMapMode) RebuildConvoyRoutes();
        return 0;
    }
    for (const SWindowButton& button : kWindowButtons)
        if (button.id == id) {
            ShowWindow(button.window);
            return 0;
        }
    switch (id) {
        case 0:
        case 1:
            if (m_showDots) m_showDots->Locate(id == 0 ? CShowDots::kArmies : CShowDots::kFleets);
            g_mapDirty = true;
            break;
        case 4:
            ShowProvinceOnMap(GetCapitalProvince(), kPoliticsWindow);
            break;
        case 23:
            OpenOptionsMenu();
            break;
        case 5:
            if (g_mapZoom > 0) ZoomIn();
            break;
        case 6:
            if (g_mapZoom < kMaxZoomLevel && ScreenWidth() < (kMapWidth >> (g_mapZoom + 1))) ZoomOut();
            break;
        case 45:
            CancelHoveredConstruction();
            break;
        case 48:
            SelectListedUnits();
            break;
        case 50:
        case 51:
        case 54:
            ShowProvinceOnMap(m_currentProvince, kProvinceWindow);
            break;
        case 52:
            if (g_global && g_global->ruleDiplomacy) ShowWindow(kPoliticsWindow);
            break;
        case 55:
            // The buttons file gives no page number, so the button carries page 0.
            if (CVQEndOfYearReport* report = GetEndOfYearReport()) report->ShowPage(0);
            break;
        case 56:
            PostPauseRequest();
            break;
        case 66:
            ToggleAllPaths();
            break;
        case CPopupList::kOpenNextButton:
            m_popups->RestoreFirstFolded();
            break;
        default:
            break;
    }
    return 0;
}

