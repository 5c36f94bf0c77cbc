/*
 * Shows the closing screen of a game, with the alliances' scores or the text of a scripted event.
 * ShowEndPage builds a panel, which loads its pictures and adds up the totals once, and puts it in
 * a winner or loser page that becomes the front end's current page. On each draw the page draws
 * the panel, and the panel uses a single score bar for all three alliances, setting it anew before
 * each use. A click on the button or the Enter key leaves the network game and ends the page.
 */
#include "frontend/EndGame.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "rules/Global.h"
#include "scripted/GameEvent.h"
#include "world/Province.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFixedShift = 16;  // the gradient's column position, 16.16 fixed point
constexpr int kOkHotKey = 13;

struct SEndType {
    int type;
    const char* title;
    const char* picture;
};
// Each pair of victory types shares a picture but has its own title. Type 2 has no row, so its
// title and picture are both null.
constexpr SEndType kEndTypes[] = {
    {0, "GAME_END_QUIT", "gfx/interface/frontend/endgame_quit.bmp"},
    {1, "GAME_END_ELIMINATED", "gfx/interface/frontend/endgame_quit.bmp"},
    {3, "GAME_END_AXIS_VICTORY", "gfx/interface/frontend/endgame_axis.bmp"},
    {4, "GAME_END_AXIS_TOTAL", "gfx/interface/frontend/endgame_axis.bmp"},
    {5, "GAME_END_ALLIES_VICTORY", "gfx/interface/frontend/endgame_allies.bmp"},
    {6, "GAME_END_ALLIES_TOTAL", "gfx/interface/frontend/endgame_allies.bmp"},
    {7, "GAME_END_COMMIES_VICTORY", "gfx/interface/frontend/endgame_comintern.bmp"},
    {8, "GAME_END_COMMIES_TOTAL", "gfx/interface/frontend/endgame_comintern.bmp"},
};

const SEndType* FindEndType(int type) {
    for (const SEndType& row : kEndTypes)
        if (row.type == type) return &row;
    return nullptr;
}

// One pixel of a 16- or 32-bit picture; points outside it are not written.
void PutPixel(CImage& image, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return;
    uint8_t* at = image.PixelAddress(x, y);
    if (!at) return;
    // The colour is copied bytewise, so the pixel address need not be aligned. A 16-bit picture
    // takes the low half of the value, and any other depth is left unchanged.
    if (image.GetBytesPerPixel() == 4)
        std::memcpy(at, &colour, 4);
    else if (image.GetBytesPerPixel() == 2) {
        const auto value = static_cast<uint16_t>(colour);
        std::memcpy(at, &value, 2);
    }
}

// Victory points come from the game file: a removed member or a value that is no number counts
// nothing, and an alliance's sum is held well inside an int, so the page's totals cannot overflow.
int AllianceTotal(const CVQAlliance* alliance) {
    // The sum is clamped after each member, so the final cast to int is always in range. Fractions
    // are cut off per country: 12.9 and 3.9 count as 15, not 16.
    constexpr double kAllianceLimit = 1e8;
    if (!alliance) return 0;
    double total = 0.0;
    for (auto* node = alliance->GetMembers().GetHeadNode(); node; node = node->next) {
        const CVQCountry* country = node->removed ? nullptr : GetCountry(node->value);
        if (country && std::isfinite(country->victoryPoints))
            total = std::clamp(total + std::trunc(static_cast<double>(country->victoryPoints)), -kAllianceLimit,
                               kAllianceLimit);
    }
    return static_cast<int>(total);
}

bool IsMember(const CVQAlliance* alliance, int country) {
    if (!alliance) return false;
    for (auto* node = alliance->GetMembers().GetHeadNode(); node; node = node->next)
        if (node->value == country) return true;
    return false;
}

}  // namespace

const char* EndGameTitleKey(int endType) {
    const SEndType* row = FindEndType(endType);
    return row ? row->title : nullptr;
}

const char* EndGamePicture(int endType) {
    const SEndType* row = FindEndType(endType);
    return row ? row->picture : nullptr;
}

CScoreBar::CScoreBar(int maximum, int width, int red, int green)
    : m_maximum(maximum), m_width(width), m_red(red), m_green(green) {}

// Counts the columns by walking the bar's width in steps of 100 / percentage. For width 400 at 50
// percent the step is 2.0, so positions 0, 2 and so on up to 400 give 201 columns. Position 400
// itself is included, which makes a full bar 401 columns wide. The first test also keeps a zero
// percentage out of the division.
int CScoreBar::FilledColumns() const {
    if (m_value <= 0 || m_maximum == 0 || m_percentage <= 0) return 0;
    const int64_t step = static_cast<int64_t>(100.0 / m_percentage * 65536.0);
    int columns = 0;
    for (int64_t g = 0; m_width >= g >> kFixedShift; g += step) ++columns;
    return columns;
}

