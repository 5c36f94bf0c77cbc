// The technology window's frame and its event order: which widget hears an event first, when the
// start, cancel and team orders leave, which panel the centre shows, and the rows of the slots.
// Orders go through the player's country; the slot writes of the tidying run in the country's
// hour (country/ResearchSlots), so the window only compares its rows with the slots.
#include "screens/TechnologyWindow.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/ResearchSlots.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "screens/TechAbandonDialog.h"
#include "screens/TechRows.h"
#include "screens/TechTree.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include <algorithm>

// The window built last. The constructor sets it and the destructor clears it.
CTechnologyWindow* g_technologyWindow = nullptr;

namespace {

// Buttons that must not be seen or hit are parked here; Over takes a negative x as hidden.
constexpr int kOffScreen = -1000;
constexpr int kButtonWidth = 120;
// Indexed by category. The steps of 120 equal kButtonWidth, so the buttons touch; the fifth place
// of the upper row belongs to the overview button.
constexpr CPoint kCategoryPlaces[CTechnologyWindow::kCategories] = {
    {344, 112}, {464, 112}, {584, 112}, {704, 112}, {344, 136}, {464, 136}, {584, 136}, {704, 136}, {824, 136}};
constexpr CPoint kOverviewPlace{824, 112};
constexpr CPoint kListPlace{64, 112};
// Shared by the start and the abandon button; HandleEvent and Draw settle which of them comes
// first.
constexpr CPoint kStartPlace{544, 736};
constexpr CPoint kCancelPlace{384, 240};
// The estimate's date text holds at most this many characters.
constexpr size_t kDateTextLimit = 50;

// The start button's roll-over by the research state of the detail's application.
struct SStartText {
    int state;
    const char* key;
};
// A state without an entry yields no text here, and the roll-over search goes on to the later
// widgets.
constexpr SStartText kStartTexts[] = {{kResearchable, "TWIN_IRO_0"},
                                      {kResearchKnown, "TWIN_IRO_1"},
                                      {kResearchDeactivated, "TWIN_IRO_6"},
                                      {kResearchNotAvailable, "TWIN_IRO_4"},
                                      {kResearchUnderWay, "TWIN_IRO_5"}};

std::unique_ptr<CVQGenericButton> MakeButton(const char* key, CFont* font, int width, CPoint at) {
    auto button = std::make_unique<CVQGenericButton>("", 0, at.x, at.y);
    button->Build(g_text.Lookup(key), font, width);
    button->SetPosition(at.x, at.y);
    return button;
}

// A null sprite or a parked one is never hit. The cast is needed because HitTestBox is not a const
// method.
bool Over(const CSprite* sprite, int x, int y) {
    return sprite && sprite->GetPosition().x >= 0 && const_cast<CSprite*>(sprite)->HitTestBox(x, y);
}

// Returns the description of the whole area, not of one application. The pointer belongs to the
// area's own string, and a missing area gives null.
const char* ApplicationDescription(int area) {
    if (area < 0 || area >= kTechnologyAreaCount || !g_technologies[static_cast<size_t>(area)]) return nullptr;
    return g_technologies[static_cast<size_t>(area)]->description.c_str();
}

}  // namespace

// ---- The team list -------------------------------------------------------------------------------

CTTListBox::CTTListBox(int width, int height) : CNewListBox(width, height, 0) {}

// The selection points at one of the rows being removed, so it is dropped first and cannot be left
// dangling.
void CTTListBox::RemoveAll() {
    m_selected = nullptr;
    CNewListBox::RemoveAll();
}

// A row of another kind casts to null, which clears the selection.
void CTTListBox::OnRowClicked(CNewListBoxEntry* row) { SelectRow(dynamic_cast<CIWTechTeamSlot*>(row)); }

// A row without a team is remembered as selected but not marked as such. GetSelected then returns
// a row while SelectedTeam returns null, which leaves the start button visible but disabled.
void CTTListBox::SelectRow(CIWTechTeamSlot* row) {
    if (m_selected) m_selected->m_selected = false;
    m_selected = row;
    if (row && row->GetTeam()) row->m_selected = true;
}

