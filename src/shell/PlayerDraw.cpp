// The player's drawing by layer: the side panel, the drag box, the status line with the save
// notices, the date, the status bar and the notifier buttons, the selection markers and the
// roll-over box. Drawing reads the game and changes nothing but this machine's notices.
#include "shell/PlayerDrawing.h"

#include "core/DiskFile.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Economy.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/FillRect.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/InterfaceButton.h"
#include "engine/widgets/Window.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/Chat.h"
#include "shell/CheatSwitches.h"
#include "shell/PauseHandler.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kMaxBoxWidth = 342;
constexpr int kMaxBoxHeight = 690;
constexpr int kBoxTextMargin = 23;
constexpr int kBoxListMargin = 14;
constexpr int kBoxMouseOffset = 32;
constexpr int kBoxScreenMargin = 8;
constexpr int kBoxFrameStyle = 7;
constexpr int kDividerHeight = 4;
constexpr int kPauseButton = 56;
// This and the next constant are index numbers handed to MiscResearch, not the values themselves:
// the slot limit and the IC per project are looked up whenever ShowsResearchNotifier runs.
constexpr int kResearchSlotCount = 8;
constexpr int kResearchIcPerSlot = 9;

// Status-bar icons: the icon's place; the value stands 22 pixels right and 4 down.
constexpr CPoint kStatusIconAt[CVQPlayer::kStatusIcons] = {{416, 4}, {272, 4}, {344, 4}, {560, 4}, {632, 4},
                                                            {200, 4}, {908, 4}, {488, 4}, {752, 4}, {824, 4}};
constexpr CPoint kValueOffset{22, 4};
// The nuclear icon has no number in kStatusIconAt and does not use kValueOffset: its value stands
// 24 pixels right and 6 down.
constexpr CPoint kNuclearIconAt{704, 2};
constexpr CPoint kNuclearValueAt{728, 8};
// The stockpile shown by each resource icon (0 oil, 1 metal, 2 rare materials, 3 money, 5
// energy, 7 supplies).
struct SStockIcon {
    int icon;
    int resource;
};
constexpr SStockIcon kStockIcons[] = {{5, kResourceEnergy}, {1, kResourceMetal}, {2, kResourceRareMaterials},
                                      {0, kResourceOil},    {7, kResourceSupplies}, {3, kResourceMoney}};
// The position in this list is the notifier's number: 0 research teams, 1 military spending, 2
// policy slider. The window list in HandleNotifierInput and the flags in DrawNotifiers use the
// same numbering, so a change of order here must be made in those places too.
constexpr const char* kNotifierPictures[] = {"gfx\\interface\\popup_unused_team.bmp",
                                             "gfx\\interface\\popup_military_spending.bmp",
                                             "gfx\\interface\\popup_unused_slider.bmp"};
// Shown in this order from x 280, 40 apart: research teams, policy slider, military spending.
constexpr int kNotifierOrder[] = {0, 2, 1};
constexpr CPoint kNotifierStart{280, 80};
constexpr int kNotifierStep = 40;
// HandleNotifierInput passes events to hidden notifiers as well, so a hidden button is moved off
// the screen, away from the mouse.
constexpr int kNotifierParked = -100;
constexpr int kSelectFrames = 11;
constexpr int kCounterFrames = 14;

uint32_t Green() { return CVideo::MapColour(100, 255, 100); }
uint32_t Red() { return CVideo::MapColour(255, 100, 100); }
uint32_t White() { return CVideo::MapColour(255, 255, 255); }
uint32_t Black() { return CVideo::MapColour(0, 0, 0); }

// Returns null when the file is missing, and the sprite's users test for that. A missing picture
// therefore costs the picture and nothing else.
std::unique_ptr<CSprite> LoadPicture(const char* path, int frames) {
    if (!FileExists(path)) return nullptr;
    auto sprite = std::make_unique<CSprite>(path, false);
    if (frames > 1) sprite->SetFrameCount(frames);
    return sprite;
}

std::unique_ptr<CSpriteWorld> LoadMarker(const char* path, int frames) {
    if (!FileExists(path)) return nullptr;
    auto sprite = std::make_unique<CSpriteWorld>(path, false);
    sprite->SetFrameCount(frames);
    return sprite;
}

}  // namespace

