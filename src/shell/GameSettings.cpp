/*
 * Edits the game settings on copies. Clicking a row of the list makes it the active one, whose
 * radio buttons or slider then appear below the list and take input. The radio rows write through
 * a pointer into the dialog's copies, while the two volume rows keep their value in the slider.
 * Slider values go to the music and sound players as events arrive, so OK and CANCEL both end by
 * setting the players from the record. An open message page takes over events and drawing, and
 * IsDone tells the owner when the dialog is finished.
 */
#include "shell/GameSettings.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/sound/Song.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "shell/MessageHandler.h"
#include "shell/Settings.h"

#include <algorithm>

namespace {

constexpr int kListX = 62;
constexpr int kListY = 72;
constexpr int kListWidth = 228;
constexpr int kListHeight = 188;
constexpr int kRowHeight = 16;  // seven rows end above the value buttons at 202
constexpr int kGroupX = 128;
constexpr int kGroupY = 202;
// The eight speed values make the tallest group, with the last button at 202 + 7 * 17 = 321. The
// sliders start at 320, but the two never meet because only the active row draws its controls.
constexpr int kGroupStep = 17;
constexpr int kSliderTop = 320;
constexpr int kValueX = 228;
constexpr int kLineLeft = 62;
constexpr int kLineRight = 290;
constexpr int kTopLine = 62;
// The seventh row ends at 72 + 7 * 16 = 184, just above this line; an eighth would end at 200 and
// cross it.
constexpr int kBottomLine = 189;
constexpr int kTitleY = 31;
constexpr int kFrameType = 16;

CFont* RowFont() { return GetWidgetFont("eurostilecond14.bmp"); }

// A network game of several players: only what shows this machine's own screen may change.
bool SharedGame() {
    // False while the front end is active, even in a network game, so the values stay open to
    // change there.
    return g_network && g_network->IsNetworkGame() && g_network->GetPlayerCount() > 1 && !IsFrontEndActive();
}

bool IsReleaseIn(CVQEvent* event, const CNewListBoxEntry& row) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return false;
    const CPoint at = EventPosition(event);
    return row.Contains(at.x, at.y);
}

int Record(int offset) { return g_settings ? g_settings->GetRecordInt(offset) : 0; }

}  // namespace

// ---- Rows

CSettingBtnEntry::CSettingBtnEntry(const char* label, std::vector<const char*> values, int id, int* copy, CPoint groupAt)
    : m_label(label), m_values(std::move(values)), m_id(id), m_copy(copy), m_group(std::make_unique<CNewRadioButton>()) {
    // The button's id is its index, so the group's selected id is also the index into m_values and
    // the number put into the copy.
    for (size_t i = 0; i < m_values.size(); ++i) {
        CVQMenuBtn* button = m_group->AddButton("gfx\\settings\\btn_radio.bmp", static_cast<int>(i));
        if (button) button->SetRelativePlace(0, kGroupStep * static_cast<int>(i));
    }
    m_group->SetOrigin(groupAt.x, groupAt.y);
    // A stored number outside the row's values picks the nearest end: 9 in the speed row selects
    // 7, the last of eight. The row needs at least one value, or the upper bound would be -1,
    // below the lower one.
    m_group->Select(std::clamp(*m_copy, 0, static_cast<int>(m_values.size()) - 1));
}

// Defined here because the header only declares CNewRadioButton, and unique_ptr cannot delete an
// incomplete type.
CSettingBtnEntry::~CSettingBtnEntry() = default;

int CSettingBtnEntry::GetHeight() const { return kRowHeight; }

int CSettingBtnEntry::GetWidth() const { return kListWidth; }

int CSettingBtnEntry::HandleEvent(CVQEvent* event) {
    // Inactive rows get events from the list too, and all groups lie at the same place, so without
    // this test one click would change several settings.
    if (!m_active) return kEventNotHandled;
    // kCountersRow is this class's constant 2, compared with the id from the constructor, and not
    // the dialog's ERow value of the same name, which is 1. The lock is worked out on each event,
    // so the buttons open again once the game is no longer shared.
    const bool locked = SharedGame() && m_id != kCountersRow;
    for (auto* node = m_group->GetButtons()->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQBtn*>(node->value)) {
            if (locked)
                button->Disable();
            else if (button->IsDisabled())
                button->Enable();
        }
    const int answer = m_group->HandleEvent(event);
    *m_copy = m_group->GetSelectedId();
    return answer;
}

