// The unit window's elements, opening and closing, navigation, rows and drawing. Its input
// handling is in UnitWindowCommands.cpp.
#include "screens/UnitWindow.h"

#include "ai/operations/Admiral.h"
#include "combat/Combat.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "screens/CombatInfoSlot.h"
#include "screens/DivisionSlot.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"
#include "screens/UnitWindowQueries.h"
#include "persistence/Game.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

using namespace unit_window;

namespace {

// Both lists are made with this width, and Draw uses it again when it rebuilds the division list
// at another height, so the rows keep the width they had before the move.
constexpr int kListWidth = 224;
constexpr int kCombatListHeight = 100;
constexpr int kNameBoxWidth = 160;
constexpr int kWaterTerrains[] = {8, 9};
// ReplaceStandGroundButton chooses between these two for the unit shown. The button table below
// loads the first one as a start, and Open then puts the right one in place.
const char* kStandGround = "gfx\\interface\\button_victory_or_wallhalla.bmp";
const char* kNavalStandGround = "gfx\\interface\\button_naval_standground.bmp";

struct SButtonPicture {
    CUnitWindow::EButton button;
    const char* picture;
    // Zero means the button has no key; the constructor then skips SetHotKey.
    int hotKey;
};
// The constructor stores a button under its enum value, so the order of the rows is free. Two
// pairs share a picture: unload and ship load differ here by the keys 'u' and 'l', and the two
// paratrooper buttons are told apart by when DrawBottomButtons places them.
constexpr SButtonPicture kButtonPictures[] = {
    {CUnitWindow::kOrderButton, "gfx\\interface\\plate_task.bmp", 0},
    {CUnitWindow::kReorganiseButton, "gfx\\interface\\button_reorg.bmp", 0},
    {CUnitWindow::kUnloadButton, "gfx\\interface\\button_unload.bmp", 'u'},
    {CUnitWindow::kShipLoadButton, "gfx\\interface\\button_unload.bmp", 'l'},
    {CUnitWindow::kParatrooperLoadButton, "gfx\\interface\\button_paratrooper.bmp", 0},
    {CUnitWindow::kParatrooperDropButton, "gfx\\interface\\button_paratrooper.bmp", 0},
    {CUnitWindow::kScorchedEarthButton, "gfx\\interface\\button_scorched_earth.bmp", 0},
    {CUnitWindow::kStandGroundButton, "gfx\\interface\\button_victory_or_wallhalla.bmp", 0},
    {CUnitWindow::kReturnButton, "gfx\\interface\\button_return.bmp", 0},
    {CUnitWindow::kSendButton, "gfx\\interface\\button_send.bmp", 0},
    {CUnitWindow::kKillsButton, "gfx\\interface\\button_kills.bmp", 0},
    {CUnitWindow::kPrioritiseButton, "gfx\\interface\\button_prioritized.bmp", 0},
    {CUnitWindow::kReinforceButton, "gfx\\interface\\button_reinforce2.bmp", 0},
    {CUnitWindow::kUpgradeButton, "gfx\\interface\\button_upgrade.bmp", 0},
    {CUnitWindow::kOffensiveButton, "gfx\\interface\\button_offensive.bmp", 0},
};

struct SIconPicture {
    CUnitWindow::EIcon icon;
    const char* picture;
    int frames;
    bool solid;
    // Null leaves the picture with the colours it was loaded with.
    const char* palette;
};
// The frame counts bind DrawIconRow, which picks frame 0 or 1 for the HQ and supply icons, 1 for
// fuel and 0 to 3 for attrition. A picture with fewer frames needs that choice changed too.
constexpr SIconPicture kIconPictures[] = {
    {CUnitWindow::kHQIcon, "gfx\\interface\\hq_symbol.bmp", 2, true, nullptr},
    {CUnitWindow::kSupplyIcon, "gfx\\interface\\supply_symbol.bmp", 2, true, nullptr},
    {CUnitWindow::kDigInIcon, "gfx\\interface\\digin.bmp", 1, true, nullptr},
    {CUnitWindow::kDisorganisedIcon, "gfx\\interface\\icon_disorganized.bmp", 1, true, nullptr},
    {CUnitWindow::kLockedIcon, "gfx\\interface\\icon_locked.bmp", 1, true, nullptr},
    {CUnitWindow::kFuelIcon, "gfx\\interface\\oil_no_oil.bmp", 2, false, "oil_no_oil_palette.bmp"},
    {CUnitWindow::kTroopsAboardIcon, "gfx\\interface\\soldiers_on_boat.bmp", 1, false, nullptr},
    {CUnitWindow::kPlanesAboardIcon, "gfx\\interface\\plane_on_boat.bmp", 1, false, nullptr},
    {CUnitWindow::kAttritionIcon, "gfx\\interface\\atrition.bmp", 4, false, "hand.bmp"},
    {CUnitWindow::kPrioritisedIcon, "gfx\\interface\\prioritized.bmp", 1, false, nullptr},
    {CUnitWindow::kReinforceIcon, "gfx\\interface\\reinforce.bmp", 1, false, nullptr},
    {CUnitWindow::kUpgradeIcon, "gfx\\interface\\upgrade.bmp", 1, false, nullptr},
};

// Adds up what the callable answers for the unit's divisions; a unit without divisions gives 0.
// The pointers are followed unchecked, so the list must hold no null.
template <class F>
float SumDivisions(const CVQUnit& unit, F&& value) {
    float sum = 0.0f;
    for (const auto& division : unit.m_divisions) sum += value(*division);
    return sum;
}

uint32_t Black() { return CVideo::MapColour(0, 0, 0); }

// Answers whether the list holds a running combat and, when asked, collects those it finds. It
// goes on after the first hit because the caller may want them all, and it appends without
// clearing, so RebuildCombatRows can gather two lists in one vector. Pass null to get the answer
// alone.
bool HasActiveCombats(const CList<CVQCombat*>& combats, std::vector<CVQCombat*>* active) {
    bool any = false;
    for (auto* node = combats.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->IsActive()) continue;
        any = true;
        if (active) active->push_back(node->value);
    }
    return any;
}

}  // namespace

