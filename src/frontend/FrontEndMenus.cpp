/*
 * Builds, feeds and draws three front-end pages: a menu of five big buttons, a chapter chooser and
 * a scrolling text. Each page offers an event to its base class first and looks at it only when
 * that leaves it unhandled. A choice is stored in m_nextPage, and for a chapter in m_gameFile too,
 * which the page's getters hand out. Choosing a chapter also writes the shared human player flags
 * and this machine's network slot. The credits are parsed once on construction; after that timer
 * ticks move the lines and drawing only reads them.
 */
#include "frontend/FrontEndMenus.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/ScreenCopy.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontendScenario.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/Interface.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kMenuButton = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
constexpr int kCreditsLineLength = 254;

// hotKey is compared with the value of a key-up event; a negative nextPage means quit instead of a
// page change.
struct SMainButton {
    const char* label;
    int hotKey;
    int nextPage;
};
// The index is shared with m_buttons, so the order here is also the order on screen, top to
// bottom.
constexpr SMainButton kMainButtons[CFrontEndMain::kButtonCount] = {
    {"FEMAINBTN_TUTORIAL", 't', CNewFrontEnd::kTutorialPage},
    {"FEMAINBTN_SINGLE", 's', CNewFrontEnd::kSinglePlayerPage},
    {"FEMAINBTN_MULTIPLAYER", 'm', CNewFrontEnd::kConnectionPage},
    {"FEMAINBTN_CREDITS", 'c', CNewFrontEnd::kCreditsPage},
    {"FEMAINBTN_EXIT", kKeyEscape, -1},
};

// Chapter buttons top to bottom, with their descriptions.
constexpr int kChapterOrder[6] = {1, 5, 3, 4, 2, 6};
// Indices into g_humanPlayerFlags, also written as the slot's country.
constexpr int kJapan = 11;
constexpr int kGermany = 3;

// The fonts of "#0" to "#8".
constexpr const char* kCreditsFonts[9] = {"arial8.bmp",          "eurostilecond10.bmp",     "eurostilecond14.bmp",
                                          "eurostilecond14bold.bmp", "eurostilecond14.bmp", "eurostilecond14bold.bmp",
                                          "eurostilecond18bold.bmp", "eurostilecond20bold.bmp", "eurostilecond24bold.bmp"};

// The caller has to place the button; no position is set here.
std::unique_ptr<CVQBtn> MakeBigButton(const char* label) {
    auto button = std::make_unique<CVQBtn>(kMenuButton, 0);
    DrawButtonFrameLabels(label, button.get(), &g_font14Bold);
    return button;
}

void ResetNetworkSlots() {
    if (g_peer) g_peer->ResetPlayerSlots();
}

// Black outside the layout area (right and bottom exclusive), on screens larger than it.
void BlankOutsideArea(int left, int top, int right, int bottom) {
    // The side bands cover only the rows between the top and bottom bands. For an area of 128,128
    // to 1152,896 on a 1280x1024 screen the bands are rows 0-127 and 896-1023, then columns 0-127
    // and 1152-1279 of rows 128-895.
    if (!g_backBuffer) return;
    const int width = g_backBuffer->GetWidth();
    const int height = g_backBuffer->GetHeight();
    if (top > 0) FillScreenRectBlack(0, 0, width - 1, top - 1);
    if (bottom < height) FillScreenRectBlack(0, bottom, width - 1, height - 1);
    if (left > 0) FillScreenRectBlack(0, top, left - 1, bottom - 1);
    if (right < width) FillScreenRectBlack(right, top, width - 1, bottom - 1);
}

// Matches on the release of the key, so holding it down triggers nothing; a null event matches
// nothing.
bool IsKey(const CVQEvent* event, int key) {
    return event && event->GetType() == _CVQEVT_KEYUP_ && EventValue(event, 0) == key;
}

}  // namespace

CFrontEndMain::CFrontEndMain()
    : CFrontEndPageBase(CNewFrontEnd::kMainMenuPage, "GFX\\interface\\frontend\\bg_start.bmp") {
    ResetNetworkSlots();
    // Without a back buffer the buttons are centred as on a screen 1024 wide. Their tops lie at
    // 330, 370, 410, 450 and 490 below the layout offset.
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 1024;
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[static_cast<size_t>(i)] = MakeBigButton(kMainButtons[i].label);
        CVQBtn& button = *m_buttons[static_cast<size_t>(i)];
        button.SetPosition(width / 2 - button.GetFrameWidth() / 2, FrontEndOffsetY() + 330 + 40 * i);
    }
}

