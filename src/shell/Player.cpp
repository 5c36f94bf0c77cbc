#include "shell/Player.h"

#include "engine/widgets/InformationWindow.h"

#include "core/CoreSettings.h"
#include "core/DiskFile.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/Client.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "report/EndOfYearReport.h"
#include "rules/Global.h"
#include "screens/BattleWindow.h"
#include "screens/ConfirmDialog.h"
#include "screens/DeploymentWindow.h"
#include "screens/DivisionWindow.h"
#include "screens/ForceListWindows.h"
#include "screens/ForcePoolWindow.h"
#include "screens/LeaderWindow.h"
#include "screens/MultiUnitWindow.h"
#include "screens/PoliticsWindow.h"
#include "screens/IntelligenceWindow.h"
#include "screens/PopupDialog.h"
#include "screens/ProductionWindow.h"
#include "screens/ProvinceListWindow.h"
#include "screens/ProvinceWindow.h"
#include "screens/ReorgWindow.h"
#include "screens/SeaZoneWindow.h"
#include "screens/TechnologyWindow.h"
#include "screens/TradeWindow.h"
#include "screens/UnitWindow.h"
#include "shell/Chat.h"
#include "shell/Interface.h"
#include "shell/MapDots.h"
#include "shell/PauseHandler.h"
#include "shell/PlayerDrawing.h"
#include "shell/Settings.h"
#include "world/MapModes.h"

#include <algorithm>

CVQPlayer* g_player = nullptr;

namespace {
// The game clock asks the player's pause state through these; read at the time of asking.
const bool kClockQueriesInstalled = [] {
    g_coreSettings.gameTicksMayCount = [] { return g_player && !g_player->IsPaused(); };
    g_coreSettings.pauseButtonHeld = [] { return g_player && g_player->GetPauseHandler().IsPaused(); };
    return true;
}();
}  // namespace

namespace {
// Just above the player's own map drawing (2151).
constexpr int kShowDotsDepth = 2152;
}  // namespace

namespace {
// The order the windows are built in.
constexpr int kWindowBuildOrder[CVQPlayer::kWindowCount] = {0,  7,  6,  5,  8,  2,  3,  4,  1,  19, 14, 15, 18,
                                                            20, 9,  11, 13, 12, 10, 17, 21, 16, 25, 23, 24, 22};
// The interface buttons whose clicks the player runs, as [first, last] ranges.
constexpr int kHandledButtons[][2] = {{0, 6}, {23, 23}, {25, 56}, {64, 67}};
constexpr int kFirstLatchingButton = 26;
constexpr int kLastLatchingButton = 31;
constexpr int kBackToMapButton = 44;
constexpr int kFlagFrames = 25;
// Months until the first autosave, by the autosave option 0 (off) to 4.
constexpr int kAutosaveStart[] = {-1, 1, 3, 5, 10};

constexpr int kProvinceWindow = 4;

}  // namespace

// The side window of a number: the built screens, else the plain window that stands in for one.
std::unique_ptr<CInformationWindow> CVQPlayer::MakeSideWindow(int number) {
    switch (number) {
        case kSeaZoneWindow: return std::make_unique<CSeaWindow>(this);
        case CBombardmentWindow::kWindowNumber: return std::make_unique<CBombardmentWindow>(this);
        case CBattleWindow::kWindowNumber: return std::make_unique<CBattleWindow>(this);
        case kProvinceWindow: return std::make_unique<CHProvinceWindow>(this);
        case CUnitWindow::kWindowNumber: return std::make_unique<CUnitWindow>(this);
        case CMultiUnitWindow::kWindowNumber: return std::make_unique<CMultiUnitWindow>(this);
        case CReorgWindow::kWindowNumber: return std::make_unique<CReorgWindow>(this);
        case CProvinceListWindow::kWindowNumber: return std::make_unique<CProvinceListWindow>(this);
        case kProductionWindow: return std::make_unique<CProductionWindow>(this);
        case kTechnologyWindow: return std::make_unique<CTechnologyWindow>(this);
        case CForcePoolWindow::kWindowNumber: return std::make_unique<CForcePoolWindow>(this);
        case CDeploymentWindow::kWindowNumber: return std::make_unique<CDeploymentWindow>(this);
        case CMultiDeploymentWindow::kWindowNumber: return std::make_unique<CMultiDeploymentWindow>(this);
        case CDivisionWindow::kWindowNumber: return std::make_unique<CDivisionWindow>(this);
        case CLeaderWindow::kWindowNumber: return std::make_unique<CLeaderWindow>(this);
        case CArmyListWindow::kWindowNumber: return std::make_unique<CArmyListWindow>(this);
        case CNavyListWindow::kWindowNumber: return std::make_unique<CNavyListWindow>(this);
        case CAirListWindow::kWindowNumber: return std::make_unique<CAirListWindow>(this);
        case CKillsWindow::kWindowNumber: return std::make_unique<CKillsWindow>(this);
        case CUnitKillsWindow::kWindowNumber: return std::make_unique<CUnitKillsWindow>(this);
        case CCombatListWindow::kWindowNumber: return std::make_unique<CCombatListWindow>(this);
        case CTradeWindow::kWindowNumber: return std::make_unique<CTradeWindow>(this);
        case CPoliticsWindow::kWindowNumber: return std::make_unique<CPoliticsWindow>(this);
        case CIntelligenceWindow::kWindowNumber: return std::make_unique<CIntelligenceWindow>(this);
        default: return std::make_unique<CInformationWindow>(this);
    }
}