// Builds what does not depend on a unit: the lists, the name box, pictures and buttons. The parts
// that belong to one unit, such as leader button, flag, province row and list rows, come with
// Open.
CUnitWindow::CUnitWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_divisionList(std::make_unique<CNewListBox>(kListWidth, kDivisionListHeight, 0)),
      m_combatList(std::make_unique<CNewListBox>(kListWidth, kCombatListHeight, 0)) {
    m_nameBox = std::make_unique<CEditBox>(72, 128, kNameBoxWidth, kNameLength, &g_font14Bold, g_backBuffer, nullptr);
    m_nameBox->SetTextColour(Black());
    m_background = Picture("gfx\\interface\\bg_unit.bmp");
    m_extraBackground = Picture("gfx\\interface\\bg_unit_extra.bmp");
    for (const SButtonPicture& entry : kButtonPictures) {
        auto& button = m_buttons[entry.button];
        button = Button(entry.picture);
        if (button && entry.hotKey) button->SetHotKey(entry.hotKey);
    }
    for (const SIconPicture& entry : kIconPictures) {
        auto& icon = m_icons[entry.icon];
        icon = Picture(entry.picture, entry.frames, entry.solid);
        if (entry.palette) ApplyPalette(icon.get(), entry.palette);
    }
    m_supplyMeter = Picture("gfx\\interface\\supply_meter.bmp", kMeterFrames);
    m_fuelMeter = Picture("gfx\\interface\\supply_oil_meter.bmp", kMeterFrames);
    m_supplyDisplay = Picture("gfx\\interface\\supply_display.bmp");
    m_fuelDisplay = Picture("gfx\\interface\\oil_display.bmp");
    m_clockIcon = Picture("gfx\\interface\\clock_symbol.bmp");
}

// The leader button is held by a plain pointer, because SetPictureButton takes the pointer's
// address to replace it. The window therefore has to delete it itself.
CUnitWindow::~CUnitWindow() { delete m_leaderButton; }

// The window keeps the unit's identity, not its address, and looks it up afresh for each use. A
// unit can die while the window is open, so callers must be ready for null.
CVQUnit* CUnitWindow::FindUnit() const { return CVQUnit::Find(m_unit); }

// True while the name box has the focus, that is, while the player may be in the middle of typing
// the name that Close compares and posts.
bool CUnitWindow::SuppressForwardBack() { return m_nameBox->IsFocused(); }

// Makes the portrait button and notes whose it is, by address and by identity, for IsNewLeader to
// compare. The button is parked at once and comes into view when Draw places it.
void CUnitWindow::ShowLeader(const CVQLeader& leader) {
    SetPictureButton(&m_leaderButton, leader.m_picture.c_str());
    if (m_leaderButton) m_leaderButton->SetPosition(kParked, kParked);
    m_shownLeader = &leader;
    m_shownLeaderId = leader.GetID();
}

