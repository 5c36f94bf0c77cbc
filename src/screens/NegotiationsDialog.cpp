// The negotiations dialog: which tabs a side may open, the items it could give, moving them into
// and out of the deal (at most five of a kind), and the deal built from both halves.
#include "screens/NegotiationsDialog.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <algorithm>
#include <strings.h>

namespace {

// Counted per side and per kind in CNegEntry::Click, so one side can put five provinces, five
// technologies and five divisions into the same deal.
constexpr int kMostOfAKind = 5;
constexpr float kSliderMost = 5000.0f;
// Economy value of the rules below which only allies may share units.
constexpr int kUnitSharing = 13;
// The comparison is "at least", so a rule value of exactly 0.5 already opens the units tab to
// countries that are not allied, while 0.3 keeps it to allies.
constexpr float kUnitSharingThreshold = 0.5f;
// The index is the tab number, so this order has to agree with the case labels in FillItems and
// with kResourcesTab.
constexpr const char* kTabKeys[CIWTradeSide::kTabs] = {"NEG_PROV", "NEG_TECH", "NEG_RES", "SHARE_UNITS"};
constexpr int kTabX[CIWTradeSide::kTabs] = {0, 64, 128, 192};
// The sliders' resources (supplies, oil, energy, rare materials, metal, money) as resource indices.
constexpr int kSliderResource[CIWTradeSide::kSliders] = {kResourceSupplies, kResourceOil, kResourceEnergy,
                                                         kResourceRareMaterials, kResourceMetal, kResourceMoney};
// Indexed by resource index, not by slider number, so a slider reaches its picture through
// kSliderResource first.
constexpr const char* kLargeIcons[kResourceCount] = {
    "gfx\\interface\\icon_large_oil.bmp",    "gfx\\interface\\icon_large_energy.bmp",
    "gfx\\interface\\icon_large_metal.bmp",  "gfx\\interface\\icon_large_rubber.bmp",
    "gfx\\interface\\icon_large_money.bmp",  "gfx\\interface\\icon_large_supplies.bmp"};
// The status-bar icon of each resource index.
constexpr int kIconOf[kResourceCount] = {0, 5, 1, 2, 3, 7};
// The two rows of figures under the deal list, by slider: rare materials, energy, metal; oil,
// supplies, money.
constexpr int kFigureRows[2][3] = {{3, 2, 4}, {1, 0, 5}};

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
uint32_t Grey() { return CVideo::MapColour(190, 190, 190); }

// The overlord test works in both directions, so a subject and its overlord are tied whichever
// side asks. The allied flag is read from b's relation toward a.
bool Tied(const CVQCountry& a, const CVQCountry& b) {
    return b.GetRelation(a.GetIndex()).allied || a.overlord == b.GetIndex() || b.overlord == a.GetIndex();
}

// Gives "type/brigade-name", or "type-name" for a division without a brigade. A missing type name
// becomes an empty string, so the rest of the row still reads.
std::string DivisionText(const CDivision& division) {
    const char* type = GetDivisionTypeShortName(division.m_type);
    if (!division.HasNoBrigade())
        return FormatText("%s/%s-%s", type ? type : "", GetBrigadeTypeShortName(division.GetBrigadeType()), division.GetName());
    return FormatText("%s-%s", type ? type : "", division.GetName());
}

}  // namespace

// ---- Entries ----------------------------------------------------------------------------------------

CNegEntry::CNegEntry(CNewListBox* current, CNewListBox* other, const std::string& text, int value, int extra, int kind,
                     CIWTradeSide* side)
    : m_current(current), m_other(other), m_text(text.substr(0, kMaxListRowText)), m_value(value), m_extra(extra), m_kind(kind), m_side(side) {}

CNegEntry::~CNegEntry() = default;

