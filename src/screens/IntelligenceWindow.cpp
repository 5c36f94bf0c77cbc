// The intelligence window: the noisy spy report of the selected country, its mission rows and
// tech-team rows, the hand-over from a mission dialog to the change-spy-mission request, and the
// selection it shares with the politics window. It reads the player's espionage entries and the
// target's forces, production and teams; the one order it gives leaves as event 479.
#include "screens/IntelligenceWindow.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "military/UnitTypes.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "screens/AllianceMenu.h"
#include "screens/CountryList.h"
#include "screens/SpyActions.h"
#include "screens/TechRows.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>

// Set by the constructor to the newest window; the destructor clears it only if it still points to
// the window being destroyed.
CIntelligenceWindow* g_intelligenceWindow = nullptr;

namespace {

constexpr int kPoliticsWindow = 21;
// Where OK and Cancel are parked while no dialog uses them.
constexpr int kOffScreen = -100;
constexpr uint16_t kChangeSpyMission = 479;
constexpr int kAssassination = 2;
constexpr int kFoundPartisans = 8;
constexpr int kGatherIntelligence = 3;
// Inclusive upper end of the loop that counts foreign spies.
constexpr int kLastCountryId = 443;
constexpr CPoint kDialogPlace{356, 100};
constexpr size_t kRollOverLimit = 2047;
constexpr size_t kDateLimit = 64;
// Above the highest threshold in CIWSpyTechTeamSlot::Lines, so own and allied teams show
// everything; the no-spies level below it fails each threshold.
constexpr int kAlliedTeamLevel = 100;
constexpr int kNoSpiesTeamLevel = -100;
// Not negative, so FillTechTeamList leaves an ally's division counts exact.
constexpr int kAlliedTypeLevel = 10;
// The first team starts at prime index 5, which is 13.
constexpr int kFirstTeamCounter = 5;
// Moves the owner's blur draws to other primes than the level draws: type 0 takes index 10, which
// is 31, instead of index 0.
constexpr int kOwnerNoiseShift = 10;

constexpr int kPrimes[kSpyNoisePrimes] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                          43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101};

// The order of the mission rows against a foreign country.
constexpr int kListedMissions[] = {1, 2, 4, 5, 6, 7, 8, 12, 13, 0, 15, 16};

// The production keys by DominantProductionCategory.
constexpr const char* kProductionKeys[] = {"SPY_PRODINF", "SPY_PRODMECH", "SPY_PRODBOMBER", "SPY_PRODFIGHTER", "SPY_PRODNAVY"};

// The mission roll-over keys of types 1 to 16.
constexpr const char* kMissionRollKeys[kSpyMissionCodes] = {
    nullptr,
    "SPY_STEAL_TECH_ROLL",
    "SPY_MINISTER_ASSASSINATION_ROLL",
    "SPY_INCREASE_INTELLIGENCE_FOUNDING_ROLL",
    "SPY_SMEAR_CAMPAIGN_ROLL",
    "SPY_COUP_ROLL",
    "SPY_SABOTAGE_INDUSTRY_ROLL",
    "SPY_NUCLEAR_SABOTAGE_ROLL",
    "SPY_FOUND_PARTISANS_ROLL",
    "SPY_DESTROY_AA_ROLL",
    "SPY_DESTROY_FLEET_BASE_ROLL",
    "SPY_DESTROY_AIR_BASE_ROLL",
    "SPY_MASSMEDIA_ROLL",
    "SPY_DISRUPT_TECHTEAM_ROLL",
    "SPY_CHANGE_MODE_ROLL",
    "SPY_COUNTER_ESPIONAGE_ROLL",
    "SPY_NAVAL_INTELLIGENCE_ROLL",
};


uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }
uint32_t Gold() { return Colour(255, 189, 0); }
uint32_t White() { return Colour(255, 255, 255); }
uint32_t Black() { return Colour(0, 0, 0); }
CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* Font14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }

std::string DateText(const CGameDate& date) { return FormatDateText(date, kDateLimit); }

// True for press and release alike, so that a dialog can swallow both halves of a click.
bool IsLeftButton(const CVQEvent* event) {
    return event && (event->GetType() == _CVQEVT_MOUSELBUP_ || event->GetType() == _CVQEVT_MOUSELBDOWN_);
}

// Guards the per-country arrays, which are indexed directly by the ID.
bool ValidCountryId(int id) { return id >= 0 && id < kCountryCount; }

// A missing country or policy object reads as slider value 0, not as the middle of the scale.
int PolicyValue(const CVQCountry* country, int slider) {
    return country && country->policy ? country->policy->GetSlider(slider) : 0;
}

// The sum of the tech teams' identity numbers, wide.
int64_t TeamIdentitySum(const CVQCountry& country) {
    // Changes when a team joins or leaves the country, which then shifts all noise drawn from it.
    int64_t sum = 0;
    for (auto* node = country.tech_team.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) sum += node->value->GetID().id;
    return sum;
}

// The last decimal digit of base times prime, 0 to 9 for a base that is not negative. Base 1234
// with k = 5 gives 1234 * 13 = 16042, so 2. The primes 2 and 5 divide 10 and yield fewer digits:
// only even ones for 2, only 0 or 5 for 5.
int64_t Noise(int64_t base, int k) { return (base * SpyNoisePrime(k)) % 10; }

std::string ClipText(std::string text) {
    // The limit counts bytes, not characters.
    if (text.size() > kRollOverLimit) text.resize(kRollOverLimit);
    return text;
}

}  // namespace

