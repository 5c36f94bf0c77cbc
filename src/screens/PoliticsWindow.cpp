// The politics window: which country it shows, the event order of its widgets, the action list
// and the hand-over from an action's dialog to the country's requests.
#include "screens/PoliticsWindow.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "country/politics/DomesticPolicy.h"
#include "country/politics/Minister.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/Slider.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "platform/MessageBox.h"
#include "rules/Global.h"
#include "rules/ModifierDescriptions.h"
#include "rules/Personality.h"
#include "screens/AllianceMenu.h"
#include "screens/CountryList.h"
#include "screens/DiplomaticActions.h"
#include "screens/MinisterReplacement.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Number under which SetCountry looks up the window that is to show the same country, and which
// Open hands to CountryOnOpening.
constexpr int kIntelligenceWindow = 22;
// Widgets that must not react are parked at this place. Over() takes a negative x as hidden, so a
// parked button gives no roll-over either.
constexpr int kOffScreen = -100;
constexpr CPoint kDialogPlace{416, 104};
constexpr CPoint kPopupPlace{416, 395};
// A dialog frame higher than this counts as tall and gets its buttons at y 612 instead of 354;
// exactly 350 is still short.
constexpr int kTallDialog = 350;
// Economy value of the rules that lets the player change national ideas (1.0: allowed).
constexpr int kIdeasChangeable = 113;
// Longest roll-over text in bytes; the longer composed texts are cut to it before they are handed
// out.
constexpr size_t kRollOverLimit = 2047;
constexpr size_t kDateLimit = 64;

constexpr CPoint kIdeaPlaces[CPoliticsWindow::kIdeaSlots] = {{424, 658}, {584, 658}, {776, 658}};

// Posts fill two columns row by row: post 0 stands at (424, 403), post 1 at (584, 403) and post 5
// at (584, 499), since 5 / 2 is 2 rows of 48.
CPoint MinisterPlace(int post) { return {post % 2 == 0 ? 424 : 584, 403 + 48 * (post / 2)}; }

// The left edges of what stands right of a minister's or idea's name: the next portrait column,
// the policy sliders' labels and the politics frame's right edge.
constexpr int kNameBoxEdges[] = {584, 776, 960};
// Pixels kept free between a wrapped name and the edge to its right.
constexpr int kNameGap = 4;

// The width a name drawn from x may take before it runs under what stands right of it.
int NameBoxWidth(int x) {
    // The edges must stay in ascending order, as the first one beyond x is taken for the nearest.
    // A minister's name in the left column starts at 472 and gets 584 - 4 - 472 = 108 pixels; the
    // name of the third idea starts at 832 and gets 124.
    for (int edge : kNameBoxEdges)
        if (edge > x) return edge - kNameGap - x;
    // From 960 on nothing stands to the right and no width is left.
    return 0;
}

uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }
CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }

// The name's words in lines no wider than the width; a word wider alone keeps a line of its own.
std::vector<std::string> WrapName(const char* name, const CFont& font, int width) {
    // Words are added to the current line as long as the joined text still fits; the first word
    // that would pass the width closes that line and begins the next.
    std::vector<std::string> lines;
    std::string line;
    // A null name counts as empty and gives no lines at all.
    const std::string text = name ? name : "";
    for (size_t start = 0; start < text.size();) {
        // For the last word find() answers npos, which min() turns into the text's length; start
        // then lies one past the end and the loop stops.
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row give an empty word. Skipping it joins the neighbours with a single
        // space.
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        // The test for an empty line keeps a first word that is too wide from pushing a blank line
        // ahead of itself.
        if (!line.empty() && font.GetTextWidth(joined.c_str()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
    }
    // The loop stores a line when the next word overflows it, so the last line is still open here.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A minister's or idea's name, wrapped at the next column, one line under the other.
void DrawWrappedName(CFont& font, const char* name, int x, int y) {
    // The width depends on x alone, so a name must be drawn from the column it is meant for.
    // Further lines go down by the font's cell height, with no limit on their number.
    const std::vector<std::string> lines = WrapName(name, font, NameBoxWidth(x));
    for (size_t i = 0; i < lines.size(); ++i)
        font.DrawLeft(lines[i].c_str(), x, y + static_cast<int>(i) * font.GetCellHeight(), g_backBuffer,
                      Colour(255, 189, 0), nullptr);
}

std::string DateText(const CGameDate& date) { return FormatDateText(date, kDateLimit); }

// Press and release both count, so a dialog can hold back both halves of a click.
bool IsLeftButton(const CVQEvent* event) {
    return event && (event->GetType() == _CVQEVT_MOUSELBUP_ || event->GetType() == _CVQEVT_MOUSELBDOWN_);
}

// True when the sprite exists, is not parked off the screen and has the point in its box.
bool Over(CSprite* sprite, int x, int y) { return sprite && sprite->GetPosition().x >= 0 && sprite->HitTestBox(x, y); }

// A missing country or policy reads as 0, which the reversed sliders show as 9.
int PolicyValue(const CVQCountry* country, int slider) {
    return country && country->policy ? country->policy->GetSlider(slider) : 0;
}

}  // namespace

// ---- Action rows ------------------------------------------------------------------------------------

CDiplomaticAction::CDiplomaticAction(int type, int target)
    : m_type(type),
      m_text(GetDiplomaticActionName(type)),
      m_targetCountry(target),
      m_highlight(std::make_unique<CSprite>("gfx\\interface\\hl_diplomaticaction.bmp", false)) {
    // The enabled flag is worked out at once, so the row has a valid state before it is first
    // drawn or selected.
    SetTag(type);
    RefreshEnabled();
}

CDiplomaticAction::~CDiplomaticAction() = default;

// Asks the rules whether the action is open to g_player against this row's target; without a
// player the row is disabled. The answer can change while the list stands, so Draw and
// HandleDialog ask again instead of relying on the stored flag.
bool CDiplomaticAction::RefreshEnabled() {
    m_enabled = g_player && g_player->IsDiplomaticActionAvailable(m_type, 0, m_targetCountry, CVQID()) ? 1 : 0;
    return m_enabled != 0;
}

int CDiplomaticAction::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    // The highlight goes down before the text so that it lies behind it.
    if (IsSelected()) m_highlight->MoveAndDraw(m_x, m_y);
    RefreshEnabled();
    // Disabled comes before chosen: a chosen row whose action is no longer available turns grey,
    // not white.
    const uint32_t colour = !m_enabled ? Colour(128, 128, 128) : IsChosen() ? Colour(255, 255, 255) : Colour(255, 198, 0);
    if (CFont* font = Font14(); font && target) font->DrawLeftShadowed(m_text.c_str(), m_x, m_y, target, colour, nullptr);
    return 0;
}

// The choice has to outlast the mouse click, because the window reads the selected row on later
// events to keep its dialog open.
CActionListBox::CActionListBox() : CNewListBox(152, 264, 0) { SetClearChoiceOnRelease(false); }

// A row of another type becomes null in the cast and so clears the selection.
void CActionListBox::OnRowClicked(CNewListBoxEntry* row) { SelectRow(dynamic_cast<CDiplomaticAction*>(row)); }

// The selection is dropped first; otherwise m_selected would still point at a row that has left
// the list.
void CActionListBox::RemoveAll() {
    SelectRow(nullptr);
    CNewListBox::RemoveAll();
}

// Keeps at most one row selected, with m_selected, the base list's choice and the row's own flag
// in step. Null clears all three. The old row is unmarked before the new one is marked, so
// selecting the same row again leaves it selected.
void CActionListBox::SelectRow(CDiplomaticAction* row) {
    if (m_selected) m_selected->SetRowSelected(false);
    m_selected = row;
    SetChosen(row);
    if (row) row->SetRowSelected(true);
}

// The action types in list order; rows of another class are passed over.
std::vector<int> CActionListBox::Codes() const {
    std::vector<int> codes;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CDiplomaticAction*>(node->value)) codes.push_back(row->GetType());
    return codes;
}

