/*
 * Reads the header of a scenario or saved game and turns its player nations into a row of shields
 * that act as one radio group. The constructor clears the replacement table, reads the header into
 * g_scenarioInformation, places the shields and, for a saved game, copies the header's options
 * into g_settings. Events then go either to the open nation menu or to the shields, never to both.
 * A choice in the menu changes nothing directly: it is broadcast as a country-change event, and
 * ReplaceNation does the work when that event comes back to HandleEvent. The information panel at
 * the end shows the texts and pictures of one nation and is independent of the shields.
 */
#include "frontend/FrontendScenario.h"

#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TokenStream.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEndPage.h"
#include "frontend/FrontEndRows.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Settings.h"

#include <algorithm>

namespace {

constexpr const char* kBorderPicture = "gfx\\interface\\shield_border.bmp";
constexpr const char* kVsPicture = "gfx\\interface\\frontend\\vs.bmp";
constexpr const char* kMenuPlate = "gfx\\interface\\frontend\\plate.bmp";
constexpr int kShieldStep = 72;
constexpr int kHalfShieldStep = 36;
// Left edges of the first shields on a 1024-wide page, counted from x0 (the centre - 512). The
// left row grows rightwards from 288, the right row leftwards from 944.
constexpr int kFirstLeft = 288;
constexpr int kFirstRight = 944;
// From this many nations the left row uses half-size shields at half the step. MakeShield tests
// the same limit as "> 10", so the two must be changed together.
constexpr int kCrowdedNations = 11;
constexpr int kScenarioTitleItems = 3;

// Shared by the whole program and indexed by the nation's place in the header. It outlives the
// panel, which is why each new panel clears it first.
std::array<int, kNationReplacementSlots> g_nationReplacement{};

// With the centre at 384 (a 768-high screen) the shields start at 80.
int ShieldTop() { return FrontEndCentreY() - 304; }

bool ScenarioKeyIs(const CScriptReader& reader, const char* key) { return EqualNoCase(reader.GetKey().GetText(), key); }

bool InNetworkGame() { return g_peer && g_peer->m_networkGame; }
// The first test also guards the second: g_peer is only read once InNetworkGame has found it
// non-null.
bool MayChangeNations() { return !InNetworkGame() || g_peer->m_host; }

}  // namespace

// A slot outside the table answers 0, the same as a slot without a replacement, so callers need no
// range check.
int GetNationReplacement(int slot) {
    return slot >= 0 && slot < kNationReplacementSlots ? g_nationReplacement[static_cast<size_t>(slot)] : 0;
}

void SetNationReplacement(int slot, int country) {
    if (slot >= 0 && slot < kNationReplacementSlots) g_nationReplacement[static_cast<size_t>(slot)] = country;
}

void ClearNationReplacements() { g_nationReplacement.fill(0); }

CVQNewCountryEntry::CVQNewCountryEntry(int nation)
    : m_nation(nation), m_text(g_text.Lookup(CountryTagFromId(nation))) {
    SetTag(nation);
    m_flag = std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(nation).c_str(), true);
    m_flag->SetFrameCount(25);
    if (CImageNode* image = m_flag->GetImage()) image->SetPalette(GetPalette("flag palette.bmp"));
}

CVQNewCountryEntry::~CVQNewCountryEntry() = default;

// The taller of flag and text, so that neighbouring rows do not overlap whichever is larger.
int CVQNewCountryEntry::GetHeight() const { return std::max(m_flag->GetFrameHeight(), g_font14.GetCellHeight()); }

// The flag sees the event, but the row never claims it, whatever the flag answers. The choice of a
// row is read from the list afterwards (see HandleMenuEvent).
int CVQNewCountryEntry::HandleEvent(CVQEvent* event) {
    m_flag->HandleEvent(event);
    return kEventNotHandled;
}

