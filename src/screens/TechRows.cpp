// The research screens' icons, slot rows, candidate rows, project panel and application picture.
// They read the player's country, its teams and projects at every draw and change nothing: the
// one order here, a candidate put into a slot, leaves as the country's command.
#include "screens/TechRows.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/StatusBar.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/DataPath.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "screens/TechnologyWindow.h"
#include "shell/Player.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* kIconStrip = "gfx\\interface\\tc_icons.bmp";
constexpr const char* kIconOverlay = "gfx\\interface\\tc_icon_overlay.bmp";
constexpr const char* kTeamNoImage = "gfx\\interface\\tech\\team_noimage.bmp";
// The stored path ends in a blank; the path layer reads the file without it.
constexpr const char* kTeamSelectFrame = "gfx\\interface\\team_select.bmp ";
constexpr const char* kNoTeamButton = "gfx\\interface\\tech\\team_noteam.bmp";
constexpr const char* kDollar = "gfx\\interface\\dollar.bmp";
constexpr const char* kBlueprints = "gfx\\interface\\blueprints.bmp";
constexpr const char* kTechNoImage = "gfx\\interface\\tech\\noimage.bmp";
constexpr int kIconGap = 4;
constexpr size_t kRowTextLimit = 2048;
constexpr int kTeamNameClip = 284;      // screen column the team name stops at
constexpr int kProjectNameClip = 294;   // screen column the project's application name stops at

// Indexed by an application's area, so the order must match the area numbers. CIWProjectDetail
// uses entry 0 for an area outside the table.
constexpr const char* kDetailBackgrounds[kTechnologyAreaCount] = {
    "gfx\\interface\\bg_techdetail_infantry.bmp",      "gfx\\interface\\bg_techdetail_tanks.bmp",
    "gfx\\interface\\bg_techdetail_naval.bmp",         "gfx\\interface\\bg_techdetail_air.bmp",
    "gfx\\interface\\bg_techdetail_industry.bmp",      "gfx\\interface\\bg_techdetail_land_doctrine.bmp",
    "gfx\\interface\\bg_techdetail_secret.bmp",        "gfx\\interface\\bg_techdetail_naval_doctrine.bmp",
    "gfx\\interface\\bg_techdetail_air_doctrine.bmp"};

uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }
uint32_t Gold() { return Colour(255, 189, 0); }
uint32_t White() { return Colour(255, 255, 255); }
uint32_t Grey() { return Colour(190, 190, 190); }

// A clip from the screen's left edge to the given column, over the full height; without a back
// buffer its height is 0.
SImageRect ClipToColumn(int right) { return {0, 0, right, g_backBuffer ? g_backBuffer->GetHeight() : 0}; }

// Keeps the text alive behind the plain pointer that the roll-over methods return. All callers
// share the one buffer, so a pointer holds only until the next call; copy the text if it is needed
// longer. Text beyond 2047 bytes is cut.
const char* StoreRowText(std::string text) {
    static std::string buffer;
    if (text.size() > kRowTextLimit - 1) text.resize(kRowTextLimit - 1);
    buffer = std::move(text);
    return buffer.c_str();
}

// Tests for a file by opening and closing it, so a caller can choose another picture before it
// builds a sprite.
bool ProbeFile(const std::string& path) {
    std::FILE* file = OpenDataFile(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// Does nothing when the sprite has no image or the palette is not there; the picture then keeps
// the colours it was loaded with.
void ApplyResearchPalette(CSprite& sprite) {
    if (CImage* image = sprite.GetImage())
        if (CPalette* palette = GetPalette(kResearchPicturePalette)) image->SetPalette(palette);
}

// The application the window looks at: that of the shown project, else the tree's detail.
const CTechnologyApp* WatchedApplication() {
    // A project panel whose project has gone does not end the search: the tree's detail is asked
    // next. The result can be null, also for a project without an application.
    if (!g_technologyWindow) return nullptr;
    if (const CIWProjectDetail* detail = g_technologyWindow->GetProjectDetail())
        if (const CTechnologyProject* project = detail->GetProject()) return project->application;
    if (const CIWTechDetail* detail = g_technologyWindow->GetTechDetail()) return detail->GetApplication();
    return nullptr;
}

bool NeedsType(const CTechnologyApp& application, int type) {
    // One matching component is enough; empty component places are passed over.
    for (int i = 0; i < application.GetComponentCount(); ++i)
        if (const CTechnologyComponent* component = application.GetComponent(i); component && component->researchType == type)
            return true;
    return false;
}

// A bar is anchored at its centre and drawn on the screen, not on the map.
std::unique_ptr<CVQStatusBar> MakeScreenBar(int width, int height) {
    auto bar = std::make_unique<CVQStatusBar>(width, height, 2);
    bar->SetTarget(g_backBuffer);
    // The clip is set to the whole back buffer to go with the target; without a back buffer the
    // bar keeps the clip it was made with.
    if (g_backBuffer) bar->SetClipRect({0, 0, g_backBuffer->GetWidth(), g_backBuffer->GetHeight()});
    return bar;
}

std::string SkillText(const CTechnologyTeam& team) {
    return FormatText(g_text.Lookup("TECHSKILL"), static_cast<double>(team.m_skill));
}

}  // namespace

CFont* TechFont14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* TechFont14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }
CFont* TechFont24Bold() { return GetWidgetFont("eurostilecond24bold.bmp"); }