// ---- The window -------------------------------------------------------------------------------------

CPoliticsWindow::CPoliticsWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_background(std::make_unique<CSprite>("gfx\\interface\\bg_diplomacy.bmp", false)),
      m_frameDiplomacy(std::make_unique<CSprite>("gfx\\interface\\frame_diplomacy.bmp", false)),
      m_framePolitics(std::make_unique<CSprite>("gfx\\interface\\frame_politics.bmp", false)),
      m_clock(std::make_unique<CSprite>("gfx\\interface\\clock_symbol.bmp", false)),
      m_countryList(std::make_unique<CCountryListBox>()),
      m_actions(std::make_unique<CActionListBox>()),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()) {
    m_background->SetPosition(56, 96);
    m_frameDiplomacy->SetPosition(368, 96);
    m_framePolitics->SetPosition(368, 400);
    for (int i = 0; i < kSliders; ++i) {
        m_sliders[static_cast<size_t>(i)] =
            std::make_unique<CSlider>(0.0f, 9.0f, 5.0f, 1.0f, "gfx\\empty.bmp", "gfx\\empty.bmp",
                                      "gfx\\interface\\button area\\btn_slider.bmp", "gfx\\interface\\sprite_slider.bmp");
        m_minus[static_cast<size_t>(i)] = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_minus_small.bmp", 0);
        m_plus[static_cast<size_t>(i)] = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_plus_small.bmp", 0);
        // The roll-over tests read the slider's position, so it is set before the first Draw;
        // DrawSliders uses the same formula.
        m_sliders[static_cast<size_t>(i)]->SetPosition(786, 429 + 32 * i);
    }
    for (int i = 0; i < kCountryListTabs; ++i) {
        auto& tab = m_tabs[static_cast<size_t>(i)];
        tab = std::make_unique<CVQBtn>("gfx\\interface\\tab_diplomacy.bmp", g_text.Lookup(CountryListTabKey(i)), Font14(), 0, 0,
                                       Colour(255, 189, 0));
        // The tabs work as a group: FillCountryList releases them and shows the open one pressed,
        // so they must not spring back by themselves.
        tab->SetAutoRelease(false);
        // Four tabs to a row: tab 5 lands at x = 1 * 64 + 56 = 120 in the second row, y 216.
        tab->SetPosition((i % 4) * 64 + 56, i < 4 ? 200 : 216);
    }
    m_countryList->SetPosition(72, 248);
    m_actions->SetPosition(800, 112);
    // The buttons are raw pointers that SetPictureButton fills through their address. They start
    // with an empty picture; SetCountry later puts in the real ones through RefreshPictures.
    for (CVQLightedButton*& button : m_ministerButtons) SetPictureButton(&button, "");
    for (CVQLightedButton*& button : m_ideaButtons) SetPictureButton(&button, "");
    m_selected = owner ? owner->GetIndex() : 0;
}

// The dialog and the popup go first, while the rest of the window still exists.
CPoliticsWindow::~CPoliticsWindow() {
    m_dialog.reset();
    m_replacement.reset();
    // The window owns these raw pointers, so they are deleted by hand.
    for (CVQLightedButton* button : m_ministerButtons) delete button;
    for (CVQLightedButton* button : m_ideaButtons) delete button;
}

// The player is a country himself, so this is null exactly when the window has no owner.
CVQCountry* CPoliticsWindow::Own() const { return GetOwner(); }

CVQBtn* CPoliticsWindow::GetMinusButton(int i) const { return m_minus[static_cast<size_t>(i)].get(); }
CVQBtn* CPoliticsWindow::GetPlusButton(int i) const { return m_plus[static_cast<size_t>(i)].get(); }

