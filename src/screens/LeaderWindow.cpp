// The leader window and its rows. Leaders are kept by identity and found at every use; the
// window changes the game only through the country's requests (command change, promotion) and
// the settings record's two automation flags.
#include "screens/LeaderWindow.h"

#include "combat/BattleHistory.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include <algorithm>
#include <array>

using namespace unit_window;

namespace {

// The window brought up when there is neither a leader nor a unit left to show.
constexpr int kMapWindow = 0;
// Traits are numbered 0 to 30. The trait functions walk them from 30 down, so the highest number
// comes first in both the line and the sort key.
constexpr int kTraitCount = 31;
// Skills are held to 0 to 10 when thresholds are looked up. The threshold of the next skill is
// asked too, so ExperienceThreshold must answer for 0 to 11.
constexpr int kMaxSkillIndex = 10;
// Draw puts the history at height 218, so it ends at 218 + 350 = 568, just above the lower
// separator at 576.
constexpr int kHistoryWidth = 200;
constexpr int kHistoryHeight = 350;

CFont* Font14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }

// The constructor takes the picture, Draw the x (at height 220) and GetDisabledRollOverText the
// text key. All index the table by sort mode, so its rows must stay in the order of the mode
// numbers.
struct SSortButton {
    const char* picture;
    int x;
    const char* disabledText;
};
// By sort mode: rank, skill, name, traits.
constexpr SSortButton kSortButtons[4] = {
    {"gfx\\interface\\button_sort_rank.bmp", 200, "LEAD_SORT_RANK"},
    {"gfx\\interface\\button_sort_skill.bmp", 224, "LEAD_SORT_SKILL"},
    {"gfx\\interface\\button_sort_alphabetic.bmp", 176, "LEAD_SORT_NAME"},
    {"gfx\\interface\\button_sort_trait.bmp", 152, "LEAD_SORT_TRAIT"},
};
// The order the sort buttons take events, and the order the disabled texts are asked.
constexpr int kInputOrder[] = {CLeaderWindow::kByName, CLeaderWindow::kByRank, CLeaderWindow::kBySkill,
                               CLeaderWindow::kByTraits};
constexpr int kDisabledTextOrder[] = {CLeaderWindow::kByTraits, CLeaderWindow::kBySkill, CLeaderWindow::kByRank,
                                      CLeaderWindow::kByName};

// The cast yields null both for a failed lookup and for an object that is not a unit, so callers
// test the result at every use instead of keeping the pointer.
CVQUnit* FindUnitById(const CVQID& id) { return dynamic_cast<CVQUnit*>(LookupDynamicObject(id)); }


// The unit's commander: its assigned leader, else its built-in one.
const CVQLeader* CommanderOf(CVQUnit& unit) { return unit.m_leader ? unit.m_leader : &unit.GetDefaultLeader(); }

// A leader still belongs to a living country that lists it.
bool StillListed(const CVQLeader& leader) {
    // The country is looked up by number and must be the very object the leader points to. A
    // leader whose number and pointer disagree counts as gone, like a dead one.
    const CVQCountry* country = GetCountry(leader.m_countryId);
    return country && leader.m_country == country && !leader.m_dead;
}



}  // namespace


// The share of the way from the leader's own skill threshold to the next one. If those were 100
// and 200, an experience of 150 would give 100 * 50 / 100 = 50 percent.
double LeaderExperiencePercent(const CVQLeader& leader) {
    const int skill = std::clamp(leader.m_skill, 0, kMaxSkillIndex);
    const double threshold = CVQLeader::ExperienceThreshold(skill);
    const double next = CVQLeader::ExperienceThreshold(skill + 1);
    // A leader can have less experience than the threshold of his skill. Raising it to the
    // threshold makes him read 0 percent instead of a negative number.
    const double experience = std::max(static_cast<double>(leader.m_experience), threshold);
    const double span = next - threshold;
    // Thresholds less than one point apart leave nothing to gain and count as complete, which also
    // keeps the division away from a zero span.
    return span < 1.0 ? 100.0 : 100.0 * (experience - threshold) / span;
}