int CVQNewCountryEntry::Draw(int) {
    // A row without a target of its own draws straight to the back buffer; with neither there is
    // nothing to draw on.
    CImage* target = m_target ? m_target : g_backBuffer;
    if (!target) return 0;
    m_flag->SetTarget(target);
    m_flag->MoveAndDraw(m_x, m_y);
    const uint32_t colour = IsChosen() ? CVideo::MapColour(208, 232, 248) : CVideo::MapColour(255, 255, 255);
    g_font14.DrawLeftShadowed(m_text.c_str(), m_x + m_flag->GetFrameWidth() + 10, m_y + 4, target, colour, nullptr);
    return 0;
}

CVQCountryChangeMenu::CVQCountryChangeMenu(int replaced, const std::vector<int>& selectable,
                                           const CFrontendScenario& panel)
    : m_replaced(replaced), m_plate(std::make_unique<CSprite>(kMenuPlate, false)) {
    // The list is sized from the plate, so the plate has to exist first. With the 8 pixel offset
    // of SetPosition, the 24 and 32 taken off leave 16 pixels free at the right and 24 at the
    // bottom.
    m_list = std::make_unique<CNewListBox>(m_plate->GetFrameWidth() - 24, m_plate->GetFrameHeight() - 32, 0);
    m_list->AddTail(new CVQNewCountryEntry(replaced));
    for (const int nation : selectable)
        if (!panel.HasShieldFor(nation)) m_list->AddTail(new CVQNewCountryEntry(nation));
}

CVQCountryChangeMenu::~CVQCountryChangeMenu() = default;

// The list keeps its own screen position, so it must be moved along with the plate.
void CVQCountryChangeMenu::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    m_list->SetPosition(x + 8, y + 8);
}

// The right and bottom edges are outside: a plate 200 wide at x 100 contains 100 to 299.
bool CVQCountryChangeMenu::Contains(int x, int y) const {
    return x >= m_x && x < m_x + m_plate->GetFrameWidth() && y >= m_y && y < m_y + m_plate->GetFrameHeight();
}

void CVQCountryChangeMenu::Draw() {
    m_plate->MoveAndDraw(m_x, m_y);
    m_list->Draw(0);
}

CFrontendScenario::CFrontendScenario(const std::string& path)
    : m_path(path), m_border(std::make_unique<CSprite>(kBorderPicture, false)) {
    // Must come before ReadHeader, because the header reader consults this table and would
    // otherwise apply the replacements of the previous panel.
    ClearNationReplacements();
    ReadHeader();
    const CVQScenarioInformation* header = g_scenarioInformation;
    if (!header) return;
    const std::vector<int>& nations = header->playerNations;
    // m_shields has kMaxShields places and MakeShield does not check its index, so this limit
    // keeps the loops below inside the array.
    m_nationCount = static_cast<int>(std::min(nations.size(), static_cast<size_t>(kMaxShields)));
    // The panel has room for 32 shields; the header of a file with more is not shown whole.
    if (nations.size() > static_cast<size_t>(kMaxShields))
        ReportParsingError("More selectable nations than the panel shows", "header", (path + ".vqg").c_str(), 0);
    const bool crowded = m_nationCount >= kCrowdedNations;
    // Left edge of the 1024-wide page centred on the screen; the shield places are relative to it.
    const int x0 = FrontEndCentreX() - 512;
    // left and right are the next free places of the two rows. Two normal shields on the left and
    // one on the right leave them at 288 + 144 = 432 and 944 - 72 = 872.
    int left = kFirstLeft;
    int right = kFirstRight;
    for (int i = 0; i < m_nationCount; ++i) {
        const int nation = nations[static_cast<size_t>(i)];
        const CVQSelectableNation* entry = header->GetNation(nation);
        if (entry && entry->bottom) {
            MakeShield(i, nation, x0 + right, false);
            right -= kShieldStep;
            // The vs picture exists only when at least one nation stands on the right.
            if (!m_vs) m_vs = std::make_unique<CSprite>(kVsPicture, false);
        } else {
            MakeShield(i, nation, x0 + left, crowded);
            left += crowded ? kHalfShieldStep : kShieldStep;
        }
        SetNationReplacement(i, 0);
    }
    // Centred between the next free places of the rows. With one normal shield on each side they
    // are 360 and 872, so the picture is centred in a gap of 512. The max keeps the gap from going
    // negative when the rows meet.
    if (m_vs) m_vs->SetPosition(x0 + left + (std::max(right - left, 0) - m_vs->GetFrameWidth()) / 2, ShieldTop());
    // Only a saved game overrides the settings, and an option its header leaves unset keeps the
    // present setting. This has to follow ReadHeader, which clears the options.
    if (header->saved && g_settings) {
        if (header->set_ai_aggresive != CVQScenarioInformation::kUnsetOption)
            g_settings->SetOption(kSettingsAiAggressiveness, header->set_ai_aggresive);
        if (header->set_difficulty != CVQScenarioInformation::kUnsetOption)
            g_settings->SetDifficulty(header->set_difficulty);
        if (header->share_country != CVQScenarioInformation::kUnsetOption)
            g_settings->SetOption(kSettingsShareCountry, header->share_country);
        // A saved game's header holds the speed as the game had it.
        if (header->set_gamespeed != CVQScenarioInformation::kUnsetOption) g_settings->SetGameSpeed(header->set_gamespeed);
    }
}

