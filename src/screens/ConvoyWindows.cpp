// The convoy window, its rows, the creation dialog and the edit window. They read convoys and
// areas of the running game and change nothing themselves: every change is a convoy request to
// the host-side servers (ships 251-254, goods 336-340, deletion 341) or the creation request.
#include "screens/ConvoyWindows.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Convoy.h"
#include "military/ConvoyRoutes.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <algorithm>

using namespace unit_window;

namespace {

constexpr int kShiftShipCount = 5;
constexpr size_t kPortListSize = 16284;
// Counts the names alone, not the separators between them, so the finished text is longer than
// this and still gets the cut at kPortListSize.
constexpr size_t kPortListNameBudget = 10000;
// An area of 25 provinces gets one line per name, one of 26 a comma-separated list.
constexpr int kPortListLineLimit = 26;
constexpr size_t kShippingTextSize = 8192;
constexpr size_t kRollOverTextSize = 5120;
constexpr int kTransportKind = 0;
constexpr int kEscortKind = 1;

// The order is shared: ShipButtons, kShipEvents and the available counts in HandleShipButtons are
// all indexed by it, so a change here must be made in each of them.
enum EShipButton { kPlusEscorts = 0, kMinusEscorts = 1, kPlusTransports = 2, kMinusTransports = 3 };
constexpr uint16_t kShipEvents[4] = {_CVQEVT_ADD_ESCORTS_, _CVQEVT_REM_ESCORTS_, _CVQEVT_ADD_TRANSPORTS_,
                                     _CVQEVT_REM_TRANSPORTS_};
// The goods boxes in their order, with their toggle events, text keys and stock indices.
struct SGood {
    uint16_t toggle;
    const char* key;
    int resource;
};
// The index of a row is also the index into the check boxes, the carried flags, m_carried and
// m_available. UpdateAmounts fills m_available with literal numbers, so reordering the rows means
// renumbering there.
constexpr SGood kGoodRows[CConvoyInfoWindow::kGoods] = {
    {_CVQEVT_CONVOY_TOGGLE_OIL_, "RESOURCE_OIL", kResourceOil},
    {_CVQEVT_CONVOY_TOGGLE_RARE_MATERIALS_, "RESOURCE_RARE_MATERIALS", kResourceRareMaterials},
    {_CVQEVT_CONVOY_TOGGLE_ENERGY_, "RESOURCE_ENERGY", kResourceEnergy},
    {_CVQEVT_CONVOY_TOGGLE_METAL_, "RESOURCE_METAL", kResourceMetal},
    {_CVQEVT_CONVOY_TOGGLE_SUPPLIES_, "RESOURCE_SUPPLY", kResourceSupplies},
};
// Same order as boxY and the labels in CConvoyWindow::Draw: resource, supply, upkeep.
constexpr int kSettingsBoxes[3] = {kSettingsAutoResourceConvoys, kSettingsAutoSupplyConvoys, kSettingsAutoConvoyUpkeep};

CFont* Font14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }
// Rows and windows keep an identity and look the convoy up at each use, because it can disappear
// between two events. Null covers both an unknown identity and an object that is not a convoy.
CConvoy* FindConvoy(const CVQID& id) { return dynamic_cast<CConvoy*>(LookupDynamicObject(id)); }
const CProvince* ProvinceOf(int id) { return ::GetProvince(id); }

std::unique_ptr<CVQGenericButton> TextButton(const char* key, int width) {
    auto button = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    button->Build(g_text.Lookup(key), Font14Bold(), width);
    return button;
}

std::array<std::unique_ptr<CVQBtn>, 4> ShipButtons() {
    return {Button("gfx\\interface\\button area\\btn_plus_small.bmp"),
            Button("gfx\\interface\\button area\\btn_minus_small.bmp"),
            Button("gfx\\interface\\button area\\btn_plus_small.bmp"),
            Button("gfx\\interface\\button area\\btn_minus_Small.bmp")};
}


// The right and lower edges lie outside: a sprite at 100 with a width of 50 covers 100 to 149.
bool Inside(const CSprite& sprite, int x, int y) {
    const CPoint at = sprite.GetPosition();
    return x >= at.x && y >= at.y && x < at.x + sprite.GetFrameWidth() && y < at.y + sprite.GetFrameHeight();
}

// A click outside a window's picture that nothing took.
bool ReleaseOutside(const CSprite& sprite, CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return false;
    const CPoint at = EventPosition(event);
    return !Inside(sprite, at.x, at.y);
}

bool MouseClickOver(const CSprite& sprite, CVQEvent* event) {
    // Takes the press as well as the release; the windows use it to swallow clicks on their own
    // background, which would otherwise reach what lies beneath.
    if (!event || (event->GetType() != _CVQEVT_MOUSELBUP_ && event->GetType() != _CVQEVT_MOUSELBDOWN_)) return false;
    const CPoint at = EventPosition(event);
    return Inside(sprite, at.x, at.y);
}

// Enables the four ship buttons and disables those with nothing to move; then offers the event
// in the order plus escorts, minus escorts, plus transports, minus transports and posts the
// request of a clicked one.
int HandleShipButtons(std::array<std::unique_ptr<CVQBtn>, 4>& buttons, const CConvoy& convoy, CVQEvent* event,
                      bool shiftCounts) {
    const CVQCountry* player = g_player;
    const int freeEscorts = player ? static_cast<int>(player->escorts) : 0;
    const int freeTransports = player ? static_cast<int>(player->transports) : 0;
    // Adding draws on the player's free ships, removing on those already in the convoy. With 0
    // free escorts the plus button is disabled while minus still works for a convoy that has some.
    const int available[4] = {freeEscorts, convoy.m_escorts, freeTransports, convoy.m_transports};
    int answer = kEventNotHandled;
    for (int i = 0; i < 4; ++i) {
        CVQBtn* button = buttons[static_cast<size_t>(i)].get();
        if (!button) continue;
        // Enabled anew at each event, so a button disabled earlier comes back once there are ships
        // to move.
        button->Enable();
        if (available[i] < 1) button->Disable();
        // Once a button has answered, the loop goes on only to set the state of the remaining
        // ones; they no longer see the event.
        if (answer != kEventNotHandled) continue;
        answer = button->HandleEvent(event);
        if (button->WasClicked())
            PostConvoyRequest(kShipEvents[i], convoy.GetID(), shiftCounts ? ShipRequestCount(available[i]) : 1);
    }
    return answer;
}