// Identity decides as long as there is one: the same leader at another address is not new. Leaders
// with a null identity cannot be told apart that way, so for them the address decides. The stored
// pointer is compared here, not followed.
bool CUnitWindow::IsNewLeader(const CVQLeader& leader) const {
    if (leader.GetID() != m_shownLeaderId) return true;
    return leader.GetID().IsNull() && &leader != m_shownLeader;
}

// Shows the controller's flag for the player's own unit under another's command, and the owner's
// flag in all other cases. If the player is country 5, a unit owned by 5 and commanded by 7 shows
// flag 7, and so does a unit owned by 7 and commanded by 5.
void CUnitWindow::LoadFlag(const CVQUnit& unit) {
    const CVQPlayer* player = GetOwner();
    const bool commanded = unit.m_controller != CVQUnit::kNoController;
    const bool playersOwn = player && unit.m_owner == player->GetIndex();
    m_flag = Flag(playersOwn && commanded ? unit.m_controller : unit.m_owner, true);
}

// The picture depends on the kind of unit, so this must run whenever the window turns to another
// unit. The new button takes the old one's slot and gets its place at the next Draw.
void CUnitWindow::ReplaceStandGroundButton(const CVQUnit& unit) {
    m_buttons[kStandGroundButton] = Button(unit.IsFleet() ? kNavalStandGround : kStandGround);
}

void CUnitWindow::DeleteOrderPanels() {
    for (auto& panel : m_orderPanels) panel.reset();
}

void CUnitWindow::Open() {
    CVQPlayer* player = GetOwner();
    // 1. An empty selection shows no side window.
    if (!player || player->GetSelection().IsEmpty()) {
        if (player) player->ShowWindow(0);
        return;
    }
    // 2.-4.
    DeselectMapProvince();
    CVQUnit* unit = player->GetSelection().GetHead();
    // Must come before the two rebuilds, which find their unit through m_unit and would otherwise
    // list the former one.
    m_unit = unit->GetID();
    RebuildDivisionRows();
    RebuildCombatRows();
    // 5.-8.
    ShowLeader(LeaderOf(*unit));
    LoadFlag(*unit);
    // Drops the text and focus left from the unit shown before, so that Close later compares the
    // new unit's name with what was typed for this unit.
    m_nameBox->Clear();
    m_nameBox->SetFocused(false);
    m_nameBox->SetText(unit->GetName());
    ReplaceStandGroundButton(*unit);
    // 9.-11.
    m_orderPanelPosition = CPoint(72, 168);
    m_provinceRow = std::make_unique<CIWProvSlot>(unit->GetLocation(), false);
    DeleteOrderPanels();
}

// Closing is the moment a new name takes effect. The name is not written to the unit here but
// posted as an event, and the order panels go whether or not the unit still exists.
void CUnitWindow::Close() {
    const CVQUnit* unit = FindUnit();
    // A client renames only its own country's units: the host refuses any other.
    const CVQPlayer* player = GetOwner();
    // False for a unit that is gone. The authoritative side may rename units of other countries as
    // well.
    const bool mayRename = unit && ((player && unit->m_owner == player->GetIndex()) || IsAuthoritative());
    // The comparison ignores case, so changing "Alpha" to "ALPHA" posts nothing.
    if (mayRename && !EqualNoCase(m_nameBox->GetText().c_str(), unit->GetName())) {
        auto rename = std::make_unique<CVQRecordEvent>(_CVQEVT_RENAME_OBJECT_, CVQID(kIdTypeCountry, unit->m_owner));
        rename->SetID(Rec::kRenameObject, m_unit).SetText(Rec::kRenameText, Rec::kRenameTextField, m_nameBox->GetText());
        CVQEvent::PostBroadcast(std::move(rename));
    }
    DeleteOrderPanels();
}

void CUnitWindow::Forward() { Step(true); }

void CUnitWindow::Back() { Step(false); }