// Cuts at each line feed and keeps empty lines: "a\n" gives "a" and "". An empty text still gives
// one empty line, so DrawRollOverBox tests for empty text before it calls this.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The comparison must let start equal the size. That is how the empty line after a closing
    // line feed, or the single line of an empty text, gets added.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Puts the box 32 pixels right of and below the mouse, then pulls it back to stay 8 pixels off the
// right and bottom edges. With text 100 wide, a list 30 high and the mouse at (1000, 100) on a
// 1024 by 768 screen, the box is 123 by 44. Its x falls from 1032 to 893 and its y stays 132.
CRect PlaceRollOverBox(int textWidth, int listHeight, CPoint mouse, int screenWidth, int screenHeight) {
    const int width = std::min(textWidth + kBoxTextMargin, kMaxBoxWidth);
    const int height = std::min(listHeight + kBoxListMargin, kMaxBoxHeight);
    int x = mouse.x + kBoxMouseOffset;
    int y = mouse.y + kBoxMouseOffset;
    x = std::min(x, screenWidth - kBoxScreenMargin - width);
    y = std::min(y, screenHeight - kBoxScreenMargin - height);
    return CRect(x, y, x + width, y + height);
}

// Adds up the industry that does no work: the part set aside for production that the items do not
// cost, plus what lacks resources. With a base of 50, a production share of 0.4 and items costing
// 15, the first part is 20 - 15 = 5.
SStatusBarIc GetStatusBarIc(const CVQCountry& country) {
    const float base = country.icBase;
    // Each part is held at zero or more before it is added, so a surplus in one cannot hide a
    // shortfall in another.
    float unused = std::max(0.0f, base * country.production - country.SumProductionItemCost());
    for (int r : {kResourceEnergy, kResourceMetal, kResourceRareMaterials})
        unused += std::max(0.0f, base * kIndustryNeedPerIc[r] - country.GetStock(r));
    SStatusBarIc figure;
    figure.unused = static_cast<int>(std::lround(unused));
    // The colour follows the rounded number, so it agrees with what the player reads: 0.4 shows as
    // 0 and stays green, 0.5 shows as 1 and turns red.
    figure.unusedRed = figure.unused >= 1;
    figure.baseRed = country.icBaseRounded < country.ic;
    return figure;
}

// ---- The player's pictures

void CVQPlayer::LoadStatusPictures() {
    for (int icon = 0; icon < kStatusIcons; ++icon) {
        auto& sprite = m_statusIcons[static_cast<size_t>(icon)];
        sprite = LoadPicture(FormatText("gfx\\interface\\res_%d.bmp", icon).c_str(), 1);
        // The entry stays null without its picture. DrawStatusBar then leaves out the icon but
        // still writes the value in its usual place.
        if (!sprite) continue;
        // The palette is replaced only if the shared palette file exists; otherwise the picture
        // keeps the colours it was loaded with.
        if (CPalette* palette = FileExists("gfx\\palette\\resources_small_pallete.bmp")
                                    ? GetPalette("resources_small_pallete.bmp")
                                    : nullptr)
            if (CImage* image = sprite->GetImage()) image->SetPalette(palette);
        sprite->SetPosition(kStatusIconAt[icon].x, kStatusIconAt[icon].y);
    }
    m_nuclearIcon = LoadPicture("gfx\\interface\\res_nuke.bmp", 1);
    if (m_nuclearIcon) m_nuclearIcon->SetPosition(kNuclearIconAt.x, kNuclearIconAt.y);
    for (size_t i = 0; i < m_notifierButtons.size(); ++i) {
        if (!FileExists(kNotifierPictures[i])) continue;
        m_notifierButtons[i] = std::make_unique<CVQBtn>(kNotifierPictures[i], 0);
        m_notifierButtons[i]->SetPosition(kNotifierParked, kNotifierParked);
    }
    // Until this object exists CVQPlayer::Draw returns 0 without drawing. Its constructor enters
    // it in the display list, and from then on the layers are drawn.
    m_drawing = std::make_unique<CVQPlayerDrawing>(this);
}