// The port that stands for an area in the creation lists. When the lookup leads to the player's
// capital, the area's own main province is taken instead. 0 means no main province was found; Fill
// lets no 0 into its rows.
int PortProvinceOf(const CVQOwnerArea& area, const CVQCountry& player) {
    const CProvince* main = ProvinceOf(area.GetMainProvince());
    if (!main) return 0;
    const int port = main->GetAreaMainProvince();
    return port == player.GetCapitalProvince() ? area.GetMainProvince() : port;
}

bool HasPort(int province) {
    const CProvince* p = ProvinceOf(province);
    return p && p->HasPort();
}

// A convoy of the player in the area's list (0 starting there, 1 ending there) whose shipping
// from home is as asked.
bool HasConvoy(const CVQOwnerArea& area, int list, const CVQCountry& player, bool fromHome) {
    // The direction is part of the match, so a convoy bringing goods home does not count where one
    // shipping from home is asked for. Convoys of other owners are passed over.
    for (auto* node = area.convoys[list].GetHeadNode(); node; node = node->next) {
        const CConvoy* convoy = node->removed ? nullptr : node->value;
        if (convoy && convoy->m_owner == player.GetIndex() && convoy->ShipsFromHome() == fromHome) return true;
    }
    return false;
}

// The capital area of a puppet: its capital's, or its fallback capital's when it lost the capital.
const CVQOwnerArea* CapitalAreaOf(const CVQCountry& country) { return HomeArea(country); }

// A puppet's capital area a resource convoy may start from: no convoy starts there and the
// player owns no neighbouring area.
std::vector<int> PuppetCapitalPorts(const CVQCountry& player) {
    std::vector<int> ports;
    for (const CVQCountry* country : g_countries) {
        if (!country || country == &player || country->overlord != player.GetIndex()) continue;
        const CVQOwnerArea* area = CapitalAreaOf(*country);
        // Here a convoy of any owner starting in the area rules it out, unlike in HasConvoy, which
        // looks at one owner.
        if (!area || !area->convoys[0].IsEmpty() || area->HasNeighbourOwnedBy(&player)) continue;
        ports.push_back(area->GetMainProvince());
    }
    return ports;
}

// The daily shipping text of an operational convoy, or why the convoy does not sail.
std::string ShippingText(const CConvoy& convoy, bool withStateNotes) {
    if (convoy.IsOperational()) {
        const std::string cargo = ConvoyCargoLines(convoy);
        std::string text = cargo.empty() ? std::string(g_text.Lookup("CONVOY_NADA"))
                                         : std::string(g_text.Lookup("CONVOY_DAILYSHIPPING")) + cargo;
        if (text.size() >= kShippingTextSize) text.resize(kShippingTextSize - 1);
        return text;
    }
    // The list rows ask for these notes. The edit window passes false and goes straight to the
    // number of transports needed.
    if (withStateNotes) {
        if (convoy.ShipsFromHome() && !convoy.IsOilNeeded() && !convoy.IsSupplyNeeded())
            return g_text.Lookup("CONVOY_NOTNEEDED");
        if (convoy.m_path.size() < 2) return g_text.Lookup("CONVOY_NOPATH");
    }
    return FormatText(g_text.Lookup("CONVOY_TRANSPORTSNEEDED"), convoy.GetBaseTransportNeed());
}

}  // namespace

// Joins one text per good the convoy carries, in an order of its own that differs from kGoodRows.
// Goods at 0 leave no line, so a convoy without cargo gives an empty string, which ShippingText
// replaces with its own message.
std::string ConvoyCargoLines(const CConvoy& convoy) {
    std::string text;
    const std::pair<int, const char*> lines[] = {{kResourceEnergy, "CONVOY_ENERGY"},
                                                 {kResourceRareMaterials, "CONVOY_RARE_MATERIALS"},
                                                 {kResourceOil, "CONVOY_OIL"},
                                                 {kResourceMetal, "CONVOY_METAL"},
                                                 {kResourceSupplies, "CONVOY_SUPPLIES"}};
    for (const auto& [resource, key] : lines) {
        const float amount = convoy.m_cargo[resource];
        if (amount > 0.0f) text += FormatText(g_text.Lookup(key), static_cast<double>(amount));
    }
    return text;
}

// Nothing is changed here; the windows show the result once the servers have applied it. The value
// is a ship count for ship requests, 1 or 0 for a goods toggle and 0 for a deletion.
void PostConvoyRequest(uint16_t type, const CVQID& convoy, int value) {
    CVQIdentityEventData record;
    record.header.type = type;
    record.header.addressee = g_allServersID;
    record.object = convoy;
    record.value = value;
    CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(record));
}

// The capital counts while the country itself controls it, otherwise the fallback capital is used.
// The result may be null; callers compare it with areas that exist, so null then means that no
// area is taken for home.
const CVQOwnerArea* HomeArea(const CVQCountry& country) {
    int capital = country.GetCapitalProvince();
    const CProvince* p = ProvinceOf(capital);
    if (!p || p->GetController() != &country) p = ProvinceOf(country.capitalFallback);
    return p ? p->GetArea() : nullptr;
}

// Shift with 8 ships available asks for 5, with 3 for 3; without Shift it is 1. The lower bound of
// 1 also turns 0 available into 1, but the button is disabled in that case.
int ShipRequestCount(int available) {
    // The servers refuse more than there is; Shift asks for five or as many as there are.
    return std::clamp(g_shiftDown ? std::min(kShiftShipCount, available) : 1, 1, kShiftShipCount);
}