// Moves to the next or previous unit of the player's list by making it the sole selection and
// showing this window again. The selection must change first, since Open takes its unit from the
// selection's head.
void CUnitWindow::Step(bool forward) {
    CVQPlayer* player = GetOwner();
    CVQUnit* shown = FindUnit();
    if (!player || !shown) return;
    std::vector<CVQUnit*> units;
    for (auto* node = player->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) units.push_back(node->value);
    const auto at = std::find(units.begin(), units.end(), shown);
    // A unit missing from the player's list, for instance one of another country, has no
    // neighbours to step to.
    if (at == units.end()) return;
    const size_t index = static_cast<size_t>(at - units.begin());
    const size_t count = units.size();
    // Wraps at both ends. With 4 units, forward from index 3 gives 4 % 4 = 0, and back from 0
    // gives (0 + 4 - 1) % 4 = 3. The count is added before subtracting because the index is
    // unsigned and 0 - 1 would wrap to a huge number. A single unit leads back to itself.
    CVQUnit* chosen = units[forward ? (index + 1) % count : (index + count - 1) % count];
    player->GetSelection().Clear();
    player->SelectUnit(chosen);
    player->ShowWindow(kWindowNumber);
}

// Opens a panel that orders the whole selection, which it borrows from the player; the unit shown
// merely decides the kind of panel. CreateOwnOrderPanel is the variant for the shown unit alone.
void CUnitWindow::CreateOrderPanel(int province) {
    const CVQUnit* unit = FindUnit();
    if (!unit) return;
    CVQPlayer* player = GetOwner();
    if (!player) return;
    m_orderPanelPosition = CPoint(g_mousePos.x - 100, g_mousePos.y);
    // Must agree with the choice inside MakeOrderPanel (air, naval, army for the rest), as the
    // slot is picked here and the panel's class there.
    const int kind = unit->IsAir() ? kAirPanel : unit->IsFleet() ? kNavalPanel : kArmyPanel;
    auto& slot = m_orderPanels[static_cast<size_t>(kind)];
    // The old panel gives back its map mode before the new one saves the current one.
    slot.reset();
    slot = MakeOrderPanel(*unit, &player->GetSelection(), province);
}

void CUnitWindow::CreateOwnOrderPanel() {
    const CVQUnit* unit = FindUnit();
    if (!unit) return;
    m_orderPanelPosition = CPoint(g_mousePos.x - 100, g_mousePos.y);
    const int kind = unit->IsAir() ? kAirPanel : unit->IsFleet() ? kNavalPanel : kArmyPanel;
    auto& slot = m_orderPanels[static_cast<size_t>(kind)];
    slot.reset();
    // The panel starts with no unit list, so OrderSingleUnit has to follow before it is used. It
    // is bound to the unit's identity and stays with that unit when the selection changes.
    slot = MakeOrderPanel(*unit, nullptr, 0);
    slot->OrderSingleUnit(unit->GetID());
}

bool CUnitWindow::HitTestOrderPanel(int x, int y) const {
    for (int kind : {kAirPanel, kNavalPanel, kArmyPanel})
        if (CIWUnitOrder* panel = GetOrderPanel(kind); panel && panel->HitTestPixel(x, y)) return true;
    return false;
}

void CUnitWindow::RebuildDivisionRows() {
    // Emptied before the lookup, so a unit that is gone leaves no rows behind.
    m_divisionList->RemoveAll();
    CVQUnit* unit = FindUnit();
    if (!unit) return;
    // The sorting is done on a list of pointers, which leaves the unit's own order of divisions as
    // it is. Army types 3, 7, 3 come out as 7, 3, 3, with the two 3s in their former order.
    std::vector<const CDivision*> order;
    for (const auto& division : unit->m_divisions) order.push_back(division.get());
    if (unit->IsArmy()) {
        // By type from 31 down to 0, each type in the unit's order.
        std::stable_sort(order.begin(), order.end(),
                         [](const CDivision* a, const CDivision* b) { return a->m_type > b->m_type; });
    } else {
        // Largest ship class first; equal classes keep the unit's order.
        std::stable_sort(order.begin(), order.end(), [](const CDivision* a, const CDivision* b) {
            return a->GetShipSizeClass() > b->GetShipSizeClass();
        });
    }
    for (const CDivision* division : order) m_divisionList->AddTail(new CIWDivisionSlot(*division, this));
    m_divisionList->ScrollToFraction(0.0f);
}

// Lists running battles first, then running bombardments. The number of rows steers the layout in
// Draw: none shows the province row, one shows the list in place, two or more push the lower part
// of the window down.
void CUnitWindow::RebuildCombatRows() {
    m_combatList->RemoveAll();
    const CVQUnit* unit = FindUnit();
    if (!unit) return;
    std::vector<CVQCombat*> active;
    HasActiveCombats(unit->m_battles, &active);
    HasActiveCombats(unit->m_bombardments, &active);
    for (const CVQCombat* battle : active) m_combatList->AddTail(new CIWCombatInfoSlot(*battle));
    m_combatList->ScrollToFraction(0.0f);
}

