/*
 * Runs a paged report drawn on the back buffer, together with the window that hosts it. The window
 * passes events and drawing on to the report, which offers an event first to the page chooser,
 * then to the back and forward buttons, and last to the current page. Page turns from those
 * controls go through GoToPage, which closes the old page, opens the new one and brings the
 * chooser into line. Everything shares g_reportShown: while it is 0 nothing is drawn and, but for
 * one event type, events come back unhandled. BuildPages has to run before there is a page to
 * open.
 */
#include "report/EndOfYearReport.h"

#include "core/GameClock.h"
#include "core/ScriptTree.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/Input.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/DropDown.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/ScriptPair.h"
#include "report/PageBook.h"
#include "report/Page.h"
#include "shell/Player.h"

uint8_t g_reportShown = 0;

namespace {

constexpr int kChooserWidth = 178;
constexpr int kBackgroundY = 80;
constexpr int kBackX = 404;
constexpr int kForwardX = 608;
constexpr int kChooserX = 428;
constexpr int kNavigationY = 92;

}  // namespace

CVQEndOfYearReport::CVQEndOfYearReport()
    : m_chooser(std::make_unique<CDropDown>(kChooserWidth)),
      m_background(std::make_unique<CSprite>("gfx\\interface\\eyr\\eyr.bmp", false)),
      m_back(std::make_unique<CVQBtn>("gfx\\interface\\eyr\\eyr_btn_back.bmp", kBackButtonId)),
      m_forward(std::make_unique<CVQBtn>("gfx\\interface\\eyr\\eyr_btn_forward.bmp", kForwardButtonId)) {}

// Defined here because the header merely declares the page, button and sprite classes, and
// unique_ptr needs their full definitions to delete them.
CVQEndOfYearReport::~CVQEndOfYearReport() = default;

// Before BuildPages the list is empty, so each index gives null; callers test the pointer instead
// of asking IsBuilt.
CVQPage* CVQEndOfYearReport::GetPage(int index) const {
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

CVQEYRHistoryPage* CVQEndOfYearReport::GetHistoryPage() const {
    return dynamic_cast<CVQEYRHistoryPage*>(GetPage(kHistoryPage));
}

void CVQEndOfYearReport::BuildPages() {
    m_pages.clear();
    for (int index = 0; index < kPageCount; ++index) {
        std::unique_ptr<CVQPage> page = MakeReportPage(index);
        page->SetPageNumber(index);
        m_pages.push_back(std::move(page));
    }
    m_built = true;
    // Building leaves the report hidden but keeps m_current, so a rebuilt report opens at the same
    // page number as before.
    CloseCurrentPage();
    g_reportShown = 0;
    // The page index goes in as the value of the choice; HandleEvent reads it back to learn where
    // to go.
    for (int index = 0; index < kPageCount; ++index)
        m_chooser->AddChoice(m_pages[static_cast<size_t>(index)]->GetTitle().c_str(), index);
}

void CVQEndOfYearReport::CloseCurrentPage() {
    if (CVQPage* page = GetPage(m_current)) page->Close();
}

void CVQEndOfYearReport::OpenCurrentPage() {
    if (CVQPage* page = GetPage(m_current)) page->Open();
    g_reportShown = 1;
}

void CVQEndOfYearReport::GoToPage(int index) {
    // Only the buttons and the chooser ask, but a carried page index is outside input.
    if (index < 0 || index >= kPageCount || !GetPage(index)) return;
    // Must come before m_current changes, since it closes whichever page m_current names.
    CloseCurrentPage();
    g_reportShown = 0;
    m_current = index;
    GetPage(index)->Close();
    GetPage(index)->Open();
    g_reportShown = 1;
    // The chooser shows the page reached by any way, so that its old choice is not taken for a
    // new one at the next event.
    m_chooser->ShowValue(index);
}

void CVQEndOfYearReport::ShowPage(int index) {
    if (!GetPage(index)) return;
    // A hidden report opens its old page for a moment, and GoToPage then closes it again. Asking
    // for the page already shown closes and reopens it.
    if (!g_reportShown) OpenCurrentPage();
    GoToPage(index);
}

int CVQEndOfYearReport::DoubleClick(int x, int y) {
    if (g_player) g_player->m_doubleClickUsed = 1;
    CVQPage* page = GetPage(m_current);
    return page ? page->OnDoubleClick(x, y) : 0;
}

void CVQEndOfYearReport::AddHistory(const char* text) {
    if (CVQEYRHistoryPage* history = GetHistoryPage()) history->AppendText(text);
}

int CVQEndOfYearReport::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    // Tested ahead of g_reportShown, so this event is consumed whether or not the report is open.
    if (type == _CVQEVT_EYR_ADD_ANOTHER_YEAR_) return kEventConsumed;
    if (!g_reportShown) return kEventNotHandled;
    // Worked out anew from m_current at each event: page 0 turns back off, page 30 turns forward
    // off.
    m_current < kPageCount - 1 ? m_forward->Enable() : m_forward->Disable();
    m_current != 0 ? m_back->Enable() : m_back->Disable();

    int answer = m_chooser->HandleEvent(event);
    // Only a choice made with this event moves the page: pages whose titles read alike share
    // one choice, which must not pull the report back to its page.
    if (const auto* chosen = dynamic_cast<const CSelectableListBoxString*>(m_chooser->GetCurrentChoice());
        answer != kEventNotHandled && chosen && chosen->GetValue() >= 0 && chosen->GetValue() != m_current)
        GoToPage(chosen->GetValue());
    // A button is asked only when the controls before it left the event alone, so one click turns
    // at most one page: back on page 4 asks for page 3.
    if (answer == kEventNotHandled) {
        answer = m_back->HandleEvent(event);
        if (answer != kEventNotHandled && m_back->WasClicked()) GoToPage(m_current - 1);
    }
    if (answer == kEventNotHandled) {
        answer = m_forward->HandleEvent(event);
        if (answer != kEventNotHandled && m_forward->WasClicked()) GoToPage(m_current + 1);
    }
    // Also runs when no page was turned, so a choice that led nowhere does not stay on display.
    m_chooser->ShowValue(m_current);
    if (answer != kEventNotHandled) return answer;

    if (CVQPage* page = GetPage(m_current))
        if (const int pageAnswer = page->HandleEvent(event); pageAnswer != kEventNotHandled) return pageAnswer;
    // Mouse events that nothing took are swallowed here, so the caller does not see them as
    // unhandled while the report is up.
    switch (type) {
        case _CVQEVT_MOUSEMOVE_:
        case _CVQEVT_MOUSELBUP_:
        case _CVQEVT_MOUSELBDOWN_:
        case _CVQEVT_MOUSELBHELD_:
            return kEventConsumed;
        case _CVQEVT_KEYUP_:
            // The interface saved the screen as the screenshot key went by: one press, one file.
            return kEventConsumed;
        default:
            return kEventNotHandled;
    }
}