// ---- Convoy rows.

CIWConvoySlot::CIWConvoySlot(const CConvoy& convoy, CConvoyWindow* window)
    : m_convoy(convoy.GetID()),
      m_window(window),
      m_buttons(ShipButtons()),
      m_escortPicture(Picture("gfx\\interface\\escort.bmp")),
      m_transportPicture(Picture("gfx\\interface\\transport.bmp")) {}

CIWConvoySlot::~CIWConvoySlot() = default;

int CIWConvoySlot::HandleEvent(CVQEvent* event) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy || !event) return kEventNotHandled;
    // The buttons get the event first, so a release one of them took does not open the edit window
    // as well.
    const int answer = HandleShipButtons(m_buttons, *convoy, event, true);
    if (answer == kEventNotHandled && event->GetType() == _CVQEVT_MOUSELBUP_) {
        const CPoint at = EventPosition(event);
        if (Contains(at.x, at.y) && m_window) m_window->OpenConvoy(*convoy);
    }
    return answer;
}

int CIWConvoySlot::Draw(int) {
    // Parked before the convoy is looked up, so a row whose convoy is gone leaves no buttons
    // behind.
    for (auto& button : m_buttons) Park(button.get());
    Park(m_escortPicture.get());
    Park(m_transportPicture.get());
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy || !g_backBuffer) return 0;
    const int x = m_x;
    const int y = m_y;
    const CProvince* start = ProvinceOf(convoy->m_start);
    const CProvince* end = ProvinceOf(convoy->m_end);
    const bool selected = IsSelected();
    // A convoy from home with neither oil nor supplies to bring is waiting, not failing, which is
    // why it turns green rather than red. ShippingText uses the same test for its note.
    const bool idle = convoy->ShipsFromHome() && !convoy->IsOilNeeded() && !convoy->IsSupplyNeeded();
    // Red stays when no test below fits. The tests run in order: an operational convoy to a port
    // another country controls, trade aside, gets its colour first and shows no difference when
    // selected.
    uint32_t colour = CVideo::MapColour(196, 22, 28);
    if (end && end->GetControllerId() != convoy->m_owner && convoy->IsOperational() && !convoy->m_trade)
        colour = CVideo::MapColour(38, 255, 178);
    else if (convoy->IsOperational())
        colour = selected ? CVideo::MapColour(255, 255, 255) : CVideo::MapColour(208, 232, 248);
    else if (idle)
        colour = selected ? CVideo::MapColour(0, 255, 0) : CVideo::MapColour(0, 178, 0);
    else if (selected)
        colour = CVideo::MapColour(236, 62, 68);
    g_font14.DrawLeftShadowed(FormatText("%s --> %s", start ? start->GetName() : "", end ? end->GetName() : "").c_str(), x, y,
                              g_backBuffer, colour, nullptr);
    // Both counts share this colour. A base need of 4 with 3 transports turns them red; an idle
    // convoy is green even then.
    uint32_t countColour = CVideo::MapColour(255, 255, 255);
    if (idle)
        countColour = CVideo::MapColour(0, 178, 0);
    else if (convoy->GetBaseTransportNeed() > convoy->m_transports)
        countColour = CVideo::MapColour(196, 22, 28);
    Place(m_transportPicture.get(), x + 182, y + 4);
    Place(m_buttons[kMinusTransports].get(), x + 256, y + 4);
    Place(m_buttons[kPlusTransports].get(), x + 270, y + 4);
    g_font14.DrawLeftShadowed(FormatText("%d", convoy->m_transports).c_str(), x + 236, y + 4, g_backBuffer, countColour, nullptr);
    Place(m_escortPicture.get(), x + 182, y + 24);
    Place(m_buttons[kMinusEscorts].get(), x + 256, y + 24);
    Place(m_buttons[kPlusEscorts].get(), x + 270, y + 24);
    g_font14.DrawLeftShadowed(FormatText("%d", convoy->m_escorts).c_str(), x + 236, y + 24, g_backBuffer, countColour, nullptr);
    // One sprite shared by the goods is moved and drawn again for each, its frame being the stock
    // index.
    if (CSpriteWorld* icons = g_player ? g_player->GetResourceIcons() : nullptr) {
        const bool carried[5] = {convoy->m_oil, convoy->m_rareMaterials, convoy->m_energy, convoy->m_metal, convoy->m_supply};
        constexpr int kIconFrames[5] = {kResourceOil, kResourceRareMaterials, kResourceEnergy, kResourceMetal, kResourceSupplies};
        int iconX = x;
        for (int i = 0; i < 5; ++i) {
            if (!carried[i]) continue;
            icons->SetFrame(kIconFrames[i]);
            icons->MoveAndDraw(iconX, y + 16);
            // Advances only past a drawn icon, so there are no gaps: oil and metal alone stand at
            // x and x + 18.
            iconX += 18;
        }
    }
    return 0;
}

// The list has already found the row, so the point is not used. The text lives in m_text, since
// the returned pointer must outlast the call.
const char* CIWConvoySlot::GetRollOverText(int, int) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy) return nullptr;
    m_text = ShippingText(*convoy, true);
    return m_text.c_str();
}

// ---- Port rows and the creation dialog.

CConvoyLocationSlot::CConvoyLocationSlot(int province, int step) : CIWProvSlot(province, false), m_step(step) {}

// The base class gets the event, but its answer is dropped. CConvoyCreationWindow learns of a pick
// from the list's chosen row, not from an answer.
int CConvoyLocationSlot::HandleEvent(CVQEvent* event) {
    CIWProvSlot::HandleEvent(event);
    return kEventNotHandled;
}