// Stops at the first entry that must stand after the new one, so the list has to be in order
// already. An entry with the same kind and text goes behind the existing one, and rows of other
// classes are stepped over.
void InsertNegEntry(CNewListBox& list, CNegEntry* entry) {
    auto* node = list.GetHeadNode();
    for (; node; node = node->next) {
        const auto* other = dynamic_cast<const CNegEntry*>(node->value);
        if (!other) continue;
        // The first entry of a higher kind ends the search whatever its text: a technology (1) is
        // put before the first division (3), even if its name sorts later.
        if (other->GetKind() > entry->GetKind()) break;
        if (other->GetKind() == entry->GetKind() && strcasecmp(other->GetText().c_str(), entry->GetText().c_str()) > 0) break;
    }
    if (node) list.InsertBefore(entry, node);
    else list.AddTail(entry);
}

// An entry moves itself between its side's two lists. m_current is the list that holds it now and
// m_other is the one it would go to, so the same steps serve both directions.
int CNegEntry::Click() {
    // The limit applies only on the way in: with five provinces in the deal, a click on a sixth is
    // consumed without effect, and taking one out still works.
    if (!m_inDeal && m_side->CountInDeal(m_kind) >= kMostOfAKind) return kEventConsumed;
    // Entry kinds use the same numbers as the tabs (0, 1 and 3), so this asks whether the item
    // list is showing this kind. If not, the entry is dropped rather than mixed into another tab's
    // list, and FillItems makes a new one when its tab is next shown. No kind is 2, so under the
    // resources tab each entry clicked out of the deal is dropped.
    if (m_inDeal && m_kind != m_side->GetTab()) {
        m_side->Discard(this);
        return 1;
    }
    // Both scroll positions are read before either list changes length and are put back at the
    // end, so the rows don't jump under the mouse.
    const float currentFraction = m_current->GetScrollFraction();
    const float otherFraction = m_other->GetScrollFraction();
    CNewListBox* from = m_current;
    // The node is found by the entry's address, and the loop ends at once because the node must
    // not be followed after its removal. The entry itself lives on and goes into the other list
    // next.
    for (auto* node = from->GetHeadNode(); node; node = node->next)
        if (node->value == this) {
            from->RemoveAt(node);
            break;
        }
    InsertNegEntry(*m_other, this);
    m_inDeal = m_inDeal ? 0 : 1;
    // After the swap m_current is the list just entered, so it gets otherFraction back, while the
    // list that was left is still reached through from.
    std::swap(m_current, m_other);
    from->ScrollToFraction(currentFraction);
    m_current->ScrollToFraction(otherFraction);
    return kEventConsumed;
}

int CNegEntry::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    if (!Contains(at.x, at.y)) return kEventNotHandled;
    return Click();
}

int CNegEntry::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    CFont* font = Font14();
    if (!target || !font) return 0;
    // Only the drawn text is wrapped in the "giving" wording. m_text stays plain, so sorting and
    // the rollover are the same in both lists.
    const std::string text = m_inDeal ? FormatText(g_text.Lookup("NEG_GIV"), m_text) : m_text;
    const uint32_t colour = IsSelected() ? CVideo::MapColour(255, 255, 255) : CVideo::MapColour(0, 0, 0);
    font->DrawLeft(text.c_str(), m_x, m_y, target, colour, nullptr);
    return 0;
}

// ---- A side -----------------------------------------------------------------------------------------

