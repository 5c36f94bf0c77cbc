// The peace dialog: the war and its two sides, the candidate provinces with their worth and
// receivers, and the offer kept in step with the chosen list and the ticked terms.
#include "screens/PeaceDialog.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Player.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <algorithm>
#include <strings.h>

namespace {

// Lets the player put together a peace offer in two steps: first the direction of the tribute,
// then its provinces and terms. ChooseTribute sets the direction and has Refresh rebuild both
// lists, after which a clicked CVQSpoil row moves itself from one list to the other. SyncOffer
// carries the chosen list into the offer, and FinishEvent adds the parties and terms and has the
// value computed. The chosen list is therefore the source and the offer follows it, so code that
// moves a row has to call both, in that order. The war is looked up by id whenever it is needed,
// because it can end while the window is open.
constexpr int kListWidth = 200;
constexpr int kListHeight = 80;
// These worths merely fill the roll-over texts below. The total shown comes from
// CVQPeaceOffer::ComputeValue, so changing a number here does not change the offer.
constexpr int kDisarmWorth = 50;
constexpr int kAccessWorth = 20;
constexpr int kPuppetWorth = 70;
// The order is shared with m_terms, the flags in FinishEvent and the tables in GetRollOverText: 0
// disarmament, 1 access, 2 puppet.
constexpr const char* kTermKeys[3] = {"PO_FORCED_DISARMAMENT", "PO_MILITARY_ACCESS", "PO_MAKE_PUPPET"};

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
uint32_t White() { return CVideo::MapColour(255, 255, 255); }

const char* NameOf(int country) { return CountryNameFromId(country); }

std::unique_ptr<CNewListBox> MakeList() {
    auto list = std::make_unique<CNewListBox>(kListWidth, kListHeight, 0);
    list->SetClearChoiceOnRelease(false);
    return list;
}

std::unique_ptr<CVQBtn> MakeShield(int country) {
    auto shield = std::make_unique<CVQBtn>(CVQCountry::GetShieldBitmapName(country).c_str(), 0);
    // Makes the shield latch. Its state is read later as a setting, 0 for up and 1 for down, and
    // not just as a click.
    shield->SetAutoRelease(false);
    return shield;
}

std::unique_ptr<CVQGenericButton> MakeTextButton(const char* key) {
    auto button = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    button->Build(g_text.Lookup(key), Font14(), 120);
    return button;
}

// Inserts the row before the first row whose province name is greater, any case.
void InsertByName(CNewListBox& list, CVQSpoil* row) {
    // Rows with equal names keep their order of arrival, since only a strictly greater name stops
    // the search. If none is greater, node ends as null and the row goes to the tail.
    auto* node = list.GetHeadNode();
    for (; node; node = node->next) {
        const auto* other = dynamic_cast<const CVQSpoil*>(node->value);
        if (other && strcasecmp(other->GetProvinceName().c_str(), row->GetProvinceName().c_str()) > 0) break;
    }
    if (node) list.InsertBefore(row, node);
    else list.AddTail(row);
}

bool ListHolds(const CNewListBox& list, int province) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CVQSpoil*>(node->value); row && !node->removed && row->GetProvinceId() == province)
            return true;
    return false;
}

}  // namespace

// ---- Province rows ----------------------------------------------------------------------------------

CVQSpoil::CVQSpoil(int province, int value, const std::string& newOwner, CNewListBox* current, CNewListBox* other)
    : m_value(value), m_current(current), m_other(other), m_newOwnerName(newOwner), m_province(province) {
    // An unknown province gives an empty name. Names are cut to kMaxListRowText, and InsertByName
    // compares the names as cut.
    const CProvince* p = GetProvince(province);
    m_provinceName = p ? p->GetName() : "";
    if (m_provinceName.size() > kMaxListRowText) m_provinceName.resize(kMaxListRowText);
    if (m_newOwnerName.size() > kMaxListRowText) m_newOwnerName.resize(kMaxListRowText);
}

CVQSpoil::~CVQSpoil() = default;

