/*
 * Puts dots on the map at the centres of provinces, from one of two sources. In mode 0 each draw
 * walks the provinces and marks those whose battle is shown; in the other modes it draws a list
 * that SetMode filled once from the player's units. That list is a snapshot and does not follow
 * units that move afterwards. Locate fills it and queues the event that ends it.
 */
#include "shell/MapDots.h"

#include "core/GameDate.h"
#include "engine/draw/SpriteWorld.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/Province.h"

namespace {

constexpr const char* kDotPictures[2] = {"gfx\\interface\\dot_red.bmp", "gfx\\interface\\dot_pink.bmp"};

bool Shows(int mode, const CVQUnit& unit) {
    switch (mode) {
        // An army at sea is shown at the fleet that carries it.
        case CShowDots::kArmies: return unit.IsArmy() || (unit.IsFleet() && !unit.m_carried.empty());
        case CShowDots::kFleets: return unit.IsFleet();
        case CShowDots::kAirUnits: return unit.IsAir();
        default: return false;
    }
}

}  // namespace

CShowDots::CShowDots(CVQPlayer* player) : m_player(player), m_entries(std::make_unique<CList<int>>()) {
    for (int i = 0; i < 2; ++i) {
        m_sprites[i] = std::make_unique<CSpriteWorld>(kDotPictures[i], false);
        m_sprites[i]->SetFrameCount(1);  // centred on the point it is drawn at
    }
}

CShowDots::~CShowDots() = default;

// The mode is stored even when it is out of range or there is no player, but the list then stays
// empty. Mode 0 leaves it empty too, since Draw finds the battles itself.
void CShowDots::SetMode(int mode) {
    m_entries = std::make_unique<CList<int>>();
    m_mode = mode;
    if (mode < kArmies || mode > kAirUnits || !m_player) return;
    for (auto it = m_player->GetUnitList().Begin(); it.IsValid();) {
        const CVQUnit* unit = it.Next().Get();
        // The low half is the province, the high half the sprite: a unit in province 300 gives 300
        // with the red dot (0) and would give 65836 with the pink one (1). Draw skips an entry of
        // 0, so a red dot for province 0 is not shown.
        if (unit && Shows(mode, *unit)) m_entries->AddTail((kRedDot << 16) | (unit->GetLocation() & 0xFFFF));
    }
}

void CShowDots::Forget() { m_entries = std::make_unique<CList<int>>(); }

void CShowDots::ScheduleCancel() {
    if (!m_player) return;
    auto cancel = std::make_unique<CVQGenericEvent>(_CVQEVT_CANCEL_SHOWDOT_, m_player->GetID());
    CGameDate when = GetCurrentDate();
    when.AddHours(kLocateHours);
    cancel->StampDate(when);
    cancel->SetSend(false);
    cancel->SetRunLocally(true);
    g_scheduler.Push(std::move(cancel), false);
}

void CShowDots::Locate(int mode) {
    SetMode(mode);
    ScheduleCancel();
}

void CShowDots::DrawDot(int sprite, int province) {
    CSpriteWorld* dot = m_sprites[sprite].get();
    if (!dot) return;
    CPoint centre;
    GetProvinceCentre(centre, province);
    CPoint screen;
    if (!MapToScreen(centre, screen)) return;
    dot->MoveAndDraw(screen.x, screen.y);
}

int CShowDots::Draw(int /*layer*/) {
    if (!m_player) return 0;
    const int window = m_player->m_activeWindowNumber;
    // The full-screen windows hide the map; a number outside 0..25 is no side window.
    if (!CVQPlayer::IsMapWindowNumber(window)) return 0;
    if (m_mode != kBattles) {
        for (auto it = m_entries->Begin(); it.IsValid();) {
            const int entry = it.Next().Get();
            if (entry == 0) continue;
            const int sprite = (entry >> 16) & 0xFFFF;
            if (sprite < 2) DrawDot(sprite, entry & 0xFFFF);
        }
        return 0;
    }
    if (m_player->GetWarSummary() == 0) return 0;
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince* province = GetProvince(id);
        if (province && province->m_battleShown) DrawDot(kRedDot, id);
    }
    return 0;
}