// The position in the list, not the row's research slot; the two differ when ExpectedTeamRows
// skips a slot. Returns -1 when nothing is selected.
int CTTListBox::GetSelectedIndex() const {
    int index = 0;
    for (auto* node = GetHeadNode(); node; node = node->next, ++index)
        if (m_selected && node->value == m_selected) return index;
    return -1;
}

// ---- The window ------------------------------------------------------------------------------------

CTechnologyWindow::CTechnologyWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_overviewButton(MakeButton("TECHOVERVIEW", TechFont14Bold(), kButtonWidth, kOverviewPlace)),
      m_overlay(std::make_unique<CSprite>("gfx\\interface\\bg_technology_overlay.bmp", false)),
      m_background(std::make_unique<CSprite>("gfx\\interface\\bg_technology.bmp", false)),
      m_teamList(std::make_unique<CTTListBox>(258, 610)),
      m_startButton(MakeButton("STARTPROJECT", TechFont14Bold(), kButtonWidth, kStartPlace)),
      m_cancelButton(MakeButton("CANCELPROJECT", TechFont14Bold(), kButtonWidth, kCancelPlace)),
      m_selectionBackground(std::make_unique<CSprite>("gfx\\interface\\bg_teamselect.bmp", false)),
      m_selectionList(std::make_unique<CNewListBox>(232, 540, 0)),
      m_abandonButton(MakeButton("ABONDON_TECH", TechFont14(), 0, kStartPlace)) {
    for (int i = 0; i < kCategories; ++i) {
        // An area without data still gets its button, only without a caption, so the array has no
        // null entries for later loops to trip over.
        const CTechnology* area = g_technologies[static_cast<size_t>(i)].get();
        auto& button = m_categoryButtons[static_cast<size_t>(i)];
        button = std::make_unique<CVQGenericButton>("", 0, kCategoryPlaces[i].x, kCategoryPlaces[i].y);
        button->Build(area ? area->GetName() : "", TechFont14Bold(), kButtonWidth);
        button->SetPosition(kCategoryPlaces[i].x, kCategoryPlaces[i].y);
    }
    m_background->SetPosition(48, 96);
    m_overlay->SetPosition(50, 96);
    m_selectionBackground->SetPosition(48, 96);
    m_teamList->SetPosition(kListPlace.x, kListPlace.y);
    m_selectionList->SetPosition(kListPlace.x, kListPlace.y);
    // MakeButton placed it on screen, but there is no project panel yet to cancel from.
    m_cancelButton->SetPosition(kOffScreen, kOffScreen);
    g_technologyWindow = this;
}

CTechnologyWindow::~CTechnologyWindow() {
    // A newer window may have taken the pointer over already, and it must not be cleared by the
    // older one going away.
    if (g_technologyWindow == this) g_technologyWindow = nullptr;
}

CVQCountry* CTechnologyWindow::GetCountry() const { return GetOwner(); }

// Missing global rules count as research switched on.
bool CTechnologyWindow::ResearchOn() const { return !g_global || g_global->ruleTechnology; }

// Rebuilds the rows without comparing them first and drops the province selection, in the map as
// well as in the shared variable.
void CTechnologyWindow::Open() {
    RebuildTeamList();
    SelectMapProvince(0);
    g_selectedProvince = 0;
}

// Null in three cases: no row selected, a row for an empty slot, or a row whose team no longer
// exists.
const CTechnologyTeam* CTechnologyWindow::SelectedTeam() const {
    const CIWTechTeamSlot* row = m_teamList->GetSelected();
    return row ? row->GetTeam() : nullptr;
}

// Needs an open tree with a selected application. Event handling and drawing both ask here, so the
// button is shown and heard by the same test.
CTechnologyApp* CTechnologyWindow::GetAbandonable() const {
    CTechnologyApp* application = m_tree ? m_tree->GetSelectedApplication() : nullptr;
    return application && application->IsOpenForPlayer() ? application : nullptr;
}

// ---- Rows -------------------------------------------------------------------------------------------