int CVQSpoil::Move() {
    // Read before the row is taken out, because the removal and the scrolling below change it.
    const int above = std::max(0, m_current->GetFirstVisibleIndex());
    CNewListBox* from = m_current;
    for (auto* node = from->GetHeadNode(); node; node = node->next)
        if (node->value == this) {
            from->RemoveAt(node);
            break;
        }
    InsertByName(*m_other, this);
    // After the swap m_current is again the list that holds the row, so a second Move brings it
    // back. Both are bare pointers, which means a row must not be used once either list is gone.
    std::swap(m_current, m_other);
    from->ScrollToFraction(0.0f);
    m_current->ScrollToFraction(0.0f);
    // Restores the old view step by step from the top: a list whose first visible row was 3 is
    // scrolled down three times.
    for (int i = 0; i < above; ++i) from->ScrollDown();
    return kEventConsumed;
}

int CVQSpoil::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    // The event may be meant for another row, so a release outside this row's box is left
    // unhandled. The right and bottom edges do not belong to the box.
    if (at.x < m_x || at.x >= m_x + GetWidth() || at.y < m_y || at.y >= m_y + GetHeight()) return kEventNotHandled;
    // Move answers kEventConsumed, the value on which the dialog's HandleEvent calls SyncOffer.
    // Another value here would move the row without changing the offer.
    return Move();
}

int CVQSpoil::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    CFont* font = Font14();
    if (!target || !font) return 0;
    const uint32_t colour = IsSelected() ? CVideo::MapColour(255, 189, 0) : White();
    font->DrawLeft(m_provinceName.c_str(), m_x, m_y, target, colour, nullptr);
    font->DrawLeft(FormatText("%d\\%%", m_value).c_str(), m_x + 90, m_y, target, colour, nullptr);
    font->DrawLeft(m_newOwnerName.c_str(), m_x + 120, m_y, target, colour, nullptr);
    return 0;
}

const char* CVQSpoil::GetRollOverText(int, int) { return m_provinceName.c_str(); }

// ---- The dialog -------------------------------------------------------------------------------------

CIWPeaceAction::CIWPeaceAction(int target)
    : CIWAction(24, target, "bg_peace.bmp"),
      m_targetCopy(target),
      m_offer(std::make_unique<CVQPeaceOffer>()),
      m_newOwners(static_cast<size_t>(std::max(g_provinceCount, 0)) + 1, 0),
      m_candidates(MakeList()),
      m_chosen(MakeList()),
      m_offerTribute(MakeTextButton("PCIW_OFFER_TRIBUTE")),
      m_noTribute(MakeTextButton("PCIW_NO_TRIBUTE")),
      m_demandTribute(MakeTextButton("PCIW_DEMAND_TRIBUTE")) {
    CVQCountry* player = g_player;
    m_ownShield = MakeShield(player ? player->GetIndex() : 0);
    m_enemyShield = MakeShield(target);
    for (auto& term : m_terms) {
        term = std::make_unique<CVQBtn>("gfx\\interface\\btn_kryssruta_small.bmp", 0);
        term->SetAutoRelease(false);
    }
    m_offer->AssignNewID();
    // m_war is set only inside this block. Without a war the lists stay empty, and WarExists,
    // tested first on every event, closes the window.
    if (CVQWar* war = player ? player->GetDiplomacy().FindWarWith(target) : nullptr) {
        m_war = war->GetID();
        // A player who is not among the attackers is taken to be a defender. The two side pointers
        // point into the war itself and are good only as long as it exists.
        const bool ownAttacks = war->GetAttackers().Holds(player->GetIndex());
        m_ownSide = ownAttacks ? &war->GetAttackers() : &war->GetDefenders();
        m_enemySide = ownAttacks ? &war->GetDefenders() : &war->GetAttackers();
        m_offer = std::make_unique<CVQPeaceOffer>();
        m_offer->AssignNewID();
        m_offer->m_war = m_war;
        // A country that does not lead its side starts out negotiating for itself; a leader starts
        // out speaking for the whole alliance.
        m_ownSeparate = m_ownSide->GetLeader() != player->GetIndex();
        m_enemySeparate = m_enemySide->GetLeader() != target;
        Refresh();
    }
    ShowStatus("DIPPEACE");
}

void CIWPeaceAction::ShowStatus(const char* key) {
    if (g_player) g_player->SetStatusTexts(g_text.Lookup(key), g_text.Lookup(key));
}

CIWPeaceAction::~CIWPeaceAction() = default;

bool CIWPeaceAction::WarExists() const { return m_war.id != 0 && FindWar(m_war) != nullptr; }