// ReadHeader stops after the first items and leaves the reader open, so it is closed here.
CFrontendScenario::~CFrontendScenario() { m_reader.Close(); }

void CFrontendScenario::ReadHeader() {
    // The options listed are those of the header read here, never those of a file read before.
    if (g_settings) g_settings->ClearOptions();
    // Dropped before the file is opened, so that a file that cannot be opened does not leave the
    // previous header standing as if it were its own.
    DeleteScenarioInformation();
    if (!m_reader.Open((m_path + ".vqg").c_str())) return;
    // Only the name and the header matter here; the world's items are the game's to read.
    for (int item = 0; item < kScenarioTitleItems; ++item) {
        const int result = m_reader.ReadAssignment();
        if (result == -1 || result == 0) break;
        if (result != 1) continue;
        const bool block = m_reader.GetValue().Is(kTokenOpenBrace);
        if (ScenarioKeyIs(m_reader, "header") && block) {
            auto information = std::make_unique<CVQScenarioInformation>();
            // The pointer is taken before the move empties the unique_ptr. The new header is
            // already installed globally while its block is being read.
            CVQScenarioInformation* read = information.get();
            ReplaceScenarioInformation(std::move(information));
            read->Read(m_reader);
        } else if (block) {
            // Passes over the whole block; otherwise its inner keys would be read as items of the
            // top level.
            m_reader.SkipBlock();
        } else if (ScenarioKeyIs(m_reader, "name")) {
            const char* key = m_reader.GetValue().GetText();
            // A name that is no text key is shown as it is written in the file.
            m_headerName = g_text.IsMissing(key) ? key : g_text.Lookup(key);
        }
    }
}

// Assigning to the slot destroys the shield that was there, so a pointer got from GetShield for
// this index is no longer valid afterwards. The index must be below kMaxShields.
void CFrontendScenario::MakeShield(int index, int nation, int x, bool halfSize) {
    auto shield = std::make_unique<CFEShieldButton>(nation);
    shield->SetAutoRelease(false);
    shield->SetSizeShift(halfSize ? 1 : 0);
    shield->SetCrowded(m_nationCount > 10);
    shield->SetPosition(x, ShieldTop());
    m_shields[static_cast<size_t>(index)] = std::move(shield);
}

// Also accepts -1, the value of m_selected when nothing is chosen, and answers null for it;
// GetSelectedNation and Draw rely on this.
CFEShieldButton* CFrontendScenario::GetShield(int index) const {
    return index >= 0 && index < kMaxShields ? m_shields[static_cast<size_t>(index)].get() : nullptr;
}

int CFrontendScenario::GetSelectedNation() const {
    const CFEShieldButton* shield = GetShield(m_selected);
    return shield ? shield->m_nation : -1;
}

bool CFrontendScenario::HasShieldFor(int nation) const {
    return std::any_of(m_shields.begin(), m_shields.end(), [nation](const auto& s) { return s && s->m_nation == nation; });
}