CFrontEndMain::~CFrontEndMain() = default;

void CFrontEndMain::Quit() {
    g_screenOutput = 0;
    g_videoReady = false;
}

int CFrontEndMain::HandleEvent(CVQEvent* event) {
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    for (int i = 0; i < kButtonCount; ++i) {
        CVQBtn& button = *m_buttons[static_cast<size_t>(i)];
        // Buttons take their hot keys only in a game; the menu reads its keys itself.
        const bool key = IsKey(event, kMainButtons[i].hotKey);
        // The button gets the event even when its hot key matched. Either the key or a completed
        // click then makes the choice.
        const int answer = button.HandleEvent(event);
        if (!key && (answer == kEventNotHandled || !button.WasClicked())) continue;
        // Quitting leaves m_nextPage untouched, so no page change is asked for.
        if (kMainButtons[i].nextPage < 0) {
            Quit();
            return kEventNotHandled;
        }
        m_nextPage = kMainButtons[i].nextPage;
        return kEventHandledDelete;
    }
    return kEventNotHandled;
}

int CFrontEndMain::Draw(int) {
    CFrontEndPageBase::Draw(0);
    for (const auto& button : m_buttons) {
        DrawFrontEndShadow(g_frontEndSprites.bigButtonShadow, button->GetPosition().x - 8, button->GetPosition().y);
        button->Draw(0);
    }
    return 0;
}

// Buttons 0 to 5 stand for chapters 1 to 6 and button 6 leads back to the main menu. Only the
// check box and the texts are placed here; the buttons get their positions in Draw.
CFrontEndTutorial::CFrontEndTutorial()
    : CFrontEndPageBase(CNewFrontEnd::kTutorialPage, "GFX\\interface\\frontend\\bg_tutorial.bmp") {
    ResetNetworkSlots();
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[static_cast<size_t>(i)] = MakeBigButton(FormatText("FETUTORIAL_%d", i + 1).c_str());
    m_checkBox = std::make_unique<CVQBtn>("gfx\\interface\\btn_kryssruta_small.bmp", 0);
    // HandleEvent reads the button's state as the tick, so it has to stay down after the click.
    m_checkBox->SetAutoRelease(false);
    const int x = FrontEndOffsetX();
    const int y = FrontEndOffsetY();
    m_checkBox->SetPosition(x + 96, y + 296);
    const uint32_t amber = CVideo::MapColour(255, 189, 0);
    m_description = std::make_unique<CNewListBox>(320, 500, 0);
    m_description->SetPosition(x + 96, y + 104);
    m_description->SetWrappedText(g_text.Lookup("TUTORIAL_MAIN_DESC"), amber);
    // k is the place on screen, not the chapter: k = 1 shows chapter 5, its text at 72 + 88 + 40 =
    // 200 below the offset, 40 under its button.
    for (int k = 0; k < 6; ++k) {
        auto& text = m_chapterTexts[static_cast<size_t>(k)];
        text = std::make_unique<CNewListBox>(380, 500, 0);
        text->SetPosition(x + 536, y + 72 + 88 * k + 40);
        text->SetWrappedText(g_text.Lookup(FormatText("TUTORIAL_DESC_%d", kChapterOrder[k]).c_str()), amber);
    }
}

CFrontEndTutorial::~CFrontEndTutorial() = default;

void CFrontEndTutorial::StartChapter(int chapter) {
    m_nextPage = CNewFrontEnd::kStartGame;
    // Clearing has to come before the chapter's own flag is set, or that flag would be lost.
    ClearHumanPlayerFlags();
    // A chapter keeps its own nations, whatever a scenario panel swapped before.
    ClearNationReplacements();
    const int nation = chapter == 6 ? kJapan : kGermany;
    g_humanPlayerFlags[nation] = 1;
    // The choice is sent only when the slot's country really changes. Without a peer the flag
    // alone names the nation.
    if (g_peer && g_peer->m_slots[g_peer->m_ownSlot].country != nation) {
        g_peer->m_slots[g_peer->m_ownSlot].country = nation;
        g_peer->SendCountryChoice();
    }
    m_gameFile = FormatText("Tutorial\\Chapter%d", chapter);
}