// Picks the country to show and rebuilds the window around it. It also serves as a full refresh
// after a policy change, or when the shown country no longer exists.
void CPoliticsWindow::Open() {
    const CVQPlayer* player = GetOwner();
    if (!player) return;
    const int chosen = CountryOnOpening(*player, m_selected, kIntelligenceWindow);
    m_ownPanel = std::make_unique<CIWCountryDetailedInformation>(player->GetIndex());
    m_ownPanel->SetPosition(82, 112);
    // SetCountry comes before the list is filled, because it settles m_selected, which
    // FillCountryList passes on.
    SetCountry(GetCountry(chosen));
    FillCountryList(0);
}

// The one place where the shown country changes: it rebuilds everything that depends on
// m_selected. Null stands for the owner's country, and without an owner the index falls back to 0.
void CPoliticsWindow::SetCountry(CVQCountry* country) {
    CVQCountry* own = Own();
    m_selected = country ? country->GetIndex() : own ? own->GetIndex() : 0;
    // An open popup belongs to a post or idea of the view that is being left.
    CloseReplacement();
    m_selectedPanel = std::make_unique<CIWCountryDetailedInformation>(m_selected);
    m_selectedPanel->SetPosition(424, 112);
    const CVQCountry* shown = GetCountry(m_selected);
    for (int i = 0; i < kSliders; ++i) {
        CSlider& slider = *m_sliders[static_cast<size_t>(i)];
        // The slider runs against the stored value: stored 7 is shown as 2 and stored 0 as 9. The
        // clamp keeps a value outside 0 to 9 on the scale.
        slider.SetValue(static_cast<float>(std::clamp(9 - PolicyValue(shown, i), 0, 9)));
        slider.ApplyValue();
    }
    RefreshPictures();
    // The other window follows only while this one is the active window.
    if (GetOwner() && GetOwner()->m_activeWindowNumber == kWindowNumber)
        if (CInformationWindow* intelligence = GetOwner()->GetWindow(kIntelligenceWindow)) intelligence->SetCountry(GetCountry(m_selected));
    // The list's selected row follows the selection, so that it never pulls the window back.
    CIWCountryInfoSlot* shownRow = nullptr;
    // The pointer stays null when the country is not in the open tab, and SelectRow then clears
    // the list's selection.
    for (auto* node = m_countryList->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CIWCountryInfoSlot*>(node->value); row && row->GetCountryId() == m_selected) shownRow = row;
    m_countryList->SelectRow(shownRow);
    m_allianceMenu = FillAllianceMenu(m_selected);
    m_allianceMenu->SetPosition(424, 212);
    // Runs after m_selected is settled, since the new rows take their target from it. It also
    // closes a dialog that was made for the previous country.
    FillActionList();
}

// A vacant post or idea slot gets an empty picture name, but its button is still created and
// placed, so it can be positioned here without a null test.
void CPoliticsWindow::RefreshPictures() {
    const CVQCountry* shown = GetCountry(m_selected);
    for (int post = 0; post < kMinisterPosts; ++post) {
        const CMinister* minister = shown ? FindMinister(shown->ministers[static_cast<size_t>(post)]) : nullptr;
        CVQLightedButton*& button = m_ministerButtons[static_cast<size_t>(post)];
        SetPictureButton(&button, minister ? ("gfx\\interface\\pics\\" + minister->picture + ".bmp").c_str() : "",
                         kMinistersPalette);
        button->SetPosition(MinisterPlace(post).x, MinisterPlace(post).y);
    }
    for (int slot = 0; slot < kIdeaSlots; ++slot) {
        const CMinisterPersonality* idea = shown ? shown->nationalIdeas[static_cast<size_t>(slot)] : nullptr;
        CVQLightedButton*& button = m_ideaButtons[static_cast<size_t>(slot)];
        SetPictureButton(&button, idea ? ("gfx\\interface\\pics\\" + idea->picture + ".bmp").c_str() : "",
                         "ideas_palette.bmp");
        button->SetPosition(kIdeaPlaces[slot].x, kIdeaPlaces[slot].y);
    }
}

void CPoliticsWindow::FillCountryList(int tab) {
    // An index out of range is brought to the nearest tab, so the array accesses below stay within
    // bounds.
    m_tab = std::clamp(tab, 0, kCountryListTabs - 1);
    // All tabs are released before one is pressed, which leaves exactly one down.
    for (auto& button : m_tabs) button->Release();
    m_tabs[static_cast<size_t>(m_tab)]->SetState(1);
    m_tabs[static_cast<size_t>(m_tab)]->ShowPressed();
    ::FillCountryList(*m_countryList, m_tab, m_selected, kPoliticsMode);
}