// The rows the slots call for: every active slot, then the slots beyond whose team still works.
std::vector<std::pair<int, const CTechnologyTeam*>> CTechnologyWindow::ExpectedTeamRows() const {
    std::vector<std::pair<int, const CTechnologyTeam*>> rows;
    const CVQCountry* country = GetCountry();
    if (!country) return rows;
    const int size = static_cast<int>(country->team_slots.size());
    // Both bounds are cut to the number of slots the country really has, so the indexing below
    // stays inside the vector.
    const int active = std::min(ActiveResearchSlots(*country), size);
    const int last = std::min(ResearchSlotLimit(), size);
    // An active slot gets its row even when empty; the null team makes the row that offers to
    // choose one.
    for (int i = 0; i < active; ++i) rows.emplace_back(i, FindTeam(country->team_slots[static_cast<size_t>(i)]));
    // Slots past the active count appear only while their team is busy. With 3 active of 5 slots
    // and a busy team in slot 4, the rows are 0, 1, 2 and 4.
    for (int j = std::max(active, 0); j < last; ++j)
        if (const CTechnologyTeam* team = FindTeam(country->team_slots[static_cast<size_t>(j)]); team && team->IsBusy())
            rows.emplace_back(j, team);
    return rows;
}

// Runs with each event while research is on and rebuilds only when a slot number, a team or the
// row count differs. Rebuilding every time would scroll the list back to the top.
void CTechnologyWindow::CheckTeamList() {
    if (!GetCountry()) return;
    const auto expected = ExpectedTeamRows();
    bool changed = m_teamList->GetCount() != static_cast<int>(expected.size());
    size_t i = 0;
    for (auto* node = m_teamList->GetHeadNode(); node && !changed; node = node->next, ++i) {
        const auto* row = dynamic_cast<const CIWTechTeamSlot*>(node->value);
        changed = !row || i >= expected.size() || row->GetSlot() != expected[i].first || row->GetTeam() != expected[i].second;
    }
    if (changed) RebuildTeamList();
}

void CTechnologyWindow::RebuildTeamList() {
    // Must be read before the selection is cleared, after which the index would be -1.
    const int remembered = m_teamList->GetSelectedIndex();
    m_teamList->SelectRow(nullptr);
    m_teamList->RemoveAll();
    for (const auto& [slot, team] : ExpectedTeamRows()) {
        auto* row = new CIWTechTeamSlot(team, this, slot);
        m_teamList->AddTail(row);
        if (slot == remembered) m_teamList->SelectRow(row);
    }
    m_teamList->SetPosition(kListPlace.x, kListPlace.y);
    m_teamList->ScrollToFraction(0.0f);
}

void CTechnologyWindow::OpenTeamSelection(const CTechnologyTeam* current, int slot) {
    m_selectionSlot = slot;
    // The chosen row is let go before the rows are removed, so the list does not keep one that is
    // gone.
    m_selectionList->SetChosen(nullptr);
    m_selectionList->RemoveAll();
    m_selectionOpen = true;
    // An empty slot passes a default identity, so each candidate row knows which team it would
    // replace, or that there is none.
    const CVQID currentId = current ? current->GetID() : CVQID();
    // The slot's present team leads the list and skips the year check that the others go through.
    if (current && current->GetID().id != 0) m_selectionList->AddTail(new CIWReplaceTechTeamSlot(*current, currentId, slot));
    const int year = GetCurrentDate().GetYear();
    const int limit = ResearchSlotLimit();
    if (const CVQCountry* country = GetCountry()) {
        for (auto* node = country->tech_team.GetHeadNode(); node; node = node->next) {
            const CTechnologyTeam* team = node->removed ? nullptr : node->value;
            // The start year counts and the end year does not: a team from 1936 to 1940 is offered
            // in 1936 through 1939.
            if (!team || team->GetID().id == 0 || year < team->m_startYear || year >= team->m_endYear) continue;
            bool seated = false;
            // The global GetCountry is meant, as the window's own method of that name would hide
            // it. A team already sitting in a slot of its home country is not offered; a team
            // whose country is not found counts as free.
            if (const CVQCountry* home = ::GetCountry(team->m_country)) {
                const int n = std::min(limit, static_cast<int>(home->team_slots.size()));
                for (int i = 0; i < n && !seated; ++i) seated = home->team_slots[static_cast<size_t>(i)] == team->GetID();
            }
            if (!seated) m_selectionList->AddTail(new CIWReplaceTechTeamSlot(*team, currentId, slot));
        }
    }
    m_selectionList->SetPosition(kListPlace.x, kListPlace.y);
    m_selectionList->ScrollToFraction(0.0f);
}

