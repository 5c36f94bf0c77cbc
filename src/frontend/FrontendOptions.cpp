/*
 * Runs the options panel: a list of rows, each with a label, its present value and a radio group
 * that shows while the row is open. BuildRows first writes the values a scenario forces into the
 * settings and then fills the rows from them. HandleEvent passes events to the buttons and the
 * list and opens or closes rows. Changes live in the rows until accept calls StoreRows, which
 * writes them to the settings before they are sent. A network client gets only an OK button, and
 * the panel passes no events to its rows.
 */
#include "frontend/FrontendOptions.h"

#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RadioButton.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndLobby.h"
#include "frontend/FrontEndPage.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Settings.h"

#include <algorithm>

namespace {

constexpr const char* kBoxPicture = "gfx\\interface\\frontend\\box_options.bmp";
constexpr const char* kOkPicture = "gfx\\interface\\frontend\\btn_frontend.bmp";
constexpr const char* kRadioPicture = "gfx\\settings\\btn_radio.bmp";
// The position of FEOPT_ENDDATE in kOptionRows; it must move with that row.
constexpr int kEndDateRow = 9;
// The index of FEOPT_SCENARIO among the end date's six values.
constexpr int kScenarioEndDate = 5;
constexpr int kUnset = CVQScenarioInformation::kUnsetOption;

// The header's forced value of each row of kOptionRows (kUnset: none, or never forced).
int ForcedValue(const CVQScenarioInformation& header, int row) {
    // The cases are positions in kOptionRows, so reordering the table means changing them as well.
    // Rows 4 to 7 (autosave, counters, message box delay, notifier duration) fall to the default,
    // and a header cannot force them.
    switch (row) {
        case 0: return header.set_difficulty;
        case 1: return header.set_ai_aggresive;
        case 2: return header.set_gamespeed;
        case 3: return header.share_country;
        case 8: return header.democracy_war;
        case 9: return header.endYear;
        case 10: return header.ictakeover;
        case 11: return header.teamtakeover;
        case 12: return header.historicaldeaths;
        case 13: return header.historicalevents;
        default: return kUnset;
    }
}

// A value forced by a game file is outside input: it stays among the row's values and the option's range.
void StoreRowValue(CSettings& settings, const SOptionRow& option, int value) {
    // The value is clamped as a row index first and then shifted by the bias. For the game speed,
    // with five values and a bias of 2, a forced 7 becomes index 4 and is stored as 6.
    settings.SetOption(option.offset, std::clamp(value, 0, option.valueCount - 1) + option.valueBias);
}

}  // namespace

// The order counts: ForcedValue, kEndDateRow, BuildRows and StoreRows all go by a row's position,
// not by its option id, and the two differ for autosave (row 4, id 5) and counters (row 5, id 4).
// A value text's index plus the bias in the last column is the number stored, so FEOPT_GAMESPEED2
// at index 0 stands for a stored 2. New value texts must keep the count in the third column right.
const SOptionRow kOptionRows[14] = {
    {"FEOPT_DIFFICULTY", 0, 5, {"FE_DIFFI5", "FE_DIFFI4", "FE_DIFFI3", "FE_DIFFI2", "FE_DIFFI1"}, kSettingsDifficulty, 0},
    {"FEOPT_AIAGGRE", 1, 5,
     {"FEOPT_AI_LEVEL1", "FEOPT_AI_LEVEL2", "FEOPT_AI_LEVEL3", "FEOPT_AI_LEVEL4", "FEOPT_AI_LEVEL5"},
     kSettingsAiAggressiveness, 0},
    {"FEOPT_GAMESPEED", 2, 5,
     {"FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3", "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5", "FEOPT_GAMESPEED6"},
     kSettingsGameSpeed, 2},
    {"FEOPT_MULTI", 3, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsShareCountry, 0},
    {"FEOPT_AUTOSAVE", 5, 5,
     {"FEOPT_AUTOSAVE1", "FEOPT_AUTOSAVE2", "FEOPT_AUTOSAVE3", "FEOPT_AUTOSAVE4", "FEOPT_AUTOSAVE5"},
     kSettingsAutosave, 0},
    {"FEOPT_COUNTERS", 4, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsCounters, 0},
    {"FEOPT_MSGBOXBTNDELAY", 6, 3, {"FEOPT_EVENS_NO", "FEOPT_DELAY_1", "FEOPT_DELAY_2"}, kSettingsMessageBoxDelay, 0},
    {"FEOPT_NOTIFIERDUR", 7, 5,
     {"FEOPT_DURATION_3", "FEOPT_DURATION_7", "FEOPT_DURATION_14", "FEOPT_DURATION_30", "FEOPT_DURATION_INFINITE"},
     kSettingsNotifierDuration, 0},
    {"FEOPT_DEMWAR", 8, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsDemocracyWar, 0},
    {"FEOPT_ENDDATE", 9, 6, {"FEOPT_1940", "FEOPT_1946", "FEOPT_1952", "FEOPT_1958", "FEOPT_1964", "FEOPT_SCENARIO"},
     kSettingsEndDate, 0},
    {"FEOPT_ICTAKEOVER", 10, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsIcTakeover, 0},
    {"FEOPT_TECHTEAMTAKEOVER", 11, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsTeamTakeover, 0},
    {"FEOPT_HISTORICALDEATHS", 12, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsHistoricalDeaths, 0},
    {"FEOPT_HISTORICALEVENTS", 13, 2, {"FEOPT_OFF", "FEOPT_ON"}, kSettingsHistoricalEvents, 0},
};