// ---- Drawing

void CUnitWindow::ParkAll() {
    // Draw calls this first and then places what the unit needs. What is left out of a frame thus
    // stays out of view instead of lingering where the last frame put it.
    for (auto& button : m_buttons) Park(button.get());
    for (auto& icon : m_icons) Park(icon.get());
    for (CSprite* sprite : {m_supplyMeter.get(), m_fuelMeter.get(), m_supplyDisplay.get(), m_fuelDisplay.get(),
                            m_clockIcon.get(), m_background.get(), m_extraBackground.get(), m_flag.get(),
                            static_cast<CSprite*>(m_leaderButton)})
        Park(sprite);
    // The transport and composition areas are set for fleets alone, so without this an army shown
    // after a fleet would keep the fleet's areas.
    m_efficiencyArea = m_transportArea = m_compositionArea = SArea();
    m_divisionList->SetPosition(kParked, kParked);
    m_combatList->SetPosition(kParked, kParked);
    if (m_provinceRow) {
        m_provinceRow->SetPosition(kParked, kParked);
        m_provinceRow->Park();
    }
}

int CUnitWindow::Draw(int) {
    CInformationWindow::Draw(0);
    ParkAll();
    m_divisionLine.clear();
    m_supplyLine.clear();
    CVQUnit* unit = FindUnit();
    // Stands after ParkAll on purpose: when the unit is gone, the elements are already out of the
    // way.
    if (!unit || unit->m_deleted || !g_backBuffer) return 0;
    Place(m_background.get(), 16, 112);
    Place(m_leaderButton, 24, 128);
    // The clock shows while the leader is still on his way; it goes in the very hour of his
    // arrival.
    if (GetCurrentDate().GetTotalHours() < unit->m_leaderArrival.GetTotalHours()) Place(m_clockIcon.get(), 16, 151);
    // The box was given the back buffer that existed when the window was made, so it is handed the
    // current one before drawing.
    m_nameBox->SetTarget(g_backBuffer);
    m_nameBox->SetRectangle(72, 128, kNameBoxWidth);
    m_nameBox->Draw(0);
    DrawLines(*unit);
    DrawIconRow(*unit);
    // 14. The province row, or the battles with the rows below moved down when two or more show.
    const bool anyCombat = m_combatList->GetCount() > 0;
    // Must be set before DrawSupply and the division list, which both add it to their y positions.
    m_offset = m_combatList->GetCount() > 1 ? kCombatOffset : 0;
    if (!anyCombat && m_provinceRow) {
        m_provinceRow->SetPosition(24, 232);
        m_provinceRow->Draw(0);
    } else if (anyCombat) {
        m_combatList->SetPosition(16, 208);
        m_combatList->Draw(0);
        if (m_offset) Place(m_extraBackground.get(), 16, 280);
    }
    DrawSupply(*unit);
    // 18. The division list, shorter when moved down.
    const int height = m_offset ? kShortDivisionListHeight : kDivisionListHeight;
    if (m_divisionList->GetHeight() != height) {
        auto resized = std::make_unique<CNewListBox>(kListWidth, height, 0);
        // The row objects themselves move to the new list, so this address still identifies the
        // top row afterwards. The scrolling below stops at that row, or at the end of the list if
        // a taller list cannot scroll that far. Null leaves the new list at its top.
        const CNewListBoxEntry* firstShown = m_divisionList->GetFirstVisibleRow();
        while (auto* node = m_divisionList->GetHeadNode()) {
            CNewListBoxEntry* row = node->value;
            m_divisionList->RemoveAt(node);
            if (row) resized->AddTail(row);
        }
        // The player's place in the list stays when a battle moves the list.
        resized->ScrollToFraction(0.0f);
        while (firstShown && resized->GetFirstVisibleRow() != firstShown && resized->CanScrollDown()) resized->ScrollDown();
        // By now the old list has given up its rows, so replacing it does not touch them.
        m_divisionList = std::move(resized);
    }
    m_divisionList->SetPosition(16, 280 + m_offset);
    m_divisionList->Draw(0);
    DrawBottomButtons(*unit);
    // 20. The order panels.
    for (int kind : {kAirPanel, kArmyPanel, kNavalPanel})
        if (CIWUnitOrder* panel = GetOrderPanel(kind)) {
            panel->SetPosition(m_orderPanelPosition.x, m_orderPanelPosition.y);
            panel->Draw(0);
        }
    // 21. The ground orders of armies and fleets, last: a panel opened low never hides them.
    if (unit->IsArmy()) {
        Place(GetButton(kScorchedEarthButton), 8, 610);
        Place(GetButton(kStandGroundButton), 48, 610);
    } else if (unit->IsFleet()) {
        Place(GetButton(kStandGroundButton), 8, 610);
    }
    return 0;
}

