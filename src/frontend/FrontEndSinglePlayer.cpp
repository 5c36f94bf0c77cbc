/*
 * Runs the single-player page: the player picks a scenario or saved game, then a nation, may
 * change options, and starts or goes back. A click in either list reaches PickFile, which builds
 * the scenario panel; a shield chosen there fills the info panel and lets the start button work.
 * m_chosenShield mirrors the panel's selection, with -1 for none, and m_optionsShown decides
 * whether the options or the info panel holds the middle of the page. HandleEvent offers an event
 * to the description, the lists, the open options, the panel and last the buttons, and the first
 * to answer ends the round. StartGame then records the nation for the game and the network.
 */
#include "frontend/FrontEndSinglePlayer.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/sound/Song.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndPage.h"
#include "frontend/FrontEndRows.h"
#include "frontend/FrontendOptions.h"
#include "frontend/FrontendScenario.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSinglePlayerBackground = "GFX\\interface\\frontend\\bg_frontend.bmp";
constexpr int kNationSongList = 3;
constexpr int kDescriptionWidth = 346;



// The options whose change the description box reports, as rows of the options table.
constexpr int kReportedOptionRows[] = {1, 0, 2, 3, 5, 6, 7, 12, 13};

// The text key of a record word's value on its row.
const char* ValueTextOf(const SOptionRow& option, int word) {
    // The word less the row's bias is the index, clamped to the table so that an odd record value
    // still finds a text: with bias 1 and three values, 2 gives index 1 and 9 gives index 2.
    const int value = std::clamp(word - option.valueBias, 0, option.valueCount - 1);
    return option.values[value];
}

void ClearChosenRows(CNewListBox& list) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CFrontEndEntry*>(node->value)) row->SetRowChosen(false);
}

}  // namespace

// Expects "<nation> : <player>" and answers the nation's id when the player part matches, else 0.
// In "Germany : Player" the colon is at 8, so the nation is the first 7 characters and the player
// starts at 10. Both comparisons ignore case, and the nation is matched against the names in the
// loaded text table, so the result depends on the language.
int NationOfPlayerLine(const std::string& line, const std::string& playerName) {
    const size_t colon = line.find(':');
    // Guarantees a character on each side of the colon for the tests below, and at least one
    // letter of nation before the space. A line ending right after ": " passes with an empty
    // player part.
    if (colon == std::string::npos || colon < 2 || colon + 2 > line.size()) return 0;
    if (line[colon - 1] != ' ' || line[colon + 1] != ' ') return 0;
    const std::string nation = line.substr(0, colon - 1);
    const std::string player = line.substr(colon + 2);
    if (!EqualNoCase(player.c_str(), playerName.c_str())) return 0;
    // Starts at 1 because 0 is the answer for no match.
    for (int id = 1; id < kCountryCount; ++id)
        if (EqualNoCase(g_text.Lookup(CountryTagFromId(id)), nation.c_str())) return id;
    return 0;
}

CFrontEndSinglePlayer::CFrontEndSinglePlayer() : CFrontEndPageBase(CNewFrontEnd::kSinglePlayerPage, kSinglePlayerBackground) {
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    m_scenarios = std::make_unique<CFEListBox>(200, 350);
    m_scenarios->SetPosition(cx - 472, cy - 304);
    m_savedGames = std::make_unique<CFEListBox>(200, 214);
    m_savedGames->SetPosition(cx - 472, cy + 120);
    m_optionsButton = MakeFrontEndButton("FEBTN_OPTIONS", cx + 32, cy + 320);
    // Without automatic release the button stays down while the options are open. PickFile and
    // HandleOptionsEvent therefore have to call Release themselves.
    m_optionsButton->SetAutoRelease(false);
    m_startButton = MakeFrontEndButton("FEBTN_START", cx + 352, cy + 320);
    // This button and the two others at -1000 start outside the screen and are missing from this
    // page's own button loops; they are passed to the options and info panels.
    m_acceptButton = MakeFrontEndButton("FEBTN_ACCEPT", -1000, -1000);
    m_backButton = MakeFrontEndButton("FEBTN_BACK", cx + 192, cy + 320);
    m_infoToggle = MakeFrontEndButton("FEBTN_BACK", -1000, -1000);
    m_cancelButton = MakeFrontEndButton("FEBTN_BACK", -1000, -1000);
    m_description = std::make_unique<CNewListBox>(680, 160, 0);
    m_description->SetPosition(cx - 222, cy + 91);
    FillScenarioList(*m_scenarios, "scenarios", true);
    // Saved games show their file names, scenarios the "name" item of the file.
    FillScenarioList(*m_savedGames, "scenarios\\save games", false);
    // The options panel receives plain pointers, so both buttons must exist before it is built and
    // stay in place while it is used.
    m_options = std::make_unique<CFrontendOptions>(m_cancelButton.get(), m_acceptButton.get());
    // The widgets under the pointer take their hover state at once.
    g_scheduler.Push(std::make_unique<CVQInputEvent>(_CVQEVT_MOUSEMOVE_, 0, 0, g_mousePos.x, g_mousePos.y), true);
}

