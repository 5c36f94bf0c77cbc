// The eight answer pop-ups. They read the proposing country, the alliance or the peace offer by
// id at every check, so a subject that went makes the pop-up decline itself (or, where there is
// nobody left to answer, close without sending).
#include "screens/AnswerPopups.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/CommandEvents.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "shell/GameLog.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <algorithm>
#include <cstring>

namespace {

// Puts a proposal from another country before the player and passes the answer on. Each
// constructor lets the shared base play the sound, fills the text lines and calls Finish as the
// step that shows the pop-up; a constructor that returns earlier leaves it unshown. IsStillValid
// tells whether the question still makes sense. Accept and Decline hand the answer to the player's
// country, or post it as an event for an annexation, and both ask for the pop-up to be deleted
// whether or not anything was sent. The trade pop-up alone keeps a copy of the proposal's record,
// since its terms exist nowhere else in it.
constexpr int kLabelLine = 0, kNameLine = 1, kMainLine = 2, kSecondLine = 3, kThirdLine = 4, kFourthLine = 5,
              kFifthLine = 6;
constexpr int kCenterPan = 128;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The peace terms run long: their list is taller than a box's other lines.
constexpr int kPeaceTermsHeight = 400;

// Offsets of the diplomatic record (240 bytes).
constexpr size_t kDipActor = 34;
// Eight lists of five 4-byte numbers lie one after another, 20 bytes apart: 54, 74, 94 and so on
// up to 194. The six amounts follow from 214 to 237, then the two one-byte marks. DealFromRecord
// counts on the lists having no gaps between them.
constexpr size_t kProvincesGiven = 54, kProvincesAsked = 74, kTechGiven = 94, kTechAsked = 114, kObjectsGiven = 134,
                 kObjectTypesGiven = 154, kObjectsAsked = 174, kObjectTypesAsked = 194, kAmounts = 214,
                 kAgreementFlag = 238, kSecondAgreementFlag = 239;
constexpr int kSlots = 5;

// The amounts in the order the lists name them, with their offsets in the record.
struct SResourceEntry {
    size_t offset;
    const char* key;
};
// This order is for display only. The record holds the amounts in another order, so each entry
// carries its own offset.
constexpr SResourceEntry kListedResources[] = {
    {230, "RESOURCE_METAL"}, {222, "RESOURCE_ENERGY"},         {218, "RESOURCE_OIL"},
    {226, "RESOURCE_RARE_MATERIALS"}, {214, "RESOURCE_SUPPLY"}, {234, "RESOURCE_MONEY"},
};

std::string NameOf(int country) {
    // A country that does not exist gives an empty name, so sentences can be built without
    // checking first.
    const CVQCountry* c = GetCountry(country);
    return c ? c->GetName() : "";
}

// The text held to `size` characters.
std::string Cut(std::string text, size_t size) {
    if (text.size() > size) text.resize(size);
    return text;
}

// Without a sound system the call does nothing.
void PlayProposalSound(int slot) {
    if (g_sound) g_sound->Play(slot, 0, g_sound->GetVolume(), kCenterPan);
}

// Null passes through, so a failed lookup or a failed cast in the two functions below ends as a
// null name, which DescribeSide leaves out.
const char* ObjectName(const CVQObj* object) { return object ? object->GetName() : nullptr; }

// The name of a technology or other object the record names; null when it is not found.
const char* TechnologyName(int id) {
    return ObjectName(dynamic_cast<const CVQObj*>(LookupIdentity(CVQID(kIdTypeTechnology, id))));
}
const char* DynamicObjectName(int type, int id) {
    // An identity's type has 16 bits while the record holds 32, so only the low half is used:
    // 65546 becomes 10.
    return ObjectName(dynamic_cast<const CVQObj*>(LookupDynamicObject(CVQID(static_cast<uint16_t>(type & 0xFFFF), id))));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CAnswerPopup

CAnswerPopup::CAnswerPopup(int kind, CVQPlayer* owner, int sound, int country)
    : CPopupDialog(kind, owner, country) {
    // Plays before the derived constructor has looked up its subject, so the sound is heard even
    // when the pop-up is then not shown.
    PlayProposalSound(sound);
}

const std::string& CAnswerPopup::GetLineText(int line) const {
    // One static empty string serves every bad line number, so the reference returned stays valid.
    static const std::string kNone;
    return line >= 0 && line < kListCount ? m_lines[static_cast<size_t>(line)] : kNone;
}

CVQCountry* CAnswerPopup::OwnerCountry() const { return m_owner; }

// Answers -1 when there is no owner country; code that uses the result as an index must check the
// range first.
int CAnswerPopup::OwnerId() const { return m_owner ? m_owner->GetIndex() : -1; }

void CAnswerPopup::SetLine(int line, const std::string& text) {
    if (line < 0 || line >= kListCount) return;
    // The text is kept even when the line has no list to show it, and GetLineText reads this copy.
    m_lines[static_cast<size_t>(line)] = text;
    if (CNewListBox* list = GetTextList(line)) {
        // Emptied first, so setting a line again replaces its text and does not add to it.
        list->RemoveAll();
        list->SetWrappedText(text.c_str(), list->GetTextColour());
    }
}

std::string CAnswerPopup::Sentence(const char* key, int country) {
    // The template goes through ReplaceMasterCall before the name is put in, so that step works on
    // the sentence alone and never on a country's name.
    return FormatText(ReplaceMasterCall(g_text.Lookup(key)).c_str(), NameOf(country));
}

void CAnswerPopup::Finish(int asking) {
    // The heading and the name are set only for a country that exists; the pop-up is shown in
    // either case.
    if (GetCountry(asking)) {
        SetLine(kLabelLine, g_text.Lookup("POPDIPLO"));
        SetLine(kNameLine, NameOf(asking));
    }
    Show();
    SetCountry(asking);
}

const char* CAnswerPopup::SetRollOver(const char* key, int country) {
    // The text is kept in the member because the caller receives a bare pointer into it. That
    // pointer holds until the next call or the end of the pop-up. A null key gives an empty text,
    // not a null pointer.
    m_rollOver = key ? Cut(FormatText(g_text.Lookup(key), NameOf(country)), kRollOverSize - 1) : std::string();
    return m_rollOver.c_str();
}

void CAnswerPopup::RemoveAcceptHotKey() {
    if (m_accept) m_accept->SetHotKey(-1);
}

// ---------------------------------------------------------------------------------------------
// Alliance invitation

CVQAnswerInvitationWindow::CVQAnswerInvitationWindow(CVQPlayer* owner, const CVQID& alliance, int inviter)
    : CAnswerPopup(kKind, owner, kProposalSound, inviter), m_alliance(alliance), m_inviter(inviter) {
    const CVQAlliance* found = FindAlliance(m_alliance);
    // Without an alliance there is nothing to show: the pop-up stays folded and goes at its first
    // event.
    if (!found || found->GetMemberCount() < 1) return;
    // The sentences name the alliance's leader, who need not be the inviter; the inviter is kept
    // separately and goes with the answer.
    const int leader = found->GetLeader();
    SetLine(kMainLine, Sentence("ANSWERINVITATION", leader));
    SetLine(kSecondLine, g_text.Lookup("INVMIL"));
    const CVQCountry* leading = GetCountry(leader);
    // The third line has one of two uses: the leader's enemies if it is at war, otherwise the
    // members if there is more than one. A leader at peace and alone leaves it empty.
    if (leading && leading->GetWarSummary()) {
        CList<int> enemies;
        for (int id = 0; id < kCountryCount; ++id)
            if (GetCountry(id) && leading->GetRelation(id).war) enemies.AddTail(id);
        std::string text = g_text.Lookup("INWARWITH");
        FormatCountryList(text, enemies, -1, -1);
        SetLine(kThirdLine, text);
    } else if (found->GetMemberCount() > 1) {
        std::string text = g_text.Lookup("INVALONG");
        FormatCountryList(text, found->GetMembers(), -1, -1);
        SetLine(kThirdLine, text);
    }
    // The warning appears only when the player's country would have an alliance to leave.
    if (OwnerCountry() && OwnerCountry()->alliance) SetLine(kFourthLine, g_text.Lookup("LEAVECURRENT"));
    Finish(leader);
}

bool CVQAnswerInvitationWindow::IsStillValid() {
    const CVQAlliance* found = FindAlliance(m_alliance);
    const CVQCountry* own = OwnerCountry();
    if (!found || !own) return false;
    // The invitation lapses when the player's country is already in this alliance or is bound to a
    // fixed one. Any other alliance does not stand in the way.
    if (const CVQAlliance* current = own->alliance;
        current && (current == found || current->IsFixedAlliance()))
        return false;
    for (auto* node = found->GetMembers().GetHeadNode(); node; node = node->next) {
        // A node marked as removed is still in the list, so it has to be skipped. War with a
        // single remaining member is enough to end the invitation.
        const CVQCountry* member = node->removed ? nullptr : GetCountry(node->value);
        if (member && member->GetRelation(OwnerId()).war) return false;
    }
    return true;
}

int CVQAnswerInvitationWindow::Accept() {
    const CVQAlliance* found = FindAlliance(m_alliance);
    // The alliance may have gone since the last check. Nothing is sent then, but the pop-up still
    // closes.
    if (found && found->GetMemberCount() > 0 && OwnerCountry())
        OwnerCountry()->AcceptAllianceInvitation(m_alliance, m_inviter);
    return kEventHandledDelete;
}

int CVQAnswerInvitationWindow::Decline() {
    const CVQAlliance* found = FindAlliance(m_alliance);
    if (found && found->GetMemberCount() > 0 && OwnerCountry())
        OwnerCountry()->DeclineAllianceInvitation(m_alliance, m_inviter);
    return kEventHandledDelete;
}

const char* CVQAnswerInvitationWindow::GetRollOverText() {
    const CVQAlliance* found = FindAlliance(m_alliance);
    // Without a member there is no leader to name, so the text is emptied.
    if (!found || found->GetMemberCount() < 1) return SetRollOver(nullptr, 0);
    return SetRollOver("INV_M_ROLL", found->GetLeader());
}

// ---------------------------------------------------------------------------------------------
// Request to join the player's alliance

CVQAnswerJoinWindow::CVQAnswerJoinWindow(CVQPlayer* owner, const CVQID& alliance, int asking)
    : CAnswerPopup(kKind, owner, kProposalSound, asking), m_alliance(alliance), m_asking(asking) {
    // As with an invitation, a missing alliance means that no line is set and Finish is not
    // reached.
    if (!FindAlliance(m_alliance)) return;
    SetLine(kMainLine, Sentence("ANSWERJOIN1", m_asking));
    SetLine(kSecondLine, g_text.Lookup("ANSWERJOIN2"));
    Finish(m_asking);
}

bool CVQAnswerJoinWindow::IsStillValid() {
    const CVQCountry* asking = GetCountry(m_asking);
    // The request lapses as soon as the asking country belongs to any alliance, this one included.
    return FindAlliance(m_alliance) && asking && !asking->alliance;
}

int CVQAnswerJoinWindow::Accept() {
    // Only the alliance and the player's country are checked here; whether the asking country is
    // still free is left to IsStillValid.
    if (FindAlliance(m_alliance) && OwnerCountry()) OwnerCountry()->AcceptJoinRequest(m_alliance, m_asking);
    return kEventHandledDelete;
}

int CVQAnswerJoinWindow::Decline() {
    if (FindAlliance(m_alliance) && OwnerCountry()) OwnerCountry()->DeclineJoinRequest(m_alliance, m_asking);
    return kEventHandledDelete;
}

const char* CVQAnswerJoinWindow::GetRollOverText() {
    if (!FindAlliance(m_alliance) || !GetCountry(m_asking)) return SetRollOver(nullptr, 0);
    return SetRollOver("JOIN_ROLL", m_asking);
}

// ---------------------------------------------------------------------------------------------
// Territory demand

CVQAnswerDemandTerritoryWindow::CVQAnswerDemandTerritoryWindow(CVQPlayer* owner, int demanding)
    : CAnswerPopup(kKind, owner, kProposalSound, demanding), m_demanding(demanding) {
    SetLine(kMainLine, Sentence("ANSWERDEMAND1", m_demanding));
    SetLine(kSecondLine, g_text.Lookup("ANSWERDEMAND2"));
    SetLine(kThirdLine, g_text.Lookup("ANSWERDEMAND3"));
    // The provinces demanded are read once, when the pop-up opens, and cut to the length a line
    // can hold. The text does not follow later changes.
    if (const CVQCountry* demander = GetCountry(m_demanding))
        SetLine(kFourthLine, Cut(demander->GetPeaceProvincesText(OwnerId()), kListTextSize));
    Finish(m_demanding);
    // A demand for land is never accepted by the OK key.
    RemoveAcceptHotKey();
}

bool CVQAnswerDemandTerritoryWindow::IsStillValid() {
    const CVQCountry* demander = GetCountry(m_demanding);
    const int own = OwnerId();
    // The demand stands only while the demanding country counts the player's as a neighbour. The
    // range check has to come first, because OwnerId may be -1 and is used as an index here.
    return demander && own >= 0 && own < kCountryCount && demander->neighbours[own];
}

int CVQAnswerDemandTerritoryWindow::Accept() {
    // Both countries must still exist for an answer to go out; the same holds for a refusal.
    if (GetCountry(m_demanding) && OwnerCountry()) OwnerCountry()->AcceptTerritoryDemand(m_demanding);
    return kEventHandledDelete;
}

int CVQAnswerDemandTerritoryWindow::Decline() {
    if (GetCountry(m_demanding) && OwnerCountry()) OwnerCountry()->DeclineTerritoryDemand(m_demanding);
    return kEventHandledDelete;
}

const char* CVQAnswerDemandTerritoryWindow::GetRollOverText() { return SetRollOver("INV_DEM", m_demanding); }

// ---------------------------------------------------------------------------------------------
// Trade deal or trade agreement

CVQAnswerTradeWindow::CVQAnswerTradeWindow(CVQPlayer* owner, std::span<const uint8_t> record)
    : CAnswerPopup(kKind, owner, kTradeSound, EventBytes::ReadI32(record, kDipActor)) {
    // Copies no more than the array holds; a shorter record fills only its beginning. The base
    // constructor runs before this copy exists, which is why it reads the proposer from the
    // incoming bytes and the member is read again from the copy.
    std::copy_n(record.begin(), std::min(record.size(), kRecordSize), m_record.begin());
    m_proposer = EventBytes::ReadI32(m_record, kDipActor);
    // Either mark makes the proposal an agreement in the wording, but only the first one brings
    // the line on efficiency below.
    const bool agreement = m_record[kAgreementFlag] || m_record[kSecondAgreementFlag];
    SetLine(kMainLine, Sentence(agreement ? "AOW_TA" : "AOW_DEAL", m_proposer));
    SetLine(kSecondLine, DescribeSide(m_record, true));
    SetLine(kThirdLine, g_text.Lookup("AOW_DEAL2"));
    SetLine(kFourthLine, DescribeSide(m_record, false));
    if (m_record[kAgreementFlag]) {
        const CVQCountry* proposer = GetCountry(m_proposer);
        const CVQCountry* own = OwnerCountry();
        const int ownId = OwnerId();
        // Both ids index the factor tables, and the proposer's comes straight from the record, so
        // both are held to the table's range.
        if (proposer && own && ownId >= 0 && ownId < kCountryCount && m_proposer >= 0 && m_proposer < kCountryCount) {
            // The mean of the two countries' factors as a percentage: 0.8 and 0.6 give 70. The
            // daily treaty upkeep works out a trade's efficiency from the same mean.
            const double percent = (proposer->pairFactor[ownId] + own->pairFactor[m_proposer]) * 0.5 * 100.0;
            SetLine(kFifthLine, FormatText(g_text.Lookup("TA_EFF_EST"), percent));
        }
    }
    Finish(m_proposer);
}

std::string CVQAnswerTradeWindow::DescribeSide(std::span<const uint8_t> record, bool given) {
    // A record shorter than the full size is not read at all, since the fixed offsets below would
    // reach past its end. It is described as offering nothing.
    if (record.size() < kRecordSize) return g_text.Lookup("CONVOY_NADA");
    std::string text;
    // Separates the names by commas and drops a null name without leaving a stray comma.
    auto list = [&text](const char* name) {
        if (!name) return;
        if (!text.empty()) text += ", ";
        text += name;
    };
    const size_t provinces = given ? kProvincesGiven : kProvincesAsked;
    const size_t technologies = given ? kTechGiven : kTechAsked;
    const size_t objects = given ? kObjectsGiven : kObjectsAsked;
    const size_t objectTypes = given ? kObjectTypesGiven : kObjectTypesAsked;
    // Empty slots hold no positive id and are passed over, so the filled ones need not stand
    // together.
    for (int slot = 0; slot < kSlots; ++slot) {
        const int id = EventBytes::ReadI32(record, provinces + static_cast<size_t>(slot) * 4);
        // A peer's id beyond the map names no province.
        if (const CProvince* province = id > 0 ? GetProvince(id) : nullptr) list(province->GetName());
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const int id = EventBytes::ReadI32(record, technologies + static_cast<size_t>(slot) * 4);
        if (id > 0) list(TechnologyName(id));
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const int id = EventBytes::ReadI32(record, objects + static_cast<size_t>(slot) * 4);
        // An object needs both its type and its id to be found, so the two lists are read at the
        // same slot.
        const int type = EventBytes::ReadI32(record, objectTypes + static_cast<size_t>(slot) * 4);
        if (id > 0) list(DynamicObjectName(type, id));
    }
    for (const SResourceEntry& entry : kListedResources) {
        const float amount = EventBytes::ReadF32(record, entry.offset);
        // The sign gives the direction: above 0 is offered, below 0 is asked for. An amount of
        // -12.5 is listed as 12.5 on the asked side only. Zero falls out on both sides, and so
        // does a value that is not a number, because the comparisons are negated.
        if (given ? !(amount > 0.0f) : !(amount < 0.0f)) continue;
        // Amounts are joined by the text of "INVAND", not by the comma used for names.
        if (!text.empty()) text += g_text.Lookup("INVAND");
        text += FormatText("%.1f %s", given ? amount : -amount, g_text.Lookup(entry.key));
    }
    if (text.empty()) text = g_text.Lookup("CONVOY_NADA");
    return Cut(std::move(text), kListTextSize);
}

CTradeDeal CVQAnswerTradeWindow::DealFromRecord(std::span<const uint8_t> record) {
    STradeOffer offer;
    // Taken in the record's own order from offset 214, not in the display order of
    // kListedResources.
    for (int i = 0; i < 6; ++i) offer.amounts[i] = EventBytes::ReadF32(record, kAmounts + static_cast<size_t>(i) * 4);
    offer.agreementMarks[0] = EventBytes::ReadU8(record, kAgreementFlag) != 0;
    offer.agreementMarks[1] = EventBytes::ReadU8(record, kSecondAgreementFlag) != 0;
    // Reads the eight lists as one run of numbers from offset 54. List 2, slot 1 lies at 54 + 11 *
    // 4 = 98, which is the second technology given (94 + 4). The step is kSlots, so kItemsPerList
    // must not be larger than that.
    for (int list = 0; list < CTradeDeal::kItemLists; ++list)
        for (int slot = 0; slot < CTradeDeal::kItemsPerList; ++slot)
            offer.items[list][slot] =
                EventBytes::ReadI32(record, kProvincesGiven + static_cast<size_t>(list * kSlots + slot) * 4);
    CTradeDeal deal;
    deal.InitFromOffer(offer);
    return deal;
}

// Only the proposer has to exist; the goods and provinces named in the offer are not checked here.
bool CVQAnswerTradeWindow::IsStillValid() { return GetCountry(m_proposer) != nullptr; }

// Both answers carry the proposal's amounts, rows and agreement marks as they came, so the host
// finds the offer they answer and the accepted deal moves every province, technology and
// division it named.
int CVQAnswerTradeWindow::Accept() {
    if (OwnerCountry()) OwnerCountry()->AcceptTradeDeal(m_proposer, DealFromRecord(m_record));
    return kEventHandledDelete;
}

int CVQAnswerTradeWindow::Decline() {
    if (OwnerCountry()) OwnerCountry()->DeclineTradeDeal(m_proposer, DealFromRecord(m_record));
    return kEventHandledDelete;
}

// ---------------------------------------------------------------------------------------------
// Non-aggression pact

CVQAnswerNonAggressionWindow::CVQAnswerNonAggressionWindow(CVQPlayer* owner, int proposer)
    : CAnswerPopup(kKind, owner, kProposalSound, proposer), m_proposer(proposer) {
    // The text needs nothing but the proposer's name, so this constructor has no early return and
    // always reaches Finish.
    SetLine(kMainLine, Sentence("ANSWERNAP1", m_proposer));
    SetLine(kSecondLine, g_text.Lookup("ANSWERNAP2"));
    Finish(m_proposer);
}

bool CVQAnswerNonAggressionWindow::IsStillValid() {
    const CVQCountry* proposer = GetCountry(m_proposer);
    // Once the proposer's relation shows a pact with the player's country there is nothing left to
    // answer.
    return proposer && !proposer->GetRelation(OwnerId()).nonAggression;
}

int CVQAnswerNonAggressionWindow::Accept() {
    // The proposer is not looked up again here; that check belongs to IsStillValid.
    if (OwnerCountry()) OwnerCountry()->AcceptNonAggressionPact(m_proposer);
    return kEventHandledDelete;
}

int CVQAnswerNonAggressionWindow::Decline() {
    if (OwnerCountry()) OwnerCountry()->DeclineNonAggressionPact(m_proposer);
    return kEventHandledDelete;
}

const char* CVQAnswerNonAggressionWindow::GetRollOverText() { return SetRollOver("NAP_ROLL", m_proposer); }

// ---------------------------------------------------------------------------------------------
// Peace offer

namespace {

// Who gives and who takes each province, the access, puppet and disarmament terms, and which
// sides make a separate peace.
std::string PeaceTermsText(const CVQPeaceOffer& offer, int offering, int own) {
    std::string text;
    for (size_t i = 0; i < offer.m_provinces.size(); ++i) {
        const CProvince* province = GetProvince(offer.m_provinces[i]);
        // The owners run parallel to the provinces. Where the list is too short or names a country
        // that does not exist, the receiver follows from the kind of offer: a demand gives the
        // province to the offering country, any other offer to the player's.
        int receiver = i < offer.m_newOwners.size() ? offer.m_newOwners[i] : 0;
        if (!GetCountry(receiver)) receiver = offer.m_demanding ? offering : own;
        text += FormatText(g_text.Lookup("PEACETERM_PROV2"), province ? province->GetName() : "", NameOf(receiver));
        if (i + 1 < offer.m_provinces.size()) text += g_text.Lookup("INVAND");
        // Stops a long list early, since everything past the limit is cut at the end anyway. In
        // that case the terms added after the loop are lost to the cut as well.
        if (text.size() > CAnswerPopup::kListTextSize) break;
    }
    if (!offer.m_provinces.empty()) text += ". ";
    if (offer.m_access) text += g_text.Lookup("PEACE_ACCESS");
    if (offer.m_puppet) text += g_text.Lookup("PEACE_PUPPET");
    if (offer.m_disarm) text += g_text.Lookup("PEACE_DISARM");
    text += "\n(";
    // The offering country stands first and the player's second, each worded by whether its side
    // makes a separate peace or speaks as leader.
    text += FormatText(g_text.Lookup(offer.m_separateFrom ? "PONATION" : "POLEADER"), NameOf(offering));
    text += " / ";
    text += FormatText(g_text.Lookup(offer.m_separateTo ? "PONATION" : "POLEADER"), NameOf(own));
    text += ")";
    if (text.size() > CAnswerPopup::kListTextSize) text.resize(CAnswerPopup::kListTextSize);
    return text;
}

}  // namespace

CVQAnswerOfferPeaceWindow::CVQAnswerOfferPeaceWindow(CVQPlayer* owner, const CVQID& offer, int offering)
    : CAnswerPopup(kKind, owner, kProposalSound, offering), m_offer(offer), m_offering(offering) {
    const CVQPeaceOffer* found = FindPeaceOffer(m_offer);
    // An offer that is already gone leaves the pop-up without text and unshown.
    if (!found) return;
    SetLine(kMainLine, Sentence("ANSWERPEACE1", m_offering));
    SetLine(kSecondLine, g_text.Lookup("ANSWERPEACE2"));
    // A total of 0 shows one fixed sentence in place of the list of terms.
    if (found->m_total != 0) {
        SetLine(kThirdLine, g_text.Lookup(found->m_demanding ? "ANSWERPEACEDEM" : "ANSWERPEACEOFF"));
        // The taller list must be in place before the line is set, because SetLine writes into
        // whichever list the line has at that moment.
        ReplaceTextList(kFourthLine, GetWidgetFont("eurostilecond14bold.bmp"), kWhite, kPeaceTermsHeight);
        SetLine(kFourthLine, PeaceTermsText(*found, m_offering, OwnerId()));
    } else {
        SetLine(kThirdLine, g_text.Lookup("ANSWERPEACEOFF"));
        SetLine(kFourthLine, g_text.Lookup("ANSWERPEACEWHI"));
    }
    Finish(m_offering);
    // Ending a war takes a click, never the OK key.
    RemoveAcceptHotKey();
}

bool CVQAnswerOfferPeaceWindow::IsStillValid() {
    const CVQCountry* own = OwnerCountry();
    // The offer, the offering country and the war itself must all still be there, so a peace
    // reached in another way ends the question.
    return FindPeaceOffer(m_offer) && GetCountry(m_offering) && own && own->GetRelation(m_offering).war;
}

int CVQAnswerOfferPeaceWindow::Accept() {
    // The offer goes along by its identity; whether it still exists is not checked again here.
    if (GetCountry(m_offering) && OwnerCountry()) OwnerCountry()->AcceptPeace(m_offering, m_offer);
    return kEventHandledDelete;
}

int CVQAnswerOfferPeaceWindow::Decline() {
    if (GetCountry(m_offering) && OwnerCountry()) OwnerCountry()->DeclinePeace(m_offering, m_offer);
    return kEventHandledDelete;
}

const char* CVQAnswerOfferPeaceWindow::GetRollOverText() { return SetRollOver("PEACE_ROLL", m_offering); }

// ---------------------------------------------------------------------------------------------
// Offer of annexation

CVQAnswerOfferAnnexationWindow::CVQAnswerOfferAnnexationWindow(CVQPlayer* owner, int offering)
    : CAnswerPopup(kKind, owner, kProposalSound, offering), m_offering(offering) {
    // All three lines are fixed texts apart from the offering country's name, so nothing has to be
    // looked up before Finish.
    SetLine(kMainLine, Sentence("AOW_ANNEX", m_offering));
    SetLine(kSecondLine, g_text.Lookup("AOW_ANNEX2"));
    SetLine(kThirdLine, g_text.Lookup("AOW_ANNEX3"));
    Finish(m_offering);
}

void CVQAnswerOfferAnnexationWindow::PostAnswer(uint16_t type) const {
    // Without an owner country there is no one to answer for, so nothing is posted and the pop-up
    // still closes.
    if (!OwnerCountry()) return;
    CVQAnnexationEventData record;
    record.header = CommandHeader(type, kDiplomacyServerID);
    // The offering country goes into the country field and the answering one into the value field.
    // Both answers use the same layout and differ only in the event type.
    record.country = m_offering;
    record.value = OwnerId();
    CVQCountry::PostCommand(std::make_unique<CVQAnnexationEvent>(record), CVQCountry::EPosting::kRequestNow);
}

// The offer stands for as long as the offering country exists; no relation is looked at.
bool CVQAnswerOfferAnnexationWindow::IsStillValid() { return GetCountry(m_offering) != nullptr; }

int CVQAnswerOfferAnnexationWindow::Accept() {
    PostAnswer(_CVQEVT_REQ_SET_ANNEXATION_);
    return kEventHandledDelete;
}

int CVQAnswerOfferAnnexationWindow::Decline() {
    PostAnswer(_CVQEVT_REQ_DECLINE_ANNEXATION_);
    return kEventHandledDelete;
}

const char* CVQAnswerOfferAnnexationWindow::GetRollOverText() { return SetRollOver("ANNEX_ROLL", m_offering); }

// ---------------------------------------------------------------------------------------------
// Offer of military access

CVQAnswerOfferMilitaryAccessWindow::CVQAnswerOfferMilitaryAccessWindow(CVQPlayer* owner, int offering)
    : CAnswerPopup(kKind, owner, kProposalSound, offering), m_offering(offering) {
    SetLine(kMainLine, Sentence("AOW_MILACC1", m_offering));
    SetLine(kSecondLine, g_text.Lookup("AOW_MILACC2"));
    SetLine(kThirdLine, g_text.Lookup("AOW_MILACC3"));
    Finish(m_offering);
}

bool CVQAnswerOfferMilitaryAccessWindow::IsStillValid() {
    const CVQCountry* offering = GetCountry(m_offering);
    // The offer lapses once the offering country's relation already grants access. The flag is
    // read from its side, because access is held per direction.
    return offering && !offering->GetRelation(OwnerId()).access;
}

int CVQAnswerOfferMilitaryAccessWindow::Accept() {
    // Accepting and refusing both name only the offering country; the receiver is the owner
    // country the call is made on.
    if (OwnerCountry()) OwnerCountry()->AcceptMilitaryAccess(m_offering);
    return kEventHandledDelete;
}

int CVQAnswerOfferMilitaryAccessWindow::Decline() {
    if (OwnerCountry()) OwnerCountry()->DeclineMilitaryAccess(m_offering);
    return kEventHandledDelete;
}

const char* CVQAnswerOfferMilitaryAccessWindow::GetRollOverText() { return SetRollOver("MILACC_ROLL", m_offering); }