const char* CConvoyLocationSlot::GetRollOverText(int, int) {
    const CProvince* province = ProvinceOf(GetProvince());
    const CVQOwnerArea* home = g_player ? HomeArea(*g_player) : nullptr;
    // Rows in the home area stand for single ports and get no text; elsewhere one port stands for
    // its whole area, whose provinces are named.
    if (!province || !province->GetArea() || province->GetArea() == home) return nullptr;
    CVQOwnerArea& area = *province->GetArea();
    m_text = g_text.Lookup("CON_PORT_LIST");
    const bool lines = area.GetProvinceCount() < kPortListLineLimit;
    size_t names = 0;
    bool first = true;
    for (auto* node = area.GetProvinces().GetHeadNode(); node; node = node->next) {
        const CProvince* member = node->removed ? nullptr : node->value;
        if (!member) continue;
        const std::string name = member->GetName();
        if (lines) {
            m_text += "\n" + name;
            continue;
        }
        m_text += (first ? "" : ", ") + name;
        first = false;
        names += name.size();
        // Tested after a name has been added, so the last one is whole; the dots replace the rest.
        if (names > kPortListNameBudget) {
            m_text += " & ............";
            break;
        }
    }
    if (m_text.size() >= kPortListSize) m_text.resize(kPortListSize - 1);
    return m_text.c_str();
}

CConvoyCreationWindow::CConvoyCreationWindow(int kind)
    : CSprite("gfx\\interface\\bg_provselect.bmp", false),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_kind(kind),
      m_list(std::make_unique<CNewListBox>(212, 248, 0)) {
    // The chosen row has to survive the mouse release, as HandleEvent reads it after the list has
    // dealt with the event.
    m_list->SetClearChoiceOnRelease(false);
    Fill();
}

CConvoyCreationWindow::~CConvoyCreationWindow() = default;

// Builds the rows for the current kind and step. Supply runs from a home port to an outlying area,
// resources the other way, so step 0 of one kind offers the home ports and step 1 of the other
// does. The passes below first gather provinces, then add each once.
void CConvoyCreationWindow::Fill() {
    // Clears the choice before the rows go. HandleEvent reads the chosen row at each event, so one
    // left over from step 0 would be taken for the destination at once.
    m_list->SetChosen(nullptr);
    m_list->RemoveAll();
    const CVQPlayer* player = g_player;
    if (!player) return;
    const CVQOwnerArea* home = HomeArea(*player);
    std::vector<int> rows;
    // The home area offers each of its ports, while other areas are offered by one port each.
    const auto addAreaPorts = [&](const CVQOwnerArea& area) {
        for (auto* node = area.provinces.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->HasPort()) rows.push_back(node->value->GetIndex());
    };
    for (auto* node = player->landAreas.GetHeadNode(); node; node = node->next) {
        const CVQLandArea* area = node->removed ? nullptr : node->value;
        if (!area) continue;
        const int port = PortProvinceOf(*area, *player);
        if (!HasPort(port)) continue;
        const bool isHome = area == home;
        if (m_kind == kSupply && m_step == 0 && isHome) addAreaPorts(*area);
        // One supply convoy of the player per destination area: an area that has one is not
        // offered again.
        if (m_kind == kSupply && m_step == 1 && !isHome && !area->IsEmpty() && !HasConvoy(*area, 1, *player, true))
            rows.push_back(port);
        if (m_kind == kResource && m_step == 0 && !isHome && !HasConvoy(*area, 0, *player, false)) rows.push_back(port);
        if (m_kind == kResource && m_step == 1 && isHome) addAreaPorts(*area);
    }
    if (m_kind == kResource && m_step == 0)
        for (int port : PuppetCapitalPorts(*player)) rows.push_back(port);
    // Supply destinations also come from the provinces the automatic supply convoys serve.
    if (m_kind == kSupply && m_step == 1)
        for (int id : player->needProvinces) {
            const CProvince* province = ProvinceOf(id);
            CVQOwnerArea* area = province ? province->GetArea() : nullptr;
            if (!area || area == home || area->IsEmpty()) continue;
            const CProvince* first = area->GetFirstProvince();
            // Found by way of the area's first province; index 0 and water are refused, and a
            // target without a port gives way to the area's main province.
            const CProvince* target = first ? ProvinceOf(first->GetAreaMainProvince()) : nullptr;
            if (!target || target->GetIndex() == 0 || target->IsWater()) continue;
            if (!target->HasPort()) {
                if (area->GetMainProvince() == 0) break;
                target = ProvinceOf(area->GetMainProvince());
                if (!target) continue;
            }
            if (HasConvoy(*area, 1, *player, true)) continue;
            rows.push_back(target->GetIndex());
        }
    // The passes can name a province twice: 12, 30, 12 becomes two rows. Values of 0 or less are
    // dropped.
    for (int province : rows)
        if (province > 0) {
            bool listed = false;
            for (auto* node = m_list->GetHeadNode(); node && !listed; node = node->next)
                listed = static_cast<const CConvoyLocationSlot*>(node->value)->GetProvince() == province;
            if (!listed) m_list->AddTail(new CConvoyLocationSlot(province, m_step));
        }
    m_list->ScrollToFraction(0.0f);
}

std::vector<int> CConvoyCreationWindow::ListedProvinces() const {
    std::vector<int> provinces;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CConvoyLocationSlot*>(node->value)) provinces.push_back(row->GetProvince());
    return provinces;
}

int CConvoyCreationWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // Tested before the list gets the event, so a release outside closes the dialog and sends no
    // request.
    if (ReleaseOutside(*this, event)) return kEventHandledDelete;
    const int answer = m_list->HandleEvent(event);
    if (const auto* picked = dynamic_cast<const CConvoyLocationSlot*>(m_list->GetChosen())) {
        if (m_step == 0) {
            m_start = picked->GetProvince();
            // Has to change before Fill, which chooses between starts and destinations by it.
            m_step = 1;
            Fill();
        } else if (m_step == 1) {
            m_end = picked->GetProvince();
            m_step = 2;
        }
    }
    if (m_step != 2) {
        if (answer != kEventNotHandled) return answer;
        return MouseClickOver(*this, event) ? kEventConsumed : kEventNotHandled;
    }
    // The second pick sends the request at once; the convoy window shows the new convoy.
    const CVQID convoy = CVQCountry::DrawIdentity();
    // The identity is drawn here, before the convoy exists. Kept in m_convoyToShow, it lets
    // CConvoyWindow::HandleEvent look for the convoy at later events and open the edit window once
    // it is found.
    if (g_player) {
        g_player->RequestCreateConvoy(convoy, m_start, m_end, m_kind == kSupply ? 1 : 0);
        g_player->m_convoyToShow = convoy;
    }
    return kEventHandledMoveToEnd;
}

