// The espionage mission dialogs: the table of the 17 codes, the common frame, title, description
// and chance, and the assassination and partisans dialogs' choices. They read the player's
// country and the target at every draw and never send: the intelligence window does.
#include "screens/SpyActions.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/politics/Minister.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "rules/Personality.h"
#include "shell/Player.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kStealTechFallbackPicture = "gfx\\interface\\bg_action_negotiations.bmp";
constexpr const char* kAreaHighlight = "gfx\\interface\\hl_diplomaticaction.bmp";
constexpr const char* kMarkerPicture = "gfx\\interface\\target.bmp";
constexpr int kStealTech = 1;
constexpr int kOwnCountryChance = 100;
// Position for things that have no place in the dialog: posts without a button position, and the
// marker until a minister is picked.
constexpr CPoint kMarkerAway{-1000, -1000};
constexpr CPoint kMarkerGone{-100, -100};
constexpr size_t kRollOverLimit = 2047;

// The position in the table must equal the code, since the lookups index it directly. Codes 9 to
// 11 hold their places with kNone and null texts, so the later codes keep their index. The last
// column is a description used when the target is the player's own country; null means the normal
// one serves there too.
constexpr std::array<SSpyMissionInfo, kSpyMissionCodes> kMissions = {{
    {0, ESpyDialog::kChangeMode, "gfx\\interface\\int_wake_spy.bmp", "SPY_CHANGE_MODE_TITLE", "SPY_CHANGE_MODE_LINE", nullptr},
    {1, ESpyDialog::kPlain, "gfx\\interface\\int_steal_blueprint.bmp", "SPY_STEAL_TECH_TITLE", "SPY_STEAL_TECH_LINE", nullptr},
    {2, ESpyDialog::kAssassination, "gfx/interface/int_minister_assassination.bmp", "SPY_ASSASSIN_MINISTER_TITLE",
     "SPY_ASSASSIN_MINISTER_LINE", nullptr},
    {3, ESpyDialog::kSendSpy, "gfx/interface/int_spy_defence.bmp", "SPY_INCREASE_INTELLIGENCE_FOUNDING_TITLE",
     "SPY_INCREASE_INTELLIGENCE_FOUNDING_LINE", "SPY_DEFENSE_INTELLIGENCE_FOUNDING_LINE"},
    {4, ESpyDialog::kPlain, "gfx/interface/int_smear_campaign.bmp", "SPY_SMEAR_CAMPAIGN_TITLE", "SPY_SMEAR_CAMPAIGN_LINE", nullptr},
    {5, ESpyDialog::kPlain, "gfx/interface/int_coup.bmp", "SPY_COUP_TITLE", "SPY_COUP_LINE", nullptr},
    {6, ESpyDialog::kPlain, "gfx/interface/int_sabotage_production.bmp", "SPY_SABOTAGE_INDUSTRY_TITLE",
     "SPY_SABOTAGE_INDUSTRY_LINE", nullptr},
    {7, ESpyDialog::kPlain, "gfx/interface/int_nuclear_sabotage.bmp", "SPY_NUCLEAR_SABOTAGE_TITLE",
     "SPY_NUCLEAR_SABOTAGE_LINE", nullptr},
    {8, ESpyDialog::kPartisans, "gfx/interface/int_found_partisans.bmp", "SPY_FOUND_PARTISANS_TITLE",
     "SPY_FOUND_PARTISANS_LINE", nullptr},
    {9, ESpyDialog::kNone, nullptr, nullptr, nullptr, nullptr},
    {10, ESpyDialog::kNone, nullptr, nullptr, nullptr, nullptr},
    {11, ESpyDialog::kNone, nullptr, nullptr, nullptr, nullptr},
    {12, ESpyDialog::kPlain, "gfx/interface/int_massmedia.bmp", "SPY_MASSMEDIA_TITLE", "SPY_MASSMEDIA_LINE", nullptr},
    {13, ESpyDialog::kPlain, "gfx/interface/int_disrupt_tech_team.bmp", "SPY_DISRUPT_TECHTEAM_TITLE",
     "SPY_DISRUPT_TECHTEAM_LINE", nullptr},
    {14, ESpyDialog::kChangeMode, "gfx\\interface\\int_wake_spy.bmp", "SPY_CHANGE_MODE_TITLE", "SPY_CHANGE_MODE_LINE", nullptr},
    {15, ESpyDialog::kCounter, "gfx/interface/int_espionage.bmp", "SPY_COUNTER_ESPIONAGE_TITLE",
     "SPY_COUNTER_ESPIONAGE_LINE", "SPY_DEFENSE_COUNTER_ESPIONAGE_LINE"},
    {16, ESpyDialog::kPlain, "gfx/interface/naval_espionage.bmp", "SPY_NAVAL_INTELLIGENCE_TITLE",
     "SPY_NAVAL_INTELLIGENCE_LINE", nullptr},
}};