// The skill is printed as stored, while the percentage works with the clamped one: a skill of 12
// would print as 12 with the percentage reckoned from the thresholds of 10 and 11.
std::string LeaderSkillLine(const CVQLeader& leader) {
    const std::string skill = FormatText(g_text.Lookup("LEADER_SKILL"), leader.m_skill);
    const std::string experience = FormatText(g_text.Lookup("LEADER_EXP"), LeaderExperiencePercent(leader));
    return FormatText("%s %s", skill, experience);
}

// Names a single trait, the one with the highest number: a leader with traits 3 and 17 shows 17.
// Without traits the line is empty.
std::string LeaderTraitLine(const CVQLeader& leader) {
    for (int trait = kTraitCount - 1; trait >= 0; --trait)
        if (leader.HasTrait(trait)) return GetTraitName(trait);
    return {};
}

// Joins all trait names, highest number first, and ends with the skill, which separates leaders
// with the same traits. With traits 3 and 17 and skill 4 the key is the name of 17, the name of 3,
// then 4. A leader without traits has a key that starts with a blank, so he sorts before names
// that start with a letter.
std::string LeaderTraitKey(const CVQLeader& leader) {
    std::string key;
    for (int trait = kTraitCount - 1; trait >= 0; --trait)
        if (leader.HasTrait(trait)) key += GetTraitName(trait) + " ";
    return key + FormatText(" %d", leader.m_skill);
}

// ---- Rows.

CIWLeaderSlot::CIWLeaderSlot(const CVQLeader& leader, const CVQID& unit)
    : m_leader(leader.GetID()), m_unit(unit), m_backdrop(Picture("gfx\\interface\\leader_back.bmp")) {
    SetPictureButton(&m_portrait, leader.m_picture.c_str());
    // The sample world's portraits are twice the size the row has room for.
    if (m_portrait) m_portrait->SetSizeShift(1);
}

// SetPictureButton fills a raw pointer, so the row must free the portrait itself, unlike the
// backdrop.
CIWLeaderSlot::~CIWLeaderSlot() { delete m_portrait; }

CVQLeader* CIWLeaderSlot::FindLeader() const { return FindKnownLeader(m_leader); }

// A click on the portrait asks the country to give the row's leader the command of m_unit, the
// unit the window was showing when FillLeaderList built the row.
int CIWLeaderSlot::HandleEvent(CVQEvent* event) {
    CVQLeader* leader = FindLeader();
    if (!leader || !m_portrait) return kEventNotHandled;
    const int answer = m_portrait->HandleEvent(event);
    if (!m_portrait->WasClicked()) return answer;
    if (CVQCountry* country = GetCountry(leader->m_countryId)) country->PostReplaceLeader(m_unit, m_leader);
    // The change is carried out later: the leader still commands its old unit now.
    if (leader->m_unit && g_player) {
        // The player is taken to the unit the leader is about to leave. A leader without a unit
        // changes neither selection nor window.
        g_player->GetSelection().Clear();
        g_player->SelectUnit(leader->m_unit);
        g_player->ShowSelectionWindow();
    }
    return answer;
}

