/*
 * Supplies what front-end pages share: layout offsets on the back buffer, the common frame, the
 * swallowing of early events, the filling of a network slot and the small labelled button. The
 * single-player page calls the base HandleEvent first and goes on when it answers
 * kEventNotHandled. It also calls the base Draw first, because that blackens the whole buffer and
 * would wipe out anything drawn earlier. Player announcements go straight into g_peer's slot
 * table.
 */
#include "frontend/FrontEndPage.h"

#include "core/ModFolder.h"
#include "core/Utilities.h"
#include "engine/Startup.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/VersionRecord.h"

#include <algorithm>

namespace {
constexpr int kRightEdge = 1022;
}

// A 1280 x 1024 buffer gives the offsets 128 and 128. A buffer smaller than the layout gives
// negative ones, so the layout stays centred and its edges fall outside.
int FrontEndOffsetX() { return g_backBuffer ? (g_backBuffer->GetWidth() - 1024) / 2 : 0; }
int FrontEndOffsetY() { return g_backBuffer ? (g_backBuffer->GetHeight() - 768) / 2 : 0; }
int FrontEndCentreX() { return g_backBuffer ? g_backBuffer->GetWidth() / 2 : 512; }
int FrontEndCentreY() { return g_backBuffer ? g_backBuffer->GetHeight() / 2 : 384; }

CFrontEndPageBase::CFrontEndPageBase(int pageId, const char* background) : m_pageId(pageId) {
    if (background) m_background = std::make_unique<CImage>(background, kLoadNormal, 0, false);
    // The shadow sprite stands for the whole shared set: while it is missing, building a page
    // loads the set.
    if (!g_frontEndSprites.smallButtonShadow) LoadFrontEndSprites();
}

CFrontEndPageBase::~CFrontEndPageBase() = default;

int CFrontEndPageBase::HandleEvent(CVQEvent*) {
    // The event is not looked at, so a null one counts too. From the start value 5, five calls are
    // consumed and the sixth reaches the page.
    if (m_eventCountdown <= 0) return kEventNotHandled;
    --m_eventCountdown;
    return kEventConsumed;
}

int CFrontEndPageBase::Draw(int) {
    if (!g_backBuffer) return 0;
    g_backBuffer->Fill(CVideo::MapColour(0, 0, 0));
    const int width = g_backBuffer->GetWidth();
    const int height = g_backBuffer->GetHeight();
    if (m_background)
        m_background->BlitTo(width / 2 - m_background->GetWidth() / 2, height / 2 - m_background->GetHeight() / 2,
                             g_backBuffer);
    const int x = FrontEndOffsetX() + kRightEdge;
    const int y = FrontEndOffsetY();
    const SVersionRecord version = GetVersionRecord();
    g_font18Bold.DrawRightAligned(version.text.data(), x, y + 1, g_backBuffer, CVideo::MapColour(0, 0, 0), nullptr);
    const uint32_t lightBlue = CVideo::MapColour(208, 232, 248);
    // The mod line stands 16 pixels down, or 32 when the debug line takes its place.
    int line = y + 16;
    if (g_debugFlag) {
        g_font18Bold.DrawRightAligned("*** DEBUG ENABLED ****", x, line, g_backBuffer, lightBlue, nullptr);
        line = y + 32;
    }
    g_font18Bold.DrawRightAligned(g_modFolder.c_str(), x, line, g_backBuffer, lightBlue, nullptr);
    return 0;
}

int CFrontEndPageBase::HandlePlayerData(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_PLAYER_DATA_ || !g_peer) return kEventNotHandled;
    CVQSendPlayerEventData record;
    // The slot index comes from a packet: one outside the table names no slot.
    if (!DecodeRecord(event->GetData(), record) || record.slot < 0 || record.slot >= kMaxPlayers)
        return kEventConsumed;
    SPlayerSlot& slot = g_peer->m_slots[record.slot];
    slot.playerNumber = record.playerNumber;
    slot.firstValue = record.firstValue;
    slot.name = PlainPeerText(record.name);
    slot.hasName = true;
    slot.secondValue = record.secondValue;
    slot.country = record.country;
    slot.guid = record.guid;
    slot.left = 0;
    slot.ready = 0;
    slot.started = 0;
    slot.filled = 1;
    // A smaller announced count leaves the known one alone; a larger one is capped at kMaxPlayers.
    if (record.playerCount > g_peer->m_playerCount) g_peer->m_playerCount = std::min(record.playerCount, kMaxPlayers);
    g_peer->FindOwnSlot();
    return kEventConsumed;
}

std::unique_ptr<CVQBtn> MakeFrontEndButton(const char* label, int x, int y) {
    auto button = std::make_unique<CVQBtn>("GFX\\interface\\frontend\\btn_frontend.bmp", 0);
    DrawButtonFrameLabels(label, button.get(), &g_font14Bold);
    button->SetPosition(x, y);
    return button;
}