// ---- The noise of the report -------------------------------------------------------------------------

int SpyNoisePrime(int k) {
    // The second remainder folds negative k back into the table, so k = -1 reads the last entry
    // instead of one before the first.
    const int index = ((k % kSpyNoisePrimes) + kSpyNoisePrimes) % kSpyNoisePrimes;
    return kPrimes[index];
}

// No random numbers are drawn: the same month, country and teams give the same base, so the report
// stays steady when it is rebuilt and changes with the month.
int64_t SpyNoiseBase(const CVQCountry& country) {
    return static_cast<int64_t>(GetCurrentDate().GetMonth()) + country.GetIndex() + TeamIdentitySum(country);
}

// Own and allied countries are settled before the spies are looked at, so an ally without spies
// there is still fully known. The noise is added here: 3 spies and digit 4 give level 7, enough
// for name and project but not for progress.
int TechTeamInfoLevel(bool ownCountry, bool allied, int spies, int64_t noiseBase, int k) {
    if (ownCountry || allied) return kAlliedTeamLevel;
    if (spies <= 0) return kNoSpiesTeamLevel;
    return spies + static_cast<int>(Noise(noiseBase, k));
}

// Here the noise is taken away, so the level lies between spies - 9 and spies. With 2 spies and
// digit 6 it is -4, and a negative level makes the caller blur the count.
int DivisionInfoLevel(bool allied, int spies, int64_t noiseBase, int type) {
    if (allied) return kAlliedTypeLevel;
    return spies - static_cast<int>(Noise(noiseBase, type));
}

// w from 0 to 10 scales by 0.5 to 1.5, and the cast drops the fraction. A count of 7 becomes 3 for
// w = 0, stays 7 for w = 5 and becomes 10 for w = 10; zero stays zero.
int BlurredCount(int count, int w) {
    return static_cast<int>(static_cast<double>(count) * (static_cast<double>(w) / 10.0 + 0.5));
}

std::string SpyReportKey(const char* stem, int level, bool infantryLine) {
    if (!infantryLine && level > 100) return "SPY_INF_LVL3";
    // Below -4 is bucket 0, -4 to -1 is 1, 0 to 10 is 2 and anything higher is 3. SPY_ARM_LVL at
    // level -2 thus becomes SPY_ARM_LVL1.
    const char* bucket = level < -4 ? "0" : level < 0 ? "1" : level <= 10 ? "2" : "3";
    return std::string(stem) + bucket;
}

// Counts the division items in production by category; other developments fail the cast and are
// left out. The result is always 0 to 4 and serves as an index into kProductionKeys, so the order
// of the two must stay the same.
int DominantProductionCategory(const CVQCountry& country) {
    int counts[5] = {};
    for (const auto& item : country.developments) {
        const auto* division = dynamic_cast<const CDivisionDevelopment*>(item.get());
        if (!division) continue;
        const int type = division->type;
        switch (DivisionTypeKind(type)) {
            case kUnitLand: ++counts[type >= 3 && type <= 5 ? 1 : 0]; break;
            case kUnitAir: ++counts[type == 12 || type == 13 ? 3 : 2]; break;
            case kUnitNaval: ++counts[4]; break;
            default: break;
        }
    }
    // A category wins only with strictly more items than each other one. Counts of 2, 3, 3, 0, 0
    // have no winner and fall through to category 0, as does an empty production list.
    for (int category = 0; category < 5; ++category) {
        bool winner = true;
        for (int other = 0; other < 5; ++other)
            if (other != category && counts[category] <= counts[other]) winner = false;
        if (winner) return category;
    }
    return 0;
}

// ---- Mission rows -----------------------------------------------------------------------------------

CSpyAction::CSpyAction(int type, int target)
    : m_type(type),
      m_text(GetSpyMissionName(g_player && ValidCountryId(target) && g_player->spyFriendly[target], type)),
      m_country(target),
      m_icon(std::make_unique<CSprite>("gfx\\interface\\button_intelligence.bmp", false)) {
    m_icon->SetFrameCount(5);
    SetTag(type);
    // Sets m_enabled before anyone can ask for it.
    RefreshEnabled();
}

CSpyAction::~CSpyAction() = default;

// Asks the player afresh on each call; Draw and HandleMission both call it, so a row closes or
// opens without the list being rebuilt.
bool CSpyAction::RefreshEnabled() {
    m_enabled = g_player && g_player->CanStartSpyMission(m_type, 0, m_country);
    return m_enabled;
}

int CSpyAction::GetIconFrame() const { return m_icon->GetCurrentFrame(); }

int CSpyAction::Draw(int) {
    CImage* target = GetTarget() ? GetTarget() : g_backBuffer;
    // Later tests override earlier ones: selected or plain first, then not allowed, then the
    // mission already running. A selected row of the running mission shows frame 4 even when it
    // cannot be started.
    int frame = IsSelected() ? 2 : 1;
    if (!RefreshEnabled()) frame = 3;
    if (g_player && ValidCountryId(m_country) && g_player->spy_mission[m_country] == m_type) frame = 4;
    m_icon->SetFrame(frame);
    m_icon->MoveAndDraw(m_x, m_y);
    CFont* font = Font14();
    if (!font || !target) return 0;
    const int right = m_x + m_icon->GetFrameWidth() - 5;
    // The name stops short of the chance, so that a long name never runs under it.
    SImageRect clip{0, 0, right, target->GetHeight()};
    if (m_type != 0 && g_player) {
        // A negative chance is shown as 0. Type 0 has no chance and keeps the full width for its
        // name.
        const int chance = std::max(0, g_player->GetSpyMissionChance(m_type, m_country));
        const std::string percent = FormatText("%d Percent", chance);
        font->DrawRightAligned(percent.c_str(), right, m_y, target, Black(), nullptr);
        // With right at 200 and a percentage 60 wide, the name is cut at 136.
        clip.right = right - font->GetTextWidth(percent.c_str()) - 4;
    }
    font->DrawLeft(m_text.c_str(), m_x + 5, m_y, target, Black(), &clip);
    return 0;
}