// ---- Panels -----------------------------------------------------------------------------------------

void CTechnologyWindow::RebuildTechTree() {
    // Does nothing without an open tree. The new buttons take their pictures from the current
    // research states, and since they start unselected the old selection is lost.
    if (m_tree) m_tree = std::make_unique<CTechTree>(m_category);
}

// The tree replaces the overview and the project panel, but the technology detail stays until
// another application is selected.
void CTechnologyWindow::ShowTree(int category) {
    m_category = category;
    m_tree = std::make_unique<CTechTree>(category);
    // The row's selection has to go with the panel, otherwise FollowSelectedRow would reopen the
    // project at the next event and close the tree again.
    DeleteProjectDetail(true);
    m_overview.reset();
}

// Clears the whole centre, including the technology detail that ShowTree leaves in place.
void CTechnologyWindow::ShowOverview() {
    DeleteProjectDetail(true);
    m_tree.reset();
    m_techDetail.reset();
    m_overview = std::make_unique<CTechOverview>();
}

void CTechnologyWindow::DeleteProjectDetail(bool clearSelection) {
    // Without a panel the selection stays untouched, so a player can select an idle team first,
    // then open a tree and start a project with that team.
    if (!m_projectDetail) return;
    if (clearSelection) m_teamList->SelectRow(nullptr);
    m_projectDetail.reset();
}

// ---- Events -----------------------------------------------------------------------------------------

int CTechnologyWindow::HandleAbandon(CVQEvent* event) {
    CTechnologyApp* application = GetAbandonable();
    if (!application) return kEventNotHandled;
    // Draw parks the button off screen while nothing can be abandoned, so it is put back before it
    // hears the event.
    m_abandonButton->SetPosition(kStartPlace.x, kStartPlace.y);
    const int answer = m_abandonButton->HandleEvent(event);
    if (answer != kEventNotHandled && m_abandonButton->WasClicked()) new CAbondonDoctrineWindow(*application);
    return answer;
}

int CTechnologyWindow::HandleSelection(CVQEvent* event) {
    m_selectionList->SetPosition(kListPlace.x, kListPlace.y);
    const int answer = m_selectionList->HandleEvent(event);
    // The list asks to be closed with this answer. Only the flag changes, as the list is refilled
    // at the next opening, and the answer becomes "consumed" so the request to delete is not
    // passed on as the window's own.
    if (answer != kEventHandledDelete) return answer;
    m_selectionOpen = false;
    return kEventConsumed;
}

// Returns true only when the order was sent; the button's answer goes out through result. The
// caller must have checked that a technology detail exists.
bool CTechnologyWindow::HandleStart(CVQEvent* event, int& result) {
    const CTechnologyApp* application = m_techDetail->GetApplication();
    CVQCountry* country = GetCountry();
    // Enabled first and then disabled if a condition fails, so the state is worked out anew each
    // time and cannot stick.
    m_startButton->Enable();
    const CTechnologyTeam* team = SelectedTeam();
    if (!application || !country || application->GetResearchState(*country) != kResearchable || !team ||
        m_selectionOpen)
        m_startButton->Disable();
    // Visible whenever a row is selected and no project panel is open, even if disabled; the
    // roll-over text then tells the research state.
    const bool shown = m_teamList->GetSelected() && !m_projectDetail;
    m_startButton->SetPosition(shown ? kStartPlace.x : kOffScreen, shown ? kStartPlace.y : kOffScreen);
    result = m_startButton->HandleEvent(event);
    // The disabled test also guards the pointers: a null application, country or team has disabled
    // the button above, so the order below can use all three.
    if (!m_startButton->WasClicked() || m_startButton->IsDisabled()) return false;
    country->RequestStartProject(application->GetID(), team->GetID());
    return true;
}