constexpr bool MissionsAreIndexedByCode() {
    for (size_t i = 0; i < kMissions.size(); ++i)
        if (kMissions[i].code != static_cast<int>(i)) return false;
    return true;
}
// Inserting or reordering a row without matching codes stops the build here, before FindSpyMission
// or the fixed indexes 2 and 8 could pick the wrong mission.
static_assert(MissionsAreIndexedByCode());

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* Font24Bold() { return GetWidgetFont("eurostilecond24bold.bmp"); }
uint32_t White() { return CVideo::MapColour(255, 255, 255); }
uint32_t Amber() { return CVideo::MapColour(255, 189, 0); }
uint32_t Grey() { return CVideo::MapColour(128, 128, 128); }

// Draws nothing when the font or the back buffer is missing, so callers can pass the result of a
// font lookup unchecked.
void DrawCentred(CFont* font, const std::string& text, int x, int y, uint32_t colour) {
    if (font && g_backBuffer) font->DrawCentredShadowed(text.c_str(), x, y, g_backBuffer, colour, nullptr);
}

// A text list drawn once and discarded.
void DrawLines(const std::vector<std::string>& lines, int x, int y, int width, int height, uint32_t colour) {
    // The early return also avoids building a list box when there is nothing to show.
    CFont* font = Font14();
    if (!font || !g_backBuffer || lines.empty()) return;
    CNewListBox box(width, height, 0);
    box.SetFont(font);
    box.SetPosition(x, y);
    for (const std::string& line : lines) box.SetWrappedText(line.c_str(), colour);
    box.Draw();
}

const CMinister* PostMinister(int country, int post) {
    const CVQCountry* target = GetCountry(country);
    // The range is checked before the cast, because a negative post would turn into a huge index.
    if (!target || post < 0 || post >= kMinisterPositions) return nullptr;
    return FindMinister(target->ministers[static_cast<size_t>(post)]);
}

}  // namespace

const std::array<SSpyMissionInfo, kSpyMissionCodes>& SpyMissionTable() { return kMissions; }

const SSpyMissionInfo* FindSpyMission(int code) {
    // Codes from 0 to kSpyMissionCodes - 1 give a row, even one with kNone; other codes give null.
    return code >= 0 && code < kSpyMissionCodes ? &kMissions[static_cast<size_t>(code)] : nullptr;
}

// Fades from red to green as the chance rises: 0 gives red 250 and green 0, 30 gives 175 and 75,
// 100 gives 0 and 250.
SSpyChanceColour SpyChanceColour(int chance) {
    const double c = static_cast<double>(chance);
    // Truncates and then clamps to a colour byte. A chance of 150 would compute red -125 and green
    // 375, which become 0 and 255.
    auto limit = [](double value) { return std::clamp(static_cast<int>(std::trunc(value)), 0, 255); };
    return {limit(250.0 - 2.5 * c), limit(2.5 * c), 0};
}

std::vector<std::string> NumberedTexts(const char* stem) {
    std::vector<std::string> lines;
    if (!stem) return lines;
    // Keys are the stem plus a number counted from 0, such as SPY_COUP_LINE0 and SPY_COUP_LINE1.
    // The first missing key ends the list, so a gap in the numbering hides the texts after it.
    for (int i = 0;; ++i) {
        const std::string key = FormatText("%s%d", stem, i);
        if (g_text.IsMissing(key.c_str())) break;
        lines.emplace_back(g_text.Lookup(key.c_str()));
    }
    return lines;
}

// ---- The base ---------------------------------------------------------------------------------------

CIWSpyAction::CIWSpyAction(int mission, int target, const char* picture, const SSpyMissionInfo& info)
    : CSprite(picture, false), m_target(target), m_mission(mission), m_info(info), m_picture(picture ? picture : "") {}

CIWSpyAction::~CIWSpyAction() = default;

bool CIWSpyAction::TargetIsPlayer() const { return g_player && g_player->GetIndex() == m_target; }

std::string CIWSpyAction::TitleText() const {
    // An unknown country or a row without a title gives an empty string, so no null key reaches
    // the lookup.
    if (!GetCountry(m_target) || !m_info.title) return {};
    return FormatText(g_text.Lookup(m_info.title), CountryNameFromId(m_target));
}