void CUnitWindow::DrawLines(const CVQUnit& unit) {
    // Needed for the call to LeaderOf, the one use made of it here.
    CVQUnit& shown = const_cast<CVQUnit&>(unit);
    const uint32_t black = Black();
    // 5. The leader line.
    const CVQLeader& leader = LeaderOf(shown);
    const std::string leaderLine = FormatText("%s %s", GetRankName(leader.m_kind, leader.m_rank), leader.m_name);
    const SImageRect leaderClip{0, 0, 232, 768};
    g_font14.DrawLeft(leaderLine.c_str(), 72, 142, g_backBuffer, black, &leaderClip);
    // 6. The division line, in red above the effective commander's limit.
    const char* key = unit.IsArmy() ? "MUW_DIV" : unit.IsFleet() ? "NUW_DIV" : "AUW_DIV";
    const int divisions = static_cast<int>(unit.m_divisions.size());
    const std::string count = FormatText(g_text.Lookup(key), divisions);
    // A count equal to the limit stays black: with a limit of 4, 4 divisions are plain and 5 are
    // red. The closing code in the line's format ends the colour before the bracket.
    const char* prefix = divisions > unit.GetCommander().GetCommandLimit() ? "\xA7R" : "";
    // The bracket shows the total strength but the average organisation, both without decimals.
    const float strength = SumDivisions(unit, [](const CDivision& d) { return d.m_strength; });
    m_divisionLine = FormatText("%s%s\xA7\xA7 (%.f/%.f)", prefix, count, strength, unit.GetAverageOrganisation());
    g_font14.DrawLeft(m_divisionLine.c_str(), 72, 154, g_backBuffer, black, nullptr);
    // 7. A fleet's cargo and composition.
    if (unit.IsFleet()) {
        const std::string cargo =
            FormatText(g_text.Lookup("NIWNTP"), unit.CountCarriedDivisions(), unit.CountDivisionsOfType(kTransportType));
        g_font14.DrawLeft(cargo.c_str(), 24, 184, g_backBuffer, black, nullptr);
        int capitals = 0;
        int screens = 0;
        CountCapitalsAndScreens(unit, capitals, screens);
        g_font14.DrawLeft(FormatText("%d/%d", capitals, screens).c_str(), 24, 196, g_backBuffer, black, nullptr);
        // These rectangles lie over the two text lines just drawn and must move with them.
        m_transportArea = SArea{24, 184, 72, 196};
        m_compositionArea = SArea{24, 196, 72, 208};
    }
    // 8. The speed where the unit stands or first steps.
    const int province = unit.HasPath() ? unit.GetNextPathProvince() : unit.GetLocation();
    float speed = unit.GetSpeedInProvince(province);
    // Changes the figure shown, not the unit: an army speed of 3 reads 4.0.
    if (unit.IsArmy()) speed /= 0.75f;
    const std::string speedLine = FormatText("%.1f %s", speed, g_text.Lookup(unit.IsFleet() ? "KNT" : "KMH"));
    // Armies use the line at 184, which fleets fill with their cargo; fleets and air units show
    // their speed lower down.
    g_font14.DrawLeft(speedLine.c_str(), 24, unit.IsArmy() ? 184 : 218, g_backBuffer, black, nullptr);
    // 9.-11. The order button, the mission and the arrival.
    Place(GetButton(kOrderButton), 72, 168);
    const SImageRect missionClip{0, 0, 232, 768};
    g_font14Bold.DrawLeft(ShownMission(unit).GetStatusText(unit).c_str(), 74, 172, g_backBuffer, black, &missionClip);
    if (unit.HasPath() && !unit.IsInCombat() && !unit.IsInBombardment()) {
        const std::string arrival = FormatText(g_text.Lookup("DEV_READY"), FormattedDate(unit.GetArrivalDate()));
        g_font14.DrawRightAligned(arrival.c_str(), 232, 204, g_backBuffer, black, nullptr);
    }
    // 13. The supply line.
    const CVQCountry* owner = GetCountry(unit.m_owner);
    const CProvince* location = unit.GetProvince();
    if (unit.IsArmy()) {
        // The answer is used as the id of the supplying province, whatever the method's name
        // suggests. Zero or less, or an army without a location, ends in the out-of-supply text.
        const int source = location ? location->GetSupplyDistance(owner) : -1;
        const CProvince* supplier = source > 0 ? GetProvince(source) : nullptr;
        m_supplyLine = supplier ? FormatText(g_text.Lookup("SUPPLIED_FROM"), supplier->GetName())
                                : std::string(g_text.Lookup("SUPPLY_OUT"));
    } else {
        const CProvince* base = GetProvince(unit.m_base);
        const bool air = unit.IsAir();
        // An air unit gets its base line even when the base is not found, with an empty name. A
        // fleet needs a base with a port, or it counts as out of supply.
        if (air || (base && base->HasPort())) {
            const char* basedKey = air ? "UNITBASED" : "BASED_IN";
            // The range is scaled by 100 for display, so 2.5 reads as 250.
            const float range = (air ? unit.GetAirRange() : unit.GetNavalRange(1)) * 100.0f;
            m_supplyLine = FormatText("%s %s", FormatText(g_text.Lookup(basedKey), base ? base->GetName() : ""),
                                      FormatText(g_text.Lookup("UNITRANGE"), range));
        } else {
            m_supplyLine = g_text.Lookup("SUPPLY_OUT");
        }
    }
    g_font14.DrawRightAligned(m_supplyLine.c_str(), 240, 216, g_backBuffer, black, nullptr);
}