int CIWLeaderSlot::Draw(int) {
    // Both sprites are parked before the leader is looked up, so a row whose leader has gone
    // returns early with neither of them placed.
    Park(m_portrait);
    Park(m_backdrop.get());
    const CVQLeader* leader = FindLeader();
    if (!leader || !g_backBuffer) return 0;
    // The text column starts 4 pixels right of the portrait, and the lines follow the font's cell
    // height. With a portrait 36 wide and cells 14 high, text starts at x + 40, on y + 2, 16, 30
    // and 44.
    const int w = m_portrait ? m_portrait->GetFrameWidth() : 0;
    const int h = g_font14.GetCellHeight();
    const int x = m_x;
    const int y = m_y;
    Place(m_backdrop.get(), x + w + 2, y + h + 2);
    Place(m_portrait, x, y + 4);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    g_font14.DrawLeftShadowed(leader->m_name.c_str(), x + w + 4, y + 2, g_backBuffer, white, nullptr);
    g_font14.DrawLeftShadowed(GetRankName(leader->m_kind, leader->m_rank).c_str(), x + w + 4, y + h + 2, g_backBuffer,
                              CVideo::MapColour(208, 232, 248), nullptr);
    g_font14.DrawLeftShadowed(LeaderSkillLine(*leader).c_str(), x + w + 4, y + 2 * h + 2, g_backBuffer, white, nullptr);
    g_font14.DrawLeftShadowed(LeaderTraitLine(*leader).c_str(), x + w + 4, y + 3 * h + 2, g_backBuffer, white, nullptr);
    return 0;
}

const char* CIWLeaderSlot::GetRollOverText(int, int) {
    const CVQLeader* leader = FindLeader();
    if (!leader) return nullptr;
    // The text is kept in the row because the caller gets a bare pointer. It holds until the next
    // call replaces the string.
    m_text = leader->GetTooltip();
    return m_text.c_str();
}

// ---- The window.

CLeaderWindow::CLeaderWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_backdrop(Picture("gfx\\interface\\leader_back.bmp")),
      m_list(std::make_unique<CNewListBox>(200, 319, 0)),
      m_backButton(std::make_unique<CVQBackButton>()),
      m_separator(Picture("gfx\\interface\\hr.bmp")) {
    const auto make = [](const char* key) {
        auto button = std::make_unique<CVQGenericButton>("", 0, 0, 0);
        button->Build(g_text.Lookup(key), Font14Bold(), 86);
        return button;
    };
    m_promote = make("LEADER_PROMOTE");
    m_remove = make("LEADER_REMOVE");
    m_removeAll = make("LEADER_REMOVE_ALL");
    // Slot and sort mode are the same number, as in kSortButtons; Draw and the click handling rely
    // on that.
    for (int sort = 0; sort < 4; ++sort) {
        auto& button = m_sortButtons[static_cast<size_t>(sort)];
        button = Button(kSortButtons[sort].picture);
        if (button) button->SetSolid(true);
    }
    m_autoPromote = CheckBox();
    m_autoAssign = CheckBox();
    m_book = Button("gfx\\interface\\book.bmp");
}

CLeaderWindow::~CLeaderWindow() { delete m_portrait; }

CVQLeader* CLeaderWindow::FindShownLeader() const { return FindKnownLeader(m_leader); }

// Settles which leader and unit the window shows, then fills the list for them. With no selection
// and no leader asked for, the pair from the last opening is tried again.
void CLeaderWindow::Open() {
    CVQPlayer* player = GetOwner();
    if (!player) return;
    SetChecked(m_autoPromote.get(), g_settings && g_settings->GetRecordInt(kSettingsAutoPromoteLeaders) != 0);
    SetChecked(m_autoAssign.get(), g_settings && g_settings->GetRecordInt(kSettingsAutoAssignLeaders) != 0);
    DeselectMapProvince();
    // The first selected unit's commander; else the leader asked for (the report names one).
    if (CVQUnit* first = player->GetSelection().IsEmpty() ? nullptr : player->GetSelection().GetHead()) {
        // A null identity stands for the built-in leader; m_unit then tells whose it is.
        m_leader = first->m_leader ? first->m_leader->GetID() : CVQID();
        m_unit = first->GetID();
    } else if (!player->m_leaderWindowLeader.IsNull()) {
        m_leader = player->m_leaderWindowLeader;
    }
    // The request is used up even when the selection took precedence, so it can't steer a later
    // opening.
    player->m_leaderWindowLeader = CVQID();
    CVQLeader* leader = FindShownLeader();
    // A unit's built-in leader has no identity of its own: the window then follows the unit.
    CVQUnit* defaultUnit = m_leader.IsNull() ? FindUnitById(m_unit) : nullptr;
    if (!leader && !defaultUnit) {
        // Also reached when a remembered leader is no longer found: m_leader is then not null, so
        // no unit is looked up in his place.
        player->ShowWindow(kMapWindow);
        return;
    }
    const CVQLeader& shown = leader ? *leader : defaultUnit->GetDefaultLeader();
    // The unit is taken afresh from the leader, since a leader asked for by identity may command
    // another unit than the one remembered. This must come before FillLeaderList, which filters by
    // m_unit and hands it to the rows.
    m_unit = leader ? (leader->m_unit ? leader->m_unit->GetID() : CVQID()) : defaultUnit->GetID();
    FillLeaderList();
    // Cleared only now, because the selection was read above to find the unit.
    player->GetSelection().Clear();
    SetPictureButton(&m_portrait, shown.m_picture.c_str());
    if (m_portrait) m_portrait->SetSizeShift(1);
    m_history.reset();
}