int CConvoyCreationWindow::Draw(int) {
    CSprite::Draw(0);
    if (!g_backBuffer) return 0;
    const CPoint at = GetPosition();
    const int width = GetFrameWidth();
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (m_step == 2) {
        const CProvince* start = ProvinceOf(m_start);
        const CProvince* end = ProvinceOf(m_end);
        g_font14.DrawCentred(FormatText(g_text.Lookup("CONVOY_FROM_TO"), start ? start->GetName() : "",
                                        end ? end->GetName() : "").c_str(),
                             at.x + width / 2, at.y + 60, g_backBuffer, white, nullptr);
        Place(m_ok.get(), at.x + 200, at.y + 100);
        Place(m_cancel.get(), at.x + 100, at.y + 100);
        return 0;
    }
    Park(m_ok.get());
    Park(m_cancel.get());
    Font14Bold()->DrawCentred(g_text.Lookup(m_step == 0 ? "SEL_CONVOY_FR" : "SEL_CONVOY_TO"), at.x + width / 2, at.y + 16,
                              g_backBuffer, white, nullptr);
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(at.x + 64, at.y + 56);
    m_list->Draw(0);
    return 0;
}

const char* CConvoyCreationWindow::GetRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetRollOverText(x, y) : nullptr;
}

const char* CConvoyCreationWindow::GetDisabledRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetDisabledRollOverText(x, y) : nullptr;
}

// ---- The edit window.

CConvoyInfoWindow::CConvoyInfoWindow()
    : CSprite("gfx\\interface\\bg_convoysedit.bmp", false),
      m_convoy(g_player ? g_player->m_convoyToEdit : CVQID()),
      m_buttons(ShipButtons()),
      m_delete(TextButton("CONVOY_DELETE", 0)),
      m_close(TextButton("CLOSE", 120)) {
    // The convoy comes from m_convoyToEdit, so OpenConvoy has to set that before it builds this
    // window. Without a convoy the boxes start empty and both rows get province 0.
    const CConvoy* convoy = FindConvoy(m_convoy);
    const bool carried[kGoods] = {convoy && convoy->m_oil, convoy && convoy->m_rareMaterials, convoy && convoy->m_energy,
                                  convoy && convoy->m_metal, convoy && convoy->m_supply};
    for (int k = 0; k < kGoods; ++k) {
        auto& box = m_boxes[static_cast<size_t>(k)];
        box = CheckBox();
        if (box) box->SetSolid(true);
        // Set once; afterwards the ticks follow the player's clicks and are not read back from the
        // convoy.
        SetChecked(box.get(), carried[k]);
    }
    m_startRow = std::make_unique<CIWProvSlot>(convoy ? convoy->m_start : 0, false);
    m_endRow = std::make_unique<CIWProvSlot>(convoy ? convoy->m_end : 0, false);
}

CConvoyInfoWindow::~CConvoyInfoWindow() = default;

void CConvoyInfoWindow::UpdateAmounts() {
    // Cleared first, so that a vanished convoy or province leaves zeros rather than old figures.
    m_carried.fill(0.0f);
    m_available.fill(0.0f);
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy) return;
    for (int k = 0; k < kGoods; ++k) m_carried[static_cast<size_t>(k)] = convoy->m_cargo[kGoodRows[k].resource];
    const CProvince* start = ProvinceOf(convoy->m_start);
    if (start && start->GetArea())
        for (auto* node = start->GetArea()->provinces.GetHeadNode(); node; node = node->next) {
            const CProvince* p = node->removed ? nullptr : node->value;
            if (!p) continue;
            // The slots follow kGoodRows, not the number in the method's name: energy comes from
            // GetResourceOutput1 but goes into slot 2.
            m_available[0] += p->GetResourceOutput0(p->oil);
            m_available[1] += p->GetResourceOutput3(p->rareMaterials);
            m_available[2] += p->GetResourceOutput1(p->energy);
            m_available[3] += p->GetResourceOutput2(p->metal);
        }
    if (const CProvince* end = ProvinceOf(convoy->m_end)) {
        // Supplies show what the destination needs, not what the start yields. For a convoy from
        // home oil is treated alike: 12 produced at the start and 3 needed at the end leaves 3 in
        // slot 0.
        m_available[4] = end->landAreaSupplyNeed;
        if (convoy->ShipsFromHome()) m_available[0] = end->landAreaOilNeed;
    }
}