std::string PercentText(float value) { return FormatText("%.0f\\%%", static_cast<double>(value) * 100.0); }

void FillEffectsText(CNewListBox& box, const CTechnologyApp& application) {
    // Emptied first, so that filling the box again replaces the old text instead of adding to it.
    box.RemoveAll();
    box.SetFont(TechFont14());
    box.SetWrappedText(application.DescribeEffects(), White());
}

// ---- The icon --------------------------------------------------------------------------------

CTechIcon::CTechIcon(int type, bool highlight) : CSprite(kIconStrip, false), m_type(type), m_highlight(highlight) {
    // The strip's width decides how many icons there are: one ten frames wide gives 10, and one
    // narrower than a frame still counts as 1. This must come before SetType, which checks the
    // type against the count.
    if (CImage* image = GetImage()) SetFrameCount(std::max(1, image->GetWidth() / kFrameWidth));
    SetType(type);
    if (highlight) m_overlay = std::make_unique<CSprite>(kIconOverlay, false);
}

// A type outside the strip is stored but leaves the old frame showing, so the roll-over text and
// the highlight follow the new type while the picture does not.
void CTechIcon::SetType(int type) {
    m_type = type;
    if (type >= 0 && type < GetFrameCount()) SetFrame(type);
}

int CTechIcon::Draw(int layer) {
    CSprite::Draw(layer);
    // Cleared at every draw, so the flag tells whether the last draw put the overlay on. The
    // overlay appears only on a highlighting icon whose type the watched application needs.
    m_overlaid = false;
    if (!m_highlight || !m_overlay) return 0;
    const CTechnologyApp* watched = WatchedApplication();
    if (!watched || !NeedsType(*watched, m_type)) return 0;
    m_overlaid = true;
    const CPoint at = GetPosition();
    // The overlay is a sprite of its own and has to be moved to the icon's place before each draw.
    m_overlay->SetPosition(at.x, at.y);
    m_overlay->Draw(0);
    return 0;
}

const char* CTechIcon::GetRollOverText() const { return ResearchTypeText(m_type); }

// Icons come in the order of the type numbers, one for each type the team has. They are made with
// the highlight on, so they light up for the application being looked at.
std::vector<std::unique_ptr<CTechIcon>> MakeTeamIcons(const CTechnologyTeam& team) {
    std::vector<std::unique_ptr<CTechIcon>> icons;
    for (int type = 0; type < kResearchTypeCount; ++type)
        if (team.HasResearchType(type)) icons.push_back(std::make_unique<CTechIcon>(type, true));
    return icons;
}

// Lays the icons out from left to right, each starting kIconGap pixels after the one before: with
// 20 pixel frames from x 100 they stand at 100, 124 and 148. These positions also serve the hit
// test in IconRollOver, so place the icons before asking for a roll-over.
void PlaceIcons(std::vector<std::unique_ptr<CTechIcon>>& icons, int x, int y) {
    for (auto& icon : icons) {
        icon->SetPosition(x, y);
        x += icon->GetFrameWidth() + kIconGap;
    }
}

const char* IconRollOver(const std::vector<std::unique_ptr<CTechIcon>>& icons, int x, int y) {
    for (const auto& icon : icons)
        if (icon->HitTestBox(x, y)) return icon->GetRollOverText();
    return nullptr;
}