CIWTradeSide::CIWTradeSide(int country, int other, bool playerSide)
    : CSprite(),
      m_shield(std::make_unique<CSprite>(CVQCountry::GetShieldBitmapName(country).c_str(), false)),
      m_items(std::make_unique<CNewListBox>(184, 150, 0)),
      m_deal(std::make_unique<CNewListBox>(184, 128, 0)),
      m_country(country),
      m_other(other),
      m_playerSide(playerSide ? 1 : 0) {
    m_shield->SetFrameCount(4);
    for (int tab = 0; tab < kTabs; ++tab) {
        auto& button = m_tabButtons[static_cast<size_t>(tab)];
        button = std::make_unique<CVQBtn>("gfx\\interface\\tab_diplomacy.bmp", g_text.Lookup(kTabKeys[tab]), Font14(), 0, 0,
                                          CVideo::MapColour(255, 189, 0));
        button->SetAutoRelease(false);
    }
    const CVQCountry* own = GetCountry(country);
    for (int i = 0; i < kSliders; ++i) {
        auto& slider = m_sliders[static_cast<size_t>(i)];
        slider = std::make_unique<CSlider>(0.0f, kSliderMost, 0.0f, 1.0f, "gfx\\interface\\button area\\btn_minus_small.bmp",
                                           "gfx\\interface\\button area\\btn_plus_small.bmp",
                                           "gfx\\interface\\button area\\btn_slider.bmp", "gfx\\interface\\sprite_slider.bmp");
        slider->SetFastSteps(true);
        // Neither half of the stockpile nor 5000 can be passed.
        const float stock = own ? own->GetStock(kSliderResource[i]) : 0.0f;
        // The cap is a share of the slider's range of 5000, so dividing by 10000 yields half the
        // stock: 4000 in stock gives 0.4, which is 2000 on the slider. From 10000 upward it stays
        // at 1, and a negative stock or a missing country gives 0.
        slider->SetUpperCap(std::clamp(stock / 10000.0f, 0.0f, 1.0f));
        m_icons[static_cast<size_t>(i)] = std::make_unique<CSprite>(kLargeIcons[kSliderResource[i]], false);
    }
    // The tabs must be worked out before one is shown, because FillItems asks IsTabEnabled. The
    // first tab shown is 1, technologies, even when it is disabled, and then its list is empty.
    RefreshTabs();
    ShowTab(m_tab);
}

CIWTradeSide::~CIWTradeSide() = default;

bool CIWTradeSide::IsTabEnabled(int tab) const { return tab >= 0 && tab < kTabs && m_enabled[static_cast<size_t>(tab)]; }

// Derives the open tabs afresh from the two countries' present relations and holdings, then passes
// the result to the buttons. It changes neither the current tab nor the lists.
void CIWTradeSide::RefreshTabs() {
    m_enabled.fill(true);
    const CVQCountry* own = GetCountry(m_country);
    const CVQCountry* other = GetCountry(m_other);
    if (!own || !other) {
        // Without both countries nothing can be compared, so only the resources tab, which needs
        // no comparison, stays open.
        m_enabled.fill(false);
        m_enabled[kResourcesTab] = true;
    } else {
        const bool tied = Tied(*own, *other);
        // One owned province besides the capital is enough here. FillItems also checks control and
        // national provinces, so an open tab can still show an empty list.
        const bool beyondCapital = std::any_of(own->ownedprovinces.begin(), own->ownedprovinces.end(),
                                               [&](int id) { return id != own->capital; });
        m_enabled[0] = tied && beyondCapital;
        bool teachable = false;
        // The search ends at the first technology the other country can receive, since one is
        // enough to open the tab.
        for (auto* node = own->techapps.GetHeadNode(); node && !teachable; node = node->next)
            if (!node->removed) teachable = other->CanReceiveTechnology(node->value);
        m_enabled[1] = teachable && tied;
        const float sharing = g_global ? g_global->miscEconomy[kUnitSharing] : 0.0f;
        // Being overlord or subject does not open this tab, unlike provinces and technologies; it
        // takes an alliance or the sharing rule. The resources tab, index 2, keeps the true from
        // the fill above.
        m_enabled[3] = own->GetRelation(m_other).allied || sharing >= kUnitSharingThreshold;
    }
    for (int tab = 0; tab < kTabs; ++tab) {
        CVQBtn& button = *m_tabButtons[static_cast<size_t>(tab)];
        if (m_enabled[static_cast<size_t>(tab)]) button.Enable();
        else button.Disable();
    }
}

// Kind and value are compared together because numbers can repeat between kinds: province 12 and
// technology 12 are different items. FillItems uses this to avoid offering something that is
// already in the deal.
bool CIWTradeSide::InDeal(int kind, int value) const {
    for (auto* node = m_deal->GetHeadNode(); node; node = node->next)
        if (const auto* entry = dynamic_cast<const CNegEntry*>(node->value); entry && !node->removed && entry->GetKind() == kind && entry->GetValue() == value)
            return true;
    return false;
}

// Nodes marked as removed can still be linked in the list, so they are left out of the count;
// otherwise they would use up places under the limit of five.
int CIWTradeSide::CountInDeal(int kind) const {
    int count = 0;
    for (auto* node = m_deal->GetHeadNode(); node; node = node->next)
        if (const auto* entry = dynamic_cast<const CNegEntry*>(node->value); entry && !node->removed && entry->GetKind() == kind) ++count;
    return count;
}