int CScoreBar::Draw(int) {
    // Without a target of its own, the bar draws on the back buffer.
    CImage* target = m_target ? m_target : g_backBuffer;
    if (!target) return 0;
    const int x = m_x;
    const int y = m_y;
    const int w = m_width;
    const int h = m_height;
    if (m_frame) {
        target->DarkenRect(x, y, x + w, y + h);
        const uint32_t light = CVideo::MapColour(172, 172, 172);
        const uint32_t dark = CVideo::MapColour(65, 65, 65);
        struct SLine {
            bool light;
            int x1, y1, x2, y2;
        };
        // Each side has a light and a dark line, both outside the bar's rectangle, so the columns
        // do not paint over the top and left edges.
        const SLine lines[8] = {
            {true, x - 2, y - 2, x + w + 1, y - 2},         {false, x - 1, y - 1, x + w, y - 1},
            {true, x + w + 1, y - 2, x + w + 1, y + h + 1}, {false, x + w + 2, y - 2, x + w + 2, y + h + 2},
            {true, x + w + 1, y + h + 1, x, y + h + 1},     {false, x + w + 2, y + h + 2, x - 1, y + h + 2},
            {true, x - 2, y + h + 2, x - 2, y - 2},         {false, x - 1, y + h + 2, x - 1, y - 1},
        };
        for (const SLine& line : lines) {
            target->SetLineColour(line.light ? light : dark);
            target->DrawLine(line.x1, line.y1, line.x2, line.y2);
        }
    }
    const int columns = FilledColumns();
    if (columns > 0 && w > 0) {
        // This must be the same step that FilledColumns uses, so that g ends near the full width.
        // The gradient therefore runs to its full colour whatever the percentage: at width 400 and
        // 50 percent, a channel of 101 has shade 50 in column 100 and 101 in column 200.
        const int64_t step = static_cast<int64_t>(100.0 / m_percentage * 65536.0);
        int64_t g = 0;
        for (int column = 0; column < columns; ++column, g += step) {
            // g reaches width x 65536 and more: the products are taken in 64 bits.
            const auto shade = [&](int channel) { return static_cast<int>(((g * channel) >> kFixedShift) / w); };
            const uint32_t colour = m_solid ? CVideo::MapColour(m_red, m_green, m_blue)
                                            : CVideo::MapColour(std::min(shade(m_red), 255), std::min(shade(m_green), 255),
                                                                std::min(shade(m_blue), 255));
            // The last row is included, so a column is one pixel taller than the height.
            for (int row = y; row <= y + h; ++row) PutPixel(*target, x + column, row, colour);
        }
        // The direct pixel writes end here, before the number is drawn on the same picture.
        target->Unlock();
    }
    if (m_number) {
        // In the font's own colour, the colour -1, which a pixel holds as white: with its black
        // shadow the figure stands out from the darkened bar and from its gradient alike.
        const uint32_t ownColour = CVideo::MapColour(255, 255, 255);
        // The figure shown is the value itself, not the percentage that sets the length.
        const std::string text = std::to_string(m_value);
        g_font14Bold.DrawCentredShadowed(text.c_str(), x + w / 2, y + 1, target, ownColour, nullptr);
    }
    return 0;
}

CFEEndGame::CFEEndGame(int endType) {
    // The cast gives null both when the ID is unknown and when it belongs to something other than
    // a game event. The end type then decides the picture; with an event, the end type is not used
    // at all.
    auto* event = dynamic_cast<CVQGameEvent*>(LookupIdentity(g_winnerID));
    if (event) {
        m_scripted = 1;
        m_eventTitle = event->name;
        m_eventText = event->description;
        // An event without a country uses the shield of country 0.
        const int country = event->country ? event->country->GetIndex() : 0;
        m_shield = std::make_unique<CSprite>(CVQCountry::GetShieldBitmapName(country).c_str(), false);
        m_shield->SetFrameCount(4);
        if (CImageNode* image = m_shield->GetImage()) image->SetPalette(GetPalette("shield palette.bmp"));
        m_picture = std::make_unique<CSprite>("gfx/interface/frontend/endgame_battle.bmp", false);
    } else if (const char* picture = EndGamePicture(endType)) {
        m_picture = std::make_unique<CSprite>(picture, false);
    }
    AddTotals();
    const char* legends[3] = {"gfx\\interface\\axis_ledg.bmp", "gfx\\interface\\alied_ledg.bmp",
                              "gfx\\interface\\comun_ledg.bmp"};
    for (size_t i = 0; i < 3; ++i) m_legends[i] = std::make_unique<CSprite>(legends[i], false);
    // The maximum of 100 is only a starting value, as SetBar replaces it before each draw. The
    // width of 400 is kept for all three bars.
    m_bar = std::make_unique<CScoreBar>(100, 400, 26, 101);
    if (g_backBuffer) g_backBuffer->Fill(CVideo::MapColour(0, 0, 0));
}

