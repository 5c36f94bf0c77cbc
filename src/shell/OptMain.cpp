/*
 * Runs the options menu from its opening to its deletion. OpenOptionsMenu makes the menu and keeps
 * it in OpenMenu, while g_optMain only points to it. Events come in through OfferToOptionsMenu and
 * go to the open dialog if there is one, otherwise to the buttons, whose clicks Act carries out.
 * An answer of kEventHandledDelete means that the menu is finished, and OfferToOptionsMenu then
 * destroys it. The constructor and destructor pair the display list entry and, outside shared
 * games, the hold on the clock.
 */
#include "shell/OptMain.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/FileDialog.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "shell/GameSettings.h"
#include "shell/Hints.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/QuestionBox.h"

#include <algorithm>

COptMain* g_optMain = nullptr;
int g_optMainLeft = 0;
int g_optMainTop = 0;

namespace {

// Both tables are indexed by EButton, so a new button needs an entry at the same position in each.
// The heights count from the top of the background.
constexpr const char* kButtonKeys[COptMain::kButtonCount] = {"OPTBTN_SAVE", "OPTBTN_OPTIONS", "OPTBTN_HINTS",
                                                             "OPTBTN_QUIT", "OPTBTN_BACK"};
constexpr int kButtonY[COptMain::kButtonCount] = {110, 156, 203, 250, 351};
constexpr int kTitleY = 32;

// The game runs on under the menu only where other players play it too.
bool SharedGame() { return g_network && g_network->GetPlayerCount() > 1; }

// The owner of g_optMain. Made on first use, after every global that a menu's dialogs call (the
// message settings page g_messageHandler among them), so that a menu still open when the program
// ends is destroyed before them: the order of destruction of globals in different files is
// otherwise unknown.
std::unique_ptr<COptMain>& OpenMenu() {
    static std::unique_ptr<COptMain> menu;
    return menu;
}

}  // namespace

COptMain::COptMain() {
    m_background = std::make_unique<CSprite>("gfx\\settings\\setupscreen_bg.bmp", false);
    m_background->SetAnchor(0, 0);
    // Without a back buffer the layout assumes a 1024 by 768 screen. A background 800 wide would
    // then get a left edge of (1024 - 800) / 2 = 112.
    const int screenWidth = g_backBuffer ? g_backBuffer->GetWidth() : 1024;
    const int screenHeight = g_backBuffer ? g_backBuffer->GetHeight() : 768;
    const int width = m_background->GetFrameWidth();
    g_optMainLeft = (screenWidth - width) / 2;
    g_optMainTop = (screenHeight - m_background->GetFrameHeight()) / 2;
    m_background->SetPosition(g_optMainLeft, g_optMainTop);
    CFont* font = GetWidgetFont("eurostilecond14bold.bmp");
    for (int i = 0; i < kButtonCount; ++i) {
        // The loop index is also the EButton value that HandleEvent hands to Act.
        auto button = std::make_unique<CVQBtn>("GFX\\interface\\frontend\\btn_frontend_big.bmp", i);
        DrawButtonFrameLabels(kButtonKeys[i], button.get(), font);
        button->SetAnchor(0, 0);
        button->SetPosition(g_optMainLeft + width / 2 - button->GetFrameWidth() / 2, g_optMainTop + kButtonY[i]);
        m_buttons[static_cast<size_t>(i)] = std::move(button);
    }
    if (g_displayList) g_displayList->Add(this, kDepth, 0);
    if (!SharedGame() && g_gameClock) g_gameClock->Hold();
}

COptMain::~COptMain() {
    if (g_displayList) g_displayList->RemoveDrawable(this);
    // The pointer is cleared only if it still names this menu, so destroying one menu cannot drop
    // the pointer to another.
    if (g_optMain == this) g_optMain = nullptr;
    if (!SharedGame() && g_gameClock) g_gameClock->TryStart();
}

// Only the country's name goes through SafeFileNamePart. The day is counted from 0, so day 0 of
// January 1936 for France gives "France_1936_January_1" where the month's text is "January".
// Without a clock a default date is used.
std::string COptMain::SuggestedSaveName() {
    const CGameDate date = g_gameClock ? g_gameClock->GetDate() : CGameDate();
    const std::string country = SafeFileNamePart(g_player ? g_player->GetName() : "");
    return FormatText("%s_%d_%s_%d", country.c_str(), date.GetYear(), g_text.Lookup(MonthNameKey(date.GetMonth())),
                      date.GetDay() + 1);
}

const char* COptMain::QuitQuestion() {
    if (!g_network || !g_network->IsNetworkGame()) return "QUIT";
    return g_network->IsHost() ? "QUITHOST" : "QUITCLIENT";
}