// Ownership passes from the deal list to m_discarded, so the entry must be one that stands in this
// side's deal list.
void CIWTradeSide::Discard(CNegEntry* entry) {
    const float fraction = m_deal->GetScrollFraction();
    for (auto* node = m_deal->GetHeadNode(); node; node = node->next)
        if (node->value == entry) {
            m_deal->RemoveAt(node);
            break;
        }
    m_deal->ScrollToFraction(fraction);
    // Deleted once the deal list has finished with the event that removed it.
    m_discarded.emplace_back(entry);
}

// Does not ask whether the tab is enabled; HandleEvent checks that before calling. A number out of
// range leaves the current tab as it is.
void CIWTradeSide::ShowTab(int tab) {
    if (tab < 0 || tab >= kTabs) return;
    m_tab = tab;
    for (auto& button : m_tabButtons) button->SetState(0);
    m_tabButtons[static_cast<size_t>(tab)]->SetState(1);
    m_tabButtons[static_cast<size_t>(tab)]->ShowPressed();
    FillItems();
}

// Rebuilds the item list for the current tab from the country's present state and leaves the deal
// list alone. The chosen row is cleared first, so the list does not keep a choice that points to a
// row being removed.
void CIWTradeSide::FillItems() {
    m_items->SetChosen(nullptr);
    m_items->RemoveAll();
    const CVQCountry* own = GetCountry(m_country);
    const CVQCountry* other = GetCountry(m_other);
    if (!own || !other) return;
    // New entries start with the item list as current and the deal list as other, so their first
    // click carries them into the deal.
    auto add = [&](const std::string& text, int value, int extra, int kind) {
        InsertNegEntry(*m_items, new CNegEntry(m_items.get(), m_deal.get(), text, value, extra, kind, this));
    };
    switch (m_tab) {
        case 0:
            for (int id : own->ownedprovinces) {
                const CProvince* province = GetProvince(id);
                // A province held by someone else cannot be offered even though it is still owned,
                // and neither can the capital or, below, a national province.
                if (!province || province->GetControllerId() != m_country || id == own->capital) continue;
                if (own->IsNationalProvince(id) || InDeal(CNegEntry::kProvince, id)) continue;
                add(province->GetName(), id, 0, CNegEntry::kProvince);
            }
            break;
        case 1:
            if (!IsTabEnabled(1)) break;
            for (auto* node = own->techapps.GetHeadNode(); node; node = node->next) {
                if (node->removed || !other->CanReceiveTechnology(node->value)) continue;
                const CTechnologyApp* application = FindTechnologyApp(node->value);
                if (!application || InDeal(CNegEntry::kTechnology, node->value.id)) continue;
                add(application->GetName(), node->value.id, 0, CNegEntry::kTechnology);
            }
            break;
        case 3: {
            const CVQCountry* player = g_player;
            // Divisions are listed only for the player's own country and members of the player's
            // alliance. The null check matters: two countries without an alliance would otherwise
            // compare equal. Through the sharing rule the tab can be open for an outsider, whose
            // list then stays empty.
            const bool fellow = player && (m_country == player->GetIndex() || (own->alliance && own->alliance == player->alliance));
            if (!IsTabEnabled(3) || !fellow) break;
            for (auto* node = own->GetUnitList().GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->removed ? nullptr : node->value;
                // Units away from the friendly capital area are passed over, as are units another
                // country controls. What is offered is the single division, so one unit can add
                // several rows.
                if (!unit || !own->IsInFriendlyCapitalArea(unit->GetProvince())) continue;
                if (unit->GetControllingCountryId() != m_country) continue;
                for (const auto& division : unit->m_divisions) {
                    if (!division || InDeal(CNegEntry::kDivision, division->GetID().id)) continue;
                    add(DivisionText(*division), division->GetID().id, division->GetID().type, CNegEntry::kDivision);
                }
            }
            break;
        }
        default: break;
    }
    m_items->ScrollToFraction(0.0f);
}