int CConvoyInfoWindow::HandleEvent(CVQEvent* event) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    // A convoy deleted meanwhile closes the window at the next event.
    if (!convoy || !event) return kEventHandledDelete;
    int answer = m_close->HandleEvent(event);
    if (m_close->WasClicked()) return kEventHandledDelete;
    if (answer == kEventNotHandled) {
        answer = m_delete->HandleEvent(event);
        if (m_delete->WasClicked()) {
            PostConvoyRequest(_CVQEVT_CONVOY_CANCEL_, m_convoy, 0);
            return kEventHandledDelete;
        }
        if (answer == kEventNotHandled && ReleaseOutside(*this, event)) return kEventHandledDelete;
    }
    // Goods: only oil and supplies go to another country's port; the boxes take clicks only when
    // the player or its puppet holds the start.
    const CProvince* start = ProvinceOf(convoy->m_start);
    const CProvince* end = ProvinceOf(convoy->m_end);
    const CVQCountry* startController = start ? start->GetController() : nullptr;
    const int player = g_player ? g_player->GetIndex() : -1;
    const bool mayToggle = startController && (startController->GetIndex() == player || startController->overlord == player);
    const bool foreignEnd = !end || end->GetControllerId() != convoy->m_owner;
    for (int k = 0; k < kGoods; ++k) {
        CVQBtn* box = m_boxes[static_cast<size_t>(k)].get();
        if (!box) continue;
        // The state is worked out afresh at each event, since a port may change hands while the
        // window is open.
        box->Enable();
        const int resource = kGoodRows[k].resource;
        if (foreignEnd && resource != kResourceOil && resource != kResourceSupplies) box->Disable();
        if (answer != kEventNotHandled || !mayToggle) continue;
        // The tick itself is compared before and after, so a request goes out when it really
        // changed, with the new state as its value.
        const bool before = IsChecked(box);
        answer = box->HandleEvent(event);
        const bool after = IsChecked(box);
        if (after != before) PostConvoyRequest(kGoodRows[k].toggle, m_convoy, after ? 1 : 0);
    }
    // false keeps the request at one ship per click here, with or without Shift.
    if (answer == kEventNotHandled) answer = HandleShipButtons(m_buttons, *convoy, event, false);
    if (answer != kEventNotHandled) return answer;
    return MouseClickOver(*this, event) ? kEventConsumed : kEventNotHandled;
}

int CConvoyInfoWindow::Draw(int) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy || !g_backBuffer) return 0;
    CSprite::Draw(0);
    const CPoint at = GetPosition();
    const int x = at.x;
    const int y = at.y;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    Place(m_buttons[kMinusTransports].get(), x + 288, y + 40);
    Place(m_buttons[kPlusTransports].get(), x + 302, y + 40);
    g_font14.DrawCentredShadowed(FormatText("%d/%d", convoy->m_transports, convoy->GetBaseTransportNeed()).c_str(), x + 268,
                                 y + 40, g_backBuffer, white, nullptr);
    Place(m_buttons[kMinusEscorts].get(), x + 288, y + 60);
    Place(m_buttons[kPlusEscorts].get(), x + 302, y + 60);
    g_font14.DrawCentredShadowed(FormatText("%d", convoy->m_escorts).c_str(), x + 268, y + 60, g_backBuffer, white, nullptr);
    for (auto* row : {m_startRow.get(), m_endRow.get()}) row->SetTarget(g_backBuffer);
    m_startRow->SetPosition(x + 24, y + 88);
    m_startRow->Draw(0);
    m_endRow->SetPosition(x + 120, y + 128);
    m_endRow->Draw(0);
    // The sea areas the route crosses, each once, in path order.
    std::string route = g_text.Lookup("CONVOY_THROUGH");
    // Several provinces of the path can share an area; a path through areas 5, 5, 7, 5 names 5 and
    // 7.
    std::vector<int> areas;
    for (int id : convoy->m_path) {
        const CProvince* p = ProvinceOf(id);
        const int area = p ? p->GetAreaRecordIndex() : 0;
        if (area == 0 || area == 1 || std::find(areas.begin(), areas.end(), area) != areas.end()) continue;
        route += std::string(areas.empty() ? "" : ", ") + TextOrEmpty(GetAreaText(area));
        areas.push_back(area);
    }
    CNewListBox routeBox(300, 140, 0);
    routeBox.SetTargetImage(g_backBuffer);
    routeBox.SetFont(&g_font14);
    routeBox.SetPosition(x + 24, y + 176);
    routeBox.SetWrappedText(route.c_str(), CVideo::MapColour(255, 189, 0));
    routeBox.Draw(0);
    // Refreshes the figures drawn below; GetRollOverText shows them again as of the last drawing.
    UpdateAmounts();
    for (int k = 0; k < kGoods; ++k) {
        // Each good takes a column of 32 pixels: metal, the fourth, has its box at x + 120 and its
        // figures centred at x + 128.
        Place(m_boxes[static_cast<size_t>(k)].get(), x + 24 + 32 * k, y + 56);
        g_font14.DrawCentred(FormatText("%.0f/%.0f", m_carried[static_cast<size_t>(k)], m_available[static_cast<size_t>(k)]).c_str(),
                             x + 32 + 32 * k, y + 41, g_backBuffer, white, nullptr);
    }
    Place(m_delete.get(), x + 120, y + 288);
    Place(m_close.get(), x + 120, y + 320);
    return 0;
}

const char* CConvoyInfoWindow::GetRollOverText(int x, int y) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy) return nullptr;
    // The goods' figures sit above the boxes.
    for (int k = 0; k < kGoods; ++k) {
        const CVQBtn* box = m_boxes[static_cast<size_t>(k)].get();
        if (!box || !Inside(*box, x, y)) continue;
        const char* name = g_text.Lookup(kGoodRows[k].key);
        m_text = FormatText(g_text.Lookup("COV_EDIT_RES"), static_cast<double>(m_carried[static_cast<size_t>(k)]), name,
                            static_cast<double>(m_available[static_cast<size_t>(k)]), name);
        if (m_text.size() >= kRollOverTextSize) m_text.resize(kRollOverTextSize - 1);
        return m_text.c_str();
    }
    if (Over(m_delete.get(), x, y)) return g_text.Lookup("CONVOY_DELETE_IRO");
    if (Over(m_buttons[kPlusTransports].get(), x, y) || Over(m_buttons[kMinusTransports].get(), x, y)) {
        m_text = ShippingText(*convoy, false);
        return m_text.c_str();
    }
    return nullptr;
}

// ---- The convoy window.