// True while fewer projects are in application than the industry allows. At 20 IC per project and
// a base of 70 the sum is 70 / 20 + 1 = 4.5, cut to 4, and the slot limit may lower it further.
// Three projects then show the notifier and four do not.
bool CVQPlayer::ShowsResearchNotifier() const {
    if (g_global && !g_global->ruleTechnology) return false;
    const int maximum = static_cast<int>(std::lround(MiscResearch(kResearchSlotCount)));
    const float perProject = MiscResearch(kResearchIcPerSlot);
    int allowed = maximum;
    // The test for a positive cost avoids a division by zero; with a cost of zero the slot limit
    // alone counts.
    if (perProject > 0.0f) allowed = std::min(allowed, static_cast<int>(icBase / perProject + 1.0f));
    // At least one project is always allowed for, so a country with nothing in application gets
    // the notice even when the limit comes out as zero.
    return static_cast<int>(application.size()) < std::max(allowed, 1);
}

bool CVQPlayer::ShowsSliderNotifier() const {
    if (g_global && !g_global->ruleDiplomacy) return false;
    return policy && policy->IsChangeAllowed();
}

bool CVQPlayer::ShowsSpendingNotifier() const { return GetWarSummary() != 0 && expense_military < 1.0f; }

// Offers the event to each loaded button and asks straight afterwards whether it was clicked. The
// index i is the notifier's number from kNotifierPictures, not its place on the screen.
void CVQPlayer::HandleNotifierInput(CVQEvent* event) {
    constexpr int kWindows[] = {15, 14, 21};  // research teams, military spending, policy slider
    constexpr size_t kSliderNotifier = 2;
    for (size_t i = 0; i < m_notifierButtons.size(); ++i) {
        CVQBtn* button = m_notifierButtons[i].get();
        if (!button) continue;
        button->HandleEvent(event);
        if (!button->WasClicked()) continue;
        if (i == kSliderNotifier) {
            // The click does not go through ShowsSliderNotifier, so the rule is tested again here.
            // With diplomacy off, the continue skips both the province selection and the window.
            if (g_global && !g_global->ruleDiplomacy) continue;
            // The politics screen opens on the capital.
            if (GetProvince(GetCapitalProvince())) SelectMapProvince(GetCapitalProvince());
        }
        ShowWindow(kWindows[i]);
    }
}

// ---- Drawing by layer

CVQPlayerDrawing::CVQPlayerDrawing(CVQPlayer* player) : m_player(player) {
    // The three markers share one picture but are separate sprites, picked by index in
    // DrawSelectionMarkers: 0 for a fleet at sea, 1 for other units, 2 for a fleet in port.
    for (auto& marker : m_selectMarkers) marker = LoadMarker("gfx\\interface\\select_new.bmp", kSelectFrames);
    m_counterMarker = LoadMarker("gfx\\interface\\select_counter.bmp", kCounterFrames);
    m_blackStripe = LoadPicture("gfx\\interface\\Blackstripe.bmp", 1);
    m_minimapOverlay = LoadPicture("gfx\\interface\\minimap_overlay.bmp", 1);
    if (!g_displayList) return;
    // The same object is entered once for each layer it draws, with that layer's depth. The list
    // calls back through Draw with the layer number.
    for (const SLayer& entry : kLayers) g_displayList->Add(this, entry.depth, entry.layer);
}

CVQPlayerDrawing::~CVQPlayerDrawing() {
    // The list was given this object's own address, so the entries must go before the object does.
    if (g_displayList) g_displayList->RemoveDrawable(this);
}

// The call goes by way of the player, whose Draw leads back to DrawLayer of its current drawing
// object.
int CVQPlayerDrawing::Draw(int layer) { return m_player->Draw(layer); }

int CVQPlayer::Draw(int layer) { return m_drawing ? m_drawing->DrawLayer(layer) : 0; }