// The choice has to outlast the mouse release, because HandleMission reads the selected row on
// later events to keep its dialog open.
CSpyActionListBox::CSpyActionListBox() : CNewListBox(152, 264, 0) { SetClearChoiceOnRelease(false); }

// A row of another class casts to null and so clears the selection.
void CSpyActionListBox::OnRowClicked(CNewListBoxEntry* row) { SelectRow(dynamic_cast<CSpyAction*>(row)); }

// The selection is dropped first, so that m_selected does not point to a row that has been taken
// out.
void CSpyActionListBox::RemoveAll() {
    SelectRow(nullptr);
    CNewListBox::RemoveAll();
}

// The only place that sets the selection, keeping m_selected and the base list's chosen row in
// step.
void CSpyActionListBox::SelectRow(CSpyAction* row) {
    m_selected = row;
    SetChosen(row);
}

std::vector<int> CSpyActionListBox::Types() const {
    std::vector<int> types;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CSpyAction*>(node->value)) types.push_back(row->GetType());
    return types;
}

// ---- Tech-team rows ---------------------------------------------------------------------------------

CIWSpyTechTeamSlot::CIWSpyTechTeamSlot(const CTechnologyTeam& team, int level)
    : m_team(team.GetID()), m_level(level), m_icons(MakeTeamIcons(team)) {
    // Only spies that know the team well enough bring its picture home.
    m_picture = level > 2 ? LoadTeamPicture(team) : std::make_unique<CSprite>("gfx\\interface\\tech\\team_noimage.bmp", false);
    // The technology window's 96 x 118 team pictures at half size, as its candidate rows show
    // them: whole they would run over the rows below and under this row's texts at x + 60.
    m_picture->SetSizeShift(1);
}

CIWSpyTechTeamSlot::~CIWSpyTechTeamSlot() = default;

// The team is looked up by ID each time, and a team that is gone gives three empty texts. The name
// needs level 3, the project 6 and the progress 9. At level 5 the second line is empty rather than
// a question mark; at level 7 name and project show and the progress is a question mark.
std::array<std::string, 3> CIWSpyTechTeamSlot::Lines() const {
    std::array<std::string, 3> lines;
    const CTechnologyTeam* team = FindTeam(m_team);
    if (!team) return lines;
    lines[0] = m_level < 3 ? "?" : team->GetName();
    const CTechnologyProject* project = team->m_project;
    if (m_level > 5) lines[1] = project && project->application ? project->application->GetName() : "?";
    // The fraction is cut, not rounded: an average of 0.379 shows as 37. A known team without a
    // project leaves this line empty.
    if (m_level <= 8) lines[2] = "?";
    else if (project) lines[2] = FormatText("%d %% ", static_cast<int>(project->GetAverageProgress() * 100.0f));
    return lines;
}

int CIWSpyTechTeamSlot::Draw(int) {
    if (!FindTeam(m_team)) return 0;
    CImage* target = GetTarget() ? GetTarget() : g_backBuffer;
    m_picture->MoveAndDraw(m_x, m_y + 4);
    PlaceIcons(m_icons, m_x + 60, m_y + 28);
    CFont* bold = Font14Bold();
    CFont* plain = Font14();
    if (!bold || !plain || !target) return 0;
    const std::array<std::string, 3> lines = Lines();
    bold->DrawLeft(lines[0].c_str(), m_x + 60, m_y + 4, target, Gold(), nullptr);
    if (!lines[1].empty()) {
        // A question mark is drawn bold and gold like the other lines; a real project name is
        // plain and white.
        const bool known = lines[1] != "?";
        (known ? plain : bold)->DrawLeft(lines[1].c_str(), m_x + 60, m_y + 14, target, known ? White() : Gold(), nullptr);
    }
    if (!lines[2].empty()) bold->DrawLeft(lines[2].c_str(), m_x + 60, m_y + 28, target, Gold(), nullptr);
    return 0;
}

const char* CIWSpyTechTeamSlot::GetRollOverText(int x, int y) {
    if (!FindTeam(m_team)) return nullptr;
    return IconRollOver(m_icons, x, y);
}

// ---- The window -------------------------------------------------------------------------------------