int CFrontEndTutorial::HandleEvent(CVQEvent* event) {
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    // The check box goes first, so a changed tick already counts for the buttons in this same
    // event. Its answer is ignored and the event goes on.
    m_checkBox->HandleEvent(event);
    const bool battlesOnly = m_checkBox->GetState() != 0;
    for (int i = 0; i < kButtonCount; ++i) {
        CVQBtn& button = *m_buttons[static_cast<size_t>(i)];
        // Enabled anew for each event, so that clearing the tick brings chapters 2 to 4 back.
        button.Enable();
        // Chapters 2 to 4 are no battle scenarios.
        if (battlesOnly && i >= 1 && i <= 3) button.Disable();
        if (button.HandleEvent(event) == kEventNotHandled || !button.WasClicked()) continue;
        if (i == kButtonCount - 1) {
            m_nextPage = CNewFrontEnd::kMainMenuPage;
            return kEventHandledDelete;
        }
        StartChapter(i + 1);
        return kEventHandledDelete;
    }
    return kEventNotHandled;
}

int CFrontEndTutorial::Draw(int) {
    CFrontEndPageBase::Draw(0);
    if (!g_backBuffer) return 0;
    const int x = FrontEndOffsetX();
    const int y = FrontEndOffsetY();
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    g_font14Bold.DrawLeft(g_text.Lookup("TUTORIAL_MAIN_TITLE"), x + 96, y + 72, g_backBuffer, black, nullptr);
    m_description->Draw(0);
    m_checkBox->Draw(0);
    g_font14.DrawLeft(g_text.Lookup("TUTORIAL_BATTLESCENARIOS"), x + 120, y + 300, g_backBuffer, black, nullptr);
    for (int k = 0; k < 6; ++k) {
        // From screen place to button: k = 1 is chapter 5, hence m_buttons[4].
        CVQBtn& button = *m_buttons[static_cast<size_t>(kChapterOrder[k] - 1)];
        button.MoveAndDraw(x + 536, y + 72 + 88 * k);
        m_chapterTexts[static_cast<size_t>(k)]->Draw(0);
    }
    m_buttons[kButtonCount - 1]->MoveAndDraw(x + 424, y + 704);
    return 0;
}

// Empty lines are kept, as they make the gaps between the blocks of text.
std::vector<SCreditsLine> ParseCredits(const std::string& text) {
    std::vector<SCreditsLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A line is read up to its first 254 characters.
        std::string line = text.substr(start, std::min(end - start, static_cast<size_t>(kCreditsLineLength)));
        // Continues after the line break, not after the last character taken, so the rest of an
        // overlong line is dropped.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Has to be tested before the "-" skip below, which would swallow it. Only the first four
        // characters count, and a "-END" behind a font mark is merely skipped.
        if (line.compare(0, 4, "-END") == 0) break;
        if (!line.empty() && line[0] == '-') continue;
        CFont* font = GetWidgetFont("eurostilecond14.bmp");
        // The range check keeps the index inside the nine fonts. "#9" is no mark: it stays in the
        // text, shown in the default font.
        if (line.size() >= 2 && line[0] == '#' && line[1] >= '0' && line[1] <= '8') {
            font = GetWidgetFont(kCreditsFonts[line[1] - '0']);
            line.erase(0, 2);
            if (!line.empty() && line[0] == '-') continue;
        }
        lines.push_back({line, font});
    }
    return lines;
}