CFEEndGame::~CFEEndGame() = default;

// Fills the three alliance totals and the grand total from province points and the members'
// victory points. The sums start from the present fields, so a second call would count everything
// twice; the constructor calls it once.
void CFEEndGame::AddTotals() {
    const CVQAlliance* axis = g_global ? g_global->axis : nullptr;
    const CVQAlliance* allies = g_global ? g_global->allies : nullptr;
    const CVQAlliance* comintern = g_global ? g_global->comintern : nullptr;
    // Province points come from the game file too: the sums run in 64 bits and are held inside
    // an int at the end.
    int64_t sums[4] = {m_axis, m_allies, m_comintern, m_total};
    // Province 0 is left out of the count.
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& province = g_provinces[id];
        const int points = province.GetPoints();
        const CVQCountry* owner = province.GetOwner();
        // Unowned provinces and those with no points or negative points add to no sum, not even
        // the grand total.
        if (points <= 0 || !owner) continue;
        const int country = owner->GetIndex();
        if (IsMember(axis, country))
            sums[0] += points;
        else if (IsMember(allies, country))
            sums[1] += points;
        else if (IsMember(comintern, country))
            sums[2] += points;
        // Provinces of countries outside the three alliances still count here, so the bars need
        // not add up to 100 percent. With 30, 20 and 10 points for the alliances and 40 for
        // others, the total is 100 and the bars show 30, 20 and 10.
        sums[3] += points;
    }
    const int64_t own[3] = {AllianceTotal(axis), AllianceTotal(allies), AllianceTotal(comintern)};
    // Victory points go into the grand total as well as the alliance's sum, so that both sides of
    // the percentage are counted alike.
    for (int i = 0; i < 3; ++i) {
        sums[i] += own[i];
        sums[3] += own[i];
    }
    constexpr int64_t kLimit = 1000000000;
    int* const totals[4] = {&m_axis, &m_allies, &m_comintern, &m_total};
    for (int i = 0; i < 4; ++i) *totals[i] = static_cast<int>(std::clamp(sums[i], -kLimit, kLimit));
}

// Sets up the shared bar and draws it at once, so the next call may overwrite its values. The
// product is taken as a double and cannot overflow: 150 of 600 gives 25 percent, and 199 of 600 is
// cut to 33.
void CFEEndGame::SetBar(int value, int x, int y) {
    m_bar->m_maximum = m_total;
    m_bar->m_x = x;
    m_bar->m_y = y;
    m_bar->m_value = value;
    // A grand total of 0 or less fills nothing.
    const double percent = m_total > 0 ? value * 100.0 / m_total : 0.0;
    // A negative alliance total gives 0 percent and so an empty bar, though its number is still
    // drawn.
    m_bar->m_percentage = std::clamp(static_cast<int>(percent), 0, 100);
    m_bar->Draw(0);
}

// All positions are offsets from the corner of the centred picture. Without a picture the size
// counts as 0 and the offsets start from the middle of the back buffer.
int CFEEndGame::Draw(int) {
    if (!g_backBuffer) return 0;
    const int width = m_picture ? m_picture->GetFrameWidth() : 0;
    const int height = m_picture ? m_picture->GetFrameHeight() : 0;
    const int b = g_backBuffer->GetWidth() / 2 - width / 2;
    const int d = g_backBuffer->GetHeight() / 2 - height / 2;
    if (m_picture) m_picture->MoveAndDraw(b, d);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (!m_scripted) {
        const int totals[3] = {m_axis, m_allies, m_comintern};
        const char* keys[3] = {"END_AXIS", "END_ALLIES", "END_COMINTERN"};
        // The rows are 160 pixels apart, in the order Axis, Allies, Comintern; the totals, keys
        // and legends must keep that same order.
        for (int i = 0; i < 3; ++i) {
            m_legends[static_cast<size_t>(i)]->MoveAndDraw(b + 192, d + 112 + 160 * i);
            SetBar(totals[i], b + 432, d + 144 + 160 * i);
            g_font20Bold.DrawCentredShadowed(g_text.Lookup(keys[i]), b + 272, d + 132 + 160 * i, g_backBuffer, white,
                                             nullptr);
        }
        return 0;
    }
    // The shield needs no null test, because the constructor sets m_scripted and creates the
    // shield together.
    m_shield->MoveAndDraw(b + 160, d + 240);
    m_shield->MoveAndDraw(b + 880, d + 240);
    g_font20Bold.DrawCentredShadowed(m_eventTitle.c_str(), b + 512, d + 240, g_backBuffer, white, nullptr);
    // The list box lives only for this draw and serves to wrap the event's text to a width of 400.
    CNewListBox text(400, 400, 0);
    text.SetPosition(b + 312, d + 270);
    text.SetWrappedText(m_eventText.c_str(), white);
    text.Draw(0);
    return 0;
}