std::vector<std::string> CIWSpyAction::DescriptionLines() const {
    // The own-country text is used only if the mission has one. For the rows without either text
    // the stem is null and NumberedTexts returns no lines.
    const char* stem = TargetIsPlayer() && m_info.ownDescription ? m_info.ownDescription : m_info.description;
    return NumberedTexts(stem);
}

int CIWSpyAction::ShownChance() const {
    // For kSendSpy on the player's own country the chance is fixed and the player is not asked for
    // it.
    if (m_info.dialog == ESpyDialog::kSendSpy && TargetIsPlayer()) return kOwnCountryChance;
    if (!g_player) return 0;
    // Asks with the code of the table row, not with m_mission; the two differ when the factory
    // borrows the row of kStealTech. Negative chances are shown as 0.
    return std::max(0, g_player->GetSpyMissionChance(m_info.code, m_target));
}

void CIWSpyAction::DrawFrame() {
    CSprite::Draw();
    const CPoint at = GetPosition();
    const int centre = at.x + GetFrameWidth() / 2;
    // Moves only the three confirmation lines. Dialogs with choices set the offset so that these
    // lines stay below the chance: 220 + 172 = 392 against 360 for the assassination, 220 + 55 =
    // 275 against 255 for the partisans.
    const int shift = m_textOffset.y;
    DrawCentred(Font24Bold(), g_text.Lookup("DWMLORD"), centre, at.y + 220 + shift, White());
    DrawCentred(Font14(), g_text.Lookup("DWAREYOUSURE1"), centre, at.y + 242 + shift, White());
    DrawCentred(Font14(), g_text.Lookup("DWAREYOUSURE2"), centre, at.y + 254 + shift, White());
}

bool CIWSpyAction::DrawTitleAndDescription() {
    // False tells the Draw methods that the target country does not exist; they then stop after
    // the frame.
    if (!GetCountry(m_target)) return false;
    const CPoint at = GetPosition();
    DrawCentred(Font24Bold(), TitleText(), at.x + GetFrameWidth() / 2, at.y + 36, White());
    DrawLines(DescriptionLines(), at.x + 16, at.y + 68, 320, 140, Amber());
    return true;
}

void CIWSpyAction::DrawChance(int y) {
    const int chance = ShownChance();
    if (chance < 0) return;
    const SSpyChanceColour c = SpyChanceColour(chance);
    const CPoint at = GetPosition();
    // The y is relative to the top of the dialog, and each dialog passes the height its layout
    // leaves free.
    DrawCentred(Font24Bold(), FormatText("%s: %d", g_text.Lookup("T_CHANCE"), chance), at.x + GetFrameWidth() / 2, at.y + y,
                CVideo::MapColour(c.red, c.green, c.blue));
}

int CIWSpyAction::Draw(int) {
    DrawFrame();
    // Title, description and chance all depend on the target, so without it only the frame with
    // the confirmation lines remains.
    if (!DrawTitleAndDescription()) return 0;
    DrawChance(200);
    return 0;
}

// ---- Change of mode ---------------------------------------------------------------------------------

CIWChangeMode::CIWChangeMode(int mission, int target, bool mode)
    : CIWSpyAction(mission, target, kMissions[static_cast<size_t>(mission)].picture, kMissions[static_cast<size_t>(mission)]),
      m_mode(mode) {}

CIWChangeMode::~CIWChangeMode() = default;

std::string CIWChangeMode::TitleText() const {
    if (!GetCountry(m_target)) return {};
    // The mode given to the constructor picks between two titles; the table's title alone could
    // not tell them apart.
    return FormatText(g_text.Lookup(m_mode ? "SPY_CHANGE_MODE_TITLE" : "SPY_CHANGE_MODE_TITLE_SLEEP"),
                      CountryNameFromId(m_target));
}

// ---- Minister assassination -------------------------------------------------------------------------

CIWMinisterAssassination::CIWMinisterAssassination(int target)
    : CIWSpyAction(2, target, kMissions[2].picture, kMissions[2]),
      m_marker(std::make_unique<CSprite>(kMarkerPicture, false)) {
    // Makes room for the minister buttons between the description and the confirmation lines.
    m_textOffset = {0, 172};
    for (int post = 0; post < kPosts; ++post) {
        // Each post is handled, also 0 and 1, which PostPoint keeps off screen. A post without a
        // minister passes an empty path, and the other methods check the button pointer for null
        // before using it.
        const CMinister* minister = PostMinister(target, post);
        const std::string path = minister ? "gfx\\interface\\pics\\" + minister->picture + ".bmp" : std::string();
        SetPictureButton(&m_buttons[static_cast<size_t>(post)], path.c_str(), kMinistersPalette);
    }
    PlaceButtons();
    m_marker->SetPosition(kMarkerAway.x, kMarkerAway.y);
}