// The country that gains by the offer: the player when demanding, the other country when offering.
int CIWPeaceAction::Receiver() const {
    const int own = g_player ? g_player->GetIndex() : 0;
    return m_demanding ? own : m_targetCopy;
}

// Answers 0 for an id outside the table as well as for a province with no new owner noted.
// FinishEvent replaces such zeros in the offer with Receiver().
int CIWPeaceAction::NewOwnerOf(int province) const {
    return province >= 0 && static_cast<size_t>(province) < m_newOwners.size() ? m_newOwners[static_cast<size_t>(province)] : 0;
}

// Clears the offer and the ticks but not the chosen list. A later SyncOffer would put the rows
// back, so Refresh rebuilds the lists straight afterwards.
void CIWPeaceAction::ResetOffer() {
    m_offer->m_provinces.clear();
    m_offer->m_newOwners.clear();
    for (auto& term : m_terms) term->Release();
    m_offer->m_disarm = m_offer->m_access = m_offer->m_puppet = false;
}

// The war score with the parties the shields leave: a country alone where its side is set apart
// and its shield is not latched.
void CIWPeaceAction::RecomputeScore() {
    CVQWar* war = FindWar(m_war);
    const CVQCountry* player = g_player;
    if (!war || !player) return;
    // Party 0 leaves the side whole. A player with index 12 who is set apart counts as 12 while
    // the shield is up and as 0 once it is latched.
    const int ownParty = m_ownSeparate && m_ownShield->GetState() == 0 ? player->GetIndex() : 0;
    const int enemyParty = m_enemySeparate && m_enemyShield->GetState() == 0 ? m_targetCopy : 0;
    m_warScore = war->ComputeScore(player->GetIndex(), ownParty, enemyParty);
}

void CIWPeaceAction::Refresh() {
    CVQWar* war = FindWar(m_war);
    const CVQCountry* player = g_player;
    if (!war || !player) return;
    RecomputeScore();
    ResetOffer();
    for (CVQBtn* shield : {m_ownShield.get(), m_enemyShield.get()}) {
        shield->SetFrameCount(4);
        // RebuildLists reads state 0 as a receiver standing apart, so latching the shields has to
        // come before the call below.
        shield->SetState(1);
        shield->ShowPressed();
    }
    RebuildLists();
}

void CIWPeaceAction::RebuildLists() {
    // Both lists are replaced together because every row points to both; keeping one would leave
    // its rows with a pointer to a list that is gone.
    m_candidates = MakeList();
    m_chosen = MakeList();
    CVQWar* war = FindWar(m_war);
    const CVQCountry* player = g_player;
    if (!war || !player) return;
    const int receiver = Receiver();
    const int giver = m_demanding ? m_targetCopy : player->GetIndex();
    const bool receiverSeparate = (m_demanding ? m_ownShield : m_enemyShield)->GetState() == 0;
    SWarSideRecord receiverSide;
    receiverSide.country = receiver;
    SWarSideRecord giverSide;
    giverSide.country = giver;
    FindWarSideOf(receiverSide, *war);
    FindWarSideOf(giverSide, *war);
    m_offer->m_demanding = m_demanding;
    // Wipes the owners noted for the previous direction, so that a province no longer on offer
    // does not keep one.
    std::fill(m_newOwners.begin(), m_newOwners.end(), 0);
    const std::unique_ptr<CList<int>> candidates = m_offer->CollectOfferableProvinces(giverSide);
    for (auto* node = candidates->GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        const int id = node->value;
        const CProvince* province = GetProvince(id);
        // A province that the new-owner table cannot hold is left out, since NewOwnerOf could not
        // answer for it later.
        if (!province || id < 0 || static_cast<size_t>(id) >= m_newOwners.size()) continue;
        // An ally's land taken by the giver goes back to that ally.
        const int owner = province->GetOwnerId();
        // Holds only if the receiver's side was found and the owner belongs to it. If country 5
        // demands a province owned by its ally 7, the new owner is 7; land owned by anyone outside
        // that side goes to 5.
        const bool toAlly = !receiverSeparate && receiverSide.side && receiverSide.side->Holds(owner);
        const int newOwner = toAlly ? owner : receiver;
        m_newOwners[static_cast<size_t>(id)] = newOwner;
        // Valued as the offer's total counts it: for the country that gives it up (its owner, even
        // while another holds it) when demanding, for its new owner when offering.
        const CVQCountry* valuer = GetCountry(m_demanding ? owner : newOwner);
        // A third of the strategic value, cut to a whole number and at least 1: 31 gives 10 and 2
        // gives 1. Without a valuer the row shows 0.
        const int value = valuer ? static_cast<int>(std::max(1.0f, province->GetStrategicValue(valuer) / 3.0f)) : 0;
        // The row is handed to the list box and no other pointer to it is kept here. It is given
        // both lists, candidates first, because that is where it starts.
        InsertByName(*m_candidates, new CVQSpoil(id, value, NameOf(newOwner), m_candidates.get(), m_chosen.get()));
    }
}