CIntelligenceWindow::CIntelligenceWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_background(std::make_unique<CSprite>("gfx\\interface\\bg_intelligence.bmp", false)),
      m_frameDiplomacy(std::make_unique<CSprite>("gfx\\interface\\frame_diplomacy.bmp", false)),
      m_frameIntelligence(std::make_unique<CSprite>("gfx\\interface\\frame_Intelligence.bmp", false)),
      m_countryList(std::make_unique<CCountryListBox>()),
      m_missions(std::make_unique<CSpyActionListBox>()),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_techTeams(std::make_unique<CNewListBox>(232, 300, 0)),
      m_report(std::make_unique<CNewListBox>(304, 312, 0)),
      m_heading(std::make_unique<CNewListBox>(304, 312, 0)) {
    m_background->SetPosition(56, 96);
    m_frameDiplomacy->SetPosition(368, 96);
    m_frameIntelligence->SetPosition(368, 400);
    for (int i = 0; i < kCountryListTabs; ++i) {
        auto& tab = m_tabs[static_cast<size_t>(i)];
        tab = std::make_unique<CVQBtn>("gfx\\interface\\tab_diplomacy.bmp", g_text.Lookup(CountryListTabKey(i)), Font14(), 0, 0,
                                       Gold());
        // A pressed tab stays down until FillCountryList releases it.
        tab->SetAutoRelease(false);
        // Four tabs to a row, 64 apart: tab 5 lands at x = 1 * 64 + 56 = 120, y = 216.
        tab->SetPosition((i % 4) * 64 + 56, i < 4 ? 200 : 216);
    }
    m_countryList->SetPosition(72, 248);
    m_missions->SetPosition(760, 112);
    m_report->SetFont(Font14());
    m_heading->SetFont(Font14Bold());
    m_ok->SetPosition(kOffScreen, kOffScreen);
    m_cancel->SetPosition(kOffScreen, kOffScreen);
    // Gives Open a country to start from before anything has been chosen.
    m_selected = owner ? owner->GetIndex() : 0;
    g_intelligenceWindow = this;
}

CIntelligenceWindow::~CIntelligenceWindow() {
    // A newer window may have taken over the pointer, and it must then stay.
    if (g_intelligenceWindow == this) g_intelligenceWindow = nullptr;
    m_dialog.reset();
}

CVQCountry* CIntelligenceWindow::Own() const { return GetOwner(); }

// False without an alliance. An ally is reported on even with no spies there.
bool CIntelligenceWindow::IsAllied() const {
    const CVQCountry* own = Own();
    return own && own->alliance && own->alliance->Holds(m_selected);
}

// SetCountry settles m_selected and fills the panels and reports; the country list is filled last
// because it is built around that selection.
void CIntelligenceWindow::Open() {
    const CVQPlayer* player = GetOwner();
    if (!player) return;
    m_techTeams = std::make_unique<CNewListBox>(232, 300, 0);
    const int chosen = CountryOnOpening(*player, m_selected, kPoliticsWindow);
    m_ownPanel = std::make_unique<CIWCountryDetailedInformation>(player->GetIndex());
    m_ownPanel->SetPosition(82, 112);
    SetCountry(GetCountry(chosen));
    FillCountryList(0);
}

// Null selects the owner's own country. FillTechTeamList has to run before RefreshSpyInfo, because
// the force lines of the report read the counts and levels it leaves in m_unitCounts and
// m_infoLevels.
void CIntelligenceWindow::SetCountry(CVQCountry* country) {
    const CVQCountry* own = Own();
    m_selected = country ? country->GetIndex() : own ? own->GetIndex() : 0;
    FillTechTeamList();
    m_selectedPanel = std::make_unique<CIWCountryDetailedInformation>(m_selected);
    m_selectedPanel->SetPosition(384, 112);
    // Passed on only while this window is the active one; a selection that arrives while another
    // window is active stops here.
    if (GetOwner() && GetOwner()->m_activeWindowNumber == kWindowNumber)
        if (CInformationWindow* politics = GetOwner()->GetWindow(kPoliticsWindow)) politics->SetCountry(GetCountry(m_selected));
    // The list's selected row follows the selection, so that it never pulls the window back.
    CIWCountryInfoSlot* shownRow = nullptr;
    for (auto* node = m_countryList->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CIWCountryInfoSlot*>(node->value); row && row->GetCountryId() == m_selected) shownRow = row;
    // Null, and so no selection, when the country has no row on the current tab.
    m_countryList->SelectRow(shownRow);
    m_allianceMenu = FillAllianceMenu(m_selected);
    m_allianceMenu->SetPosition(384, 212);
    // Taken anew for this country, so that HandleEvent does not mistake the change of country for
    // a date that has just passed.
    m_missionDateWasPast = NextMissionDatePassed();
    RefreshSpyInfo();
}

void CIntelligenceWindow::FillCountryList(int tab) {
    // Numbers out of range go to the nearest tab, -1 to the first.
    m_tab = std::clamp(tab, 0, kCountryListTabs - 1);
    // The tabs do not release themselves, so all are let go before the chosen one is pressed.
    for (auto& button : m_tabs) button->Release();
    m_tabs[static_cast<size_t>(m_tab)]->SetState(1);
    m_tabs[static_cast<size_t>(m_tab)]->ShowPressed();
    ::FillCountryList(*m_countryList, m_tab, m_selected, kIntelligenceMode);
}