CIWMinisterAssassination::~CIWMinisterAssassination() {
    // The array holds raw pointers that this dialog owns; deleting a null entry has no effect.
    for (CVQLightedButton* button : m_buttons) delete button;
    m_marker->SetPosition(kMarkerGone.x, kMarkerGone.y);
}

// Two columns, with even posts on the left and odd ones on the right, and 55 pixels between rows.
// Post 2 lies at (394, 224), post 3 at (554, 224) and post 5 at (554, 279). The points are fixed
// and do not follow GetPosition. Posts 0 and 1 have no place and are parked.
CPoint CIWMinisterAssassination::PostPoint(int post) {
    if (post < 2 || post >= kPosts) return kMarkerAway;
    return {post % 2 == 0 ? 394 : 554, 224 + 55 * ((post - 2) / 2)};
}

void CIWMinisterAssassination::PlaceButtons() {
    for (int post = 0; post < kPosts; ++post)
        if (CVQLightedButton* button = m_buttons[static_cast<size_t>(post)]) button->SetPosition(PostPoint(post).x, PostPoint(post).y);
}

int CIWMinisterAssassination::HandleEvent(CVQEvent* event) {
    int result = 0;
    // The loop does not stop at a click, so the remaining buttons also see the event.
    for (int post = 0; post < kPosts; ++post) {
        CVQLightedButton* button = m_buttons[static_cast<size_t>(post)];
        if (!button) continue;
        result = button->HandleEvent(event);
        // Only the posts that are shown can be chosen. The marker moves to the clicked button, and
        // m_selected keeps the post; a later click on another button replaces both.
        if (post >= 2 && button->WasClicked()) {
            const CPoint at = button->GetPosition();
            m_marker->SetPosition(at.x + 2, at.y);
            m_selected = post;
        }
    }
    // An answer of 1 is passed on as 0; other values go through unchanged.
    return result == 1 ? 0 : result;
}

int CIWMinisterAssassination::Draw(int) {
    DrawFrame();
    if (!DrawTitleAndDescription()) return 0;
    CFont* font = Font14();
    // Starts at 2 because the first two posts have no place in the grid. A button is drawn even if
    // its post has no minister now; only the texts beside it are then left out.
    for (int post = 2; post < kPosts; ++post) {
        const CPoint at = PostPoint(post);
        if (CVQLightedButton* button = m_buttons[static_cast<size_t>(post)]) button->MoveAndDraw(at.x, at.y);
        const CMinister* minister = PostMinister(m_target, post);
        if (!minister || !font || !g_backBuffer) continue;
        if (const char* name = MinisterPositionName(post)) font->DrawLeft(name, at.x + 48, at.y, g_backBuffer, White(), nullptr);
        DrawLines({minister->GetName()}, at.x + 48, at.y + 15, 100, 30, Amber());
    }
    // Drawn after the buttons so that it lies on top of the chosen one.
    m_marker->Draw();
    DrawChance(360);
    return 0;
}

const char* CIWMinisterAssassination::GetRollOverText(int x, int y) {
    for (int post = 0; post < kPosts; ++post) {
        CVQLightedButton* button = m_buttons[static_cast<size_t>(post)];
        const CMinister* minister = PostMinister(m_target, post);
        // Posts 0 and 1 need no exception here, as their buttons are parked where the box test
        // does not reach them.
        if (!button || !minister || !button->HitTestBox(x, y)) continue;
        const char* category = MinisterCategoryName(minister->category);
        // Gives the name with the category in brackets and the description on a second line; an
        // unknown category leaves the brackets empty. The member keeps the text for the returned
        // pointer.
        m_rollOver = FormatText("%s (%s)\n%s", minister->GetName(), category ? category : "", minister->GetDescription());
        if (m_rollOver.size() > kRollOverLimit) m_rollOver.resize(kRollOverLimit);
        return m_rollOver.c_str();
    }
    return nullptr;
}

// ---- Founding partisans -----------------------------------------------------------------------------

CSpyAreaSlot::CSpyAreaSlot(int area, int country)
    : m_area(area), m_text(GetAreaText(area) ? GetAreaText(area) : ""), m_country(country),
      m_highlight(std::make_unique<CSprite>(kAreaHighlight, false)) {}

CSpyAreaSlot::~CSpyAreaSlot() = default;