// Disabled shields of other nations are left untouched, as they show a nation taken by another
// player.
void CFrontendScenario::SelectNation(int nation) {
    m_selected = -1;
    for (int i = 0; i < m_nationCount; ++i) {
        CFEShieldButton* shield = GetShield(i);
        if (!shield) continue;
        if (shield->m_nation == nation) {
            shield->SetState(1);
            shield->ShowPressed();
            m_selected = i;
        } else if (!shield->IsDisabled()) {
            shield->Release();
        }
    }
}

void CFrontendScenario::ReplaceNation(int newNation, int oldNation) {
    // Nation ids run from 1 to kCountryCount - 1. Equal ids arrive when the first row of the menu,
    // the nation itself, is picked, which makes that row a way to cancel.
    if (newNation < 1 || newNation >= kCountryCount || newNation == oldNation) return;
    if (g_scenarioInformation) {
        // The header refuses to give up a nation it lacks or to fill one it holds: the panel
        // stays as the header is.
        if (!g_scenarioInformation->GetNation(oldNation) || g_scenarioInformation->GetNation(newNation)) return;
        g_scenarioInformation->MoveNation(newNation, oldNation);
    }
    const bool crowded = m_nationCount >= kCrowdedNations;
    for (int i = 0; i < m_nationCount; ++i) {
        CFEShieldButton* shield = GetShield(i);
        if (!shield || shield->m_nation != oldNation) continue;
        // The choice is dropped only when the chosen shield itself is replaced. Other choices stay
        // valid, since the slots keep their indices.
        if (m_selected == i) m_selected = -1;
        MakeShield(i, newNation, FrontEndCentreX() + (crowded ? kHalfShieldStep : kShieldStep) * i - 224, crowded);
        SetNationReplacement(i, newNation);
        return;
    }
}

int CFrontendScenario::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // An open menu is modal: the shields get no event until it is closed.
    if (m_changeMenu) return HandleMenuEvent(event);
    if (event->GetType() == _CVQEVT_FRONTEND_COUNTRY_CHANGE_) {
        CVQTwoCountryEventData record;
        if (DecodeRecord(event->GetData(), record)) ReplaceNation(record.target, record.actor);
        return kEventConsumed;
    }
    return HandleShieldEvent(event);
}

int CFrontendScenario::HandleMenuEvent(CVQEvent* event) {
    CNewListBox& list = m_changeMenu->GetList();
    const int answer = list.HandleEvent(event);
    // Looked at before the list's answer, so a chosen row counts whatever the list returned. The
    // cast gives null when no row is chosen.
    if (const auto* row = dynamic_cast<const CVQNewCountryEntry*>(list.GetChosen())) {
        CVQTwoCountryEventData record;
        record.header.type = _CVQEVT_FRONTEND_COUNTRY_CHANGE_;
        record.header.addressee = g_everyoneID;
        record.target = row->GetNation();
        record.actor = m_changeMenu->GetReplaced();
        record.bytes[0] = 1;
        // The record is filled before this, because the row belongs to the menu. The menu must be
        // gone before the event is handled, since HandleEvent would otherwise pass the event to
        // the menu and ReplaceNation would not run.
        m_changeMenu.reset();
        CVQEvent::PostBroadcast(std::make_unique<CVQTwoCountryEvent>(record));
        return kEventConsumed;
    }
    // Letting the left button go outside the plate closes the menu without a change. The event is
    // consumed, so the same click does not also press a shield.
    if (event->GetType() == _CVQEVT_MOUSELBUP_) {
        const CPoint at = EventPosition(event);
        if (!m_changeMenu->Contains(at.x, at.y)) {
            m_changeMenu.reset();
            return kEventConsumed;
        }
    }
    if (answer == kEventHandledDelete) {
        m_changeMenu.reset();
        return kEventConsumed;
    }
    return answer;
}