// Offers the actions that fit the two countries' present relations; whether a row can really be
// used is decided by the row itself. For a foe in an alliance, with the player in none and no
// pact, access, trade, control or overlordship between them, the list reads 24, 15, 6, 19, 1, 3,
// 13, 8, 14.
void CPoliticsWindow::FillActionList() {
    // The dialog goes before the rows, because it belongs to the selected row that is about to be
    // removed.
    CloseDialog();
    m_actions->RemoveAll();
    const CVQCountry* own = Own();
    const CVQCountry* target = GetCountry(m_selected);
    // The row takes the target as it is now, so the list must be filled anew whenever m_selected
    // changes.
    auto add = [&](int type) { m_actions->AddTail(new CDiplomaticAction(type, m_selected)); };
    // With the own country shown there is just action 26; without an owner the list stays empty.
    if (!own || !target || own == target) {
        if (own) add(26);
        m_actions->ScrollToFraction(0.0f);
        return;
    }
    const int t = m_selected;
    const CVQDipRelation& relation = own->GetRelation(t);
    const bool atWar = relation.war != 0;
    // War and peace exclude each other's rows: 24 and 15 need a war, while 0, 17, 21 and 18 need
    // peace.
    if (atWar) {
        add(24);
        add(15);
    } else {
        add(0);
        if (ClaimsTerritoryOf(*own, t)) add(17);
    }
    add(6);
    if (!atWar) {
        add(21);
        add(18);
    }
    // One of the two is listed, depending on whether a pact already stands. Types 8 and 9 further
    // down are paired in the same way.
    add(relation.nonAggression ? 20 : 19);
    // Outside an alliance the choice is 1, plus 3 when the target has one to join. Inside, 2 is
    // listed, and 4 and 27 are added for a fellow member, with 5 for the leader alone.
    if (!own->alliance) {
        add(1);
        if (target->alliance) add(3);
    } else {
        add(2);
        if (own->alliance->Holds(t)) {
            add(4);
            add(27);
            if (own->alliance->GetLeader() == own->GetIndex()) add(5);
        }
        // This stands inside the alliance branch, so 11 needs an alliance of one's own, though not
        // the same one as the target's. Its counterpart 12 below depends on the control flag
        // alone.
        if (!target->control[own->GetIndex()]) add(11);
    }
    if (target->control[own->GetIndex()]) add(12);
    add(13);
    add(relation.access ? 9 : 8);
    // Reads the relation from the target's side, unlike the line above, so 10 can be listed
    // together with either 8 or 9.
    if (target->GetRelation(own->GetIndex()).access) add(10);
    add(14);
    if (relation.trade) add(22);
    if (target->overlord == own->GetIndex()) add(25);
    m_actions->ScrollToFraction(0.0f);
}

// Turns a confirmed action into a request on the owner's country. Types 13, 18, 21, 22, 24 and 26
// take their details from m_dialog, so callers must close the dialog after this call, not before.
// Where the dialog is missing or has nothing chosen, those types send nothing.
void CPoliticsWindow::ExecuteDiplomaticAction(int type) {
    CVQCountry* own = Own();
    if (!own) return;
    const int target = m_selected;
    const CVQCountry* other = GetCountry(target);
    switch (type) {
        case 0:
            // When the rules refuse, nothing is sent and no message appears; types 2 and 3 do tell
            // the player.
            if (own->CanDeclareWarOn(target, false)) own->RequestDeclareWar(target);
            break;
        case 1: own->RequestOfferAlliance(target, 0); break;
        case 2:
            if (own->alliance && own->CanInviteToAlliance(own->alliance, target))
                own->RequestInviteToAlliance(own->alliance->GetID(), target);
            else
                ShowMessageBox("", g_text.Lookup("DWCANTINVITE"), EMessageBoxButtons::Ok, 0);
            break;
        case 3:
            // The alliance may have gone since the row was listed, so it is tested again before
            // its id is read.
            if (other && other->alliance && own->CanJoinAlliance(other->alliance))
                own->RequestAskJoinAlliance(other->alliance->GetID());
            else
                ShowMessageBox("", g_text.Lookup("DWCANTJOIN"), EMessageBoxButtons::Ok, 0);
            break;
        case 8: own->RequestMilitaryAccess(target); break;
        case 9: {
            // The target goes in as the first country and the own one as the second; the request
            // is processed at once instead of waiting in a queue.
            auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_REQ_CANCEL_MILITARY_ACCESS_, kDiplomacyServerID);
            event->SetI32(Rec::kFirstCountry, target).SetI32(Rec::kSecondCountry, own->GetIndex()).SetU8(Rec::kTwoCountryBytes, 1);
            CVQEvent::ProcessRequestNow(std::move(event));
            break;
        }
        case 10: own->RevokeMilitaryAccess(target); break;
        case 13:
            if (CVQUnit* unit = m_dialog ? m_dialog->GetSelectedUnit(target) : nullptr) own->RequestUnitControl(unit, target);
            break;
        case 14: own->RequestGuarantee(target); break;
        case 15:
            // After this action the view returns to the own country and its capital becomes the
            // selected province. SetCountry also empties the dialog, which callers must allow for.
            own->PerformDiplomaticAction(15, 0, target, 0, CVQID());
            g_selectedProvince = own->capital;
            SetCountry(nullptr);
            break;
        case 18:
        case 21:
            if (CTradeDeal* deal = m_dialog ? m_dialog->GetTradeDeal() : nullptr) {
                // The proposal is built from a copy, so the deal shown in the dialog is not
                // touched by it.
                CTradeDeal copy;
                copy.CopyFrom(*deal);
                own->ProposeTradeDeal(target, copy, type);
            }
            break;
        case 22:
            if (CVQTreaty* treaty = m_dialog ? m_dialog->GetSelectedAgreement() : nullptr)
                own->PerformDiplomaticAction(22, 0, target, 0, treaty->GetID());
            break;
        case 24:
            // The offer belongs to the dialog and is handed over by reference, so the dialog must
            // live until the request returns.
            if (CVQPeaceOffer* offer = m_dialog ? m_dialog->GetPeaceOffer() : nullptr) own->RequestPeace(*offer);
            break;
        case 26:
            // The target is the one picked in the dialog, since m_selected is the own country
            // here; 0 means that none is picked.
            if (m_dialog && m_dialog->GetTarget() != 0) own->RequestLiberateVassal(m_dialog->GetTarget(), 0, 0, 0);
            break;
        case 27:
            // Every machine keeps the flag alike: the computer players read it on the host.
            if (target >= 0 && target < kCountryCount) own->PostRefuseExpeditionaryForces(target, !own->dontWantExpForces[target]);
            break;
        // These types need nothing beyond the target country.
        case 4: case 5: case 6: case 7: case 11: case 12: case 16: case 17: case 19: case 20: case 23: case 25:
            own->PerformDiplomaticAction(type, 0, target, 0, CVQID());
            break;
        default: break;
    }
    // An action can end the existence of the shown country; Open then chooses another.
    if (!GetCountry(m_selected)) Open();
}