// Looks in the mod folder first, then at the plain path, and falls back to the placeholder when
// the team names no picture or neither file opens. Only a picture that was found gets the research
// palette. The result is never null.
std::unique_ptr<CSprite> LoadTeamPicture(const CTechnologyTeam& team) {
    if (!team.GetPicture().empty()) {
        const std::string path = FormatText("gfx\\interface\\pics\\%s.bmp", team.GetPicture().c_str());
        const bool inMod = !g_modFolder.empty() && ProbeFile(ModFolderPath(g_modFolder, path));
        if (inMod || ProbeFile(path)) {
            auto picture = std::make_unique<CSprite>((inMod ? ModFolderPath(g_modFolder, path) : path).c_str(), false);
            ApplyResearchPalette(*picture);
            return picture;
        }
    }
    return std::make_unique<CSprite>(kTeamNoImage, false);
}

// ---- A research slot's row ---------------------------------------------------------------------

CIWTechTeamSlot::CIWTechTeamSlot(const CTechnologyTeam* team, CTechnologyWindow* window, int slot)
    : m_team(team ? team->GetID() : CVQID()),
      m_selectionFrame(std::make_unique<CSprite>(kTeamSelectFrame, false)),
      m_noTeam(std::make_unique<CVQBtn>(kNoTeamButton, 0)),
      m_replace(std::make_unique<CVQGenericButton>("", 0, 0, 0)),
      m_salary(std::make_unique<CSprite>(kDollar, false)),
      m_slot(slot),
      m_window(window) {
    // The picture and icons are chosen once, from the team given here; the texts are read from the
    // live team at each draw. A row for another team therefore has to be made anew.
    m_picture = team ? LoadTeamPicture(*team) : std::make_unique<CSprite>(kTeamNoImage, false);
    m_replace->Build(g_text.Lookup("REPLACETEAM"), TechFont14(), 0);
    // Two frames, chosen by GetSalaryFrame: 0 normally, 1 while the running project is unpaid.
    m_salary->SetFrameCount(2);
    if (team) m_icons = MakeTeamIcons(*team);
}

CIWTechTeamSlot::~CIWTechTeamSlot() = default;

// The row keeps the team's ID, not a pointer, and looks it up at each use. When the lookup finds
// nothing, the row draws and answers as an empty slot.
CTechnologyTeam* CIWTechTeamSlot::GetTeam() const { return FindTeam(m_team); }

// A team without a project counts as paid, since only a running project can be unpaid.
int CIWTechTeamSlot::GetSalaryFrame() const {
    const CTechnologyTeam* team = GetTeam();
    return team && team->m_project && !team->m_project->paid ? 1 : 0;
}

// A null team opens the selection for an empty slot. The selection is opened before this row is
// marked in the team list.
void CIWTechTeamSlot::OpenSelection(const CTechnologyTeam* team) {
    if (!m_window) return;
    m_window->OpenTeamSelection(team, m_slot);
    m_window->GetTeamList()->SelectRow(this);
}

int CIWTechTeamSlot::HandleEvent(CVQEvent* event) {
    const CTechnologyTeam* team = GetTeam();
    // A busy team cannot be replaced, so its row takes no input at all.
    if (team && team->IsBusy()) return kEventNotHandled;
    if (team) {
        // Set again here, because the row may have moved since the last draw and Draw parks the
        // button off the screen while a project runs. The offset must match the one in Draw.
        m_replace->SetPosition(m_x + 100, m_y + 74);
        const int answer = m_replace->HandleEvent(event);
        if (m_replace->WasClicked()) {
            OpenSelection(team);
            // Only noted here. The next draw that finds the team without a project takes the flag
            // and clears it, so the tree is rebuilt once per click and not at every draw.
            m_treeRefreshPending = true;
        }
        return answer;
    }
    // An empty slot is one large button: a click anywhere on its picture opens the selection with
    // no team to replace.
    m_noTeam->SetPosition(m_x, m_y);
    const int answer = m_noTeam->HandleEvent(event);
    if (m_noTeam->WasClicked()) OpenSelection(nullptr);
    return answer;
}