bool CSpyAreaSlot::IsEnabled() const {
    const CVQCountry* country = GetCountry(m_country);
    // Ruled out first, and before the country number is used as an index below: no player, an
    // unknown country, or the player's own.
    if (!g_player || !country || m_country == g_player->GetIndex()) return false;
    // Needs at least one spy in the country who is not set as friendly, some money, and a country
    // that has national provinces.
    return g_player->NumberOfSpies[m_country] >= 1 && !g_player->spyFriendly[m_country] && g_player->money > 0.0f &&
           !country->nationalprovinces.empty();
}

int CSpyAreaSlot::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    if (IsSelected()) m_highlight->MoveAndDraw(m_x, m_y);
    // White or grey is the only use of IsEnabled in drawing; GetSelectedArea does not consult it,
    // so a grey row can still be the selected one.
    if (CFont* font = Font14(); font && target)
        font->DrawLeft(m_text.c_str(), m_x, m_y, target, IsEnabled() ? White() : Grey(), nullptr);
    return 0;
}

CIWFoundPartisans::CIWFoundPartisans(int target)
    : CIWSpyAction(8, target, kMissions[8].picture, kMissions[8]), m_areas(std::make_unique<CNewListBox>(299, 110, 0)) {
    // Leaves space for the list of areas above the confirmation lines.
    m_textOffset = {0, 55};
    m_areas->SetClearChoiceOnRelease(false);
    std::vector<int> listed;
    if (const CVQCountry* country = GetCountry(target))
        for (int id : country->ownedprovinces) {
            const CProvince* province = GetProvince(id);
            const int area = province ? province->GetAreaRecordIndex() : 0;
            // One row per area, in the order in which the owned provinces first reach it: areas 5,
            // 3, 5 give the rows 5 and 3. Provinces that are not found, or have no area above 0,
            // add nothing.
            if (area <= 0 || std::find(listed.begin(), listed.end(), area) != listed.end()) continue;
            listed.push_back(area);
            m_areas->AddTail(new CSpyAreaSlot(area, target));
        }
    // A first choice is made at once, so GetSelectedArea has an answer before any click unless the
    // list is empty.
    if (auto* first = m_areas->GetHeadNode()) m_areas->SetChosen(first->value);
}

CIWFoundPartisans::~CIWFoundPartisans() = default;

int CIWFoundPartisans::HandleEvent(CVQEvent* event) {
    const int result = m_areas->HandleEvent(event);
    // As in the assassination dialog, 1 is turned into 0 for the caller.
    return result == 1 ? 0 : result;
}

int CIWFoundPartisans::GetSelectedArea() const {
    const auto* row = dynamic_cast<const CSpyAreaSlot*>(m_areas->GetChosen());
    // 0 means that nothing is chosen; it cannot be confused with a row, because the constructor
    // lists only areas above 0.
    return row ? row->GetArea() : 0;
}

int CIWFoundPartisans::Draw(int) {
    DrawFrame();
    if (!DrawTitleAndDescription()) return 0;
    const CPoint at = GetPosition();
    // The list follows the dialog's position at each draw. It is 110 high and ends at 114 + 110 =
    // 224, above the chance at 255.
    m_areas->SetPosition(at.x + 44, at.y + 114);
    m_areas->Draw();
    DrawChance(255);
    return 0;
}

// ---- The factory ------------------------------------------------------------------------------------

std::unique_ptr<CIWSpyAction> CreateSpyActionDialog(int mission, int target, bool mode) {
    // Codes past the table borrow the texts and chance of kStealTech under a picture of their own,
    // while the dialog keeps the real mission number. This has to come before FindSpyMission,
    // which would give null for them.
    if (mission >= kSpyMissionCodes)
        return std::make_unique<CIWSpyAction>(mission, target, kStealTechFallbackPicture, kMissions[kStealTech]);
    const SSpyMissionInfo* info = FindSpyMission(mission);
    // Only negative codes are left to fail here.
    if (!info) return nullptr;
    switch (info->dialog) {
        case ESpyDialog::kNone: return nullptr;
        // The mission is passed on because two codes, 0 and 14, share this dialog; the
        // assassination and partisans dialogs know their own code.
        case ESpyDialog::kChangeMode: return std::make_unique<CIWChangeMode>(mission, target, mode);
        case ESpyDialog::kAssassination: return std::make_unique<CIWMinisterAssassination>(target);
        case ESpyDialog::kPartisans: return std::make_unique<CIWFoundPartisans>(target);
        // These three share the base dialog; their differences lie in the table row and in the
        // own-country case of ShownChance.
        case ESpyDialog::kPlain:
        case ESpyDialog::kSendSpy:
        case ESpyDialog::kCounter: return std::make_unique<CIWSpyAction>(mission, target, info->picture, *info);
    }
    return nullptr;
}