// OK and Cancel are shared by all the dialogs, so they are released here; a press meant for this
// dialog must not carry over into the next.
void CPoliticsWindow::CloseDialog() {
    m_dialog.reset();
    m_ok->Release();
    m_cancel->Release();
}

void CPoliticsWindow::CloseReplacement() { m_replacement.reset(); }

// Works on the owner's ministers, not those of the shown country; HandleOwnCountry calls it only
// while the two are the same. A popup that is already open is replaced.
void CPoliticsWindow::OpenMinisterReplacement(int post) {
    const CVQCountry* own = Own();
    if (!own || post < 0 || post >= kMinisterPosts) return;
    m_replacement = std::make_unique<CIWMinisterReplacement>(own->ministers[static_cast<size_t>(post)], post);
    m_replacement->SetPosition(kPopupPlace.x, kPopupPlace.y);
}

// The counterpart for ideas, sharing m_replacement with the ministers, so at most one popup is
// open.
void CPoliticsWindow::OpenIdeaReplacement(int slot) {
    const CVQCountry* own = Own();
    if (!own || slot < 0 || slot >= kIdeaSlots) return;
    m_replacement = std::make_unique<CIWMinisterReplacement>(own->nationalIdeas[static_cast<size_t>(slot)], slot);
    m_replacement->SetPosition(kPopupPlace.x, kPopupPlace.y);
}

void CPoliticsWindow::PlaceOkCancel() {
    // Without a dialog, or with one that brings its own buttons, the shared pair is moved out of
    // reach of the mouse.
    if (!m_dialog || !m_dialog->UsesStandardButtons()) {
        m_ok->SetPosition(kOffScreen, kOffScreen);
        m_cancel->SetPosition(kOffScreen, kOffScreen);
        return;
    }
    // A tall dialog has OK at (884, 612). A short one has it at y 354, with x 884 when it asks for
    // the wide place and 700 otherwise. Cancel keeps x 440 in both.
    const bool tall = m_dialog->GetFrameHeight() > kTallDialog;
    const int y = tall ? 612 : 354;
    m_ok->SetPosition(tall || m_dialog->WideOkButton() ? 884 : 700, y);
    m_cancel->SetPosition(440, y);
}

// Keeps the dialog in line with the selected action row, then lets the dialog, OK, Cancel and the
// action list try the event in that order. A result other than 0 means that an earlier widget has
// taken the event; the dialog is still opened, closed and placed, but no widget here receives it.
int CPoliticsWindow::HandleDialog(CVQEvent* event, int result) {
    CDiplomaticAction* row = m_actions->GetSelected();
    // A row whose action has become unavailable loses its dialog. The alliance menu gets the event
    // only when no row is selected at all.
    if (!row || !row->RefreshEnabled()) {
        CloseDialog();
        if (!row && !result && m_allianceMenu) result = m_allianceMenu->HandleEvent(event);
    } else {
        // The dialog is made anew only when the type differs, so what the player has entered
        // survives from one event to the next.
        if (!m_dialog || m_dialog->GetType() != row->GetType()) {
            // The answer can be null, which is why m_dialog is tested again below.
            m_dialog = CreateActionDialog(row->GetType(), m_selected);
            if (m_dialog) m_dialog->SetPosition(kDialogPlace.x, kDialogPlace.y);
        }
        if (m_dialog) {
            // Set afresh on each pass, so that OK follows the dialog's contents as they change.
            m_ok->Enable();
            if (!m_dialog->CanConfirm()) m_ok->Disable();
            PlaceOkCancel();
            if (!result) {
                result = m_dialog->HandleEvent(event);
                // The answer 1 is the dialog's own confirmation and has the same effect as a click
                // on OK.
                if (result == 1) {
                    ExecuteDiplomaticAction(m_dialog->GetType());
                    // The row must be deselected as well as the dialog closed, or the next event
                    // would find it still selected and open the dialog again.
                    m_actions->SelectRow(nullptr);
                    CloseDialog();
                    return 0;
                }
            }
            if (m_dialog->UsesStandardButtons()) {
                if (!result) {
                    result = m_ok->HandleEvent(event);
                    // The click is read after the event has been handled, and a disabled OK counts
                    // as not clicked.
                    if (m_ok->WasClicked() && !m_ok->IsDisabled()) {
                        ExecuteDiplomaticAction(m_dialog->GetType());
                        m_actions->SelectRow(nullptr);
                        CloseDialog();
                        // A click that ended the dialog must not reach the widgets behind it, so
                        // an answer of 0 is raised to kEventConsumed.
                        return result ? result : kEventConsumed;
                    }
                }
                if (!result) {
                    result = m_cancel->HandleEvent(event);
                    // Cancel sends no request and otherwise ends the dialog as OK does.
                    if (m_cancel->WasClicked()) {
                        m_actions->SelectRow(nullptr);
                        CloseDialog();
                        return result ? result : kEventConsumed;
                    }
                }
            }
            const CPoint at = EventPosition(event);
            // A left click on the dialog's bare surface is swallowed, or it would go on to what
            // lies beneath.
            if (!result && m_dialog && IsLeftButton(event) && m_dialog->HitTestBox(at.x, at.y)) result = kEventConsumed;
        }
    }
    // The deal dialog covers the action list.
    if (!result && !(m_dialog && m_dialog->GetType() == 18)) result = m_actions->HandleEvent(event);
    return result;
}