CConvoyWindow::CConvoyWindow()
    : CSprite("gfx\\interface\\bg_convoys.bmp", false),
      m_resourceButton(TextButton("CONVOY_CREATE_RES", 0)),
      m_supplyButton(TextButton("CONVOY_CREATE_SUP", 0)),
      m_close(TextButton("CLOSE", 156)) {
    m_list = std::make_unique<CNewListBox>(std::max(GetFrameWidth() - 58, 100), 300, 0);
    for (int k = 0; k < 3; ++k) {
        auto& box = m_boxes[static_cast<size_t>(k)];
        box = CheckBox();
        SetChecked(box.get(), g_settings && g_settings->GetRecordInt(kSettingsBoxes[k]) != 0);
    }
    Fill();
    // In a network game the markers stay as every machine built them at the hour: rebuilt here,
    // on this machine alone, they would differ from the others' until the next hour.
    if (!g_network || !g_network->IsNetworkGame()) CheckConvoyRoutes();
}

CConvoyWindow::~CConvoyWindow() = default;

void CConvoyWindow::Fill() {
    // The identity is remembered rather than the row, because RemoveAll takes the rows away. At
    // the first call the list is empty and the identity stays null.
    CVQID firstShown;
    if (const auto* first = dynamic_cast<const CIWConvoySlot*>(m_list->GetFirstVisibleRow())) firstShown = first->GetConvoyId();
    m_list->RemoveAll();
    if (g_player)
        for (auto* node = g_player->convoys.GetHeadNode(); node; node = node->next) {
            const CConvoy* convoy = node->removed ? nullptr : node->value;
            // Trade convoys get no row. ListIsStale has to use the same filter, or it would find a
            // difference at each event and rebuild the list every time.
            if (convoy && !convoy->m_trade) m_list->AddTail(new CIWConvoySlot(*convoy, this));
        }
    // Starts at the top and then steps down to the remembered convoy. When that one is gone, no
    // row matches and the list stays at the top.
    m_list->ScrollToFraction(0.0f);
    for (auto* node = m_list->GetHeadNode(); node && !firstShown.IsNull(); node = node->next) {
        const auto* row = static_cast<const CIWConvoySlot*>(node->value);
        if (row->GetConvoyId() != firstShown) continue;
        while (m_list->GetFirstVisibleRow() != row && m_list->CanScrollDown()) m_list->ScrollDown();
        break;
    }
}

// Walks the rows and the player's convoys side by side; a different identity, a missing row or a
// row left over makes the list stale. Rows A, B, C against convoys A, C differ at the second step.
bool CConvoyWindow::ListIsStale() const {
    auto* row = m_list->GetHeadNode();
    if (!g_player) return false;
    for (auto* node = g_player->convoys.GetHeadNode(); node; node = node->next) {
        const CConvoy* convoy = node->removed ? nullptr : node->value;
        if (!convoy || convoy->m_trade) continue;
        if (!row) return true;
        if (static_cast<const CIWConvoySlot*>(row->value)->GetConvoyId() != convoy->GetID()) return true;
        row = row->next;
    }
    return row != nullptr;
}

void CConvoyWindow::OpenConvoy(const CConvoy& convoy) {
    // Has to come first, because the constructor of CConvoyInfoWindow reads it. An edit window
    // already open is replaced.
    if (g_player) g_player->m_convoyToEdit = convoy.GetID();
    m_edit = std::make_unique<CConvoyInfoWindow>();
}

// Stops at the first outlying area of the country that no supply convoy of its own reaches yet;
// this decides whether the button is enabled.
bool CConvoyWindow::MayCreateSupplyConvoy(const CVQCountry& country) {
    const CVQOwnerArea* home = HomeArea(country);
    for (auto* node = country.landAreas.GetHeadNode(); node; node = node->next) {
        const CVQLandArea* area = node->removed ? nullptr : node->value;
        if (area && area != home && !area->IsEmpty() && !HasConvoy(*area, 1, country, true)) return true;
    }
    return false;
}

bool CConvoyWindow::MayCreateResourceConvoy(const CVQCountry& country) {
    const CVQOwnerArea* home = HomeArea(country);
    for (auto* node = country.landAreas.GetHeadNode(); node; node = node->next) {
        const CVQLandArea* area = node->removed ? nullptr : node->value;
        if (area && area != home && !area->IsEmpty() && !HasConvoy(*area, 0, country, false)) return true;
    }
    // With no area of its own left, a country can still draw on a puppet's capital.
    return !PuppetCapitalPorts(country).empty();
}

int CConvoyWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    CVQPlayer* player = g_player;
    if (ListIsStale()) Fill();
    int answer = kEventNotHandled;
    if (m_edit) {
        answer = m_edit->HandleEvent(event);
        // The answer of the inner window must not go up as it is: a delete would make the caller
        // close the convoy window too. It is turned into consumed.
        if (answer == kEventHandledDelete) {
            m_edit.reset();
            answer = kEventConsumed;
        }
    } else if (m_creation) {
        answer = m_creation->HandleEvent(event);
        if (answer == kEventHandledDelete || answer == kEventHandledMoveToEnd) {
            m_creation.reset();
            answer = kEventConsumed;
        }
    }
    // A convoy requested earlier may turn up at a later event. It waits until no inner window is
    // open, and clearing the identity makes it open once.
    if (!m_edit && !m_creation && player)
        if (const CConvoy* shown = FindConvoy(player->m_convoyToShow)) {
            OpenConvoy(*shown);
            player->m_convoyToShow = CVQID();
        }
    if (answer == kEventNotHandled) answer = m_list->HandleEvent(event);
    m_supplyButton->Enable();
    m_resourceButton->Enable();
    if (!player || !MayCreateSupplyConvoy(*player)) m_supplyButton->Disable();
    if (!player || !MayCreateResourceConvoy(*player)) m_resourceButton->Disable();
    if (answer == kEventNotHandled) {
        answer = m_supplyButton->HandleEvent(event);
        if (m_supplyButton->WasClicked()) m_creation = std::make_unique<CConvoyCreationWindow>(CConvoyCreationWindow::kSupply);
    }
    if (answer == kEventNotHandled) {
        answer = m_resourceButton->HandleEvent(event);
        if (m_resourceButton->WasClicked()) m_creation = std::make_unique<CConvoyCreationWindow>(CConvoyCreationWindow::kResource);
    }
    if (answer == kEventNotHandled) {
        // Comes after the inner windows and the list, so a release they took does not close the
        // window.
        if (ReleaseOutside(*this, event)) return kEventHandledDelete;
        answer = m_close->HandleEvent(event);
        if (m_close->WasClicked()) return kEventHandledDelete;
    }
    const bool local = player && player->IsLocalHuman();
    for (int k = 0; k < 3; ++k) {
        CVQBtn* box = m_boxes[static_cast<size_t>(k)].get();
        if (!box) continue;
        // The tick is read before the box is enabled or disabled and put back afterwards, so that
        // this switch cannot lose it.
        const bool checked = IsChecked(box);
        if (local)
            box->Enable();
        else
            box->Disable();
        SetChecked(box, checked);
        if (answer == kEventNotHandled) answer = box->HandleEvent(event);
        // Written at each event, clicked or not: while the window is open the boxes, not the
        // record, hold the value.
        if (g_settings) g_settings->SetRecordInt(kSettingsBoxes[k], IsChecked(box) ? 1 : 0);
    }
    // MouseClickOver also accepts a press, so the type is tested again; a press on the background
    // stays not handled.
    if (answer == kEventNotHandled && event->GetType() == _CVQEVT_MOUSELBUP_ && MouseClickOver(*this, event))
        return kEventConsumed;
    return answer;
}