int CVQPlayerDrawing::DrawLayer(int layer) {
    // The drawing methods below use the back buffer without testing it themselves, so they rely on
    // this check and must be reached through here.
    if (!g_backBuffer) return 0;
    switch (layer) {
        case 0:
            DrawSidePanel();
            if (m_player->m_chatLine) m_player->m_chatLine->Draw(0);
            if (m_player->m_chatText) m_player->m_chatText->Draw(0);
            break;
        case 1:
            if (g_mapModeFlags & 1) {
                DrawCarriedPaths();
                DrawDragBox();
            }
            break;
        case 2:
            DrawStatusLine();
            break;
        case 3:
            DrawSelectionMarkers();
            break;
        case 5:
            // The map menu comes before the roll-over box, so the box lies on top where the two
            // overlap.
            if (m_player->m_mapMenu) m_player->m_mapMenu->Draw();
            DrawRollOverBox();
            break;
        case 4:
            m_player->GetPauseHandler().Draw(layer);
            break;
        default:
            break;
    }
    return 0;
}

void CVQPlayerDrawing::DrawSidePanel() {
    CInformationWindow* window = m_player->GetActiveWindow();
    if (!window) return;
    // A side window's texts keep to its column beside the map, above its navigation buttons.
    std::optional<CTextWindow> inside;
    // The text window is never read again: it limits the texts for as long as it lives. It is
    // declared outside the branches so that it lasts through both draw calls below. With neither
    // picture present no limit is set.
    if (const CSprite* ground = window->GetSideBarBackground(); ground && m_player->IsMapWindowActive()) {
        inside.emplace(0, CInformationWindow::kSideBarTop, ground->GetFrameWidth(), CInformationWindow::kNavigationButtonsY);
    } else if (const CSprite* picture = window->GetScreenBackground()) {  // a full-screen window's, to its picture
        const CPoint at = picture->GetPosition();
        inside.emplace(at.x, at.y, at.x + picture->GetFrameWidth(), at.y + picture->GetFrameHeight());
    }
    window->Draw(0);
    if (window->HasForwardBack()) window->DrawNavigationButtons(0, CInformationWindow::kNavigationButtonsY);
}

// Draws the paths of land and air units carried by a fleet. A unit with a path is always taken;
// one without a path is taken only when it is selected and the unit window is open.
void CVQPlayerDrawing::DrawCarriedPaths() {
    if (!m_player->IsMapVisible()) return;
    constexpr int kUnitWindow = 5;
    const bool unitWindow = m_player->m_activeWindowNumber == kUnitWindow;
    CVQUnitList carried;
    for (auto* node = m_player->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_deleted || !unit->m_carrier) continue;
        const bool aboard = (unit->m_kind == kUnitLand || unit->m_kind == kUnitAir) && unit->m_carrier->IsFleet();
        if (aboard && (!unit->GetPath().empty() || (unitWindow && unit->m_selected))) carried.AddTail(unit);
    }
    carried.DrawPaths();
}

void CVQPlayerDrawing::DrawDragBox() {
    if (!g_leftButtonDown || !m_player->IsDragBoxActive()) return;
    const CPoint a = m_player->m_dragStart;
    const CPoint b = g_mousePos;
    // The line colour belongs to the shared back buffer, so it is put back after the box for
    // whatever draws lines next.
    const uint32_t previous = g_backBuffer->GetLineColour();
    g_backBuffer->SetLineColour(White());
    // The four lines join the two corners directly, so the box comes out right whichever way the
    // mouse was dragged and the corners need no sorting.
    g_backBuffer->DrawLine(a.x, a.y, b.x, a.y);
    g_backBuffer->DrawLine(b.x, a.y, b.x, b.y);
    g_backBuffer->DrawLine(b.x, b.y, a.x, b.y);
    g_backBuffer->DrawLine(a.x, b.y, a.x, a.y);
    g_backBuffer->SetLineColour(previous);
}

// The lines stack upwards from the bottom right corner in fixed places. With a line height of 16
// on a 768 pixel screen the province stands at 752, the screen position at 736 and the map
// position at 720. Holding shift hides the two positions.
void CVQPlayerDrawing::DrawCheatLines() {
    CFont* font = GetWidgetFont("eurostilecond14bold.bmp");
    const int right = g_backBuffer->GetWidth() - 4;
    const int line = font->GetCellHeight();
    const int bottom = g_backBuffer->GetHeight() - line;
    const uint32_t white = White();
    if (g_cheatShowProvinceIds) {
        const std::string text = FormatText("PROV #%d", m_player->m_hoveredProvince);
        font->DrawRightAligned(text.c_str(), right, bottom, g_backBuffer, white, nullptr);
    }
    if (g_cheatShowCoordinates && !g_shiftDown) {
        CPoint map;
        ScreenToMap(map, g_mousePos.x, g_mousePos.y);
        const std::string screen = FormatText("ScrX:%d ScrY:%d", g_mousePos.x, g_mousePos.y);
        const std::string world = FormatText("Wx:%d Wy:%d", map.x, map.y);
        font->DrawRightAligned(screen.c_str(), right, bottom - line, g_backBuffer, white, nullptr);
        font->DrawRightAligned(world.c_str(), right, bottom - 2 * line, g_backBuffer, white, nullptr);
    }
}