// The leaders who could command the shown unit, in the chosen order. The present commander is
// listed whether available or not; others must be available and of the unit's kind. Without a unit
// the result is empty.
std::vector<CVQLeader*> CLeaderWindow::SortedCandidates() const {
    std::vector<CVQLeader*> candidates;
    CVQLeader* shown = FindShownLeader();
    CVQUnit* unit = FindUnitById(m_unit);
    if (!unit) return candidates;
    // A built-in leader is not found by identity, so the unit's owner supplies the country
    // instead.
    const int country = shown ? shown->m_countryId : unit->m_owner;
    for (const auto& known : g_leaders) {
        CVQLeader* leader = known.get();
        if (!leader || leader->m_countryId != country || !StillListed(*leader)) continue;
        if (leader == shown || (leader->IsAvailable() && leader->GetUnitKind() == unit->m_kind))
            candidates.push_back(leader);
    }
    // Rank sorts by rising number, skill from high to low, names and traits alphabetically without
    // regard to case. Each comparison must be strict, answering false for equals, as the sort
    // requires.
    const auto key = [&](const CVQLeader* a, const CVQLeader* b) {
        switch (m_sort) {
            case kByRank: return a->m_rank < b->m_rank;
            case kBySkill: return a->m_skill > b->m_skill;
            case kByName: return CompareNoCase(a->m_name.c_str(), b->m_name.c_str()) < 0;
            default: return CompareNoCase(LeaderTraitKey(*a).c_str(), LeaderTraitKey(*b).c_str()) < 0;
        }
    };
    // Equal leaders keep their order from g_leaders, but the reversal turns ties round too. Skills
    // A 3, B 5, C 3 sort to B, A, C and reverse to C, A, B.
    std::stable_sort(candidates.begin(), candidates.end(), key);
    if (m_descending) std::reverse(candidates.begin(), candidates.end());
    return candidates;
}

void CLeaderWindow::FillLeaderList() {
    // Taken before the rows go, so that a refill after a sort or a lost leader returns to about
    // the same place in the list.
    const float fraction = m_list->GetScrollFraction();
    m_list->RemoveAll();
    for (CVQLeader* leader : SortedCandidates()) m_list->AddTail(new CIWLeaderSlot(*leader, m_unit));
    m_list->ScrollToFraction(0.0f);
    m_list->ScrollToFraction(fraction);
}

// While m_history exists the window shows it in place of the candidate list: drawing, events and
// roll-over texts all test that pointer. A leader without recorded events still gets a list, only
// an empty one.
void CLeaderWindow::ShowHistory(const CVQLeader& leader) {
    m_history = std::make_unique<CNewListBox>(kHistoryWidth, kHistoryHeight, 0);
    m_history->SetFont(&g_font14);
    m_history->SetTextColour(CVideo::MapColour(255, 255, 255));
    m_history->SetShadowed(true);
    if (g_battleHistory) {
        std::string text;
        for (const auto* record : g_battleHistory->GetLeaderEvents(leader.GetRecordID()))
            if (record) text += g_battleHistory->DescribeLeaderEvent(leader, *record, true) + "\n \n";
        m_history->SetWrappedText(text.c_str(), CVideo::MapColour(255, 255, 255));
    }
    // HandleEvent turns this back on when a second click closes the history.
    if (m_book) m_book->SetAutoRelease(false);
}