int CPoliticsWindow::HandleOwnCountry(CVQEvent* event, int result) {
    CVQCountry* own = Own();
    // The replacement and policy controls belong to the own country; for a foreign one the result
    // passes through unchanged.
    if (!own || m_selected != own->GetIndex()) return result;
    for (int post = 0; post < kMinisterPosts; ++post) {
        CVQLightedButton* button = m_ministerButtons[static_cast<size_t>(post)];
        // A post without any candidate to replace its minister does not react. Once a button has
        // taken the event, the remaining posts are skipped.
        if (result || !button || !HasReplacementMinister(post)) continue;
        result = button->HandleEvent(event);
        if (button->WasClicked()) {
            OpenMinisterReplacement(post);
            return kEventConsumed;
        }
    }
    const bool ideasChangeable = g_global && g_global->miscEconomy[kIdeasChangeable] == 1.0f;
    for (int slot = 0; slot < kIdeaSlots; ++slot) {
        CVQLightedButton* button = m_ideaButtons[static_cast<size_t>(slot)];
        if (!button) continue;
        // Unlike the ministers, the idea buttons get the event even when it is already taken; the
        // earlier result is kept further down.
        const int answer = button->HandleEvent(event);
        if (button->WasClicked() && ideasChangeable) {
            OpenIdeaReplacement(slot);
            return kEventConsumed;
        }
        if (!result) result = answer;
    }
    for (int i = 0; i < kSliders; ++i) {
        // The stored value is read again on each event, so the limits tested below are current.
        const int value = PolicyValue(own, i);
        CVQBtn& minus = *m_minus[static_cast<size_t>(i)];
        CVQBtn& plus = *m_plus[static_cast<size_t>(i)];
        // Both buttons are updated before the test of result, because the roll-over texts depend
        // on their disabled state even when another widget has taken the event.
        if (own->IsPolicyValueAllowed(i, value + 1)) minus.Enable();
        else minus.Disable();
        if (own->IsPolicyValueAllowed(i, value - 1)) plus.Enable();
        else plus.Disable();
        // The sliders are passed the timer tick and no mouse events, so the policy changes through
        // the small buttons and not by dragging.
        if (event && event->GetType() == _CVQEVT_TIMER_TICK_LOOP_) m_sliders[static_cast<size_t>(i)]->HandleEvent(event);
        if (result) continue;
        // The slider shows 9 minus the stored value: its minus raises the value.
        result = minus.HandleEvent(event);
        if (minus.WasClicked() && !minus.IsDisabled()) {
            // With 3 stored the slider stands at 6; minus asks for 4, which is shown as 5.
            own->RequestChangePolicy(i, value + 1);
            // Open rebuilds the panels and sliders, so the method returns at once instead of going
            // on with the loop.
            Open();
            return kEventConsumed;
        }
        if (result) continue;
        result = plus.HandleEvent(event);
        if (plus.WasClicked() && !plus.IsDisabled()) {
            own->RequestChangePolicy(i, value - 1);
            Open();
            return kEventConsumed;
        }
    }
    return result;
}