// Keeps the panel in step with the selected row: no team or no running project closes it, another
// project replaces it.
void CTechnologyWindow::FollowSelectedRow() {
    const CTechnologyTeam* team = SelectedTeam();
    const CTechnologyProject* project = team ? team->m_project : nullptr;
    if (!project) {
        m_projectDetail.reset();
        return;
    }
    // The same project keeps its panel; building it anew at each event would throw away the state
    // of its effects text box.
    if (m_projectDetail && m_projectDetail->GetProjectId() == project->GetID()) return;
    m_projectDetail = std::make_unique<CIWProjectDetail>(*project);
    // The project panel shares the centre with these three, so they close when it opens.
    m_tree.reset();
    m_techDetail.reset();
    m_overview.reset();
}

int CTechnologyWindow::HandleTreeAndDetail(CVQEvent* event, int result) {
    if (!m_tree) return result;
    m_tree->SetPosition(CTechTree::kX, CTechTree::kY);
    if (result == kEventNotHandled) result = m_tree->HandleEvent(event);
    // Checked even when another widget took the event. The detail is rebuilt only for a different
    // application, and having none selected leaves the old one standing.
    const CTechnologyApp* application = m_tree ? m_tree->GetSelectedApplication() : nullptr;
    if (application && (!m_techDetail || m_techDetail->GetApplicationId() != application->GetID()))
        m_techDetail = std::make_unique<CIWTechDetail>(*application);
    return result;
}

int CTechnologyWindow::HandleProjectDetail(CVQEvent* event, int result, bool started) {
    if (!m_projectDetail) return result;
    if (result == kEventNotHandled) {
        const int answer = m_projectDetail->HandleEvent(event);
        // The panel asked to be removed. The result stays "not handled", so the widgets after it
        // still hear the event.
        if (answer == kEventHandledDelete)
            m_projectDetail.reset();
        else
            result = answer;
    }
    // The panel holds only an identity, so a project that has ended since is noticed here and its
    // panel dropped.
    if (m_projectDetail && !m_projectDetail->GetProject()) m_projectDetail.reset();
    m_cancelButton->SetPosition(m_projectDetail ? kCancelPlace.x : kOffScreen, m_projectDetail ? kCancelPlace.y : kOffScreen);
    // A click another widget took keeps its answer: the cancel button's "not handled" would let
    // it through to the map.
    if (const int answer = m_cancelButton->HandleEvent(event); answer != kEventNotHandled) result = answer;
    // An event that has just sent a start order does not also send a cancel.
    if (m_cancelButton->WasClicked() && !started && m_projectDetail) {
        // Copied by value, because GetProjectId returns a reference into the panel that is
        // destroyed next.
        const CVQID project = m_projectDetail->GetProjectId();
        m_projectDetail.reset();
        if (CVQCountry* country = GetCountry()) country->RequestCancelProject(project);
    }
    return result;
}

