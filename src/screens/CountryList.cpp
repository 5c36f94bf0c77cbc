// The shared country list: which tab admits a country, the sorted refill that keeps the scroll
// place, the rows with their resources or espionage figures, and the country panel.
#include "screens/CountryList.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/Video.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Upper bound in bytes for a row's roll-over text. GetRollOverText applies it once, after the last
// line is added.
constexpr size_t kRollOverLimit = 4095;
constexpr int kChangeSpyPriority = 478;
// The status-bar icon of each resource index (oil, energy, metal, rare materials, money, supplies).
constexpr int kIconOf[kResourceCount] = {0, 5, 1, 2, 3, 7};
// Economy values of the rules: the espionage budget factor and the cost of a spy.
constexpr int kSpyBudgetFactor = 67;
constexpr int kSpyCostFactor = 79;

uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }
const char* NameOf(int country) { return CountryNameFromId(country); }

// A government type without a category name gives an empty string, so callers can build a
// std::string or format the result without a null test.
const char* IdeologyName(const CVQCountry& country) {
    const char* name = MinisterCategoryName(country.GetGovernmentType());
    return name ? name : "";
}

// The limits shape only what is shown: a stored relation of 230 reads 200 and -250 reads -200.
// Without a player the figure is 0, so the caption can still be formatted.
float ClampedRelation(int country) {
    if (!g_player) return 0.0f;
    return std::clamp(g_player->GetRelation(country).relation, -200.0f, 200.0f);
}

// Posts the priority request of the player for the country (478, by the request rule, at once).
void PostSpyPriority(int country, int value) {
    if (!g_player) return;
    // Field 26 carries the country, 30 the asking player and 34 the new priority. The priority is
    // the full new value and not a step, so the caller adds or subtracts first.
    auto event = std::make_unique<CVQRecordEvent>(kChangeSpyPriority, kEspionageServerID);
    event->SetI32(26, country).SetI32(30, g_player->GetIndex()).SetI32(34, value);
    CVQEvent::ProcessRequestNow(std::move(event));
}

// A figure of an intelligence row: the strip's frame of that value (held to its frames), or the
// value as text when the picture is missing.
void DrawFigure(CSprite* strip, int value, int x, int y, CImage* target) {
    // The frame-count test also guards the clamp, whose upper bound would otherwise fall below its
    // lower one. With 10 frames, a value of 12 shows frame 9 and -1 shows frame 0.
    if (strip && strip->GetFrameCount() > 0) {
        strip->SetFrame(std::clamp(value, 0, strip->GetFrameCount() - 1));
        strip->MoveAndDraw(x, y);
    } else if (CFont* font = GetWidgetFont("eurostilecond14.bmp")) {
        font->DrawLeft(FormatText("%d", value).c_str(), x, y, target, Colour(255, 255, 255), nullptr);
    }
}

// Valid indices are 0 to 115. Anything else, or rules not loaded yet, reads as 0, and the budget
// or spy cost multiplied by it then shows as 0.
float EconomyValue(int index) { return g_global && index >= 0 && index < 116 ? g_global->miscEconomy[index] : 0.0f; }

// Indexed by tab number, so the order must stay in step with the cases of CountryTabAdmits. Moving
// a key here without moving its case would put the wrong countries under a label.
constexpr const char* kTabKeys[kCountryListTabs] = {"CIF_ALL",    "CIF_AXIS",    "CIF_ALLIES", "CIF_COMMIES",
                                                    "CIF_AFRICA", "CIF_AMERICA", "CIF_ASIA",   "CIF_EUROPE"};

}  // namespace

const char* CountryListTabKey(int tab) { return tab >= 0 && tab < kCountryListTabs ? kTabKeys[tab] : nullptr; }