// Fills three things for the selected country: the team rows, the division counts by type and the
// level for each type. Counts and levels are zeroed first, so an early return leaves no numbers of
// the previous country.
void CIntelligenceWindow::FillTechTeamList() {
    m_unitCounts.fill(0);
    m_infoLevels.fill(0);
    m_techTeams->RemoveAll();
    const CVQCountry* own = Own();
    const CVQCountry* target = GetCountry(m_selected);
    if (!own || !target) return;
    const bool allied = IsAllied();
    const bool ownCountry = target == own;
    const int spies = own->NumberOfSpies[m_selected];
    const int64_t v = SpyNoiseBase(*target);

    int k = kFirstTeamCounter;
    // k also advances over removed nodes, so a team's noise follows its place in the linked list
    // and does not shift when a node before it is only marked as removed.
    for (auto* node = target->tech_team.GetHeadNode(); node; node = node->next, ++k) {
        if (node->removed || !node->value) continue;
        m_techTeams->AddTail(new CIWSpyTechTeamSlot(*node->value, TechTeamInfoLevel(ownCountry, allied, spies, v, k)));
    }
    for (auto* node = target->GetUnitList().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        // The type is used as an array index, so types outside the report are skipped here.
        for (const auto& division : node->value->m_divisions)
            if (division && division->m_type >= 0 && division->m_type < kSpyReportDivisionTypes)
                ++m_unitCounts[static_cast<size_t>(division->m_type)];
    }
    // An active alliance of the owner fixes the blur at w = 10, a factor of 1.5, instead of a
    // drawn one. For allied targets it has no effect, since their level of 10 skips the blur.
    const bool wide = allied || (own->alliance && own->alliance->IsActive());
    const int64_t ownBase = SpyNoiseBase(*own);
    for (int t = 0; t < kSpyReportDivisionTypes; ++t) {
        int& level = m_infoLevels[static_cast<size_t>(t)];
        level = DivisionInfoLevel(allied, spies, v, t);
        // Counts stay exact from level 0 up. With 1 spy and digit 3 the level is -2, and the count
        // is scaled by a factor drawn from the owner's noise, not the target's.
        if (level >= 0) continue;
        const int w = wide ? 10 : static_cast<int>(Noise(ownBase, t + kOwnerNoiseShift));
        int& count = m_unitCounts[static_cast<size_t>(t)];
        count = BlurredCount(count, w);
    }
}

void CIntelligenceWindow::AddReportText(const std::string& text) {
    m_report->SetWrappedText(text.c_str(), White());
    // Keeps the whole text beside the wrapped rows. Spacers have no entry, so positions here do
    // not match rows of the list box.
    m_reportTexts.push_back(text);
}

void CIntelligenceWindow::SetHeading(const std::string& text) {
    m_heading->SetWrappedText(text.c_str(), White());
    m_headingTexts.push_back(text);
}

void CIntelligenceWindow::AddSpacer(int height) { m_report->AddTail(new CNewListBoxSpacer(height)); }

// Rebuilds mission rows, heading and report from nothing, and ends in one of three ways: the
// owner's own country gets spy numbers and no missions, a foreign one without spies or alliance
// gets missions and a heading only, and any other gets the full report.
void CIntelligenceWindow::RefreshSpyInfo() {
    m_missions->RemoveAll();
    // The rows are gone, so a dialog opened for one of them must not stay on, least of all with
    // another country selected.
    CloseDialog();
    m_report->RemoveAll();
    m_heading->RemoveAll();
    m_reportTexts.clear();
    m_headingTexts.clear();
    m_report->SetTextColour(White());
    m_heading->SetTextColour(White());
    CVQCountry* own = Own();
    const CVQCountry* target = GetCountry(m_selected);
    if (!own || !target) return;
    const bool ownCountry = target == own;
    const bool allied = IsAllied();

    if (!ownCountry) {
        for (int type : kListedMissions) {
            auto* row = new CSpyAction(type, m_selected);
            m_missions->AddTail(row);
            if (own->spy_mission[m_selected] == type) m_missions->SelectRow(row);
        }
    }
    m_missions->ScrollToFraction(0.0f);
    for (auto* node = m_missions->GetHeadNode(); node; node = node->next)
        if (node->value) node->value->Deselect();

    if (ownCountry) {
        int foreign = 0;
        for (int id = 1; id <= kLastCountryId; ++id) {
            const CVQCountry* other = GetCountry(id);
            if (!other || other == own) continue;
            // The array belongs to the spying country and is indexed by the country spied on.
            // Spies marked as friendly do not count as foreign.
            const int count = other->NumberOfSpies[own->GetIndex()];
            if (count > 0 && !other->spyFriendly[own->GetIndex()]) foreign += count;
        }
        SetHeading(FormatText(g_text.Lookup("SPY_OWNCOUNTRY"), own->NumberOfSpies[own->GetIndex()], foreign));
        // Heading and report are drawn almost at the same place, at y 412 and 409; the spacer
        // keeps the first report text below the heading.
        AddSpacer(60);
        AddReportText(FormatText(g_text.Lookup("SPY_FORIGN_CHANCE"), 100.0));
        const int freedom = PolicyValue(own, kSliderFreedom);
        // Freedom 5 gives 100, each step above takes 10 off and each step below adds 10: 7 gives
        // 80, 2 gives 130. Without a policy object the slider reads 0 and the result is 150.
        AddReportText(FormatText(g_text.Lookup("SPY_DEFENCE_CHANCE"), (1.0 + (freedom - 5) * -10.0 / 100.0) * 100.0));
        return;
    }
    const int spies = own->NumberOfSpies[m_selected];
    if (spies <= 0 && !allied) {
        SetHeading(g_text.Lookup("SPY_NOSPIES"));
        return;
    }
    FillForeignReport();
    m_report->ScrollToFraction(0.0f);
    m_report->SetChosen(nullptr);
}