void CVQPlayerDrawing::DrawStatusLine() {
    DrawCheatLines();
    // The save notice shows for one frame.
    const char* notice = nullptr;
    // One notice is shown at a time, and the order of these tests decides which.
    if (m_player->m_autosaveNotice)
        notice = "AUTOSAVE";
    else if (m_player->m_quickLoadNotice)
        notice = "QUICKLOAD";
    else if (m_player->m_quickSaveNotice)
        notice = "QUICKSAVE";
    else if (g_game && g_game->IsSavePending())
        notice = "NORMALSAVE";
    // The text is centred on the area right of the first 256 pixels: on a 1024 pixel screen that
    // is (1024 - 256) / 2 + 256 = 640.
    if (notice)
        g_font24Bold.DrawCentredShadowed(g_text.Lookup(notice), (g_backBuffer->GetWidth() - 256) / 2 + 256, 76,
                                         g_backBuffer, White(), nullptr);
    // All three are cleared whichever was shown, so one that lost to another in the same frame is
    // dropped. The pending save is not cleared here, and its notice returns for as long as the
    // save is pending.
    m_player->m_autosaveNotice = 0;
    m_player->m_quickLoadNotice = 0;
    m_player->m_quickSaveNotice = 0;

    // The clock is centred 48 pixels right of the pause button: the short month names in the
    // regular face keep the widest date ("23:00 Sep 30, 1948", 91 pixels) clear of it.
    char date[1024] = {};
    FormatDateShort(date, GetCurrentDate(), sizeof date);
    if (CVQInterfaceBaseBtn* pause = GetInterfaceButton(*m_player->m_buttonTable, kPauseButton)) {
        pause->SetPosition(784, 48);
        pause->Draw(0);
    }
    // Having no clock counts as held, which gives the dark plate and the grey date. The plate has
    // to be filled before the date is written, or it would cover it.
    const bool running = g_gameClock && g_gameClock->IsRunning();
    // The held clock's grey reads on no light ground: while the clock is held its light plate
    // is covered near black.
    if (!running && g_backBuffer) FillImageRect(*g_backBuffer, 817, 50, 909, 64, CVideo::MapColour(8, 7, 5));
    g_font14.DrawCentred(date, 864, 51, g_backBuffer, running ? Black() : CVideo::MapColour(128, 128, 128), nullptr);
    DrawStatusBar();
    if (!m_player->IsMapVisible()) return;
    if (m_blackStripe) m_blackStripe->MoveAndDraw(248, 68);
    if (m_minimapOverlay) m_minimapOverlay->MoveAndDraw(8, g_backBuffer->GetHeight() - 105);
    DrawNotifiers();
}