// Outside a network game the shields keep their state. In one, a nation held by another slot is
// disabled unless countries may be shared.
void CFrontendScenario::EnableShieldsForNetwork() {
    if (!InNetworkGame()) return;
    const bool shared = g_settings && g_settings->GetShareCountryOption() != 0;
    for (int i = 0; i < m_nationCount; ++i) {
        CFEShieldButton* shield = GetShield(i);
        if (!shield) continue;
        bool taken = false;
        for (int slot = 0; slot < std::min(g_peer->m_playerCount, kMaxPlayers); ++slot)
            taken |= slot != g_peer->m_ownSlot && g_peer->m_slots[slot].country == shield->m_nation;
        if (taken && !shared)
            shield->Disable();
        else
            shield->Enable();
    }
}

int CFrontendScenario::HandleShieldEvent(CVQEvent* event) {
    // Done again for each event, because the players' slots and the share option can change
    // between events.
    EnableShieldsForNetwork();
    int handled = -1;
    // Stops at the first shield that takes the event, so at most one shield changes per event.
    for (int i = 0; i < m_nationCount && handled < 0; ++i) {
        CFEShieldButton* shield = GetShield(i);
        if (!shield || shield->IsDisabled()) continue;
        if (event->GetType() == _CVQEVT_MOUSERBUP_) {
            const CPoint at = EventPosition(event);
            // The right button opens the menu only for the host or outside a network game, and
            // only if the header allows a free choice. Otherwise the event goes on to the shield
            // like any other.
            if (shield->HitTestBox(at.x, at.y) && MayChangeNations() && g_scenarioInformation &&
                g_scenarioInformation->IsFreeChoice()) {
                m_changeMenu = std::make_unique<CVQCountryChangeMenu>(shield->m_nation,
                                                                      g_scenarioInformation->selectable, *this);
                const CPoint place = shield->GetPosition();
                m_changeMenu->SetPosition(place.x + 24, place.y + 24);
                return kEventConsumed;
            }
        }
        if (shield->HandleEvent(event) != kEventNotHandled) handled = i;
    }
    if (handled < 0) return kEventNotHandled;
    CFEShieldButton* chosen = GetShield(handled);
    // A shield can be pressed or let go by the click. Pressed, it releases the other enabled
    // shields and becomes the choice; let go, it leaves no nation chosen.
    if (chosen->GetState() != 0) {
        for (int i = 0; i < m_nationCount; ++i)
            if (i != handled && GetShield(i) && !GetShield(i)->IsDisabled()) GetShield(i)->Release();
        m_selected = handled;
    } else {
        m_selected = -1;
    }
    return kEventConsumed;
}

int CFrontendScenario::Draw(int) {
    if (!g_backBuffer) return 0;
    // The chosen shield is held back and drawn after its border, so that neither the border nor a
    // neighbour covers it.
    for (int i = 0; i < m_nationCount; ++i)
        if (i != m_selected && GetShield(i)) GetShield(i)->Draw(0);
    if (m_vs) m_vs->Draw(0);
    const int x0 = FrontEndCentreX() - 512;
    const int nameX = x0 + 288;
    g_font24Bold.DrawLeft(m_headerName.c_str(), nameX, FrontEndCentreY() - 352, g_backBuffer, CVideo::MapColour(0, 0, 0), nullptr);
    // Only a saved game shows its date, 20 pixels after the end of the name (308 against 288).
    if (g_scenarioInformation && g_scenarioInformation->saved) {
        char date[128] = {};
        FormatDateTime(date, g_scenarioInformation->startdate, sizeof date);
        const std::string text = "(" + std::string(date) + ")";
        g_font14.DrawLeft(text.c_str(), x0 + 308 + g_font24Bold.GetTextWidth(m_headerName.c_str()), FrontEndCentreY() - 344,
                          g_backBuffer, CVideo::MapColour(0, 0, 0), nullptr);
    }
    if (CFEShieldButton* chosen = GetShield(m_selected)) {
        const CPoint at = chosen->GetPosition();
        // The border follows the shield's size, so that it also fits the half-size shields of a
        // crowded row.
        m_border->SetSizeShift(chosen->GetSizeShift());
        m_border->MoveAndDraw(at.x - 2, at.y - 2);
        chosen->Draw(0);
    }
    // Last, so that the menu lies over the shields it was opened from.
    if (m_changeMenu) m_changeMenu->Draw();
    return 0;
}