int AutosaveStartCountdown(int option) { return option >= 0 && option <= 4 ? kAutosaveStart[option] : -1; }

CVQPlayer::CVQPlayer(int countryId)
    : m_buttonTable(std::make_unique<CInterfaceButtonTable>()),
      m_pauseHandler(std::make_unique<CVQPauseHandler>(this)) {
    m_selection = std::make_unique<CVQSelectedUnitList>();
    m_listedUnits = m_selection.get();
    m_menuUnits = std::make_unique<CVQSelectedUnitList>();
    m_popups = std::make_unique<CPopupList>();
    SetID(CVQID(kIdTypeCountry, countryId));
    g_player = this;
    m_pauseCount = 0;
    m_paused = 0;
    LoadInterfaceButtons(*m_buttonTable);
    m_showDots = std::make_unique<CShowDots>(this);
    if (g_displayList) g_displayList->Add(m_showDots.get(), kShowDotsDepth, 0);
    if (g_interface) g_interface->GetInputReceivers().AddTail(this);
    // The map opens on the political view of the player's country.
    SetMapMode(GetIndex(), 1);
    for (int number : kWindowBuildOrder) m_windows[static_cast<size_t>(number)] = MakeSideWindow(number);
    m_windows[CSummaryWindow::kWindowNumber] = std::make_unique<CSummaryWindow>(this);
    m_activeWindowNumber = 0;
    m_activeWindow = m_windows[0].get();
    for (const auto& range : kHandledButtons)
        for (int id = range[0]; id <= range[1]; ++id)
            if (CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_buttonTable, id)) button->SetHandler(this);
    for (int id = kFirstLatchingButton; id <= kLastLatchingButton; ++id)
        if (CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_buttonTable, id)) button->SetAutoRelease(false);
    if (CVQInterfaceBaseBtn* pause = GetInterfaceButton(*m_buttonTable, 56)) pause->SetSolid(true);
    m_selectedCountry = this;
    if (g_network && g_network->IsNetworkGame()) m_chatText = std::make_unique<CChatShowText>();
    LoadResourceIcons();
    LoadSpyDigits();
    LoadStatusPictures();
    m_autosaveCountdown = AutosaveStartCountdown(g_settings ? g_settings->GetRecordInt(kSettingsAutosave) : 0);
    if (CVQInterfaceBaseBtn* back = GetInterfaceButton(*m_buttonTable, kBackToMapButton)) back->Disable();
}

CInformationWindow* CVQPlayer::GetWindow(int number) const {
    return number >= 0 && number < kWindowCount ? m_windows[static_cast<size_t>(number)].get() : nullptr;
}

CVQEndOfYearReport* CVQPlayer::GetEndOfYearReport() const {
    auto* window = dynamic_cast<CSummaryWindow*>(GetWindow(CSummaryWindow::kWindowNumber));
    return window ? &window->GetReport() : nullptr;
}

void CVQPlayer::LoadLeaderSprites() {
    constexpr const char* kPortraitPalette = "leader_minister_palette.bmp";
    m_leaderPictures.clear();
    std::vector<std::string> loaded;
    auto load = [&](const CVQLeader* leader) {
        if (!leader || leader->m_picture.empty()) return;
        const std::string& path = leader->m_picture;
        // A missing picture shows the unknown face, which the portraits load themselves.
        if (!FileExists(path.c_str())) return;
        if (std::find(loaded.begin(), loaded.end(), path) != loaded.end()) return;
        loaded.push_back(path);
        auto picture = std::make_unique<CSprite>(path.c_str(), false);
        if (CImage* image = picture->GetImage()) image->SetPalette(GetPalette(kPortraitPalette));
        m_leaderPictures.push_back(std::move(picture));
    };
    if (g_global)
        for (auto* node = g_global->leaderPool.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_countryId == GetIndex()) load(node->value);
    for (auto* node = leadertable.GetHeadNode(); node; node = node->next)
        if (!node->removed) load(node->value);
    for (auto* node = dormant_leaders.GetHeadNode(); node; node = node->next)
        if (!node->removed) load(node->value);
}

