// The tech tree of one area: buttons placed by the area file's positions, pictured by research
// state at build time, one selection shared by every copy of an application, the prerequisites
// of the selection outlined and the event markers switched off for deactivated technologies.
#include "screens/TechTree.h"

#include "core/Text.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "scripted/GameEvent.h"
#include "screens/TechRows.h"
#include "shell/Player.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Indexed by the same category number as g_technologies, so the order must follow the areas;
// category 4, for example, draws the industry picture.
constexpr const char* kTreeBackgrounds[kTechnologyAreaCount] = {
    "gfx\\interface\\techtree_infantry.bmp",       "gfx\\interface\\techtree_armor.bmp",
    "gfx\\interface\\techtree_naval.bmp",          "gfx\\interface\\techtree_aircraft.bmp",
    "gfx\\interface\\techtree_industry.bmp",       "gfx\\interface\\techtree_land_doctrine.bmp",
    "gfx\\interface\\techtree_secret_weapons.bmp", "gfx\\interface\\techtree_naval_doctrines.bmp",
    "gfx\\interface\\techtree_air_doctrines.bmp"};
constexpr size_t kMarkerTextLimit = 4096;

// Null both for a category outside the table and for an area that holds no data, so callers test
// the result before using it.
const CTechnology* Area(int category) {
    return category >= 0 && category < kTechnologyAreaCount ? g_technologies[static_cast<size_t>(category)].get()
                                                             : nullptr;
}

// Compares whole identities through CVQID's equality, where ListsById below looks at the number
// alone.
bool Lists(const std::vector<CVQID>& list, const CVQID& id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Compared by id alone, whatever type the list's entries carry.
bool ListsById(const CList<CVQID>& list, int id) {
    // Removed entries stay linked with their flag set, so they have to be skipped or a lifted
    // entry would still match.
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value.id == id) return true;
    return false;
}

// Without a player the application counts as not available, which gives its button the "bad"
// picture.
int StateForPlayer(const CTechnologyApp& application) {
    return g_player ? application.GetResearchState(*g_player) : kResearchNotAvailable;
}

}  // namespace

// The button's constructor asks for this once, so a later change of state shows only after the
// tree is built anew. A researchable application falls to the default, the normal picture.
const char* TechButtonPicture(int researchState) {
    switch (researchState) {
        case kResearchKnown: return "gfx\\interface\\button_tech_done.bmp";
        case kResearchDeactivated: return "gfx\\interface\\button_tech_disabled.bmp";
        case kResearchNotAvailable: return "gfx\\interface\\button_tech_bad.bmp";
        case kResearchUnderWay: return "gfx\\interface\\button_tech_active.bmp";
        default: return "gfx\\interface\\button_tech_normal.bmp";
    }
}

// ---- A button ---------------------------------------------------------------------------------------

CIWTechTreeSlot::CIWTechTreeSlot(const CTechnologyApp& application, const CPoint& position, CTechTree& tree)
    : CVQBtn(TechButtonPicture(StateForPlayer(application)), 0),
      m_relative(position),
      m_application(application.GetID()),
      m_tree(tree),
      m_outline(std::make_unique<CSprite>("gfx\\interface\\techoutline.bmp", false)),
      m_blueprint(std::make_unique<CSprite>("gfx\\interface\\icon_blueprints.bmp", false)) {
    // The selection latches: a click keeps the button down.
    SetAutoRelease(false);
}

CIWTechTreeSlot::~CIWTechTreeSlot() = default;

CTechnologyApp* CIWTechTreeSlot::GetApplication() const { return FindTechnologyApp(m_application); }

// Both halves are needed: the flag feeds GetSelectedApplication, and Release lets up a button that
// the switched-off auto release would leave down.
void CIWTechTreeSlot::Unselect() {
    m_selected = false;
    Release();
}

void CIWTechTreeSlot::OnClickedLatched() {
    // The loop also reaches this button when it was selected already, so its own flag and pressed
    // state must be set after it, not before.
    for (const auto& button : m_tree.GetButtons())
        if (button->IsSelected()) button->Unselect();
    m_selected = true;
    SetState(1);
    ShowPressed();
}

int CIWTechTreeSlot::Draw(int) {
    const CPoint at = GetPosition();
    const CTechnologyApp* selected = m_tree.GetSelectedApplication();
    // Direct prerequisites only, with both lists treated alike: if the selection needs A and one
    // of B or C, all three buttons are outlined.
    m_drewOutline = selected && (Lists(selected->required, m_application) || Lists(selected->orRequired, m_application));
    if (m_drewOutline) {
        // Drawn before the button and 2 pixels up and left of it, so the frame covers the middle
        // and leaves the rim visible.
        m_outline->SetPosition(at.x - 2, at.y - 2);
        m_outline->Draw(0);
    }
    CSprite::Draw(0);
    const CTechnologyApp* application = GetApplication();
    // Reset before the early return, otherwise DrewBlueprint would still report an earlier draw
    // when the application is no longer found.
    m_drewBlueprint = false;
    if (!application) return 0;
    // The name starts 8 pixels inside the frame and is cut 8 pixels before its right edge: a
    // 120-pixel button at x 100 shows text from 108 to 212.
    const SImageRect clip = {at.x, at.y, at.x + GetFrameWidth() - 8, at.y + 64};
    TechFont14()->DrawLeft(application->shortName.c_str(), at.x + 8, at.y + 2, g_backBuffer, CVideo::MapColour(0, 0, 0),
                           &clip);
    // Unlike the picture, this asks for the research state at every draw, so the icon goes as soon
    // as the application is known.
    m_drewBlueprint = g_player && g_player->blueprints.Contains(m_application) &&
                      application->GetResearchState(*g_player) != kResearchKnown;
    if (m_drewBlueprint) {
        m_blueprint->SetPosition(at.x + 88, at.y);
        m_blueprint->Draw(0);
    }
    return 0;
}