// Makes the unit the whole selection and brings up the selection's window. If the unit no longer
// exists, the selection stays as it is and its window is still shown.
void CLeaderWindow::HandToSelection(const CVQID& unitId) {
    CVQPlayer* player = GetOwner();
    if (!player) return;
    if (CVQUnit* unit = FindUnitById(unitId)) {
        player->GetSelection().Clear();
        player->SelectUnit(unit);
    }
    player->ShowSelectionWindow();
}

void CLeaderWindow::ClickSort(int sort) {
    // Only a repeated click on the current mode turns the order round. Clicking rank, rank, rank
    // after another mode gives 0, 1, 0; a click on skill then starts at 0 again.
    m_descending = (m_previousSort == sort && !m_descending) ? 1 : 0;
    m_sort = sort;
    FillLeaderList();
}

int CLeaderWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!event || !player) return kEventNotHandled;
    CVQLeader* leader = FindShownLeader();
    CVQUnit* unit = FindUnitById(m_unit);
    // 1. The leader went or commands nothing: hand over to the unit.
    if ((!leader && m_leader.IsNull() == false) || (leader && !leader->m_unit) || (!leader && !unit)) {
        // Past this block a missing leader means that the unit exists. The later calls to
        // unit->GetDefaultLeader() depend on it.
        if (unit)
            HandToSelection(m_unit);
        else
            player->ShowWindow(kMapWindow);
        return kEventNotHandled;
    }
    // 2. The unit's command changed.
    if (unit && CommanderOf(*unit) != (leader ? leader : &unit->GetDefaultLeader())) HandToSelection(m_unit);
    // Handing over may have brought up another window, and then the event must not reach the
    // controls of this one.
    if (player->m_activeWindowNumber != kWindowNumber) return kEventNotHandled;
    // 3. The unit fights.
    if (unit && (unit->IsInCombat() || unit->IsInBombardment())) {
        player->ShowSelectionWindow();
        return kEventNotHandled;
    }
    // 4. Rows of leaders that went.
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        // Nodes marked as removed can still be linked in the list, so they are passed over.
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWLeaderSlot*>(node->value);
        const CVQLeader* listed = row ? row->FindLeader() : nullptr;
        if (row && (!listed || !StillListed(*listed))) {
            // Refilling empties the list being walked, so the loop has to stop at once. One refill
            // is enough, since it filters every leader again.
            FillLeaderList();
            break;
        }
    }
    // 5. The book.
    int answer = m_book ? m_book->HandleEvent(event) : kEventNotHandled;
    if (m_book && m_book->WasClicked()) {
        if (!m_history) {
            ShowHistory(leader ? *leader : unit->GetDefaultLeader());
        } else {
            // Dropping the history brings back the candidate list and its sort buttons.
            m_history.reset();
            m_book->SetAutoRelease(true);
        }
        return answer;
    }
    // 6. The lists, BACK and remove-all.
    if (answer == kEventNotHandled) answer = m_history ? m_history->HandleEvent(event) : m_list->HandleEvent(event);
    // A click on a row's portrait can switch to the selection's window. The buttons below must not
    // act after that.
    if (player->m_activeWindowNumber != kWindowNumber) return answer;
    if (answer == kEventNotHandled) answer = m_backButton->HandleEvent(event);
    if (answer == kEventNotHandled) answer = m_removeAll->HandleEvent(event);
    // 7. Promote and remove.
    m_promote->Enable();
    m_remove->Enable();
    if (!leader || leader->m_rank < 1 || leader->m_skill < 1) m_promote->Disable();
    if (!leader) m_remove->Disable();
    if (answer == kEventNotHandled) {
        answer = m_promote->HandleEvent(event);
        if (m_promote->WasClicked() && leader) {
            if (CVQCountry* country = GetCountry(leader->m_countryId)) country->RequestPromoteLeader(leader->GetID());
            return answer;
        }
    }
    if (answer == kEventNotHandled) {
        answer = m_remove->HandleEvent(event);
        if (m_remove->WasClicked() && leader) {
            // The same request as a click on a row, with the null identity in place of a new
            // leader.
            if (CVQCountry* country = GetCountry(leader->m_countryId)) country->PostReplaceLeader(m_unit, g_nullID);
            HandToSelection(m_unit);
            return answer;
        }
    }
    // 8.-9.
    if (m_backButton->WasClicked()) {
        HandToSelection(m_unit);
        return answer;
    }
    if (m_removeAll->WasClicked()) {
        if (unit) player->DismissLeadersOfKind(unit->m_kind);
        return answer;
    }
    // 10.-11. Sorting while the list is shown.
    if (!m_history) {
        // Once a button has taken the event, the remaining ones are passed over.
        for (int sort : kInputOrder) {
            CVQBtn* button = GetSortButton(sort);
            if (answer != kEventNotHandled || !button) continue;
            answer = button->HandleEvent(event);
            if (button->WasClicked()) ClickSort(sort);
        }
    }
    // Stored after the buttons, so that ClickSort still compares with the mode from before the
    // click.
    m_previousSort = m_sort;
    // 12.-13. The automation boxes, only for the human at this machine.
    for (CVQBtn* box : {m_autoPromote.get(), m_autoAssign.get()}) {
        if (!box) continue;
        // The tick is read before the box is enabled or disabled and put back afterwards, so that
        // the switch can't alter the player's setting.
        const bool checked = IsChecked(box);
        if (!player->IsLocalHuman()) {
            box->Disable();
            SetChecked(box, checked);
            continue;
        }
        box->Enable();
        SetChecked(box, checked);
        if (answer == kEventNotHandled) answer = box->HandleEvent(event);
    }
    // Written on each pass that gets this far, not just after a click, so the record follows the
    // boxes.
    if (g_settings) {
        g_settings->SetRecordInt(kSettingsAutoPromoteLeaders, IsChecked(m_autoPromote.get()) ? 1 : 0);
        g_settings->SetRecordInt(kSettingsAutoAssignLeaders, IsChecked(m_autoAssign.get()) ? 1 : 0);
    }
    // An event nobody took goes straight to CSprite's handler, bypassing the one of
    // CInformationWindow.
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CLeaderWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (!g_backBuffer) return 0;
    const CVQLeader* leader = FindShownLeader();
    CVQUnit* unit = FindUnitById(m_unit);
    // The same fallback as in Open: the leader, else the unit's built-in one. With neither, the
    // upper panel stays empty.
    const CVQLeader* shown = leader ? leader : unit ? &unit->GetDefaultLeader() : nullptr;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    for (CSprite* sprite : {static_cast<CSprite*>(m_portrait), m_backdrop.get(), static_cast<CSprite*>(m_promote.get()),
                            static_cast<CSprite*>(m_remove.get()), static_cast<CSprite*>(m_book.get())})
        Park(sprite);
    // The sort buttons are placed again only while the list is shown, so parking them first takes
    // them away when the history covers it.
    for (auto& button : m_sortButtons) Park(button.get());
    if (shown) {
        Place(m_portrait, 32, 120);
        Place(m_backdrop.get(), 70, 133);
        g_font14.DrawLeftShadowed(shown->m_name.c_str(), 76, 118, g_backBuffer, white, nullptr);
        g_font14.DrawLeftShadowed(GetRankName(shown->m_kind, shown->m_rank).c_str(), 76, 132, g_backBuffer, white, nullptr);
        g_font14.DrawLeftShadowed(LeaderSkillLine(*shown).c_str(), 76, 146, g_backBuffer, white, nullptr);
        g_font14.DrawLeftShadowed(LeaderTraitLine(*shown).c_str(), 76, 160, g_backBuffer, white, nullptr);
        Place(m_promote.get(), 32, 176);
        Place(m_remove.get(), 132, 176);
        Place(m_book.get(), 190, 135);
    }
    if (m_history) {
        m_history->SetTargetImage(g_backBuffer);
        m_history->SetPosition(32, 218);
        m_history->Draw(0);
    } else {
        if (CSprite* header = GetListHeader()) header->MoveAndDraw(0, 220);
        g_font14.DrawLeft(g_text.Lookup("AVAIL_REPL"), 8, 220, g_backBuffer, white, nullptr);
        for (int sort = 0; sort < 4; ++sort) Place(GetSortButton(sort), kSortButtons[sort].x, 220);
        m_list->SetTargetImage(g_backBuffer);
        m_list->SetPosition(32, 248);
        m_list->Draw(0);
    }
    Place(m_separator.get(), 0, 208);
    Place(m_separator.get(), 0, 576);
    Place(m_removeAll.get(), 156, 616);
    Place(m_backButton.get(), 176, 590);
    // The automation boxes and their captions follow the window's left edge, while the other
    // controls use fixed positions. At a left edge of 0 the boxes stand at 16 and the captions at
    // 46.
    const int left = GetPosition().x;
    Place(m_autoPromote.get(), left + 16, 592);
    Place(m_autoAssign.get(), left + 16, 616);
    g_font14.DrawLeft(g_text.Lookup("AUTOPROMOT"), left + 46, 594, g_backBuffer, white, nullptr);
    g_font14.DrawLeft(g_text.Lookup("AUTOASSIGN"), left + 46, 618, g_backBuffer, white, nullptr);
    return 0;
}