CFrontCredits::CFrontCredits()
    : CFrontEndPageBase(CNewFrontEnd::kCreditsPage, "gfx\\interface\\frontend\\credits.bmp"),
      m_lines(std::make_unique<CNewListBox>(620, 460, 0)),
      m_top(std::make_unique<CSprite>("gfx\\interface\\frontend\\credits_top.bmp", false)),
      m_bottom(std::make_unique<CSprite>("gfx\\interface\\frontend\\credits_bottom.bmp", false)),
      m_logo(std::make_unique<CSprite>("gfx\\interface\\frontend\\bink_logo.bmp", false)) {
    CFont* pageFont = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t colour = CVideo::MapColour(208, 232, 248);
    m_blank = std::make_unique<CNewListBoxString>(pageFont, " ", 620, colour, false, false);
    std::string text;
    // If the file can't be opened the text stays empty, and the page scrolls blank lines only.
    if (std::FILE* file = OpenDataFileModFirst(g_modFolder, "db\\credits.txt", "rb")) {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
        std::fclose(file);
    }
    for (const SCreditsLine& line : ParseCredits(text))
        m_lines->AddTail(new CNewListBoxString(line.font, line.text.c_str(), 620, colour, false, false));
    // The slots only point at strings held by m_blank and m_lines, so those must outlive their use
    // here. Starting all blank lets the first line rise from the bottom of an empty page.
    m_slots.fill(m_blank.get());
}

CFrontCredits::~CFrontCredits() {
    if (g_video) g_video->ResetDisplay();
    if (g_interface) g_interface->Layout();
    LoadFrontEndSprites();
}

int CFrontCredits::GetLineCount() const { return m_lines->GetCount(); }

// Slot 0 is within range but never scrolled or drawn; it keeps the blank line from the
// constructor.
std::string CFrontCredits::GetSlotText(int slot) const {
    if (slot < 0 || slot >= kSlots || !m_slots[static_cast<size_t>(slot)]) return "";
    return m_slots[static_cast<size_t>(slot)]->GetFullText();
}

void CFrontCredits::Scroll() {
    if (m_pixelsToScroll <= 0) {
        // Ascending order matters: each slot is copied down before it is overwritten. The line in
        // slot 1 drops out.
        for (int slot = 1; slot < kSlots - 1; ++slot) m_slots[static_cast<size_t>(slot)] = m_slots[static_cast<size_t>(slot + 1)];
        CNewListBoxString* next = nullptr;
        int index = 0;
        for (auto* node = m_lines->GetHeadNode(); node; node = node->next, ++index)
            if (index == m_nextLine) next = dynamic_cast<CNewListBoxString*>(node->value);
        // Past the last line, or with an empty list, the blank line enters and the count restarts
        // at 0 after the increment below.
        if (!next) {
            next = m_blank.get();
            m_nextLine = -1;  // the line after the blank one is the first again
        }
        m_slots[kSlots - 1] = next;
        m_pixelsToScroll = next->GetHeight();
        ++m_nextLine;
    }
    --m_pixelsToScroll;
}

int CFrontCredits::HandleEvent(CVQEvent* event) {
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_MOUSELBUP_:
        // A left click or any key, on release, ends the page.
        case _CVQEVT_KEYUP_: m_forward = 0; return kEventHandledDelete;
        // Scrolling follows the timer, not the drawing; the tick is answered as unhandled.
        case _CVQEVT_TIMER_TICK_LOOP_: Scroll(); return kEventNotHandled;
        default: return kEventNotHandled;
    }
}

int CFrontCredits::Draw(int) {
    CFrontEndPageBase::Draw(0);
    if (!g_backBuffer) return 0;
    const int x = FrontEndOffsetX();
    const int top = FrontEndOffsetY();
    int y = top + 758 + m_pixelsToScroll;
    // Stacks the lines from the newest at the bottom upwards, each placed above the one before by
    // that one's height.
    for (int slot = kSlots - 1; slot >= 1; --slot) {
        CNewListBoxString* line = m_slots[static_cast<size_t>(slot)];
        if (!line) continue;
        // A line starting with "!" isn't drawn but still takes up its height below.
        if (line->GetFullText().empty() || line->GetFullText()[0] != '!') {
            line->SetPosition(x + 480, y);
            line->Draw(0);
        }
        y -= line->GetHeight();
    }
    // Drawn after the lines, so that the two strips cover them where they enter and leave.
    m_top->MoveAndDraw(x + 440, top);
    m_bottom->MoveAndDraw(x + 440, top + 767 - m_bottom->GetFrameHeight());
    m_logo->MoveAndDraw(x + 968, top);
    BlankOutsideArea(x, top, x + 1024, top + 768);
    return 0;
}