// The event goes to the tab buttons, then the deal list, then whatever the current tab shows, and
// stops at the first that takes it. The tabs are refreshed first, so a click is judged by the
// relations of this moment.
int CIWTradeSide::HandleEvent(CVQEvent* event) {
    RefreshTabs();
    int result = 0;
    for (int tab = 0; tab < kTabs && !result; ++tab) {
        CVQBtn& button = *m_tabButtons[static_cast<size_t>(tab)];
        result = button.HandleEvent(event);
        if (button.WasClicked() && IsTabEnabled(tab)) ShowTab(tab);
    }
    if (!result) result = m_deal->HandleEvent(event);
    // A row discarded by a click was still running its own Click inside the deal list's
    // HandleEvent, so it can be deleted only after that call has returned.
    m_discarded.clear();
    if (!result) {
        if (m_tab == kResourcesTab) {
            for (auto& slider : m_sliders)
                if (!result) result = slider->HandleEvent(event);
        } else {
            result = m_items->HandleEvent(event);
        }
    }
    return result;
}

// The shield and tabs stand at fixed screen places for each side, while the lists and sliders
// follow the position set by the dialog. Those positions are set here and nowhere else in the
// class.
int CIWTradeSide::Draw(int) {
    const CPoint at = GetPosition();
    const int shieldX = m_playerSide ? 436 : 896;
    m_shield->MoveAndDraw(shieldX, 124);
    const int tabsX = m_playerSide ? 426 : 692;
    for (int tab = 0; tab < kTabs; ++tab) m_tabButtons[static_cast<size_t>(tab)]->MoveAndDraw(tabsX + kTabX[tab], 204);
    if (m_tab == kResourcesTab) {
        for (int k = 0; k < kSliders; ++k) {
            m_icons[static_cast<size_t>(k)]->MoveAndDraw(at.x, at.y + 120 + 32 * k);
            m_sliders[static_cast<size_t>(k)]->SetPosition(at.x + 56, at.y + 124 + 32 * k);
            m_sliders[static_cast<size_t>(k)]->Draw();
        }
    } else {
        m_items->SetPosition(at.x, at.y + 124);
        m_items->Draw();
    }
    m_deal->SetPosition(at.x, 444);
    m_deal->Draw();
    CSpriteWorld* icons = g_player ? g_player->GetResourceIcons() : nullptr;
    CFont* font = Font14();
    // The figures are drawn under every tab, so the amounts stay visible while the sliders are
    // hidden. Row 1, column 2 is slider 5, money: its icon stands at x + 180 and its amount at x +
    // 204, both at y 584.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const int slider = kFigureRows[row][column];
            const int y = row == 0 ? 564 : 584;
            if (icons) {
                icons->SetFrame(kIconOf[kSliderResource[slider]]);
                icons->MoveAndDraw(at.x + 20 + 80 * column, y);
            }
            if (font && g_backBuffer)
                font->DrawLeft(FormatText("%.0f", m_sliders[static_cast<size_t>(slider)]->GetValue()).c_str(),
                               at.x + 44 + 80 * column, y, g_backBuffer, Grey(), nullptr);
        }
    return 0;
}

// ---- The dialog -------------------------------------------------------------------------------------

CIWNegotiationsAction::CIWNegotiationsAction(int target) : CIWAction(18, target, "bg_action_big_negotiations.bmp") {
    const int player = g_player ? g_player->GetIndex() : 0;
    m_playerSide = std::make_unique<CIWTradeSide>(player, target, true);
    m_targetSide = std::make_unique<CIWTradeSide>(target, player, false);
}

CIWNegotiationsAction::~CIWNegotiationsAction() = default;