// Clamps the value to the buttons that exist, so callers may pass a raw setting. Without values
// there are no buttons, and nothing is selected.
COptionEntry::COptionEntry(CFont* font, const char* label, int value, int valueCount,
                           std::vector<std::string> valueTexts, int optionId)
    : CFrontEndEntry(font, label, optionId),
      m_optionId(optionId),
      m_value(valueCount > 0 ? std::clamp(value, 0, valueCount - 1) : 0),
      m_valueTexts(std::move(valueTexts)),
      m_radio(std::make_unique<CNewRadioButton>()) {
    for (int id = 0; id < valueCount; ++id) {
        CVQMenuBtn* button = m_radio->AddButton(kRadioPicture, id);
        button->SetRelativePlace(0, 24 * id);
    }
    // The origin is the same for every row, so the values of whichever row is open appear in one
    // place beside the list. It is taken from the screen centre once, at construction.
    m_radio->SetOrigin(FrontEndCentreX() + 162, FrontEndCentreY() - 168);
    if (valueCount > 0) m_radio->Select(m_value);
}

COptionEntry::~COptionEntry() = default;

// Reads the radio group itself; m_value is the copy used for drawing, refreshed after the group
// has handled an event.
int COptionEntry::GetValue() const { return m_radio->GetSelectedId(); }

// Returns a reference, so the empty case needs a static string that outlives the call. A negative
// m_value shows the first text and one that is too large shows the last.
const std::string& COptionEntry::GetShownValueText() const {
    static const std::string kNone;
    if (m_valueTexts.empty()) return kNone;
    const int index = m_value < 0 ? 0 : std::min(m_value, static_cast<int>(m_valueTexts.size()) - 1);
    return m_valueTexts[static_cast<size_t>(index)];
}

int COptionEntry::HandleEvent(CVQEvent* event) {
    CFrontEndEntry::HandleEvent(event);
    // The radio group of a closed row is not drawn, so it must not take clicks either: all rows
    // have theirs at the same place.
    if (!m_rowChosen) return kEventNotHandled;
    // The buttons are disabled before the group sees the event, so a value forced by the scenario
    // cannot be changed by that very click.
    if (IsNetworkClient() || !m_enabled) {
        for (auto* node = m_radio->GetButtons()->GetHeadNode(); node; node = node->next)
            if (auto* button = dynamic_cast<CVQBtn*>(node->value)) button->Disable();
    }
    const int answer = m_radio->HandleEvent(event);
    m_value = m_radio->GetSelectedId();
    return answer;
}