CFrontEndSinglePlayer::~CFrontEndSinglePlayer() = default;

void CFrontEndSinglePlayer::AddDescriptionLine(const std::string& text, uint32_t colour) {
    m_description->AddTail(new CNewListBoxString(&g_font14, text.c_str(), kDescriptionWidth, colour, false, false));
}

void CFrontEndSinglePlayer::ReplaceInfoPanel() {
    // The old panel goes first, so when there is no scenario, header or nation the page is left
    // with no info panel rather than an outdated one.
    m_info.reset();
    if (!m_panel || !g_scenarioInformation || m_panel->GetSelectedNation() < 0) return;
    m_info = std::make_unique<CFrontendInfo>(*g_scenarioInformation, m_panel->GetSelectedNation(), m_infoToggle.get());
}

// Callers clear the marks of both lists beforehand, since this marks the new row without touching
// the others.
void CFrontEndSinglePlayer::PickFile(CFrontEndEntry& row) {
    row.SetRowChosen(true);
    m_panel.reset();
    m_info.reset();
    // The row holds its folder without the mod folder and its name without the extension: with a
    // mod folder "mymod", the row "1936" in "scenarios" gives "mymod\scenarios\1936".
    const std::string path = g_modFolder.empty() ? row.GetFolder() + "\\" + row.GetRowName()
                                                 : g_modFolder + "\\" + row.GetFolder() + "\\" + row.GetRowName();
    m_panel = std::make_unique<CFrontendScenario>(path);
    // Must be reset before ChooseNationOfPlayer, which may set it to a shield of the new panel.
    m_chosenShield = -1;
    m_gameFile = path;
    ChooseNationOfPlayer();
    // A scenario that names an option file replaces the current settings with it. This comes after
    // the new panel is built, as does the nation choice, because both read g_scenarioInformation.
    if (g_scenarioInformation && !g_scenarioInformation->optionfile.empty() && g_settings)
        g_settings->Import(g_scenarioInformation->optionfile.c_str());
    // Picking a file also closes an open options panel, without reporting its changes in the
    // description.
    m_optionsShown = 0;
    m_optionsButton->Release();
    m_startButton->Disable();
}

void CFrontEndSinglePlayer::ChooseNationOfPlayer() {
    const CVQScenarioInformation* header = g_scenarioInformation;
    if (!header) return;
    const std::string player = g_settings ? g_settings->GetPlayerName() : std::string();
    for (int i = 0; i < m_panel->GetShieldCount(); ++i) {
        const int nation = header->playerNations[static_cast<size_t>(i)];
        const CVQSelectableNation* entry = header->GetNation(nation);
        if (!entry || entry->playername.empty()) continue;
        // 0 when the line names somebody else; the search below then finds nothing and the line is
        // merely shown.
        const int named = NationOfPlayerLine(entry->playername, player);
        // Any nation's line may name the player's nation: that nation's shield is the one kept.
        int chosen = -1;
        for (int k = 0; k < m_panel->GetShieldCount() && named != 0; ++k)
            if (header->playerNations[static_cast<size_t>(k)] == named) chosen = k;
        if (chosen >= 0) {
            // Locks the other shields, so a saved game keeps the player on the nation played
            // before.
            for (int k = 0; k < m_panel->GetShieldCount(); ++k)
                if (k != chosen) m_panel->GetShield(k)->m_locked = 1;
            m_panel->SelectNation(named);
            // Set here along with the info panel, because HandlePanelEvent rebuilds that panel
            // only when the selection differs from m_chosenShield.
            m_chosenShield = m_panel->GetSelected();
            ReplaceInfoPanel();
        }
        AddDescriptionLine(entry->playername, CVideo::MapColour(255, 255, 224));
    }
}

