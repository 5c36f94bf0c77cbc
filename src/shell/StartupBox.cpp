/*
 * Builds the two modal-style boxes that show a scenario's briefing: one opens play and its button
 * starts the game clock, the other can be recalled during play and just closes. Text keys are
 * joined with semicolons, given the last day of play, then cut apart again so that each piece
 * lands in its own list. Filling comes after the text is set, because the box height is measured
 * from the rows in the lists. The static picture is saved once, and each draw restores it before
 * adding the scrolling list, the totals and the button. Once filled, a box belongs to the
 * interface's window list.
 */
#include "shell/StartupBox.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "scripted/GameEvent.h"
#include "shell/EndBox.h"
#include "shell/Hints.h"
#include "shell/Interface.h"
#include "shell/Settings.h"
#include "shell/VictoryPoints.h"

#include <algorithm>
#include <cstring>

namespace {

struct SListStyle {
    int width;
    const char* font;
    uint8_t red, green, blue;
};

// Entry i styles list i + 1, since GetList counts from 1. The first five lists are 160 wide
// because they stand between the two shields; the others use 288, nearly the full box.
constexpr SListStyle kListStyles[CScenarioBox::kListCount] = {
    {160, "eurostilecond14.bmp", 208, 232, 248},     {160, "eurostilecond18bold.bmp", 255, 255, 255},
    {160, "eurostilecond14.bmp", 208, 232, 248},     {160, "eurostilecond14bold.bmp", 255, 255, 255},
    {160, "eurostilecond14.bmp", 208, 232, 248},     {288, "eurostilecond14.bmp", 208, 232, 248},
    {288, "eurostilecond14.bmp", 208, 232, 248},     {288, "eurostilecond14.bmp", 208, 232, 248},
};
constexpr int kStartParts = 4;
constexpr int kInfoParts = 5;
// Bounds the suffix table in JoinParts, so a larger part count is cut to 6 there.
constexpr int kMaxParts = 6;
constexpr size_t kDateTextSize = 200;
constexpr size_t kTriggerTextSize = 32876;
// Positions in the joined text count from 1 with the header as part 1, so position 4 is the text
// with suffix "_3" and position 6 the one with "_5", as long as no earlier text contains a
// semicolon of its own.
constexpr int kUpperPart = 4;
constexpr int kInfoUpperPart = 6;
constexpr int kBoldList = 6;
constexpr int kTopMargin = 17;
constexpr int kListGap = 5;
constexpr int kLegendMargin = 46;
constexpr int kTotalOffsetX = 20;
constexpr int kTotalOffsetY = 10;
constexpr const char* kLegendPictures[3] = {"gfx\\interface\\axis_ledg.bmp", "gfx\\interface\\alied_ledg.bmp",
                                            "gfx\\interface\\comun_ledg.bmp"};

// The widget fonts already come from the Cyrillic folder for language 7.
CFont* BoxFont(const char* file) { return GetWidgetFont(file); }

std::string KeyText(const char* stem, const char* suffix) { return g_text.Lookup((std::string(stem) + suffix).c_str()); }

std::string DateText(const CGameDate& date, size_t (*format)(char*, const CGameDate&, size_t)) {
    char text[kDateTextSize] = {};
    format(text, date, sizeof text);
    return text;
}

// A scenario without loaded information counts as a standard game.
bool IsGoalScenario() { return g_scenarioInformation && g_scenarioInformation->combat != 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CScenarioBox

CScenarioBox::CScenarioBox(int countryId, bool boldList6, bool legends) : m_countryId(countryId) {
    for (int i = 0; i < kListCount; ++i) {
        SListStyle style = kListStyles[i];
        // Keeps the width of the table entry and swaps just font and colour; i + 1 turns the array
        // index into the list number.
        if (boldList6 && i + 1 == kBoldList) style = {style.width, "eurostilecond14bold.bmp", 255, 255, 255};
        auto list = std::make_unique<CNewListBox>(style.width, kListHeight, 0);
        list->SetFont(BoxFont(style.font));
        list->SetTextColour(CVideo::MapColour(style.red, style.green, style.blue));
        m_lists[static_cast<size_t>(i)] = std::move(list);
    }
    const std::string shield = CVQCountry::GetShieldBitmapName(countryId);
    m_shield = std::make_unique<CSprite>(shield.c_str(), true);
    m_shield->SetFrameCount(4);
    m_shield->SetFrame(0);
    m_shield->SetAnchor(0, 0);
    if (CImageNode* image = m_shield->GetImage()) image->SetPalette(GetPalette("shield palette.bmp"));
    // Without legends the three pointers stay null, and FillBox and DrawTotals take that as the
    // sign to leave them out.
    if (!legends) return;
    for (size_t i = 0; i < m_legends.size(); ++i) {
        m_legends[i] = std::make_unique<CSprite>(kLegendPictures[i], false);
        m_legends[i]->SetAnchor(0, 0);
    }
}

CScenarioBox::~CScenarioBox() = default;

// Joins the header and the numbered parts of a stem with semicolons, which SplitParts later cuts
// at. The header and "_1" are looked up without a check; from "_2" on, the first missing or empty
// part ends the text, so a "_4" behind a missing "_3" is not shown.
std::string CScenarioBox::JoinParts(const char* stem, int parts) {
    static constexpr const char* kParts[kMaxParts] = {"_1", "_2", "_3", "_4", "_5", "_6"};
    std::string text = KeyText(stem, "_HEADER") + ";" + KeyText(stem, kParts[0]);
    for (int part = 1; part < std::min(parts, kMaxParts); ++part) {
        // A part without a key ends the text like an empty one: the lookup's stand-in text for a
        // missing key is never shown as a part.
        if (g_text.IsMissing((std::string(stem) + kParts[part]).c_str())) break;
        const std::string partText = KeyText(stem, kParts[part]);
        if (partText.empty()) break;
        text += ";" + partText;
    }
    return text;
}

// The joined text itself is the format string and the date its one argument, so whichever part
// holds the placeholder gets the date. The end date is exclusive here: an end of 1 January at hour
// 0 is shown as 31 December.
std::string CScenarioBox::WithLastDay(const std::string& text) {
    CGameDate last = g_global ? g_global->endDate : CGameDate();
    last.AddHours(-24);
    return FormatText(text.c_str(), DateText(last, FormatDate));
}

// Cuts at semicolons into at most kListCount parts and drops what follows. Positions in `upper`
// count from 1: "a;b;c" with {2} gives "a", "B", "c". Two semicolons in a row give an empty part,
// which keeps the later parts in their lists, and an empty text gives one empty part.
std::vector<std::string> CScenarioBox::SplitParts(const std::string& text, std::initializer_list<int> upper) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < static_cast<size_t>(kListCount)) {
        const size_t end = text.find(';', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (std::find(upper.begin(), upper.end(), static_cast<int>(parts.size()) + 1) != upper.end()) {
            // One byte more than the text, for the terminating zero.
            std::vector<char> capitals(part.size() + 1);
            ToUpperText(part.c_str(), capitals.data(), capitals.size());
            part = capitals.data();
        }
        parts.push_back(std::move(part));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Part i goes to list i + 1 in that list's own colour; lists without a part stay empty.
void CScenarioBox::Distribute(const std::vector<std::string>& parts) {
    for (size_t i = 0; i < parts.size() && i < m_lists.size(); ++i)
        m_lists[i]->SetWrappedText(parts[i].c_str(), m_lists[i]->GetTextColour());
}

// Adds one block per event that can end the game: a selectable title, the dates if it has any, its
// trigger conditions and a divider. A standard game gets nothing; a goal scenario without such an
// event gets a single line saying so.
void CScenarioBox::ListVictoryConditions() {
    if (!IsGoalScenario()) return;
    CNewListBox& list = *GetList(kConditionList);
    const uint32_t colour = list.GetTextColour();
    int listed = 0;
    if (g_gameEventServer) {
        for (const auto& event : g_gameEventServer->GetEvents()) {
            if (!event || !event->HasEndGameCommand()) continue;
            // The country set on the event goes before its owner; an event with neither is skipped
            // and not counted as listed.
            CVQCountry* country = event->country ? event->country : GetCountry(event->ownerCountry);
            if (!country) continue;
            const char* tag = CountryTagFromId(country->GetIndex());
            const char* countryName = g_text.IsMissing(tag) ? "MIN" : g_text.Lookup(tag);
            // The literal is split after \xA7 because a hex escape takes every hex digit that
            // follows, so "067" would become part of the character code. The W of the second one
            // is no hex digit and needs no split.
            const std::string title = FormatText("\xA7" "067%s - \xA7W%s\n", event->name, countryName);
            list.AddSelectableString(title.c_str(), event->GetEventID());
            // A year of 0 or less means the event has no date, so no date line is written. A
            // deadline equal to the date gives the single "at" text, a different one the "between"
            // text.
            if (event->date.GetYear() > 0) {
                const CGameDate deadline = event->GetDeadline();
                const std::string when =
                    deadline.GetTotalHours() == event->date.GetTotalHours()
                        ? FormatText(g_text.Lookup("AT_DATE"), DateText(event->date, FormatDateTime))
                        : FormatText(g_text.Lookup("BETWEEN_DATE"), DateText(event->date, FormatDateTime),
                                     DateText(deadline, FormatDateTime));
                list.SetWrappedText(when.c_str(), colour);
            }
            std::vector<char> conditions(kTriggerTextSize, '\0');
            event->trigger.Describe(country, conditions.data(), false, 0, conditions.size());
            list.SetWrappedText(conditions[0] ? conditions.data() : g_text.Lookup("NO_TRIGGERS_IN_GAME"), colour);
            list.AddTail(new CNewListBoxDivider(2, 280, colour));
            ++listed;
        }
    }
    if (listed == 0) list.SetWrappedText(g_text.Lookup("NO_END_POSSIBLE"), colour);
}

// The index counts from 1, as in GetList; a list without a font counts as having no height.
int CScenarioBox::LineHeight(int index) const {
    const CFont* font = GetList(index)->GetFont();
    return font ? font->GetCellHeight() : 0;
}

// The full height of all rows, not capped at the visible height of a list.
int CScenarioBox::TextHeight(int index) const { return GetList(index)->GetCount() * LineHeight(index); }

void CScenarioBox::FillBox(bool scrollingList) {
    int height = 100;
    // Each list from the third on adds its text, at most kListHeight, plus the gap: 3 rows of 14
    // pixels add 42 + 5 = 47, and an empty list still adds 5.
    for (int i = 3; i <= kListCount; ++i) height += std::min(TextHeight(i), kListHeight) + kListGap;
    for (const auto& legend : m_legends)
        if (legend) height += legend->GetFrameHeight();
    // Centred across the screen width less 256 pixels: at 1024 wide the middle lies at (1024 -
    // 256) / 2 = 384. Vertically the whole screen counts.
    CPoint position((g_screenWidth - 256) / 2 - kWidth / 2, g_screenHeight / 2 - height / 2);
    SetFrame(&position, kFrameType, kWidth, height);
    int y = kTopMargin;
    for (int i = 1; i <= kListCount; ++i) {
        CNewListBox& list = *GetList(i);
        list.SetTargetImage(m_picture.get());
        // Lists 1 to 5 span x 80 to 240, clear of the right shield at 254; the wide ones start at
        // 16.
        list.SetPosition(i <= 5 ? 80 : 16, y);
        // The scrolling list is left out here so that its rows do not enter the saved pixels;
        // DrawBox draws it anew each time at its current scroll position.
        if (i != kConditionList || !scrollingList) list.Draw(0);
        y += TextHeight(i) + kListGap;
    }
    if (m_picture && m_shield->GetImage()) {
        m_shield->SetTarget(m_picture.get());
        m_shield->SetClipRect({0, 0, m_width, m_height});
        for (const int x : {12, 254}) m_shield->MoveAndDraw(x, 14);
    }
    // The legends stand centred one under the other above the button.
    int legendY = 0;
    // Room for three legends of the first one's height is kept above the margin: at 40 pixels each
    // the first starts 3 * 40 + 46 = 166 above the bottom edge.
    if (m_legends[0]) legendY = m_height - 3 * m_legends[0]->GetFrameHeight() - kLegendMargin;
    for (const auto& legend : m_legends) {
        if (!legend) continue;
        legend->SetPosition(m_width / 2 - legend->GetFrameWidth() / 2, legendY);
        if (m_picture && legend->GetImage()) {
            legend->SetTarget(m_picture.get());
            legend->SetClipRect({0, 0, m_width, m_height});
            legend->Draw(0);
        }
        legendY += legend->GetFrameHeight();
    }
    if (m_picture) {
        const uint8_t* pixels = m_picture->Lock();
        // Taken after the fixed lists, shields and legends are drawn but before totals and button,
        // which change. Whole rows are copied by pitch, padding included, so DrawBox can put them
        // back in one copy.
        if (pixels)
            m_savedPixels.assign(pixels, pixels + static_cast<size_t>(m_picture->GetPitch()) * m_picture->GetHeight());
        m_picture->Unlock();
    }
    // A button set before the box had its frame is placed again now that the size is known;
    // without a button this does nothing.
    PlaceButton(false);
    // The list receives a plain pointer, so the caller has to release its unique_ptr afterwards or
    // the box would be deleted twice.
    if (g_interface) g_interface->GetWindowList().AddTail(this);
}

void CScenarioBox::SetButton(std::unique_ptr<CVQBtn> button) {
    m_button = std::move(button);
    PlaceButton(false);
}

void CScenarioBox::PlaceButton(bool draw) {
    if (m_button) PlaceBottomButton(*this, *m_button, kButtonMargin, draw);
}

// Sums the victory points afresh at each draw. The order axis, allies, comintern must match
// kLegendPictures, as the index pairs each total with its legend.
void CScenarioBox::DrawTotals() {
    if (!m_legends[0] || !m_picture) return;
    const SAllianceVictoryPoints sums = SumAllianceVictoryPoints();
    const int64_t totals[3] = {sums.axis, sums.allies, sums.comintern};
    CFont* font = BoxFont("eurostilecond24bold.bmp");
    for (size_t i = 0; i < m_legends.size(); ++i) {
        const std::string text = FormatText("%d", static_cast<int>(totals[i]));
        font->DrawLeft(text.c_str(), m_width / 2 - kTotalOffsetX, m_legends[i]->GetPosition().y + kTotalOffsetY,
                       m_picture.get(), CVideo::MapColour(255, 255, 255), nullptr);
    }
}

// The order matters: restoring the saved picture first wipes the previous rows and totals, which
// would otherwise show through the new ones; list, totals and button then go on top before the
// window itself is drawn.
int CScenarioBox::DrawBox(int layer, bool scrollingList) {
    if (m_picture && !m_savedPixels.empty()) {
        if (uint8_t* pixels = m_picture->Lock()) std::memcpy(pixels, m_savedPixels.data(), m_savedPixels.size());
        m_picture->Unlock();
    }
    if (scrollingList) GetList(kConditionList)->Draw(0);
    DrawTotals();
    PlaceButton(true);
    return CWindow::Draw(layer);
}

// The list's position is relative to the box picture, so it is moved by the box's corner while it
// handles the event: a box at (300, 100) puts a list at (16, 200) to (316, 300). It must be moved
// back before drawing, which uses the relative position.
int CScenarioBox::OfferToScrollingList(CVQEvent* event) {
    CNewListBox& conditions = *GetList(kConditionList);
    const int x = conditions.GetX();
    const int y = conditions.GetY();
    conditions.SetPosition(m_x + x, m_y + y);
    const int answer = conditions.HandleEvent(event);
    conditions.SetPosition(x, y);
    return answer;
}

// ---------------------------------------------------------------------------------------------
// CStartupBox

CStartupBox::CStartupBox(int countryId) : CScenarioBox(countryId, false, false) {}

// The closing info follows the last part found, so it stands in list 6 when all four parts exist
// and moves up when JoinParts ends early.
std::string CStartupBox::BuildText(const char* stem) {
    std::string text = JoinParts(stem, kStartParts) + ";" + g_text.Lookup("SCENARIO_STANDSUP_INFO1") + "\n\n";
    return WithLastDay(text);
}

void CStartupBox::SetText(const char* stem) { Distribute(SplitParts(BuildText(stem), kUpperPart)); }

// The conditions go in first because FillBox sizes the box by the rows present.
void CStartupBox::Fill() {
    ListVictoryConditions();
    FillBox(true);
}

// The button sees each event first. A click starts the clock for everyone in a single game, or
// reports this player as ready in a network game, then has the box deleted; other events go to the
// scrolling list and, if it answers 0, to the window.
int CStartupBox::HandleEvent(CVQEvent* event) {
    if (m_button) {
        m_button->HandleEvent(event);
        if (m_button->WasClicked()) {
            if (!IsMultiplayerSession()) {
                g_scheduler.Push(std::make_unique<CVQGenericEvent>(_CVQEVT_START_GAME_TIMER_, g_everyoneID), true);
            } else {
                auto started = std::make_unique<CVQBootUpEvent>(
                    _CVQEVT_PLAYER_START_, g_network ? g_network->GetLocalPlayerNumber() : 0, 0);
                // A client has to send its report on and also asks for it to run locally; other
                // peers push the event with its default flags.
                if (IsNetworkClient()) {
                    started->SetSend(true);
                    started->SetRunLocally(true);
                }
                g_scheduler.Push(std::move(started), true);
            }
            if (g_settings && g_settings->GetRecordInt(kSettingsShowHints) != 0 && g_interface) new CHints;
            return kEventHandledDelete;
        }
    }
    if (const int answer = OfferToScrollingList(event)) return answer;
    return CWindow::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// CInfoBox

CInfoBox::CInfoBox(int countryId) : CScenarioBox(countryId, true, true) {}

std::string CInfoBox::BuildText(const char* stem) { return WithLastDay(JoinParts(stem, kInfoParts)); }

void CInfoBox::SetText(const char* stem) {
    // Capitals for the texts "_3" and "_5", which stand in lists 4 and 6, the two smaller bold
    // lists of this box.
    Distribute(SplitParts(BuildText(stem), {kUpperPart, kInfoUpperPart}));
}

void CInfoBox::Fill() {
    ListVictoryConditions();
    FillBox(true);
}

// A click just closes the box; no event is pushed, as the game has already been started.
int CInfoBox::HandleEvent(CVQEvent* event) {
    if (m_button) {
        m_button->HandleEvent(event);
        if (m_button->WasClicked()) return kEventHandledDelete;
    }
    if (const int answer = OfferToScrollingList(event)) return answer;
    return CWindow::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The button of a box: the key's text in the bold font, centred at the bottom.
std::unique_ptr<CVQBtn> BoxButton(const char* key, int hotKey) {
    const std::string caption = g_text.Lookup(key);
    auto button = std::make_unique<CVQGenericButton>(caption.c_str(), 0, 0, 0);
    button->Build(caption.c_str(), BoxFont("eurostilecond14bold.bmp"), 0);
    // A key of 0 leaves the button without a hot key.
    if (hotKey) button->SetHotKey(hotKey);
    return button;
}

}  // namespace

void OpenStartupBox(int countryId, const char* stem) {
    if (!g_interface) {
        // Nobody could press the button: a game of one starts as a tutorial does; the peers of a
        // network game start when the host has heard from every player.
        if (!IsMultiplayerSession())
            g_scheduler.Push(std::make_unique<CVQGenericEvent>(_CVQEVT_START_GAME_TIMER_, g_everyoneID), true);
        return;
    }
    auto box = std::make_unique<CStartupBox>(countryId);
    box->SetText(stem);
    box->SetButton(BoxButton("BOX_BUTTON", CStartupBox::kButtonHotKey));
    box->Fill();  // the interface's window list owns the box from here
    box.release();
}

void OpenInfoBox(int countryId) {
    if (!g_interface) return;
    auto box = std::make_unique<CInfoBox>(countryId);
    // The same test that decides whether conditions are listed picks the stem, so text and list
    // agree.
    box->SetText(IsGoalScenario() ? "SCENARIOMISS_INFO" : "STANDARDGAME_INFO");
    box->Fill();
    // Setting the button after Fill works because the frame already has its size and SetButton
    // places the button itself.
    box->SetButton(BoxButton("RESUME_BUTTON", 13));
    box.release();  // the interface's window list owns the box
}