// The result travels down the steps, and once a widget has answered, most later ones no longer
// hear the event. The upkeep runs regardless: comparing the rows, following the selected row and
// updating the detail.
int CTechnologyWindow::HandleEvent(CVQEvent* event) {
    const bool on = ResearchOn();
    int result = kEventNotHandled;
    // 1. The abandon button, over the start button's place.
    if (on) result = HandleAbandon(event);
    // 2. The open selection list covers the team list.
    if (on && m_selectionOpen && result == kEventNotHandled) result = HandleSelection(event);
    // 3. The rows follow the slots.
    if (on) CheckTeamList();
    // 4. The detail's text, then the start button.
    bool started = false;
    // The detail's text box still scrolls with research switched off; only the start button needs
    // the rule.
    if (m_techDetail) {
        if (result == kEventNotHandled) result = m_techDetail->HandleEvent(event);
        if (on && result == kEventNotHandled) started = HandleStart(event, result);
    }
    // 5. The project detail follows the selected row.
    if (on) FollowSelectedRow();
    // 6. The overview button.
    if (result == kEventNotHandled) {
        // Comes after the panel has followed the row, so the selection cleared by ShowOverview is
        // not acted on before the next event.
        result = m_overviewButton->HandleEvent(event);
        if (m_overviewButton->WasClicked()) ShowOverview();
    }
    // 7. The team list.
    if (on && result == kEventNotHandled) {
        // A row clicked here gets its project panel at the next event, since step 5 has already
        // run for this one.
        m_teamList->SetPosition(kListPlace.x, kListPlace.y);
        result = m_teamList->HandleEvent(event);
    }
    // 8. The area buttons.
    for (int i = 0; i < kCategories && result == kEventNotHandled; ++i) {
        CVQGenericButton& button = *m_categoryButtons[static_cast<size_t>(i)];
        result = button.HandleEvent(event);
        if (button.WasClicked()) ShowTree(i);
    }
    // 9. The tree, and the detail of its chosen application.
    result = HandleTreeAndDetail(event, result);
    // 10. The project detail and its cancel button.
    if (on) result = HandleProjectDetail(event, result, started);
    // 11. The frame tick.
    if (result == kEventNotHandled) result = CSprite::HandleEvent(event);
    return result;
}

// ---- Drawing ----------------------------------------------------------------------------------------

std::string CTechnologyWindow::GetEstimateText() const {
    // Uses the enabled state that HandleStart last left on the button, so an estimate shows only
    // where a start would be accepted.
    if (!m_techDetail || !m_teamList->GetSelected() || m_projectDetail || m_startButton->IsDisabled()) return {};
    const CTechnologyApp* application = m_techDetail->GetApplication();
    const CTechnologyTeam* team = SelectedTeam();
    const CVQCountry* country = GetCountry();
    if (!application || !team || !country || application->GetResearchState(*country) != kResearchable) return {};
    const int days = CTechnologyProject::EstimateDays(country, application, team);
    // A negative count means there is no estimate, and an empty string keeps Draw from printing
    // one.
    if (days < 0) return {};
    CGameDate date = GetCurrentDate();
    // The date counts in hours, so 10 days add 240. The cast comes before the multiplication to
    // keep a large number of days from overflowing an int.
    date.AddHours(static_cast<int64_t>(days) * 24);
    // One character longer than the limit for the closing zero, and cleared so it is a valid
    // string from the start.
    char text[kDateTextLimit + 1] = {};
    FormatDateTime(text, date, sizeof text);
    return FormatText("~ %s", text);
}

// What is drawn later lies on top, so the order of the calls matters. Widgets are placed again
// here because events and roll-over tests use the same positions.
int CTechnologyWindow::Draw(int) {
    CImage* target = g_backBuffer;
    m_background->Draw(0);
    m_teamList->SetPosition(kListPlace.x, kListPlace.y);
    m_teamList->Draw(0);
    for (auto& button : m_categoryButtons) button->Draw(0);
    m_overviewButton->Draw(0);
    // Has the same place as the team list and therefore follows it, covering the rows beneath.
    if (m_selectionOpen) {
        m_selectionBackground->Draw(0);
        m_selectionList->SetPosition(kListPlace.x, kListPlace.y);
        m_selectionList->Draw(0);
    }
    if (m_overview) {
        m_overview->SetPosition(CTechTree::kX, CTechTree::kY);
        m_overview->Draw(0);
    }
    if (m_tree) {
        m_tree->SetPosition(CTechTree::kX, CTechTree::kY);
        m_tree->Draw(0);
    }
    if (m_techDetail) m_techDetail->Draw(0);
    // The same condition as in HandleStart; the two must stay alike, or the button would be drawn
    // in one place and hit in another.
    const bool startShown = m_teamList->GetSelected() && !m_projectDetail;
    m_startButton->SetPosition(startShown ? kStartPlace.x : kOffScreen, startShown ? kStartPlace.y : kOffScreen);
    if (startShown) m_startButton->Draw(0);
    if (const std::string estimate = GetEstimateText(); !estimate.empty())
        TechFont14()->DrawLeft(estimate.c_str(), 376, 744, target, CVideo::MapColour(255, 255, 255), nullptr);
    if (m_projectDetail) {
        m_projectDetail->Draw(0);
        m_cancelButton->SetPosition(kCancelPlace.x, kCancelPlace.y);
        m_cancelButton->Draw(0);
    } else {
        // Parked so that Over does not find it while no project is shown.
        m_cancelButton->SetPosition(kOffScreen, kOffScreen);
    }
    // Laid over the lists, the trees and the panels drawn so far when the rules switch research
    // off.
    if (!ResearchOn()) m_overlay->Draw(0);
    // Drawn after the start button at the same place, matching HandleEvent, where the abandon
    // button hears the event first.
    if (GetAbandonable()) {
        m_abandonButton->SetPosition(kStartPlace.x, kStartPlace.y);
        m_abandonButton->Draw(0);
    } else {
        m_abandonButton->SetPosition(kOffScreen, kOffScreen);
    }
    return 0;
}

