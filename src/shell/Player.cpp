#include "shell/Player.h"
#include "engine/widgets/InformationWindow.h"

#include "core/CoreSettings.h"
#include "core/DiskFile.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "frontend/FrontEnd.h"
#include "shell/MapDots.h"
#include "shell/PauseHandler.h"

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

CVQPlayer::CVQPlayer(int countryId)
    : m_buttonTable(std::make_unique<CInterfaceButtonTable>()),
      m_pauseHandler(std::make_unique<CVQPauseHandler>()) {
    SetID(CVQID(kIdTypeCountry, countryId));
    LoadInterfaceButtons(*m_buttonTable);
    LoadResourceIcons();
    m_showDots = std::make_unique<CShowDots>(this);
    if (g_displayList) g_displayList->Add(m_showDots.get(), kShowDotsDepth, 0);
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
    if (g_displayList) g_displayList->RemoveDrawable(m_showDots.get());
}

void CVQPlayer::ShowWindow(int number) {
    if (m_activeWindow) m_activeWindow->Close();
    m_previousWindowNumber = m_activeWindowNumber;
    if (m_showDots) m_showDots->Forget();
    m_activeWindowNumber = number;
    if (m_activeWindow) m_activeWindow->Open();
}

void CVQPlayer::UpdateVisibility() { m_visibilityStale = 0; }

void CVQPlayer::ShowGameEndScreen() {
    if (g_frontEnd) g_frontEnd->SetActive(true);
}

// Events addressed to the played country are handled as for any country.
int CVQPlayer::HandleEvent(CVQEvent* event) {
    // The end of a locate command's ten days.
    if (event && event->GetType() == _CVQEVT_CANCEL_SHOWDOT_) {
        if (m_showDots) m_showDots->SetMode(CShowDots::kBattles);
        return 0;
    }
    return CVQCountry::HandleEvent(event);
}

int CVQPlayer::OnDiplomaticEvent(CVQEvent* event) { return CVQCountry::OnDiplomaticEvent(event); }
int CVQPlayer::OnOfferMilitaryAccess(CVQEvent* event) { return CVQCountry::OnOfferMilitaryAccess(event); }
int CVQPlayer::OnOfferAnnexation(CVQEvent* event) { return CVQCountry::OnOfferAnnexation(event); }
int CVQPlayer::OnOfferPeace(CVQEvent* event) { return CVQCountry::OnOfferPeace(event); }
int CVQPlayer::OnExecInviteAlliance(CVQEvent* event) { return CVQCountry::OnExecInviteAlliance(event); }
int CVQPlayer::OnExecAskJoinAlliance(CVQEvent* event) { return CVQCountry::OnExecAskJoinAlliance(event); }
int CVQPlayer::OnKillLeader(CVQEvent* event, int flag) { return CVQCountry::OnKillLeader(event, flag); }
int CVQPlayer::OnActivateLeader(CVQEvent* event) { return CVQCountry::OnActivateLeader(event); }

int CVQPlayer::OnButton(int) { return 0; }