CFrontendInfo::CFrontendInfo(const CVQScenarioInformation& header, int nation, CVQBtn* toggle)
    : m_nation(nation), m_toggle(toggle) {
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    m_history = std::make_unique<CNewListBox>(384, 211, 0);
    m_strategy = std::make_unique<CNewListBox>(384, 211, 0);
    // Both lists take the same place, because only one of them is drawn and sent events at a time.
    m_history->SetPosition(cx + 64, cy - 168);
    m_strategy->SetPosition(cx + 64, cy - 168);
    const CVQSelectableNation* entry = header.GetNation(nation);
    // As with the scenario's name, a key without a text is shown itself. The pointer may lead into
    // the key's own string, so it is used at once and not kept.
    auto textOf = [](const std::string& key) { return g_text.IsMissing(key.c_str()) ? key.c_str() : g_text.Lookup(key.c_str()); };
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    // Without an entry in the header both lists stay empty and there is no propaganda picture; the
    // shield is still shown.
    if (entry) {
        m_history->SetWrappedText(textOf(entry->desc), white);
        m_strategy->SetWrappedText(textOf(entry->countrytactics), white);
        m_propaganda = std::make_unique<CSprite>(entry->picture.c_str(), false);
        m_propaganda->SetPosition(cx - 216, cy - 200);
    }
    m_shield = std::make_unique<CSprite>(CVQCountry::GetShieldBitmapName(nation).c_str(), false);
    m_shield->SetFrameCount(4);
    if (CImageNode* image = m_shield->GetImage()) image->SetPalette(GetPalette("shield palette.bmp"));
    // On the propaganda picture's top-left corner: at the row's height (cy - 312) it covered the
    // first shield of the scenario panel with a second copy.
    m_shield->SetPosition(cx - 208, cy - 192);
    // The toggle's position doubles as the panel's state: x -1000 means the history is showing,
    // any other x the strategy. A new panel thus starts with the history.
    if (m_toggle) m_toggle->SetPosition(-1000, -1000);
}

CFrontendInfo::~CFrontendInfo() = default;

int CFrontendInfo::HandleEvent(CVQEvent* event) {
    if (m_toggle) {
        const int answer = m_toggle->HandleEvent(event);
        if (answer != kEventNotHandled) {
            // A click on the toggle parks it again, which also switches the panel back to the
            // history.
            if (m_toggle->WasClicked()) m_toggle->SetPosition(-1000, -1000);
            return answer;
        }
    }
    const bool history = !m_toggle || m_toggle->GetPosition().x == -1000;
    (history ? m_history : m_strategy)->HandleEvent(event);
    // Even an event the list has used is reported as not handled, so the caller goes on passing it
    // to others.
    return kEventNotHandled;
}

int CFrontendInfo::Draw(int) {
    if (!g_backBuffer) return 0;
    if (m_propaganda) m_propaganda->Draw(0);
    if (m_toggle) m_toggle->Draw(0);
    m_shield->Draw(0);
    // Must be the same test as in HandleEvent, or the visible list would not be the one that gets
    // the events.
    const bool history = !m_toggle || m_toggle->GetPosition().x == -1000;
    const std::string heading = history ? std::string(g_text.Lookup(CountryTagFromId(m_nation))) + " " +
                                              g_text.Lookup("FESTR_HISTORICALINFO")
                                        : std::string(g_text.Lookup(CountryTagFromId(m_nation))) + " - " +
                                              g_text.Lookup("FESTR_STRATEGY");
    char upper[512] = {};
    ToUpperText(heading.c_str(), upper);
    g_font14Bold.DrawLeftShadowed(upper, FrontEndCentreX() + 64, FrontEndCentreY() - 200, g_backBuffer, CVideo::MapColour(255, 255, 255),
                                  nullptr);
    (history ? m_history : m_strategy)->Draw(0);
    return 0;
}