// ---- A marker ---------------------------------------------------------------------------------------

CIWTechEventSlot::CIWTechEventSlot(const CPoint& position, int eventId, int technology)
    : CVQBtn("gfx\\interface\\button_tech_secret.bmp", 0), m_relative(position), m_eventId(eventId),
      m_technology(technology) {}

// ---- The tree ---------------------------------------------------------------------------------------

CTechTree::CTechTree(int category) : m_category(category) {
    // An application with three positions gets three buttons. Each button keeps a reference to
    // this tree, so the tree must stay at one address for as long as they live.
    if (const CTechnology* area = Area(category)) {
        for (const CTechEvent& event : area->events)
            m_markers.push_back(std::make_unique<CIWTechEventSlot>(event.position, event.id, event.technology));
        // An application without a position has no button.
        for (const auto& application : area->applications)
            if (application)
                for (const CPoint& position : application->positions)
                    m_buttons.push_back(std::make_unique<CIWTechTreeSlot>(*application, position, *this));
    }
    if (category >= 0 && category < kTechnologyAreaCount)
        m_background = std::make_unique<CSprite>(kTreeBackgrounds[category], false);
}

CTechTree::~CTechTree() = default;

CTechnologyApp* CTechTree::GetSelectedApplication() const {
    for (const auto& button : m_buttons)
        if (button->IsSelected()) return button->GetApplication();
    return nullptr;
}

// Buttons rest at their tree-relative positions and are moved to the screen only while they hear
// the event. The first one to answer ends the search; markers hear nothing.
int CTechTree::HandleEvent(CVQEvent* event) {
    const CPoint tree = GetPosition();
    int answer = kEventNotHandled;
    for (const auto& button : m_buttons) {
        if (answer != kEventNotHandled) break;
        const CPoint relative = button->GetRelativePosition();
        button->SetPosition(tree.x + relative.x, tree.y + relative.y);
        answer = button->HandleEvent(event);
        // Put back even after an answer, because the loop ends only at the start of its next pass.
        button->SetPosition(relative.x, relative.y);
    }
    return answer;
}

// Tests the background's box, moved to the tree's place first so the answer does not depend on an
// earlier draw. A tree without background is never hit.
bool CTechTree::HitTestPixel(int x, int y) {
    if (!m_background) return false;
    const CPoint tree = GetPosition();
    m_background->SetPosition(tree.x, tree.y);
    return m_background->HitTestBox(x, y);
}

int CTechTree::Draw(int) {
    const CPoint tree = GetPosition();
    if (m_background) {
        m_background->SetPosition(tree.x, tree.y);
        m_background->Draw(0);
    }
    if (const CTechnology* area = Area(m_category))
        for (const CTechLabel& label : area->labels)
            TechFont14()->DrawLeft(label.text.c_str(), tree.x + label.position.x, tree.y + label.position.y, g_backBuffer,
                                   CVideo::MapColour(255, 255, 255), nullptr);
    // Labels, markers and buttons follow in that order, so a button covers a marker at the same
    // spot.
    for (const auto& marker : m_markers) {
        // Looked up at every draw, so a marker comes back once its technology leaves the player's
        // list. It carries a bare number without a type, hence the comparison by id.
        const bool deactivated = g_player && ListsById(g_player->deactivate, marker->GetTechnology());
        if (deactivated) {
            marker->SetState(0);
            marker->Disable();
        } else {
            marker->Enable();
        }
        // Markers keep their screen position afterwards, while the buttons below are returned to
        // their relative one.
        marker->SetPosition(tree.x + marker->GetRelativePosition().x, tree.y + marker->GetRelativePosition().y);
        marker->Draw(0);
    }
    for (const auto& button : m_buttons) {
        const CPoint relative = button->GetRelativePosition();
        button->SetPosition(tree.x + relative.x, tree.y + relative.y);
        button->Draw(0);
        button->SetPosition(relative.x, relative.y);
    }
    return 0;
}

// The first marker under the point decides, even when its event cannot be found and the answer is
// null.
const char* CTechTree::GetRollOverText(int x, int y) {
    const CPoint tree = GetPosition();
    for (const auto& marker : m_markers) {
        marker->SetPosition(tree.x + marker->GetRelativePosition().x, tree.y + marker->GetRelativePosition().y);
        if (!marker->HitTestBox(x, y)) continue;
        CVQGameEvent* event = FindGameEvent(marker->GetEventId());
        if (!event) return nullptr;
        // Shared by all calls: the returned text holds only until the next call, so a caller must
        // not keep the pointer. An event without conditions gives an empty text, not null.
        static char buffer[kMarkerTextLimit];
        buffer[0] = '\0';
        for (auto* node = event->trigger.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) node->value->Describe(g_player, buffer, false, 0, sizeof buffer);
        return buffer;
    }
    return nullptr;
}