bool CountryTabAdmits(int tab, int country) {
    const CVQCountry* c = GetCountry(country);
    if (!c) return false;
    const CProvince* capital = GetProvince(c->capital);
    // 0 stands for a capital province that cannot be found. No continent tab tests for 0, so such
    // a country appears only under tab 0 and, if it has one, its alliance tab.
    const int continent = capital ? capital->continent : 0;
    switch (tab) {
        case 0: return true;
        case 1: return c->alliance && c->alliance->IsAxis();
        case 2: return c->alliance && c->alliance->IsAllies();
        case 3: return c->alliance && c->alliance->IsComintern();
        case 4: return continent == 6;
        // Two continent numbers share this tab, and two share the next. The capital alone decides:
        // a country with its capital on continent 2 is listed here whatever land it holds
        // elsewhere.
        case 5: return continent == 1 || continent == 2;
        case 6: return continent == 4 || continent == 5;
        case 7: return continent == 3;
        default: return false;
    }
}

void FillCountryList(CNewListBox& list, int tab, int selected, int mode) {
    // Read before the rows are removed, because the fraction belongs to the old content. It is
    // applied again only once the new rows are in.
    const float fraction = list.GetScrollFraction();
    // The choice goes before the rows do, so the list does not keep a pointer to a row that
    // RemoveAll takes away.
    list.SetChosen(nullptr);
    list.RemoveAll();
    // Each row goes before the first row whose name compares greater, any case: a stable sort by
    // name of the admitted ids in id order gives that order, each name looked up once.
    std::vector<std::pair<int, std::string>> admitted;
    for (int id = 0; id < kCountryCount; ++id) {
        if (!IsRegularCountryId(id)) continue;
        if (CountryTabAdmits(tab, id)) admitted.emplace_back(id, NameOf(id));
    }
    std::stable_sort(admitted.begin(), admitted.end(),
                     [](const auto& a, const auto& b) { return strcasecmp(a.second.c_str(), b.second.c_str()) < 0; });
    for (const auto& entry : admitted) list.AddTail(new CIWCountryInfoSlot(entry.first, mode));
    list.ScrollToFraction(fraction);
    // The rows are new objects, so the selection has to be found again by country id. If the tab
    // does not admit the selected country, no row matches, the list keeps no choice and
    // SelectedCountryOf answers -1.
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CIWCountryInfoSlot*>(node->value); row && row->GetCountryId() == selected) {
            // The row's own flag and the list's chosen pointer describe the same selection and
            // must change together, as they do in SelectRow.
            row->SetRowSelected(true);
            list.SetChosen(row);
        }
}

// An entry of another type casts to null, which SelectRow takes as a request to clear the
// selection.
void CCountryListBox::OnRowClicked(CNewListBoxEntry* row) { SelectRow(dynamic_cast<CIWCountryInfoSlot*>(row)); }

void CCountryListBox::RemoveAll() {
    // Cleared before the base class drops the rows: SelectRow later reads the chosen entry to
    // reset its flag and must not find a removed row there.
    SetChosen(nullptr);
    CNewListBox::RemoveAll();
}

void CCountryListBox::SelectRow(CIWCountryInfoSlot* row) {
    // The old row is reset before the new one is set, so a click on the row that is already chosen
    // leaves it selected. In the opposite order it would end up unselected.
    if (auto* old = dynamic_cast<CIWCountryInfoSlot*>(GetChosen())) old->SetRowSelected(false);
    SetChosen(row);
    if (row) row->SetRowSelected(true);
}

int SelectedCountryOf(const CNewListBox& list) {
    const auto* row = dynamic_cast<const CIWCountryInfoSlot*>(list.GetChosen());
    // A chosen entry that is not a country row also counts as no selection.
    return row ? row->GetCountryId() : -1;
}

// The rank is one more than the number of countries placed ahead. With priorities 3 for id 5, 3
// for id 9 and 1 for id 2, id 9 ranks 1, id 5 ranks 2 and id 2 ranks 3.
int SpyPriorityRank(const int (&priorities)[444], int country) {
    if (country < 0 || country >= 444 || priorities[country] == 0) return 0;
    int rank = 1;
    for (int id = 0; id < 444; ++id)
        if (priorities[id] > priorities[country] || (priorities[id] == priorities[country] && id > country)) ++rank;
    return rank;
}

int CountPrioritisedCountries(const int (&priorities)[444]) {
    return static_cast<int>(std::count_if(std::begin(priorities), std::end(priorities), [](int p) { return p >= 1; }));
}