int COptionEntry::Draw(int) {
    CFrontEndEntry::Draw(0);
    CImage* target = m_target ? m_target : g_backBuffer;
    if (!target) return 0;
    // Value texts are kept as keys and looked up at each draw.
    g_font14.DrawLeft(g_text.Lookup(GetShownValueText().c_str()), m_x + 158, m_y, target,
                      CVideo::MapColour(255, 255, 255), nullptr);
    if (!m_rowChosen) return 0;
    // The group's own Draw puts its buttons at their places inside a picture of their own; here
    // they stand on the screen where SetOrigin put them, which is also where they take clicks.
    m_radio->GetButtons()->Draw(0);
    for (auto* node = m_radio->GetButtons()->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        // A button without a matching text is skipped, which keeps the index below inside
        // m_valueTexts.
        if (!button || button->GetId() >= static_cast<int>(m_valueTexts.size())) continue;
        const CPoint at = button->GetPosition();
        const bool selected = button->GetId() == m_radio->GetSelectedId();
        g_font14.DrawLeft(g_text.Lookup(m_valueTexts[static_cast<size_t>(button->GetId())].c_str()), at.x + 22,
                          at.y + 2, target,
                          selected ? CVideo::MapColour(255, 255, 255) : CVideo::MapColour(128, 128, 128), nullptr);
    }
    return 0;
}

// Either button may be null, and each use tests for it. The list does not exist until BuildRows is
// called.
CFrontendOptions::CFrontendOptions(CVQBtn* cancel, CVQBtn* accept)
    : m_box(std::make_unique<CSprite>(kBoxPicture, false)),
      m_cancel(cancel),
      m_accept(accept),
      m_ok(std::make_unique<CVQBtn>(kOkPicture, 0)) {
    DrawButtonFrameLabels("FEOPT_OK", m_ok.get(), &g_font14Bold);
}

CFrontendOptions::~CFrontendOptions() = default;

// Counts every node of the list, so the settings' parse options follow from index 14. Gives null
// before BuildRows, past the end, or for a node that is no COptionEntry.
COptionEntry* CFrontendOptions::GetRow(int index) const {
    if (!m_rows) return nullptr;
    int i = 0;
    for (auto* node = m_rows->GetHeadNode(); node; node = node->next, ++i)
        if (i == index) return dynamic_cast<COptionEntry*>(node->value);
    return nullptr;
}

void CFrontendOptions::BuildRows() {
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    m_rows = std::make_unique<CNewListBox>(158, 222, 0);
    // A click on a value keeps its row selected, so its values stay open.
    m_rows->SetClearChoiceOnRelease(false);
    m_rows->SetPosition(cx - 130, cy - 182);
    m_box->SetPosition(cx - 138, cy - 186);
    if (m_accept) m_accept->SetPosition(cx - 126, cy + 24);
    if (m_cancel) m_cancel->SetPosition(cx + 238, cy + 24);
    m_ok->SetPosition(cx + 134 - m_ok->GetFrameWidth() / 2, cy + 24);
    // The row it pointed to belonged to the list just replaced. No row starts open.
    m_current = nullptr;

    const CVQScenarioInformation* header = g_scenarioInformation;
    // Forced values count only in option mode 1; in any other mode the header's values are
    // ignored.
    const bool forcing = header && header->optionmode == 1;
    // Must run before the rows are built, because they read their values back from the settings.
    if (forcing && g_settings) {
        for (size_t row = 0; row < std::size(kOptionRows); ++row) {
            const int forced = ForcedValue(*header, static_cast<int>(row));
            if (forced == kUnset) continue;
            // A given end date means the scenario's own; a header's speed counts from the slowest row,
            // as the row's value does.
            if (static_cast<int>(row) == kEndDateRow)
                g_settings->SetRecordInt(kSettingsEndDate, kScenarioEndDate);
            else
                StoreRowValue(*g_settings, kOptionRows[row], forced);
        }
    }
    CFont* font = &g_font14Bold;
    for (size_t row = 0; row < std::size(kOptionRows); ++row) {
        const SOptionRow& option = kOptionRows[row];
        const int word = g_settings ? g_settings->GetRecordInt(option.offset) : 0;
        // Turns a biased setting back into a row index: a stored speed of 5 becomes index 3, and a
        // stored 0 gives -2, which is clamped to 0. Unbiased settings go in as they are, since
        // COptionEntry clamps them.
        const int value = option.valueBias ? std::clamp(word - option.valueBias, 0, option.valueCount - 1) : word;
        auto entry = std::make_unique<COptionEntry>(font, g_text.Lookup(option.label), value, option.valueCount,
                                                    std::vector<std::string>(option.values, option.values + option.valueCount),
                                                    option.optionId);
        // The row still shows its forced value, but COptionEntry::HandleEvent disables its
        // buttons.
        if (forcing && ForcedValue(*header, static_cast<int>(row)) != kUnset) entry->SetEnabled(false);
        m_rows->AddTail(entry.release());
    }
    // Parse options follow the fixed rows in the settings' own order, which StoreRows relies on to
    // match them up again. Their tag is shown as it stands, without a text lookup.
    if (g_settings)
        for (const CParseOption& option : g_settings->GetParseOptions())
            m_rows->AddTail(new COptionEntry(font, option.tag.c_str(), option.status, 2, {"FEOPT_OFF", "FEOPT_ON"}, -1));
}