int CVQEndOfYearReport::Draw(int layer) {
    if (!g_reportShown || !g_backBuffer) return 0;
    // The background goes first and the chooser last, so that later parts lie over earlier ones.
    m_background->SetTarget(g_backBuffer);
    m_background->SetPosition(0, kBackgroundY);
    m_background->Draw(layer);
    if (CVQPage* page = GetPage(m_current)) page->Draw(layer);
    for (CVQBtn* button : {m_back.get(), m_forward.get()}) button->SetTarget(g_backBuffer);
    m_back->SetPosition(kBackX, kNavigationY);
    m_forward->SetPosition(kForwardX, kNavigationY);
    m_chooser->SetPosition(kChooserX, kNavigationY);
    m_back->Draw(layer);
    m_forward->Draw(layer);
    m_chooser->Draw(layer);
    return 0;
}

// ---- The window

CSummaryWindow::CSummaryWindow(CVQPlayer* owner)
    : CInformationWindow(owner), m_report(std::make_unique<CVQEndOfYearReport>()) {}

CSummaryWindow::~CSummaryWindow() = default;

int CSummaryWindow::HandleEvent(CVQEvent* event) { return m_report->HandleEvent(event); }

int CSummaryWindow::Draw(int layer) { return m_report->Draw(layer); }

void CSummaryWindow::Open() {
    CVQPlayer* player = GetOwner();
    const bool network = g_network && g_network->GetPlayerCount() > 1;
    // True when the clock is missing or already stopped, when several network players take part,
    // or without an owner. Close then leaves the pause alone, so a game that was paused beforehand
    // stays paused.
    m_didNotPause = !g_gameClock || !g_gameClock->IsRunning() || network || !player;
    if (!m_didNotPause) player->SetLocalPause(true);
    m_report->OpenCurrentPage();
}

void CSummaryWindow::Close() {
    m_report->CloseCurrentPage();
    g_reportShown = 0;
    if (!m_didNotPause && GetOwner()) GetOwner()->SetLocalPause(false);
    // Back to the resting value, so that a second Close does not lift a pause set elsewhere in the
    // meantime.
    m_didNotPause = true;
}

const char* CSummaryWindow::GetRollOverText(int x, int y) {
    CVQPage* page = m_report->GetPage(m_report->GetCurrentIndex());
    return page ? page->GetRollOverText(x, y) : nullptr;
}

const char* CSummaryWindow::GetDisabledRollOverText(int x, int y) {
    CVQPage* page = m_report->GetPage(m_report->GetCurrentIndex());
    return page ? page->GetDisabledRollOverText(x, y) : nullptr;
}

CVQEndOfYearReport* GetPlayerReport() {
    return g_player ? g_player->GetEndOfYearReport() : nullptr;
}

CLSList* ReportToScript() {
    auto* block = new CLSList;
    CVQEYRHistoryPage* history = GetPlayerReport() ? GetPlayerReport()->GetHistoryPage() : nullptr;
    // The key is written even without a history, with an empty list as its value.
    block->Add(Pair("history", history ? history->ToScript() : new CLSList));
    return block;
}