int CConvoyWindow::Draw(int) {
    CSprite::Draw(0);
    if (!g_backBuffer) return 0;
    const CPoint at = GetPosition();
    const int x = at.x;
    const int y = at.y;
    const int width = GetFrameWidth();
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    const CVQPlayer* player = g_player;
    if (player) {
        // These totals include trade convoys, which the list below leaves out.
        int operational = 0;
        int count = 0;
        for (auto* node = player->convoys.GetHeadNode(); node; node = node->next)
            if (const CConvoy* convoy = node->removed ? nullptr : node->value) {
                ++count;
                if (convoy->IsOperational()) ++operational;
            }
        g_font20Bold.DrawCentredShadowed(FormatText(g_text.Lookup("CONVOYINFO1"), operational, count).c_str(), x + width / 2,
                                         y + 24, g_backBuffer, white, nullptr);
        g_font14.DrawCentredShadowed(FormatText(g_text.Lookup("CONVOYINFO2"), static_cast<int>(player->transports),
                                                static_cast<int>(player->escorts)).c_str(),
                                     x + width / 2, y + 40, g_backBuffer, white, nullptr);
    }
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(x + 32, y + 64);
    m_list->Draw(0);
    Place(m_resourceButton.get(), x + 96, y + 504);
    Place(m_supplyButton.get(), x + 96, y + 528);
    const int boxY[3] = {416, 464, 440};  // resource, supply, upkeep
    const char* const labels[3] = {"AUTORESCO", "AUTOSUPCO", "AUTOMAICO"};
    for (int k = 0; k < 3; ++k) {
        Place(m_boxes[static_cast<size_t>(k)].get(), x + 48, y + boxY[k]);
        g_font14.DrawLeft(g_text.Lookup(labels[k]), x + 80, y + boxY[k], g_backBuffer, white, nullptr);
    }
    // Drawn after the list and the boxes, so that the inner windows lie on top; they move with
    // this window.
    if (m_edit) {
        m_edit->SetPosition(x, y + 40);
        m_edit->Draw(0);
    }
    if (m_creation) {
        m_creation->SetPosition(x + 16, y + 16);
        m_creation->Draw(0);
    }
    Place(m_close.get(), x + 96, y + 570);
    return 0;
}

const char* CConvoyWindow::GetRollOverText(int x, int y) {
    // The inner windows are asked first because they cover the list and the buttons.
    if (m_edit && Inside(*m_edit, x, y)) return m_edit->GetRollOverText(x, y);
    if (m_creation && Inside(*m_creation, x, y)) return m_creation->GetRollOverText(x, y);
    if (m_list->HitTest(x, y)) return m_list->GetRollOverText(x, y);
    if (m_resourceButton->IsDisabled() && Over(m_resourceButton.get(), x, y)) return g_text.Lookup("C_CR_DIS_IRO");
    if (m_supplyButton->IsDisabled() && Over(m_supplyButton.get(), x, y)) return g_text.Lookup("C_CS_DIS_IRO");
    CVQPlayer* player = g_player;
    // The limits are compared with x and y directly, not with the window's position, so they must
    // be changed when the window or its line of ship counts is moved.
    if (!player || y < 137 || y > 145) return nullptr;
    const bool transports = x >= 716 && x <= 794;
    const bool escorts = x >= 803 && x <= 866;
    if (!transports && !escorts) return nullptr;
    // With 10 free, 6 in convoys and 4 under construction the text gets 16, 6 and 4: the total,
    // those at sea and those being built. Ships under construction are not part of the total.
    int total = static_cast<int>(transports ? player->transports : player->escorts);
    int atSea = 0;
    for (auto* node = player->convoys.GetHeadNode(); node; node = node->next)
        if (const CConvoy* convoy = node->removed ? nullptr : node->value) atSea += transports ? convoy->m_transports : convoy->m_escorts;
    total += atSea;
    int building = 0;
    for (const auto& item : player->GetDevelopments())
        if (const auto* ships = dynamic_cast<const CConvoyDevelopment*>(item.get()))
            if (ships->type == (transports ? kTransportKind : kEscortKind)) building += ships->size;
    m_text = FormatText(g_text.Lookup("NUM_CONV"), total, total - static_cast<int>(transports ? player->transports : player->escorts),
                        building);
    return m_text.c_str();
}

const char* CConvoyWindow::GetDisabledRollOverText(int x, int y) {
    // No such text while the edit window is open. The creation dialog needs no test for the point,
    // since it makes one itself.
    if (m_edit) return nullptr;
    if (m_creation) return m_creation->GetDisabledRollOverText(x, y);
    return m_list->HitTest(x, y) ? m_list->GetDisabledRollOverText(x, y) : nullptr;
}