// Called only after RefreshSpyInfo has checked both countries, and relies on that: neither pointer
// is tested here.
void CIntelligenceWindow::FillForeignReport() {
    const CVQCountry* own = Own();
    const CVQCountry* target = GetCountry(m_selected);
    std::string spiesText = FormatText(g_text.Lookup("SPY_THEIR_SPY_LVL2"), own->NumberOfSpies[m_selected]);
    // The same array seen from the other side: the target's spies in the owner's country.
    spiesText += FormatText(g_text.Lookup("SPY_OWER_SPY_LVL2"), target->NumberOfSpies[own->GetIndex()]);
    AddReportText(spiesText);
    AddSpacer(16);
    const char* production = g_text.Lookup(kProductionKeys[DominantProductionCategory(*target)]);
    AddReportText(FormatText(g_text.Lookup("SPY_IND_LVL2"), production));
    AddSpacer(16);
    AddBestLeader(*target);
    AddForceLines();
}

// A lower rank number wins, then the higher skill: rank 1 skill 3 beats rank 2 skill 5 but loses
// to rank 1 skill 4. On a full tie the leader found first stays.
void CIntelligenceWindow::AddBestLeader(const CVQCountry& target) {
    const CVQLeader* best = nullptr;
    for (auto* node = target.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        const CVQLeader* leader = unit ? unit->m_leader : nullptr;
        // Only leaders of kind 0 whose own unit pointer agrees with the unit they were found in
        // are considered.
        if (!leader || leader->m_kind != 0 || leader->m_unit != unit) continue;
        if (!best || leader->m_rank < best->m_rank || (leader->m_rank == best->m_rank && leader->m_skill > best->m_skill))
            best = leader;
    }
    if (!best || !best->m_unit) return;
    // If the best leader's unit is in no province the report leaves the line and its spacer out;
    // the next best is not tried.
    const CProvince* province = best->m_unit->GetLocation() > 0 ? GetProvince(best->m_unit->GetLocation()) : nullptr;
    if (!province) return;
    AddReportText(FormatText(g_text.Lookup("BESTLEADER_SPY_INFO"), GetRankName(0, best->m_rank), best->m_name,
                             province->GetName()));
    AddSpacer(16);
}

// Joins the counts and levels from FillTechTeamList into texts, one level for each group of types.
// For an ally each type stands at 10: armour, fighters and bombers average 10, bucket 2, while
// infantry comes to 60 / 5 = 12 and ships to 40 / 3 = 13, both bucket 3.
void CIntelligenceWindow::AddForceLines() {
    // The types index the array unchecked, so lists passed in must stay below
    // kSpyReportDivisionTypes.
    auto count = [this](std::initializer_list<int> types) {
        int sum = 0;
        for (int t : types) sum += m_unitCounts[static_cast<size_t>(t)];
        return sum;
    };
    auto level = [this](int t) { return m_infoLevels[static_cast<size_t>(t)]; };
    // The same numbers are passed whatever the bucket, so the texts of one stem have to fit the
    // same arguments in the same order.
    auto line = [](const char* stem, int lvl, bool infantry, auto... numbers) {
        return FormatText(g_text.Lookup(SpyReportKey(stem, lvl, infantry).c_str()), numbers...);
    };
    const int infantryLevel = ((level(6) + level(7) + level(8)) / 3 + level(11) + level(9) + level(2) + level(1) + level(0)) / 5;
    // Integer division cuts toward zero: levels -1, -2 and -2 sum to -5 and give -1.
    const int armourLevel = (level(3) + level(4) + level(5)) / 3;
    const int fighterLevel = (level(12) + level(13)) / 2;
    const int bomberLevel = (level(14) + level(15) + level(16) + level(17)) / 4;
    // Four levels over three, and the small ships share it.
    const int shipLevel = (level(27) + level(26) + level(24) + level(21)) / 3;

    AddReportText(line("SPY_INF_LVL", infantryLevel, true, count({0, 1, 2, 6, 7, 8, 9, 11})) +
                  line("SPY_ARM_LVL", armourLevel, false, count({3, 4, 5})));
    AddSpacer(16);
    AddReportText(line("SPY_FIGHTER_LVL", fighterLevel, false, count({12, 13})) +
                  line("SPY_BOMBER_LVL", bomberLevel, false, count({14, 15, 16, 17})));
    AddSpacer(16);
    AddReportText(line("SPY_SHIP_LVL", shipLevel, false, count({21}), count({26}), count({24})) +
                  line("SPY_SMALLSHIP_LVL", shipLevel, false, count({22, 23, 25, 27, 28, 29})));
    AddSpacer(16);
}



// ---- Missions ---------------------------------------------------------------------------------------

void PostSpyMissionRequest(int target, int sender, int mission, int region, int post) {
    auto event = std::make_unique<CVQRecordEvent>(kChangeSpyMission, kEspionageServerID);
    // One field serves both choices: the region for mission 8, the post for mission 2 and 0 for
    // the rest, whatever the dialog had selected.
    const int value = mission == kFoundPartisans ? region : mission == kAssassination ? post : 0;
    // Four 32-bit values at offsets four bytes apart; whoever reads event 479 depends on these
    // places.
    event->SetI32(26, target).SetI32(30, sender).SetI32(34, mission).SetI32(38, value);
    CVQEvent::ProcessRequestNow(std::move(event));
}

// Does nothing without an owner or a target country.
void CIntelligenceWindow::SendSpyMission(int mission, int region, int post) {
    const CVQCountry* own = Own();
    if (!own || !GetCountry(m_selected)) return;
    PostSpyMissionRequest(m_selected, own->GetIndex(), mission, region, post);
}

// May be called with no dialog open. The buttons are released as well, so that a press does not
// carry over into the next dialog.
void CIntelligenceWindow::CloseDialog() {
    m_dialog.reset();
    m_ok->Release();
    m_cancel->Release();
    m_ok->SetPosition(kOffScreen, kOffScreen);
    m_cancel->SetPosition(kOffScreen, kOffScreen);
}