void CVQPlayerDrawing::DrawStatusBar() {
    CVQPlayer& country = *m_player;
    // Draws the icon, if its picture was loaded, and returns the place of its value: icon 6 at
    // (908, 4) gives (930, 8). The calls below use it as an argument, so the picture is drawn
    // before the text.
    auto icon = [&](int number) -> CPoint {
        const CPoint at = kStatusIconAt[number];
        if (CSprite* sprite = country.m_statusIcons[static_cast<size_t>(number)].get()) sprite->MoveAndDraw(at.x, at.y);
        return CPoint(at.x + kValueOffset.x, at.y + kValueOffset.y);
    };
    auto value = [](const std::string& text, CPoint at, uint32_t colour) {
        g_font14.DrawLeftShadowed(text.c_str(), at.x, at.y, g_backBuffer, colour, nullptr);
    };
    for (const SStockIcon& stock : kStockIcons) {
        // The colour compares expense with income, not the size of the stock: a large stock that
        // is shrinking is red, and a balanced one is green.
        const bool short_ = country.GetResourceExpense(stock.resource) > country.GetResourceIncome(stock.resource);
        value(FormatStatusNumber(static_cast<int>(country.GetStockpile(stock.resource))), icon(stock.icon),
              short_ ? Red() : Green());
    }
    // Manpower is rounded, while the stockpiles above are cut to whole numbers: 99.6 shows as 100
    // here and as 99 there.
    value(FormatStatusNumber(static_cast<int>(std::lround(country.manpower))), icon(4),
          country.manpower < country.reinforcementManpowerNeed ? Red() : Green());
    if (country.m_nuclearIcon) country.m_nuclearIcon->MoveAndDraw(kNuclearIconAt.x, kNuclearIconAt.y);
    value(FormatText("%d", country.nuke), kNuclearValueAt, White());
    const float dissentChange = country.GetDailyDissentChange(country.consumer);
    // The colour tells where dissent is heading, not how high it is: high dissent that is falling
    // shows green.
    value(FormatText("%.2f\\%%", country.dissent), icon(8), dissentChange > 0.0f ? Red() : Green());
    value(FormatText("%d/%d", country.tcUsed, country.tcCapacity), icon(9),
          country.tcCapacity < country.tcUsed ? Red() : Green());
    const SStatusBarIc industry = GetStatusBarIc(country);
    const CPoint at = icon(6);
    // The industry figure is written in two pieces because each has its own colour. The second
    // starts where the first ends, so "3" and "/50/60" read as 3/50/60, with the second piece red
    // because 50 is below 60.
    const std::string first = FormatText("%d", industry.unused);
    value(first, at, industry.unusedRed ? Red() : Green());
    value(FormatText("/%d/%d", country.icBaseRounded, country.ic),
          CPoint(at.x + g_font14.GetTextWidth(first.c_str()), at.y), industry.baseRed ? Red() : Green());
}

// The flags are worked out again at each drawing and the buttons close up from the left. With only
// the slider and spending notices due, the slider stands at x 280 and spending at 320; a hidden or
// unloaded button takes no space.
void CVQPlayerDrawing::DrawNotifiers() {
    const bool shown[] = {m_player->ShowsResearchNotifier(), m_player->ShowsSpendingNotifier(),
                          m_player->ShowsSliderNotifier()};
    int x = kNotifierStart.x;
    for (int i : kNotifierOrder) {
        CVQBtn* button = m_player->m_notifierButtons[static_cast<size_t>(i)].get();
        if (!button) continue;
        if (!shown[i]) {
            button->SetPosition(kNotifierParked, kNotifierParked);
            continue;
        }
        button->SetPosition(x, kNotifierStart.y);
        button->Draw(0);
        x += kNotifierStep;
    }
}

// Sets the three selection markers back to their first frame and clears their finished state so
// that they play again. The counter marker is left as it is.
void CVQPlayerDrawing::RestartSelectionMarkers() {
    constexpr int kMarkerTicksPerFrame = 4;
    for (auto& marker : m_selectMarkers) {
        if (!marker) continue;
        marker->SetFrame(1);
        marker->SetTickCounter(0);
        marker->SetPeriod(kMarkerTicksPerFrame);
        marker->SetFinished(false);
    }
}

// One sprite serves all the units that use that marker, so it gets the event once here and not
// once for each unit drawn.
void CVQPlayerDrawing::TickMarkers(CVQEvent* event) {
    if (m_counterMarker) m_counterMarker->HandleEvent(event);
    for (auto& marker : m_selectMarkers)
        if (marker) marker->HandleEvent(event);
}