int CIWTechTeamSlot::Draw(int) {
    CImage* target = g_backBuffer;
    const int x = m_x, y = m_y;
    const CTechnologyTeam* team = GetTeam();
    if (!team) {
        m_noTeam->SetPosition(x, y);
        m_noTeam->Draw(0);
        TechFont14Bold()->DrawLeft(g_text.Lookup("NOTEAMSELECTED"), x + 100, y + 44, target, Gold(), nullptr);
        return 0;
    }
    m_picture->SetPosition(x, y);
    m_picture->Draw(0);
    if (m_selected) {
        m_selectionFrame->SetPosition(x, y);
        m_selectionFrame->Draw(0);
    }
    // The name is cut at a fixed screen column, not at a width counted from the row, so moving the
    // row sideways changes how much of the name fits.
    const SImageRect nameClip = ClipToColumn(kTeamNameClip);
    TechFont14Bold()->DrawLeft(team->GetName(), x + 100, y + 4, target, Gold(), &nameClip);
    TechFont14()->DrawLeft(SkillText(*team).c_str(), x + 100, y + 20, target, White(), nullptr);
    // Placed at each draw, since the row's position can change; GetRollOverText relies on these
    // places.
    PlaceIcons(m_icons, x + 100, y + 38);
    for (auto& icon : m_icons) icon->Draw(0);
    m_salary->SetFrame(GetSalaryFrame());
    if (const CTechnologyProject* project = team->m_project) {
        const SImageRect appClip = ClipToColumn(kProjectNameClip);
        if (project->application)
            TechFont14()->DrawLeft(project->application->GetName(), x + 100, y + 64, target, White(), &appClip);
        TechFont14()->DrawLeft(FormatText("%.2f\\%%", static_cast<double>(project->GetAverageProgress()) * 100.0).c_str(),
                               x + 100, y + 78, target, Gold(), nullptr);
        // Parked far off the screen, so that no mouse point can hit the button while the team has
        // a project.
        m_replace->SetPosition(-1000, -1000);
    } else {
        TechFont14()->DrawLeft(g_text.Lookup("NOPROJFORTEAM"), x + 100, y + 60, target, White(), nullptr);
        m_replace->SetPosition(x + 100, y + 74);
        m_replace->Draw(0);
        // The freed team changes what the tree offers.
        if (std::exchange(m_treeRefreshPending, false) && m_window && m_window->GetTree()) m_window->RebuildTechTree();
    }
    m_salary->SetPosition(x + 230, y + 2);
    m_salary->Draw(0);
    return 0;
}

const char* CIWTechTeamSlot::GetRollOverText(int x, int y) {
    const CTechnologyTeam* team = GetTeam();
    // An empty slot gives the same hint over its whole area.
    if (!team) return g_text.Lookup("CLICK_FOR_NEW_TEAM");
    // The order matters: icons and salary sign are asked first, because the project text below
    // answers for every other point of the row.
    if (const char* text = IconRollOver(m_icons, x, y)) return text;
    if (m_salary->HitTestBox(x, y))
        return StoreRowText(FormatText(g_text.Lookup(GetSalaryFrame() == 1 ? "TT_BAD_SALARY" : "TT_OK_SALARY"),
                                       static_cast<double>(team->GetDailyCost())));
    if (const CTechnologyProject* project = team->m_project) {
        // Builds the speed explanation part by part. The specialist line appears only for a
        // specialised project, and the date and blueprint lines only when their factor is not 0;
        // the total comes last.
        std::string text = FormatText(g_text.Lookup("RESEARCH_BASE_DIFF"), static_cast<double>(project->difficultyFactor));
        text += FormatText(g_text.Lookup("RESEARCH_BASE_SKILL"), static_cast<double>(project->baseTeamFactor));
        if (project->specialised) text += g_text.Lookup("RESEARCH_BASE_SPECIAL_SKILL");
        if (project->dateFactorPercent != 0.0f)
            text += FormatText(g_text.Lookup("RESEARCH_HISTORICAL_MODIFIER"), static_cast<double>(project->dateFactorPercent));
        if (project->blueprintFactor != 0.0f)
            text += FormatText(g_text.Lookup("RESEARCH_BLUEPRINT_MODIFIER"), static_cast<double>(project->blueprintFactor));
        text += FormatText(g_text.Lookup("RESEARCH_TOTAL_SPEED"), static_cast<double>(project->dailyProgress));
        return StoreRowText(std::move(text));
    }
    // Reached only when the team has no project, which is when Draw shows the button.
    if (m_replace->HitTestBox(x, y)) return g_text.Lookup("CLICK_FOR_NEW_TEAM");
    return nullptr;
}

// ---- A candidate's row -------------------------------------------------------------------------

CIWReplaceTechTeamSlot::CIWReplaceTechTeamSlot(const CTechnologyTeam& candidate, const CVQID& current, int slot)
    : m_candidate(candidate.GetID()), m_current(current), m_slot(slot), m_picture(LoadTeamPicture(candidate)),
      m_icons(MakeTeamIcons(candidate)) {
    m_picture->SetSizeShift(1);
}