void CIntelligenceWindow::PlaceOkCancel() {
    if (!m_dialog || !m_dialog->PassesInputToWindow()) {
        m_ok->SetPosition(kOffScreen, kOffScreen);
        m_cancel->SetPosition(kOffScreen, kOffScreen);
        return;
    }
    const int height = m_dialog->GetImage() ? m_dialog->GetFrameHeight() : 0;
    // A dialog 320 high puts the buttons at 409, one of 400 at 523, and one without an image
    // counts as height 0 and gets 354.
    const int y = height >= 301 && height <= 349 ? 409 : height > 350 ? 523 : 354;
    m_ok->SetPosition(660, y);
    m_cancel->SetPosition(400, y);
}

// Needs an open dialog, and its choices are read before CloseDialog destroys it. The row is
// deselected too, as HandleMission would otherwise open the dialog again on the next event.
void CIntelligenceWindow::ConfirmMission() {
    SendSpyMission(m_dialog->GetMission(), m_dialog->GetSelectedArea(), m_dialog->GetSelectedMinister());
    m_missions->SelectRow(nullptr);
    CloseDialog();
}

// The result passed in is the answer of the widgets asked earlier, 0 if none took the event. Even
// a taken event comes through here, so that the dialog keeps up with the selected row; only the
// handing on of input is then skipped.
int CIntelligenceWindow::HandleMission(CVQEvent* event, int result) {
    CSpyAction* row = m_missions->GetSelected();
    // The dialog also closes when its mission stops being allowed while it is open. The alliance
    // menu gets the event only when no row is selected, as it is not drawn under a dialog.
    if (!row || !row->RefreshEnabled()) {
        CloseDialog();
        if (!row && !result && m_allianceMenu) result = m_allianceMenu->HandleEvent(event);
        return result;
    }
    const CVQCountry* own = Own();
    // Made only when the mission differs, so choices already made in an open dialog last from
    // event to event.
    if (!m_dialog || m_dialog->GetMission() != row->GetType()) {
        const bool mode = own && ValidCountryId(m_selected) && own->spyFriendly[m_selected];
        m_dialog = CreateSpyActionDialog(row->GetType(), m_selected, mode);
        if (m_dialog) m_dialog->SetPosition(kDialogPlace.x, kDialogPlace.y);
    }
    if (!m_dialog) return result;
    // Enabled first and then disabled again if needed, so OK follows the dialog's choices on each
    // event. An assassination also needs a chosen minister.
    m_ok->Enable();
    if (!m_dialog->IsConfirmAllowed()) m_ok->Disable();
    if (m_dialog->GetMission() == kAssassination && m_dialog->GetSelectedMinister() == kNoMinisterChosen) m_ok->Disable();
    // Placed before the buttons get the event, so the hit test uses the position that fits this
    // dialog.
    PlaceOkCancel();
    if (!result) {
        result = m_dialog->HandleEvent(event);
        // An answer of 1 confirms from within the dialog, without OK. The dialog is destroyed by
        // then, so the code below must not be reached.
        if (result == 1) {
            ConfirmMission();
            return 0;
        }
    }
    if (m_dialog->PassesInputToWindow()) {
        if (!result) {
            result = m_ok->HandleEvent(event);
            if (m_ok->WasClicked() && !m_ok->IsDisabled()) {
                ConfirmMission();
                return result ? result : kEventConsumed;
            }
        }
        if (!result) {
            result = m_cancel->HandleEvent(event);
            if (m_cancel->WasClicked()) {
                // Without this the still selected row would bring the dialog back on the next
                // event.
                m_missions->SelectRow(nullptr);
                CloseDialog();
                return result ? result : kEventConsumed;
            }
        }
    }
    const CPoint at = EventPosition(event);
    // A click on the dialog's surface ends here instead of reaching the mission rows, which are
    // asked afterwards.
    if (!result && m_dialog && IsLeftButton(event) && m_dialog->HitTestBox(at.x, at.y)) result = kEventConsumed;
    return result;
}

// A date within the current hour has not passed yet, as the comparison is strict.
bool CIntelligenceWindow::NextMissionDatePassed() const {
    const CVQCountry* own = Own();
    if (!own || !ValidCountryId(m_selected)) return false;
    return own->spyDates[m_selected].GetTotalHours() < GetCurrentDate().GetTotalHours();
}

int CIntelligenceWindow::HandleEvent(CVQEvent* event) {
    // If the selected country no longer exists, the window falls back to the owner's own.
    if (!GetCountry(m_selected)) SetCountry(nullptr);
    int result = m_countryList->HandleEvent(event);
    if (!result) result = m_techTeams->HandleEvent(event);
    // Checked even when a widget took the event, since the click that picks a row is itself a
    // taken event.
    if (const int chosen = SelectedCountryOf(*m_countryList); chosen >= 0 && chosen != m_selected) SetCountry(GetCountry(chosen));
    for (int i = 0; i < kCountryListTabs && !result; ++i) {
        CVQBtn& tab = *m_tabs[static_cast<size_t>(i)];
        result = tab.HandleEvent(event);
        if (tab.WasClicked()) FillCountryList(i);
    }
    // Once the next mission date passes, the rows open up again.
    const bool past = NextMissionDatePassed();
    // Only the step from not passed to passed refreshes. Doing it on each event would rebuild the
    // rows and close an open dialog every time.
    if (past && !m_missionDateWasPast) RefreshSpyInfo();
    m_missionDateWasPast = past;
    if (!result && m_ownPanel) {
        result = m_ownPanel->HandleEvent(event);
        if (m_ownPanel->WasClicked()) {
            // Clears the row before going back to the own country, so that the old row cannot
            // select its country again on the next event.
            m_countryList->SelectRow(nullptr);
            SetCountry(nullptr);
        }
    }
    result = HandleMission(event, result);
    // Comes after the dialog, which lies on top. A row clicked here gets its dialog on the next
    // event, because HandleMission has already run for this one.
    if (!result) result = m_missions->HandleEvent(event);
    if (!result) result = CSprite::HandleEvent(event);
    return result;
}