// Passes the event down in a fixed order: popup, country list, tabs, own panel, dialog and
// actions, own-country controls, and last the base sprite. The first answer other than 0 shuts out
// most of what follows, but HandleDialog and HandleOwnCountry still run to keep their widgets up
// to date.
int CPoliticsWindow::HandleEvent(CVQEvent* event) {
    // The shown country may have vanished since the last event; the view then falls back to the
    // own one.
    if (!GetCountry(m_selected)) SetCountry(nullptr);
    int result = 0;
    if (m_replacement) {
        const int answer = m_replacement->HandleEvent(event);
        // The answer 1 ends the popup, and SetCountry reloads the pictures and actions.
        if (answer == 1) {
            CloseReplacement();
            SetCountry(GetCountry(m_selected));
            return kEventConsumed;
        }
        // The country list stays usable beside an open popup as long as the popup leaves the event
        // alone.
        if (answer == 0) result = m_countryList->HandleEvent(event);
        else result = answer;
    } else {
        result = m_countryList->HandleEvent(event);
    }
    // A negative answer means no selection. The comparison with m_selected matters: without it
    // each event would rebuild the window and close the open dialog.
    if (const int chosen = SelectedCountryOf(*m_countryList); chosen >= 0 && chosen != m_selected) SetCountry(GetCountry(chosen));
    // A tab that takes the event ends the loop, so at most one tab is opened by a click.
    for (int i = 0; i < kCountryListTabs && !result; ++i) {
        CVQBtn& tab = *m_tabs[static_cast<size_t>(i)];
        result = tab.HandleEvent(event);
        if (tab.WasClicked()) FillCountryList(i);
    }
    if (!result && m_ownPanel) {
        result = m_ownPanel->HandleEvent(event);
        // A click on the own panel leads back from a foreign country to the own one.
        if (m_ownPanel->WasClicked()) {
            m_countryList->SelectRow(nullptr);
            SetCountry(nullptr);
        }
    }
    result = HandleDialog(event, result);
    result = HandleOwnCountry(event, result);
    if (!result) result = CSprite::HandleEvent(event);
    return result;
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CPoliticsWindow::PlaceMinisterButton(int post, int x, int y) {
    CVQLightedButton* button = m_ministerButtons[static_cast<size_t>(post)];
    // The button is drawn even for a vacant post; the texts below need a minister.
    if (button) button->MoveAndDraw(x, y);
    const CVQCountry* shown = GetCountry(m_selected);
    const CMinister* minister = shown ? FindMinister(shown->ministers[static_cast<size_t>(post)]) : nullptr;
    if (!minister || !g_backBuffer) return;
    if (CFont* font = Font14()) {
        font->DrawLeft(MinisterPositionName(post), x + 48, y, g_backBuffer, Colour(255, 255, 255), nullptr);
        DrawWrappedName(*font, minister->GetName(), x + 48, y + 15);
    }
    // The clock marks a post whose change date still lies in the future.
    if (shown->minister_changed[static_cast<size_t>(post)] > GetCurrentDate()) m_clock->MoveAndDraw(x - 8, y + 23);
}

// Follows the minister's layout with a wider picture: the texts start 56 pixels to the right
// instead of 48. The idea's name is a text key and has to be looked up first.
void CPoliticsWindow::PlaceIdeaButton(int slot, int x, int y) {
    CVQLightedButton* button = m_ideaButtons[static_cast<size_t>(slot)];
    if (button) button->MoveAndDraw(x, y);
    const CVQCountry* shown = GetCountry(m_selected);
    const CMinisterPersonality* idea = shown ? shown->nationalIdeas[static_cast<size_t>(slot)] : nullptr;
    if (!idea || !g_backBuffer) return;
    if (CFont* font = Font14()) {
        font->DrawLeft(NationalIdeaName(slot), x + 56, y, g_backBuffer, Colour(255, 255, 255), nullptr);
        DrawWrappedName(*font, g_text.Lookup(idea->nameKey.c_str()), x + 56, y + 15);
    }
    if (shown->idea_changed[static_cast<size_t>(slot)] > GetCurrentDate()) m_clock->MoveAndDraw(x - 8, y + 28);
}

void CPoliticsWindow::DrawSliders() {
    const bool own = Own() && m_selected == Own()->GetIndex();
    CFont* font = Font14();
    for (int i = 0; i < kSliders; ++i) {
        if (font && g_backBuffer) {
            font->DrawLeft(PolicySliderLeftName(i), 776, 411 + 32 * i, g_backBuffer, Colour(255, 255, 255), nullptr);
            font->DrawRightAligned(PolicySliderRightName(i), 936, 411 + 32 * i, g_backBuffer, Colour(255, 255, 255), nullptr);
        }
        m_sliders[static_cast<size_t>(i)]->SetPosition(786, 429 + 32 * i);
        m_sliders[static_cast<size_t>(i)]->Draw();
        // The small buttons return to their places here when the own country is shown again. For a
        // foreign country they are parked, which also silences their roll-over texts.
        if (own) {
            m_minus[static_cast<size_t>(i)]->MoveAndDraw(776, 427 + 32 * i);
            m_plus[static_cast<size_t>(i)]->MoveAndDraw(920, 427 + 32 * i);
        } else {
            m_minus[static_cast<size_t>(i)]->SetPosition(kOffScreen, kOffScreen);
            m_plus[static_cast<size_t>(i)]->SetPosition(kOffScreen, kOffScreen);
        }
    }
}

// Draws from back to front, so later widgets cover earlier ones. Open comes first because the
// steps below need an existing country.
int CPoliticsWindow::Draw(int) {
    if (!GetCountry(m_selected)) Open();
    const CVQCountry* own = Own();
    const bool ownShown = own && m_selected == own->GetIndex();
    m_background->Draw();
    (ownShown ? m_framePolitics : m_frameDiplomacy)->Draw();
    if (m_ownPanel) m_ownPanel->DrawMode(kPoliticsMode);
    m_countryList->SetPosition(72, 248);
    m_countryList->Draw();
    for (auto& tab : m_tabs) tab->Draw();
    for (int post = 0; post < kMinisterPosts; ++post) PlaceMinisterButton(post, MinisterPlace(post).x, MinisterPlace(post).y);
    for (int slot = 0; slot < kIdeaSlots; ++slot) PlaceIdeaButton(slot, kIdeaPlaces[slot].x, kIdeaPlaces[slot].y);
    DrawSliders();
    m_actions->SetPosition(800, 112);
    m_actions->Draw();
    // The dialog takes the place of the selected country's panel and the alliance menu, and those
    // two are skipped while it is open.
    if (m_dialog) {
        m_dialog->SetPosition(kDialogPlace.x, kDialogPlace.y);
        m_dialog->Draw();
        PlaceOkCancel();
        if (m_dialog->UsesStandardButtons()) {
            m_ok->Draw();
            m_cancel->Draw();
        }
    } else {
        if (m_selectedPanel) m_selectedPanel->DrawMode(kPoliticsMode);
        if (m_allianceMenu) {
            m_allianceMenu->SetPosition(424, 212);
            m_allianceMenu->Draw();
        }
    }
    // Drawn last, so that the popup lies on top of everything else.
    if (m_replacement) m_replacement->Draw();
    return 0;
}

// ---- Roll-overs -------------------------------------------------------------------------------------

const char* CPoliticsWindow::GetRollOverText(int x, int y) {
    // Texts composed here are kept in m_rollOver, so the pointer returned is good only until the
    // next call that changes that string.
    const CVQCountry* shown = GetCountry(m_selected);
    const CVQCountry* own = Own();
    if (!shown || !own) return nullptr;
    // The dialog and the popup lie over other widgets, so they answer before anything under them
    // can.
    if (m_dialog && m_dialog->HitTestBox(x, y)) return m_dialog->GetRollOverText(x, y);
    if (m_replacement && m_replacement->HitTestBox(x, y)) return m_replacement->GetRollOverText(x, y);
    for (int post = 0; post < kMinisterPosts; ++post) {
        const CMinister* minister = FindMinister(shown->ministers[static_cast<size_t>(post)]);
        if (!minister || !Over(m_ministerButtons[static_cast<size_t>(post)], x, y)) continue;
        m_rollOver.clear();
        const CGameDate& changed = shown->minister_changed[static_cast<size_t>(post)];
        // While a change is pending its date stands ahead of the description. The string was
        // cleared above because the description is appended in either case.
        if (changed > GetCurrentDate()) m_rollOver = FormatText(g_text.Lookup("DELAY_MINISTER"), DateText(changed)) + " \n \n";
        const char* category = MinisterCategoryName(minister->category);
        m_rollOver += FormatText("%s (%s)\n%s", minister->GetName(), category ? category : "", minister->GetDescription());
        if (m_rollOver.size() > kRollOverLimit) m_rollOver.resize(kRollOverLimit);
        return m_rollOver.c_str();
    }
    for (int slot = 0; slot < kIdeaSlots; ++slot) {
        const CMinisterPersonality* idea = shown->nationalIdeas[static_cast<size_t>(slot)];
        if (!idea || !Over(m_ideaButtons[static_cast<size_t>(slot)], x, y)) continue;
        m_rollOver.clear();
        const CGameDate& changed = shown->idea_changed[static_cast<size_t>(slot)];
        if (changed > GetCurrentDate()) m_rollOver = FormatText(g_text.Lookup("DELAY_IDEA"), DateText(changed)) + " \n \n";
        m_rollOver += FormatText("%s \n%s", g_text.Lookup(idea->nameKey.c_str()), g_text.Lookup(idea->descKey.c_str()));
        m_rollOver += "\n" + DescribeModifiers(*idea);
        if (m_rollOver.size() > kRollOverLimit) m_rollOver.resize(kRollOverLimit);
        return m_rollOver.c_str();
    }
    // Over the action list the ban on diplomacy comes first, with the date stored for this
    // country; the own country is exempt.
    if (m_actions->HitTest(x, y)) {
        if (!own->IsDiplomacyAllowedWith(m_selected) && own->GetIndex() != m_selected) {
            m_rollOver = std::string(g_text.Lookup("DIPROL_NO_INSTANT")) + "\n" + DateText(own->diplomaticdates[m_selected]);
            return m_rollOver.c_str();
        }
        // The help text belongs to the selected row, not to the one under the mouse.
        if (const CDiplomaticAction* row = m_actions->GetSelected()) {
            m_rollOver = GetActionRollOverText(row->GetType());
            return m_rollOver.empty() ? nullptr : m_rollOver.c_str();
        }
        return nullptr;
    }
    for (int i = 0; i < kSliders; ++i) {
        CVQBtn* minus = m_minus[static_cast<size_t>(i)].get();
        CVQBtn* plus = m_plus[static_cast<size_t>(i)].get();
        const int value = PolicyValue(shown, i);
        const bool overMinus = Over(minus, x, y);
        const bool overPlus = Over(plus, x, y);
        const CVQDomesticPolicy* policy = shown->policy.get();
        // Without a policy there is nothing to describe, so the remaining sliders are skipped and
        // the country list is tried.
        if (!policy) break;
        // When neither direction is open the text gives the policy's date; when just one is shut,
        // the text about the cap below applies.
        if ((overMinus || overPlus) && minus->IsDisabled() && plus->IsDisabled()) {
            m_rollOver = FormatText(g_text.Lookup("DOMW_DELAY"), DateText(policy->date));
            return m_rollOver.c_str();
        }
        // Minus raises the stored value and has room up to 8; plus lowers it and needs at least 1.
        // At the end of the scale the button gives no text of its own.
        if ((overMinus && minus->IsDisabled() && value <= 8) || (overPlus && plus->IsDisabled() && value >= 1)) {
            m_rollOver = g_text.Lookup("DOMW_CAP");
            return m_rollOver.c_str();
        }
        if ((overMinus && value <= 8) || (overPlus && value >= 1)) {
            m_rollOver = FormatText(g_text.Lookup("DOMW_MODIFY"), overMinus ? PolicySliderLeftName(i) : PolicySliderRightName(i));
            // The effects are asked for the step the button would take: +1 for minus and -1 for
            // plus, in stored values.
            m_rollOver += policy->GetEffectsText(i, overMinus ? 1 : -1);
            m_rollOver += FormatText(g_text.Lookup("DOMW_STEP"), policy->GetChangeDissent());
            if (m_rollOver.size() > kRollOverLimit) m_rollOver.resize(kRollOverLimit);
            return m_rollOver.c_str();
        }
        const CSlider& slider = *m_sliders[static_cast<size_t>(i)];
        const CPoint at = slider.GetPosition();
        // The sensitive strip is as wide as the slider's frame and reaches less than 12 pixels
        // above and below its position.
        if (x > at.x && x < at.x + slider.GetFrameWidth() && y > at.y - 12 && y < at.y + 12) {
            m_rollOver = policy->GetEffectsText(i, 0);
            return m_rollOver.c_str();
        }
    }
    if (m_countryList->HitTest(x, y)) return m_countryList->GetRollOverText(x, y);
    return nullptr;
}

// The second kind of roll-over asks the dialog, then the sliders, then the popup and last the
// country list. It shares m_rollOver with GetRollOverText, so each can overwrite the other's text.
const char* CPoliticsWindow::GetDisabledRollOverText(int x, int y) {
    if (m_dialog && m_dialog->HitTestBox(x, y)) return m_dialog->GetDisabledRollOverText(x, y);
    for (int i = 0; i < kSliders; ++i) {
        const CSlider& slider = *m_sliders[static_cast<size_t>(i)];
        const CPoint at = slider.GetPosition();
        if (x > at.x && x < at.x + slider.GetFrameWidth() && y > at.y - 12 && y < at.y + 12) {
            // The key is made from the slider's number, so slider 2 reads POLICYDESC_2; no policy
            // or shown country is needed.
            m_rollOver = g_text.Lookup(FormatText("POLICYDESC_%d", i).c_str());
            return m_rollOver.c_str();
        }
    }
    if (m_replacement && m_replacement->HitTestBox(x, y)) return m_replacement->GetDisabledRollOverText(x, y);
    return m_countryList->GetDisabledRollOverText(x, y);
}