float CountryRowNet(int country, int resource) {
    const CVQCountry* c = GetCountry(country);
    return c ? c->GetTradeableAmount(resource) : 0.0f;
}

// ---- Rows ------------------------------------------------------------------------------------------

CIWCountryInfoSlot::CIWCountryInfoSlot(int country, int mode)
    : m_country(country),
      m_mode(mode) {
    // Only the intelligence rows have priority buttons, placed by their drawing. Pictures are
    // loaded here only for them: a list of every country draws a few dozen rows.
    if (mode != kIntelligenceMode) return;
    m_minus = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_minus_small.bmp", 0);
    m_plus = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_plus_small.bmp", 0);
    // Parked at negative coordinates until the first Draw, since only Draw knows where the row
    // stands.
    m_minus->SetPosition(-100, -100);
    m_plus->SetPosition(-100, -100);
}

// Defined here because the header only forward-declares CSprite, and unique_ptr needs the complete
// type to delete the flag and the highlight.
CIWCountryInfoSlot::~CIWCountryInfoSlot() = default;

std::vector<int> CIWCountryInfoSlot::ShownResources() const {
    std::vector<int> shown;
    const CVQCountry* c = GetCountry(m_country);
    // A puppet shows no resources at all, whatever its surplus, and neither does an unknown
    // country.
    if (!c || c->overlord) return shown;
    // The threshold sits just under 1 so that a surplus of one unit still counts after float
    // rounding: 0.99995 is shown, 0.95 is not.
    for (int r = 0; r < kResourceCount; ++r)
        if (CountryRowNet(m_country, r) > 0.9999f) shown.push_back(r);
    return shown;
}

int CIWCountryInfoSlot::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    if (!target || !GetCountry(m_country)) return 0;
    // Drawn before the flag and the text so that they lie on top of it. The picture is loaded by
    // the first draw that needs it and then kept.
    if (IsSelected()) {
        if (!m_highlight) m_highlight = std::make_unique<CSprite>("gfx\\interface\\hl_country.bmp", false);
        m_highlight->MoveAndDraw(m_x, m_y);
    }
    // Loaded at the first drawing: a list of every country shows only a few dozen rows.
    if (!m_flag) {
        m_flag = std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(m_country).c_str(), false);
        m_flag->SetFrameCount(25);
    }
    m_flag->MoveAndDraw(m_x, m_y);
    const bool coolingDown =
        m_mode == kPoliticsMode && g_player && g_player->diplomaticdates[m_country] > GetCurrentDate();
    // Being chosen wins over the waiting colour, so a chosen row stays amber even while the
    // player's diplomatic date for that country lies in the future.
    m_nameColour = IsChosen() ? Colour(255, 189, 0) : coolingDown ? Colour(255, 128, 0) : Colour(255, 255, 255);
    if (CFont* font = GetWidgetFont("eurostilecond14.bmp")) font->DrawLeft(NameOf(m_country), m_x + 32, m_y + 4, target, m_nameColour, nullptr);
    if (m_mode == kPoliticsMode) {
        CSpriteWorld* icons = g_player ? g_player->GetResourceIcons() : nullptr;
        // Icons start at 140 and step by 14, so three resources stand at 140, 154 and 168. The
        // step is taken even when the icon strip is missing.
        int x = m_x + 140;
        for (int r : ShownResources()) {
            if (icons) {
                icons->SetFrame(kIconOf[r]);
                icons->MoveAndDraw(x, m_y);
            }
            x += 14;
        }
    } else if (m_mode == kIntelligenceMode && g_player) {
        // The order of the tests matters: a country marked in spyFriendly gets the sleeping strip
        // even if its spy_mission is above 0. The choice affects only the look; the figure is the
        // number of spies in each case.
        const CVQPlayer::ESpyDigits spyStrip = g_player->spyFriendly[m_country]   ? CVQPlayer::kSpiesSleeping
                                               : g_player->spy_mission[m_country] > 0 ? CVQPlayer::kSpiesOnMission
                                                                                      : CVQPlayer::kSpiesIdle;
        DrawFigure(g_player->GetSpyDigits(spyStrip), g_player->NumberOfSpies[m_country], m_x + 145, m_y, target);
        DrawFigure(g_player->GetSpyDigits(CVQPlayer::kSpyPriority), g_player->spy_priority[m_country], m_x + 182, m_y,
                   target);
        // Placed again on each draw because the row's position can change. The plus stands left of
        // the priority figure and the minus right of it: 167, 182, 206.
        if (m_minus) m_minus->MoveAndDraw(m_x + 206, m_y + 4);
        if (m_plus) m_plus->MoveAndDraw(m_x + 167, m_y + 4);
    }
    return 0;
}