// The reverse of BuildRows: the first 14 rows go to the settings through kOptionRows, the later
// ones to the parse options in order. An index of 3 in the speed row is stored as 5. The size
// check keeps surplus rows from writing past the parse options.
void CFrontendOptions::StoreRows() {
    if (!g_settings || !m_rows) return;
    size_t row = 0;
    size_t option = 0;
    std::vector<CParseOption>& options = g_settings->GetParseOptions();
    for (auto* node = m_rows->GetHeadNode(); node; node = node->next, ++row) {
        const auto* entry = dynamic_cast<const COptionEntry*>(node->value);
        if (!entry) continue;
        if (row < std::size(kOptionRows))
            StoreRowValue(*g_settings, kOptionRows[row], entry->GetValue());
        else if (option < options.size())
            options[option++].status = entry->GetValue() != 0 ? 1 : 0;
    }
}

void CFrontendOptions::SendOptions() const { SendGameOptions(); }

int CFrontendOptions::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (IsNetworkClient()) {
        m_ok->HandleEvent(event);
        return m_ok->WasClicked() ? kEventHandledDelete : kEventNotHandled;
    }
    if (m_accept && m_accept->HandleEvent(event) != kEventNotHandled && m_accept->WasClicked()) {
        // SendOptions passes no values along, so the settings must hold the new ones first.
        StoreRows();
        SendOptions();
        return kEventHandledDelete;
    }
    // Nothing has to be undone for the rows, as their changes reach the settings only through
    // StoreRows.
    if (m_cancel && m_cancel->HandleEvent(event) != kEventNotHandled && m_cancel->WasClicked())
        return kEventHandledDelete;
    if (!m_rows) return kEventNotHandled;
    const int answer = m_rows->HandleEvent(event);
    if (answer == kEventNotHandled) return kEventNotHandled;
    auto* selected = dynamic_cast<COptionEntry*>(m_rows->GetChosen());
    // A newly picked row is only remembered here, while the previous one closes at once. It opens
    // on the next event the list handles with that row still picked. When no row is picked, the
    // open one closes and m_current becomes null.
    if (selected && selected == m_current) {
        m_current->SetRowChosen(true);
    } else {
        if (m_current) m_current->SetRowChosen(false);
        m_current = selected;
    }
    return answer;
}

int CFrontendOptions::Draw(int) {
    if (!g_backBuffer) return 0;
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    g_font14Bold.DrawCentred(g_text.Lookup("FEOPT_HEADER"), cx + 124, cy - 199, g_backBuffer,
                             CVideo::MapColour(255, 255, 255), nullptr);
    // The box is drawn before the buttons and rows, which would otherwise be covered by it.
    m_box->Draw(0);
    if (IsNetworkClient()) {
        m_ok->Draw(0);
    } else {
        if (m_accept) m_accept->Draw(0);
        if (m_cancel) m_cancel->Draw(0);
    }
    if (m_rows) m_rows->Draw(0);
    return 0;
}
