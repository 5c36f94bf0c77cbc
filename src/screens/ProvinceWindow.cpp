#include "screens/ProvinceWindow.h"

#include "core/DiskFile.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "screens/NeighbourSlot.h"
#include "screens/UnitInfoSlot.h"
#include "shell/CheatSwitches.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kProvinceWindow = 4;
constexpr int kSeaZoneWindow = 1;
constexpr float kLeastInfrastructureForIndustry = 0.33f;

// The construction buttons: building type, hot key and place, in the order they take events.
struct SConstructionButton {
    int type;
    char hotKey;
    int x, y;
};
constexpr SConstructionButton kButtonTable[CHProvinceWindow::kConstructionButtons] = {
    {kBuildingTypeIndustry, 'i', 0, 200},         {kBuildingTypeCoastalFort, 'c', 144, 223},
    {kBuildingTypeLandFort, 'l', 144, 200},       {kBuildingTypeAntiAir, 'a', 96, 200},
    {kBuildingTypeInfrastructure, 'n', 0, 223},   {kBuildingTypeAirBase, 'o', 48, 200},
    {kBuildingTypeNavalBase, 'p', 48, 223},       {kBuildingTypeRadar, 'r', 96, 223},
};

// The victory-point symbol's frame for the viewing country: the great powers have their own.
struct SPointsFrame {
    int country;
    int frame;
};
constexpr SPointsFrame kPointsFrames[] = {{1, 1}, {2, 4}, {3, 3}, {6, 2}, {7, 7}, {11, 5}, {49, 0}};
constexpr int kOtherPointsFrame = 9;

// Pictures of a province without its own, by terrain 0 to 7.
constexpr const char* kTerrainPictures[] = {
    "gfx\\interface\\ill_prov_plains.bmp", "gfx\\interface\\ill_prov_forest.bmp",
    "gfx\\interface\\ill_prov_mountains.bmp", "gfx\\interface\\ill_prov_desert.bmp",
    "gfx\\interface\\ill_prov_swamp.bmp", "gfx\\interface\\ill_prov_hills.bmp",
    "gfx\\interface\\ill_prov_jungle.bmp", "gfx\\interface\\ill_prov_urban.bmp"};

// Countries that are no real foreign power for the window: none, the placeholder and the rebels.
bool IsRealForeignCountry(int id) { return id != 0 && id != 163 && id != 443; }

}  // namespace

CHProvinceWindow::CHProvinceWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_units(std::make_unique<CNewListBox>(230, 238, 0)),
      m_points(std::make_unique<CSprite>("gfx\\interface\\points.bmp", false)),
      m_frame(std::make_unique<CSprite>("gfx\\interface\\ill_prov_overlay.bmp", false)),
      m_picture(std::make_unique<CSprite>()),
      m_neighbours(std::make_unique<CNewListBox>(224, 504, 0)),
      m_priority(std::make_unique<CVQBtn>("gfx\\interface\\province_prioritised_notprioritised.bmp", 0)) {
    m_points->SetFrameCount(10);
    if (CImage* image = m_points->GetImage(); image && FileExists("gfx\\palette\\points.bmp"))
        if (CPalette* palette = GetPalette("points.bmp")) image->SetPalette(palette);
    for (CSprite* sprite : {m_points.get(), m_frame.get()}) {
        sprite->SetAnchor(0, 0);
        sprite->SetSolid(true);
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i] = std::make_unique<CVQBtn>("gfx\\interface\\button_prov_upgrade_small.bmp", kButtonTable[i].type);
        m_buttons[i]->SetHotKey(kButtonTable[i].hotKey);
        m_buttons[i]->SetSolid(true);
    }
}

CHProvinceWindow::~CHProvinceWindow() = default;

CProvince* CHProvinceWindow::Shown() const {
    return m_province > 0 && m_province < g_provinceCount ? &g_provinces[m_province] : nullptr;
}

bool CHProvinceWindow::PlayerControls() const {
    const CProvince* province = Shown();
    return province && GetOwner() && province->GetController() == GetOwner();
}

CVQBtn* CHProvinceWindow::GetConstructionButton(int type) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (kButtonTable[i].type == type) return m_buttons[i].get();
    return nullptr;
}

// ---- Opening