// The handled flag, not the answer, tells the caller whether to stop. It is true when the list
// took the event, except for a non-click event while a row is chosen, which goes on to the rest of
// the page.
int CFrontEndSinglePlayer::HandleListEvent(CFEListBox& list, CVQEvent* event, bool& handled) {
    handled = list.HandleEvent(event) != kEventNotHandled;
    if (!handled) return kEventNotHandled;
    // Both lists are cleared, so a row picked in one does not stay marked beside a row picked in
    // the other.
    ClearChosenRows(*m_scenarios);
    ClearChosenRows(*m_savedGames);
    auto* row = dynamic_cast<CFrontEndEntry*>(list.GetChosen());
    if (!row) return kEventConsumed;
    if (event->GetType() != _CVQEVT_MOUSELBUP_) {
        handled = false;
        return kEventNotHandled;
    }
    PickFile(*row);
    return kEventConsumed;
}

void CFrontEndSinglePlayer::AddOptionChangeLines() {
    if (!g_settings) return;
    const std::string format =
        std::string(g_text.Lookup("FECLI_HOSTSET1")) + g_text.Lookup("FECLI_HOSTSET2");
    for (const int row : kReportedOptionRows) {
        const SOptionRow& option = kOptionRows[row];
        // Puts the four snapshot bytes together with the lowest first: 44, 1, 0, 0 give 300. The
        // snapshot begins at kSnapshotFirst of the record, hence the subtraction; a reported row
        // with an offset below that would read outside it.
        const int before = static_cast<int>(m_snapshot[static_cast<size_t>(option.offset - kSnapshotFirst)]) |
                           m_snapshot[static_cast<size_t>(option.offset - kSnapshotFirst + 1)] << 8 |
                           m_snapshot[static_cast<size_t>(option.offset - kSnapshotFirst + 2)] << 16 |
                           m_snapshot[static_cast<size_t>(option.offset - kSnapshotFirst + 3)] << 24;
        const int now = g_settings->GetRecordInt(option.offset);
        // Compares values, not clicks, so an option changed and set back again gives no line.
        if (now == before) continue;
        AddDescriptionLine(FormatText(format.c_str(), g_text.Lookup(option.label), g_text.Lookup(ValueTextOf(option, now))),
                           CVideo::MapColour(0, 255, 0));
    }
}

// Start is disabled on each event while the panel is open. When the panel reports that it is done,
// the answer becomes kEventConsumed, because kEventHandledDelete from this page would end the page
// itself.
int CFrontEndSinglePlayer::HandleOptionsEvent(CVQEvent* event) {
    m_startButton->Disable();
    const int answer = m_options->HandleEvent(event);
    if (answer != kEventHandledDelete) return answer;
    m_optionsShown = 0;
    AddOptionChangeLines();
    m_optionsButton->Release();
    m_startButton->Enable();
    return kEventConsumed;
}

int CFrontEndSinglePlayer::HandlePanelEvent(CVQEvent* event) {
    const int answer = m_panel->HandleEvent(event);
    if (answer != kEventNotHandled) {
        const int chosen = m_panel->GetSelected();
        // Losing the selection clears all three traces of it: the mirror, the panel's nation and
        // the info panel.
        if (chosen < 0) {
            m_chosenShield = -1;
            m_panel->SelectNation(-1);
            // A shield that is already mirrored leaves the info panel alone, so further events on
            // the same shield do not rebuild it.
            m_info.reset();
        } else if (chosen != m_chosenShield) {
            m_chosenShield = chosen;
            ReplaceInfoPanel();
        }
        return answer;
    }
    // The info panel gets what the scenario panel left, and nothing while the options cover it.
    if (m_info && !m_optionsShown) return m_info->HandleEvent(event);
    return kEventNotHandled;
}

void CFrontEndSinglePlayer::OpenOptions() {
    m_optionsShown = 1;
    const CSettings::CRecord* record = g_settings ? &g_settings->GetRecord() : nullptr;
    // Keeps the record from kSnapshotFirst to its end for AddOptionChangeLines. It has to be taken
    // before the player can change a row; m_snapshot must be at least that long.
    if (record)
        std::copy(record->begin() + kSnapshotFirst, record->end(), m_snapshot.begin());
    m_options->BuildRows();
}

void CFrontEndSinglePlayer::StartGame() {
    const int nation = m_panel ? m_panel->GetSelectedNation() : -1;
    // Cleared first, so that a nation tried in an earlier start does not stay marked as human. A
    // nation of -1 or 0 sets no flag.
    ClearHumanPlayerFlags();
    if (nation > 0 && nation < kCountryCount) g_humanPlayerFlags[nation] = 1;
    // The network hears of the nation only when it differs from the one already in the own slot.
    if (g_peer && g_peer->m_slots[g_peer->m_ownSlot].country != nation) {
        g_peer->m_slots[g_peer->m_ownSlot].country = nation;
        g_peer->SendCountryChoice();
    }
    LoadNationSongList(nation);
}