int CIWCountryInfoSlot::HandleEvent(CVQEvent* event) {
    // The flag exists only after the first Draw. The event then passes flag, plus, minus and base
    // class in turn, and the first non-zero result ends the chain.
    if (m_flag)
        if (const int result = m_flag->HandleEvent(event)) return result;
    // The priority buttons edit espionage only: in any other mode they take no event.
    if (m_mode != kIntelligenceMode || !g_player || !m_plus || !m_minus) return CNewListBoxEntry::HandleEvent(event);
    // Both buttons step from the stored priority: at 3, plus requests 4 and minus requests 2. The
    // row does not write the array itself, so the figure changes only when spy_priority does.
    const int current = g_player->spy_priority[m_country];
    if (const int result = m_plus->HandleEvent(event)) {
        if (m_plus->WasClicked()) PostSpyPriority(m_country, current + 1);
        return result;
    }
    if (const int result = m_minus->HandleEvent(event)) {
        if (m_minus->WasClicked()) PostSpyPriority(m_country, current - 1);
        return result;
    }
    return CNewListBoxEntry::HandleEvent(event);
}

// The text is built anew in m_rollOver on each call, so the returned pointer holds only until the
// next call or the end of the row.
const char* CIWCountryInfoSlot::GetRollOverText(int, int) {
    const CVQCountry* c = GetCountry(m_country);
    if (!c) return nullptr;
    m_rollOver = std::string(IdeologyName(*c)) + "\n";
    m_rollOver += FormatText(g_text.Lookup("OURLEATION"), ClampedRelation(m_country)) + "\n";
    m_rollOver += FormatText(g_text.Lookup("BELILIGINFO"), c->belligerence) + "\n";
    if (g_player) {
        // War is tested first, so an enemy gets the war line even if the alliance pointers match.
        // The test for a non-null alliance keeps two countries without one from passing as allies.
        if (c->GetRelation(g_player->GetIndex()).war) m_rollOver += std::string(g_text.Lookup("HP_ATWARWITHUS")) + "\n";
        else if (c->alliance && c->alliance == g_player->alliance)
            m_rollOver += std::string(g_text.Lookup("HP_ALLYTWITHUS")) + "\n";
    }
    if (c->overlord) m_rollOver += FormatText(g_text.Lookup("DIP_PUPPET_SHORT"), NameOf(c->overlord)) + "\n";
    m_rollOver += FormatText("%s: %d/%d", g_text.Lookup("EYR_T_IC"), c->ic, c->icBaseRounded) + "\n";
    // Same index order as kIconOf. The figures below always carry a sign, so 1.5 shows as +1.50
    // and a missing surplus as +0.00.
    constexpr const char* kResourceKeys[kResourceCount] = {"RESOURCE_OIL", "RESOURCE_ENERGY", "RESOURCE_METAL",
                                                           "RESOURCE_RARE_MATERIALS", "RESOURCE_MONEY", "RESOURCE_SUPPLY"};
    for (int r = 0; r < kResourceCount; ++r)
        m_rollOver += FormatText("%s: %+.2f\n", g_text.Lookup(kResourceKeys[r]), CountryRowNet(m_country, r));
    if (m_rollOver.size() > kRollOverLimit) m_rollOver.resize(kRollOverLimit);
    return m_rollOver.c_str();
}

// ---- The panel -------------------------------------------------------------------------------------

CIWCountryDetailedInformation::CIWCountryDetailedInformation(int country)
    : CVQBtn(CVQCountry::GetShieldBitmapName(country).c_str(), 0), m_country(country) {
    SetFrame(0);
}