CFrontEndEndPage::CFrontEndEndPage(int pageId, const char* title, std::unique_ptr<CFEEndGame> panel)
    : CFrontEndPageBase(pageId, "GFX\\interface\\frontend\\bg_start.bmp"),
      m_ok(std::make_unique<CVQBtn>("GFX\\interface\\frontend\\btn_frontend_big.bmp", 0)),
      m_title(title ? title : ""),
      m_panel(std::move(panel)) {
    DrawButtonFrameLabels("FEOPT_OK", m_ok.get(), &g_font14Bold);
    m_ok->SetHotKey(kOkHotKey);
    // The button waits outside the screen until Draw gives it its real place, so it cannot be hit
    // before it is visible.
    m_ok->SetPosition(-100, -100);
}

CFrontEndEndPage::~CFrontEndEndPage() = default;

// The base page sees the event first and may consume it. What remains goes to the button, and a
// click or the release of Enter closes the page.
int CFrontEndEndPage::HandleEvent(CVQEvent* event) {
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    if (!event) return kEventNotHandled;
    // Button hot keys wait for a game's player: the page reads Enter itself.
    const bool enter = event->GetType() == _CVQEVT_KEYUP_ && EventValue(event, 0) == kOkHotKey;
    // The button gets the event even when it is Enter, but its answer then no longer matters.
    const int answer = m_ok->HandleEvent(event);
    if (!enter && answer == kEventNotHandled) return kEventNotHandled;
    // The button reacted without being clicked, so its answer is passed on and the page stays
    // open.
    if (!enter && !m_ok->WasClicked()) return answer;
    // The peer leaves the network game before the page reports that it is finished. Without a peer
    // there is nothing to leave.
    if (g_peer) {
        g_peer->LeaveNetworkGame();
        g_peer->m_playerListChanged = 0;
    }
    return kEventHandledDelete;
}

int CFrontEndEndPage::Draw(int) {
    CFrontEndPageBase::Draw(0);
    if (m_panel) m_panel->Draw(0);
    if (!g_backBuffer) return 0;
    // A scripted panel draws the event's own title, so the page's title is left out for it.
    if (!m_panel || !m_panel->m_scripted)
        g_font20Bold.DrawCentredShadowed(m_title.c_str(), FrontEndOffsetX() + 512, FrontEndOffsetY() + 668, g_backBuffer,
                                         CVideo::MapColour(255, 255, 255), nullptr);
    // The place is worked out on each draw from the current back buffer, which keeps the button
    // centred if the width changes.
    m_ok->SetPosition(g_backBuffer->GetWidth() / 2 - m_ok->GetFrameWidth() / 2, FrontEndOffsetY() + 700);
    m_ok->Draw(0);
    return 0;
}

// Differs from the loser page only in its page ID; drawing and events are handled by the shared
// base.
CFrontEndWinner::CFrontEndWinner(const char* title, std::unique_ptr<CFEEndGame> panel)
    : CFrontEndEndPage(CNewFrontEnd::kWinnerPage, title, std::move(panel)) {}

CFrontEndLoser::CFrontEndLoser(const char* title, std::unique_ptr<CFEEndGame> panel)
    : CFrontEndEndPage(CNewFrontEnd::kLoserPage, title, std::move(panel)) {}

// The end type chooses the panel's picture, while the title and the winner flag come separately
// from the caller, who must keep them in agreement. Without a front end nothing is built.
void ShowEndPage(int endType, bool winner, const std::string& title) {
    if (!g_frontEnd) return;
    auto panel = std::make_unique<CFEEndGame>(endType);
    std::unique_ptr<CFrontEndPageBase> page;
    if (winner)
        page = std::make_unique<CFrontEndWinner>(title.c_str(), std::move(panel));
    else
        page = std::make_unique<CFrontEndLoser>(title.c_str(), std::move(panel));
    g_frontEnd->SetCurrentPage(std::move(page));
    g_frontEnd->SetActive(true);
    // Drawn and flipped here at once, so the page is visible without waiting for the next regular
    // draw.
    g_frontEnd->Draw(0);
    if (g_video) g_video->Flip();
}