const char* CLeaderWindow::GetRollOverText(int x, int y) {
    const CVQLeader* leader = FindShownLeader();
    // Asked before the history test, so the portrait keeps its tooltip while the history is open.
    if (leader && Over(m_portrait, x, y)) {
        m_text = leader->GetTooltip();
        return m_text.c_str();
    }
    if (m_history) return nullptr;
    if (Over(m_promote.get(), x, y)) {
        // The reasons are tested in the order of HandleEvent's own check, so a leader with rank 0
        // and skill 0 gets the rank text. The last text is left for a button still disabled
        // although the leader now passes both tests.
        if (!m_promote->IsDisabled()) return g_text.Lookup("LEADER_PROMOTE_IRO1");
        if (!leader || leader->m_rank < 1) return g_text.Lookup("LEADER_PROMOTE_IRO2");
        if (leader->m_skill < 1) return g_text.Lookup("LEADER_PROMOTE_IRO3");
        return g_text.Lookup("LEADER_PROMOTE_IRO4");
    }
    // The pointer must be inside the list itself first, so a row that reaches past the list's edge
    // doesn't answer there. The right and lower edges are excluded.
    if (x >= m_list->GetX() && x < m_list->GetX() + m_list->GetWidth() && y >= m_list->GetY() &&
        y < m_list->GetY() + m_list->GetHeight()) {
        for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
            auto* row = node->removed ? nullptr : dynamic_cast<CIWLeaderSlot*>(node->value);
            if (!row || !row->FindLeader()) continue;
            // The portrait is asked before its row, because it lies within it and the row's
            // tooltip would otherwise win.
            if (Over(row->GetPortrait(), x, y)) return g_text.Lookup("LEADER_GIVE_COMMAND");
            if (row->Contains(x, y)) return row->GetRollOverText(x, y);
        }
    }
    return nullptr;
}

const char* CLeaderWindow::GetDisabledRollOverText(int x, int y) {
    if (Over(m_promote.get(), x, y)) return g_text.Lookup("LEADER_PROMOTE_DRO");
    // The sort buttons are not on display while the history is open, so they have no text to give.
    if (m_history) return nullptr;
    for (int sort : kDisabledTextOrder)
        if (Over(GetSortButton(sort), x, y)) return g_text.Lookup(kSortButtons[sort].disabledText);
    return nullptr;
}