CIWCountryDetailedInformation::~CIWCountryDetailedInformation() = default;

int CIWCountryDetailedInformation::DrawMode(int mode) {
    CVQBtn::Draw();
    m_lines.clear();
    const CVQCountry* c = GetCountry(m_country);
    if (!c) return 0;
    const CPoint at = GetPosition();
    const int x = at.x + 56;
    const int y = at.y;
    const bool politics = mode != kIntelligenceMode;
    const bool own = g_player && g_player->GetIndex() == m_country;
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    // Records each text even when the font or the back buffer is missing, so GetLines does not
    // depend on drawing. Lines are stored in call order, not by their height dy.
    auto put = [&](CFont* f, const std::string& text, int dy, uint32_t colour) {
        m_lines.push_back(text);
        if (f && g_backBuffer) f->DrawLeft(text.c_str(), x, y + dy, g_backBuffer, colour, nullptr);
    };
    const uint32_t amber = Colour(255, 189, 0);
    put(bold, NameOf(m_country), 0, Colour(255, 255, 255));
    put(font, IdeologyName(*c), politics ? 24 : 12, amber);
    // The player's own panel has no relation line. In intelligence mode the belligerence line then
    // moves up from 36 to 24 to fill the gap.
    if (!own) put(font, FormatText(g_text.Lookup("OURLEATION"), ClampedRelation(m_country)), politics ? 36 : 24, amber);
    if (politics) {
        put(font, FormatText(g_text.Lookup("BELILIGINFO"), c->belligerence), 48, amber);
        return 0;
    }
    if (!g_player) return 0;
    int sum = 0;
    for (int p : g_player->spy_priority) sum += p;
    if (sum == 0) {
        // Asked once until the sum changes: a client would otherwise send one request a frame.
        if (!m_requestSent) {
            m_requestSent = true;
            ++m_priorityRequests;
            PostSpyPriority(g_player->GetIndex(), 1);
        }
        // Stands in for the priority just requested, because the array may still be all zeros in
        // this draw and sum is the divisor of the budget share below.
        sum = 1;
    } else {
        // Lets a later fall of the sum to 0 send a new request.
        m_requestSent = false;
    }
    put(font, FormatText(g_text.Lookup("BELILIGINFO"), c->belligerence), own ? 24 : 36, amber);
    // Each country receives its priority's share of this total: with a total of 20, a priority of
    // 3 and a sum of 12, the panel shows 20 * 3 / 12 = 5.
    const float total = g_player->GetMoneyIncome(1.0f) * EconomyValue(kSpyBudgetFactor) * g_player->expense_intelligence;
    if (own) put(font, FormatText(g_text.Lookup("SPY_TOT_BUDGET"), total), 48, amber);
    put(font,
        FormatText(g_text.Lookup("SPY_BUDGET"), total * static_cast<float>(g_player->spy_priority[m_country]) / sum,
                   static_cast<float>(g_player->NumberOfSpies[m_country]) * EconomyValue(kSpyCostFactor)),
        72, amber);
    put(font,
        FormatText(g_text.Lookup("SPY_PRIO_RANKING"), SpyPriorityRank(g_player->spy_priority, m_country),
                   CountPrioritisedCountries(g_player->spy_priority)),
        60, amber);
    return 0;
}

int CountryOnOpening(const CVQPlayer& player, int shown, int siblingWindow) {
    if (player.m_previousWindowNumber == siblingWindow) return shown;
    int chosen = 0;
    if (const CProvince* province = GetProvince(g_selectedProvince)) {
        chosen = province->GetOwnerId();
        const int controller = province->GetControllerId();
        // The controller replaces the owner only in the controller's own capital. A province owned
        // by 4 and held by 7 gives 7 if it is the capital of 7, otherwise 4.
        if (const CVQCountry* c = GetCountry(controller); c && c->GetCapitalProvince() == province->GetIndex())
            chosen = controller;
    }
    // The selection is used up here: a second opening without a new pick on the map gives country
    // 0. Coming from the sibling window returns earlier and leaves it alone.
    SelectMapProvince(0);
    g_selectedProvince = 0;
    return chosen;
}