int CSettingBtnEntry::Draw(int) {
    CFont* font = RowFont();
    CImage* target = GetTarget();
    if (!font || !target) return 0;
    const uint32_t colour = CVideo::MapColour(208, 232, 248);
    font->DrawLeft(g_text.Lookup(m_label.c_str()), GetX(), GetY(), target, colour, nullptr);
    const size_t shown = static_cast<size_t>(std::clamp(*m_copy, 0, static_cast<int>(m_values.size()) - 1));
    font->DrawLeft(g_text.Lookup(m_values[shown]), GetX() + kValueX, GetY(), target, colour, nullptr);
    if (!m_active || !g_backBuffer) return 0;
    // The group's own drawing puts the buttons at their places inside a target of their own; on
    // the screen they stand where they take input, at the group's origin.
    m_group->GetButtons()->Draw(0);
    const CPoint origin = m_group->GetOrigin();
    for (size_t i = 0; i < m_values.size(); ++i) {
        // The selected value is bright and the others grey. Each text stands 22 right of and 2
        // below its button's corner, so value 3 is written at origin y + 2 + 51.
        const uint32_t text = static_cast<int>(i) == m_group->GetSelectedId() ? colour : CVideo::MapColour(128, 128, 128);
        font->DrawLeft(g_text.Lookup(m_values[i]), origin.x + 22, origin.y + 2 + kGroupStep * static_cast<int>(i),
                       g_backBuffer, text, nullptr);
    }
    return 0;
}

CSettingSliderEntry::CSettingSliderEntry(const char* label, int value, CPoint centreTop)
    : m_label(label),
      m_slider(std::make_unique<CSlider>(0.0f, 100.0f, static_cast<float>(value), 1.0f,
                                         "gfx\\interface\\button area\\btn_minus.bmp",
                                         "gfx\\interface\\button area\\btn_plus.bmp",
                                         "gfx\\interface\\button area\\btn_slider.bmp", "gfx\\interface\\sprite_slider.bmp")) {
    // centreTop is the middle of the upper edge: with a frame 120 wide and a centre at 200 the
    // slider starts at 140.
    m_slider->SetPosition(centreTop.x - m_slider->GetFrameWidth() / 2, centreTop.y);
}

CSettingSliderEntry::~CSettingSliderEntry() = default;

int CSettingSliderEntry::GetHeight() const { return kRowHeight; }

int CSettingSliderEntry::GetWidth() const { return kListWidth; }

// The fraction is cut off, so 59.9 counts as 59 for the players, the display and the record alike.
int CSettingSliderEntry::GetValue() const { return static_cast<int>(m_slider->GetValue()); }

int CSettingSliderEntry::HandleEvent(CVQEvent* event) {
    return m_active ? m_slider->HandleEvent(event) : kEventNotHandled;
}

int CSettingSliderEntry::Draw(int) {
    CFont* font = RowFont();
    CImage* target = GetTarget();
    if (!font || !target) return 0;
    const uint32_t colour = CVideo::MapColour(208, 232, 248);
    font->DrawLeft(g_text.Lookup(m_label.c_str()), GetX(), GetY(), target, colour, nullptr);
    font->DrawLeft(FormatText("%d", GetValue()).c_str(), GetX() + kValueX, GetY(), target, colour, nullptr);
    if (!m_active || !g_backBuffer) return 0;
    m_slider->Draw(0);
    const CPoint at = m_slider->GetPosition();
    const int centre = at.x + m_slider->GetFrameWidth() / 2;
    if (CFont* label = GetWidgetFont("eurostilecond18bold.bmp"))
        label->DrawCentred(g_text.Lookup(m_label.c_str()), centre, at.y - 23, g_backBuffer, colour, nullptr);
    if (CFont* value = GetWidgetFont("eurostilecond20bold.bmp"))
        value->DrawCentred(FormatText("%d", GetValue()).c_str(), centre, at.y + 19, g_backBuffer, colour, nullptr);
    return 0;
}

// ---- The dialog