void CVQPlayer::LoadResourceIcons() {
    constexpr const char* kPicture = "gfx\\interface\\resource.bmp";
    if (!FileExists(kPicture)) return;
    m_resourceIcons = std::make_unique<CSpriteWorld>(kPicture, false);
    m_resourceIcons->SetFrameCount(8);
    // Without its own palette the picture keeps the standard one its colours were chosen from.
    if (CImage* image = m_resourceIcons->GetImage(); image && FileExists("gfx\\palette\\resource_palette.bmp"))
        if (CPalette* palette = GetPalette("resource_palette.bmp")) image->SetPalette(palette);
}

void CVQPlayer::LoadSpyDigits() {
    // Spies run from 0 to 100 and the priority from 0 to 10: one frame per value.
    constexpr struct {
        const char* picture;
        int frames;
    } kStrips[kSpyDigitStrips] = {
        {"gfx\\interface\\spies_mission.bmp", 101},
        {"gfx\\interface\\spies_idle.bmp", 101},
        {"gfx\\interface\\spies_sleeping.bmp", 101},
        {"gfx\\interface\\spy_priority.bmp", 11},
    };
    for (size_t i = 0; i < m_spyDigits.size(); ++i) {
        m_spyDigits[i].reset();
        if (!FileExists(kStrips[i].picture)) continue;
        m_spyDigits[i] = std::make_unique<CSprite>(kStrips[i].picture, false);
        m_spyDigits[i]->SetFrameCount(kStrips[i].frames);
    }
}

bool CVQPlayer::IsMapWindowNumber(int number) {
    switch (number) {
        case 14:
        case 15:
        case 19:
        case 21:
        case 22:
        case 23:
            return false;
        default:
            return number >= 0 && number <= 25;
    }
}

bool CVQPlayer::IsMapVisible() const {
    return m_activeWindowNumber < 0 || IsMapWindowNumber(m_activeWindowNumber);
}

CVQPlayer::~CVQPlayer() {
    // Pop-ups that pause the game let it go while the player is still g_player.
    if (m_popups) m_popups->DeleteAll();
    m_drawing.reset();
    if (g_displayList) {
        g_displayList->RemoveDrawable(m_showDots.get());
        g_displayList->RemoveDrawable(m_orderAnimations.get());
    }
    if (g_interface) g_interface->GetInputReceivers().Remove(this);
    // The buttons leave the interface's list with the table; a window in the interface's list
    // that belongs to the player (the map menu, the chat line) goes with the player.
    m_buttonTable.reset();
    if (g_player == this) g_player = nullptr;
    if (m_selection) m_selection->Clear();
    if (m_menuUnits) m_menuUnits->RemoveAll();
    // The open confirmation lives in the interface's window list but acts on this player.
    delete m_confirmDialog;  // leaves the list and clears the field
    m_activeWindow = nullptr;
}

namespace {
// The bombardment, battle, unit, multi-unit, reorganisation and leader windows act on the
// selection, which switching to them keeps.
bool KeepsSelection(int number) { return number == 2 || number == 3 || (number >= 5 && number <= 8); }
}  // namespace

void CVQPlayer::ShowWindow(int number) {
    if (number < 0 || number >= kWindowCount) return;
    if (m_activeWindow) m_activeWindow->Close();
    m_previousWindowNumber = m_activeWindowNumber;
    if (m_showDots) m_showDots->Forget();
    m_activeWindowNumber = number;
    m_activeWindow = GetWindow(number);
    LayOutInterfaceButtons(*this);
    if (!KeepsSelection(number) && !m_selection->IsEmpty()) m_selection->Clear();
    if (!m_activeWindow) return;
    const CSprite* topBar = g_interface ? g_interface->GetTopBar() : nullptr;
    m_activeWindow->SetPosition(0, topBar ? topBar->GetPosition().y + topBar->GetFrameHeight() : 0);
    m_activeWindow->Open();
    // The roll-over texts follow the clock's loop ticks, which a paused game does not send: a
    // window opened by its key would show the text of what lay under the pointer before it.
    UpdateRollOverTexts();
}



void CVQPlayer::UpdateFlagPalette() {
    const std::string path = GetFlagBitmapName(GetIndex());
    if (!FileExists(path.c_str())) return;
    m_flagSprite = std::make_unique<CSprite>(path.c_str(), true);
    m_flagSprite->SetFrameCount(kFlagFrames);
    CPalette* palette = GetPalette("flag palette.bmp");
    CImageNode* image = m_flagSprite->GetImage();
    if (!palette || !image) return;
    // Entry 0 is the see-through colour of the flag pictures.
    palette->SetColour(0, CPalette::SColour{0, 255, 0, 0});
    palette->BuildScreenColours();
    image->SetPalette(palette);
}

void CVQPlayer::SetDiplomacyCooldown(std::unique_ptr<CVQEvent> event, int target) {
    m_diplomacyCooldown = target;
    CVQCountry::SetDiplomacyCooldown(std::move(event), target);
}

void SetGameSpeedSetting(int speed) {
    if (g_settings) g_settings->SetGameSpeed(speed);
}