void CHProvinceWindow::Open() {
    CVQPlayer* player = GetOwner();
    if (!player) return;
    if (g_selectedProvince == 0) SelectMapProvince(player->GetCapitalProvince());
    m_province = g_selectedProvince;
    player->m_currentProvince = m_province;
    CProvince* province = Shown();
    // Without any province to show (no capital either) the window stays empty.
    if (!province) return;
    if (!province->GetOwner()) {
        player->ShowWindow(kSeaZoneWindow);
        return;
    }
    const std::string own = FormatText("gfx\\interface\\ill_prov_%d.bmp", m_province);
    const bool terrainKnown = province->terrain >= 0 && province->terrain < static_cast<int>(std::size(kTerrainPictures));
    // Terrains beyond the pictures keep the picture shown before.
    if (FileExists(own.c_str()) || terrainKnown) {
        m_picturePath = FileExists(own.c_str()) ? own : kTerrainPictures[province->terrain];
        m_picture = std::make_unique<CSprite>(m_picturePath.c_str(), false);
        m_picture->SetAnchor(0, 0);
    }
    FillNeighbourRows(*m_neighbours, *province, false, kMaxNeighbours);
    FillUnitList();
    m_controller = province->GetController() ? province->GetController()->GetIndex() : -1;
}

void CHProvinceWindow::FillUnitList() {
    m_units->RemoveAll();
    const CProvince* province = Shown();
    const CVQPlayer* player = GetOwner();
    if (!province || !player) return;
    for (const CVQUnitList* list : {province->unitList.get(), province->port ? &province->port->GetFleets() : nullptr}) {
        if (!list) continue;
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_owner == player->GetIndex())
                m_units->AddTail(new CIWUnitInfoSlot(*node->value, m_units.get()));
    }
    m_units->ScrollToFraction(0.0f);
}

// ---- Constructions

bool CHProvinceWindow::IsConstructionAllowed(int type) const {
    const CVQPlayer* player = GetOwner();
    if (!player || type < kBuildingTypeIndustry || type > kBuildingTypeRadar) return false;
    const bool mayBuild = type < kCountryBuildingTypes && player->allowed_buildings[type];
    const CProvince* province = Shown();
    if (!province) return !g_buildingOnlyInProvinces[type] && mayBuild;
    if (province->GetController() != player) return false;
    if (type == kBuildingTypeCoastalFort || type == kBuildingTypeRadar) return player->CanBuildInProvince(type, m_province);
    if (!province->IsSuppliedFor(player) || !mayBuild) return false;
    if (type == kBuildingTypeIndustry &&
        province->GetBuilding(kBuildingTypeInfrastructure).currentSize < kLeastInfrastructureForIndustry)
        return false;
    if (type == kBuildingTypeNavalBase && !province->coastal) return false;
    const float level = province->GetBuilding(type).size;
    const float maximum = GetBuildingMaxLevel(type);
    if (level >= maximum) return false;
    // A queued construction counts with what it will add.
    for (const auto& item : player->developments) {
        const auto* building = dynamic_cast<const CProvinceDevelopment*>(item.get());
        if (building && building->type == type && building->location == m_province &&
            static_cast<float>(building->size) * g_buildingSize[type] + level >= maximum)
            return false;
    }
    return true;
}

int CHProvinceWindow::ConstructionDays(int type) const {
    const CVQPlayer* player = GetOwner();
    if (!player) return 0;
    const int days = player->GetBuildingBuildTime(type, 1);
    const CProvince* province = Shown();
    if (type < kBuildingTypeInfrastructure || !province) return days;
    return static_cast<int>(static_cast<float>(days) * province->GetTerrainDefenceFactor());
}

void CHProvinceWindow::RequestConstruction(int type) {
    CVQPlayer* player = GetOwner();
    if (!player || type < 1 || type >= kProductionBuildingTypes) return;
    player->RequestStartProvinceBuilding(type, m_province, 1, ConstructionDays(type), g_buildingCost[type],
                                         g_buildingManpower[type], CVQCountry::DrawIdentity());
}

// ---- Events

int CHProvinceWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (HasVanishedUnitRow(*m_units)) FillUnitList();
    CVQPlayer* player = GetOwner();
    CProvince* province = Shown();
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    int answer = kEventNotHandled;
    if (!controller || controller == player || !IsRealForeignCountry(controller->GetIndex())) {
        answer = m_units->HandleEvent(event);
        if (!answer && province && player) {
            m_priority->Enable();
            answer = m_priority->HandleEvent(event);
            if (m_priority->WasClicked()) {
                CVQEvent::ProcessBroadcastNow(std::make_unique<CVQIntEvent>(_CVQEVT_PRIO_PROVINCE_, player->GetID(), m_province));
                answer = kEventConsumed;
            }
            if (!province->prioritized) m_priority->Disable();
            if (answer) return answer;
        }
    }
    if (!answer) answer = m_neighbours->HandleEvent(event);
    if (!answer && (!g_global || g_global->ruleProduction)) {
        for (size_t i = 0; i < m_buttons.size() && !answer; ++i) {
            CVQBtn& button = *m_buttons[i];
            const int type = kButtonTable[i].type;
            button.Enable();
            if (!IsConstructionAllowed(type)) button.Disable();
            answer = button.HandleEvent(event);
            if (button.WasClicked() && !button.IsDisabled()) {
                RequestConstruction(type);
                answer = kEventConsumed;
            }
        }
    }
    // A new controller shows the window afresh.
    const int now = province && province->GetController() ? province->GetController()->GetIndex() : -1;
    if (province && now != m_controller && player) {
        m_controller = now;
        player->ShowWindow(kProvinceWindow);
    }
    return answer ? answer : CInformationWindow::HandleEvent(event);
}

// ---- Forward and back through the provinces the player controls

bool CHProvinceWindow::HasForwardBack() { return PlayerControls(); }

void CHProvinceWindow::Forward() { Step(1); }
void CHProvinceWindow::Back() { Step(-1); }

void CHProvinceWindow::Step(int direction) {
    CVQPlayer* player = GetOwner();
    if (!player || !PlayerControls()) return;
    const std::vector<int>& held = player->GetControlledProvinces();
    const auto at = std::find(held.begin(), held.end(), m_province);
    if (at == held.end()) return;
    const int count = static_cast<int>(held.size());
    const int next = held[static_cast<size_t>((static_cast<int>(at - held.begin()) + direction + count) % count)];
    SelectMapProvince(next);
    player->ShowWindow(kProvinceWindow);
    if (const CProvince* province = GetProvince(next)) ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
    g_mapDirty = true;
}

// ---- Roll-over texts

int CHProvinceWindow::VictoryPointsFrame(int country) {
    for (const SPointsFrame& entry : kPointsFrames)
        if (entry.country == country) return entry.frame;
    return kOtherPointsFrame;
}

std::string CHProvinceWindow::VictoryPointsText() const {
    const CProvince* province = Shown();
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    if (!controller) return {};
    const float own = controller->GetVictoryPoints();
    int rank = 1;
    const CVQCountry* leader = nullptr;
    float best = 0.0f;
    for (const CVQCountry* country : g_countries) {
        if (!country) continue;
        const float points = country->GetVictoryPoints();
        if (country != controller && points > own) ++rank;
        if (!leader || points > best) {
            leader = country;
            best = points;
        }
    }
    std::string text = g_text.Lookup("KPVALUE");
    text += '\n';
    text += FormatText(g_text.Lookup("KPVALUE2"), static_cast<int>(own), rank, leader ? leader->GetName() : "");
    return text;
}

const char* CHProvinceWindow::GetRollOverText(int x, int y) {
    m_rollOver.clear();
    if (PlayerControls())
        if (const char* text = m_units->GetRollOverText(x, y)) return text;
    if (m_priority->HitTestBox(x, y)) {
        m_rollOver = g_text.Lookup("UIW_PRIORITIZED");
    } else if (Shown() && Shown()->points > 0 && m_points->HitTestBox(x, y)) {
        m_rollOver = VictoryPointsText();
    } else if (const char* text = m_neighbours->GetRollOverText(x, y)) {
        m_rollOver = text;
    } else {
        return nullptr;
    }
    if (m_rollOver.size() > kMaxRollOver) m_rollOver.resize(kMaxRollOver);
    return m_rollOver.c_str();
}

const char* CHProvinceWindow::GetDisabledRollOverText(int x, int y) {
    if (m_priority->HitTestBox(x, y)) return g_text.Lookup("UIW_PRIORITIZED_PROVINCE_DELAYED");
    if (const char* text = m_neighbours->GetDisabledRollOverText(x, y)) return text;
    return m_units->GetDisabledRollOverText(x, y);
}

// ---- Drawing