// ---- Drawing and roll-overs -------------------------------------------------------------------------

int CIntelligenceWindow::Draw(int) {
    // Selects a country again and rebuilds the panels if the selected one has ceased to exist
    // since the last event.
    if (!GetCountry(m_selected)) Open();
    const CVQCountry* own = Own();
    const bool ownShown = own && m_selected == own->GetIndex();
    m_background->Draw();
    (ownShown ? m_frameIntelligence : m_frameDiplomacy)->Draw();
    if (m_ownPanel) m_ownPanel->DrawMode(kIntelligenceMode);
    m_countryList->SetPosition(72, 248);
    m_countryList->Draw();
    for (auto& tab : m_tabs) tab->Draw();
    m_missions->SetPosition(760, 112);
    m_missions->Draw();
    if (!m_techTeams->IsEmpty()) {
        m_techTeams->SetPosition(713, 409);
        m_techTeams->Draw();
    }
    m_report->SetPosition(379, 409);
    m_report->Draw();
    m_heading->SetPosition(379, 412);
    m_heading->Draw();
    // An open dialog takes the place of the selected country's panel and the alliance menu.
    if (m_dialog) {
        m_dialog->SetPosition(kDialogPlace.x, kDialogPlace.y);
        m_dialog->Draw();
        PlaceOkCancel();
        if (m_dialog->PassesInputToWindow()) {
            m_ok->Draw();
            m_cancel->Draw();
        }
    } else {
        if (m_selectedPanel) m_selectedPanel->DrawMode(kIntelligenceMode);
        if (m_allianceMenu) {
            m_allianceMenu->SetPosition(384, 212);
            m_allianceMenu->Draw();
        }
    }
    return 0;
}

// The first obstacle wins: no spies in the country, then too little money, and only then the
// mission's own description with its cost. An empty result means no roll-over.
std::string CIntelligenceWindow::GetMissionRollOverText(int type) {
    const CVQCountry* own = Own();
    if (!own || type < 0 || type >= kSpyMissionCodes) return {};
    const float cost = own->GetDiplomacy().GetSpyMissionCost(type);
    if (ValidCountryId(m_selected) && own->NumberOfSpies[m_selected] <= 0 && type != kGatherIntelligence)
        return FormatText(g_text.Lookup("DIPROL_NO_SPY"), static_cast<double>(cost));
    // The second test keeps a free mission from being called too expensive when the money is below
    // zero.
    if (cost > own->money && cost > 0.0f) return FormatText(g_text.Lookup("DIPROL_COST"), static_cast<double>(cost));
    // Type 0 has no key and so no text.
    if (!kMissionRollKeys[type]) return {};
    return ClipText(FormatText("%s\n \n%s: %.f", g_text.Lookup(kMissionRollKeys[type]), g_text.Lookup("RESOURCE_MONEY"),
                               static_cast<double>(cost)));
}

// An open dialog answers first for points inside it, then the missions, then the country list; a
// dialog is asked again at the end for points nothing else claimed.
const char* CIntelligenceWindow::GetRollOverText(int x, int y) {
    const CVQCountry* own = Own();
    if (!own || !GetCountry(m_selected)) return nullptr;
    if (m_dialog && m_dialog->HitTestBox(x, y)) return m_dialog->GetRollOverText(x, y);
    if (m_missions->HitTest(x, y)) {
        const CGameDate& next = own->spyDates[m_selected];
        // While the next mission date lies ahead, the whole mission list answers with that date,
        // whichever row is under the pointer.
        if (next.GetTotalHours() > GetCurrentDate().GetTotalHours()) {
            // Held in a member because only a pointer is returned; it is good until the next
            // roll-over text is built.
            m_rollOver = std::string(g_text.Lookup("SPY_NO_INSTANT")) + "\n" + DateText(next);
            return m_rollOver.c_str();
        }
        for (auto* node = m_missions->GetHeadNode(); node; node = node->next) {
            const auto* row = dynamic_cast<const CSpyAction*>(node->value);
            // The text belongs to the row that reports itself selected, not to one found from x
            // and y.
            if (!row || !row->IsSelected()) continue;
            m_rollOver = GetMissionRollOverText(row->GetType());
            return m_rollOver.empty() ? nullptr : m_rollOver.c_str();
        }
        return nullptr;
    }
    // The team rows tell nothing on hovering: their fields are what the spies may not have seen.
    if (m_countryList->HitTest(x, y)) return m_countryList->GetRollOverText(x, y);
    return m_dialog ? m_dialog->GetRollOverText(x, y) : nullptr;
}

const char* CIntelligenceWindow::GetDisabledRollOverText(int x, int y) {
    if (m_dialog && m_dialog->HitTestBox(x, y)) return m_dialog->GetDisabledRollOverText(x, y);
    return m_countryList->GetDisabledRollOverText(x, y);
}