CGameSettings::CGameSettings(int parentX, int parentY, int parentWidth, int parentHeight)
    : m_x(parentX),
      m_y(parentY),
      m_width(parentWidth),
      m_speed(Record(kSettingsGameSpeed)),
      m_counters(Record(kSettingsCounters)),
      m_autosave(Record(kSettingsAutosave)),
      m_delay(Record(kSettingsMessageBoxDelay)),
      m_notifier(Record(kSettingsNotifierDuration)),
      m_list(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)) {
    m_list->SetPosition(m_x + kListX, m_y + kListY);
    // The groups share one origin and the sliders one centre. m_activeRow starts as null, so
    // nothing appears below the list until a row is clicked.
    const CPoint groupAt(m_x + kGroupX, m_y + kGroupY);
    const CPoint sliderAt(m_x + m_width / 2, m_y + kSliderTop);
    // A text's position in the list is the number that gets stored, so reordering the texts would
    // change the meaning of saved settings. The copies are members declared before m_list and
    // therefore outlive the rows that point at them.
    m_rows[kSpeedRow] = new CSettingBtnEntry("FEOPT_GAMESPEED",
                                             {"FEOPT_GAMESPEED0", "FEOPT_GAMESPEED1", "FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3",
                                              "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5", "FEOPT_GAMESPEED6", "FEOPT_GAMESPEED7"},
                                             0, &m_speed, groupAt);
    // The id 2 has to equal CSettingBtnEntry::kCountersRow, which keeps this row usable in a
    // shared network game. The other radio rows only need a different id; delay and notifier both
    // use 1.
    m_rows[kCountersRow] = new CSettingBtnEntry("FEOPT_COUNTERS", {"FEOPT_OFF", "FEOPT_ON"}, 2, &m_counters, groupAt);
    m_rows[kAutosaveRow] = new CSettingBtnEntry(
        "FEOPT_AUTOSAVE", {"FEOPT_AUTOSAVE1", "FEOPT_AUTOSAVE2", "FEOPT_AUTOSAVE3", "FEOPT_AUTOSAVE4", "FEOPT_AUTOSAVE5"}, 3,
        &m_autosave, groupAt);
    m_rows[kDelayRow] = new CSettingBtnEntry("FEOPT_MSGBOXBTNDELAY", {"FEOPT_EVENS_NO", "FEOPT_DELAY_1", "FEOPT_DELAY_2"}, 1,
                                             &m_delay, groupAt);
    m_rows[kNotifierRow] =
        new CSettingBtnEntry("FEOPT_NOTIFIERDUR",
                             {"FEOPT_DURATION_3", "FEOPT_DURATION_7", "FEOPT_DURATION_14", "FEOPT_DURATION_30",
                              "FEOPT_DURATION_INFINITE"},
                             1, &m_notifier, groupAt);
    m_rows[kSoundRow] = new CSettingSliderEntry("OPTION_SFXVOLUME", g_settings ? g_settings->GetSoundVolume() : 0, sliderAt);
    m_rows[kMusicRow] = new CSettingSliderEntry("OPTION_MUSICVOLUME", g_settings ? g_settings->GetMusicVolume() : 0, sliderAt);
    for (CNewListBoxEntry* row : m_rows) m_list->AddTail(row);
    CFont* font = RowFont();
    auto button = [font](const char* key, int width, int x, int y) {
        const char* text = g_text.Lookup(key);
        auto made = std::make_unique<CVQGenericButton>(text, 0, 0, 0);
        made->Build(text, font, width);
        made->SetPosition(x, y);
        return made;
    };
    m_ok = button("OK", 80, m_x + 196, m_y + 403);
    m_cancel = button("CANCEL", 80, m_x + 88, m_y + 403);
    m_messages = button("INGAME_MESSAGES", 176, m_x + 88, m_y + 374);
    CPoint frameAt(m_x, m_y);
    m_pageFrame = std::make_unique<CWindow>(&frameAt, kFrameType, parentWidth, parentHeight);
}

CGameSettings::~CGameSettings() {
    // The message handler is a global that was opened on m_pageFrame, so it is closed here, before
    // the members and that frame are destroyed.
    if (m_messagePageOpen) g_messageHandler.Close();
}

// Music v sounds at 50 v - 5000 hundredths of a decibel, silent at -5000 and below.
void CGameSettings::PreviewVolumes() {
    // The casts are unchecked and hold only while the constructor puts slider entries at kSoundRow
    // and kMusicRow.
    if (g_sound) g_sound->SetVolume(static_cast<CSettingSliderEntry*>(m_rows[kSoundRow])->GetValue());
    if (g_song) g_song->SetVolume(static_cast<CSettingSliderEntry*>(m_rows[kMusicRow])->GetValue());
}