void LoadNationSongList(int nation) {
    const CVQSelectableNation* entry = g_scenarioInformation ? g_scenarioInformation->GetNation(nation) : nullptr;
    if (!g_song) return;
    // A list that cannot be read leaves no songs of the last nation behind.
    if (!entry || entry->songs.empty() || !g_song->LoadList(kNationSongList, entry->songs))
        g_song->ClearList(kNationSongList);
}

int CFrontEndSinglePlayer::HandleButtons(CVQEvent* event) {
    CVQBtn* const buttons[] = {m_optionsButton.get(), m_startButton.get(), m_backButton.get()};
    for (CVQBtn* button : buttons) {
        // The button must see the event before WasClicked is asked. The first clicked button ends
        // the loop, so the later ones do not get this event.
        button->HandleEvent(event);
        if (!button->WasClicked()) continue;
        if (button == m_optionsButton.get()) {
            // The options button stays pressed while the panel is open, whichever way it latched.
            m_optionsButton->SetState(1);
            m_optionsButton->ShowPressed();
            OpenOptions();
            return kEventConsumed;
        }
        if (button == m_startButton.get()) {
            StartGame();
            return kEventHandledDelete;
        }
        // Start and back give the same answer; m_forward, 1 by default, is what tells them apart.
        m_forward = 0;
        return kEventHandledDelete;
    }
    return kEventNotHandled;
}

int CFrontEndSinglePlayer::HandleEvent(CVQEvent* event) {
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    if (!event) return kEventNotHandled;
    // The buttons are set afresh on each event. Start is enabled here for now and disabled again
    // below while no shield is chosen.
    if (!m_optionsShown) {
        m_optionsButton->Enable();
        m_startButton->Enable();
    } else {
        m_startButton->Disable();
    }
    // These tests rely on kEventNotHandled being 0: any other answer ends the round.
    if (const int answer = m_description->HandleEvent(event)) return answer;
    bool handled = false;
    for (CFEListBox* list : {m_scenarios.get(), m_savedGames.get()}) {
        const int answer = HandleListEvent(*list, event, handled);
        if (handled) return answer;
    }
    // The options panel answers first; what it leaves still reaches the scenario panel, but no
    // button of the page while the options are open.
    if (m_optionsShown)
        if (const int answer = HandleOptionsEvent(event)) return answer;
    // Stands before the panel is asked, because an answer from the panel returns at once and would
    // leave the start button enabled without a nation.
    if (m_chosenShield < 0) m_startButton->Disable();
    if (m_panel)
        if (const int answer = HandlePanelEvent(event)) return answer;
    if (m_chosenShield < 0) m_startButton->Disable();
    return m_optionsShown ? kEventNotHandled : HandleButtons(event);
}

int CFrontEndSinglePlayer::Draw(int) {
    CFrontEndPageBase::Draw(0);
    if (!g_backBuffer) return 0;
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    // The shadows go down before everything else, and the buttons themselves are drawn at the very
    // end, on top of them.
    for (CVQBtn* button : {m_optionsButton.get(), m_startButton.get(), m_backButton.get()})
        DrawFrontEndShadow(g_frontEndSprites.smallButtonShadow, button->GetPosition().x - 8, button->GetPosition().y);
    m_description->Draw(0);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_SCENARIOS"), cx - 380, cy - 344, g_backBuffer, white, nullptr);
    g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_SAVEDGAMES"), cx - 380, cy + 90, g_backBuffer, white, nullptr);
    if (m_optionsShown) m_options->Draw(0);
    if (m_panel) {
        // The middle shows one thing at a time: the options, the info panel, a request to choose a
        // country, or, without a scenario, the note that none is chosen. The scenario panel is
        // drawn in addition whenever it exists, also while the options are open.
        if (!m_optionsShown && m_info) {
            m_info->Draw(0);
        } else if (!m_optionsShown) {
            g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_NOCOUNTRY"), cx + 106, cy - 104, g_backBuffer, white,
                                             nullptr);
            if (g_scenarioInformation && g_scenarioInformation->IsFreeChoice())
                g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_CHANGECOUNTRY"), cx + 106, cy - 84, g_backBuffer,
                                                 white, nullptr);
        }
        m_panel->Draw(0);
    } else if (!m_optionsShown) {
        g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_NOSCENARIO"), cx + 106, cy - 98, g_backBuffer, white,
                                         nullptr);
    }
    m_scenarios->Draw(0);
    m_savedGames->Draw(0);
    for (CVQBtn* button : {m_optionsButton.get(), m_startButton.get(), m_backButton.get()}) button->Draw(0);
    return 0;
}