int CHProvinceWindow::Draw(int) {
    CInformationWindow::Draw(0);
    // Off screen until drawn: with nothing shown, no button may be clicked where it stood.
    for (auto& button : m_buttons) button->SetPosition(-1000, -1000);
    m_priority->SetPosition(-1000, -1000);
    const CProvince* province = Shown();
    if (!province || !g_backBuffer) return 0;
    m_picture->MoveAndDraw(0, 104);
    m_frame->MoveAndDraw(0, 104);
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    if (bold) bold->DrawLeft(province->GetName(), 8, 112, g_backBuffer, black, nullptr);
    m_points->SetPosition(-1000, -1000);
    if (province->points > 0) {
        m_points->SetFrame(VictoryPointsFrame(GetOwner() ? GetOwner()->GetIndex() : 0));
        m_points->MoveAndDraw(136, 112);
        if (bold) bold->DrawCentred(FormatText("%d", province->points).c_str(), 156, 126, g_backBuffer, black, nullptr);
    }
    m_neighbours->SetPosition(196, 110);
    m_neighbours->Draw(0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (g_global && !g_global->ruleProduction) continue;
        m_buttons[i]->MoveAndDraw(kButtonTable[i].x, kButtonTable[i].y);
    }
    if (PlayerControls()) {
        m_priority->MoveAndDraw(8, 180);
        m_units->SetPosition(8, 302);
        m_units->Draw(0);
    }
    if (const CVQCountry* controller = province->GetController()) {
        DrawResearchLines(*controller);
        if (g_cheatDebugAI && !IsHumanCountry(controller->GetIndex())) DrawAIOverlay(*controller);
    }
    return 0;
}

void CHProvinceWindow::DrawResearchLines(const CVQCountry& controller) {
    const CVQPlayer* player = GetOwner();
    if (!player) return;
    const bool shown = g_cheatViewTech || player->GetRelation(controller.GetIndex()).allied ||
                       controller.overlord == player->GetIndex();
    if (!shown) return;
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t orange = CVideo::MapColour(255, 160, 0);
    const SImageRect nameClip{0, 0, 200, g_backBuffer->GetHeight()};
    const SImageRect valueClip{0, 0, 250, g_backBuffer->GetHeight()};
    int y = 560;
    for (const auto& project : controller.application) {
        if (!project || !project->application || project->application->GetComponentCount() == 0) continue;
        font->DrawLeft(project->application->GetName(), 16, y, g_backBuffer, orange, &nameClip);
        const std::string progress = FormatText("%.2f%%", project->GetAverageProgress() * 100.0f);
        font->DrawRightAligned(progress.c_str(), 240, y, g_backBuffer, orange, &valueClip);
        y += 16;
    }
}

void CHProvinceWindow::DrawAIOverlay(const CVQCountry& controller) {
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    CFont* plain = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t colour = CVideo::MapColour(255, 255, 255);
    const std::string name = FormatText(" <<< %s >>> ", controller.GetName());
    bold->DrawLeftShadowed(name.c_str(), 800, 100, g_backBuffer, colour, nullptr);
    bold->DrawLeftShadowed(controller.aiFile.c_str(), 600, 100, g_backBuffer, colour, nullptr);
    const std::string manpower =
        FormatText(" Manpower : %6.2f  ( %6.2f ) ", controller.manpower, controller.GetProvinceManpowerIncome());
    bold->DrawLeftShadowed(manpower.c_str(), 300, 150, g_backBuffer, colour, nullptr);
    struct SStockLine {
        const char* format;
        int resource;
        int y;
    };
    static constexpr SStockLine kStocks[] = {
        {" Energy : %6.2f ( %6.2f ) ", kResourceEnergy, 150}, {" Metal : %6.2f ( %6.2f ) ", kResourceMetal, 170},
        {" Oil : %6.2f ( %6.2f ) ", kResourceOil, 190},       {" Rares : %6.2f ( %6.2f )", kResourceRareMaterials, 210},
        {" Money : %6.2f ( %6.2f )", kResourceMoney, 230},    {" Supplies : %6.2f ( %6.2f )", kResourceSupplies, 250},
    };
    for (const SStockLine& line : kStocks) {
        const std::string text =
            FormatText(line.format, controller.GetStockpile(line.resource), controller.GetTradeableAmount(line.resource));
        plain->DrawLeftShadowed(text.c_str(), 800, line.y, g_backBuffer, colour, nullptr);
    }
    plain->DrawLeftShadowed(" ---------------- ", 800, 265, g_backBuffer, colour, nullptr);
}