// Returns a pointer to the member deal, which the next call, including the one in each Draw,
// overwrites. Starting from an empty deal keeps entries that were taken out from lingering.
CTradeDeal* CIWNegotiationsAction::GetTradeDeal() {
    m_deal = CTradeDeal();
    m_deal.agreement = false;
    // The order must match the slider order, since slider i is written through amounts[i].
    float* amounts[CIWTradeSide::kSliders] = {&m_deal.supplies, &m_deal.oil, &m_deal.energy, &m_deal.rare_materials,
                                              &m_deal.metal, &m_deal.money};
    // The two sides are netted: if the player gives 500 oil and the target 200, the deal holds
    // 300. A negative amount means the target gives more.
    for (int i = 0; i < CIWTradeSide::kSliders; ++i)
        *amounts[i] = m_playerSide->GetSlider(i)->GetValue() - m_targetSide->GetSlider(i)->GetValue();
    // Copies one side's deal entries into its rows of the item table, with a separate count for
    // each kind. A division takes two rows, its id in the given one and its id type in the next,
    // so the row after divisions must be free. Entries beyond kItemsPerList are skipped.
    auto fill = [&](const CIWTradeSide& side, int provinces, int technologies, int divisions) {
        int counts[3] = {};
        for (auto* node = side.GetDeal()->GetHeadNode(); node; node = node->next) {
            const auto* entry = dynamic_cast<const CNegEntry*>(node->value);
            if (!entry || node->removed) continue;
            const int slot = entry->GetKind() == CNegEntry::kProvince ? 0 : entry->GetKind() == CNegEntry::kTechnology ? 1 : 2;
            int& count = counts[slot];
            if (count >= CTradeDeal::kItemsPerList) continue;
            if (slot == 0) m_deal.items[provinces][count] = entry->GetValue();
            if (slot == 1) m_deal.items[technologies][count] = entry->GetValue();
            if (slot == 2) {
                m_deal.items[divisions][count] = entry->GetValue();
                m_deal.items[divisions + 1][count] = entry->GetExtra();
            }
            ++count;
        }
    };
    // The player fills rows 0, 2, 4 and 5, the target rows 1, 3, 6 and 7.
    fill(*m_playerSide, 0, 2, 4);
    fill(*m_targetSide, 1, 3, 6);
    return &m_deal;
}

// The player's half sees the event before the target's. A result of 1, which Click returns for a
// discarded entry, is turned into 0 before it leaves the dialog.
int CIWNegotiationsAction::HandleEvent(CVQEvent* event) {
    int result = CSprite::HandleEvent(event);
    if (!result) result = m_playerSide->HandleEvent(event);
    if (!result) result = m_targetSide->HandleEvent(event);
    // Moving entries never confirms the deal.
    return result == 1 ? 0 : result;
}

int CIWNegotiationsAction::Draw(int) {
    CSprite::Draw();
    // Called for its effect on m_deal, which the acceptance chance below is computed from.
    GetTradeDeal();
    const CPoint at = Origin();
    const int centre = at.x + Width() / 2;
    m_playerSide->SetPosition(at.x + 20, at.y + 8);
    m_targetSide->SetPosition(at.x + 300, at.y + 8);
    m_playerSide->Draw();
    m_targetSide->Draw();
    CImage* screen = g_backBuffer;
    CFont* font = Font14();
    if (font && screen) font->DrawCentred(g_text.Lookup("FINAL_DEAL"), centre, 424, screen, Grey(), nullptr);
    const CVQCountry* player = g_player;
    if (!GetCountry(m_target) || !player || !screen) return 0;
    CFont* big = GetWidgetFont("eurostilecond24bold.bmp");
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (big) big->DrawCentredShadowed(FormatText(g_text.Lookup("DEAL_TITLE"), CountryNameFromId(m_target)).c_str(), centre, at.y + 36, screen, white, nullptr);
    // The countries keep no trade efficiency toward each other apart from their agreements'.
    if (font) font->DrawCentredShadowed(FormatText(g_text.Lookup("TA_EFF_EST"), 100.0f).c_str(), centre, 638, screen, white, nullptr);
    // Worked out again on each draw, so the chance follows every slider and entry change. When the
    // early return above is taken, m_chance keeps its last value.
    m_chance = player->GetTradeDealAcceptChance(m_target, m_deal);
    const SChanceColour c = ChanceColour(m_chance);
    if (big)
        big->DrawCentredShadowed(FormatText("%s: %d", g_text.Lookup("T_CHANCE"), m_chance).c_str(), centre, 612, screen,
                                 CVideo::MapColour(c.red, c.green, c.blue), nullptr);
    return 0;
}