void CVQPlayerDrawing::DrawSelectionMarkers() {
    // A marker is moved and drawn again for each selected unit, so its position holds only until
    // the next unit.
    CVQSelectedUnitList& selection = m_player->GetSelection();
    const bool counters = g_settings && g_settings->GetRecordInt(kSettingsCounters) != 0;
    for (auto* node = selection.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        const CProvince* province = unit ? unit->GetProvince() : nullptr;
        if (!province) continue;
        CSpriteWorld* marker = nullptr;
        CPoint at = province->unitPosition;
        if (counters) {
            marker = m_counterMarker.get();
            // The unit writes its counter's place into at, replacing the province's unit position
            // set above.
            unit->GetCounterPosition(at.x, at.y);
        } else if (unit->IsFleet() && province->IsWater()) {
            marker = m_selectMarkers[0].get();
        } else if (unit->IsFleet()) {
            marker = m_selectMarkers[2].get();
            at = province->portPosition;
        } else {
            marker = m_selectMarkers[1].get();
        }
        if (!marker) continue;
        marker->SetPosition(at.x, at.y);
        marker->Draw(3);
    }
}

void CVQPlayerDrawing::DrawRollOverBox() {
    // Cleared first, so the stored box is empty whenever no text is shown.
    m_rollOverBox = CRect();
    const std::string& immediate = m_player->m_rollOverText;
    const std::string& delayed = m_player->m_delayedRollOverText;
    // The delayed text waits until more than kRollOverDelayTicks have passed since the last
    // change. It does not replace the immediate text: when both are due, they stand one above the
    // other with a divider between them.
    const bool delayedShown = !delayed.empty() && GetRawTicks() - m_player->m_rollOverChangeTick > kRollOverDelayTicks;
    if (immediate.empty() && !delayedShown) return;
    CFont& font = g_font14;
    const int lineHeight = std::max(font.GetCellHeight(), 1);
    auto widest = [&font](const std::vector<std::string>& lines) {
        int width = 0;
        for (const std::string& line : lines) width = std::max(width, font.GetTextWidth(line.c_str()));
        return width;
    };
    const std::vector<std::string> first = immediate.empty() ? std::vector<std::string>() : SplitLines(immediate);
    const std::vector<std::string> second = delayedShown ? SplitLines(delayed) : std::vector<std::string>();
    const bool divider = !first.empty() && !second.empty();
    const int textWidth = std::max(widest(first), widest(second));
    // Two lines and three lines at a height of 16, with the divider, make 5 * 16 + 4 = 84.
    const int listHeight = static_cast<int>(first.size() + second.size()) * lineHeight + (divider ? kDividerHeight : 0);
    m_rollOverBox = PlaceRollOverBox(textWidth, listHeight, g_mousePos, g_backBuffer->GetWidth(), g_backBuffer->GetHeight());
    // The frame's sides are rounded down to multiples of 8, so a box 123 wide gets a frame of 120.
    // The text is still clipped to the unrounded right and bottom edges.
    const int width = (m_rollOverBox.right - m_rollOverBox.left) & ~7;
    const int height = (m_rollOverBox.bottom - m_rollOverBox.top) & ~7;
    // The frame is kept between drawings and built anew only when its rounded size changes;
    // following the mouse just moves it.
    if (!m_rollOverFrame || m_rollOverFrame->GetWidth() != width || m_rollOverFrame->GetHeight() != height) {
        CPoint origin(0, 0);
        m_rollOverFrame = std::make_unique<CWindow>(&origin, kBoxFrameStyle, width, height);
    }
    // The left edge is rounded down to an even number, 893 to 892, and the frame, clip and text
    // all start from this same x.
    const int x = m_rollOverBox.left & ~1;
    m_rollOverFrame->MoveTo(x, m_rollOverBox.top);
    m_rollOverFrame->Draw(0);
    const SImageRect clip{x, m_rollOverBox.top, m_rollOverBox.right, m_rollOverBox.bottom};
    int y = m_rollOverBox.top + 5;
    for (const std::string& line : first) {
        font.DrawLeft(line.c_str(), x + 10, y, g_backBuffer, Black(), &clip);
        y += lineHeight;
    }
    if (divider) {
        // The divider starts level with the text and is 23 pixels shorter than the frame, 97 for a
        // frame of 120; the lower limit of zero keeps it from running backwards in a very narrow
        // one.
        g_backBuffer->DarkenRect(x + 10, y, x + 10 + std::max(width - kBoxTextMargin, 0), y + kDividerHeight);
        y += kDividerHeight;
    }
    for (const std::string& line : second) {
        font.DrawLeft(line.c_str(), x + 10, y, g_backBuffer, Black(), &clip);
        y += lineHeight;
    }
}
