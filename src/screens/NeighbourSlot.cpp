/*
 * Draws and handles the rows that list a province's neighbours, and fills such a list from the
 * province's neighbour records. A row keeps only the neighbour's id and border kind and looks the
 * province up whenever it draws, answers a click or builds its rollover. The player's active
 * window decides between the wide sea layout and the narrow land one. A click selects the
 * neighbour, moves the map to it and opens the window that suits it. A separate check tells
 * whether a list of unit rows names a unit that no longer exists.
 */
#include "screens/NeighbourSlot.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "screens/UnitInfoSlot.h"
#include "world/Province.h"

namespace {

constexpr int kSeaNameLength = 26;
constexpr int kLandNameLength = 6;
constexpr int kSeaWidth = 196;
constexpr int kLandWidth = 76;
// Equals the difference between the two row widths, 196 - 76, so the pictures keep their distance
// from the right edge in both windows.
constexpr int kSeaShift = 120;
constexpr size_t kMaxRollOver = 2047;  // how much further right the pictures sit in the sea-zone window

// The crossing texts by adjacency kind and the order of their names: n the neighbour, s the
// selected province, c the crossing province.
struct SCrossingText {
    const char* key;
    const char* names;
};
// Indexed by row kind. The letters set the order in which names are passed to the text: kind 1,
// "sn", passes the selected province first and the neighbour second.
constexpr SCrossingText kCrossingTexts[CIWAdjacencySlot::kBorderKinds] = {
    {"ADJ_NORMAL", "n"}, {"ADJ_RIVER", "sn"}, {"ADJ_SEA", "snc"}, {"ADJ_CANAL", "snc"}, {"ADJ_IMPASS", "ns"}};

// The map's table marks a plain border 5 (0 is a kind name it did not know); the row counts
// both as the plain border 0.
int RowKind(int mapKind) { return mapKind == kAdjacencyPlain ? 0 : mapKind; }

bool InSeaWindow() { return g_player && g_player->m_activeWindowNumber == CIWAdjacencySlot::kSeaWindow; }

// An unknown id gives an empty string rather than null, so callers can use the result as text
// directly.
const char* ProvinceName(int id) {
    const CProvince* province = GetProvince(id);
    return province ? province->GetName() : "";
}

}  // namespace

// An unknown kind is kept in m_kind although the picture falls back to frame 0, and
// GetRollOverText then gives no text for the row.
CIWAdjacencySlot::CIWAdjacencySlot(int province, int kind)
    : m_province(province),
      m_kind(RowKind(kind)),
      m_combat(std::make_unique<CSprite>("gfx\\interface\\icon_combat.bmp", false)),
      m_border(std::make_unique<CSprite>("gfx\\interface\\icon_adjacency.bmp", false)) {
    m_border->SetFrameCount(kBorderKinds);
    // A kind the data does not know shows the plain border.
    m_border->SetFrame(m_kind >= 0 && m_kind < kBorderKinds ? m_kind : 0);
}

CIWAdjacencySlot::~CIWAdjacencySlot() = default;

int CIWAdjacencySlot::GetWidth() const { return InSeaWindow() ? kSeaWidth : kLandWidth; }

// In the land window "Stuttgart" is cut to "Stuttg" to leave room for the border picture at x +
// 40.
std::string CIWAdjacencySlot::GetShownName() const {
    const std::string name = ProvinceName(m_province);
    return name.substr(0, InSeaWindow() ? kSeaNameLength : kLandNameLength);
}

int CIWAdjacencySlot::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    if (!target) return 0;
    const int shift = InSeaWindow() ? kSeaShift : 0;
    if (CFont* font = GetWidgetFont("eurostilecond14.bmp")) {
        const uint32_t colour = IsSelected() ? CVideo::MapColour(208, 232, 248) : CVideo::MapColour(255, 255, 255);
        font->DrawLeft(GetShownName().c_str(), m_x, m_y, target, colour, nullptr);
    }
    m_border->MoveAndDraw(m_x + 40 + shift, m_y);
    const CProvince* neighbour = ::GetProvince(m_province);
    // The combat icon goes on after the border and 8 pixels right of it, so it lies on top where
    // they overlap.
    if (neighbour && neighbour->combatList) m_combat->MoveAndDraw(m_x + 48 + shift, m_y + 2);
    return 0;
}

int CIWAdjacencySlot::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    if (!Contains(at.x, at.y)) return kEventNotHandled;
    const CProvince* neighbour = ::GetProvince(m_province);
    // The click is still consumed when there is nothing to go to, so nothing behind the row reacts
    // to it.
    if (!neighbour || !g_player) return kEventConsumed;
    SelectMapProvince(m_province);
    ScrollMapTo(neighbour->centrePosition.x, neighbour->centrePosition.y);
    g_mapDirty = true;
    // The neighbour's own terrain picks the window, not the one now open, so a sea row clicked in
    // the province window leads to the sea window.
    g_player->ShowWindow(neighbour->IsWater() ? kSeaWindow : kProvinceWindow);
    return kEventConsumed;
}

// The text is kept in m_rollOver, so the returned pointer holds only until the next call on this
// row.
const char* CIWAdjacencySlot::GetRollOverText(int, int) {
    m_rollOver.clear();
    if (m_kind < 0 || m_kind >= kBorderKinds) return nullptr;
    // The crossing of the last record that names this neighbour.
    int crossing = 0;
    if (const CProvince* selected = ::GetProvince(g_selectedProvince))
        for (int i = 0; i < selected->neighbourRecordCount; ++i)
            if (selected->neighbours[i].id == m_province) crossing = selected->neighbours[i].extra;
    // Three places are enough because the longest order in the table, "snc", has three letters.
    const char* names[3] = {};
    int count = 0;
    for (const char* letter = kCrossingTexts[m_kind].names; *letter; ++letter)
        names[count++] = *letter == 'n' ? ProvinceName(m_province)
                         : *letter == 's' ? ProvinceName(g_selectedProvince)
                                          : ProvinceName(crossing);
    m_rollOver = FormatText(g_text.Lookup(kCrossingTexts[m_kind].key), names[0], names[1], names[2]);
    if (m_rollOver.size() > kMaxRollOver) m_rollOver.resize(kMaxRollOver);
    return m_rollOver.c_str();
}

void FillNeighbourRows(CNewListBox& list, const CProvince& province, bool water, int most) {
    list.RemoveAll();
    int rows = 0;
    // The limit counts rows added, not records read, so neighbours that are filtered out use up no
    // places.
    for (int i = 0; i < province.neighbourRecordCount && rows < most; ++i) {
        const SNeighbour& record = province.neighbours[i];
        const CProvince* neighbour = ::GetProvince(record.id);
        // One call lists either sea or land neighbours, never both, and leaves out provinces that
        // cannot be entered.
        if (!neighbour || neighbour->IsWater() != water || neighbour->unenterable) continue;
        list.AddTail(new CIWAdjacencySlot(record.id, record.kind));
        ++rows;
    }
    list.ScrollToFraction(0.0f);
}

// Rows hold unit ids, so a unit that is gone shows as an id that no longer resolves. Removed nodes
// and rows of other classes are ignored, and an empty list gives false.
bool HasVanishedUnitRow(const CNewListBox& list) {
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        const auto* row = dynamic_cast<const CIWUnitInfoSlot*>(node->value);
        if (!node->removed && row && !LookupDynamicObject(row->GetUnitId())) return true;
    }
    return false;
}