CIWReplaceTechTeamSlot::~CIWReplaceTechTeamSlot() = default;

int CIWReplaceTechTeamSlot::HandleEvent(CVQEvent* event) {
    // Acts on the release of the left button, not on the press.
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    // The right and lower edges do not belong to the row: with m_y 100 and a height of 50, y 149
    // hits and 150 does not, so rows set edge to edge never share a point.
    if (at.x < m_x || at.x >= m_x + kWidth || at.y < m_y || at.y >= m_y + kHeight) return kEventNotHandled;
    // The row changes nothing itself; it asks the player's country to post the command for this
    // slot. If the candidate or the player has gone, nothing is posted, but the click still gives
    // the closing answer.
    if (FindTeam(m_candidate) && g_player) g_player->PostActivateTeam(m_candidate, m_slot);
    return kEventHandledDelete;
}

int CIWReplaceTechTeamSlot::Draw(int) {
    const CTechnologyTeam* team = FindTeam(m_candidate);
    // A candidate that can no longer be found leaves its row blank.
    if (!team) return 0;
    CImage* target = g_backBuffer;
    m_picture->SetPosition(m_x, m_y + 4);
    m_picture->Draw(0);
    TechFont14Bold()->DrawLeft(team->GetName(), m_x + 60, m_y + 4, target, Gold(), nullptr);
    TechFont14()->DrawLeft(SkillText(*team).c_str(), m_x + 60, m_y + 20, target, White(), nullptr);
    PlaceIcons(m_icons, m_x + 60, m_y + 32);
    for (auto& icon : m_icons) icon->Draw(0);
    return 0;
}

const char* CIWReplaceTechTeamSlot::GetRollOverText(int x, int y) { return IconRollOver(m_icons, x, y); }

// ---- The application's picture -----------------------------------------------------------------

CTechPicture::CTechPicture(const CTechnologyApp& application) : CSprite(kTechNoImage, false), m_source(kTechNoImage) {
    // The file is named by the number in the application's ID: 1010 gives 1010.bmp. The sprite
    // already holds the placeholder at this point.
    const std::string path = FormatText("gfx\\interface\\tech\\%d.bmp", application.GetID().id);
    // The mod's picture first, then the plain one.
    std::string probe = g_modFolder.empty() ? path : ModFolderPath(g_modFolder, path);
    if (!ProbeFile(probe)) probe = path;
    // If neither file opens, the placeholder stays and m_source goes on naming it.
    if (ProbeFile(probe)) {
        LoadImage(probe.c_str(), false);
        m_source = probe;
    }
    // Applied last, because LoadImage brings in a new image; here the placeholder gets the palette
    // too.
    ApplyResearchPalette(*this);
}

// ---- The running project's panel ------------------------------------------------------------------

CIWProjectDetail::CIWProjectDetail(const CTechnologyProject& project)
    : m_project(project.GetID()),
      m_effects(std::make_unique<CNewListBox>(200, 223, 0)),
      m_progress(MakeScreenBar(256, 14)),
      m_blueprint(std::make_unique<CSprite>(kBlueprints, false)) {
    const CTechnologyApp* application = project.application;
    // A project without an application takes area 0, and the next line turns an area outside the
    // table into 0 as well, so the panel has a background in each case.
    const int area = application ? application->area : 0;
    m_background = std::make_unique<CSprite>(kDetailBackgrounds[area >= 0 && area < kTechnologyAreaCount ? area : 0], false);
    if (application) {
        m_picture = std::make_unique<CTechPicture>(*application);
        FillEffectsText(*m_effects, *application);
    }
    for (auto& bar : m_componentBars) bar = MakeScreenBar(52, 12);
    // One icon for each component place. The type given here is only a start value, as Draw sets
    // the real one. These icons do not highlight: they show the needs of the application itself.
    for (int type = 0; type < kMaxComponents; ++type) m_icons.push_back(std::make_unique<CTechIcon>(type, false));
}

CIWProjectDetail::~CIWProjectDetail() = default;

// Null when the ID finds nothing or finds an object of another class, so callers must check it.
// The panel stays valid after its project ends.
CTechnologyProject* CIWProjectDetail::GetProject() const {
    return dynamic_cast<CTechnologyProject*>(LookupDynamicObject(m_project));
}