void CUnitWindow::DrawIconRow(const CVQUnit& unit) {
    CVQUnit& shown = const_cast<CVQUnit&>(unit);
    int x = 72;
    // Draws an icon and moves x on by its width, so the row has no gaps: an icon 20 pixels wide at
    // 72 puts the next at 92. The order of the calls below is the order from left to right.
    auto show = [&x](CSprite* icon, int frame) {
        if (!icon) return;
        icon->SetFrame(frame);
        icon->MoveAndDraw(x, 192);
        x += icon->GetFrameWidth();
    };
    if (unit.CountDivisionsOfType(kHQType) > 0) show(GetIcon(kHQIcon), LeaderOf(shown).m_rank < 2 ? 0 : 1);
    show(GetIcon(kSupplyIcon), unit.IsSupplied() ? 0 : 1);
    if (unit.IsArmy() && unit.m_digIn > 0) show(GetIcon(kDigInIcon), 0);
    if (!unit.IsAttackDelayOver()) show(GetIcon(kDisorganisedIcon), 0);
    if (unit.HasLockedDivision()) show(GetIcon(kLockedIcon), 0);
    // Frame 1 is fixed because the icon appears solely when a division is out of fuel.
    if (unit.HasDivisionOutOfFuel()) show(GetIcon(kFuelIcon), 1);
    if (unit.IsFleet() && unit.CountCarriedArmies() > 0) show(GetIcon(kTroopsAboardIcon), 0);
    const bool carriesAir = std::any_of(unit.m_carried.begin(), unit.m_carried.end(),
                                        [](const CVQUnit* carried) { return carried && carried->IsAir(); });
    if (unit.IsFleet() && carriesAir) show(GetIcon(kPlanesAboardIcon), 0);
    if (const CProvince* province = unit.GetProvince()) {
        const float attrition = province->GetAverageDivisionModifier(&unit);
        // The limits belong to the lower step: 0.25 gives frame 0, 0.3 gives 1, 1.0 gives 2 and
        // 1.2 gives 3. Zero shows no icon.
        if (attrition > 0.0f)
            show(GetIcon(kAttritionIcon), attrition > 1.0f ? 3 : attrition > 0.5f ? 2 : attrition > 0.25f ? 1 : 0);
    }
    if (unit.m_prioritized) show(GetIcon(kPrioritisedIcon), 0);
    // This icon and the next mark what is switched off, so they appear when the flag is false.
    if (!unit.m_canReinforce) show(GetIcon(kReinforceIcon), 0);
    if (!unit.m_canUpgrade) show(GetIcon(kUpgradeIcon), 0);
}