// m_active is a separate member of each row class and not of their common base, so both types have
// to be tried.
void CGameSettings::Activate(CNewListBoxEntry* row) {
    for (CNewListBoxEntry* each : m_rows) {
        if (auto* buttons = dynamic_cast<CSettingBtnEntry*>(each)) buttons->m_active = each == row;
        if (auto* slider = dynamic_cast<CSettingSliderEntry*>(each)) slider->m_active = each == row;
    }
    m_activeRow = row;
}

// The record must be filled before Cancel runs, since Cancel reads the volumes back from it and
// would otherwise bring back the old ones.
void CGameSettings::Accept() {
    if (g_settings) {
        g_settings->SetGameSpeed(m_speed);
        g_settings->SetRecordInt(kSettingsCounters, m_counters);
        g_settings->SetRecordInt(kSettingsAutosave, m_autosave);
        g_settings->SetMessageBoxDelay(m_delay);
        g_settings->SetRecordInt(kSettingsNotifierDuration, m_notifier);
        g_settings->SetSoundVolume(static_cast<CSettingSliderEntry*>(m_rows[kSoundRow])->GetValue());
        g_settings->SetMusicVolume(static_cast<CSettingSliderEntry*>(m_rows[kMusicRow])->GetValue());
        g_settings->Save();
    }
    m_done = 1;
    Cancel();  // the record's volumes, now the chosen ones
}

// Undoes the preview: with 60 in the record and a slider dragged to 90, the player was set to 90
// and returns to 60. The edited copies need no reset, because a new dialog reads the record again.
void CGameSettings::Cancel() {
    if (g_song) g_song->SetVolume(g_settings ? g_settings->GetMusicVolume() : 0);
    if (g_sound) g_sound->SetVolume(g_settings ? g_settings->GetSoundVolume() : 0);
    m_done = 1;
}

int CGameSettings::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (m_messagePageOpen) {
        const int answer = g_messageHandler.HandleEvent(event);
        if (answer == kEventHandledDelete) {
            g_messageHandler.Close();
            m_messagePageOpen = 0;
        }
        return answer;
    }
    // Runs before the event is handed on, so a slider movement is heard with the next event. It
    // also has to come before the buttons, or it would overwrite the volumes Cancel has just
    // restored.
    PreviewVolumes();
    // The list hands every event to each of its rows, so the active row's values and slider
    // take theirs there; a release on another row makes that row the active one.
    const int listed = m_list->HandleEvent(event);
    // The newly chosen row was still inactive when the list passed this release on, so the click
    // that selects a row does not also change its value.
    for (CNewListBoxEntry* row : m_rows)
        if (row != m_activeRow && IsReleaseIn(event, *row)) {
            Activate(row);
            return kEventConsumed;
        }
    if (listed != kEventNotHandled) return listed;
    for (CVQGenericButton* button : {m_ok.get(), m_cancel.get(), m_messages.get()}) {
        const int answer = button->HandleEvent(event);
        if (answer == kEventNotHandled) continue;
        // A button can answer an event without having been clicked; then its answer goes back and
        // no action starts.
        if (!button->WasClicked()) return answer;
        if (button == m_ok.get()) {
            Accept();
        } else if (button == m_cancel.get()) {
            Cancel();
        } else {
            m_messagePageOpen = 1;
            g_messageHandler.Open(m_pageFrame.get());
        }
        return answer;
    }
    return listed;
}

int CGameSettings::Draw(int layer) {
    if (m_messagePageOpen) return g_messageHandler.Draw(layer);
    if (!g_backBuffer) return 0;
    if (CFont* title = GetWidgetFont("eurostilecond20bold.bmp"))
        title->DrawCentred(g_text.Lookup("OPTIONHEADER"), m_x + m_width / 2, m_y + kTitleY, g_backBuffer,
                           CVideo::MapColour(255, 255, 255), nullptr);
    g_backBuffer->SetLineColour(CVideo::MapColour(208, 232, 248));
    g_backBuffer->DrawLine(m_x + kLineLeft, m_y + kTopLine, m_x + kLineRight, m_y + kTopLine);
    g_backBuffer->DrawLine(m_x + kLineLeft, m_y + kBottomLine, m_x + kLineRight, m_y + kBottomLine);
    m_list->SetTargetImage(g_backBuffer);
    m_list->Draw(0);
    for (CVQGenericButton* button : {m_ok.get(), m_cancel.get(), m_messages.get()}) button->Draw(0);
    return 0;
}