// A component that takes double time is shown at twice its difficulty: 6 becomes 12.
int CIWProjectDetail::ShownDifficulty(int difficulty, bool doubled) { return doubled ? difficulty * 2 : difficulty; }

// The progress loses its fraction before the division, so the bar moves only in whole steps. If
// the requirement were 20, a progress of 5.9 would count as 5 and give 25.
int CIWProjectDetail::ComponentPercent(float progress, bool doubled) {
    const float whole = static_cast<float>(static_cast<int>(progress));
    return static_cast<int>(whole / ComponentRequirement(doubled) * 100.0f);
}

int CIWProjectDetail::HandleEvent(CVQEvent* event) {
    // The panel closes itself at the first event after its project has gone; until then Draw shows
    // nothing.
    if (!GetProject()) return kEventHandledDelete;
    // The same place as in Draw, so the box is hit where it is seen even if the event comes before
    // the first draw.
    m_effects->SetPosition(384, 288);
    return m_effects->HandleEvent(event);
}

int CIWProjectDetail::Draw(int) {
    const CTechnologyProject* project = GetProject();
    if (!project || !project->application) return 0;
    const CTechnologyApp& application = *project->application;
    CImage* target = g_backBuffer;
    m_background->SetPosition(704, 176);
    m_background->Draw(0);
    TechFont24Bold()->DrawLeft(application.GetName(), 384, 190, target, White(), nullptr);
    const int green = g_statusBarColours[0];
    // The share is turned into whole percent and cut, not rounded: 0.259 shows as 25.
    m_progress->SetValue(static_cast<int>(project->GetAverageProgress() * 100.0f), green);
    // MoveAndDraw takes the bar's centre, so half its width is added to bring the left edge to
    // 384.
    m_progress->MoveAndDraw(384 + m_progress->GetFrameWidth() / 2, 220);
    // A component's number fixes its row, 24 pixels apart from y 528: number 2 stands at 576. An
    // empty place is skipped and leaves a gap, so icons, bars and progress entries keep the same
    // index.
    for (int i = 0; i < kMaxComponents; ++i) {
        const CTechnologyComponent* component = application.GetComponent(i);
        if (!component) continue;
        const int x = 384, y = 528 + 24 * i;
        CTechIcon& icon = *m_icons[static_cast<size_t>(i)];
        icon.SetType(component->researchType);
        icon.SetPosition(x, y);
        icon.Draw(0);
        TechFont14()->DrawRightAligned(
            FormatText("%d", ShownDifficulty(component->difficulty, component->doubleTime)).c_str(), x - 4, y + 4,
            target, White(), nullptr);
        CVQStatusBar& bar = *m_componentBars[static_cast<size_t>(i)];
        bar.SetValue(ComponentPercent(project->progress[static_cast<size_t>(i)], component->doubleTime), green);
        // Also a centre: the 52 pixel bar reaches from x + 28 to x + 80, between the icon and the
        // name at x + 88.
        bar.MoveAndDraw(x + 54, y + 10);
        TechFont14()->DrawLeft(component->GetName(), x + 88, y + 4, target, Grey(), nullptr);
    }
    // The picture exists only if the project had an application when the panel was made.
    if (m_picture) {
        m_picture->SetPosition(584, 264);
        m_picture->Draw(0);
    }
    m_effects->SetPosition(384, 288);
    m_effects->Draw(0);
    // The sign marks an application whose blueprint the player's country holds; it is drawn after
    // the picture.
    if (g_player && g_player->blueprints.Contains(application.GetID())) {
        m_blueprint->SetPosition(648, 208);
        m_blueprint->Draw(0);
    }
    TechFont14()->DrawLeft(FormatText(g_text.Lookup("PRIMARYYEAR"), application.year).c_str(), 380, 512, target,
                           White(), nullptr);
    return 0;
}

const char* CIWProjectDetail::GetRollOverText(int x, int y) {
    const CTechnologyProject* project = GetProject();
    if (!project || !project->application) return nullptr;
    // Draw places icons only for existing components, so those past the count have no place on the
    // screen and are not tested. The upper limit keeps the index inside m_icons.
    const int count = std::min(project->application->GetComponentCount(), kMaxComponents);
    for (int i = 0; i < count; ++i)
        if (m_icons[static_cast<size_t>(i)]->HitTestBox(x, y)) return m_icons[static_cast<size_t>(i)]->GetRollOverText();
    return nullptr;
}