void CUnitWindow::DrawSupply(const CVQUnit& unit) {
    const uint32_t black = Black();
    const float maxSupplies = unit.GetTotalMaxSupplyStock();
    // A unit that can hold no supplies shows no meter, which also keeps the division below from
    // dividing by zero. Fuel follows the same rule.
    if (maxSupplies > 0.0f) {
        Place(m_supplyDisplay.get(), 25, 260 + m_offset);
        // MeterFrame takes a percentage: 30 of 120 supplies is passed as 25.
        if (m_supplyMeter) m_supplyMeter->SetFrame(MeterFrame(100.0f * unit.GetTotalSupplies() / maxSupplies));
        Place(m_supplyMeter.get(), 45, 264 + m_offset);
    }
    const float maxFuel = unit.GetTotalMaxOilStock();
    if (maxFuel > 0.0f) {
        Place(m_fuelDisplay.get(), 95, 260 + m_offset);
        if (m_fuelMeter) m_fuelMeter->SetFrame(MeterFrame(100.0f * unit.GetTotalOil() / maxFuel));
        Place(m_fuelMeter.get(), 110, 264 + m_offset);
    }
    const std::string efficiency = FormatText(g_text.Lookup("ESE_TXT2"), unit.GetSupplyEfficiency() * 100.0f);
    g_font14.DrawRightAligned(efficiency.c_str(), 235, 260 + m_offset, g_backBuffer, black, nullptr);
    m_efficiencyArea = SArea{135, 258 + m_offset, 240, 274 + m_offset};
}

void CUnitWindow::PlaceBottom(EButton button, int x, int y) { Place(GetButton(button), x, y); }

void CUnitWindow::DrawBottomButtons(const CVQUnit& unit) {
    // The row fills from the right, 40 pixels per button, so a missing button leaves no gap. An
    // army in its own country's port has reorganise at 208, ship load at 168 and offensive at 128,
    // unless it is all paratroopers.
    int x = 208;
    constexpr int y = 575;
    bool reorganise = true;
    // 1. A fleet with armies aboard unloads; a carrier of armies is not reorganised.
    if (unit.IsFleet() && unit.CountCarriedArmies() > 0) {
        PlaceBottom(kUnloadButton, x, y);
        x -= 40;
        reorganise = false;
    }
    // Air units get no unload button here; theirs is the drop button further down.
    if (unit.IsAir() && unit.CountCarriedArmies() > 0) reorganise = false;
    // 2. Sending the unit to the province's controller, or returning it to its owner.
    const CProvince* location = unit.GetProvince();
    if (!ControlledByAnother(unit)) {
        const CVQCountry* holder = location ? location->GetController() : nullptr;
        const bool awayFromBase = unit.IsAir() && unit.GetLocation() != unit.m_base;
        // Has a fixed place on the lower row and so does not move x. It needs a province
        // controlled by a country other than the unit's owner, and an air unit must also be at its
        // base.
        if (holder && holder->GetIndex() != unit.m_owner && !awayFromBase) PlaceBottom(kSendButton, 168, 610);
        if (reorganise) {
            PlaceBottom(kReorganiseButton, x, y);
            x -= 40;
        }
    } else {
        PlaceBottom(kReturnButton, x, y);
        Place(m_flag.get(), x, 615);
        x -= 40;
    }
    // 3. Paratroopers load; an air unit with armies aboard drops them.
    if (AllParatroopers(unit)) {
        PlaceBottom(kParatrooperLoadButton, x, y);
        x -= 40;
    } else if (unit.IsAir() && unit.CountCarriedArmies() > 0) {
        PlaceBottom(kParatrooperDropButton, x, y);
        x -= 40;
    }
    // 4.-6.
    if (unit.IsArmy() && location && location->HasPort()) {
        PlaceBottom(kShipLoadButton, x, y);
        x -= 40;
    }
    if (unit.IsArmy()) {
        PlaceBottom(kOffensiveButton, x, y);
        x -= 40;
    }
    // The last button of the row, so x need not move on.
    if (unit.IsFleet()) PlaceBottom(kKillsButton, x, y);
    // The left-hand buttons.
    if (unit.m_canReinforce || unit.m_canUpgrade) {
        PlaceBottom(kPrioritiseButton, 8, y);
        PlaceBottom(kReinforceButton, 48, y);
        PlaceBottom(kUpgradeButton, 88, y);
    } else {
        PlaceBottom(kReinforceButton, 8, y);
        PlaceBottom(kUpgradeButton, 48, y);
    }
}