// ---- Roll-over texts ---------------------------------------------------------------------------------

const char* CTechnologyWindow::GetRollOverText(int x, int y) {
    // The first widget under the point answers, so the order follows what covers what.
    const bool on = ResearchOn();
    // 1. The lists.
    if (on && m_selectionOpen && m_selectionList->HitTest(x, y)) return m_selectionList->GetRollOverText(x, y);
    // Not asked while the selection is open, because the team list then lies hidden beneath it.
    if (on && !m_selectionOpen && m_teamList->HitTest(x, y)) return m_teamList->GetRollOverText(x, y);
    // 2. The tree's markers.
    if (m_tree && m_tree->GetBackground() && m_tree->HitTestPixel(x, y)) return m_tree->GetRollOverText(x, y);
    // 3. The start button.
    if (on && m_techDetail && Over(m_startButton.get(), x, y))
        if (const CTechnologyApp* application = m_techDetail->GetApplication(); application && GetCountry()) {
            const int state = application->GetResearchState(*GetCountry());
            for (const SStartText& row : kStartTexts)
                if (row.state == state) return g_text.Lookup(row.key);
        }
    // 4. The cancel button.
    if (on && m_projectDetail && Over(m_cancelButton.get(), x, y)) return g_text.Lookup("CANCELPROJ_IRO");
    // 5.-6. The area buttons and the overview button.
    for (int i = 0; i < kCategories; ++i)
        if (Over(m_categoryButtons[static_cast<size_t>(i)].get(), x, y)) return ApplicationDescription(i);
    if (Over(m_overviewButton.get(), x, y)) return g_text.Lookup("OVERVIEWBUTTON_IRO");
    // 7.-9. The detail's icons, the switched-off rules, the project's icons.
    if (m_techDetail) return m_techDetail->GetRollOverText(x, y);
    // The fallback for points that nothing above has claimed. An open technology detail has
    // already returned its own answer, even a null one.
    if (!on) return g_text.Lookup("RULES_TEC_DISABLED_IRO");
    if (m_projectDetail) return m_projectDetail->GetRollOverText(x, y);
    return nullptr;
}

// Follows the order of GetRollOverText, but returns null over the tree and with a detail open, so
// those places have no disabled text.
const char* CTechnologyWindow::GetDisabledRollOverText(int x, int y) {
    const bool on = ResearchOn();
    if (on && m_selectionOpen && m_selectionList->HitTest(x, y)) return m_selectionList->GetDisabledRollOverText(x, y);
    if (on && !m_selectionOpen && m_teamList->HitTest(x, y)) return m_teamList->GetDisabledRollOverText(x, y);
    if (m_tree && m_tree->GetBackground() && m_tree->HitTestPixel(x, y)) return nullptr;
    if (m_techDetail) return nullptr;
    if (!on) return g_text.Lookup("RULES_TEC_DISABLED_DRO");
    return nullptr;
}