void CIWPeaceAction::ChooseTribute(bool demanding) {
    // Has to be set before Refresh, which uses it to decide who gives and who receives. Choosing a
    // direction therefore also discards every row and term chosen before.
    m_demanding = demanding;
    Refresh();
    m_mode = 1;
    ShowStatus(demanding ? "PODEMAND" : "POOFFER");
}

void CIWPeaceAction::SyncOffer() {
    std::vector<int32_t>& provinces = m_offer->m_provinces;
    std::vector<int32_t>& owners = m_offer->m_newOwners;
    // First pass: drops provinces that have left the chosen list. The index stays put after an
    // erase because the next entry has moved into its place. The owner at the same index goes too,
    // as the two vectors are read in pairs.
    for (size_t i = 0; i < provinces.size();) {
        if (ListHolds(*m_chosen, provinces[i])) {
            ++i;
            continue;
        }
        provinces.erase(provinces.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < owners.size()) owners.erase(owners.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Second pass: appends the rows that are new. Entries already in the offer keep their place,
    // so the offer is in order of choice while the list is in order of name.
    for (auto* node = m_chosen->GetHeadNode(); node; node = node->next) {
        const auto* row = dynamic_cast<const CVQSpoil*>(node->value);
        if (!row || node->removed) continue;
        if (std::find(provinces.begin(), provinces.end(), row->GetProvinceId()) != provinces.end()) continue;
        // At kPeaceOfferProvinces entries the appending stops. Further rows stay in the chosen
        // list and can enter at a later call, once another province has been returned.
        if (provinces.size() >= static_cast<size_t>(kPeaceOfferProvinces)) break;
        provinces.push_back(row->GetProvinceId());
        owners.push_back(NewOwnerOf(row->GetProvinceId()));
    }
}

void CIWPeaceAction::ChooseProvince(int province) {
    for (auto* node = m_candidates->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CVQSpoil*>(node->value); row && !node->removed && row->GetProvinceId() == province) {
            // Takes the same path as a click on the row. The loop has to end here, because Move
            // has just taken this node out of the list being walked.
            row->Move();
            break;
        }
    SyncOffer();
    FinishEvent();
}

void CIWPeaceAction::ReturnProvince(int province) {
    for (auto* node = m_chosen->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CVQSpoil*>(node->value); row && !node->removed && row->GetProvinceId() == province) {
            // As in ChooseProvince, the node is gone after Move, so the walk must not go on.
            row->Move();
            break;
        }
    SyncOffer();
    FinishEvent();
}

void CIWPeaceAction::SetTerm(int term, bool ticked) {
    // Terms belong to demands, so ticking one while offering is ignored, as is a number outside 0
    // to 2.
    if (term < 0 || term >= 3 || !m_demanding) return;
    m_terms[static_cast<size_t>(term)]->SetState(ticked ? 1 : 0);
    FinishEvent();
}

void CIWPeaceAction::FinishEvent() {
    const CVQCountry* player = g_player;
    if (!player) return;
    if (m_demanding) {
        // The buttons hold the ticks and the offer merely copies them, so setting a flag directly
        // in the offer would be undone by the next event.
        m_offer->m_disarm = m_terms[0]->GetState() == 1;
        m_offer->m_access = m_terms[1]->GetState() == 1;
        m_offer->m_puppet = m_terms[2]->GetState() == 1;
    } else {
        m_offer->m_disarm = m_offer->m_access = m_offer->m_puppet = false;
    }
    m_offer->m_to = m_targetCopy;
    m_offer->m_separateTo = m_enemySeparate;
    m_offer->m_from = player->GetIndex();
    m_offer->m_separateFrom = m_ownSeparate;
    m_offer->m_demanding = m_demanding;
    // An owner of 0 means that none was noted, and the province then goes to the receiver.
    for (size_t i = 0; i < m_offer->m_newOwners.size(); ++i)
        if (m_offer->m_newOwners[i] == 0) m_offer->m_newOwners[i] = Receiver();
    // Comes last, so that the value covers the parties, terms and owners just written.
    m_offer->ComputeValue();
}

int CIWPeaceAction::HandleEvent(CVQEvent* event) {
    if (!WarExists()) {
        // The war is over: nothing left to offer.
        if (g_player) g_player->ShowWindow(0);
        return kEventConsumed;
    }
    m_offer->ComputeValue();
    int result = CSprite::HandleEvent(event);
    // The no-tribute branch below uses 1 to have the offer sent, so a 1 from the base class is
    // turned into 0 and does not send anything.
    if (result) return result == 1 ? 0 : result;
    if (m_mode == 0) {
        result = m_offerTribute->HandleEvent(event);
        if (m_offerTribute->WasClicked()) {
            ChooseTribute(false);
            return kEventConsumed;
        }
        if (!result) {
            result = m_noTribute->HandleEvent(event);
            if (m_noTribute->WasClicked()) {
                m_noTribute->Release();
                // Empties the offer first and then lets FinishEvent enter the two parties, since
                // an offer without provinces or terms still has to name them.
                ResetOffer();
                FinishEvent();
                // Sent at once by the window: no provinces and no terms.
                return 1;
            }
        }
        if (!result) {
            result = m_demandTribute->HandleEvent(event);
            if (m_demandTribute->WasClicked()) {
                ChooseTribute(true);
                return kEventConsumed;
            }
        }
        return result;
    }
    result = m_candidates->HandleEvent(event);
    if (!result) result = m_chosen->HandleEvent(event);
    // A row that was clicked has already moved by now, so the offer is brought into line before
    // its value is computed below.
    if (result == kEventConsumed) SyncOffer();
    const CVQCountry* player = g_player;
    if (!result && player) {
        result = m_ownShield->HandleEvent(event);
        if (m_ownShield->WasClicked() && m_ownSide) {
            const bool lead = m_ownSide->GetLeader() == player->GetIndex();
            // The click has already changed the shield's state here. If the player leads an
            // alliance and the shield comes up, m_ownSeparate turns from false to true, and
            // RecomputeScore then counts the player alone.
            if ((lead && m_ownShield->GetState() == 0) || (m_ownSide->GetMemberCount() == 0 && m_ownShield->GetState() == 1)) {
                m_ownSeparate = !m_ownSeparate;
                RecomputeScore();
            }
        }
    }
    if (!result) {
        result = m_enemyShield->HandleEvent(event);
        if (m_enemyShield->WasClicked() && m_enemySide) {
            const bool lead = m_enemySide->GetLeader() == m_targetCopy;
            // The same rule for the other side, with the country the dialog was opened for in
            // place of the player.
            if ((lead && m_enemyShield->GetState() == 0) || (m_enemySide->GetMemberCount() == 0 && m_enemyShield->GetState() == 1)) {
                m_enemySeparate = !m_enemySeparate;
                RecomputeScore();
            }
        }
    }
    for (auto& term : m_terms) {
        if (m_demanding) term->Enable();
        else {
            // While offering, ticks are taken back before the buttons are disabled, and this
            // happens on each event, so a term cannot stay ticked from a demand.
            term->Release();
            term->Disable();
        }
        if (!result) result = term->HandleEvent(event);
    }
    // Runs even when nothing took the event, which keeps the offer complete whenever the window
    // reads it. The return value again hides 1, the answer that means sending.
    FinishEvent();
    return result == 1 ? 0 : result;
}

int CIWPeaceAction::Draw(int) {
    CSprite::Draw();
    if (!GetCountry(m_target)) return 0;
    CFont* font = Font14();
    CFont* big = GetWidgetFont("eurostilecond24bold.bmp");
    CFont* medium = GetWidgetFont("eurostilecond20bold.bmp");
    CImage* screen = g_backBuffer;
    m_ownShield->MoveAndDraw(432, 120);
    // Centres the enemy shield on x 920 whatever its width: one 40 pixels wide starts at 900.
    m_enemyShield->MoveAndDraw(920 - m_enemyShield->GetFrameWidth() / 2, 120);
    if (!screen) return 0;
    if (big) big->DrawCentredShadowed(FormatText(g_text.Lookup("SUE_FOR_PEACE_TITLE"), NameOf(m_target)).c_str(), 688, 120, screen, White(), nullptr);
    // Adds the plus sign by hand, since %d writes only the minus: 12 becomes +12, while 0 and -5
    // stay as they are.
    const std::string score = FormatText("%s ", g_text.Lookup("WARSCORE")) + FormatText("\xA7Y%s%d\\%%", m_warScore >= 1 ? "+" : "", m_warScore);
    if (medium) medium->DrawCentredShadowed(score.c_str(), 688, 144, screen, CVideo::MapColour(202, 188, 119), nullptr);
    if (font) {
        font->DrawLeftShadowed(g_text.Lookup(m_ownSeparate ? "PO_SEPARATE" : "PO_ALLIANCE"), 432, 200, screen, White(), nullptr);
        font->DrawRightAlignedShadowed(g_text.Lookup(m_enemySeparate ? "PO_SEPARATE" : "PO_ALLIANCE"), 940, 200, screen, White(), nullptr);
    }
    if (m_mode == 0) {
        m_demandTribute->MoveAndDraw(632, 232);
        m_noTribute->MoveAndDraw(632, 256);
        m_offerTribute->MoveAndDraw(632, 280);
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        const int y = 232 + 24 * i;
        // The terms stand on the side of the country that would have to accept them: at the right
        // under the enemy shield when demanding, at the left when offering.
        m_terms[static_cast<size_t>(i)]->MoveAndDraw(m_demanding ? 928 : 432, y);
        if (!font) continue;
        if (m_demanding) font->DrawRightAlignedShadowed(g_text.Lookup(kTermKeys[i]), 920, y, screen, White(), nullptr);
        else font->DrawLeftShadowed(g_text.Lookup(kTermKeys[i]), 456, y, screen, White(), nullptr);
    }
    if (font) font->DrawCentred(FormatText("%s %d\\%%", g_text.Lookup("PCSELECTED"), m_offer->m_total).c_str(), 688, 370, screen, White(), nullptr);
    // The candidates take up 80 pixels from y 184 to 264, which leaves 16 above the chosen list at
    // 280. A larger kListHeight needs new positions here.
    m_candidates->SetPosition(584, 184);
    m_candidates->Draw();
    m_chosen->SetPosition(584, 280);
    m_chosen->Draw();
    return 0;
}

const char* CIWPeaceAction::GetRollOverText(int x, int y) {
    if (m_mode != 1) return nullptr;
    // A point inside the candidate list ends in this block: between or below the rows the answer
    // is null, and the terms are not tried. The chosen list has no roll-over of its own.
    if (m_candidates->HitTest(x, y)) {
        for (auto* node = m_candidates->GetHeadNode(); node; node = node->next) {
            const auto* row = dynamic_cast<const CVQSpoil*>(node->value);
            if (!row || !row->Contains(x, y)) continue;
            const CProvince* province = GetProvince(row->GetProvinceId());
            const char* region = province ? GetRegionText(province->GetRegion()) : "";
            const std::string place = FormatText("%s (%s)", row->GetProvinceName(), region ? region : "");
            // Kept in m_rollOver because a bare pointer is returned; the next roll-over text
            // overwrites it.
            m_rollOver = FormatText(g_text.Lookup(m_demanding ? "POROLLDEMPROV" : "POROLLOFFPROV"), place);
            return m_rollOver.c_str();
        }
        return nullptr;
    }
    constexpr const char* kTermTexts[3] = {"PO_DISAR", "PO_ACCES", "PO_MAKSA"};
    constexpr int kTermWorths[3] = {kDisarmWorth, kAccessWorth, kPuppetWorth};
    for (int i = 0; i < 3; ++i)
        if (m_terms[static_cast<size_t>(i)]->HitTestBox(x, y)) {
            // When demanding, the text names the term's worth, for example 50 for disarmament.
            // When offering, the terms are disabled and all three share one general text.
            m_rollOver = m_demanding ? FormatText(g_text.Lookup(kTermTexts[i]), kTermWorths[i]) : g_text.Lookup("DIPROL_SUEING");
            return m_rollOver.c_str();
        }
    return nullptr;
}