int COptMain::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    CVQBtn& save = *m_buttons[kSave];
    // Checked at each event, before any button sees it, so a click on save cannot get through once
    // the flag is set.
    if (g_game && GetScenarioInformationFlag()) save.Disable();
    // A menu that has finished but was not yet deleted does nothing more with events; it just
    // repeats the request to delete it.
    if (m_finished) {
        g_optMain = nullptr;
        return kEventHandledDelete;
    }
    // An open dialog gets the event alone; the buttons under it stay out of reach until its flag
    // is cleared.
    if (m_saveOpen) return HandleSaveDialog(event);
    if (m_settingsOpen) return HandleSettingsDialog(event);
    for (int i = 0; i < kButtonCount; ++i) {
        CVQBtn& button = *m_buttons[static_cast<size_t>(i)];
        const int answer = button.HandleEvent(event);
        if (answer == kEventNotHandled) continue;
        // The first button that takes the event ends the search. Act runs on a completed click;
        // other answers, such as that to a press, go back unchanged.
        return button.WasClicked() ? Act(i) : answer;
    }
    return kEventNotHandled;
}

int COptMain::Act(int which) {
    switch (which) {
        case kSave:
            m_fileDialog = std::make_unique<CFileDialog>(g_text.Lookup("SAVEGAME"), m_background.get(),
                                                         SuggestedSaveName().c_str());
            m_saveOpen = 1;
            return kEventConsumed;
        case kOptions:
            m_settings = std::make_unique<CGameSettings>(g_optMainLeft, g_optMainTop, m_background->GetFrameWidth(),
                                                         m_background->GetFrameHeight());
            m_settingsOpen = 1;
            return kEventConsumed;
        case kQuit:
            // The menu closes as soon as the question is opened and does not wait for its answer.
            OpenQuestionBox(QuitQuestion());
            m_finished = 1;
            g_optMain = nullptr;
            return kEventHandledDelete;
        case kHints:
            // The window joins the interface's dialog windows, which own it.
            if (g_interface) new CHints;
            m_finished = 1;
            return kEventHandledDelete;
        default:  // back
            m_finished = 1;
            return kEventHandledDelete;
    }
}

int COptMain::HandleSaveDialog(CVQEvent* event) {
    const int answer = m_fileDialog->HandleEvent(event);
    // Until the dialog is done, its answer is passed on and the menu stays as it is.
    if (!m_fileDialog->IsDone()) return answer;
    m_saveOpen = 0;
    if (m_fileDialog->IsAccepted() && g_game) {
        // The path must be set before the save is requested, and read from the dialog before the
        // dialog is destroyed.
        g_game->SetPath(FormatText("%s.vqg", m_fileDialog->GetFilePath().c_str()).c_str());
        g_game->RequestSave();
        m_fileDialog.reset();
        // Closed on the OK itself: a menu left waiting would take the next event, which may be
        // an hour of the game that every machine must run.
        m_finished = 1;
        g_optMain = nullptr;
        return kEventHandledDelete;
    }
    // Reached when the dialog was cancelled or there is no game: only the dialog goes, and the
    // menu shows its buttons again.
    m_fileDialog.reset();
    return answer;
}

int COptMain::HandleSettingsDialog(CVQEvent* event) {
    const int answer = m_settings->HandleEvent(event);
    // The dialog may be destroyed here because its answer was stored first; the menu itself stays
    // open.
    if (m_settings->IsDone()) {
        m_settings.reset();
        m_settingsOpen = 0;
    }
    return answer;
}

int COptMain::Draw(int layer) {
    if (!g_backBuffer) return 0;
    m_background->Draw(layer);
    // An open dialog is drawn over the background in place of the title and buttons. The pointers
    // are tested here, so each dialog must be reset when its open flag is cleared.
    if (m_fileDialog) return m_fileDialog->Draw(layer);
    if (m_settings) return m_settings->Draw(layer);
    if (CFont* title = GetWidgetFont("eurostilecond18bold.bmp"))
        title->DrawCentred(g_text.Lookup("OPTHEADER"), g_optMainLeft + m_background->GetFrameWidth() / 2,
                           g_optMainTop + kTitleY, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    for (auto& button : m_buttons) button->Draw(layer);
    return 0;
}

void OpenOptionsMenu() {
    if (g_optMain) return;
    OpenMenu() = std::make_unique<COptMain>();
    g_optMain = OpenMenu().get();
}

int OfferToOptionsMenu(CVQEvent* event) {
    // Kept in a local because HandleEvent may set g_optMain to null, as it does after quit or an
    // accepted save, and the test below still needs the address.
    COptMain* menu = g_optMain;
    if (!menu) return kEventNotHandled;
    const int answer = menu->HandleEvent(event);
    // A menu that OpenMenu does not own is left to its owner, who receives the delete answer. For
    // an owned one the answer becomes kEventConsumed, so that the caller does not delete it a
    // second time.
    if (answer != kEventHandledDelete || menu != OpenMenu().get()) return answer;
    OpenMenu().reset();
    return kEventConsumed;
}