// ---- The technology detail ----------------------------------------------------------------------------

CIWTechDetail::CIWTechDetail(const CTechnologyApp& application)
    : m_application(application.GetID()),
      m_effects(std::make_unique<CNewListBox>(232, 80, 0)),
      m_blueprints(std::make_unique<CSprite>("gfx\\interface\\blueprints.bmp", false)) {
    // Filled once, as a detail serves a single application; HandleTreeAndDetail builds a new one
    // for another.
    FillEffectsText(*m_effects, application);
    // One icon per possible component. The types given here are only starting values, since Draw
    // sets the real one before showing an icon.
    for (int type = 0; type < kMaxComponents; ++type) m_icons.push_back(std::make_unique<CTechIcon>(type, false));
    SetPosition(368, 698);
}

CIWTechDetail::~CIWTechDetail() = default;

// Looked up at each call, so Draw and the roll-over test for null in case the application is gone.
CTechnologyApp* CIWTechDetail::GetApplication() const { return FindTechnologyApp(m_application); }

// Only the effects text hears events. It has its own fixed screen place, independent of the
// detail's position.
int CIWTechDetail::HandleEvent(CVQEvent* event) {
    m_effects->SetPosition(680, 680);
    return m_effects->HandleEvent(event);
}

int CIWTechDetail::Draw(int) {
    const CTechnologyApp* application = GetApplication();
    if (!application) return 0;
    CImage* target = g_backBuffer;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    m_effects->SetPosition(680, 680);
    m_effects->Draw(0);
    // DrawLeft returns where the name ends, so the year follows 5 pixels after it whatever the
    // name's length.
    const int end = TechFont14Bold()->DrawLeft(application->GetName(), 376, 680, target,
                                               CVideo::MapColour(208, 232, 248), nullptr);
    TechFont14()->DrawLeft(FormatText("(%u)", static_cast<unsigned>(application->year)).c_str(), end + 5, 680, target,
                           white, nullptr);
    // Columns are 56 pixels apart, and a missing component leaves its column empty. Component 2
    // has its icon at 376 + 112 = 488 and its number centred at 520.
    for (int i = 0; i < kMaxComponents; ++i) {
        const CTechnologyComponent* component = application->GetComponent(i);
        if (!component) continue;
        CTechIcon& icon = *m_icons[static_cast<size_t>(i)];
        icon.SetType(component->researchType);
        icon.SetPosition(376 + 56 * i, 704);
        icon.Draw(0);
        TechFont14()->DrawCentred(
            FormatText("%d", CIWProjectDetail::ShownDifficulty(component->difficulty, component->doubleTime)).c_str(),
            408 + 56 * i, 710, target, white, nullptr);
    }
    // Unlike the icon on a tree button, this does not look at the research state, so it still says
    // yes after the application is known.
    const bool blueprint = g_player && g_player->blueprints.Contains(application->GetID());
    // The looked-up text is itself the format, so the BLUEPRINTS entry of a language must keep its
    // place for one string.
    TechFont14()->DrawLeft(FormatText(g_text.Lookup("BLUEPRINTS"), g_text.Lookup(blueprint ? "YES" : "NO")).c_str(),
                           376, 730, target, white, nullptr);
    if (blueprint) {
        m_blueprints->SetPosition(880, 736);
        m_blueprints->Draw(0);
    }
    return 0;
}

const char* CIWTechDetail::GetRollOverText(int x, int y) {
    const CTechnologyApp* application = GetApplication();
    if (!application) return nullptr;
    // Limited to the application's own components, because the icons beyond them are never placed
    // by Draw.
    const int count = std::min(application->GetComponentCount(), kMaxComponents);
    // Tests the icons where the last Draw put them, so a roll-over before the first draw has no
    // valid positions to go by.
    for (int i = 0; i < count; ++i)
        if (m_icons[static_cast<size_t>(i)]->HitTestBox(x, y)) return m_icons[static_cast<size_t>(i)]->GetRollOverText();
    return nullptr;
}
